// The host services of the work mode: passport writes, archive access and playback, events and
// rights, mimics, printing, dock sites, stations and the reboot.
#include "JVControlUnit.h"
#include "SelectMnemoDialog.h"

#include "AcqSrvClntDLL.h"
#include "Globals.h"
#include "Log.h"
#include "MainForm.h"
#include "Mnemo.h"
#include "MnemoList.h"
#include "PopUpMnemo.h"
#include "ProjectOptions.h"
#include "ProjectTree.h"
#include "TPR_access_DLL.h"

#include "Archive/TPR_access/TPR_access.h"
#include "CommonUnits/Darivevode.h"
#include "CommonUnits/EventsDll.h"
#include "CommonUnits/Stationid.h"
#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/MainThread.h"
#include "Platform/MessageBox.h"

#include <QApplication>
#include <QMetaObject>
#include <QStringList>
#include <charconv>
#include <cstring>
#include <mutex>
#include <set>

namespace {

// The archive library takes cp1251 bytes as const char *. The result is a temporary, so in
// c(alias).c_str() the pointer lives to the end of the full expression, which covers the library
// call but nothing after it.
std::string c(const QString &s) { return platform::qToCp1251(s); }

// A null from the library becomes a null QString, which isEmpty() does not tell from an empty
// text.
QString fromLib(const char *s) { return s ? platform::qFromCp1251(s) : QString(); }

// The user groups opened by objects in this process: only these may be cleared.
std::mutex userGroupsLock;
// Filled by OpenUserEventsGroup and asked by ClearUserEventsGroup, both under userGroupsLock. Ids
// are not taken out again, so a group stays in the set until the process ends.
std::set<int32_t> userGroups;

// The shortest text that reads back to the same float, with ".".
QString floatText(float v) {
    // 64 characters are more than the shortest form of any float needs, so r.ec is not looked at.
    // to_chars ignores the locale: 0.5f gives 0.5 also where the system writes a decimal comma.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

// ValueType 2 is the discrete case: the first value byte alone decides, and any non-zero byte
// gives a 1 that carries its own quotes. Other types are read as a float, so 12.5 comes out as
// 12.5 without quotes.
QString valueText(const TPassp *p) {
    if (p->ValueType == 2)
        return p->Value.Bytes[0] ? QStringLiteral("\"1\"") : QStringLiteral("\"0\"");
    return floatText(p->Value.AsFloat);
}

// Wraps the Qt call in a plain function without parameters, so that it can be handed to
// WritePassportText as its callback.
void processEvents() { QCoreApplication::processEvents(); }

// Poll the current mimic again at once (main thread), fast group first.
void repollCurrent() {
    // A negative number is skipped, so a mimic with only one of the two groups still gets its
    // poll.
    for (int32_t g : {jv::Program().CurrentFastGroup.load(), jv::Program().CurrentNormalGroup.load()})
        if (g >= 0 && AcqSrvClntDLL::Bound())
            AcqSrvClntDLL::NEEDSTART(0, g);
}

// The outcome of a write as its control event, under the user of the write's rights check; on the
// main thread (the picker's names, the current mimic). resultTail: " (" + the result text + ")",
// or empty for a write from another thread.
void recordOutcome(const TPassp &p, bool success, const QString &value, const QString &resultTail,
                   const std::string &user) {
    // Without a host nobody can resolve the passport's names, so the outcome goes unrecorded, and
    // a success is not polled again either.
    T_JVControl *host = JVControl();
    if (!host)
        return;
    TPasspInfo info;
    // known only chooses the wording of a failure. GetPasspInfo fills info with placeholder texts
    // when it returns false, so the success text can use info without a test.
    const bool known = host->GetPasspInfo(&p.Head, &info);
    const QString number = QString::number(p.Head.PasspID);
    auto addEvent = [&user](int32_t group, const QString &text) {
        EventsDLL::AddEvent(group, text.toStdString(), user, 0);
    };
    // A success polls the mimic first, so that the new value need not wait for the next period,
    // and goes to ControlGroup. A failure polls nothing and goes to DebugGroup.
    if (success) {
        repollCurrent();
        addEvent(jv::Program().ControlGroup, QStringLiteral("В паспорт \"") + info.Cipher +
                                                 QStringLiteral("\" записано значение ") + value + QStringLiteral(" (") +
                                                 info.StationName + QStringLiteral("/") + info.PasspTypeName +
                                                 QStringLiteral("/") + number + QStringLiteral(")"));
        return;
    }
    // A failure must stay traceable without the picker. A known passport is named by cipher,
    // station and type name; an unknown one by the bare numbers of its head, for example station
    // 3, type 2, identifier 17.
    if (known)
        addEvent(jv::Program().DebugGroup, QStringLiteral("В паспорт \"") + info.Cipher + QStringLiteral("\" (") +
                                               info.StationName + QStringLiteral("/") + info.PasspTypeName +
                                               QStringLiteral("/") + number + QStringLiteral(") не удалось записать ") +
                                               value + resultTail);
    else
        addEvent(jv::Program().DebugGroup,
                 QStringLiteral("В паспорт (Станция ") + QString::number(p.Head.StationID) + QStringLiteral("/Тип ") +
                     QString::number(p.Head.PasspType) + QStringLiteral("/Идентификатор ") + number +
                     QStringLiteral(") не удалось записать ") + value + resultTail);
}

// The rights check of a write: DC for a discrete value, AC otherwise, unless skipped (then logged).
// user: the acting user the check read, or the cached one when skipped.
bool rightsGranted(const TPassp *p, bool skip, uint8_t interactive, std::string &user) {
    // The skipped check still leaves a line in the log and still fills user, because recordOutcome
    // needs a name for the event.
    if (skip) {
        platform::log::info("JVision: write without a rights check to passport " + PasspHeadText(p->Head).toStdString());
        user = LocalUserName();
        return true;
    }
    // The name is filled by the same call that grants the write, so a change of user while the
    // write is waiting cannot put another name on the event.
    return Sh_CheckAction(p->ValueType == 2 ? "DC" : "AC", 0, interactive, &user);
}

// The write that waits for its outcome. Playback, a null record and missing rights are refused in
// this order before anything is sent; then the text from WritePassportText decides, and only the
// exact text OK counts as success. Call it on the main thread: it calls recordOutcome directly.
bool writeWithCheck(TPassp *p, QString &result, bool withMessages, uint8_t loginMode, bool skip) {
    result.clear();
    if (jv::Program().PlaybackMode) {
        result = QStringLiteral("В режиме просмотра истории управление запрещено");
        return false;
    }
    // Of the three refusals before the write, this is the one that leaves result empty.
    if (!p)
        return false;
    std::string user;
    // loginMode 1 asks for a silent check; any other value, 0 included, allows the check to be
    // interactive.
    if (!rightsGranted(p, skip, loginMode != 1 ? 1 : 0, user)) {
        result = QStringLiteral("Аутентификация - Управление запрещено");
        return false;
    }
    // Raises WriteInProgress for the length of the write alone. The destructor lowers it on every
    // way out of the block, also when the write throws.
    struct Flag {
        Flag() { jv::Program().WriteInProgress.store(true); }
        ~Flag() { jv::Program().WriteInProgress.store(false); }
    };
    // The text is made before the write gets the record, so the event names the value that was
    // asked for, whatever the call leaves in *p.
    const QString value = valueText(p);
    // The record may still carry the state of an earlier poll; the reset keeps that old state from
    // going out with the new value.
    p->State = 0;
    {
        Flag flag;
        // With messages the wait can run Qt's event handling through the callback, so timers and
        // user input may be handled before this line is done. The WOPM variants pass null and so
        // hand over no callback.
        result = AcqSrvClntDLL::WritePassportText(p, ProjectOptions().ControlTimeOut, withMessages ? processEvents : nullptr);
    }
    const bool ok = result == QStringLiteral("OK");
    recordOutcome(*p, ok, value, QStringLiteral(" (") + result + QStringLiteral(")"), user);
    return ok;
}

// Safe on any thread: what it needs of the main thread's state is atomic (history view, the
// current mimic's groups), the rights and client libraries serialise their calls, and the control
// event is handed to the main thread.
bool writeNoCheck(TPassp *p, uint8_t loginMode, bool skip) {
    // Decides two things below: whether a refusal is shown in a message box or only logged, and
    // whether the rights check may be interactive.
    const bool main = platform::isMainThread();
    if (jv::InPlayback()) {
        const QString text = QStringLiteral("В режиме просмотра истории управление запрещено");
        if (main)
            platform::showMessageBox(QStringLiteral("Ошибка!"), text, platform::MessageIcon::Error);
        else
            platform::log::warning("JVision: " + text.toStdString());
        return false;
    }
    if (!p)
        return false;
    // Off the main thread no dialog can be shown, so the check is silent there.
    std::string user;
    // Reads as (main && loginMode != 1) ? 1 : 0. On the main thread mode 0 gives 1 and mode 1
    // gives 0; on any other thread the result is 0, whatever the mode.
    if (!rightsGranted(p, skip, main && loginMode != 1 ? 1 : 0, user))
        return false;
    const QString value = valueText(p);
    p->State = 0;
    // The library reports success as 0. If it is not bound, the call is not made and the write
    // counts as failed, which is recorded like any other failure.
    const bool ok = AcqSrvClntDLL::Bound() && AcqSrvClntDLL::WRITEPASSPORT(0, p) == 0;
    // The event may be added after this function has returned, when the caller's record may be
    // gone or changed. The lambda therefore holds copies of the record, the value text and the
    // user.
    const TPassp record = *p;
    platform::runOnMainThread([record, ok, value, user] { recordOutcome(record, ok, value, QString(), user); }, false);
    return ok;
}

// Null while there is no project tree form; the mimic methods below test for that before they use
// it.
TProjectTreeForm *tree() { return ProjectTreeForm(); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Writes

bool T_JVControl::WritePassport(TPassp *p, QString &r) { return writeWithCheck(p, r, true, 0, false); }
// false means that no event handling is passed into the waiting write, unlike in WritePassport.
bool T_JVControl::WritePasspWOPM(TPassp *p, QString &r) { return writeWithCheck(p, r, false, 0, false); }
// The FromThread forms go to writeNoCheck, which does check the rights in spite of its name. They
// give back only success or failure, without a result text.
bool T_JVControl::WritePassportFromThread(TPassp *p) { return writeNoCheck(p, 0, false); }
// m is the login mode of the rights check: 1 keeps it silent, while the forms without m pass 0.
bool T_JVControl::WritePas(TPassp *p, QString &r, uint8_t m) { return writeWithCheck(p, r, true, m, false); }
bool T_JVControl::WritePasWOPM(TPassp *p, QString &r, uint8_t m) { return writeWithCheck(p, r, false, m, false); }
bool T_JVControl::WritePasFromThread(TPassp *p, uint8_t m) { return writeNoCheck(p, m, false); }
// s set to true skips the rights check. The refusal in playback mode comes earlier and still
// applies.
bool T_JVControl::WriteP(TPassp *p, QString &r, uint8_t m, bool s) { return writeWithCheck(p, r, true, m, s); }
bool T_JVControl::WritePWOPM(TPassp *p, QString &r, uint8_t m, bool s) { return writeWithCheck(p, r, false, m, s); }
bool T_JVControl::WritePFromThread(TPassp *p, uint8_t m, bool s) { return writeNoCheck(p, m, s); }

// ---------------------------------------------------------------------------------------------
// Stations, print, dock sites, reboot

int32_t T_JVControl::GetLocalStationID() {
    // The :: is needed: inside the class the plain name finds this method, which takes no
    // argument, and not the free function that reads the project file.
    return ::GetLocalStationID(jv::Program().ProjectFile.toStdString());
}

// Gives the names alone, in the order FillStationsList delivers them. A position in the list is
// therefore not a station number.
void T_JVControl::FillStationList(QStringList &list) {
    list.clear();
    TStationList stations;
    FillStationsList(jv::Program().ProjectFile.toStdString(), stations);
    for (const TStationListItem &s : stations)
        list << QString::fromStdString(s.Name);
}

void T_JVControl::PrintActiveMnemo() {
    // Goes through the form's own print action, so an object cannot print while that command is
    // disabled. Without a main form the call does nothing.
    if (MainForm() && MainForm()->PrintAction->isEnabled())
        MainForm()->PrintAction->trigger();
}

QWidget *T_JVControl::GetBottomDockSite() { return MainForm() ? static_cast<QWidget *>(MainForm()->BottomDockSite) : nullptr; }
// The main form itself serves as the top site; like the bottom site it is null while there is no
// form.
QWidget *T_JVControl::GetTopDockSite() { return MainForm(); }

void T_JVControl::RebootWindows() {
    TMainForm *m = MainForm();
    if (!m)
        return;
    // Raised before close(), so that whatever runs during the close can already see that a reboot
    // is wanted.
    m->RebootRequested = true;
    // If the close is refused, the request is taken back. Otherwise a later ordinary close would
    // still carry it.
    if (!m->close())
        m->RebootRequested = false;
}

// ---------------------------------------------------------------------------------------------
// Rights

void T_JVControl::ZuzudazGetUserName(QString &name) { name = QString::fromStdString(Sh_GetUserName()); }
void T_JVControl::ZuzudazGetBaseUserName(QString &name) { name = QString::fromStdString(Sh_GetBaseUserName()); }
bool T_JVControl::ZuzudazCheckAction(const QString &action, uint8_t askLogin, uint8_t interactive) {
    return Sh_CheckAction(action.toStdString(), askLogin, interactive);
}
void T_JVControl::ZuzudazSetupDialog() { Sh_Setup(); }
// icon arrives as a pointer-sized integer and is cut to its low 32 bits.
bool T_JVControl::ZuzudazRegisterAction(const QString &action, const QString &description, intptr_t icon) {
    return Sh_RegisterAction(action.toStdString(), description.toStdString(), static_cast<uint32_t>(icon));
}
bool T_JVControl::ZuzudazChangeUser() { return Sh_ChangeUser(); }
bool T_JVControl::ZuzudazIsActionRegistered(const QString &action) { return Sh_IsActionRegistered(action.toStdString()); }

// ---------------------------------------------------------------------------------------------
// Events

bool T_JVControl::AddEventToDisControlGroup(const QString &text) {
    // No user is named here; AddEventToDisControlGroupUsr writes to the same group with a user
    // given by the caller.
    return EventsDLL::AddEventToGroup(jv::Program().DControlGroup, text.toStdString());
}
bool T_JVControl::AddEventToAnalogControlGroup(const QString &text) {
    return EventsDLL::AddEventToGroup(jv::Program().AControlGroup, text.toStdString());
}
int32_t T_JVControl::OpenUserEventsGroup(const QString &name, const QString &description) {
    // An exception ends here as -1, so the caller has one test for every failure: a negative id.
    try {
        const int32_t id = EventsDLL::OpenEventsGroup(name.toStdString(), name.toStdString(), description.toStdString());
        // A failed open is returned but not remembered, so a negative number can never become
        // clearable.
        if (id >= 0) {
            std::lock_guard<std::mutex> g(userGroupsLock);
            userGroups.insert(id);
        }
        return id;
    } catch (...) {
        return -1;
    }
}
bool T_JVControl::AddToUserEventsGroup(int32_t group, const QString &text) {
    return EventsDLL::AddEventToGroup(group, text.toStdString());
}
// Clears a group only if it was opened through OpenUserEventsGroup in this process and is none of
// the six groups of the program itself. The second test still protects the program's groups if an
// object's open returned the id of one of them.
bool T_JVControl::ClearUserEventsGroup(int32_t group) {
    const auto &p = jv::Program();
    bool mine = false;
    {
        // The lock covers the lookup alone, so it is not held during the logging or the call into
        // the events library.
        std::lock_guard<std::mutex> g(userGroupsLock);
        mine = userGroups.count(group) != 0;
    }
    const bool own = group == p.StartStopGroup || group == p.DControlGroup || group == p.AControlGroup ||
                     group == p.ControlGroup || group == p.AdjustGroup || group == p.DebugGroup;
    if (!mine || own) {
        platform::log::warning("JVision: clearing events group " + std::to_string(group) +
                               " refused: not a group an object opened");
        return false;
    }
    return EventsDLL::ClearEventsGroup(group);
}
// When no group is chosen, name keeps its old value and the result is false.
bool T_JVControl::SelectEventsGroup(QString &name) {
    std::string chosen;
    if (!EventsDLL::ChooseEventsGroup(chosen))
        return false;
    name = QString::fromStdString(chosen);
    return true;
}
bool T_JVControl::AddEvent(int32_t group, const QString &text, const QString &user, TDateTime time) {
    return EventsDLL::AddEvent(group, text.toStdString(), user.toStdString(), time);
}
TGUID T_JVControl::AddAlarm(int32_t group, const QString &text, const QString &user, const QString &text2, float value,
                            const QString &text3, int32_t priority, TDateTime time) {
    const TEventGuid g = EventsDLL::AddAlarm(group, text.toStdString(), user.toStdString(), text2.toStdString(), value,
                                             text3.toStdString(), priority, time);
    // The two GUID types are unrelated to the compiler, so the bytes are copied. The static_assert
    // stops the build if their sizes ever differ.
    TGUID out{};
    static_assert(sizeof(out) == sizeof(g));
    std::memcpy(&out, &g, sizeof g);
    return out;
}
// Makes the copy of AddAlarm in the other direction and relies on the size check there. alarm is
// the GUID that AddAlarm returned.
bool T_JVControl::AckAlarm(const TGUID &alarm, const QString &user, TDateTime time) {
    TEventGuid g{};
    std::memcpy(&g, &alarm, sizeof g);
    return EventsDLL::AckAlarm(g, user.toStdString(), time);
}
bool T_JVControl::AddEventToDisControlGroupUsr(const QString &text, const QString &user) {
    return EventsDLL::AddEvent(jv::Program().DControlGroup, text.toStdString(), user.toStdString(), 0);
}
bool T_JVControl::AddEventToAnalogControlGroupUsr(const QString &text, const QString &user) {
    return EventsDLL::AddEvent(jv::Program().AControlGroup, text.toStdString(), user.toStdString(), 0);
}

// ---------------------------------------------------------------------------------------------
// Archive

namespace T = TPR_access_DLL;
#define TPR_CB(cb) reinterpret_cast<decltype(cb)>(cb)

int32_t T_JVControl::AddSampleUTC(const QString &alias, int32_t id, TDateTime time, const TArchiveSample &sample) {
    TArchiveSample16 s{};
    // The host's sample has 15 bytes, the library takes 16 by value: bytes 0 to 14 are copied and
    // byte 15 is set to 0. If the sample got padding or a new field, the copy would cut it, so the
    // build stops instead.
    static_assert(sizeof(TArchiveSample) == 15);
    std::memcpy(s.Bytes, &sample, 15);
    s.Bytes[15] = 0;
    return T::ADDSAMPLEUTC(c(alias).c_str(), id, time, s);
}
int32_t T_JVControl::DeleteSampleUTC(const QString &alias, int32_t id, TDateTime time) {
    return T::DELETESAMPLEUTC(c(alias).c_str(), id, time);
}
// The library's cp1251 text is converted at once, so the caller holds its own string and not the
// library's buffer.
QString T_JVControl::SelectDB(const QString &alias, uint8_t flag, uint8_t alpha) {
    return fromLib(T::SELECTDB(c(alias).c_str(), flag, alpha));
}
int32_t T_JVControl::GetDBInfo(const QString &alias, TDBInfoRec &info) { return T::GETDBINFO(c(alias).c_str(), &info); }
// chosen refers to the caller's pointer, and the library gets its address. What it puts there is
// passed on as it is, without a copy on this side.
int32_t T_JVControl::SelectDBParams(bool multiple, uint8_t kind, const TDBParamRef *initial, TDBParamInfoRec **&chosen,
                                    bool alpha, uint8_t value) {
    return T::SELECTDBPARAMS(multiple, kind, initial, &chosen, alpha, value);
}
int32_t T_JVControl::SelectDBParamsEx(const QString &alias, uint8_t several, uint8_t filter, const TDBParamRef *initial,
                                      TDBParamInfoRec **&chosen, uint8_t alpha, uint8_t value) {
    return T::SELECTDBPARAMSEX(c(alias).c_str(), several, filter, initial, &chosen, alpha, value);
}
int32_t T_JVControl::GetDBParamInfo(const QString &alias, int32_t id, TDBParamInfoRec &info) {
    return T::GETDBPARAMINFO(c(alias).c_str(), id, &info);
}
// The pattern of the archive reads that follow: alias as cp1251 bytes, n ids, the time range, then
// callback and user value. The callback is merely recast, so TDataCallback and TPRDataCallback
// must keep the same parameters and calling convention; the compiler does not notice a difference.
// u travels as a void * of the same bits.
int32_t T_JVControl::GetDBParamsData(const QString &a, int32_t n, const int32_t *ids, TDateTime b, TDateTime e,
                                     TDataCallback cb, intptr_t u) {
    return T::GETDBPARAMSDATA(c(a).c_str(), n, ids, b, e, reinterpret_cast<TPRDataCallback>(cb), reinterpret_cast<void *>(u));
}
// No time is converted on this side. The UTC forms differ from the others only in the library
// entry they call, so b and e must already fit that entry.
int32_t T_JVControl::GetDBParamsDataUTC(const QString &a, int32_t n, const int32_t *ids, TDateTime b, TDateTime e,
                                        TDataCallback cb, intptr_t u) {
    return T::GETDBPARAMSDATAUTC(c(a).c_str(), n, ids, b, e, reinterpret_cast<TPRDataCallback>(cb),
                                 reinterpret_cast<void *>(u));
}
// Has a callback type of its own; the cast would also accept a data callback, so the pairing with
// TPRIntegralCallback must be kept by hand.
int32_t T_JVControl::GetDBParamsIntegral(const QString &a, int32_t n, const int32_t *ids, TDateTime b, TDateTime e,
                                         TIntegralCallback cb, intptr_t u) {
    return T::GETDBPARAMSINTEGRAL(c(a).c_str(), n, ids, b, e, reinterpret_cast<TPRIntegralCallback>(cb),
                                  reinterpret_cast<void *>(u));
}
int32_t T_JVControl::GetDBParamsIntegralUTC(const QString &a, int32_t n, const int32_t *ids, TDateTime b, TDateTime e,
                                            TIntegralCallback cb, intptr_t u) {
    return T::GETDBPARAMSINTEGRALUTC(c(a).c_str(), n, ids, b, e, reinterpret_cast<TPRIntegralCallback>(cb),
                                     reinterpret_cast<void *>(u));
}
// Gives one result into the caller's record instead of calling back.
int32_t T_JVControl::GetDBParamTimeStat(const QString &a, int32_t id, TDateTime b, TDateTime e, float up, float low,
                                        TTimeStatRecord &r) {
    return T::GETDBPARAMTIMESTAT(c(a).c_str(), id, b, e, up, low, &r);
}
int32_t T_JVControl::GetDBParamTimeStatUTC(const QString &a, int32_t id, TDateTime b, TDateTime e, float up, float low,
                                           TTimeStatRecord &r) {
    return T::GETDBPARAMTIMESTATUTC(c(a).c_str(), id, b, e, up, low, &r);
}
// The four limits are all floats, so a swap would compile unnoticed. The order is up, upD, low,
// lowD, here and in the library.
int32_t T_JVControl::GetDBParamDerangeStat(const QString &a, int32_t id, TDateTime b, TDateTime e, float up, float upD,
                                           float low, float lowD, TDerangeCallback cb, intptr_t u) {
    return T::GETDBPARAMDERANGESTAT(c(a).c_str(), id, b, e, up, upD, low, lowD, reinterpret_cast<TPRDerangeCallback>(cb),
                                    reinterpret_cast<void *>(u));
}
int32_t T_JVControl::GetDBParamDerangeStatUTC(const QString &a, int32_t id, TDateTime b, TDateTime e, float up,
                                              float upD, float low, float lowD, TDerangeCallback cb, intptr_t u) {
    return T::GETDBPARAMDERANGESTATUTC(c(a).c_str(), id, b, e, up, upD, low, lowD,
                                       reinterpret_cast<TPRDerangeCallback>(cb), reinterpret_cast<void *>(u));
}
// If the library offers no conversion, the time comes back unchanged, as if local time and UTC
// were the same.
TDateTime T_JVControl::LocalTimeToUTC(TDateTime t) { return T::LOCALTIMETOUTC ? T::LOCALTIMETOUTC(t) : t; }
TDateTime T_JVControl::UTCToLocalTime(TDateTime t) { return T::UTCTOLOCALTIME ? T::UTCTOLOCALTIME(t) : t; }
// Addresses the passport by station, type and number only; GetDBParamByPasspEx passes the group of
// the head as well.
int32_t T_JVControl::GetDBParamByPassp(uint8_t station, uint8_t type, uint16_t number, TDBParamRef &ref) {
    return T::GETDBPARAMBYPASSP(station, type, number, &ref);
}
// Takes a single moment t and a mode in place of a time range, and the sample callback in place of
// the data callback.
int32_t T_JVControl::GetDBParamsOneSample(const QString &a, int32_t n, const int32_t *ids, TDateTime t, int32_t mode,
                                          TSampleCallback cb, intptr_t u) {
    return T::GETDBPARAMSONESAMPLE(c(a).c_str(), n, ids, t, mode, reinterpret_cast<TPRSampleCallback>(cb),
                                   reinterpret_cast<void *>(u));
}
int32_t T_JVControl::GetDBParamsOneSampleUTC(const QString &a, int32_t n, const int32_t *ids, TDateTime t, int32_t mode,
                                             TSampleCallback cb, intptr_t u) {
    return T::GETDBPARAMSONESAMPLEUTC(c(a).c_str(), n, ids, t, mode, reinterpret_cast<TPRSampleCallback>(cb),
                                      reinterpret_cast<void *>(u));
}
int32_t T_JVControl::GetDBParamsOneSampleExUTC(const QString &a, int32_t n, const int32_t *ids, TDateTime t,
                                               int32_t mode, bool onlyGood, int32_t limit, TSampleCallback cb,
                                               intptr_t u) {
    // The entry may be null; -1 then tells the caller that no query was made and no callback will
    // come.
    if (!T::GETDBPARAMSONESAMPLEEXUTC)
        return -1;
    return T::GETDBPARAMSONESAMPLEEXUTC(c(a).c_str(), n, ids, t, mode, onlyGood, limit,
                                        reinterpret_cast<TPRSampleCallback>(cb), reinterpret_cast<void *>(u));
}
// points goes to the library as it is; nothing is thinned out on this side.
int32_t T_JVControl::GetDBParamsLimitedData(const QString &a, int32_t n, const int32_t *ids, TDateTime b, TDateTime e,
                                            int32_t points, TDataCallback cb, intptr_t u) {
    return T::GETDBPARAMSLIMITEDDATA(c(a).c_str(), n, ids, b, e, points, reinterpret_cast<TPRDataCallback>(cb),
                                     reinterpret_cast<void *>(u));
}
int32_t T_JVControl::GetDBParamsLimitedDataUTC(const QString &a, int32_t n, const int32_t *ids, TDateTime b,
                                               TDateTime e, int32_t points, TDataCallback cb, intptr_t u) {
    return T::GETDBPARAMSLIMITEDDATAUTC(c(a).c_str(), n, ids, b, e, points, reinterpret_cast<TPRDataCallback>(cb),
                                        reinterpret_cast<void *>(u));
}
int32_t T_JVControl::GetDBParamByPasspEx(const TPasspHead *head, TDBParamRef &ref) {
    // A null head and a library without this entry give the same -1, so the caller cannot tell the
    // two apart.
    if (!head || !T::GETDBPARAMBYPASSPEX)
        return -1;
    return T::GETDBPARAMBYPASSPEX(head->StationID, head->PasspType, head->GroupID, head->PasspID, &ref);
}

// ---------------------------------------------------------------------------------------------
// Playback

bool T_JVControl::IsPlaybackMode() { return jv::InPlayback(); }
TDateTime T_JVControl::GetPlaybackDateTime() { return jv::Program().PlaybackMoment; }
// Playback is switched through the current mimic. Without one nothing happens and the caller is
// not told, so ask IsPlaybackMode afterwards.
void T_JVControl::StartPlaybackMode() {
    if (TMnemo *m = CurrentMnemo())
        m->SetPlayback(true);
}
void T_JVControl::StopPlaybackMode() {
    if (TMnemo *m = CurrentMnemo())
        m->SetPlayback(false);
}
// Like the start and stop, the moment goes to the current mimic and is dropped when there is none.
void T_JVControl::SetPlaybackDateTime(TDateTime t) {
    if (TMnemo *m = CurrentMnemo())
        m->SetPlaybackMoment(t);
}

// ---------------------------------------------------------------------------------------------
// Mimics

namespace {
// Stands in for the name or comment itself, since the getters below return nothing: an unknown id
// shows only by this text. A missing tree form gives the same text.
const QString kNoMnemo = QStringLiteral("Нет мнемосхемы с таким идентификатором");
}

bool T_JVControl::SelectMnemo(TGUID &id) { return SelectMnemoDialog(id); }
void T_JVControl::GetMnemoName(const TGUID &id, QString &name) {
    if (!tree() || !tree()->GetMnemoNameByMnemoID(id, name))
        name = kNoMnemo;
}
void T_JVControl::GetMnemoComments(const TGUID &id, QString &text) {
    if (!tree() || !tree()->GetMnemoCommentsByMnemoID(id, text))
        text = kNoMnemo;
}
// Asks the list of mimics and not the tree, so the answer does not depend on the tree form.
bool T_JVControl::MnemoExists(const TGUID &id) { return MnemoList().Find(id) != nullptr; }
// Looks one level up only: the control must sit directly on the mimic. For a null control or one
// nested deeper, id comes back all zero.
void T_JVControl::ParentMnemoID(QWidget *control, TGUID &id) {
    id = TGUID{};
    if (!control)
        return;
    if (auto *m = qobject_cast<TMnemo *>(control->parentWidget()))
        id = m->ID;
}
void T_JVControl::GoToMnemo(const TGUID &id) {
    if (tree())
        tree()->TryShowMnemo(id);
}
// A zero GUID is the answer when there is no tree form, so test for it before going to the result.
void T_JVControl::GetPrevMnemo(const TGUID &id, TGUID &prev) { prev = tree() ? tree()->GetPrevMnemo(id) : TGUID{}; }
void T_JVControl::GetNextMnemo(const TGUID &id, TGUID &next) { next = tree() ? tree()->GetNextMnemo(id) : TGUID{}; }
void T_JVControl::GetCurrentMnemoID(TGUID &id) { id = CurrentMnemo() ? CurrentMnemo()->ID : TGUID{}; }
TParamAddrList *T_JVControl::GetMnParamAddrList(const TGUID &id) {
    return tree() ? tree()->GetMnParamAddrList(id) : nullptr;
}
// false can also mean that there is no tree form, here and in IsMnemoVisible.
bool T_JVControl::IsPopUpMnemo(const TGUID &id) { return tree() && tree()->IsPopUpMnemo(id); }
void T_JVControl::ClosePopUpMnemo(const TGUID &id) {
    if (tree())
        tree()->ClosePopUpMnemo(id);
}
void T_JVControl::CloseAllPopUpMnemosExcept(const TGUID &id) {
    if (tree())
        tree()->CloseAllPopUpMnemosExcept(id);
}
void T_JVControl::GetFullMnemoName(const TGUID &id, QString &name) {
    if (!tree() || !tree()->GetFullMnemoNameByMnemoID(id, name))
        name = kNoMnemo;
}
bool T_JVControl::IsMnemoVisible(const TGUID &id) { return tree() && tree()->IsMnemoVisible(id); }
