/*
 * Checks the permission rules alone and then the request module as a loaded library. The first
 * tests write a station list, load Permissions from it and compare its answers for loopback source
 * addresses. The later ones load AcqSrvAPI.so through the RequestModule fixture, hand it the
 * callbacks below in place of a server, and talk to it over UDP, mostly through a Python client
 * whose printed answer is compared as text. The callbacks run on the module's threads, so the data
 * they share with the tests is guarded by gMutex or atomic.
 */
#include "CommonUnits/ProcessingModule.h"
#include "FreePort.h"
#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"
#include "TempProject.h"

#include "../RequestPermissions.h"
#include "RequestProtocol.h"

#include <QProcess>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using testing_support::TempProject;

namespace {

// The result of inet_pton is not looked at, so the text has to be a valid dotted address.
in_addr ip(const char *text) {
    in_addr a;
    inet_pton(AF_INET, text, &a);
    return a;
}

const char *kStations =
    "[Station_1]\r\nOS=1\r\nID=3\r\nAllowWrite=allow\r\nClntIPAdr1=127.0.0.3\r\n"
    "[Station_2]\r\nOS=1\r\nID=4\r\nAllowWrite=no\r\nClntIPAdr1=127.0.0.4\r\nUDP_proxy=127.0.0.5\r\n";

} // namespace

// One row of the table: the lines put into [Main], the client's address and the two answers
// expected for it. PrintTo makes a failing row show its settings and address.
struct PermissionCase {
    const char *main;   // [Main] free settings
    const char *client; // source address
    bool read, write;
    friend void PrintTo(const PermissionCase &c, std::ostream *os) { *os << c.main << " " << c.client; }
};

class RequestPermissions : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(RequestPermissions, ByClientAddress) {
    const PermissionCase &c = GetParam();
    TempProject p;
    // The row's text comes first in [Main], so an empty one leaves the defaults of load() in
    // force.
    p.writeStations(std::string(c.main) + "\r\nQuanStations=2\r\n", kStations);
    Permissions perms;
    std::string error;
    ASSERT_TRUE(perms.load(p.projectFile(), 0, error)) << error;
    EXPECT_EQ(perms.mayRead(ip(c.client)), c.read);
    EXPECT_EQ(perms.mayWrite(ip(c.client)), c.write);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RequestPermissions,
    ::testing::Values(PermissionCase{"FreeRead=no\r\nFreeWrite=no", "127.0.0.1", true, true}, // always admitted
                      PermissionCase{"FreeRead=no\r\nFreeWrite=no", "127.0.0.3", true, true}, // listed, AllowWrite
                      PermissionCase{"FreeRead=no\r\nFreeWrite=no", "127.0.0.4", true, false}, // listed, no write
                      PermissionCase{"FreeRead=no\r\nFreeWrite=allow", "127.0.0.5", true, false}, // its proxy
                      PermissionCase{"FreeRead=allow\r\nFreeWrite=no", "127.0.0.9", true, false}, // unlisted
                      PermissionCase{"FreeRead=no\r\nFreeWrite=no", "127.0.0.9", false, false},
                      PermissionCase{"FreeRead=no\r\nFreeWrite=allow", "127.0.0.9", false, true},
                      PermissionCase{"", "127.0.0.9", true, false}, // defaults: read allow, write no
                      // The proxy server through which this server is reached reads and writes.
                      PermissionCase{"FreeRead=no\r\nFreeWrite=no\r\nMyIP_proxy=127.0.0.8", "127.0.0.8", true, true},
                      PermissionCase{"FreeRead=no\r\nFreeWrite=no\r\nMyIP_proxy=127.0.0.8", "127.0.0.9", false, false},
                      PermissionCase{"IgnoreLocalSettings=1\r\nFreeRead=no\r\nFreeWrite=no\r\nMyIP_proxy=127.0.0.8",
                                     "127.0.0.8", false, false})); // local keys ignored: no proxy

// One file gives different answers depending on the local station. As station 7 the server takes
// port 0x7000 and the free settings of that section; as station 0 it takes [Main], where 0x6543 is
// 25923 and free reading is off. Loading twice into one object also shows that nothing of the
// first load stays behind.
TEST(RequestPermissionsLocal, ListedLocalStationUsesItsOwnSection) {
    TempProject p;
    p.writeStations("FreeRead=no\r\nMyUDP_port=0x6543\r\nQuanStations=1\r\n",
                    "[Station_1]\r\nOS=1\r\nID=7\r\nUDP_port=0x7000\r\nFreeRead=1\r\nFreeWrite=1\r\n");
    Permissions perms;
    std::string error;
    ASSERT_TRUE(perms.load(p.projectFile(), 7, error));
    EXPECT_EQ(perms.requestPort(), 0x7000);
    EXPECT_TRUE(perms.mayRead(ip("127.0.0.9")));
    EXPECT_TRUE(perms.mayWrite(ip("127.0.0.9")));
    ASSERT_TRUE(perms.load(p.projectFile(), 0, error));
    EXPECT_EQ(perms.requestPort(), 25923);
    EXPECT_FALSE(perms.mayRead(ip("127.0.0.9")));
}

