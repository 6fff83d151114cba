// A processing module for the server's tests: it appends every call it gets to the file named by
// FAKE_MODULE_RECORD, one line "<module> <call> ...". Variants are built with
// FAKE_NO_ONPARAMCHANGED, FAKE_NO_WINDOWINFOPROCESS and FAKE_REFUSE_INIT.
#include "CommonUnits/ProcessingModule.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

TInitRecord g_record{};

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

std::string headText(const TPasspState *s) {
    return std::to_string(s->Head.StationID) + "/" + std::to_string(s->Head.PasspType) + "/" +
           std::to_string(s->Head.PasspID);
}

} // namespace

extern "C" {

int32_t INITIALIZE(void *, TInitRecord *r) {
    if (!copyInitRecord(r, g_record)) {
        record("INITIALIZE null");
        return -1;
    }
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
    return 0;
}
int32_t STOPPROCESS(void *) {
    record("STOPPROCESS");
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
    char *t = static_cast<char *>(std::malloc(name.size() + 1));
    std::memcpy(t, name.c_str(), name.size() + 1);
    return t;
}

void FREESTRING(char *text) {
    record("FREESTRING");
    std::free(text);
}

const char *GETPASSPORTERROR(TPasspState *) {
    return "fake status";
}
}
