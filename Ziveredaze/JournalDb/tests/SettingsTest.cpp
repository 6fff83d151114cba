// Ziveredaze.ini and ASCUE.ini: where the journal database is, how it is written back, the
// stored password, the file's code page and mode, and the metering settings.
#include "DataModule.h"
#include "SettingsFiles.h"

#include "CommonUnits/ScramblePassword.h"
#include "Platform/IniFile.h"
#include "TempProject.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using journaldb::DatabaseLocation;
using journaldb::locateDatabase;
using journaldb::storedDatabaseValue;

// Relative values are joined to the folder with backslashes turned into slashes, while absolute,
// drive-letter and share paths stay as typed. A colon splits off a server unless a single letter
// stands before it: "C:\\Data\\Journal.fdb" is a local path, "srv:D:\\Base\\J.fdb" is server "srv"
// with path "D:\\Base\\J.fdb". Refused are relative values containing "..", even "Base\\..", as
// well as an empty value and a server without a path.
TEST(DatabaseLocation, ValuesOfDataBase) {
    const std::string folder = "/proj/";
    const struct {
        std::string value;
        bool local;
        std::string server, path;
        // For a refused row the path column is left empty and is not compared; local and server
        // are still checked, so "srv:" is refused yet reports its server.
        bool refused;
    } cases[] = {
        {"Base\\Ziveredaze.fdb", true, "", "/proj/Base/Ziveredaze.fdb", false},
        {"Base/Ziveredaze.fdb", true, "", "/proj/Base/Ziveredaze.fdb", false},
        {".\\Base\\J.fdb", true, "", "/proj/Base/J.fdb", false},
        {"/data/j.fdb", true, "", "/data/j.fdb", false},
        {"C:\\Data\\Journal.fdb", true, "", "C:\\Data\\Journal.fdb", false},
        {"c:/Data/Journal.fdb", true, "", "c:/Data/Journal.fdb", false},
        {"\\\\srv\\share\\j.fdb", true, "", "\\\\srv\\share\\j.fdb", false},
        {"srv:/opt/db/j.fdb", false, "srv", "/opt/db/j.fdb", false},
        {"srv:D:\\Base\\J.fdb", false, "srv", "D:\\Base\\J.fdb", false},
        {"LocalHost:/proj/Base/J.fdb", false, "LocalHost", "/proj/Base/J.fdb", false},
        {"127.0.0.1/3051:/x.fdb", false, "127.0.0.1/3051", "/x.fdb", false},
        {"..\\Other\\j.fdb", true, "", "", true},
        {"Base/../../j.fdb", true, "", "", true},
        {"Base\\..", true, "", "", true},
        {"", true, "", "", true},
        {"srv:", false, "srv", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        const DatabaseLocation l = locateDatabase(c.value, folder);
        EXPECT_EQ(l.local, c.local);
        EXPECT_EQ(l.server, c.server);
        EXPECT_EQ(!l.refused.empty(), c.refused) << l.refused;
        if (!c.refused) {
            EXPECT_EQ(l.path, c.path);
            // A local database is opened by its resolved path, a remote one by the stored value
            // unchanged, server part included.
            EXPECT_EQ(l.connectionString(), c.local ? c.path : c.value);
        }
    }
}

// A path below the project folder goes back as a relative one with forward slashes, so the project
// can be moved. "/proj2/J.fdb" shares only the letters "/proj" with the folder and must stay
// absolute. "LocalHost:/proj/Base/J.fdb" keeps its full form although its path lies under the
// folder, because it names a server.
TEST(DatabaseLocation, WrittenBack) {
    const std::string folder = "/proj/";
    const struct {
        std::string read, written;
    } cases[] = {
        {"Base\\Ziveredaze.fdb", "Base/Ziveredaze.fdb"},
        {"/proj/Base/J.fdb", "Base/J.fdb"},
        {"/proj2/J.fdb", "/proj2/J.fdb"},
        {"/data/J.fdb", "/data/J.fdb"},
        {"C:\\Data\\J.fdb", "C:\\Data\\J.fdb"},
        {"srv:D:\\Base\\J.fdb", "srv:D:\\Base\\J.fdb"},
        {"LocalHost:/proj/Base/J.fdb", "LocalHost:/proj/Base/J.fdb"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(storedDatabaseValue(locateDatabase(c.read, folder), folder), c.written) << c.read;
    // Server and path entered separately give the same two forms: a server name is put before the
    // path with a colon, an empty one makes the location local and relative to the folder.
    EXPECT_EQ(storedDatabaseValue(journaldb::typedLocation("srv", "/data/j.fdb", folder), folder), "srv:/data/j.fdb");
    EXPECT_EQ(storedDatabaseValue(journaldb::typedLocation("", "Base\\new.fdb", folder), folder), "Base/new.fdb");
}

// Decodes with an outside program, so the code page is checked independently of the code that
// wrote the file. A non-zero exit gives the text "iconv failed", which then shows up in the
// caller's failed comparison.
std::string iconvToUtf8(const std::string &file) {
    QProcess p;
    p.start("iconv", {"-f", "WINDOWS-1251", "-t", "UTF-8", QString::fromStdString(file)});
    p.waitForFinished(10000);
    return p.exitCode() == 0 ? p.readAllStandardOutput().toStdString() : "iconv failed";
}

TEST(DatabaseSettings, PasswordsComeBackAsWritten) {
    testing_support::TempProject project;
    const std::string ini = project.path("Ziveredaze/Ziveredaze.ini");
    const struct {
        std::string password;
        // True where the scrambled bytes could not survive as an INI value, so that the password
        // is stored in the form that begins with "$HEX:". It depends on the scrambled bytes and
        // not on the typed ones: "a\tb" contains a tab but needs no hexadecimal form.
        bool hexForm;
    } cases[] = {
        {"masterkey", false},
        {"пароль Диспетчера", false},
        {"Ђпароль Љ", true},  // NUL and LF when scrambled
        {"строкаЌ", true},    // CR
        {"\xC2\xA0" "пробел", true}, // a blank at the start when scrambled
        {"ўкавычкиў", true},   // enclosing quotes when scrambled
        {"‰таб", true},      // a tab when scrambled
        {"a\tb", false},
        {"", false},
    };
    // The cases share one file, so each write also has to replace the password of the case before,
    // including the change from the plain to the hexadecimal form and back.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.password);
        journaldb::DatabaseSettings s;
        s.location = locateDatabase("Base\\J.fdb", project.folder());
        s.user = "ДИСПЕТЧЕР";
        s.password = c.password;
        std::string error;
        ASSERT_TRUE(journaldb::writeDatabaseSettings(ini, project.folder(), s, &error)) << error;
        platform::IniFile raw(ini);
        ASSERT_TRUE(raw.load());
        // The raw value is read past the settings code to see which form was chosen; rfind with
        // position 0 is a test for the prefix. The round trip below would pass with either form.
        EXPECT_EQ(raw.readString("DspDataBase", "Password").rfind("$HEX:", 0) == 0, c.hexForm);
        auto back = journaldb::readDatabaseSettings(ini, project.folder());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->password, c.password);
        EXPECT_EQ(back->user, "ДИСПЕТЧЕР");
    }
    // A password stored in the plain scrambled form by another program reads too.
    project.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base\\J.fdb\r\nUserName=SYSDBA\r\n"
                                                  "Password=" + ScramblePassword("masterkey") + "\r\n");
    // Without the "$HEX:" prefix the value is taken as scrambled text directly.
    EXPECT_EQ(journaldb::readDatabaseSettings(ini, project.folder())->password, "masterkey");
}

