// Stand-in events library: keeps groups in memory and logs every call.
#include "StubCommon.h"

#include <map>
#include <string>

#include "EventsDll.h"

namespace {
// Group name to ID. Nothing here removes an entry, so groups last as long as the library stays
// loaded.
std::map<std::string, int32_t> groups;
void logLine(const std::string &s) {
    stubLog(s.c_str());
}
// Turns a null argument into an empty string, since std::string must not be built from null.
std::string str(const char *s) {
    return s ? s : "";
}
} // namespace

STUB_EXPORT int32_t INITIALIZE(intptr_t, const char *, const char *, int32_t mode) {
    logLine("INITIALIZE " + std::to_string(mode));
    return stubInitResult();
}
#ifndef STUB_OMIT_INITIALIZE2
// The log records only whether cs was null. Defining the macro builds a library without this
// export.
STUB_EXPORT int32_t INITIALIZE2(intptr_t, const char *, const char *, int32_t mode, void *cs) {
    logLine("INITIALIZE2 " + std::to_string(mode) + (cs ? " cs" : " none"));
    return stubInitResult();
}
#endif
STUB_EXPORT int32_t DEINITIALIZE(intptr_t) {
    logLine("DEINITIALIZE");
    return 0;
}
STUB_EXPORT int32_t CREATEEVENTSGROUP(const char *name, const char *password, const char *description) {
    logLine("CREATEEVENTSGROUP " + str(name) + "|" + str(password) + "|" + str(description));
    // Numbers start at 1: an empty map gives 1, the next new name 2.
    int32_t id = static_cast<int32_t>(groups.size()) + 1;
    groups[str(name)] = id;
    return id;
}
STUB_EXPORT int32_t OPENEVENTSGROUP(const char *name, const char *password) {
    logLine("OPENEVENTSGROUP " + str(name) + "|" + str(password));
    auto it = groups.find(str(name));
    // The password is logged but not compared; only an unknown name gives -1.
    return it == groups.end() ? -1 : it->second;
}
STUB_EXPORT int32_t TESTEVENTSGROUP(const char *name) {
    // 0 means the group exists, so the answer must not be read as a boolean.
    return groups.count(str(name)) ? 0 : -1;
}
STUB_EXPORT int32_t ADDEVENTTOGROUP(int32_t id, const char *text) {
    logLine("ADDEVENTTOGROUP " + std::to_string(id) + "|" + str(text));
    return 0;
}
#ifndef STUB_OMIT_ADDEVENT
STUB_EXPORT int32_t ADDEVENT(int32_t id, const char *text, const char *user, double time) {
    // std::to_string prints six decimals, so a time of 2.5 appears as 2.500000.
    logLine("ADDEVENT " + std::to_string(id) + "|" + str(text) + "|" + str(user) + "|" + std::to_string(time));
    return 0;
}
#endif
STUB_PRESENT(CLEAREVENTSGROUP)
STUB_PRESENT(GETCRITICALSECTION)
STUB_PRESENT(ADDEVENTTOGROUP2)
STUB_PRESENT(GETLASTEVENT)
STUB_PRESENT(SETGROUPDESCRIPTION)
STUB_PRESENT(ADDALARM)
STUB_PRESENT(ACKALARM)
STUB_PRESENT(SELECTEVENTSGROUP)
STUB_PRESENT(ADDEVENT2)
#ifndef STUB_OMIT_GETLASTEVENTEX
STUB_PRESENT(GETLASTEVENTEX)
#endif
