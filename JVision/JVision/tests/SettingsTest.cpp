// The per-user settings with their limits and groups, the program log's file rules and the
// project options in a project file shared with others.
#include "JVisionTestSupport.h"

#include "CommandLine.h"
#include "JVSettings.h"
#include "JVision/JVision/Log.h"
#include "ProjectOptions.h"

#include "Platform/Cp1251.h"
#include "Platform/SafeFile.h"
#include "Platform/Settings.h"

#include <QFileInfo>
#include <QSettings>
#include <optional>
#include <gtest/gtest.h>

namespace {

// A settings store and a log folder of the test's own.
class OwnHome {
  public:
    // Both old values are saved before the variables change: members are initialised in the order
    // of their declaration, and the calls to setenv come in the body. The environment belongs to
    // the whole process, so two of these objects must end in the reverse order of their creation.
    OwnHome() : config_(env("XDG_CONFIG_HOME")), state_(env("XDG_STATE_HOME")) {
        ::setenv("XDG_CONFIG_HOME", (dir_.path() + "config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (dir_.path() + "state").c_str(), 1);
    }
    ~OwnHome() {
        restore("XDG_CONFIG_HOME", config_);
        restore("XDG_STATE_HOME", state_);
    }
    // Raw values under "Software\VERAN\JVision".
    void set(const char *name, const QString &value) {
        // Writes the store directly and not through WriteUserSettings, so a test can plant values
        // the program itself would not write, such as "x" for a number. The values are in the file
        // once s is destroyed.
        QSettings s(platform::RegistryKey::settingsFile(), QSettings::IniFormat);
        s.setValue(QStringLiteral("Software/VERAN/JVision/") + name, value);
    }

  private:
    // Keeps a variable that was not set apart from one set to an empty string, so that restore()
    // can remove the first and put back the second.
    static std::optional<std::string> env(const char *name) {
        const char *v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }
    static void restore(const char *name, const std::optional<std::string> &v) {
        if (v)
            ::setenv(name, v->c_str(), 1);
        else
            ::unsetenv(name);
    }
    std::optional<std::string> config_, state_;
    testing_support::TempFolder dir_;
};

} // namespace

// Each case plants raw values, reads the settings and checks the result. A number below its limit
// is raised to the limit and not reset to the default: an UndoDepth of 0 gives 5, while a missing
// one gives 250.
TEST(UserSettings, LimitsDefaultsAndGroups) {
    struct Case {
        std::vector<std::pair<const char *, QString>> values;
        std::function<void(const TJVSettings &)> check;
    } cases[] = {
        {{{"AlphaBlend", "false"}, {"AlphaBlendValue", "50"}}, [](const TJVSettings &s) { EXPECT_EQ(s.AlphaBlendValue, 125); }},
        // The group ends at its first missing value.
        {{{"AlphaBlendValue", "240"}}, [](const TJVSettings &s) { EXPECT_EQ(s.AlphaBlendValue, 222); }},
        {{{"AlphaBlend", "true"}, {"AlphaBlendValue", "240"}},
         [](const TJVSettings &s) {
             // With AlphaBlend present the same 240 is accepted, which shows that the missing
             // member stopped the reading in the case above and not the value.
             EXPECT_TRUE(s.AlphaBlend);
             EXPECT_EQ(s.AlphaBlendValue, 240);
         }},
        {{{"UndoDepth", "0"}}, [](const TJVSettings &s) { EXPECT_EQ(s.UndoDepth, 5); }},
        {{{"MaxLoadedMnemoQuan", "1"}}, [](const TJVSettings &s) { EXPECT_EQ(s.MaxLoadedMnemoQuan, 2); }},
        {{{"GridSizeX", "0"}, {"GridSizeY", "0"}},
         [](const TJVSettings &s) {
             EXPECT_EQ(s.GridSizeX, 8); // a step of 0 would loop the grid drawing
             EXPECT_EQ(s.GridSizeY, 8);
         }},
        // A mistyped value keeps its default and ends its group; the other groups are read.
        {{{"DisplayGrid", "vielleicht"}, {"GridSizeX", "16"}, {"SnapToGrid", "true"}, {"Sound", "true"}},
         [](const TJVSettings &s) {
             // DisplayGrid cannot be read, so 16 and "true" after it are ignored and both settings
             // keep their defaults. Sound belongs to another group and is read.
             EXPECT_TRUE(s.DisplayGrid);
             EXPECT_EQ(s.GridSizeX, 8);
             EXPECT_FALSE(s.SnapToGrid);
             EXPECT_TRUE(s.Sound);
         }},
        {{{"GridSizeX", "x"}, {"DisplayGrid", "false"}, {"GridSizeY", "12"}},
         [](const TJVSettings &s) {
             // The reading order within the group decides, not the order in this table:
             // DisplayGrid comes before the bad GridSizeX and is taken, GridSizeY comes after it
             // and its 12 is dropped.
             EXPECT_FALSE(s.DisplayGrid);
             EXPECT_EQ(s.GridSizeX, 8);
             EXPECT_EQ(s.GridSizeY, 8);
         }},
        {{{"LastLoadedMnemoID", "{3F2504E0-4F89-41D3-9A0C-0305E82C3301}"}, {"MagnifierStep", "25"}, {"MaxMnemoScale", "3,5"}},
         [](const TJVSettings &s) {
             EXPECT_EQ(s.LastLoadedMnemoID, TGUID::parse("{3F2504E0-4F89-41D3-9A0C-0305E82C3301}"));
             // Stored with a decimal comma, "3,5", and read as 3.5.
             EXPECT_DOUBLE_EQ(s.MaxMnemoScale, 3.5);
         }},
        // Missing: the defaults.
        {{},
         [](const TJVSettings &s) {
             EXPECT_TRUE(s.Splash);
             EXPECT_TRUE(s.MnemoDeleteConfirm);
             EXPECT_EQ(s.AlphaBlendValue, 222);
             EXPECT_EQ(s.UndoDepth, 250);
             EXPECT_EQ(s.DockProjectTreeWidth, 255);
         }},
    };
    for (const Case &c : cases) {
        // A fresh store for each case. A value left from an earlier one could complete a group
        // that is meant to break off.
        OwnHome home;
        for (const auto &[name, value] : c.values)
            home.set(name, value);
        TJVSettings s;
        ReadUserSettings(s);
        c.check(s);
    }

    // Written back and read again the same.
    OwnHome home;
    TJVSettings s;
    s.OneCopy = true;
    // 16 here and 300 below differ from the defaults 8 and 255, so a value lost on the way would
    // show after reading back.
    s.GridSizeX = 16;
    s.MaxMnemoScale = 1.75;
    s.LastLoadedMnemoID = TGUID::parse("{3F2504E0-4F89-41D3-9A0C-0305E82C3301}");
    s.DockProjectTreeWidth = 300;
    WriteUserSettings(s);
    TJVSettings back;
    ReadUserSettings(back);
    EXPECT_TRUE(back.OneCopy);
    EXPECT_EQ(back.GridSizeX, 16);
    EXPECT_DOUBLE_EQ(back.MaxMnemoScale, 1.75);
    EXPECT_EQ(back.LastLoadedMnemoID, s.LastLoadedMnemoID);
    EXPECT_EQ(back.DockProjectTreeWidth, 300);
}

// Each case goes through one life of the log: start, one line, end. Either the switch or the
// setting turns it on. The limit is compared with the size of the old file at the start: with a
// limit of 100, a file of 100 bytes is continued and one of 101 is replaced.
TEST(ProgramLog, FileRules) {
    struct Case {
        const char *name;
        bool logSwitch;
        bool logSetting;
        qint64 limit;
        qint64 existing; // bytes of the file before the start, -1: none
        bool appended;   // the old bytes are still there after the start
        bool exists;     // a file after the end
    } cases[] = {
        {"no switch, Log false", false, false, 100, -1, false, false},
        {"no switch, Log false, a file", false, false, 100, 50, true, true},
        {"the switch", true, false, 102400, -1, false, true},
        {"the setting", false, true, 102400, -1, false, true},
        {"limit 0 starts anew", true, false, 0, 10, false, true},
        {"exactly the limit is appended", true, false, 100, 100, true, true},
        {"one byte more starts anew", true, false, 100, 101, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OwnHome home;
        home.set("Log", c.logSetting ? "true" : "false");
        home.set("LogLimit", QString::number(c.limit));
        // Asked for after the home is set up, since the log folder lies under XDG_STATE_HOME.
        const QString path = LogFilePath();
        // -1 stands for no file and is turned into a length of 0 here.
        const QByteArray old(c.existing > 0 ? c.existing : 0, 'o');
        if (c.existing >= 0) {
            // The new home is empty, so the log's folder has to be made before a file can be put
            // there.
            QDir().mkpath(QFileInfo(path).path());
            platform::replaceFile(QFile::encodeName(path).toStdString(), old.toStdString());
        }
        const QDateTime before = QFileInfo(path).lastModified();
        // The command line is shared by the whole process and has to be in place before
        // InitLogUnit looks at it.
        jv::setCommandLine(jv::CommandLine(c.logSwitch ? QStringList{"/LOG"} : QStringList{}));
        InitLogUnit();
        EXPECT_EQ(LogActive(), c.logSwitch || c.logSetting);
        // Called in the inactive cases too, where it must not create or change a file.
        WriteLog(QStringLiteral("Запуск приложения 'JVision'..."));
        FinishLogUnit();
        const std::string after = platform::readFile(QFile::encodeName(path).toStdString()).value_or("");
        EXPECT_EQ(QFileInfo::exists(path), c.exists);
        if (c.existing >= 0 && !c.logSwitch && !c.logSetting) {
            EXPECT_EQ(after, old.toStdString()); // neither created nor touched
            // An append or a rewrite with the same bytes would still move the time of the file.
            EXPECT_EQ(QFileInfo(path).lastModified(), before);
        } else if (c.exists) {
            // rfind with position 0 tests whether the text starts with the old bytes. Any text
            // starts with an empty string, so the second condition keeps the cases without an old
            // file from counting as appended.
            EXPECT_EQ(after.rfind(old.toStdString(), 0) == 0 && !old.isEmpty(), c.appended);
            EXPECT_NE(after.find(" : Запуск приложения 'JVision'...\n"), std::string::npos);
            EXPECT_NE(after.find("- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -\n"),
                      std::string::npos);
        }
        // Log and LogLimit are written back at the end.
        platform::RegistryKey key(QStringLiteral("Software\\VERAN\\JVision"));
        // -1 is none of the limits used, so a value that was not written cannot pass for one, not
        // even for the limit 0.
        EXPECT_EQ(key.readInteger("LogLimit", -1), c.limit);
    }
    // Later tests in this process must not inherit the /LOG of the last case.
    jv::setCommandLine(jv::CommandLine(QStringList{}));
}

// Reads a project file that other tools also write to, saves it and compares the bytes. After that
// come a save without changes, a file without options and a save that cannot succeed.
TEST(ProjectOptionsFile, ForeignSectionsAndUnchangedBytes) {
    testing_support::TempProject project;
    const std::string original = "VERAN project file\r\n"
                                 "[Info]\r\n"
                                 "ProjectName=Проект станции\r\n"
                                 "; a comment of the set-up tools\r\n"
                                 "[Stations]\r\n"
                                 "Count = 3\r\n"
                                 "[Options]\r\n"
                                 "PollingPeriod=750\r\n"
                                 "DisablePlayback=0\r\n"
                                 "PlaybackPasspHead=$01$DE$02$00A0\r\n"
                                 "[CustomColors]\r\n"
                                 "0=zz\r\n"
                                 "1=00A0FF\r\n";
    const QString file = QString::fromStdString(project.projectFile());
    // The text is UTF-8 in this source and Windows-1251 on disk, so the comparison after the save
    // also covers the encoding of the Cyrillic project name.
    platform::replaceFile(project.projectFile(), platform::toCp1251(original));

    TProjectOptions o;
    ReadProjectOptions(file, o);
    EXPECT_EQ(o.PollingPeriod, 750);
    EXPECT_FALSE(o.DisablePlayback);
    // The four fields are hexadecimal: $01 is station 1, $DE type 222, $02 group 2 and $00A0
    // passport 160.
    EXPECT_EQ(o.PlaybackPasspHead.StationID, 1);
    EXPECT_EQ(o.PlaybackPasspHead.PasspType, 222);
    EXPECT_EQ(o.PlaybackPasspHead.GroupID, 2);
    EXPECT_EQ(o.PlaybackPasspHead.PasspID, 160);
    // "zz" is not a hexadecimal number and gives 0. The next colour is still read, so a bad entry
    // here does not end the list as it ends a group of the user settings.
    EXPECT_EQ(o.CustomColors[0], 0u);
    EXPECT_EQ(o.CustomColors[1], 0x00A0FFu);
    EXPECT_EQ(o.ControlTimeOut, 5); // missing: the default
    EXPECT_EQ(o.NormalColor.Value, 65280);

    // The options are as they were read, yet there is something to write: the file lacks some keys
    // and holds one unreadable colour.
    ASSERT_TRUE(WriteProjectOptions(file, o, true));
    const std::string written = platform::fromCp1251(platform::readFile(project.projectFile()).value());
    // The first line, the other sections and the untouched lines stay as they were.
    EXPECT_EQ(written.rfind("VERAN project file\r\n[Info]\r\nProjectName=Проект станции\r\n; a comment of the set-up "
                            "tools\r\n[Stations]\r\nCount = 3\r\n[Options]\r\nPollingPeriod=750\r\n"
                            "DisablePlayback=0\r\nPlaybackPasspHead=$01$DE$02$00A0\r\n",
                            0),
              0u)
        << written;
    // The unreadable "zz" is replaced by the value it was read as, and options that were missing
    // are added with their defaults.
    EXPECT_NE(written.find("0=000000\r\n"), std::string::npos);
    EXPECT_NE(written.find("1=00A0FF\r\n"), std::string::npos);
    EXPECT_NE(written.find("ControlTimeOut=5\r\n"), std::string::npos);
    EXPECT_NE(written.find("[AlarmColors]\r\n"), std::string::npos);

    // Nothing changed: nothing written.
    const QDateTime stamp = QFileInfo(file).lastModified();
    const std::string bytes = platform::readFile(project.projectFile()).value();
    // The save must succeed with the file read-only, and the bytes and the time of the file are
    // compared after it. Equal bytes alone would not reveal a rewrite.
    QFile::setPermissions(file, QFile::ReadOwner);
    TProjectOptions again;
    ReadProjectOptions(file, again);
    EXPECT_TRUE(WriteProjectOptions(file, again, true));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(platform::readFile(project.projectFile()).value(), bytes);
    EXPECT_EQ(QFileInfo(file).lastModified(), stamp);

    // A project file without [Options]: history view disabled, 500 ms.
    testing_support::TempProject bare;
    TProjectOptions d;
    ReadProjectOptions(QString::fromStdString(bare.projectFile()), d);
    EXPECT_TRUE(d.DisablePlayback);
    EXPECT_EQ(d.PollingPeriod, 500);

    // A write that fails: silent or with the message.
    jvtest::LogLines log;
    // The folder "none" does not exist, so no file can be created in it.
    const QString missing = QString::fromStdString(bare.folder()) + "none/Project.vpr";
    EXPECT_FALSE(WriteProjectOptions(missing, d, true));
    EXPECT_FALSE(log.contains("Не удалось сохранить настройки проекта"));
    // The silent call has to come first: the log lines add up, and a message from this call would
    // spoil the check that there was none.
    EXPECT_FALSE(WriteProjectOptions(missing, d, false));
    EXPECT_TRUE(log.contains("Не удалось сохранить настройки проекта"));
}
