// A stand-in for the journal-database package: the seven exports, the package's initialisation
// answered from LOADANALYZER_TEST_DUTY_INIT (a number, or "throw"), and the API record over the
// journal database that LOADANALYZER_TEST_JOURNAL names (none without it).
#include "ASCUEaddonUnit.h"

#include "Platform/Firebird/Firebird.h"
#include "Platform/Log.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {
// Owns the connection whose raw pointer goes out in IBDBDisp, so it has to outlive the
// GETDUTYASCUEAPI call. A further call with a journal named replaces it and ends the earlier one.
std::unique_ptr<fb::Attachment> g_db;
}

extern "C" {
__attribute__((visibility("default"))) int32_t INITIALIZE(const char *, const char *, const char *) { return 0; }
__attribute__((visibility("default"))) int32_t SELECTRECORD(int32_t *) { return 0; }
#ifndef WITHOUT_GETRECORDINFO
// Building with WITHOUT_GETRECORDINFO leaves a library with six exports, in which a lookup of this
// name fails.
__attribute__((visibility("default"))) int32_t GETRECORDINFO(int32_t, TAscueTextList *, TAscueTextList *) { return 0; }
#endif
__attribute__((visibility("default"))) int32_t SHOWRECORDINFO(int32_t record, uint8_t readOnly) {
    // The log line carries the arguments out, so a caller can be checked by what was logged.
    platform::log::info("SHOWRECORDINFO " + std::to_string(record) + " " + std::to_string(readOnly));
    return 1;
}
__attribute__((visibility("default"))) void DEINITIALIZE() {}
__attribute__((visibility("default"))) int32_t INITIALIZEDUTYASCUE(const char *projectFile) {
    const char *answer = std::getenv("LOADANALYZER_TEST_DUTY_INIT");
    platform::log::info(std::string("INITIALIZEDUTYASCUE ") + (projectFile ? projectFile : ""));
    // Compared before the conversion below, because atoi would turn "throw" into 0, the same
    // answer as an unset variable.
    if (answer && std::string(answer) == "throw")
        throw std::runtime_error("the journal database is gone");
    // For example, "-3" returns -3.
    return answer ? std::atoi(answer) : 0;
}
__attribute__((visibility("default"))) int32_t GETDUTYASCUEAPI(TASCUEAddonInit *api) {
    *api = TASCUEAddonInit{};
    api->EditMode = 1;
    // Without the variable the record keeps the IBDBDisp it got from the reset above.
    if (const char *journal = std::getenv("LOADANALYZER_TEST_JOURNAL")) {
        g_db = std::make_unique<fb::Attachment>();
        g_db->attach(journal, "SYSDBA", "", "WIN1251");
        api->IBDBDisp = g_db.get();
    }
    return 0;
}
}
