/*
 * Hosts one driver library: finds it below the Drivers folder, resolves its entry points, hands it
 * the init record and wraps the calls that follow. Data flows from a configuration through
 * InitializeConfig to Initialize, which loads the library and calls INITIALIZE; StartStop, the
 * name refreshes and the tag reads then go through the table F. The host record supplies paths,
 * windows, callbacks and logging, so the same class serves different programs. Driver callbacks
 * come back through the current module, a global pointer this code does not own. Texts are
 * converted between UTF-8 and windows-1251 at the boundary.
 */
#include "MddModule.h"

#include "CfgGlobals.h"

#include "Platform/Cp1251.h"

#include <QFile>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <mutex>

// Load fills the table F by index from this list, so the order here must match the order of the
// pointers in TMddEntryPoints. True marks an entry point without which a library is refused.
const TMddEntryName kMddEntryNames[38] = {
    {"INITIALIZE", true},          {"DEINITIALIZE", true},       {"CONFIGLIB", false},
    {"GETCONFIGLIB", false},       {"GETNAMELIB", true},         {"ABOUTLIB", false},
    {"NEWDEVICE", false},          {"GETNAMEDEVICE", false},     {"CONFIGDEVICE", false},
    {"GETCONFIGDEVICE", true},     {"DELETEDEVICE", true},       {"ADDDEVICE", false},
    {"AUTOCREATEDEVICES", false},  {"NEWTAG", false},            {"GETNAMETAG", false},
    {"GETDESCRTAG", false},        {"CONFIGTAG", false},         {"GETCONFIGTAG", true},
    {"DELETETAG", true},           {"ADDTAGS", false},           {"AUTOCREATETAGS", false},
    {"GETINFOTAG", true},          {"READTAG", true},            {"WRITETAG", false},
    {"READHISTORYTAG", false},     {"STARTPROCESS", true},       {"STOPPROCESS", true},
    {"SUSPENDPROCESS", false},     {"WINDOWINFOPROCESS", false}, {"GETSTRINGERROR", false},
    {"SETCONFIGTAG", false},       {"READHISTORYTAG2", false},   {"MULTIWRITETAGS", false},
    {"MULTIREADTAGS", false},      {"MULTIREADHISTORYTAGS", false}, {"MULTIREADHISTORYTAGS2", false},
    {"SETNAMETAG", false},         {"SETNAMEDEVICE", false},
};

namespace {

// The current owner is kept in top, and pushed holds the owners it replaced. Pushing A and then B
// gives top B with pushed {null, A}; one pop brings back A.
struct OwnerStack {
    std::mutex mutex;
    std::vector<QWidget *> pushed;
    QWidget *top = nullptr;
};

OwnerStack &ownerStack() {
    static OwnerStack s;
    return s;
}

// Not owned. The destructor of the module it points to resets it, so callbacks find null and not a
// destroyed module.
MODULE *g_current = nullptr;

std::string fileNameOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A relative driver file ("Drivers\Simulator\SimDriver.dll") as a path below the program folder;
// empty when it would leave the Drivers folder.
std::string driverPath(const std::string &programFolder, const std::string &relative) {
    // The checks run on the converted path, since a stored name may use backslashes.
    const std::string p = platform::platformPath(relative);
    if (p.empty() || p[0] == '/' || p.rfind("Drivers/", 0) != 0)
        return {};
    size_t start = 0;
    // The <= lets a trailing slash produce an empty last part, which is refused: "Drivers/Sim/"
    // splits into "Drivers", "Sim" and "". A "..", "." or doubled slash is refused in the same
    // way.
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos)
            end = p.size();
        const std::string part = p.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return {};
        start = end + 1;
    }
    return programFolder + p;
}

