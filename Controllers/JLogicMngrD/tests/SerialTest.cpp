// Serial links on a socat pty pair: a direct line, a scripted modem, answers in two parts, and
// the cross-process port lock.
#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"
#include "TempAccount.h"
#include "TempProject.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "CommonUnits/ProcessingModule.h"

using namespace std::chrono_literals;

namespace {

// Runs the controller manager module, loaded as a shared library, against a Python simulator over
// a pseudo-terminal pair and checks what comes back through the module's exported functions. A
// test typically builds the pty pair, then the simulator on end b, then the manager on end a,
// calls STARTCONTROLLER for one polling cycle and reads parameters with READPASSPORT. That order
// matters, because locals die in reverse: the manager deinitializes while the simulator and the
// line still exist. Log lines from the module gather in one list shared by all tests, guarded by a
// mutex because cycles may run on another thread. Tests that search the log empty it first.
std::mutex serialLogLock;
std::vector<std::string> serialLog;
// Handed to the module as SrvAddToLog. The text arrives in Windows-1251 and is converted before it
// is stored, so that serialLogged can match it against the string literals of this source.
void serialLogWriter(const char *text, const void *) {
    std::lock_guard l(serialLogLock);
    serialLog.push_back(platform::fromCp1251(text));
}
bool serialLogged(const std::string &part) {
    std::lock_guard l(serialLogLock);
    for (const std::string &s : serialLog)
        if (s.find(part) != std::string::npos)
            return true;
    return false;
}

// A pty pair: the manager's end a(), the simulator's end b().
struct PtyPair {
    // Declared before socat, so the folder is removed only after the process that keeps its links
    // there has ended.
    testing_support::TempFolder dir;
    QProcess socat;
    PtyPair() {
        socat.start("socat", {"pty,raw,echo=0,link=" + QString::fromStdString(a()),
                              "pty,raw,echo=0,link=" + QString::fromStdString(b())});
        // socat makes the links some time after it starts, so both are polled for at most 100 × 20
        // ms = 2 s. Opening a device before its link exists would fail.
        for (int i = 0; i < 100 && !(QFile::exists(QString::fromStdString(a())) &&
                                     QFile::exists(QString::fromStdString(b())));
             ++i)
            QThread::msleep(20);
    }
    ~PtyPair() {
        socat.terminate();
        socat.waitForFinished(3000);
    }
    // No separator is added: the link name is path() with the letter appended directly.
    std::string a() const { return dir.path() + "a"; }
    std::string b() const { return dir.path() + "b"; }
};

struct SerialController {
    QProcess p;
    SerialController(const std::string &device, const QStringList &extra = {}) {
        // The 4 is the controller number; it must match KntrlrNumber in serialCfg and the 4 passed
        // to STARTCONTROLLER.
        QStringList args{QString::fromStdString(testing_support::sourceDir() +
                                                "/Controllers/JLogicMngrD/tests/serial_controller.py"),
                         QString::fromStdString(device), "4"};
        p.start("/usr/bin/python3", args + extra);
        p.waitForStarted(3000);
        // waitForStarted only tells that the interpreter was launched. The pause gives the script
        // time to get to its device before the manager sends anything.
        QThread::msleep(300);
    }
    ~SerialController() {
        p.kill();
        p.waitForFinished(3000);
    }
};

// Builds a configuration with one controller, number 4, and two parameters: 1 at address 0 and 2
// at address 3. The port text goes in verbatim at the end of PCPort, so a test can add modem
// elements there; an empty string leaves a direct line.
std::string serialCfg(const std::string &port, int speed = 9600) {
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Config><Controller><Settings>"
           "<KntrlrNumber>4</KntrlrNumber><Name>Насосная</Name>"
           "<StaticGUID>{21111111-2222-3333-4444-555555555504}</StaticGUID><ParamQuan>4</ParamQuan>"
           "<PCPort><LinkRS232>True</LinkRS232><LinkUDP>False</LinkUDP><Speed>" +
           std::to_string(speed) +
           "</Speed>"
           "<ToutBetwBytesMSec>100</ToutBetwBytesMSec><ToutGetParamMSec>1000</ToutGetParamMSec>"
           "<ModbusAddrPoll>0</ModbusAddrPoll><IPPortNumber>0</IPPortNumber>" +
           port +
           "</PCPort></Settings><Params>"
           "<Param><PasspID>1</PasspID><Address>0</Address></Param>"
           "<Param><PasspID>2</PasspID><Address>3</Address></Param>"
           "</Params></Controller></Config>\n";
}

struct SerialManager {
    // First member, hence destroyed last: the function pointers below point into this library, and
    // the destructor still calls DEINITIALIZE through one of them.
    platform::Module m;
    int32_t (*INITIALIZE)(void *, TInitRecord *) = nullptr;
    int32_t (*DEINITIALIZE)(void *) = nullptr;
    int32_t (*SETCURRENTSTATION)(int32_t) = nullptr;
    int32_t (*STARTCONTROLLER)(int32_t) = nullptr;
    int32_t (*READPASSPORT)(TPasspState *) = nullptr;
    int32_t (*WRITEPASSPORT)(TPasspState *) = nullptr;
    int32_t (*SETCOMPORTD)(int32_t) = nullptr;
    testing_support::TempProject project;
    TEventsFunctions events{};
    // Owns the text behind rec.ProjectFile, which is a bare c_str() pointer. Changing this string
    // after the constructor would leave that pointer dangling, and rec.Events likewise points into
    // this object.
    std::string file;
    TInitRecord rec{};

