/*
 * Holds the one process-wide profile of hooks and routes messages, debug events, the database lock
 * and the busy cursor through it. An unset hook falls back to the log or to doing nothing, so
 * callers need not test for one.
 */
#include "BuildProfile.h"

#include "Platform/Log.h"

namespace journaldb {

BuildProfile &buildProfile() {
    static BuildProfile profile;
    return profile;
}

int showMessage(const std::string &text, const std::string &caption, int flags) {
    const BuildProfile &p = buildProfile();
    if (p.messageBox)
        return p.messageBox(text, caption, flags);
    platform::log::write((flags & 0xF0) == MbError ? platform::log::Level::Error : platform::log::Level::Info,
                         p.captionPrefix + caption + ": " + text);
    // The low digit is the button set: 35 (0x23) answers IdYes, while 291 (0x123) has its second
    // button as default and answers IdNo.
    if ((flags & 0x0F) == 3) // Yes, No, Cancel
        return (flags & 0x300) == 0x100 ? IdNo : IdYes;
    return IdOk;
}

void debugEvent(const std::string &text) {
    const BuildProfile &p = buildProfile();
    if (p.debugEvent)
        p.debugEvent(text);
    else
        platform::log::warning(text);
}

void showError(const std::string &text, bool alsoAsEvent) {
    showMessage(text, "Ошибка!", MbError);
    if (alsoAsEvent)
        debugEvent(text);
}

// The pointer is kept, so the destructor unlocks the same mutex even if the profile changes
// meanwhile.
DatabaseLock::DatabaseLock() : mutex_(buildProfile().databaseLock) {
    if (mutex_)
        mutex_->lock();
}

DatabaseLock::~DatabaseLock() {
    if (mutex_)
        mutex_->unlock();
}

BusyCursor::BusyCursor() {
    if (buildProfile().busyCursor)
        buildProfile().busyCursor(true);
}

BusyCursor::~BusyCursor() {
    if (buildProfile().busyCursor)
        buildProfile().busyCursor(false);
}

} // namespace journaldb
