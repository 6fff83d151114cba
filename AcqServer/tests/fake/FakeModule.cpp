// A processing module for the server's tests: it appends every call it gets to the file named by
// FAKE_MODULE_RECORD, one line "<module> <call> ...". Variants are built with
// FAKE_NO_ONPARAMCHANGED, FAKE_NO_WINDOWINFOPROCESS, FAKE_REFUSE_INIT and FAKE_STOP_EVENTS (from
// its start it records events of group STOPTEST through the server's events table, one thread all
// along and four more in STOPPROCESS, and appends the text of every event the library answered as
// recorded to the file named by FAKE_EVENTS_ACKS).
#include "CommonUnits/ProcessingModule.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Zero until INITIALIZE fills it through copyInitRecord, so the null tests on its pointers also
// hold before the server has called in.
TInitRecord g_record{};

// dladdr on this function's own address gives the library file that holds it, so each built
// variant signs its lines with its own file name. "/tmp/libfake.so" becomes "libfake"; a path
// without a slash is kept whole, because npos + 1 wraps to 0. Only a final ".so" is cut.
std::string selfName() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void *>(&selfName), &info) == 0 || !info.dli_fname)
        return "?";
    std::string f = info.dli_fname;
    f = f.substr(f.find_last_of('/') + 1);
    if (f.size() > 3 && f.compare(f.size() - 3, 3, ".so") == 0)
        f.resize(f.size() - 3);
    return f;
}

// Opens, appends and closes on each call, so the file is complete up to the last call even if the
// process ends abruptly. O_APPEND with one write per line lets several modules share the file.
// Without the variable, or when the file can't be opened, the call is dropped silently.
void record(const std::string &what) {
    const char *path = std::getenv("FAKE_MODULE_RECORD");
    if (!path)
        return;
    int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    std::string line = selfName() + " " + what + "\n";
    (void)!::write(fd, line.data(), line.size());
    ::close(fd);
}

// Station, type and id in that order, for example "1/2/30". The pointer is dereferenced untested,
// so s must not be null.
std::string headText(const TPasspState *s) {
    return std::to_string(s->Head.StationID) + "/" + std::to_string(s->Head.PasspType) + "/" +
           std::to_string(s->Head.PasspID);
}

#ifdef FAKE_STOP_EVENTS
int32_t g_group = -1;
// Atomic because STOPPROCESS sets it while the background thread polls it.
std::atomic<bool> g_stop{false};
// Must be joined before it is assigned again or destroyed: std::thread ends the program if it is
// still joinable then. STARTPROCESS and STOPPROCESS therefore have to alternate.
std::thread g_background;

// Records one event; its text goes to the acknowledgement file when the library answered 0.
void recordEvent(const std::string &text) {
    // The event goes to the library first and its text to the file only after the answer 0, so the
    // file never lists a refused event. Up to five threads run this at once, each with its own
    // descriptor.
    const TEventsTable *ev = g_record.Events;
    if (!ev || !ev->ADDEVENTTOGROUP || ev->ADDEVENTTOGROUP(g_group, text.c_str()) != 0)
        return;
    const char *path = std::getenv("FAKE_EVENTS_ACKS");
    if (!path)
        return;
    int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    const std::string line = text + "\n";
    (void)!::write(fd, line.data(), line.size());
    ::close(fd);
}
#endif

} // namespace

