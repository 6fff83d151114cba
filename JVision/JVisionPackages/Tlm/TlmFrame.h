#pragma once
// The telemeasurement chart frame: the list of metering points, the quantity and phase buttons,
// the navigation panels, the live mode and the chart with its series set; the export of the shown
// series to a spreadsheet.
#include "JVMOI.h"
#include "Platform/Chart/Chart.h"
#include "VSL.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDateEdit;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QSplitter;
class QTimeEdit;
class QTimer;
class QToolButton;
class QWidget;

#pragma pack(push, 1)
// Address of a metering point.
struct TTlmPointAddr {
    uint8_t StationID = 0;
    uint8_t JLogicAddr = 0;
    uint16_t TUAddr = 0;
};
#pragma pack(pop)
static_assert(sizeof(TTlmPointAddr) == 4);

// One line of the metering-point list: name "=" path, and its address when known.
struct TTlmItem {
    QString name;
    QString path;
    std::optional<TTlmPointAddr> addr;
    QString line() const { return name + QLatin1Char('=') + path; }
};

// The chart palette of metering points (0x00BBGGRR), indexed by the point's place mod 20.
TColor tlmPaletteColor(int index);

// The export table: header texts (the first is "время"), distinct times (whole seconds,
// ascending) and one value per shown series and time.
struct TlmExportPoint {
    double x = 0, y = 0;
    int column = 0;
};
struct TlmExportTable {
    QStringList headers;
    std::vector<double> times;
    std::vector<std::vector<std::optional<double>>> values; // [row][column]
};
// The most value columns a spreadsheet sheet takes beside the time column.
constexpr int kTlmMaxExportColumns = 16383;
TlmExportTable buildTlmExportTable(const QStringList &seriesHeaders, std::vector<TlmExportPoint> points);
// Writes the sheet "данные телеизмерений"; false with a message on failure. writtenPath gets the
// file name actually written (".xls" becomes ".xlsx").
bool writeTlmExport(const TlmExportTable &table, const QString &path, QString *writtenPath, QString *error);

class TTlm_Frame : public TControl {
    Q_OBJECT
    Q_PROPERTY(double Interval READ GetInterval WRITE SetInterval)
    Q_PROPERTY(TAxisMin AxisMin READ GetAxisMin WRITE SetAxisMin)
    Q_PROPERTY(TAxisMax AxisMax READ GetAxisMax WRITE SetAxisMax)
    Q_PROPERTY(bool ZommedOrPanned READ GetZommedOrPanned)
    Q_PROPERTY(bool Active READ GetActive WRITE SetActive)
    Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
  public:
    enum TUserKind { ukTelemech = 0, ukAnalit = 1 };
    Q_ENUM(TUserKind)
    enum TAxisMin { amnAuto = 0, amnFix = 1, amnZero = 2 };
    Q_ENUM(TAxisMin)
    enum TAxisMax { amxAuto = 0, amxFix = 1 };
    Q_ENUM(TAxisMax)
    enum TTimeShift { ttsMinute = 0, ttsHour = 1, ttsDay = 2, ttsMonth = 3 };
    Q_ENUM(TTimeShift)

    explicit TTlm_Frame(QWidget *owner);
    ~TTlm_Frame() override;

    void ChangeChart();
    void AssignList();
    int FillParIdList(QStringList &codes) const;
    int FillParDBList(QStringList &out, const QString &groupPath) const;
    void ActivateSeries(int key, bool active);
    void HighlightSeries();
    void ChartCaption();
    void AsRadioGroup(QAction *a);
    virtual TUserKind UserKind() const { return ukTelemech; }
    void ChangeUserKind(TUserKind kind);
    void CleanChart();

    // Time window.
    void SetHistoryLimits(double min, double max);
    void SetHistoryDepth(double max);
    double GetInterval() const { return interval_; }
    void SetInterval(double w);
    TTimeShift timeShift() const { return timeShift_; }
    void SetTimeShift(TTimeShift k);
    static double ShiftTimeBck(double t, TTimeShift kind, bool snap);
    static double ShiftTimeFwd(double t, TTimeShift kind, bool snap);
    // The shift buttons; false (and a beep) when the move is refused.
    bool ShiftLN(bool ctrl);
    bool ShiftRN(bool ctrl);
    bool ShiftNL(bool ctrl);
    bool ShiftNR(bool ctrl);
    bool ShiftLL(bool ctrl);
    bool ShiftRR(bool ctrl);
    TAxisMin GetAxisMin() const { return axisMin_; }
    TAxisMax GetAxisMax() const { return axisMax_; }
    void SetAxisMin(TAxisMin m);
    void SetAxisMax(TAxisMax m);
    bool GetZommedOrPanned() const { return zommedOrPanned_; }
    bool GetActive() const;
    void SetActive(bool on);
    TColor GetColor() const { return color_; }
    void SetColor(TColor c);
    bool liveMode() const;
    // The live switch as a click on its button does it.
    void SetLiveMode(bool on, bool fromButton);
    void AnimateBtnLiveChart();
    uint16_t animationCounter() const { return animation_; }
    // One timer tick (the timer calls it every second).
    void TimerTimer();
    // The idle update of the actions (also run after every handler).
    void ActionList1Update();
    // 10.166: the table of the shown series, and the whole export with its dialogs.
    TlmExportTable exportTable() const;
    void ActExcelExecute();
    // The folder "History\Exported\" of the project (made when missing); empty without a project.
    QString exportFolder() const;

