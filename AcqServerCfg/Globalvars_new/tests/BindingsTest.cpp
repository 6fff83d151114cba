// The events binding with the configurator's settings, the command line, the write check of
// configuration files and the small common functions.
#include "DriverTestSupport.h"

#include "CommonUnits/EventsDll.h"
#include "CommonUnits/ProcessingModule.h"
#include "EmbeddedDb.h"
#include "RightsProject.h"
#include "Jevstypes.h"
#include "TempAccount.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace cfgtest;

namespace {

// The events servers these tests start listen in a folder of this run.
const bool kEnvironment = [] {
    // Static, so the folder outlives this initialiser and stays until the process exits. The
    // initialiser runs before main, so the variable is set before a test can start an events
    // server.
    static QTemporaryDir dir;
    ::setenv("VERAN_RUNTIME_DIR", (dir.path() + "/run").toLocal8Bit().constData(), 1);
    return true;
}();

// A project whose JEvents.xml names one events database that the events server creates.
struct EventsProject {
    testing_support::TempProject project;
    std::string database;
    EventsProject() {
        project.writeStations("LocalStationID=0\r\nMyName=Тест\r\nQuanStations=0");
        database = project.path("Base/Events.fdb");
        testing_support::writeEventsConfig(project);
    }
};

TEST(ConfiguratorEvents, TheFirstEventCreatesTheGroupTheNextOpensIt) {
    EventsProject p;
    // Declared outside the block because the binding is given its address, so it has to outlive
    // the TEvents inside.
    TDBClientLock lock;
    std::string rows;
    {
        TEvents events(p.project.projectFile());
        SetConfiguratorEventsSettings(events, &lock);
        EXPECT_EQ(events.MessageMode, 3);
        // One name means group index 0 is the only valid one, which is why AddEvent with index 1
        // gives -1 below.
        EXPECT_EQ(events.GroupNames, std::vector<std::string>{"SDDMainGroup"});
        ASSERT_TRUE(events.Connect()) << events.LastError;
        // Publishes the binding to the configurator's host, whose Events() then hands out the
        // table. It holds a pointer to a local object, so it is reset to null before the block
        // ends and events is destroyed.
        SetConfiguratorEvents(&events);
        EXPECT_NE(ConfiguratorHost().Events(), nullptr) << "drivers get the table while it is initialised";
        EXPECT_EQ(events.AddEvent(0, "Сохранена конфигурация \"Котельная\"", "Администратор"), 0);
        EXPECT_EQ(events.AddEvent(0, "второе", "Администратор"), 0);
        EXPECT_EQ(events.AddEvent(1, "нет такой группы"), -1);
        SetConfiguratorEvents(nullptr);
    }
    // The events server writes on its own schedule: wait for both rows.
    for (int i = 0; i < 100; ++i) {
        // The join folds events of one group into one row, so N is 2 only when both events landed
        // in the same group. The second query counts the groups themselves, which would show a
        // group created twice.
        rows = testing_support::runIsql(p.database, "SET LIST ON;\n"
                                                    "SELECT G.GROUP_NAME, G.GROUP_DESCRIPTION, COUNT(*) AS N "
                                                    "FROM LIST_EVENTS E JOIN GROUPS_LIST G ON G.GROUP_ID = E.GROUP_ID "
                                                    "GROUP BY G.GROUP_NAME, G.GROUP_DESCRIPTION;\n"
                                                    "SELECT COUNT(*) AS GROUPS FROM GROUPS_LIST;\n");
        // LIST output pads the column name so that values line up, hence the run of blanks in the
        // pattern. The text sought is plain ASCII, so it can be searched before the conversion
        // from windows-1251.
        if (rows.find("N                               2") != std::string::npos)
            break;
        // With 100 rounds of 100 ms the wait is about 10 seconds plus the time of the queries.
        // Running out is not an error here; the checks after the loop then fail and print the
        // rows.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string utf8 = platform::fromCp1251(rows);
    // The group was configured as SDDMainGroup, but its name is stored in upper case.
    EXPECT_NE(utf8.find("SDDMAINGROUP"), std::string::npos) << utf8;
    EXPECT_NE(utf8.find("Конфигуратор СДД"), std::string::npos) << utf8;
    EXPECT_NE(utf8.find("N                               2"), std::string::npos) << utf8;
    EXPECT_NE(utf8.find("GROUPS                          1"), std::string::npos) << utf8;
}

TEST(ConfiguratorEvents, ABindingWhoseInitialiseFailedCallsNothing) {
    testing_support::TempProject project;
    TEvents events(project.projectFile());
    SetConfiguratorEventsSettings(events, nullptr);
    // Has to come before Connect, which loads the library from this folder. The stub there takes
    // its log file and its initialise result from the two environment variables set below.
    events.SetLibraryFolder(std::string(VERAN_BIN_DIR) + "/testmods/events_full/");
    const std::string log = project.path("calls.log");
    ::setenv("STUB_CALL_LOG", log.c_str(), 1);
    ::setenv("STUB_INIT_RESULT", "-1", 1);
    EXPECT_FALSE(events.Connect());
    EXPECT_FALSE(events.Initialised);
    // The -1 alone would not show that the library was left alone, so the stub's call log is
    // searched as well.
    EXPECT_EQ(events.AddEvent(0, "текст"), -1);
    ::unsetenv("STUB_INIT_RESULT");
    ::unsetenv("STUB_CALL_LOG");
    // A log file that was never made reads as an empty text, which counts as no calls.
    const std::string calls = platform::readFile(log).value_or("");
    EXPECT_EQ(calls.find("GROUP"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("ADDEVENT"), std::string::npos) << calls;
}

TEST(CommandLine, SwitchesAndTheHelpText) {
    testing_support::TempProject project;
    // The list starts with the project file, without a program name. The switch is given here with
    // "-" and in lower case but asked for in upper case; further down "/" works the same way.
    EXPECT_TRUE(ReadCommandLine({QString::fromStdString(project.projectFile()), "-nosplash"}));
    EXPECT_TRUE(HasParam("NOSPLASH"));
    EXPECT_EQ(CfgGlobals().ProjectFile, project.projectFile());
    EXPECT_EQ(CfgGlobals().ServerFolder, project.folder() + "AcqServer/");
    EXPECT_EQ(CfgGlobals().ConfigFilePrefix, project.folder() + "AcqServer/DevLibCfg");
    EXPECT_EQ(GetServerFolder(), project.folder() + "AcqServer/");
    EXPECT_TRUE(ReadCommandLine({QString::fromStdString(project.projectFile()), "/nosplash"}));
    EXPECT_TRUE(HasParam("nosplash"));
    // Each call starts the switches afresh: nosplash from the call before must not survive a
    // command line without it.
    EXPECT_TRUE(ReadCommandLine({QString::fromStdString(project.projectFile())}));
    EXPECT_FALSE(HasParam("nosplash"));
    // Choosing a station rebuilds the prefix, so station 5 puts Station_5/ between the server
    // folder and DevLibCfg. The host has to report the same number, since drivers are started from
    // its values.
    SetChosenStation(5);
    EXPECT_EQ(CfgGlobals().ConfigFilePrefix, project.folder() + "AcqServer/Station_5/DevLibCfg");
    EXPECT_EQ(ConfiguratorHost().Station, 5);

    LogLines log;
    // A valid project is passed too, which shows that the help switch wins: the result is false
    // and the project from the earlier calls is cleared.
    EXPECT_FALSE(ReadCommandLine({QString::fromStdString(project.projectFile()), "/?"}));
    EXPECT_TRUE(CfgGlobals().ProjectFile.empty()) << "the help leaves the project empty";
    EXPECT_EQ(log.countPrefix(std::string("СДД - параметры командной строки: ") + kCommandLineHelp), 1);
    // rfind with position 0 can match only at the very start, so this is a prefix test on the help
    // text.
    EXPECT_EQ(std::string(kCommandLineHelp).rfind("?            - Отображение данного сообщения\nnosplash", 0), 0u);
}

// Whether CheckConfigWritable warns, run as the account given (root ignores file modes).
int probe(const std::string &file, testing_support::TempAccount *account) {
    // A process of its own is needed because file permissions are judged by the user the process
    // runs as, and the test cannot change its own user for one call.
    QProcess p;
    // Null keeps the current user. The account has to be applied before start, while the process
    // does not exist yet.
    if (account)
        account->adopt(p);
    p.start(QString::fromStdString(std::string(VERAN_BIN_DIR) + "/testmods/CfgWritableProbe"),
            {QString::fromStdString(file)});
    p.waitForFinished(30000);
    // A crashed probe gives -1, which matches neither answer the test expects: 1 for a warning, 0
    // for none.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST(WriteCheck, ReadOnlyFoldersAndMissingFiles) {
    testing_support::TempFolder dir;
    // A missing file in a writable folder is created empty, without a warning.
    platform::clearMessageAnswers();
    CheckConfigWritable(dir.file("DevLibCfg1"));
    EXPECT_EQ(platform::messageBoxesAsked(), 0);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir.file("DevLibCfg1"))));
    EXPECT_EQ(QFileInfo(QString::fromStdString(dir.file("DevLibCfg1"))).size(), 0);
    // A file in a folder that does not exist cannot be made: the warning.
    LogLines log;
    CheckConfigWritable(dir.file("none/DevLibCfg1"));
    // The counter was cleared at the top and the first call asked nothing, so this one box belongs
    // to the missing folder.
    EXPECT_EQ(platform::messageBoxesAsked(), 1);
    EXPECT_EQ(log.countPrefix("Внимание!: Доступ к файлам конфигурации по записи запрещен\nНастройки не будут сохранены"), 1);