extern "C" {

int32_t INITIALIZE(void *, TInitRecord *r) {
    if (!copyInitRecord(r, g_record)) {
        record("INITIALIZE null");
        return -1;
    }
    // Size and Version are taken from the server's record, the rest from the copy, so the line
    // shows both what was announced and what arrived. Pointers are printed as 1 or 0, and a null
    // project file as empty text.
    std::string line =
        "INITIALIZE size=" + std::to_string(r->Size) + " version=" + std::to_string(r->Version) +
        " project=" + (g_record.ProjectFile ? g_record.ProjectFile : "") +
        " station=" + std::to_string(g_record.StationID) + " events=" + (g_record.Events ? "1" : "0") +
        " log=" + (g_record.SrvAddToLog ? "1" : "0") + " read=" + (g_record.SrvReadPassport ? "1" : "0") +
        " write=" + (g_record.SrvWritePassport ? "1" : "0") +
        " readstr=" + (g_record.SrvReadPassportString ? "1" : "0") + " free=" + (g_record.SrvFreeString ? "1" : "0") +
        " changed=" + (g_record.SrvParamChanged ? "1" : "0") + " lock=" + (g_record.DBLock ? "1" : "0") +
        " error=" + (g_record.SrvGetPassportError ? "1" : "0") + " many=" + (g_record.SrvReadPassports ? "1" : "0");
    record(line);
    // One line without an address and one with the address of a function in this library, so both
    // forms of the log call are exercised.
    if (g_record.SrvAddToLog) {
        g_record.SrvAddToLog("line with code 0", nullptr);
        g_record.SrvAddToLog("^clr_0x0000FF|line with own address", reinterpret_cast<const void *>(&INITIALIZE));
    }
#ifdef FAKE_REFUSE_INIT
    return -1;
#else
    return 0;
#endif
}

int32_t DEINITIALIZE(void *) {
    record("DEINITIALIZE");
    return 0;
}
int32_t STARTPROCESS(void *) {
    record("STARTPROCESS");
#ifdef FAKE_STOP_EVENTS
    const TEventsTable *ev = g_record.Events;
    // The answer 0 from TESTEVENTSGROUP selects opening the group, any other answer creating it.
    // g_group is set before the thread starts, because recordEvent reads it there.
    if (ev && ev->TESTEVENTSGROUP && ev->OPENEVENTSGROUP && ev->CREATEEVENTSGROUP)
        g_group = ev->TESTEVENTSGROUP("STOPTEST") == 0 ? ev->OPENEVENTSGROUP("STOPTEST", nullptr)
                                                       : ev->CREATEEVENTSGROUP("STOPTEST", "", "stop test");
    // Reset before the thread starts; after an earlier STOPPROCESS the flag is still true and the
    // loop would end at once.
    g_stop = false;
    g_background = std::thread([] {
        for (int i = 0; !g_stop; ++i) {
            recordEvent("background " + std::to_string(i));
            ::usleep(2000);
        }
    });
#endif
    return 0;
}
int32_t STOPPROCESS(void *) {
    record("STOPPROCESS");
#ifdef FAKE_STOP_EVENTS
    // Four threads with 25 events each give 100 texts, from "stopping 0.0" to "stopping 3.24",
    // while the background thread is still recording.
    std::vector<std::thread> stopping;
    for (int t = 0; t < 4; ++t)
        stopping.emplace_back([t] {
            for (int i = 0; i < 25; ++i)
                recordEvent("stopping " + std::to_string(t) + "." + std::to_string(i));
        });
    for (std::thread &t : stopping)
        t.join();
    // Set only after the four threads are joined, so background events overlap the whole burst.
    // When the call returns, no thread of this module is left running in the library's code.
    g_stop = true;
    if (g_background.joinable())
        g_background.join();
#endif
    return 0;
}
#ifndef FAKE_NO_WINDOWINFOPROCESS
int32_t WINDOWINFOPROCESS(void *) {
    record("WINDOWINFOPROCESS");
    return 0;
}
#endif
#ifndef FAKE_NO_ONPARAMCHANGED
int32_t ONPARAMCHANGED(TPasspState *s) {
    record("ONPARAMCHANGED " + headText(s));
    return 0;
}
#endif

int32_t READPASSPORT(TPasspState *s) {
    if (!s)
        return -1;
    record("READPASSPORT " + headText(s));
    // Fixed answers (192, 0 and 12.5) that a test can compare exactly.
    s->Quality = 192;
    s->State = 0;
    setAnalogValue(*s, 12.5f);
    return 0;
}

int32_t WRITEPASSPORT(TPasspState *s) {
    if (!s)
        return -1;
    record("WRITEPASSPORT " + headText(s));
    s->State = 0;
    return 0;
}

char *READPASSPORTSTRING(TPasspState *s) {
    record("READPASSPORTSTRING " + headText(s));
    const std::string name = selfName();
    // Allocated with malloc, including the terminating zero, because FREESTRING gives it back with
    // free. The caller owns the text until then.
    char *t = static_cast<char *>(std::malloc(name.size() + 1));
    std::memcpy(t, name.c_str(), name.size() + 1);
    return t;
}

void FREESTRING(char *text) {
    record("FREESTRING");
    std::free(text);
}

const char *GETPASSPORTERROR(TPasspState *) {
    // A literal with static lifetime: it must not be passed to FREESTRING.
    return "fake status";
}
}
