#pragma once
// Binding of the events library Events.
#include <cstdint>
#include <string>
#include <vector>

#include "DA_Types.h"
#include "ModuleShell.h"

#pragma pack(push, 1)
// Alarm identifier in the events journal: the layout of platform::Guid, kept free of Qt so that
// C modules can include this header.
struct TEventGuid {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(TEventGuid) == 16);
#pragma pack(pop)

// Entry points of the events library other than its initialisation, in the order of the function
// table that the server hands to its modules and drivers. Texts are windows-1251.
struct TEventsFunctions {
    int32_t (*CREATEEVENTSGROUP)(const char *name, const char *password, const char *description) = nullptr;
    int32_t (*OPENEVENTSGROUP)(const char *name, const char *unused) = nullptr;
    int32_t (*ADDEVENTTOGROUP)(int32_t group, const char *text) = nullptr;
    int32_t (*TESTEVENTSGROUP)(const char *name) = nullptr;
    int32_t (*CLEAREVENTSGROUP)(int32_t group) = nullptr;
    void *(*GETCRITICALSECTION)() = nullptr;
    int32_t (*ADDEVENTTOGROUP2)(int32_t group, const char *text, int64_t fileTime) = nullptr;
    int32_t (*GETLASTEVENT)(int32_t group, int64_t *fileTime) = nullptr;
    int32_t (*ADDEVENT)(int32_t group, const char *text, const char *user, double time) = nullptr;
    int32_t (*SETGROUPDESCRIPTION)(int32_t group, const char *description) = nullptr;
    // The new alarm's identifier is written to *result.
    void (*ADDALARM)(TEventGuid *result, int32_t group, const char *text, const char *user, const char *unused1,
                     float value, const char *unused2, uint8_t priority, double time) = nullptr;
    int32_t (*ACKALARM)(TEventGuid alarm, const char *user, double timeUtc) = nullptr;
    int32_t (*SELECTEVENTSGROUP)(char **name) = nullptr;
    int32_t (*ADDEVENT2)(int32_t group, const char *text, const char *user, double timeUtc, uint8_t eventType,
                         const TPasspState *state, TEventGuid *alarm, uint8_t priority, const char *client) = nullptr;
    int32_t (*GETLASTEVENTEX)(int32_t group, double *timeUtc, const TPasspHead *filter) = nullptr;
};

enum class TEventsVariant {
    Server,       // all 18 names required (acquisition server and its configurator)
    Journals,     // INITIALIZE2, ADDEVENTTOGROUP2, GETLASTEVENT optional; events through ADDEVENTTOGROUP
    ReportBuilder // INITIALIZE2 optional, seven names; texts of its own
};

class TEvents : public TModuleShell {
  public:
    typedef int32_t (*TInitialize)(intptr_t window, const char *project, const char *library, int32_t messageMode);
    typedef int32_t (*TInitialize2)(intptr_t window, const char *project, const char *library, int32_t messageMode,
                                    void *criticalSection);
    typedef int32_t (*TDeinitialize)(intptr_t window);

    explicit TEvents(const std::string &projectFile, TEventsVariant variant = TEventsVariant::Server);
    ~TEvents() override;

    // Registers one event in the group of that index, creating the group on first use.
    // -1 when not initialised or the index has no group; a negative group id as it is.
    int32_t AddEvent(int index, const std::string &text, const std::string &user = {});

    // The function table handed to modules and drivers.
    const TEventsFunctions *FunctionTable() const { return &F; }

    TEventsVariant Variant;
    uint8_t LibraryMessageMode = 0;             // message mode handed to the library's initialisation
    std::vector<std::string> GroupNames;        // by group index
    std::vector<std::string> GroupDescriptions; // same index
    void *CriticalSection = nullptr;
    // The password a new group gets; empty: the application name.
    std::string GroupPassword;

    TInitialize INITIALIZE = nullptr;
    TInitialize2 INITIALIZE2 = nullptr;
    TDeinitialize DEINITIALIZE = nullptr;
    TEventsFunctions F;

  protected:
    bool BindFunctions() override;
    void InitModule() override;
    void DeinitModule() override;
    std::string FailureText(Failure failure) const override;
    bool FreeOnBindFailure() const override { return Variant == TEventsVariant::ReportBuilder; }
};

// Event type of a journal record (the EVENT_TYPE column); the alarm codes share these values.
enum TEventType : uint8_t {
    etSimple = 0,
    etAlarmPMA = 1,    // upper warning zone
    etAlarmPMI = 2,    // lower warning zone
    etAlarmAMA = 3,    // upper alarm zone
    etAlarmAMI = 4,    // lower alarm zone
    etAlarmNormal = 5, // return to norm
    etAlarmFalse = 6,  // discrete off
    etAlarmTrue = 7,   // discrete on
    etAlarmSwitch = 8, // discrete switch
    etAlarmRange = 9,  // text message
};
// Priority of a journal record: the values of TAlrmPrior.
using TAlrmPriority = TAlrmPrior;

// The events library bound by name for programs that write events themselves: one binding per
// process. Texts are UTF-8 here and windows-1251 at the library; times are date-time values.
// Every routine keeps exceptions in: false, -1 or the zero GUID.
namespace EventsDLL {
// Loads "Events.dll" (the program folder first) and binds its names; SELECTEVENTSGROUP is
// optional. A missing required name: false, the library stays loaded until FreeEventsDLL.
bool LoadEventsDLL();
bool LoadEventsDLLFrom(const std::string &file);
bool IsBound();
// The loaded library's file.
std::string LibraryFileName();
bool InitEvents(const std::string &projectFile, void *criticalSection, int32_t messageMode);
bool DeinitEvents();
// DeinitEvents when bound, then unloads; true when no library is loaded afterwards.
bool FreeEventsDLL();
// The group's id (created with the description when it does not exist yet), or -1.
int32_t OpenEventsGroup(const std::string &name, const std::string &password, const std::string &description);
bool TestEventsGroup(const std::string &name);
bool AddEventToGroup(int32_t group, const std::string &text);
bool ClearEventsGroup(int32_t group);
// The chosen group's name in name; false when cancelled or the library has no selection dialog.
bool ChooseEventsGroup(std::string &name);
bool AddEvent(int32_t group, const std::string &text, const std::string &user, double time);
TEventGuid AddAlarm(int32_t group, const std::string &text, const std::string &user, const std::string &text1,
                    float value, const std::string &text2, int32_t priority, double time);
bool AckAlarm(const TEventGuid &alarm, const std::string &user, double time);
bool SetGroupDescription(int32_t group, const std::string &description);
bool AddEvent2(int32_t group, const std::string &text, const std::string &user, double time, TEventType type,
               const TPasspState *state, TEventGuid *guid, TAlrmPriority priority, const std::string &cipher);
} // namespace EventsDLL
