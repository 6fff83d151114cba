// The HMI's work mode, in one run on loopback with the real server:
//  - the process's CPU per second with five loaded mimics of 2 000 passports at 500 ms and 200
//    fast passports at 20 ms, beside the same groups polled by the client library alone;
//  - binding 5 000 passports of one mimic beside inserting their heads into a hash table;
//  - showing a loaded 2 000-object mimic beside loading it from its file.
// Prints the figures and the ratios (the CPU ratio in five runs beside its target, at most 1.5).
#include "RatioRuns.h"
#include "AcqSrvClntDLL.h"
#include "Globals.h"
#include "JVPaths.h"
#include "JVisionFakeHost.h"
#include "MOClasses.h"
#include "Mnemo.h"
#include "ProjectOptions.h"
#include "XmlFiles.h"

#include "FreePort.h"
#include "ServerProcess.h"
#include "TempProject.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <unordered_map>

namespace {

// User plus system time of all threads of this process. The server runs as a process of its own,
// so its work is not included.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for ms, calling each (when given) between its turns.
void spin(int ms, const std::function<void()> &each = {}) {
    // Handles events for at most about 5 ms a turn, then calls the callback and sleeps 2 ms.
    // Without the sleep the loop itself would burn CPU and blur the figures that cpuSeconds()
    // takes around it.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (each)
            each();
        QThread::msleep(2);
    }
}

