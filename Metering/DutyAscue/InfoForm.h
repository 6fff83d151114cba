#pragma once
// The module's status window: the last 100 log lines, the scheduler's state and "Опросить сейчас".
#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace dutyascue {

// The scheduler as the window sees it.
struct SchedulerState {
    bool exists = false;
    bool failed = false;
    bool busy = false;
    double nextPollTime = 0; // local date-time; 0: none
};

class TInfoForm : public QDialog {
    Q_OBJECT
  public:
    // state: read on every refresh; pollNow: the button's action.
    TInfoForm(std::function<SchedulerState()> state, std::function<void()> pollNow);

    QLabel *LogLabel;
    QPlainTextEdit *LogMemo;
    QPushButton *StartButton;
    QLabel *StateLabel;
    QPushButton *CloseButton;
    QTimer *Timer;

    // One log line at the end; the window keeps the last 100 (main thread only).
    void AppendLog(const QString &text);
    void TimerTimer();
    void StartButtonClick();
    // The state text of the scheduler's state.
    static QString StateText(const SchedulerState &s);

  protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

  private:
    std::function<SchedulerState()> state_;
    std::function<void()> pollNow_;
};

} // namespace dutyascue
