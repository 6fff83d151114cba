/*
 * Keeps the one host object that mimic objects and extensions call. AddPasspToGroup makes a polled
 * group on first use; its callback raises changed_, a timer of the host picks that up and notifies
 * the extensions, which then read through GetPasspState. Adjust mode stops this path and retires
 * the records, work mode resumes the group. The parameter picker is reached through one gate, its
 * texts are converted from cp1251, and its lists are mostly kept in the host until the next call
 * of their kind. The rest hands out settings, colours, alarms, trends and dialogs.
 */
#include "JVControlUnit.h"

#include "AcqSrvClntDLL.h"
#include "AlarmClientDll.h"
#include "AlarmUnit.h"
#include "AutoLoadedBpl.h"
#include "GlobVars.h"
#include "Globals.h"
#include "JVPaths.h"
#include "JVSettings.h"
#include "Mnemo.h"
#include "MnemoList.h"
#include "ProjectOptions.h"
#include "TrendUnit.h"

#include "CommonUnits/ParamPickerdll.h"
#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"

#include <QApplication>
#include <QFileInfo>
#include <cstring>

namespace {

// Owns the host. JVControl() gives out the bare pointer, which is null before CreateJVControl and
// after FreeJVControl, so it must be tested and not kept past the end.
std::unique_ptr<T_JVControl> host;

// The address of the application object serves as the owner number in the calls to the client
// library. It stays the same while the application lives, so the group is made, changed and
// deleted under one owner.
intptr_t appWindow() { return reinterpret_cast<intptr_t>(QCoreApplication::instance()); }

// The changed callback of the host group: runs on the group's thread and only sets the flag.
void hostGroupPolled(void *flag) { static_cast<std::atomic<uint8_t> *>(flag)->store(1); }

// Null covers both a missing picker object and one whose library is not loaded, so callers need a
// single test.
TParamPicker *picker() { return ParamPicker && ParamPicker->Loaded() ? ParamPicker : nullptr; }

// Copies the picker's text at once, so the result does not hang on the picker's buffer; null gives
// a null string.
QString pickerText(const char *text) { return text ? platform::qFromCp1251(text) : QString(); }

} // namespace

// Built with its default texts at first use. ReadErrStr writes over them and the short error
// strings read them.
TErrStrMarks &ErrStrMarks() {
    static TErrStrMarks marks;
    return marks;
}

void ReadErrStr(const QString &file) {
    TErrStrMarks &m = ErrStrMarks();
    try {
        platform::IniFile ini(QFile::encodeName(file).toStdString());
        // A file that cannot be loaded leaves the marks as they are. Below, each current mark is
        // the default for its own key, so the file may set just some of the four.
        if (!ini.load())
            return;
        m.BAD_VAL = QString::fromStdString(ini.readString("ErrStr", "BAD_VAL", m.BAD_VAL.toStdString()));
        m.NO_CONN = QString::fromStdString(ini.readString("ErrStr", "NO_CONN", m.NO_CONN.toStdString()));
        m.FIRST_POLL = QString::fromStdString(ini.readString("ErrStr", "FIRST_POLL", m.FIRST_POLL.toStdString()));
        m.OTHERS = QString::fromStdString(ini.readString("ErrStr", "OTHERS", m.OTHERS.toStdString()));
    } catch (...) {
    }
}

void ReadErrStr() { ReadErrStr(jv::packageFolder() + QStringLiteral("ErrStr.ini")); }

T_JVControl *JVControl() { return host.get(); }

void CreateJVControl(const std::string &alarmClientFile) { host = std::make_unique<T_JVControl>(alarmClientFile); }

void FreeJVControl() {
    // The host goes first, then the marks return to their built-in texts. A later ReadErrStr thus
    // falls back on those and not on the texts of the file read before.
    host.reset();
    ErrStrMarks() = TErrStrMarks{};
}

// ---------------------------------------------------------------------------------------------

