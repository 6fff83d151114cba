/*
 * Keeps the loaded library together with one typed pointer per export, so that a test calls the
 * exports without linking to them. load fills the pointers from the module, which must stay loaded
 * while they are used.
 */
#pragma once
// Events.so bound by name, as the programs of the system bind it.
#include "EventsExports.h"
#include "Platform/ModuleLoader.h"

struct EventsClient {
    platform::Module module;
    // decltype does not evaluate its operand, so naming the export takes its signature without
    // needing the symbol at link time.
    decltype(&INITIALIZE2) Initialize2 = nullptr;
    decltype(&DEINITIALIZE) Deinitialize = nullptr;
    decltype(&CREATEEVENTSGROUP) CreateGroup = nullptr;
    decltype(&OPENEVENTSGROUP) OpenGroup = nullptr;
    decltype(&TESTEVENTSGROUP) TestGroup = nullptr;
    decltype(&CLEAREVENTSGROUP) ClearGroup = nullptr;
    decltype(&SETGROUPDESCRIPTION) SetDescription = nullptr;
    decltype(&GETLASTEVENT) GetLastEvent = nullptr;
    decltype(&GETLASTEVENTEX) GetLastEventEx = nullptr;
    decltype(&ADDEVENTTOGROUP) AddEventToGroup = nullptr;
    decltype(&ADDEVENTTOGROUP2) AddEventToGroup2 = nullptr;
    decltype(&ADDEVENT) AddEvent = nullptr;
    decltype(&ADDEVENT2) AddEvent2 = nullptr;
    decltype(&ADDALARM) AddAlarm = nullptr;
    decltype(&ACKALARM) AckAlarm = nullptr;
    decltype(&SELECTEVENTSGROUP) SelectGroup = nullptr;
    decltype(&GETGROUPDESCRIPTION) GetGroupDescription = nullptr;
    decltype(&GETCRITICALSECTION) GetCriticalSection = nullptr;
    decltype(&INITIALIZE) Initialize = nullptr;

    // Loads <program folder>/Events.so; false with the missing names in error.
    bool load(std::string &error);
    // Initialize2 is given this path as its module argument.
    std::string path() const { return module.path(); }
};
