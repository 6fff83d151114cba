#pragma once
// The controller manager: module state, station table, controller records, polling threads and
// the entry points' implementations shared by VrLogicMngrD.so and the server's VrLogicMngr.so.
#include "JLogicCfg.h"

#include "CommonUnits/DA_Types.h"
#include "CommonUnits/EventsDll.h"
#include "CommonUnits/ProcessingModule.h"
#include "Platform/FileTime.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TParamPicker;

namespace jlogic {

#pragma pack(push, 1)
struct TCtrlValue {
    uint8_t Quality;
    uint8_t Kind; // value kind in bits 5-7, flags in bits 0-4
    uint8_t Value[4];

    uint8_t type() const { return uint8_t(Kind >> 5); }
    void setType(uint8_t t) { Kind = uint8_t((Kind & 0x1F) | (t << 5)); }
    float f() const;
    int32_t i() const;
    void setF(float v);
    void setI(int32_t v);
};
static_assert(sizeof(TCtrlValue) == 6);

// Date-time record of the link protocol (local time of the controller).
struct TDateRec {
    uint16_t Year, Month, Day, Hour, Minute, Second, Msec, Standard;
};
static_assert(sizeof(TDateRec) == 16);

// One history record of a records answer.
struct THistRec {
    uint16_t Year;
    uint8_t Month, Day, Hour, Minute, Second, Standard;
    TCtrlValue Value;
};
static_assert(sizeof(THistRec) == 14);

// History sample and multi-read item handed to callers.
struct THistSample {
    int64_t Time;
    uint8_t Quality;
    uint8_t State;
    uint8_t ValueType;
    uint8_t Value[4];
    uint8_t Filler;
};
static_assert(sizeof(THistSample) == 16);
struct THistItem {
    THistSample Sample;
    int32_t Index;
};
static_assert(sizeof(THistItem) == 20);
#pragma pack(pop)

constexpr uint8_t kGood = 192;

// Text values: the value bytes of a STRING value hold a key into the holder's text store; the
// texts themselves travel beside the values (see TextValue below).
struct TextValue {
    TCtrlValue v{};
    std::string text;
};

class TController;

struct TControllerCfg {
    std::vector<uint8_t> Image;
    uint8_t StaticGUID[16]{};
    std::string Name;
    std::string Groupname;
    uint8_t Number = 0;
    std::vector<TPAAItem> Params;
    std::vector<int32_t> ByPassport; // 65536 entries: list index or -1
    uint16_t ParamQuan = 0;
    uint8_t LinkType = 0;
    int32_t PeriodTCP = 30000, PeriodCOM = 30000;
    bool LinkRS232 = false;
    int32_t ComPort = 0;
    int32_t Speed = 0;
    int32_t DataBits = 0, Parity = 0, StopBits = 0;
    int32_t ToutBetwBytesMSec = 0;
    int32_t InBufferSize = 0, OutBufferSize = 0;
    uint16_t ToutGetParamMSec = 0;
    bool UseModem = false;
    std::string PhoneString;
    std::string InitString;
    int32_t HangUpSec = 0, RedialCnt = 0, TimeOutBRedial = 0;
    bool LinkUDP = false;
    uint16_t IPPortNumber = 0;
    std::string IPAddress;
    uint16_t UDPTimeOutMs = 0;
    bool PollAddressSet = false;
    uint8_t ModbusAddrPoll = 0;
    std::shared_ptr<TController> Thread; // shared: a late caller never touches a freed thread
    std::mutex ThreadMutex;
    int32_t IgnoreErrSec = 0;
    bool UseIECtask = false;
    uint8_t CntMode = 0;
    std::string Folder; // configuration folder of the controller's station

