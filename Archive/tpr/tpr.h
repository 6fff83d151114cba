#pragma once
// Exports of the archive logger tpr.so (server slot 2), after the server's module contract.
#include <cstdint>

#include "CommonUnits/ProcessingModule.h"

extern "C" {
int32_t INITIALIZE(void *window, TInitRecord *record);
int32_t DEINITIALIZE(void *window);
int32_t STARTPROCESS(void *window);
int32_t STOPPROCESS(void *window);
int32_t WINDOWINFOPROCESS(void *window);
int32_t ONPARAMCHANGED(TPasspState *state);
// Test and benchmark hooks: waits until every writer has stored what it was handed (0), and the
// counters of stored, buffered and dropped samples of all writers.
int32_t TPRWAITIDLE(int32_t timeoutMs);
void TPRCOUNTERS(uint64_t *stored, uint64_t *buffered, uint64_t *dropped);
}
