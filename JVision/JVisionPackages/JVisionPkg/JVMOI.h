#pragma once
#include <mutex>
// The HMI object interface: records, the passport reference, property and address lists, the
// host base class and every interface between the HMI, its mimic objects and its extensions.
//
// Every method runs on the main thread except those marked "Any thread" (CONTRACT.md, section 8).
//
// Interfaces are abstract classes carrying their GUID (IID); methods are declared in slot order
// (the first three slots, for query, add-ref and release, are the host's QueryInterface and the
// object query below). Nothing counts references: the mimic owns its objects, the program owns the host.
//
// Object side: a mimic object is a TControl (JVControls.h) whose class lists the interfaces it
// implements in Q_INTERFACES; the HMI finds them with JVMOI::QueryInterface(object, IID, &p) or
// Supports<I>(). The package contract as a whole: JVision/JVisionPackages/CONTRACT.md.
// Host side: the HMI's host derives from TJVControl and the IJV* interfaces and lists in
// Q_INTERFACES every GUID it answers (parents of derived interfaces included).
#include "CommonUnits/DA_Types.h"
#include "JVControls.h"
#include "Platform/FileTime.h"
#include "Platform/Guid.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <vector>

class QApplication;
class QIODevice;
class QMenu;
class QWidget;
struct QMetaObject;

using TGUID = platform::Guid;
using TDateTime = platform::TDateTime;

// The 24-byte passport state under the interface package's name.
using TPassp = TPasspState;

// A host record as objects hold it: an opaque handle, read only through TCBGetPasspState /
// IJVPassp::GetPasspState, which copy the record under the writer's lock. The record behind a
// handle stays allocated while the mimic or the host lives; one that is no longer polled is
// marked invalid (the copy then fails), never freed under a holder.
struct TPasspHandleRecord;
using TPasspHandle = const TPasspHandleRecord *;

#pragma pack(push, 1)
// Alarm state of a passport: active, and the further (acknowledged) flag.
struct TAlarm {
    uint8_t Active;
    uint8_t Acknowledged;
};
#pragma pack(pop)
static_assert(sizeof(TAlarm) == 2);

// Passport information: seven texts, then three limit pairs (measuring range, warning, alarm;
// upper first).
struct TPasspInfo {
    QString StationName;
    QString StationOSName;
    QString PasspTypeName;
    QString Cipher; // parameter code
    QString GroupName;
    QString ParamName;
    QString Units;
    float UpMeasuringBorder = 0;
    float DownMeasuringBorder = 0;
    float UpWarningBorder = 0;
    float DownWarningBorder = 0;
    float UpAlarmBorder = 0;
    float DownAlarmBorder = 0;
};

// Acknowledgement of one alarm: the argument of IJVAlarmClient::AlarmsAckAlarm.
struct TAckStr {
    int32_t Id = 0;
    QString User;
    QString Comment;
};

// Heads handed out by the host: a list it owns and refills at its next call (copy what you need
// at once), and an array the caller owns.
using TPasspHeadPtrList = std::vector<TPasspHead *>;
using TPasspHeadArray = std::vector<TPasspHead>;

// Persistent passport reference, the type of objects' passport properties. The head is public:
// packages read and write it directly. Text form (mimic files): "$SS$TT$GG$NNNN[$XX]".
class TPasspHeadObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(int StationID READ GetStationID WRITE SetStationID)
    Q_PROPERTY(int PasspType READ GetPasspType WRITE SetPasspType)
    Q_PROPERTY(int GroupID READ GetGroupID WRITE SetGroupID)
    Q_PROPERTY(int PasspID READ GetPasspID WRITE SetPasspID)
  public:
    static constexpr uint8_t kNoExtra = 255;

    explicit TPasspHeadObject(QObject *parent = nullptr);

    TPasspHead PasspHead{0, 0, 0, 0};
    uint8_t ValueKind = 0; // selection option handed to the passport picker
    uint8_t Flag = 1;      // selection option handed to the passport picker
    uint8_t Extra = kNoExtra;

    // Copies every field; nullptr gives the creation values.
    void Assign(const TPasspHeadObject *other);
    // True when station, group and number are all 0 (the type is not looked at).
    bool GetUndefined() const;

    int GetStationID() const { return PasspHead.StationID; }
    void SetStationID(int v) { PasspHead.StationID = static_cast<uint8_t>(v); }
    int GetPasspType() const { return PasspHead.PasspType; }
    void SetPasspType(int v) { PasspHead.PasspType = static_cast<uint8_t>(v); }
    int GetGroupID() const { return PasspHead.GroupID; }
    void SetGroupID(int v) { PasspHead.GroupID = static_cast<uint8_t>(v); }
    int GetPasspID() const { return PasspHead.PasspID; }
    void SetPasspID(int v) { PasspHead.PasspID = static_cast<uint16_t>(v); }

    QString GetPasspHeadStr() const;
    // Characters 1-3, 4-6, 7-9 (bytes), 10-14 (number), 15-17 (extra byte), each an integer,
    // "$" marking hexadecimal. A field that does not read gives 0; an extra byte that is missing
    // or does not read leaves the extra byte as it is.
    void SetPasspHeadStr(const QString &text);
};

// A mimic parameter address.
#pragma pack(push, 1)
struct TParamAddr {
    uint8_t StationID;
    uint8_t PasspType;
    uint8_t GroupID;
    uint16_t PasspID;
};
#pragma pack(pop)
static_assert(sizeof(TParamAddr) == 5);

// Owning list of parameter addresses; items keep their addresses while the list lives.
class TParamAddrList {
  public:
    TParamAddr *AddParamAddr(uint8_t station, uint8_t type, uint8_t group, uint16_t number);
    TParamAddr *GetItem(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }

  private:
    std::vector<std::unique_ptr<TParamAddr>> items_;
};

// One property of an object: its name (or "Property.SubProperty" path) and a text (the caption
// of the multi-object editor in the published list; not used in the stored list).
struct TMOProp {
    QString Name;
    QString Text;
};

class TMOPropList {
  public:
    TMOProp *AddProp(const QString &name, const QString &text);
    TMOProp *GetItem(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }

  private:
    std::vector<std::unique_ptr<TMOProp>> items_;
};

// Host callbacks handed to objects.
// The host's record of a passport in a polling group (nullptr: none).
using TCBAddPasspToGroup = std::function<TPasspHandle(const TPasspHead &head, TPasGroup group)>;
// Copies the record's 24 bytes; false for a handle the mimic does not know (or no longer polls).
using TCBGetPasspState = std::function<bool(TPasspHandle passp, TPassp &state)>;
// The host's text for the record's state.
using TCBGetPasspErrorString = std::function<QString(TPasspHandle passp)>;
// Called by an object after it moved, resized or changed its own settings.
using TCBMOMovedOrResized = std::function<void()>;
// The host's alarm query given to IMOAlarms: a plain function.
using TGetAlarmFunc = bool (*)(const TPasspHead &head, TAlarm &alarm);

