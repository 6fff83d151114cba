/*
 * Test bench for the script package. SetUp shows a window with a mimic, installs the fake host and
 * puts the package state at known values; TearDown takes this apart in an order that lets the
 * script objects go while the host is still there. Tests build a configuration with addScript and
 * bindEvent, pass it to make, then run the event loop through waitFor or spin and look at
 * variables or collected log lines.
 */
#include "ScriptsFixture.h"

#include "Platform/Log.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

void ScriptsTest::SetUp() {
    mainWindow = std::make_unique<QMainWindow>();
    mainWindow->setWindowTitle(QStringLiteral("ЧМИ"));
    mimic = new QWidget;
    mainWindow->setCentralWidget(mimic);
    mainWindow->resize(400, 300);
    mainWindow->show();
    ASSERT_TRUE(TakeHostInterfaces(&host));
    BuildDefaultThemes(ScriptsPackage().Themes);
    ScriptsPackage().UserEventGroups.clear();
    ScriptsPackage().RunTimeLimitSeconds = 10;
    // The callback holds this, so TearDown has to remove the sink before the fixture dies.
    sink = platform::log::addSink([this](platform::log::Level, const std::string &line) {
        logLines << QString::fromStdString(line);
    });
    host.handle<void(QString &)>("GetProjectFolder", [](QString &f) { f = QStringLiteral("/nonexistent/"); });
}

void ScriptsTest::TearDown() {
    platform::log::removeSink(sink);
    delete mimic; // the objects go with their mimic
    mimic = nullptr;
    mainWindow.reset();
    // Objects released with deleteLater are destroyed here, before the host interfaces go; without
    // a running event loop they would otherwise linger.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ReleaseHostInterfaces();
}

TTovScript *ScriptsTest::make(const TScriptConfig &cfg) {
    auto *o = new TTovScript(mimic);
    o->setObjectName(QStringLiteral("Кнопка1"));
    o->ApplyConfig(cfg);
    o->setGeometry(10, 10, 80, 26);
    return o;
}

bool ScriptsTest::waitFor(const std::function<bool()> &done, int ms) {
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds succeeds without
    // processing any event.
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void ScriptsTest::spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QStringList ScriptsTest::logWith(const QString &part) const {
    QStringList out;
    for (const QString &l : logLines)
        if (l.contains(part))
            out << l;
    return out;
}

void addScript(TScriptConfig &cfg, const QString &name, const QString &text, const QString &language) {
    TSingleScript s;
    s.ScriptName = name;
    s.Language = language;
    s.Lines = text.split(u'\n');
    cfg.Scripts.push_back(s);
}

void bindEvent(TScriptConfig &cfg, int event, const QString &script) {
    cfg.Events[static_cast<size_t>(event)].Enabled = true;
    cfg.Events[static_cast<size_t>(event)].ScriptName = script;
}

TScriptVar makeVar(const QString &name, uint8_t type, bool bound, uint16_t passport) {
    TScriptVar v;
    InitializeVar(v);
    v.VarName = name;
    v.VarType = type;
    v.Passp.ValueType = type == svtDiscret ? 2 : 1;
    v.IsPassport = bound;
    v.Passp.Head.StationID = 1;
    v.Passp.Head.PasspType = 1;
    v.Passp.Head.PasspID = passport;
    return v;
}

QString stringVar(TTovScript *o, const QString &name) {
    int i = FindScriptVar(o->State().Vars, name);
    return i < 0 ? QStringLiteral("<none>") : o->State().Vars[static_cast<size_t>(i)].Value.String;
}

// Call it before the code that opens the window: the timer also fires inside a modal window's own
// event loop. The poll repeats every 10 ms, answers one window at most and gives up after ms.
void whenModal(std::function<void(QWidget *)> answer, int ms) {
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [answer, started, ms, poll] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            answer(w);
            return;
        }
        if (started->elapsed() < ms)
            QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(10, *poll);
}