T_JVControl::T_JVControl(const std::string &alarmClientFile) {
    // An empty name leaves the choice of the library to TAlarmClient's default constructor.
    alarmClient_ = alarmClientFile.empty() ? std::make_unique<TAlarmClient>()
                                           : std::make_unique<TAlarmClient>(alarmClientFile);
    // 10 ms is only how soon a raised flag is noticed. How often the passports are polled is set
    // by PollingPeriod in the group.
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, [this] { CheckHostPassps(); });
    timer_.start();
}

T_JVControl::~T_JVControl() {
    // The timer stops before the parts it works with go. The group is deleted while changed_ still
    // exists, because the library was given its address.
    timer_.stop();
    DeleteHostGroup();
    alarmClient_.reset();
}

void T_JVControl::DeleteHostGroup() {
    // Never into a library that is no longer bound.
    if (group_ >= 0 && AcqSrvClntDLL::Bound() && AcqSrvClntDLL::DELETEGROUP) {
        // The destructor calls this, and an exception leaving a destructor would end the process.
        try {
            AcqSrvClntDLL::DELETEGROUP(appWindow(), group_);
        } catch (...) {
        }
    }
    // Set back whether or not the delete worked, so that the next AddPasspToGroup makes a new
    // group. The records are retired after the group that was given the addresses of their states.
    group_ = -1;
    records_.RetireAll();
}

// Turns finished polls into notifications on the timer's thread. Several polls within one tick
// give a single notification, so extensions must read all their passports and not count the calls.
void T_JVControl::CheckHostPassps() {
    if (changed_.load() == 0)
        return;
    // Lowered before the extensions are told: a poll that ends while they are reading raises it
    // again and gets its own round at the next tick. Lowered afterwards, that poll would be lost.
    changed_.store(0);
    // The flag is already lowered here, so a poll noticed in adjust mode is dropped and not
    // reported later.
    if (jv::Program().AdjustMode)
        return;
    NotifyAutoLoadedBpls(nbHostPasspsChanged);
}

// Call this after AdjustMode has its new value, since the branch is chosen by reading it.
void T_JVControl::ModeChanged() {
    if (jv::Program().AdjustMode) {
        timer_.stop();
        if (group_ >= 0 && AcqSrvClntDLL::Bound()) {
            // Polling is halted before the passports are taken out. The group itself stays with
            // its number, and the way back needs only RESUMEGROUP.
            AcqSrvClntDLL::SUSPENDGROUP(appWindow(), group_);
            AcqSrvClntDLL::CLEARGROUP(appWindow(), group_);
        }
        // Retired, not freed: extensions may still hold the pointers.
        records_.RetireAll();
    } else {
        // The group comes back empty, as its records were retired. Extensions must add their
        // passports again to get handles that work.
        if (group_ >= 0 && AcqSrvClntDLL::Bound())
            AcqSrvClntDLL::RESUMEGROUP(appWindow(), group_);
        timer_.start();
    }
}

void T_JVControl::PollPeriodChanged() {
    if (!AcqSrvClntDLL::Bound())
        return;
    AcqSrvClntDLL::SETPERIODOPROS(appWindow(), group_, ProjectOptions().PollingPeriod);
    // Asks for a poll at once, so the new period need not wait for the rest of the old one.
    AcqSrvClntDLL::NEEDSTART(appWindow(), group_);
}

// ---------------------------------------------------------------------------------------------
// The mode, the host passports and their texts

bool T_JVControl::IsAdjustMode() { return jv::Program().AdjustMode; }

