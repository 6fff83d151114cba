// DemoJLoggerCfg: opens the archive configurator's window on the demo project (without a
// display), prints its database tree and the parameters of the first archive database, grabs the
// window with the "Параметры" page and the day statistics of that database to PNG files.
#include "DBService.h"
#include "JLgCfgMain.h"

#include "Platform/Log.h"
#include "Platform/QtTexts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QTabWidget>
#include <QTreeWidget>
#include <cstdio>

// Returns 2 on wrong usage and 1 when the window does not start, the tree has no database or the
// statistics fail to load.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    platform::installQtTranslations();
    if (argc < 3) {
        std::fprintf(stderr, "usage: DemoJLoggerCfg <project file> <screenshot folder>\n");
        return 2;
    }
    platform::log::setMinimumLevel(platform::log::Level::Warning);
    jlgcfg::TfrmJLgCfgMain form(QStringList{QString::fromLocal8Bit(argv[1])});
    QElapsedTimer t;
    t.start();
    // Start-up finishes inside the event loop and ends with either Started or Aborted, so events
    // are pumped until one is set or 60 seconds are over. A timeout is treated like an abort.
    while (!form.Aborted && !form.Started && t.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (form.Aborted || !form.Started) {
        std::fprintf(stderr, "JLoggerCfg did not start on %s\n", argv[1]);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    std::printf("JLoggerCfg opened %s as %s; its database tree:\n", argv[1], form.UserName.c_str());
    // Points to the first database node of any station. The tree owns the node, so the pointer is
    // good only while the tree keeps it; null means that no station has a database.
    jlgcfg::TNode *first = nullptr;
    for (const auto &st : form.DBTree->Root()->Children) {
        std::printf("  station %s\n", st->Station()->Name.c_str());
        for (const auto &db : st->Children) {
            std::printf("    database %s (parameters: %d)\n", db->DB()->Name.c_str(), db->DB()->CountParams());
            if (!first)
                first = db.get();
        }
    }
    if (!first)
        return 1;
    // The database is focused before its page is shown and before ParamList is read, so the rows
    // printed below belong to the database whose statistics follow.
    form.FocusNode(form.VTDBs, first);
    form.PageControl->setCurrentWidget(form.tsParams);
    form.resize(980, 640);
    QApplication::processEvents();
    for (int r = 0; r < form.ParamList->rowCount(); ++r)
        std::printf("      %s\n", jlgcfg::TParamListModel::ColumnText(*form.ParamList->ParamAt(r), 2).toStdString().c_str());
    form.grab().save(folder + "/JLoggerCfg-params.png");
    // The day statistics of the main file.
    jlgcfg::TServiceContext ctx = form.ServiceContext();
    jlgcfg::TfrmDBDaysStat stats(*first->DB(), ctx, &form);
    // The result is only remembered: after a failure the rows, the picture and the total still
    // come out, and the exit code then becomes 1.
    const bool ok = stats.LoadStats(false);
    for (int i = 0; i < stats.lvStats->topLevelItemCount(); ++i) {
        QTreeWidgetItem *it = stats.lvStats->topLevelItem(i);
        std::printf("  day %s: %s .. %s, %s samples\n", it->text(0).toStdString().c_str(),
                    it->text(1).toStdString().c_str(), it->text(2).toStdString().c_str(),
                    it->text(3).toStdString().c_str());
    }
    stats.resize(460, 320);
    stats.grab().save(folder + "/JLoggerCfg-stats.png");
    std::printf("  %s\n", stats.lblTotal->text().toStdString().c_str());
    form.close();
    return ok ? 0 : 1;
}