// The configurator's callbacks of the init record.
extern "C" int32_t CfgAddDeviceDefault(int32_t, const char *) {
    // Any value but 0 means "not added", so by default a driver's offer of a device or tag is
    // declined.
    return -1;
}
extern "C" int32_t CfgAddTagDefault(int32_t, int32_t, const char *, const char *) {
    return -1;
}
extern "C" int32_t CfgAddTagDescrDefault(int32_t, int32_t, const char *, const char *, const char *) {
    return -1;
}
extern "C" int32_t CfgAddToLog(const char *text, int32_t) {
    // The caller is driver code behind a C interface, so no exception may leave. A line that can't
    // be logged is dropped and the driver still gets 0.
    try {
        TLog::TLogItem item;
        item.Color = 255;
        item.Text = FromDriverText(text);
        if (MODULE *m = CurrentModule())
            item.LibraryFile = m->LibraryFile;
        TLog::Instance().AddItem(item);
    } catch (...) {
    }
    return 0;
}
extern "C" int32_t CfgGetTagAddr(int32_t device, int32_t tag, TMddTagAddr *address) {
    try {
        MODULE *m = CurrentModule();
        if (!m || !address)
            return -1;
        // Works on a copy, so the driver's record stays untouched when the tag isn't found, and
        // fields that TagAddress doesn't set keep the driver's own bytes.
        TMddTagAddr a;
        std::memcpy(&a, address, sizeof(a));
        if (!m->TagAddress(device, tag, a))
            return -1;
        std::memcpy(address, &a, sizeof(a));
        return 0;
    } catch (...) {
        return -1;
    }
}

} // namespace

std::string ToDriverText(const std::string &utf8) {
    return platform::toCp1251(utf8);
}

// A null text becomes an empty string, so optional driver texts need no check at the call.
std::string FromDriverText(const char *cp1251) {
    return cp1251 ? platform::fromCp1251(cp1251) : std::string();
}

void PushOwnerWindow(QWidget *window) {
    OwnerStack &s = ownerStack();
    std::lock_guard lock(s.mutex);
    s.pushed.push_back(s.top);
    s.top = window;
}

void PopOwnerWindow() {
    OwnerStack &s = ownerStack();
    std::lock_guard lock(s.mutex);
    // A pop without a matching push leaves no owner window.
    if (s.pushed.empty()) {
        s.top = nullptr;
        return;
    }
    s.top = s.pushed.back();
    s.pushed.pop_back();
}

QWidget *TopOwnerWindow() {
    OwnerStack &s = ownerStack();
    std::lock_guard lock(s.mutex);
    return s.top;
}

TMddWindow WindowHandle(QWidget *window) {
    return reinterpret_cast<TMddWindow>(window);
}

MODULE *CurrentModule() {
    return g_current;
}

void SetCurrentModule(MODULE *module) {
    g_current = module;
}

TMddHost &ConfiguratorHost() {
    // Built once, on the first call. The window lambdas look up their window each time they are
    // called, so they follow later changes.
    static TMddHost host = [] {
        TMddHost h;
        h.HostKind = MDD_HOST_CONFIGURATOR;
        h.AppWindow = [] { return WindowHandle(CfgGlobals().ApplicationWindow); };
        h.OwnerWindow = [] { return WindowHandle(TopOwnerWindow()); };
        h.AddDevice = &CfgAddDeviceDefault;
        h.AddTag = &CfgAddTagDefault;
        h.AddTagDescr = &CfgAddTagDescrDefault;
        h.AddToLog = &CfgAddToLog;
        h.GetTagAddr = &CfgGetTagAddr;
        h.Log = [](uint16_t code, const std::string &text, platform::MessageIcon icon) {
            AddLogLine(code, text, icon, TopOwnerWindow());
        };
        h.CheckWritable = [](const std::string &file) { CheckConfigWritable(file); };
        return h;
    }();
    // The paths and the station follow the globals.
    const TCfgGlobals &g = CfgGlobals();
    // Refreshed on every call, not just the first. Modules keep a pointer to this one object, so
    // they see the new paths and station after the next call from anywhere.
    host.ProgramFolder = g.ProgramFolder.empty() ? platform::programFolder() : g.ProgramFolder;
    host.ProjectFile = g.ProjectFile;
    host.Station = g.ChosenStationId;
    host.ConfigFilePrefix = g.ConfigFilePrefix;
    return host;
}

// Turns a caught exception into the text for the log. The error must not be null, because it is
// rethrown here to find its type, with the specific types tested before std::exception.
std::string GuardText(const std::string &label, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const EDriverError &e) {
        // A HelpContext of -1 returns the message as it stands, without the heading that names the
        // function.
        if (e.HelpContext == -1)
            return e.what();
        return "Исключение в функции \"" + label + "\":\n" + e.what();
    } catch (const EArrayIndexError &e) {
        return "Исключение в функции \"" + label + "\":\nОбращение к несуществующему элементу (#" +
               std::to_string(e.Index) + ") динамического массива (размер = " + std::to_string(e.Size) + ").";
    } catch (const std::exception &e) {
        return "Исключение в функции \"" + label + "\":\n" + e.what();
    } catch (...) {
        return "Неизвестное исключение в функции \"" + label + "\":";
    }
}