class TJVControl;

// Registration of one mimic-object class: class ID, the class (a TControl descendant with a
// Q_INVOKABLE constructor taking the owner widget), display name, comment, icon (may be nullptr)
// and palette page; every argument is valid during the call only. True: accepted.
using TRegisterMOClassProc = bool (*)(TGUID classId, const QMetaObject *moClass, const QString &name,
                                      const QString &comments, const QIcon *icon, const QString &palettePage);

// The exports of packages (extern "C", the only symbols of default visibility of a package; every
// body catches everything and answers its failure value). JVISION_EXPORT marks them.
#define JVISION_EXPORT extern "C" __attribute__((visibility("default")))
// Object packages: REGISTERALLMNEMOCLASSES (required; host is nullptr during a registration run),
// INITMOBPL and DEINITMOBPL (optional).
using TRegisterAllMnemoClassesProc = bool (*)(TRegisterMOClassProc registerProc, TJVControl *host);
using TInitMOBPLProc = void (*)();
using TDeinitMOBPLProc = void (*)();
// Extension packages: INITAUTOLOADEDBPL (required; the three pointers are nullptr during a
// registration run, when the extension only fills description), NOTIFYAUTOLOADEDBPL and
// DEINITAUTOLOADEDBPL (optional). description: a length byte (at most 255), then that many
// characters in windows-1251 (JVMOI::SetDescription writes it).
using TInitAutoLoadedBplProc = bool (*)(TJVControl *host, QMenu *plugInsMenu, QMenu *adjustMenu,
                                        unsigned char description[256]);
using TNotifyAutoLoadedBplProc = void (*)(int32_t code);
using TDeinitAutoLoadedBplProc = void (*)();
// The codes of NOTIFYAUTOLOADEDBPL.
enum TAutoLoadedBplNotify : int32_t {
    nbWorkMode = 0,
    nbAdjustMode = 1,
    nbTransparencyChanged = 2,
    nbCurrentMnemoChanged = 3,
    nbAlarmsChanged = 4,
    nbPlaybackOn = 5,
    nbPlaybackOff = 6,
    nbHostPasspsChanged = 7,
};
// The alarm extension's five exports: INITALARMCBPROC (false when the extension cannot serve),
// GETALLALARMSINITIATION (calls changed(0)), GETALARMBYPASSPORT (a record of at least 163 bytes
// valid until the next call, or nullptr: byte 162 alarm present, byte 161 acknowledged),
// CHECKBACKPASSPORT (acknowledges when the flag is set) and SWITCHCHECKBACKPASSPORT.
using TAlarmsChangedProc = void (*)(int32_t arg);
using TInitAlarmCBProc = bool (*)(TAlarmsChangedProc changed);
using TGetAllAlarmsInitiationProc = void (*)();
using TGetAlarmByPassportProc = const uint8_t *(*)(const TPasspHead *head);
using TCheckBackPassportProc = int32_t (*)(const TPasspHead *head, bool flag);
using TSwitchCheckBackPassportProc = int32_t (*)(const TPasspHead *head);
constexpr int kAlarmRecordSize = 163;
constexpr int kAlarmRecordPresent = 162;
constexpr int kAlarmRecordAcknowledged = 161;
// The trend extension's hook SHOWTREND.
using TShowTrendProc = void (*)(const TPasspHead *heads, int32_t count, int32_t a, int32_t b, int32_t c);

// Callbacks of the alarm client library (user data pointer-sized).
using TOnAlarmState = void (*)(uint8_t stationId, uint8_t connected, intptr_t userData);
using TOnAlarm = void (*)(uint8_t stationId, const TAlrmStr *alarm, intptr_t userData);

// ---------------------------------------------------------------------------------------------
// Object-side interfaces (implemented by mimic objects, called by the host).

class IMOResize {
  public:
    static constexpr TGUID IID = TGUID::parse("{A5B9288F-2396-4BAE-8679-E3B30F700C39}");
    virtual ~IMOResize() = default;
    // The object's unscaled height first, then its unscaled width, both rounded.
    virtual void BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) = 0;
    virtual void ScaleChanged(double scale) = 0; // 1.0 at 100 %
};

class IMOAdjust {
  public:
    static constexpr TGUID IID = TGUID::parse("{A984E67A-8EB7-4642-9FD5-CB227C6E3643}");
    virtual ~IMOAdjust() = default;
    virtual void SetAdjustMode() = 0;
    // The object's own settings window at a screen point; true when the operator confirmed.
    virtual bool ShowEditWindow(bool adding, int32_t x, int32_t y) = 0;
    virtual void SetWorkMode() = 0;
};

class IMOScale {
  public:
    static constexpr TGUID IID = TGUID::parse("{82600665-608E-4453-B28B-2D9D6BE76FA2}");
    virtual ~IMOScale() = default;
    virtual void SetScale(double scale) = 0;
};

class IMOProperties {
  public:
    static constexpr TGUID IID = TGUID::parse("{45E8C2F7-2812-4C4E-8F76-819AA58DA958}");
    virtual ~IMOProperties() = default;
    virtual void GetPublishedMOPropList(TMOPropList &list) = 0;
    virtual void GetStoredMOPropList(TMOPropList &list) = 0;
    // False after a mimic load, true from the multi-object editor.
    virtual void AfterRestoreProperties(bool fromEditor) = 0;
};

class IMOProperties_ {
  public:
    static constexpr TGUID IID = TGUID::parse("{C13E2C83-77AF-4675-A01F-300EA371794C}");
    virtual ~IMOProperties_() = default;
    virtual void BeforeRestoreProperties() = 0;
};

class IMOSaveRestore {
  public:
    static constexpr TGUID IID = TGUID::parse("{A9A8B7AE-6D84-4F17-AE68-CCED8D089381}");
    virtual ~IMOSaveRestore() = default;
    virtual void GetControlData(QIODevice &stream) = 0;
    virtual void SetControlData(QIODevice &stream) = 0; // positioned at 0
};

class IMOXMLSaveRestore {
  public:
    static constexpr TGUID IID = TGUID::parse("{DC8C8EB3-5531-44C4-8007-5001D87F1789}");
    virtual ~IMOXMLSaveRestore() = default;
    // The object adds its own root element under node / reads it among node's children.
    virtual void GetXMLControlData(pugi::xml_node node) = 0;
    virtual void SetXMLControlData(pugi::xml_node node) = 0;
};

class IMOFormTransparency {
  public:
    static constexpr TGUID IID = TGUID::parse("{359AA83D-2352-42D0-85FC-378296185414}");
    virtual ~IMOFormTransparency() = default;
    virtual void AlphaBlendChanged(bool enabled, uint8_t value) = 0;
};

class IMOMnemoShowHide {
  public:
    static constexpr TGUID IID = TGUID::parse("{BEFB5CCB-3A77-46CE-8ECF-3F08D739B99E}");
    virtual ~IMOMnemoShowHide() = default;
    virtual void MnemoShow(bool shown) = 0;
};

