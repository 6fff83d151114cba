#pragma once
// The main window's service dialogs: the watchdog settings of the chosen station, the server's
// restart and the service properties.
#include "CommonUnits/StationServerFiles.h"
#include "CommonUnits/WDTDll.h"

#include <QDialog>
#include <memory>
#include <string>

class QCheckBox;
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
