// The network configurator driven as an engineer drives it, on hand-written windows-1251 station
// lists, with the real rights library and its users database.
#include "JNetCfgMain.h"
#include "NetInfo.h"

#include "CommonUnits/ZolvarStations.h"
#include "Platform/Cp1251.h"
#include "Platform/MessageBox.h"
#include "RightsProject.h"
#include "Screenshot.h"
#include "TempProject.h"
#include "TestEnv.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <gtest/gtest.h>
#include <map>

using namespace jnetcfg;
using platform::MessageAnswer;
using testing_support::LogCapture;

namespace {

// Types the text as key presses (letters outside ASCII as keys with their text).
void typeText(QWidget *w, const QString &text) {
    // Key events are used instead of setText so that validators and handlers of user edits act as
    // they do for a person typing.
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A file that is missing or cannot be opened reads as an empty string, just like an empty file;
// use exists() where the difference matters.
std::string readFile(const std::string &path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}
bool exists(const std::string &path) { return QFileInfo::exists(QString::fromStdString(path)); }

// Windows-1251 text with CR LF line ends from UTF-8 lines.
std::string crlf(const std::string &utf8) {
    // Expects bare LF line ends, since an existing CR LF would become CR CR LF. Working on single
    // UTF-8 bytes is correct here because a multi-byte sequence never contains the byte of '\n'.
    std::string out;
    for (char c : utf8) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return platform::toCp1251(out);
}

// The numbers are chosen for the tests. Section 3 holds ID 4, so ID 3 is free and section number
// and ID differ. Station 1 gives its port in hexadecimal, station 2 in decimal, and the third has
// none. Only station 1 has UseReserv=1, and LocalStationID=2 makes the second station current.
const char *kStations = R"([Main]
FileDescription=SCADA list stations
FileVersion=1
IgnoreLocalSettings=0
MyName=Сервер
MyIP_address=127.0.0.1
MyUDP_port=0x6543
FreeRead=allow
FreeWrite=no
TimeOut=500
LocalStationID=2
QuanStations=3
DebugReg=0
[Reserv]
UseReserving=0
Priority=1
PC_0=
[Station_1]
OS=1
OS_str=WIN
ID=1
Name=Первая
UseReserv=1
UDP_addr=10.0.0.1
UDP_addr2=10.0.0.2
UDP_port=0x6543
[Station_2]
OS=1
OS_str=WIN
ID=2
Name=Вторая
UseReserv=0
UDP_addr=10.0.0.3
UDP_port=25924
[Station_3]
OS=1
OS_str=WIN
ID=4
Name=Новая станция 1
UDP_addr=10.0.0.4
)";

// TagType is 5 here, so a save, which writes 2, can be seen to replace it.
const char *kKestrun1 = "[Tag]\nUse=1\nStationID=2\nCfgID=3\nDeviceID=4\nGroupID=5\nTagID=6\nTagType=5\nCheckPeriod=7\n";
// Use=1 stands against UseReserv=0 of station 2 in the list. The save still removes that station's
// module entry, so Use alone does not keep it.
const char *kKestrun2 = "[Tag]\nUse=1\nTagType=5\n";
const char *kMods1 = "[Alarm]\nFileName=Alarm.so\nDescription=Тревоги\n";
// The entry to be erased stands between two others, and the text has a comment line and blanks
// around an equals sign. A writer that reformatted the file instead of cutting out one section
// would fail the comparison.
const char *kMods2 = "; модули\n[Alarm]\nFileName=Alarm.so\nDescription=Тревоги\n[Kestrun]\nFileName=Kestrun.dll\n"
                     "Description=старое\n[Zeta]\nFileName=Zeta.so\nX = 1\n";

// Answers from two maps without using the network; a key that is not there counts as a failed
// look-up. The maps are independent, so a host that should resolve both ways needs an entry in
// each.
class ResolverStub : public TAddressResolver {
  public:
    std::map<std::string, std::string> names, addresses;
    std::optional<std::string> HostNameOf(const std::string &a) override {
        auto it = names.find(a);
        return it == names.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<std::string> AddressOf(const std::string &n) override {
        auto it = addresses.find(n);
        return it == addresses.end() ? std::nullopt : std::optional(it->second);
    }
};

// The project folder and the users database are shared by the whole suite, while the station
// files, the login and the window are set up anew for each test.
class JNetCfg : public ::testing::Test {
  protected:
    // The rights fixture is built on the project, so it is created after it and deleted before it.
    static void SetUpTestSuite() {
        project = new testing_support::TempProject("Сетевой проект");
        rights = new testing_support::RightsProject(*project, "JNetCfg", false);
    }
    static void TearDownTestSuite() {
        delete rights;
        delete project;
        rights = nullptr;
        project = nullptr;
    }
    void SetUp() override {
        // An answer left over from an earlier test would otherwise be taken by the first box of
        // this one.
        platform::clearMessageAnswers();
        // The rights library's files stay in Configurator/.
        QFile::remove(QString::fromStdString(project->path("Configurator/Stations.ini")));
        QFile::remove(QString::fromStdString(project->path("Configurator/Stations.bak")));
        // Saving creates folders and files below AcqServer, and a later test would read them as
        // its own reserving records.
        QDir(QString::fromStdString(project->path("AcqServer"))).removeRecursively();
        // Logged in again for each test because one of them switches to Guest.
        rights->loginAs("ADMIN");
    }
    void TearDown() override {
        if (form) {
            // A test may end with unsaved changes, and close() then asks about them; the queued No
            // answers that question. If nothing was modified the answer stays unused, and the
            // clearing below removes it.
            platform::queueMessageAnswer(MessageAnswer::No);
            form->close();
            form.reset();
        }
        platform::clearMessageAnswers();
    }
    // Station 4 deliberately gets no files, so its default record and the creation of its folder
    // can be checked.
    void writeFixture() {
        project->writeBytes("Configurator/Stations.ini", crlf(kStations));
        project->writeBytes("AcqServer/Station_1/Kestrun.ini", crlf(kKestrun1));
        project->writeBytes("AcqServer/Station_2/Kestrun.ini", crlf(kKestrun2));
        project->writeBytes("AcqServer/Station_1/MODS.ini", crlf(kMods1));
        project->writeBytes("AcqServer/Station_2/MODS.ini", crlf(kMods2));
    }
    // Write the station files before calling this, as the constructor reads them. It returns void
    // because the ASSERT macros require that.
    void start(std::shared_ptr<TAddressResolver> resolver = {}) {
        form = std::make_unique<TfrmJNetCfgMain>(QStringList{"JNetCfg", QString::fromStdString(project->projectFile())},
                                                 std::move(resolver));
        ASSERT_FALSE(form->Aborted);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Converted to UTF-8 so it can be compared with literals in this source; the CR LF line ends
    // stay as they are in the file.
    std::string stationsText() { return platform::fromCp1251(readFile(project->path("Configurator/Stations.ini"))); }
    // Clicks the tree item whose text begins with the prefix.
    void clickItem(const QString &prefix) {
        QTreeWidget *tree = form->tvStations;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = tree->topLevelItem(i);
            if (item->text(0).startsWith(prefix)) {
                // visualItemRect works in viewport coordinates, so an item that is scrolled out of
                // view has to be brought in first or the click would miss it.
                tree->scrollToItem(item);
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
                // Proves that the click reached the item before the test relies on the page it
                // shows.
                ASSERT_EQ(tree->currentItem(), item);
                return;
            }
        }
        FAIL() << "no item " << prefix.toStdString();
    }
    // Select all and Backspace empty the field first, so an empty text means that the user deleted
    // the contents.
    void retype(QLineEdit *edit, const QString &text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        typeText(edit, text);
    }
    QStringList treeTexts() {
        QStringList out;
        for (int i = 0; i < form->tvStations->topLevelItemCount(); ++i)
            out << form->tvStations->topLevelItem(i)->text(0);
        return out;
    }
    // Triggering the action gives no result, so success is read from the modified mark. It is also
    // true when there was nothing to save, so a test should change something first.
    bool save() {
        form->actSave->trigger();
        return !form->Modified();
    }

