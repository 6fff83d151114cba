#pragma once
// The chart frame of the historical trend: a chart with navigation tool bars, panel buttons and a
// value list. It keeps its own copy of the trend's panels, reads the archive through its reader
// thread and takes the results over on the main thread.
#include "IJHistory.h"
#include "Platform/Chart/Chart.h"
#include "TrendThread.h"
#include "TrendTypes.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QSlider>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <vector>

class TTovHistoryTrend;
class QGridLayout;

// The panel buttons of a frame, one per panel (Tag: the panel index).
class TButtonsList {
  public:
    int AddItem(QToolBar *owner, int tag, const std::function<void(int)> &onClick, const QFont &font,
                bool transparent, const QString &hint, const QString &caption);
    QToolButton *GetItem(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear();

  private:
    std::vector<QToolButton *> items_;
};

class THistoryTrendFrame : public QFrame {
    Q_OBJECT
  public:
    explicit THistoryTrendFrame(QWidget *owner = nullptr);
    ~THistoryTrendFrame() override;

    // The clock of the frame (UTC date-time); tests put a fixed one in.
    static std::function<TDateTime()> NowUTCProvider;
    static TDateTime NowUTC();
    // UTC to local time and back through the host's archive interface (unchanged without it).
    static TDateTime ToLocal(TDateTime utc);
    static TDateTime ToUTC(TDateTime local);

    void Initialize();
    void ApplySettings(TTovHistoryTrend *trend);
    void SwitchWorkMode(bool work);
    void Deinitialize();
    void SetCBChartChanged(TCBChartChanged callback) { FOnChartChanged = std::move(callback); }
    void CallChartChanged();

    void SetActivePanel(int index);
    int GetActivePanel() const;
    int PanelsCount() const { return static_cast<int>(FPanels.size()); }
    int SeriesCount(int panel) const;
    int ActiveSeriesCount(int panel) const;
    int AnalogSeriesCount(int panel) const;
    const TSeriesPanel *ActivePanel() const;
    TSeriesPanel *ActivePanel();

    // Layout and appearance.
    void SwitchShowPoints(bool on);
    void SwitchShowBorder(bool on);
    void TopPanelOnOff(bool on);
    void RightPanelOnOff(bool on);
    void ValuePanelOnOff(bool on);
    void TimePanelOnOff(bool on);
    void SwitchWatchModeButton(bool on);
    void SwitchTransparentButton(bool on);
    void SwitchTransparentToolBar(bool on);
    void SetBackWallColor(TColor c);
    void SetGridColor(TColor c);
    void SetGroupPanelPosition(int pos);
    void SetListPanelPosition(int pos);
    void SetFixedListHeight(bool on);
    void SwitchValueListAutoSize(bool on);
    void SetMarginLeft(int v);
    void SetMarginRight(int v);
    void SetClipPoints(bool on);
    void SetXlsExportEnable(bool on);
    void SetPrintingEnable(bool on);
    void SetEnableScaleTrackBar(bool on);
    void SetChangeAxisStyleBoxVisible(bool on);
    void SetDiscretAxisStyle(bool separate);
    void SetDiscretAreaTop(int percent);

    void CreatePanelButtons();
    void RefillSeriesList(bool keepSeries);
    bool CreateNewSerie(const SeriesPoints &s);
    void AssignSerie(int index, const SeriesPoints &s, int lineWidth);
    static int SeriesType(const platform::chart::ChartSeries *series);
    void CheckActionList();
    void FillSampleValues(int index, int count);
    void SetDiscretAxis();
    int GetDiscretSerieIndex(int index) const;

    // Requests.
    void UpdateAExecute();
    void RequestNewData();
    void RequestInProgress(bool on);
    void StopRequest();
    void btnStopRequestClick();
    void ThreadCreate();
    void ThreadDestroy();
    void tNeedUpdateTimer();
    void tRequestCompletedTimer();
    void PrepareSeries();
    // Copies the reader's result series into the chart (locked: the interim copy under the series
    // lock; else the final copy with the null values corrected and the hold points added).
    void copyTakeOver(bool locked);
    static void CorrectNullValues(platform::chart::SeriesData &s);
    static void SetFalsePoints(platform::chart::SeriesData &s);
    // The watch-mode window after a request ending at r (UTC) for a span.
    static void WatchWindow(TDateTime r, double span, bool fixInterval, TDateTime &lo, TDateTime &hi);

