#pragma once
// TDiagram, the mimic object "Диаграмма": a pie, bar or horizontal-bar diagram with one slice or bar
// per point, showing live passport values (operative) or archive statistics over a period that
// ends now (historical, read by a TDiagramThread per query). It holds one chart that fills it.
#include "JVMOI.h"
#include "Pelko_types.h"

#include <QMenu>
#include <QTimer>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform::chart {
class Chart;
class ChartSeries;
} // namespace platform::chart

class TDiagramThread;

inline constexpr const char *PelkoDiagramGUID = "{6D10E711-AD7F-4D17-A197-8C5A595C7C11}";

// A manual-reset event: set stays set until reset; wait returns at once while set.
class TManualResetEvent {
  public:
    void Set();
    void Reset();
    void Wait();
    bool IsSet() const;

  private:
    mutable std::mutex lock_;
    std::condition_variable cv_;
    bool set_ = false;
};

class TDiagram : public TControl, public IMOXMLSaveRestore, public IMOPassp, public IMOAdjust {
    Q_OBJECT
    Q_INTERFACES(IMOXMLSaveRestore IMOPassp IMOAdjust)
  public:
    Q_INVOKABLE explicit TDiagram(QWidget *owner);
    ~TDiagram() override;

    // IMOXMLSaveRestore: the element "Diagram".
    void GetXMLControlData(pugi::xml_node node) override;
    void SetXMLControlData(pugi::xml_node node) override;
    // IMOPassp
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorText) override;
    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;

    // Used by the dialogs.
    void BFillSampleValues();
    void ChangeDiagramType(TDiagView view);
    void ShowHideAxisWalls(bool show);
    // Removes point index and its series value.
    bool DeletePieOrBar(int index);
    // The common repaint after new values (a state or a query result; waiting: before the first).
    void DiagramRepaint(int code, bool waiting);

    platform::chart::Chart *Chart() const { return chart_; }
    platform::chart::ChartSeries *Series() const;
    // The hint and whether it is shown as the tool-tip.
    QString Hint() const { return hint_; }
    bool ShowHint() const { return showHint_; }
    QMenu *RefreshMenu() const { return refreshMenu_; }
    // The menu the control shows on a right click (nullptr: none).
    QMenu *PopupMenu() const { return popupAttached_ ? refreshMenu_ : nullptr; }
    bool WorkerRunning() const { return worker_ != nullptr; }
    bool StartThreadTimerActive() const { return startThreadTimer_.isActive(); }
    int HistoryTimerInterval() const { return historyTimer_.interval(); }
    bool HistoryTimerActive() const { return historyTimer_.isActive(); }

    // Chart settings the file keeps beside the chart's own (fonts and colours as the file has them).
    void SetMarksFont(const TFont &f);
    const TFont &MarksFont() const { return marksFont_; }
    void SetLegendFont(const TFont &f);
    const TFont &LegendFont() const { return legendFont_; }
    void SetLegendColor(TColor c);
    TColor LegendColor() const { return legendColor_; }
    void SetLegendFrameColor(TColor c);
    TColor LegendFrameColor() const { return legendFrameColor_; }
    void SetLegendShadowColor(TColor c);
    TColor LegendShadowColor() const { return legendShadowColor_; }
    void SetBackColor(TColor c);
    TColor BackColor() const { return backColor_; }
    void SetShowBorder(bool on);
    bool BorderShown() const;
    // Applies the title fields to the chart title (the configured look).
    void ApplyTitle();
    // The alignment ordinal of the title (0 left, 1 right, 2 centre) and back.
    static int AlignmentOrdinal(int chartAlignment);
    void SetHistRefreshTime(uint16_t minutes);

    TDiagView diagram_view = dvPie;
    bool isShowAxis = false;
    bool isShownTitle = false;
    TFont TitleFont;
    int TitleAlignment = 2;
    TColor TitleColor;
    QStringList TitleStrings;
    int TitleBrushStyle = 0;
    TArrayParDiagramOptions Points;
    bool ShowingMessage = false;
    TDiagType DiagramType = dtOperative;
    THistDiagQueryType HistDiagQueryType = hdqtAverage;
    THistDiagQueryGapType HistDiagQueryGapType = hdqgtDynamicStart;
    double HistGap = 30.0 / 1440;
    uint16_t HistRefreshTime = 1;

    // The worker's hand-over.
    TManualResetEvent &ReadyEvent() { return readyEvent_; }
    void HistoryTimerTick();
    void StartThreadTimerTick();
    void NeedUpdateTimerTick();

  protected:
    void resizeEvent(QResizeEvent *e) override;

  private:
    void setHint(const QString &text);
    void setShowHint(bool on);
    void setValue(int index, double value);
    void messageMode(const QString &text);
    void releaseWorker();
    void RefreshHDiagram();
    void applyFonts();

    platform::chart::Chart *chart_ = nullptr;
    QString hint_;
    bool showHint_ = false;
    TFont marksFont_;
    TFont legendFont_;
    TColor legendColor_;
    TColor legendFrameColor_;
    TColor legendShadowColor_;
    TColor backColor_;
    QMenu *refreshMenu_ = nullptr;
    bool popupAttached_ = false;
    QTimer historyTimer_;
    QTimer startThreadTimer_;
    QTimer needUpdateTimer_;
    TManualResetEvent readyEvent_;
    std::unique_ptr<TDiagramThread> worker_;
};