    static testing_support::TempProject *project;
    static testing_support::RightsProject *rights;
    // Declared before form, so it is destroyed after the window.
    testing_support::PrivateSettings settings;
    std::unique_ptr<TfrmJNetCfgMain> form;
};
testing_support::TempProject *JNetCfg::project = nullptr;
testing_support::RightsProject *JNetCfg::rights = nullptr;

// Opens the fixture and compares window, model and both pages with it. Looking at entries must not
// count as a change.
TEST_F(JNetCfg, StartShowsTheListTheCurrentStationAndTheCaption) {
    writeFixture();
    start();
    EXPECT_EQ(form->windowTitle().toStdString(), "Настройка сетевого взаимодействия - Сетевой проект [ADMIN]");
    EXPECT_EQ(treeTexts(), (QStringList{"Локальные настройки", "01 - Первая", "02 - Вторая", "04 - Новая станция 1"}));
    // LocalStationID 2: that station is selected and current.
    EXPECT_EQ(form->tvStations->currentItem()->text(0), "02 - Вторая");
    EXPECT_EQ(form->pcPages->currentWidget(), form->tsStation);
    EXPECT_EQ(form->edPort->text(), "25924");
    EXPECT_EQ(form->cbCurrentStation->currentText(), "Вторая");
    EXPECT_FALSE(form->Modified());
    EXPECT_FALSE(form->actSave->isEnabled());
    EXPECT_TRUE(form->actDebug->isEnabled());
    // The reserving record came from Kestrun.ini.
    const TZolvarStation *s1 = form->Model.Stations.FindByID(1);
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->Reserv, (TStationReserv{true, 2, 3, 4, 5, 6, 5, 7}));
    // There is no Kestrun.ini for station 4, so its record has the default values.
    EXPECT_EQ(form->Model.Stations.FindByID(4)->Reserv, TStationReserv{});
    testing_support::grabToPng(form.get(), "JNetCfg-station");
    clickItem("Локальные");
    EXPECT_EQ(form->pcPages->currentWidget(), form->tsLocal);
    EXPECT_EQ(form->edMyName->text(), "Сервер");
    EXPECT_TRUE(form->chkMyLocal->isChecked());
    // The list has no MyIP_address2, and the field shows "нет" for the missing address.
    EXPECT_EQ(form->edMyAddress2->text(), "нет");
    // Filling the controls of another page changes their texts, but must not set the modified
    // mark.
    EXPECT_FALSE(form->Modified());
    testing_support::grabToPng(form.get(), "JNetCfg-local");
}

TEST_F(JNetCfg, WithoutTheRightTheWindowIsNotShown) {
    writeFixture();
    rights->loginAs("Guest");
    // The login dialog the rights library offers after the refusal is dismissed.
    QTimer refuser;
    // The dialog runs inside the constructor, so the test cannot reach it with ordinary calls. Its
    // event loop still delivers timer events, and the repeating timer rejects it whenever it
    // appears.
    refuser.setInterval(50);
    QObject::connect(&refuser, &QTimer::timeout, [] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->reject();
    });
    refuser.start();
    // The refused windows are local variables and not the form member, so TearDown has nothing to
    // close.
    TfrmJNetCfgMain refused(QStringList{"JNetCfg", QString::fromStdString(project->projectFile())});
    EXPECT_TRUE(refused.Aborted);
    // Without a project there is nothing to edit either.
    TfrmJNetCfgMain none(QStringList{"JNetCfg", QString::fromStdString(project->path("missing.vpr"))});
    EXPECT_TRUE(none.Aborted);
}

