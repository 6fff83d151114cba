// The alarm client against the real alarm module (under the module test host) and against
// stations played by the test, each test on loopback addresses of its own.
#include "AlarmClientTestKit.h"
#include "Platform/ChildProcess.h"
#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"
#include "TestHost.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace alarmclienttest;
using testing_support::AlarmLoopbackNet;

namespace {

// Enables VAU and VPU and disables NPU and NAU. The tests rely on a value of 50 being quiet and 95
// raising an alarm.
const char *kOnlyUpper = "<VAU><Enbl>True</Enbl></VAU><VPU><Enbl>True</Enbl></VPU>"
                         "<NPU><Enbl>False</Enbl></NPU><NAU><Enbl>False</Enbl></NAU>";

// Writes one Alarm element per passport, all sharing the configuration above: {1, 2} gives two
// elements that differ only in PsId.
std::string alarmsXml(const std::vector<int> &passports) {
    std::string x = "<Alarms Name=\"Тест\"><OwnCfg>True</OwnCfg><Cfg>" + std::string(kOnlyUpper) + "</Cfg><Alarms>";
    for (int id : passports)
        x += "<Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>" + std::to_string(id) + "</PsId></Alarm>";
    return x + "</Alarms></Alarms>";
}

// The alarm module serving station 0 on 127.0.N.1 at the test's port.
struct ModuleStation {
    AlarmLoopbackNet net;
    alarmtest::Host host;
    std::string projectCp1251;

