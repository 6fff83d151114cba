#pragma once
// The controller poll thread: one object polls one metering controller (USPD) and the metering
// points (TU) behind it, through the controller runtime (GSM controllers), the controller
// manager (the maker's controller) or the UM-31 text protocol.
//
// Calling order: constructor, SetLogCallback, AddTU for each point, Build, InitController, then
// Run or RunWithHistory when InitController returned true; wait until Finished(); read Success(),
// ReadValuesTU for each point and HalfHourList(); destroy.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommonUnits/DA_Types.h"
#include "Controllers/JLogicLibD/JLogicLibD.h"
#include "Platform/FileTime.h"
#include "Um31.h"

#pragma pack(push, 1)

// Controller descriptor.
struct JLOGIC_USPD {
    int32_t TypeUSPD; // 1 GSM modem, 2 Mercury 228 gateway, 3 the maker's controller, 4 UM-31
    char PhoneGSM[20];
    char AddrConcPLC[32]; // kinds 1, 2: PLC concentrator addresses (hex, comma-separated); kind 4: the password
    int32_t JLStID;
    int32_t JLAddr;
    int32_t Priority;
};
static_assert(sizeof(JLOGIC_USPD) == 68);
static_assert(offsetof(JLOGIC_USPD, PhoneGSM) == 4);
static_assert(offsetof(JLOGIC_USPD, AddrConcPLC) == 24);
static_assert(offsetof(JLOGIC_USPD, JLStID) == 56);
static_assert(offsetof(JLOGIC_USPD, Priority) == 64);

// Metering point descriptor. Dates are local date-times.
struct JLOGIC_TU {
    char Name[100];
    int32_t Id;
    int32_t TypeTU; // 1 Mercury 230, 2 Mercury PLC, 3 SET-4TM, 4 point of the maker's controller, 5 UM-31
    int32_t Addr;
    int32_t Const;
    uint16_t Word1; // passed into the configuration image unchanged
    uint16_t Word2;
    uint8_t TariffMask;
    uint8_t Filler[3];
    uint32_t ValueMask;
    char Password[16];
    double HhBegin;
    double HhEnd;
    uint32_t Um31Serial;
    int32_t Reserved;
    double EventsSince;
};
static_assert(sizeof(JLOGIC_TU) == 176);
static_assert(offsetof(JLOGIC_TU, Id) == 100);
static_assert(offsetof(JLOGIC_TU, Word1) == 116);
static_assert(offsetof(JLOGIC_TU, TariffMask) == 120);
static_assert(offsetof(JLOGIC_TU, ValueMask) == 124);
static_assert(offsetof(JLOGIC_TU, Password) == 128);
static_assert(offsetof(JLOGIC_TU, HhBegin) == 144);
static_assert(offsetof(JLOGIC_TU, Um31Serial) == 160);
static_assert(offsetof(JLOGIC_TU, EventsSince) == 168);

// One value cell, the runtime's own format.
struct JLOGIC_PARAM {
    uint8_t Quality;   // 0xC0 a value
    uint8_t KindFlags; // bits 5-7: 0 float, 1 unsigned, 2 signed; bits 0-4 flags of the runtime
    uint8_t Value[4];
};
static_assert(sizeof(JLOGIC_PARAM) == 6);

constexpr int kJlogicInstantCells = 23;
constexpr int kJlogicEnergyCells = 28;

// The values of one metering point.
struct JLOGIC_VALUES {
    uint8_t Valid;
    uint8_t Valid2;
    uint8_t Pad[6];
    double ReadTime;
    // P Pa Pb Pc Q Qa Qb Qc S Sa Sb Sc Ua Ub Uc Ia Ib Ic COS COSa COSb COSc F
    JLOGIC_PARAM Instant[kJlogicInstantCells];
    JLOGIC_PARAM ClockDiff;
    JLOGIC_PARAM Energy[5][kJlogicEnergyCells]; // block 0 the total, 1..4 the tariffs
};
static_assert(sizeof(JLOGIC_VALUES) == 1000);
static_assert(offsetof(JLOGIC_VALUES, ReadTime) == 8);
static_assert(offsetof(JLOGIC_VALUES, Instant) == 16);
static_assert(offsetof(JLOGIC_VALUES, ClockDiff) == 16 + 6 * 23);
static_assert(offsetof(JLOGIC_VALUES, Energy) == 160);

