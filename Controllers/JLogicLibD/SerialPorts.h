#pragma once
// Port table of the runtime: 17 slots for port numbers 0 to 16 and their operations.
#include <cstdint>

namespace rt {

constexpr int kMaxPort = 16;
constexpr int kSendWaitMs = 500;
constexpr int kWaitTimeout = 258; // code of a wait that timed out

struct PortSlot {
    uint32_t baud = 0;
    uint32_t dataBits = 0;
    uint32_t parity = 0;
    uint32_t stopBits = 0;
    uint32_t requestCapacity = 0;
    uint32_t answerCapacity = 0;
    int fd = -1;         // port handle, -1 when closed
    bool ownFd = false;  // opened here (closed again by InitController), not handed over
    intptr_t mutex = -1; // the slot's named mutex
    bool ownMutex = false;
    uint8_t writeBlock[20] = {};
    uint8_t readBlock[20] = {};
    uint32_t readInterval = 0;
};

PortSlot *portSlot(int port);

// Set-up inside InitController: ports opened here are closed, handed-over ones forgotten, every
// slot cleared and its mutex opened or created.
void portsSetUp();
// StopController: releases the 17 mutex handles.
void portsReleaseMutexes();

int portOpen(int port, uint32_t baud, uint32_t dataBits, uint32_t parity, uint32_t stopBits, uint32_t readInterval);
int portClose(int port);
int portSend(int port, const uint8_t *data, uint32_t length);
int portRecv(int port, uint8_t *buffer, uint32_t *length, uint32_t timeoutMs);
int portExchange(int port, const uint8_t *request, uint32_t requestLength, uint8_t *answer, uint32_t *answerLength,
                 uint32_t timeoutMs);
int portPurge(int port);
// Aborts pending writes only; received bytes stay.
int portPurgeOutput(int port);
int portHandOver(int port, intptr_t handle, intptr_t mutex, const void *writeBlock, const void *readBlock,
                 uint32_t readInterval);
int portTakeBack(int port);

} // namespace rt