    // comPort 0: no SETCOMPORTD, the project file's [SerialPorts] COM0 names the device.
    SerialManager(const std::string &device, const std::string &portSettings, int speed = 9600, int comPort = 3) {
        EXPECT_TRUE(m.load(testing_support::binDir() + "/VrLogicMngrD.so")) << m.error();
        platform::bindAll(m, {{"INITIALIZE", true, platform::slotOf(INITIALIZE)},
                              {"DEINITIALIZE", true, platform::slotOf(DEINITIALIZE)},
                              {"SETCURRENTSTATION", true, platform::slotOf(SETCURRENTSTATION)},
                              {"STARTCONTROLLER", true, platform::slotOf(STARTCONTROLLER)},
                              {"READPASSPORT", true, platform::slotOf(READPASSPORT)},
                              {"WRITEPASSPORT", true, platform::slotOf(WRITEPASSPORT)},
                              {"SETCOMPORTD", true, platform::slotOf(SETCOMPORTD)}});
        project.writeText("VrLogic/Cfg/cfg.xml", serialCfg(portSettings, speed));
        file = project.projectFile();
        // The device must be named before INITIALIZE, in one of two ways. With port 0 a COM0 entry
        // is appended to the project file; otherwise the environment variable for COM3 carries the
        // path, so 3 is the only non-zero port that this constructor maps to a device.
        if (comPort == 0) {
            QFile f(QString::fromStdString(file));
            f.open(QIODevice::Append);
            f.write("\r\n[SerialPorts]\r\nCOM0=" + QByteArray::fromStdString(device) + "\r\n");
        } else {
            qputenv("VERAN_COM3", QByteArray::fromStdString(device));
        }
        rec.Size = sizeof rec;
        rec.ProjectFile = file.c_str();
        rec.Events = &events;
        rec.SrvAddToLog = &serialLogWriter;
        // The module starts with no station chosen; station 0 is selected by the separate call
        // after INITIALIZE.
        rec.StationID = kNoStationChosen;
        if (comPort != 0) {
            EXPECT_EQ(SETCOMPORTD(comPort), comPort);
        }
        EXPECT_EQ(INITIALIZE(nullptr, &rec), 0);
        EXPECT_EQ(SETCURRENTSTATION(0), 0);
    }
    ~SerialManager() { DEINITIALIZE(nullptr); }
    // Reads parameter n of controller 4. The return code is dropped, so callers judge the result
    // by State, Quality and Value.
    TPasspState read(uint16_t n) {
        TPasspState s{};
        s.Head = {0, 222, 4, n};
        READPASSPORT(&s);
        return s;
    }
};

TEST(SerialLink, DirectLineAndAnswerInTwoParts) {
    // Each pass builds a new line, simulator and manager, so the split answer is not helped by
    // values left from the whole one. Parameter 2 must read 4.5 both times.
    for (bool split : {false, true}) {
        PtyPair pty;
        SerialController sim(pty.b(), split ? QStringList{"--split"} : QStringList{});
        SerialManager mgr(pty.a(), "");
        ASSERT_EQ(mgr.STARTCONTROLLER(4), 0);
        TPasspState s = mgr.read(2);
        EXPECT_EQ(s.State, 0) << "split " << split;
        EXPECT_FLOAT_EQ(s.Value.AsFloat, 4.5f);
    }
}

TEST(SerialLink, ComZeroOfTheProjectWithoutSetComPort) {
    PtyPair pty;
    SerialController sim(pty.b());
    // The speed is spelled out only to reach the last argument, the 0 that selects the project
    // file's COM0 entry.
    SerialManager mgr(pty.a(), "", 9600, 0);
    ASSERT_EQ(mgr.STARTCONTROLLER(4), 0);
    const TPasspState s = mgr.read(2);
    EXPECT_EQ(s.State, 0);
    EXPECT_FLOAT_EQ(s.Value.AsFloat, 4.5f);
}

TEST(SerialLink, EveryBaudRateTheLineOffers) {
    for (int speed : {300, 600, 230400, 12345}) {
        {
            std::lock_guard l(serialLogLock);
            // The list outlives a pass, so without clearing it a message from an earlier one could
            // satisfy the check.
            serialLog.clear();
        }
        PtyPair pty;
        SerialController sim(pty.b(), {"--peer", QString::fromStdString(pty.a())});
        SerialManager mgr(pty.a(), "", speed);
        // The call returns 0 even for the refused rate 12345; the failure shows only in the
        // quality and the log.
        ASSERT_EQ(mgr.STARTCONTROLLER(4), 0);
        const TPasspState s = mgr.read(1);
        // No event loop runs here, so this wait is what brings the simulator's output into
        // QProcess. For 12345 no speed line is expected and it may simply time out after 300 ms.
        sim.p.waitForReadyRead(300);
        const QString said = QString::fromUtf8(sim.p.readAllStandardOutput());
        if (speed == 12345) {
            // Not a rate of the line: the port is not opened, and the log names the controller.
            EXPECT_EQ(s.Quality, 40);
            EXPECT_TRUE(serialLogged("Насосная: Скорость 12345 бод не поддерживается портом COM3"));
            EXPECT_FALSE(said.contains("speed")) << "nothing was sent";
        } else {
            EXPECT_EQ(s.State, 0) << speed;
            EXPECT_TRUE(said.contains(QString("speed %1").arg(speed))) << speed << " " << said.toStdString();
        }
    }
}

TEST(SerialLink, ModemAnswers) {
    struct Case {
        const char *answer;
        uint8_t quality;     // of the parameters after the cycle
        const char *logLine; // the dial outcome in the log
    } cases[] = {{"CONNECT", 192, "Соединение установлено"},
                 {"BUSY", 31, "От модема поступило BUSY"},
                 {"NO CARRIER", 31, "От модема поступило NO_CARRIER"},
                 {"NO ANSWER", 31, "От модема поступило NO ANSWER"}};
    for (const Case &c : cases) {
        {
            std::lock_guard l(serialLogLock);
            serialLog.clear();
        }
        PtyPair pty;
        SerialController sim(pty.b(), {"--modem", c.answer});
        // The number is written with hyphens, while the log must show 8912345: the separators are
        // dropped before dialling.
        SerialManager mgr(pty.a(), "<UseModem>True</UseModem><PhoneString>8-912-345</PhoneString>"
                                   "<HangUpSec>3</HangUpSec><RedialCnt>1</RedialCnt>");
        ASSERT_EQ(mgr.STARTCONTROLLER(4), 0);
        TPasspState s = mgr.read(1);
        EXPECT_EQ(s.Quality, c.quality) << c.answer;
        if (c.quality == 192) {
            EXPECT_FLOAT_EQ(s.Value.AsFloat, 1.5f);
        }
        EXPECT_TRUE(serialLogged(c.logLine)) << c.answer;
        EXPECT_TRUE(serialLogged("Команда - Позвонить на 8912345")) << c.answer;
    }
}

// The modem commands the scripted modem printed, with the seconds they arrived at.
std::vector<std::pair<std::string, double>> modemTrace(QProcess &p, QByteArray &pending) {
    std::vector<std::pair<std::string, double>> out;
    pending += p.readAllStandardOutput();
    int nl;
    while ((nl = pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
        pending.remove(0, nl + 1);
        const int space = line.lastIndexOf(' ');
        if (space > 0)
            out.emplace_back(line.left(space).toStdString(), line.mid(space + 1).toDouble());
    }
    return out;
}

TEST(SerialLink, WritesDuringTheHangUpKeepItsGuardTimes) {
    PtyPair pty;
    SerialController sim(pty.b(), {"--modem", "CONNECT"});
    SerialManager mgr(pty.a(), "<UseModem>True</UseModem><PhoneString>8-912-345</PhoneString>"
                               "<HangUpSec>3</HangUpSec><RedialCnt>1</RedialCnt>");
    // Starts at 1 so that a final 0 can only come from STARTCONTROLLER.
    std::atomic<int> rc{1};
    // The cycle blocks until it is over, so it runs on its own thread while this one watches the
    // modem's output and alone touches the simulator's QProcess.
    std::thread poll([&] { rc = mgr.STARTCONTROLLER(4); });
    // Once the hang-up has begun ("+++"), a client keeps writing until the modem sees ATH.
    QByteArray pending;
    double plus = -1, ath = -1;
    std::atomic<bool> writing{false}, done{false};
    std::thread writer([&] {
        while (!done) {
            if (writing) {
                TPasspState s{};
                s.Head = {0, 223, 4, 7};
                setAnalogValue(s, 30.0f);
                mgr.WRITEPASSPORT(&s);
            }
            std::this_thread::sleep_for(20ms);
        }
    });
    // The port's lock is machine-wide: the cycle may begin only once other processes on COM3 let go.
    QElapsedTimer waited;
    waited.start();
    // Two limits apply: 120 s for the first "+++", then 15 s for ATH, counted afresh because the
    // timer restarts when "+++" is seen.
    while (ath < 0 && waited.elapsed() < (plus < 0 ? 120000 : 15000)) {
        sim.p.waitForReadyRead(50);
        for (const auto &[command, at] : modemTrace(sim.p, pending)) {
            // Only the first "+++" sets the start time; a repeat must not shorten the measured
            // gap. An ATH seen before it is ignored for the same measurement.
            if (command == "+++" && plus < 0) {
                plus = at;
                waited.restart();
                TPasspState p{};
                p.Head = {0, 222, 4, 1};
                setAnalogValue(p, 8.0f);
                // EXPECT rather than ASSERT, because a fatal assertion would return while both
                // threads are still joinable, and destroying a joinable std::thread ends the
                // program.
                EXPECT_EQ(mgr.WRITEPASSPORT(&p), 0);
                writing = true;
            } else if (command == "ATH" && plus >= 0) {
                ath = at;
            }
        }
    }
    // Both threads are joined before the fatal assertions below, which may leave the function
    // early.
    done = true;
    writer.join();
    poll.join();
    EXPECT_EQ(rc.load(), 0);
    ASSERT_GE(plus, 0) << "no hang-up seen";
    ASSERT_GE(ath, 0) << "no ATH seen";
    // The guard time after "+++" is one second whatever the clients do meanwhile.
    EXPECT_GE(ath - plus, 0.95);
}

TEST(SerialLink, DialStringOutsideTheDialAlphabetIsRefused) {
    {
        std::lock_guard l(serialLogLock);
        serialLog.clear();
    }
    PtyPair pty;
    SerialController sim(pty.b(), {"--modem", "CONNECT"});
    // In a modem's dial command a semicolon ends the number and returns to command mode, so the H0
    // after it would act as a hang-up command. The whole string is refused, not trimmed to 12.
    SerialManager mgr(pty.a(), "<UseModem>True</UseModem><PhoneString>12;H0</PhoneString>"
                               "<HangUpSec>3</HangUpSec><RedialCnt>1</RedialCnt>");
    ASSERT_EQ(mgr.STARTCONTROLLER(4), 0);
    EXPECT_EQ(mgr.read(1).Quality, 31);
    EXPECT_TRUE(serialLogged("Не указан номер телефона для дозвона"));
    sim.p.waitForReadyRead(300);
    EXPECT_FALSE(sim.p.readAll().contains("ATD")) << "nothing is dialled";
}

// The port lock lies in the machine-wide runtime folder: a process of another account holding
// it makes this one wait.
TEST(SerialLink, PortLockedByAnotherAccountIsWaitedFor) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a temporary account";
    const group *veran = ::getgrnam("veran");
    if (!veran)
        GTEST_SKIP() << "group veran is missing: the set-up makes it";
    testing_support::TempAccount other;
    ASSERT_TRUE(other.made()) << "useradd failed";
    PtyPair pty;
    SerialController sim(pty.b());
    testing_support::TempFolder runtime;
    testing_support::giveToGroup(runtime.path(), veran->gr_gid);
    // Set before systemEnvironment() is read below, so the lock holder inherits the same folder,
    // and before the manager starts, so both sides meet at one lock file.
    qputenv("VERAN_RUNTIME_DIR", QByteArray::fromStdString(runtime.path()));
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(runtime.path()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path()));
    holder.setProcessEnvironment(env);
    other.adopt(holder);
    // The 3 in the lock's name matches COM3, the port SerialManager uses by default.
    holder.start(QString::fromStdString(testing_support::binDir() + "/testmods/LockProbe"), {"ploxmutex3.lock"});
    QByteArray said;
    // The manager may start only after the probe reports its lock; otherwise it could take the
    // lock first and nothing would be waited for. The limit is about 10 s, and the word may arrive
    // in pieces.
    for (int i = 0; i < 100 && !said.contains("locked"); ++i) {
        holder.waitForReadyRead(100);
        said += holder.readAll();
    }
    ASSERT_TRUE(said.contains("locked")) << said.toStdString() << holder.readAllStandardError().toStdString();
    SerialManager mgr(pty.a(), "");
    std::atomic<int> rc{1};
    std::thread poll([&] { rc = mgr.STARTCONTROLLER(4); });
    std::this_thread::sleep_for(1500ms);
    // The initial 1 still standing after 1.5 s means that STARTCONTROLLER has not returned.
    EXPECT_EQ(rc.load(), 1) << "the cycle must wait for the other account's lock";
    // End of input is the probe's signal to leave, which frees the lock. This has to come before
    // poll.join(), or the join would wait for a cycle that cannot begin.
    holder.closeWriteChannel();
    holder.waitForFinished(3000);
    poll.join();
    EXPECT_EQ(rc.load(), 0);
    EXPECT_EQ(mgr.read(1).State, 0);
    // The variable belongs to the whole process, and its folder goes away with this test, so later
    // tests must not inherit it.
    qunsetenv("VERAN_RUNTIME_DIR");
}

} // namespace