// One half-hour slice.
struct JLOGIC_HALFHOUR {
    JLOGIC_TU *Point;
    double Time;
    JLOGIC_PARAM APlus, AMinus, RPlus, RMinus;
    uint8_t Done;
    uint8_t Pad[3];
    int32_t Id;
    char Name[100];
};
static_assert(offsetof(JLOGIC_HALFHOUR, Time) == 8);
static_assert(offsetof(JLOGIC_HALFHOUR, APlus) == 16);
static_assert(offsetof(JLOGIC_HALFHOUR, AMinus) == 22);
static_assert(offsetof(JLOGIC_HALFHOUR, RPlus) == 28);
static_assert(offsetof(JLOGIC_HALFHOUR, RMinus) == 34);
static_assert(offsetof(JLOGIC_HALFHOUR, Done) == 40);
static_assert(offsetof(JLOGIC_HALFHOUR, Id) == 44);
static_assert(offsetof(JLOGIC_HALFHOUR, Name) == 48);

#pragma pack(pop)

// One metering point of the poll plan.
struct JLOGIC_TU2 {
    JLOGIC_TU Tu{};              // the caller's record; TypeTU holds the protocol code
    JLOGIC_TU *Caller = nullptr; // the caller's record itself
    int ParamCount = 0;
    int FirstParam = 0; // offset of its first parameter inside its task
    std::unique_ptr<TUm31Data> Um31Current, Um31Month;
};

// One protocol of the poll plan: one serial task of the runtime.
struct JLOGIC_PROTOCOL {
    int32_t Code = 0;
    std::vector<JLOGIC_TU2> Points;
    int TaskOffset = -1; // place of the task record in the image; -1 when none was written
    int ParamCount = 0;
    int TaskIndex = -1; // index of its task in the runtime; -1 when the runtime has none
};

// Waits and time-outs of the poll, in milliseconds.
struct JlogicTiming {
    int pauseMs = 1000;       // before a serial task, after "AT&D2", hang-up and start pauses
    int dialMs = 60000;       // a call's wait for a decisive answer
    int redialMs = 10000;     // before a redial
    int hangupMs = 2000;      // after "+++" and "ATH" when the link goes down
    int readMs = 5000;        // one read of the port
    int readIntervalMs = 500; // the port's read-interval time-out
    int destroyMs = 30000;    // how long destruction waits for the thread
};

constexpr int kJlogicImageSize = 125000;
constexpr int kJlogicGlobalParams = 10000;
constexpr int kJlogicGlobalArray = 46;
constexpr int kJlogicFirstTask = 60048;

// Field and cell helpers shared with the driver's owners: a UTF-8 text into a fixed windows-1251
// field (cut by whole characters, the terminator kept) and back, a cell's float, and a local
// date-time as the runtime's time words (milliseconds 0, the last word given).
void JlogicPutText(char *field, size_t size, const std::string &utf8);
std::string JlogicFieldText(const char *field, size_t size);
float JlogicCellFloat(const JLOGIC_PARAM &cell);
RtDateTime JlogicRtDateTime(double t, uint16_t lastWord);

// Controller and metering-point kinds.
std::string UspdTypeName(int type);
std::string TuTypeName(int type);
bool IsValidUspdType(int type);
bool IsValidTuType(int type);
int ProtocolCodeOfTu(int type);
// The name of an energy cell for tariff t, with its alternative passport paths when asked.
std::string EnergyValueName(const std::string &base, int t, bool alternatives);
// "-", "NaN", the value, or "UNKN".
std::string ParamCellText(const JLOGIC_PARAM &cell);
// Offset of a half-hour channel's parameter inside a point's block; -1 for another bit.
int HalfHourParamOffset(uint32_t valueMask, uint32_t channelBit);
// Base names of the energy cells of the total (k / 2), and of the instantaneous cells.
const char *EnergyBaseName(int k);
const char *InstantCellName(int n);

