/*
 * Polls metering points through a modem link or a manager library and returns their readings as
 * cells that carry a quality, a kind and four value bytes. AddTU copies points into one group per
 * protocol code, Build numbers their parameters and writes the runtime's binary image,
 * InitController hands that image over, and Run starts the single poll thread of the object.
 * ReadValuesTU then finds each cell by walking the same parameter order that Build counted, so the
 * two must change together. Both libraries are process-wide and bound under bindLock; one object
 * at a time holds the runtime, and type 3 polls queue on managerUse.
 */
#include "Jlogic.h"

#include "Controllers/JLogicMngrD/JLogicMngr.h"
#include "DA_Types.h"
#include "HxDateTime.h"
#include "ParamPickerdll.h"
#include "Platform/Cp1251.h"
#include "Platform/InstallSettings.h"
#include "Platform/ModuleLoader.h"
#include "ProcessingModule.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_map>

using platform::TDateTime;

namespace {

// ---- texts and small tables ---------------------------------------------------------------------

const char *const kInstantNames[kJlogicInstantCells] = {"P",  "Pa", "Pb",  "Pc",   "Q",    "Qa",   "Qb", "Qc",
                                                        "S",  "Sa", "Sb",  "Sc",   "Ua",   "Ub",   "Uc", "Ia",
                                                        "Ib", "Ic", "COS", "COSa", "COSb", "COSc", "F"};

// The index is also the cell index in JLOGIC_VALUES::Energy[t]. Groups of four run A+, R+, A-, R-:
// 0 to 3 since reset, 4 to 7 day, 8 to 11 month, 12 to 15 year, then the start of day, month and
// year from 16, 20 and 24. ReadEnergies derives cells by these distances, so the order is fixed.
const char *const kEnergyNames[kJlogicEnergyCells] = {
    "A0+ со сброса",        "R0+ со сброса",        "A0- со сброса",        "R0- со сброса",
    "A0+ за сутки",         "R0+ за сутки",         "A0- за сутки",         "R0- за сутки",
    "A0+ за месяц",         "R0+ за месяц",         "A0- за месяц",         "R0- за месяц",
    "A0+ за текущий год",   "R0+ за текущий год",   "A0- за текущий год",   "R0- за текущий год",
    "A0+ на начало суток",  "R0+ на начало суток",  "A0- на начало суток",  "R0- на начало суток",
    "A0+ на начало месяца", "R0+ на начало месяца", "A0- на начало месяца", "R0- на начало месяца",
    "A0+ на начало года",   "R0+ на начало года",   "A0- на начало года",   "R0- на начало года"};

// Cells k and k + 1 of an even k share one bit. For example k = 20, the start of the month, is
// pair 10 and has bit 0x800 << 10 = 0x200000; the fourteen pairs end at 0x1000000.
constexpr uint32_t kEnergyBit0 = 0x800; // energy pair k / 2 has bit 0x800 << (k / 2)

// A text into a fixed windows-1251 field, cut by whole characters, the terminator kept.
void putText(char *field, size_t size, const std::string &utf8) {
    // The whole field is zeroed first, so whatever length is copied, the rest reads as terminator.
    // The size must be at least 1, because size - 1 below is unsigned.
    std::memset(field, 0, size);
    const QString q = QString::fromUtf8(utf8.data(), int(utf8.size()));
    std::string out;
    for (int i = 0; i < q.size(); ++i) {
        // A surrogate pair is converted as one piece; split in two, neither half would be a
        // character.
        int n = q.at(i).isHighSurrogate() && i + 1 < q.size() ? 2 : 1;
        const std::string c = platform::qToCp1251(q.mid(i, n));
        // Stops at the first character that does not fit instead of trying later, shorter ones.
        // With size 5, "ABCDE" is stored as "ABCD" and a zero byte.
        if (out.size() + c.size() > size - 1)
            break;
        out += c;
        // Steps over the second half of a surrogate pair; for a plain character this adds nothing.
        i += n - 1;
    }
    std::memcpy(field, out.data(), out.size());
}

std::string fieldText(const char *field, size_t size) {
    // strnlen bounds the read, so a field filled to its last byte without a terminator is still
    // read correctly.
    return platform::fromCp1251(std::string(field, strnlen(field, size)));
}

// Builds a cell that hasValue accepts: quality 0xC0 and kind 0 in the top three bits, which
// ParamCellText prints as a float.
JLOGIC_PARAM floatCell(float f) {
    JLOGIC_PARAM c{0xC0, 0, {}};
    std::memcpy(c.Value, &f, 4);
    return c;
}

// Copies the bytes instead of casting, since Value is a byte array with no promised alignment for
// a float. Neither quality nor kind is checked here; callers test hasValue first where an empty
// cell is possible.
float cellFloat(const JLOGIC_PARAM &c) {
    float f;
    std::memcpy(&f, c.Value, 4);
    return f;
}

// Exactly 0xC0 counts as a value. A zeroed cell therefore means "nothing read", which is why
// clearing a cell is enough to mark a failure.
bool hasValue(const JLOGIC_PARAM &c) {
    return c.Quality == 0xC0;
}

// Days as a date-time text "dd.mm.yyyy hh:nn:ss".
std::string dateTimeText(TDateTime t) {
    return platform::qDateTimeFromDateTime(t).toString("dd.MM.yyyy hh:mm:ss").toStdString();
}

TDateTime nowLocal() {
    return platform::dateTimeFromQDateTime(QDateTime::currentDateTime());
}

// ---- settings -----------------------------------------------------------------------------------

std::string installText(const char *key, const char *def) {
    return install::text("Metering", key, def);
}

// The setting is read once, on first use, and kept for the life of the process. Anything but six
// digits falls back to the built-in text, because AddTU turns each of the six characters into a
// number by subtracting '0'.
const std::string &merc230DefaultPassword() {
    static const std::string p = [] {
        std::string v = installText("Merc230DefaultPassword", "111111");
        bool ok = v.size() == 6 && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
        return ok ? v : std::string("111111");
    }();
    return p;
}

// Same scheme with eight digits. UM31Poll uses it when the configured password field is empty.
const std::string &um31DefaultPassword() {
    static const std::string p = [] {
        std::string v = installText("Um31DefaultPassword", "36925814");
        bool ok = v.size() == 8 && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
        return ok ? v : std::string("36925814");
    }();
    return p;
}

// ---- emulation ----------------------------------------------------------------------------------

std::atomic<bool> emulation{false};
// The generator has no locking of its own, and emulated reads on several threads share it with
// SeedJlogicEmulation.
std::mutex randomLock;
// Call with randomLock held: the returned reference is to the one shared generator.
std::mt19937 &randomSource() {
    static std::mt19937 g(std::random_device{}());
    return g;
}
// A random whole number below r x 100, times 0.01.
double random01(double r) {
    std::lock_guard l(randomLock);
    // random01(200) draws n from 0 to 19999 and gives 0.00 to 199.99. When r x 100 is below 1 the
    // function returns 0, as a distribution from 0 to -1 is not allowed.
    const int n = int(r * 100);
    if (n <= 0)
        return 0;
    return double(std::uniform_int_distribution<int>(0, n - 1)(randomSource())) * 0.01;
}

// ---- libraries ----------------------------------------------------------------------------------

std::mutex bindLock; // the binding runs once, whatever thread constructs first
// Guarded by bindLock. It is consulted when a library is loaded, so a change has no effect on one
// that is already bound.
std::string libraryFolder;

// Falls back to the program's folder when none was set, and adds the separator if it is lacking.
// Call with bindLock held.
std::string libraryPath(const char *file) {
    std::string folder = libraryFolder.empty() ? platform::programFolder() : libraryFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + platform::platformFileName(file);
}

// NotLoaded is retried by the next object, while Ready and Broken are final for the process.
enum class BindState { NotLoaded, Ready, Broken };

// Entry points of the controller runtime, written once under bindLock. Polls call them without a
// lock and without a null test, which holds because an object becomes usable for types 1, 2 and 4
// only after the binding reached Ready.
struct RuntimeLib {
    BindState state = BindState::NotLoaded;
    platform::Module module;
    TInitController InitController = nullptr;
    TStopController StopController = nullptr;
    TReadParam ReadParam = nullptr;
    TSerialTaskProc SerialTaskProc = nullptr;
    TGetSerialTaskInfo GetSerialTaskInfo = nullptr;
    TGetHistoryST GetHistoryST = nullptr;
    TJLROpenSerialPort JLROpenSerialPort = nullptr;
    TJLRCloseSerialPort JLRCloseSerialPort = nullptr;
    TJLRSendSerialPort JLRSendSerialPort = nullptr;
    TJLRRecvSerialPort JLRRecvSerialPort = nullptr;
};
RuntimeLib runtime;

using TMngrInitialize = int32_t (*)(void *, TInitRecord *);
using TMngrInt = int32_t (*)(int32_t);
using TMngrReadPassport = int32_t (*)(TPasspState *);
using TMngrGetHistory = int32_t (*)(int32_t, TPasspState **, int64_t, int64_t, jlogic::THistItem **,
                                    jlogic::TFreeHistory *, int32_t *);

// The same arrangement for the manager library that serves type 3. Its calls in a poll
// additionally run under managerUse.
struct ManagerLib {
    BindState state = BindState::NotLoaded;
    platform::Module module;
    TMngrInitialize INITIALIZE = nullptr;
    TMngrInt SETCURRENTSTATION = nullptr;
    TMngrInt STARTCONTROLLER = nullptr;
    TMngrReadPassport READPASSPORT = nullptr;
    TMngrInt GETHISTORYBEGIN = nullptr;
    TMngrGetHistory GETHISTORY = nullptr;
    TMngrInt GETHISTORYEND = nullptr;
    TMngrInt SETCOMPORTD = nullptr;
    TJlogicDeinitialize DEINITIALIZE = nullptr;
};
ManagerLib manager;
// An atomic copy of the entry point, so JlogicMngrDeinitialize can return it without waiting for
// bindLock. It stays null until every manager function is bound.
std::atomic<TJlogicDeinitialize> managerDeinitialize{nullptr};
std::mutex managerUse; // kind-3 polls use the manager one at a time

// The object that holds the runtime between its InitController and its StopController.
std::mutex holderLock;
// Kept for comparing identity and never dereferenced. Guarded by holderLock together with each
// object's holdsRuntime.
const void *runtimeHolder = nullptr;

std::mutex hooksLock;
JlogicOwnerHooks ownerHooks;

// Copies the hook under the lock and calls it after release, so the hook may itself set new hooks
// without deadlocking on the non-recursive mutex. Null text is dropped; other text is converted
// from windows-1251 first.
void ownerText(const char *cp1251) {
    std::function<void(const std::string &)> f;
    {
        std::lock_guard l(hooksLock);
        f = ownerHooks.text;
    }
    if (f && cp1251)
        f(platform::fromCp1251(cp1251));
}

// The event group callbacks handed to the manager are stubs that answer 0. Just evAddEvent and
// srvAddToLog do something: they pass the text on to the owner.
int32_t evCreateGroup(const char *, const char *, const char *) {
    return 0;
}
int32_t evOpenGroup(const char *, const char *) {
    return 0;
}
int32_t evAddEvent(int32_t, const char *text) {
    ownerText(text);
    return 0;
}
int32_t evTestGroup(const char *) {
    return 0;
}
int32_t evClearGroup(int32_t) {
    return 0;
}
void srvAddToLog(const char *text, const void *) {
    ownerText(text);
}

// These three have static storage because managerRecord holds raw pointers to managerEvents and
// into managerProject, which must stay valid after bindManagerLocked returns. Changing
// managerProject later would leave ProjectFile dangling.
TEventsFunctions managerEvents;
TInitRecord managerRecord;
std::string managerProject;

// Call with bindLock held. The first successful call loads and binds; later calls just report the
// stored state.
bool bindRuntimeLocked() {
    if (runtime.state == BindState::Ready)
        return true;
    if (runtime.state == BindState::Broken)
        return false;
    if (!runtime.module.load(libraryPath("VrLogicLibD.dll")))
        return false; // tried again by the next object
    // The bound pointers live in a global for the rest of the process, and a detached poll thread
    // may still be running library code, so the module has to stay in memory.
    runtime.module.keepLoaded();
    auto missing =
        platform::bindAll(runtime.module, {{"InitController", true, platform::slotOf(runtime.InitController)},
                                           {"StopController", true, platform::slotOf(runtime.StopController)},
                                           {"ReadParam", true, platform::slotOf(runtime.ReadParam)},
                                           {"SerialTaskProc", true, platform::slotOf(runtime.SerialTaskProc)},
                                           {"GetSerialTaskInfo", true, platform::slotOf(runtime.GetSerialTaskInfo)},
                                           {"GetHistoryST", true, platform::slotOf(runtime.GetHistoryST)},
                                           {"JLROpenSerialPort", true, platform::slotOf(runtime.JLROpenSerialPort)},
                                           {"JLRCloseSerialPort", true, platform::slotOf(runtime.JLRCloseSerialPort)},
                                           {"JLRSendSerialPort", true, platform::slotOf(runtime.JLRSendSerialPort)},
                                           {"JLRRecvSerialPort", true, platform::slotOf(runtime.JLRRecvSerialPort)}});
    // One missing name makes the whole library Broken, since the polls would otherwise call a null
    // pointer.
    runtime.state = missing.empty() ? BindState::Ready : BindState::Broken;
    return missing.empty();
}

// Call with bindLock held. The port number counts on the first load alone: once the state is
// Ready, a later object's comPort is not passed to the manager.
bool bindManagerLocked(int comPort) {
    if (manager.state == BindState::Ready)
        return true;
    if (manager.state == BindState::Broken)
        return false;
    if (!manager.module.load(libraryPath("VrLogicMngrD.dll")))
        return false;
    manager.module.keepLoaded();
    auto missing =
        platform::bindAll(manager.module, {{"INITIALIZE", true, platform::slotOf(manager.INITIALIZE)},
                                           {"SETCURRENTSTATION", true, platform::slotOf(manager.SETCURRENTSTATION)},
                                           {"STARTCONTROLLER", true, platform::slotOf(manager.STARTCONTROLLER)},
                                           {"READPASSPORT", true, platform::slotOf(manager.READPASSPORT)},
                                           {"GETHISTORYBEGIN", true, platform::slotOf(manager.GETHISTORYBEGIN)},
                                           {"GETHISTORY", true, platform::slotOf(manager.GETHISTORY)},
                                           {"GETHISTORYEND", true, platform::slotOf(manager.GETHISTORYEND)},
                                           {"SETCOMPORTD", true, platform::slotOf(manager.SETCOMPORTD)},
                                           {"DEINITIALIZE", true, platform::slotOf(manager.DEINITIALIZE)}});
    if (!missing.empty()) {
        manager.state = BindState::Broken;
        return false;
    }
    // Published after the missing-name check, so a reader never gets an entry point from a
    // half-bound library.
    managerDeinitialize.store(manager.DEINITIALIZE);
    // The init record of the first load.
    JlogicOwnerHooks hooks;
    {
        // Works on a copy, so hooksLock is free while the cursor hook and the library run.
        // INITIALIZE may report text through ownerText, which takes the same lock.
        std::lock_guard l(hooksLock);
        hooks = ownerHooks;
    }
    managerProject = hooks.projectFile;
    managerEvents = TEventsFunctions{};
    managerEvents.CREATEEVENTSGROUP = evCreateGroup;
    managerEvents.OPENEVENTSGROUP = evOpenGroup;
    managerEvents.ADDEVENTTOGROUP = evAddEvent;
    managerEvents.TESTEVENTSGROUP = evTestGroup;
    managerEvents.CLEAREVENTSGROUP = evClearGroup;
    managerRecord = TInitRecord{};
    managerRecord.Size = sizeof managerRecord;
    managerRecord.Version = kInitRecordVersion;
    // Points into managerProject, so the string must be assigned before this line and left alone
    // afterwards.
    managerRecord.ProjectFile = managerProject.c_str();
    managerRecord.Events = &managerEvents;
    managerRecord.SrvAddToLog = srvAddToLog;
    managerRecord.StationID = 0;
    managerRecord.Flag = 0;
    manager.state = BindState::Ready;
    // Under emulation the library is loaded and bound, but it gets neither the port nor the init
    // record.
    if (!emulation.load()) {
        if (hooks.busyCursor)
            hooks.busyCursor(true);
        // A value that counts as failure, so that an exception from either call below is treated
        // like an error code.
        int32_t r = -666;
        try {
            manager.SETCOMPORTD(comPort);
            r = manager.INITIALIZE(nullptr, &managerRecord);
        } catch (...) {
        }
        // Reached after an exception too, because the catch above swallows it; otherwise the busy
        // cursor would stay on.
        if (hooks.busyCursor)
            hooks.busyCursor(false);
        if (r != 0)
            return false;
    }
    return true;
}

// ---- the picker ---------------------------------------------------------------------------------

template <class F> F pickerHook(F JlogicOwnerHooks::*member) {
    // Returns a copy of the chosen hook, so the caller can test it and call it without holding
    // hooksLock.
    std::lock_guard l(hooksLock);
    return ownerHooks.*member;
}

// An owner's hook takes precedence over the picker library. Throws when neither is available; both
// callers catch that and log it. For the library the numbers are narrowed to 8, 8 and 16 bits.
std::string pickerTuName(int station, int controller, int point) {
    if (auto hook = pickerHook(&JlogicOwnerHooks::tuName))
        return hook(station, controller, point);
    TParamPicker &p = ParamPickerInstance();
    if (!p.Loaded())
        throw std::runtime_error("библиотека ParamPicker не загружена");
    return p.GetJLogicTUName(uint8_t(station), uint8_t(controller), uint16_t(point), 1);
}

// False means that no passport exists under this path, while a picker that is not loaded raises an
// exception.
bool pickerPassport(const std::string &path, TPasspState &state) {
    if (auto hook = pickerHook(&JlogicOwnerHooks::passportByPath))
        return hook(path, state);
    TParamPicker &p = ParamPickerInstance();
    if (!p.Loaded())
        throw std::runtime_error("библиотека ParamPicker не загружена");
    return p.GetPasspByFullPath(path, state);
}

// Cuts at each '|' and keeps empty pieces: "a|b" gives two entries, "a|" gives "a" and an empty
// one, and an empty text gives one empty entry. The result is therefore never empty.
std::vector<std::string> splitAlternatives(const std::string &s) {
    std::vector<std::string> r;
    size_t from = 0;
    while (true) {
        size_t p = s.find('|', from);
        r.push_back(s.substr(from, p == std::string::npos ? std::string::npos : p - from));
        if (p == std::string::npos)
            break;
        from = p + 1;
    }
    return r;
}

// Splits a date-time into the runtime's word fields. Milliseconds are dropped, and lastWord goes
// into the final field unchanged.
RtDateTime rtDateTime(TDateTime t, uint16_t lastWord) {
    const QDateTime q = platform::qDateTimeFromDateTime(t);
    RtDateTime r{};
    r.year = uint16_t(q.date().year());
    r.month = uint16_t(q.date().month());
    r.day = uint16_t(q.date().day());
    r.hour = uint16_t(q.time().hour());
    r.minute = uint16_t(q.time().minute());
    r.second = uint16_t(q.time().second());
    r.msec = 0;
    r.winter = lastWord;
    return r;
}

// Gives 0 for fields that form no valid date or time. Milliseconds are capped at 999 so that an
// excessive count does not reject the record. UTC is used because it has no summer-time gaps, so
// each valid combination of fields exists.
TDateTime histTime(const THistRecord &h) {
    const QDate d(h.year, h.month, h.day);
    const QTime t(h.hour, h.minute, h.second, std::min<int>(h.msec, 999));
    if (!d.isValid() || !t.isValid())
        return 0;
    return platform::dateTimeFromQDateTime(QDateTime(d, t, Qt::UTC));
}

} // namespace

