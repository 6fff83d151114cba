#pragma once
// The chart layer of the system: a chart widget (Chart) with its axes, series, legend and titles,
// the same chart drawn into any QPainter (image, printer, PDF), and owner hooks as virtual
// methods and Qt signals. Colours are QColor and fonts QFont (pixel sizes).
#include "Platform/Chart/ChartTypes.h"
#include "Platform/Chart/SeriesData.h"

#include <QColor>
#include <QHash>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
namespace platform::format {
struct FormatSettings;
}
class QDragMoveEvent;
class QDragEnterEvent;
class QDropEvent;

namespace platform::chart {

class Chart;
class TextCache;

// A property with a getter and a setter that schedules a repaint of the chart.
#define PCHART_PROPERTY(Type, name, Setter, ...)                                                               \
  public:                                                                                                      \
    const Type &name() const { return m_##name; }                                                              \
    void Setter(const Type &v) {                                                                               \
        m_##name = v;                                                                                          \
        changed();                                                                                             \
    }                                                                                                          \
                                                                                                               \
  private:                                                                                                     \
    Type m_##name{__VA_ARGS__};

class ChartElement {
  public:
    explicit ChartElement(Chart *chart) : m_chart(chart) {}
    virtual ~ChartElement() = default;
    ChartElement(const ChartElement &) = delete;
    ChartElement &operator=(const ChartElement &) = delete;
    Chart *chart() const { return m_chart; }

  protected:
    void changed();
    Chart *m_chart;
};

QFont defaultChartFont(int pixelSize = 11);

// Title (above the plot) and foot (below it).
class ChartTitle : public ChartElement {
  public:
    using ChartElement::ChartElement;
    PCHART_PROPERTY(bool, visible, setVisible, true)
    PCHART_PROPERTY(QStringList, lines, setLines)
    PCHART_PROPERTY(TextAlignment, alignment, setAlignment, TextAlignment::Center)
    PCHART_PROPERTY(QFont, font, setFont, defaultChartFont(12))
    PCHART_PROPERTY(QColor, fontColor, setFontColor, Qt::blue)
    PCHART_PROPERTY(QColor, color, setColor, Qt::white)
    PCHART_PROPERTY(bool, transparent, setTransparent, true)
    PCHART_PROPERTY(bool, frameVisible, setFrameVisible, false)
    PCHART_PROPERTY(QColor, frameColor, setFrameColor, Qt::black)
  public:
    void setText(const QString &text) { setLines(text.split(QLatin1Char('\n'))); }
    QString text() const { return m_lines.join(QLatin1Char('\n')); }
    // Where it was drawn last (empty when hidden).
    QRect rect() const { return m_rect; }

  private:
    friend class Chart;
    QRect m_rect;
};

struct LegendItem {
    QString text;
    QColor color;
    class ChartSeries *series = nullptr;
    int pointIndex = -1; // pie items
    QRect rect;
};

class ChartLegend : public ChartElement {
  public:
    using ChartElement::ChartElement;
    PCHART_PROPERTY(bool, visible, setVisible, true)
    PCHART_PROPERTY(LegendAlignment, alignment, setAlignment, LegendAlignment::Right)
    PCHART_PROPERTY(QFont, font, setFont, defaultChartFont())
    PCHART_PROPERTY(QColor, fontColor, setFontColor, Qt::black)
    PCHART_PROPERTY(QColor, color, setColor, Qt::white)
    PCHART_PROPERTY(bool, transparent, setTransparent, false)
    PCHART_PROPERTY(bool, frameVisible, setFrameVisible, true)
    PCHART_PROPERTY(QColor, frameColor, setFrameColor, Qt::black)
    PCHART_PROPERTY(QColor, shadowColor, setShadowColor, QColor(0x80, 0x80, 0x80))
    PCHART_PROPERTY(int, shadowSize, setShadowSize, 3)
    // Offset of a left or right legend from the top, percent of the chart height.
    PCHART_PROPERTY(int, topPos, setTopPos, 0)
    // Width of the colour mark, percent of the widest item text.
    PCHART_PROPERTY(int, colorWidth, setColorWidth, 20)
    PCHART_PROPERTY(bool, resizeChart, setResizeChart, true)
    PCHART_PROPERTY(bool, inverted, setInverted, false)
    PCHART_PROPERTY(int, horizMargin, setHorizMargin, 0)
    PCHART_PROPERTY(int, vertMargin, setVertMargin, 0)
    // Rows shown at most (0: all); a colour for lines between items (invalid: none).
    PCHART_PROPERTY(int, maxRows, setMaxRows, 0)
    PCHART_PROPERTY(QColor, dividingLinesColor, setDividingLinesColor)
    PCHART_PROPERTY(PieLegendStyle, pieTextStyle, setPieTextStyle, PieLegendStyle::Label)
    // One item per value of the first active series whatever its kind (a pie always lists its values).
    PCHART_PROPERTY(bool, listValues, setListValues, false)
    PCHART_PROPERTY(std::optional<int>, forcedLeft, setForcedLeft)
    PCHART_PROPERTY(std::optional<int>, forcedRight, setForcedRight)
  public:
    // The legend of the last layout.
    QRect rect() const { return m_rect; }
    int itemCount() const { return static_cast<int>(m_items.size()); }
    const LegendItem &item(int i) const { return m_items[static_cast<std::size_t>(i)]; }
    // Index of the item under a point of the chart, or -1.
    int itemAt(const QPoint &p) const;

  private:
    friend class Chart;
    QRect m_rect;
    std::vector<LegendItem> m_items;
};

struct AxisLabel {
    double value = 0;
    QString text;
};

class ChartAxis : public ChartElement {
  public:
    ChartAxis(Chart *chart, bool horizontal, bool otherSide, bool custom);

    bool isHorizontal() const { return m_horizontal; }
    bool isCustom() const { return m_custom; }

    // Placement: start and end in percent of the plot height (width), position in percent (negative:
    // outside the plot), other side (right of the plot for vertical axes, above it for horizontal).
    PCHART_PROPERTY(double, startPosition, setStartPosition, 0.0)
    PCHART_PROPERTY(double, endPosition, setEndPosition, 100.0)
    PCHART_PROPERTY(double, positionPercent, setPositionPercent, 0.0)
    PCHART_PROPERTY(bool, otherSide, setOtherSide, false)

    PCHART_PROPERTY(bool, visible, setVisible, true)
    PCHART_PROPERTY(bool, axisVisible, setAxisVisible, true)
    PCHART_PROPERTY(QColor, axisColor, setAxisColor, Qt::black)
    PCHART_PROPERTY(int, axisWidth, setAxisWidth, 1)
    PCHART_PROPERTY(bool, gridVisible, setGridVisible, true)
    PCHART_PROPERTY(QColor, gridColor, setGridColor, QColor(0xC0, 0xC0, 0xC0))
    PCHART_PROPERTY(Qt::PenStyle, gridStyle, setGridStyle, Qt::DotLine)
    PCHART_PROPERTY(int, tickLength, setTickLength, 4)
    PCHART_PROPERTY(int, tickInnerLength, setTickInnerLength, 0)
    PCHART_PROPERTY(bool, minorTicksVisible, setMinorTicksVisible, true)
    PCHART_PROPERTY(int, minorTickCount, setMinorTickCount, 3)
    PCHART_PROPERTY(int, minorTickLength, setMinorTickLength, 2)

    PCHART_PROPERTY(bool, automaticMinimum, setAutomaticMinimum, true)
    PCHART_PROPERTY(bool, automaticMaximum, setAutomaticMaximum, true)
    // Desired increment (0: automatic); for date-time axes in days.
    PCHART_PROPERTY(double, increment, setIncrement, 0.0)
    PCHART_PROPERTY(bool, logarithmic, setLogarithmic, false)
    PCHART_PROPERTY(bool, inverted, setInverted, false)

    PCHART_PROPERTY(bool, labelsVisible, setLabelsVisible, true)
    PCHART_PROPERTY(QFont, labelsFont, setLabelsFont, defaultChartFont())
    PCHART_PROPERTY(QColor, labelsColor, setLabelsColor, Qt::black)
    PCHART_PROPERTY(int, labelsAngle, setLabelsAngle, 0) // 0, 90, 180, 270
    PCHART_PROPERTY(int, labelsSize, setLabelsSize, 0)   // reserved size in pixels, 0: the widest label
    PCHART_PROPERTY(AxisLabelStyle, labelStyle, setLabelStyle, AxisLabelStyle::Value)
    PCHART_PROPERTY(bool, labelsMultiLine, setLabelsMultiLine, false) // a blank starts a new line
    PCHART_PROPERTY(QString, valueFormat, setValueFormat, QStringLiteral("#,##0.###"))
    PCHART_PROPERTY(QString, dateTimeFormat, setDateTimeFormat) // empty: chosen by the step
    PCHART_PROPERTY(bool, dateTime, setDateTime, false)
    PCHART_PROPERTY(bool, exactDateTime, setExactDateTime, true)

    PCHART_PROPERTY(QString, title, setTitle)
    PCHART_PROPERTY(int, titleAngle, setTitleAngle, 0)
    PCHART_PROPERTY(QFont, titleFont, setTitleFont, defaultChartFont())
    PCHART_PROPERTY(QColor, titleColor, setTitleColor, Qt::black)

  public:
    bool automatic() const { return m_automaticMinimum && m_automaticMaximum; }
    void setAutomatic(bool on);
    // The range; while automatic it reads the range of the last layout.
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    void setMinimum(double v);
    void setMaximum(double v);
    // Sets both ends and turns the automatic flags off.
    void setMinMax(double lo, double hi);
    // Whether the axis shows date-times (its flag, or a series on it with date-time X).
    bool isDateTime() const;

    // Value to pixel and back, in the coordinates of the last layout.
    double calcPosValue(double value) const;
    double calcPosPoint(double pixel) const;
    int calcXPosValue(double v) const { return static_cast<int>(std::floor(calcPosValue(v))); }

    // Measurements of the last layout.
    int axisPosition() const { return m_pos; }  // the axis line's x (vertical) or y (horizontal)
    int startPixel() const { return m_startPx; } // top (vertical) or left (horizontal)
    int endPixel() const { return m_endPx; }
    int labelWidth(double value) const;          // width of the label text of a value (screen fonts)
    int maxLabelWidth() const { return m_maxLabelWidth; }
    int labelHeight() const;
    int tickExtent() const;                      // outer ticks and the gap before the labels
    int titleSize() const;
    int labelsPosition() const { return m_labelsPos; } // where labels start, away from the axis line
    int titlePosition() const { return m_titlePos; }
    const std::vector<AxisLabel> &labels() const { return m_labels; }
    // Increment used by the last layout.
    double currentIncrement() const { return m_currentIncrement; }

  private:
    friend class Chart;
    QString defaultLabelText(double value) const;
    // The text of a number in the value format, through the texts made lately (while labels are computed).
    QString numberText(double value);
    // Pixel of a value in linear (for logarithmic axes: log10) units; one expression for every caller, so
    // that a point lands in the same pixel column wherever it is mapped.
    double pixelOfLinear(double lin) const { return m_px0 + (lin - m_linMin) * m_pxPerUnit; }
    void updateMapping();
    // settings: the process' format settings, read once for a layout.
    void computeLabels(QPaintDevice *device, double lengthPx,
                       const std::shared_ptr<const platform::format::FormatSettings> &settings);
    bool inUse() const;
    double toLinear(double v) const;

    bool m_horizontal;
    bool m_custom;
    double m_minimum = 0;
    double m_maximum = 0;
    // last layout
    int m_pos = 0, m_startPx = 0, m_endPx = 0, m_maxLabelWidth = 0, m_labelsPos = 0, m_titlePos = 0;
    double m_currentIncrement = 0;
    double m_linMin = 0, m_linMax = 1; // range in linear (log) units
    double m_drawMin = 0, m_drawMax = 1; // the sound range that is drawn
    double m_px0 = 0, m_pxPerUnit = 1;    // pixel of m_linMin and pixels per linear unit (signed)
    std::vector<AxisLabel> m_labels;
    QHash<double, QString> m_numberTexts;
    QString m_numberFormat;
    std::string m_numberMask;
    std::shared_ptr<const platform::format::FormatSettings> m_numberSettings;
};

enum class VertAxis { Left, Right, Custom };
enum class HorizAxis { Bottom, Top, Both, Custom };

class ChartSeries : public ChartElement {
  public:
    ChartSeries(Chart *chart, SeriesKind kind);

    // A change of kind keeps points, labels and settings.
    PCHART_PROPERTY(SeriesKind, kind, setKind, SeriesKind::Line)
    PCHART_PROPERTY(QString, title, setTitle)
    PCHART_PROPERTY(QColor, color, setColor, Qt::red)
    PCHART_PROPERTY(bool, active, setActive, true)
    PCHART_PROPERTY(bool, showInLegend, setShowInLegend, true)
    PCHART_PROPERTY(bool, xDateTime, setXDateTime, false)
    PCHART_PROPERTY(bool, nullsInRange, setNullsInRange, true)
    PCHART_PROPERTY(bool, thinning, setThinning, true)
    // Line
    PCHART_PROPERTY(int, penWidth, setPenWidth, 1)
    PCHART_PROPERTY(Qt::PenStyle, penStyle, setPenStyle, Qt::SolidLine)
    PCHART_PROPERTY(bool, penVisible, setPenVisible, true)
    PCHART_PROPERTY(bool, stairs, setStairs, false)
    PCHART_PROPERTY(bool, invertedStairs, setInvertedStairs, false)
    // Pointers; width and height are half sizes in pixels.
    PCHART_PROPERTY(bool, pointerVisible, setPointerVisible, false)
    PCHART_PROPERTY(PointerStyle, pointerStyle, setPointerStyle, PointerStyle::Rectangle)
    PCHART_PROPERTY(int, pointerWidth, setPointerWidth, 4)
    PCHART_PROPERTY(int, pointerHeight, setPointerHeight, 4)
    PCHART_PROPERTY(QColor, pointerPenColor, setPointerPenColor, Qt::black)
    PCHART_PROPERTY(QColor, pointerBrushColor, setPointerBrushColor) // invalid: the series colour
    PCHART_PROPERTY(bool, pointerOutline, setPointerOutline, true)
    // Marks
    PCHART_PROPERTY(bool, marksVisible, setMarksVisible, false)
    PCHART_PROPERTY(MarksStyle, marksStyle, setMarksStyle, MarksStyle::Value)
    PCHART_PROPERTY(QFont, marksFont, setMarksFont, defaultChartFont())
    PCHART_PROPERTY(QColor, marksFontColor, setMarksFontColor, Qt::black)
    PCHART_PROPERTY(QColor, marksColor, setMarksColor, QColor(0xFF, 0xFF, 0xE1))
    PCHART_PROPERTY(bool, marksTransparent, setMarksTransparent, false)
    PCHART_PROPERTY(int, marksArrowLength, setMarksArrowLength, 8)
    PCHART_PROPERTY(QString, marksValueFormat, setMarksValueFormat, QStringLiteral("#,##0.###"))
    // Bars and areas
    PCHART_PROPERTY(BarStyle, barStyle, setBarStyle, BarStyle::Rectangle)
    PCHART_PROPERTY(int, barWidthPercent, setBarWidthPercent, 70)
    PCHART_PROPERTY(bool, outlineVisible, setOutlineVisible, true)
    PCHART_PROPERTY(QColor, outlineColor, setOutlineColor, Qt::black)
    PCHART_PROPERTY(FillStyle, fillStyle, setFillStyle, FillStyle::Solid)
    // Pie
    PCHART_PROPERTY(bool, circled, setCircled, true)

  public:
    // Axes.
    VertAxis vertAxis() const { return m_vertAxis; }
    HorizAxis horizAxis() const { return m_horizAxis; }
    void setVertAxis(VertAxis which);
    void setHorizAxis(HorizAxis which);
    void setCustomVertAxis(ChartAxis *axis);  // nullptr: back to the left axis
    void setCustomHorizAxis(ChartAxis *axis); // nullptr: back to the bottom axis
    ChartAxis *customVertAxis() const { return m_customVert; }
    ChartAxis *customHorizAxis() const { return m_customHoriz; }
    // The axes the series is drawn against (for a horizontal bar: values on the horizontal one).
    ChartAxis *verticalAxis() const;
    ChartAxis *horizontalAxis() const;

    // Points.
    const SeriesData &data() const { return m_data; }
    // Direct access; call changedData() after changing it.
    SeriesData &data() { return m_data; }
    void changedData() { changed(); }
    int count() const { return m_data.count(); }
    int add(double x, double y, const QString &label = {}, const QColor &color = {});
    int add(double y, const QString &label = {}, const QColor &color = {}); // X = count
    int addNull(double x, const QString &label = {});
    int insert(int index, double x, double y, const QString &label = {}, const QColor &color = {});
    void remove(int index);
    void clear();
    void setY(int index, double y);
    void setLabel(int index, const QString &label);
    void setPointColor(int index, const QColor &color);
    int indexOfX(double x) const { return m_data.indexOfX(x); }
    void sortByX();
    void setXOrder(XOrder order);
    void assign(const SeriesData &other);
    void assign(const ChartSeries &other) { assign(other.m_data); }
    double minX() const { return m_data.minX(); }
    double maxX() const { return m_data.maxX(); }
    double minY() const { return m_data.minY(); }
    double maxY() const { return m_data.maxY(); }
    // First point at or right of the horizontal axis' minimum (last layout).
    int firstVisibleIndex() const;
    // The colour a point is drawn with.
    QColor pointColor(int index) const;
    // The mark text of a point.
    QString markText(int index) const;

    // Screen position of a point in the last layout.
    QPointF pointPosition(int index) const;
    // Index of the point drawn under a chart pixel, or -1; pointerOnly tests only the pointers.
    int pointAt(const QPoint &p, bool pointerOnly = false) const;

  private:
    friend class Chart;
    SeriesData m_data;
    VertAxis m_vertAxis = VertAxis::Left;
    HorizAxis m_horizAxis = HorizAxis::Bottom;
    ChartAxis *m_customVert = nullptr;
    ChartAxis *m_customHoriz = nullptr;
    // last layout of a pie
    QRectF m_pieRect;
    std::vector<QRectF> m_barRects;
};

class Chart : public QWidget {
    Q_OBJECT
  public:
    explicit Chart(QWidget *parent = nullptr);
    ~Chart() override;

    // Panel.
    QColor color() const { return m_color; }
    void setColor(const QColor &c) { m_color = c; scheduleRepaint(); }
    QColor backWallColor() const { return m_backWallColor; }
    void setBackWallColor(const QColor &c) { m_backWallColor = c; scheduleRepaint(); }
    bool backWallTransparent() const { return m_backWallTransparent; }
    void setBackWallTransparent(bool on) { m_backWallTransparent = on; scheduleRepaint(); }
    BevelStyle bevelOuter() const { return m_bevelOuter; }
    void setBevelOuter(BevelStyle s) { m_bevelOuter = s; scheduleRepaint(); }
    BevelStyle bevelInner() const { return m_bevelInner; }
    void setBevelInner(BevelStyle s) { m_bevelInner = s; scheduleRepaint(); }
    int bevelWidth() const { return m_bevelWidth; }
    void setBevelWidth(int w) { m_bevelWidth = std::max(0, w); scheduleRepaint(); }
    // Margins in percent of the chart's width (left, right) and height (top, bottom).
    double marginLeft() const { return m_margins[0]; }
    double marginTop() const { return m_margins[1]; }
    double marginRight() const { return m_margins[2]; }
    double marginBottom() const { return m_margins[3]; }
    void setMarginLeft(double v) { m_margins[0] = v; scheduleRepaint(); }
    void setMarginTop(double v) { m_margins[1] = v; scheduleRepaint(); }
    void setMarginRight(double v) { m_margins[2] = v; scheduleRepaint(); }
    void setMarginBottom(double v) { m_margins[3] = v; scheduleRepaint(); }
    bool clipPoints() const { return m_clipPoints; }
    void setClipPoints(bool on) { m_clipPoints = on; scheduleRepaint(); }
    MultiBar multiBar() const { return m_multiBar; }
    void setMultiBar(MultiBar m) { m_multiBar = m; scheduleRepaint(); }

    // 3-D settings: kept and read back; View3D draws bars with depth and the pie with a rim.
    struct View3D {
        bool view3D = false;
        bool orthogonal = true;
        int zoomText = 100;
        int chart3dPercent = 15;
        int zoom = 100;
        int rotation = 345;
        int elevation = 345;
        int perspective = 15;
        bool wallsVisible = true;
    };
    const View3D &view3D() const { return m_view3D; }
    void setView3D(const View3D &v) { m_view3D = v; scheduleRepaint(); }

    ChartTitle *title() { return &m_title; }
    ChartTitle *foot() { return &m_foot; }
    ChartLegend *legend() { return &m_legend; }
    ChartAxis *leftAxis() { return m_left.get(); }
    ChartAxis *rightAxis() { return m_right.get(); }
    ChartAxis *topAxis() { return m_top.get(); }
    ChartAxis *bottomAxis() { return m_bottom.get(); }
    ChartAxis *addCustomAxis(bool horizontal);
    void removeCustomAxis(ChartAxis *axis);
    int customAxisCount() const { return static_cast<int>(m_custom.size()); }
    ChartAxis *customAxis(int i) const { return m_custom[static_cast<std::size_t>(i)].get(); }
    // Left, right, top, bottom, then the custom axes.
    std::vector<ChartAxis *> allAxes() const;

    // The panel, back wall, grid and axes kept in a picture and drawn again from it while what they
    // show stays the same; an axis whose label texts change from draw to draw is drawn over the
    // picture each time. Only for a chart whose beforeDrawAxes handlers draw nothing.
    void setStaticLayerKept(bool on);
    bool staticLayerKept() const { return m_keepStatic; }
    // Pictures of that layer made so far (for tests).
    int staticLayerBuilds() const { return m_staticBuilds; }

    ChartSeries *addSeries(SeriesKind kind = SeriesKind::Line);
    void removeSeries(ChartSeries *series);
    void clearSeries();
    int seriesCount() const { return static_cast<int>(m_series.size()); }
    ChartSeries *series(int i) const { return m_series[static_cast<std::size_t>(i)].get(); }
    int seriesIndex(const ChartSeries *series) const;

    // Interaction.
    bool zoomEnabled() const { return m_zoomEnabled; }
    void setZoomEnabled(bool on) { m_zoomEnabled = on; }
    bool panEnabled() const { return m_panEnabled; }
    void setPanEnabled(bool on) { m_panEnabled = on; }
    bool zoomAnimated() const { return m_zoomAnimated; }
    void setZoomAnimated(bool on) { m_zoomAnimated = on; }
    int animatedZoomSteps() const { return m_animatedZoomSteps; }
    void setAnimatedZoomSteps(int n) { m_animatedZoomSteps = std::max(1, n); }
    bool isZoomed() const { return m_zoomed; }
    // Zooms every axis into a rectangle of chart pixels.
    void zoomRect(const QRect &r, Qt::KeyboardModifiers mods = {});
    // Back to the ranges and automatic flags from before the first zoom or scroll.
    void undoZoom(Qt::KeyboardModifiers mods = {});
    // Moves every axis by a pixel offset (a drag of dx, dy).
    void scrollBy(int dx, int dy, Qt::KeyboardModifiers mods = {});

    // Hint (tool tip) at a chart point for a time in milliseconds.
    void showHint(const QString &text, const QPoint &pos, int msecs = 10000);
    void hideHint();

    // Output.
    void draw(QPainter &painter, const QRectF &rect);
    QImage toImage();
    // Lays the chart out for a paint device without drawing (value-to-pixel answers then fit it).
    void layoutFor(QPainter &painter, const QRectF &rect);
    QRect plotRect() const { return m_plot; }
    QRect chartRect() const { return m_chartRect; }
    int chartWidth() const { return m_chartRect.width(); }
    int chartHeight() const { return m_chartRect.height(); }

    // XOR overlay over the backing image: draw twice to erase; a full repaint clears it.
    void drawOverlay(const std::function<void(QPainter &)> &paint);
    const QImage &backingImage();

    // Owner callbacks (alternatives to overriding the virtual hooks).
    using LabelHandler = std::function<QString(ChartAxis *, double value, const QString &text)>;
    using LabelsHandler = std::function<void(ChartAxis *, const std::vector<double> &values)>;
    void setAxisLabelHandler(LabelHandler h) { m_labelHandler = std::move(h); scheduleRepaint(); }
    void setAxisLabelsHandler(LabelsHandler h) { m_labelsHandler = std::move(h); scheduleRepaint(); }

    // One repaint for any number of changes.
    void scheduleRepaint();
    // Paints counted so far (the widget's own paints and draw calls).
    int paintCount() const { return m_paintCount; }
    // Paints drawn straight into the window's picture instead of through the backing (for tests).
    int directPaints() const { return m_directPaints; }

  signals:
    void beforeDrawAxes(QPainter *painter);
    void beforeDrawSeries(QPainter *painter);
    void afterDraw(QPainter *painter);
    void seriesClicked(platform::chart::ChartSeries *series, int pointIndex, Qt::MouseButton button,
                       Qt::KeyboardModifiers mods, QPoint pos);
    void pointerClicked(platform::chart::ChartSeries *series, int pointIndex, Qt::MouseButton button,
                        Qt::KeyboardModifiers mods, QPoint pos);
    void legendClicked(int itemIndex, Qt::MouseButton button, Qt::KeyboardModifiers mods);
    void chartMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos);
    void chartMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, QPoint pos);
    void chartMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos);
    void chartDoubleClicked(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos);
    void chartResized();
    void zoomed(Qt::KeyboardModifiers mods);
    void scrolled(Qt::KeyboardModifiers mods);
    void zoomUndone(Qt::KeyboardModifiers mods);
    void dragEntered(QDragEnterEvent *event);
    void dragMoved(QDragMoveEvent *event);
    void dropped(QDropEvent *event);

  protected:
    // Hooks; the defaults call the handlers and emit the signals.
    virtual void onBeforeDrawAxes(QPainter &painter);
    virtual void onBeforeDrawSeries(QPainter &painter);
    virtual void onAfterDraw(QPainter &painter);
    // The text drawn for a label (empty: none).
    virtual QString onAxisLabel(ChartAxis *axis, double value, const QString &text);
    // The label values an axis will draw, before it is drawn.
    virtual void onAxisLabels(ChartAxis *axis, const std::vector<double> &values);

    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    void dragEnterEvent(QDragEnterEvent *) override;
    void dragMoveEvent(QDragMoveEvent *) override;
    void dropEvent(QDropEvent *) override;

  private:
    friend class ChartAxis;
    friend class ChartElement;
    friend class ChartSeries;
    void doLayout(QPaintDevice *device, const QRectF &rect);
    void computeRanges();
    void layoutLegend(QPaintDevice *device, QRect &area);
    // The panel, but under covered (a part filled opaquely next).
    void drawPanel(QPainter &painter, const QRect &r, const QRect &covered = {});
    void drawTitle(QPainter &painter, ChartTitle &t);
    void drawLegend(QPainter &painter);
    void drawAxisGrid(QPainter &painter, ChartAxis &axis);
    void drawAxis(QPainter &painter, ChartAxis &axis);
    bool labelAnchor(const ChartAxis &axis, const AxisLabel &label, QPointF &anchor) const;
    QPointF titleAnchor(const ChartAxis &axis) const;
    void drawSeries(QPainter &painter, ChartSeries &s, int barIndex, int barCount);
    void drawLineLike(QPainter &painter, ChartSeries &s);
    void drawBars(QPainter &painter, ChartSeries &s, int barIndex, int barCount);
    void drawPie(QPainter &painter, ChartSeries &s);
    void drawMarks(QPainter &painter, ChartSeries &s);
    QString labelText(ChartAxis *axis, double value, const QString &text);
    void labelsComputed(ChartAxis *axis, const std::vector<double> &values);
    void ensureLayout();
    void ensureBacking();
    // A series changed: the backing is drawn again, the kept layer stays if the layout keeps it.
    void seriesChanged();
    // The panel, back wall, grid and axes (but the live ones) as draw() puts them.
    void drawStatic(QPainter &painter, bool skipLive);
    // What the kept layer shows beside the settings: the layout's rectangles and every axis' place,
    // mapping and labels.
    struct AxisKey {
        bool shown;
        int pos, startPx, endPx, labelsPos, titlePos;
        double px0, pxPerUnit;
        std::vector<double> values;
        std::vector<QString> texts;
    };
    struct StaticKey {
        QSize size;
        QRect chartRect, plot;
        bool noSeries;
        std::vector<AxisKey> axes;
    };
    void staticKey(QSize size, StaticKey &key) const;
    // The chart drawn straight into the part of the window's picture it covers, when that gives the
    // pixels the backing's copy gives; false (nothing drawn) otherwise.
    bool paintDirect(QPainter &widgetPainter);
    void saveZoomState();
    void applyRanges(const std::vector<std::pair<double, double>> &ranges);

    QColor m_color{Qt::white};
    QColor m_backWallColor{Qt::white};
    bool m_backWallTransparent = false;
    BevelStyle m_bevelOuter = BevelStyle::None;
    BevelStyle m_bevelInner = BevelStyle::None;
    int m_bevelWidth = 1;
    double m_margins[4] = {3, 4, 3, 4};
    bool m_clipPoints = true;
    MultiBar m_multiBar = MultiBar::SideBySide;
    View3D m_view3D;
    ChartTitle m_title;
    ChartTitle m_foot;
    ChartLegend m_legend;
    std::unique_ptr<ChartAxis> m_left, m_right, m_top, m_bottom;
    std::vector<std::unique_ptr<ChartAxis>> m_custom;
    std::vector<std::unique_ptr<ChartSeries>> m_series;
    LabelHandler m_labelHandler;
    LabelsHandler m_labelsHandler;

    QRect m_chartRect;
    QRect m_plot;
    bool m_layoutValid = false;
    bool m_inDraw = false;
    int m_paintCount = 0;

    QImage m_backing;
    bool m_backingDirty = true;
    // The picture went straight into the window since the last change (the backing does not show it).
    bool m_shownDirect = false;
    int m_directPaints = 0;
    // The window's pixels the chart covers, as an image, while they stay where they are; the image
    // of the widget's own picture while it is drawn straight into them.
    QImage m_view;
    const QImage *m_directImage = nullptr;
    // The kept layer: its picture, what it shows, the settings' generation it was drawn for, and the
    // axes drawn over it each time.
    bool m_keepStatic = false;
    QImage m_static;
    StaticKey m_staticKey, m_lastKey, m_nextKey;
    unsigned m_settingsGeneration = 0, m_staticGeneration = ~0u, m_lastGeneration = ~0u;
    std::vector<const ChartAxis *> m_liveAxes;
    int m_staticBuilds = 0;
    // Label texts measured and laid out once (fonts, texts and device resolution as the keys):
    // one cache for every chart the GUI thread draws, the chart's own in another thread.
    std::unique_ptr<TextCache> m_text;
    TextCache &textCache();
    // Grid lines drawn once by the painter into a strip per colour, style, direction and length,
    // then copied where a grid line goes (the same pixels, without stroking each line again).
    struct GridStrip {
        QRgb color;
        Qt::PenStyle style;
        bool vertical;
        int length;
        QImage image;
        std::vector<std::pair<QPoint, QRgb>> opaque; // the image's opaque pixels
        bool plain = true;                           // every other pixel clear
        // The opaque pixels' offsets in pixels for the last row stride met, and their one colour
        // when they all share it.
        mutable qsizetype offsetsStride = 0;
        mutable std::vector<qsizetype> offsets;
        bool oneColor = true;
    };
    static bool putStrip(QPainter &p, int x, int y, const GridStrip &strip);
    std::vector<GridStrip> m_gridStrips;
    // The strips put so far by the grid being drawn, in order.
    struct GridPut {
        QRgb color;
        Qt::PenStyle style;
        bool vertical;
        int length;
        QRect rect;
    };
    std::vector<GridPut> m_gridPuts;
    const GridStrip &gridStrip(const QPen &pen, bool vertical, int length);

    bool m_zoomEnabled = true;
    bool m_panEnabled = true;
    bool m_zoomAnimated = false;
    int m_animatedZoomSteps = 8;
    bool m_zoomed = false;
    struct AxisState {
        bool autoMin, autoMax;
        double min, max;
    };
    std::vector<std::pair<ChartAxis *, AxisState>> m_zoomSaved;
    enum class Drag { None, Zoom, Pan } m_drag = Drag::None;
    QPoint m_dragStart;
    QPoint m_dragLast;
    QRect m_rubber;
};

} // namespace platform::chart
