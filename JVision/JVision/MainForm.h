#pragma once
// The HMI's main window: five tool bars in the top area, the mimic area (a scroll box holding the
// current mimic), the right panel for the docked project tree, the bottom dock site for the
// windows of extensions, and a status bar of four panels. It owns the modes (work, set-up,
// history view), full screen, its placement and that of the tool bars, the timers and every
// command of the menus, tool bars and keys.
#include "BottomDockSite.h"

#include <QApplication>
#include <QMainWindow>
#include <QTabWidget>
#include <QTimer>
#include <functional>

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QScrollArea;
class QSplitter;
class QTabBar;
class QToolButton;
class QTabWidget;
class QTimeEdit;
class QToolBar;
class TMnemo;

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

    // Status bar and caption.
    void ShowProgress(const QString &text);
    void ShowStatusInfo(const QString &text);
    void SetStatusGlyph(int index);
    int StatusGlyph() const { return glyph_; }
    void UpdateCaption();
    void SetWorkShortCuts(bool setUp);
    void UpdateNavigation();
    // The states of the dialog commands (options, information, print, properties, palette).
    void UpdateDialogCommands();
    // Applies the view options of the project to the tool bars and the status bar.
    void ApplyViewOptions();

    // Commands.
    void AdjustModeActionExecute();
    void PlaybackModeActionExecute();
    void ChangeScreenModeActionExecute();
    void ToggleProjectTree(bool show);
    // 0 in, 1 out, 2 100%, 3 fit; around a point of the mimic area's viewport when one is given.
    void Zoom(int which, QPoint at = QPoint(-1, -1));
    void UpdateZoomActions();
    void SetPlaybackMoment(double moment);
    void PlaybackStep(bool forward);
    void NextMnemo(bool next);
    void AutoMnemoChange();

    QTimer StartTimer;
    QTimer SecondTimer;
    QTimer AutoMnemoChangeTimer;
    QTimer AlarmTimer;
    bool alarmTimerPaused_ = false; // the alarm extension's callback stopped the running timer

    QToolBar *MainMenuToolBar = nullptr, *MainToolBar = nullptr, *AdjustToolBar = nullptr, *MagnifierToolBar = nullptr,
             *PlaybackToolBar = nullptr;
    QMenuBar *MainMenu = nullptr;
    QMenu *FileMenu = nullptr, *EditMenu = nullptr, *ViewMenu = nullptr, *ServiceMenu = nullptr, *PlugInsMenu = nullptr,
          *AdjustPlugInsMenu = nullptr, *HelpMenu = nullptr;
    QLabel *CurrentScaleLabel = nullptr;
    QScrollArea *ScrollBox = nullptr;
    QWidget *MnemoHost = nullptr;
    QTabBar *MnemoTabControl = nullptr;
    QWidget *RightPanel = nullptr;
    QTabWidget *BottomDockSite = nullptr;
    QSplitter *BottomSplitter = nullptr;
    QWidget *BottomDockSitePanel = nullptr;
    QToolButton *BottomMaxMinButton = nullptr, *BottomMinButton = nullptr;
    QMenu *ScalePopupMenu = nullptr;
    // Opens or closes the bottom dock site by its pages and keeps it inside the client area.
    void LayoutBottomDock();
    void SetBottomDockHeight(int height);
    QLabel *GlyphPanel = nullptr;
    QLabel *StatusPanel = nullptr;
    QLabel *InfoPanel = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QLabel *ClockPanel = nullptr;
    QLabel *DateTimePanel = nullptr;
    QDateEdit *PlaybackDate = nullptr;
    QTimeEdit *PlaybackTime = nullptr;
    QLabel *PlaybackAnimation = nullptr;

    // The command table (object names are the actions' names).
    QAction *SaveAction, *PrinterSetupAction, *PrintAction, *ProjectInfoAction, *ExitAction, *UndoAction, *AlignAction,
        *CutAction, *CopyAction, *PasteAction, *DeleteAction, *GroupAction, *UngroupAction, *SelectAllAction,
        *MnemoPropAction, *BringToFrontAction, *SendToBackAction, *ObjectPropAction, *PropEditorAction,
        *ChangeMainPasspAction, *ShiftMainPasspAction, *ChangeStationIDAction, *ChangeGroupIDAction, *PasspSetupAction,
        *AdjustModeAction, *UserAction, *AlarmColorsAction, *PaletteSetupAction, *OptionsAction, *PlaybackModeAction,
        *ChangeScreenModeAction, *MainToolBarAction, *MainMenuToolBarAction, *AdjustToolBarAction,
        *MagnifierToolBarAction, *PlaybackToolBarAction, *StatusBarAction, *ProjectTreeAction, *ZoomInAction,
        *ZoomOutAction, *Zoom100Action, *ZoomFitAction, *RepaintAction, *PrevMnemoAction, *NextMnemoAction, *BackAction,
        *ForwardAction, *HelpAction, *AboutAction, *OpenProjectAction, *NewProjectAction, *DefaultProjectAction,
        *RecentProjectsAction, *PlaybackBackAction, *PlaybackForwardAction;

    // What the work mode fills: the project tree docked, the mimic shown last selected again,
    // the tree shown or hidden, the current mimic's unsaved changes saved or kept.
    struct Hooks {
        std::function<void()> dockProjectTree;
        std::function<void()> afterProjectOpened;
        // Answers false to refuse the close (the mimic's changes question).
        std::function<bool()> confirmUnsavedMnemo;
    };
    static Hooks &hooks();

    // A reboot asked by an object: done after the program has shut down.
    bool RebootRequested = false;

  protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

  private:
    QAction *makeAction(const char *name, const QString &caption, const QString &keys, const QString &hint = {});
    void buildActions();
    void buildMenus();
    void buildToolBars();
    void wireDialogCommands();
    void restorePlacement();
    void savePlacement();
    void restoreToolBars();
    void saveToolBars();
    void tick();
    void setToggleHint(QAction *action, bool shown, const QString &showText, const QString &hideText);
    bool swallowed() const;
    int glyph_ = 0;
    bool toolBarsRestored_ = false;
    int pendingBottomHeight_ = -1; // the stored height of a dock site opened without room for it
    QRect normalPlacement_;
};

// The main window, while it exists.
TMainForm *MainForm();
// A second start's message: the running copy comes back from the taskbar and to the front.
void RaiseRunningCopy();

// The HMI's application object: an exception never crosses the event loop; it goes to the debug
// events group, the log and an error box (except "Cannot open clipboard").
class TJVApplication : public QApplication {
  public:
    TJVApplication(int &argc, char **argv) : QApplication(argc, argv) {}
    bool notify(QObject *receiver, QEvent *event) override;
};
// The handler's work for one exception text.
void HandleApplicationException(const QString &text);

// The system reboot through logind (polkit decides); false with a log line when refused. Tests
// replace the call.
bool RebootSystem();
std::function<bool()> &RebootCall();