double bestMs(int rounds, const std::function<void()> &f) {
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

const char *kCounter = "{3C0B7A51-2E94-4F1D-8C67-5A9E0B1D2F43}";

// Writes a mimic whose objects are all of class kCounter: first the normal ones in Group 0, then
// the fast ones in Group 1.
std::string mimicText(int mimic, int normal, int fast, int firstPassport) {
    std::ostringstream x;
    x << "<Mnemo ID=\"{" << QString::asprintf("%08X", mimic).toStdString()
      << "-0000-4000-8000-000000000000}\"><Name>Bench</Name><Comments/><BkColor>16777215</BkColor><BkFileName/>"
         "<Engineering>False</Engineering><Width>2000</Width><Height>2000</Height><StretchBk>False</StretchBk>"
         "<Scaleable>True</Scaleable><LastEditTime>46021.5</LastEditTime><LastEditUser>B</LastEditUser>"
         "<NeverStop>True</NeverStop><NeverUnload>False</NeverUnload><PopUp>False</PopUp><AutoLoad>False</AutoLoad>"
         "<ScreenCenter>False</ScreenCenter><PopUpMax>False</PopUpMax><TileBk>False</TileBk><ParamList/><Controls>";
    for (int i = 0; i < normal + fast; ++i) {
        // The fast objects start again at firstPassport, so they share passports with the first
        // normal ones. With normal = 2000 and firstPassport = 1, object 1999 gets number 2000 and
        // object 2000 gets number 1.
        const int number = firstPassport + (i < normal ? i : i - normal);
        // The mimic number fills the first block of the ID and the object index the last, which
        // keeps IDs unique across the five mimics.
        x << "<Control ClassID=\"" << kCounter << "\"><ID>{" << QString::asprintf("%08X", mimic).toStdString() << "-0000-4000-8000-"
          << QString::asprintf("%012X", i).toStdString() << "}</ID><Left>" << (i % 60) * 32 << "</Left><Top>"
          << (i / 60) * 22 << "</Top><Width>30</Width><Height>20</Height><Name>c" << i
          << "</Name><Properties><Passp>$00$01$01$" << QString::asprintf("%04X", number).toStdString()
          << "</Passp><Group>" << (i < normal ? 0 : 1) << "</Group><RefuseStop>False</RefuseStop></Properties></Control>";
    }
    x << "</Controls><Groups/></Mnemo>";
    return x.str();
}

// Callback given to CREATEGROUP2 together with the address of a group's flag. It does nothing but
// set the flag; the copying is left to the read lambda in the event loop, and the atomic lets the
// two run on different threads.
void pollFlag(void *flag) { static_cast<std::atomic<uint8_t> *>(flag)->store(1); }

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int normal = 2000, fast = 200, mimics = 5;

    testing_support::TempProject project;
    const uint16_t port = testing_support::freeUdpPortPair();
    project.writeStations("MyIP_address=127.0.0.1\r\nMyUDP_port=" + std::to_string(port) + "\r\nTimeOut=300");
    std::ostringstream cat;
    cat << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<TagCalc><PasspType Id=\"1\" Name=\"B\"><Group Id=\"1\" Name=\"G\">";
    // The numbers 1 to 5000 cover both uses below: the mimics reach 4000 at most and the binding
    // test goes up to 5000.
    for (int i = 1; i <= 5000; ++i)
        cat << "<Passport Id=\"" << i << "\" Cipher=\"P" << i << "\" Name=\"P\" Kind=\"1\" Signal=\"ramp\" Period=\"5\" Min=\"0\" Max=\"100\" Update=\"100\"/>";
    cat << "</Group></PasspType></TagCalc>\n";
    project.writeText("AcqServer/TagCalc.xml", cat.str());
    // The server gets the project file, so the stations and the catalogue have to be written
    // before this line.
    testing_support::ServerProcess server(project.projectFile());
    if (!server.waitStarted(30000)) {
        std::fprintf(stderr, "the server did not start: %s\n", server.output().c_str());
        return 1;
    }
    if (!AcqSrvClntDLL::BindAcqSrvClnt()) {
        std::fprintf(stderr, "AcqSrvClnt.so not bound\n");
        return 1;
    }
    // init holds bare pointers into these two strings, so they are named variables that outlive
    // the INITIALIZE call and not temporaries.
    const std::string pf = project.projectFile(), lib = AcqSrvClntDLL::LibraryPath();
    AcqSrvClnt::TAcqSrvClntInit init{0, pf.c_str(), lib.c_str()};
    if (AcqSrvClntDLL::INITIALIZE(0, &init) < 0)
        return 1;

    // Packages and the catalogue of the test package with the counter.
    QTemporaryDir dir;
    const QString pkg = dir.path() + "/pkg/", cat2 = dir.path() + "/cat/";
    QDir().mkpath(pkg);
    QDir().mkpath(cat2);
    QFile::link(QString::fromLatin1(TEST_PACKAGE), pkg + "TestLive.so");
    // Both folders must be set before LoadMOClassList() looks for the package linked above.
    jv::setPackageFolder(pkg);
    jv::setCatalogueFolder(cat2);
    testing_support::FakeHost host;
    if (!LoadMOClassList())
        return 1;
    SetMOPackageHost(&host);
    // Work mode, as opposed to the set-up mode that the file-loading measurement switches on for a
    // moment near the end.
    jv::Program().AdjustMode = false;
    // Equal to the period of the normal groups in aloneRun; if one changes, the other has to
    // follow or the CPU ratio compares different loads.
    ProjectOptions().PollingPeriod = 500;

    // 1. and 2. CPU of the client library alone, then of five loaded mimics with their objects, five runs.
    // The client alone reads what the mimics read: after each finished cycle of a group, every
    // record of the group copied under its lock once, and each copied value looked at.
    struct AloneGroup {
        int32_t handle = -1;
        // Set by pollFlag and cleared by the read lambda.
        std::atomic<uint8_t> flag{0};
        std::unique_ptr<TPasspState[]> records, copies;
        std::vector<const TPasspState *> from;
        std::vector<TPasspState *> to;
    };
    // Volatile, so the compiler cannot drop the loop that looks at the copied values.
    volatile double valueSink = 0;
    // Polls the same groups as the mimics without any mimic and returns CPU seconds per second of
    // running time.
    auto aloneRun = [&] {
        // The groups are held by pointer because the library is given the address of each flag;
        // growing the vector must not move them.
        std::vector<std::unique_ptr<AloneGroup>> groups;
        for (int m = 0; m < mimics; ++m) {
            for (int g = 0; g < 2; ++g) {
                const int count = g == 0 ? normal : fast;
                auto ag = std::make_unique<AloneGroup>();
                ag->handle = AcqSrvClntDLL::CREATEGROUP2(0, g == 0 ? 500 : 20, &ag->flag, nullptr, pollFlag);
                ag->records = std::make_unique<TPasspState[]>(size_t(count));
                ag->copies = std::make_unique<TPasspState[]>(size_t(count));
                for (int i = 0; i < count; ++i) {
                    TPasspState &r = ag->records[size_t(i)];
                    // The first number is 1, 1001, 2001, 1, 1001 for m = 0 to 4, the same formula
                    // as in loadMimics. The highest is 2001 + 1999 = 4000. The fast group repeats
                    // the first 200 numbers of its normal group.
                    r.Head = TPasspHead{0, 1, 1, uint16_t(1 + m * 1000 % 3000 + i)};
                    r.State = 254;
                    AcqSrvClntDLL::ADDPASSPORT(0, ag->handle, &r);
                    ag->from.push_back(&r);
                    ag->to.push_back(&ag->copies[size_t(i)]);
                }
                // Polling is started only after all the group's passports have been added.
                AcqSrvClntDLL::RESUMEGROUP(0, ag->handle);
                groups.push_back(std::move(ag));
            }
        }
        auto read = [&] {
            for (auto &ag : groups) {
                // Reads and clears the flag in one step, so a cycle that finishes during the copy
                // sets it again and is picked up on the next turn.
                if (!ag->flag.exchange(0))
                    continue;
                // When the copy fails, the flag is already cleared and the group waits for its
                // next finished cycle.
                if (AcqSrvClntDLL::COPYGROUPSTATES(0, ag->handle, ag->from.data(), ag->to.data(),
                                                   int32_t(ag->from.size())) != 0)
                    continue;
                double sum = 0;
                for (size_t i = 0; i < ag->from.size(); ++i) {
                    const TPasspState &s = ag->copies[i];
                    // The value type decides which member of Value is read: the first byte for
                    // type 2, the float otherwise.
                    sum += s.State + (s.ValueType == 2 ? s.Value.Bytes[0] : s.Value.AsFloat);
                }
                valueSink = valueSink + sum;
            }
        };
        // The first 1.5 s let the polling settle and are not measured. The mimics get the same two
        // spans, and the divisor 5.0 must match the 5000 ms.
        spin(1500, read);
        const double c0 = cpuSeconds();
        spin(5000, read);
        const double cpu = (cpuSeconds() - c0) / 5.0;
        // The groups are deleted before the vector goes, because the library holds pointers to
        // their flags and records.
        for (auto &ag : groups)
            AcqSrvClntDLL::DELETEGROUP(0, ag->handle);
        return cpu;
    };
    std::vector<std::unique_ptr<TMnemo>> loaded;
    auto loadMimics = [&]() -> bool {
        for (int m = 0; m < mimics; ++m) {
            const QString file = dir.path() + QString("/m%1.xml").arg(m);
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            // Mimic m gets ID number m + 1; for m = 1 that is 2, with passports starting at 1001.
            f.write(QByteArray::fromStdString(mimicText(m + 1, normal, fast, 1 + m * 1000 % 3000)));
            f.close();
            auto mn = std::make_unique<TMnemo>(TGUID{});
            mn->FileName = file;
            mn->resize(800, 600);
            if (!mn->Load(false)) {
                std::fprintf(stderr, "load failed: %s\n", mn->LoadErrors.join("; ").toStdString().c_str());
                return false;
            }
            loaded.push_back(std::move(mn));
        }
        return true;
    };
    double aloneCpu = 0, mimicCpu = 0;
    bench::RatioRuns cpuRatio;
    for (int run = 0; run < 5; ++run) {
        loaded.clear(); // the mimics of the run before stop polling
        // aloneRun deletes its groups before it returns, so the two loads never poll at the same
        // time.
        aloneCpu = aloneRun();
        if (!loadMimics())
            return 1;
        spin(1500);
        const double c0 = cpuSeconds();
        spin(5000);
        mimicCpu = (cpuSeconds() - c0) / 5.0;
        // A client time of zero yields the ratio 0 and no division by zero.
        cpuRatio.values.push_back(aloneCpu > 0 ? mimicCpu / aloneCpu : 0.0);
    }

    // 3. Binding 5 000 passports of one mimic beside a hash table of their heads.
    const int bindCount = 5000;
    // The mimic is created and destroyed inside the timed span, as the table is in the comparison
    // below.
    const double bindMs = bestMs(3, [&] {
        TMnemo m(TGUID{});
        for (int i = 0; i < bindCount; ++i)
            m.AddPasspToGroup(TPasspHead{0, 1, 1, uint16_t(1 + i)}, pgNormal);
    });
    // The passport number alone serves as the key, since the other head fields are the same in all
    // 5000 records. Each record is allocated separately.
    const double hashMs = bestMs(3, [&] {
        std::unordered_map<uint64_t, std::unique_ptr<TPasspState>> table;
        for (int i = 0; i < bindCount; ++i) {
            auto r = std::make_unique<TPasspState>();
            r->Head = TPasspHead{0, 1, 1, uint16_t(1 + i)};
            table.emplace(uint64_t(1 + i), std::move(r));
        }
    });

    // 4. Showing a loaded 2 000-object mimic beside loading it from its file.
    TMnemo *shown = loaded.front().get();
    // Load() is called here on a mimic that is already loaded and was just hidden.
    const double showMs = bestMs(5, [&] {
        shown->Hide();
        shown->Load(false);
    });
    const double fileMs = bestMs(3, [&] {
        // A second mimic reads the same file. The mode is switched back in every round, so nothing
        // after this measurement runs in set-up mode.
        TMnemo m(TGUID{});
        m.FileName = shown->FileName;
        jv::Program().AdjustMode = true; // the file work alone, no polling
        m.LoadFromXML();
        jv::Program().AdjustMode = false;
    });
    // The mimics have to go while the client library is still initialised and bound, which ends
    // further down.
    loaded.clear();

    std::printf("CPU per second: five mimics (%d x 500 ms + %d x 20 ms each) %.3f s, the client library alone %.3f s "
                "(last run)\n",
                normal, fast, mimicCpu, aloneCpu);
    bench::printRatio("  five mimics / the client library alone", cpuRatio, 1.5, bench::Goal::AtMost);
    std::printf("binding %d passports: %.2f ms, hash table of the heads %.2f ms, ratio %.2f\n", bindCount, bindMs, hashMs,
                hashMs > 0 ? bindMs / hashMs : 0.0);
    std::printf("showing a loaded %d-object mimic: %.2f ms, loading it from its file %.2f ms, ratio %.3f\n",
                normal + fast, showMs, fileMs, fileMs > 0 ? showMs / fileMs : 0.0);
    AcqSrvClntDLL::DEINITIALIZE(0);
    AcqSrvClntDLL::UnbindAcqSrvClnt();
    DeinitAllMOBPLs();
    SetMOPackageHost(nullptr);
    return 0;
}
