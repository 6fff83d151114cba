// VrLogicMngr.so: the acquisition server's slot-0 module. It serves the controller passports of
// the server's station and polls that station's controllers itself.
#include "Exports.h"

#include <QFileInfo>

using namespace jlogic;

namespace {
int32_t pollStation() {
    Module &m = module();
    const int32_t s = m.record.StationID;
    for (const STATION &st : m.stations)
        if (s > 0 && st.ID == s && st.Loaded)
            return s;
    return 0;
}
} // namespace

JLM_EXPORT int32_t INITIALIZE(void *, TInitRecord *record) {
    return JLM_GUARD("INITIALIZE", int32_t(-666), {
        module().serverModule = true;
        return Initialize(record);
    });
}

JLM_EXPORT int32_t DEINITIALIZE(void *) {
    return JLM_GUARD("DEINITIALIZE", int32_t(-666), { return Deinitialize(); });
}

JLM_EXPORT int32_t STARTPROCESS(void *) {
    return JLM_GUARD("STARTPROCESS", int32_t(-666), {
        int32_t rc = SetCurrentStation(pollStation());
        if (rc != 0) {
            WriteLog("Нет конфигурации контроллеров станции");
            return 0;
        }
        return 0;
    });
}

JLM_EXPORT int32_t STOPPROCESS(void *) {
    return JLM_GUARD("STOPPROCESS", int32_t(-666), {
        shutdownThreads();
        return 0;
    });
}

JLM_EXPORT int32_t WINDOWINFOPROCESS(void *) {
    return 0;
}
