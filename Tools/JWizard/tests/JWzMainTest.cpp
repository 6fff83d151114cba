// The wizard driven page by page as an engineer drives it, on the embedded engine in temporary
// folders, with the settings store of the test's own; what it wrote is read by the system's own
// readers.
#include "JWzMain.h"

#include "MnemoList.h"

#include "Jevstypes.h"
#include "SettingsFiles.h"
#include "UserListIni.h"

#include "CommonUnits/EventsDll.h"
#include "CommonUnits/ZuzudazDll.h"
#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"
#include "Platform/InstallSettings.h"
#include "Platform/MessageBox.h"
#include "Platform/Settings.h"
#include "Screenshot.h"
#include "TempProject.h"
#include "TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sstream>

using namespace jwizard;
using platform::MessageAnswer;
using testing_support::LogCapture;

namespace {

// The std::string side of these tests holds UTF-8, which is what fromStdString decodes, so the
// Cyrillic folder names come through whole.
QString q(const std::string &s) { return QString::fromStdString(s); }
// Returns the raw bytes, so line ends and the windows-1251 encoding can be compared exactly. A
// file that is missing or cannot be opened gives an empty string, and a caller that expects some
// text then fails on its own check.
std::string readFile(const std::string &path) {
    QFile f(q(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}
bool exists(const std::string &path) { return QFileInfo::exists(q(path)); }

// Sends the text as key presses. The char form of keyClick fits ASCII; other characters go as an
// unknown key that carries its text. In "Пароль-1" the six Cyrillic letters take the second way
// and "-1" the first.
void typeText(QWidget *w, const QString &text) {
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
// Replaces the text the way a user does: select all, erase, type. Unlike setText, this raises
// textEdited and lets a validator or input mask act on each character. Empty text leaves the field
// empty.
void retype(QLineEdit *e, const QString &text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    typeText(e, text);
}

// Fixture that holds one wizard at a time. The members are destroyed in reverse order, so the form
// goes before the temporary folder and the private settings it works with; keep the form declared
// last.
class Wizard : public ::testing::Test {
  protected:
    // The folder is named but not created, so by default a run begins with a project folder that
    // does not exist yet. The space and the Cyrillic letters in its name put the paths written by
    // the wizard to the test as well. The trailing slash matters, because the tests append file
    // names directly.
    void SetUp() override {
        platform::clearMessageAnswers();
        folder = root.path() + "Новый проект/";
    }
    // The form goes while its folder and settings still exist. Answers left in the queue are
    // dropped, so that they cannot answer a question in the next test.
    void TearDown() override {
        if (form)
            form.reset();
        platform::clearMessageAnswers();
    }
    // A second call builds the new form before the assignment destroys the old one. Tests that
    // start the wizard repeatedly therefore reset the form first, so that two wizards do not share
    // one project folder.
    void start() {
        form = std::make_unique<TfrmJWzMain>(testing_support::binDir());
        form->show();
    }
    void next() { QTest::mouseClick(form->BtnNext, Qt::LeftButton); }
    // Runs the pages up to the one given (0 the first), as the defaults stand.
    void runTo(int page, bool shots = false) {
        // Indexed by the page number, so the order has to follow the wizard's pages: shot(3) on
        // the administrator page gives "JWizard-admin".
        const char *names[] = {"folder", "network", "users", "admin", "events", "dispatcher"};
        auto shot = [&](int p) {
            if (shots)
                testing_support::grabToPng(form.get(), std::string("JWizard-") + names[p]);
        };
        shot(0);
        if (page == 0)
            return;
        // The folder is the one value typed on the first page; the project name keeps its default,
        // which the full run later finds as "Новый проект".
        retype(form->EdProjFolder, q(folder));
        next();
        // A failed ASSERT leaves runTo but not the test that called it, so the test goes on from
        // whatever page was reached, and its later failures may be mere consequences of this one.
        ASSERT_EQ(form->PageIndex(), 1);
        shot(1);
        if (page == 1)
            return;
        next();
        ASSERT_EQ(form->PageIndex(), 2);
        shot(2);
        if (page == 2)
            return;
        next();
        // The administrator page belongs to creating a users database. When an existing one is
        // connected, the wizard goes from page 2 straight to 4.
        ASSERT_EQ(form->PageIndex(), form->RdBtnCrtDBUsr->isChecked() ? 3 : 4);
        if (form->PageIndex() == 3) {
            // Both fields need the same non-empty text, otherwise the Next button stays disabled
            // and the click below does not leave the page.
            retype(form->EdAdminPsw, "Пароль-1");
            retype(form->EdAdminPswConfirm, "Пароль-1");
            shot(3);
            if (page == 3)
                return;
            next();
        }
        ASSERT_EQ(form->PageIndex(), 4);
        shot(4);
        if (page == 4)
            return;
        next();
        ASSERT_EQ(form->PageIndex(), 5);
        shot(5);
    }
    std::string projectFile() const { return folder + "veran.vpr"; }

    testing_support::PrivateSettings settings;
    testing_support::TempFolder root;
    std::string folder;
    std::unique_ptr<TfrmJWzMain> form;
};

TEST_F(Wizard, AFullRunCreatesTheProjectThatTheSystemOpens) {
    start();
    EXPECT_EQ(form->windowTitle(), "ВЕРАН - Мастер создания проектов");
    EXPECT_EQ(form->ProgressBar->value(), 4);
    runTo(5, true);
    EXPECT_EQ(form->BtnNext->text(), "Завершить");
    // The click is aimed at the indicator near the left edge. A check box reacts over its
    // indicator and label, and when the layout stretches it wider than that, a click in the middle
    // would miss.
    QTest::mouseClick(form->ChBoxASCUE, Qt::LeftButton, {}, QPoint(6, form->ChBoxASCUE->height() / 2));
    ASSERT_TRUE(form->ChBoxASCUE->isChecked());
    // Taken before the last step, to be compared with what the wizard then writes into
    // Stations.ini and JEvents.xml.
    const std::string events = form->Events->GuidText();
    next();
    ASSERT_TRUE(form->Finished);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->ProgressBar->value(), 100);

    // The whole file is compared, so the order of the keys, the CRLF line ends and the
    // windows-1251 encoding are all fixed here.
    EXPECT_EQ(readFile(projectFile()), platform::toCp1251("VERAN project file\r\n[Info]\r\nProjectName=Новый проект\r\n"
                                                          "[Options]\r\nUseEvents=1\r\nUseLogging=1\r\n"));
    EXPECT_EQ(readFile(folder + "Descript.prj"), platform::toCp1251("Новый проект SCADA-системы \"ВЕРАН\"\r\n"));
    platform::IniFile stations(folder + "Configurator/Stations.ini");
    ASSERT_TRUE(stations.load());
    // The key lists are compared as vectors, so a change in the order of the keys fails just as a
    // missing key does.
    EXPECT_EQ(stations.keys("Main"), (std::vector<std::string>{"FileDescription", "FileVersion", "IgnoreLocalSettings",
                                                               "LocalStationID", "QuanStations"}));
    EXPECT_EQ(stations.keys("Station_1"),
              (std::vector<std::string>{"OS", "OS_str", "ID", "Name", "Comments", "AllowWrite", "UDP_addr", "UDP_addr2",
                                        "UDP_proxy", "ClntIPAdr1", "ClntIPAdr2", "SubDir", "TimeOut", "FreeRead",
                                        "FreeWrite", "DBEvents"}));
    EXPECT_EQ(stations.readString("Station_1", "Name"), "Новая станция");
    EXPECT_EQ(stations.readString("Station_1", "UDP_addr"), "127.0.0.1");
    // 36 characters is the length of a GUID written with its hyphens but without braces. The
    // events GUID does carry braces, which is why substr(1, 36) takes them off for the path
    // expected in JEvents.xml.
    EXPECT_EQ(stations.readString("Station_1", "SubDir").size(), 36u);
    EXPECT_EQ(stations.readString("Station_1", "DBEvents"), events);
    const std::string xml = readFile(folder + "JEvents/JEvents.xml");
    EXPECT_NE(xml.find("JEvents\\Buffer\\" + events.substr(1, 36) + "\\JEvents.jdb"), std::string::npos);

    const std::string userList = readFile(folder + "Configurator/UserList.ini");
    // A database on the project's own station is named by the station's number, so no ServerName
    // may appear beside it.
    EXPECT_NE(userList.find("ServerStationId=1\r\n"), std::string::npos) << userList;
    EXPECT_EQ(userList.find("ServerName"), std::string::npos) << userList;
    EXPECT_EQ(zuzudaz::readCacheList(projectFile()), (std::vector<std::string>{"Public", "admin"}));
    ASSERT_TRUE(journaldb::readDatabaseSettings(folder + "Ziveredaze/Ziveredaze.ini", folder).has_value());
    platform::IniFile ascue(folder + "Ziveredaze/ASCUE.ini");
    ASSERT_TRUE(ascue.load());
    EXPECT_EQ(ascue.keys("Main").size(), 7u);

    // The first mimic: the format the HMI reads, "." in LastEditTime, the administrator.
    ASSERT_FALSE(form->MnemoFile.empty());
    const std::string mimic = readFile(form->MnemoFile);
    // rfind with position 0 can match at the start alone, so this is a "begins with" check:
    // nothing may stand before the XML declaration.
    EXPECT_EQ(mimic.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << mimic;
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(q(mimic)));
    const QDomElement mnemo = doc.documentElement();
    EXPECT_EQ(mnemo.tagName(), "Mnemo");
    // The identifier is kept in two places, in braces in the ID attribute and without them as the
    // file's base name, and the two have to agree. As the ID must also be upper case, so must the
    // file name.
    EXPECT_EQ(mnemo.attribute("ID").toStdString(),
              "{" + QFileInfo(q(form->MnemoFile)).completeBaseName().toStdString() + "}");
    EXPECT_EQ(mnemo.attribute("ID"), mnemo.attribute("ID").toUpper());
    bool ok = false;
    const double when = mnemo.firstChildElement("LastEditTime").text().toDouble(&ok);
    EXPECT_TRUE(ok);
    EXPECT_GT(when, 45000.0);
    EXPECT_EQ(mnemo.firstChildElement("LastEditUser").text(), "admin");
    EXPECT_EQ(mnemo.firstChildElement("BkColor").text(), "12632256");
    // The HMI's own mimic list finds it.
    pugi::xml_document list;
    RebuildMnemoList(MnemosFolder(q(projectFile())), list);
    std::ostringstream listed;
    list.save(listed);
    // The list gives the identifier without braces: mid(1, 36) skips the opening one and stops
    // before the closing one.
    const std::string bare = mnemo.attribute("ID").mid(1, 36).toStdString();
    EXPECT_NE(listed.str().find("<Mnemo ID=\"" + bare + "\">"), std::string::npos) << listed.str();
    EXPECT_NE(listed.str().find("<Name>Новая мнемосхема 1</Name>"), std::string::npos) << listed.str();

    // The databases.
    fb::Attachment &users = form->Users->DB.Connection();
    EXPECT_EQ(fb::asInt(users.query("SELECT FLAGS FROM USERLIST WHERE USERNAME = 'ADMIN'").at(0).at(0)), 70);
    EXPECT_EQ(fb::asInt(users.query("SELECT COUNT(*) FROM APPLIST WHERE APPNAME = 'JNETCFG'").at(0).at(0)), 1);
    fb::Attachment &journals = form->Disp->DB.Connection();
    EXPECT_EQ(fb::asInt(journals.query("SELECT COUNT(*) FROM DOC_TYPES").at(0).at(0)), 2);
    // In Firebird's monitoring table 1 means that forced, synchronous writes are on. The events
    // database is checked for the same below.
    EXPECT_EQ(fb::asInt(journals.query("SELECT MON$FORCED_WRITES FROM MON$DATABASE").at(0).at(0)), 1);
    fb::Attachment &evs = form->Events->DB.Connection();
    EXPECT_EQ(fb::asInt(evs.query("SELECT MON$FORCED_WRITES FROM MON$DATABASE").at(0).at(0)), 1);
    // SEC$USERS lists the accounts known to the engine, so this looks for an account to log in
    // with and not for a row in the project's own user list.
    EXPECT_EQ(fb::asInt(evs.query("SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = ?", {fb::Value(install::readerUser())})
                            .at(0)
                            .at(0)),
              1);

    // The settings store names the new project.
    EXPECT_EQ(platform::RegistryKey("Software\\VERAN").readString("DefaultProject").toStdString(), projectFile());
    EXPECT_EQ(platform::RegistryKey("Software\\VERAN\\JWizard").readString("NewProject").toStdString(), projectFile());

    // The rights library logs the administrator in by himself: the project's default user.
    form.reset();
    // If the automatic login did not work and a modal dialog came up, the test would hang in it.
    // The timer also fires inside a dialog's own event loop, rejects the dialog and so lets
    // Connect return, and the assertion then reports the failure.
    QTimer refuser;
    refuser.setInterval(50);
    QObject::connect(&refuser, &QTimer::timeout, [] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->reject();
    });
    refuser.start();
    TZuzudaz rights(projectFile(), TZuzudazVariant::ServerConfig);
    rights.AppName = "JNetCfg";
    rights.MessageMode = mmSilent;
    rights.ShInit.MessageEnable = 0;
    rights.ShInit.OkValue = 1;
    ASSERT_TRUE(rights.Connect());
    EXPECT_EQ(rights.GetUserName(), "admin");

    // The events library writes an event into the new events database (through its server).
    {
        // The inner block destroys the library before the database is polled, so the count below
        // is read with the writer already gone.
        TEvents library(projectFile(), TEventsVariant::ReportBuilder);
        library.AppName = "JWIZARD_CHECK";
        library.GroupPassword = "JWIZARD_CHECK";
        library.GroupNames = {"JWIZARD_CHECK"};
        library.GroupDescriptions = {"Мастер: проверка нового проекта"};
        library.MessageMode = mmSilent;
        ASSERT_TRUE(library.Connect());
        EXPECT_GE(library.AddEvent(0, "Проект создан мастером", "admin"), 0);
    }
    int64_t written = 0;
    // The event may reach the database some time after AddEvent returns, so the count is polled
    // for up to 30 seconds. Each try opens a new attachment and thus sees newly committed rows; an
    // attach or query that fails counts as "not yet" and is tried again.
    QTest::qWaitFor(
        [&] {
            try {
                fb::Attachment db;
                db.attach(folder + "Base/Events.fdb", "SYSDBA", "");
                written = fb::asInt(db.query("SELECT COUNT(*) FROM LIST_EVENTS E JOIN GROUPS_LIST G ON G.GROUP_ID = "
                                             "E.GROUP_ID WHERE G.GROUP_NAME = 'JWIZARD_CHECK'")
                                        .at(0)
                                        .at(0));
                db.commit();
            } catch (const std::exception &) {
            }
            return written > 0;
        },
        30000);
    EXPECT_EQ(written, 1);
}

TEST_F(Wizard, CancelOnEveryPageRemovesWhatWasMade) {
    // Something of the engineer's beside the project folder stays.
    QFile::copy(q(testing_support::binDir() + "/JNetCfg.actions"), q(root.path() + "keep.actions"));
    // All six runs use the same folder, so what one Cancel left behind would also disturb the run
    // after it. Page 0 covers a Cancel before any folder was entered.
    for (int page = 0; page <= 5; ++page) {
        SCOPED_TRACE(page);
        start();
        runTo(page);
        QTest::mouseClick(form->BtnCancel, Qt::LeftButton);
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(exists(folder)) << "left: " << QDir(q(folder)).entryList().join(",").toStdString();
        // The default user is kept apart from the project folder's contents, so its absence is
        // checked separately.
        EXPECT_FALSE(zuzudaz::readDefaultUser(projectFile()).has_value());
        EXPECT_TRUE(exists(root.path() + "keep.actions"));
        form.reset();
    }
}

TEST_F(Wizard, ConnectModeSkipsTheAdministratorAndSkippingWritesNoDispatcherFiles) {
    // An existing users database elsewhere.
    testing_support::TempFolder other;
    {
        // The block closes and destroys this connection before the wizard connects to the same
        // file.
        zuzudaz::UsersDb db;
        db.create({other.path() + "Users.fdb", "SYSDBA", install::adminPassword()}, "");
        db.close();
    }
    start();
    runTo(2);
    form->RdBtnCnctDBUsr->setChecked(true);
    retype(form->FrameDBUsers->EdFileBD, q(other.path() + "Users.fdb"));
    next();
    // With no administrator to create, page 3 is passed over.
    ASSERT_EQ(form->PageIndex(), 4);
    EXPECT_EQ(form->ProgressBar->value(), 68);
    next();
    ASSERT_EQ(form->PageIndex(), 5);
    form->rbRdBtnOffDBDsp->setChecked(true);
    EXPECT_FALSE(form->ChBoxASCUE->isVisible());
    next();
    ASSERT_TRUE(form->Finished);
    EXPECT_FALSE(exists(folder + "Ziveredaze/Ziveredaze.ini"));
    EXPECT_FALSE(exists(folder + "Ziveredaze/ASCUE.ini"));
    // No administrator was entered, so three places stay without one: the list of cached names,
    // the project's default user and the LastEditUser of the first mimic.
    EXPECT_TRUE(zuzudaz::readCacheList(projectFile()).empty());
    EXPECT_FALSE(zuzudaz::readDefaultUser(projectFile()).has_value());
    const std::string mimic = readFile(form->MnemoFile);
    EXPECT_NE(mimic.find("<LastEditUser></LastEditUser>"), std::string::npos) << mimic;
    // The connected database stays after the wizard is gone.
    form.reset();
    // Rollback may remove just what the wizard created, and a database it merely connected to is
    // not part of that.
    EXPECT_TRUE(exists(other.path() + "Users.fdb"));
}

TEST_F(Wizard, RefusedFoldersAndTheAdministratorRules) {
    start();
    // Each refusal has to leave the wizard on the first page. The expected message contains the
    // cleaned path, so the comparison does not depend on how the path was typed.
    for (const QString &bad : {QString("/"), QDir::homePath(), QString("/usr"), QString("/tmp")}) {
        SCOPED_TRACE(bad.toStdString());
        // The texts of message boxes reach the log, so capturing it shows which message was given.
        // A capture made anew in each round keeps one round's message from satisfying the next.
        LogCapture log;
        retype(form->EdProjFolder, bad);
        next();
        EXPECT_EQ(form->PageIndex(), 0);
        EXPECT_TRUE(log.contains("JWizard - Ошибка!: Папка \"" + QDir::cleanPath(bad).toStdString() +
                                 "\" не может быть папкой проекта!"))
            << log.all();
    }
    {
        LogCapture log;
        form->EdProjFolder->clear();
        next();
        EXPECT_TRUE(log.contains("JWizard - Ошибка!: Не задана папка проекта!"));
        EXPECT_EQ(form->PageIndex(), 0);
    }
    form->EdProjName->clear();
    EXPECT_FALSE(form->BtnNext->isEnabled());
    retype(form->EdProjName, "П");
    EXPECT_TRUE(form->BtnNext->isEnabled());

    runTo(3);
    struct Case {
        const char *name, *password, *confirm;
        bool enabled;
    };
    // The first case enables the button and each later one breaks a single rule: an apostrophe in
    // the name, passwords that differ, an empty password, an empty name. The state is read after
    // all three fields are typed, since it passes through other values on the way.
    for (const Case &c : {Case{"admin", "Пароль-1", "Пароль-1", true}, Case{"o'neil", "x", "x", false},
                          Case{"admin", "x", "y", false}, Case{"admin", "", "", false}, Case{"", "x", "x", false}}) {
        SCOPED_TRACE(c.name);
        retype(form->EdAdminName, c.name);
        retype(form->EdAdminPsw, c.password);
        retype(form->EdAdminPswConfirm, c.confirm);
        EXPECT_EQ(form->BtnNext->isEnabled(), c.enabled);
    }
    QTest::mouseClick(form->BtnCancel, Qt::LeftButton);
}

TEST_F(Wizard, ANonEmptyFolderIsClearedOnlyAfterTheQuestionAndDotEntriesDoNotCount) {
    QDir().mkpath(q(folder));
    // The copy gives the folder one entry whose name begins with a dot, and such a folder has to
    // pass as empty.
    QFile::copy(q(testing_support::binDir() + "/JNetCfg.actions"), q(folder + ".hidden"));
    start();
    retype(form->EdProjFolder, q(folder));
    // Only a "." entry: no question.
    next();
    EXPECT_EQ(form->PageIndex(), 1);
    // The page alone would not show whether a question had been asked and answered, so the boxes
    // are counted too.
    EXPECT_EQ(platform::messageBoxesAsked(), 0);
    QTest::mouseClick(form->BtnCancel, Qt::LeftButton);
    // The engineer's hidden file stays, so the folder stays too.
    EXPECT_TRUE(exists(folder + ".hidden"));
    EXPECT_FALSE(exists(folder + "veran.vpr"));
    form.reset();

    QFile::copy(q(testing_support::binDir() + "/JNetCfg.actions"), q(folder + "old.txt"));
    start();
    retype(form->EdProjFolder, q(folder));
    // The answer has to be queued before the click, because the question is asked and answered
    // while the click is being handled.
    platform::queueMessageAnswer(MessageAnswer::Cancel);
    {
        LogCapture log;
        next();
        EXPECT_TRUE(log.contains("не пустая!\nУдалить её содержимое?")) << log.all();
    }
    // A refused question changes nothing: same page, same files. The same folder can then be tried
    // again with the other answer.
    EXPECT_EQ(form->PageIndex(), 0);
    EXPECT_TRUE(exists(folder + "old.txt"));
    platform::queueMessageAnswer(MessageAnswer::Ok);
    next();
    EXPECT_EQ(form->PageIndex(), 1);
    EXPECT_FALSE(exists(folder + "old.txt"));
    // The project file is there as soon as the first page is left, which is why Cancel on the
    // later pages has something to undo.
    EXPECT_TRUE(exists(folder + "veran.vpr"));
    QTest::mouseClick(form->BtnCancel, Qt::LeftButton);
}

TEST_F(Wizard, AnUnwritableSettingsStoreKeepsTheWizardOpenAndCancelStillRollsBack) {
    start();
    runTo(5);
    // The store's file cannot be written: a folder stands in its place.
    QFile::remove(platform::RegistryKey::settingsFile());
    QDir().mkpath(platform::RegistryKey::settingsFile());
    form->rbRdBtnOffDBDsp->setChecked(true);
    LogCapture log;
    next();
    EXPECT_TRUE(log.contains("JWizard - Ошибка!: Ошибка при назначении нового проекта проектом по умолчанию:"))
        << log.all();
    // The failure comes at the last step, after the project has been written. Finished has to stay
    // false and the window open, so that Cancel can still remove everything.
    EXPECT_FALSE(form->Finished);
    EXPECT_TRUE(form->isVisible());
    QTest::mouseClick(form->BtnCancel, Qt::LeftButton);
    EXPECT_FALSE(exists(folder));
    // Removes the folder that blocked the store's path, so that it does not outlive the test.
    QDir(platform::RegistryKey::settingsFile()).removeRecursively();
}

TEST_F(Wizard, TheStationAddressCountsAsLocalOnlyForThisComputer) {
    // The upper case spelling shows that the host name is compared without regard to case. The
    // last address is from a range reserved for documentation, so it cannot be this computer's.
    for (const auto &[address, local] : {std::pair{"LOCALHOST", true}, std::pair{"127.0.0.1", true},
                                         std::pair{"192.0.2.5", false}}) {
        SCOPED_TRACE(address);
        start();
        runTo(1);
        retype(form->EdIPAddr, address);
        next();
        ASSERT_EQ(form->PageIndex(), 2);
        // Context() is shared by the wizard's pages, and the flag is settled by the time the users
        // page is shown. The button that picks a database file follows the same flag.
        EXPECT_EQ(Context().StationIsLocal, local);
        EXPECT_EQ(form->FrameDBUsers->BtnLoadFile->isEnabled(), local);
        QTest::mouseClick(form->BtnCancel, Qt::LeftButton);
        form.reset();
    }
}

} // namespace