    std::shared_ptr<TController> thread() {
        std::lock_guard l(ThreadMutex);
        return Thread;
    }
    uint8_t pollAddress() const { return PollAddressSet ? ModbusAddrPoll : Number; }
    int findByAddress(uint16_t address) const;
};

using CfgPtr = std::shared_ptr<TControllerCfg>;
using CfgTable = std::array<CfgPtr, 256>;

struct STATION {
    uint8_t ID = 0;
    std::string Name;
    bool Loaded = false;
    CfgTable Controllers;
};

// Module state, one per loaded library. Its destruction (library unload, process exit without
// DEINITIALIZE) first ends the polling threads, then releases the records they work on.
struct Module {
    ~Module();
    bool initialised = false;
    std::atomic<bool> started{false};
    int32_t currentStation = -1;
    TInitRecord record{};
    TEventsFunctions events{};
    bool hasEvents = false;
    std::string projectFile, projectFolder;
    std::unique_ptr<TParamPicker> picker;
    int32_t comPort = 0;
    std::string configFolder;
    std::vector<STATION> stations;
    CfgTable working;
    CfgTable secondPort;
    std::atomic<int32_t> stationFilter{kNoStationChosen}; // the init copy's station number
    bool serverModule = false; // slot 0 of the server: a null events table is allowed
    std::string pickerFolder;  // where ParamPicker.so is loaded from (empty: program folder)
};

Module &module();

// Log line through the init record's log writer (UTF-8 in, windows-1251 out).
void WriteLog(const std::string &text);
std::string LinkStatusText(uint8_t code);

// Entry points (12.101).
int32_t Initialize(const TInitRecord *record);
int32_t Deinitialize();
int32_t SetCurrentStation(int32_t station);
int32_t StartController(int32_t number);
// Tests: moves STARTCONTROLLER's clock on by ms.
void advanceStartControllerClock(int64_t ms);
int32_t SetComPortD(int32_t port);
int32_t LoadStationConfig(int station);

// Passports (12.102).
int32_t ReadPassport(TPasspState *p);
char *ReadPassportString(TPasspState *p); // malloc'd windows-1251 text, or null
int32_t WritePassport(TPasspState *p);
int32_t WritePassportString(TPasspState *p, const char *text); // text in windows-1251
const char *GetPassportError(const TPasspState *p);                 // windows-1251, per thread
int32_t GetPassportInformation(TPasspState *p, TPassportInfo *info);
int FindParam(const TPasspState &p, const TControllerCfg *c);
bool ConvertCtrlValue(uint8_t target, TextValue &v);
bool DecodePackedDateTime(uint32_t packed, int64_t &fileTime);

// Thread control (12.104).
int32_t StartControllerThread(const CfgPtr &c);
int32_t StopControllerThread(const CfgPtr &c);
int32_t CtrlReadParam(const CfgPtr &c, uint16_t address, uint16_t passp, TextValue &v, int64_t &time);
int32_t CtrlWriteParam(const CfgPtr &c, uint16_t address, uint16_t passp, TextValue &v, int64_t &time);
int32_t CtrlReadServiceParam(const CfgPtr &c, int number, TextValue &v, int64_t &time);
int32_t CtrlWriteServiceParam(const CfgPtr &c, int number, TextValue &v, int64_t time);
int32_t CtrlHistorySession(const CfgPtr &c, bool open);
int32_t CtrlReadHistory(const CfgPtr &c, uint16_t passp, const uint8_t *guid, uint8_t selector, const TDateRec &start,
                        int maxCount, THistRec *buffer);

// History (12.103).
using TFreeHistory = void (*)(void *);
void FreeHistory(void *p);
int32_t ReadHistoryPassport2(TPasspState *p, int64_t from, int64_t to, THistSample **out, TFreeHistory *freeFn);
int32_t MultiReadHistory(int32_t count, TPasspState **ps, int64_t from, int64_t to, THistItem **out,
                         TFreeHistory *freeFn, int32_t *itemCount, bool getHistory);
// Dead band, scale and offset of an analog sample, inversion of a discrete one (status 108 when
// the result is no number).
void ScaleHistorySample(THistSample &s, const TPAAItem &item);
int32_t GetHistoryBegin(int32_t number);
int32_t GetHistoryEnd(int32_t number);

// Stops every polling thread of the current station.
void shutdownThreads();

} // namespace jlogic
