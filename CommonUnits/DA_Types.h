#pragma once
// Passport records shared by every part of the system. The same bytes travel on the wire,
// through the server's callbacks and in the HMI.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#pragma pack(push, 1)

// Passport head: station (0 = local station), passport type, group, passport number.
struct TPasspHead {
    uint8_t StationID;
    uint8_t PasspType;
    uint8_t GroupID;
    uint16_t PasspID;
};
static_assert(sizeof(TPasspHead) == 5);

// Passport state: head, 4 spare bytes, UTC FILETIME at 9, quality 17, status 18, value kind 19,
// value 20..23 (float32 for analog, byte 20 for discrete).
struct TPasspState {
    TPasspHead Head;
    uint8_t Reserved[4];
    int64_t Time;
    uint8_t Quality;
    uint8_t State;
    uint8_t ValueType;
    union {
        float AsFloat;
        uint8_t AsByte;
        uint8_t Bytes[4];
        int32_t AsInt;
    } Value;
};
static_assert(sizeof(TPasspState) == 24);
static_assert(offsetof(TPasspState, Time) == 9);
static_assert(offsetof(TPasspState, Quality) == 17);
static_assert(offsetof(TPasspState, State) == 18);
static_assert(offsetof(TPasspState, ValueType) == 19);
static_assert(offsetof(TPasspState, Value) == 20);

#pragma pack(pop)

// Controller passport types: the group number takes part in their identity.
constexpr uint8_t kPasspTypeController = 222;
constexpr uint8_t kPasspTypeControllerTU = 223;

// Value kinds at offset 19.
enum : uint8_t { vtNone = 0, vtAnalog = 1, vtDiscrete = 2, vtText = 3 };

// Status codes at offset 18 as callers read them.
enum : uint8_t {
    psNormal = 0,           // 0..4 good, the number being the limit zone
    psBelowWarning = 1,
    psAboveWarning = 2,
    psBelowAlarm = 3,
    psAboveAlarm = 4,
    psUnreliable = 43,
    psNoServer = 77,        // with quality 255 from the client library
    psNoReadPermission = 222,
    psNotInDb = 252,
    psNoValueFromDb = 253,
    psNotPolledYet = 254,
};
constexpr uint8_t kQualityNoAnswer = 255;

inline bool isControllerPassport(uint8_t type) {
    return type == kPasspTypeController || type == kPasspTypeControllerTU;
}

// Station, type and number equal; for the controller passport types also the group.
inline bool samePassport(const TPasspHead &a, const TPasspHead &b) {
    if (a.StationID != b.StationID || a.PasspType != b.PasspType || a.PasspID != b.PasspID)
        return false;
    return !isControllerPassport(a.PasspType) || a.GroupID == b.GroupID;
}
inline bool operator==(const TPasspHead &a, const TPasspHead &b) { return samePassport(a, b); }

inline bool isGoodState(const TPasspState &s) { return s.State <= 4; }

inline float analogValue(const TPasspState &s) { return s.Value.AsFloat; }
inline bool discreteValue(const TPasspState &s) { return s.Value.Bytes[0] != 0; }
inline void setAnalogValue(TPasspState &s, float v) {
    s.ValueType = vtAnalog;
    s.Value.AsFloat = v;
}
inline void setDiscreteValue(TPasspState &s, bool v) {
    s.ValueType = vtDiscrete;
    s.Value.AsInt = 0;
    s.Value.Bytes[0] = v ? 1 : 0;
}

// Polling groups of the HMI.
enum TPasGroup : uint8_t { pgNormal = 0, pgFast = 1 };
enum TParamType : uint8_t { pt_Any = 0, pt_Analog = 1, pt_Discret = 2 };
enum TGroupType : uint8_t { gtPasspRoot = 0, gtJLogicRoot = 1, gtStation = 2, gtController = 3, gtGroup = 4 };

// The records below are exchanged through C exports of our own libraries. Texts behind their
// pointers are windows-1251 and belong to whoever filled the record. A record with pointers grows
// with the pointer size; only the pointer-free ones keep their stored sizes.
#pragma pack(push, 1)

// Passport information as the parameter picker fills it: seven texts, then three limit pairs
// (measuring range, pre-alarm, alarm; upper first).
struct TPassportInfoStr {
    const char *StationName;
    const char *StationOSName;
    const char *PasspTypeName;
    const char *Cipher; // parameter code
    const char *GroupName;
    const char *ParamName;
    const char *Units;
    float UpMeasuringBorder;
    float DownMeasuringBorder;
    float UpPreAlarm;
    float DownPreAlarm;
    float UpAlarm;
    float DownAlarm;
};
// The same record under the name the controller manager and the picker bindings use.
struct TPassportInfo : TPassportInfoStr {};
static_assert(sizeof(TPassportInfo) == sizeof(TPassportInfoStr));