// ---- free functions -----------------------------------------------------------------------------

void JlogicPutText(char *field, size_t size, const std::string &utf8) {
    putText(field, size, utf8);
}
std::string JlogicFieldText(const char *field, size_t size) {
    return fieldText(field, size);
}
float JlogicCellFloat(const JLOGIC_PARAM &cell) {
    return cellFloat(cell);
}
RtDateTime JlogicRtDateTime(double t, uint16_t lastWord) {
    return rtDateTime(t, lastWord);
}

// The type also decides the way of polling: 1 and 2 dial through the runtime, 3 goes through the
// manager library, and 4 dials and then exchanges text commands.
std::string UspdTypeName(int type) {
    switch (type) {
    case 1:
        return "GSM-модем";
    case 2:
        return "GSM-шлюз Меркурий 228";
    case 3:
        return "УСПД ВЕРАН";
    case 4:
        return "УМ-31";
    default:
        return "";
    }
}

std::string TuTypeName(int type) {
    switch (type) {
    case 1:
        return "Меркурий 230";
    case 2:
        return "Меркурий PLC";
    case 3:
        return "СЭТ4-ТМ";
    case 4:
        return "ТУ УСПД ВЕРАН";
    case 5:
        return "ТУ УМ-31";
    default:
        return "";
    }
}

bool IsValidUspdType(int type) {
    return type >= 1 && type <= 4;
}

bool IsValidTuType(int type) {
    return type >= 1 && type <= 5;
}

// Points are grouped by this code. Build writes image tasks for 110, 120 and 180; codes 4 and 5
// belong to points read by other means and get none. AddTU also stores the code in the copied
// point's TypeTU.
int ProtocolCodeOfTu(int type) {
    switch (type) {
    case 1:
        return 120;
    case 2:
        return 180;
    case 3:
        return 110;
    case 4:
        return 4;
    case 5:
        return 5;
    default:
        return 0;
    }
}

// With base "A0+ со сброса" and t = 2 this gives "A2+ со сброса", and with alternatives "A2+ со
// сброса|Тариф 2\A2+ со сброса|T2". The '|' separates names that ReadPassportByName tries from
// left to right. A t outside 0 to 4 gives an empty text.
std::string EnergyValueName(const std::string &base, int t, bool alternatives) {
    if (t < 0 || t > 4)
        return "";
    // The second character is ASCII in every base name.
    std::string name = base;
    if (name.size() >= 2)
        name[1] = char('0' + t);
    if (!alternatives)
        return name;
    const std::string group = t == 0 ? "Тариф общий" : "Тариф " + std::to_string(t);
    std::string r = name + "|" + group + "\\" + name;
    // The short "T1" to "T4" form is added just for the first energy name, so it cannot be taken
    // for another quantity of the same tariff.
    if (t > 0 && QString::fromStdString(base).compare(QString::fromUtf8("A0+ со сброса"), Qt::CaseInsensitive) == 0)
        r += "|T" + std::to_string(t);
    return r;
}

// The top three bits of KindFlags choose the reading of the four bytes: 0 float, 1 unsigned, 2
// signed. A float cell of 1.5 prints "1.500". Quality is tested first, so an empty half-hour cell
// of kind 3 prints "-" and not "UNKN".
std::string ParamCellText(const JLOGIC_PARAM &cell) {
    if (cell.Quality != 0xC0)
        return "-";
    switch (cell.KindFlags >> 5) {
    case 0: {
        const float f = cellFloat(cell);
        if (std::isnan(f))
            return "NaN";
        return QString::number(double(f), 'f', 3).toStdString();
    }
    case 1: {
        uint32_t v;
        std::memcpy(&v, cell.Value, 4);
        return std::to_string(v);
    }
    case 2: {
        int32_t v;
        std::memcpy(&v, cell.Value, 4);
        return std::to_string(v);
    }
    default:
        return "UNKN";
    }
}

// Counts the parameters that stand before a half-hour channel within a point: three leading ones,
// then the groups picked by the low mask bits. For m = 0xA1 channel 0x20 is at 3 + 12 = 15 and
// 0x80 at 16. The offset is returned even if m lacks that channel's own bit, so callers test the
// mask. Another bit gives -1.
int HalfHourParamOffset(uint32_t m, uint32_t bit) {
    int off = 3 + ((m & 0x1) ? 12 : 0) + ((m & 0x2) ? 3 : 0) + ((m & 0x4) ? 3 : 0) + ((m & 0x8) ? 4 : 0) +
              ((m & 0x10) ? 1 : 0);
    if (bit == 0x20)
        return off;
    if (m & 0x20)
        ++off;
    if (bit == 0x40)
        return off;
    if (m & 0x40)
        ++off;
    if (bit == 0x80)
        return off;
    if (m & 0x80)
        ++off;
    if (bit == 0x100)
        return off;
    return -1;
}

// An index out of range gives an empty text, so loops over cells need no check of their own.
const char *EnergyBaseName(int k) {
    return k >= 0 && k < kJlogicEnergyCells ? kEnergyNames[k] : "";
}

const char *InstantCellName(int n) {
    return n >= 0 && n < kJlogicInstantCells ? kInstantNames[n] : "";
}

// The flag is process-wide and is read at several moments of a poll, by Execute and again by
// OpenLink and CloseLink, so it should stay unchanged while a poll runs.
void SetJlogicEmulation(bool on) {
    emulation.store(on);
}

bool JlogicEmulation() {
    return emulation.load();
}