class IMOPollingGroupsControl {
  public:
    static constexpr TGUID IID = TGUID::parse("{5383E3DD-5D17-4877-A421-D21D33095053}");
    virtual ~IMOPollingGroupsControl() = default;
    // False keeps the group polling while the mimic is hidden.
    virtual bool CanStopPollingGroup(TPasGroup group) = 0;
};

class IMOMovingObject {
  public:
    static constexpr TGUID IID = TGUID::parse("{8460F3EE-5048-425D-98B5-DBF6D7F565A4}");
    virtual ~IMOMovingObject() = default;
    // The object keeps the notifier and calls it after it moved or resized itself.
    virtual void MovingObject(const TCBMOMovedOrResized &notifier) = 0;
};

class IMOPassp {
  public:
    static constexpr TGUID IID = TGUID::parse("{F36A25C1-3775-49D1-BF4A-C4ACA3F7F2E8}");
    virtual ~IMOPassp() = default;
    // The object hands each of its heads to addProc and keeps the handles it gets.
    virtual void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) = 0;
    // New values of that group are there.
    virtual void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                               const TCBGetPasspErrorString &getErrorText) = 0;
};

class IMOChangePassp {
  public:
    static constexpr TGUID IID = TGUID::parse("{6CEF1E77-528E-4509-BC15-318D6493DBA9}");
    virtual ~IMOChangePassp() = default;
    // The object's main passport head, or nullptr when it has none.
    virtual TPasspHead *GetPassp() = 0;
    // True when the object changed.
    virtual bool SetPassp(const TPasspHead *head, uint8_t valueKind) = 0;
};

class IMOAlarms {
  public:
    static constexpr TGUID IID = TGUID::parse("{68781315-BDB6-4E09-9593-F5162F010FB2}");
    virtual ~IMOAlarms() = default;
    virtual void AlarmsChanged(TGetAlarmFunc getAlarm) = 0;
};

class IMOPrint {
  public:
    static constexpr TGUID IID = TGUID::parse("{B66EDE99-7716-427B-A0C6-4EFAA1C130ED}");
    virtual ~IMOPrint() = default;
    virtual void BeforePrint() = 0;
    virtual void AfterPrint() = 0;
};

class IMOPlayback {
  public:
    static constexpr TGUID IID = TGUID::parse("{0BC977E9-B561-42A5-97B5-C2D221CB6273}");
    virtual ~IMOPlayback() = default;
    virtual void PlaybackModeChanged(bool on) = 0;
    virtual void PlaybackDateTimeChanged(TDateTime moment) = 0; // local time
};

// ---------------------------------------------------------------------------------------------
// Host-side interfaces (implemented by the HMI's host, asked for through TJVControl).

class IJVModeInfo {
  public:
    static constexpr TGUID IID = TGUID::parse("{24A1E657-FD50-49AB-AA90-531716C12ADE}");
    virtual ~IJVModeInfo() = default;
    virtual bool IsAdjustMode() = 0;
};

class IJVTrend {
  public:
    static constexpr TGUID IID = TGUID::parse("{650E4611-8AAB-4DA7-9AB9-310A639673DC}");
    virtual ~IJVTrend() = default;
    virtual bool CanShowTrend() = 0;
    virtual void ShowTrend(const TPasspHead &head, int32_t a, int32_t b, int32_t c) = 0;
    virtual void ShowTrends(const TPasspHeadArray &heads, int32_t a, int32_t b, int32_t c) = 0;
};

class IJVStations {
  public:
    static constexpr TGUID IID = TGUID::parse("{6BC338DD-A260-4443-BEDB-4977D395B06C}");
    virtual ~IJVStations() = default;
    virtual int32_t GetLocalStationID() = 0;
    virtual void FillStationList(QStringList &list) = 0;
};

class IJVPassp {
  public:
    static constexpr TGUID IID = TGUID::parse("{5E774F38-BC00-4F02-B3B0-0249EEA51DE3}");
    virtual ~IJVPassp() = default;
    // The host's own record of that passport (nullptr in set-up mode or on failure).
    virtual TPasspHandle AddPasspToGroup(const TPasspHead &head) = 0;
    // Copies the record; false in set-up mode or for a handle the host does not poll.
    virtual bool GetPasspState(TPasspHandle passp, TPassp &dest) = 0;
};

class IJVPrint {
  public:
    static constexpr TGUID IID = TGUID::parse("{DDC5A0A8-DE59-4CBF-9644-4E762470151C}");
    virtual ~IJVPrint() = default;
    virtual void PrintActiveMnemo() = 0;
};

class IJVFloatForms {
  public:
    static constexpr TGUID IID = TGUID::parse("{697D7A90-D2A3-41FB-90F5-C83981FDA887}");
    virtual ~IJVFloatForms() = default;
    virtual bool FloatFormHasTaskbarButton() = 0;
};

class IJVZuzudaz {
  public:
    static constexpr TGUID IID = TGUID::parse("{43A2C1CE-E5F3-49C9-8419-1C4EB71E4BBD}");
    virtual ~IJVZuzudaz() = default;
    virtual void ZuzudazGetUserName(QString &name) = 0;
    virtual void ZuzudazGetBaseUserName(QString &name) = 0;
    // Both flags are forwarded as the rights library's two byte arguments.
    virtual bool ZuzudazCheckAction(const QString &action, uint8_t askLogin, uint8_t interactive) = 0;
    virtual void ZuzudazSetupDialog() = 0;
    virtual bool ZuzudazRegisterAction(const QString &action, const QString &description, intptr_t icon) = 0;
    virtual bool ZuzudazChangeUser() = 0;
};

class IJVZuzudaz2 : public IJVZuzudaz {
  public:
    static constexpr TGUID IID = TGUID::parse("{AB996A9C-EA18-490F-A9C7-01D6F23E0DAD}");
    virtual bool ZuzudazIsActionRegistered(const QString &action) = 0;
};

// Any thread.
class IJVTPR_AddDeleteSample {
  public:
    static constexpr TGUID IID = TGUID::parse("{36B0BB88-D122-41BF-BC1B-AD133DCE3A0A}");
    virtual ~IJVTPR_AddDeleteSample() = default;
    virtual int32_t AddSampleUTC(const QString &dbAlias, int32_t paramId, TDateTime timeUtc,
                                 const TArchiveSample &sample) = 0;
    virtual int32_t DeleteSampleUTC(const QString &dbAlias, int32_t paramId, TDateTime timeUtc) = 0;
};

