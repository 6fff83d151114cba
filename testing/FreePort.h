#pragma once
#include <cstdint>

namespace testing_support {
// A port on 127.0.0.1 that nothing listens on at the moment of the call.
uint16_t freeTcpPort();
uint16_t freeUdpPort();
// Two consecutive free UDP ports (request port and request port + 1); returns the first.
uint16_t freeUdpPortPair();
} // namespace testing_support