// A fixed seed makes the emulated numbers repeatable as long as the draws come in the same order;
// parallel polls share the one sequence.
void SeedJlogicEmulation(uint32_t seed) {
    std::lock_guard l(randomLock);
    randomSource().seed(seed);
}

// To take effect it must come before the first object that loads the library.
void SetJlogicLibraryFolder(const std::string &folder) {
    std::lock_guard l(bindLock);
    libraryFolder = folder;
}

// The project file is copied into the init record at the manager's first load, so a later change
// of hooks does not reach it. The text and picker hooks are looked up at each use.
void SetJlogicOwnerHooks(JlogicOwnerHooks hooks) {
    std::lock_guard l(hooksLock);
    ownerHooks = std::move(hooks);
}

// Null until the manager library has been bound.
TJlogicDeinitialize JlogicMngrDeinitialize() {
    return managerDeinitialize.load();
}

// ---- the object ---------------------------------------------------------------------------------

struct TJlogicCntrl::Impl {
    // Configuration.
    JLOGIC_USPD Uspd{};
    // -1 marks an object that cannot work: no configuration, an unknown type or a library that did
    // not bind. Most operations test it through usable().
    int Type = -1;
    int ComPort = 0;
    std::string UspdName;
    // One entry per protocol code, in the order in which the codes were first added. AddTU may
    // move entries and points, so a pointer from findPoint holds until the next AddTU.
    std::vector<JLOGIC_PROTOCOL> Protocols;
    int ConcCount = 0;
    uint32_t Conc[3] = {0, 0, 0};
    std::vector<uint8_t> Image; // allocated by Build
    // Bytes actually in use. The Image vector itself has the full kJlogicImageSize, zero-filled.
    int ImageLength = 0;
    JlogicTiming Timing;
    bool ReadHalfHours = false;

    // Poll state.
    std::string ModemCommand;
    // One buffer for dialling and for command answers. recv appends at Received, so whoever starts
    // a new exchange resets both.
    uint8_t Buffer[1000] = {};
    uint32_t Received = 0;
    // True from the modem's CONNECT until CloseLink, whereas PortOpen covers the serial port
    // alone. Under emulation the link is up with no port open.
    bool LinkUp = false;
    bool PortOpen = false;
    // Starts true, so an object that never ran counts as finished. Run clears it, and threadMain
    // sets it once the results are complete.
    std::atomic<bool> Finished{true};
    std::atomic<bool> Success{false};
    std::atomic<bool> AutoExit{false};
    // Owns the slices: newSlice allocates them and the destructor deletes them. Callers that get
    // the list must not delete its elements.
    std::vector<JLOGIC_HALFHOUR *> HalfHourList;

    // Separate from logLock, so reading the last status does not wait for a log callback that is
    // still running.
    mutable std::mutex statusLock;
    std::string LastStatus;

    // Owner's hooks; cleared when the owner is gone.
    std::mutex logLock;
    TLogCallback LogCallback;
    TJlogicEventReader EventReader;

    // Thread.
    std::thread thread;
    // Guards stop, started, ended and ownerGone; wake announces their changes.
    std::mutex runLock;
    std::condition_variable wake;
    bool stop = false;
    bool started = false;
    // Set when the thread is about to leave, not when the poll is done. Finished marks the latter,
    // and the thread may stay parked between the two.
    bool ended = false;
    bool ownerGone = false;
    // Guarded by holderLock, not by runLock.
    bool holdsRuntime = false;

    ~Impl() {
        for (JLOGIC_HALFHOUR *h : HalfHourList)
            delete h;
    }

    bool usable() const { return Type != -1; }

    // The callback runs with logLock held, so once the destructor has cleared it under that lock
    // no call is in progress or can follow. For the same reason a callback must not call
    // SetLogCallback. Its exceptions are swallowed to keep a poll from breaking off.
    void Log(const std::string &text) {
        std::lock_guard l(logLock);
        if (LogCallback) {
            try {
                LogCallback(text);
            } catch (...) {
            }
        }
    }

    void Status(const std::string &text) {
        {
            // The lock ends with this block, so the callback behind Log may read LastStatus
            // without deadlocking.
            std::lock_guard l(statusLock);
            LastStatus = text;
        }
        Log(text);
    }

    bool stopRequested() {
        std::lock_guard l(runLock);
        return stop;
    }

    // Waits ms; true when the stop was requested meanwhile.
    bool pause(int ms) {
        // Returns as soon as stop is set, and at once if it was set before. After a stop request
        // the waits in a hang-up sequence therefore cost no time, which keeps destruction short.
        std::unique_lock l(runLock);
        return wake.wait_for(l, std::chrono::milliseconds(std::max(ms, 0)), [&] { return stop; });
    }

    // ---- plan ----

    JLOGIC_TU2 *findPoint(const JLOGIC_TU *tu, int *protocol = nullptr) {
        // The match is by the address given to AddTU, not by id or contents. The caller has to
        // pass the very same structure again; an equal copy is not found.
        for (size_t i = 0; i < Protocols.size(); ++i)
            for (auto &p : Protocols[i].Points)
                if (p.Caller == tu) {
                    if (protocol)
                        *protocol = int(i);
                    return &p;
                }
        return nullptr;
    }

    // Reads up to three hexadecimal numbers separated by commas: "1A,2B" gives 26 and 43. Text
    // between a number and the next comma is skipped, and the first empty or oversized item ends
    // the list. Type 4 uses the same field for its password, and there the numbers are not used by
    // the poll.
    void ParseConcentrators() {
        ConcCount = 0;
        const std::string s(Uspd.AddrConcPLC, strnlen(Uspd.AddrConcPLC, sizeof Uspd.AddrConcPLC));
        size_t pos = 0;
        while (ConcCount < 3) {
            size_t end = pos;
            uint64_t v = 0;
            while (end < s.size() && std::isxdigit(static_cast<unsigned char>(s[end]))) {
                v = v * 16 + uint64_t(std::stoi(std::string(1, s[end]), nullptr, 16));
                // v has 64 bits, so one digit too many is seen here before anything can wrap.
                if (v > 0xFFFFFFFFull)
                    break;
                ++end;
            }
            if (end == pos || v > 0xFFFFFFFFull)
                break;
            Conc[ConcCount++] = uint32_t(v);
            const size_t comma = s.find(',', end);
            if (comma == std::string::npos)
                break;
            pos = comma + 1;
        }
    }

    // Returns 0, or -1 for no point, -2 for an unusable object, -3 for an unknown point type and
    // -4 for a type 2 point without concentrators. Points must be added before Build, which gives
    // them their parameter numbers.
    int AddTU(JLOGIC_TU *tu, int id, const char *name) {
        if (!tu)
            return -1;
        if (!usable())
            return -2;
        if (!IsValidTuType(tu->TypeTU))
            return -3;
        if (tu->TypeTU == 2 && ConcCount == 0)
            return -4;
        const int code = ProtocolCodeOfTu(tu->TypeTU);
        auto it = std::find_if(Protocols.begin(), Protocols.end(), [&](auto &p) { return p.Code == code; });
        if (it == Protocols.end()) {
            Protocols.push_back(JLOGIC_PROTOCOL{});
            Protocols.back().Code = code;
            // Adding to the vector may invalidate every iterator, so the position is taken anew.
            it = Protocols.end() - 1;
        }
        // All changes below are made to a copy; the caller's structure stays as it was, and its
        // address is kept as the key for findPoint.
        JLOGIC_TU2 p;
        p.Tu = *tu;
        p.Caller = tu;
        JLOGIC_TU &c = p.Tu;
        if (tu->TypeTU == 1) {
            // An empty password is replaced before the conversion, since subtracting '0' from zero
            // bytes would not give digits.
            if (c.Password[0] == 0) {
                std::memset(c.Password, 0, sizeof c.Password);
                std::memcpy(c.Password, merc230DefaultPassword().data(), 6);
            }
            // Characters become numbers: '7' turns into 7 and '0' into a zero byte. From here on
            // the field is no longer text, and Build copies it as six raw bytes.
            for (int i = 0; i < 6; ++i)
                c.Password[i] = char(c.Password[i] - '0');
            c.Password[6] = 0;
            // Zero stands for "not set" and is replaced by 5000; the stored value goes into the
            // point's device entry.
            if (c.Const == 0)
                c.Const = 5000;
        }
        // A start-of-period value is worked out as the value since reset minus the value during
        // the period, so asking for the start bit also sets the matching during bit. For example
        // 0x200000, start of month, has k = 2 and adds 0x2000 << 2 = 0x8000, the month itself.
        if (tu->TypeTU == 1 || tu->TypeTU == 3 || tu->TypeTU == 4) {
            for (int k = 0; k < 6; ++k)
                if (c.ValueMask & (0x80000u << k))
                    c.ValueMask |= 0x2000u << k;
        } else if (tu->TypeTU == 2) {
            // Keeps the since-reset pair 0x800 and the start-of-month pair 0x200000 among the
            // energies; cells 0 and 20 are what ReadValuesTU fills for these points.
            c.ValueMask &= 0x80200800u;
        } else if (tu->TypeTU == 5) {
            // Each point owns its two records, current and start of month, which um31Attempts
            // fills and GetUm31Value reads.
            p.Um31Current = std::make_unique<TUm31Data>();
            p.Um31Month = std::make_unique<TUm31Data>();
        }
        // In the copy TypeTU now holds the protocol code, not the point type, so it must not be
        // passed to IsValidTuType again.
        c.TypeTU = code;
        // The name is cut to leave a terminator, and a null name gives an empty field.
        std::memset(c.Name, 0, sizeof c.Name);
        if (name)
            std::memcpy(c.Name, name, strnlen(name, sizeof c.Name - 1));
        c.Id = id;
        // Moved, not copied, because the point owns its records through unique pointers.
        it->Points.push_back(std::move(p));
        return 0;
    }

    // ---- image ----

    static int tariffBlocks(uint8_t mask) {
        // Counts set bits from bit 0 up to the first gap: mask 0b1011 gives 2, and the bit above
        // the gap is ignored. The tariff loop in ReadValuesTU stops at the same place.
        int n = 0;
        while (n < 4 && (mask & (1u << n)))
            ++n;
        return n;
    }
    static int energyBits(uint32_t mask) {
        int n = 0;
        for (int k = 0; k < 14; ++k)
            n += (mask & (kEnergyBit0 << k)) ? 1 : 0;
        return n;
    }
    // Must agree with HalfHourParamOffset and with the walk in ReadValuesTU. For example mask
    // 0x801 with two tariffs gives 3 + 12 + 2 x 1 x (1 + 2) = 21: one energy pair for the total
    // and one for each tariff.
    static int meterParamCount(const JLOGIC_TU &t) {
        const uint32_t m = t.ValueMask;
        int n = 3;
        n += (m & 0x1) ? 12 : 0;
        n += (m & 0x2) ? 3 : 0;
        n += (m & 0x4) ? 3 : 0;
        n += (m & 0x8) ? 4 : 0;
        n += (m & 0x10) ? 1 : 0;
        for (uint32_t b = 0x20; b <= 0x100; b <<= 1)
            n += (m & b) ? 1 : 0;
        n += 2 * energyBits(m) * (1 + tariffBlocks(t.TariffMask));
        return n;
    }

