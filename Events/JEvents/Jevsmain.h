#pragma once
// The event viewer's main window: the project, the single running copy, the rights check, the
// filter trees on the left, the event list on the right (or, in settings mode, the settings
// pages), the day, period and follow modes, copy, find and text export, and the settings kept in
// the settings store under "Software\VERAN\RazuriDeve".
#include "EvtFilterFrames.h"
#include "EvtListModel.h"
#include "Jevstypes.h"
#include "Options.h"

#include "Platform/Report/PrintEngine.h"
#include "Platform/Report/Workbook.h"

#include <QDate>
#include <QDateTime>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QDateEdit;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class TParamPicker;
class TZuzudaz;

namespace platform {
class FindDialog;
class SingleInstance;
} // namespace platform

namespace jev {

class TJEvsCfgPages;

// How the window is started: the command line, and for tests the folders of the rights and
// picker libraries (empty: the program folder).
struct TJEvsStartOptions {
    QStringList Args; // without the program
    std::string RightsFolder;
    std::string PickerFolder;
};

// The wait cursor while the databases are read.
struct TWaitCursor {
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

// The granted answer the rights library is given to return (and the binding compares with).
constexpr int32_t kRightsOkValue = 7;
// Key of the viewer's settings.
extern const char *const kRegistryKey;

class TfrmJEvsMain : public QMainWindow {
    Q_OBJECT
  public:
    explicit TfrmJEvsMain(const TJEvsStartOptions &options);
    ~TfrmJEvsMain() override;

    // Fields.
    std::string ProjectFile;
    std::string ProjectTitle;
    std::string ModeText;
    std::string UserText;
    bool ConfigMode = false;
    bool StartAborted = false;
    bool HandedOver = false; // the start ended because a copy runs on the same project and mode
    int TimeColWidth = 120;
    int DateTimeColWidth = 120;
    int CurrentDay = 0, SinceDay = 0, TillDay = 0;
    std::vector<int> CheckedEventTypes;
    TJEvsOptions Settings;

    // Controls.
    QToolBar *ToolBarMainMenu = nullptr, *ToolBarConfig = nullptr, *ToolBarView = nullptr, *ToolBarPeriod = nullptr;
    QDateEdit *DateTimePicker = nullptr, *DatePickSince = nullptr, *DatePickTill = nullptr;
    QToolButton *TlBtnFollow = nullptr;
    QWidget *LeftPanel = nullptr;
    QSplitter *Splitter = nullptr;
    QTabWidget *PgControl = nullptr;
    QToolBar *ToolBarDBs = nullptr, *ToolBarGrps = nullptr, *ToolBarAliases = nullptr;
    evf::TframeEvtDBs *frameEvtDBs = nullptr;
    evf::TframeEvtCtgGrps *frameEvtCtgGrps = nullptr;
    evf::TframeZones *frameZones = nullptr;
    evf::TframeEvtTypes *frameEvtTypes = nullptr;
    evf::TframeEvtClntAliases *frameEvtClntAliases = nullptr;
    QStackedWidget *RightSide = nullptr;
    TEvtListView *ElTrEvs = nullptr;
    TEvtListModel *ListModel = nullptr;
    QStackedWidget *PageControlCfg = nullptr;
    QWidget *TbShDBCfg = nullptr, *TbShCategCfg = nullptr, *TbShGrpCfg = nullptr, *TbShAliasCfg = nullptr;
    QWidget *NoCfgPage = nullptr;
    QWidget *pageZones_ = nullptr, *pageTypes_ = nullptr;
    QLabel *StatusPanels[5] = {};
    QTimer *Timer = nullptr;
    QMenu *HeaderPopup = nullptr;
    platform::FindDialog *FindDlg = nullptr;
    // The settings pages and their actions (settings mode).
    TJEvsCfgPages *CfgPages = nullptr;

    // Menu items and actions.
    QAction *actSave, *MOpenDB, *actDBDaysStat, *MExpExcel, *MExpTxt, *MExpNewDB, *MPreview, *MPrint, *MExit;
    QMenu *MExport;
    QAction *actDayBack, *actDayForward, *MShowPeriod, *MShowAllRec, *MShowMsec, *actUpdate;
    QAction *MReg, *MColumns, *MOptions, *MHelp, *MAbout;
    QAction *actSelectAll, *actDeselectAll, *actCopyEvsToCb, *actFindEvt, *actUpdateGrps;
    QAction *actAddCtg, *actAddGrp, *actDel, *actAddAlias, *actDelAlias, *actAddDB, *actDelDB;
    QAction *actClearGrp, *actClearAllGrps, *actSynchroWMain, *actSynchroWReserv, *actDBBackup, *actDBRestore,
        *actMakeArchDB;
    QAction *MenuButtonView = nullptr; // the "&Вид" button of the main menu bar

