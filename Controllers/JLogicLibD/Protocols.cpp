// The protocol modules built into the runtime, one source file each.
#include <vector>

#include "MeterLink.h"
#include "ProtoDnp3.h"
#include "ProtoModbus.h"
#include "SerialTask.h"

namespace rt {

std::vector<const ProtocolModule *> builtInProtocols() {
    return {
        &kDnp3Protocol,
        &kModbusProtocol,
        &kMercPlcProtocol,
        &kSet4tmProtocol,
        &kMerc230Protocol,
        &kMplcProtocol,
    };
}

} // namespace rt