// Archive reader calls; each forwards to the reader export of the same name in upper case. Any
// thread, except SelectDB, SelectDBParams and SelectDBParamsEx (main thread: the reader's windows).
class IJVTPR_access {
  public:
    static constexpr TGUID IID = TGUID::parse("{646C54A5-EF1D-47BE-AA91-CDBA3BCED387}");
    virtual ~IJVTPR_access() = default;
    virtual QString SelectDB(const QString &currentAlias, uint8_t alphaBlend, uint8_t alphaValue) = 0;
    virtual int32_t GetDBInfo(const QString &dbAlias, TDBInfoRec &info) = 0;
    // chosen: the reader's array of pointers to the chosen parameters.
    virtual int32_t SelectDBParams(bool multiple, uint8_t kindFilter, const TDBParamRef *initial,
                                   TDBParamInfoRec **&chosen, bool alphaBlend, uint8_t alphaValue) = 0;
    virtual int32_t SelectDBParamsEx(const QString &initialAlias, uint8_t several, uint8_t filter,
                                     const TDBParamRef *initial, TDBParamInfoRec **&chosen, uint8_t alphaBlend,
                                     uint8_t alphaValue) = 0;
    virtual int32_t GetDBParamInfo(const QString &dbAlias, int32_t paramId, TDBParamInfoRec &info) = 0;
    virtual int32_t GetDBParamsData(const QString &dbAlias, int32_t count, const int32_t *paramIds, TDateTime begin,
                                    TDateTime end, TDataCallback callback, intptr_t userData) = 0;
    virtual int32_t GetDBParamsDataUTC(const QString &dbAlias, int32_t count, const int32_t *paramIds, TDateTime begin,
                                       TDateTime end, TDataCallback callback, intptr_t userData) = 0;
    virtual int32_t GetDBParamsIntegral(const QString &dbAlias, int32_t count, const int32_t *paramIds, TDateTime begin,
                                        TDateTime end, TIntegralCallback callback, intptr_t userData) = 0;
    virtual int32_t GetDBParamsIntegralUTC(const QString &dbAlias, int32_t count, const int32_t *paramIds,
                                           TDateTime begin, TDateTime end, TIntegralCallback callback,
                                           intptr_t userData) = 0;
    virtual int32_t GetDBParamTimeStat(const QString &dbAlias, int32_t paramId, TDateTime begin, TDateTime end,
                                       float upper, float lower, TTimeStatRecord &stat) = 0;
    virtual int32_t GetDBParamTimeStatUTC(const QString &dbAlias, int32_t paramId, TDateTime begin, TDateTime end,
                                          float upper, float lower, TTimeStatRecord &stat) = 0;
    virtual int32_t GetDBParamDerangeStat(const QString &dbAlias, int32_t paramId, TDateTime begin, TDateTime end,
                                          float upperBorder, float upperDeadBand, float lowerBorder,
                                          float lowerDeadBand, TDerangeCallback callback, intptr_t userData) = 0;
    virtual int32_t GetDBParamDerangeStatUTC(const QString &dbAlias, int32_t paramId, TDateTime begin, TDateTime end,
                                             float upperBorder, float upperDeadBand, float lowerBorder,
                                             float lowerDeadBand, TDerangeCallback callback, intptr_t userData) = 0;
    virtual TDateTime LocalTimeToUTC(TDateTime local) = 0;
    virtual TDateTime UTCToLocalTime(TDateTime utc) = 0;
    // Station, type and number; the group is not passed.
    virtual int32_t GetDBParamByPassp(uint8_t station, uint8_t passpType, uint16_t passpId, TDBParamRef &ref) = 0;
    virtual int32_t GetDBParamsOneSample(const QString &dbAlias, int32_t count, const int32_t *paramIds, TDateTime time,
                                         int32_t mode, TSampleCallback callback, intptr_t userData) = 0;
    virtual int32_t GetDBParamsOneSampleUTC(const QString &dbAlias, int32_t count, const int32_t *paramIds,
                                            TDateTime time, int32_t mode, TSampleCallback callback,
                                            intptr_t userData) = 0;
};

class IJVTPR_access2 : public IJVTPR_access {
  public:
    static constexpr TGUID IID = TGUID::parse("{384E2506-69C6-4B41-A044-202F2EBD5FFC}");
    virtual int32_t GetDBParamsOneSampleExUTC(const QString &dbAlias, int32_t count, const int32_t *paramIds,
                                              TDateTime timeUtc, int32_t mode, bool onlyGood, int32_t limitMinutes,
                                              TSampleCallback callback, intptr_t userData) = 0;
};

class IJVTPR_access3 : public IJVTPR_access2 {
  public:
    static constexpr TGUID IID = TGUID::parse("{4C78C298-2B77-46D4-8D8A-0BCBA0828BED}");
    virtual int32_t GetDBParamsLimitedData(const QString &dbAlias, int32_t count, const int32_t *paramIds,
                                           TDateTime begin, TDateTime end, int32_t points, TDataCallback callback,
                                           intptr_t userData) = 0;
    virtual int32_t GetDBParamsLimitedDataUTC(const QString &dbAlias, int32_t count, const int32_t *paramIds,
                                              TDateTime begin, TDateTime end, int32_t points, TDataCallback callback,
                                              intptr_t userData) = 0;
};

class IJVTPR_access4 : public IJVTPR_access3 {
  public:
    static constexpr TGUID IID = TGUID::parse("{39117D15-6E23-49C4-9196-EAE3C57A28F3}");
    // Station, type, group and number of the head; ref is filled only on 0.
    virtual int32_t GetDBParamByPasspEx(const TPasspHead *head, TDBParamRef &ref) = 0;
};

// Writes of a passport value. The caller's record carries head, value kind and value; the host
// clears resultText first. loginMode 1 checks the right silently. The ...FromThread writes: any
// thread (the rights check is silent off the main thread; the control event goes to the main
// thread under the user that check read).
class IJVWritePassp {
  public:
    static constexpr TGUID IID = TGUID::parse("{D1280DAF-92D9-4E3B-9E05-7B9819B0C2D7}");
    virtual ~IJVWritePassp() = default;
    virtual bool WriteP(TPassp *passp, QString &resultText, uint8_t loginMode, bool skipRightsCheck) = 0;
    virtual bool WritePWOPM(TPassp *passp, QString &resultText, uint8_t loginMode, bool skipRightsCheck) = 0;
    virtual bool WritePFromThread(TPassp *passp, uint8_t loginMode, bool skipRightsCheck) = 0;
};

class IJVApplication {
  public:
    static constexpr TGUID IID = TGUID::parse("{453B3CC9-EC14-4444-98AA-89DA0E89AE70}");
    virtual ~IJVApplication() = default;
    virtual QApplication *GetApplication() = 0;
};

class IJVWritePas {
  public:
    static constexpr TGUID IID = TGUID::parse("{C2544E40-B507-4C68-A0E3-D081E879A503}");
    virtual ~IJVWritePas() = default;
    virtual bool WritePas(TPassp *passp, QString &resultText, uint8_t loginMode) = 0;
    virtual bool WritePasWOPM(TPassp *passp, QString &resultText, uint8_t loginMode) = 0;
    virtual bool WritePasFromThread(TPassp *passp, uint8_t loginMode) = 0;
};

