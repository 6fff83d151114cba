#pragma once
// What the journals program shares between its windows: the title, the granted value agreed with
// the rights library, the user events, the splash's progress line, the single-copy name and the
// length-prefixed serial number text of the controller poll.
#include <QString>
#include <cstdint>
#include <string>

class TEvents;
class TZuzudaz;
class TfrmVeranSplash;

namespace ziveredaze {

inline constexpr const char *kAppTitle = "Справочники и журналы";
inline constexpr const char *kAppName = "Ziveredaze";
// The value the rights library answers for a granted action, used by every check of the program.
inline constexpr int32_t kGrantedValue = 0x2C61D3;

// The event groups of the program, by index.
enum EventGroup : int { DISPATCHER_START_STOP = 0, DISPATCHER_ADJUST = 1, DISPATCHER_DEBUG = 2 };
extern const char *const kEventGroupNames[3];
extern const char *const kEventGroupDescriptions[3];

// The bindings of the run (owned by the main window; null before and after it).
void setBindings(TZuzudaz *rights, TEvents *events);
TZuzudaz *rights();
TEvents *events();

// The current user's name as the rights library gives it (empty without one).
std::string currentUserName();
// Registers the text followed by " [" + the current user + "]" in the group of that index;
// false when the events library did not take it.
bool AddUserEvent(int group, const std::string &text);

// The password the program's event groups are created with: installation.ini [Ziveredaze]
// GroupPassword, "Ziveredaze" by default.
std::string eventsGroupPassword();

// The splash of the start-up; its progress line while it exists.
void setSplash(TfrmVeranSplash *splash);
TfrmVeranSplash *splash();
void SplashProgress(const QString &text);

// The name of the project's single running copy: "Disp" + the last 250 characters of the
// canonical path of the project file.
QString singleCopyName(const std::string &projectFile);

// One length byte, then at most the first 8 characters of the text (windows-1251 bytes).
std::string ShortText8(const std::string &text);

// The size text of the database information: whole KiB below 1 MiB, else whole MiB.
std::string dbSizeText(int64_t bytes);

} // namespace ziveredaze
