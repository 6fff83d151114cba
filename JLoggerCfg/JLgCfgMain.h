#pragma once
// TfrmJLgCfgMain: the archive configurator's main window: every station of the project with its
// archive databases and their parameter groups, the settings pages of the focused database or
// group, and the passport catalogue from which parameters are added by drag and drop.
#include "JLgCfgTrees.h"

#include "CommonUnits/CfgLibraries.h"
#include "CommonUnits/JLgCfgTypes.h"
#include "CommonUnits/ZuzudazDll.h"

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTimer;
class TfrmIBCfg;
class TfrmVeranSplash;
namespace platform {
class SingleInstance;
}

namespace jlgcfg {

struct TServiceContext;
class TArchivePage;
class TframeShedule;
class TWriteCfgPages;

// The rights and events libraries of the start-up and the old-settings converter; tests replace them.
class TJLgCfgLibraries : public TCfgLibraries {
  public:
    // The old-settings converter's file.
    virtual std::string ConverterFile();
    // The number of old databases the converter finds in the project; -1 without a converter.
    virtual int32_t OldDatabases(const std::string &projectFile);
};

// Message box flags (icon + buttons) and answers.
enum : int { mbError = 16, mbWarning = 48, mbInfo = 64, mbQuestion = 35, mbYesNoQuestion = 36 };
enum : int { idOk = 1, idCancel = 2, idYes = 6, idNo = 7 };

class TfrmJLgCfgMain : public QMainWindow {
    Q_OBJECT
  public:
    explicit TfrmJLgCfgMain(const QStringList &args, TfrmVeranSplash *splash = nullptr,
                            std::unique_ptr<TJLgCfgLibraries> libraries = nullptr);
    ~TfrmJLgCfgMain() override;

    // The single-instance name of a project file.
    static QString InstanceName(const std::string &projectFile);

    bool Aborted = false;
    bool Started = false;
    TJDB *CurrentDB = nullptr;
    TDBGroup *CurrentGroup = nullptr;
    std::string UserName;
    int LastDropAnswer = idNo;
    std::string ProjectFile, ProjectFolder, ProjectName;
    int32_t LocalStationId = 0;
    int32_t OkValue = 0;
    TListStations Stations;

    // Controls.
    TJLgTree *VTDBs, *VTParams, *VTPassports;
    TNodeModel *DBTree, *PasspModel;
    TParamListModel *ParamList;
    QSplitter *Splitter;
    QWidget *PnlPgControl;
    QTabWidget *PageControl;
    QWidget *tsDBProps, *tsParams, *tsWriteCfg, *tsConditions, *tsReserv, *tsArchive;
    QLabel *lblDBType, *StatusPanel0, *StatusPanel1;
    // Page "Свойства БД".
    QLineEdit *edDBName, *EdConnectionStr;
    QPlainTextEdit *edComments;
    QWidget *BoxMainCfg, *PnlConnectionStr, *PnlLimStorage;
    QPushButton *BtnConnectionStr;
    QCheckBox *chkLimitStorage, *chkCompressed, *ChBoxAutoCreateFileDB, *ChBoxNoBreakpoints, *chkReserving;
    QSpinBox *seStorageDays;
    QLabel *LblDBGuid;
    TArchivePage *ArchivePage;
    // Pages "Настройки" and "Условия", and short names of their most used controls.
    TWriteCfgPages *WriteCfg;
    QLineEdit *edGroupName;
    QCheckBox *chkOwnCfg, *chkNotWrite, *chkWrOnPeriod, *chkWrOnSchedule;
    QSpinBox *sePeriod;
    TframeShedule *FrameShedule;
    TfrmIBCfg *FrameMain, *FrameReserv;
    QAction *actSave, *actAddDB, *actDelDB, *actAddParamGroup, *actDelParamGroup, *actDelParam, *actDBParamInfo,
        *actPasspInfo, *actGotoDBParam, *actClearDB, *actDBDaysStat, *actMakeArchDB, *actImpFromOldDBs, *actExit,
        *actHelp, *actAbout;
    QAction *actFilter[3];
    QMenu *DBsPopup, *ParamsPopup, *PasspPopup;

