#pragma once
// MODULE: one loaded driver library with the configuration it was handed (devices, groups,
// tags), and what its host does around the calls: the init record, the call guard, process
// start and stop, error and value texts, and the owner-window stack of the configurator.
//
// A MODULE keeps no process-wide state: what it needs of its host (program folder, project,
// station, callbacks, where its reports go) comes from a TMddHost, so that several live in one
// process (the server's passport module holds one per configuration). Calls into one MODULE are
// made from one thread at a time.
#include "CfgLog.h"
#include "MddDriver.h"

#include "CommonUnits/DeviceConfigFiles.h"
#include "CommonUnits/StationServerFiles.h"
#include "Platform/ModuleLoader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

static_assert(sizeof(TMddInitRecord) == 168);

// The entry points in the order of the contract's table; null for an optional one not exported.
struct TMddEntryPoints {
    TMDD_INITIALIZE INITIALIZE = nullptr;
    TMDD_DEINITIALIZE DEINITIALIZE = nullptr;
    TMDD_CONFIGLIB CONFIGLIB = nullptr;
    TMDD_GETCONFIGLIB GETCONFIGLIB = nullptr;
    TMDD_GETNAMELIB GETNAMELIB = nullptr;
    TMDD_ABOUTLIB ABOUTLIB = nullptr;
    TMDD_NEWDEVICE NEWDEVICE = nullptr;
    TMDD_GETNAMEDEVICE GETNAMEDEVICE = nullptr;
    TMDD_CONFIGDEVICE CONFIGDEVICE = nullptr;
    TMDD_GETCONFIGDEVICE GETCONFIGDEVICE = nullptr;
    TMDD_DELETEDEVICE DELETEDEVICE = nullptr;
    TMDD_ADDDEVICE ADDDEVICE = nullptr;
    TMDD_AUTOCREATEDEVICES AUTOCREATEDEVICES = nullptr;
    TMDD_NEWTAG NEWTAG = nullptr;
    TMDD_GETNAMETAG GETNAMETAG = nullptr;
    TMDD_GETDESCRTAG GETDESCRTAG = nullptr;
    TMDD_CONFIGTAG CONFIGTAG = nullptr;
    TMDD_GETCONFIGTAG GETCONFIGTAG = nullptr;
    TMDD_DELETETAG DELETETAG = nullptr;
    TMDD_ADDTAGS ADDTAGS = nullptr;
    TMDD_AUTOCREATETAGS AUTOCREATETAGS = nullptr;
    TMDD_GETINFOTAG GETINFOTAG = nullptr;
    TMDD_READTAG READTAG = nullptr;
    TMDD_WRITETAG WRITETAG = nullptr;
    TMDD_READHISTORYTAG READHISTORYTAG = nullptr;
    TMDD_STARTPROCESS STARTPROCESS = nullptr;
    TMDD_STOPPROCESS STOPPROCESS = nullptr;
    TMDD_SUSPENDPROCESS SUSPENDPROCESS = nullptr;
    TMDD_WINDOWINFOPROCESS WINDOWINFOPROCESS = nullptr;
    TMDD_GETSTRINGERROR GETSTRINGERROR = nullptr;
    TMDD_SETCONFIGTAG SETCONFIGTAG = nullptr;
    TMDD_READHISTORYTAG2 READHISTORYTAG2 = nullptr;
    TMDD_MULTIWRITETAGS MULTIWRITETAGS = nullptr;
    TMDD_MULTIREADTAGS MULTIREADTAGS = nullptr;
    TMDD_MULTIREADHISTORYTAGS MULTIREADHISTORYTAGS = nullptr;
    TMDD_MULTIREADHISTORYTAGS2 MULTIREADHISTORYTAGS2 = nullptr;
    TMDD_SETNAMETAG SETNAMETAG = nullptr;
    TMDD_SETNAMEDEVICE SETNAMEDEVICE = nullptr;
};
static_assert(sizeof(TMddEntryPoints) == 38 * sizeof(void *));

// The contract's table: name and whether a driver must export it, in table order.
struct TMddEntryName {
    const char *name;
    bool required;
};
extern const TMddEntryName kMddEntryNames[38];

// What a MODULE needs of its host.
struct TMddHost {
    int32_t HostKind = MDD_HOST_CONFIGURATOR;
    std::string ProgramFolder;    // with a trailing '/'; drivers load from its Drivers/ only
    std::string ProjectFile;
    int32_t Station = 0;
    std::string ConfigFilePrefix; // server folder + "DevLibCfg"
    void *AppObject = nullptr;
    // The events library's table while the events binding is initialised, else null.
    std::function<const TMddEventsTable *()> Events;
    // The application's main window and the top of the owner-window stack (0 for none).
    std::function<TMddWindow()> AppWindow;
    std::function<TMddWindow()> OwnerWindow;
    TMddAddDevice AddDevice = nullptr;
    TMddAddTag AddTag = nullptr;
    TMddGetTagAddr GetTagAddr = nullptr;
    TMddAddToLog AddToLog = nullptr;
    TMddAddTagDescr AddTagDescr = nullptr;
    // Where the MODULE's own reports go (AddLogLine in the configurator).
    std::function<void(uint16_t code, const std::string &text, platform::MessageIcon icon)> Log;
    // Run before the binary configuration file is read (CheckConfigWritable in the configurator).
    std::function<void(const std::string &file)> CheckWritable;
};

