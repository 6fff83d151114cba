// The host methods a package may call from its own threads, called from a worker while the main
// thread works the same services: the archive reader's forwarders, the events forwarders, the
// critical section, the history-view and error-mark queries, and passport writes from the worker
// beside the operator's writes on the main thread, each recorded under the user of its own rights
// check. Against stand-in libraries (two users: one on the main thread, one elsewhere) this runs a
// second time with the HMI's units built under ThreadSanitizer; against the real libraries and the
// events database it runs in the ordinary build only (the sanitizer cannot follow the embedded
// database engine's threads and child processes).
#include "WorkModeTest.h"

#include "AcqSrvClntDLL.h"
#include "TPR_access_DLL.h"

#include "Platform/Cp1251.h"
#include "Platform/MainThread.h"
#include "Platform/ModuleLoader.h"

#include <QFile>
#include <atomic>
#include <thread>

using namespace wmtest;

namespace {

std::string testmod(const std::string &folder, const std::string &file) {
    return std::string(VERAN_BIN_DIR) + "/testmods/" + folder + "/" + file;
}

bool endsWith(const std::string &s, const std::string &end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Runs fn on a worker while the main thread keeps serving its queue and calls mainStep between;
// true when the worker ended within the time.
bool besideTheMainThread(const std::function<void()> &fn, const std::function<void()> &mainStep, int ms = 60000) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        fn();
        done = true;
    });
    const bool ended = waitFor(
        [&] {
            mainStep();
            return done.load();
        },
        ms);
    worker.join();
    return ended;
}

// A worker's discrete writes of passport 3 through WritePFromThread while the main thread writes
// passport 2 as the operator's dialog does (WritePasspWOPM), as many each.
struct Writes {
    bool ended = false;
    int workerOk = 0, mainWrites = 0, mainOk = 0;
};
Writes writeBesideTheOperator(T_JVControl *host, int count) {
    Writes w;
    std::atomic<int> workerOk{0};
    w.ended = besideTheMainThread(
        [&] {
            for (int i = 0; i < count; ++i) {
                TPassp p = writeRecord(3, true, float(i % 2));
                workerOk += host->WritePFromThread(&p, 1, false);
            }
        },
        [&] {
            if (w.mainWrites == count)
                return;
            TPassp p = writeRecord(2, false, float(10 + w.mainWrites));
            QString result;
            w.mainOk += host->WritePasspWOPM(&p, result);
            ++w.mainWrites;
        });
    w.workerOk = workerOk.load();
    return w;
}

// The host over stand-ins of the rights, events, client and archive libraries; the events the
// host records are the stand-in's log lines "ADDEVENT group|text|user|time".
class StubbedHost : public ::testing::Test {
  protected:
    void SetUp() override {
        qputenv("STUB_CALL_LOG", QByteArray::fromStdString(log.path() + "calls.log"));
        CreateJVControl(testmod("none", "AlarmClient.so"));
        host = JVControl();
        ASSERT_TRUE(LoadDarivevODEFrom(testmod("zuzudaz_threads", "Zuzudaz.so")));
        init.ProjFile = project.c_str();
        init.LibFile = DLL_FileName.c_str();
        init.OkValue = 77;
        ASSERT_TRUE(Sh_Initialize(&init));
        ASSERT_TRUE(EventsDLL::LoadEventsDLLFrom(testmod("events_full", "Events.so")));
        ASSERT_TRUE(AcqSrvClntDLL::BindAcqSrvClntFrom(testmod("JVisionPkg/Complete", "AcqSrvClnt.so")));
        ASSERT_TRUE(TPR_access_DLL::BindTprAccessFrom(testmod("jvision_tpr_playback", "TPR_access.so")));
        jv::Program().ControlGroup = 21;
        jv::Program().DebugGroup = 22;
    }
    void TearDown() override {
        platform::serveMainThreadCalls();
        jv::Program().ControlGroup = -1;
        jv::Program().DebugGroup = -1;
        TPR_access_DLL::UnbindTprAccess();
        AcqSrvClntDLL::UnbindAcqSrvClnt();
        EventsDLL::FreeEventsDLL();
        FreeDarivevODE();
        FreeJVControl();
        qunsetenv("STUB_CALL_LOG");
    }
    // The events recorded so far: "group|text|user" in UTF-8.
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        QFile f(QString::fromStdString(log.path() + "calls.log"));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("ADDEVENT ")) {
                const std::string text = platform::fromCp1251(line.mid(9).toStdString());
                out.push_back(text.substr(0, text.rfind('|')));
            }
        return out;
    }

    testing_support::TempFolder log;
    std::string project = "/tmp/Project.vpr";
    TSh_Init init{};
    T_JVControl *host = nullptr;
};

} // namespace

