#pragma once
// TKeldaChart, the mimic object "Параметрический график": the creeping XY chart of two passports
// (X horizontal, Y vertical) with the tail of the last seconds and a tolerance zone around a centre
// line; while "Контроль" is ticked the control turns to the alarm colour when the point leaves the
// zone and back when it returns. It holds one chart that fills it.
#include "JVMOI.h"
#include "Pelko_types.h"

#include <QMenu>
#include <functional>

namespace platform::chart {
class Chart;
class ChartSeries;
} // namespace platform::chart

inline constexpr const char *KeldaDiagramGUID = "{6D10E711-AD7F-1234-9876-8C5A595C7C11}";

// The chart's settings and passport state.
struct TDimaTrend {
    TPassp PaspX{};
    TPassp PaspY{};
    TPasspHandle PasspIDX = nullptr;
    TPasspHandle PasspIDY = nullptr;
    float LastX = PSEUDO_NULL;
    float LastY = PSEUDO_NULL;
    uint16_t Tail = 10;
    QString Capt = QStringLiteral("Параметрический график");
    bool PasspsReselected = true;
    uint8_t MarkStyle = 1;
    QString Items;
    float ZoneMax = 0;
    float ZoneMin = 0;
};

class TKeldaChart : public TControl, public IMOXMLSaveRestore, public IMOPassp, public IMOAdjust {
    Q_OBJECT
    Q_INTERFACES(IMOXMLSaveRestore IMOPassp IMOAdjust)
  public:
    Q_INVOKABLE explicit TKeldaChart(QWidget *owner);
    ~TKeldaChart() override;

    void GetXMLControlData(pugi::xml_node node) override;
    void SetXMLControlData(pugi::xml_node node) override;
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorText) override;
    void SetAdjustMode() override {}
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override {}

    void CutTail();
    void KeyValuesToSeries(const QString &items, float zoneMax, float zoneMin);
    bool ZoneExists() const;
    bool ZoneOk() const;
    void AutoSetColor();
    // The menu: whether it may open (and the state of "Сброс"), "Контроль", "Сброс".
    bool DoPopup();
    void DoControl();
    void DoZoneReset();
    // The chart title from Capt and the top margin (0 with a title, 6 without).
    void ApplyCaption();
    // The cipher and units of a passport for an axis title, or "параметр не задан".
    static QString AxisCaption(const TPasspHead &head);

    TDimaTrend Trend;
    TColor ColorBackground;
    TColor ColorAlarm;
    TColor ColorForeground() const { return colorForeground_; }
    void SetColorForeground(TColor c);
    // The control's colour now.
    TColor ControlColor() const { return controlColor_; }
    platform::chart::Chart *Chart() const { return chart_; }
    platform::chart::ChartSeries *Series(int i) const;
    QMenu *Popup() const { return menu_; }
    QAction *ControlItem() const { return control_; }
    QAction *ResetItem() const { return reset_; }
    QString Hint() const { return hint_; }

    // The tick count of the tail's labels: the low 32 bits of a monotonic millisecond clock (tests
    // set their own).
    static std::function<uint32_t()> TickProvider;
    static uint32_t TickCount();

  protected:
    void resizeEvent(QResizeEvent *e) override;

  private:
    void setControlColor(TColor c);
    void setHint(const QString &text);
    QString pointLabel(float x, float y) const;

    platform::chart::Chart *chart_ = nullptr;
    QMenu *menu_ = nullptr;
    QAction *control_ = nullptr;
    QAction *reset_ = nullptr;
    TColor colorForeground_;
    TColor controlColor_;
    QString hint_;
};
