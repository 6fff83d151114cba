/*
 * Sets up what the duty tests share: a temporary project with a journal database and both ini
 * files, a clock that tests can move, and child runs of the same binary. The fixture's constructor
 * creates the files and seeds the journals first, then names the project file and connects the
 * data module, because the module takes its settings from them. Test statements go through
 * connections opened on the database path, apart from the module's own connection.
 */
#include "DutyFixture.h"

#include "JournalDbFixture.h"
#include "SettingsFiles.h"

#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/FirebirdEnv.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <cstdlib>

namespace duty_test {

bool isChild() {
    return std::getenv("DUTY_CHILD") != nullptr;
}

TestClock::TestClock() {
    PollIntervalMin = 10;
    TickMs = 20;
    WatchMs = 10;
    IdlePauseMs = 50;
    DriverStartMs = 1;
    LockLifetimeSec = 30;
    LockWaitMs = 200;
    ReleaseWaitSec = 30;
}

// A fixed time of 0 means none is set, and the base clock then runs on with the offset added. With
// setNow(46000.5) and advanceMinutes(720) the result is 46001.0, as 720 / 1440 is half a day.
double TestClock::Now() const {
    const double f = fixed_.load();
    if (f != 0)
        return f + offset_.load();
    return DutyClock::Now() + offset_.load();
}

void TestClock::advanceMinutes(double minutes) {
    offset_.store(offset_.load() + minutes / 1440.0);
}

void TestClock::setNow(double localDateTime) {
    fixed_.store(localDateTime);
    // Drops earlier advances, so the next reading is exactly the time given.
    offset_.store(0);
}

fb::Value text(const std::string &utf8) {
    return platform::toCp1251(utf8);
}

fb::Value stamp(double localDateTime) {
    return fb::timestampOfDateTime(localDateTime);
}

double dateTime(int y, int m, int d, int hh, int mm, int ss) {
    return platform::dateTimeFromQDateTime(QDateTime(QDate(y, m, d), QTime(hh, mm, ss)));
}

// own_ is declared before project and so is built first; the reference can then bind to it. A
// project passed in stays with the caller and must outlive the fixture.
JournalFixture::JournalFixture(const std::string &ascueMain, const std::string &ascueMod,
                               testing_support::TempProject *inProject)
    : own_(inProject ? nullptr : std::make_unique<testing_support::TempProject>()),
      project(inProject ? *inProject : *own_) {
    jdb_test::runtimeFolder();
    dbFile = project.path("Base/Ziveredaze.fdb");
    jdb_test::createJournalDb(dbFile);
    project.writeText("Ziveredaze/Ziveredaze.ini",
                      "[DspDataBase]\r\nDataBase=Base\\Ziveredaze.fdb\r\nUserName=SYSDBA\r\n");
    writeAscue(ascueMain, ascueMod);
    // Ids 1 and 2 are the IDJrnlUSPD and IDJrnlTU that writeAscue puts in the settings, so they
    // must change together.
    exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, ?, 1)", {text("УСПД")});
    exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (2, ?, 2)", {text("Точки учёта")});
    journaldb::setProjectFile(project.projectFile());
    dm = std::make_unique<TDM>();
    dm->ReadDBSettings();
    dm->Connect(false);
}

JournalFixture::~JournalFixture() {
    dm.reset();
}

void JournalFixture::writeAscue(const std::string &ascueMain, const std::string &ascueMod) {
    project.writeText("Ziveredaze/ASCUE.ini", "[Main]\r\nIDJrnlUSPD=1\r\nIDFieldUSPD=1\r\nIDJrnlTU=2\r\nIDFieldTU=3\r\n"
                                              "IDFieldRefUSPD=2\r\nIDFieldWNumber=4\r\n" +
                                                  ascueMain + "\r\n[MOD]\r\n" + ascueMod + "\r\n");
}

void JournalFixture::exec(const std::string &sql, const std::vector<fb::Value> &params) {
    fb::Attachment db;
    db.attach(dbFile, "SYSDBA", {}, "WIN1251");
    db.exec(sql, params);
    db.detach();
}

std::vector<std::string> JournalFixture::rows(const std::string &sql, const std::vector<fb::Value> &params) {
    return jdb_test::rows(dbFile, sql, params);
}

void JournalFixture::addRecord(int id, int journal, const std::string &xml) {
    // The declaration and the body are converted together, so the stored bytes match the encoding
    // they declare.
    exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, XML_ATTRIBUTES) VALUES (?, ?, ?)",
         {int64_t(id), int64_t(journal),
          platform::toCp1251("<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + xml)});
}

void JournalFixture::addUspd(int id, std::optional<int> priority) {
    // A missing priority is stored as NULL, which stays distinct from priority 0.
    exec("INSERT INTO USPDS (ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE) VALUES (?, ?, 0)",
         {int64_t(id), priority ? fb::Value(int64_t(*priority)) : fb::Value(fb::Null{})});
}

ChildResult runChild(const std::string &name, const QStringList &env, int timeoutMs) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("DUTY_CHILD", "1");
    // Splits at the first equals sign only: "A=b=c" sets A to "b=c".
    for (const QString &kv : env)
        e.insert(kv.section('=', 0, 0), kv.section('=', 1));
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QFile::symLinkTarget("/proc/self/exe"), {QString::fromStdString("--gtest_filter=" + name)});
    ChildResult r;
    if (!p.waitForStarted())
        return r;
    if (!p.waitForFinished(timeoutMs)) {
        // A killed child does not exit normally, so it reports -1, with the output it had written
        // until then.
        p.kill();
        p.waitForFinished();
    }
    r.output = p.readAll().toStdString();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

} // namespace duty_test

namespace duty_test {
std::unique_ptr<TDM> connectedDm(const std::string &dbFile) {
    platform::ensureFirebirdEnvironment();
    auto dm = std::make_unique<TDM>();
    dm->SetLocation(journaldb::locateDatabase(dbFile, "/"));
    dm->UserName = "SYSDBA";
    dm->Connect(false);
    return dm;
}
} // namespace duty_test