    // Counts first, checks both limits, and writes the image last, so a refused configuration
    // leaves an earlier image in place. Types 3 and 4 need no image and succeed at once. The
    // counting pass sets FirstParam and ParamCount, on which all later index arithmetic rests.
    bool Build() {
        if (!usable())
            return false;
        if (Type == 3 || Type == 4)
            return true;
        // First pass: parameter counts.
        long total = 0;
        for (auto &pr : Protocols) {
            int sum = 0;
            if (pr.Code == 110 || pr.Code == 120) {
                for (auto &p : pr.Points) {
                    // The number is relative to the protocol's own task; globalIndex turns it into
                    // the runtime's index.
                    p.FirstParam = sum;
                    p.ParamCount = meterParamCount(p.Tu);
                    sum += p.ParamCount;
                }
            } else if (pr.Code == 180) {
                // Each concentrator takes four parameters ahead of all points, and each point
                // takes 16. With two concentrators the points start at 8, 24, 40 and so on.
                sum = 4 * ConcCount;
                for (auto &p : pr.Points) {
                    p.FirstParam = sum;
                    p.ParamCount = 16;
                    sum += 16;
                }
            } else {
                for (auto &p : pr.Points)
                    p.FirstParam = 0, p.ParamCount = 0;
            }
            pr.ParamCount = sum;
            total += sum;
        }
        if (total > kJlogicGlobalParams) {
            Log("Конфигурация контроллера не построена: требуется параметров " + std::to_string(total) +
                ", допустимо не более " + std::to_string(kJlogicGlobalParams));
            return false;
        }
        // Size check before anything is written.
        long size = kJlogicFirstTask;
        for (auto &pr : Protocols) {
            if (!writtenTask(pr))
                continue;
            const long devices =
                pr.Code == 180 ? 44L * (ConcCount + 2L * long(pr.Points.size())) : 22L * long(pr.Points.size());
            // 24 bytes are the 14-byte task head plus the 10-byte port block, and each parameter
            // has 3 bytes in the table. Two meters of 21 parameters need 24 + 3 x 42 + 2 x 22 =
            // 194 bytes.
            size += 24 + 3L * pr.ParamCount + devices;
        }
        if (size > kJlogicImageSize) {
            Log("Конфигурация контроллера не построена: требуется байт " + std::to_string(size) +
                ", допустимо не более " + std::to_string(kJlogicImageSize));
            return false;
        }
        // The zero fill matters: gaps between written fields and the ends of device names rely on
        // it.
        Image.assign(kJlogicImageSize, 0);
        uint8_t *img = Image.data();
        auto u8 = [&](long at, uint8_t v) { img[at] = v; };
        // memcpy is used because most offsets in the image are odd or otherwise unaligned.
        auto u16 = [&](long at, uint16_t v) { std::memcpy(img + at, &v, 2); };
        auto u32 = [&](long at, uint32_t v) { std::memcpy(img + at, &v, 4); };
        // Cells are six bytes apart; the index here is global, across all tasks.
        auto cellAt = [&](int g) { return reinterpret_cast<JLOGIC_PARAM *>(img + kJlogicGlobalArray + 6 * g); };
        long pos = kJlogicFirstTask;
        int global = 0;
        int taskCount = 0;
        for (size_t i = 0; i < Protocols.size(); ++i) {
            JLOGIC_PROTOCOL &pr = Protocols[i];
            // -1 means "no task". globalIndex, ReadValuesTU, Execute and the history reader all
            // test for it, so it is reset before the decision below.
            pr.TaskOffset = -1;
            pr.TaskIndex = -1;
            if (!writtenTask(pr)) {
                Log("Точки учета типа с кодом протокола " + std::to_string(pr.Code) +
                    " не опрашиваются контроллером: данных по ним не будет");
                continue;
            }
            const int N = pr.ParamCount;
            const long rec = pos;
            pr.TaskOffset = int(rec);
            // The index used in calls to the runtime counts from 0, whereas the number written
            // into the image counts from 1, as taskCount has already been raised.
            pr.TaskIndex = taskCount;
            ++taskCount;
            u16(rec + 4, uint16_t(taskCount));
            u8(rec + 6, 100);
            u32(rec + 7, 1000);
            u8(rec + 11, 1);
            u16(rec + 12, uint16_t(N));
            // Device entries follow the table and the port block, so their start is known before
            // either is written.
            long dev = rec + 24 + 3L * N;
            int D = 0;
            if (pr.Code == 180) {
                // Writes one 44-byte device entry and moves on. The name starts at offset 4 and
                // the tail at 35, so a name must stay under 31 characters to keep its terminator.
                auto plcEntry = [&](uint16_t first, uint16_t count, const char *name, const uint8_t tail[5]) {
                    u16(dev, first);
                    u16(dev + 2, count);
                    std::memcpy(img + dev + 4, name, std::strlen(name));
                    for (int k = 0; k < 5; ++k)
                        u8(dev + 35 + k, tail[k]);
                    dev += 44;
                    ++D;
                };
                static const uint8_t concTail[5] = {1, 1, 1, 1, 1}, oneTail[5] = {1, 3, 1, 1, 1},
                                     twoTail[5] = {1, 7, 1, 1, 1};
                for (int c = 0; c < ConcCount; ++c)
                    plcEntry(uint16_t(4 * c), 4, "MPLC225.1", concTail);
                // Each point becomes two devices that split its 16 parameters: with FirstParam 8
                // they cover 8 to 13 and 14 to 23. This is why the size formula counts points
                // twice.
                for (auto &p : pr.Points) {
                    plcEntry(uint16_t(p.FirstParam), 6, "MPLC-1TAR", oneTail);
                    plcEntry(uint16_t(p.FirstParam + 6), 10, "MPLC-2TAR", twoTail);
                }
            } else {
                for (auto &p : pr.Points) {
                    u16(dev, uint16_t(p.FirstParam));
                    u16(dev + 2, uint16_t(p.ParamCount));
                    u8(dev + 4, uint8_t(p.Tu.Addr));
                    std::memcpy(img + dev + 5, p.Tu.Password, 6);
                    u16(dev + 11, p.Tu.Word1);
                    u16(dev + 13, p.Tu.Word2);
                    u16(dev + 15, uint16_t(p.Tu.Const));
                    // The runtime reads every set tariff bit and the bits 0x200 and 0x400 as
                    // parameters of their own: it gets the masks this plan counts.
                    u8(dev + 17, uint8_t((1u << tariffBlocks(p.Tu.TariffMask)) - 1));
                    u32(dev + 18, p.Tu.ValueMask & ~0x600u);
                    dev += 22;
                    ++D;
                }
            }
            // The length is written last, because it is known only when all device entries are
            // placed.
            const uint32_t length = uint32_t(dev - rec);
            u32(rec, length);
            // The table maps the task's parameter k to global cell global + k. globalIndex reads
            // it back from here.
            for (int k = 0; k < N; ++k) {
                u16(rec + 14 + 3L * k, uint16_t(global + k));
                u8(rec + 16 + 3L * k, 1);
            }
            if (pr.Code == 110 || pr.Code == 120) {
                // The link state is read as an unsigned value; the SET-4TM module of the runtime
                // keeps the kind the image gives the parameter.
                for (auto &p : pr.Points)
                    cellAt(global + p.FirstParam + 1)->KindFlags = 1 << 5;
            }
            if (pr.Code == 180) {
                // The second cell of each concentrator's four is preset with its number, and the
                // cells at 3 and 13 of each point with its address. They are inputs for the
                // runtime, not readings.
                for (int c = 0; c < ConcCount; ++c)
                    *cellAt(global + 4 * c + 1) = floatCell(float(Conc[c]));
                for (auto &p : pr.Points) {
                    *cellAt(global + p.FirstParam + 3) = floatCell(float(p.Tu.Addr));
                    *cellAt(global + p.FirstParam + 13) = floatCell(float(p.Tu.Addr));
                    // Cells 4 and 14 are the link states of the point's two devices. linkState
                    // accepts unsigned cells alone, so without this kind the point would never
                    // count as answering.
                    cellAt(global + p.FirstParam + 4)->KindFlags = 1 << 5;
                    cellAt(global + p.FirstParam + 14)->KindFlags = 1 << 5;
                }
            }
            // Ten bytes between the parameter table and the device entries. They end with the
            // device count D, which is why they are written after the entries.
            const long port = rec + 14 + 3L * N;
            u8(port, uint8_t(ComPort));
            u8(port + 1, 6);
            u8(port + 2, 8);
            u8(port + 3, 0);
            u8(port + 4, 0);
            u16(port + 5, uint16_t(pr.Code));
            u8(port + 7, 0);
            u16(port + 8, uint16_t(D));
            // Moves past this task's cells, so no two tasks share a global index.
            global += N;
            pos = dev;
        }
        // The header is completed last, when the total length and the number of tasks are known.
        u32(0, uint32_t(pos));
        u32(24, Type == 2 ? 228 : 0);
        u16(40, 0);
        u16(42, 0);
        u16(44, kJlogicGlobalParams);
        u16(60046, uint16_t(taskCount));
        ImageLength = int(pos);
        return true;
    }

    // The runtime refuses a serial task without parameters: such entries get no task.
    static bool writtenTask(const JLOGIC_PROTOCOL &pr) {
        return (pr.Code == 110 || pr.Code == 120 || pr.Code == 180) && pr.ParamCount > 0;
    }

    // Global index of a point's k-th parameter, from the task's parameter table.
    int globalIndex(const JLOGIC_PROTOCOL &pr, const JLOGIC_TU2 &p, int k) const {
        // Without a task the index is -1, which ReadParamCell turns into an empty cell. Callers
        // therefore need no test of their own.
        if (pr.TaskOffset < 0 || Image.empty())
            return -1;
        uint16_t g;
        std::memcpy(&g, Image.data() + pr.TaskOffset + 14 + 3 * (p.FirstParam + k), 2);
        return g;
    }

    // Needs a successful Build for types 1 and 2; types 3 and 4 do not start the runtime and
    // return true. The runtime handles one configuration per process, so while another object
    // holds it the call is refused and logged. The holder itself may call again.
    bool InitController() {
        if (!usable())
            return false;
        if (Type == 3 || Type == 4)
            return true;
        if (Image.empty() || ImageLength <= 0)
            return false;
        {
            std::lock_guard l(holderLock);
            if (runtimeHolder && runtimeHolder != this) {
                Log("Библиотека контроллера занята другим опросом");
                return false;
            }
            bool ok = false;
            // An exception from the library leaves ok false, so the object does not become the
            // holder.
            try {
                ok = runtime.InitController(Image.data(), ImageLength, 0, 0, nullptr, 0, nullptr, 0);
            } catch (...) {
            }
            if (ok) {
                runtimeHolder = this;
                holdsRuntime = true;
            }
            return ok;
        }
    }

    // Stops the runtime if this object started it; a second call does nothing. The hold is given
    // up even when StopController throws, as otherwise no other object could start the runtime
    // again. Log is called with holderLock held, so a log callback must not start or destroy a
    // controller object.
    void releaseRuntime() {
        std::lock_guard l(holderLock);
        if (!holdsRuntime)
            return;
        try {
            runtime.StopController(0);
        } catch (const std::exception &e) {
            Log(std::string("ИСКЛЮЧЕНИЕ при вызове JLStopController():") + e.what());
        } catch (...) {
            Log("ИСКЛЮЧЕНИЕ при вызове JLStopController():");
        }
        holdsRuntime = false;
        if (runtimeHolder == this)
            runtimeHolder = nullptr;
    }

    // ---- values ----

    bool ReadParamCell(int index, JLOGIC_PARAM &cell) {
        // Cleared first, so the early return leaves quality 0. Many callers ignore the result and
        // look at the quality alone.
        cell = JLOGIC_PARAM{};
        if (index < 0)
            return false;
        try {
            return runtime.ReadParam(index, reinterpret_cast<TCtrlValue *>(&cell));
        } catch (const std::exception &e) {
            Log(std::string("ИСКЛЮЧЕНИЕ при вызове JLReadParam():") + e.what());
        } catch (...) {
            Log("ИСКЛЮЧЕНИЕ при вызове JLReadParam():");
        }
        // Cleared again, since the library may have written part of the cell before it threw.
        cell = JLOGIC_PARAM{};
        return false;
    }

    bool linkState(int index) {
        JLOGIC_PARAM c;
        if (!ReadParamCell(index, c))
            return false;
        // All three conditions are needed: a good quality, the unsigned kind that Build set for
        // this cell, and a value other than zero.
        uint32_t v;
        std::memcpy(&v, c.Value, 4);
        return c.Quality == 0xC0 && (c.KindFlags >> 5) == 1 && v != 0;
    }

    // Finds the point's path through the picker, tries the alternative names in turn, and reads
    // the first passport found. Quality is zeroed at the start, so every early return means "no
    // value"; time is written on success alone.
    void ReadPassportByName(const JLOGIC_TU2 &p, JLOGIC_PARAM &cell, const std::string &names, double *time) {
        cell.Quality = 0;
        std::string path;
        try {
            path = pickerTuName(Uspd.JLStID, Uspd.JLAddr, p.Tu.Addr);
        } catch (const std::exception &e) {
            Log(std::string("ИСКЛЮЧЕНИЕ при вызове ParamPicker->GetJLogicTUName():") + e.what());
            return;
        }
        TPasspState st{};
        bool found = false;
        try {
            for (const std::string &alt : splitAlternatives(names)) {
                // Starts each alternative from an empty state, so nothing from a failed lookup is
                // carried over.
                st = TPasspState{};
                if (pickerPassport(path + "\\" + alt, st)) {
                    found = true;
                    break;
                }
            }
        } catch (const std::exception &e) {
            Log(std::string("ИСКЛЮЧЕНИЕ при вызове ParamPicker->GetPasspByFullPath():") + e.what());
            return;
        }
        if (!found)
            return;
        cell.KindFlags = 0;
        int32_t r = -1;
        try {
            r = manager.READPASSPORT(&st);
        } catch (const std::exception &e) {
            Log(std::string("ИСКЛЮЧЕНИЕ при вызове JMReadPassport():") + e.what());
            return;
        }
        // Both are required: the call succeeded and the passport's own state is below 10.
        if (r == 0 && st.State < 10) {
            cell.Quality = 0xC0;
            // For value type 2 a single byte is taken and widened to an unsigned cell; the other
            // types are copied as four bytes and marked as float.
            if (st.ValueType == 2) {
                cell.KindFlags = 1 << 5;
                uint32_t v = st.Value.Bytes[0];
                std::memcpy(cell.Value, &v, 4);
            } else {
                cell.KindFlags = 0;
                std::memcpy(cell.Value, st.Value.Bytes, 4);
            }
            if (time) {
                *time = HxDateTime::FileTimeToDateTime(platform::toFileTime(st.Time));
            }
        }
    }

