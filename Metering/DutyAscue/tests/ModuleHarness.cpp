// A host of the module as the acquisition server is one: it loads DutyAscue.so, fills the init
// record (with an events table that prints its calls, or none), runs the entry points and prints
// what the module reported.
//   DutyAscueHarness <project file> [--no-events] [--run-ms N] [server arguments ...]
#include "CommonUnits/ProcessingModule.h"
#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

// Keeps each line whole when callbacks arrive from different threads.
std::mutex outLock;
void out(const std::string &line) {
    std::lock_guard l(outLock);
    std::printf("%s\n", line.c_str());
    // Flushed at once, so that the lines already printed survive if the process ends abruptly.
    std::fflush(stdout);
}

void srvLog(const char *text, const void *) {
    out("LOG " + platform::fromCp1251(text ? text : ""));
}

int32_t createGroup(const char *name, const char *password, const char *description) {
    out(std::string("CREATE ") + name + "|" + (password ? password : "(null)") + "|" +
        platform::fromCp1251(description ? description : ""));
    // The two numbers differ so that an EVENT line shows which group it went to.
    return std::string(name) == "TUEvents" ? 77 : 5;
}
int32_t openGroup(const char *name, const char *) {
    out(std::string("OPEN ") + name);
    // Every group is reported as not found, so that the module's attempt to create it can be seen
    // in the output.
    return -1;
}
int32_t testGroup(const char *name) {
    out(std::string("TEST ") + name);
    return -1;
}
int32_t addEvent(int32_t group, const char *text) {
    out("EVENT " + std::to_string(group) + "|" + platform::fromCp1251(text ? text : ""));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // The exit code is 2 without a project file, 3 when the module does not load and 0 otherwise;
    // a failed INITIALIZE shows only in the printed code.
    if (argc < 2)
        return 2;
    const std::string project = argv[1];
    bool events = true;
    int runMs = 0;
    // Arguments not known here are passed over, as they are meant for the module. A --run-ms
    // without a number after it is ignored too.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--no-events")
            events = false;
        else if (a == "--run-ms" && i + 1 < argc)
            runMs = std::atoi(argv[++i]);
    }
    platform::Module m;
    const std::string file = QCoreApplication::applicationDirPath().toStdString() + "/MODS/DutyAscue/DutyAscue.so";
    if (!m.load(file)) {
        out("LOAD " + m.error());
        return 3;
    }
    auto init = m.function<TINITIALIZE>("INITIALIZE");
    auto deinit = m.function<TDEINITIALIZE>("DEINITIALIZE");
    auto start = m.function<TSTARTPROCESS>("STARTPROCESS");
    auto stop = m.function<TSTOPPROCESS>("STOPPROCESS");
    auto window = m.function<TWINDOWINFOPROCESS>("WINDOWINFOPROCESS");
    out(std::string("EXPORTS ") + (init && deinit && start && stop && window && m.symbol("DM") && m.symbol("InfoForm") ? "all" : "missing"));
    // Entries not set below stay null.
    TEventsTable table{};
    table.CREATEEVENTSGROUP = &createGroup;
    table.OPENEVENTSGROUP = &openGroup;
    table.TESTEVENTSGROUP = &testGroup;
    table.ADDEVENTTOGROUP = &addEvent;
    TInitRecord r{};
    r.Size = sizeof r;
    r.Version = kInitRecordVersion;
    // Points into project, which lives until main returns.
    r.ProjectFile = project.c_str();
    r.Events = events ? &table : nullptr;
    r.SrvAddToLog = &srvLog;
    r.StationID = kNoStationChosen;
    const int32_t rc = init(nullptr, &r);
    out("INITIALIZE " + std::to_string(rc));
    if (rc == 0) {
        out("STARTPROCESS " + std::to_string(start(nullptr)));
        QElapsedTimer t;
        t.start();
        // Events are processed here because the module's timers and queued calls on this thread
        // need a running loop. With the default of 0 ms the stop follows the start directly.
        while (t.elapsed() < runMs) {
            app.processEvents();
            QThread::msleep(10);
        }
        out("STOPPROCESS " + std::to_string(stop(nullptr)));
        // The second stop shows what the module answers when it is already stopped.
        out("STOPPROCESS " + std::to_string(stop(nullptr)));
        out("DEINITIALIZE " + std::to_string(deinit(nullptr)));
    }
    // Comes last, since the entry points fetched above are invalid once the library is gone.
    m.unload();
    return 0;
}