// The request module loaded as the server loads it, with callbacks of this test.
namespace {
std::mutex gMutex;
// Values written through testWrite, by passport number; testRead prefers them to its computed
// value.
std::map<uint16_t, float> gValues;
std::vector<std::string> gLog;

// Answers with the last written value, or with twice the passport number when there is none: 6
// gives 12. Number 13 carries state 106 with a successful result, so a test can see a state travel
// along with a value.
int32_t testRead(TPasspState *s) {
    std::lock_guard l(gMutex);
    s->Time = 133000000000000000LL;
    s->Quality = 192;
    s->State = s->Head.PasspID == 13 ? 106 : 0;
    setAnalogValue(*s, gValues.count(s->Head.PasspID) ? gValues[s->Head.PasspID] : s->Head.PasspID * 2.0f);
    return 0;
}
// The server's batch read: each record as testRead gives it, with the outcomes a server may
// answer for some numbers (77 no target, 78 a failure, 79 a head the callee disturbed).
std::atomic<int> gBatches{0};
std::atomic<int> gBatchDelayMs{0};  // a slow server
std::set<std::thread::id> gReaders; // the threads that read, under gMutex
void testReadMany(void *states, uint32_t count, uint32_t stride, int32_t *results) {
    ++gBatches;
    {
        std::lock_guard l(gMutex);
        gReaders.insert(std::this_thread::get_id());
    }
    // The sleep is outside the mutex, so that two reading threads can be inside a batch at the
    // same time.
    std::this_thread::sleep_for(std::chrono::milliseconds(gBatchDelayMs.load()));
    for (uint32_t k = 0; k < count; ++k) {
        // Records lie stride bytes apart and not sizeof(TPasspState), because the state is only a
        // part of each element of the caller's array.
        auto *s = reinterpret_cast<TPasspState *>(static_cast<char *>(states) + size_t(k) * stride);
        const uint16_t number = s->Head.PasspID;
        // testRead fills the record first, also for the numbers that fail below, so a failed item
        // still shows its value in the answer: 77 gives 154.
        results[k] = testRead(s);
        if (number == 77)
            results[k] = kSrvNoTarget;
        if (number == 78)
            results[k] = -3;
        if (number == 79)
            s->Head.PasspID = 1234;
    }
}
// Number 99 is refused with a state set and 98 with the state left alone, the two cases the module
// has to answer differently.
int32_t testWrite(TPasspState *s) {
    std::lock_guard l(gMutex);
    if (s->Head.PasspID == 99) { // refused, with the module's state
        s->State = 106;
        return -8;
    }
    if (s->Head.PasspID == 98) // refused without a state
        return -8;
    // Kept for testRead, so a later read shows that the write arrived.
    gValues[s->Head.PasspID] = analogValue(*s);
    s->State = 0;
    return 0;
}
const char *testError(const TPasspState *s) {
    // Keeps the returned pointer valid after the call, separately for each calling thread.
    thread_local std::string t;
    t = platform::toCp1251("Ошибка " + std::to_string(s->State));
    return t.c_str();
}
// The module logs in windows-1251; the text is converted here so that a test can search it as
// UTF-8.
void testLog(const char *text, const void *) {
    std::lock_guard l(gMutex);
    gLog.push_back(platform::fromCp1251(text));
}

// Loads the module, starts it on a free port and stops it again after each test. project_ holds
// the station list and file_ the path that the init record points to.
class RequestModule : public ::testing::Test {
protected:
    // myAddress decides which loopback address the module binds, and main adds the free settings.
    // With batchReads the module is given the batch callback as well; otherwise that pointer is
    // null and reads can only go through testRead.
    void start(const std::string &myAddress, const std::string &main, bool batchReads = false) {
        // A pair is needed because reads and writes are served on two neighbouring ports.
        port_ = testing_support::freeUdpPortPair();
        project_.writeStations("MyIP_address=" + myAddress + "\r\nMyUDP_port=" + std::to_string(port_) + "\r\n" +
                                   main + "\r\nQuanStations=2\r\n",
                               kStations);
        ASSERT_TRUE(module_.load("AcqSrvAPI.so")) << module_.error();
        auto init = module_.function<TINITIALIZE>("INITIALIZE");
        auto startp = module_.function<TSTARTPROCESS>("STARTPROCESS");
        ASSERT_TRUE(init && startp && module_.symbol("STOPPROCESS") && module_.symbol("DEINITIALIZE") &&
                    module_.symbol("WINDOWINFOPROCESS"));
        // Kept in a member because the record holds just the pointer of c_str().
        file_ = project_.projectFile();
        TInitRecord r{};
        r.Size = sizeof(r);
        r.Version = kInitRecordVersion;
        r.ProjectFile = file_.c_str();
        r.SrvAddToLog = &testLog;
        r.SrvReadPassport = &testRead;
        r.SrvWritePassport = &testWrite;
        r.SrvGetPassportError = &testError;
        r.SrvReadPassports = batchReads ? &testReadMany : nullptr;
        r.StationID = 0;
        ASSERT_EQ(init(nullptr, &r), 0);
        ASSERT_EQ(startp(nullptr), 0);
    }
    // Also runs when start() failed an assertion, hence the test for a loaded module. The threads
    // are stopped before the module is deinitialised.
    void TearDown() override {
        if (module_.isLoaded()) {
            module_.function<TSTOPPROCESS>("STOPPROCESS")(nullptr);
            module_.function<TDEINITIALIZE>("DEINITIALIZE")(nullptr);
        }
    }
    // Runs the Python client with the server's address, the port and the source address to send
    // from, and returns what it printed. A client that fails or needs more than 10 seconds yields
    // other text, so the comparison fails and the test does not hang.
    std::string ask(const std::string &server, const std::string &source, const QStringList &args) {
        QProcess p;
        QStringList all = {QString::fromStdString(testing_support::sourceDir() +
                                                  "/AcqSrvLibs/AcqSrvAPI/tests/request_client.py"),
                           QString::fromStdString(server), QString::number(port_), QString::fromStdString(source)};
        all += args;
        p.start("python3", all);
        p.waitForFinished(10000);
        return p.readAllStandardOutput().trimmed().toStdString();
    }
    TempProject project_;
    platform::Module module_;
    std::string file_;
    uint16_t port_ = 0;
};
} // namespace