    // The last digit of the code picks the channel in the order of the energy names: 0 A+, 1 R+, 2
    // A-, 3 R-. Any other code, an invalid record or t outside 0 to 4 leaves an empty cell.
    static bool GetUm31Value(const TUm31Data *r, int code, int t, JLOGIC_PARAM &cell) {
        cell = JLOGIC_PARAM{};
        if (!r || !r->Valid || t < 0 || t > 4)
            return false;
        const std::string *text = nullptr;
        switch (code) {
        case 100:
        case 120:
            text = &r->APlus[t];
            break;
        case 101:
        case 121:
            text = &r->RPlus[t];
            break;
        case 102:
        case 122:
            text = &r->AMinus[t];
            break;
        case 103:
        case 123:
            text = &r->RMinus[t];
            break;
        default:
            return false;
        }
        bool ok = false;
        const double v = QString::fromStdString(*text).trimmed().toDouble(&ok);
        if (!ok || text->empty())
            return false;
        // The answer's text is scaled down by a thousand: "12345" becomes 12.345.
        cell = floatCell(float(v * 0.001));
        return true;
    }

    // Fills one tariff block. For types 1 and 2, s is the running parameter number within the
    // point and grows by two per selected pair, so the blocks must be read in ascending tariff
    // order, as ReadValuesTU does. Types 3 and 4 look values up by name or code and leave s alone.
    void ReadEnergies(int protocol, const JLOGIC_TU2 &p, JLOGIC_VALUES &v, int t, int &s) {
        const int kind = Type;
        JLOGIC_PARAM *blk = v.Energy[t];
        const JLOGIC_PROTOCOL &pr = Protocols[size_t(protocol)];
        for (int pair = 0; pair < 14; ++pair) {
            if (!(p.Tu.ValueMask & (kEnergyBit0 << pair)))
                continue;
            const int k = 2 * pair;
            if (kind == 1 || kind == 2) {
                ReadParamCell(globalIndex(pr, p, s), blk[k]);
                ReadParamCell(globalIndex(pr, p, s + 1), blk[k + 1]);
                s += 2;
            } else if (kind == 3) {
                ReadPassportByName(p, blk[k], EnergyValueName(kEnergyNames[k], t, true), nullptr);
                ReadPassportByName(p, blk[k + 1], EnergyValueName(kEnergyNames[k + 1], t, true), nullptr);
            } else if (kind == 4) {
                for (int j = k; j <= k + 1; ++j) {
                    // Cells 0 to 3 become codes 100 to 103 from the current record, and cells 20
                    // to 23 become 120 to 123 from the month record. The cells between give codes
                    // that GetUm31Value does not know, so they stay empty.
                    if (j < 20)
                        GetUm31Value(p.Um31Current.get(), 100 + j, t, blk[j]);
                    else if (j < 24)
                        GetUm31Value(p.Um31Month.get(), 100 + j, t, blk[j]);
                }
            }
        }
        // For type 4 the start of the month comes straight from the month record; the calculation
        // below would overwrite it.
        if (kind == 4)
            return;
        // Start-of-period cells from the pairs read.
        for (int j = 0; j < 4; ++j) {
            // With 1500 since reset and 12 today, the day started at 1488. Cells are taken in
            // fours, so j = 2 works on A- and its mask bit is that of pair 9.
            const int start = 16 + j, reset = j, during = 4 + j; // start of day
            if (!(p.Tu.ValueMask & (kEnergyBit0 << (start / 2))))
                continue;
            JLOGIC_PARAM &c = blk[start];
            c = JLOGIC_PARAM{};
            if (hasValue(blk[reset]) && hasValue(blk[during]))
                c = floatCell(cellFloat(blk[reset]) - cellFloat(blk[during]));
            else if (hasValue(blk[reset])) {
                // If the day's value is missing, the since-reset reading is moved into the
                // start-of-day cell and its own cell is emptied. The month loop below then finds
                // no since-reset value and leaves its cell empty too.
                c = blk[reset];
                blk[reset] = JLOGIC_PARAM{};
            }
        }
        for (int j = 0; j < 4; ++j) {
            // Needs both values; otherwise the cell is empty. The start-of-year cells 24 to 27 are
            // not touched and keep what was read.
            const int start = 20 + j, reset = j, during = 8 + j; // start of month
            if (!(p.Tu.ValueMask & (kEnergyBit0 << (start / 2))))
                continue;
            JLOGIC_PARAM &c = blk[start];
            c = JLOGIC_PARAM{};
            if (hasValue(blk[reset]) && hasValue(blk[during]))
                c = floatCell(cellFloat(blk[reset]) - cellFloat(blk[during]));
        }
    }

    // Energy grows by one unit a day from a, counted from the day number b. With a = 100 and b ten
    // days back, the since-reset value is 110.
    void emulate(JLOGIC_VALUES &v, int a, int b) {
        const TDateTime now = nowLocal();
        const double pa = random01(1000), pb = random01(200), pc = random01(1000);
        const double qa = random01(1000), qb = random01(200), qc = random01(1000);
        const double sa = random01(1000), sb = random01(200), sc = random01(1000);
        // Voltages lie between 210 and 229.99, so the divisions that give the currents below never
        // meet a zero.
        const double ua = random01(20) + 210, ub = random01(20) + 210, uc = random01(20) + 210;
        const double inst[kJlogicInstantCells] = {
            pa + pb + pc, pa,      pb,          pc,          qa + qb + qc, qa,          qb, qc,
            sa + sb + sc, sa,      sb,          sc,          ua,           ub,          uc, pa / ua,
            pb / ub,      pc / uc, random01(1), random01(1), random01(1),  random01(1), 50};
        for (int n = 0; n < kJlogicInstantCells; ++n)
            v.Instant[n] = floatCell(float(inst[n]));
        v.ClockDiff = floatCell(10);
        const QDateTime q = platform::qDateTimeFromDateTime(now);
        const TDateTime day = std::floor(now);
        const TDateTime month = platform::dateTimeFromQDateTime(
            QDateTime(QDate(q.date().year(), q.date().month(), 1), QTime(0, 0), Qt::UTC));
        const TDateTime year =
            platform::dateTimeFromQDateTime(QDateTime(QDate(q.date().year(), 1, 1), QTime(0, 0), Qt::UTC));
        for (int t = 0; t < 5; ++t) {
            JLOGIC_PARAM *blk = v.Energy[t];
            // Indexed by pair. The since-reset value minus the day's value equals a + (day - b),
            // the start of the day, so the numbers satisfy the same relation that ReadEnergies
            // uses. Odd pairs, the minus directions, are 0, and the reactive value is a fifth of
            // the active one.
            const double aPlus[14] = {a + (now - b), 0, now - day,       0, now - month,    0, now - year, 0,
                                      a + (day - b), 0, a + (month - b), 0, a + (year - b), 0};
            for (int pair = 0; pair < 14; ++pair) {
                blk[2 * pair] = floatCell(float(aPlus[pair]));
                blk[2 * pair + 1] = floatCell(float(0.2 * aPlus[pair]));
                if (pair % 2 == 1) {
                    blk[2 * pair] = floatCell(0);
                    blk[2 * pair + 1] = floatCell(0);
                }
            }
        }
    }

    // False means that nothing could be looked up: an unusable object, a null argument or a point
    // that was never added. True does not promise values; the caller has to check Valid, and also
    // Valid2 for code 180.
    bool ReadValuesTU(JLOGIC_TU *tu, JLOGIC_VALUES *v, int a, int b) {
        if (!usable() || !tu || !v)
            return false;
        // Zero bytes give every cell quality 0, so whatever is not read below counts as empty.
        std::memset(v, 0, sizeof *v);
        v->ReadTime = nowLocal();
        int protocol = -1;
        JLOGIC_TU2 *p = findPoint(tu, &protocol);
        if (!p)
            return false;
        const JLOGIC_PROTOCOL &pr = Protocols[size_t(protocol)];
        const bool emu = emulation.load();
        // Needs no image and no link, so emulated values are available without Build or Run.
        if (emu) {
            v->Valid = 1;
            emulate(*v, a, b);
            return true;
        }
        int s = 0;
        if (Type == 1 || Type == 2) {
            if (pr.TaskIndex < 0)
                return true; // the runtime does not read this kind of point
            s = 0;
            // These are the link state cells whose kind Build set to unsigned. Code 180 has two of
            // them, one for each device of the point.
            v->Valid = linkState(globalIndex(pr, *p, pr.Code == 180 ? 4 : 1)) ? 1 : 0;
            if (pr.Code == 180)
                v->Valid2 = linkState(globalIndex(pr, *p, 14)) ? 1 : 0;
        } else if (Type == 3) {
            // The manager gives no link state, so the point counts as answering when its
            // since-reset energy can be read, first the total and then tariff 1. The time of that
            // reading replaces the local time.
            double t = v->ReadTime;
            JLOGIC_PARAM c{};
            ReadPassportByName(*p, c, EnergyValueName(kEnergyNames[0], 0, true), &t);
            v->Valid = hasValue(c) && (c.KindFlags >> 5) == 0;
            if (!v->Valid) {
                ReadPassportByName(*p, c, EnergyValueName(kEnergyNames[0], 1, true), &t);
                v->Valid = hasValue(c) && (c.KindFlags >> 5) == 0;
            }
            v->ReadTime = t;
        } else if (Type == 4) {
            JLOGIC_PARAM c{};
            // As for type 3, the total decides, then tariff 1. The data come from the stored
            // record; nothing is sent here.
            GetUm31Value(p->Um31Current.get(), 100, 0, c);
            if (p->Um31Current)
                v->ReadTime = p->Um31Current->DateTime;
            v->Valid = hasValue(c);
            if (!v->Valid) {
                GetUm31Value(p->Um31Current.get(), 100, 1, c);
                v->Valid = hasValue(c);
            }
        }
        // The two devices of a point are judged separately. The first gives the total in cells 0
        // and 20, the second gives the same two cells for tariffs 1 and 2. Masks are not
        // consulted.
        if (pr.Code == 180) {
            if (v->Valid) {
                ReadParamCell(globalIndex(pr, *p, 1), v->Energy[0][0]);
                ReadParamCell(globalIndex(pr, *p, 2), v->Energy[0][20]);
            }
            if (v->Valid2) {
                ReadParamCell(globalIndex(pr, *p, 7), v->Energy[1][0]);
                ReadParamCell(globalIndex(pr, *p, 8), v->Energy[1][20]);
                ReadParamCell(globalIndex(pr, *p, 9), v->Energy[2][0]);
                ReadParamCell(globalIndex(pr, *p, 10), v->Energy[2][20]);
            }
            return true;
        }
        const int c0 = s;
        // Three leading parameters: the clock difference at c0, the link state after it, and one
        // that is not read here. Skipping all three puts s on the first optional group.
        s += 3;
        if (!v->Valid)
            return true;
        const uint32_t m = p->Tu.ValueMask;
        if (Type == 1 || Type == 2)
            ReadParamCell(globalIndex(pr, *p, c0), v->ClockDiff);
        else if (Type == 3)
            ReadPassportByName(*p, v->ClockDiff, "РазностьВремени", nullptr);
        struct Group {
            uint32_t bit;
            int first, count;
        };
        // Mask bit, first instant cell and number of cells. The counts and their order must match
        // meterParamCount and HalfHourParamOffset, because s advances for selected groups alone
        // and one wrong count would shift every later value.
        static const Group groups[] = {{0x1, 0, 12}, {0x2, 12, 3}, {0x4, 15, 3}, {0x8, 18, 4}, {0x10, 22, 1}};
        for (const Group &g : groups) {
            if (!(m & g.bit))
                continue;
            for (int n = g.first; n < g.first + g.count; ++n) {
                if (Type == 1 || Type == 2)
                    ReadParamCell(globalIndex(pr, *p, s++), v->Instant[n]);
                else if (Type == 3)
                    ReadPassportByName(*p, v->Instant[n], kInstantNames[n], nullptr);
            }
        }
        // Each selected half-hour channel takes a parameter that is read through the history call,
        // so it is stepped over here to bring s to the first energy.
        for (uint32_t b2 = 0x20; b2 <= 0x100; b2 <<= 1)
            if (m & b2)
                ++s;
        ReadEnergies(protocol, *p, *v, 0, s);
        // Stops at the first clear tariff bit, just where tariffBlocks stopped counting.
        for (int t = 1; t <= 4 && (p->Tu.TariffMask & (1u << (t - 1))); ++t)
            ReadEnergies(protocol, *p, *v, t, s);
        return true;
    }

