#pragma once
// Actions of the events writer: one per request of a client, run on the main and the reserve
// database, and kept as one line of the reserve file while a database misses them.
#include "Jevstypes.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace jec {

enum ActionKind : int8_t {
    akCreateGroup = 1,
    akOpenGroup = 2,
    akClearGroup = 3,
    akSetDescr = 4,
    akLastEvent = 5,
    akAddEvent = 6,
    akCtgGrpsList = 7,
    akAckAlarm = 9,
};

// Column sizes of the events tables; longer texts are cut to them.
constexpr size_t kEventTextSize = 1000, kUserNameSize = 50, kClientIdSize = 16, kCipherSize = 255, kGuidSize = 38,
                 kGroupNameSize = 50, kGroupDescrSize = 255, kGroupPasswordSize = 50;

// "dd.mm.yyyy hh:nn:ss.zzz" of a date-time and back (by position); false when it cannot be read.
std::string formatDateTime(double dt);
bool parseDateTime(const std::string &text, double &dt);
// UTC date-time -> local date-time of this computer.
double utcToLocal(double utc);
double nowUtc();

// The pieces of a reserve-file line after "DB=<flags>": "Act=6", "GrpId=5", ...
using LinePieces = std::vector<std::string>;

class TEventObject {
  public:
    explicit TEventObject(ActionKind kind, bool waiting, bool reservable)
        : Kind(kind), Waiting(waiting ? 1 : 0), Reservable(reservable) {}
    virtual ~TEventObject() = default;

    ActionKind Kind;
    std::atomic<uint8_t> Waiting;
    int32_t GroupId = 0;
    int32_t ErrCode = 0;
    bool Reservable;
    // The request's identity: the sending client's key and its number there (kept in the
    // reserve-file line and in the database's receipts, so that a request comes in once).
    std::string ClientKey;
    int64_t Seq = 0;
    bool HasUid() const { return Seq > 0 && !ClientKey.empty(); }
    // The client session waiting for the stored answer of this request (0: none).
    uint64_t Session = 0;

    // Runs on the database in its open transaction; throws fb::Error or std::runtime_error. The
    // data-changing kinds (3, 4, 6, 9) change nothing in the action, so that the main and the
    // reserve database may run one action at once.
    virtual void Run(evs::TDBObject &target) = 0;
    // Appends the fields after "GrpId=" (each preceded by TAB and blank).
    virtual void WriteLine(std::string &line) const { (void)line; }
    // Takes the fields back from the pieces after "GrpId="; false when the line cannot be used.
    virtual bool ReadLine(const LinePieces &pieces, size_t first) {
        (void)pieces;
        (void)first;
        return true;
    }
};

class TEvsObj_CreateGroup : public TEventObject {
  public:
    TEvsObj_CreateGroup() : TEventObject(akCreateGroup, true, true) { GroupId = -1; }
    std::string Name, Password, Description; // Password already scrambled
    double Created = 0;                      // UTC
    void Run(evs::TDBObject &target) override;
    void WriteLine(std::string &line) const override;
    bool ReadLine(const LinePieces &pieces, size_t first) override;
    // An old line's statement "INSERT INTO GROUPS_LIST ..." with its values as literals.
    bool ReadLegacySql(const std::string &sql);
};

class TEvsObj_OpenGroup : public TEventObject {
  public:
    TEvsObj_OpenGroup() : TEventObject(akOpenGroup, true, false) {}
    std::string Name;
    bool Done = false;
    void Run(evs::TDBObject &target) override;
};

class TEvsObj_ClearGroup : public TEventObject {
  public:
    TEvsObj_ClearGroup() : TEventObject(akClearGroup, false, true) {}
    void Run(evs::TDBObject &target) override;
    bool ReadLegacySql(const std::string &sql);
};

class TEvsObj_SetGrpDescr : public TEventObject {
  public:
    TEvsObj_SetGrpDescr() : TEventObject(akSetDescr, false, true) {}
    std::string Description;
    void Run(evs::TDBObject &target) override;
    void WriteLine(std::string &line) const override;
    bool ReadLine(const LinePieces &pieces, size_t first) override;
    bool ReadLegacySql(const std::string &sql);
};

class TEvsObj_GetLastEvent : public TEventObject {
  public:
    TEvsObj_GetLastEvent() : TEventObject(akLastEvent, true, false) {}
    uint8_t Station = 255, PasspType = 255, Group = 255;
    uint16_t PasspId = 0xFFFF;
    double Time = 0;
    void Run(evs::TDBObject &target) override;
};

class TEvsObj_AddEvent : public TEventObject {
  public:
    TEvsObj_AddEvent() : TEventObject(akAddEvent, false, true) {}
    std::string EventText, UserName;
    uint8_t EventType = 0;
    uint8_t Station = 255, PasspType = 255, Group = 255;
    uint16_t PasspId = 0xFFFF;
    double PasspTime = 0;
    float Value = 0;
    uint8_t Quality = 0;
    std::string AlarmGuid;
    uint8_t Priority = 0;
    std::string ClientId;
    double EventTime = 0; // UTC
    std::string Cipher;
    void Run(evs::TDBObject &target) override;
    void WriteLine(std::string &line) const override;
    bool ReadLine(const LinePieces &pieces, size_t first) override;
    bool PassportComplete() const { return Station != 255 && PasspType != 255 && Group != 255 && PasspId != 0xFFFF; }
};

class TEvsObj_GetCtgGrpsList : public TEventObject {
  public:
    explicit TEvsObj_GetCtgGrpsList(evs::TDBEvents *config)
        : TEventObject(akCtgGrpsList, true, false), Config(config) {}
    evs::TDBEvents *Config;
    std::string Xml;
    bool Done = false;
    void Run(evs::TDBObject &target) override;
};

class TEvsObj_AckAlarm : public TEventObject {
  public:
    TEvsObj_AckAlarm() : TEventObject(akAckAlarm, false, true) {}
    std::string AlarmGuid, User;
    double Time = 0;
    void Run(evs::TDBObject &target) override;
    void WriteLine(std::string &line) const override;
    bool ReadLine(const LinePieces &pieces, size_t first) override;
    bool ReadLegacySql(const std::string &sql);
};

// A new action of a kind that the reserve file keeps; null for other kinds.
std::unique_ptr<TEventObject> makeReservableAction(int kind);

// Texts in reserve-file fields: TAB, LF and CR stand as the separator controls 0x1C-0x1E.
std::string escapeField(const std::string &text);
std::string unescapeField(const std::string &text);

} // namespace jec
