#pragma once
// The contract between the acquisition server and its processing modules: the init record handed
// to INITIALIZE, the callbacks the server offers through it, the events-library table, and the
// signatures of the exports a module offers.
//
// Texts that cross this contract (log lines, passport texts, status texts, events texts) are
// windows-1251 bytes; file paths are the file system's own bytes. Every callback may be called
// from any thread unless said otherwise; the module exports are called on the server's main
// thread, except ONPARAMCHANGED (the server's change-dispatcher thread) and the passport entry
// points (any thread that reads or writes passports).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "DA_Types.h"
#include "EventsDll.h"

// The process's lock for database-client access: one per host process, handed to every module.
using TDBClientLock = std::recursive_mutex;

#pragma pack(push, 1)

// The events library's entries as the server hands them to its modules: the server's own binding
// of the library (TEvents), in that order.
using TEventsTable = TEventsFunctions;
static_assert(sizeof(TEventsTable) == 15 * sizeof(void *));

// Callbacks of the server.
// Appends one line to the server's log; code is an address inside the calling module (its name is
// added to the line), or 0 (the server then names the module that made the call).
using TSrvAddToLog = void (*)(const char *text, const void *code);
// Reads the passport whose head is in the record; 0 when routed (the outcome in bytes 17-23),
// -1 null record, kSrvNoTarget / kSrvWrongStation with status 100 / 107.
using TSrvReadPassport = int32_t (*)(TPasspState *state);
// Writes the value in the record to the passport; the target module's result, or the codes above.
using TSrvWritePassport = int32_t (*)(TPasspState *state);
// The current text of a string passport, allocated by the server: release it with SrvFreeString.
// Null when there is no text (the status says why).
using TSrvReadPassportString = char *(*)(TPasspState *state);
using TSrvFreeString = void (*)(char *text);
// Reports a changed passport: the server hands a copy to ONPARAMCHANGED of every started module.
using TSrvParamChanged = void (*)(const TPasspState *state);
// Status text of a record's status byte, as the module that serves the passport gives it. The
// text stays valid on the calling thread until its next call.
using TSrvGetPassportError = const char *(*)(const TPasspState *state);
// Reads count records lying stride bytes apart (stride at least the record's size), each as
// SrvReadPassport would, its result in results[k]. The request module reads a datagram's items
// with one call.
using TSrvReadPassports = void (*)(void *states, uint32_t count, uint32_t stride, int32_t *results);

constexpr int32_t kSrvNoTarget = -100;     // status 100: no module serves the passport
constexpr int32_t kSrvWrongStation = -107; // status 107: another station and no way to reach it
constexpr uint8_t kStatusNoTarget = 100;
constexpr uint8_t kStatusWrongStation = 107;
constexpr uint8_t kStatusUnknownError = 109; // a refusal that named no state of its own
constexpr int32_t kNoStationChosen = -666;

constexpr uint32_t kInitRecordVersion = 1;

// The init record. A module copies min(Size, sizeof(TInitRecord)) bytes of it and uses only the
// fields that lie inside the copied size (initRecordHas below).
struct TInitRecord {
    uint32_t Size;
    uint32_t Version;
    void *AppWindow;            // not used here: null
    const char *ProjectFile;    // full path of the project file
    const TEventsTable *Events; // null when the server has not bound the events library
    TSrvAddToLog SrvAddToLog;   // may be null: the module does not log
    TSrvReadPassport SrvReadPassport;
    int32_t StationID; // local station; kNoStationChosen when none is chosen
    uint8_t Flag;      // set to 0 by a caller that fills its own record
    TSrvReadPassportString SrvReadPassportString;
    // Version 1 additions.
    TSrvWritePassport SrvWritePassport;
    TSrvParamChanged SrvParamChanged; // the change broadcaster
    TDBClientLock *DBLock;            // the process's database-client lock
    TSrvFreeString SrvFreeString;
    TSrvGetPassportError SrvGetPassportError;
    TSrvReadPassports SrvReadPassports;
};

// Record of CONFIGMOD (a module's own set-up dialog).
struct TConfigModRecord {
    uint32_t Size;
    uint32_t Version;
    void *AppWindow;
    const char *ProjectFile;
    const char *ModuleFile;
    const TEventsTable *Events;
    void (*Log)(const char *text);
    TDBClientLock *DBLock;
};

#pragma pack(pop)

// True when a record of the given size carries the field at that offset.
#define initRecordHas(record, field)                                                                                   \
    ((record) != nullptr && (record)->Size >= offsetof(TInitRecord, field) + sizeof((record)->field))

// Copies the prefix of a server's record that this module knows; fields beyond the given size
// stay zero. False for a null record or one too short to carry its own size and version.
inline bool copyInitRecord(const TInitRecord *from, TInitRecord &to) {
    std::memset(&to, 0, sizeof(to));
    if (!from || from->Size < offsetof(TInitRecord, AppWindow))
        return false;
    size_t n = from->Size < sizeof(TInitRecord) ? from->Size : sizeof(TInitRecord);
    std::memcpy(&to, from, n);
    to.Size = static_cast<uint32_t>(n);
    return true;
}

// The exports of a processing module (extern "C", upper-case names). INITIALIZE, DEINITIALIZE,
// STARTPROCESS, STOPPROCESS and WINDOWINFOPROCESS are required; the rest are optional.
extern "C" {
// A result of 0 or more means loaded.
using TINITIALIZE = int32_t (*)(void *window, TInitRecord *record);
using TDEINITIALIZE = int32_t (*)(void *window);
using TSTARTPROCESS = int32_t (*)(void *window);
using TSTOPPROCESS = int32_t (*)(void *window);
using TWINDOWINFOPROCESS = int32_t (*)(void *window);
using TONPARAMCHANGED = int32_t (*)(TPasspState *state);
using TABOUTMOD = int32_t (*)(void *window);
using TCONFIGMOD = int32_t (*)(void *window, TConfigModRecord *record);

// Passport entry points of a module that serves passports (slot 0: controller passports, slot 1:
// the station's other local passports).
// -1 null record; otherwise 0 with the outcome in bytes 17-23.
using TREADPASSPORT = int32_t (*)(TPasspState *state);
// Optional: count records stride bytes apart, each read as READPASSPORT reads it, its result in
// results[k]. The server reads a run of records bound for one module with one call.
using TREADPASSPORTS = void (*)(void *states, uint32_t count, uint32_t stride, int32_t *results);
// A new text owned by the module (release it with the module's FREESTRING), or null.
using TREADPASSPORTSTRING = char *(*)(TPasspState *state);
// 0 written; negative codes as the module defines them.
using TWRITEPASSPORT = int32_t (*)(TPasspState *state);
using TWRITEPASSPORTSTRING = int32_t (*)(TPasspState *state, const char *text);
// Text of the record's status byte, owned by the module.
using TGETPASSPORTERROR = const char *(*)(TPasspState *state);
// Releases a text the module returned.
using TFREESTRING = void (*)(char *text);
}