// Gives one handle for each passport: a second call with the same head finds the first record, so
// extensions share it and the group gets the passport once. Null means adjust mode or an
// exception.
TPasspHandle T_JVControl::AddPasspToGroup(const TPasspHead &head) {
    if (jv::Program().AdjustMode)
        return nullptr;
    try {
        // Made for the first passport only. If the creation fails, group_ stays negative and the
        // next call tries again.
        if (group_ < 0 && AcqSrvClntDLL::Bound()) {
            group_ = AcqSrvClntDLL::CREATEGROUP2(appWindow(), ProjectOptions().PollingPeriod, &changed_, nullptr,
                                                 hostGroupPolled);
            if (group_ >= 0)
                AcqSrvClntDLL::RESUMEGROUP(appWindow(), group_);
        }
        if (TPasspHandleRecord *r = records_.Find(head))
            return r;
        // The record is handed out even without a group; it is then known to the host, but nothing
        // polls it.
        TPasspHandleRecord *r = records_.Add(head);
        // The library gets the address of the state inside the record, so the record must not move
        // or be freed while the group knows it.
        if (group_ >= 0 && AcqSrvClntDLL::Bound())
            AcqSrvClntDLL::ADDPASSPORT(appWindow(), group_, &r->State);
        return r;
    } catch (...) {
        return nullptr;
    }
}

bool T_JVControl::GetPasspState(TPasspHandle passp, TPassp &dest) {
    // Turns away handles that a mode change has retired, which an extension may still hold. dest
    // is left untouched by this refusal.
    if (jv::Program().AdjustMode || !records_.IsActive(passp))
        return false;
    try {
        jv::copyRecordState(passp, dest);
        return true;
    } catch (...) {
        return false;
    }
}

void T_JVControl::GetPasspErrorString(const TPassp *passp, QString &text) {
    if (!passp) {
        text = QStringLiteral("Ошибка: PasspPtr равен nil");
        return;
    }
    // Three states have fixed texts here. The others are explained by the client library, which
    // gets the whole record and not only the code.
    switch (passp->State) {
    case psNotInDb: text = QStringLiteral("Параметр не найден в БД"); return;
    case psNoValueFromDb: text = QStringLiteral("Не удалось получить значение параметра из БД"); return;
    case psNotPolledYet: text = QStringLiteral("Параметр еще не опрошен"); return;
    default: text = AcqSrvClntDLL::PassportErrorText(appWindow(), passp); return;
    }
}

// Codes 0 to 4 give an empty text, which means no mark. Three states have marks of their own, and
// whatever else lies above 4 shares OTHERS.
void T_JVControl::GetShortErrorString(uint8_t code, QString &text) {
    const TErrStrMarks &m = ErrStrMarks();
    if (code <= 4)
        text.clear();
    else if (code == psUnreliable)
        text = m.BAD_VAL;
    else if (code == psNoServer)
        text = m.NO_CONN;
    else if (code == psNotPolledYet)
        text = m.FIRST_POLL;
    else
        text = m.OTHERS;
}

void T_JVControl::GetLongErrorString(uint8_t code, QString &text) {
    switch (code) {
    case psUnreliable: text = QStringLiteral("Недостоверное значение"); return;
    case psNoServer: text = QStringLiteral("Нет связи с Сервером Доступа к Данным"); return;
    case psNotInDb: text = QStringLiteral("Параметр не найден в БД"); return;
    case psNoValueFromDb: text = QStringLiteral("Не удалось получить значение параметра из БД"); return;
    case psNotPolledYet: text = QStringLiteral("Параметр еще не опрошен"); return;
    default: {
        // The library explains a record, not a code, so a zeroed record carries the code. Such a
        // text can rest on State alone; GetPasspErrorString passes the real passport.
        TPasspState record{};
        record.State = code;
        text = AcqSrvClntDLL::PassportErrorText(0, &record);
        return;
    }
    }
}

// Hands out the program's own lock, not a copy. It is recursive: a thread that holds it may take
// it again, but must release it as often as it took it.
std::recursive_mutex *T_JVControl::GetIBCriticalSecton() { return &jv::IBCriticalSection(); }

// ---------------------------------------------------------------------------------------------
// The parameter picker

uint8_t T_JVControl::alpha() const {
    // 255 is fully opaque, so with blending off the stored value has no effect on the picker's
    // windows.
    return JVSettings().AlphaBlend ? JVSettings().AlphaBlendValue : 255;
}