// The first half checks a file that the write creates, the second a file that already has foreign
// sections, a comment line and a narrower mode.
TEST(DatabaseSettings, TheFileIsWindows1251AndKeepsForeignLines) {
    testing_support::TempProject project;
    const std::string ini = project.path("Ziveredaze/Ziveredaze.ini");
    journaldb::DatabaseSettings s;
    s.location = locateDatabase("/data/Журнал.fdb", project.folder());
    s.user = "ДИСПЕТЧЕР";
    s.password = "ключ";
    ASSERT_TRUE(journaldb::writeDatabaseSettings(ini, project.folder(), s, nullptr));
    struct stat st {};
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    // The mask drops the file type bits of st_mode. A new file is readable by owner and group and
    // closed to others; it holds the password.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(iconvToUtf8(ini), "[DspDataBase]\r\nDataBase=/data/Журнал.fdb\r\nUserName=ДИСПЕТЧЕР\r\nPassword=" +
                                    ScramblePassword("ключ") + "\r\n");

    // Lines of other sections stay, in their order; the option of nested folders goes beside them.
    project.writeText("Ziveredaze/Ziveredaze.ini", "; заметка\r\n[DocSortFields]\r\n5=12\r\n[DspDataBase]\r\n"
                                                  "DataBase=old.fdb\r\nUserName=x\r\n");
    ::chmod(ini.c_str(), 0600);
    // The section now has DataBase and UserName but no Password: the first two are replaced in
    // place and the third is added at the end of the section.
    s.location = locateDatabase("Base\\J.fdb", project.folder());
    ASSERT_TRUE(journaldb::writeDatabaseSettings(ini, project.folder(), s, nullptr));
    // There is no DspParams section yet, and a missing option reads as off.
    EXPECT_FALSE(journaldb::readShowNestedDirR(ini));
    // Writes one option into the same file. The comparison below expects the new section after a
    // blank line, with the database section just written left as it was.
    ASSERT_TRUE(journaldb::writeShowNestedDirR(ini, true, nullptr));
    EXPECT_TRUE(journaldb::readShowNestedDirR(ini));
    EXPECT_EQ(iconvToUtf8(ini), "; заметка\r\n[DocSortFields]\r\n5=12\r\n[DspDataBase]\r\nDataBase=Base/J.fdb\r\n"
                                "UserName=ДИСПЕТЧЕР\r\nPassword=" + ScramblePassword("ключ") +
                                    "\r\n\r\n[DspParams]\r\nShowNestedDirR=1\r\n");
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // an existing file keeps its mode
}