// IDs 1, 2 and 4 are taken, so the new stations get 3 and then 5. The number in the name is
// counted separately: "Новая станция 1" exists, so the names end in 2 and then 3.
TEST_F(JNetCfg, AddingTakesTheSmallestFreeIdAndTheNextFreeName) {
    writeFixture();
    start();
    form->actAdd->trigger();
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(form->tvStations->currentItem()->text(0), "03 - Новая станция 2");
    EXPECT_EQ(treeTexts(), (QStringList{"Локальные настройки", "01 - Первая", "02 - Вторая", "03 - Новая станция 2",
                                        "04 - Новая станция 1"}));
    const TZolvarStation *s = form->Model.Stations.FindByID(3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Address1, "192.168.0.1");
    EXPECT_EQ(s->ClientAddress1, "192.168.0.1");
    EXPECT_TRUE(s->Address2.empty());
    // 36 characters is the length of a GUID in text form without braces: 32 hexadecimal digits and
    // four hyphens. The next check requires upper case.
    EXPECT_EQ(s->SubDir.size(), 36u);
    EXPECT_EQ(QString::fromStdString(s->SubDir).toUpper().toStdString(), s->SubDir);
    EXPECT_NE(form->cbCurrentStation->findText("Новая станция 2"), -1);
    form->actAdd->trigger();
    EXPECT_EQ(form->tvStations->currentItem()->text(0), "05 - Новая станция 3");
}