TPasspState T_JVControl::headRecord(const TPasspHead *head) {
    // A null head gives a record of zeros, which looks like a real head. Callers for whom null
    // means something must test it themselves, as selectThroughPicker does.
    TPasspState r{};
    if (head)
        r.Head = *head;
    return r;
}

// Copies the heads out of the picker's array and makes the list point at the copies, so the list
// stays good when the picker reuses its array. Null entries are left out: a count of 3 with one
// null gives 2 heads.
TPasspHeadPtrList *T_JVControl::fillList(TPasspHeadPtrList &list, std::vector<TPasspHead> &heads,
                                         TPasspState *const *states, int32_t count) {
    list.clear();
    heads.clear();
    for (int32_t i = 0; states && i < count; ++i)
        if (states[i])
            heads.push_back(states[i]->Head);
    // The pointers are taken only when heads has its final size. A push_back may move the
    // elements, and pointers taken in the first loop would then dangle.
    for (TPasspHead &h : heads)
        list.push_back(&h);
    return &list;
}

// The common way of both selections. It returns the host's own list, not null: empty without a
// picker or when the picker reports no choice. The next selection overwrites list and heads, so a
// caller that needs them longer must copy the heads.
TPasspHeadPtrList *T_JVControl::selectThroughPicker(uint8_t several, uint8_t a, int32_t kind, const TPasspHead *preset,
                                                    uint8_t station) {
    selection_.clear();
    selectionHeads_.clear();
    TParamPicker *p = picker();
    if (!p)
        return &selection_;
    int32_t count = 0;
    TPasspState **chosen = nullptr;
    const TPasspState record = headRecord(preset);
    // Without a preset the picker gets null and not the head of zeros in record.
    if (!p->SPSELECTPASSPORTBLEND(several, a, static_cast<uint8_t>(kind), &count, &chosen,
                                  preset ? &record.Head : nullptr, alpha(), station))
        return &selection_;
    return fillList(selection_, selectionHeads_, chosen, count);
}

// Mind the crossing: b becomes several, and a is the second argument. The station is fixed at 0.
TPasspHeadPtrList *T_JVControl::SelectPassp(int32_t kind, const TPasspHead *preset, uint8_t a, uint8_t b) {
    return selectThroughPicker(b, a, kind, preset, 0);
}

// several is fixed at 1. d serves as the station and is cut to 8 bits, so 258 would arrive as 2.
TPasspHeadPtrList *T_JVControl::SelectPassports(int32_t kind, const TPasspHead *preset, uint8_t a, int32_t d) {
    return selectThroughPicker(1, a, kind, preset, static_cast<uint8_t>(d));
}

// Unless info is null, it is filled either way: with the picker's data and true, or with
// placeholder texts and false. Callers may therefore print it without testing the result.
bool T_JVControl::GetPasspInfo(const TPasspHead *passp, TPasspInfo *info) {
    if (!info)
        return false;
    TParamPicker *p = picker();
    if (passp && p && p->SPGETPASSPORTINFORMATION) {
        TPasspState record = headRecord(passp);
        TPassportInfo raw{};
        if (p->SPGETPASSPORTINFORMATION(&record, &raw)) {
            info->StationName = pickerText(raw.StationName);
            info->StationOSName = pickerText(raw.StationOSName);
            info->PasspTypeName = pickerText(raw.PasspTypeName);
            info->Cipher = pickerText(raw.Cipher);
            info->GroupName = pickerText(raw.GroupName);
            info->ParamName = pickerText(raw.ParamName);
            info->Units = pickerText(raw.Units);
            info->UpMeasuringBorder = raw.UpMeasuringBorder;
            info->DownMeasuringBorder = raw.DownMeasuringBorder;
            // The picker's PreAlarm limits are the Warning borders of the host's record.
            info->UpWarningBorder = raw.UpPreAlarm;
            info->DownWarningBorder = raw.DownPreAlarm;
            info->UpAlarmBorder = raw.UpAlarm;
            info->DownAlarmBorder = raw.DownAlarm;
            return true;
        }
    }
    info->StationName = QStringLiteral("Имя станции неизвестно");
    info->StationOSName = QStringLiteral("Имя ОС станции неизвестно");
    info->PasspTypeName = QStringLiteral("Название типа паспорта неизвестно");
    info->Cipher = QStringLiteral("Шифр параметра неизвестен");
    info->GroupName = QStringLiteral("Имя группы неизвестно");
    info->ParamName = QStringLiteral("Наименование параметра неизвестно");
    info->Units = QStringLiteral("Единицы измерения неизвестны");
    // The placeholder range is 0 to 100 and not 0 to 0, so a caller that scales by upper minus
    // lower border divides by 100 and not by zero.
    info->UpMeasuringBorder = info->UpWarningBorder = info->UpAlarmBorder = 100.0f;
    info->DownMeasuringBorder = info->DownWarningBorder = info->DownAlarmBorder = 0.0f;
    return false;
}

