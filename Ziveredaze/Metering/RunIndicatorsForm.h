#pragma once
// The readings collection of the journals program: what to read, the collection thread of the
// meter poller run over the controllers of the controller journal, its log and progress.
#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class TPRACCESS;

namespace dutyascue {
class TRunIndicators;
}

// What the journals program's main window gives the collection form.
struct RunIndicatorsHost {
    // The collection animation of the journals window: shown or hidden, running or stopped.
    std::function<void(bool visible, bool running)> animation;
    // The journal selected in the main window (-1: none).
    std::function<int32_t()> selectedJournal;
    // The records selected in the record view, in selection order.
    std::function<std::vector<int32_t>()> selectedRecords;
    // The program's archive reader (null: nothing is stored in the archives).
    TPRACCESS *archive = nullptr;
};

class TFormRunIndicators : public QDialog {
    Q_OBJECT
  public:
    explicit TFormRunIndicators(RunIndicatorsHost host, QWidget *parent = nullptr);
    ~TFormRunIndicators() override;

    // "Из настроек": the boxes and the depth from the program's metering settings.
    void ButtonDefaultClick();
    // Both run buttons: tag 1 every controller, tag 2 the selected records.
    void ButtonRunClick(int tag);
    void CancelButtonClick();
    void ProgressTimer();
    // The main window selected another journal.
    void JournalSelected(int32_t journalId);

    dutyascue::TRunIndicators *Thread() const { return thread_.get(); }
    // 1 while the last collection was started for the selected records: the controller
    // libraries' messages then go to the log as well.
    int Routing() const { return routing_; }

    QTabWidget *PageControl1;
    QWidget *TabSettings;
    QWidget *TabLog;
    std::vector<std::pair<QCheckBox *, uint32_t>> MaskBoxes;
    QGroupBox *HalfHourGroup;
    QLabel *DepthLabel;
    QSpinBox *DepthSpinEdit;
    QPushButton *ButtonDefault;
    QPlainTextEdit *Memo;
    QProgressBar *ProgressBar1;
    QPushButton *ButtonRunAll;
    QPushButton *ButtonRunSelected;
    QPushButton *CancelButton;
    QPushButton *ButtonClose;
    QTimer *Timer1;

    void append(const QString &line);

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void halfHourClicked();
    RunIndicatorsHost host_;
    std::unique_ptr<dutyascue::TRunIndicators> thread_;
    int routing_ = 0;
    bool settingsLoaded_ = false;
};

// The one collection form of the program: made at its start (parent: the main window), kept for
// its run and destroyed with it.
TFormRunIndicators *CreateRunIndicators(RunIndicatorsHost host, QWidget *parent);
TFormRunIndicators *RunIndicatorsForm();
// The action "Сбор показаний": shows the form.
void ShowRunIndicators();
// A click on the collection animation: hides the form when visible, shows it otherwise.
void ToggleRunIndicators();
// A line of the collection log; from any thread (queued to the main thread, never waited for).
void RunIndicatorsLog(const std::string &text);
// Whether the controller libraries' messages go to the collection log now.
bool RunIndicatorsRoutesMessages();
