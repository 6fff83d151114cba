#pragma once
// The alarm list object's button: blinks red and yellow while alarms are present, shows the
// object's pictures and captions, opens the list window or a mimic when clicked in work mode.
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <array>

class TAlp;
struct TAlpAlarm;
class TFrmAlmList;

class TAlarmBtn : public QPushButton {
    Q_OBJECT
  public:
    explicit TAlarmBtn(TAlp *object);
    ~TAlarmBtn() override;

    bool Alarm() const { return alarm_; }
    void SetAlarm(bool on);
    // Phase of the frame drawn next: true red, false yellow.
    bool RedPhase() const { return red_; }
    void ShowState(int i);
    void SetWorkMode(bool on);
    void SetFlat(bool flat);
    void ApplyAlphaBlend();

    void AddEntry(TAlpAlarm *alarm);
    void RemoveEntry(TAlpAlarm *alarm);
    void RepaintAlarm(TAlpAlarm *alarm);
    void RemoveStation(int32_t station);
    void ClearEntries();
    void AlarmsChanged(); // the object's list shrank: off when empty, new hint
    void UpdateServerPanels();
    TFrmAlmList *ListWindow() const;
    void ButtonClick();

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    void UpdateHint();
    TAlp *object_;
    QTimer timer_;
    bool alarm_ = false;
    bool red_ = true;
    bool flat_ = false;
    bool workMode_ = false;
    std::array<QImage, 2> pictures_;
    std::array<bool, 2> loaded_{false, false};
    QPointer<TFrmAlmList> list_;
};
