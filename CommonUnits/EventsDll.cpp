/*
 * Binds the events library in two independent ways and converts texts to its encoding. TEvents is
 * a module shell whose variant decides which exports are bound, which of them are required and how
 * an event is written. The EventsDLL namespace serves programs without that shell through one
 * process-wide binding, whose function pointers are usable only between a successful load and
 * FreeEventsDLL. Calls into the library run inside platform::guardedCall, which is given a
 * fallback result. In both ways the library is bound first, then initialised, and deinitialised
 * before it is unloaded.
 */
#include "EventsDll.h"

#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"

TEvents::TEvents(const std::string &projectFile, TEventsVariant variant)
    : TModuleShell("Events.dll", projectFile), Variant(variant) {}

// The call is made here because once this destructor ends the TEvents part is gone, and the base
// class can no longer reach this override.
TEvents::~TEvents() {
    TEvents::DeinitModule();
}

// The flag in each row says whether a missing export fails the binding. A name left out of the
// table for a variant keeps its null pointer in F, so code using F must respect the variant:
// Journals does not bind ADDEVENT, and ReportBuilder does not bind ADDEVENTTOGROUP.
bool TEvents::BindFunctions() {
    const bool server = Variant == TEventsVariant::Server;
    const bool journals = Variant == TEventsVariant::Journals;
    std::vector<TModuleExport> table = {
        Export("INITIALIZE", true, INITIALIZE),
        Export("INITIALIZE2", server, INITIALIZE2),
        Export("DEINITIALIZE", true, DEINITIALIZE),
        Export("CREATEEVENTSGROUP", true, F.CREATEEVENTSGROUP),
        Export("OPENEVENTSGROUP", true, F.OPENEVENTSGROUP),
        Export("TESTEVENTSGROUP", true, F.TESTEVENTSGROUP),
    };
    // For Journals the two server-only names here are looked up but may be absent, so their
    // pointers need a null test before use.
    if (server || journals) {
        table.push_back(Export("ADDEVENTTOGROUP", true, F.ADDEVENTTOGROUP));
        table.push_back(Export("ADDEVENTTOGROUP2", server, F.ADDEVENTTOGROUP2));
        table.push_back(Export("GETLASTEVENT", server, F.GETLASTEVENT));
    }
    if (server || Variant == TEventsVariant::ReportBuilder)
        table.push_back(Export("ADDEVENT", true, F.ADDEVENT));
    if (server) {
        table.push_back(Export("CLEAREVENTSGROUP", true, F.CLEAREVENTSGROUP));
        table.push_back(Export("GETCRITICALSECTION", true, F.GETCRITICALSECTION));
        table.push_back(Export("SETGROUPDESCRIPTION", true, F.SETGROUPDESCRIPTION));
        table.push_back(Export("ADDALARM", true, F.ADDALARM));
        table.push_back(Export("ACKALARM", true, F.ACKALARM));
        table.push_back(Export("SELECTEVENTSGROUP", true, F.SELECTEVENTSGROUP));
        table.push_back(Export("ADDEVENT2", true, F.ADDEVENT2));
        table.push_back(Export("GETLASTEVENTEX", true, F.GETLASTEVENTEX));
    }
    return BindTable(table);
}

void TEvents::InitModule() {
    Initialised = false;
    // Named strings, because the library receives raw pointers into them during the call below.
    const std::string project = ToLib(ProjectFile), library = ToLib(LibraryPath);
    const intptr_t window = WindowHandle();
    // The report builder asks the library for no messages of its own.
    const int32_t mode = Variant == TEventsVariant::ReportBuilder ? 0 : LibraryMessageMode;
    int32_t r;
    // The extended entry point is used only when there is a critical section to share and the
    // library exports it; otherwise the plain one does the job without sharing.
    if (CriticalSection && INITIALIZE2)
        r = platform::guardedCall("INITIALIZE2", "Events", int32_t(-666), [&] {
            return INITIALIZE2(window, project.c_str(), library.c_str(), mode, CriticalSection);
        });
    else
        r = platform::guardedCall("INITIALIZE", "Events", int32_t(-666),
                                  [&] { return INITIALIZE(window, project.c_str(), library.c_str(), mode); });
    // Only 0 means success, so the fallback -666 also leaves the module uninitialised.
    Initialised = r == 0;
}

