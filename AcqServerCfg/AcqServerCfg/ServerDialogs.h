#pragma once
// The main window's service dialogs: the watchdog settings of the chosen station, the server's
// restart and the service properties.
#include "CommonUnits/StationServerFiles.h"
#include "CommonUnits/SDDrc.h"
#include "CommonUnits/WDTDll.h"
#include "Platform/ServiceControl.h"

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <QDialog>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

// "Настройки сторожевого таймера": WDTCfg.ini of the station folder and a test of the watchdog.
class TfrmSetupWDT : public QDialog {
  public:
    // libraryFolder: where WDT.so is looked for (the program folder).
    TfrmSetupWDT(const TStationServerFiles &files, const std::string &libraryFolder, QWidget *parent = nullptr);
    ~TfrmSetupWDT() override;

    void CheckBoxClick();
    void Setup();
    void StartStopTest();
    void TimerTick();
    void ReloadToggled(bool down);
    // "Ok": WDTCfg.ini; false (with a message) when it cannot be written.
    bool Save();

    TStationServerFiles Files;
    std::string LibraryFolder;
    WatchdogSettings Settings;
    std::unique_ptr<TWDT> Wdt;
    bool Testing = false;
    QCheckBox *cbUse;
    QSpinBox *seTimeout;
    QPushButton *btnSetup, *btnTest, *btnReload, *btnOk, *btnCancel;
    QLabel *lblStatus;
    QProgressBar *pbTest;
    QTimer *Timer1;

  protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

  private:
    void freeLibrary();
    bool shown_ = false;
};

// The watchdog dialog for the files, modal, on the owner-window stack while open.
void ShowWatchdogDialog(const TStationServerFiles &files, const std::string &libraryFolder, QWidget *parent);

// Probes the server's control port every 5 s until told to end; writes only the reachable flag.
class TthrdTestWork : public QThread {
  public:
    TthrdTestWork(TSDDrc &ctl, std::string host, std::string project);
    ~TthrdTestWork() override;
    // Sets the event: the thread ends at once (after a probe already running).
    void Finish();
    std::atomic<bool> Reachable{false};
    std::atomic<int> Probes{0};

  protected:
    void run() override;

  private:
    TSDDrc &ctl_;
    std::string host_, project_;
    std::mutex mutex_;
    std::condition_variable event_;
    bool finish_ = false;
};

// "Сервер доступа к данным - свойства": the server's state, start and stop, its service.
class TfrmSvcCtrl : public QDialog {
  public:
    struct Options {
        std::string ProjectFile;
        std::string ProgramFolder; // with a trailing '/'
        std::string ControlHost;   // empty: the library's default
        std::string ControlLibraryFolder; // empty: the program folder
        platform::ServiceSettings Service;
    };
    explicit TfrmSvcCtrl(const Options &options, QWidget *parent = nullptr);
    ~TfrmSvcCtrl() override;

    void ServiceRule();
    void LoadState();
    // "Применить"; false (with the error shown) when a step failed.
    bool Apply();
    void Start();
    void Stop();
    void ShowServerState();
    void BrowseProject();
    void BrowseFolder();

    Options Opt;
    platform::ServiceControl Svc;
    TSDDrc Ctl;
    std::unique_ptr<TthrdTestWork> Probe;
    bool Installed = false;
    bool Shown = false;
    int Countdown = 0;
    QGroupBox *gbState, *gbPath, *gbService;
    QLabel *lblState;
    QPushButton *btnStart, *btnStop, *btnFolder, *btnProject, *btnOk, *btnCancel, *btnApply;
    QLineEdit *edtFolder, *edtProject;
    QCheckBox *cbService, *cbAuto;
    QComboBox *cbDependency;
    QTimer *Timer1;

  protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

  private:
    void applyServiceConfig();
    void installService(bool install);
    bool queryService();
    void showError(const std::exception &e);
    void setState(const QString &text, const QColor &colour);
    void finishProbe();
    platform::ServiceConfig config() const;
};
