// A dispatcher that loads the controller manager, starts polling and leaves without DEINITIALIZE:
//   JLogicMngrExitProbe <manager library> <project file> <controller number> [unload]
// With "unload" the library is unloaded at the end of main, else it stays loaded until the process
// exits. A poll request is left running either way. Built with AddressSanitizer beside an
// instrumented manager: any use of freed memory on the way out makes the exit code non-zero.
#include "CommonUnits/DA_Types.h"
#include "CommonUnits/EventsDll.h"
#include "CommonUnits/ProcessingModule.h"
#include "Platform/ModuleLoader.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
void logLine(const char *text, const void *) {
    std::fprintf(stderr, "log: %s\n", text);
}
} // namespace

int main(int argc, char **argv) {
    if (argc < 4)
        return 2;
    static platform::Module m;
    if (!m.load(argv[1])) {
        std::fprintf(stderr, "not loaded: %s\n", m.error().c_str());
        return 3;
    }
    auto init = m.function<int32_t (*)(void *, TInitRecord *)>("INITIALIZE");
    auto station = m.function<int32_t (*)(int32_t)>("SETCURRENTSTATION");
    auto start = m.function<int32_t (*)(int32_t)>("STARTCONTROLLER");
    auto write = m.function<int32_t (*)(TPasspState *)>("WRITEPASSPORT");
    if (!init || !station || !start || !write)
        return 4;
    static TEventsFunctions events{};
    static const std::string project = argv[2];
    static TInitRecord rec{};
    rec.Size = sizeof rec;
    rec.ProjectFile = project.c_str();
    rec.Events = &events;
    rec.SrvAddToLog = &logLine;
    rec.StationID = kNoStationChosen;
    const int number = std::atoi(argv[3]);
    if (init(nullptr, &rec) != 0 || station(0) != 0)
        return 5;
    if (start(number) != 0)
        return 6;
    // One more cycle asked for and not waited for.
    TPasspState s{};
    s.Head = {0, 223, uint8_t(number), 2};
    setDiscreteValue(s, true);
    if (write(&s) != 0)
        return 7;
    if (argc > 4 && std::string(argv[4]) == "unload")
        m.unload();
    else
        m.keepLoaded();
    std::printf("leaving without DEINITIALIZE\n");
    return 0;
}
