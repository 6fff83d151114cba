// DemoAlarmSetup: opens the alarm configurator's window on the demo project (without a display),
// prints its alarm tree, types a new message template for the upper alarm zone of the local
// station into the settings as a person would, and saves.
#include "AlarmSetupMain.h"

#include "Platform/Log.h"
#include "Platform/QtTexts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

void print(const alarmsetup::TAlarmNode &node, int depth) {
    for (const auto &c : node.Children) {
        const alarms::TGroup &g = *c->Group;
        std::printf("  %*s%s %s (alarms: %zu)\n", depth * 2, "", c->Kind == alarmsetup::nkStation ? "station" : "group",
                    g.Name.c_str(), g.Alarms.size());
        for (const auto &a : g.Alarms)
            std::printf("  %*s  alarm %d/%d/%d: %s %s\n", depth * 2, "", a->Key.StId, a->Key.Type, a->Key.PsId,
                        a->Cphr.c_str(), a->Nam.c_str());
        print(*c, depth + 1);
    }
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    platform::installQtTranslations();
    if (argc < 3) {
        std::fprintf(stderr, "usage: DemoAlarmSetup <project file> <template of the upper alarm zone>\n");
        return 2;
    }
    platform::log::setMinimumLevel(platform::log::Level::Warning);
    alarmsetup::TAlarmSetupMainForm form(QStringList{QString::fromLocal8Bit(argv[1])});
    QElapsedTimer t;
    t.start();
    while (!form.Terminating && !form.Started && t.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (form.Terminating || !form.Started) {
        std::fprintf(stderr, "AlarmSetup did not start on %s\n", argv[1]);
        return 1;
    }
    std::printf("AlarmSetup opened %s as %s; its alarm tree:\n", argv[1], form.UserName.c_str());
    print(*form.AlarmTree->Root(), 0);
    // The local station's settings: the upper alarm zone's text, typed in.
    form.VTAlarms->setCurrentIndex(form.AlarmTree->IndexOf(form.AlarmTree->Root()->Children.front().get()));
    QApplication::processEvents();
    QLineEdit *vau = form.Editor->EditVAU;
    const QString text = QString::fromLocal8Bit(argv[2]);
    if (vau->text() != text) {
        vau->setFocus();
        vau->selectAll();
        vau->insert(text);
    }
    const bool saved = !form.SaveAction->isEnabled() || form.SaveAll();
    std::printf("upper alarm zone of %s: \"%s\" (%s)\n", form.Stations.front()->Name.c_str(),
                form.Stations.front()->Cfg.VAU.Txt.c_str(), saved ? "saved" : "not saved");
    form.close();
    return saved ? 0 : 1;
}