class IJVPlayback {
  public:
    static constexpr TGUID IID = TGUID::parse("{E9232DE3-04E9-4548-8FED-E1CEE9079D10}");
    virtual ~IJVPlayback() = default;
    virtual bool IsPlaybackMode() = 0; // any thread
    virtual TDateTime GetPlaybackDateTime() = 0; // local time
};

class IJVPlayback2 : public IJVPlayback {
  public:
    static constexpr TGUID IID = TGUID::parse("{1B49FC07-B9A3-4D3C-825F-247E7278339B}");
    virtual void StartPlaybackMode() = 0;
    virtual void StopPlaybackMode() = 0;
    virtual void SetPlaybackDateTime(TDateTime moment) = 0;
};

class IJVWinReboot {
  public:
    static constexpr TGUID IID = TGUID::parse("{A137768C-2C1C-4F21-99B5-1C07E1C34B48}");
    virtual ~IJVWinReboot() = default;
    virtual void RebootWindows() = 0;
};

class IJVAlarmClient {
  public:
    static constexpr TGUID IID = TGUID::parse("{8C850C1A-5330-4440-A33C-8A0714F0487D}");
    virtual ~IJVAlarmClient() = default;
    // The subscription id, or a negative code; -1 when the alarm client is not loaded.
    virtual int32_t AlarmsSubscribe(uint8_t stationId, TOnAlarmState onState, TOnAlarm onAlarm, intptr_t userData) = 0;
    virtual int32_t AlarmsAckAlarm(uint8_t stationId, const TAckStr *ack) = 0;
    virtual int32_t AlarmsUnsubscribe(uint8_t stationId, int32_t subscriptionId) = 0;
};

class IJVAlarms {
  public:
    static constexpr TGUID IID = TGUID::parse("{25B7B28A-3622-4F08-B4D2-30B807332791}");
    virtual ~IJVAlarms() = default;
    virtual bool GetAlarm(const TPasspHead &head, TAlarm &state) = 0;
    virtual int32_t SwitchAlarmCheckBack(const TPasspHead &head) = 0;
    virtual int32_t CheckBackAlarm(const TPasspHead &head, bool flag) = 0;
    virtual bool IsMnemoAlarming(const TGUID &mnemoId) = 0;
};

class IJVPasspErrors {
  public:
    static constexpr TGUID IID = TGUID::parse("{4E6DDCE4-CFA0-474B-82BE-626323980538}");
    virtual ~IJVPasspErrors() = default;
    // passp: a state record (the caller's copy will do).
    virtual void GetPasspErrorString(const TPassp *passp, QString &text) = 0;
};

class IJVPasspErrors2 : public IJVPasspErrors {
  public:
    static constexpr TGUID IID = TGUID::parse("{8823288D-6D9D-48F9-90DB-0A96A5D12489}");
    virtual void GetShortErrorString(uint8_t code, QString &text) = 0; // any thread
    virtual void GetLongErrorString(uint8_t code, QString &text) = 0;
};

class IJVMnemoObjectInformation {
  public:
    static constexpr TGUID IID = TGUID::parse("{9509816D-F083-4893-AB9B-BABABCF24FB2}");
    virtual ~IJVMnemoObjectInformation() = default;
    virtual void GetMnemoObjectGUID(QWidget *control, TGUID &id) = 0;
};

class IJVExtensionsSettings {
  public:
    static constexpr TGUID IID = TGUID::parse("{29AE77F5-98ED-4F16-AEBC-F771B5080965}");
    virtual ~IJVExtensionsSettings() = default;
    // The element of that name under the settings root (created when missing); empty on failure.
    virtual void GetSettingsXMLNodeIntf(const QString &name, pugi::xml_node &node) = 0;
};

class IJVTransparency {
  public:
    static constexpr TGUID IID = TGUID::parse("{0692D868-03D2-439D-B34B-B871D0DDDA58}");
    virtual ~IJVTransparency() = default;
    virtual bool GetCurrentAlphaBlend() = 0;
    virtual uint8_t GetCurrentAlphaBlendValue() = 0;
};

class IJVMnemoLoadErrors {
  public:
    static constexpr TGUID IID = TGUID::parse("{65A593C9-CF6D-44FD-9728-08B205081C72}");
    virtual ~IJVMnemoLoadErrors() = default;
    virtual bool IsMnemoLoading(QWidget *control) = 0;
    virtual bool AddMnemoLoadError(QWidget *control, const QString &text) = 0;
};

// Any thread, except SelectEventsGroup (main thread: a window).
class IJVEvents {
  public:
    static constexpr TGUID IID = TGUID::parse("{D284EAC9-815F-4C26-AFDE-8C7838211DC0}");
    virtual ~IJVEvents() = default;
    virtual bool AddEventToDisControlGroup(const QString &text) = 0;
    virtual bool AddEventToAnalogControlGroup(const QString &text) = 0;
    virtual int32_t OpenUserEventsGroup(const QString &name, const QString &description) = 0;
    virtual bool AddToUserEventsGroup(int32_t groupId, const QString &text) = 0;
    virtual bool ClearUserEventsGroup(int32_t groupId) = 0;
};

class IJVEvents1 : public IJVEvents {
  public:
    static constexpr TGUID IID = TGUID::parse("{C4FFCFAE-9932-46BD-A22C-EEF45C979B7C}");
    virtual bool SelectEventsGroup(QString &name) = 0;
};

class IJVEvents2 : public IJVEvents1 {
  public:
    static constexpr TGUID IID = TGUID::parse("{B238196D-102D-40FE-B143-49ED4D7F0683}");
    virtual bool AddEvent(int32_t groupId, const QString &text, const QString &user, TDateTime time) = 0;
    virtual TGUID AddAlarm(int32_t groupId, const QString &text, const QString &user, const QString &text2, float value,
                           const QString &text3, int32_t priority, TDateTime time) = 0;
    virtual bool AckAlarm(const TGUID &alarmId, const QString &user, TDateTime time) = 0;
    virtual bool AddEventToDisControlGroupUsr(const QString &text, const QString &user) = 0;
    virtual bool AddEventToAnalogControlGroupUsr(const QString &text, const QString &user) = 0;
};

class IJVDockSites {
  public:
    static constexpr TGUID IID = TGUID::parse("{175B1422-D20D-48E0-BF2B-4E772BD02F98}");
    virtual ~IJVDockSites() = default;
    virtual QWidget *GetBottomDockSite() = 0;
    virtual QWidget *GetTopDockSite() = 0;
};

class IJVPasspWrite {
  public:
    static constexpr TGUID IID = TGUID::parse("{A2E7D4A4-FD1D-434A-8335-FED8CFEFA461}");
    virtual ~IJVPasspWrite() = default;
    virtual bool WritePassport(TPassp *passp, QString &resultText) = 0;
    virtual bool WritePasspWOPM(TPassp *passp, QString &resultText) = 0;
    virtual bool WritePassportFromThread(TPassp *passp) = 0; // any thread, as IJVWritePassp's
};