    // A read-only folder: for another account when the tests run as root.
    const std::string folder = dir.file("readonly");
    QDir().mkpath(QString::fromStdString(folder));
    // Written while the folder still allows it; the modes are tightened afterwards. The parent
    // folder is opened to 0755 so that the other account can reach the files at all, and only the
    // modes under test can refuse it.
    platform::replaceFile(folder + "/DevLibCfg2", "x");
    ::chmod(folder.c_str(), 0555);
    ::chmod((folder + "/DevLibCfg2").c_str(), 0444);
    ::chmod(dir.path().c_str(), 0755);
    std::unique_ptr<testing_support::TempAccount> account;
    if (::geteuid() == 0) {
        account = std::make_unique<testing_support::TempAccount>();
        ASSERT_TRUE(account->made());
    }
    EXPECT_EQ(probe(folder + "/DevLibCfg2", account.get()), 1) << "an existing file that cannot be written";
    // DevLibCfg3 does not exist, so the refusal comes from the folder's mode 0555, whereas
    // DevLibCfg2 is refused by its own mode 0444.
    EXPECT_EQ(probe(folder + "/DevLibCfg3", account.get()), 1) << "a file that cannot be made";
    ::chmod(folder.c_str(), 0777);
    ::chmod((folder + "/DevLibCfg2").c_str(), 0666);
    EXPECT_EQ(probe(folder + "/DevLibCfg2", account.get()), 0);
    ::chmod(folder.c_str(), 0755);
}