// Can be called repeatedly: the first call clears Initialised, so a later one, such as the
// destructor's, does not reach the library again. The library's answer is ignored and the flags
// drop in any case.
void TEvents::DeinitModule() {
    if (Initialised && DEINITIALIZE) {
        const intptr_t window = WindowHandle();
        platform::guardedCall("DEINITIALIZE", "Events", int32_t(-666), [&] { return DEINITIALIZE(window); });
    }
    Initialised = false;
    Connected = false;
}

// The report builder shows two lines, the failed operation and then its cause; the other variants
// use the shell's texts.
std::string TEvents::FailureText(Failure failure) const {
    if (Variant != TEventsVariant::ReportBuilder)
        return TModuleShell::FailureText(failure);
    const std::string quoted = "\"" + LibraryDisplayName() + "\"";
    std::string inner;
    switch (failure) {
    case Failure::Load:
        inner = "Ошибка при загрузке библиотеки " + quoted + ".";
        break;
    case Failure::Bind:
        inner = "Отсутствие необходимых функций в библиотеке " + quoted + "!";
        break;
    case Failure::Init:
        inner = "Ошибка при инициализации библиотеки " + quoted;
        break;
    }
    return "Ошибка при выполнении опреации \"инициализация модуля " + quoted + "\":\n" + inner;
}

// Looks the group up anew for each event, so no group id is kept between calls. With two names in
// GroupNames, indexes 0 and 1 are valid and 2 returns -1 before the library is touched.
int32_t TEvents::AddEvent(int index, const std::string &text, const std::string &user) {
    if (!Initialised || index < 0 || static_cast<size_t>(index) >= GroupNames.size())
        return -1;
    const std::string name = ToLib(GroupNames[index]);
    const std::string appName = ToLib(AppName);
    const std::string password = ToLib(GroupPassword.empty() ? AppName : GroupPassword);
    // GroupDescriptions may be shorter than GroupNames; a group without an entry is created with
    // an empty description.
    const std::string description =
        ToLib(static_cast<size_t>(index) < GroupDescriptions.size() ? GroupDescriptions[index] : std::string());
    const std::string body = ToLib(text), userName = ToLib(user);
    return platform::guardedCall("AddEvent", "Events", int32_t(-666), [&]() -> int32_t {
        int32_t id;
        // 0 from TESTEVENTSGROUP means the group exists. The password and description matter only
        // when it has to be created.
        if (F.TESTEVENTSGROUP(name.c_str()) == 0)
            id = F.OPENEVENTSGROUP(name.c_str(), appName.c_str());
        else
            id = F.CREATEEVENTSGROUP(name.c_str(), password.c_str(), description.c_str());
        if (id < 0)
            return id;
        // This entry point has no user argument, so the user name is dropped for Journals.
        if (Variant == TEventsVariant::Journals)
            return F.ADDEVENTTOGROUP(id, body.c_str());
        return F.ADDEVENT(id, body.c_str(), userName.c_str(), 0.0);
    });
}