    // The window's mode: settings mode (MReg's tag 1) or view mode.
    bool SettingsMode() const;

    void UpdateCaption();
    void UserChanged(const std::string &name);
    void UpdateControls();
    void UpdateStatusBar();

    // Loading and refresh.
    void LoadEvents(evs::TDBEvents *db = nullptr, evs::TEvsGroup *group = nullptr, evs::TEvsCateg *categ = nullptr);
    void ShowEvents();
    // The UTC range of the display mode.
    void DisplayRange(double &from, double &till) const;
    void actUpdateExecute();
    void actUpdateGrpsExecute();
    bool CheckDayChange();
    void TlBtnFollowClick();
    void TimerTimer();
    void actDayBackExecute();
    void actDayForwardExecute();
    void DateTimePickerCloseUp();
    void DatePickSinceCloseUp();
    void DatePickTillCloseUp();
    void PeriodChanged();
    void MShowPeriodClick();
    void MShowMsecClick();
    void MRegClick();

    // Filter trees.
    void frameEvtDBsElTrDBsItemChecked(QTreeWidgetItem *item);
    void frameEvtCtgGrpsElTrCtgGrpItemChecked(QTreeWidgetItem *item);
    void frameZonesElTrZonesItemChecked(QTreeWidgetItem *item);
    void frameEvtTypesElTrEvtTypesItemChecked(QTreeWidgetItem *item);
    void frameEvtClntAliasesElTrAliasesItemChecked(QTreeWidgetItem *item);
    void ApplyGroupChecks();
    void SelectGroupEvents();

    // The list.
    void actSelectAllExecute();
    void actDeselectAllExecute();
    void actCopyEvsToCbExecute();
    // The clipboard text of the selected rows.
    QString SelectedRowsText() const;
    void actFindEvtExecute();
    void FindDlgFind();
    void MExpTxtClick();
    // Writes the rows (the selected ones only, or all) to a text file; false with the error text.
    bool ExportToText(const QString &file, bool selectedOnly, std::string *error = nullptr);
    int SelectedCount() const;
    bool IsRowSelected(int row) const;
    // One entry per row: selected or not.
    std::vector<char> SelectedMask() const;

    // Spreadsheet export, report, preview and print.
    platform::report::Workbook vgrWorkbook;
    platform::report::PrintEngine vgrPrintEngine{QStringLiteral("Печать событий")};
    void MExpExcelClick();
    void MPreviewClick();
    void MPrintClick();
    // The print set-up dialog for the print engine and the workbook (tests replace it).
    std::function<bool()> PrintSetup;

    // Settings.
    void ReadLegacyColumns();
    void FormStorageRestorePlacement();
    void FormStorageSavePlacement();
    void RestoreTreeState();
    void BuildColumnsMenu();
    int ShowColumnsDialog();
    void ShowOptions();
    bool SaveSettings();
    void ShowHelp();

    // The file the text export writes (the save dialog; empty: cancelled). Tests replace it.
    std::function<QString()> ChooseExportFile;
    // Tests: the clock (local time), and how many loads ran.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };
    int LoadsRun = 0;
    QDate Today() const { return Clock().date(); }
    static int DayNumber(const QDate &date);
    static QDate DateOfDay(int day);

    evs::TEvsConfig *Config() const { return config_; }
    TZuzudaz *Rights() const { return rights_.get(); }

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    void buildActions();
    void buildWindow();
    void buildTrees();
    bool start(const TJEvsStartOptions &options);
    void abortStart();
    void formShow();
    bool createPicker();
    void buildZones();
    void onInstanceMessage();
    bool askEditMode();
    void setModeTag(bool settings);
    void selectionChanged();
    void headerSectionResized(int logical, int oldSize, int newSize);
    void columnMenuClick(QAction *item);

    std::string pickerFolder_;
    std::string rightsFolder_;
    std::unique_ptr<platform::SingleInstance> instance_;
    std::unique_ptr<TZuzudaz> rights_;
    bool ownsPicker_ = false;
    evs::TEvsConfig *config_ = nullptr;
    QActionGroup *showModes_ = nullptr;
    bool shown_ = false;
    bool listHidden_ = false;
    bool settingsActionsBuilt_ = false; // the settings pages and their actions come with their own work
};

} // namespace jev