TEST_F(RequestModule, ServesReadsWritesAndTextsOnLoopback) {
    start("127.0.0.1", "FreeRead=no\r\nFreeWrite=no");
    EXPECT_EQ(ask("127.0.0.1", "127.0.0.1", {"read", "5", "6"}), "cmd=a000 id=4242 status=0 count=2 5:0:10 6:0:12");
    EXPECT_EQ(ask("127.0.0.1", "127.0.0.1", {"write", "5", "3.5"}), "cmd=b000 id=4242 status=0 count=1 5:0:3.5");
    EXPECT_EQ(ask("127.0.0.1", "127.0.0.1", {"read", "5"}), "cmd=a000 id=4242 status=0 count=1 5:0:3.5");
    // A refused write answers with the module's state (status 5), or "unknown error" without one.
    EXPECT_EQ(ask("127.0.0.1", "127.0.0.1", {"write", "99", "1"}), "cmd=b000 id=4242 status=5 count=1 99:106:1");
    // The callback leaves the state alone here, so the module puts 109 in its place.
    EXPECT_EQ(ask("127.0.0.1", "127.0.0.1", {"write", "98", "1"}), "cmd=b000 id=4242 status=5 count=1 98:109:1");
    EXPECT_EQ(ask("127.0.0.1", "127.0.0.1", {"text", "106"}),
              "cmd=a100 id=4242 status=0 count=1 1:106:0 text=Ошибка 106");
    // The module has to get past the malformed input and still answer: the line shows a normal
    // read of passport 7 with value 14.
    EXPECT_EQ(ask("127.0.0.1", "127.0.0.1", {"garbage"}), "cmd=a000 id=4242 status=0 count=1 7:0:14");
}

TEST_F(RequestModule, ADatagramIsReadInOneCallWhenTheServerOffersIt) {
    start("127.0.0.1", "FreeRead=no\r\nFreeWrite=no", true);
    gBatches = 0;
    // One datagram mixes the outcomes: no target becomes state 100, a failure becomes 109, and the
    // disturbed head of 79 comes back as 79 because the answer keeps the number asked for.
    EXPECT_EQ(ask("127.0.0.1", "127.0.0.1", {"read", "6", "77", "78", "79", "13"}),
              "cmd=a000 id=4242 status=0 count=5 6:0:12 77:100:154 78:109:156 79:0:158 13:106:26");
    // Five items and one call show that the datagram was not read item by item.
    EXPECT_EQ(gBatches, 1);
}

