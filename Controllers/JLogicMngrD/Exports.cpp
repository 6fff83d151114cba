// Passport and history exports, common to both modules.
#include "Exports.h"

using namespace jlogic;

JLM_EXPORT int32_t READPASSPORT(TPasspState *p) {
    return JLM_GUARD("READPASSPORT", int32_t(-666), { return ReadPassport(p); });
}

JLM_EXPORT char *READPASSPORTSTRING(TPasspState *p) {
    return JLM_GUARD("READPASSPORTSTRING", static_cast<char *>(nullptr), { return ReadPassportString(p); });
}

// Releases a text of READPASSPORTSTRING.
JLM_EXPORT void FREESTRING(char *text) {
    std::free(text);
}

JLM_EXPORT int32_t WRITEPASSPORT(TPasspState *p) {
    return JLM_GUARD("WRITEPASSPORT", int32_t(-666), { return WritePassport(p); });
}

JLM_EXPORT int32_t WRITEPASSPORTSTRING(TPasspState *p, const char *text) {
    return JLM_GUARD("WRITEPASSPORTSTRING", int32_t(-666), { return WritePassportString(p, text); });
}

JLM_EXPORT const char *GETPASSPORTERROR(TPasspState *p) {
    return JLM_GUARD("GETPASSPORTERROR", static_cast<const char *>(""), { return GetPassportError(p); });
}

JLM_EXPORT int32_t GETPASSPORTINFORMATION(TPasspState *p, TPassportInfo *info) {
    return JLM_GUARD("GETPASSPORTINFORMATION", int32_t(0), { return GetPassportInformation(p, info); });
}

JLM_EXPORT int32_t READHISTORYPASSPORT2(TPasspState *p, int64_t from, int64_t to, THistSample **out,
                                        TFreeHistory *freeFn) {
    return JLM_GUARD("READHISTORYPASSPORT2", int32_t(-666), { return ReadHistoryPassport2(p, from, to, out, freeFn); });
}

JLM_EXPORT int32_t MULTIREADHISTORYPASSPORTS2(int32_t count, TPasspState **ps, int64_t from, int64_t to,
                                              THistItem **out, TFreeHistory *freeFn, int32_t *itemCount) {
    return JLM_GUARD("MULTIREADHISTORYPASSPORTS2", int32_t(-666),
                     { return MultiReadHistory(count, ps, from, to, out, freeFn, itemCount, false); });
}

JLM_EXPORT int32_t GETHISTORY(int32_t count, TPasspState **ps, int64_t from, int64_t to, THistItem **out,
                              TFreeHistory *freeFn, int32_t *itemCount) {
    return JLM_GUARD("GETHISTORY", int32_t(-666),
                     { return MultiReadHistory(count, ps, from, to, out, freeFn, itemCount, true); });
}

JLM_EXPORT int32_t GETHISTORYBEGIN(int32_t number) {
    return JLM_GUARD("GETHISTORYBEGIN", int32_t(-666), { return GetHistoryBegin(number); });
}

JLM_EXPORT int32_t GETHISTORYEND(int32_t number) {
    return JLM_GUARD("GETHISTORYEND", int32_t(-666), { return GetHistoryEnd(number); });
}

JLM_EXPORT void FREEHISTORY(void *p) {
    FreeHistory(p);
}