TEST_F(StubbedHost, TheAnyThreadMethodsAnswerAWorkerAsTheyAnswerTheMainThread) {
    auto readSample = [this](int round) {
        const int32_t id = 11;
        float value = -1;
        const TSampleCallback keep = [](intptr_t user, const TSampleRecord *s) {
            std::memcpy(reinterpret_cast<float *>(user), s->Left.Value.Bytes, 4);
            return true;
        };
        const int32_t rc = host->GetDBParamsOneSampleExUTC(QStringLiteral("Хорошая"), 1, &id, 45000 + round, 0, true, 0,
                                                           keep, reinterpret_cast<intptr_t>(&value));
        return rc == 0 && value > 100 ? 1 : 0;
    };
    QString mark;
    host->GetShortErrorString(254, mark);
    ASSERT_EQ(mark, QStringLiteral("#"));
    constexpr int kRounds = 50;
    std::atomic<int> good{0};
    int mainRounds = 0, mainGood = 0;
    const bool ended = besideTheMainThread(
        [&] {
            for (int i = 0; i < kRounds; ++i) {
                {
                    std::lock_guard lock(*host->GetIBCriticalSecton());
                    good += readSample(i);
                }
                QString m;
                host->GetShortErrorString(254, m);
                good += m == mark && !host->IsPlaybackMode();
                good += host->AddEvent(5, QStringLiteral("Из потока %1").arg(i), QStringLiteral("Поток"), 0);
            }
        },
        [&] {
            std::lock_guard lock(*host->GetIBCriticalSecton());
            mainGood += readSample(1000 + mainRounds);
            mainGood += host->AddEvent(6, QStringLiteral("Из главного"), QStringLiteral("Оператор"), 0);
            jv::Program().PlaybackModeMirror = false;
            ++mainRounds;
        });
    ASSERT_TRUE(ended);
    EXPECT_EQ(good.load(), 3 * kRounds);
    EXPECT_EQ(mainGood, 2 * mainRounds);
    platform::Module archive;
    ASSERT_TRUE(archive.load(testmod("jvision_tpr_playback", "TPR_access.so")));
    EXPECT_EQ(archive.function<int32_t (*)()>("STUBREADS")(), kRounds + mainRounds);
    int fromWorker = 0;
    for (const std::string &e : events())
        fromWorker += e.rfind("5|Из потока ", 0) == 0 && endsWith(e, "|Поток");
    EXPECT_EQ(fromWorker, kRounds);
}

// Each write's control event carries the user its own rights check read: "Наладчик" for the
// worker's discrete writes, "Оператор" for the main thread's analog ones.
TEST_F(StubbedHost, WritesFromAWorkerBesideTheOperatorsWritesEachRecordTheirUser) {
    constexpr int kWrites = 40;
    const Writes writes = writeBesideTheOperator(host, kWrites);
    ASSERT_TRUE(writes.ended);
    platform::serveMainThreadCalls();
    EXPECT_EQ(writes.workerOk, kWrites);
    EXPECT_EQ(writes.mainOk, writes.mainWrites);
    const int mainWrites = writes.mainWrites;
    int discrete = 0, analog = 0;
    for (const std::string &e : events()) {
        ASSERT_EQ(e.rfind("21|В паспорт ", 0), 0u) << e;
        if (e.find("записано значение \"") != std::string::npos) {
            EXPECT_TRUE(endsWith(e, "|Наладчик")) << e;
            ++discrete;
        } else {
            EXPECT_TRUE(endsWith(e, "|Оператор")) << e;
            ++analog;
        }
    }
    EXPECT_EQ(discrete, kWrites);
    EXPECT_EQ(analog, mainWrites);
}

#if !defined(__SANITIZE_THREAD__)
// The same with the real libraries: every write has its row in the events database, under the
// user logged in (a write of the operator that finds the client's write channel busy is a
// failure row).
TEST(HostThreads, WritesFromAWorkerBesideTheOperatorsWritesHaveTheirRowsInTheEventsDatabase) {
    WorkProject w;
    w.writeOptions("ControlTimeOut=5\r\nPollingPeriod=100");
    w.addMimic({guidOf(1), "A", {{guidOf(101), "Пила", "$00$01$01$0001", 0}}, {}, {}});
    ASSERT_TRUE(w.startServer()) << w.server->output();
    ASSERT_TRUE(w.open());
    ProjectTreeForm()->TryShowMnemo(w.mimic(1)->ID);
    T_JVControl *host = JVControl();
    constexpr int kWrites = 8;
    const Writes writes = writeBesideTheOperator(JVControl(), kWrites);
    ASSERT_TRUE(writes.ended);
    EXPECT_EQ(writes.workerOk, kWrites);
    const int mainWrites = writes.mainWrites;
    const size_t done = size_t(writes.workerOk + writes.mainOk);
    const auto control = w.waitForEvents("Zolvar_Control", done);
    ASSERT_EQ(control.size(), done);
    const auto debug = w.waitForEvents("Zolvar_Debug", size_t(kWrites + mainWrites) - done);
    EXPECT_EQ(control.size() + debug.size(), size_t(kWrites + mainWrites));
    for (const std::string &row : control)
        EXPECT_TRUE(endsWith(row, " / Админ")) << row;
    for (const std::string &row : debug)
        EXPECT_TRUE(endsWith(row, "(Процедура записи состояния паспорта занята) / Админ")) << row;
}
#endif