TEST_F(RequestModule, ClientsOtherThanLoopbackFollowTheStationList) {
    start("127.0.0.2", "FreeRead=no\r\nFreeWrite=no");
    // Unlisted: refused both ways, and the refusal is logged.
    EXPECT_EQ(ask("127.0.0.2", "127.0.0.9", {"read", "5"}), "cmd=a000 id=4242 status=1 count=0");
    EXPECT_EQ(ask("127.0.0.2", "127.0.0.9", {"write", "5", "1"}), "cmd=b000 id=4242 status=2 count=0");
    // Listed station with AllowWrite, and one without.
    EXPECT_EQ(ask("127.0.0.2", "127.0.0.3", {"write", "5", "8"}), "cmd=b000 id=4242 status=0 count=1 5:0:8");
    EXPECT_EQ(ask("127.0.0.2", "127.0.0.4", {"read", "5"}), "cmd=a000 id=4242 status=0 count=1 5:0:8");
    EXPECT_EQ(ask("127.0.0.2", "127.0.0.4", {"write", "5", "9"}), "cmd=b000 id=4242 status=2 count=0");
    std::lock_guard l(gMutex);
    bool logged = false;
    for (const auto &line : gLog)
        logged = logged || line.find("127.0.0.9") != std::string::npos;
    EXPECT_TRUE(logged);
}

// A second STARTPROCESS reports success and must leave both the read and the write port answering.
TEST_F(RequestModule, RepeatedStartKeepsServing) {
    start("127.0.0.1", "FreeRead=no\r\nFreeWrite=no");
    ASSERT_EQ(module_.function<TSTARTPROCESS>("STARTPROCESS")(nullptr), 0);
    EXPECT_EQ(ask("127.0.0.1", "127.0.0.1", {"write", "5", "2.5"}), "cmd=b000 id=4242 status=0 count=1 5:0:2.5");
    EXPECT_EQ(ask("127.0.0.1", "127.0.0.1", {"read", "5"}), "cmd=a000 id=4242 status=0 count=1 5:0:2.5");
}

// Requests that come faster than they are answered (the several datagrams of a large group) are
// each answered once, with their own items, and on both read threads.
TEST_F(RequestModule, RequestsThatComeTogetherAreAllAnsweredSideBySide) {
    using namespace acqproto;
    start("127.0.0.1", "FreeRead=no\r\nFreeWrite=no", true);
    {
        std::lock_guard l(gMutex);
        gReaders.clear();
    }
    // Five milliseconds for each batch makes the requests pile up, so one thread alone cannot take
    // them all before the other gets its turn.
    gBatchDelayMs = 5;
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = ip("127.0.0.1");
    to.sin_port = htons(port_);
    // Bounds the wait for a lost answer to 5 seconds, after which recv fails and the assertion
    // reports how many came.
    timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    constexpr int kRequests = 24;
    for (int r = 0; r < kRequests; ++r) {
        char datagram[kHeaderSize + 2 * kItemSize] = {};
        Header h;
        initHeader(h, cmdRead, uint32_t(1000 + r), 0, 2);
        std::memcpy(datagram, &h, sizeof(h));
        for (uint16_t k = 0; k < 2; ++k) {
            Item it{};
            // Request r asks for passports 2r+1 and 2r+2, so r = 3 asks for 7 and 8. No number
            // occurs in two requests, and an item placed in the wrong answer is noticed.
            it.state.Head = {0, 1, 0, uint16_t(r * 2 + k + 1)};
            it.index = k;
            std::memcpy(datagram + kHeaderSize + k * kItemSize, &it, sizeof(it));
        }
        ASSERT_EQ(::sendto(fd, datagram, sizeof(datagram), 0, reinterpret_cast<sockaddr *>(&to), sizeof(to)),
                  ssize_t(sizeof(datagram)));
    }
    std::set<uint32_t> answered;
    for (int r = 0; r < kRequests; ++r) {
        char buf[kMaxDatagram];
        const ssize_t got = ::recv(fd, buf, sizeof(buf), 0);
        ASSERT_GT(got, 0) << "answers " << answered.size();
        auto d = parse(buf, size_t(got));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->header.command, cmdRead | kAnswerBit);
        EXPECT_EQ(d->header.status, stOk);
        ASSERT_EQ(d->count, 2);
        // Answers may come in another order than the requests, so the expected numbers are worked
        // out from the id: 1003 is request 3.
        const int request = int(d->header.requestId) - 1000;
        // insert() reports false for an id seen before, which catches a request answered twice.
        EXPECT_TRUE(answered.insert(d->header.requestId).second) << request;
        for (uint16_t k = 0; k < 2; ++k) {
            const Item it = d->item(k);
            const uint16_t number = uint16_t(request * 2 + k + 1);
            EXPECT_EQ(it.index, k);
            EXPECT_EQ(it.state.Head.PasspID, number);
            EXPECT_FLOAT_EQ(analogValue(it.state), number * 2.0f);
        }
    }
    EXPECT_EQ(answered.size(), size_t(kRequests));
    ::close(fd);
    // The delay is a global, so it is put back for tests that run later in the same process.
    gBatchDelayMs = 0;
    std::lock_guard l(gMutex);
    EXPECT_EQ(gReaders.size(), 2u);
}
