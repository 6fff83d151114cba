#pragma once
// Exports of the controller runtime library (JLogicLibD.so, loaded by name). Callers bind them
// by these names; the typedefs give their signatures.
#include <cstdint>

#include "RtTypes.h"

extern "C" {

typedef void (*JLMessageProc)(uint32_t value, const char *text); // text in windows-1251

bool InitController(const uint8_t *image, int32_t length, uint32_t callerValue, uint8_t copy, JLMessageProc callback,
                    uint32_t callbackValue, const uint8_t *pendingFrame, uint16_t pendingFrameLength);
void StopController(uint8_t release);
bool GetGlobArray(uint16_t count, TCtrlValue *dest);
bool SetGlobArray(uint16_t count, const TCtrlValue *src);
bool ReadParam(int32_t index, TCtrlValue *dest);
uint32_t SerialTaskProc(uint32_t task);
int32_t FullOpros(uint32_t pauseMs);
bool GetSerialTaskInfo(uint32_t task, TSerialTaskInfo *dest);
int32_t GetHistoryST(uint32_t task, uint16_t param, RtDateTime from, RtDateTime to, THistRecord *buffer,
                     uint16_t capacity, uint16_t *count);
int32_t JLROpenSerialPort(int32_t port, uint32_t baud, uint32_t dataBits, uint32_t parity, uint32_t stopBits,
                          uint32_t readIntervalMs);
int32_t JLRCloseSerialPort(int32_t port);
int32_t JLRObmenSerialPort(int32_t port, const uint8_t *request, uint32_t requestLength, uint8_t *answer,
                           uint32_t *answerLength, uint32_t timeoutMs);
int32_t JLRSendSerialPort(int32_t port, const uint8_t *data, uint32_t length);
int32_t JLRRecvSerialPort(int32_t port, uint8_t *buffer, uint32_t *length, uint32_t timeoutMs);
// handle: an open file descriptor of the port; mutex: the caller's mutex handle (kept, not used).
int32_t JLSetSP(int32_t port, intptr_t handle, intptr_t mutex, const void *writeBlock, const void *readBlock,
                uint32_t readIntervalMs);
int32_t JLResetSP(int32_t port);
// The folder of the station's configuration (UTF-8), where the runtime keeps its files; null or
// empty forgets it. The variable VERAN_STATION_CFG overrides it.
int32_t JLSetCfgFolder(const char *folder);

typedef decltype(&InitController) TInitController;
typedef decltype(&StopController) TStopController;
typedef decltype(&GetGlobArray) TGetGlobArray;
typedef decltype(&SetGlobArray) TSetGlobArray;
typedef decltype(&ReadParam) TReadParam;
typedef decltype(&SerialTaskProc) TSerialTaskProc;
typedef decltype(&FullOpros) TFullOpros;
typedef decltype(&GetSerialTaskInfo) TGetSerialTaskInfo;
typedef decltype(&GetHistoryST) TGetHistoryST;
typedef decltype(&JLROpenSerialPort) TJLROpenSerialPort;
typedef decltype(&JLRCloseSerialPort) TJLRCloseSerialPort;
typedef decltype(&JLRObmenSerialPort) TJLRObmenSerialPort;
typedef decltype(&JLRSendSerialPort) TJLRSendSerialPort;
typedef decltype(&JLRRecvSerialPort) TJLRRecvSerialPort;
typedef decltype(&JLSetSP) TJLSetSP;
typedef decltype(&JLResetSP) TJLResetSP;
typedef decltype(&JLSetCfgFolder) TJLSetCfgFolder;
}
