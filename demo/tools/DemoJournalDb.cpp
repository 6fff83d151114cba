// The journal database of the demo project made through the data module: Ziveredaze.ini with its
// scrambled password, the database under Base/, and both upgrades run once more to show that they
// change nothing on a database of the creation script.
//
//   DemoJournalDb <project file>     (the login's password: DEMO_JOURNAL_PASSWORD, default below)
#include "DataModule.h"
#include "Schema.h"
#include "SettingsFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: DemoJournalDb <project file>\n");
        return 2;
    }
    journaldb::setProjectFile(argv[1]);
    TDM dm;
    DM = &dm;
    const char *password = std::getenv("DEMO_JOURNAL_PASSWORD");
    dm.ReadDBSettings();
    const std::string file = journaldb::projectFolder() + "Base/Ziveredaze.fdb";
    if (!QFileInfo::exists(QString::fromStdString(journaldb::dspIniPath())) ||
        !QFileInfo::exists(QString::fromStdString(file))) {
        dm.SetLocation(journaldb::locateDatabase("Base\\Ziveredaze.fdb", journaldb::projectFolder()));
        dm.UserName = "SYSDBA";
        dm.Password = password ? password : "demo-journal";
        QDir().mkpath(QFileInfo(QString::fromStdString(file)).absolutePath());
        if (!QFileInfo::exists(QString::fromStdString(file))) {
            fb::ConnectParams params{dm.DatabaseName(), dm.UserName, dm.Password, "WIN1251", {}};
            try {
                journaldb::schema::createDatabase(dm.IBDb, params);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "DemoJournalDb: %s\n", e.what());
                return 1;
            }
            dm.Disconnect();
            std::printf("created %s through the creation path\n", file.c_str());
        }
        if (!dm.WriteDBSettings())
            return 1;
        std::printf("wrote %s\n", journaldb::dspIniPath().c_str());
    } else {
        std::printf("reusing %s\n", file.c_str());
    }
    dm.ReadDBSettings();
    if (!dm.Connect(true))
        return 1;
    // Once more: every object is there, so both upgrades create nothing.
    int created = 0;
    for (const auto &r : journaldb::schema::runUpgradeDB(dm.IBDb))
        created += r.outcome == journaldb::schema::StepResult::Created;
    std::printf("per-connection upgrade: %d objects created\n", created);
    const int tables = journaldb::schema::UpgradeTables(dm);
    std::printf("start-up upgrade: %d (-1: USER_SETTINGS was there)\n", tables);
    dm.Disconnect();
    return created == 0 && tables == -1 ? 0 : 1;
}