    // Program frame.
    void StartUp();
    bool ReadStations();
    void LoadDBLists();
    void ShowProgress(const QString &text);
    int Message(const std::string &text, const std::string &word, int flags, int defaultAnswer = 0);
    void WriteEvent(const std::string &text);
    void RefreshCaption();
    bool SaveAll();
    void SetModified();

    // Tree and pages.
    TNode *FocusedNode() const;
    void FocusNode(TJLgTree *tree, TNode *node);
    TNode *NeighbourNode(TNode *node) const;
    void FocusChanged(TNode *oldNode, TNode *newNode);
    void UpdatePagesAndActions();
    void UpdateIdleActions();
    void UpdateCounts();
    void LoadDBPage();
    void StoreDBPage();
    void LoadWriteCfgPages();
    void StoreWriteCfgPages();
    void LoadArchivePage();
    void StoreArchivePage();
    void StoreConnections();
    TServiceContext ServiceContext();

    // Commands.
    void AddDB();
    void DelDB();
    void AddParamGroup();
    void DelParamGroup();
    void DelParams();
    void GotoDBParam();
    // The passport library's information window for the selected passport or parameter row.
    void PasspInfo();
    void DBParamInfo();
    // The passport of the single selected row, selected in the passport pane.
    void SelectPassportOfRow();
    // The text dialog of a derived database's connection string; true when accepted.
    static bool EditConnectionString(QString &text, QWidget *parent);
    void ImpFromOldDBs();
    void SetPasspFilter(int filter);
    void RefreshPassportTree();
    TNode *FindDBNode(TJDB *db, TDBGroup *group) const;
    std::vector<TDBParam *> SelectedParams() const;
    std::vector<TNode *> SelectedPassports() const;

    // Drags inside the database tree and drops of parameters and passports.
    bool DBTreeDragOver(const QString &source, TNode *target, TDropMode mode) const;
    void DBTreeDrop(const QString &source, TNode *target, TDropMode mode);
    TDBGroup *CopyGroupToDerivedDB(const TDBGroup &source, TJDB *db, TDBGroup *parent);
    bool PassportsDropAccepted(TJDB *db) const;
    void DropPassports(TJDB *db, TDBGroup *group);
    void DropPassportsOnTree(TNode *target);
    TDBGroup *AddPasspGroupAsDBGroup(const TPasspGroup &source, TJDB *db, TDBGroup *parent, TNode *parentNode);
    std::vector<TJLgPassport *> CollectDropped() const;
    // The conformity question when a passport does not conform: idYes when all do.
    int AskConformity(const std::vector<TJLgPassport *> &passports, TJDB *db);
    void MoveParams(TJDB *db, TDBGroup *group);

  signals:
    // The start was abandoned after the window was made: the program ends.
    void StartAbandoned();

  protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    void BuildActions();
    void BuildLayout();
    QWidget *BuildDBPage();
    void BuildWriteCfgPages();
    void OwnCfgClicked(bool on);
    void NotWriteClicked(bool on);
    void RefreshConditionsTab();
    QWidget *BuildArchivePage();
    void AbortStart();
    void SavePlacement();
    void RestorePlacement();
    void FillPasspNode(TNode *node, TPasspGroup &group);
    TListDBParams &ListOf(TJDB *db, TDBGroup *group) const;
    void refreshGreyed();
    void DeleteTreeNode(TNode *node);
    TJStation *StationOfNode(TNode *node) const;

    std::unique_ptr<TJLgCfgLibraries> Libs_;
    std::unique_ptr<platform::SingleInstance> Single_;
    TfrmVeranSplash *Splash_;
    QTimer *StartTimer_ = nullptr;
    TSh_Init ShInit_{};
    std::string ProjFileLib_, LibFileLib_;
    bool RightsLoaded_ = false, EventsLoaded_ = false, PickerMade_ = false;
    int32_t EventsGroup_ = -1;
    bool Loading_ = false;
    TNode *Focused_ = nullptr;
    QWidget *ChosenPage_ = nullptr;
    bool UpdatingPages_ = false;
};

} // namespace jlgcfg
