// The recording path end to end: Events.so in this process (and in client processes), the events
// server it starts, and the main and reserve databases through the embedded engine.
#include "EventsClient.h"

#include "EventsIpc.h"
#include "JLoggerDBCall.h"
#include "Platform/Firebird/Firebird.h"
#include "Jevstypes.h"
#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/Log.h"
#include "EmbeddedDb.h"
#include "Platform/SafeFile.h"
#include "Screenshot.h"
#include "TempProject.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <random>
#include <sstream>
#include <set>
#include <thread>

namespace {

// Every server these tests start listens in a folder of this run; settings stay apart from the user's.
const bool kEnvironment = [] {
    // Static, so that the folder lasts until the process exits; an ordinary local would remove it
    // as soon as this lambda returned. The lambda runs before main, hence before a test starts a
    // server, and child processes inherit the variables.
    static QTemporaryDir dir;
    ::setenv("VERAN_RUNTIME_DIR", (dir.path() + "/run").toLocal8Bit().constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir.path() + "/config").toLocal8Bit().constData(), 1);
    ::setenv("VERAN_JEVENTS_RECONNECT_MS", "300", 1);
    ::setenv("VERAN_JEVENTS_CLEANER_WAIT_MS", "600000", 1);
    return true;
}();

// Message boxes of the library as the log sees them (no boxes in tests).
struct Boxes {
    int sink;
    // Guards lines: a message may be logged on another thread than the one that calls take.
    std::mutex m;
    std::vector<std::string> lines;
    Boxes() {
        // The sink keeps a pointer to this object, so a Boxes must stay where it was built; the
        // destructor removes the sink before the members go.
        sink = platform::log::addSink([this](platform::log::Level, const std::string &line) {
            const std::string caption = "Библиотека Events.dll - Ошибка!: ";
            // rfind from position 0 is a "starts with" test: other log lines pass by, and the
            // caption is cut off, which leaves "Очистка группы - ..." and the like.
            if (line.rfind(caption, 0) == 0) {
                std::lock_guard<std::mutex> lock(m);
                lines.push_back(line.substr(caption.size()));
            }
        });
    }
    ~Boxes() { platform::log::removeSink(sink); }
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> lock(m);
        // Leaves the list empty, so a test sees just the messages logged since its last take.
        return std::exchange(lines, {});
    }
};

// The sources are UTF-8, while the library takes its texts, and the databases keep them, as CP1251
// bytes.
std::string cp(const std::string &utf8) {
    return platform::toCp1251(utf8);
}

// A project with JEvents.xml naming a main and (optionally) a reserve database, created by the server.
struct EventsProject {
    testing_support::TempProject project;
    std::string mainFile, reserveFile, bufferFile;
    // A limitStorageDays of 0 means no storage limit: LimitStorage is false and StorageDays keeps
    // its default.
    explicit EventsProject(bool reserving, bool autoCreate = true, int limitStorageDays = 0) {
        project.writeStations("LocalStationID=0\r\nMyName=Тест\r\nQuanStations=0");
        // No database file name is written to the configuration below, so these two paths rely on
        // the configuration's defaults and must change with them.
        mainFile = project.path("Base/Events.fdb");
        reserveFile = project.path("Base/Events_R.fdb");
        bufferFile = project.path("JEvents/Buffer/Events.buf");
        evs::TEvsConfig cfg(project.projectFile());
        cfg.LoadEvsConfig();
        evs::TDBEvents *db = cfg.DBs.Add(project.projectFile(), 0);
        db->GUID = QUuid::createUuid();
        db->Name = "БД событий";
        db->AutoCreate = autoCreate;
        db->DBPair.MainDB->UserName = "SYSDBA";
        db->DBPair.ReserveDB->UserName = "SYSDBA";
        db->DBPair.Reserving = reserving;
        // The same relative path as bufferFile above. If the two differ, the tests that look for
        // the reserve file look in the wrong place and a check that it is gone passes for nothing.
        db->DBPair.ReserveFile = "JEvents/Buffer/Events.buf";
        db->DBPair.LimitStorage = limitStorageDays > 0;
        if (limitStorageDays > 0)
            db->DBPair.StorageDays = limitStorageDays;
        cfg.DBs.DefaultDB = db;
        cfg.Categs.LoadDefaults(cfg.Icons);
        std::string error;
        // EXPECT and not ASSERT, because ASSERT returns from the function and a constructor does
        // not allow that. A failed save is reported and the test goes on.
        EXPECT_TRUE(cfg.SaveEvsConfig(&error)) << error;
    }
    std::string file() const { return project.projectFile(); }
};

// A loaded library for one test. A failed load is reported but does not stop the constructor, and
// the pointers may then still be null.
struct Library {
    EventsClient ev;
    Library() {
        std::string error;
        EXPECT_TRUE(ev.load(error)) << error;
    }
    // The mode chooses which messages are shown: 0 none, 1 the important ones, 2 the others too,
    // as the MessageModes cases check.
    int init(const std::string &project, int mode) {
        return ev.Initialize2(nullptr, project.c_str(), ev.path().c_str(), mode, nullptr);
    }
};

std::vector<std::vector<fb::Value>> rows(const std::string &file, const std::string &sql) {
    // Attaches anew for each query, so the answer shows what was committed by then, also by a
    // server in another process.
    fb::Attachment db;
    db.attach(file, "SYSDBA", "");
    auto r = db.query(sql);
    db.commit();
    return r;
}

