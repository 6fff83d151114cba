#pragma once
// What differs between the deliverables that carry the journal data module (the journals
// program, the HMI's journal package, the analysis program's package, the meter poller): each
// fills the profile once at its start, before the data module is used.
#include <functional>
#include <mutex>
#include <string>

namespace journaldb {

struct BuildProfile {
    // The process's database lock, taken around every database step of the data module (the
    // HMI's one lock of the database client); none when null.
    std::recursive_mutex *databaseLock = nullptr;
    // Put before the caption of every message box of the journals.
    std::string captionPrefix;
    // The current user's name as the rights library gives it (not upper-cased); empty when none.
    std::function<std::string()> currentUser;
    // A text of the group DISPATCHER_DEBUG; the log when none is set.
    std::function<void(const std::string &text)> debugEvent;
    // The program's message box: text, caption (without the prefix), the flags of DspMessageBox;
    // answers the button code. Without one the text goes to the log and the default button is
    // answered.
    std::function<int(const std::string &text, const std::string &caption, int flags)> messageBox;
    // Shows or takes back the busy cursor around long database steps; nothing when none.
    std::function<void(bool busy)> busyCursor;
};

BuildProfile &buildProfile();

// Message box flags and answers of the journals.
enum MessageFlags : int {
    MbError = 16,
    MbQuestionYesNoCancel = 35,
    MbWarning = 48,
    MbInformation = 64,
    MbQuestionYesNoCancelNoDefault = 291,
};
enum MessageAnswers : int { IdOk = 1, IdCancel = 2, IdYes = 6, IdNo = 7 };

// Through the profile's message box (the caption gets its prefix there).
int showMessage(const std::string &text, const std::string &caption, int flags);
// "Ошибка!" with the error icon, and the same text as a DISPATCHER_DEBUG event when asked.
void showError(const std::string &text, bool alsoAsEvent = false);
void debugEvent(const std::string &text);

// The profile's database lock for the life of the object (nothing without one).
class DatabaseLock {
  public:
    DatabaseLock();
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

  private:
    std::recursive_mutex *mutex_;
};

// The busy cursor for the life of the object.
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace journaldb