TEST(AscueSettings, DefaultsAndTheHalfHourSchedule) {
    testing_support::TempProject project;
    const std::string path = project.path("Ziveredaze/ASCUE.ini");
    // Nothing has written ASCUE.ini in this test yet, so these are the values used without a file.
    // They are compared with literals, so a changed default fails here.
    journaldb::AscueSettings missing = journaldb::readAscueSettings(path);
    const journaldb::AscueSettings d;
    EXPECT_EQ(missing.IDJrnlUSPD, -1);
    EXPECT_EQ(missing.IDFieldPotrName, -1);
    EXPECT_EQ(missing.COMPort, 1);
    EXPECT_EQ(missing.QuanTarif, 1);
    EXPECT_EQ(missing.MaskTypSignal, 0x80280800u);
    EXPECT_EQ(missing.ScheduleMask, 0u);
    EXPECT_EQ(missing.HistoryDepth, 2);
    EXPECT_EQ(missing.MaxPollTimeMin, 60);
    EXPECT_EQ(missing.MinPollRetryMin, 180);
    EXPECT_EQ(missing.Mode, 0);
    EXPECT_FALSE(missing.EmulateGetData);

    const struct {
        const char *am, *pm;
        // The afternoon value fills the upper 32 bits and the morning value the lower 32. For
        // "2147483649" and "3" that is 0x80000001 below 0x00000003, giving 0x0000000380000001. The
        // signed spelling "-2147483647" has to be cut to 32 bits before it is widened; sign
        // extension would fill the afternoon half with ones.
        uint64_t mask;
    } cases[] = {
        {"2147483649", "3", 0x0000000380000001ull}, // bit 31 of the morning half set
        {"-2147483647", "3", 0x0000000380000001ull}, // the same bits written signed
        {"$FFFFFFFF", "-1", 0xFFFFFFFFFFFFFFFFull},
        {"1", "0", 1},
    };
    for (const auto &c : cases) {
        project.writeText("Ziveredaze/ASCUE.ini", std::string("[Main]\r\nIDJrnlUSPD=7\r\nEMULATE_GET_DATA=1\r\n"
                                                              "[MOD]\r\nAMScheduleMask=") +
                                                      c.am + "\r\nPMScheduleMask=" + c.pm + "\r\n");
        const journaldb::AscueSettings a = journaldb::readAscueSettings(path);
        EXPECT_EQ(a.ScheduleMask, c.mask) << c.am << " " << c.pm;
        EXPECT_EQ(a.IDJrnlUSPD, 7);
        EXPECT_TRUE(a.EmulateGetData);
        // The key is absent from the written file, so a file that sets only some values leaves the
        // default in the others.
        EXPECT_EQ(a.MaskTypSignal, d.MaskTypSignal);
    }

    // The data module reads it beside Ziveredaze.ini into the program-wide values.
    journaldb::setProjectFile(project.projectFile());
    // ReadAscueSettings finds the file through the project file set just before, so that call has
    // to come first.
    TDM dm;
    dm.ReadAscueSettings();
    EXPECT_EQ(journaldb::ascueSettings().IDJrnlUSPD, 7);
    EXPECT_TRUE(journaldb::emulateGetData());
    // These values belong to the whole process; they are put back so that later tests start from
    // the defaults and without a project.
    journaldb::setEmulateGetData(false);
    journaldb::ascueSettings() = {};
    journaldb::setProjectFile({});
}

} // namespace