uint8_t T_JVControl::GetPasspValueType(const TPasspHead *passp) {
    TParamPicker *p = picker();
    if (!passp || !p || !p->SPGETPASSPORTINFORMATION)
        return 0;
    TPasspState record = headRecord(passp);
    TPassportInfo raw{};
    if (!p->SPGETPASSPORTINFORMATION(&record, &raw))
        return 0;
    // The type is read from the record handed to the picker, not from raw. headRecord left it 0,
    // the same value that the failures above return.
    return record.ValueType;
}

void T_JVControl::ShowPasspInfo(const TPasspHead *passp, int32_t x, int32_t y) {
    TParamPicker *p = picker();
    if (!passp || !p)
        return;
    // The setting counts in work mode only; in adjust mode the window is shown in spite of it.
    if (!jv::Program().AdjustMode && JVSettings().HidePasspInfoForm)
        return;
    const TPasspState record = headRecord(passp);
    p->SPSHOWPASSPORTINFOBLEND(&record.Head, x, y, alpha());
}

void T_JVControl::ClosePasspInfo() {
    if (TParamPicker *p = picker())
        p->SPCLOSEINFORMATIONWINDOW();
}

void T_JVControl::SelectPassportsGroup(const QString &path, QString &result) {
    TParamPicker *p = picker();
    if (!p)
        return;
    const std::string text = platform::qToCp1251(path);
    result = pickerText(p->SELECTGROUP(text.c_str(), alpha()));
}

TPasspHeadPtrList *T_JVControl::GetPassportsInGroup(const QString &path) {
    // These members are separate from those of the selections, so a list from SelectPassp outlives
    // this call.
    groupPassports_.clear();
    groupHeads_.clear();
    TParamPicker *p = picker();
    if (!p)
        return &groupPassports_;
    // The caller's browse position is put back afterwards; EnumPassp hands out copies, so the
    // picker's arrays may change under it.
    const char *current = p->GETCURRENTPOINT();
    // Copied before the position moves, because the pointer is the picker's and may not outlast
    // the next call. A null position is remembered as empty text.
    const std::string back = current ? current : "";
    const std::string text = platform::qToCp1251(path);
    int32_t count = 0;
    TPasspState **states = nullptr;
    // The two calls report success in opposite ways: SETBROWSEPOSITION by non-zero, ENUMPASSPORTS
    // by 0.
    if (p->SETBROWSEPOSITION(text.c_str()) && p->ENUMPASSPORTS(&count, &states, nullptr) == 0)
        fillList(groupPassports_, groupHeads_, states, count);
    // Runs also when the group was not found or could not be listed, since the position may have
    // moved by then.
    p->SETBROWSEPOSITION(back.c_str());
    return &groupPassports_;
}