TEST_F(JNetCfg, TheTwoHundredFiftySixthStationIsRefused) {
    // IgnoreLocalSettings=1 leaves out the local settings entry, so the tree holds exactly 255
    // items for the 255 stations, before and after the refusal.
    std::string text = "[Main]\nIgnoreLocalSettings=1\nQuanStations=255\n";
    for (int i = 1; i <= 255; ++i)
        text += "[Station_" + std::to_string(i) + "]\nID=" + std::to_string(i) + "\nName=С" + std::to_string(i) + "\n";
    project->writeBytes("Configurator/Stations.ini", crlf(text));
    start();
    // A message box is also written to the log as "title: text", which is how the tests read what
    // the user would have seen.
    LogCapture log;
    form->actAdd->trigger();
    EXPECT_TRUE(log.contains("JNetCfg - Ошибка!: В проекте не может быть более 255 станций!")) << log.all();
    EXPECT_EQ(form->Model.Stations.Count(), 255u);
    EXPECT_EQ(form->tvStations->topLevelItemCount(), 255);
}

TEST_F(JNetCfg, DeletingTheLocalSettingsWritesNoLocalKeys) {
    writeFixture();
    start();
    clickItem("Локальные");
    // The answer has to be queued before the action, because the box opens and is answered inside
    // trigger().
    platform::queueMessageAnswer(MessageAnswer::Yes);
    LogCapture log;
    form->actDelete->trigger();
    EXPECT_TRUE(log.contains("JNetCfg - Подтвердите удаление: Удалить 'Локальные настройки'?")) << log.all();
    EXPECT_EQ(form->cbCurrentStation->findText("Локальные настройки"), -1);
    ASSERT_TRUE(save());
    const std::string ini = stationsText();
    EXPECT_NE(ini.find("IgnoreLocalSettings=1\r\n"), std::string::npos);
    // TimeOut is searched together with the beginning of the key that follows it in [Main], so a
    // TimeOut line elsewhere in the list does not match.
    for (const char *key : {"MyName", "MyIP_address", "MyUDP_port", "FreeRead=allow", "[Reserv]", "TimeOut=500\r\nLocal"})
        EXPECT_EQ(ini.find(key), std::string::npos) << key;
}

// The same deletion is tried with both answers, so the first attempt also shows that No leaves the
// entry current for the second.
TEST_F(JNetCfg, DeletingAStationAsksAndNoLeavesIt) {
    writeFixture();
    start();
    clickItem("01 -");
    platform::queueMessageAnswer(MessageAnswer::No);
    form->actDelete->trigger();
    EXPECT_EQ(form->Model.Stations.Count(), 3u);
    platform::queueMessageAnswer(MessageAnswer::Yes);
    form->actDelete->trigger();
    EXPECT_EQ(form->Model.Stations.Count(), 2u);
    EXPECT_EQ(form->Model.Stations.FindByID(1), nullptr);
    EXPECT_EQ(form->cbCurrentStation->findText("Первая"), -1);
    ASSERT_TRUE(save());
    EXPECT_EQ(stationsText().find("Первая"), std::string::npos);
    // The deleted station's folder stays on disk.
    EXPECT_TRUE(exists(project->path("AcqServer/Station_1/Kestrun.ini")));
}

