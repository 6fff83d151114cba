#pragma once
// TFormDriversCfg: the server configurator's main window. The engineer picks a station of the
// project and edits its server configuration: the driver configurations, the extension processing
// modules, and through the device view the devices, groups and tags of a configuration. The start
// (project, rights, events, drivers, modules, stations) runs in the constructor; Terminated tells
// the program to end.
#include "Platform/ServiceControl.h"
#include "DASLogoVeran.h"
#include "Globalvars_new.h"
#include "LogListModel.h"

#include "CommonUnits/EventsDll.h"
#include "CommonUnits/ProcessingModule.h"
#include "CommonUnits/Stationid.h"
#include "CommonUnits/ZuzudazDll.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

class TfrmDeviceView;
class TFormDriversCfg;

// The module list: drops reorder its rows.
class TModuleList : public QTreeWidget {
  public:
    explicit TModuleList(TFormDriversCfg *form);

  protected:
    void dropEvent(QDropEvent *event) override;

  private:
    TFormDriversCfg *form_;
};

class TFormDriversCfg : public QMainWindow {
  public:
    // args: the command line without the program name.
    explicit TFormDriversCfg(const QStringList &args, QWidget *parent = nullptr);
    ~TFormDriversCfg() override;

    // The start ended the program (silently or after its message).
    bool Terminated = false;

    bool Saved = true;
    bool ProjectOpen = false;
    bool Ready = false;
    bool ListEvents = false;
    bool IgnoreLocal = false;
    int QuanStations = 0;

    // ---- operations
    bool OpenProject();
    void ReadStationSettings();
    void FillStationCombo();
    void LoadProjectConfiguration();
    void MarkModified();
    void LogConfiguratorEvent(const std::string &text);
    void UserChanged(const std::string &user);
    // The station of the selected entry of the station box.
    int ChosenStation() const;
    // Changes the station as the box does (the saving question first).
    void ChangeStation(int comboIndex);
    static std::string TagPresenceText(const std::string &binaryFile);

    // ---- commands
    bool CheckEditMode();
    void AddConfiguration();
    void DeleteConfiguration();
    void RenameOrConfigure();
    void RenameConfiguration();
    void ConfigureModule();
    void ShowDeviceView();
    // "Перезапуск сервера": asks for the user's password, logs in to the local server's control
    // port and restarts it; false when it did not happen.
    bool RestartServer();
    // A stop request (SIGTERM): the device view is closed first, then the window, each with its
    // closing questions.
    void closeOnRequest();
    // Save; true when every file was written.
    bool SaveSettings();
    void ShowHelp();
    void PageChanged();
    // Module rows: the row at from is moved onto the row at target.
    void MoveModuleRow(int from, int target);
    void Shutdown();

    // Runs while the device view is open (tests drive the view through it); called once, after
    // the view was shown.
    std::function<void(TfrmDeviceView *)> WhileDeviceViewOpen;
    TfrmDeviceView *DeviceView = nullptr;
    bool closeAfterView_ = false;

    // Folder searched for drivers and processing modules instead of the program's own (tests);
    // empty: the program folder.
    static std::string ProgramFolderOverride;
    // host:port of the server's control port; empty: the library's default (this computer).
    static std::string ControlHost;
    // Where the service properties look for the control library (empty: the program folder) and
    // how they reach systemd (tests run against folders and programs of their own).
    static std::string ControlLibraryFolder;
    static platform::ServiceSettings ServiceSettings;
    // "Свойства сервера".
    void ShowServiceProperties();

    // ---- widgets
    QComboBox *cbStation;
    QLabel *lblStation, *lblUser;
    QPushButton *btnUser;
    QTabWidget *PageControl1;
    QTreeWidget *lvConfigs;
    TModuleList *lvModules;
    QListView *lvLog;
    TLogListModel *LogModel;
    QTreeWidget *lvDrivers;
    QStatusBar *StatusBar1, *StatusBar2;
    QAction *actAddCFG, *actDeleteCFG, *actCFGCFG, *actShowDevView, *actSaveSetting, *actExit, *actRestartServer,
        *actSetupWDT, *actSvc, *actAbout, *actHelp, *miColorLog;
    QTimer LogTimer;

    std::unique_ptr<TEvents> Events;
    std::unique_ptr<TZuzudaz> Rights;
    std::unique_ptr<MODULE> Module;
    TDBClientLock HostLock;

  protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    friend class TModuleList;
    void buildWindow();
    void buildActions();
    void start(const QStringList &args);
    bool openProjectSteps();
    void fillDrivers();
    void fillModules();
    void addConfigRow(int index, bool select);
    void loadModsChecks();
    void configChecked(QTreeWidgetItem *item);
    void restoreSettings();
    void storeSettings();
    void moveLogLines();
    void undoRenames();
    // Moves a per-configuration file to its backup, recording the renames.
    void moveToBackup(const std::string &file, const std::string &backup);
    bool closeQuery();
    intptr_t handle() const;
    QString title() const;

    // Renames of per-configuration files made since the last save or load (from, to), to undo
    // when the changes are discarded.
    std::vector<std::pair<std::string, std::string>> renames_;
    // AcqServer.xml could not be read: kept as AcqServer.xml.bad before the first save replaces it.
    bool xmlUnreadable_ = false;
    bool shutDown_ = false;
    bool closing_ = false;
    int stationIndex_ = -1;
    std::vector<TStationListItem> stations_;
    std::string projectName_;
    std::string userName_;
};
