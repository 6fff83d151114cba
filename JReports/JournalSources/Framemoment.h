#pragma once
// A moment in time for the algorithms that need one point rather than an interval: fixed, or the
// begin or end of the algorithm's interval plus or minus an offset; its element in the template and
// the frame that edits it.
#include <QGroupBox>
#include <QString>
#include <cstdint>
#include <pugixml.hpp>

class QComboBox;
class QDateEdit;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class QTimer;

namespace jreports {

struct TMomentSetting {
    bool Abs = false;
    double DateTime = 0;
    uint8_t RelDT = 0; // 0 begin plus, 1 begin minus, 2 end plus, 3 end minus
    int32_t Days = 0, Hours = 0, Mins = 0, Secs = 0;
    bool operator==(const TMomentSetting &) const = default;
};

// The defaults: relative, begin plus nothing, DateTime the present moment.
void InitMomentSetting(TMomentSetting &setting);
// The moment for an interval; a RelDT outside 0 to 3 gives the bare offset.
double ResolveMoment(const TMomentSetting &setting, double begin, double end);
// A child element of the name; reading takes the first such child, attribute by attribute, and
// leaves what is missing or does not convert as it was.
void SaveMomentToXml(const TMomentSetting &setting, pugi::xml_node parent, const char *name);
void LoadMomentFromXml(TMomentSetting &setting, const pugi::xml_node &parent, const char *name);

class TfrmMoment : public QGroupBox {
    Q_OBJECT
  public:
    explicit TfrmMoment(QWidget *parent = nullptr);
    QRadioButton *RdBtnAbsDT, *RdBtnRelDT;
    QDateEdit *DatePicker;
    QTimeEdit *TimePicker;
    QLabel *LblParentInt;
    QComboBox *CBoxRelDT;
    QSpinBox *RxSpEdDays, *RxSpEdHours, *RxSpEdMins, *RxSpEdSecs;
    QLabel *LblDays, *LblHours, *LblMins, *LblSecs;
    QLabel *LblResDT;
    // Runs in the relative mode; the host connects its own handler that refreshes the parent
    // interval and calls UpdateHint.
    QTimer *Timer;

    double ParentBegin = 0, ParentEnd = 0;
    const QString DTFormat = QStringLiteral("dd.mm.yyyy hh:nn:ss");

    void ShowSetting(const TMomentSetting &setting);
    void ReadSetting(TMomentSetting &setting) const;
    void UpdateHint();
    void RdBtnAbsDTClick();
    void DatePickerChange();

  protected:
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    bool loading_ = false;
};

} // namespace jreports