namespace EventsDLL {

namespace {

// The pointers lead into the loaded module and are worthless after it is unloaded, which is why
// they live and are reset together with it. bound becomes true only after every required name has
// been found.
struct Binding {
    platform::Module module;
    bool bound = false;
    std::string fileName;
    TEvents::TInitialize INITIALIZE = nullptr;
    TEvents::TInitialize2 INITIALIZE2 = nullptr;
    TEvents::TDeinitialize DEINITIALIZE = nullptr;
    TEventsFunctions F;
};

// Created on first use, so callers do not depend on the initialisation order of other static
// objects.
Binding &binding() {
    static Binding b;
    return b;
}

// When used as cp(x).c_str() in an argument list, the temporary string lives until the full call
// has returned, long enough for the library to read it.
std::string cp(const std::string &utf8) {
    return platform::toCp1251(utf8);
}

// The gate for every routine that calls through the pointers. When nothing is bound it returns
// onError without running f, so f may use any required export without a null test. It checks the
// binding only, not whether InitEvents has succeeded.
template <class R, class F> R guarded(const char *name, R onError, F &&f) {
    Binding &b = binding();
    if (!b.bound)
        return onError;
    return platform::guardedCall(name, "Events", onError, f);
}

} // namespace

bool LoadEventsDLL() {
    return LoadEventsDLLFrom("Events.dll");
}

bool LoadEventsDLLFrom(const std::string &file) {
    return platform::guardedCall("LoadEventsDLL", "Events", false, [&] {
        Binding &b = binding();
        // Once bound, a further load succeeds at once, even if it names another file.
        if (b.bound)
            return true;
        // A module left loaded by an earlier failed binding is reused and the file argument is not
        // looked at; FreeEventsDLL must come first to try another library.
        if (!b.module.isLoaded() && !b.module.load(file))
            return false;
        TEventsFunctions &F = b.F;
        const std::vector<std::string> missing =
            platform::bindAll(b.module, {
                                            {"INITIALIZE", true, platform::slotOf(b.INITIALIZE)},
                                            {"INITIALIZE2", true, platform::slotOf(b.INITIALIZE2)},
                                            {"DEINITIALIZE", true, platform::slotOf(b.DEINITIALIZE)},
                                            {"GETCRITICALSECTION", true, platform::slotOf(F.GETCRITICALSECTION)},
                                            {"CREATEEVENTSGROUP", true, platform::slotOf(F.CREATEEVENTSGROUP)},
                                            {"OPENEVENTSGROUP", true, platform::slotOf(F.OPENEVENTSGROUP)},
                                            {"TESTEVENTSGROUP", true, platform::slotOf(F.TESTEVENTSGROUP)},
                                            {"CLEAREVENTSGROUP", true, platform::slotOf(F.CLEAREVENTSGROUP)},
                                            {"ADDEVENTTOGROUP", true, platform::slotOf(F.ADDEVENTTOGROUP)},
                                            {"SELECTEVENTSGROUP", false, platform::slotOf(F.SELECTEVENTSGROUP)},
                                            {"ADDEVENT", true, platform::slotOf(F.ADDEVENT)},
                                            {"ADDALARM", true, platform::slotOf(F.ADDALARM)},
                                            {"ACKALARM", true, platform::slotOf(F.ACKALARM)},
                                            {"SETGROUPDESCRIPTION", true, platform::slotOf(F.SETGROUPDESCRIPTION)},
                                            {"ADDEVENT2", true, platform::slotOf(F.ADDEVENT2)},
                                        });
        // Some pointers may be filled by now, but bound stays false and guarded() keeps them out
        // of reach.
        if (!missing.empty())
            return false;
        b.fileName = b.module.path().substr(0, 256);
        b.bound = true;
        return true;
    });
}

bool IsBound() {
    return binding().bound;
}

std::string LibraryFileName() {
    return binding().fileName;
}

bool InitEvents(const std::string &projectFile, void *criticalSection, int32_t messageMode) {
    return guarded("InitEvents", false, [&] {
        Binding &b = binding();
        // INITIALIZE2 needs no fallback to INITIALIZE here, unlike in TEvents, because this
        // binding requires it. The window argument is 0.
        return b.INITIALIZE2(0, projectFile.c_str(), b.fileName.c_str(), messageMode, criticalSection) == 0;
    });
}

bool DeinitEvents() {
    return guarded("DeinitEvents", false, [&] { return binding().DEINITIALIZE(0) == 0; });
}

bool FreeEventsDLL() {
    // Uses guardedCall directly rather than guarded(), since a library that loaded but failed to
    // bind must be released too.
    return platform::guardedCall("FreeEventsDLL", "Events", false, [&] {
        Binding &b = binding();
        // Must precede the unload, as DEINITIALIZE is code inside the library. A failed
        // deinitialisation does not stop the unload.
        if (b.bound)
            DeinitEvents();
        b.module.unload();
        // If the module is still loaded, the binding is left as it was, so IsBound keeps its
        // answer.
        if (b.module.isLoaded())
            return false;
        // Clears the pointers, the file name and the bound flag, so that the next load starts
        // afresh.
        b = Binding();
        return true;
    });
}

int32_t OpenEventsGroup(const std::string &name, const std::string &password, const std::string &description) {
    return guarded("OpenEventsGroup", int32_t(-1), [&]() -> int32_t {
        const TEventsFunctions &F = binding().F;
        const std::string n = cp(name), p = cp(password), d = cp(description);
        // Nonzero means there is no such group yet. The description is used only on creation; an
        // existing group keeps its own.
        if (F.TESTEVENTSGROUP(n.c_str()) != 0)
            return F.CREATEEVENTSGROUP(n.c_str(), p.c_str(), d.c_str());
        return F.OPENEVENTSGROUP(n.c_str(), p.c_str());
    });
}

bool TestEventsGroup(const std::string &name) {
    // The library answers 0 for yes or success; the wrappers returning bool turn that into true.
    return guarded("TestEventsGroup", false, [&] { return binding().F.TESTEVENTSGROUP(cp(name).c_str()) == 0; });
}

bool AddEventToGroup(int32_t group, const std::string &text) {
    return guarded("AddEventToGroup", false, [&] { return binding().F.ADDEVENTTOGROUP(group, cp(text).c_str()) == 0; });
}

bool ClearEventsGroup(int32_t group) {
    return guarded("ClearEventsGroup", false, [&] { return binding().F.CLEAREVENTSGROUP(group) == 0; });
}

// The name works both ways: it goes in as the current choice and is overwritten only on success,
// so a cancelled dialog leaves it untouched.
bool ChooseEventsGroup(std::string &name) {
    return guarded("ChooseEventsGroup", false, [&] {
        const TEventsFunctions &F = binding().F;
        // The one export this binding treats as optional, hence the one that needs its own null
        // test.
        if (!F.SELECTEVENTSGROUP)
            return false;
        std::string current = cp(name);
        std::vector<char> buffer(current.begin(), current.end());
        // The vector supplies a writable, zero-terminated copy: a three-character name takes four
        // bytes.
        buffer.push_back(0);
        char *text = buffer.data();
        if (F.SELECTEVENTSGROUP(&text) != 0)
            return false;
        // The library receives the address of the pointer and may point it elsewhere, so the
        // result is read through text, not from buffer. A null pointer gives an empty name.
        name = text ? platform::fromCp1251(text) : std::string();
        return true;
    });
}

bool AddEvent(int32_t group, const std::string &text, const std::string &user, double time) {
    return guarded("AddEvent", false,
                   [&] { return binding().F.ADDEVENT(group, cp(text).c_str(), cp(user).c_str(), time) == 0; });
}

TEventGuid AddAlarm(int32_t group, const std::string &text, const std::string &user, const std::string &text1,
                    float value, const std::string &text2, int32_t priority, double time) {
    return guarded("AddAlarm", TEventGuid{}, [&] {
        // ADDALARM returns nothing, so the identifier is the only sign of success; starting from
        // zero, it stays the zero GUID if the library writes none.
        TEventGuid g{};
        binding().F.ADDALARM(&g, group, cp(text).c_str(), cp(user).c_str(), cp(text1).c_str(), value, cp(text2).c_str(),
                             static_cast<uint8_t>(priority), time);
        return g;
    });
}

bool AckAlarm(const TEventGuid &alarm, const std::string &user, double time) {
    // The time is passed on without conversion, and the library's parameter is named timeUtc, so
    // the caller supplies UTC; the same holds for AddEvent2.
    return guarded("AckAlarm", false, [&] { return binding().F.ACKALARM(alarm, cp(user).c_str(), time) == 0; });
}

bool SetGroupDescription(int32_t group, const std::string &description) {
    return guarded("SetGroupDescription", false,
                   [&] { return binding().F.SETGROUPDESCRIPTION(group, cp(description).c_str()) == 0; });
}

bool AddEvent2(int32_t group, const std::string &text, const std::string &user, double time, TEventType type,
               const TPasspState *state, TEventGuid *guid, TAlrmPriority priority, const std::string &cipher) {
    return guarded("AddEvent2", false, [&] {
        const std::string c = cp(cipher);
        // An empty cipher is passed as a null pointer rather than an empty text. state and guid go
        // through as given.
        return binding().F.ADDEVENT2(group, cp(text).c_str(), cp(user).c_str(), time, type, state, guid, priority,
                                     cipher.empty() ? nullptr : c.c_str()) == 0;
    });
}

} // namespace EventsDLL
