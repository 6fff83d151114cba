#pragma once
// Passport records shared by every part of the system. The same bytes travel on the wire,
// through the server's callbacks and in the HMI.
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