// station and controller are addresses held in integers; the picker gets them as pointers to
// single bytes. 0 is also the answer without a picker.
int32_t T_JVControl::SelectJLogic(intptr_t station, intptr_t controller) {
    TParamPicker *p = picker();
    return p ? p->SELECTJLOGIC(reinterpret_cast<uint8_t *>(station), reinterpret_cast<uint8_t *>(controller), alpha())
             : 0;
}

// Without a picker name keeps its old value, as in the other name getters here, so set it before
// the call.
void T_JVControl::GetJLogicName(int32_t station, uint8_t controller, QString &name) {
    if (TParamPicker *p = picker())
        name = pickerText(p->GETJLOGICNAME(static_cast<uint8_t>(station), controller));
}

// Unlike in SelectJLogic, station and controller are plain numbers here, cut to 8 bits. Only point
// is an address.
int32_t T_JVControl::SelectJLogicTU(intptr_t station, intptr_t controller, intptr_t point) {
    TParamPicker *p = picker();
    return p ? p->SELECTJLOGICTU(static_cast<uint8_t>(station), static_cast<uint8_t>(controller),
                                 reinterpret_cast<uint16_t *>(point), alpha())
             : 0;
}

void T_JVControl::GetJLogicTUName(int32_t station, uint8_t controller, uint16_t point, uint8_t flag, QString &name) {
    if (TParamPicker *p = picker())
        name = pickerText(p->GETJLOGICTUNAME(static_cast<uint8_t>(station), controller, point, flag));
}

int32_t T_JVControl::GetPasspByFullPath(const QString &path, TPasspHead *head) {
    TParamPicker *p = picker();
    if (!p)
        return 0;
    const std::string text = platform::qToCp1251(path);
    return p->GETPASSPORTBYFULLPATH(text.c_str(), head);
}

// Works in the opposite direction to GetFullPathByStringId; both leave their result alone when
// there is no picker.
void T_JVControl::GetStringIdByFullPath(const QString &path, QString &id) {
    if (TParamPicker *p = picker()) {
        const std::string text = platform::qToCp1251(path);
        id = pickerText(p->GETSTRINGIDBYFULLPATH(text.c_str()));
    }
}

void T_JVControl::GetFullPathByStringId(const QString &id, QString &path) {
    if (TParamPicker *p = picker()) {
        const std::string text = platform::qToCp1251(id);
        path = pickerText(p->GETFULLPATHBYSTRINGID(text.c_str()));
    }
}

// Here all three arguments are addresses, in contrast to SelectJLogicTU: bytes for station and
// controller, 16 bits for point.
int32_t T_JVControl::SelectTU(intptr_t station, intptr_t controller, intptr_t point) {
    TParamPicker *p = picker();
    return p ? p->SELECTJLOGICTU1(reinterpret_cast<uint8_t *>(station), reinterpret_cast<uint8_t *>(controller),
                                  reinterpret_cast<uint16_t *>(point), alpha())
             : 0;
}

bool T_JVControl::ChangeBrowsePos(int32_t mode, const QString &name) {
    TParamPicker *p = picker();
    if (!p)
        return false;
    const std::string text = platform::qToCp1251(name);
    // An empty name goes out as null and not as an empty text. Success is 0 here, while
    // SetBrowsePos takes non-zero as success.
    return p->CHANGEBROWSEPOSITION(mode, name.isEmpty() ? nullptr : text.c_str()) == 0;
}

// Hands on the picker's own array without a copy, unlike EnumPassp. On -1 without a picker neither
// argument has been set.
int32_t T_JVControl::EnumGroup(int32_t &count, TPickerTreeItem *&entries) {
    TParamPicker *p = picker();
    return p ? p->ENUMGROUPS2(&count, &entries) : -1;
}

