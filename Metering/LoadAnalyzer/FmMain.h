#pragma once
// The main window of the analysis program: an MDI frame of chart windows with the structure
// window (the energy-structure tree and the view settings of the top chart) docked beside it, a
// toolbar that drives whichever chart is on top, and its settings in the settings store.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QButtonGroup;
class QCheckBox;
class QDockWidget;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace platform::chart {
class Chart;
}
using TChart = platform::chart::Chart;
class TDragDateEdit;
class TFrmViewData;
class TRegIniFile;
class TVProfilList;
class TVTAscue;
class TFrameAscue;

// The settings store key of the program.
extern const char *const kLoadAnalyzerKey;

class TFrmMain : public QMainWindow {
    Q_OBJECT
  public:
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    QString FCaption;     // "LoadAnalyzer - " + project name (set by the program block)
    QString FCurrentUser; // shown in the caption
    double FDlgInputDate = 0;
    bool QuitConfirmation = true;
    uint16_t MaxChildIdx = 1;

    QMdiArea *MdiArea;
    QToolBar *ToolBar;
    QDockWidget *WndStruct;
    QTabWidget *PgCtrl;
    QWidget *PgTree, *PgEdit;
    TFrameAscue *FrameAscue;
    TVTAscue *Tree; // the frame's tree
    QTreeWidget *CET;
    TDragDateEdit *DTP1, *DTP2;
    QLabel *EdtYmax, *EdtYmin, *EdtXmax, *EdtXmin;
    QToolButton *BtnYmax, *BtnYmin, *BtnXmax, *BtnXmin, *BtnColor, *BtnFont;
    QCheckBox *CBxYMax, *CBxYMin, *CBxXMax, *CBxXMin;
    QLineEdit *EdtColor, *EdtFont;
    QSpinBox *EdtLine;
    QButtonGroup *RGrLegend;
    QMenu *MnStruct, *MnReports, *MnService, *MnWindow, *MainMnRebuildFrom;

    QAction *ActNewChart, *ActTree, *ActEdit, *ActOpen, *ActPrinter, *ActIntervals, *ActMeasUnits, *ActPalette,
        *ActSettings, *ActTask, *ActInput, *ActCascade, *ActVert, *ActHorz, *ActMinimize, *ActClose, *ActInfo,
        *ActQuit;
    // The main window's own actions behind the mirrored buttons (no handlers, disabled).
    QAction *ActSave, *ActPreview, *ActExcel, *ActRefresh, *ActViewChart, *ActViewGrid, *ActToHhr, *ActToDay,
        *ActToMon, *ActPeretoks, *ActProf, *ActBal, *ActDif, *ActRel, *ActGrowSum;
    QToolButton *BtnSave, *BtnPrint, *BtnExcel, *BtnRefresh, *BtnChart, *BtnGrid, *BtnToHhr, *BtnToDay, *BtnToMon,
        *BtnProf, *BtnBal, *BtnDif, *BtnRel, *BtnGrowSum, *BtnPeretoks;

    // Sets the chart building's hooks, the new-chart dialog's tree and the user-change receiver
    // to this window; UnbindChartHooks clears them all (before the window goes).
    void BindChartHooks(class TFrmNewChart *dialog);
    static void UnbindChartHooks();

    // Hooks of the chart building.
    void OnUserChanged(const QString &NewUser);
    void DrawCaption();
    void FormatNewChild(TFrmViewData *ChildForm);
    void RegisterNewChild(QWidget *ChildForm);
    void DoOnChartChanged(TChart *Chart);
    void DoOnVPLChanged(TVProfilList *VPL);
    void DoOnProfilFocused(TVProfilList *Sender, int Index, bool Highlighted);
    void DoOnProfilSelected(int32_t RecId);

    // The view-settings rows of the top chart: a click in column 0 selects (or deselects) the row
    // and highlights its profile, in columns 1 and 2 it shows or hides a series that has data; a
    // double click in column 3 chooses the profile's colour; a new caption renames the profile.
    void ChartEditorClick(QTreeWidgetItem *row, int column);
    void ChartEditorColor(QTreeWidgetItem *row);
    void ChartEditorCaption(QTreeWidgetItem *row);

    // The statistics pass of the structure tree: -1 an error, 0 the end, any other step a turn
    // of the indicator; a message goes into the status text.
    void BackTreadIndicator(uint32_t Step, const std::string &Msg);

    // The idle update of the actions and the mirrored toolbar.
    void ActionListUpdate();
    // The top child (nullptr without one), and the children in the order they were registered.
    QWidget *TopChild() const;
    QList<QWidget *> Children() const;
    // The window list of "Окно" as it is shown when the menu opens.
    void MnWindowPopup();
    // Brings the child with this window-list id to the front.
    void ShowChildById(int id);
    // Window-list id of a child (0 when it is none of ours).
    static int ChildId(const QWidget *child);

    void SaveSettings();
    void RestoreSettings();

    // The limit buttons' work with the value already asked (false: refused with its message).
    bool ApplyAxisLimit(QToolButton *button, double value);
    // Accepting a date of the data interval.
    void DatePicked(TDragDateEdit *edit, bool ctrl);
    void LegendClicked(int item, bool ctrl);

    // A poll task window for the metering points of the tree's selection.
    void ActTaskExecute();
    void RebuildRootsMenu();

    // Manual input of meter readings through InputDialogPlugin.so.
    Q_INVOKABLE void ActInputExecute();
    // The library file the input action loads.
    static std::string InputPluginPath();

    // The printer action: enabled while a printer is installed, its hint naming the printer.
    void UpdatePrinterAction();
    void ActPrinterExecute();

    // The dock of the structure window: 1 left, 2 right, 0 floating.
    int StructTag() const;
    void DockStruct(int tag);

    // Closes without the quit question (the program is asked to end from outside).
    void CloseWithoutQuestion();

  protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

  private:
    QAction *makeAction(const QString &caption, const QKeySequence &key);
    QToolButton *mirrorButton(QAction *placeholder, bool checkable);
    void bindButton(QToolButton *button, QAction *action);
    void buildViewSettings();
    void buildMenus();
    void onChildActivated(QMdiSubWindow *w);
    void onChildDestroyed(QObject *form);
    void askLimit(QToolButton *button);
    void removeWindowItem(int id);
    std::vector<TFrmViewData *> charts(bool includeTop, bool others) const;
    // The profile list the view-settings rows show, when it is still the top chart's.
    TVProfilList *editedList() const;
    class TVProfil *rowProfil(QTreeWidgetItem *row) const;
    void refreshRow(QTreeWidgetItem *row);
    TVProfilList *m_cetList = nullptr;
    bool m_cetFilling = false;
    QPointer<QWidget> m_lastActive;
    QAction *m_windowSeparator = nullptr;
    class QTimer *m_idle;
    struct Input;
    std::unique_ptr<Input> m_input;
    std::string m_db;
    bool m_noQuestion = false;
};

// The main window the program block created (nullptr before).
extern TFrmMain *FrmMain;