// One entry of the parameter tree (the picker's group enumeration).
struct TPickerTreeItem {
    const char *Name;
    uint8_t Type;   // TGroupType
    uint8_t Number; // station, controller or group number
    int32_t ImageIndex;
};

// Four value bytes: float32 for analog values, the first byte for discrete ones.
union TValueBytes {
    float AsFloat;
    uint8_t AsByte;
    uint8_t Bytes[4];
    int32_t AsInt;
};
static_assert(sizeof(TValueBytes) == 4);

// Archive address of a parameter: station, passport type, group, passport number (stored form).
struct TR_PasspAddr {
    int16_t StationID;
    int16_t PasspType;
    int16_t GroupID;
    int32_t PasspID;
};
static_assert(sizeof(TR_PasspAddr) == 10);

// Archive sample as the archive stores it (15 bytes).
struct TArchiveSample {
    int64_t TimeStamp; // FILETIME, UTC
    uint8_t TagQuality; // 192 good
    uint8_t PasspQuality; // 0 good, 43 source not good
    uint8_t ValueType;    // 1 analog, 2 discrete
    TValueBytes Value;
};
static_assert(sizeof(TArchiveSample) == 15);

// One sample of one archive parameter as the reader hands it to a callback.
struct TParamDataRecord {
    int32_t ParamID;
    double RecordTime; // date-time, UTC for the UTC calls
    int64_t TimeStamp; // FILETIME, UTC
    uint8_t TagQuality;
    uint8_t PasspQuality;
    uint8_t ValueType;
    TValueBytes Value;
};
static_assert(sizeof(TParamDataRecord) == 27);
static_assert(offsetof(TParamDataRecord, RecordTime) == 4);
static_assert(offsetof(TParamDataRecord, TimeStamp) == 12);
static_assert(offsetof(TParamDataRecord, Value) == 23);

// Samples around a moment: left, right and interpolated; ResultCode 1 left valid, 2 right valid,
// 3 both.
struct TSampleRecord {
    int32_t ParamID;
    TParamDataRecord Left;
    TParamDataRecord Right;
    TParamDataRecord Interpolated;
    int32_t ResultCode;
};
static_assert(sizeof(TSampleRecord) == 89);
static_assert(offsetof(TSampleRecord, ResultCode) == 85);

// 80-bit extended float as the statistics records store it (little-endian x87 layout).
struct TExtended80 {
    uint8_t Bytes[10];
    double toDouble() const;
    static TExtended80 fromDouble(double v);
};
static_assert(sizeof(TExtended80) == 10);

inline double TExtended80::toDouble() const {
    uint64_t m = 0;
    for (int i = 7; i >= 0; --i)
        m = (m << 8) | Bytes[i];
    const unsigned se = Bytes[8] | (unsigned(Bytes[9]) << 8);
    const bool negative = se & 0x8000;
    const int e = int(se & 0x7FFF);
    double v;
    if (e == 0x7FFF)
        v = (m << 1) == 0 ? INFINITY : NAN;
    else if (m == 0)
        v = 0.0;
    else
        v = std::ldexp(static_cast<double>(m), e - 16383 - 63);
    return negative ? -v : v;
}

inline TExtended80 TExtended80::fromDouble(double v) {
    TExtended80 r{};
    uint64_t m = 0;
    unsigned se = std::signbit(v) ? 0x8000 : 0;
    if (std::isnan(v)) {
        se |= 0x7FFF;
        m = 0xC000000000000000ULL;
    } else if (std::isinf(v)) {
        se |= 0x7FFF;
        m = 0x8000000000000000ULL;
    } else if (v != 0.0) {
        int ex = 0;
        double f = std::frexp(std::fabs(v), &ex); // 0.5 <= f < 1
        m = static_cast<uint64_t>(std::ldexp(f, 64));
        se |= static_cast<unsigned>(ex + 16382);
    }
    for (int i = 0; i < 8; ++i)
        r.Bytes[i] = static_cast<uint8_t>(m >> (8 * i));
    r.Bytes[8] = static_cast<uint8_t>(se);
    r.Bytes[9] = static_cast<uint8_t>(se >> 8);
    return r;
}