// Passport choice and information through the parameter picker. Lists returned are the host's,
// refilled by its next selection call; their pointers stay valid until the next picker call.
class IJVParamPicker {
  public:
    static constexpr TGUID IID = TGUID::parse("{457B769E-4C40-4E37-B056-9F4E3889DA9A}");
    virtual ~IJVParamPicker() = default;
    // kind: value kind offered (1 analog, 2 discrete, 0 any); preset may be nullptr; b: several.
    virtual TPasspHeadPtrList *SelectPassp(int32_t kind, const TPasspHead *preset, uint8_t a, uint8_t b) = 0;
    virtual bool GetPasspInfo(const TPasspHead *passp, TPasspInfo *info) = 0;
    virtual uint8_t GetPasspValueType(const TPasspHead *passp) = 0;
    virtual void ShowPasspInfo(const TPasspHead *passp, int32_t x, int32_t y) = 0;
    virtual void ClosePasspInfo() = 0;
};

class IJVParamPicker2 : public IJVParamPicker {
  public:
    static constexpr TGUID IID = TGUID::parse("{562C8CD6-7540-4355-8CCE-1C1089DBF33A}");
    virtual void SelectPassportsGroup(const QString &path, QString &result) = 0;
    // The heads of the passports of the group at that path, in a list of its own (refilled by the
    // next GetPassportsInGroup). The browse position of ChangeBrowsePos/SetBrowsePos, the arrays of
    // EnumGroup and EnumPassp and the list of SelectPassp stay as they were.
    virtual TPasspHeadPtrList *GetPassportsInGroup(const QString &path) = 0;
};

// The picker defines what its in/out arguments point to; the host passes them through
// (pointer-sized).
class IJVParamPicker3 : public IJVParamPicker2 {
  public:
    static constexpr TGUID IID = TGUID::parse("{956CE09E-168D-428E-ABE3-98B673A8547E}");
    virtual int32_t SelectJLogic(intptr_t station, intptr_t controller) = 0;
    virtual void GetJLogicName(int32_t station, uint8_t controller, QString &name) = 0;
    virtual int32_t SelectJLogicTU(intptr_t station, intptr_t controller, intptr_t point) = 0;
    virtual void GetJLogicTUName(int32_t station, uint8_t controller, uint16_t point, uint8_t flag, QString &name) = 0;
    virtual int32_t GetPasspByFullPath(const QString &path, TPasspHead *head) = 0;
};

class IJVParamPicker4 : public IJVParamPicker3 {
  public:
    static constexpr TGUID IID = TGUID::parse("{94E04BF2-FDB9-45FD-8C42-BAE9D0F2889E}");
    virtual void GetStringIdByFullPath(const QString &path, QString &id) = 0;
    virtual void GetFullPathByStringId(const QString &id, QString &path) = 0;
    virtual int32_t SelectTU(intptr_t station, intptr_t controller, intptr_t point) = 0;
};

class IJVParamPicker5 : public IJVParamPicker4 {
  public:
    static constexpr TGUID IID = TGUID::parse("{B9BBC9DE-B30C-42ED-92CE-9BFC452BDBB6}");
    // mode 2 root, 1 into the named child, 0 up.
    virtual bool ChangeBrowsePos(int32_t mode, const QString &name) = 0;
    // The groups at the browse position; 0 on success. entries: count items, the picker's, valid
    // until the next EnumGroup.
    virtual int32_t EnumGroup(int32_t &count, TPickerTreeItem *&entries) = 0;
    // The passports at the browse position; 0 on success. passports: count pointers to state
    // records (head and value kind filled); images: count image indexes into GetImageList, the
    // one of passport i at [i]. Both arrays are the host's and stay valid, unchanged, until the
    // next EnumPassp.
    virtual int32_t EnumPassp(int32_t &count, TPassp **&passports, int32_t *&images) = 0;
    virtual void GetCurrentPoint(QString &text) = 0;
    virtual bool SetBrowsePos(const QString &path) = 0;
    virtual void GetStationName(int32_t stationId, QString &name) = 0;
    virtual void GetGroupName(int32_t station, uint8_t group, uint8_t passpType, QString &name) = 0;
    // The icons the image indexes of EnumGroup and EnumPassp refer to: the picker's, valid while
    // the project is open, for the main thread only; nullptr without a picker or a display. The
    // two arguments are not passed on.
    virtual const QList<QIcon> *GetImageList(int32_t a, int32_t b) = 0;
};

class IJVParamPicker6 : public IJVParamPicker5 {
  public:
    static constexpr TGUID IID = TGUID::parse("{92FDE073-496D-4B5C-925E-F7DB476EE159}");
    virtual TPasspHeadPtrList *SelectPassports(int32_t kind, const TPasspHead *preset, uint8_t a, int32_t d) = 0;
};

class IJVProjectInfo {
  public:
    static constexpr TGUID IID = TGUID::parse("{F4A3A9BA-ECB3-4665-983C-7657774A6330}");
    virtual ~IJVProjectInfo() = default;
    virtual void GetProjectFileName(QString &name) = 0;
    virtual void GetProjectName(QString &name) = 0;
    virtual void GetProjectFolder(QString &folder) = 0; // with a trailing separator
    // 0 normal, 1 pre-alarm minimum, 2 pre-alarm maximum, 3 alarm minimum, 4 alarm maximum.
    virtual TColor GetAlarmColor(uint8_t kind) = 0;
};

class IJVOpenDialog {
  public:
    static constexpr TGUID IID = TGUID::parse("{457AC12F-C01A-475B-B20B-1AC0996C52EE}");
    virtual ~IJVOpenDialog() = default;
    // Empty filter, title or folder: the host's defaults.
    virtual bool SelectFile(QString &fileName, const QString &filter, const QString &title,
                            const QString &initialDir) = 0;
    virtual bool SelectImage(QString &fileName, const QString &filter, const QString &title,
                             const QString &initialDir) = 0;
};

class IJVFontDialog {
  public:
    static constexpr TGUID IID = TGUID::parse("{E1843415-A598-4C95-8F9C-F8F716FE853B}");
    virtual ~IJVFontDialog() = default;
    // The font in place; the no-effects call leaves strike-out, underline and colour as they are.
    virtual bool SelectFont(TFont &font) = 0;
    virtual bool SelectFontNoEffects(TFont &font) = 0;
};

class IJVColorDialog {
  public:
    static constexpr TGUID IID = TGUID::parse("{FB6080DF-3E4E-4A07-91AB-DC3D401952C7}");
    virtual ~IJVColorDialog() = default;
    // A system colour survives a cancelled dialog.
    virtual bool SelectColor(TColor &color) = 0;
};

