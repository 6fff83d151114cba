#pragma once
// Program-wide state of the HMI (one instance each, owned by the process).
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

namespace jv {

struct TProgramState {
    QString ProjectFile; // empty while no project is open
    QString ProjectName;
    QString SplashProjectName;
    QString DisplayedUserName;
    bool FirstCopy = false;       // this process made the single-copy lock
    bool StartupComplete = false; // the main window was shown after a successful open
    bool AdjustMode = false;      // set-up mode
    bool PlaybackMode = false;    // history view
    std::atomic<bool> WriteInProgress{false};
    bool ProjectOpen = false;
    bool Busy = false;         // a project opens or closes: every command is swallowed
    double PlaybackMoment = 0; // local date-time of history view
    // Mirrors kept by the main thread for writes from other threads.
    std::atomic<bool> PlaybackModeMirror{false};
    std::atomic<int32_t> CurrentNormalGroup{-1};
    std::atomic<int32_t> CurrentFastGroup{-1};
    // The six event groups of the program (-1 while not open).
    int32_t StartStopGroup = -1, DControlGroup = -1, AControlGroup = -1, ControlGroup = -1, AdjustGroup = -1,
            DebugGroup = -1;
};
TProgramState &Program();

// The process's lock around database-client calls, handed to the events and rights libraries and
// to the objects through the host.
std::recursive_mutex &IBCriticalSection();

// The main window's status line (a no-op until the main window sets it).
void ShowStatus(const QString &text);
void setStatusHandler(std::function<void(const QString &)> handler);

// The project folder with its trailing separator; empty while no project is open.
QString ProjectFolder();

// The state picture of the status bar and the scale label (no-ops until the main window sets them).
void SetStatusGlyph(int index);
void ShowScaleText(const QString &text);
struct TMainWindowHooks {
    std::function<void(int)> statusGlyph;
    std::function<void(const QString &)> scaleText;
};
TMainWindowHooks &MainWindowHooks();

// The current playback moment as local date-time; now when unset.
double NowDateTime();
// History view as the main thread set it last (safe from any thread).
bool InPlayback();

} // namespace jv