TEST_F(JNetCfg, TheCurrentStationAsSaved) {
    struct Case {
        const char *choice; // chooser text, or nullptr for "Автоопределение"
        const char *expected; // the LocalStationID line, or nullptr for none
    };
    for (const Case &c : {Case{"Локальные настройки", nullptr}, Case{"Первая", "LocalStationID=1\r\n"},
                          Case{nullptr, "LocalStationID=-1\r\n"}}) {
        SCOPED_TRACE(c.choice ? c.choice : "auto");
        // Every pass starts again from LocalStationID=2, which makes each of the three choices a
        // real change.
        writeFixture();
        start();
        if (c.choice) {
            const int i = form->cbCurrentStation->findText(QString::fromUtf8(c.choice));
            ASSERT_GE(i, 0);
            form->cbCurrentStation->setCurrentIndex(i);
            // Qt emits activated only for a choice made by the user and not for setCurrentIndex,
            // so the test sends the signal itself.
            emit form->cbCurrentStation->activated(i);
        } else {
            QTest::mouseClick(form->chkAutoDetect, Qt::LeftButton);
            EXPECT_FALSE(form->cbCurrentStation->isEnabled());
        }
        EXPECT_TRUE(form->Modified());
        ASSERT_TRUE(save());
        const std::string ini = stationsText();
        if (c.expected)
            EXPECT_NE(ini.find(c.expected), std::string::npos) << ini;
        else
            EXPECT_EQ(ini.find("LocalStationID"), std::string::npos) << ini;
        form.reset();
    }
}