// The configurator's host: its globals, the owner-window stack, AddLogLine, its callbacks.
TMddHost &ConfiguratorHost();

// Runs f inside the driver-call guard: an escaping exception comes out as EDriverError whose text
// names the call (an EDriverError with help context -1 passes unchanged).
std::string GuardText(const std::string &label, std::exception_ptr error);
template <class F> auto GuardedCall(const std::string &label, F &&f) -> decltype(f()) {
    try {
        return f();
    } catch (const EDriverError &e) {
        if (e.HelpContext == -1)
            throw;
        throw EDriverError(GuardText(label, std::current_exception()));
    } catch (...) {
        throw EDriverError(GuardText(label, std::current_exception()));
    }
}

class MODULE {
  public:
    // host null: the configurator's host.
    explicit MODULE(TMddHost *host = nullptr);
    ~MODULE();
    MODULE(const MODULE &) = delete;
    MODULE &operator=(const MODULE &) = delete;

    TMddHost &Host() { return *host_; }

    // Loads the library by its full path inside the program folder's Drivers/ and binds the
    // entry points; false (nothing loaded) when it cannot be loaded or lacks a required name.
    bool Load(const std::string &libraryPath);
    // Frees the library (no DEINITIALIZE).
    void Unload();
    bool IsLoaded() const { return Library.isLoaded(); }

    // Opens the configuration of that index of the configurator's ConfigList (or the given one):
    // driver, library block from the binary file, id, description; then Initialize.
    bool InitializeConfig(int index);
    bool InitializeConfig(const ServerConfig &config);
    // Initialize without configuration bytes.
    bool InitializeLibrary(const std::string &libraryFile);
    // Fills the init record, loads the library (relative to the program folder), INITIALIZE.
    bool Initialize(const std::string &libraryFile);
    // DEINITIALIZE when initialised, then Unload.
    void Deinitialize();

    bool IsStarted() const { return ProcessState >= -1; }
    // STARTPROCESS or STOPPROCESS when the state asks for it; false when the call failed.
    bool StartStop(bool start, bool showBox);
    std::string GetErrorText(int32_t code);
    int RefreshDeviceNames();
    int RefreshTagNames();

    // The configuration's devices, groups and tags: from DevLibCfg<id>.xml (raises on any failure,
    // after removing from the driver the devices it had handed it), and from the binary file
    // DevLibCfg<id> (-1 when it cannot be opened).
    void LoadDeviceConfig();
    int32_t LoadLegacyConfig();
    // Parts 1 to 5 of an open binary file into the arrays; false at a short read.
    bool ReadLegacyTree(QIODevice &file);
    void DeactivateDevice(size_t index);
    // The load the device view makes: the XML file, else the binary one; then the names the
    // driver gives. -1 when neither file could be read.
    int32_t LoadConfiguration();

    // The tag record of a handle pair that is live, or null.
    const TagTree *FindTag(int32_t deviceHandle, int32_t tagHandle) const;
    // The address record of a live tag, as the tag-address callback answers it; false when none.
    bool TagAddress(int32_t deviceHandle, int32_t tagHandle, TMddTagAddr &address) const;
    // The driver's name of a device or tag, else the record's (optional entry points).
    std::string DeviceName(const DeviceTree &device);
    std::string TagSource(const TagTree &tag);

    // Empties the three arrays.
    void ClearConfiguration();
    std::string BinaryFilePath() const;
    std::string XmlFilePath() const;

    TMddWindow OwnerWindow() const;

    int32_t ProcessState = -2;
    platform::Module Library;
    bool Initialised = false;
    TMddEntryPoints F;
    int32_t ConfigId = -1;
    std::string LibraryPath;
    std::string LibraryFile;
    std::string ConfigDescription;
    std::vector<DeviceTree> Devices;
    std::vector<GroupTree> Groups;
    std::vector<TagTree> Tags;
    std::vector<size_t> TagPointers; // indexes into Tags, filled by the binary reader
    TMddInitRecord Record{};

  private:
    void log(uint16_t code, const std::string &text, platform::MessageIcon icon = platform::MessageIcon::Error);
    std::string libraryConfig_; // length + bytes handed to INITIALIZE
    std::string projectFile_;   // the init record's texts
    TMddHost *host_;
};

// One READTAG through the module: the value's text, the result in *result.
std::string ReadTagValueText(MODULE &module, int32_t device, int32_t tag, TTagValue *value, int32_t *result = nullptr);
std::string TagValueText(int32_t result, TTagValue *value);
std::string HResultText(uint32_t code);

// The configurator's owner-window stack: the top is the window handed to drivers.
void PushOwnerWindow(QWidget *window);
void PopOwnerWindow();
QWidget *TopOwnerWindow();
TMddWindow WindowHandle(QWidget *window);

// The configurator's driver (the main window creates it, the device view keeps it loaded).
MODULE *CurrentModule();
void SetCurrentModule(MODULE *module);

// Texts at the driver boundary: UTF-8 <-> windows-1251 (a null text gives "").
std::string ToDriverText(const std::string &utf8);
std::string FromDriverText(const char *cp1251);
