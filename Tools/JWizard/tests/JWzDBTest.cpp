// The wizard's database service on the embedded engine in temporary folders, and its frame.
#include "FrameJWzDB.h"
#include "JWzDB.h"

#include "Platform/InstallSettings.h"
#include "Screenshot.h"
#include "TempProject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace jwizard;

namespace {

// One row of the table below: the first four fields are the input, the last three the expected
// results for the fixed project folder.
struct Location {
    bool serverIsStation;
    const char *station; // the station address
    const char *server;  // the typed server name
    const char *file;
    const char *connection; // "<p>" stands for the project folder
    // The file name as the project's settings keep it.
    const char *stored;
    bool local;
};

std::string expand(const std::string &text, const std::string &folder) {
    std::string out = text;
    const size_t at = out.find("<p>");
    if (at != std::string::npos)
        out.replace(at, 3, folder);
    return out;
}

TEST(JWzDB, ConnectionStringsAndStoredFileNames) {
    const std::string folder = "/srv/proj/";
    // The station's address decides when the server is the station, otherwise the typed name does,
    // and an empty name means this machine even if the station is remote. Local names match in any
    // letter case. A relative file is placed below the project folder for a remote station too,
    // but a full path there is stored as given, where a local one below the project folder is
    // shortened.
    const Location cases[] = {
        {true, "127.0.0.1", "", "Base\\Users.fdb", "<p>Base/Users.fdb", "Base\\Users.fdb", true},
        {true, "127.0.0.1", "", "/srv/proj/Base/Users.fdb", "<p>Base/Users.fdb", "Base\\Users.fdb", true},
        {true, "LOCALHOST", "", "/srv/other/Users.fdb", "/srv/other/Users.fdb", "/srv/other/Users.fdb", true},
        {true, "192.0.2.5", "", "Base\\Users.fdb", "192.0.2.5:<p>Base/Users.fdb", "Base\\Users.fdb", false},
        {true, "192.0.2.5", "", "/srv/proj/Base/Users.fdb", "192.0.2.5:/srv/proj/Base/Users.fdb",
         "/srv/proj/Base/Users.fdb", false},
        {false, "192.0.2.5", "", "Base\\Events.fdb", "<p>Base/Events.fdb", "Base\\Events.fdb", true},
        {false, "127.0.0.1", "192.0.2.9", "D:\\Base\\Events.fdb", "192.0.2.9:D:\\Base\\Events.fdb",
         "D:\\Base\\Events.fdb", false},
        {false, "127.0.0.1", "localhost", "Base/Sub/J.fdb", "<p>Base/Sub/J.fdb", "Base\\Sub\\J.fdb", true},
    };
    for (const Location &c : cases) {
        SCOPED_TRACE(std::string(c.station) + " " + c.server + " " + c.file);
        // The station address is part of the shared context, so it is set anew for each row before
        // the service is asked.
        Context() = {folder, c.station, false};
        TDMJWzDB db;
        db.ServerIsStation = c.serverIsStation;
        db.ServerName = c.server;
        db.DBFile = c.file;
        EXPECT_EQ(IsLocalServer(db), c.local);
        EXPECT_EQ(db.GetConnectionString(), expand(c.connection, folder));
        EXPECT_EQ(StoredFileName(db), c.stored);
    }
    Context() = {folder, "127.0.0.1", true};
    TDMJWzDB empty;
    empty.ServerIsStation = false;
    EXPECT_EQ(empty.GetServerName(), "LocalHost");
    EXPECT_TRUE(IsLocalServer(empty));
}

class JWzDBEngine : public ::testing::Test {
  protected:
    void SetUp() override { Context() = {project.folder(), "127.0.0.1", true}; }
    // The file may be relative to the project folder or a full path; the test below uses both for
    // the same database.
    void configure(TDMJWzDB &db, const char *file) {
        db.ServerIsStation = true;
        db.DBFile = file;
        db.UserName = "SYSDBA";
        db.Password = install::adminPassword();
    }
    testing_support::TempProject project;
};

TEST_F(JWzDBEngine, CreateConnectDropAndTheReaderUser) {
    TDMJWzDB db;
    configure(db, "Base\\Ziveredaze.fdb");
    db.CreateDB(4096);
    const std::string file = project.path("Base/Ziveredaze.fdb");
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(file)));
    EXPECT_EQ(fb::asInt(db.Connection().query("SELECT MON$PAGE_SIZE FROM MON$DATABASE").at(0).at(0)), 4096);
    std::string error;
    EXPECT_TRUE(db.SetForcedWrites(&error)) << error;
    // Firebird keeps one snapshot of the monitoring tables for a transaction, and the page size
    // query above may already have taken it. The commit ends that transaction, so the next query
    // sees the new setting.
    db.Connection().commit();
    EXPECT_EQ(fb::asInt(db.Connection().query("SELECT MON$FORCED_WRITES FROM MON$DATABASE").at(0).at(0)), 1);
    // The reader user, twice: one that exists already is no error.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(db.AddServerUser(&error)) << error;
    // The count shows that the second call neither failed nor made another user.
    EXPECT_EQ(fb::asInt(db.Connection()
                            .query("SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = ?",
                                   {fb::Value(install::readerUser())})
                            .at(0)
                            .at(0)),
              1);

    // Creating over the existing file fails and leaves it.
    TDMJWzDB again;
    configure(again, "Base\\Ziveredaze.fdb");
    try {
        again.CreateDB(4096);
        // Reached only if no exception came; it records the failure and lets the test go on.
        ADD_FAILURE() << "created over an existing file";
    } catch (const std::runtime_error &e) {
        // With position 0, rfind can match only at the start, so this checks the heading and
        // leaves the engine's own reason open.
        EXPECT_EQ(std::string(e.what()).rfind("Невозможно создать БД!\n", 0), 0u) << e.what();
    }
    again.DropDB(); // never created: nothing happens
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(file)));

    // Connecting to it, then dropping it.
    db.Disconnect();
    TDMJWzDB other;
    // The same file by its full path, through a service that did not create it.
    configure(other, project.path("Base/Ziveredaze.fdb").c_str());
    other.Connect();
    EXPECT_TRUE(other.Attached());
    // Firebird drops a database only when nobody else is attached, so the first service had to
    // disconnect before this.
    other.DropDB();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file)));

    // A missing database cannot be connected.
    TDMJWzDB missing;
    configure(missing, "Base\\None.fdb");
    try {
        missing.Connect();
        ADD_FAILURE() << "connected to a missing file";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(std::string(e.what()).rfind("Невозможно подключиться к БД!\n", 0), 0u) << e.what();
    }
}


