// The protocol modules built into the runtime, one source file each.
#include <vector>

#include "MeterLink.h"
#include "ProtoModbus.h"
#include "SerialTask.h"

namespace rt {

std::vector<const ProtocolModule *> builtInProtocols() {
    return {
        &kModbusProtocol,
        &kMercPlcProtocol,
    };
}

} // namespace rt