// Statistics of one parameter over a window, handed to the integral callback.
struct TIntegralRecord {
    int32_t ParamID;
    int32_t Quantity;
    int32_t GoodQuantity;
    TExtended80 Sum;
    TExtended80 Average;
    TExtended80 AverageExtra;
    TExtended80 AverageChasm;
    TExtended80 Integral;
    TExtended80 IntegralExtra;
    TExtended80 IntegralChasm;
    TExtended80 PercentChasmTime;
    TExtended80 Authenticity;
    TParamDataRecord Min;
    TParamDataRecord Max;
    TParamDataRecord First;
    TParamDataRecord Last;
    int32_t ResultCode;     // 0 computed, -1 error
    const char *ResultText; // valid during the callback
};
static_assert(offsetof(TIntegralRecord, Min) == 102);
static_assert(offsetof(TIntegralRecord, Last) == 183);
static_assert(offsetof(TIntegralRecord, ResultCode) == 210);

// Time statistics of one parameter against a band.
struct TTimeStatRecord {
    int32_t Quantity;
    int32_t GoodQuantity;
    int32_t GoodInCondQuantity;
    TExtended80 PercentTimeInCond;
    TExtended80 Reliability;
    TExtended80 PercentTimeInGood;
};
static_assert(sizeof(TTimeStatRecord) == 42);

// One violation of the borders, handed to the derange callback.
struct TDerangeRecord {
    int32_t Code;
    const char *Text;
    TParamDataRecord Sample;
    float Min;
    float Max;
    float Average;
};

// Description of an archive database.
struct TDBInfoRec {
    const char *Alias;
    const char *FileName;
    int32_t StationID;
    const char *Name;
    const char *Comments;
    int16_t DBType;
    float Delta;
    int32_t WritePeriod;       // ms
    int32_t ForcedWritePeriod; // s
    int32_t StorageDays;
    int32_t Version;
    int16_t Reserved;
    uint8_t WriteOnlyChanges;
};

// Description of an archive parameter.
struct TDBParamInfoRec {
    const char *Alias;
    int32_t ParamID;
    const char *ArchGroupName;
    uint8_t StationID;
    uint8_t PasspType;
    uint8_t GroupID;
    uint16_t PasspID;
    uint8_t ValueType;
    const char *StationName;
    const char *StationType;
    const char *PasspTypeName;
    const char *Cipher;
    const char *FullName;
    const char *GroupName;
    const char *Unit;
    float UpMeasuringBorder;
    float DownMeasuringBorder;
    float PMA; // upper pre-alarm
    float PMI; // lower pre-alarm
    float AMA; // upper alarm
    float AMI; // lower alarm
};

// The archive parameter of a passport: database identifier (GUID text, the reader's) and id.
struct TDBParamRef {
    const char *DBName;
    int32_t ParamID;
};

#pragma pack(pop)

// Callbacks of the archive reader; false stops the delivery. User data is pointer-sized.
using TDataCallback = bool (*)(intptr_t userData, const TParamDataRecord *sample);
using TSampleCallback = bool (*)(intptr_t userData, const TSampleRecord *samples);
using TIntegralCallback = bool (*)(intptr_t userData, const TIntegralRecord *record);
using TDerangeCallback = bool (*)(intptr_t userData, const TDerangeRecord *record);

// Alarm records of the alarm service.
enum TAlrmType : uint8_t {
    atEvent = 0,
    atVPU = 1,
    atNPU = 2,
    atVAU = 3,
    atNAU = 4,
    atNone = 5, // return to norm
    atFalse = 6,
    atTrue = 7,
    atSwitch = 8,
    atString = 9,
};
enum TAlrmPrior : uint8_t { apNone = 0, apLow = 1, apMediumLow = 2, apMedium = 3, apMediumHigh = 4, apHigh = 5 };
enum TAlrmState : uint8_t { asAck = 0, asActive = 1, asPassive = 2 };
enum TAlrmObjType : uint8_t { aotMessage = 0, aotAlarm = 1 };

#pragma pack(push, 1)
// One alarm or message as the alarm client hands it to a subscriber; valid during the callback.
struct TAlrmStr {
    int32_t Id;
    uint8_t Kind;  // TAlrmObjType
    uint8_t State; // TAlrmState
    uint8_t Code;  // TAlrmType
    TPasspState Passp;
    uint8_t Prior; // TAlrmPrior
    double Time;   // date-time
    const char *ValueText;
    const char *Message;
};
static_assert(offsetof(TAlrmStr, Passp) == 7);
static_assert(offsetof(TAlrmStr, Prior) == 31);
static_assert(offsetof(TAlrmStr, Time) == 32);
static_assert(offsetof(TAlrmStr, ValueText) == 40);
#pragma pack(pop)