    // The project, station list and service settings must be on disk before the module loads and
    // initializes, and both analogs start at the quiet 50 so that a test raises its alarms itself.
    // The && chain stops at the first step that fails.
    bool start(int extraStations = 0) {
        host.makeProject(alarmsXml({1, 2}));
        writeStations(host.project, net, extraStations);
        host.project.writeText("Alarms/AlarmService.ini", "[Service]\r\nBindAddress=" + net.address(1) +
                                                              "\r\nPort=" + std::to_string(net.port()) + "\r\nAllowedPeers=*\r\n");
        // Kept as a member so that the c_str() the tests pass to Initialize points into a string
        // that outlives the call.
        projectCp1251 = platform::toCp1251(host.projectFile);
        host.setAnalog(1, 50);
        host.setAnalog(2, 50);
        return host.load() && host.initialize() == 0 && host.start() == 0 && host.waitReady();
    }
};

// A failed ASSERT returns from the test at once, so the cleanup sits in a destructor. The client's
// state is global: a replaced clock, a port or a running station thread would otherwise carry over
// into the next test.
struct ClientGuard {
    ~ClientGuard() {
        alarmclient::SetClock(nullptr);
        alarmclient::SetPort(0);
        alarmclient::Deinitialize();
    }
};

// Looks for part anywhere in a line, so prefixes added by the logger do not matter. Takes no lock;
// a caller whose list is filled by other threads has to hold its own.
bool anyLine(const std::vector<std::string> &lines, const std::string &part) {
    for (const auto &l : lines)
        if (l.find(part) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(AlarmClient, ResultCodesOfTheCalls) {
    ClientGuard guard;
    AlarmLoopbackNet net;
    testing_support::TempProject empty;
    // A project with no stations is refused with -2 and leaves the client uninitialized, which is
    // why the three calls after it give -1.
    empty.writeStations("LocalStationID=0\r\nIgnoreLocalSettings=1\r\nQuanStations=0");
    Recorder r;
    const TAckRec ack{1, "user", ""};
    EXPECT_EQ(alarmclient::Initialize(nullptr), -1);
    EXPECT_EQ(alarmclient::Initialize(platform::toCp1251(empty.projectFile()).c_str()), -2);
    EXPECT_EQ(r.subscribe(0), -1);
    EXPECT_EQ(alarmclient::AckAlarm(0, &ack), -1);
    EXPECT_EQ(alarmclient::Unsubscribe(0, 1), -1);

    testing_support::TempProject project;
    writeStations(project, net, 1);
    ASSERT_EQ(alarmclient::Initialize(platform::toCp1251(project.projectFile()).c_str()), 0);
    EXPECT_EQ(alarmclient::Subscribe(0, nullptr, &Recorder::Alarm, 0), -2);
    EXPECT_EQ(alarmclient::Subscribe(0, &Recorder::State, nullptr, 0), -2);
    EXPECT_EQ(r.subscribe(9), -3);
    // 0x109 is cut to 0x09, station 9, which is unknown like the one before. Further down 0x100 is
    // cut to 0 and succeeds, since station 0 exists.
    EXPECT_EQ(r.subscribe(0x109), -3) << "only the low byte counts";
    EXPECT_EQ(alarmclient::ThreadCount(), 0) << "a refused station starts no thread";
    EXPECT_EQ(alarmclient::AckAlarm(1, &ack), -2) << "no thread for the station";

    // Nobody listens on the stations' addresses: subscribed, never connected.
    const int32_t first = r.subscribe(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(alarmclient::AckAlarm(1, nullptr), -2);
    EXPECT_EQ(alarmclient::AckAlarm(1, &ack), -1) << "not connected";
    // The largest int32_t is handed out once and the count then goes back to 1 instead of turning
    // negative. Station 1 already has a subscription with id 1, so it now holds two with the same
    // id.
    alarmclient::SetNextId(2147483647);
    EXPECT_EQ(r.subscribe(0x100), 2147483647);
    EXPECT_EQ(r.subscribe(1), 1) << "after 2147483647 comes 1";
    // Three subscriptions but two threads: the thread belongs to the station, not to the
    // subscriber.
    EXPECT_EQ(alarmclient::ThreadCount(), 2);
    // An unknown id on a station that has a thread gives -2; a station without a thread gives -1,
    // as for station 5 in the next line.
    EXPECT_EQ(alarmclient::Unsubscribe(1, 77), -2);
    EXPECT_EQ(alarmclient::Unsubscribe(5, 1), -1);
    EXPECT_EQ(alarmclient::Unsubscribe(1, 1), 0);
    EXPECT_EQ(alarmclient::Unsubscribe(1, 1), 0) << "the second subscription with the same id";
    EXPECT_EQ(alarmclient::ThreadCount(), 1) << "the last subscriber ends its station's thread";
    // The same call gave 0 twice; now the station's thread is gone, so the code is -1 and not the
    // -2 of an unknown id.
    EXPECT_EQ(alarmclient::Unsubscribe(1, 1), -1);
    EXPECT_TRUE(r.states.empty());
    // Station 0 still has its subscriber here, so this also checks that Deinitialize ends a thread
    // nobody unsubscribed from.
    EXPECT_EQ(alarmclient::Deinitialize(), 0);
    EXPECT_EQ(alarmclient::ThreadCount(), 0);
    EXPECT_EQ(r.subscribe(0), -1);
}

TEST(AlarmClient, TwoSubscribersShareOneConnectionAndBothReceiveTheResend) {
    ClientGuard guard;
    ModuleStation m;
    ASSERT_TRUE(m.start());
    // Raised before the client connects, so the first subscriber can only learn of it from what
    // the module sends to a new connection.
    ASSERT_EQ(m.host.feedAnalog(1, 95), 0);
    ASSERT_EQ(alarmclient::Initialize(m.projectCp1251.c_str()), 0);
    Recorder a, b;
    ASSERT_GE(a.subscribe(0), 1);
    ASSERT_TRUE(serveUntil([&] { return a.lastState() == 1 && !a.alarms.empty(); }));
    const int32_t alarmId = a.alarms.front().id;
    EXPECT_EQ(a.alarms.front().state, 1);
    EXPECT_EQ(a.alarms.front().head.PasspID, 1);
    EXPECT_FALSE(a.alarms.front().message.empty());

    const int32_t second = b.subscribe(0);
    ASSERT_GE(second, 1);
    // Exactly one call is expected before the main thread is served again: the connection was made
    // earlier, so no later event would tell b about it.
    ASSERT_EQ(b.states.size(), 1u) << "connected: OnState at once, on the caller's thread";
    EXPECT_EQ(b.states[0], std::make_pair(uint8_t(0), uint8_t(1)));
    // The second subscription makes the client ask the station for all its alarms. The answer
    // comes over the shared connection and goes to both recorders, so a must hold at least two
    // records by then.
    ASSERT_TRUE(serveUntil([&] { return b.hasAlarm(alarmId, 1) && a.alarms.size() >= 2; }));
    EXPECT_EQ(a.alarms.back().id, alarmId) << "the first subscriber receives the resend too";
    EXPECT_EQ(alarmclient::ThreadCount(), 1);
    EXPECT_EQ(alarmclient::ConnectionCount(0), 1);
    EXPECT_FALSE(a.offMainThread || b.offMainThread);

    EXPECT_EQ(alarmclient::Unsubscribe(0, second), 0);
    EXPECT_EQ(alarmclient::ThreadCount(), 1);
    // The literal 1 is a's id, which was not kept above; this relies on the first id after
    // Initialize being 1.
    EXPECT_EQ(alarmclient::Unsubscribe(0, 1), 0);
    EXPECT_EQ(alarmclient::ThreadCount(), 0);
}

TEST(AlarmClient, AcknowledgementRoundTripWithTheUserNameCut) {
    ClientGuard guard;
    ModuleStation m;
    ASSERT_TRUE(m.start());
    ASSERT_EQ(m.host.feedAnalog(1, 95), 0);
    ASSERT_EQ(alarmclient::Initialize(m.projectCp1251.c_str()), 0);
    Recorder r;
    ASSERT_GE(r.subscribe(0), 1);
    ASSERT_TRUE(serveUntil([&] { return !r.alarms.empty(); }));
    const int32_t id = r.alarms.front().id;
    const std::string user40 = "operator-with-a-rather-long-name-0123456";
    ASSERT_EQ(user40.size(), 40u);
    const TAckRec ack{id, user40.c_str(), "comment"};
    EXPECT_EQ(alarmclient::AckAlarm(0, &ack), 0);
    // The same id with state 0 is the record after acknowledgement; the first record of this alarm
    // came with state 1.
    ASSERT_TRUE(serveUntil([&] { return r.hasAlarm(id, 0); })) << "the acknowledged record comes back";
    std::vector<alarmtest::RecordedAck> acks;
    // The module side is polled instead of asked once. What each take returns is added to acks,
    // and the wait ends with the first entry.
    ASSERT_TRUE(serveUntil([&] {
        for (auto &a : m.host.takeAcks())
            acks.push_back(a);
        return !acks.empty();
    }));
    // The client keeps 31 characters of the 40, so the module sees
    // "operator-with-a-rather-long-nam".
    EXPECT_EQ(acks[0].user, user40.substr(0, 31));
}

TEST(AlarmClient, ModuleRestartIsSeenAndTheActiveAlarmsComeAgain) {
    ClientGuard guard;
    ModuleStation m;
    ASSERT_TRUE(m.start());
    ASSERT_EQ(m.host.feedAnalog(1, 95), 0);
    ASSERT_EQ(alarmclient::Initialize(m.projectCp1251.c_str()), 0);
    Recorder r;
    ASSERT_GE(r.subscribe(0), 1);
    ASSERT_TRUE(serveUntil([&] { return r.lastState() == 1 && !r.alarms.empty(); }));

    ASSERT_EQ(m.host.stop(), 0);
    ASSERT_EQ(m.host.deinitialize(), 0);
    ASSERT_TRUE(serveUntil([&] { return r.lastState() == 0; }));
    // Marks where the records of the first connection end; the search at the end starts here, so
    // an old record for passport 1 cannot satisfy it.
    const size_t before = r.alarms.size();
    serveUntil([] { return false; }, 1500); // the client keeps trying meanwhile

    ASSERT_EQ(m.host.initialize(), 0);
    ASSERT_EQ(m.host.start(), 0);
    ASSERT_TRUE(m.host.waitReady());
    // Taken once the module reports ready, so its start-up time does not count against the
    // reconnect limit.
    const auto listening = std::chrono::steady_clock::now();
    ASSERT_TRUE(serveUntil([&] { return r.lastState() == 1; }));
    const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - listening);
    EXPECT_LT(after.count(), 4000) << "reconnects about a second after the module listens again";
    // Going down to 50 and up to 95 again gives the restarted module a fresh crossing to report,
    // whatever value it started with.
    ASSERT_EQ(m.host.feedAnalog(1, 50), 0);
    ASSERT_EQ(m.host.feedAnalog(1, 95), 0);
    EXPECT_TRUE(serveUntil([&] {
        for (size_t i = before; i < r.alarms.size(); ++i)
            if (r.alarms[i].state == 1 && r.alarms[i].head.PasspID == 1)
                return true;
        return false;
    }));
    // Counts connections made, not attempts: the first one and the one after the restart. The
    // failed tries of the 1.5 s pause are not in it.
    EXPECT_EQ(alarmclient::ConnectionCount(0), 2);
}

TEST(AlarmClient, APeerThatStopsReadingCannotHangTheClient) {
    ClientGuard guard;
    AlarmLoopbackNet net;
    testing_support::TempProject project;
    writeStations(project, net, 0);
    ASSERT_EQ(alarmclient::Initialize(platform::toCp1251(project.projectFile()).c_str()), 0);
    const QString script = QString::fromStdString(testing_support::sourceDir() +
                                                  "/Alarms/AlarmClient/tests/stubborn_peer.py");
    // Waits for a line of the peer's output, serving the main thread meanwhile.
    auto waitLine = [&](QProcess &peer, const char *text) {
        QByteArray seen;
        // At most 600 waits of 50 ms, about 30 s. The output is gathered in seen because a word
        // can arrive split over two reads.
        for (int i = 0; i < 600; ++i) {
            seen += peer.readAllStandardOutput();
            if (seen.contains(text))
                return true;
            peer.waitForReadyRead(50);
            // Without this the client's callbacks would stay queued for as long as the test waits
            // on the peer.
            platform::serveMainThreadCalls();
        }
        ADD_FAILURE() << "peer said: " << seen.toStdString() << peer.readAllStandardError().toStdString()
                      << " connections " << alarmclient::ConnectionCount(0);
        return false;
    };
    // The subscription must wait for LISTENING: before that nobody accepts on the address, and the
    // client would spend the time on failed attempts.
    auto startPeer = [&](QProcess &peer) {
        peer.start("python3", {script, QString::fromStdString(net.address(1)), QString::number(net.port())});
        return waitLine(peer, "LISTENING");
    };
    auto flooding = [&](QProcess &peer) { return waitLine(peer, "FLOODING"); };
    using clock = std::chrono::steady_clock;
    {
        // Left alone, the send that cannot go out ends the connection after its deadline.
        QProcess peer;
        ASSERT_TRUE(startPeer(peer));
        Recorder r;
        ASSERT_GE(r.subscribe(0), 1);
        ASSERT_TRUE(flooding(peer));
        ASSERT_TRUE(serveUntil([&] { return r.lastState() == 1; }));
        EXPECT_TRUE(serveUntil([&] { return r.lastState() == 0; }, 60000)) << "the connection is dropped";
        ASSERT_EQ(alarmclient::Unsubscribe(0, 1), 0);
        peer.kill();
        peer.waitForFinished();
    }
    // Deinitialize comes last because after it a subscription is refused, so the second round
    // could not follow it. Each round has a peer of its own, killed at the end so that the next
    // one can listen on the same address and port.
    for (bool deinitialize : {false, true}) {
        QProcess peer;
        ASSERT_TRUE(startPeer(peer));
        Recorder r;
        const int32_t id = r.subscribe(0);
        ASSERT_GE(id, 1);
        ASSERT_TRUE(flooding(peer));
        // Gives the client time to fill the socket buffers of a peer that no longer reads, so that
        // the call timed below meets a send that is stuck, not an idle thread.
        serveUntil([] { return false; }, 2000); // the client's sends back up
        const auto t0 = clock::now();
        if (deinitialize)
            EXPECT_EQ(alarmclient::Deinitialize(), 0);
        else
            EXPECT_EQ(alarmclient::Unsubscribe(0, id), 0);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - t0).count();
        // The limit is generous; the point is that ending a subscription does not wait for the
        // peer to read again.
        EXPECT_LT(ms, 10000) << (deinitialize ? "DEINITIALIZE" : "UNSUBSCRIBE");
        peer.kill();
        peer.waitForFinished();
    }
}

TEST(AlarmClient, WellFramedPacketsWithBadTextsGiveBoundedRecordsOrNothing) {
    ClientGuard guard;
    AlarmLoopbackNet net;
    testing_support::TempProject project;
    writeStations(project, net, 0);
    FakeStation station(net.address(1), net.port());
    ASSERT_TRUE(station.ok);
    ASSERT_EQ(alarmclient::Initialize(platform::toCp1251(project.projectFile()).c_str()), 0);
    Recorder r;
    ASSERT_GE(r.subscribe(0), 1);
    ASSERT_TRUE(station.accept());
    ASSERT_TRUE(serveUntil([&] { return r.lastState() == 1; }));

    // Raw alarm packets: header, number, the fixed fields, then the text bytes as given.
    auto raw = [](uint16_t number, int32_t id, const std::string &texts) {
        // The fixed part is 46 bytes and the length field covers the whole packet: an empty value
        // text and "ok", each with its NUL, add 4 bytes and give 50. Fields not set below stay
        // zero.
        std::string p(46, '\0');
        p[0] = char(0xBB);
        p[1] = 3;
        const uint16_t length = uint16_t(46 + texts.size());
        std::memcpy(&p[2], &length, 2);
        std::memcpy(&p[4], &number, 2);
        std::memcpy(&p[6], &id, 4);
        p[10] = 1; // kind
        p[11] = 1; // state
        p[12] = 3; // code
        p[37] = 5; // priority
        return p + texts;
    };
    const std::string value40(40, 'v'), message280(280, 'm');
    // The first two cases carry texts longer than a record holds and must arrive cut to 31 and 255
    // characters. In the other three the header is right but the texts do not fill the packet as
    // two NUL-terminated strings, and the client must drop the packet whole.
    struct Case {
        const char *name;
        std::string texts;
        bool delivered;
        size_t valueLength, messageLength;
    } cases[] = {
        {"value text over 31", value40 + '\0' + "msg" + '\0', true, 31, 3},
        {"message over 255", std::string(1, '\0') + message280 + '\0', true, 0, 255},
        {"value text without its NUL", std::string(20, 'x'), false, 0, 0},
        {"message without its NUL", std::string("v") + '\0' + "endless", false, 0, 0},
        {"length beyond the texts", std::string("v") + '\0' + "m" + '\0' + "junk", false, 0, 0},
    };
    // Follows the number the client expects next. The two delivered cases use 1 and 2; the three
    // rejected ones all go out as 3, because a packet that does not parse leaves the client's
    // count where it was.
    uint16_t number = 1;
    int32_t id = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = r.alarms.size();
        station.sendRaw(raw(number, id, c.texts));
        std::string receipt;
        if (c.delivered) {
            ASSERT_TRUE(station.nextOfType(alrmprot::ptAlarmReceipt, receipt, 5000));
            ASSERT_TRUE(serveUntil([&] { return r.alarms.size() == before + 1; }));
            EXPECT_EQ(r.alarms.back().id, id);
            EXPECT_EQ(r.alarms.back().value.size(), c.valueLength);
            EXPECT_EQ(r.alarms.back().message.size(), c.messageLength);
            number = alrmprot::NextNumber(number);
        } else {
            // Only silence can show the rejection: dispatch returns before the receipt is sent and
            // before anything is queued, so the test waits half a second for a receipt and then
            // checks the record count.
            EXPECT_FALSE(station.nextOfType(alrmprot::ptAlarmReceipt, receipt, 500)) << "no receipt";
            serveUntil([] { return false; }, 100);
            EXPECT_EQ(r.alarms.size(), before);
        }
        ++id;
    }
    // A malformed header discards what is buffered; the connection goes on.
    station.sendRaw(std::string("\xAA\x03\x10\x00", 4));
    // Discarding clears the whole buffer, so an alarm read together with the bad header would be
    // lost with it.
    serveUntil([] { return false; }, 300); // read alone, not with what follows
    // Numbered 1 while the client expects 3, so it is ignored; the alarm after it carries 3 and
    // has to be the one delivered.
    station.sendAlarm(makeAlarm(500, 1)); // the station's own numbering starts at 1 again: out of order
    station.sendRaw(raw(number, 501, std::string(1, '\0') + "ok" + '\0'));
    ASSERT_TRUE(serveUntil([&] { return !r.alarms.empty() && r.alarms.back().id == 501; }));
    EXPECT_EQ(r.lastState(), 1);
}

TEST(AlarmClient, TimeOutsThroughTheClock) {
    ClientGuard guard;
    // Starts above 0 because a tick of 0 means "not set" to the session, and no time-out would run
    // from it.
    std::atomic<uint32_t> now{1000};
    alarmclient::SetClock([&] { return now.load(); });
    AlarmLoopbackNet net;
    testing_support::TempProject project;
    writeStations(project, net, 0);
    FakeStation station(net.address(1), net.port());
    ASSERT_TRUE(station.ok);
    ASSERT_EQ(alarmclient::Initialize(platform::toCp1251(project.projectFile()).c_str()), 0);
    Recorder r, second;
    ASSERT_GE(r.subscribe(0), 1);
    std::string p;
    // Waits for a state call beyond those already recorded, so a 1 left from an earlier connection
    // does not count. An ASSERT inside the lambda leaves only the lambda, not the test.
    auto connect = [&] {
        const size_t connects = r.states.size();
        ASSERT_TRUE(station.accept());
        ASSERT_TRUE(serveUntil([&] { return r.states.size() > connects && r.lastState() == 1; }));
        serveUntil([] { return false; }, 100); // first passes at the frozen time
    };
    // Moves the client's clock at once, then gives its thread 200 ms of real time to make passes
    // at the new tick.
    auto advance = [&](uint32_t ms) {
        now += ms;
        serveUntil([] { return false; }, 200);
    };

    // Idle for 10 s: a keep-alive; answered, the connection stands.
    connect();
    advance(9000);
    EXPECT_FALSE(station.nextOfType(alrmprot::ptKeepAlive, p, 200));
    // Brings the idle time to 10100 ms. The check is for more than 10000, and 9000 was not enough.
    advance(1100);
    ASSERT_TRUE(station.nextOfType(alrmprot::ptKeepAlive, p, 5000));
    station.sendType(alrmprot::ptKeepAliveAnswer);
    // The answer has to be read before the clock moves on; otherwise the keep-alive would look
    // unanswered for 5100 ms and the connection would drop.
    serveUntil([] { return false; }, 200);
    advance(5100);
    EXPECT_EQ(r.lastState(), 1);
    // The next keep-alive unanswered: dropped 5 s later.
    advance(10100);
    ASSERT_TRUE(station.nextOfType(alrmprot::ptKeepAlive, p, 5000));
    // 4000 ms after the keep-alive the connection must still stand; the next 1100 make it 5100,
    // past the limit of 5000.
    advance(4000);
    EXPECT_EQ(r.lastState(), 1);
    advance(1100);
    ASSERT_TRUE(serveUntil([&] { return r.lastState() == 0; }));
    EXPECT_TRUE(station.waitClosed(5000));

    // A send-all request left unanswered.
    connect();
    // A subscriber joining an existing connection is what triggers the send-all request, so the
    // test needs a second recorder.
    ASSERT_GE(second.subscribe(0), 1);
    ASSERT_TRUE(station.nextOfType(alrmprot::ptSendAll, p, 5000));
    advance(5100);
    ASSERT_TRUE(serveUntil([&] { return r.lastState() == 0; }));
    // Answered, it stands.
    connect();
    // The second recorder's earlier subscription outlived the dropped connection; this adds
    // another one to trigger a new request, and only this one is removed below.
    const int32_t third = second.subscribe(0);
    ASSERT_TRUE(station.nextOfType(alrmprot::ptSendAll, p, 5000));
    station.sendType(alrmprot::ptSendAllAnswer);
    serveUntil([] { return false; }, 200);
    advance(5100);
    EXPECT_EQ(r.lastState(), 1);
    EXPECT_EQ(alarmclient::Unsubscribe(0, third), 0);

    // Acknowledgements: a receipt in time keeps the connection, none drops it.
    const TAckRec ack{7, "user", ""};
    ASSERT_EQ(alarmclient::AckAlarm(0, &ack), 0);
    ASSERT_TRUE(station.nextOfType(alrmprot::ptAck, p, 5000));
    uint16_t number = 0;
    alrmprot::TAck got;
    ASSERT_TRUE(alrmprot::ParseAck(reinterpret_cast<const uint8_t *>(p.data()), p.size(), number, got));
    // Numbering starts again with each connection, and this is the first acknowledgement on the
    // current one.
    EXPECT_EQ(number, 1);
    EXPECT_EQ(got.Id, 7);
    // The client expects receipt 1, so this one must not end the wait. Had it counted, the receipt
    // sent after it would be the one out of order.
    station.sendType(alrmprot::ptAckReceipt, 2); // out of order: ignored
    advance(3000);
    // Arrives 3000 ms after the acknowledgement, within the limit, and matches the last number
    // sent, so nothing is left waiting and the following 5100 ms do no harm.
    station.sendType(alrmprot::ptAckReceipt, 1);
    serveUntil([] { return false; }, 200);
    advance(5100);
    EXPECT_EQ(r.lastState(), 1);
    ASSERT_EQ(alarmclient::AckAlarm(0, &ack), 0);
    ASSERT_TRUE(station.nextOfType(alrmprot::ptAck, p, 5000));
    advance(5100);
    ASSERT_TRUE(serveUntil([&] { return r.lastState() == 0; }));
}

TEST(AlarmClient, AcknowledgementsLostWithTheConnectionAreLogged) {
    ClientGuard guard;
    AlarmLoopbackNet net;
    testing_support::TempProject project;
    writeStations(project, net, 0);
    FakeStation station(net.address(1), net.port());
    ASSERT_TRUE(station.ok);
    std::vector<std::string> lines;
    std::mutex linesLock;
    // The lock is there because lines can be written by the station's thread while the test runs
    // on its own.
    const int sink = platform::log::addSink([&](platform::log::Level, const std::string &l) {
        std::lock_guard lock(linesLock);
        lines.push_back(l);
    });
    ASSERT_EQ(alarmclient::Initialize(platform::toCp1251(project.projectFile()).c_str()), 0);
    Recorder r;
    ASSERT_GE(r.subscribe(0), 1);
    ASSERT_TRUE(station.accept());
    ASSERT_TRUE(serveUntil([&] { return r.lastState() == 1; }));
    // Fifteen unconfirmed acknowledgements close the window; the sixteenth stays queued.
    std::string p;
    const std::string user = platform::toCp1251("Оператор");
    // The ids run from 1001 to 1016. AckAlarm returns 0 for the last one too, since it only
    // queues; the closed window shows in what the station receives.
    for (int i = 1; i <= 16; ++i) {
        const TAckRec ack{1000 + i, user.c_str(), ""};
        ASSERT_EQ(alarmclient::AckAlarm(0, &ack), 0);
    }
    for (int i = 1; i <= 15; ++i)
        ASSERT_TRUE(station.nextOfType(alrmprot::ptAck, p, 5000)) << i;
    EXPECT_FALSE(station.nextOfType(alrmprot::ptAck, p, 300)) << "the window holds the 16th";
    // The fifteen that were sent have left the queue, so 1016 is the one still in it when the
    // connection ends.
    station.drop();
    ASSERT_TRUE(serveUntil([&] { return r.lastState() == 0; }));
    platform::log::removeSink(sink);
    std::lock_guard lock(linesLock);
    // The name was passed in CP1251 but is looked for in the encoding of this source, so the log
    // line must have been converted.
    EXPECT_TRUE(anyLine(lines, "acknowledgement of alarm 1016 by \"Оператор\" not sent"));
}

TEST(AlarmClient, AnUnansweredKeepAliveDropsTheConnectionInRealTime) {
    ClientGuard guard;
    AlarmLoopbackNet net;
    testing_support::TempProject project;
    writeStations(project, net, 0);
    FakeStation station(net.address(1), net.port());
    ASSERT_TRUE(station.ok);
    ASSERT_EQ(alarmclient::Initialize(platform::toCp1251(project.projectFile()).c_str()), 0);
    Recorder r;
    ASSERT_GE(r.subscribe(0), 1);
    ASSERT_TRUE(station.accept());
    // Taken after the accept, while the client's idle time may have begun slightly earlier, and
    // the result is cut to whole seconds; hence at least 14 below and not 15.
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(serveUntil([&] { return r.lastState() == 1; }));
    ASSERT_TRUE(serveUntil([&] { return r.lastState() == 0; }, 60000));
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(s, 14) << "10 s idle, then 5 s for the answer";
    std::string p;
    // The keep-alive can still be read here, after the drop, because its bytes were received
    // before the connection closed.
    EXPECT_TRUE(station.nextOfType(alrmprot::ptKeepAlive, p, 1000));
}

TEST(AlarmClientLibrary, TheSharedObjectExportsTheFiveCalls) {
    AlarmLoopbackNet net;
    testing_support::TempProject project;
    writeStations(project, net, 0);
    platform::Module module;
    ASSERT_TRUE(module.load(testing_support::binDir() + "/AlarmClient.so"));
    auto init = module.function<TAlarmClientInitialize>("INITIALIZE");
    auto subscribe = module.function<TAlarmClientSubscribe>("SUBSCRIBE");
    auto ackAlarm = module.function<TAlarmClientAckAlarm>("ACKALARM");
    auto unsubscribe = module.function<TAlarmClientUnsubscribe>("UNSUBSCRIBE");
    auto deinit = module.function<TAlarmClientDeinitialize>("DEINITIALIZE");
    ASSERT_TRUE(init && subscribe && ackAlarm && unsubscribe && deinit);
    EXPECT_EQ(init(nullptr), -1);
    ASSERT_EQ(init(platform::toCp1251(project.projectFile()).c_str()), 0);
    // The project has station 0 alone, so 4 is unknown and refused with the same code as in the
    // linked library.
    EXPECT_EQ(subscribe(4, &Recorder::State, &Recorder::Alarm, 0), -3);
    Recorder r;
    // The recorder's address travels as the user value, so that the static callbacks can find the
    // object they record into.
    const int32_t id = subscribe(0, &Recorder::State, &Recorder::Alarm, reinterpret_cast<intptr_t>(&r));
    EXPECT_EQ(id, 1);
    EXPECT_EQ(ackAlarm(0, nullptr), -2);
    EXPECT_EQ(unsubscribe(0, id), 0);
    EXPECT_EQ(deinit(), 0);
    EXPECT_EQ(alarmclient::ThreadCount(), 0) << "the object keeps its own state";
}
