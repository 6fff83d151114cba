// The event model units: JEvents.xml, the legacy Events.ini, the helpers and the database schema.
#include "EventsSchema.h"
#include "Evscommon.h"
#include "JLoggerDBCall.h"
#include "Jevstypes.h"
#include "Tdatabaseobject.h"

#include "EmbeddedDb.h"
#include "Platform/Cp1251.h"
#include "Platform/SafeFile.h"
#include "TempProject.h"

#include <QFile>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using testing_support::TempProject;

// Type numbers outside the known range, here -1, 0 and 16, give an empty text instead of failing,
// so a caller may pass a raw value from a record.
TEST(Evscommon, TextsDatesAndScrambling) {
    EXPECT_EQ(evs::EventTypeText(3), "ВАУ");
    EXPECT_EQ(evs::EventTypeText(15), "ТУ DutyAscue");
    EXPECT_EQ(evs::EventTypeText(16), "");
    EXPECT_EQ(evs::EventTypeText(-1), "");
    EXPECT_EQ(evs::EventTypeText(0), "");
    EXPECT_EQ(evs::PriorityText(5), "Высокий");
    EXPECT_EQ(evs::PriorityText(0), "");
    // The database's time part counts ten-thousandths of a second, so a day has 864000000 units
    // and 432000000 of them make 0.5. Its day 15018 is day 0 of the floating-point date.
    EXPECT_DOUBLE_EQ(evs::IBDateTimeToDateTime(15018, 0), 0.0);
    EXPECT_DOUBLE_EQ(evs::IBDateTimeToDateTime(15018, 432000000), 0.5);
    int32_t d;
    uint32_t t;
    // The whole part is shifted by 15018, giving day 60018, and the fraction 0.25 * 864000000
    // gives 216000000 units.
    evs::DateTimeToIBDateTime(45000.25, d, t);
    EXPECT_EQ(d, 45000 + 15018);
    EXPECT_EQ(t, 216000000u);
    // Scrambling is its own inverse: a second pass restores the text, so the same function serves
    // for writing and for reading. A change that breaks this symmetry makes stored passwords
    // unreadable.
    for (std::string pw : {"", "key-word", "Пароль №1", "a'b\"c"}) {
        std::string s = evs::ScramblePassword(pw);
        EXPECT_EQ(evs::ScramblePassword(s), pw);
        if (!pw.empty())
            EXPECT_NE(s, pw);
    }
}

TEST(Evscommon, CheckStateRulesOfTrees) {
    QTreeWidget tree;
    auto *root = new QTreeWidgetItem(&tree, {"r"});
    auto *a = new QTreeWidgetItem(root, {"a"});
    auto *b = new QTreeWidgetItem(root, {"b"});
    auto *b1 = new QTreeWidgetItem(b, {"b1"});
    for (auto *i : {root, a, b, b1})
        i->setCheckState(0, Qt::Unchecked);
    // Setting a state directly does not touch the parent or the children, so root stays unchecked
    // until UpdateParentsCheck runs.
    a->setCheckState(0, Qt::Checked);
    b->setCheckState(0, Qt::PartiallyChecked);
    // Root has one checked child and one partially checked child, which makes it partial.
    evs::UpdateParentsCheck(a);
    EXPECT_EQ(root->checkState(0), Qt::PartiallyChecked);
    // A partially checked item is raised to fully checked together with its children. Its
    // ancestors still need the UpdateParentsCheck call that follows.
    evs::CheckChildren(b);
    EXPECT_EQ(b->checkState(0), Qt::Checked);
    EXPECT_EQ(b1->checkState(0), Qt::Checked);
    evs::UpdateParentsCheck(b);
    EXPECT_EQ(root->checkState(0), Qt::Checked);
}