    // ---- GSM link ----

    int32_t send(const std::string &text) {
        // Callers ignore the result: a command that did not go out shows up as a missing answer.
        try {
            return runtime.JLRSendSerialPort(ComPort, reinterpret_cast<const uint8_t *>(text.data()),
                                             uint32_t(text.size()));
        } catch (...) {
            return -1;
        }
    }

    // Reads up to what is left of the buffer; the byte count, or -1 on an error.
    int recv(int timeoutMs) {
        // len goes in as the free space and comes back as the number of bytes read. A full buffer
        // returns 0, the same as silence, so loops that wait for more data test Received as well.
        uint32_t len = uint32_t(sizeof Buffer) - Received;
        if (len == 0)
            return 0;
        int32_t r = -1;
        try {
            r = runtime.JLRRecvSerialPort(ComPort, Buffer + Received, &len, uint32_t(timeoutMs));
        } catch (...) {
            r = -1;
        }
        if (r != 0)
            return -1;
        // Keeps Received within the buffer whatever count the library reports.
        len = std::min<uint32_t>(len, uint32_t(sizeof Buffer) - Received);
        Received += len;
        return int(len);
    }

    void closePort() {
        // Makes repeated calls harmless; the failure paths, CloseLink and the destructor may all
        // come here.
        if (!PortOpen)
            return;
        try {
            runtime.JLRCloseSerialPort(ComPort);
        } catch (...) {
        }
        PortOpen = false;
    }

    // Keeps digits and '+', so "8 (12) 34-5" is dialled as 812345. The number shown in the status
    // keeps its original form.
    static std::string dialDigits(const char *phone, size_t size) {
        std::string r;
        for (size_t i = 0; i < size && phone[i]; ++i)
            if ((phone[i] >= '0' && phone[i] <= '9') || phone[i] == '+')
                r += phone[i];
        return r;
    }

    // Opens the port, dials and waits for CONNECT. On failure it hangs up and closes the port
    // itself, so the caller has nothing to undo; on success both stay open until CloseLink. Under
    // emulation it just marks the link as up.
    bool OpenLink() {
        Status("Инициализация канала связи");
        if (!emulation.load()) {
            int32_t r = -1;
            try {
                r = runtime.JLROpenSerialPort(ComPort, 9600, 8, 0, 0, uint32_t(Timing.readIntervalMs));
            } catch (...) {
                r = -1;
            }
            if (r != 0) {
                Status("Ошибка при открытии COM-порта " + std::to_string(ComPort));
                return false;
            }
            PortOpen = true;
            ModemCommand = "AT&D2\r";
            send(ModemCommand);
            if (pause(Timing.pauseMs)) {
                closePort();
                return false;
            }
            const std::string phone = fieldText(Uspd.PhoneGSM, sizeof Uspd.PhoneGSM);
            // At most three calls in all. NO CARRIER and NO DIALTONE lead to another try, while
            // BUSY, NO ANSWER or silence end the dialling at once.
            int redials = 2;
            bool connected = false, timedOut = false;
            while (true) {
                Status("Установка соединения с номером " + phone);
                ModemCommand = "ATD" + dialDigits(Uspd.PhoneGSM, sizeof Uspd.PhoneGSM) + "\r";
                send(ModemCommand);
                std::memset(Buffer, 0, sizeof Buffer);
                Received = 0;
                // Collected over several reads, because a reply may arrive in pieces, such as
                // "CONN" and then "ECT".
                std::string answer;
                bool redial = false, decided = false;
                // A steady clock, so setting the system time does not stretch or cut the wait.
                // Each dial gets the full time anew.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Timing.dialMs);
                while (std::chrono::steady_clock::now() < deadline && !stopRequested()) {
                    const uint32_t before = Received;
                    const int n = recv(Timing.readMs);
                    if (n < 0) {
                        // A failing read may return at once; the short pause keeps the loop from
                        // spinning until the deadline.
                        pause(std::min(Timing.readMs, 100));
                        continue;
                    }
                    if (n == 0)
                        continue;
                    answer.append(reinterpret_cast<const char *>(Buffer + before), size_t(n));
                    if (answer.find("CONNECT") != std::string::npos) {
                        connected = decided = true;
                    } else if (answer.find("NO CARRIER") != std::string::npos) {
                        Status("Нет ответа (NO CARRIER)");
                        redial = decided = true;
                    } else if (answer.find("NO DIALTONE") != std::string::npos) {
                        Status("Нет ответа (NO DIALTONE)");
                        redial = decided = true;
                    } else if (answer.find("NO ANSWER") != std::string::npos) {
                        Status("Нет ответа (NO ANSWER)");
                        decided = true;
                    } else if (answer.find("BUSY") != std::string::npos) {
                        Status("Нет ответа (BUSY)");
                        decided = true;
                    }
                    // A full buffer can take nothing more, so waiting on would be useless; without
                    // a decision it counts as a timeout below.
                    if (decided || Received >= sizeof Buffer)
                        break;
                }
                if (!decided && !stopRequested())
                    timedOut = true;
                if (connected || stopRequested())
                    break;
                if (redial && redials > 0) {
                    --redials;
                    Status("Повтор попытки дозвона через 10 сек.");
                    // True means that the owner asked to stop, so there is no further dial.
                    if (pause(Timing.redialMs))
                        break;
                    continue;
                }
                break;
            }
            if (!connected) {
                if (timedOut)
                    Status("Вышло время ожидания ответа модема");
                // The modem may still be dialling or half connected, so it is told to hang up
                // before the port is closed, after a stop request as well.
                ModemCommand = "+++";
                send(ModemCommand);
                pause(Timing.pauseMs);
                ModemCommand = "ATH\r";
                send(ModemCommand);
                closePort();
                return false;
            }
        }
        LinkUp = true;
        Status("Соединение установлено, начинаем опрос");
        return true;
    }

    // Hangs up and resets the modem. Without a link it returns true and sends nothing, so calling
    // it after an error costs nothing.
    bool CloseLink() {
        if (!usable())
            return false;
        if (!LinkUp)
            return true;
        Status("Разрыв соединения");
        if (!emulation.load()) {
            // A modem takes "+++" as the escape to command mode when silence surrounds it, hence
            // the pause before ATH.
            ModemCommand = "+++";
            send(ModemCommand);
            pause(Timing.hangupMs);
            ModemCommand = "ATH\r";
            send(ModemCommand);
            pause(Timing.hangupMs);
            ModemCommand = "ATZ\r";
            send(ModemCommand);
            pause(Timing.pauseMs);
            closePort();
            pause(Timing.pauseMs);
        }
        LinkUp = false;
        return true;
    }

    // ---- UM-31 ----

    static bool passwordSafe(const std::string &p) {
        // The password becomes part of a command text, so commas and control characters are
        // refused. Bytes from 0x80 up pass.
        for (unsigned char c : p)
            if (c == ',' || c < 0x20 || c == 0x7F)
                return false;
        return true;
    }

    // Sends the command and reads the answer until a read brings nothing.
    std::string exchange(const std::string &command) {
        // Reads on until a read brings nothing, so every answer ends with one idle timeout. A full
        // buffer ends the loop as well, which limits an answer to 1000 bytes. The result is built
        // by length and may contain zero bytes.
        send(command);
        std::memset(Buffer, 0, sizeof Buffer);
        Received = 0;
        while (!stopRequested()) {
            const int n = recv(Timing.readMs);
            if (n <= 0)
                break;
        }
        return std::string(reinterpret_cast<const char *>(Buffer), Received);
    }

    bool um31Attempts(JLOGIC_PROTOCOL &pr, const std::string &command, int attempts, bool month) {
        // One answer carries the data of all devices, and each point picks its own by serial
        // number. The command is repeated until the first point has a valid record or the attempts
        // run out; an empty answer uses one up. The protocol must have at least one point.
        for (int a = 0; a < attempts && !stopRequested(); ++a) {
            const std::string answer = exchange(command);
            if (answer.empty())
                continue;
            for (auto &p : pr.Points) {
                TUm31Data &rec = month ? *p.Um31Month : *p.Um31Current;
                Um31Data(answer, p.Tu.Um31Serial, rec);
                if (!rec.Valid)
                    break;
            }
            const TUm31Data &first = month ? *pr.Points.front().Um31Month : *pr.Points.front().Um31Current;
            if (!pr.Points.empty() && first.Valid)
                return true;
        }
        return false;
    }

    // Dials, sends the clock command, asks for current readings and then for those of the month,
    // and hangs up. The answers land in the points' records, from which ReadValuesTU takes them
    // during the count below and later for the owner.
    bool UM31Poll() {
        bool success = false;
        bool anyValues = false;
        if (OpenLink()) {
            try {
                if (emulation.load()) {
                    success = true;
                    anyValues = true;
                } else {
                    for (auto &pr : Protocols) {
                        // A type 4 controller serves code 5 alone; the first other code ends the
                        // loop over protocols.
                        if (pr.Code != 5) {
                            Log("Неправильный тип протокола");
                            break;
                        }
                        if (pr.Points.empty())
                            continue;
                        Log("Опрос UM-31");
                        try {
                            // Routes the messages of the command module to this object. The
                            // handler captures this, so it is removed after the inner try, which
                            // also swallows exceptions and thus always leads there.
                            SetLog([this](const std::string &t) { Log(t); });
                            for (auto &p : pr.Points) {
                                // Records of an earlier answer must not be counted as fresh ones
                                // if this poll gets no reply.
                                p.Um31Current->Valid = 0;
                                p.Um31Month->Valid = 0;
                            }
                            // For this type the concentrator field holds the password. It is cut
                            // to eight characters and replaced by the default if empty.
                            std::string password = fieldText(Uspd.AddrConcPLC, sizeof Uspd.AddrConcPLC);
                            if (password.size() > 8)
                                password = password.substr(0, 8);
                            if (password.empty())
                                password = um31DefaultPassword();
                            if (!passwordSafe(password)) {
                                Log("Недопустимый пароль УМ-31");
                            } else {
                                std::string cmd;
                                // The reply to this command is not examined, so one read is
                                // enough.
                                Um31Synchro(password, cmd, 0);
                                exchangeOnce(cmd);
                                // Argument 0 asks for the current readings, stored in Um31Current;
                                // the month number below asks for the month's, stored in Um31Month
                                // and shown as cells 20 to 23.
                                Um31Command(password, 0, cmd);
                                um31Attempts(pr, cmd, 4, false);
                                Um31Command(password, QDate::currentDate().month(), cmd);
                                um31Attempts(pr, cmd, 3, true);
                                // Says only that the exchange ran through. Whether any device
                                // delivered values is decided by the count after it.
                                success = true;
                            }
                        } catch (...) {
                            Log("ИСКЛЮЧЕНИЕ при работе с модулем UM31");
                        }
                        SetLog(nullptr);
                        int count = 0;
                        for (auto &p : pr.Points) {
                            JLOGIC_VALUES v;
                            if (ReadValuesTU(p.Caller, &v, 0, 0) && v.Valid)
                                ++count;
                        }
                        anyValues = anyValues || count > 0;
                        Log("Получены данные с " + std::to_string(count) + " из " + std::to_string(pr.Points.size()) +
                            " устройств");
                    }
                }
                CloseLink();
            } catch (...) {
                Log("ИСКЛЮЧЕНИЕ внутри TJlogicCntrl::UM31Poll()");
                success = false;
            }
        }
        // A poll in which no device delivered values is no success.
        success = success && anyValues;
        Success.store(success);
        Status(success ? "Опрос завершен" : "Опрос завершен неудачно");
        return success;
    }

    // Takes at most one piece of the answer and leaves it in the buffer, where the next exchange
    // overwrites it.
    void exchangeOnce(const std::string &command) {
        send(command);
        std::memset(Buffer, 0, sizeof Buffer);
        Received = 0;
        recv(Timing.readMs);
    }

    // ---- half-hours ----

