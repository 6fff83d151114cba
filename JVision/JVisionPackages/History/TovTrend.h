#pragma once
// The mimic object "Оперативный тренд": the current values of passports from the host's normal
// polling group as time series on one chart while the mimic is open. Analog passports are drawn
// against the left axis, discrete ones as stacked 0/1 steps in bands against the right axis; in
// work mode every pen is continued to the right edge of the plot and marked there with an arrow.
#include "JVMOI.h"
#include "TrendTypes.h"

#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QPainter;

namespace platform::chart {
class Chart;
class ChartAxis;
class ChartSeries;
} // namespace platform::chart

class TTovTrend : public TControl, public IMOXMLSaveRestore, public IMOPassp, public IMOAdjust {
    Q_OBJECT
    Q_INTERFACES(IMOXMLSaveRestore IMOPassp IMOAdjust)
  public:
    Q_INVOKABLE explicit TTovTrend(QWidget *owner);
    ~TTovTrend() override;

    platform::chart::Chart *Chart() const { return FChart; }

    // One record per chart series: record i describes chart series i.
    TArrayOfSeries FSeries;
    platform::chart::ChartAxis *FSelfWriterAxis = nullptr;
    bool FAutomaticBorders = false;
    uint8_t FValuePrecision = 0;
    bool FPaintDiscretBackground = false;
    TColor FDiscretBackgroundColor = 0;
    TPointForOut FPoint;
    bool FUseLocalTime = true;
    int FSelfWriterX = 0;
    uint8_t FBordersMargins = 10;
    bool FShowPoints = false;
    QMenu *FPopupMenu = nullptr;
    std::vector<QAction *> FMenuItems;
    uint8_t FWhatShowInLegend = 0;
    // The fonts as the mimic file stores them; the chart draws with their QFont and colour.
    TFont FLeftAxisFont, FBottomAxisFont, FLegendFont;
    bool FWorkMode = false;
    // Axes and grid shown; the value and time axes each shown (both need the first).
    bool FAxisVisible = true, FLeftAxisVisible = true, FBottomAxisVisible = true;
    void ApplyAxesVisible();

    // IMOXMLSaveRestore
    void GetXMLControlData(pugi::xml_node node) override;
    void SetXMLControlData(pugi::xml_node node) override;
    // IMOPassp
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorText) override;
    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool creating, int32_t x, int32_t y) override;
    void SetWorkMode() override;

    // Appends a chart series and, unless keepArray, a default record.
    bool CreateNewSerie(bool keepArray);
    void AssignSerie(int index, uint8_t seriesType, bool invertStairs, bool approximate, uint8_t valueKind,
                     int lineWidth, TColor color, const QString &title);
    // AssignSerie with the settings of record index.
    void AssignSerie(int index);
    int GetFirstAnalogSerie() const;
    static uint8_t SeriesType(const platform::chart::ChartSeries *series);
    void SetDiscretAxis();
    void SqueezeDiscretSeries(int index);
    void DisplaceDiscretSeries(int index);
    void FillSampleValues(int index, int count);
    void UpdateLegend();
    void SwapSelfWriterMode(bool on);
    void CalculateDateTimeFormat();
    void SetSelfWriterAxisBounds();
    // Point markers of every line series (menu "Точки" and the options dialog).
    void SetShowPoints(bool on);
    // Removes series i with its record, re-banding the discrete series before it.
    void DeleteSerie(int index);
    // The band of a discrete series: the number of discrete series after it.
    int DiscretBand(int index) const;
    int DiscretCount() const;
    void RebuildPopupMenu();
    // Time window width in days; setting it makes the window [now - W, now].
    double IntervalWidth() const;
    void SetIntervalWidth(double days);
    void SetLeftAxisFont(const TFont &font);
    void SetBottomAxisFont(const TFont &font);
    void SetLegendFont(const TFont &font);

    // True while the object keeps the element of a load that ended early (written back as read).
    bool HasKeptControlXML() const { return static_cast<bool>(FKeptXML); }
    // The settings were changed: a kept element of an incomplete load is dropped.
    void SettingsChanged() { FKeptXML.reset(); }
    // The live settings in their XML form (what GetXMLControlData writes without a kept element).
    std::string SettingsText() const;

    // Local time now; the clock unless a test sets it.
    static std::function<TDateTime()> NowProvider;
    static TDateTime Now();

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void DefineValuesForTimePoint(bool got, const TPassp &passport, int index, TDateTime &t);
    void RepaintChart(platform::chart::ChartSeries *target);
    void RedrawSelfWriter(QPainter *painter);
    void ShowDiscretBackground(QPainter *painter);
    void ShiftDiscretSeries(int index, double dy);
    // False when a part was skipped (the load is incomplete).
    bool readSettings(pugi::xml_node root);
    void writeSettings(pugi::xml_node root) const;
    void ClearMenu();

    platform::chart::Chart *FChart = nullptr;
    std::unique_ptr<pugi::xml_document> FKeptXML;
    // Pixel mapping of the last layout, taken once per update.
    struct Mapping {
        double x0 = 0, xk = 0, yl0 = 0, ylk = 0, yr0 = 0, yrk = 0;
        bool valid = false;
    } FMap;
};