// Gives out copies kept in the host. The results are cleared first, so a failed call leaves a
// count of 0 and null pointers.
int32_t T_JVControl::EnumPassp(int32_t &count, TPassp **&passports, int32_t *&images) {
    count = 0;
    passports = nullptr;
    images = nullptr;
    TParamPicker *p = picker();
    if (!p)
        return -1;
    int32_t n = 0;
    TPasspState **states = nullptr;
    int32_t *indexes = nullptr;
    const int32_t rc = p->ENUMPASSPORTS(&n, &states, &indexes);
    if (rc != 0)
        return rc;
    // The old copies go only after the picker has succeeded, so arrays from an earlier call
    // survive a failed one and end with the next success.
    enumStates_.clear();
    enumImages_.clear();
    for (int32_t i = 0; states && i < n; ++i) {
        // A null entry becomes a zeroed passport instead of being left out, so passports and
        // images keep the picker's order and the same index. Without an image array each index is
        // -1.
        enumStates_.push_back(states[i] ? *states[i] : TPassp{});
        enumImages_.push_back(indexes ? indexes[i] : -1);
    }
    // The pointers are taken after the last push_back, as growth would move the copies.
    enumPassports_.clear();
    for (TPassp &s : enumStates_)
        enumPassports_.push_back(&s);
    count = static_cast<int32_t>(enumStates_.size());
    passports = enumPassports_.data();
    images = enumImages_.data();
    return 0;
}

void T_JVControl::GetCurrentPoint(QString &text) {
    if (TParamPicker *p = picker())
        text = pickerText(p->GETCURRENTPOINT());
}

bool T_JVControl::SetBrowsePos(const QString &path) {
    TParamPicker *p = picker();
    if (!p)
        return false;
    const std::string text = platform::qToCp1251(path);
    return p->SETBROWSEPOSITION(text.c_str()) != 0;
}

void T_JVControl::GetStationName(int32_t stationId, QString &name) {
    if (TParamPicker *p = picker())
        name = pickerText(p->GETSTATIONNAME(stationId));
}

void T_JVControl::GetGroupName(int32_t station, uint8_t group, uint8_t passpType, QString &name) {
    if (TParamPicker *p = picker())
        name = pickerText(p->GETGROUPNAME(station, group, passpType));
}

