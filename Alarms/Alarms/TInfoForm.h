#pragma once
// The module's information window: the service state and the counts of configured and active
// alarms and messages and of connected clients, refreshed every second.
#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QTimer;

namespace alarms {

// What the window shows; read anew on every tick.
struct TInfoCounts {
    bool running = false;
    std::string lastError;
    int configuredAlarms = 0, configuredMessages = 0;
    int activeAlarms = 0, alarmTotal = 0;
    int activeMessages = 0, messageTotal = 0;
    int clients = 0, clientTotal = 0;
};

class TInfoForm : public QDialog {
    Q_OBJECT
  public:
    explicit TInfoForm(std::function<TInfoCounts()> counts, QWidget *parent = nullptr);

    QLabel *StateLabel, *AlarmCountLabel, *ActiveAlarmCountLabel_, *ActiveAlarmCountLabel;
    QLabel *TextCountLabel, *ActiveTextCountLabel_, *ActiveTextCountLabel;
    QLabel *ClientCountLabel_, *ClientCountLabel;
    QTimer *Timer;

    void TimerTimer();

  private:
    std::function<TInfoCounts()> counts_;
};

} // namespace alarms