    // The clock: the current local date-time (tests set it).
    std::function<double()> Now;
    // The save dialog of the export (the default name given) and the opening of the written file;
    // tests replace them.
    std::function<QString(const QString &)> AskExportFile;
    std::function<bool(const QString &)> OpenFile;
    QString LastExportFile;
    // Refused moves counted (and a beep).
    int beeps() const { return beeps_; }

    std::vector<TTlmItem> Items;
    QString UnitI, UnitU, UnitP, UnitQ, UnitS, UnitF;

    TVSL *series() const { return vsl_.get(); }
    platform::chart::Chart *chart() const { return chart_; }
    QListWidget *checkList() const { return clb_; }

    QAction *ActI, *ActU, *ActP, *ActQ, *ActS, *ActCos, *ActF;
    QAction *ActPhA, *ActPhB, *ActPhC, *ActPhABC;
    QAction *ActNavi, *ActShowPoints, *ActExcel, *ActRefresh, *ActLiveChart;
    QAction *ActCheckAll, *ActUncheckAll, *ActInvert;

  protected:
    // The owner's adjust mode and preset window width (days).
    virtual bool inAdjustMode() const { return false; }
    virtual double initialDepthDays() const { return 5.0 / 1440.0; }
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void buildUi();
    QToolButton *toolButton(QAction *a, QWidget *parent);
    QToolButton *smallButton(const QString &name, const QString &text, const QString &hint, QWidget *parent);
    void quantityExecuted(QAction *a);
    void chartScroll();
    void chartUndoZoom();
    void CLBClick();
    void CLBClickCheck(QListWidgetItem *item);
    void chartDoubleClick();
    void chartClickSeries(platform::chart::ChartSeries *s);
    void setAllChecks(int mode); // 0 uncheck, 1 check, 2 invert
    void pickersFollowWindow();
    void leftPickerChanged();
    void rightPickerChanged();
    void beep();
    int rowOfKey(int key) const { return key; }
    void axisLabels(platform::chart::ChartAxis *axis, const std::vector<double> &values);
    QString axisLabel(platform::chart::ChartAxis *axis, double value, const QString &text);
    void stepAxisMin();
    void stepAxisMax();

    platform::chart::Chart *chart_ = nullptr;
    std::unique_ptr<TVSL> vsl_;
    QListWidget *clb_ = nullptr;
    QLabel *LblChartTitle = nullptr;
    QLabel *LblTimer = nullptr;
    QToolButton *BtnError = nullptr, *BtnUnZoom = nullptr, *BtnSQLQuery = nullptr, *BtnChartPaint = nullptr;
    QToolButton *BtnLiveChart = nullptr, *BtnTimeShift = nullptr;
    QToolButton *BtnAxisYmax = nullptr, *BtnAxisYmin = nullptr, *BtnRefresh = nullptr, *BtnChartColor = nullptr;
    QToolButton *BtnShiftLN = nullptr, *BtnShiftRN = nullptr, *BtnShiftLL = nullptr, *BtnShiftRR = nullptr,
                *BtnShiftNL = nullptr, *BtnShiftNR = nullptr;
    QDateEdit *DatePickLeft = nullptr, *DatePickRight = nullptr;
    QTimeEdit *TimePickLeft = nullptr, *TimePickRight = nullptr;
    QWidget *PnlNaviHorz = nullptr, *PnlNaviVert = nullptr;
    QMenu *PMnuPoints = nullptr, *PMnuTimeShift = nullptr, *PMnCLB = nullptr;
    QTimer *timer_ = nullptr;
    QPixmap ImgLiveChart, ImgLiveChartAll;

    double interval_ = 5.0 / 1440.0;
    TAxisMin axisMin_ = amnFix;
    TAxisMax axisMax_ = amxFix;
    bool zommedOrPanned_ = false;
    TTimeShift timeShift_ = ttsMinute;
    TColor color_ = 0xFFFFFF;
    uint16_t animation_ = 0;
    long long lastMoveSlot_ = 0;
    int beeps_ = 0;
    bool settingPickers_ = false;
    Qt::KeyboardModifiers clickMods_;
    bool inCheckHandler_ = false;
    // Saved before a zoom.
    bool savedLive_ = false;
    TAxisMin savedMin_ = amnAuto;
    TAxisMax savedMax_ = amxAuto;
    // Label layout of one paint.
    bool someTime_ = false, allTimes_ = true, shortWindow_ = false;
    QString firstTime_, lastTime_;
};