// Both arguments are ignored. The cast is not checked at run time, so the picker must really keep
// a QList<QIcon>; the list is not copied.
const QList<QIcon> *T_JVControl::GetImageList(int32_t, int32_t) {
    TParamPicker *p = picker();
    return p ? static_cast<const QList<QIcon> *>(p->GETIMAGELIST()) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// State the host hands out

bool T_JVControl::FloatFormHasTaskbarButton() { return JVSettings().PopUpFormHasTaskbarButton; }
// Null if there is no application object or it is not a QApplication.
QApplication *T_JVControl::GetApplication() { return qobject_cast<QApplication *>(QCoreApplication::instance()); }
bool T_JVControl::GetCurrentAlphaBlend() { return JVSettings().AlphaBlend; }
uint8_t T_JVControl::GetCurrentAlphaBlendValue() { return JVSettings().AlphaBlendValue; }

void T_JVControl::GetProjectFileName(QString &name) { name = jv::Program().ProjectFile; }
void T_JVControl::GetProjectName(QString &name) { name = jv::Program().ProjectName; }
void T_JVControl::GetProjectFolder(QString &folder) { folder = jv::ProjectFolder(); }

TColor T_JVControl::GetAlarmColor(uint8_t kind) {
    const TProjectOptions &o = ProjectOptions();
    switch (kind) {
    case 0: return o.NormalColor;
    case 1: return o.PMIColor;
    case 2: return o.PMAColor;
    case 3: return o.AMIColor;
    case 4: return o.AMAColor;
    // A kind above 4 gets the colour of kind 0, so an unknown kind does not look like an alarm.
    default: return o.NormalColor;
    }
}

// id is left as it was when no mimic object is found for the control, so clear it before the call.
void T_JVControl::GetMnemoObjectGUID(QWidget *control, TGUID &id) {
    if (const TMnemoObject *o = TMnemoObject::Of(control))
        id = o->ID;
}

// True only for controls of the very mimic that is loading, not for others that call while a load
// is under way.
bool T_JVControl::IsMnemoLoading(QWidget *control) {
    TMnemo *m = TMnemo::BeingLoaded();
    return m && control && TMnemo::OwnerOf(control) == m;
}

bool T_JVControl::AddMnemoLoadError(QWidget *control, const QString &text) {
    // Outside the load of its own mimic a control's text is not taken; false tells the caller so.
    if (!IsMnemoLoading(control))
        return false;
    TMnemo::BeingLoaded()->LoadErrors.append(text);
    return true;
}

void T_JVControl::GetSettingsXMLNodeIntf(const QString &name, pugi::xml_node &node) {
    node = ExtensionSettingsNode(name);
}

// ---------------------------------------------------------------------------------------------
// Alarm client, alarm extension and trend

int32_t T_JVControl::AlarmsSubscribe(uint8_t stationId, TOnAlarmState onState, TOnAlarm onAlarm, intptr_t userData) {
    // -1 stands for a missing client here and in the two calls below. The constructor makes the
    // client and the destructor drops it.
    return alarmClient_ ? alarmClient_->Subscribe(stationId, onState, onAlarm, userData) : -1;
}

int32_t T_JVControl::AlarmsAckAlarm(uint8_t stationId, const TAckStr *ack) {
    return alarmClient_ ? alarmClient_->AckAlarm(stationId, ack) : -1;
}

int32_t T_JVControl::AlarmsUnsubscribe(uint8_t stationId, int32_t subscriptionId) {
    return alarmClient_ ? alarmClient_->Unsubscribe(stationId, subscriptionId) : -1;
}

bool T_JVControl::GetAlarm(const TPasspHead &head, TAlarm &state) { return GetPasspAlarmState(head, state); }
int32_t T_JVControl::SwitchAlarmCheckBack(const TPasspHead &head) { return SwitchCheckBackPassport(head); }
int32_t T_JVControl::CheckBackAlarm(const TPasspHead &head, bool flag) { return CheckBackPassport(head, flag); }

bool T_JVControl::IsMnemoAlarming(const TGUID &mnemoId) {
    const TMnemo *m = MnemoList().Find(mnemoId);
    // A mimic that is unknown or has a negative LoadedMark counts as not alarming, and its
    // parameter list is not read.
    if (!m || m->LoadedMark < 0)
        return false;
    // Stops at the first active alarm; an empty list gives false.
    for (int i = 0; i < m->ParamList.Count(); ++i)
        if (IsPasspAlarmActive(*m->ParamList.GetItem(i)))
            return true;
    return false;
}

bool T_JVControl::CanShowTrend() { return TrendBound(); }

void T_JVControl::ShowTrend(const TPasspHead &head, int32_t a, int32_t b, int32_t c) {
    // A single head goes out as an array of length 1, so both trend methods share one path.
    ShowTrendThroughExtension(&head, 1, a, b, c);
}

void T_JVControl::ShowTrends(const TPasspHeadArray &heads, int32_t a, int32_t b, int32_t c) {
    ShowTrendThroughExtension(heads.data(), static_cast<int32_t>(heads.size()), a, b, c);
}

// ---------------------------------------------------------------------------------------------
// Dialogs

bool T_JVControl::SelectColor(TColor &color) { return GlobalSelectColor(color); }
// The flag is the only difference between the two font methods: true offers the effects, false
// leaves them out.
bool T_JVControl::SelectFont(TFont &font) { return GlobalSelectFont(font, true); }
bool T_JVControl::SelectFontNoEffects(TFont &font) { return GlobalSelectFont(font, false); }

bool T_JVControl::SelectFile(QString &fileName, const QString &filter, const QString &title,
                             const QString &initialDir) {
    // The last argument alone separates this from SelectImage, which passes true.
    return GlobalSelectFile(fileName, filter, title, initialDir, false);
}

bool T_JVControl::SelectImage(QString &fileName, const QString &filter, const QString &title,
                              const QString &initialDir) {
    return GlobalSelectFile(fileName, filter, title, initialDir, true);
}
