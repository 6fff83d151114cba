/*
 * Finds Events.so in the program folder, loads it and fills an EventsClient's function pointers by
 * exported name. A test calls load once and, when it returns true, works through the pointers;
 * before that they are null and must not be called. A failure comes back as false with a text the
 * test prints.
 */
#include "EventsClient.h"

bool EventsClient::load(std::string &error) {
    // When the library itself cannot be loaded, the loader's text becomes the error and no name is
    // looked up.
    if (!module.load(platform::programFolder() + "Events.so")) {
        error = module.error();
        return false;
    }
    using platform::slotOf;
    // The name in a row must belong to the same export as its slot: the slot's type is fixed in
    // the struct, not by the string.
    auto missing = platform::bindAll(module, {
                                                 {"INITIALIZE", true, slotOf(Initialize)},
                                                 {"INITIALIZE2", true, slotOf(Initialize2)},
                                                 {"DEINITIALIZE", true, slotOf(Deinitialize)},
                                                 {"CREATEEVENTSGROUP", true, slotOf(CreateGroup)},
                                                 {"OPENEVENTSGROUP", true, slotOf(OpenGroup)},
                                                 {"ADDEVENTTOGROUP", true, slotOf(AddEventToGroup)},
                                                 {"TESTEVENTSGROUP", true, slotOf(TestGroup)},
                                                 {"CLEAREVENTSGROUP", true, slotOf(ClearGroup)},
                                                 {"GETCRITICALSECTION", true, slotOf(GetCriticalSection)},
                                                 {"ADDEVENTTOGROUP2", true, slotOf(AddEventToGroup2)},
                                                 {"GETLASTEVENT", true, slotOf(GetLastEvent)},
                                                 {"ADDEVENT", true, slotOf(AddEvent)},
                                                 {"SETGROUPDESCRIPTION", true, slotOf(SetDescription)},
                                                 {"ADDALARM", true, slotOf(AddAlarm)},
                                                 {"ACKALARM", true, slotOf(AckAlarm)},
                                                 {"SELECTEVENTSGROUP", true, slotOf(SelectGroup)},
                                                 {"ADDEVENT2", true, slotOf(AddEvent2)},
                                                 {"GETLASTEVENTEX", true, slotOf(GetLastEventEx)},
                                                 {"GETGROUPDESCRIPTION", true, slotOf(GetGroupDescription)},
                                             });
    // Names are joined with a blank after each, for example "ADDEVENT ACKALARM ".
    for (const std::string &m : missing)
        error += m + " ";
    // One missing name is enough to fail the load.
    return missing.empty();
}