bool waitFor(const std::function<bool()> &f, int ms) {
    for (int waited = 0; waited < ms; waited += 50) {
        if (f())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return f();
}

// Makes the calls of a normal session with a main and a reserve database, ends the session, and
// then compares both files row by row with what was sent. The files are read after Deinitialize,
// when the session's records have been written.
TEST(EventsLibrary, RecordsEventsIntoMainAndReserveDatabase) {
    EventsProject p(true);
    Library lib;
    Boxes boxes;
    // Mode 2, so that the message texts checked below are shown at all. The texts are also printed
    // when the initialisation fails.
    ASSERT_EQ(lib.init(p.file(), 2), 0) << testing::PrintToString(boxes.take());
    ASSERT_EQ(lib.ev.TestGroup("Test_Group"), -1);
    EXPECT_EQ(boxes.take(), std::vector<std::string>{"Проверка группы - Ошибка при выполнении запроса!"});
    int id = lib.ev.CreateGroup("Test_Group", "pw", cp("Тестовая группа").c_str());
    ASSERT_GT(id, 0);
    // Group names do not depend on case: "test_group" and "TEST_GROUP" both find the group made as
    // "Test_Group", and the database holds it in capitals.
    EXPECT_EQ(lib.ev.TestGroup("test_group"), 0);
    EXPECT_EQ(lib.ev.OpenGroup("TEST_GROUP", nullptr), id);

    const int n = 10;
    std::vector<std::string> guids;
    for (int i = 0; i < n; ++i) {
        TPasspState st{};
        // The first number is the station and the last the passport's id, so event 1 has station 3
        // and id 101, as the row check below expects.
        st.Head = {3, 1, 2, static_cast<uint16_t>(100 + i)};
        st.Time = platform::fileTimeFromUnixMs(1700000000000LL + i * 1000);
        st.Quality = i == 0 ? 10 : 0; // quality 10: no value and no passport time stored
        // The values are halves, which a float holds exactly: event 1 gets 12.5 + 1 = 13.5 and can
        // be compared without a tolerance after its way through the database.
        setAnalogValue(st, 12.5f + i);
        // Handed over as zeros and filled by the library; the GUID that comes back is what links
        // this call to its row.
        TEvsGuid g{};
        // The apostrophes are there on purpose: they come back as double quotes in the stored
        // text.
        std::string text = cp("Превышение 'ВАУ' №" + std::to_string(i));
        ASSERT_EQ(lib.ev.AddEvent2(id, text.c_str(), cp("Оператор").c_str(), 0, 3, &st, &g, 4, nullptr), 0);
        // Braces and capitals are the form in which the ALARM_GUID column holds the text.
        QUuid u(g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                g.Data4[6], g.Data4[7]);
        guids.push_back(u.toString(QUuid::WithBraces).toUpper().toStdString());
    }
    EXPECT_EQ(std::set<std::string>(guids.begin(), guids.end()).size(), guids.size());
    // An alarm with a null GUID pointer is refused before it reaches the server.
    EXPECT_EQ(lib.ev.AddEvent2(id, "x", nullptr, 0, 1, nullptr, nullptr, 1, nullptr), -1);
    TEvsGuid alarm{};
    lib.ev.AddAlarm(&alarm, id, "alarm", "u", nullptr, 5.5f, nullptr, 5, 0);
    // ADDALARM reports through the GUID: the OR is zero just when all three fields are zero, which
    // here means refused.
    EXPECT_NE(alarm.Data1 | alarm.Data2 | alarm.Data3, 0u);
    EXPECT_EQ(lib.ev.AckAlarm(alarm, cp("Дежурный").c_str(), 0), 0);
    // Starts as 1, 2, 3, so that the zeros checked afterwards prove that the library cleared it
    // and did not merely leave it alone.
    TEvsGuid refused{1, 2, 3, {}};
    lib.ev.AddAlarm(&refused, -5, "alarm", "u", nullptr, 1, nullptr, 1, 0);
    EXPECT_EQ(refused.Data1 | refused.Data2 | refused.Data3, 0u);
    EXPECT_EQ(lib.ev.AddEvent(id, "plain", "u", 0), 0);
    double last = 0;
    EXPECT_EQ(lib.ev.GetLastEventEx(id, &last, nullptr), 0);
    double now = platform::dateTimeFromUnixMs(QDateTime::currentMSecsSinceEpoch());
    // The time counts in days, so 10.0 / 86400 allows ten seconds between the library's clock
    // reading and this one.
    EXPECT_NEAR(last, now, 10.0 / 86400);
    // Names the passport of event 5 (100 + 5). Its event came before the plain one, so its time
    // may equal the overall last time but not exceed it.
    TPasspHead filter{3, 1, 2, 105};
    double filtered = 0;
    EXPECT_EQ(lib.ev.GetLastEventEx(id, &filtered, &filter), 0);
    EXPECT_GT(filtered, 0);
    EXPECT_LE(filtered, last);
    // Too small on purpose: eight bytes hold seven CP1251 letters and the closing zero, so the
    // description is cut to "Тестова".
    char descr[8];
    EXPECT_EQ(lib.ev.GetGroupDescription("test_group", descr, sizeof(descr)), 0);
    EXPECT_EQ(std::string(descr), cp("Тестовая группа").substr(0, 7));
    EXPECT_EQ(lib.ev.Deinitialize(nullptr), 0);

    for (const std::string &file : {p.mainFile, p.reserveFile}) {
        SCOPED_TRACE(file);
        auto g = rows(file, "SELECT GROUP_ID, GROUP_NAME, GROUP_DESCRIPTION, GROUP_PASSWORD FROM GROUPS_LIST");
        ASSERT_EQ(g.size(), 1u);
        EXPECT_EQ(fb::asInt(g[0][0]), id);
        EXPECT_EQ(fb::asText(g[0][1]), "TEST_GROUP");
        EXPECT_EQ(platform::fromCp1251(fb::asText(g[0][2])), "Тестовая группа");
        EXPECT_NE(fb::asText(g[0][3]), "pw"); // stored scrambled
        // Ordered by NUMBER, the rows come in the order of the calls, so e[i] belongs to event i.
        // The checks below use the column positions of this list: 3 is the GUID, 5 the value, 9
        // the passport's id, 10 its time.
        auto e = rows(file, "SELECT EVENT_TEXT, USER_NAME, EVENT_TYPE, ALARM_GUID, ALARM_PRIORITY, ALARM_VALUE, "
                            "STATIONID, PASSPTYPE, GROUPID, PASSPID, PASSPTIME, CLIENT_ID FROM LIST_EVENTS "
                            "WHERE EVENT_TYPE = 3 ORDER BY NUMBER");
        // ASSERT, because e[0] and e[1] are indexed below and a short result would be read past
        // its end.
        ASSERT_EQ(e.size(), static_cast<size_t>(n));
        EXPECT_EQ(platform::fromCp1251(fb::asText(e[1][0])), "Превышение \"ВАУ\" №1");
        EXPECT_EQ(platform::fromCp1251(fb::asText(e[1][1])), "Оператор");
        EXPECT_EQ(fb::asText(e[1][3]), guids[1]);
        EXPECT_EQ(fb::asInt(e[1][4]), 4);
        EXPECT_DOUBLE_EQ(fb::asDouble(e[1][5]), 13.5);
        EXPECT_EQ(fb::asInt(e[1][6]), 3);
        EXPECT_EQ(fb::asInt(e[1][9]), 101);
        EXPECT_FALSE(fb::isNull(e[1][10]));
        // Quality 10: no value and no passport time, but the passport itself.
        EXPECT_TRUE(fb::isNull(e[0][5]));
        EXPECT_TRUE(fb::isNull(e[0][10]));
        EXPECT_EQ(fb::asInt(e[0][9]), 100);
        auto ack = rows(file, "SELECT ALARM_ACK, ALARM_ACK_USER FROM LIST_EVENTS WHERE EVENT_TYPE = 1");
        // One row of type 1: the accepted alarm. The alarm with a null GUID pointer and the one
        // for group -5 left nothing behind.
        ASSERT_EQ(ack.size(), 1u);
        EXPECT_EQ(fb::asInt(ack[0][0]), 1);
        EXPECT_EQ(platform::fromCp1251(fb::asText(ack[0][1])), "Дежурный");
        auto plain = rows(file, "SELECT ALARM_GUID, ALARM_PRIORITY FROM LIST_EVENTS WHERE EVENT_TYPE = 0");
        ASSERT_EQ(plain.size(), 1u);
        // An event that is no alarm has NULL in these columns, not a GUID of zeros or a priority
        // of 0.
        EXPECT_TRUE(fb::isNull(plain[0][0]));
        EXPECT_TRUE(fb::isNull(plain[0][1]));
    }
    // With both databases present throughout, no record is left in a reserve file.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(p.bufferFile)));
}

// One message mode with the two kinds of message it is expected to show.
struct ModeCase {
    int mode;
    bool importantShown;
    bool otherShown;
};
class MessageModes : public ::testing::TestWithParam<ModeCase> {};

// Provokes one message of each kind with two failing initialisations: a project without an events
// configuration (other) and a project file that does not exist (important). In mode 1 the first
// must stay silent and the second must be shown.
TEST_P(MessageModes, ShowImportantAndOtherMessagesByMode) {
    const ModeCase &c = GetParam();
    Library lib;
    Boxes boxes;
    testing_support::TempProject bare; // neither JEvents.xml nor Events.ini
    EXPECT_EQ(lib.init(bare.projectFile(), c.mode), -1);
    auto shown = boxes.take();
    EXPECT_EQ(!shown.empty(), c.otherShown);
    if (!shown.empty())
        EXPECT_EQ(shown[0], "Инициализация - В проекте не найден конфигурационный файл для БД событий!");
    EXPECT_EQ(lib.init(bare.path("missing.vpr"), c.mode), -1);
    shown = boxes.take();
    EXPECT_EQ(!shown.empty(), c.importantShown);
    if (!shown.empty())
        EXPECT_EQ(shown[0], "Инициализация - Файл проекта не найден!");
    // Not initialised: -1 and no message at all.
    EXPECT_EQ(lib.ev.ClearGroup(1), -1);
    // Both initialisations failed, so these calls meet a library that is not initialised; they
    // must stay silent even in mode 2.
    EXPECT_EQ(lib.ev.Deinitialize(nullptr), -1);
    EXPECT_TRUE(boxes.take().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, MessageModes,
                         ::testing::Values(ModeCase{0, false, false}, ModeCase{1, true, false},
                                           ModeCase{2, true, true}),
                         [](const auto &info) { return "Mode" + std::to_string(info.param.mode); });

// Goes through calls that are refused or find nothing, and tells apart a -1 with a message from a
// -1 without one.
TEST(EventsLibrary, RefusalsAndTheirTexts) {
    EventsProject p(false);
    Library lib;
    Boxes boxes;
    ASSERT_EQ(lib.init(p.file(), 2), 0);
    // The refused second call leaves the first initialisation in force; the calls further down
    // work with it.
    EXPECT_EQ(lib.init(p.file(), 2), -1);
    EXPECT_EQ(boxes.take(), std::vector<std::string>{"Инициализация - Библиотека уже была инициализирована!"});
    // Three arguments that are refused, each with its own text. The texts are compared as one
    // list, so their order must follow that of the calls.
    EXPECT_EQ(lib.ev.ClearGroup(-1), -1);
    EXPECT_EQ(lib.ev.CreateGroup(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(lib.ev.GetLastEventEx(1, nullptr, nullptr), -1);
    EXPECT_EQ(boxes.take(),
              (std::vector<std::string>{"Очистка группы - Переданный хендл группы меньше нуля!",
                                        "Создание группы - Переданный указатель на имя группы равен нулю!",
                                        "Запрос последнего события - Переданный указатель на время равен нулю!"}));
    int id = lib.ev.CreateGroup("EMPTY", nullptr, nullptr);
    ASSERT_GT(id, 0);
    // A group without events: -1 ("none") without a message.
    platform::FILETIME ft{};
    EXPECT_EQ(lib.ev.GetLastEvent(id, &ft), -1);
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_EQ(
        lib.ev.AddEventToGroup2(id, "at a time", platform::toFileTime(platform::fileTimeFromUnixMs(1700000000000LL))),
        0);
    // The time given above comes back as the same 64-bit number. It is a whole number of seconds,
    // so no fraction can be lost on the way.
    EXPECT_EQ(lib.ev.GetLastEvent(id, &ft), 0);
    EXPECT_EQ(platform::toInt64(ft), platform::fileTimeFromUnixMs(1700000000000LL));
    EXPECT_EQ(lib.ev.SetDescription(id, cp("Пустая").c_str()), 0);
    EXPECT_EQ(lib.ev.ClearGroup(id), 0);
    // Clearing takes the events but keeps the group: the answer is "none" again, without an error,
    // and the description is still in the database at the end.
    EXPECT_EQ(lib.ev.GetLastEvent(id, &ft), -1);
    double t = 0;
    // A group that does not exist is an error with a message, unlike a group that is merely empty.
    EXPECT_EQ(lib.ev.GetLastEventEx(id + 50, &t, nullptr), -1);
    EXPECT_EQ(boxes.take(), std::vector<std::string>{"Запрос последнего события - Ошибка при выполнении запроса!"});
    EXPECT_EQ(lib.ev.Deinitialize(nullptr), 0);
    EXPECT_EQ(platform::fromCp1251(fb::asText(rows(p.mainFile, "SELECT GROUP_DESCRIPTION FROM GROUPS_LIST")[0][0])),
              "Пустая");
}

// Checks a project configured by Configurator/Events.ini instead of JEvents.xml, including the
// list of groups whose events are not to be written.
TEST(EventsLibrary, LegacyEventsIniAndUnwrittenGroups) {
    testing_support::TempProject project;
    project.writeStations("LocalStationID=0\r\nQuanStations=0");
    // The ini file names the same database as Base\Old.fdb, relative to the project and with a
    // backslash. The rows are read through this path at the end, so both spellings must lead to
    // one file.
    std::string db = project.path("Base/Old.fdb");
    project.writeText(
        "Configurator/Events.ini",
        "[EventsDataBase]\r\nServerIsStation=0\r\nServerName=\r\nDBFileName=" + std::string("Base\\Old.fdb") +
            "\r\nUserName=SYSDBA\r\n[JEventsComParams]\r\nReserveFile=Buf\\E.buf\r\n"
            "[UnwrittenGroups]\r\nCount=1\r\nGroup0=2\r\n");
    {
        // The database is made beforehand through the export of JLoggerDB.so, so that the library
        // finds it when it is initialised.
        platform::Module jl;
        ASSERT_TRUE(jl.load(platform::programFolder() + "JLoggerDB.so"));
        auto create =
            jl.function<const char *(*)(const char *, const char *, const char *, uint8_t)>("CREATEDBEVENTSIB");
        ASSERT_STREQ(create(db.c_str(), "SYSDBA", "", 0), "");
    }
    Library lib;
    Boxes boxes;
    ASSERT_EQ(lib.init(project.projectFile(), 2), 0) << testing::PrintToString(boxes.take());
    int a = lib.ev.CreateGroup("A", nullptr, nullptr);
    int b = lib.ev.CreateGroup("B", nullptr, nullptr);
    // The ini file bars group id 2, so the test has a meaning only if the second group made gets
    // exactly this id.
    ASSERT_EQ(b, 2);
    EXPECT_EQ(lib.ev.AddEventToGroup(a, "kept"), 0);
    EXPECT_EQ(lib.ev.AddEventToGroup(b, "not written"), -1);
    EXPECT_EQ(boxes.take(), std::vector<std::string>{"Добавление события - Незаписываемая группа!"});
    EXPECT_EQ(lib.ev.Deinitialize(nullptr), 0);
    auto r = rows(db, "SELECT GROUP_ID, EVENT_TEXT FROM LIST_EVENTS");
    // The event for the barred group must be missing from the database too, not just answered with
    // -1.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(fb::asText(r[0][1]), "kept");
}

// Each client records 25 events into the same group: 25 + 25 = 50 rows and one group row are
// expected in both databases.
TEST(EventsLibrary, TwoClientProcessesShareOneWriter) {
    EventsProject p(true);
    std::vector<std::unique_ptr<QProcess>> clients;
    for (const char *name : {"first", "second"}) {
        auto c = std::make_unique<QProcess>();
        // The clients' error output goes straight to the test's own, while their standard output
        // is kept for the failure text below.
        c->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The same project named in two spellings: one writer all the same.
        std::string file =
            std::string(name) == "first" ? p.file() : p.project.folder() + ".//Configurator/../Project.vpr";
        // Both clients are started before either is waited for, so that they can record at the
        // same time.
        c->start(QString::fromStdString(platform::programFolder() + "EventsTestClient"),
                 {QString::fromStdString(file), "SHARED", "25", name});
        clients.push_back(std::move(c));
    }
    for (auto &c : clients) {
        ASSERT_TRUE(c->waitForFinished(60000));
        EXPECT_EQ(c->exitCode(), 0) << c->readAllStandardOutput().toStdString();
    }
    for (const std::string &file : {p.mainFile, p.reserveFile}) {
        EXPECT_EQ(fb::asInt(rows(file, "SELECT COUNT(*) FROM LIST_EVENTS")[0][0]), 50);
        EXPECT_EQ(fb::asInt(rows(file, "SELECT COUNT(*) FROM GROUPS_LIST")[0][0]), 1);
    }
}

// Kills the server between two calls of a living client and expects the next call to succeed
// through a new server, without a lost or doubled event.
TEST(EventsLibrary, ServerGoneIsNoticedAtOnceAndStartedAgain) {
    EventsProject p(false);
    Library lib;
    Boxes boxes;
    ASSERT_EQ(lib.init(p.file(), 0), 0);
    int id = lib.ev.CreateGroup("G", nullptr, nullptr);
    ASSERT_GT(id, 0);
    // The server's pid is the first line of its socket's lock file.
    QFile lf(evs::jeventsSocketPath(p.file()) + ".lock");
    ASSERT_TRUE(lf.open(QIODevice::ReadOnly));
    const qint64 pid = lf.readLine().trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    // The library started the server as its child: it is reaped here, no zombie stays.
    QFile stat(QString("/proc/%1/stat").arg(pid));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    // The text is cut at the closing bracket because a process name may contain blanks. From "812
    // (name) S 700 ..." this leaves "S 700 ...", where field 0 is the state and field 1 the
    // parent's pid, 700.
    const QList<QByteArray> fields = stat.readAll().split(')').value(1).trimmed().split(' ');
    EXPECT_EQ(fields.value(1).toLongLong(), QCoreApplication::applicationPid()) << "the server's parent";
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    // Waits up to about two seconds (100 times 20 ms). A killed process that nobody has waited for
    // keeps its /proc entry as a zombie, so its disappearance shows that it was reaped.
    for (int i = 0; i < 100 && QFile::exists(QString("/proc/%1").arg(pid)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(QFile::exists(QString("/proc/%1").arg(pid))) << "the killed server is reaped";
    auto t0 = std::chrono::steady_clock::now();
    int first = lib.ev.AddEventToGroup(id, "after the server went away");
    int second = lib.ev.AddEventToGroup(id, "to a new server");
    auto took = std::chrono::steady_clock::now() - t0;
    // Covers both calls together, the start of the new server included. The cast drops fractions,
    // so 19.9 seconds still pass.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(took).count(), 20);
    // The call made while the server was gone waited for the new one instead of failing.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(lib.ev.Deinitialize(nullptr), 0);
    // Exactly one row each: the record that was sent around the reconnection must be neither lost
    // nor stored twice.
    for (const char *text : {"after the server went away", "to a new server"})
        EXPECT_EQ(fb::asInt(rows(p.mainFile, std::string("SELECT COUNT(*) FROM LIST_EVENTS WHERE EVENT_TEXT = '") +
                                                 text + "'")[0][0]),
                  1)
            << text;
}

// A server that is there but does not answer (stopped with SIGSTOP): every call fails within
// the server's start time plus a batch's reply time, as when the server is gone, with one log
// line; once it runs on, calls are answered again.
TEST(EventsLibrary, AServerThatDoesNotAnswerFailsTheCallsInBoundedTime) {
    EventsProject p(false);
    Library lib;
    ASSERT_EQ(lib.init(p.file(), 0), 0);
    const int id = lib.ev.CreateGroup("G", nullptr, nullptr);
    ASSERT_GT(id, 0);
    ASSERT_EQ(lib.ev.AddEventToGroup(id, "before"), 0);
    QFile lf(evs::jeventsSocketPath(p.file()) + ".lock");
    ASSERT_TRUE(lf.open(QIODevice::ReadOnly));
    // Read while the server still answers; the signals below all go to this pid.
    const pid_t pid = static_cast<pid_t>(lf.readLine().trimmed().toLongLong());
    ASSERT_GT(pid, 0);
    std::mutex m;
    int silentLines = 0;
    // The sink refers to m and silentLines of this test, so it is removed before they go out of
    // scope.
    const int sink = platform::log::addSink([&](platform::log::Level, const std::string &line) {
        std::lock_guard<std::mutex> lock(m);
        silentLines += line.find("Сервер событий не ответил") != std::string::npos;
    });
    // The bound: 300 ms to start plus 400 ms for a batch.
    ::setenv("VERAN_JEVENTS_START_TIMEOUT_MS", "300", 1);
    ::setenv("VERAN_JEVENTS_REPLY_MS", "400", 1);
    // A stopped process keeps its sockets open, so the connection does not drop and nothing but a
    // deadline can end a call. The short times are set after the initialisation, so the real start
    // of the server had its normal time.
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    const TEvsGuid acked{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // Holds records that change data as well as queries, since the worker waits for them in
    // different ways. The clear names group id + 100, so that it cannot remove the events of the
    // group under test if the server carries it out later.
    const struct {
        const char *name;
        std::function<int()> call;
    } calls[] = {
        {"ADDEVENT", [&] { return lib.ev.AddEvent(id, "while stopped", "tester", 0); }},
        {"ADDEVENT2 of an alarm",
         [&] {
             TEvsGuid g{};
             return lib.ev.AddEvent2(id, "alarm while stopped", "tester", 0, 1, nullptr, &g, 2, nullptr);
         }},
        {"ACKALARM", [&] { return lib.ev.AckAlarm(acked, "tester", 0); }},
        {"CLEAREVENTSGROUP", [&] { return lib.ev.ClearGroup(id + 100); }},
        {"TESTEVENTSGROUP", [&] { return lib.ev.TestGroup("G"); }},
        {"GETLASTEVENTEX",
         [&] {
             double t = 0;
             return lib.ev.GetLastEventEx(id, &t, nullptr);
         }},
    };
    for (const auto &c : calls) {
        SCOPED_TRACE(c.name);
        // Runs the call on a thread of its own, so that a call that hangs can be noticed. Twenty
        // seconds are far above the 700 ms bound, which leaves room for a slow machine.
        auto answer = std::async(std::launch::async, c.call);
        const bool returned = answer.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        EXPECT_TRUE(returned) << "the call waits for the stopped server";
        // A future from std::async waits for its thread when it is destroyed, so a hanging call
        // must be let go first. The server is stopped again afterwards for the remaining calls.
        if (!returned) {
            ::kill(pid, SIGCONT); // lets the call end
            answer.wait();
            ::kill(pid, SIGSTOP);
            continue;
        }
        EXPECT_EQ(answer.get(), -1);
    }
    {
        std::lock_guard<std::mutex> lock(m);
        // Six calls failed, but the line appears once: it is not repeated until the server has
        // answered again.
        EXPECT_EQ(silentLines, 1);
    }
    ::kill(pid, SIGCONT);
    ::unsetenv("VERAN_JEVENTS_START_TIMEOUT_MS");
    ::unsetenv("VERAN_JEVENTS_REPLY_MS");
    EXPECT_EQ(lib.ev.AddEventToGroup(id, "after"), 0);
    EXPECT_EQ(lib.ev.Deinitialize(nullptr), 0);
    // Comes after Deinitialize, so lines logged while the session ends still find their sink.
    platform::log::removeSink(sink);
    // Counts just the last event; what became of the records whose calls returned -1 is left open
    // here.
    EXPECT_EQ(fb::asInt(rows(p.mainFile, "SELECT COUNT(*) FROM LIST_EVENTS WHERE EVENT_TEXT = 'after'")[0][0]), 1);
}

TEST(EventsLibrary, GroupSelectionDialogShowsConfiguredAndDatabaseGroups) {
    EventsProject p(false);
    Library lib;
    ASSERT_EQ(lib.init(p.file(), 2), 0);
    ASSERT_GT(lib.ev.CreateGroup("NEWGRP", nullptr, cp("Группа из БД").c_str()), 0);
    std::string shot;
    QStringList tops;
    bool okEnabledAtStart = false;
    QTimer driver;
    // SelectGroup does not return while its dialog is open, so the dialog is operated from a timer
    // that fires inside the dialog's own event loop.
    driver.setInterval(50);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // Null until the dialog is up; the timer then simply tries again 50 ms later.
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg || dlg->objectName() != "frmSelGrpDlg")
            return;
        // Stopped first, so that the steps below run once even if one of them handles events.
        driver.stop();
        auto *tree = dlg->findChild<QTreeWidget *>("ElTrGrps");
        auto *ok = dlg->findChild<QPushButton *>("BtnOk");
        okEnabledAtStart = ok->isEnabled();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            tops << tree->topLevelItem(i)->text(0);
        // Choose the database's group under "Новые группы событий".
        QTreeWidgetItem *last = tree->topLevelItem(tree->topLevelItemCount() - 1);
        // The groups known only to the database stand under the last top item; NEWGRP is the only
        // one made here, so it is its first child.
        tree->setCurrentItem(last->child(0));
        // Taken before the click, which closes the dialog and lets SelectGroup return.
        shot = testing_support::grabToPng(dlg, "Events_SelectEventsGroup");
        ok->click();
    });
    driver.start();
    // The name goes in and comes out through the same pointer: ALARMS is the group selected at the
    // start, NEWGRP the one chosen. Both have six letters, so the answer also fits into this
    // buffer.
    std::string pre = "ALARMS";
    char *name = pre.data();
    ASSERT_EQ(lib.ev.SelectGroup(&name), 0);
    EXPECT_TRUE(okEnabledAtStart); // the preselected group is selected
    // The configured categories come first, and the heading for the database's other groups last;
    // the choice made by the timer depends on this order.
    EXPECT_EQ(tops, (QStringList{"Сервер", "Технология", "История", "Служебные", "Новые группы событий"}));
    EXPECT_STREQ(name, "NEWGRP");
    EXPECT_FALSE(shot.empty());
    char descr[64];
    EXPECT_EQ(lib.ev.GetGroupDescription("newgrp", descr, sizeof(descr)), 0);
    EXPECT_EQ(platform::fromCp1251(descr), "Группа из БД");
    EXPECT_EQ(lib.ev.GetGroupDescription("NO_SUCH", descr, sizeof(descr)), -1);
    EXPECT_EQ(lib.ev.Deinitialize(nullptr), 0);
}

// The client records five events and leaves without Deinitialize ("nodeinit"), so the server
// learns of its end from the connection alone.
TEST(EventsLibrary, ClientGoneWithoutDeinitIsDetached) {
    EventsProject p(false);
    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QString::fromStdString(platform::programFolder() + "EventsTestClient"),
                 {QString::fromStdString(p.file()), "G", "5", "gone", "nodeinit"});
    ASSERT_TRUE(client.waitForFinished(60000));
    EXPECT_EQ(client.exitCode(), 0);
    // The server counts the dropped connection as DeInit: it writes the events and ends.
    QLockFile lock(QString::fromLocal8Bit(std::getenv("VERAN_RUNTIME_DIR")) + "/" +
                   QFileInfo(evs::jeventsSocketPath(p.file())).fileName() + ".lock");
    // With 0 a lock is not taken for stale because of its age, so a server that needs long to
    // finish keeps it.
    lock.setStaleLockTime(0);
    // The server holds this lock while it runs. Getting it within 30 seconds means that the server
    // has ended, and just then is the database read.
    ASSERT_TRUE(lock.tryLock(30000));
    lock.unlock();
    EXPECT_EQ(fb::asInt(rows(p.mainFile, "SELECT COUNT(*) FROM LIST_EVENTS")[0][0]), 5);
}

// Two programs that start at once start a server each; the one that finds the other answering
// ends. Its look (a connection that asks for nothing) does not end the server that answered:
// the clients about to reach it are served by it.
TEST(EventsLibrary, AConnectionThatAsksNothingDoesNotEndTheServer) {
    EventsProject p(false);
    const QString socketPath = evs::jeventsSocketPath(p.file());
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    // Started by the test and not by the library, so that its log can be read here and show which
    // server the client reached.
    server.start(QString::fromStdString(platform::programFolder() + "JEventsCom"),
                 {"/Automation", "--socket", socketPath});
    QByteArray log;
    // Counts the text in all output so far, not just in the new part, so a line printed before the
    // call counts too. Gives up after about 30 seconds (600 times 50 ms) or when the server has
    // ended; the last read fetches what it printed until then.
    auto waitLog = [&](const QByteArray &text, int count) {
        for (int i = 0; i < 600 && log.count(text) < count && server.state() != QProcess::NotRunning; ++i) {
            server.waitForReadyRead(50);
            log += server.readAll();
        }
        log += server.readAll();
        return log.count(text) >= count;
    };
    ASSERT_TRUE(waitLog("Сервер событий слушает", 1)) << log.toStdString();
    {
        QLocalSocket look;
        look.connectToServer(socketPath);
        ASSERT_TRUE(look.waitForConnected(5000));
        // The connection is cut only after the server has noticed it; otherwise it might never see
        // a client come and go.
        ASSERT_TRUE(waitLog("Клиент подключился", 1)) << log.toStdString();
        look.abort();
    }
    // The server has seen the look end before the client comes.
    ASSERT_TRUE(waitLog("Клиент отключился", 1)) << log.toStdString();
    Library lib;
    // No start of a server is expected here: the library has to find the one that is already
    // listening.
    ASSERT_EQ(lib.init(p.file(), 0), 0);
    const int id = lib.ev.CreateGroup("G", nullptr, nullptr);
    ASSERT_GT(id, 0);
    EXPECT_EQ(lib.ev.AddEventToGroup(id, "through the server that answered"), 0);
    EXPECT_TRUE(waitLog("подключён к проекту", 1)) << "the client reached the server that answered\n"
                                                   << log.toStdString();
    EXPECT_EQ(lib.ev.Deinitialize(nullptr), 0);
    // With its last client it ends.
    EXPECT_TRUE(server.waitForFinished(30000));
    // The server must have ended by itself and not have crashed, which would also satisfy the wait
    // above.
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(fb::asInt(rows(p.mainFile, "SELECT COUNT(*) FROM LIST_EVENTS")[0][0]), 1);
}

// The kill test: client processes record while the events server is killed (SIGKILL) at a random
// moment, then again in the middle of a reserve-file replay. Afterwards every event a client was
// told is recorded is in the main database exactly once, and every call was answered as recorded.
class KillTest {
  public:
    // Without a reserve database: while the main one is away, the reserve file is the only place
    // left for the events.
    EventsProject p{false};
    testing_support::TempFolder acks;
    // Seeded anew for each run, so the kills fall at other moments every time.
    std::mt19937 random{std::random_device{}()};

    struct Client {
        std::unique_ptr<QProcess> process;
        // The prefix starts every event text of this client and tells its rows from the others';
        // acks is the file in which the client notes the numbers of events it was told are
        // recorded.
        std::string prefix, acks;
        int count = 0;
        QByteArray output;
    };
    // In the order of start, which the test relies on: 0 and 1 are A and B, 2 and 3 are C and D.
    std::vector<Client> clients;

    // A client stays connected after its events until the kill that follows its start: the
    // server (which ends with its last client) is there to be killed however slow the machine.
    void start(const std::string &prefix, int count) {
        Client c;
        c.prefix = prefix;
        c.count = count;
        c.acks = acks.file(prefix + ".acks");
        c.process = std::make_unique<QProcess>();
        c.process->setProcessChannelMode(QProcess::MergedChannels);
        c.process->start(QString::fromStdString(platform::programFolder() + "EventsTestClient"),
                         {QString::fromStdString(p.file()), "KILLTEST", QString::number(count),
                          QString::fromStdString(prefix), QString::fromStdString("acks=" + c.acks), "threads=8",
                          QString::fromStdString("hold=" + holdFile())});
        clients.push_back(std::move(c));
    }
    // The name follows the number of kills so far: A and B wait for hold0, C and D for hold1. A
    // file left from the first kill thus cannot release the later clients early.
    std::string holdFile() const { return acks.file("hold" + std::to_string(kills)); }
    int kills = 0;
    // Reads what the clients from the given one on (and the server that inherited the output of
    // one of them) printed.
    bool printed(const QByteArray &text, size_t from = 0) {
        // Goes through all clients without stopping at a match, so every pipe is emptied on each
        // call. The search covers the output collected so far, so a text once seen stays found.
        bool found = false;
        for (size_t i = from; i < clients.size(); ++i) {
            Client &c = clients[i];
            c.process->waitForReadyRead(1);
            c.output += c.process->readAll();
            found = found || c.output.contains(text);
        }
        return found;
    }
    qint64 serverPid() {
        QFile lf(evs::jeventsSocketPath(p.file()) + ".lock");
        if (!lf.open(QIODevice::ReadOnly))
            return 0;
        const qint64 pid = lf.readLine().trimmed().toLongLong();
        // Signal 0 is not delivered; it just checks that the process exists. A lock file left by a
        // dead server therefore gives 0, like a missing one.
        return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0 ? pid : 0;
    }
    void killServer() {
        qint64 pid = 0;
        // Tries for about five seconds (500 times 10 ms), since a server may just be starting.
        for (int i = 0; i < 500 && !(pid = serverPid()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
        // The clients started before go on (through a new server) and end.
        std::ofstream(holdFile()).put('\n');
        // Raised after the hold file is written, because the file's name contains the old number.
        ++kills;
    }
    void finish() {
        // Every client's output is read meanwhile: a server that inherited one of them logs each
        // line it replays, and a full pipe would hold it up.
        QElapsedTimer waited;
        waited.start();
        auto running = [&] {
            return std::any_of(clients.begin(), clients.end(),
                               [](const Client &c) { return c.process->state() != QProcess::NotRunning; });
        };
        // The 60 seconds are for all clients together; one that still runs then is reported below
        // by its prefix.
        while (running() && waited.elapsed() < 60000) {
            for (Client &c : clients) {
                c.process->waitForFinished(20);
                c.output += c.process->readAll();
            }
        }
        for (Client &c : clients) {
            EXPECT_EQ(c.process->state(), QProcess::NotRunning) << c.prefix;
            c.output += c.process->readAll();
        }
    }
    long long stored(const std::string &prefix) {
        // The blank after the prefix belongs to the search: "A " finds "A событие 17" but not the
        // texts of a prefix that merely begins with A.
        return fb::asInt(rows(p.mainFile, "SELECT COUNT(*) FROM LIST_EVENTS WHERE EVENT_TEXT STARTING WITH '" + prefix +
                                              " '")[0][0]);
    }
    void waitServerEnded() {
        QLockFile lock(evs::jeventsSocketPath(p.file()) + ".lock");
        lock.setStaleLockTime(0);
        bool ended = false;
        for (int i = 0; i < 600 && !ended; ++i) {
            // Succeeds when the server has let go of the lock. The next clients are started after
            // that, so they do not meet a server that is about to end.
            ended = lock.tryLock(50);
            printed({}); // keeps the pipes drained
        }
        ASSERT_TRUE(ended);
        lock.unlock();
    }
    int randomMs(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
};

// Two rounds: the first kill falls while A and B record, the second while the reserve file of C
// and D is replayed. Then the numbers the clients noted are compared with the main database, which
// must hold each of them once.
TEST(EventsDurability, KilledServerLosesNothingAcknowledgedAndDoublesNothing) {
    const int n = 2000;
    KillTest t;
    // Made beforehand: the kills are to fall while events are recorded.
    std::string error;
    ASSERT_TRUE(evs::createEventsDatabase(t.p.mainFile, "SYSDBA", "", false, error));
    ASSERT_EQ(error, "");
    ::setenv("VERAN_JEVENTS_REPLAY_PAUSE_MS", "150", 1);
    // Two clients; the server is killed at a random moment while they record: once a random
    // share of their events is in the database, whatever the speed of the machine.
    t.start("A", n);
    t.start("B", n);
    // Between 50 and 2000 of the 4000 events, so the kill is due in the first half of the
    // recording.
    const long long share = t.randomMs(50, n);
    QElapsedTimer recording;
    recording.start();
    // Progress is read from the database and not from a clock, which keeps the kill inside the
    // recording on fast and slow machines alike. The 60 seconds end the loop if nothing is
    // recorded.
    while (t.stored("A") + t.stored("B") < share && recording.elapsed() < 60000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    t.killServer();
    t.finish();
    t.waitServerEnded();

    // Two more; the main database goes away for a while, so that events go to the reserve
    // file, and the server is killed while it replays them into the database that came back.
    // They record more, so that they still record when it is back.
    const int more = 5 * n;
    t.start("C", more);
    t.start("D", more);
    QElapsedTimer timer;
    timer.start();
    // The file may go away only when both clients have a row in it; then both are attached and
    // their group exists.
    while ((t.stored("C") == 0 || t.stored("D") == 0) && timer.elapsed() < 20000) // both record
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Renamed, not deleted: the rows stored so far come back with the file and still count at the
    // end.
    ASSERT_TRUE(QFile::rename(QString::fromStdString(t.p.mainFile), QString::fromStdString(t.p.mainFile + ".away")));
    timer.restart();
    // The server noticed, and events went to the reserve file for a while.
    while (!t.printed("Потеряно подключение к БД событий", 2) && timer.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    timer.restart();
    // A missing file has size 0, so this also waits for the reserve file to appear. A new
    // QFileInfo is made each time because it remembers the size it has read. The aim is a file
    // large enough that its replay is still running when the kill comes.
    while (QFileInfo(QString::fromStdString(t.p.bufferFile)).size() < 200000 && timer.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(QFile::rename(QString::fromStdString(t.p.mainFile + ".away"), QString::fromStdString(t.p.mainFile)));
    timer.restart();
    while (!t.printed("Резервный файл: воспроизведение", 2) && timer.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Without a replay the second kill would test the same as the first, so the test stops here
    // instead of passing for nothing.
    ASSERT_TRUE(t.printed("Резервный файл: воспроизведение", 2))
        << "the replay began\n" << t.clients[2].output.toStdString() << t.clients[3].output.toStdString();
    // The random wait moves the kill to different points of the replay.
    std::this_thread::sleep_for(std::chrono::milliseconds(t.randomMs(20, 250)));
    t.killServer();
    t.finish();
    t.waitServerEnded();
    ::unsetenv("VERAN_JEVENTS_REPLAY_PAUSE_MS");

    // What the clients were told, against the main database read through isql-fb.
    std::set<std::string> acknowledged;
    for (const KillTest::Client &c : t.clients) {
        // The count is followed by a blank in the search, so "ok 2000 " does not match a longer
        // number such as 20000.
        EXPECT_TRUE(c.output.contains("ok " + QByteArray::number(c.count) + " "))
            << c.prefix << ": " << c.output.toStdString();
        std::ifstream in(c.acks);
        // Each line of the file is an event's number; with the prefix it becomes the full text,
        // for example "A событие 17", in the bytes of the column.
        for (std::string line; std::getline(in, line);)
            acknowledged.insert(cp(c.prefix + " событие " + line)); // the column's bytes
    }
    // 2 * 2000 + 2 * 10000 = 24000. As this is a set, a number noted twice would not make up for
    // one that is missing.
    EXPECT_EQ(acknowledged.size(), 2u * n + 2u * more);
    const std::string group = "WHERE GROUP_ID = (SELECT GROUP_ID FROM GROUPS_LIST WHERE GROUP_NAME = 'KILLTEST')";
    // Gives both numbers in one line, such as "24000 24000". The total exceeds the distinct count
    // as soon as one text is stored twice, because every text is sent once by its client.
    const std::string counts = testing_support::runIsql(
        t.p.mainFile, "SET HEADING OFF;\nSELECT COUNT(*) || ' ' || COUNT(DISTINCT EVENT_TEXT) FROM LIST_EVENTS " +
                          group + ";\n");
    std::istringstream cs(counts);
    long long total = -1, distinct = -1;
    cs >> total >> distinct;
    EXPECT_EQ(total, distinct) << "no event twice: " << counts;
    if (total != distinct) {
        // What the servers logged of the events stored twice (each replayed line is logged).
        const std::string doubled = testing_support::runIsql(
            t.p.mainFile, "SET HEADING OFF;\nSELECT EVENT_TEXT FROM LIST_EVENTS " + group +
                              " GROUP BY EVENT_TEXT HAVING COUNT(*) > 1;\n");
        std::istringstream ds(doubled);
        for (std::string line; std::getline(ds, line);) {
            while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
                line.pop_back();
            if (line.empty())
                continue;
            // Back to UTF-8, the form in which the clients and servers print the text.
            const std::string text = platform::fromCp1251(line);
            ADD_FAILURE() << "stored twice: " << text;
            for (const KillTest::Client &c : t.clients)
                for (const QByteArray &l : c.output.split('\n'))
                    if (l.contains(QByteArray::fromStdString(text)))
                        ADD_FAILURE() << c.prefix << " output: " << l.toStdString();
        }
    }
    const std::string texts =
        testing_support::runIsql(t.p.mainFile, "SET HEADING OFF;\nSELECT EVENT_TEXT FROM LIST_EVENTS " + group + ";\n");
    std::set<std::string> stored;
    std::istringstream ts(texts);
    for (std::string line; std::getline(ts, line);) {
        // isql fills a column up with blanks; a text that kept them would not equal the one the
        // client noted.
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
            line.pop_back();
        if (!line.empty())
            stored.insert(line);
    }
    // Compares the texts read one by one with the database's own count. It also fails if the count
    // could not be read and distinct is still -1.
    EXPECT_EQ(static_cast<long long>(stored.size()), distinct);
    size_t missing = 0;
    std::vector<std::string> someMissing;
    for (const std::string &a : acknowledged) {
        // The counter rises just for texts that are absent, and the first five are kept: with
        // seven missing, missing is 7 and someMissing holds 5.
        if (stored.count(a) == 0 && ++missing <= 5)
            someMissing.push_back(platform::fromCp1251(a));
    }
    EXPECT_EQ(missing, 0u) << "every acknowledged event is in the main database";
    if (missing > 0) {
        // What the servers logged of them, and of their reserve file and databases.
        const QByteArrayList marks = {"воспроизведение", "прерванная", "схема", "Потеряно", "Восстановлено",
                                      "записано строк", "квитанций", "потеряно", "не записано", "Карантин",
                                      "отвергнуто", "не прочитано", "слушает", "ok "};
        for (const KillTest::Client &c : t.clients)
            for (const QByteArray &l : c.output.split('\n')) {
                // The marks pick the lines about replay, connections and receipts from logs far
                // too long to print whole.
                bool shown = std::any_of(marks.begin(), marks.end(), [&](const QByteArray &m) { return l.contains(m); });
                // Compared at the end of the line, so that "A событие 1" does not also bring up
                // the lines of "A событие 17".
                for (const std::string &m : someMissing)
                    shown = shown || l.endsWith(QByteArray::fromStdString("EventText=" + m));
                if (shown)
                    ADD_FAILURE() << c.prefix << " output: " << l.toStdString();
            }
        for (const std::string &m : someMissing)
            ADD_FAILURE() << "missing: " << m;
        // Texts stored that no client was told of (a text stored otherwise than sent would show here).
        size_t unknown = 0;
        // Works like the count of missing texts: every unknown text is counted and the first five
        // are printed.
        for (const std::string &st : stored)
            if (acknowledged.count(st) == 0 && ++unknown <= 5)
                ADD_FAILURE() << "stored, not acknowledged: " << platform::fromCp1251(st);
        ADD_FAILURE() << unknown << " stored texts were not acknowledged";
        ADD_FAILURE() << "receipts:\n"
                      << testing_support::runIsql(t.p.mainFile, "SELECT CLIENT_KEY, LAST_NUMBER, RECEIPT_TIME FROM "
                                                                "CLIENT_RECEIPTS;\n");
    }
    // Checked after the last server has ended, so nothing can still be emptying the file; if it is
    // there, records were left unreplayed.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(t.p.bufferFile))) << "the reserve file was emptied";
}

} // namespace