TEST(Jevstypes, HexIconsAndNames) {
    // The explicit length is needed because the first byte is zero; a string built from the bare
    // literal would end there and be empty.
    EXPECT_EQ(evs::BytesToHex(std::string("\x00\xAB\x10", 3)), "00AB10");
    EXPECT_EQ(evs::HexToBytes("00ab1"), std::string("\x00\xAB\x10", 3)); // odd digit: high half of one more byte
    std::string ico = evs::defaultIcon(3);
    EXPECT_EQ(ico.size(), 318u);
    EXPECT_TRUE(evs::isLoadableIcon(ico));
    // Cut from 318 to 100 bytes, the icon must be refused, so the check has to look beyond the
    // first bytes.
    EXPECT_FALSE(evs::isLoadableIcon(ico.substr(0, 100)));
    evs::TListDBEvents dbs;
    // Numbers 1 and 3 are taken, so the new name fills the gap with 2 instead of going on to 4.
    dbs.Add("/p/P.vpr", 0)->Name = "Новая БД событий 1";
    dbs.Add("/p/P.vpr", 0)->Name = "Новая БД событий 3";
    EXPECT_EQ(dbs.NewDBName(), "Новая БД событий 2");
    evs::TListEvsClntAlias aliases;
    // With no item checked there is no filter, and even an empty alias passes. Once B is checked
    // the list becomes a filter: B passes, A does not.
    aliases.Items = {{"10.0.0.1", "A", false}, {"10.0.0.2", "B", false}};
    EXPECT_TRUE(aliases.AliasAccepted(""));
    aliases.Items[1].Checked = true;
    EXPECT_TRUE(aliases.AliasAccepted("B"));
    EXPECT_FALSE(aliases.AliasAccepted("A"));
}

