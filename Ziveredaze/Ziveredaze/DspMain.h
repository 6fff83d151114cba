#pragma once
// TfrmDspMain: the journals program's main window ("Оперативный журнал диспетчера"). Its
// construction runs the start-up (project, single copy, data module, rights, events, archive
// reader, passports, database, metering settings, upgrade); it hosts the journals frame, the
// menus, the switch between work and setup mode, the user change, the database information,
// help, placement and the report pieces the frame prints with.
#include "JournalsFrame.h"
#include "JournalsHost.h"

#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/PrintEngine.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/Workbook.h"

#include <QMainWindow>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QColorDialog;
class TAscueChartsAddon;
class QMenu;
class QTimer;
class TEvents;
class TPRACCESS;
class TZuzudaz;
class TfrmVeranSplash;
class TZolvarProject;
class TDM;
namespace platform {
class SingleInstance;
}

class TfrmDspMain : public QMainWindow, public JournalsHost {
    Q_OBJECT
  public:
    // Runs the start-up; Closing tells whether it ended it (the window is then never shown).
    explicit TfrmDspMain(const QStringList &args, TfrmVeranSplash *splash = nullptr);
    ~TfrmDspMain() override;

    // ---- program-wide values ----
    std::string ProjectFile;
    std::string ProjectName;
    std::string CurrentUser; // empty until the window is first shown
    QString ModeSuffix;
    bool Closing = false;
    bool ShowNestedDirR = false;
    // Result of the start-up upgrade (1: USER_SETTINGS created now).
    int UpgradeResult = -1;
    // Set once the start timer ran (shown or not).
    bool Started = false;
    // How many times the journals were loaded (OpenDB).
    int OpenDBCount = 0;

    // ---- components ----
    TfrmJournals *Jrnls = nullptr;
    QColorDialog *ColorDialog = nullptr;
    platform::report::DataSet DS{QStringLiteral("DS")};
    platform::report::AliasManager vgrAliasManager;
    platform::report::Template vgrRpTemplate;
    platform::report::Workbook vgrWorkbook;
    platform::report::PrintEngine vgrPrintEngine{QStringLiteral("Оперативный журнал")};

    QMenu *MFile = nullptr, *MEdit = nullptr, *MService = nullptr, *MASCUE = nullptr, *MHelp = nullptr;
    QAction *MDBInfo = nullptr, *MExit = nullptr, *actMode = nullptr, *actUserChange = nullptr,
            *actUserAccess = nullptr, *MParams = nullptr, *DutyAscueInfoAction = nullptr, *MainMenuASCUE = nullptr,
            *MHelpFile = nullptr, *MAbout = nullptr;
    QTimer *StartTimer = nullptr;

    // ---- bindings of the run ----
    std::unique_ptr<TZuzudaz> Rights;
    std::unique_ptr<TEvents> Events;
    std::unique_ptr<TPRACCESS> TprAccess;

    // ---- operations ----
    // The user-change callback (the rights library's, queued to this thread) and the first show.
    void UserChanged(const std::string &newUser);
    // The caption: title, project, mode suffix, user.
    void SetCaption();
    QString Caption() const;
    // Finds the journal database (the settings file, else the question and the dialog).
    bool FindDB();
    // Reloads the look settings and the journals; for a user change setup mode ends first.
    void OpenDB(bool userChange);
    // The mode switch of actMode; true when the mode changed.
    bool SwitchMode();
    bool InSetupMode() const;
    // "Информация о БД": the text shown.
    QString DBInfoText() const;
    void ShowDBInfo();
    // "Настройка прав пользователей".
    void UserAccess();
    // "Параметры".
    void Params();
    // Help: the program folder + "../Help/Ziveredaze.chm" with the desktop's program.
    QString HelpFile() const;
    void ShowHelp();
    // The running copy was asked to come forward.
    void BringForward();
    // The metering add-on's questions.
    bool ActiveJournalIsTU() const;
    bool ActiveJournalIsUSPD() const;

    // Replaceable dialogs (tests): the access dialog answers whether it saved anything, the
    // parameters dialog whether it closed with OK (the flag passed in and out).
    std::function<bool()> RunUserCfg;
    std::function<bool(bool &showNested)> RunDspParams;
    // The metering add-on the program binds: the program folder's (tests give one of their own).
    TAscueChartsAddon *AscueAddon = nullptr;

    // ---- JournalsHost ----
    platform::report::DataSet *ReportDataSet() override { return &DS; }
    platform::report::Template *ReportTemplate() override { return &vgrRpTemplate; }
    platform::report::AliasManager *ReportAliases() override { return &vgrAliasManager; }
    platform::report::Workbook *ReportWorkbook() override { return &vgrWorkbook; }
    platform::report::PrintEngine *ReportPrintEngine() override { return &vgrPrintEngine; }
    bool GenerateReport(QString &error) override;
    bool PrintSetup() override;
    int ShowReportPreview() override;
    bool OffersImport() const override { return true; }
    // The readings collection form of the metering tools.
    void ToggleRunIndicators() override;
    void UpdateRunSelected(bool journalIsControllers) override;
    // The reference books and the print templates windows.
    bool OffersReferenceBooks() const override { return true; }
    void OpenReferenceBooks(bool editable) override;
    bool OffersPrintTemplates() const override { return true; }
    void OpenPrintTemplates(int kind) override;
    bool SetupMode() const override { return InSetupMode(); }
    void AddUserEvent(int group, const std::string &text) override;
    void ProgressText(const QString &text) override;
    // The record edit form designer (EditDesigner.h).
    bool OffersFormDesigner() const override { return true; }
    void OpenFormDesigner(int32_t journalId) override;
    // The metering add-on: started with a fresh API record; told the record selection and the
    // mode switch while bound.
    bool AscueAddonLoaded() const override;
    void EventAscueChartsAddon(int code, int value, void *data) override;
    void OpenAscueAddon() override;

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    void BuildMenus();
    void StartUp(const QStringList &args);
    void End();
    void FormCreate();
    void StartTimerTimer();
    void SavePlacement();
    void RestorePlacement();

    TfrmVeranSplash *Splash_ = nullptr;
    std::unique_ptr<platform::SingleInstance> Single_;
    std::unique_ptr<TDM> Dm_;
    bool PickerMade_ = false;
    bool FirstShown_ = false;
    bool CloseHandled_ = false;
};

// The running main window (null when none).
TfrmDspMain *DspMain();