TEST(CommonFunctions, BackupFileAndFileDescriptions) {
    testing_support::TempFolder dir;
    platform::replaceFile(dir.file("DevLibCfg1.bak"), "старая копия");
    // The third argument asks for a move instead of a copy. With no source the call returns false
    // before it touches an older backup.
    EXPECT_FALSE(BackupFile(dir.file("DevLibCfg1"), ".bak", true));
    EXPECT_EQ(*platform::readFile(dir.file("DevLibCfg1.bak")), "старая копия") << "a missing file deletes nothing";
    platform::replaceFile(dir.file("DevLibCfg1.xml"), "новое");
    // The given extension replaces the file's own: DevLibCfg1.xml becomes DevLibCfg1.xmlbak, not
    // DevLibCfg1.xml.xmlbak.
    EXPECT_TRUE(BackupFile(dir.file("DevLibCfg1.xml"), ".xmlbak", false));
    EXPECT_EQ(*platform::readFile(dir.file("DevLibCfg1.xmlbak")), "новое");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir.file("DevLibCfg1.xml")))) << "copied";
    // The backup from the copy above is already there, so this also shows that an existing backup
    // does not stop the move.
    EXPECT_TRUE(BackupFile(dir.file("DevLibCfg1.xml"), ".xmlbak", true));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.file("DevLibCfg1.xml")))) << "moved";

    EXPECT_EQ(GetFileDescription(driverBuild("SimDriver")), "Имитатор устройств");
    // A library without a description, like a file that does not exist, falls back to the file
    // name without its extension.
    EXPECT_EQ(GetFileDescription(std::string(VERAN_BIN_DIR) + "/testmods/version/Plain.so"), "Plain");
    EXPECT_EQ(GetFileDescription(dir.file("Нет такого.so")), "Нет такого");
}