// The host is not owned and must outlive the module. Null selects the shared configurator host.
MODULE::MODULE(TMddHost *host) : host_(host ? host : &ConfiguratorHost()) {}

// Shuts down in the order stop, DEINITIALIZE, unload, because the driver's code must still be
// mapped for the first two. A failed step doesn't hold up the next one, and the outer catch keeps
// exceptions inside the destructor.
MODULE::~MODULE() {
    try {
        if (IsLoaded()) {
            StartStop(false, false);
            if (Initialised) {
                const TMddWindow window = host_->AppWindow ? host_->AppWindow() : 0;
                try {
                    GuardedCall("\"DEINITIALIZE\" (модуль " + LibraryFile + ")", [&] { return F.DEINITIALIZE(window); });
                } catch (const std::exception &e) {
                    log(126, e.what());
                }
                Initialised = false;
            }
            Unload();
        }
    } catch (...) {
    }
    if (g_current == this)
        g_current = nullptr;
}

void MODULE::log(uint16_t code, const std::string &text, platform::MessageIcon icon) {
    if (host_->Log)
        host_->Log(code, text, icon);
}

TMddWindow MODULE::OwnerWindow() const {
    return host_->OwnerWindow ? host_->OwnerWindow() : 0;
}

bool MODULE::Load(const std::string &libraryPath) {
    // The old library goes first, so after any failure below the module holds none.
    Unload();
    const std::string drivers = host_->ProgramFolder + "Drivers/";
    // The path must be absolute and start with the host's Drivers folder. The prefix test alone
    // would accept "Drivers/../other.so", hence the second test.
    if (libraryPath.rfind(drivers, 0) != 0 || libraryPath.find("/../") != std::string::npos)
        return false;
    if (!Library.load(libraryPath))
        return false;
    // Treats F as an array of 38 pointers. An optional entry point that is missing stays null,
    // which is why callers test F.SETNAMETAG and the like before use.
    void **entries = reinterpret_cast<void **>(&F);
    for (size_t i = 0; i < 38; ++i) {
        entries[i] = Library.symbol(kMddEntryNames[i].name);
        if (!entries[i] && kMddEntryNames[i].required) {
            // One missing required entry point drops the whole library and also clears the
            // pointers resolved so far.
            Unload();
            return false;
        }
    }
    LibraryPath = Library.path();
    LibraryFile = fileNameOf(LibraryPath);
    return true;
}

void MODULE::Unload() {
    // Calls neither STOPPROCESS nor DEINITIALIZE; Deinitialize and the destructor make their
    // driver calls before coming here. F is reset because its pointers would otherwise lead into
    // unmapped code.
    Library.unload();
    F = TMddEntryPoints();
    Initialised = false;
    ProcessState = -2;
}

bool MODULE::InitializeConfig(int index) {
    if (index < 0 || static_cast<size_t>(index) >= ConfigList().size())
        return false;
    return InitializeConfig(ConfigList()[static_cast<size_t>(index)]);
}

bool MODULE::InitializeConfig(const ServerConfig &config) {
    // Must be set before the file is opened, because BinaryFilePath is built from it.
    ConfigId = config.id;
    ConfigDescription = config.description;
    libraryConfig_.clear();
    QFile f(QString::fromStdString(BinaryFilePath()));
    if (f.open(QIODevice::ReadOnly)) {
        int32_t length = 0;
        // The file starts with an int32 length and then the library block. In a 100-byte file a
        // length of 1 to 96 is accepted; with anything else, or a short read, the block stays
        // empty and the driver receives null.
        if (f.read(reinterpret_cast<char *>(&length), 4) == 4 && length > 0 && length <= f.size() - 4) {
            const QByteArray bytes = f.read(length);
            if (bytes.size() == length) {
                // The length is stored in front of the bytes because the contract lets a driver
                // read it from the four bytes before LibraryConfig.
                libraryConfig_.assign(reinterpret_cast<const char *>(&length), 4);
                libraryConfig_.append(bytes.constData(), static_cast<size_t>(length));
            }
        }
    }
    return Initialize(config.moduleName);
}

