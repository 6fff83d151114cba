// VrLogicMngrD.so: the manager as the dispatcher's controller thread loads it.
#include "Exports.h"

using namespace jlogic;

JLM_EXPORT int32_t INITIALIZE(void *, TInitRecord *record) {
    return JLM_GUARD("INITIALIZE", int32_t(-666), { return Initialize(record); });
}

JLM_EXPORT int32_t DEINITIALIZE(void *) {
    return JLM_GUARD("DEINITIALIZE", int32_t(-666), { return Deinitialize(); });
}

JLM_EXPORT int32_t SETCURRENTSTATION(int32_t station) {
    return JLM_GUARD("SETCURRENTSTATION", int32_t(-666), { return SetCurrentStation(station); });
}

JLM_EXPORT int32_t STARTCONTROLLER(int32_t number) {
    return JLM_GUARD("STARTCONTROLLER", int32_t(-666), { return StartController(number); });
}

JLM_EXPORT int32_t SETCOMPORTD(int32_t port) {
    return JLM_GUARD("SETCOMPORTD", int32_t(-666), { return SetComPortD(port); });
}