// Programs of other stations make the reader user at the same moment: the security database's
// conflicts between them are run again, and every one of them succeeds.
TEST(JWzDBEngineProcesses, TheReaderUserMadeByManyProcessesAtOnce) {
    // A QProcess can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> runs;
    // Each child is this same test program, limited by the filter to the one engine test, so it
    // does not start children of its own. All eight are started before the first wait, which lets
    // their work overlap.
    for (int i = 0; i < 8; ++i) {
        runs.push_back(std::make_unique<QProcess>());
        // Merging the channels lets readAll below show a failed child's error output together with
        // its normal output.
        runs.back()->setProcessChannelMode(QProcess::MergedChannels);
        runs.back()->start(QCoreApplication::applicationFilePath(),
                           {"--gtest_filter=JWzDBEngine.CreateConnectDropAndTheReaderUser"});
    }
    for (auto &run : runs) {
        // Waits up to two minutes for each child.
        ASSERT_TRUE(run->waitForFinished(120000));
        EXPECT_EQ(run->exitCode(), 0) << run->readAll().toStdString();
    }
}
TEST(FrameJWzDB, StationOrServerTheBrowseRuleAndTheFill) {
    Context() = {"/srv/proj/", "kotelnaya", false};
    TfrmJWzDB frame(TfrmJWzDB::Kind::Users);
    frame.resize(420, 140);
    // isVisible() is true only for a widget whose window is shown, so the visibility checks below
    // depend on this.
    frame.show();
    frame.Prepare("Новая станция", "Base\\Users.fdb", false);
    EXPECT_EQ(frame.CmbBoxStations->currentText(), "Новая станция");
    // The station kotelnaya is not a local address, so its files cannot be browsed from here.
    EXPECT_FALSE(frame.BtnLoadFile->isEnabled());
    EXPECT_EQ(frame.EdNameU->text(), "sysdba");
    EXPECT_EQ(frame.EdPsw->text().toStdString(), install::adminPassword());
    EXPECT_EQ(frame.EdPsw->echoMode(), QLineEdit::Password);
    testing_support::grabToPng(&frame, "JWizard-frame-station");

    // The server is named: the station list gives way to the name, browsing only for no name.
    QTest::mouseClick(frame.ChBoxServerIsStation, Qt::LeftButton, {}, QPoint(6, frame.ChBoxServerIsStation->height() / 2));
    EXPECT_FALSE(frame.ChBoxServerIsStation->isChecked());
    EXPECT_TRUE(frame.EdNameS->isVisible());
    EXPECT_FALSE(frame.CmbBoxStations->isVisible());
    EXPECT_TRUE(frame.BtnLoadFile->isEnabled());
    // A typed name that is not local turns browsing off; clearing it brings the empty name back,
    // which counts as this machine.
    QTest::keyClicks(frame.EdNameS, "db1");
    EXPECT_FALSE(frame.BtnLoadFile->isEnabled());
    frame.EdNameS->clear();
    EXPECT_TRUE(frame.BtnLoadFile->isEnabled());

    // The chosen file lands in the edit; the dialog starts from the file below the project folder.
    QString asked;
    // Stands in for the file dialog, which would wait for a user, and records the path it was
    // asked to start from.
    frame.ChooseFile = [&](const QString &initial) {
        asked = initial;
        return QString("/data/Users.fdb");
    };
    QTest::mouseClick(frame.BtnLoadFile, Qt::LeftButton);
    // The edit held Base\Users.fdb; the dialog gets it with forward slashes below the project
    // folder.
    EXPECT_EQ(asked, "/srv/proj/Base/Users.fdb");
    EXPECT_EQ(frame.EdFileBD->text(), "/data/Users.fdb");

    TDMJWzDB db;
    // Naming another server after the choice must not clear the chosen file, which Fill still has
    // to pass on.
    frame.EdNameS->setText("db2");
    frame.Fill(db);
    EXPECT_FALSE(db.ServerIsStation);
    EXPECT_EQ(db.ServerName, "db2");
    EXPECT_EQ(db.DBFile, "/data/Users.fdb");
    EXPECT_EQ(db.UserName, "sysdba");

    // The dispatcher's frame names a server only.
    TfrmJWzDB dsp(TfrmJWzDB::Kind::Dispatcher);
    dsp.resize(420, 140);
    dsp.show();
    dsp.Prepare("Новая станция", "Base\\Ziveredaze.fdb", true);
    EXPECT_FALSE(dsp.ChBoxServerIsStation->isVisible());
    EXPECT_FALSE(dsp.CmbBoxStations->isVisible());
    EXPECT_TRUE(dsp.EdNameS->isVisible());
    TDMJWzDB d;
    // No name was typed here, so Fill leaves an empty server name and GetServerName answers with
    // its default.
    dsp.Fill(d);
    EXPECT_FALSE(d.ServerIsStation);
    EXPECT_EQ(d.GetServerName(), "LocalHost");
    testing_support::grabToPng(&dsp, "JWizard-frame-dispatcher");
}

} // namespace