bool MODULE::InitializeLibrary(const std::string &libraryFile) {
    // Without a configuration there is no saved block, so one left from earlier must not reach
    // this driver.
    libraryConfig_.clear();
    return Initialize(libraryFile);
}

// Common end of the three ways to initialise. True means the library loaded and INITIALIZE
// returned zero or more.
bool MODULE::Initialize(const std::string &libraryFile) {
    const std::string path = driverPath(host_->ProgramFolder, libraryFile);
    // A window already in the record wins over the host's. It is saved here because the memset
    // below wipes the record, including the reserved bytes that must be zero.
    if (Record.Window == 0 && host_->AppWindow)
        Record.Window = host_->AppWindow();
    const TMddWindow window = Record.Window;
    std::memset(&Record, 0, sizeof(Record));
    Record.Size = sizeof(TMddInitRecord);
    Record.Version = MDD_INIT_RECORD_VERSION;
    Record.Window = window;
    // Copied into a member so that the pointer in the record doesn't depend on the host's string,
    // which may be reassigned.
    projectFile_ = host_->ProjectFile;
    Record.ProjectFile = projectFile_.c_str();
    Record.LibraryPath = nullptr;
    // Points past the four length bytes; a string holding no more than those means there is no
    // block.
    Record.LibraryConfig =
        libraryConfig_.size() > 4 ? reinterpret_cast<const uint8_t *>(libraryConfig_.data()) + 4 : nullptr;
    Record.HostKind = host_->HostKind;
    Record.AppObject = host_->AppObject;
    Record.AddDevice = host_->AddDevice;
    Record.AddTag = host_->AddTag;
    Record.GetTagAddr = host_->GetTagAddr;
    Record.AddToLog = host_->AddToLog;
    Record.Events = host_->Events ? host_->Events() : nullptr;
    Record.AddTagDescr = host_->AddTagDescr;
    Record.Station = host_->Station;
    bool result = false;
    if (!path.empty() && Load(path)) {
        // Can be set only now, since Load fills LibraryPath.
        Record.LibraryPath = LibraryPath.c_str();
        try {
            const TMddWindow owner = OwnerWindow();
            const int32_t r =
                GuardedCall("INITIALIZE (модуль " + LibraryFile + ")", [&] { return F.INITIALIZE(owner, &Record); });
            // After a negative result or an exception the library stays loaded but not
            // initialised, so Deinitialize will unload it without calling DEINITIALIZE.
            Initialised = r >= 0;
            result = Initialised;
        } catch (const std::exception &e) {
            log(126, e.what());
        }
    }
    // The block is valid only during INITIALIZE. The pointer is cleared along with the bytes so
    // that the record doesn't refer to freed memory.
    libraryConfig_.clear();
    Record.LibraryConfig = nullptr;
    return result;
}

// Does not stop a running process itself, so StartStop(false, ...) comes first, as in the
// destructor. Unloading goes ahead even if DEINITIALIZE throws.
void MODULE::Deinitialize() {
    if (!IsLoaded())
        return;
    if (Initialised) {
        const TMddWindow window = OwnerWindow();
        try {
            GuardedCall("\"DEINITIALIZE\" (модуль " + LibraryFile + ")", [&] { return F.DEINITIALIZE(window); });
        } catch (const std::exception &e) {
            log(126, e.what());
        }
        Initialised = false;
    }
    Unload();
}

bool MODULE::StartStop(bool start, bool showBox) {
    // Applies when the driver refuses with a negative result. An exception is logged under 26
    // whatever showBox says.
    const uint16_t code = showBox ? 118 : 18;
    const TMddWindow window = OwnerWindow();
    try {
        // If the process is already in the wanted state, neither branch runs and the result is
        // true, so repeated calls are harmless.
        if (start && !IsStarted()) {
            const std::string label = "StartProcess (модуль " + LibraryFile + ")";
            if (GuardedCall(label, [&] { return F.STARTPROCESS(window); }) < 0) {
                log(code, label);
                return false;
            }
            // -1 records a started process and -2 a stopped one. The state changes only after the
            // driver has agreed.
            ProcessState = -1;
        } else if (!start && IsStarted()) {
            const std::string label = "StopProcess (модуль " + LibraryFile + ")";
            if (GuardedCall(label, [&] { return F.STOPPROCESS(window); }) < 0) {
                log(code, label);
                return false;
            }
            ProcessState = -2;
        }
    } catch (const std::exception &e) {
        // A start or stop that threw did not happen: the state stays.
        log(26, e.what());
        return false;
    }
    return true;
}