TEST_F(JNetCfg, BadNamesAndPortsAreRefusedAndNothingIsWritten) {
    struct Case {
        const char *station;
        // A pointer to member, because each pass builds a new window and the control does not
        // exist yet when the table is filled.
        QLineEdit *TfrmJNetCfgMain::*field;
        const char *text;
        const char *message;
    };
    // 0 and 65536 lie just outside the permitted range, while 99999 is the largest number that
    // five digits can give. The last case shows that the local server's port is checked like a
    // station's.
    const Case cases[] = {
        {"01 -", &TfrmJNetCfgMain::edName, "", "JNetCfg - Ошибка!: Не для всех станций задано название!"},
        {"01 -", &TfrmJNetCfgMain::edName, "Вторая",
         "JNetCfg - Ошибка!: В списке присутствуют станции с одинаковыми именами!"},
        {"01 -", &TfrmJNetCfgMain::edPort, "99999",
         "JNetCfg - Ошибка!: Неверный порт станции \"Первая\": 99999. Допустимы значения от 1 до 65535."},
        {"02 -", &TfrmJNetCfgMain::edPort, "0",
         "JNetCfg - Ошибка!: Неверный порт станции \"Вторая\": 0. Допустимы значения от 1 до 65535."},
        {"04 -", &TfrmJNetCfgMain::edPort, "",
         "JNetCfg - Ошибка!: Неверный порт станции \"Новая станция 1\": не задан. Допустимы значения от 1 до 65535."},
        {"Локальные", &TfrmJNetCfgMain::edMyPort, "65536",
         "JNetCfg - Ошибка!: Неверный порт станции \"Сервер\": 65536. Допустимы значения от 1 до 65535."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        writeFixture();
        const std::string before = readFile(project->path("Configurator/Stations.ini"));
        start();
        clickItem(QString::fromUtf8(c.station));
        // unique_ptr has no ->* operator, hence the get().
        retype(form.get()->*c.field, QString::fromUtf8(c.text));
        EXPECT_TRUE(form->Modified());
        // Started after the typing, so it holds only what the save reports.
        LogCapture log;
        EXPECT_FALSE(save());
        EXPECT_TRUE(log.contains(c.message)) << log.all();
        EXPECT_EQ(readFile(project->path("Configurator/Stations.ini")), before);
        // The missing backup shows that the checks run before the first file is written.
        EXPECT_FALSE(exists(project->path("Configurator/Stations.bak")));
        EXPECT_TRUE(form->Modified());
        // Destroying the window sends no close event, so the unsaved change raises no question
        // here.
        form.reset();
    }
}

TEST_F(JNetCfg, FiveDigitsAtMostAndDigitsOnlyInAPortField) {
    writeFixture();
    start();
    clickItem("01 -");
    // The letter and the hyphen are dropped, 1, 2, 3, 4 and 5 fill the field, and the remaining 6,
    // 7 and 8 no longer fit.
    retype(form->edPort, "12a3-45678");
    EXPECT_EQ(form->edPort->text(), "12345");
}

TEST_F(JNetCfg, CancelAtTheCloseQueryKeepsTheWindowAndTheChanges) {
    writeFixture();
    start();
    clickItem("01 -");
    retype(form->edComments, "пометка");
    platform::queueMessageAnswer(MessageAnswer::Cancel);
    LogCapture log;
    // close() returns false when the window ignores the close event, which is what Cancel leads
    // to.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(log.contains("JNetCfg - Подтвердите сохранение: Сохранить изменения?")) << log.all();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(form->edComments->text(), "пометка");
    // A save would have left a backup, so its absence shows that Cancel wrote nothing.
    EXPECT_FALSE(exists(project->path("Configurator/Stations.bak")));
    // Yes saves and closes.
    platform::queueMessageAnswer(MessageAnswer::Yes);
    EXPECT_TRUE(form->close());
    EXPECT_NE(stationsText().find("Comments=пометка\r\n"), std::string::npos);
    // The window is closed already; releasing it here keeps TearDown from closing it a second
    // time.
    form.reset();
}

// Follows one change through every file a save writes, then saves a second time to see the module
// entry removed and the backup move on.
TEST_F(JNetCfg, SaveWritesTheListItsBackupAndTheReservingFiles) {
    writeFixture();
    const std::string before = readFile(project->path("Configurator/Stations.ini"));
    start();
    clickItem("02 -");
    retype(form->edComments, "вторая станция");
    ASSERT_TRUE(save());
    // The backup must equal the old list byte for byte, not merely hold the same values.
    EXPECT_EQ(readFile(project->path("Configurator/Stations.bak")), before);
    const std::string ini = stationsText();
    EXPECT_NE(ini.find("[Station_2]\r\nOS=1\r\nOS_str=WIN\r\nID=2\r\nName=Вторая\r\nComments=вторая станция\r\n"),
              std::string::npos)
        << ini;
    // Station 2 had 25924 in decimal. Ports are written in hexadecimal: 6*4096 + 5*256 + 4*16 + 4
    // = 25924, which is 0x6544.
    EXPECT_NE(ini.find("UDP_port=0x6544\r\n"), std::string::npos);

    // Kestrun.ini for every station: the values read, TagType 2 and Active 1.
    EXPECT_EQ(platform::fromCp1251(readFile(project->path("AcqServer/Station_1/Kestrun.ini"))),
              "[Tag]\r\nUse=1\r\nStationID=2\r\nCfgID=3\r\nDeviceID=4\r\nGroupID=5\r\nTagID=6\r\nTagType=2\r\n"
              "Active=1\r\nCheckPeriod=7\r\n");
    // Station 4 had no such file, so the save creates it from the default record, with CheckPeriod
    // 1 and the other values it read as 0.
    EXPECT_EQ(platform::fromCp1251(readFile(project->path("AcqServer/Station_4/Kestrun.ini"))),
              "[Tag]\r\nUse=0\r\nStationID=0\r\nCfgID=0\r\nDeviceID=0\r\nGroupID=0\r\nTagID=0\r\nTagType=2\r\n"
              "Active=1\r\nCheckPeriod=1\r\n");
    // Station 1 reserves with the tag: the module is entered after its other sections.
    EXPECT_EQ(readFile(project->path("AcqServer/Station_1/MODS.ini")),
              crlf(std::string(kMods1) +
                   "[Kestrun]\nFileName=Kestrun.dll\nDescription=Поддержка резервирования по тегу \"крах сети\"\n"));
    // Station 2 does not reserve: its old entry is erased, every other line kept as it was.
    EXPECT_EQ(readFile(project->path("AcqServer/Station_2/MODS.ini")),
              crlf("; модули\n[Alarm]\nFileName=Alarm.so\nDescription=Тревоги\n[Zeta]\nFileName=Zeta.so\nX = 1\n"));
    // Without reserving there is no entry to remove, so no module list is created for station 4.
    EXPECT_FALSE(exists(project->path("AcqServer/Station_4/MODS.ini")));

    // Reserving switched off for station 1 removes its entry again.
    clickItem("01 -");
    QTest::mouseClick(form->chkUseReserv, Qt::LeftButton);
    EXPECT_FALSE(form->chkUseReserv->isChecked());
    ASSERT_TRUE(save());
    // Adding the entry and removing it again has to give back the original bytes, with no blank
    // line left behind.
    EXPECT_EQ(readFile(project->path("AcqServer/Station_1/MODS.ini")), crlf(kMods1));
    // The list of the first save is the backup of the second.
    EXPECT_EQ(platform::fromCp1251(readFile(project->path("Configurator/Stations.bak"))), ini);
}

// Checks how the reserving and proxy boxes steer the fields next to them, first on a station and
// then on the local server, and what the saved list contains afterwards.
TEST_F(JNetCfg, ReservingRelabelsTheAddressesAndTheProxyShowsNone) {
    writeFixture();
    start();
    clickItem("01 -");
    EXPECT_EQ(form->lblAddr1->text(), "Основной");
    EXPECT_EQ(form->lblAddr2->text(), "Резервный");
    // "нет" is only what the field shows while no proxy is in use, and it cannot be edited until
    // the box is ticked.
    EXPECT_EQ(form->edProxy->text(), "нет");
    EXPECT_TRUE(form->edProxy->isReadOnly());
    QTest::mouseClick(form->chkUseProxy, Qt::LeftButton);
    EXPECT_FALSE(form->edProxy->isReadOnly());
    retype(form->edProxy, "10.1.1.1");
    QTest::mouseClick(form->btnSwapAddr, Qt::LeftButton);
    EXPECT_EQ(form->edAddr1->text(), "10.0.0.2");
    ASSERT_TRUE(save());
    const std::string ini = stationsText();
    EXPECT_NE(ini.find("UDP_addr=10.0.0.2\r\nUDP_addr2=10.0.0.1\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("UDP_proxy=10.1.1.1\r\n"), std::string::npos) << ini;

    // The local server: reserving clears and locks "Локальный" and enables the main-station box.
    clickItem("Локальные");
    EXPECT_FALSE(form->chkMyIsMain->isEnabled());
    QTest::mouseClick(form->chkMyReserv, Qt::LeftButton);
    EXPECT_FALSE(form->chkMyLocal->isChecked());
    EXPECT_FALSE(form->chkMyLocal->isEnabled());
    EXPECT_TRUE(form->chkMyIsMain->isEnabled());
    retype(form->edMyAddress, "10.0.0.8");
    retype(form->edMyAddress2, "10.0.0.9");
    // The click turns the fixture's Priority=1 into Priority=0, and PC_0 takes the second address,
    // 10.0.0.9.
    QTest::mouseClick(form->chkMyIsMain, Qt::LeftButton);
    ASSERT_TRUE(save());
    const std::string ini2 = stationsText();
    EXPECT_NE(ini2.find("MyIP_address=10.0.0.8\r\nMyIP_address2=10.0.0.9\r\n"), std::string::npos) << ini2;
    EXPECT_NE(ini2.find("[Reserv]\r\nUseReserving=1\r\nPriority=0\r\nPC_0=10.0.0.9\r\n"), std::string::npos) << ini2;
}

TEST_F(JNetCfg, DebugModeIsOfferedOnlyWithStations) {
    // A list without any station section, so the local settings are the only entry.
    project->writeBytes("Configurator/Stations.ini", crlf("[Main]\nMyName=Один\n"));
    start();
    EXPECT_FALSE(form->actDebug->isEnabled());
    form->actAdd->trigger();
    EXPECT_TRUE(form->actDebug->isEnabled());
    form->actDebug->trigger();
    EXPECT_TRUE(form->pnlDebug->isVisible());
    ASSERT_TRUE(save());
    const std::string ini = stationsText();
    EXPECT_NE(ini.find("DebugReg=1\r\n"), std::string::npos);
    EXPECT_NE(ini.find("_UDP_addr=192.168.0.1\r\n"), std::string::npos) << ini;
    // In debug mode the real address moves to a key with a leading underscore and UDP_addr becomes
    // the loopback address. The line end in front of the key matters, because "_UDP_addr="
    // contains "UDP_addr=" as well.
    EXPECT_NE(ini.find("\r\nUDP_addr=127.0.0.1\r\n"), std::string::npos) << ini;
    testing_support::grabToPng(form.get(), "JNetCfg-debug");
}

TEST_F(JNetCfg, AddressTests) {
    auto stub = std::make_shared<ResolverStub>();
    stub->names["10.0.0.3"] = "kotelnaya";
    stub->addresses["kotelnaya"] = "10.0.0.3";
    struct Case {
        // True uses the look-ups of the machine, which must then know localhost in both
        // directions; false uses the stub.
        bool real;
        const char *text;
        const char *report;
    };
    const Case cases[] = {
        {true, "127.0.0.1", "Windows-имя станции: LOCALHOST"},
        {true, "localhost", "IP-адрес станции: 127.0.0.1"},
        {false, "10.0.0.3", "Windows-имя станции: KOTELNAYA"},
        {false, "kotelnaya", "IP-адрес станции: 10.0.0.3"},
        {false, "no-such-station", "IP-адрес станции: Не удалось получить!"},
        {false, "10.9.9.9", "Windows-имя станции: Не удалось получить!"},
    };
    writeFixture();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // With an empty pointer the window uses the system's look-ups, so these cases cover the
        // real path.
        start(c.real ? std::shared_ptr<TAddressResolver>() : stub);
        clickItem("02 -");
        retype(form->edAddr1, QString::fromUtf8(c.text));
        LogCapture log;
        // The text decides the direction: a dotted address is turned into a host name, shown in
        // upper case, and anything else is resolved to an address.
        QTest::mouseClick(form->btnTestAddr1, Qt::LeftButton);
        EXPECT_TRUE(log.contains(std::string("JNetCfg - Результат проверки: ") + c.report)) << log.all();
        // Typing the address modified the list, so closing asks, and No drops the change before
        // the next pass.
        platform::queueMessageAnswer(MessageAnswer::No);
        form->close();
        form.reset();
    }
}

TEST(NetInfoProbe, ReportsTheStepsAndTheDialogShowsThem) {
    TNetInfo ok;
    // Binds for real, so at least one UDP port of the probe's range has to be free on the machine.
    ok.Probe();
    EXPECT_EQ(ok.TCPIPStatus.toStdString(), "Протокол TCP/IP успешно инициализирован");
    EXPECT_FALSE(ok.OS.isEmpty());
    EXPECT_TRUE(ok.WSVersion.startsWith("Библиотека GNU C версии "));

    // No port binds: the failure text, no address; every port of the range was tried.
    int tried = 0, first = -1, last = -1;
    TNetInfo failed;
    failed.Probe([&](int, const sockaddr *a, socklen_t) {
        const int port = ntohs(reinterpret_cast<const sockaddr_in *>(a)->sin_port);
        if (first < 0)
            first = port;
        last = port;
        ++tried;
        // Set as a failing bind would set it; Probe itself looks only at the return value.
        errno = EADDRINUSE;
        return -1;
    });
    EXPECT_EQ(failed.TCPIPStatus.toStdString(), "Ошибка при инициализации протокола TCP/IP!");
    EXPECT_TRUE(failed.TCPIPAddress.isEmpty());
    EXPECT_EQ(first, 0x4444);
    EXPECT_EQ(last, 0x7FFF);
    // The range includes both ends: 32767 - 17476 + 1 = 15292 attempts.
    EXPECT_EQ(tried, 0x7FFF - 0x4444 + 1);

    // The third port binds: success.
    int calls = 0;
    TNetInfo third;
    third.Probe([&](int fd, const sockaddr *, socklen_t) {
        // Two refusals, then a real bind. The port in the address is left at 0, so the system
        // picks a free one and the result does not depend on which ports are in use.
        if (++calls < 3)
            return -1;
        sockaddr_in any{};
        any.sin_family = AF_INET;
        return ::bind(fd, reinterpret_cast<const sockaddr *>(&any), sizeof any);
    });
    // A fourth call would mean that the loop went on after a success.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(third.TCPIPStatus.toStdString(), "Протокол TCP/IP успешно инициализирован");

    // The failed record is shown as well, because its empty address must reach the dialog
    // unchanged.
    for (const auto &[info, name] : {std::pair{&ok, "JNetCfg-netinfo"}, std::pair{&failed, "JNetCfg-netinfo-failed"}}) {
        TfrmNetInfo dialog(*info);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Системная информация");
        EXPECT_EQ(dialog.lblTCPIPStatus->text(), info->TCPIPStatus);
        EXPECT_EQ(dialog.lblTCPIPAddress->text(), info->TCPIPAddress);
        EXPECT_EQ(dialog.lblOS->text(), info->OS);
        testing_support::grabToPng(&dialog, name);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

} // namespace
