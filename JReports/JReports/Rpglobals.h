#pragma once
// The report builder's process-wide state: its two faces, the project, the settings of
// JReports.ini, the four library bindings and the lock they share, the build flags, and the two
// routines through which every part of the program reports to the user and to the events journal.
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QWidget;
class TZuzudaz;
class TEvents;
class TPRACCESS;
class TParamPicker;
class TfrmVeranSplash;

namespace jreports {

class TReport;
class TfrmRpMain;
class TfrmReportsTree;

// The lock handed to the rights, events and archive libraries around their database calls.
using TDBClientLock = std::recursive_mutex;

// The answer the rights library gives for a granted action; the same for every check.
inline constexpr int32_t kOkValue = 2718281;

// A user value format of the cell-properties dialog (GridReport.ini).
struct TAddFormat {
    int Category = 0;
    QString Format;
    bool operator==(const TAddFormat &) const = default;
};

// The two faces: started with "/Automation" as the first argument (exactly so) the program serves
// one client and shows nothing.
extern bool AutomationMode;

// The project.
extern std::string ProjectFile;
extern std::string ProjectName;
extern std::string UserName;
extern QString ModeText; // empty in work mode, " (Режим настройки)" in setup mode

// JReports.ini [JRpsParams] and the settings of ours.
extern QString EmptyDataSymb;       // ''
extern QString ExpTxtDevider;       // one TAB
extern bool AffirmDelAlg;           // true
extern bool OneCopy;                // true
extern QString EventsGroupPassword; // [Events] GroupPassword, "JReports"
extern int MaxTableRows;            // [Algorithms] MaxTableRows, 1000000

// The build (set and polled by the build, its windows and the algorithms).
extern std::atomic<bool> BuildCancelled;
extern bool BuildSucceeded;

// The report loaded in the main window, or none.
extern TReport *CurrentReport;
extern TfrmRpMain *RpMain;
extern TfrmReportsTree *ReportsTree;

// The bindings (owned by the main window; none until InitReportBuilder made them).
extern TZuzudaz *Zuzudaz;
extern TEvents *Events;
extern TPRACCESS *TprAccess;
extern TParamPicker *ParamPicker;
extern TDBClientLock *DBClientLock;
extern std::vector<TAddFormat> AddedFormats;
extern TfrmVeranSplash *Splash;

// Events groups by level.
enum : int { evStartStop = 0, evForm = 1, evAdjust = 2, evDebug = 3 };

// A box captioned "JReports - " + caption (platform message-box flags); in automation mode nothing
// is shown (a log line only) and the answer is IDYES.
int ReportMessageBox(const QString &text, const QString &caption, unsigned flags);
// Registers the text in the group of the level with the current user's name, when the events
// library is initialised.
void RegisterReportEvent(int level, const QString &text);
// "Ошибка при ..." + "\n" + reason, as an event of level 3 and in an error box "Ошибка!".
void ReportError(const QString &text);

// The splash of the interactive face.
bool ShowStartSplash(const QStringList &arguments);
void SetSplashProgress(const QString &text);
void CloseStartSplash();

// JReports.ini of the project ("JReports/JReports.ini" beside the project file).
QString SettingsFile();
// A text of JReports.ini without the single quotes it is written in.
QString UnquotedIniText(const std::string &value);
// OneCopy (the interactive start reads it before the single-copy check).
void ReadOneCopy();
// EmptyDataSymb, ExpTxtDevider, AffirmDelAlg and MaxTableRows, each with its current value as
// default; the events group's password (read before the events binding is made).
void ReadSettings();
void ReadEventsPassword();

// The start-up on a project, run by the interactive start and by the server's Init: the
// bindings, the right "RunApplication", the settings. A second call frees the earlier bindings
// first.
bool InitReportBuilder(const std::string &projectFile);
// SPDEINITIALIZE, then the archive, events and rights bindings in this order, then the lock.
void FreeBindings();
// Called by the rights library when the user changes.
void OnRightsUserChanged(const char *newUser);
// True when the rights library grants the action (the answer equals kOkValue).
bool CheckReportAction(const std::string &action, bool interactive);
// The current user of the rights library (empty when it is not initialised).
std::string CurrentUserName();

// Files the user picks; tests replace it. Empty for a cancelled dialog.
struct TFileDialogRequest {
    bool save = true;
    QString title;
    QString filter;        // "Text (*.ext)|*.ext" pairs
    QString defaultSuffix; // without the point
    QString fileName;
};
extern std::function<QString(QWidget *, const TFileDialogRequest &)> RunFileDialog;
// Opens a file just written with the desktop's program; tests replace it.
extern std::function<bool(const QString &)> OpenDocument;
// The millisecond tick count of the build's timings; tests replace it.
extern std::function<uint32_t()> TickCount;

// Back to the state of a process that has just started (tests).
void ResetProcessState();

} // namespace jreports