TEST(Jevstypes, DefaultConfigurationSavedAndReadBack) {
    TempProject p;
    // The local station is described by LocalStationID and MyName and is not counted in
    // QuanStations, so QuanStations=1 leads to two loaded stations.
    p.writeStations("LocalStationID=0\r\nMyName=Пульт\r\nQuanStations=1", "[Station_1]\r\nID=3\r\nName=Котельная\r\n");
    evs::TEvsConfig cfg(p.projectFile());
    cfg.LoadEvsConfig();
    cfg.Categs.LoadDefaults(cfg.Icons);
    ASSERT_EQ(cfg.Categs.Count(), 4u);
    int groups = 0;
    for (size_t i = 0; i < cfg.Categs.Count(); ++i)
        groups += static_cast<int>(cfg.Categs[i]->Groups.Count());
    EXPECT_EQ(groups, 19);
    // Icons are kept in one list for the whole configuration and groups refer to them by index, so
    // 19 groups need just 5 entries.
    EXPECT_EQ(cfg.Icons.size(), 5u);
    evs::TDBEvents *db = cfg.DBs.Add(p.projectFile(), 0);
    // The GUID is what ties a station to its database in the saved files, so it must be set before
    // saving.
    db->GUID = QUuid::createUuid();
    db->Name = "БД событий";
    db->DBPair.MainDB->Password = "Секрет";
    db->DBPair.Reserving = false;
    db->DBPair.LimitStorage = false;
    db->DBPair.StorageDays = 7; // not written while LimitStorage is off
    cfg.DBs.DefaultDB = db;
    // Item 0 is the local station and item 1 is the one with ID 3. The database has to be in
    // cfg.DBs already, as the list is passed in here.
    cfg.Stations.LoadFromStationsIni(p.projectFile(), 0, cfg.DBs);
    ASSERT_EQ(cfg.Stations.Items.size(), 2u);
    cfg.Stations.Items[1].DB = db;
    cfg.Categs.CategForNewGroups = cfg.Categs[1];
    std::string error;
    ASSERT_TRUE(cfg.SaveEvsConfig(&error)) << error;
    ASSERT_TRUE(cfg.SaveEvsConfig(&error)) << error; // the second save keeps the first as JEvents.~xml
    EXPECT_TRUE(QFile::exists(QString::fromStdString(p.path("JEvents/JEvents.~xml"))));
    struct stat st {};
    // The saved file holds the scrambled password, so its mode gives the owner read and write, the
    // group read, and others nothing.
    ASSERT_EQ(::stat(cfg.ConfigPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    std::string text = *platform::readFile(cfg.ConfigPath);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_EQ(text.find("Секрет"), std::string::npos);
    EXPECT_EQ(text.find("<StorageDays>"), std::string::npos);
    EXPECT_NE(text.find("<DefaultDB>True</DefaultDB>"), std::string::npos);
    // Stations.ini is in code page 1251, so it is converted before the search. Saving the
    // configuration also writes each linked station's database there, as DBEvents with the GUID.
    std::string stations = platform::fromCp1251(*platform::readFile(p.path("Configurator/Stations.ini")));
    EXPECT_NE(stations.find("DBEvents=" + evs::guidText(db->GUID)), std::string::npos);

    // A second object starts from the files alone, so whatever is checked below must have passed
    // through the disk.
    evs::TEvsConfig back(p.projectFile());
    back.LoadEvsConfig();
    ASSERT_EQ(back.DBs.Count(), 1u);
    ASSERT_EQ(back.DBs.DefaultDB, back.DBs[0]);
    EXPECT_TRUE(back.DBs[0]->Checked); // one database that is the default
    EXPECT_EQ(back.DBs[0]->GUID, db->GUID);
    EXPECT_EQ(back.DBs[0]->DBPair.MainDB->Password, "Секрет");
    // The 7 set above was left out of the file, so the reader falls back to its default of 100.
    EXPECT_EQ(back.DBs[0]->DBPair.StorageDays, 100);
    EXPECT_FALSE(back.DBs[0]->DBPair.LimitStorage);
    ASSERT_EQ(back.Categs.Count(), 4u);
    // The category for new groups is a pointer into the object's own list; it is compared with
    // back.Categs[1], not with the category of cfg.
    EXPECT_EQ(back.Categs.CategForNewGroups, back.Categs[1]);
    evs::TEvsGroup *alarms = back.Categs.FindGroupByName("ALARMS");
    ASSERT_NE(alarms, nullptr);
    EXPECT_EQ(alarms->Descrp, "Алармы");
    EXPECT_EQ(alarms->BkColor, 10354687);
    // An index of -1 means no icon, so this must stop the test before the index is used on the
    // list.
    ASSERT_GE(alarms->IconIndex, 0);
    EXPECT_EQ(back.Icons[alarms->IconIndex], evs::defaultIcon(3));
    EXPECT_TRUE(back.Categs.FindGroupByName("VRLOGICMNGR-IEC")->Bold);
    EXPECT_EQ(back.Stations.FindById(3)->DB, back.DBs[0]);
    EXPECT_EQ(back.Stations.FindById(0)->Name, "Пульт");
}

TEST(Jevstypes, ReserveSettingsOnlyWhenReserving) {
    TempProject p;
    // The settings contradict their switches on purpose: a reserve file name with Reserving off,
    // and 5 storage days with LimitStorage off. Both values must be ignored and the defaults kept.
    // The switches come in two spellings, False and 0.
    p.writeText(
        "JEvents/JEvents.xml",
        "<JEvents><DBs><DB><GUID>{00000000-0000-0000-0000-000000000001}</GUID><Reserving>False</Reserving>"
        "<IBReservCfg><FileName>X.fdb</FileName></IBReservCfg><LimitStorage>0</LimitStorage>"
        "<StorageDays>5</StorageDays></DB></DBs>"
        "<EvsCategs><EvsCateg><CategForNewGroups>True</CategForNewGroups><Name>A</Name><NotWrite>True</NotWrite>"
        "<EvsGroups><EvsGroup><Name>G</Name><Icon>123</Icon></EvsGroup></EvsGroups></EvsCateg>"
        "<EvsCateg><CategForNewGroups>True</CategForNewGroups><Name>B</Name></EvsCateg></EvsCategs></JEvents>",
        true);
    evs::TEvsConfig cfg(p.projectFile());
    cfg.LoadEvsConfig();
    ASSERT_EQ(cfg.DBs.Count(), 1u);
    EXPECT_EQ(cfg.DBs[0]->DBPair.ReserveDB->FileName, "Base/Events_R.fdb");
    EXPECT_EQ(cfg.DBs[0]->DBPair.StorageDays, 100);
    EXPECT_FALSE(cfg.DBs[0]->Checked); // not the default database
    // Both categories claim to take new groups; the later one in the file wins.
    EXPECT_EQ(cfg.Categs.CategForNewGroups, cfg.Categs[1]);
    evs::TEvsGroup *g = cfg.Categs.FindGroupByName("G");
    EXPECT_TRUE(g->NotWrite);    // the category's value
    EXPECT_EQ(g->IconIndex, -1); // undecodable icon: none, silently
    // The XML above carries no client aliases, so the flag stays false; a [Clients] section in
    // Events.ini sets it.
    EXPECT_FALSE(cfg.Aliases.Loaded);
}

// One legacy Events.ini and the values expected from it. The name becomes part of the test's name,
// so it must be unique and hold only letters and digits.
struct IniCase {
    const char *name;
    const char *ini;
    bool serverIsStation;
    const char *serverName;
    const char *fileName;
    bool reserving;
};

class LegacyEventsIni : public ::testing::TestWithParam<IniCase> {};

TEST_P(LegacyEventsIni, ReadsConnectionForms) {
    const IniCase &c = GetParam();
    TempProject p;
    p.writeText("Configurator/Events.ini", c.ini);
    evs::TEvsConfig cfg(p.projectFile());
    cfg.LoadEvsConfig();
    ASSERT_EQ(cfg.DBs.Count(), 1u);
    EXPECT_TRUE(cfg.ConvertedFromEventsIni);
    // The single database of the old file becomes the default one, although the old format has no
    // mark for it.
    evs::TDBEvents *db = cfg.DBs.DefaultDB;
    ASSERT_EQ(db, cfg.DBs[0]);
    EXPECT_EQ(db->Name, "БД событий");
    EXPECT_EQ(db->DBPair.MainDB->ServerIsStation, c.serverIsStation);
    EXPECT_EQ(db->DBPair.MainDB->ServerName, c.serverName);
    EXPECT_EQ(db->DBPair.MainDB->FileName, c.fileName);
    EXPECT_EQ(db->DBPair.Reserving, c.reserving);
}

// A colon may end a server name or a drive letter. In srv:C:\Base\E.gdb the part before the first
// colon is the server; in C:\Base\E.gdb the single letter belongs to the path and the server name
// stays empty. The third case has an empty [ReserveDataBase] section and expects reserving on,
// while the first two lack the section and expect it off.
INSTANTIATE_TEST_SUITE_P(
    Forms, LegacyEventsIni,
    ::testing::Values(IniCase{"ServerAndDrivePath", "[EventsDataBase]\r\nDataBase=srv:C:\\Base\\E.gdb\r\n", false,
                              "srv", "C:\\Base\\E.gdb", false},
                      IniCase{"BareDrivePath", "[EventsDataBase]\r\nDataBase=C:\\Base\\E.gdb\r\n", false, "",
                              "C:\\Base\\E.gdb", false},
                      IniCase{"NewForm",
                              "[EventsDataBase]\r\nServerIsStation=1\r\nServerStationId=0\r\nDBFileName=Base\\E.fdb\r\n"
                              "UserName=SYSDBA\r\n[ReserveDataBase]\r\n[JEventsComParams]\r\nMaxBufferSize=50\r\n",
                              true, "", "Base\\E.fdb", true}),
    [](const auto &info) { return info.param.name; });

TEST(Jevstypes, LegacyAliasesAndUnwrittenGroups) {
    TempProject p;
    // The password is stored scrambled, and the loader must undo that. Clients are numbered from
    // 1, but the unwritten groups from 0.
    p.writeText("Configurator/Events.ini",
                "[EventsDataBase]\r\nDataBase=E.gdb\r\nPassword=" + evs::ScramblePassword("pw") +
                    "\r\n[Clients]\r\nCount=2\r\nIPaddr_1=10.0.0.1\r\nAlias_1=Пульт\r\nIPaddr_2=10.0.0.2\r\n"
                    "Alias_2=Щит\r\nChecked_2=1\r\n[UnwrittenGroups]\r\nCount=1\r\nGroup0=7\r\n");
    evs::TEvsConfig cfg(p.projectFile());
    cfg.LoadEvsConfig();
    EXPECT_EQ(cfg.DBs[0]->DBPair.MainDB->Password, "pw");
    // No [JEventsComParams] section is given, so this is the default.
    EXPECT_EQ(cfg.DBs[0]->DBPair.MaxBufferEvents, 1000);
    ASSERT_TRUE(cfg.Aliases.Loaded);
    ASSERT_EQ(cfg.Aliases.Items.size(), 2u);
    EXPECT_EQ(cfg.Aliases.Items[1].Alias, "Щит");
    EXPECT_TRUE(cfg.Aliases.Items[1].Checked);
    evs::TDBEvents *db = cfg.DBs[0];
    // The file names unwritten groups by database id, so the group with Id 7 must exist before
    // LoadUnwrittenGroups runs and can mark it.
    evs::TEvsCateg *c = db->Categs.Add("C");
    evs::TEvsGroup *g = c->Groups.Add(c);
    g->Id = 7;
    db->LoadUnwrittenGroups();
    EXPECT_TRUE(g->NotWrite);
}

TEST(Tdbobject, FileNamesStayInsideTheProject) {
    evs::TDBObject db;
    db.SetProjectFile("/data/proj/P.vpr", 0);
    // Relative names are resolved against the folder of the project file, and backslashes are
    // turned into slashes.
    db.FileName = "Base\\Events.fdb";
    EXPECT_EQ(db.FullFileName(), "/data/proj/Base/Events.fdb");
    db.FileName = "/srv/db/E.fdb";
    EXPECT_EQ(db.FullFileName(), "/srv/db/E.fdb");
    // A relative name that climbs out of the project folder gives an empty path, and Connect then
    // fails. An absolute path outside the project, as above, is still accepted.
    db.FileName = "../other/E.fdb";
    EXPECT_EQ(db.FullFileName(), "");
    EXPECT_FALSE(db.Connect(false));
    // The error text must not contain the password. Searching for an empty string finds it at
    // position 0, hence the separate expected value when no password is set.
    EXPECT_EQ(db.LastError.find(db.Password), db.Password.empty() ? 0u : std::string::npos);
    db.FileName = "Base/E.fdb";
    db.ServerIsStation = false;
    db.ServerName = "";
    EXPECT_EQ(db.ConnectionString(), "/data/proj/Base/E.fdb"); // this computer: the embedded engine
    EXPECT_EQ(db.ServerAddr, "LocalHost");
    // A named server is put before the path with a colon; the path itself is still resolved
    // against the local project folder.
    db.ServerName = "dbhost";
    EXPECT_EQ(db.ConnectionString(), "dbhost:/data/proj/Base/E.fdb");
}

// The oldest layout: LIST_EVENTS ends at EVENT_TEXT, with six indexes of its own.
const char *kVersion0 = R"(
DECLARE EXTERNAL FUNCTION GET_NOW_AS_UTC TIMESTAMP RETURNS PARAMETER 1 ENTRY_POINT 'GetNowAsSystemTime' MODULE_NAME 'tpr_udf';
CREATE GENERATOR GEN_CATEGORIES_LIST_ID;
CREATE GENERATOR GEN_GROUPS_LIST_ID;
CREATE TABLE CATEGORIES_LIST (CATEGORY_IDENT INTEGER NOT NULL PRIMARY KEY, CATEGORY_DESCRIPTION VARCHAR(250) CHARACTER SET NONE NOT NULL, CATEGORY_SEQUENCE INTEGER);
CREATE TABLE GROUPS_LIST (GROUP_ID INTEGER NOT NULL PRIMARY KEY, GROUP_NAME VARCHAR(50) CHARACTER SET NONE NOT NULL UNIQUE, GROUP_TIMESTAMP TIMESTAMP NOT NULL, GROUP_CREATE TIMESTAMP NOT NULL, GROUP_PASSWORD VARCHAR(50) CHARACTER SET NONE, GROUP_CATEGORY INTEGER, GROUP_DESCRIPTION VARCHAR(255) CHARACTER SET NONE NOT NULL, GROUP_SEQUENCE INTEGER, GROUP_ICO BLOB SUB_TYPE 0, GROUP_ITALIC SMALLINT, GROUP_BOLD SMALLINT, GROUP_UNDERLINED SMALLINT, GROUP_COLOR INTEGER, GROUP_BKCOLOR INTEGER);
CREATE TABLE LIST_EVENTS (GROUP_ID INTEGER NOT NULL REFERENCES GROUPS_LIST (GROUP_ID) ON DELETE CASCADE, CLIENT_ID CHAR(16) CHARACTER SET NONE NOT NULL, EVENT_TIMESTAMP TIMESTAMP NOT NULL, EVENT_DATE_UTC DATE NOT NULL, EVENT_TIME_UTC TIME NOT NULL, EVENT_DATE_LOCAL DATE NOT NULL, EVENT_TIME_LOCAL TIME NOT NULL, EVENT_TEXT VARCHAR(1000) CHARACTER SET NONE);
CREATE INDEX LIST_EVENTS_IDX1 ON LIST_EVENTS (EVENT_DATE_UTC);
CREATE INDEX LIST_EVENTS_IDX2 ON LIST_EVENTS (EVENT_TIME_UTC);
CREATE INDEX LIST_EVENTS_IDX3 ON LIST_EVENTS (EVENT_DATE_LOCAL);
CREATE INDEX LIST_EVENTS_IDX4 ON LIST_EVENTS (EVENT_TIME_LOCAL);
CREATE DESCENDING INDEX LIST_EVENTS_IDX5 ON LIST_EVENTS (EVENT_DATE_UTC);
CREATE DESCENDING INDEX LIST_EVENTS_IDX6 ON LIST_EVENTS (EVENT_TIME_UTC);
SET TERM ^ ;
CREATE TRIGGER LIST_EVENTS_BI FOR LIST_EVENTS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.EVENT_TIMESTAMP IS NULL) THEN NEW.EVENT_TIMESTAMP = GET_NOW_AS_UTC();
END^
SET TERM ; ^
)";

