#pragma once
// TAlarmSetupMainForm: the alarm configurator's main window. It locates the project, keeps one
// running copy per project, starts with rights, events, the station list, the passports and the
// alarms, and lets the user edit every station's alarm groups, alarms and group settings.
#include "AlarmTrees.h"
#include "AlarmsTypes.h"
#include "GroupCfgEditor.h"

#include "CommonUnits/CfgLibraries.h"
#include "CommonUnits/ZuzudazDll.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

class TfrmVeranSplash;
namespace platform {
class SingleInstance;
}

namespace alarmsetup {

// The libraries the start-up loads: the rights library, the events library. Tests replace them.
using TAlarmSetupLibraries = TCfgLibraries;

// Message box flags of the program.
enum : int { mbError = 16, mbWarning = 48, mbQuestion = 35, mbWarningYesNoCancel = 51 };
// Buttons pressed.
enum : int { idYes = 6, idNo = 7, idCancel = 2, idOk = 1 };

class TAlarmSetupMainForm : public QMainWindow {
    Q_OBJECT
  public:
    // args: the command-line arguments after the program's name. The splash, when given, shows
    // the start-up steps and is freed at the end of start-up.
    explicit TAlarmSetupMainForm(const QStringList &args, TfrmVeranSplash *splash = nullptr,
                                 std::unique_ptr<TAlarmSetupLibraries> libraries = nullptr);
    ~TAlarmSetupMainForm() override;

    // The name of the single running copy for a project file.
    static QString InstanceName(const std::string &projectFile);

    // State of the Part.
    bool Terminating = false;
    alarms::TGroup *CurrentGroup = nullptr;
    int RebindAnswer = idNo;
    int32_t EventsGroupId = -1;
    std::string UserName;
    int32_t OkValue = 0;  // the granted value of this run
    bool Started = false; // start-up has run (successfully or not)

    std::vector<std::unique_ptr<alarms::TStation>> Stations;
    std::unique_ptr<alarms::TPasspGroup> PasspTree;
    alarms::TPasspIndex PasspIndex;
    int PasspViewMode = alarms::pvAll;

    // Controls.
    TAlarmSetupTree *VTAlarms;
    TAlarmSetupTree *VTA;
    TAlarmSetupTree *VTPassports;
    TAlarmTreeModel *AlarmTree;
    TAlarmListModel *AlarmList;
    TPasspTreeModel *PasspModel;
    TPasspFilterModel *PasspView;
    QSplitter *Splitter;
    QWidget *PnlPgControl;
    QTabWidget *PageControl;
    QWidget *GroupCfgTabSheet;
    QWidget *AlarmsTabSheet;
    TGroupCfgEditor *Editor;
    QLabel *StatusPanel0;
    QLabel *StatusPanel1;
    QTimer *StartTimer = nullptr;
    QMenu *AlarmsPopUpMenu;
    QMenu *PasspTreePopUpMenu;
    QMenu *ServiceMenu;
    QAction *ShowAllPasspsMenuItem, *ShowWithAlarmsMenuItem, *ShowWithoutAlarmsMenuItem;
    QAction *SaveAction, *AddGroupAction, *DelGroupAction, *DelAlarmAction, *AlarmInfoAction, *PasspInfoAction,
        *GotoAlarmAction, *AddPasspsAction, *ExitAction, *F1Action, *AboutAction;
    QAction *PopupAddGroup, *PopupDelGroup, *PopupAddPassps;

    // Frame (program frame).
    void StartTimerTimer();
    void NoteChange(alarms::TGroup *group);
    void ShowProgress(const QString &text);
    int ShowMessageBox(const QString &text, const QString &caption, int flags);
    void UpdateCaption();
    void UserChanged(const std::string &name);
    void WriteEvent(const std::string &text);
    bool ReadStationList();
    void LoadAllAlarms();
    bool SaveAll();
    void F1ActionExecute();
    void WhatsThisHelp(int context);
    void AboutActionExecute();
    void SavePlacement();
    void RestorePlacement();
    // The help file and its pop-up texts.
    QString HelpFile() const;

    // Alarm tree and list.
    TAlarmNode *FocusedAlarmNode() const;
    void FocusAlarmNode(TAlarmNode *node);
    void VTAlarmsFocusChanged();
    void AddGroupActionExecute();
    void DelGroupActionExecute();
    void DelAlarmActionExecute();
    bool DelAlarmActionEnabled() const;
    void AlarmInfoActionExecute();
    bool AlarmInfoActionEnabled() const;
    void UpdateGroupActions();
    void RefreshAlarmList();
    void ShowCounts();
    void VTAHeaderClick(int column);
    void VTAFocusChanged();
    std::vector<alarms::TAlarm *> SelectedAlarms() const;
    void SelectAlarm(const alarms::TAlarm *alarm, bool add = true);
    void PaintTabs();
    bool AlarmsDragOver(const QString &source, const QModelIndex &target, TDropMode mode);
    void AlarmsDragDrop(const QString &source, const QModelIndex &target, TDropMode mode);
    bool GroupDropAccepted(TAlarmNode *dragged, TAlarmNode *target, TDropMode mode) const;
    void MoveGroup(TAlarmNode *dragged, TAlarmNode *target, TDropMode mode);
    bool AlarmsMoveAccepted(TAlarmNode *target) const;
    void MoveAlarms(TAlarmNode *target);

    // Passport tree.
    TPasspNode *FocusedPasspNode() const;
    std::vector<TPasspNode *> SelectedPasspNodes() const;
    int FocusedPasspStation() const;
    void SetPasspViewMode(int mode);
    void RefreshPassportView();
    bool PasspDropOnListAccepted() const;
    void DropPassportsOnList();
    bool PasspDropOnTreeAccepted(TAlarmNode *target) const;
    void DropPassportsOnTree(TAlarmNode *target);
    bool LockDropAccepted() const;
    void DropOnLockFrame();
    void AddPasspsActionExecute();
    bool AddPasspsActionEnabled() const;
    void PasspInfoActionExecute();
    bool PasspInfoActionEnabled() const;
    void GotoAlarmActionExecute();
    bool GotoAlarmActionEnabled() const;
    void SelectPasspNode(TPasspNode *node);

  signals:
    // The start was abandoned after the window was made: the program ends.
    void StartAbandoned();

  protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void FormCreate();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();
    void BuildActions();
    void BuildLayout();
    void ConnectTrees();
    void UpdateActionStates();
    std::vector<alarms::TJLPassp *> CollectDropped(const std::vector<TPasspNode *> &nodes) const;
    int AskRebind(const std::vector<alarms::TJLPassp *> &passports) const;
    void DropPasspGroup(const alarms::TPasspGroup &source, alarms::TGroup &target, TAlarmNode *targetNode, int answer,
                        TAlarmNode **last);
    void OnInstanceMessage();
    alarms::TStation *StationOf(const TAlarmNode *node) const;

    std::unique_ptr<TAlarmSetupLibraries> Libs_;
    std::unique_ptr<platform::SingleInstance> Single_;
    TfrmVeranSplash *Splash_;
    std::string ProjectFile_;
    // Texts the rights record points at (windows-1251).
    std::string ProjFileLib_, LibFileLib_, ApplIdLib_;
    TSh_Init ShInit_{};
    bool RightsLoaded_ = false, EventsLoaded_ = false, PickerMade_ = false;
    bool InFocusChange_ = false;
};

} // namespace alarmsetup
