// Stand-in database-creation library: refuses an empty connection string.
#include "StubCommon.h"

#include <string>

#include "EventsDll.h"

STUB_EXPORT const char *CREATEDBIB(const char *connection, const char *, const char *, TEventGuid guid, const char *,
                                   int32_t type, const char *, uint8_t) {
    // Static because the returned pointer must outlive the call; the next refusal reuses it.
    static char buffer[128];
    // Null and empty are refused alike, with the error text as the answer.
    if (!connection || !*connection)
        return stubCp1251("Не задана строка подключения", buffer, sizeof buffer);
    stubLog(("CREATEDBIB " + std::string(connection) + " " + std::to_string(type) + " " + std::to_string(guid.Data1))
                .c_str());
    // An empty text means success.
    return "";
}
#ifndef STUB_OMIT_CREATEDBEVENTSIB
STUB_EXPORT const char *CREATEDBEVENTSIB(const char *connection, const char *, const char *, uint8_t) {
    // Null is logged as empty text and accepted here.
    stubLog(("CREATEDBEVENTSIB " + std::string(connection ? connection : "")).c_str());
    return "";
}
#endif