TEST(Tdbobject, UpgradesVersion0ToVersion2AndASecondRunChangesNothing) {
    testing_support::TempFolder dir;
    testing_support::EmbeddedDb fdb(dir.file("Old.fdb"), "NONE");
    std::string out = fdb.isql(kVersion0);
    // Errors of the script show up in the printed output, so the text has to be searched for them.
    ASSERT_EQ(out.find("Statement failed"), std::string::npos) << out;
    // EVENT_TIMESTAMP is left out although it is NOT NULL, because the trigger of the old layout
    // fills it in. This row is the one that must survive the upgrade.
    fdb.isql("INSERT INTO GROUPS_LIST (GROUP_ID, GROUP_NAME, GROUP_TIMESTAMP, GROUP_CREATE, GROUP_DESCRIPTION) VALUES "
             "(1, 'G', CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 'd');"
             "INSERT INTO LIST_EVENTS (GROUP_ID, CLIENT_ID, EVENT_DATE_UTC, EVENT_TIME_UTC, EVENT_DATE_LOCAL, "
             "EVENT_TIME_LOCAL, EVENT_TEXT) VALUES (1, 'c', CURRENT_DATE, CURRENT_TIME, CURRENT_DATE, CURRENT_TIME, "
             "'old');");
    evs::TDBObject db;
    db.SetProjectFile(dir.file("P.vpr"), 0);
    db.FileName = fdb.path();
    db.UserName = "SYSDBA";
    ASSERT_TRUE(db.Connect(false)) << db.LastError;
    EXPECT_EQ(db.Version, 0);
    EXPECT_FALSE(db.HasReceipts);
    db.UpgradeSchema();
    EXPECT_EQ(db.Version, 2);
    EXPECT_TRUE(db.HasReceipts); // the events server's receipts of the requests it stored
    // Sums up the LIST_EVENTS layout in one string, the sorted index names each followed by a
    // semicolon and then the column count, so two states can be compared with one check. The
    // commit ends the transaction of the reads before the schema is changed again.
    auto schema = [&] {
        auto r = db.Db().query("SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'LIST_EVENTS' AND "
                               "RDB$INDEX_NAME STARTING WITH 'LIST_EVENTS_IDX' ORDER BY 1");
        auto f = db.Db().query("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'LIST_EVENTS'");
        db.Db().commit();
        std::string s;
        for (auto &row : r)
            s += fb::asText(row[0]) + ";";
        return s + std::to_string(fb::asInt(f[0][0]));
    };
    std::string after = schema();
    // The old numbered indexes must be gone, not merely joined by the new ones.
    EXPECT_EQ(after.find("LIST_EVENTS_IDX1"), std::string::npos);
    EXPECT_NE(after.find("LIST_EVENTS_IDX_EVTTYPE"), std::string::npos);
    // The old table has 8 columns. The semicolon ends the last index name, so the match starts at
    // the count itself.
    EXPECT_NE(after.find(";24"), std::string::npos) << after; // all 24 columns
    db.UpgradeSchema();
    EXPECT_EQ(schema(), after);
    EXPECT_EQ(db.Version, 2);
    // The running number comes from the new trigger; the old row stays.
    db.Db().exec("INSERT INTO LIST_EVENTS (GROUP_ID, CLIENT_ID, EVENT_DATE_UTC, EVENT_TIME_UTC, EVENT_DATE_LOCAL, "
                 "EVENT_TIME_LOCAL) VALUES (1, 'c', CURRENT_DATE, CURRENT_TIME, CURRENT_DATE, CURRENT_TIME)");
    // Two rows prove that the old one was kept. A maximum of 1 shows that numbering begins with
    // the row inserted after the upgrade.
    auto rows = db.Db().query("SELECT COUNT(*), MAX(NUMBER) FROM LIST_EVENTS");
    db.Db().commit();
    EXPECT_EQ(fb::asInt(rows[0][0]), 2);
    EXPECT_EQ(fb::asInt(rows[0][1]), 1);
}

