// The events and dispatcher builders on the embedded engine: the databases, JEvents.xml,
// Ziveredaze.ini and ASCUE.ini as the system's own readers read them.
#include "JWzDisp.h"
#include "JWzEvents.h"

#include "Jevstypes.h"
#include "SettingsFiles.h"

#include "Platform/InstallSettings.h"
#include "Platform/IniFile.h"
#include "TempProject.h"
#include "TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace jwizard;

namespace {

// A file that cannot be opened reads as an empty string, so the checks that look for a text in it
// fail instead of the helper.
std::string readFile(const std::string &path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// Takes the first column of the first row, so it serves single settings as well as COUNT(*). A
// query that returns no row makes at() throw.
int64_t count(fb::Attachment &db, const std::string &sql) { return fb::asInt(db.query(sql).at(0).at(0)); }

class Builders : public ::testing::Test {
  protected:
    // The services resolve relative database paths against this shared context, so it has to point
    // at the test's own project before a service is used.
    void SetUp() override { Context() = {project.folder(), "127.0.0.1", true}; }
    // ServerIsStation keeps its default here; the configuration read back in the first test
    // expects it to be true.
    void login(TDMJWzDB &db, const char *file) {
        db.DBFile = file;
        db.UserName = "SYSDBA";
        db.Password = install::adminPassword();
    }
    testing_support::TempProject project{"Новый проект"};
};

TEST_F(Builders, TheEventsDatabaseAndItsConfiguration) {
    TJWzEvents events;
    login(events.DB, "Base\\Events.fdb");
    ASSERT_TRUE(events.CreateEventsDB(testing_support::binDir()));
    events.DB.Connect();
    fb::Attachment &db = events.DB.Connection();
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'LIST_EVENTS'"), 1);
    // In Firebird's monitoring table 1 means that forced writes are on.
    EXPECT_EQ(count(db, "SELECT MON$FORCED_WRITES FROM MON$DATABASE"), 1);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = '" + install::readerUser() + "'"), 1);

    events.WriteJEventsXml();
    const std::string xml = readFile(TJWzEvents::ConfigPath());
    // The buffer path holds the GUID in upper case without braces, while the GUID element holds it
    // as GuidText gives it, so the two are checked apart.
    const std::string bare = events.GUID.toString(QUuid::WithoutBraces).toUpper().toStdString();
    EXPECT_NE(xml.find("<GUID>" + events.GuidText() + "</GUID>"), std::string::npos) << xml.substr(0, 2000);
    EXPECT_NE(xml.find("JEvents\\Buffer\\" + bare + "\\JEvents.jdb"), std::string::npos);
    EXPECT_NE(xml.find("<ServerStationId>1</ServerStationId>"), std::string::npos);
    // A server that is the station is written by its number and not by a name; the second write
    // below checks the opposite case.
    EXPECT_EQ(xml.find("<ServerName>"), std::string::npos);
    // The password must not stand in the file as typed, yet the configuration model below has to
    // get the same password back from it.
    EXPECT_EQ(xml.find(install::adminPassword()), std::string::npos) << "the password in the clear";

    // The events model reads it back: one default database here, the default categories.
    evs::TEvsConfig config(project.folder() + "veran.vpr");
    config.LoadEvsConfig();
    // Stops the test here on a wrong count, as the next line takes element 0.
    ASSERT_EQ(config.DBs.Count(), 1u);
    const evs::TDBEvents *entry = config.DBs[0];
    EXPECT_EQ(config.DBs.DefaultDB, entry);
    EXPECT_EQ(entry->GUID, events.GUID);
    EXPECT_EQ(entry->Name, "БД событий");
    EXPECT_TRUE(entry->DBPair.MainDB->ServerIsStation);
    EXPECT_EQ(entry->DBPair.MainDB->ServerStationId, 1);
    EXPECT_EQ(entry->DBPair.MainDB->FileName, "Base\\Events.fdb");
    EXPECT_EQ(entry->DBPair.MainDB->Password, install::adminPassword());
    EXPECT_EQ(config.Categs.Count(), 4u);
    // The total is summed over the categories, so it does not show how the 19 groups are shared
    // among the four.
    size_t groups = 0;
    for (size_t i = 0; i < config.Categs.Count(); ++i)
        groups += config.Categs[i]->Groups.Count();
    EXPECT_EQ(groups, 19u);

    // Written again over the old file, with a named server.
    events.DB.ServerIsStation = false;
    events.DB.ServerName = "192.0.2.7";
    events.WriteJEventsXml();
    const std::string again = readFile(TJWzEvents::ConfigPath());
    EXPECT_NE(again.find("<ServerName>192.0.2.7</ServerName>"), std::string::npos);
    // The station number from the first write must be gone, which shows that the old content was
    // replaced and not added to.
    EXPECT_EQ(again.find("<ServerStationId>"), std::string::npos);
    events.DB.DropDB();
}

TEST_F(Builders, WithoutTheCreationLibraryNothingIsCreated) {
    // Set up before the call, so that the error message raised inside CreateEventsDB is caught in
    // the log.
    testing_support::LogCapture log;
    TJWzEvents events;
    login(events.DB, "Base\\Events.fdb");
    EXPECT_FALSE(events.CreateEventsDB(project.path("nolib")));
    EXPECT_TRUE(log.contains("JWizard - Ошибка!: Ошибка при загрузке библиотеки JLoggerDB.so")) << log.all();
    // The library has to be loaded before the database is made, so a failed load must leave no
    // file behind.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(project.path("Base/Events.fdb"))));
}

TEST_F(Builders, TheJournalDatabasePlainAndWithTheMeteringTemplate) {
    // Both passes use the same project and file names, so each must remove its database and
    // settings file before the next begins.
    for (bool ascue : {false, true}) {
        SCOPED_TRACE(ascue ? "metering template" : "plain");
        TJWzDisp disp;
        login(disp.DB, "Base\\Ziveredaze.fdb");
        disp.CreateDatabase(ascue);
        // A failure to switch on forced writes is kept in this field, so it has to be checked
        // separately from the creation.
        EXPECT_TRUE(disp.ForcedWritesError.empty()) << disp.ForcedWritesError;
        fb::Attachment &db = disp.DB.Connection();
        EXPECT_EQ(count(db, "SELECT MON$FORCED_WRITES FROM MON$DATABASE"), 1);
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM DIR_FOLDERS WHERE ID = 0"), 1);
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM DOC_TYPES"), ascue ? 2 : 0);
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM DOC_FIELDS"), ascue ? 8 : 0);
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM USER_SETTINGS WHERE NAME = 'ADMIN'"), ascue ? 9 : 0);
        if (ascue) {
            // A step of 0 reads a generator without moving it. It must stand at the last ID the
            // template used: from 2 the next step of 1 gives 3, which does not collide with
            // journal types 1 and 2.
            EXPECT_EQ(count(db, "SELECT GEN_ID(GEN_DOC_TYPES_ID, 0) FROM RDB$DATABASE"), 2);
            EXPECT_EQ(count(db, "SELECT GEN_ID(GEN_DOC_FIELDS_ID, 0) FROM RDB$DATABASE"), 8);
            EXPECT_EQ(count(db, "SELECT GEN_ID(GEN_DOC_RECORDS_ID, 0) FROM RDB$DATABASE"), 2);
            // Field 6 belongs to journal type 1 and refers to field 2, the one that the settings
            // below name as IDFieldRefUSPD.
            EXPECT_EQ(count(db, "SELECT COUNT(*) FROM DOC_FIELDS WHERE ID = 6 AND ID_DOC_TYPE = 1 AND DATA_TYPE = 103 "
                                "AND ID_REF_DOC_FIELD = 2"),
                      1);
            // The answering-field trigger is on again for the journals program.
            EXPECT_EQ(count(db, "SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'DOC_FIELDS_AI'"),
                      0);
        }
        disp.WriteDispatcherIni();
        // Read through the journals' own settings reader, which has to turn the relative name into
        // the full path below the project folder and give the password back.
        const auto settings = journaldb::readDatabaseSettings(TJWzDisp::DispatcherIniPath(), project.folder());
        ASSERT_TRUE(settings.has_value());
        EXPECT_TRUE(settings->location.local);
        EXPECT_EQ(settings->location.path, project.path("Base/Ziveredaze.fdb"));
        EXPECT_EQ(settings->password, install::adminPassword());
        // The file carries the database password, so other users of the system must have no read
        // permission on it.
        EXPECT_EQ(QFileInfo(QString::fromStdString(TJWzDisp::DispatcherIniPath())).permissions() & QFile::ReadOther, 0);
        if (ascue) {
            disp.WriteAscueIni();
            platform::IniFile ini(TJWzDisp::AscueIniPath());
            ASSERT_TRUE(ini.load());
            // Whole vectors are compared, so the order of the keys counts as well as their names.
            EXPECT_EQ(ini.keys("Main"), (std::vector<std::string>{"IDJrnlUSPD", "IDFieldUSPD", "IDJrnlTU", "IDFieldTU",
                                                                  "IDFieldKTT", "IDFieldKTN", "IDFieldRefUSPD"}));
            const journaldb::AscueSettings a = journaldb::readAscueSettings(TJWzDisp::AscueIniPath());
            // The IDs are not in rising order: IDFieldKTT is 5 and IDFieldKTN is 4, so swapping
            // these two would fail here.
            EXPECT_EQ((std::vector<int>{a.IDJrnlUSPD, a.IDFieldUSPD, a.IDJrnlTU, a.IDFieldTU, a.IDFieldKTT, a.IDFieldKTN,
                                        a.IDFieldRefUSPD}),
                      (std::vector<int>{1, 1, 2, 3, 5, 4, 2}));
        }
        disp.DB.DropDB();
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(project.path("Base/Ziveredaze.fdb"))));
        // Removed so that the second pass reads settings it has written itself.
        QFile::remove(QString::fromStdString(TJWzDisp::DispatcherIniPath()));
    }
}

} // namespace