    // Time navigation and the cursor.
    void ZoomInHorizAExecute();
    void ZoomOutHorizAExecute();
    void TimeStep(double step, bool forward);
    void MinuteBackAExecute() { TimeStep(1.0 / 1440, false); }
    void HourBackAExecute() { TimeStep(1.0 / 24, false); }
    void DayBackAExecute() { TimeStep(1.0, false); }
    void MinuteForwardAExecute() { TimeStep(1.0 / 1440, true); }
    void HourForwardAExecute() { TimeStep(1.0 / 24, true); }
    void DayForwardAExecute() { TimeStep(1.0, true); }
    void ScrollWindow(double delta, bool request = true);
    void MoveLeftAExecute();
    void MoveRightAExecute();
    void MovePageLeftAExecute();
    void MovePageRightAExecute();
    void MoveVizirLeftAExecute();
    void MoveVizirRightAExecute();
    void GoToNow();
    void WrapSelectedAExecute();
    void ShowPointsAExecute();
    void DefaultSettingsAExecute();
    void RestoreSettings();
    void SwitchWatchMode(bool on);
    void tbWatchModeClick();
    void tWatchModeTimer();
    void SetCursorToWatchPosition();
    void SetCursorX(int x);
    void ChartMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos);
    void ChartMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, QPoint pos);
    void ChartMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos);
    void ShowCursorPosHint();
    void RedrawCursor();
    void ShowCursorTime(TDateTime t);
    void SetInterval(TDateTime begin, TDateTime end);
    void ApplyIntervalSettings(TDateTime begin, TDateTime end);
    // "Ширина интервала: ..." for a width in days.
    static QString MeasureHintText(double width);

    // Value list, zones and drawing.
    void RedrawCursorValues();
    int GetNearestLeftPointIndex(int series, TDateTime t) const;
    int GetNearestRightPointIndex(int series, TDateTime t) const;
    QString FormatToStr(int series, double value) const;
    QString ParametrInfoToStr(const QString &alias, int id) const;
    QString PassportInfoToStr(const TPasspHead &head) const;
    QString ValueHintText(int row) const;
    // The detailed hint of the row under a point of the list's viewport; hidden off the rows.
    void lvValuesMouseMove(QPoint pos);
    static QString BuiltInErrorText(int code);
    void lvValuesDblClick(int row);
    void lvValuesSelectItem(int row);
    void lvValuesChange(int row);
    void ChartBeforeDrawSeries(QPainter &p);
    void ChartAfterDraw(QPainter &p);
    void GetCrashBorders(const TPassp &passport, double limits[6]) const;
    QString ChartGetAxisLabel(platform::chart::ChartAxis *axis, double value, const QString &text);
    static QString CalculateDateTimeFormat(double span);

    // Vertical axes.
    void SetLeftAxisStyle(int style);
    void AssignSerieAxis(platform::chart::ChartAxis *axis, const TSerieLeftAxis &rec, TColor color);
    void SetCustomAxisWidth();
    void ShowLeftAxisGrid(int index);
    void SetLeftAxisScale(int index);
    void SetAxisOnRight(bool on);
    void SetVertScale(double factor);
    void tbVertScaleChange();
    void SetMaxVertScale(int k);
    void cbAxisDivideStyleChange();
    void tAxisStyleChangeTimer();
    static QString GetFormatString(int digits);
    void ZoomInVertAExecute();
    void ZoomOutVertAExecute();
    void UndoZoomAExecute();
    void MoveUpAExecute();
    void MoveDownAExecute();

    // The span measured with the mouse (times of its two ends); false when none is measured.
    bool MeasuredInterval(TDateTime &a, TDateTime &b) const;

    void ToolButton2Click();
    void tbPrintClick();
    void tbExportClick();

    // Components.
    QFrame *Panel1 = nullptr;
    QToolBar *tbTop = nullptr;
    platform::chart::Chart *Chart = nullptr;
    QLabel *LRequestInProgress = nullptr;
    QToolBar *tbRightPanel = nullptr;
    QSlider *tbVertScale = nullptr;
    QToolBar *tbPanels = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *pValuesPanel = nullptr;
    QTreeWidget *lvValues = nullptr;
    QWidget *chartArea = nullptr;
    QGridLayout *chartGrid = nullptr;
    QTimer *tRequestCompleted = nullptr, *tNeedUpdate = nullptr, *tWatchMode = nullptr, *tAxisStyleChange = nullptr;
    QToolButton *tbWatchMode = nullptr, *tbRefresh = nullptr, *tbShowPoints = nullptr, *btnStopRequest = nullptr,
                *tbWrapInterval = nullptr, *tbZoomHorizOut = nullptr, *tbZoomHorizIn = nullptr,
                *tbDayBack = nullptr, *tbHourBack = nullptr, *tbMinuteBack = nullptr, *tbMinuteForward = nullptr,
                *tbHourForward = nullptr, *tbDayForward = nullptr, *ToolButton2 = nullptr,
                *tbRestoreSettings = nullptr, *tbExport = nullptr, *tbPrint = nullptr;
    QAction *tbTopSeparator = nullptr;
    QComboBox *cbAxisDivideStyle = nullptr;
    QAction *cbAxisDivideStyleAction = nullptr;
    QToolButton *tbZoomVertOut = nullptr, *tbZoomVertIn = nullptr, *tbUndoZoom = nullptr, *tbMoveUp = nullptr,
                *tbMoveDown = nullptr;
    std::vector<QAction *> timeActions; // the actions of the time buttons and tbWrapInterval

    // State.
    TTovHistoryTrend *FTrend = nullptr;
    std::unique_ptr<THistoryThread> FThread;
    TSeriesPanels FPanels;
    TButtonsList FPanelButtons;
    int FActivePanel = -1;
    bool FWorkMode = false;
    bool FWatchMode = false;
    bool FMnemoVisible = true;
    bool FShowPoints = false, FShowBorder = true;
    bool FTopPanelVisible = true, FRightPanelVisible = true, FValuesPanelVisible = true, FTimePanelVisible = true,
         FWatchModeButtonVisible = true;
    bool FTransparentButtons = false, FTransparentToolBar = false;
    TColor FBackWallColor = 0xC0C0C0, FGridColor = 0x808080, FCursorColor = 0;
    int FCursorWidth = 1;
    int FCursorX = 0;
    TDateTime FCursorTime = 0;
    bool FMeasureMode = false, FDragCursor = false, FMeasured = false;
    int FMeasureStartX = 0, FMeasureEndX = 0;
    uint16_t FVizirStep = CursorMinIncrement;
    int FGroupsButtonHeight = 15, FGroupsButtonWidth = 50;
    bool FGroupsButtonAutoHeight = true, FGroupsButtonAutoWidth = true, FWrapable = true;
    TFont FGroupsButtonFont;
    int FGroupPanelPosition = 0;
    bool FValueListAutoSize = false, FFixedListHeight = false, FShowDetailedHint = true;
    QString FValueListHint; // the detailed hint shown last
    int FListPanelPosition = 0;
    int FValueListHeight = 50;
    int FLeftAxisesStyle = lasCommon;
    int FGridSeries = -1, FScaleSeries = -1;
    double FVertScale = 1.0;
    int FMaxVertScale = 10;
    bool FAxisOnRight = false, FEnableScaleTrackBar = false, FChangeAxisStyleBoxVisible = false;
    bool FAutoScale = false;
    double FSavedLeftMaximum = 0, FSavedLeftMinimum = 0;
    int FAnalogAreaEnd = 100;
    int FMarginLeft = 2, FMarginRight = 2;
    bool FClipPoints = false;
    bool FXLSExportEnable = false, FPrintingEnable = true;
    bool FSeparateDiscretAxis = false;
    int FDiscretAreaTop = 70;
    bool FPaintDiscretBackground = false;
    TColor FDiscretBackgroundColor = 0;
    bool FAddFalsePoints = true;
    bool FUseLocalTime = false;
    uint8_t FBordersMargins = 10;
    TDateTime FTrendBegin = 0, FTrendEnd = 0;
    int FWatchModePeriod = 5000;
    bool FFixInterval = false, FFixDateTimeMask = false;
    QString FDateTimeMask = QStringLiteral("dd mmm yyyy hh:nn:ss::zz");
    bool FValueListReady = true;
    int FRequestTime = 0;
    TCBChartChanged FOnChartChanged;
    bool FDBInfoFetched = false;
    // Per chart series: its custom value axis (nullptr: the left or right axis).
    std::vector<platform::chart::ChartAxis *> FSeriesAxes;
    // The longest main-thread take-over of the last request, in microseconds.
    qint64 FLongestTakeOverUs = 0;

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void buildComponents();
    void layoutChartArea();
    QToolButton *addTopButton(const QString &hint, const QString &caption, void (THistoryTrendFrame::*slot)(),
                              bool time = false);
    double leftPx() const;
    double rightPx() const;
    int xOfTime(TDateTime t) const;
    TDateTime timeOfX(double x) const;
    void drawCursorOverlay();
    void setWindow(TDateTime lo, TDateTime hi);
    QString valueTexts(int series, TDateTime t, QString &timeText) const;
};

// Reader threads that did not stop in time: joined and freed later, off the main thread.
void HandOverStoppedThread(std::unique_ptr<THistoryThread> thread);
// Waits at most timeoutMs until every handed-over thread has been joined, with a log line naming
// them; false when some still run (those then make no further archive call).
bool JoinStoppedThreads(int timeoutMs);