TEST(Jevstypes, DatabaseGroupsReadAndMergedIntoTheConfiguration) {
    TempProject p;
    std::string file = p.path("Base/Events.fdb");
    std::string error;
    ASSERT_TRUE(evs::createEventsDatabase(file, "SYSDBA", "", false, error));
    ASSERT_EQ(error, "");
    {
        // The attachment lives in its own block, so it is destroyed before the configuration code
        // opens the same file.
        fb::Attachment db;
        db.attach(file, "SYSDBA", "");
        db.exec(
            "INSERT INTO CATEGORIES_LIST (CATEGORY_IDENT, CATEGORY_DESCRIPTION, CATEGORY_SEQUENCE) VALUES (5, ?, 1)",
            {platform::toCp1251("Технология")});
        // Adds a group whose id also serves as its sequence number. Category and icon may be null;
        // bold and colour are fixed so that they can be checked after loading.
        auto group = [&](int id, const std::string &name, fb::Value categ, fb::Value icon) {
            db.exec("INSERT INTO GROUPS_LIST (GROUP_ID, GROUP_NAME, GROUP_CREATE, GROUP_DESCRIPTION, GROUP_CATEGORY, "
                    "GROUP_SEQUENCE, GROUP_ICO, GROUP_BOLD, GROUP_COLOR) VALUES (?, ?, CURRENT_TIMESTAMP, ?, ?, ?, ?, "
                    "1, 255)",
                    {int64_t(id), name, platform::toCp1251("Описание " + name), categ, int64_t(id), icon});
        };
        // Each group stands for one case of the merge: ALARMS is already among the defaults, PUMPS
        // is new with a known category and an icon, LOOSE is new with neither.
        group(1, "ALARMS", int64_t(5), fb::Null{});
        group(2, "PUMPS", int64_t(5), evs::defaultIcon(2));
        group(3, "LOOSE", fb::Null{}, fb::Null{});
        // Without the commit the later connection would not see the rows.
        db.commit();
    }
    // The configuration made here is shared by the whole process and is what EvsConfig returns.
    evs::TEvsConfig *cfg = evs::CreateEvsLists(p.projectFile());
    ASSERT_EQ(cfg, evs::EvsConfig());
    ASSERT_TRUE(cfg->Categs.LoadDefaults(cfg->Icons));
    // Set before the merge, so that a group added to this category can take the value over.
    cfg->Categs.FindByName("Технология")->NotWrite = true;
    evs::TDBEvents entry(p.projectFile(), 0);
    entry.DBPair.MainDB->UserName = "SYSDBA";
    entry.LoadCategsFromDB(nullptr);
    // One category comes from the table; the other is made for groups without a category, such as
    // LOOSE.
    ASSERT_EQ(entry.Categs.Count(), 2u);
    ASSERT_NE(entry.NewGroupsCateg, nullptr);
    EXPECT_EQ(entry.NewGroupsCateg->Name, "Новые группы событий");
    // This index counts in the icons loaded from the database, where PUMPS has the only one. The
    // merge gives the configuration's group an index into cfg->Icons instead.
    EXPECT_EQ(entry.Categs.FindGroupById(2)->IconIndex, 0);
    EXPECT_TRUE(entry.Categs.FindGroupById(2)->Bold);
    EXPECT_EQ(entry.Categs.FindGroupById(2)->Color, 255);
    size_t icons = cfg->Icons.size();
    cfg->Categs.MergeDBGroups(entry, cfg->Icons);
    EXPECT_EQ(cfg->Categs.FindGroupByName("ALARMS")->Descrp, "Алармы"); // already configured: unchanged
    evs::TEvsGroup *pumps = cfg->Categs.FindGroupByName("PUMPS");
    ASSERT_NE(pumps, nullptr);
    EXPECT_EQ(pumps->Categ->Name, "Технология");
    EXPECT_TRUE(pumps->NotWrite); // the category's NotWrite
    // PUMPS alone brings an icon, so the list grows by exactly one.
    EXPECT_EQ(cfg->Icons.size(), icons + 1);
    EXPECT_EQ(cfg->Icons[pumps->IconIndex], evs::defaultIcon(2));
    evs::TEvsGroup *loose = cfg->Categs.FindGroupByName("LOOSE");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->Categ, cfg->Categs.CategForNewGroups);
    EXPECT_EQ(loose->Categ->Name, "Новые группы событий");
    // The database id 3 is not carried over: the configuration finds its groups by name, and the
    // id belongs to one database.
    EXPECT_EQ(loose->Id, 0);
    // Frees the shared configuration and resets the pointer, so later tests do not meet it. cfg
    // and the groups taken from it must not be used after this call.
    evs::FreeEvsLists();
    EXPECT_EQ(evs::EvsConfig(), nullptr);
}

} // namespace