TEST(CommonFunctions, ControlsAndSelections) {
    QWidget parent;
    auto *layout = new QVBoxLayout(&parent);
    auto *box = new QGroupBox(&parent);
    layout->addWidget(box);
    // A grandchild of parent, so it tells the recursive form of EnableChildControls from the plain
    // one.
    auto *inner = new QCheckBox(box);
    auto *edit = new QLineEdit(&parent);
    layout->addWidget(edit);
    EnableChildControls(&parent, false, false);
    EXPECT_FALSE(box->isEnabledTo(&parent));
    EXPECT_FALSE(edit->isEnabledTo(&parent));
    // isEnabled() would be false here in any case, because a disabled box disables what it
    // contains. The attribute is set only when a widget is disabled itself.
    EXPECT_TRUE(inner->testAttribute(Qt::WA_ForceDisabled) == false) << "not recursive: the inner control keeps its state";
    EnableChildControls(&parent, true, false);
    EnableChildControls(&parent, false, true);
    EXPECT_TRUE(inner->testAttribute(Qt::WA_ForceDisabled));
    EnableChildControls(&parent, true, true);
    // True only when the box around it is enabled again as well.
    EXPECT_TRUE(inner->isEnabled());

    QTreeWidget tree;
    SelectFirstTreeNode(&tree); // empty: nothing
    EXPECT_TRUE(tree.selectedItems().isEmpty());
    auto *a = new QTreeWidgetItem(&tree, {"a"});
    auto *b = new QTreeWidgetItem(&tree, {"b"});
    SelectFirstListItem(&tree);
    EXPECT_EQ(tree.selectedItems(), QList<QTreeWidgetItem *>{a});
    EXPECT_EQ(tree.currentItem(), a);
    // Clears the selection but leaves a as the current item. With b selected next, the check shows
    // that SelectFirstTreeNode goes by the selection and not by the current item.
    tree.clearSelection();
    b->setSelected(true);
    SelectFirstTreeNode(&tree);
    EXPECT_EQ(tree.selectedItems(), QList<QTreeWidgetItem *>{b}) << "a selection stays";
    tree.setCurrentItem(a);
    RepaintVisibleRows(&tree);
    EXPECT_TRUE(a->isSelected());
    parent.show();
    // Changing window flags hides a shown widget in Qt, so the window must still be visible
    // afterwards and must not keep the stay-on-top flag.
    BringWindowToFront(&parent);
    EXPECT_TRUE(parent.isVisible());
    EXPECT_FALSE(parent.windowFlags() & Qt::WindowStaysOnTopHint);
}

} // namespace