    JLOGIC_HALFHOUR *newSlice(const JLOGIC_TU2 &p, TDateTime t) {
        // The list takes ownership at push_back. The four channels start with quality 0 and kind
        // 3, so a channel that is never filled reads as empty.
        auto *h = new JLOGIC_HALFHOUR{};
        h->Point = p.Caller;
        h->Time = t;
        for (JLOGIC_PARAM *c : {&h->APlus, &h->AMinus, &h->RPlus, &h->RMinus})
            *c = JLOGIC_PARAM{0, 3 << 5, {}};
        h->Id = p.Tu.Id;
        std::memcpy(h->Name, p.Tu.Name, sizeof h->Name);
        h->Name[sizeof h->Name - 1] = 0;
        HalfHourList.push_back(h);
        return h;
    }

    // Appends slices to HalfHourList and returns 0, or a negative number on failure. Slices
    // gathered before a failure stay in the list.
    int GetHistory() {
        if (!usable())
            return -1;
        int r = 0;
        if (emulation.load()) {
            const TDateTime now = nowLocal();
            for (auto &pr : Protocols) {
                if (pr.Code != 110 && pr.Code != 120 && pr.Code != 4)
                    continue;
                for (auto &p : pr.Points) {
                    // Rounds the begin down to a full hour: 45000.51 x 24 = 1080012.24, which
                    // gives 45000.5. The small addend keeps a value that floating point left just
                    // under a full hour from falling back by one. Steps are 1/48 day, at most 1000
                    // days' worth.
                    TDateTime t = std::floor(p.Tu.HhBegin * 24.0 + 1e-9) / 24.0;
                    for (int k = 0; t + k / 48.0 <= now + 1e-9 && k < 48 * 1000; ++k) {
                        JLOGIC_HALFHOUR *h = newSlice(p, t + k / 48.0);
                        // Gives values from about 31.67 to 51.66, and the reactive ones below from
                        // about 6.33 to 10.32.
                        h->APlus = floatCell(float(random01(20) + 41.666666666666664 - 10));
                        h->RPlus = floatCell(float(random01(4) + 8.333333333333332 - 2));
                    }
                }
            }
            return 0;
        }
        if (Type == 1 || Type == 2)
            r = GetHistoryJLogicLib();
        else if (Type == 3)
            r = GetHistoryJLogicMngr();
        // A check for the log alone: slices that do not fall on a full or half hour are reported
        // and kept.
        for (JLOGIC_HALFHOUR *h : HalfHourList) {
            const QDateTime q = platform::qDateTimeFromDateTime(h->Time);
            const QTime t = q.time();
            if ((t.minute() != 0 && t.minute() != 30) || t.second() != 0 || t.msec() != 0)
                Log("------------------ Некорректное значение времени получаса: " + dateTimeText(h->Time));
        }
        return r;
    }

    // Fetches up to 50 slices at a time for each point and moves the begin forward until the end
    // is reached, a request brings nothing usable or a stop is asked for.
    int GetHistoryJLogicLib() {
        try {
            constexpr int kBatch = 50;
            for (auto &pr : Protocols) {
                if (pr.TaskIndex < 0)
                    continue;
                int j = 0;
                for (auto &p : pr.Points) {
                    ++j;
                    const uint32_t m = p.Tu.ValueMask;
                    TDateTime begin = p.Tu.HhBegin;
                    const TDateTime end = p.Tu.HhEnd;
                    // With bit 0x20 clear this is the place of the next selected channel, as both
                    // offsets are then equal. The first selected channel therefore supplies the
                    // slice times.
                    const int first = HalfHourParamOffset(m, 0x20);
                    if (first < 0 || !(m & 0x1E0))
                        continue;
                    while (!stopRequested()) {
                        Log("Чтение получасовых срезов для точки учёта " + std::to_string(j) + " от " +
                            dateTimeText(begin) + " до " + dateTimeText(end));
                        THistRecord recs[kBatch];
                        uint16_t count = historyRead(pr.TaskIndex, uint16_t(p.FirstParam + first), rtDateTime(begin, 0),
                                                     rtDateTime(end, 0), recs);
                        Log("Получено получасовых срезов: " + std::to_string(count));
                        if (count == 0)
                            break;
                        THistRecord other[3][kBatch] = {};
                        uint16_t otherCount[3] = {0, 0, 0};
                        // The other channels are read from the time of the first record received,
                        // so that entry i means the same half-hour in all four.
                        RtDateTime from{};
                        from.year = recs[0].year;
                        from.month = recs[0].month;
                        from.day = recs[0].day;
                        from.hour = recs[0].hour;
                        from.minute = recs[0].minute;
                        from.second = recs[0].second;
                        from.msec = 0;
                        from.winter = recs[0].winter;
                        for (int c = 0; c < 3; ++c) {
                            const uint32_t bit = 0x40u << c;
                            if (m & bit)
                                otherCount[c] =
                                    historyRead(pr.TaskIndex, uint16_t(p.FirstParam + HalfHourParamOffset(m, bit)),
                                                from, rtDateTime(end, 0), other[c]);
                        }
                        TDateTime latest = -1;
                        for (int i = 0; i < count; ++i) {
                            const TDateTime t = histTime(recs[i]);
                            // Drops records outside the requested span, with a tolerance of under
                            // 0.1 ms for rounding. It also drops the time 0 that histTime gives
                            // for an invalid date.
                            if (t < begin - 1e-9 || t > end + 1e-9)
                                continue;
                            JLOGIC_HALFHOUR *h = newSlice(p, t);
                            // Six bytes are a whole cell, so quality and kind come along with the
                            // value.
                            if (m & 0x20)
                                std::memcpy(&h->APlus, &recs[i].value, 6);
                            JLOGIC_PARAM *cells[3] = {&h->AMinus, &h->RPlus, &h->RMinus};
                            for (int c = 0; c < 3; ++c)
                                if ((m & (0x40u << c)) && i < otherCount[c])
                                    std::memcpy(cells[c], &other[c][i].value, 6);
                            latest = std::max(latest, t);
                        }
                        // The begin only moves forward; a request that appends nothing ends the point.
                        if (latest < 0)
                            break;
                        // Slices up to three hours before the end count as complete, which saves
                        // one more request over the link.
                        if (end - latest <= 3.0 / 24.0)
                            break;
                        // One second past the last slice, so that slice is not delivered again:
                        // after 10:30:00 the next request starts at 10:30:01.
                        const TDateTime next = latest + 1.0 / 86400.0;
                        if (next <= begin)
                            break;
                        begin = next;
                    }
                }
            }
        } catch (const std::exception &e) {
            Log(std::string("ИСКЛЮЧЕНИЕ внутри TJlogicCntrl::GetHistoryJLogicLib():") + e.what());
            return -666;
        }
        return 0;
    }

    // An error and an exception both give count 0, which the caller takes as the end of the data.
    // The count is capped at 50, the size of the caller's buffers.
    uint16_t historyRead(int task, uint16_t param, RtDateTime from, RtDateTime to, THistRecord *buffer) {
        uint16_t count = 0;
        try {
            if (runtime.GetHistoryST(uint32_t(task), param, from, to, buffer, 50, &count) != 0)
                count = 0;
        } catch (const std::exception &e) {
            Log(std::string("ИСКЛЮЧЕНИЕ при вызове JLGetHistoryST():") + e.what());
            count = 0;
        }
        return std::min<uint16_t>(count, 50);
    }

    // Called with managerUse held.
    int GetHistoryJLogicMngr() {
        try {
            int32_t r = -666;
            try {
                // The session opened here is closed by GETHISTORYEND after the loops, also when a
                // stop request cut them short.
                r = manager.GETHISTORYBEGIN(Uspd.JLAddr & 0xFF);
            } catch (...) {
            }
            if (r != 0) {
                Log("Не удалось установить канал связи");
                return -1;
            }
            int j = 0;
            for (auto &pr : Protocols)
                for (auto &p : pr.Points) {
                    ++j;
                    // Leaves the inner loop alone; the points of later protocols end the same way,
                    // and control still reaches the closing call.
                    if (stopRequested())
                        break;
                    std::string path;
                    try {
                        path = pickerTuName(Uspd.JLStID, Uspd.JLAddr, p.Tu.Addr);
                    } catch (const std::exception &e) {
                        Log(std::string("ИСКЛЮЧЕНИЕ при вызове ParamPicker->GetJLogicTUName():") + e.what());
                        continue;
                    }
                    // In the order of the mask bits 0x20, 0x40, 0x80 and 0x100. This differs from
                    // the energy names, where R+ comes second.
                    static const char *const channels[4] = {"A+", "A-", "R+", "R-"};
                    std::vector<TPasspState> states;
                    std::vector<int> codes;
                    states.reserve(4);
                    for (int c = 0; c < 4; ++c) {
                        if (!(p.Tu.ValueMask & (0x20u << c)))
                            continue;
                        TPasspState st{};
                        bool found = false;
                        try {
                            found = pickerPassport(path + "\\" + channels[c], st);
                        } catch (const std::exception &e) {
                            Log(std::string("ИСКЛЮЧЕНИЕ при вызове ParamPicker->GetPasspByFullPath():") + e.what());
                        }
                        if (found) {
                            // The list is dense, so codes remembers the channel of each entry.
                            // With mask 0xA0 it holds 90 and 92, and item index 1 then means R+.
                            states.push_back(st);
                            codes.push_back(90 + c);
                        }
                    }
                    Log("Чтение получасовых срезов для точки учёта " + std::to_string(j) + " от " +
                        dateTimeText(p.Tu.HhBegin) + " до " + dateTimeText(p.Tu.HhEnd) + " (" + path + ")");
                    std::vector<TPasspState *> heads;
                    // Pointers are taken once the vector is complete, since adding to it could
                    // move the elements.
                    for (auto &s : states)
                        heads.push_back(&s);
                    // The manager allocates the array and supplies the function that gives it
                    // back.
                    jlogic::THistItem *items = nullptr;
                    jlogic::TFreeHistory release = nullptr;
                    int32_t count = 0;
                    platform::FILETIME from{}, to{};
                    HxDateTime::DateTimeToFileTime(p.Tu.HhBegin, from);
                    HxDateTime::DateTimeToFileTime(p.Tu.HhEnd, to);
                    try {
                        const int32_t res =
                            manager.GETHISTORY(int32_t(heads.size()), heads.data(), platform::toInt64(from),
                                               platform::toInt64(to), &items, &release, &count);
                        if (res <= 0)
                            count = 0;
                    } catch (const std::exception &e) {
                        Log(std::string("ИСКЛЮЧЕНИЕ при вызове JMReadHistory(): ") + e.what());
                        count = 0;
                    }
                    // Without an array no item may be touched, whatever count was reported.
                    if (!items)
                        count = 0;
                    std::vector<char> bad(size_t(std::max(count, 0)), 0);
                    int badCount = 0;
                    for (int i = 0; i < count; ++i) {
                        const auto &s = items[i].Sample;
                        // The manager marks a slice it could not read by a status other than 0.
                        if (s.State != 0) {
                            bad[size_t(i)] = 1;
                            ++badCount;
                        }
                    }
                    std::string line = "Получено получасовых срезов: " + std::to_string(count);
                    if (badCount)
                        line += ", из них некорректных: " + std::to_string(badCount);
                    Log(line);
                    // Slices of this step by time.
                    std::unordered_map<int64_t, JLOGIC_HALFHOUR *> byTime;
                    // A slice has one item per channel, so count divided by the channels is the
                    // expected number of slices.
                    byTime.reserve(size_t(std::max(count, 0)) / std::max<size_t>(heads.size(), 1) + 1);
                    for (int i = 0; i < count; ++i) {
                        if (bad[size_t(i)])
                            continue;
                        const auto &s = items[i].Sample;
                        const int idx = items[i].Index;
                        if (idx < 0 || idx >= int(codes.size()))
                            continue;
                        const TDateTime t = HxDateTime::FileTimeToDateTime(platform::toFileTime(s.Time));
                        // Items of different channels with the same time share one slice. The
                        // reference goes into the map, so creating the slice also records it
                        // there.
                        JLOGIC_HALFHOUR *&h = byTime[s.Time];
                        if (!h)
                            h = newSlice(p, t);
                        JLOGIC_PARAM *cells[4] = {&h->APlus, &h->AMinus, &h->RPlus, &h->RMinus};
                        JLOGIC_PARAM &cell = *cells[codes[size_t(idx)] - 90];
                        // The quality is passed on as the manager gave it, and kind 0 marks the
                        // value as a float.
                        cell.Quality = s.Quality;
                        cell.KindFlags = 0;
                        std::memcpy(cell.Value, &s.Value, 4);
                    }
                    if (count > 0 && release) {
                        try {
                            release(items);
                        } catch (...) {
                        }
                    }
                }
            try {
                manager.GETHISTORYEND(Uspd.JLAddr & 0xFF);
            } catch (const std::exception &e) {
                Log(std::string("ИСКЛЮЧЕНИЕ внутри TJlogicCntrl::GetHistoryJLogicMngr() - JMReadHistoryEnd: ") +
                    e.what());
            }
        } catch (const std::exception &e) {
            Log(std::string("ИСКЛЮЧЕНИЕ внутри TJlogicCntrl::GetHistoryJLogicMngr(): ") + e.what());
            return -666;
        }
        return 0;
    }

