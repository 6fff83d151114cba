// A stand-in for the events library: records the calls it gets; FAKE_CALLS gives them as lines.
// Built without SELECTEVENTSGROUP, and once more without ADDEVENT2.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace {
// Both live as long as the library stays loaded; DEINITIALIZE does not clear them, so the record
// can still be read after it.
std::string calls;
std::map<std::string, int> groups;
} // namespace

// The C linkage keeps the names unmangled for lookup by name, and the visibility keeps them
// exported even when the build hides symbols by default.
#define EXPORT extern "C" __attribute__((visibility("default")))

// The pointer is good only until the next recorded call, because appending may move the string's
// storage.
EXPORT const char *FAKE_CALLS() {
    return calls.c_str();
}
EXPORT int32_t INITIALIZE(intptr_t, const char *, const char *, int32_t) {
    return 0;
}
EXPORT int32_t INITIALIZE2(intptr_t, const char *project, const char *, int32_t mode, void *) {
    calls += "INITIALIZE2 " + std::string(project) + " " + std::to_string(mode) + "\n";
    return 0;
}
EXPORT int32_t DEINITIALIZE(intptr_t) {
    calls += "DEINITIALIZE\n";
    return 0;
}
EXPORT void *GETCRITICALSECTION() {
    return nullptr;
}
// Ids start at 1, so a caller can take a result above 0 as success.
EXPORT int32_t CREATEEVENTSGROUP(const char *name, const char *, const char *description) {
    calls += "CREATE " + std::string(name) + " " + description + "\n";
    const int id = static_cast<int>(groups.size()) + 1;
    groups[name] = id;
    return id;
}
// The name is looked up with count first, because groups[name] alone would add an unknown name
// with id 0.
EXPORT int32_t OPENEVENTSGROUP(const char *name, const char *) {
    calls += "OPEN " + std::string(name) + "\n";
    return groups.count(name) ? groups[name] : -1;
}
// 0 means that the group exists and -1 that it does not, the reverse of a truth value.
EXPORT int32_t TESTEVENTSGROUP(const char *name) {
    return groups.count(name) ? 0 : -1;
}
EXPORT int32_t CLEAREVENTSGROUP(int32_t) {
    return 0;
}
EXPORT int32_t ADDEVENTTOGROUP(int32_t, const char *) {
    return 0;
}
EXPORT int32_t ADDEVENT(int32_t, const char *, const char *, double) {
    return 0;
}
EXPORT void ADDALARM(void *, int32_t, const char *, const char *, const char *, float, const char *, uint8_t, double) {}
EXPORT int32_t ACKALARM(uint8_t[16], const char *, double) {
    return 0;
}
EXPORT int32_t SETGROUPDESCRIPTION(int32_t, const char *) {
    return 0;
}
#ifndef FAKE_NO_ADDEVENT2
// Only the group, text, type and priority are recorded. std::to_string writes the two byte-sized
// values as digits, where appending them directly would add raw characters.
EXPORT int32_t ADDEVENT2(int32_t group, const char *text, const char *, double, uint8_t type, const void *, void *,
                         uint8_t prior, const char *) {
    calls += "ADDEVENT2 " + std::to_string(group) + " " + text + " " + std::to_string(type) + " " +
             std::to_string(prior) + "\n";
    return 0;
}
#endif
