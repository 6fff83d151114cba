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

} // namespace jv
