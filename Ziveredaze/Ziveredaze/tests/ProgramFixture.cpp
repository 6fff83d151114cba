/*
 * Builds a throwaway project on disk and points the current process at it, so that the main window
 * and child processes run on private settings and databases. The constructor writes the
 * installation file and sets the environment variables before it creates the rights project and
 * the journal database, and environment() hands the same values to a child process. Events and
 * group passwords are read back through isql, while exec() reaches the journal database over its
 * own connection. startMainWindow() and RejectDialogs both depend on a running Qt event loop, so a
 * QApplication has to exist first.
 */
#include "ProgramFixture.h"

#include "DspMain.h"

#include "EmbeddedDb.h"
#include "SettingsFiles.h"
#include "TestEnv.h"

#include "Platform/Cp1251.h"
#include "Platform/InstallSettings.h"
#include "Platform/SafeFile.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdlib>
#include <stdexcept>

namespace ziv_test {

namespace {

// A base file that can't be read leaves just the section appended below.
std::string installationText(const std::string &groupPassword) {
    std::string text;
    // The build's own installation file gives the database logins.
    const std::string base = testing_support::binDir() + "/installation.ini";
    if (auto bytes = platform::readFile(base))
        text = *bytes;
    // The leading line break keeps the section header on a line of its own even when the base text
    // ends without one.
    text += "\n[Ziveredaze]\nGroupPassword=" + groupPassword + "\n";
    return text;
}

} // namespace

ProgramProject::ProgramProject(const ProjectOptions &options) {
    jdb_test::runtimeFolder();
    const std::string run = home.file("run");
    QDir().mkpath(QString::fromStdString(run));
    // The XDG rules want a runtime folder that its owner alone can enter, which is mode 0700.
    QFile::setPermissions(QString::fromStdString(run), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    installFile = home.file("installation.ini");
    const std::string text = installationText(options.groupPassword);
    // The file holds a password, hence mode 0600. The variable naming it is set after the write
    // has succeeded.
    if (!platform::replaceFile(installFile, text, {"", 0600}))
        throw std::runtime_error("installation file not written");
    ::setenv("VERAN_INSTALL_SETTINGS", installFile.c_str(), 1);

    project.makeFolder("Base");
    rights = std::make_unique<testing_support::RightsProject>(project, "Ziveredaze", options.events, options.user);
    iniFile = journaldb::dspIniPathOf(project.projectFile());
    // Without a journal database dbFile stays empty, so exec() needs a project made with journalDb
    // on.
    if (options.journalDb) {
        dbFile = project.path("Base/Ziveredaze.fdb");
        jdb_test::createJournalDb(dbFile);
        journaldb::DatabaseSettings s;
        s.location = journaldb::locateDatabase("Base/Ziveredaze.fdb", project.folder());
        s.user = "SYSDBA";
        std::string error;
        if (!journaldb::writeDatabaseSettings(iniFile, project.folder(), s, &error))
            throw std::runtime_error(error);
    }
}

// Members go in reverse order of declaration: rights first, while the project folder it was built
// on still exists, then project, then home.
ProgramProject::~ProgramProject() = default;

// Starts from the inherited environment and overrides the entries that tie a child to this
// project. The offscreen platform lets it run without a display.
QProcessEnvironment ProgramProject::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.file("config")));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.file("run")));
    env.insert("VERAN_INSTALL_SETTINGS", QString::fromStdString(installFile));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VERAN_NO_MESSAGE_BOXES", "1");
    return env;
}

// Answers an empty list while the events database does not exist yet, which lets a test poll it.
std::vector<std::string> ProgramProject::events(const std::string &group) const {
    std::vector<std::string> out;
    const std::string db = project.path("Base/Events.fdb");
    if (!QFile::exists(QString::fromStdString(db)))
        return out;
    const std::string text = platform::fromCp1251(testing_support::runIsql(
        db, "SET LIST ON;\nSELECT e.EVENT_TEXT FROM LIST_EVENTS e JOIN GROUPS_LIST g ON g.GROUP_ID = e.GROUP_ID "
            "WHERE g.GROUP_NAME = '" + group + "' ORDER BY e.NUMBER;\n"));
    // With SET LIST ON isql prints a column as its name, padding and value on one line.
    // "EVENT_TEXT   Started" loses everything up to the first space, then the padding, and gives
    // "Started".
    for (const QString &line : QString::fromStdString(text).split('\n'))
        if (line.startsWith("EVENT_TEXT"))
            out.push_back(line.section(' ', 1).trimmed().toStdString());
    return out;
}

std::string ProgramProject::groupPassword(const std::string &group) const {
    const std::string db = project.path("Base/Events.fdb");
    const std::string text = platform::fromCp1251(testing_support::runIsql(
        db, "SET LIST ON;\nSELECT GROUP_PASSWORD FROM GROUPS_LIST WHERE GROUP_NAME = '" + group + "';\n"));
    // The first matching row wins; no row gives an empty string.
    for (const QString &line : QString::fromStdString(text).split('\n'))
        if (line.startsWith("GROUP_PASSWORD"))
            return line.section(' ', 1).trimmed().toStdString();
    return {};
}

// Commits before returning, so other connections can see the change in transactions they start
// afterwards.
void ProgramProject::exec(const std::string &sql) const {
    fb::Attachment db;
    db.setReattachPolicy({false});
    db.attach(dbFile, "SYSDBA", {}, "UTF8");
    fb::Transaction tr(db);
    tr.execute(sql);
    tr.commit();
}

std::unique_ptr<TfrmDspMain> startMainWindow(const ProgramProject &p) {
    auto form = std::make_unique<TfrmDspMain>(QStringList{"Ziveredaze", QString::fromStdString(p.projectFile())});
    QElapsedTimer t;
    t.start();
    // Start-up runs from the event loop, so the loop is turned here for up to 60 seconds. After
    // that the form is returned as it stands, and callers test Started.
    while (!form->Started && t.elapsed() < 60000)
        testing_support::processEvents(10);
    testing_support::processEvents(20);
    return form;
}

struct RejectDialogs::Timer {
    QTimer timer;
};

RejectDialogs::RejectDialogs() : timer_(std::make_unique<Timer>()), count_(std::make_shared<int>(0)) {
    // The lambda holds its own share of the counter, and the connection ends when the timer is
    // destroyed with this object.
    QObject::connect(&timer_->timer, &QTimer::timeout, [count = count_] {
        // A modal dialog runs a nested event loop in which this timer still fires. One tick closes
        // the topmost dialog, so stacked ones go one by one; modal widgets that are not a QDialog
        // are left alone.
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            dlg->reject();
            ++*count;
        }
    });
    timer_->timer.start(30);
}

RejectDialogs::~RejectDialogs() = default;

} // namespace ziv_test
