#pragma once
// Pieces of the DNP3 master module that its tests and benchmark reach.
#include <cstddef>
#include <cstdint>

#include "SerialTask.h"

namespace rt {

extern const ProtocolModule kDnp3Protocol;

uint16_t DnpCrc(const uint8_t *bytes, size_t length);
// Largest link user data of a frame of the given maximum size.
int DnpMaxUserData(int maxFrame);

// What a parsed response fragment reported.
struct DnpParseResult {
    bool restart = false, trouble = false, localControl = false, needTime = false;
    uint8_t echoGroup = 0;
    uint32_t echoIndex = 0;
    bool echoOk = false;
    int32_t reportedDelay = -1;
    int values = 0; // values handed to the store routine
};
using DnpStoreFn = void (*)(void *context, uint8_t group, uint32_t index, const TCtrlValue &value);
// Parses internal indications and objects of a response (the bytes after function code),
// never past length.
void DnpParseFragment(const uint8_t *data, size_t length, DnpParseResult &result, DnpStoreFn store, void *context);

} // namespace rt
