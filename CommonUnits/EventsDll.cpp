#include "EventsDll.h"

#include "Platform/Log.h"

TEvents::TEvents(const std::string &projectFile, TEventsVariant variant)
    : TModuleShell("Events.dll", projectFile), Variant(variant) {}

TEvents::~TEvents() {
    TEvents::DeinitModule();
}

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
    const std::string project = ToLib(ProjectFile), library = ToLib(LibraryPath);
    const intptr_t window = WindowHandle();
    // The report builder asks the library for no messages of its own.
    const int32_t mode = Variant == TEventsVariant::ReportBuilder ? 0 : LibraryMessageMode;
    int32_t r;
    if (CriticalSection && INITIALIZE2)
        r = platform::guardedCall("INITIALIZE2", "Events", int32_t(-666), [&] {
            return INITIALIZE2(window, project.c_str(), library.c_str(), mode, CriticalSection);
        });
    else
        r = platform::guardedCall("INITIALIZE", "Events", int32_t(-666),
                                  [&] { return INITIALIZE(window, project.c_str(), library.c_str(), mode); });
    Initialised = r == 0;
}

void TEvents::DeinitModule() {
    if (Initialised && DEINITIALIZE) {
        const intptr_t window = WindowHandle();
        platform::guardedCall("DEINITIALIZE", "Events", int32_t(-666), [&] { return DEINITIALIZE(window); });
    }
    Initialised = false;
    Connected = false;
}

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

int32_t TEvents::AddEvent(int index, const std::string &text, const std::string &user) {
    if (!Initialised || index < 0 || static_cast<size_t>(index) >= GroupNames.size())
        return -1;
    const std::string name = ToLib(GroupNames[index]);
    const std::string password = ToLib(AppName);
    const std::string description =
        ToLib(static_cast<size_t>(index) < GroupDescriptions.size() ? GroupDescriptions[index] : std::string());
    const std::string body = ToLib(text), userName = ToLib(user);
    return platform::guardedCall("AddEvent", "Events", int32_t(-666), [&]() -> int32_t {
        int32_t id;
        if (F.TESTEVENTSGROUP(name.c_str()) == 0)
            id = F.OPENEVENTSGROUP(name.c_str(), password.c_str());
        else
            id = F.CREATEEVENTSGROUP(name.c_str(), password.c_str(), description.c_str());
        if (id < 0)
            return id;
        if (Variant == TEventsVariant::Journals)
            return F.ADDEVENTTOGROUP(id, body.c_str());
        return F.ADDEVENT(id, body.c_str(), userName.c_str(), 0.0);
    });
}