std::string MODULE::GetErrorText(int32_t code) {
    // Only the low 16 bits count: 0x00010005 is looked up as 5, -1 as 65535, and 0x00010000 gives
    // "OK".
    const int32_t c = static_cast<uint16_t>(code);
    if (c == 0)
        return "OK";
    const std::string suffix = " (МДД \"" + LibraryFile + "\")";
    if (!F.GETSTRINGERROR)
        return "Отсутствует функция расшифровки ошибки" + suffix;
    const TMddWindow window = OwnerWindow();
    try {
        // The driver's text is converted inside the guarded call, while it is still valid. If the
        // call throws, the exception's text takes the place of the explanation.
        return GuardedCall("GetStringError", [&] { return FromDriverText(F.GETSTRINGERROR(window, c)); }) + suffix;
    } catch (const std::exception &e) {
        return std::string(e.what()) + suffix;
    }
}

// Asks the driver for the current device names and returns how many differed. Entries with a
// negative id, refused by the driver or without a handle are skipped, as the driver doesn't know
// them. An empty answer keeps the old name.
int MODULE::RefreshDeviceNames() {
    if (!F.SETNAMEDEVICE)
        return 0;
    int replaced = 0;
    const TMddWindow window = OwnerWindow();
    for (DeviceTree &d : Devices) {
        if (d.id < 0 || d.refused || d.handle < 0)
            continue;
        const std::string name = FromDriverText(F.SETNAMEDEVICE(window, d.handle));
        if (!name.empty() && name != d.name) {
            d.name = name;
            ++replaced;
        }
    }
    return replaced;
}

// Offers each live tag's texts to the driver, which may replace them, and returns the number of
// tags it reported as changed.
int MODULE::RefreshTagNames() {
    if (!F.SETNAMETAG)
        return 0;
    int changed = 0;
    const TMddWindow window = OwnerWindow();
    for (TagTree &t : Tags) {
        if (t.id < 0 || t.refused || t.handle < 0)
            continue;
        GroupTree *group = nullptr;
        // A tag whose group isn't found is offered with an empty group name, and a group name sent
        // back for it is ignored.
        for (GroupTree &g : Groups)
            if (g.id == t.groupId && g.id >= 0) {
                group = &g;
                break;
            }
        // These strings must outlive the SETNAMETAG call and the copying below, because the record
        // holds bare pointers into them.
        const std::string groupName = ToDriverText(group ? group->name : std::string());
        const std::string name = ToDriverText(t.name), description = ToDriverText(t.description);
        TagName record{t.type, groupName.c_str(), name.c_str(), description.c_str()};
        // Zero means nothing was renamed, so the record is not read back.
        if (F.SETNAMETAG(window, t.deviceHandle, t.handle, &record) == 0)
            continue;
        t.type = record.Type;
        t.name = FromDriverText(record.Name);
        t.description = FromDriverText(record.Description);
        // The group is shared, so a new name applies to all its tags, and tags later in this loop
        // are offered the new name.
        if (group)
            group->name = FromDriverText(record.Group);
        ++changed;
    }
    return changed;
}

const TagTree *MODULE::FindTag(int32_t deviceHandle, int32_t tagHandle) const {
    // Compares both handles, since a tag handle is passed to the driver together with its device.
    // Refused entries are passed over so that a leftover handle in one can't match.
    for (const TagTree &t : Tags)
        if (t.id >= 0 && !t.refused && t.handle == tagHandle && t.deviceHandle == deviceHandle)
            return &t;
    return nullptr;
}

bool MODULE::TagAddress(int32_t deviceHandle, int32_t tagHandle, TMddTagAddr &address) const {
    const TagTree *t = FindTag(deviceHandle, tagHandle);
    if (!t)
        return false;
    // Reserved is deliberately not written, as the contract says of bytes 5 to 8. TagId and
    // GroupId are the configuration's ids, not the driver's handles.
    address.Computer = 0;
    address.ConfigId = ConfigId;
    address.GroupId = t->groupId;
    address.TagId = t->id;
    address.Type = t->type;
    return true;
}