// Mimics by the GUID of their file; the null GUID stands for none.
class IJVMnemoDialog {
  public:
    static constexpr TGUID IID = TGUID::parse("{BEF38A90-8563-4AF2-B766-65954B07F5E7}");
    virtual ~IJVMnemoDialog() = default;
    virtual bool SelectMnemo(TGUID &id) = 0;
    virtual void GetMnemoName(const TGUID &id, QString &name) = 0;
    virtual void GetMnemoComments(const TGUID &id, QString &comments) = 0;
    virtual bool MnemoExists(const TGUID &id) = 0;
    virtual void ParentMnemoID(QWidget *control, TGUID &id) = 0;
    virtual void GoToMnemo(const TGUID &id) = 0;
    virtual void GetPrevMnemo(const TGUID &id, TGUID &prev) = 0;
    virtual void GetNextMnemo(const TGUID &id, TGUID &next) = 0;
    virtual void GetCurrentMnemoID(TGUID &id) = 0;
    // The mimic's own list, or nullptr.
    virtual TParamAddrList *GetMnParamAddrList(const TGUID &id) = 0;
    virtual bool IsPopUpMnemo(const TGUID &id) = 0;
    virtual void ClosePopUpMnemo(const TGUID &id) = 0;
    virtual void CloseAllPopUpMnemosExcept(const TGUID &id) = 0;
};

class IJVMnemoDialog2 : public IJVMnemoDialog {
  public:
    static constexpr TGUID IID = TGUID::parse("{80598303-894E-4CC4-9853-E0CCB8394A04}");
    virtual void GetFullMnemoName(const TGUID &id, QString &name) = 0;
};

class IJVMnemoDialog3 : public IJVMnemoDialog2 {
  public:
    static constexpr TGUID IID = TGUID::parse("{CD0DD2A6-9838-49ED-8646-D207A6231C6B}");
    virtual bool IsMnemoVisible(const TGUID &id) = 0;
};

class IJVIBCriticalSecton {
  public:
    static constexpr TGUID IID = TGUID::parse("{8AC612CC-3B97-4FF0-8EF0-FD0C0596E794}");
    virtual ~IJVIBCriticalSecton() = default;
    // The process-wide lock around database-client calls (the same type the server hands its
    // modules in the init record). Any thread.
    virtual std::recursive_mutex *GetIBCriticalSecton() = 0;
};

// The GUIDs as interface ids of the Qt meta-object system (the texts must equal the IIDs).
#define JVMOI_DECLARE_INTERFACE(IFace, IIdText)                                                                        \
    Q_DECLARE_INTERFACE(IFace, IIdText)                                                                                \
    static_assert(IFace::IID == TGUID::parse(IIdText));

JVMOI_DECLARE_INTERFACE(IMOResize, "{A5B9288F-2396-4BAE-8679-E3B30F700C39}")
JVMOI_DECLARE_INTERFACE(IMOAdjust, "{A984E67A-8EB7-4642-9FD5-CB227C6E3643}")
JVMOI_DECLARE_INTERFACE(IMOScale, "{82600665-608E-4453-B28B-2D9D6BE76FA2}")
JVMOI_DECLARE_INTERFACE(IMOProperties, "{45E8C2F7-2812-4C4E-8F76-819AA58DA958}")
JVMOI_DECLARE_INTERFACE(IMOProperties_, "{C13E2C83-77AF-4675-A01F-300EA371794C}")
JVMOI_DECLARE_INTERFACE(IMOSaveRestore, "{A9A8B7AE-6D84-4F17-AE68-CCED8D089381}")
JVMOI_DECLARE_INTERFACE(IMOXMLSaveRestore, "{DC8C8EB3-5531-44C4-8007-5001D87F1789}")
JVMOI_DECLARE_INTERFACE(IMOFormTransparency, "{359AA83D-2352-42D0-85FC-378296185414}")
JVMOI_DECLARE_INTERFACE(IMOMnemoShowHide, "{BEFB5CCB-3A77-46CE-8ECF-3F08D739B99E}")
JVMOI_DECLARE_INTERFACE(IMOPollingGroupsControl, "{5383E3DD-5D17-4877-A421-D21D33095053}")
JVMOI_DECLARE_INTERFACE(IMOMovingObject, "{8460F3EE-5048-425D-98B5-DBF6D7F565A4}")
JVMOI_DECLARE_INTERFACE(IMOPassp, "{F36A25C1-3775-49D1-BF4A-C4ACA3F7F2E8}")
JVMOI_DECLARE_INTERFACE(IMOChangePassp, "{6CEF1E77-528E-4509-BC15-318D6493DBA9}")
JVMOI_DECLARE_INTERFACE(IMOAlarms, "{68781315-BDB6-4E09-9593-F5162F010FB2}")
JVMOI_DECLARE_INTERFACE(IMOPrint, "{B66EDE99-7716-427B-A0C6-4EFAA1C130ED}")
JVMOI_DECLARE_INTERFACE(IMOPlayback, "{0BC977E9-B561-42A5-97B5-C2D221CB6273}")