    int GetEventsJLogicLib() {
        TJlogicEventReader reader;
        {
            // The reader is copied and called without the lock, as it logs through Log, which
            // takes logLock itself. Without a reader there is nothing to do and the result is 0.
            std::lock_guard l(logLock);
            reader = EventReader;
        }
        if (!reader)
            return 0;
        try {
            JlogicEventContext ctx{Protocols, UspdName, runtime.GetHistoryST, [this](const std::string &t) { Log(t); },
                                   [this] { return stopRequested(); }};
            return reader(ctx);
        } catch (const std::exception &e) {
            Log(std::string("ИСКЛЮЧЕНИЕ внутри TJlogicCntrl::GetEventsJLogicLib():") + e.what());
            return -666;
        }
    }

    // ---- the poll ----

    void Execute() {
        // The poll itself, on the object's own thread. Success was cleared by Run, so each early
        // return counts as a failed poll. Nothing may escape from here, as an exception leaving a
        // thread ends the process.
        const bool emu = emulation.load();
        if (Type == 1 || Type == 2) {
            try {
                if (!OpenLink())
                    return;
                int total = 0;
                if (!emu) {
                    for (size_t i = 0; i < Protocols.size() && !stopRequested(); ++i) {
                        JLOGIC_PROTOCOL &pr = Protocols[i];
                        if (pr.Code == 120)
                            Log("Опрос счетчиков Меркурий 230");
                        else if (pr.Code == 180)
                            Log("Опрос счетчиков Меркурий PLC");
                        else if (pr.Code == 110)
                            Log("Опрос счетчиков СЭТ-4ТМ");
                        if (pr.TaskIndex < 0)
                            continue; // said when the image was built
                        // A modem link needs a moment between tasks; a stop request during the
                        // wait ends the loop.
                        if (pause(Timing.pauseMs))
                            break;
                        try {
                            runtime.SerialTaskProc(uint32_t(pr.TaskIndex));
                        } catch (...) {
                            Log("ИСКЛЮЧЕНИЕ при вызове JLSerialTaskProc()");
                        }
                        // The task has filled the runtime's cells, so counting the points just
                        // reads memory. A point with both devices answering counts once.
                        int count = 0;
                        for (auto &p : pr.Points) {
                            JLOGIC_VALUES v;
                            if (ReadValuesTU(p.Caller, &v, 0, 0) && (v.Valid || v.Valid2))
                                ++count;
                        }
                        total += count;
                        Log("Получены данные со счетчиков: " + std::to_string(count) + " из " +
                            std::to_string(pr.Points.size()));
                    }
                }
                // The history calls need a meter that answered, so they are left out when none
                // did. Both history and events have to come before the hang-up.
                if (ReadHalfHours && total > 0)
                    GetHistory();
                GetEventsJLogicLib();
                CloseLink();
                // A poll in which no meter answered is no success.
                const bool ok = emu || total > 0;
                Success.store(ok);
                Status(ok ? "Опрос завершен" : "Опрос завершен неудачно");
            } catch (...) {
                Log("ИСКЛЮЧЕНИЕ внутри TJlogicCntrl::Execute()");
                // CloseLink does nothing unless the link is up, so closePort follows for a port
                // opened without one.
                CloseLink();
                closePort();
            }
        } else if (Type == 3) {
            try {
                // One kind-3 poll at a time: the manager's current station is process-wide.
                std::unique_lock use(managerUse);
                if (!emu) {
                    int32_t r = -666;
                    try {
                        r = manager.SETCURRENTSTATION(Uspd.JLStID);
                    } catch (...) {
                    }
                    if (r != 0) {
                        Status("Ошибка при вызове JMSetCurrentStation");
                        return;
                    }
                }
                // With half-hours requested the poll reads history and does not start the
                // controller; otherwise starting the controller is the poll.
                if (ReadHalfHours) {
                    if (GetHistory() == 0)
                        Success.store(true);
                } else if (!emu) {
                    int32_t r = -666;
                    try {
                        r = manager.STARTCONTROLLER(Uspd.JLAddr);
                    } catch (...) {
                    }
                    if (r == 0)
                        Success.store(true);
                }
                // Released before the pause and the status callback, so the next type 3 poll need
                // not wait for them.
                use.unlock();
                pause(Timing.pauseMs);
                Status(Success.load() ? "Опрос завершен" : "Опрос завершен неудачно");
            } catch (...) {
                Log("ИСКЛЮЧЕНИЕ внутри TJlogicCntrl::Execute()");
            }
        } else if (Type == 4) {
            UM31Poll();
        }
    }

    // Takes shared ownership by value: the state outlives a controller object destroyed while the
    // thread is still in a library call.
    static void threadMain(std::shared_ptr<Impl> self) {
        self->Execute();
        // The release store pairs with the acquire load in Finished(), so an owner that sees true
        // also sees the values and slices written before.
        self->Finished.store(true, std::memory_order_release);
        std::unique_lock l(self->runLock);
        // Without AutoExit the thread stays parked here after its poll until the destructor asks
        // it to stop.
        if (!self->AutoExit.load())
            self->wake.wait(l, [&] { return self->stop || self->AutoExit.load(); });
        self->ended = true;
        // Read under runLock together with setting ended. The destructor either saw ended and
        // releases everything itself, or set ownerGone before, so exactly one side does the
        // release.
        const bool gone = self->ownerGone;
        l.unlock();
        self->wake.notify_all();
        if (gone) // the owner could not wait: what the object held is released here
            self->finishAlone();
    }

    void finishAlone() {
        closePort();
        releaseRuntime();
    }

    void Run() {
        if (!usable())
            return;
        std::lock_guard l(runLock);
        // started is never reset, so an object runs one poll in its life and a second call does
        // nothing.
        if (started)
            return;
        // Set before the thread exists, so a caller asking right after Run does not see the
        // initial true.
        Finished.store(false);
        Success.store(false);
        started = true;
        thread = std::thread(threadMain, self.lock());
    }

    // Weak on purpose: a shared pointer to itself would keep the state alive forever.
    std::weak_ptr<Impl> self;
};

// ---- TJlogicCntrl -------------------------------------------------------------------------------

TJlogicCntrl::TJlogicCntrl(const JLOGIC_USPD *uspd, int comPort) : d(std::make_shared<Impl>()) {
    d->self = d;
    d->ComPort = comPort;
    // Type stays -1, so the object exists but refuses to work; TypeUSPD() tells the caller.
    if (!uspd || !IsValidUspdType(uspd->TypeUSPD))
        return;
    d->Uspd = *uspd;
    // Must come before any AddTU, which rejects type 2 points when there are no concentrators.
    d->ParseConcentrators();
    const int type = uspd->TypeUSPD;
    bool ok = false;
    {
        std::lock_guard l(bindLock);
        try {
            // Type 3 needs the manager library, the others the runtime. An exception while loading
            // counts as a failed binding.
            ok = type == 3 ? bindManagerLocked(comPort) : bindRuntimeLocked();
        } catch (...) {
            ok = false;
        }
    }
    d->Type = ok ? type : -1;
    d->Uspd.TypeUSPD = d->Type;
}

// Asks the thread to stop and waits up to destroyMs for it. A thread that ends in time is joined,
// and port and runtime are released here. Otherwise it is detached and does the release itself in
// finishAlone.
TJlogicCntrl::~TJlogicCntrl() {
    std::unique_lock l(d->runLock);
    if (d->started) {
        d->stop = true;
        d->wake.notify_all();
        const bool ended =
            d->wake.wait_for(l, std::chrono::milliseconds(d->Timing.destroyMs), [&] { return d->ended; });
        if (ended) {
            l.unlock();
            d->thread.join();
        } else {
            // The thread is inside a library call: it finishes on its own, with the state it shares.
            d->ownerGone = true;
            l.unlock();
            {
                // The callbacks belong to an owner that is going away. Taking logLock also waits
                // out a log call in progress, after which the remaining thread logs into nothing.
                std::lock_guard g(d->logLock);
                d->LogCallback = nullptr;
                d->EventReader = nullptr;
            }
            d->thread.detach();
            // Returns without closing port or runtime, because the thread may be using both at
            // this moment.
            return;
        }
    } else {
        l.unlock();
    }
    d->closePort();
    d->releaseRuntime();
}

void TJlogicCntrl::SetLogCallback(TLogCallback cb) {
    std::lock_guard l(d->logLock);
    d->LogCallback = std::move(cb);
}
void TJlogicCntrl::SetUspdName(const std::string &name) {
    d->UspdName = name;
}
void TJlogicCntrl::SetAutoExit(bool on) {
    d->AutoExit.store(on);
    // Taking the lock before notifying closes the gap in which threadMain has tested the flag but
    // is not yet waiting; the wake-up would otherwise be lost.
    std::lock_guard l(d->runLock);
    d->wake.notify_all();
}
// Copied without a lock, so it belongs before Run.
void TJlogicCntrl::SetTiming(const JlogicTiming &t) {
    d->Timing = t;
}
void TJlogicCntrl::SetEventReader(TJlogicEventReader reader) {
    std::lock_guard l(d->logLock);
    d->EventReader = std::move(reader);
}
int TJlogicCntrl::AddTU(JLOGIC_TU *tu, int id, const char *name) {
    return d->AddTU(tu, id, name);
}
bool TJlogicCntrl::Build() {
    return d->Build();
}
bool TJlogicCntrl::InitController() {
    return d->InitController();
}
void TJlogicCntrl::Run() {
    d->Run();
}
void TJlogicCntrl::RunWithHistory() {
    if (!d->usable())
        return;
    {
        std::lock_guard l(d->runLock);
        if (d->started)
            return; // one poll per object: the running poll keeps its flag
        // The block ends before Run is called, since Run takes the same non-recursive lock.
        d->ReadHalfHours = true;
    }
    d->Run();
}
// Also true before the first Run, so it does not by itself say that a poll took place.
bool TJlogicCntrl::Finished() const {
    return d->Finished.load(std::memory_order_acquire);
}
bool TJlogicCntrl::Success() const {
    return d->Success.load();
}
std::string TJlogicCntrl::LastStatus() const {
    std::lock_guard l(d->statusLock);
    return d->LastStatus;
}
bool TJlogicCntrl::ReadValuesTU(JLOGIC_TU *tu, JLOGIC_VALUES *values, int a, int b) {
    return d->ReadValuesTU(tu, values, a, b);
}
// The poll thread appends to this list without a lock; read it once Finished() is true. The slices
// stay owned by the object.
const std::vector<JLOGIC_HALFHOUR *> &TJlogicCntrl::HalfHourList() const {
    return d->HalfHourList;
}
// Waits for the thread to leave, not for the poll to finish. Without AutoExit a finished poll
// keeps its thread parked, and this runs into the timeout and returns false. An object that was
// never started gives true.
bool TJlogicCntrl::WaitFor(int ms) {
    std::unique_lock l(d->runLock);
    if (!d->started)
        return true;
    return d->wake.wait_for(l, std::chrono::milliseconds(ms), [&] { return d->ended; });
}
int TJlogicCntrl::TypeUSPD() const {
    return d->Type;
}
int TJlogicCntrl::ComPort() const {
    return d->ComPort;
}
bool TJlogicCntrl::AutoExit() const {
    return d->AutoExit.load();
}
bool TJlogicCntrl::LinkUp() const {
    return d->LinkUp;
}
int TJlogicCntrl::ConcentratorCount() const {
    return d->ConcCount;
}
// An index out of range gives 0.
uint32_t TJlogicCntrl::Concentrator(int i) const {
    return i >= 0 && i < d->ConcCount ? d->Conc[i] : 0;
}
const std::vector<JLOGIC_PROTOCOL> &TJlogicCntrl::Protocols() const {
    return d->Protocols;
}
// Null until a Build has written an image; types 3 and 4 never have one.
const uint8_t *TJlogicCntrl::Image() const {
    return d->Image.empty() ? nullptr : d->Image.data();
}
int TJlogicCntrl::ImageLength() const {
    return d->ImageLength;
}
// The last command given to the modem. The poll thread changes it without a lock, so read it when
// no poll is running.
std::string TJlogicCntrl::ModemCommand() const {
    return d->ModemCommand;
}
