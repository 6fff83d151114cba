#pragma once
// The HMI's main window as the start-up makes it: its placement, its status bar with the clock,
// its bottom dock site, and the start timer that chooses the project and opens it. The menus,
// toolbars, modes and commands, the project open and close and the tool windows belong to the
// work mode and the editor (hooks below).
#include <QMainWindow>
#include <QTimer>
#include <functional>

class QLabel;
class QTabWidget;

class TMainForm : public QMainWindow {
    Q_OBJECT
  public:
    TMainForm();
    ~TMainForm() override;

    // The project open of the work mode; false ends the program with exit code 5.
    bool OpenProject(const QString &projectFile);
    void CloseProject();

    // The start timer's step (once the event loop runs).
    void StartTimerTimer();
    // The close query: true when the program may close now.
    bool CloseQuery();

    QTimer StartTimer;
    QTimer SecondTimer;
    QTimer AutoMnemoChangeTimer;
    QLabel *ClockPanel = nullptr;
    QLabel *StatusPanel = nullptr;
    QTabWidget *BottomDockSite = nullptr;

    // What the work mode fills: the project tree docked, the mimic shown last selected again,
    // the tree shown or hidden, the current mimic's unsaved changes saved or kept.
    struct Hooks {
        std::function<void()> dockProjectTree;
        std::function<void()> afterProjectOpened;
        // Answers false to refuse the close (the mimic's changes question).
        std::function<bool()> confirmUnsavedMnemo;
    };
    static Hooks &hooks();

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    void restorePlacement();
    void savePlacement();
    void tick();
};

// The main window, while it exists.
TMainForm *MainForm();
// A second start's message: the running copy comes back from the taskbar and to the front.
void RaiseRunningCopy();