std::string MODULE::DeviceName(const DeviceTree &device) {
    // Falls back on the stored name when the driver can't be asked: no such entry point, a refused
    // device or no handle.
    if (!F.GETNAMEDEVICE || device.refused || device.handle < 0)
        return device.name;
    return FromDriverText(F.GETNAMEDEVICE(OwnerWindow(), device.handle));
}

std::string MODULE::TagSource(const TagTree &tag) {
    // Same rule as DeviceName: the driver's answer for a live tag, otherwise the stored source.
    if (!F.GETNAMETAG || tag.refused || tag.handle < 0)
        return tag.source;
    return FromDriverText(F.GETNAMETAG(OwnerWindow(), tag.deviceHandle, tag.handle));
}

void MODULE::ClearConfiguration() {
    // Empties only the host's lists. The driver is not told, so devices and tags it holds remain
    // there.
    Devices.clear();
    Groups.clear();
    Tags.clear();
    TagPointers.clear();
}

std::string MODULE::BinaryFilePath() const {
    // With a prefix ending in "DevLibCfg" and configuration 7, the file is "DevLibCfg7" and its
    // companion "DevLibCfg7.xml".
    return host_->ConfigFilePrefix + std::to_string(ConfigId);
}

std::string MODULE::XmlFilePath() const {
    return BinaryFilePath() + ".xml";
}

std::string HResultText(uint32_t code) {
    static const struct {
        uint32_t code;
        const char *text;
    } table[] = {
        {MDD_E_NOTPROCESSED, ""},
        {MDD_S_OK, "Успешно"},
        {MDD_S_FALSE, "Успешно не для всех параметров"},
        {MDD_E_FAIL, "Провал"},
        {MDD_E_OUTOFMEMORY, "Нехватка памяти"},
        {MDD_E_INVALIDARG, "Неправильный аргумент"},
        {MDD_E_BADRIGHTS, "Ошибка вида доступа"},
        {MDD_E_INVALIDHANDLE, "Неверный указатель (хэндл)"},
        {MDD_E_UNKNOWNITEMID, "Неизвестный идентификатор"},
    };
    // A code outside the table gives an empty text, the same as an item that hasn't been processed
    // yet.
    for (const auto &t : table)
        if (t.code == code)
            return t.text;
    return {};
}

std::string TagValueText(int32_t result, TTagValue *v) {
    // After a failed read the record is neither interpreted nor changed; only the code is shown.
    if (result != 0)
        return "Ошибка " + std::to_string(result);
    std::string text;
    if (v->Type == MDD_TAG_DISCRETE) {
        char hex[8];
        std::snprintf(hex, sizeof(hex), "%02X", v->Value.AsByte);
        // A byte of 1 gives "Вкл [01]" and 0 gives "Откл [00]"; any other non-zero byte also
        // counts as on.
        text = std::string(v->Value.AsByte ? "Вкл" : "Откл") + " [" + hex + "]";
    } else {
        char buf[64];
        // Every type other than discrete is shown as a float. The largest float needs 39 digits
        // before the point, so 64 bytes are enough.
        std::snprintf(buf, sizeof(buf), "%.4f", static_cast<double>(v->Value.AsFloat));
        text = buf;
    }
    // Changes the caller's record: a successful read ends with Status2 at 0, whatever the driver
    // put there.
    v->Status2 = 0;
    return text;
}

std::string ReadTagValueText(MODULE &module, int32_t device, int32_t tag, TTagValue *value, int32_t *result) {
    int32_t r = -1;
    // Filled in before the call so that a driver that fails without writing leaves a recognisable
    // bad value, not the previous reading.
    value->Status = 0xFF;
    value->Status2 = 0xFF;
    value->Value.AsFloat = -1.0f;
    const TMddWindow window = module.OwnerWindow();
    try {
        r = GuardedCall("ReadTag", [&] { return module.F.READTAG(window, device, tag, value); });
    } catch (const std::exception &e) {
        if (module.Host().Log)
            module.Host().Log(26, e.what(), platform::MessageIcon::Error);
        // An exception counts as a failed read, so the text becomes "Ошибка -1" and the caller
        // gets the same code.
        r = -1;
    }
    const std::string text = TagValueText(r, value);
    if (result)
        *result = r;
    return text;
}
