#pragma once
// The interval setting of reports, branches and algorithms: two borders, each absolute, relative
// to today (a reference day, optionally shifted) or a distance from the other border; its bounds
// for the present moment; its XML element "Interval"; and the frame TfrmInterval that edits it.
#include <QGroupBox>
#include <QString>
#include <cstdint>
#include <functional>
#include <pugixml.hpp>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class QTimer;

namespace jreports {

struct TIntBorder {
    uint8_t TypeBorder = 1; // 0 absolute, 1 relative to today, 2 relative to the other border
    double AbsDate = 0;     // date part used
    bool CurTime = false;   // end border: the current time of day
    double Time = 0;        // time of day (fraction of a day)
    uint8_t TypeRel = 0;    // 0 today, 1 week, 2 month, 3 quarter, 4 half-year, 5 year, 6 ten-day period
    bool Displace = false;
    int32_t SignShift = -1;
    int32_t Shift = 0;
    uint8_t TypeShift = 0; // 0 days, 1 weeks, 2 months, 3 quarters, 4 half-years, 5 years, 6 ten-day periods
    int32_t Monthes = 0, Days = 0, Hours = 0, Mins = 0, Secs = 0;
    bool operator==(const TIntBorder &) const = default;
};

struct TIntTmp {
    TIntBorder Beg, End;
    bool operator==(const TIntTmp &) const = default;
};

// The local present moment as a TDateTime; tests replace the clock.
double IntervalNow();
void SetIntervalClock(std::function<double()> clock); // empty: the system clock

void InitIntBorder(TIntBorder &border);
void InitIntervalSetting(TIntTmp &interval);
// The defaults with two absolute borders at the local moments given (the end not "now").
TIntTmp AbsoluteInterval(double begin, double end);
void CalcIntervalBounds(const TIntTmp &interval, double &begin, double &end);

double DecadeStart(double date);
double DecadeEnd(double date);
double ShiftDecades(double date, int count, bool toStart);

// "Interval" with "Beg" and "End" appended to the node; read from the node's first "Interval"
// child, every attribute that is present (the rest stays). Unconvertible values raise.
void SaveIntervalToXml(const TIntTmp &interval, pugi::xml_node node);
void LoadIntervalFromXml(TIntTmp &interval, const pugi::xml_node &node);

// List position to code of the reference and unit lists (the ten-day period is third), and back.
int ListPosToCode(int position);
int CodeToListPos(int code);

class TfrmInterval : public QGroupBox {
    Q_OBJECT
  public:
    explicit TfrmInterval(QWidget *parent = nullptr);

    QRadioButton *RBtnAbsBegDt, *RBtnRelBegDt, *RBtnBegDtRelEnd;
    QDateEdit *DPickBegDt;
    QLabel *LblBegTime;
    QTimeEdit *TPickBegTime;
    QWidget *PnlRelBeg;
    QComboBox *CBoxRelBegDt, *CBoxSignBegShift, *CBoxBegShift;
    QSpinBox *RxSpEdBegShift;
    QWidget *PnlBegRelEnd;
    QSpinBox *RxSpEdMoRelEnd, *RxSpEdDRelEnd, *RxSpEdHRelEnd, *RxSpEdMRelEnd, *RxSpEdSRelEnd;

    QRadioButton *RBtnAbsEndDt, *RBtnRelEndDt, *RBtnEndDtRelBeg;
    QDateEdit *DPickEndDt;
    QLabel *LblEndTime;
    QTimeEdit *TPickEndTime;
    QCheckBox *ChBoxCurTime;
    QWidget *PnlRelEnd;
    QComboBox *CBoxRelEndDt, *CBoxSignEndShift, *CBoxEndShift;
    QSpinBox *RxSpEdEndShift;
    QWidget *PnlEndRelBeg;
    QSpinBox *RxSpEdMoRelBeg, *RxSpEdDRelBeg, *RxSpEdHRelBeg, *RxSpEdMRelBeg, *RxSpEdSRelBeg;

    QLabel *LblResInt;
    QTimer *Timer;

    void UpdateControls();
    void ShowResultRange();

  protected:
    void changeEvent(QEvent *event) override;

  private:
    bool loading_ = false;
};

void IntervalToFrame(TfrmInterval &frame, const TIntTmp &interval);
void FrameToInterval(const TfrmInterval &frame, TIntTmp &interval);

} // namespace jreports