// Emulation (ASCUE.ini EMULATE_GET_DATA): process-wide; its random source is seedable.
void SetJlogicEmulation(bool on);
bool JlogicEmulation();
void SeedJlogicEmulation(uint32_t seed);

// Where the controller libraries are loaded from (an absolute folder; the program folder by default).
void SetJlogicLibraryFolder(const std::string &folder);

// The owner's hooks for the controller manager's init record and the busy cursor. text gets
// the add-event and log-line texts (UTF-8), on whatever thread the manager uses.
struct JlogicOwnerHooks {
    std::string projectFile;
    std::function<void(const std::string &)> text;
    std::function<void(bool busy)> busyCursor;
    // The passport picker's look-ups for the maker's controller (GETJLOGICTUNAME with flag 1 and
    // GETPASSPORTBYFULLPATH); empty: the program-wide ParamPicker library.
    std::function<std::string(int station, int controller, int point)> tuName;
    std::function<bool(const std::string &path, TPasspState &state)> passportByPath;
};
void SetJlogicOwnerHooks(JlogicOwnerHooks hooks);

// The manager's DEINITIALIZE, bound with the manager (null until then).
using TJlogicDeinitialize = int32_t (*)(void *);
TJlogicDeinitialize JlogicMngrDeinitialize();

// What the meter-event reader gets: the plan, the runtime's history read and the log.
struct JlogicEventContext {
    const std::vector<JLOGIC_PROTOCOL> &Protocols;
    std::string UspdName;
    TGetHistoryST GetHistoryST; // the runtime's history read
    // Index of a protocol entry's task in the runtime (-1 none) is JLOGIC_PROTOCOL::TaskIndex; a
    // point's event parameter is FirstParam + HalfHourParamOffset(ValueMask, 0x20).
    std::function<void(const std::string &)> Log;
    std::function<bool()> StopRequested;
};
using TJlogicEventReader = std::function<int(const JlogicEventContext &)>;

class TJlogicCntrl {
  public:
    using TLogCallback = std::function<void(const std::string &)>;

    TJlogicCntrl(const JLOGIC_USPD *uspd, int comPort);
    ~TJlogicCntrl();
    TJlogicCntrl(const TJlogicCntrl &) = delete;
    TJlogicCntrl &operator=(const TJlogicCntrl &) = delete;

    // Before Run.
    void SetLogCallback(TLogCallback cb);
    void SetUspdName(const std::string &name);
    void SetAutoExit(bool on);
    void SetTiming(const JlogicTiming &t);
    void SetEventReader(TJlogicEventReader reader);

    int AddTU(JLOGIC_TU *tu, int id, const char *name);
    bool Build();
    bool InitController();
    void Run();
    void RunWithHistory();

    // After Finished() reads true.
    bool Finished() const;
    bool Success() const;
    std::string LastStatus() const;
    bool ReadValuesTU(JLOGIC_TU *tu, JLOGIC_VALUES *values, int a, int b);
    const std::vector<JLOGIC_HALFHOUR *> &HalfHourList() const;
    // Waits until the thread has ended (AutoExit set) or the time is up; true when it ended.
    bool WaitFor(int ms);

    // State, for owners and tests.
    int TypeUSPD() const;
    int ComPort() const;
    bool AutoExit() const;
    bool LinkUp() const;
    int ConcentratorCount() const;
    uint32_t Concentrator(int i) const;
    const std::vector<JLOGIC_PROTOCOL> &Protocols() const;
    const uint8_t *Image() const;
    int ImageLength() const;
    std::string ModemCommand() const;

    struct Impl;

  private:
    std::shared_ptr<Impl> d;
};
