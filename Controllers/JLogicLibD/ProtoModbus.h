#pragma once
// Pieces of the Modbus master module that its tests and benchmark reach.
#include <cstddef>
#include <cstdint>

#include "SerialTask.h"

namespace rt {

extern const ProtocolModule kModbusProtocol;

uint16_t MbCrc(const uint8_t *bytes, size_t length);
uint32_t MbRegisterCount(uint8_t type, uint16_t mask);
uint32_t MbByteSize(uint8_t type, uint16_t mask);

} // namespace rt