JVMOI_DECLARE_INTERFACE(IJVModeInfo, "{24A1E657-FD50-49AB-AA90-531716C12ADE}")
JVMOI_DECLARE_INTERFACE(IJVTrend, "{650E4611-8AAB-4DA7-9AB9-310A639673DC}")
JVMOI_DECLARE_INTERFACE(IJVStations, "{6BC338DD-A260-4443-BEDB-4977D395B06C}")
JVMOI_DECLARE_INTERFACE(IJVPassp, "{5E774F38-BC00-4F02-B3B0-0249EEA51DE3}")
JVMOI_DECLARE_INTERFACE(IJVPrint, "{DDC5A0A8-DE59-4CBF-9644-4E762470151C}")
JVMOI_DECLARE_INTERFACE(IJVFloatForms, "{697D7A90-D2A3-41FB-90F5-C83981FDA887}")
JVMOI_DECLARE_INTERFACE(IJVZuzudaz, "{43A2C1CE-E5F3-49C9-8419-1C4EB71E4BBD}")
JVMOI_DECLARE_INTERFACE(IJVZuzudaz2, "{AB996A9C-EA18-490F-A9C7-01D6F23E0DAD}")
JVMOI_DECLARE_INTERFACE(IJVTPR_AddDeleteSample, "{36B0BB88-D122-41BF-BC1B-AD133DCE3A0A}")
JVMOI_DECLARE_INTERFACE(IJVTPR_access, "{646C54A5-EF1D-47BE-AA91-CDBA3BCED387}")
JVMOI_DECLARE_INTERFACE(IJVTPR_access2, "{384E2506-69C6-4B41-A044-202F2EBD5FFC}")
JVMOI_DECLARE_INTERFACE(IJVTPR_access3, "{4C78C298-2B77-46D4-8D8A-0BCBA0828BED}")
JVMOI_DECLARE_INTERFACE(IJVTPR_access4, "{39117D15-6E23-49C4-9196-EAE3C57A28F3}")
JVMOI_DECLARE_INTERFACE(IJVWritePassp, "{D1280DAF-92D9-4E3B-9E05-7B9819B0C2D7}")
JVMOI_DECLARE_INTERFACE(IJVApplication, "{453B3CC9-EC14-4444-98AA-89DA0E89AE70}")
JVMOI_DECLARE_INTERFACE(IJVWritePas, "{C2544E40-B507-4C68-A0E3-D081E879A503}")
JVMOI_DECLARE_INTERFACE(IJVPlayback, "{E9232DE3-04E9-4548-8FED-E1CEE9079D10}")
JVMOI_DECLARE_INTERFACE(IJVPlayback2, "{1B49FC07-B9A3-4D3C-825F-247E7278339B}")
JVMOI_DECLARE_INTERFACE(IJVWinReboot, "{A137768C-2C1C-4F21-99B5-1C07E1C34B48}")
JVMOI_DECLARE_INTERFACE(IJVAlarmClient, "{8C850C1A-5330-4440-A33C-8A0714F0487D}")
JVMOI_DECLARE_INTERFACE(IJVAlarms, "{25B7B28A-3622-4F08-B4D2-30B807332791}")
JVMOI_DECLARE_INTERFACE(IJVPasspErrors, "{4E6DDCE4-CFA0-474B-82BE-626323980538}")
JVMOI_DECLARE_INTERFACE(IJVPasspErrors2, "{8823288D-6D9D-48F9-90DB-0A96A5D12489}")
JVMOI_DECLARE_INTERFACE(IJVMnemoObjectInformation, "{9509816D-F083-4893-AB9B-BABABCF24FB2}")
JVMOI_DECLARE_INTERFACE(IJVExtensionsSettings, "{29AE77F5-98ED-4F16-AEBC-F771B5080965}")
JVMOI_DECLARE_INTERFACE(IJVTransparency, "{0692D868-03D2-439D-B34B-B871D0DDDA58}")
JVMOI_DECLARE_INTERFACE(IJVMnemoLoadErrors, "{65A593C9-CF6D-44FD-9728-08B205081C72}")
JVMOI_DECLARE_INTERFACE(IJVEvents, "{D284EAC9-815F-4C26-AFDE-8C7838211DC0}")
JVMOI_DECLARE_INTERFACE(IJVEvents1, "{C4FFCFAE-9932-46BD-A22C-EEF45C979B7C}")
JVMOI_DECLARE_INTERFACE(IJVEvents2, "{B238196D-102D-40FE-B143-49ED4D7F0683}")
JVMOI_DECLARE_INTERFACE(IJVDockSites, "{175B1422-D20D-48E0-BF2B-4E772BD02F98}")
JVMOI_DECLARE_INTERFACE(IJVPasspWrite, "{A2E7D4A4-FD1D-434A-8335-FED8CFEFA461}")
JVMOI_DECLARE_INTERFACE(IJVParamPicker, "{457B769E-4C40-4E37-B056-9F4E3889DA9A}")
JVMOI_DECLARE_INTERFACE(IJVParamPicker2, "{562C8CD6-7540-4355-8CCE-1C1089DBF33A}")
JVMOI_DECLARE_INTERFACE(IJVParamPicker3, "{956CE09E-168D-428E-ABE3-98B673A8547E}")
JVMOI_DECLARE_INTERFACE(IJVParamPicker4, "{94E04BF2-FDB9-45FD-8C42-BAE9D0F2889E}")
JVMOI_DECLARE_INTERFACE(IJVParamPicker5, "{B9BBC9DE-B30C-42ED-92CE-9BFC452BDBB6}")
JVMOI_DECLARE_INTERFACE(IJVParamPicker6, "{92FDE073-496D-4B5C-925E-F7DB476EE159}")
JVMOI_DECLARE_INTERFACE(IJVProjectInfo, "{F4A3A9BA-ECB3-4665-983C-7657774A6330}")
JVMOI_DECLARE_INTERFACE(IJVOpenDialog, "{457AC12F-C01A-475B-B20B-1AC0996C52EE}")
JVMOI_DECLARE_INTERFACE(IJVFontDialog, "{E1843415-A598-4C95-8F9C-F8F716FE853B}")
JVMOI_DECLARE_INTERFACE(IJVColorDialog, "{FB6080DF-3E4E-4A07-91AB-DC3D401952C7}")
JVMOI_DECLARE_INTERFACE(IJVMnemoDialog, "{BEF38A90-8563-4AF2-B766-65954B07F5E7}")
JVMOI_DECLARE_INTERFACE(IJVMnemoDialog2, "{80598303-894E-4CC4-9853-E0CCB8394A04}")
JVMOI_DECLARE_INTERFACE(IJVMnemoDialog3, "{CD0DD2A6-9838-49ED-8646-D207A6231C6B}")
JVMOI_DECLARE_INTERFACE(IJVIBCriticalSecton, "{8AC612CC-3B97-4FF0-8EF0-FD0C0596E794}")

// ---------------------------------------------------------------------------------------------

namespace JVMOI {
constexpr int32_t S_OK = 0;
constexpr int32_t E_NOINTERFACE = static_cast<int32_t>(0x80004002u);
} // namespace JVMOI

// The host base class handed to object and extension packages. A component without fields of
// its own: QueryInterface answers the interfaces the derived class lists in Q_INTERFACES.
class TJVControl : public QObject {
    Q_OBJECT
  public:
    explicit TJVControl(QObject *owner = nullptr);
    ~TJVControl() override;

    // S_OK and the interface in *obj when provided; E_NOINTERFACE and nullptr otherwise.
    virtual int32_t QueryInterface(const TGUID &iid, void **obj);
    // Nothing is counted: the host is never freed through an interface.
    int32_t AddRef() { return -1; }
    int32_t Release() { return -1; }

    template <class I> I *GetInterface() {
        void *p = nullptr;
        return QueryInterface(I::IID, &p) == JVMOI::S_OK ? static_cast<I *>(p) : nullptr;
    }
};

namespace JVMOI {

// The object-side query: S_OK and the interface when the object's class lists it.
int32_t QueryInterface(QObject *object, const TGUID &iid, void **obj);
template <class I> I *Supports(QObject *object) {
    void *p = nullptr;
    return QueryInterface(object, I::IID, &p) == S_OK ? static_cast<I *>(p) : nullptr;
}

// The description buffer of INITAUTOLOADEDBPL: length byte (clamped to 255) and windows-1251
// characters; Description reads it back.
void SetDescription(unsigned char description[256], const QString &text);
QString Description(const unsigned char description[256]);

// Moves a window inside the screen's work area with a 5-pixel margin.
void BringFormToDisplay(QWidget *form);
// UTC FILETIME -> local date-time; 0 when it cannot be converted.
TDateTime FileTimeToDateTime(platform::FILETIME fileTime);
// Local date-time -> UTC FILETIME; a zero FILETIME when it cannot be converted. Both follow
// HxDateTime (a skipped spring hour is read as daylight-saving time).
platform::FILETIME DateTimeToFileTime(TDateTime local);

} // namespace JVMOI
