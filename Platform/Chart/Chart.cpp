#include "Chart.h"

#include "Platform/Chart/CosmeticRaster.h"
#include "Platform/Chart/WideRaster.h"
#include "Platform/Chart/TextCache.h"
#include "Platform/Format/Format.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QThread>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace platform::chart {

namespace {

constexpr double kMaxCoord = 1e6;

double clampCoord(double v) {
    if (!std::isfinite(v))
        return v > 0 ? kMaxCoord : -kMaxCoord;
    return std::clamp(v, -kMaxCoord, kMaxCoord);
}

const QColor kSeriesPalette[] = {QColor(0xFF, 0, 0),    QColor(0, 0x80, 0),    QColor(0, 0, 0xFF),
                                 QColor(0xFF, 0x80, 0), QColor(0x80, 0, 0x80), QColor(0, 0x80, 0x80),
                                 QColor(0x80, 0x80, 0), QColor(0x80, 0, 0),    QColor(0, 0, 0x80)};

QStringList splitMarkLines(const QString &s) {
    QString t = s;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

// Where text lines anchored at a point lie before their turn: h/v alignment of the block around
// the anchor, one line of the given height per text.
struct TextBlock {
    QRectF rect;
    double lineHeight = 0;
};

TextBlock textBlock(TextCache &cache, const QPaintDevice *device, const QStringList &lines, Qt::Alignment align,
                    const QFont &font) {
    const QFontMetricsF &fm = cache.metrics(font, device);
    double w = 0;
    for (const QString &l : lines)
        w = std::max(w, cache.advance(font, device, l));
    const double lh = fm.height();
    const double h = lh * lines.size();
    const double x = align & Qt::AlignLeft ? 0 : align & Qt::AlignRight ? -w : -w / 2;
    const double y = align & Qt::AlignTop ? 0 : align & Qt::AlignBottom ? -h : -h / 2;
    return {QRectF(x, y, w, h), lh};
}

// Draws text lines anchored at a point, turned by an angle, in the painter's font and pen; the
// painter's world transformation is base with the anchor's move and turn.
void drawTextAt(TextCache &cache, QPainter &p, const QTransform &base, const QPointF &anchor,
                const QStringList &lines, int angle, Qt::Alignment align, const TextBlock &b) {
    p.setWorldTransform(base);
    p.translate(anchor);
    if (angle)
        p.rotate(-angle);
    const int hflag = align & Qt::AlignLeft ? Qt::AlignLeft : align & Qt::AlignRight ? Qt::AlignRight : Qt::AlignHCenter;
    for (int i = 0; i < lines.size(); ++i)
        cache.drawText(p, QRectF(b.rect.x(), b.rect.y() + i * b.lineHeight, b.rect.width(), b.lineHeight),
                       hflag | Qt::AlignVCenter, lines[i]);
}

// Axis label alignment so that a label at angle sits outside the axis line.
Qt::Alignment labelAlignment(const ChartAxis &a) {
    int angle = ((a.labelsAngle() % 360) + 360) % 360;
    bool rotated = angle == 90 || angle == 270;
    if (a.isHorizontal()) {
        bool top = a.otherSide();
        if (!rotated)
            return Qt::AlignHCenter | (top ? Qt::AlignBottom : Qt::AlignTop);
        // rotated by 90: the text's right end points to the axis for the bottom axis
        bool right = (angle == 90) != top;
        return Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft);
    }
    bool right = a.otherSide();
    if (!rotated)
        return Qt::AlignVCenter | (right ? Qt::AlignLeft : Qt::AlignRight);
    bool bottom = (angle == 90) != right;
    return Qt::AlignHCenter | (bottom ? Qt::AlignTop : Qt::AlignBottom);
}

QStringList labelLines(const ChartAxis &a, const QString &text) {
    if (!a.labelsMultiLine())
        return {text};
    QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QStringList{text} : parts;
}

void drawBevel(QPainter &p, const QRect &r, BevelStyle style, int width) {
    if (style == BevelStyle::None || width <= 0)
        return;
    QColor light(0xFF, 0xFF, 0xFF), dark(0x80, 0x80, 0x80);
    QColor tl = style == BevelStyle::Raised ? light : dark;
    QColor br = style == BevelStyle::Raised ? dark : light;
    for (int i = 0; i < width; ++i) {
        QRect q = r.adjusted(i, i, -i, -i);
        p.setPen(tl);
        p.drawLine(q.topLeft(), q.topRight());
        p.drawLine(q.topLeft(), q.bottomLeft());
        p.setPen(br);
        p.drawLine(q.bottomLeft(), q.bottomRight());
        p.drawLine(q.topRight(), q.bottomRight());
    }
}

QBrush fillBrush(const QColor &c, FillStyle f) { return QBrush(c, qtBrushStyle(f)); }

} // namespace

QFont defaultChartFont(int pixelSize) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    return f;
}

int ChartLegend::itemAt(const QPoint &p) const {
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].rect.contains(p))
            return static_cast<int>(i);
    return -1;
}

namespace {

// The texts of the charts the GUI thread draws, kept while the application runs.
TextCache *guiTextCache = nullptr;

void dropGuiTextCache() {
    delete guiTextCache;
    guiTextCache = nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TextCache &Chart::textCache() {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return *m_text;
    if (!guiTextCache) {
        guiTextCache = new TextCache;
        qAddPostRoutine(dropGuiTextCache); // before the application lets its fonts go
    }
    return *guiTextCache;
}

Chart::Chart(QWidget *parent)
    : QWidget(parent), m_title(this), m_foot(this), m_legend(this),
      m_left(std::make_unique<ChartAxis>(this, false, false, false)),
      m_right(std::make_unique<ChartAxis>(this, false, true, false)),
      m_top(std::make_unique<ChartAxis>(this, true, true, false)),
      m_bottom(std::make_unique<ChartAxis>(this, true, false, false)), m_text(std::make_unique<TextCache>()) {
    // Other fonts on offer: texts measured before may measure and draw otherwise now.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, [this] {
            m_text->clear();
            if (guiTextCache)
                guiTextCache->clear();
            scheduleRepaint();
        });
    m_foot.setFontColor(Qt::red);
    m_foot.setVisible(false);
    setMinimumSize(200, 150);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Chart::~Chart() = default;

ChartAxis *Chart::addCustomAxis(bool horizontal) {
    m_custom.push_back(std::make_unique<ChartAxis>(this, horizontal, false, true));
    scheduleRepaint();
    return m_custom.back().get();
}

void Chart::removeCustomAxis(ChartAxis *axis) {
    for (auto &s : m_series) {
        if (s->m_customVert == axis)
            s->setCustomVertAxis(nullptr);
        if (s->m_customHoriz == axis)
            s->setCustomHorizAxis(nullptr);
    }
    std::erase_if(m_custom, [axis](const auto &a) { return a.get() == axis; });
    std::erase_if(m_zoomSaved, [axis](const auto &e) { return e.first == axis; });
    scheduleRepaint();
}

std::vector<ChartAxis *> Chart::allAxes() const {
    std::vector<ChartAxis *> v{m_left.get(), m_right.get(), m_top.get(), m_bottom.get()};
    for (const auto &a : m_custom)
        v.push_back(a.get());
    return v;
}

ChartSeries *Chart::addSeries(SeriesKind kind) {
    auto s = std::make_unique<ChartSeries>(this, kind);
    s->m_color = kSeriesPalette[m_series.size() % std::size(kSeriesPalette)];
    m_series.push_back(std::move(s));
    scheduleRepaint();
    return m_series.back().get();
}

void Chart::removeSeries(ChartSeries *series) {
    std::erase_if(m_series, [series](const auto &s) { return s.get() == series; });
    scheduleRepaint();
}

void Chart::clearSeries() {
    m_series.clear();
    scheduleRepaint();
}

int Chart::seriesIndex(const ChartSeries *series) const {
    for (std::size_t i = 0; i < m_series.size(); ++i)
        if (m_series[i].get() == series)
            return static_cast<int>(i);
    return -1;
}

void Chart::scheduleRepaint() {
    ++m_settingsGeneration;
    if (m_inDraw)
        return;
    m_layoutValid = false;
    m_backingDirty = true;
    m_shownDirect = false;
    update();
}

void Chart::seriesChanged() {
    if (m_inDraw)
        return;
    m_layoutValid = false;
    m_backingDirty = true;
    m_shownDirect = false;
    update();
}

void Chart::setStaticLayerKept(bool on) {
    m_keepStatic = on;
    m_static = QImage();
    m_liveAxes.clear();
    scheduleRepaint();
}

void Chart::staticKey(QSize size, StaticKey &k) const {
    // into the buffers of a key made before
    k.size = size;
    k.chartRect = m_chartRect;
    k.plot = m_plot;
    k.noSeries = m_series.empty();
    const std::vector<ChartAxis *> axes = allAxes();
    k.axes.resize(axes.size());
    for (std::size_t i = 0; i < axes.size(); ++i) {
        const ChartAxis *a = axes[i];
        AxisKey &ak = k.axes[i];
        ak.shown = a->visible() && a->inUse();
        ak.pos = a->m_pos;
        ak.startPx = a->m_startPx;
        ak.endPx = a->m_endPx;
        ak.labelsPos = a->m_labelsPos;
        ak.titlePos = a->m_titlePos;
        ak.px0 = a->m_px0;
        ak.pxPerUnit = a->m_pxPerUnit;
        ak.values.clear();
        ak.texts.clear();
        if (ak.shown)
            for (const AxisLabel &l : a->labels()) {
                ak.values.push_back(l.value);
                ak.texts.push_back(l.text);
            }
    }
}

void Chart::ensureLayout() {
    if (m_layoutValid || m_inDraw)
        return;
    doLayout(this, QRectF(rect()));
}

void Chart::layoutFor(QPainter &painter, const QRectF &r) { doLayout(painter.device(), r); }

// ---------------------------------------------------------------------------------------------
// Ranges and layout

void Chart::computeRanges() {
    for (ChartAxis *a : allAxes()) {
        bool any = false;
        double lo = 0, hi = 0;
        auto take = [&](double l, double h) {
            if (!any) {
                lo = l;
                hi = h;
                any = true;
            } else {
                lo = std::min(lo, l);
                hi = std::max(hi, h);
            }
        };
        for (const auto &sp : m_series) {
            const ChartSeries &s = *sp;
            if (!s.active() || s.kind() == SeriesKind::Pie || s.data().isEmpty())
                continue;
            const bool horizBar = s.kind() == SeriesKind::HorizBar;
            ChartAxis *posAxis = horizBar ? s.verticalAxis() : s.horizontalAxis();
            ChartAxis *valAxis = horizBar ? s.horizontalAxis() : s.verticalAxis();
            bool onPos = posAxis == a || (!horizBar && s.horizAxis() == HorizAxis::Both && a == m_top.get());
            bool onVal = valAxis == a || (horizBar && s.horizAxis() == HorizAxis::Both && a == m_top.get());
            const bool bar = s.kind() == SeriesKind::Bar || horizBar;
            if (onPos) {
                double l, h;
                s.data().xRange(l, h);
                if (bar) {
                    int n = s.data().count();
                    double half = n > 1 ? (h - l) / (n - 1) / 2 : 0.5;
                    l -= half;
                    h += half;
                }
                take(l, h);
            }
            if (onVal) {
                double l, h;
                if (s.data().yRange(l, h, s.nullsInRange())) {
                    if (bar) {
                        l = std::min(l, 0.0);
                        h = std::max(h, 0.0);
                    }
                    take(l, h);
                }
            }
        }
        if (a->m_automaticMinimum)
            a->m_minimum = any ? lo : 0;
        if (a->m_automaticMaximum)
            a->m_maximum = any ? hi : 0;
        double mn = a->m_minimum, mx = a->m_maximum;
        if (!std::isfinite(mn))
            mn = 0;
        if (!std::isfinite(mx))
            mx = mn;
        if (mx < mn)
            std::swap(mn, mx);
        if (a->m_logarithmic) {
            if (mx <= 0)
                mx = 10;
            if (mn <= 0)
                mn = mx / 1000;
        }
        if (mx == mn) {
            double d = mn != 0 ? std::fabs(mn) * 0.1 : 1.0;
            if (a->isDateTime() && mn != 0)
                d = 1.0 / 24;
            if (a->m_logarithmic) {
                mn /= 10;
                mx *= 10;
            } else {
                mn -= d;
                mx += d;
            }
        }
        // keep the span representable in pixels
        if (!a->m_logarithmic && (mx - mn) < std::fabs(mn) * 1e-12) {
            double d = std::fabs(mn) * 1e-9;
            mn -= d;
            mx += d;
        }
        a->m_linMin = a->m_logarithmic ? std::log10(mn) : mn;
        a->m_linMax = a->m_logarithmic ? std::log10(mx) : mx;
        a->m_drawMin = mn;
        a->m_drawMax = mx;
        // automatic ends read back what is drawn; set ends stay as given
        if (a->m_automaticMinimum)
            a->m_minimum = mn;
        if (a->m_automaticMaximum)
            a->m_maximum = mx;
    }
}

void Chart::layoutLegend(QPaintDevice *device, QRect &area) {
    ChartLegend &lg = m_legend;
    lg.m_items.clear();
    lg.m_rect = QRect();
    if (!lg.visible())
        return;
    // A pie first among the active series: one item per value.
    ChartSeries *firstActive = nullptr;
    for (const auto &s : m_series)
        if (s->active()) {
            firstActive = s.get();
            break;
        }
    if (firstActive && (firstActive->kind() == SeriesKind::Pie || lg.listValues())) {
        const SeriesData &d = firstActive->data();
        double total = 0;
        for (int i = 0; i < d.count(); ++i)
            if (!d.isNull(i))
                total += std::fabs(d.y(i));
        for (int i = 0; i < d.count(); ++i) {
            if (d.isNull(i))
                continue;
            QString label = d.label(i);
            QString value = QString::fromStdString(platform::format::formatFloat(
                firstActive->marksValueFormat().toStdString(), d.y(i)));
            QString percent = QString::fromStdString(
                platform::format::formatFloat("##0.## %", total > 0 ? std::fabs(d.y(i)) * 100 / total : 0));
            QString text;
            switch (lg.pieTextStyle()) {
            case PieLegendStyle::Label: text = label; break;
            case PieLegendStyle::ValueLabel: text = value + QLatin1Char(' ') + label; break;
            case PieLegendStyle::LabelValue: text = label + QLatin1Char(' ') + value; break;
            case PieLegendStyle::PercentLabel: text = percent + QLatin1Char(' ') + label; break;
            case PieLegendStyle::LabelPercent: text = label + QLatin1Char(' ') + percent; break;
            }
            lg.m_items.push_back({text.trimmed(), firstActive->pointColor(i), firstActive, i, {}});
        }
    } else {
        for (const auto &s : m_series)
            if (s->active() && s->showInLegend())
                lg.m_items.push_back({s->title(), s->color(), s.get(), -1, {}});
    }
    if (lg.inverted())
        std::reverse(lg.m_items.begin(), lg.m_items.end());
    const bool vertical = lg.alignment() == LegendAlignment::Left || lg.alignment() == LegendAlignment::Right;
    if (vertical && lg.maxRows() > 0 && static_cast<int>(lg.m_items.size()) > lg.maxRows())
        lg.m_items.resize(static_cast<std::size_t>(lg.maxRows()));
    if (lg.m_items.empty())
        return;

    QFontMetricsF fm(lg.font(), device);
    const int rowH = static_cast<int>(std::ceil(fm.height())) + 2;
    double textW = 0;
    for (const auto &it : lg.m_items)
        textW = std::max(textW, fm.horizontalAdvance(it.text));
    const int sym = std::max(8, static_cast<int>(std::lround(textW * lg.colorWidth() / 100.0)));
    const int pad = 4;
    const int itemW = sym + 4 + static_cast<int>(std::ceil(textW));
    const int shadow = std::max(0, lg.shadowSize());
    QRect r;
    if (vertical) {
        int w = itemW + 2 * pad;
        int h = rowH * static_cast<int>(lg.m_items.size()) + 2 * pad;
        int top = area.top() + static_cast<int>(std::lround(area.height() * lg.topPos() / 100.0));
        int left = lg.alignment() == LegendAlignment::Left ? area.left() + lg.horizMargin()
                                                           : area.right() - w - shadow - lg.horizMargin() + 1;
        r = QRect(left, top, w, std::min(h, std::max(rowH, area.bottom() - top - shadow)));
        if (lg.resizeChart()) {
            if (lg.alignment() == LegendAlignment::Left)
                area.setLeft(r.right() + shadow + 1 + 4);
            else
                area.setRight(r.left() - 4 - 1);
        }
    } else {
        int perRow = std::max(1, (area.width() - 2 * pad) / (itemW + 8));
        int rows = (static_cast<int>(lg.m_items.size()) + perRow - 1) / perRow;
        if (lg.maxRows() > 0 && rows > lg.maxRows()) {
            rows = lg.maxRows();
            lg.m_items.resize(static_cast<std::size_t>(rows * perRow));
        }
        int cols = std::min<int>(perRow, static_cast<int>(lg.m_items.size()));
        int w = cols * (itemW + 8) - 8 + 2 * pad;
        int h = rows * rowH + 2 * pad;
        int left = area.left() + (area.width() - w) / 2;
        int top = lg.alignment() == LegendAlignment::Top ? area.top() + lg.vertMargin()
                                                         : area.bottom() - h - shadow - lg.vertMargin() + 1;
        r = QRect(left, top, w, h);
        if (lg.resizeChart()) {
            if (lg.alignment() == LegendAlignment::Top)
                area.setTop(r.bottom() + shadow + 1 + 4);
            else
                area.setBottom(r.top() - 4 - 1);
        }
    }
    if (lg.forcedLeft())
        r.setLeft(*lg.forcedLeft());
    if (lg.forcedRight())
        r.setRight(*lg.forcedRight());
    lg.m_rect = r;
    // item rectangles
    if (vertical) {
        for (std::size_t i = 0; i < lg.m_items.size(); ++i)
            lg.m_items[i].rect = QRect(r.left() + 1, r.top() + pad + static_cast<int>(i) * rowH, r.width() - 2, rowH);
    } else {
        int perRow = std::max(1, (r.width() - 2 * pad + 8) / (itemW + 8));
        for (std::size_t i = 0; i < lg.m_items.size(); ++i) {
            int row = static_cast<int>(i) / perRow, col = static_cast<int>(i) % perRow;
            lg.m_items[i].rect = QRect(r.left() + pad + col * (itemW + 8), r.top() + pad + row * rowH, itemW, rowH);
        }
    }
}

void Chart::doLayout(QPaintDevice *device, const QRectF &rectF) {
    const QRect full = rectF.toAlignedRect();
    m_chartRect = full;
    computeRanges();
    int bevel = (m_bevelOuter != BevelStyle::None ? m_bevelWidth : 0) + (m_bevelInner != BevelStyle::None ? m_bevelWidth : 0);
    QRect area = full.adjusted(bevel, bevel, -bevel, -bevel);
    area.adjust(static_cast<int>(std::lround(full.width() * m_margins[0] / 100.0)),
                static_cast<int>(std::lround(full.height() * m_margins[1] / 100.0)),
                -static_cast<int>(std::lround(full.width() * m_margins[2] / 100.0)),
                -static_cast<int>(std::lround(full.height() * m_margins[3] / 100.0)));
    auto titleBlock = [&](ChartTitle &t, bool top) {
        t.m_rect = QRect();
        if (!t.visible() || t.lines().isEmpty() || (t.lines().size() == 1 && t.lines().front().isEmpty()))
            return;
        QFontMetricsF fm(t.font(), device);
        int h = static_cast<int>(std::ceil(fm.height() * t.lines().size())) + 4;
        if (top) {
            t.m_rect = QRect(area.left(), area.top(), area.width(), h);
            area.setTop(area.top() + h + 2);
        } else {
            t.m_rect = QRect(area.left(), area.bottom() - h + 1, area.width(), h);
            area.setBottom(area.bottom() - h - 2);
        }
    };
    titleBlock(m_title, true);
    titleBlock(m_foot, false);
    layoutLegend(device, area);

    // Space of the standard axes.
    auto used = [](ChartAxis *a) { return a->visible() && a->inUse(); };
    QRect plot = area;
    auto bandLength = [](ChartAxis *a, int length) {
        return length * std::max(0.0, a->endPosition() - a->startPosition()) / 100.0;
    };
    // Vertical axes first, with an estimated height.
    int estBottom = 0, estTop = 0;
    for (ChartAxis *a : {m_bottom.get(), m_top.get()}) {
        if (!used(a))
            continue;
        const double labelsHeight = textCache().metrics(a->labelsFont(), device).height();
        int e = a->tickExtent() + (a->labelsVisible() ? static_cast<int>(std::ceil(labelsHeight)) : 0) + a->titleSize();
        (a == m_bottom.get() ? estBottom : estTop) = e;
    }
    const int estHeight = std::max(1, area.height() - estBottom - estTop);
    // the process' format settings, once for every axis
    std::shared_ptr<const platform::format::FormatSettings> settings;
    auto formats = [&]() -> const std::shared_ptr<const platform::format::FormatSettings> & {
        if (!settings)
            settings = std::make_shared<const platform::format::FormatSettings>(platform::format::formatSettings());
        return settings;
    };
    for (ChartAxis *a : allAxes())
        if (!a->isHorizontal()) {
            if (used(a))
                a->computeLabels(device, bandLength(a, estHeight), formats());
            else
                a->m_labels.clear();
        }
    auto axisSpace = [](ChartAxis *a) {
        int labels = a->labelsVisible() ? (a->labelsSize() > 0 ? a->labelsSize() : a->m_maxLabelWidth) : 0;
        return a->tickExtent() + labels + a->titleSize() + 2;
    };
    if (used(m_left.get()) && !m_left->otherSide())
        plot.setLeft(plot.left() + axisSpace(m_left.get()));
    if (used(m_right.get()))
        plot.setRight(plot.right() - axisSpace(m_right.get()));
    if (used(m_left.get()) && m_left->otherSide())
        plot.setRight(plot.right() - axisSpace(m_left.get()));
    const int plotWidth = std::max(1, plot.width());
    for (ChartAxis *a : allAxes())
        if (a->isHorizontal()) {
            if (used(a))
                a->computeLabels(device, bandLength(a, plotWidth), formats());
            else
                a->m_labels.clear();
        }
    if (used(m_bottom.get()))
        plot.setBottom(plot.bottom() - axisSpace(m_bottom.get()));
    if (used(m_top.get()))
        plot.setTop(plot.top() + axisSpace(m_top.get()));
    if (plot.width() < 1)
        plot.setWidth(1);
    if (plot.height() < 1)
        plot.setHeight(1);
    m_plot = plot;

    // Axis geometry.
    for (ChartAxis *a : allAxes()) {
        const double pos = a->positionPercent() / 100.0;
        if (a->isHorizontal()) {
            a->m_startPx = plot.left() + static_cast<int>(std::lround((plot.width() - 1) * a->startPosition() / 100.0));
            a->m_endPx = plot.left() + static_cast<int>(std::lround((plot.width() - 1) * a->endPosition() / 100.0));
            a->m_pos = a->otherSide() ? plot.top() + static_cast<int>(std::lround(plot.height() * pos))
                                      : plot.bottom() + 1 - static_cast<int>(std::lround(plot.height() * pos));
            int labels = a->labelsVisible() ? (a->labelsSize() > 0 ? a->labelsSize() : a->m_maxLabelWidth) : 0;
            a->m_labelsPos = a->otherSide() ? a->m_pos - a->tickExtent() : a->m_pos + a->tickExtent();
            a->m_titlePos = a->otherSide() ? a->m_labelsPos - labels - a->titleSize() / 2
                                           : a->m_labelsPos + labels + a->titleSize() / 2;
        } else {
            a->m_startPx = plot.top() + static_cast<int>(std::lround((plot.height() - 1) * a->startPosition() / 100.0));
            a->m_endPx = plot.top() + static_cast<int>(std::lround((plot.height() - 1) * a->endPosition() / 100.0));
            a->m_pos = a->otherSide() ? plot.right() + 1 - static_cast<int>(std::lround(plot.width() * pos))
                                      : plot.left() - 1 + static_cast<int>(std::lround(plot.width() * pos));
            int labels = a->labelsVisible() ? (a->labelsSize() > 0 ? a->labelsSize() : a->m_maxLabelWidth) : 0;
            a->m_labelsPos = a->otherSide() ? a->m_pos + a->tickExtent() : a->m_pos - a->tickExtent();
            a->m_titlePos = a->otherSide() ? a->m_labelsPos + labels + a->titleSize() / 2
                                           : a->m_labelsPos - labels - a->titleSize() / 2;
        }
    }
    for (ChartAxis *a : allAxes())
        a->updateMapping();
    m_layoutValid = true;
}

// ---------------------------------------------------------------------------------------------
// Drawing

QString Chart::labelText(ChartAxis *axis, double value, const QString &text) { return onAxisLabel(axis, value, text); }

void Chart::labelsComputed(ChartAxis *axis, const std::vector<double> &values) { onAxisLabels(axis, values); }

QString Chart::onAxisLabel(ChartAxis *axis, double value, const QString &text) {
    return m_labelHandler ? m_labelHandler(axis, value, text) : text;
}

void Chart::onAxisLabels(ChartAxis *axis, const std::vector<double> &values) {
    if (m_labelsHandler)
        m_labelsHandler(axis, values);
}

void Chart::onBeforeDrawAxes(QPainter &painter) { emit beforeDrawAxes(&painter); }
void Chart::onBeforeDrawSeries(QPainter &painter) { emit beforeDrawSeries(&painter); }
void Chart::onAfterDraw(QPainter &painter) { emit afterDraw(&painter); }

void Chart::drawPanel(QPainter &p, const QRect &r, const QRect &covered) {
    // Around a part an opaque fill covers next: the panel's pixels there would not show.
    const QRect hole = covered & r;
    if (hole.isEmpty()) {
        p.fillRect(r, m_color);
    } else {
        p.fillRect(QRect(QPoint(r.left(), r.top()), QPoint(r.right(), hole.top() - 1)), m_color);
        p.fillRect(QRect(QPoint(r.left(), hole.bottom() + 1), QPoint(r.right(), r.bottom())), m_color);
        p.fillRect(QRect(QPoint(r.left(), hole.top()), QPoint(hole.left() - 1, hole.bottom())), m_color);
        p.fillRect(QRect(QPoint(hole.right() + 1, hole.top()), QPoint(r.right(), hole.bottom())), m_color);
    }
    drawBevel(p, r, m_bevelOuter, m_bevelWidth);
    int outer = m_bevelOuter != BevelStyle::None ? m_bevelWidth : 0;
    drawBevel(p, r.adjusted(outer, outer, -outer, -outer), m_bevelInner, m_bevelWidth);
}

void Chart::drawTitle(QPainter &p, ChartTitle &t) {
    if (t.rect().isEmpty())
        return;
    QRect r = t.rect();
    if (!t.transparent())
        p.fillRect(r, t.color());
    if (t.frameVisible()) {
        p.setPen(t.frameColor());
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    p.setFont(t.font());
    p.setPen(t.fontColor());
    int flags = t.alignment() == TextAlignment::Left    ? Qt::AlignLeft
                : t.alignment() == TextAlignment::Right ? Qt::AlignRight
                                                        : Qt::AlignHCenter;
    p.drawText(r.adjusted(3, 2, -3, -2), flags | Qt::AlignVCenter, t.lines().join(QLatin1Char('\n')));
}

void Chart::drawLegend(QPainter &p) {
    ChartLegend &lg = m_legend;
    if (lg.rect().isEmpty())
        return;
    QRect r = lg.rect();
    if (lg.shadowSize() > 0 && !lg.transparent())
        p.fillRect(r.translated(lg.shadowSize(), lg.shadowSize()), lg.shadowColor());
    if (!lg.transparent())
        p.fillRect(r, lg.color());
    if (lg.frameVisible()) {
        p.setPen(lg.frameColor());
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    QFontMetricsF fm(lg.font(), p.device());
    double textW = 0;
    for (const auto &it : lg.m_items)
        textW = std::max(textW, fm.horizontalAdvance(it.text));
    const int sym = std::max(8, static_cast<int>(std::lround(textW * lg.colorWidth() / 100.0)));
    p.setFont(lg.font());
    for (std::size_t i = 0; i < lg.m_items.size(); ++i) {
        const LegendItem &it = lg.m_items[i];
        QRect ir = it.rect;
        QRect symRect(ir.left() + 3, ir.center().y() - 4, sym, 8);
        p.setPen(Qt::black);
        p.setBrush(it.color);
        p.drawRect(symRect);
        p.setPen(lg.fontColor());
        p.drawText(QRect(symRect.right() + 4, ir.top(), std::max(0, ir.right() - symRect.right() - 4), ir.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, it.text);
        if (lg.dividingLinesColor().isValid() && i + 1 < lg.m_items.size()) {
            p.setPen(lg.dividingLinesColor());
            p.drawLine(ir.left(), ir.bottom(), ir.right(), ir.bottom());
        }
    }
}

// The opaque pixels of a strip put into the painter's 32-bit image at a whole-pixel place, as
// drawing the strip there puts them (its other pixels are clear); false, with nothing done, for
// another device, format or transformation.
bool Chart::putStrip(QPainter &p, int x, int y, const GridStrip &strip) {
    if (!p.device() || p.device()->devType() != QInternal::Image)
        return false;
    auto *img = static_cast<QImage *>(p.device());
    const QImage::Format f = img->format();
    const QTransform t = p.deviceTransform();
    if ((f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied) ||
        !img->isDetached() || t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
        t.dy() != std::floor(t.dy()))
        return false;
    x += static_cast<int>(t.dx());
    y += static_cast<int>(t.dy());
    // A line the image cuts is stroked from the cut on: its dashes start there.
    if (!img->rect().contains(QRect(QPoint(x, y), strip.image.size())))
        return false;
    const qsizetype stride = img->bytesPerLine();
    QRgb *origin = reinterpret_cast<QRgb *>(img->bits() + y * stride) + x;
    if (stride % 4 != 0 || !strip.oneColor || strip.opaque.empty()) {
        for (const auto &[at, pixel] : strip.opaque)
            reinterpret_cast<QRgb *>(reinterpret_cast<uchar *>(origin) + at.y() * stride)[at.x()] = pixel;
        return true;
    }
    if (strip.offsetsStride != stride) {
        strip.offsets.clear();
        for (const auto &[at, pixel] : strip.opaque)
            strip.offsets.push_back(at.y() * (stride / 4) + at.x());
        strip.offsetsStride = stride;
    }
    const QRgb pixel = strip.opaque.front().second;
    for (const qsizetype o : strip.offsets)
        origin[o] = pixel;
    return true;
}

const Chart::GridStrip &Chart::gridStrip(const QPen &pen, bool vertical, int length) {
    const QRgb color = pen.color().rgba();
    for (const GridStrip &g : m_gridStrips)
        if (g.color == color && g.style == pen.style() && g.vertical == vertical && g.length == length)
            return g;
    if (m_gridStrips.size() >= 64)
        m_gridStrips.clear();
    // One pixel of margin all round, for whatever the pen puts beyond the line's ends.
    QImage img(vertical ? 3 : length + 3, vertical ? length + 3 : 3, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter q(&img);
        q.setRenderHint(QPainter::Antialiasing, false);
        q.setPen(pen);
        if (vertical)
            q.drawLine(1, 1, 1, 1 + length);
        else
            q.drawLine(1, 1, 1 + length, 1);
    }
    GridStrip strip{color, pen.style(), vertical, length, img, {}, true};
    for (int y = 0; y < img.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(row[x]) == 255) {
                strip.oneColor = strip.oneColor && (strip.opaque.empty() || strip.opaque.front().second == row[x]);
                strip.opaque.emplace_back(QPoint(x, y), row[x]);
            } else if (qAlpha(row[x]) != 0) {
                strip.plain = false;
            }
    }
    m_gridStrips.push_back(std::move(strip));
    return m_gridStrips.back();
}

void Chart::drawAxisGrid(QPainter &p, ChartAxis &a) {
    if (!a.visible() || !a.gridVisible() || !a.inUse())
        return;
    QPen pen(a.gridColor(), 1, a.gridStyle());
    pen.setCosmetic(true);
    p.setPen(pen);
    // On a plain raster image (no clip, no scaling, whole-pixel offsets, opaque aliased lines) a
    // line's pixels are the same wherever it stands: copy them from its strip.
    const QTransform &t = p.transform();
    const bool copy = p.device() && p.device()->devType() == QInternal::Image && p.paintEngine() &&
                      p.paintEngine()->type() == QPaintEngine::Raster && !p.hasClipping() &&
                      !p.testRenderHint(QPainter::Antialiasing) &&
                      p.compositionMode() == QPainter::CompositionMode_SourceOver && pen.color().alpha() == 255 &&
                      t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
                      t.dy() == std::floor(t.dy());
    const bool h = a.isHorizontal();
    const GridStrip *strip = nullptr;
    if (copy && (h ? m_plot.bottom() >= m_plot.top() : m_plot.right() >= m_plot.left())) {
        strip = &gridStrip(pen, h, h ? m_plot.bottom() - m_plot.top() : m_plot.right() - m_plot.left());
        if (!strip->plain)
            strip = nullptr;
    }
    for (const AxisLabel &l : a.labels()) {
        const int c = static_cast<int>(std::floor(a.calcPosValue(l.value)));
        if (h ? c < m_plot.left() || c > m_plot.right() : c < a.startPixel() || c > a.endPixel())
            continue;
        const QPoint at = h ? QPoint(c - 1, m_plot.top() - 1) : QPoint(m_plot.left() - 1, c - 1);
        if (strip) {
            // The same strip put at the same place since, with nothing put over it: its pixels are there.
            const QRect put(at, strip->image.size());
            const GridPut me{strip->color, strip->style, strip->vertical, strip->length, put};
            auto same = std::find_if(m_gridPuts.begin(), m_gridPuts.end(), [&](const GridPut &g) {
                return g.color == me.color && g.style == me.style && g.vertical == me.vertical &&
                       g.length == me.length && g.rect == me.rect;
            });
            if (same != m_gridPuts.end() &&
                std::none_of(same + 1, m_gridPuts.end(), [&](const GridPut &g) { return g.rect.intersects(put); }))
                continue;
            if (putStrip(p, at.x(), at.y(), *strip)) {
                m_gridPuts.push_back(me);
                continue;
            }
        }
        m_gridPuts.clear(); // the painter's pixels may lie over any strip put so far
        if (h)
            p.drawLine(c, m_plot.top(), c, m_plot.bottom());
        else
            p.drawLine(m_plot.left(), c, m_plot.right(), c);
    }
}

void Chart::drawAxis(QPainter &p, ChartAxis &a) {
    if (!a.visible() || !a.inUse())
        return;
    const bool h = a.isHorizontal();
    const int pos = a.axisPosition();
    const int out = h ? (a.otherSide() ? -1 : 1) : (a.otherSide() ? 1 : -1);
    if (a.axisVisible()) {
        // Opaque one-pixel lines written straight into a raster image, pixel for pixel as the painter
        // strokes them; all of one colour, so in any order.
        CosmeticRaster raster;
        const bool direct = raster.begin(p, a.axisColor());
        auto written = [&](int x1, int y1, int x2, int y2) {
            const int xy[4] = {x1, y1, x2, y2};
            return direct && (x1 != x2 || y1 != y2) && raster.polyline(xy, 2);
        };
        QPen pen(a.axisColor(), std::max(1, a.axisWidth()));
        p.setPen(pen);
        const int x1 = h ? a.startPixel() : pos, y1 = h ? pos : a.startPixel();
        const int x2 = h ? a.endPixel() : pos, y2 = h ? pos : a.endPixel();
        if (a.axisWidth() > 1 || !written(x1, y1, x2, y2))
            p.drawLine(x1, y1, x2, y2);
        // ticks: each one a line of its own, all given to the painter at once when opaque (where
        // two meet, a translucent colour would be laid once)
        p.setPen(QPen(a.axisColor(), 1));
        const bool batch = a.axisColor().alpha() == 255;
        std::vector<QLine> ticks;
        auto tick = [&](int x1, int y1, int x2, int y2) {
            if (written(x1, y1, x2, y2))
                return;
            if (batch)
                ticks.emplace_back(x1, y1, x2, y2);
            else
                p.drawLine(x1, y1, x2, y2);
        };
        std::vector<double> pixels;
        for (const AxisLabel &l : a.labels())
            pixels.push_back(a.calcPosValue(l.value));
        for (double px : pixels) {
            int c = static_cast<int>(std::floor(px));
            if (c < std::min(a.startPixel(), a.endPixel()) || c > std::max(a.startPixel(), a.endPixel()))
                continue;
            if (h) {
                if (a.tickLength() > 0)
                    tick(c, pos, c, pos + out * a.tickLength());
                if (a.tickInnerLength() > 0)
                    tick(c, pos, c, pos - out * a.tickInnerLength());
            } else {
                if (a.tickLength() > 0)
                    tick(pos, c, pos + out * a.tickLength(), c);
                if (a.tickInnerLength() > 0)
                    tick(pos, c, pos - out * a.tickInnerLength(), c);
            }
        }
        if (a.minorTicksVisible() && a.minorTickCount() > 0 && a.minorTickLength() > 0 && pixels.size() >= 2 &&
            !a.logarithmic()) {
            double stepPx = pixels.size() >= 2 ? pixels[1] - pixels[0] : 0;
            double sub = stepPx / (a.minorTickCount() + 1);
            if (std::fabs(sub) >= 2) {
                double from = pixels.front() - stepPx, to = pixels.back() + stepPx;
                int lo = std::min(a.startPixel(), a.endPixel()), hi = std::max(a.startPixel(), a.endPixel());
                for (double base = from; (stepPx > 0 ? base <= to : base >= to); base += stepPx)
                    for (int k = 1; k <= a.minorTickCount(); ++k) {
                        int c = static_cast<int>(std::floor(base + k * sub));
                        if (c < lo || c > hi)
                            continue;
                        if (h)
                            tick(c, pos, c, pos + out * a.minorTickLength());
                        else
                            tick(pos, c, pos + out * a.minorTickLength(), c);
                    }
            }
        }
        if (!ticks.empty())
            p.drawLines(ticks.data(), static_cast<int>(ticks.size()));
        raster.finish();
    }
    const bool labels = a.labelsVisible() && !a.labels().empty(), title = !a.title().isEmpty();
    if (!labels && !title)
        return;
    // The painter's state once for all texts, each text moved (and turned) from the same base.
    p.save();
    const QTransform base = p.worldTransform();
    TextCache &cache = textCache();
    if (labels) {
        const Qt::Alignment al = labelAlignment(a);
        p.setFont(a.labelsFont());
        p.setPen(a.labelsColor());
        if (a.labelsAngle() == 0) {
            // Not turned: every text moved from the base, their glyphs drawn together where they can be.
            TextCache::Run run(cache, p);
            const int hflag = al & Qt::AlignLeft ? Qt::AlignLeft : al & Qt::AlignRight ? Qt::AlignRight : Qt::AlignHCenter;
            // measured in the axis' font, as textBlock measures
            const double lh = cache.metrics(a.labelsFont(), p.device()).height();
            auto drawLines = [&](const QPointF &anchor, const QStringList &lines) {
                double w = 0;
                for (const QString &line : lines)
                    w = std::max(w, cache.advance(a.labelsFont(), p.device(), line));
                const double x = al & Qt::AlignLeft ? 0 : al & Qt::AlignRight ? -w : -w / 2;
                const double hgt = lh * lines.size();
                const double y = al & Qt::AlignTop ? 0 : al & Qt::AlignBottom ? -hgt : -hgt / 2;
                for (int i = 0; i < lines.size(); ++i)
                    run.draw(anchor, QRectF(x, y + i * lh, w, lh), hflag | Qt::AlignVCenter, lines[i]);
            };
            QStringList one(QString{});
            for (const AxisLabel &l : a.labels()) {
                QPointF anchor;
                if (!labelAnchor(a, l, anchor))
                    continue;
                if (a.labelsMultiLine()) {
                    drawLines(anchor, labelLines(a, l.text));
                } else {
                    one.front() = l.text;
                    drawLines(anchor, one);
                }
            }
        } else {
            for (const AxisLabel &l : a.labels()) {
                QPointF anchor;
                if (!labelAnchor(a, l, anchor))
                    continue;
                const QStringList lines = labelLines(a, l.text);
                const TextBlock b = textBlock(cache, p.device(), lines, al, a.labelsFont());
                drawTextAt(cache, p, base, anchor, lines, a.labelsAngle(), al, b);
            }
        }
    }
    if (title) {
        const QPointF anchor = titleAnchor(a);
        const QStringList lines{a.title()};
        p.setFont(a.titleFont());
        p.setPen(a.titleColor());
        drawTextAt(cache, p, base, anchor, lines, a.titleAngle(), Qt::AlignCenter, textBlock(cache, p.device(), lines, Qt::AlignCenter, a.titleFont()));
    }
    p.restore();
}

bool Chart::labelAnchor(const ChartAxis &a, const AxisLabel &l, QPointF &anchor) const {
    if (l.text.isEmpty())
        return false;
    const double px = a.calcPosValue(l.value);
    if (px < std::min(a.startPixel(), a.endPixel()) - 0.5 || px > std::max(a.startPixel(), a.endPixel()) + 0.5)
        return false;
    anchor = a.isHorizontal() ? QPointF(std::floor(px) + 0.5, a.labelsPosition())
                              : QPointF(a.labelsPosition(), std::floor(px) + 0.5);
    return true;
}

QPointF Chart::titleAnchor(const ChartAxis &a) const {
    return a.isHorizontal() ? QPointF((a.startPixel() + a.endPixel()) / 2.0, a.titlePosition())
                            : QPointF(a.titlePosition(), (a.startPixel() + a.endPixel()) / 2.0);
}

namespace {

// A pointer's looks: everything its pixels depend on but its place.
struct PointerLook {
    PointerStyle style;
    int w, h;
    bool outline;
    QRgb pen, fill;
    bool operator==(const PointerLook &) const = default;
};

// The pointer drawn by the painter with its centre at a pixel (pen and brush set).
void paintPointer(QPainter &p, const PointerLook &k, int cx, int cy, const QColor &penColor, const QColor &fill) {
    const int w = k.w, h = k.h;
    switch (k.style) {
    case PointerStyle::Rectangle: p.drawRect(QRect(cx - w, cy - h, 2 * w, 2 * h)); break;
    case PointerStyle::Circle: p.drawEllipse(QRect(cx - w, cy - h, 2 * w, 2 * h)); break;
    case PointerStyle::Triangle: {
        QPoint pts[] = {{cx, cy - h}, {cx + w, cy + h}, {cx - w, cy + h}};
        p.drawPolygon(pts, 3);
        break;
    }
    case PointerStyle::DownTriangle: {
        QPoint pts[] = {{cx - w, cy - h}, {cx + w, cy - h}, {cx, cy + h}};
        p.drawPolygon(pts, 3);
        break;
    }
    case PointerStyle::Diamond: {
        QPoint pts[] = {{cx, cy - h}, {cx + w, cy}, {cx, cy + h}, {cx - w, cy}};
        p.drawPolygon(pts, 4);
        break;
    }
    case PointerStyle::Cross:
        p.setPen(QPen(k.outline ? penColor : fill, 1));
        p.drawLine(cx - w, cy, cx + w, cy);
        p.drawLine(cx, cy - h, cx, cy + h);
        break;
    case PointerStyle::DiagCross:
        p.setPen(QPen(k.outline ? penColor : fill, 1));
        p.drawLine(cx - w, cy - h, cx + w, cy + h);
        p.drawLine(cx - w, cy + h, cx + w, cy - h);
        break;
    case PointerStyle::Star:
        p.setPen(QPen(k.outline ? penColor : fill, 1));
        p.drawLine(cx - w, cy, cx + w, cy);
        p.drawLine(cx, cy - h, cx, cy + h);
        p.drawLine(cx - w, cy - h, cx + w, cy + h);
        p.drawLine(cx - w, cy + h, cx + w, cy - h);
        break;
    case PointerStyle::SmallDot:
        p.setPen(QPen(fill, 1));
        p.drawPoint(cx, cy);
        break;
    }
}


// A pointer's pixels drawn once at a centre and kept: aliased and opaque, they are the same
// wherever it stands (whole-pixel moves); each is then put where a pointer of those looks goes.
struct PointerStamp {
    PointerLook look;
    std::vector<std::pair<QPoint, QRgb>> opaque; // offsets from the centre
    bool plain = true;                           // every other pixel left as it was
    QRect bounds;                                // of the opaque offsets
};

const PointerStamp &pointerStamp(const PointerLook &k, const QColor &penColor, const QColor &fill) {
    thread_local std::vector<PointerStamp> stamps;
    for (const PointerStamp &st : stamps)
        if (st.look == k)
            return st;
    if (stamps.size() >= 64)
        stamps.clear();
    const int m = std::max(k.w, k.h) + 4;
    QImage img(2 * m + 1, 2 * m + 1, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter q(&img);
        q.setRenderHint(QPainter::Antialiasing, false);
        q.setPen(QPen(penColor, 1));
        q.setBrush(fill);
        paintPointer(q, k, m, m, penColor, fill);
    }
    PointerStamp st{k, {}, true, {}};
    for (int y = 0; y < img.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(row[x]) == 255) {
                st.opaque.emplace_back(QPoint(x - m, y - m), row[x]);
                st.bounds |= QRect(x - m, y - m, 1, 1);
            }
            else if (qAlpha(row[x]) != 0)
                st.plain = false;
            if ((x == 0 || y == 0 || x == img.width() - 1 || y == img.height() - 1) && qAlpha(row[x]) != 0)
                st.plain = false; // reached the margin: may have been cut
        }
    }
    stamps.push_back(std::move(st));
    return stamps.back();
}

// A series' pointers drawn one after another. Where the painter draws into a 32-bit image at whole
// pixels, aliased, opaque and unclipped or clipped to the chart's plot, a pointer's kept pixels are put
// there; any other pointer is drawn by the painter. The painter is checked once for all, and its pen and
// brush are set only for the pointers it draws and, at the end, as the last pointer leaves them.
class PointerRun {
  public:
    PointerRun(QPainter &p, const ChartSeries &s) : m_p(p), m_s(s) {
        if (!p.device() || p.device()->devType() != QInternal::Image || !p.paintEngine() ||
            p.paintEngine()->type() != QPaintEngine::Raster || p.testRenderHint(QPainter::Antialiasing) ||
            p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1.0)
            return;
        auto *img = static_cast<QImage *>(p.device());
        const QImage::Format f = img->format();
        const QTransform t = p.deviceTransform();
        if ((f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied) ||
            !img->isDetached() || t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
            t.dy() != std::floor(t.dy()) || std::abs(t.dx()) > kMaxCoord || std::abs(t.dy()) > kMaxCoord)
            return;
        m_tx = static_cast<int>(t.dx());
        m_ty = static_cast<int>(t.dy());
        m_limit = img->rect();
        if (p.hasClipping()) {
            const Chart *chart = s.chart();
            if (!chart || !chart->clipPoints())
                return; // a clip of the caller's
            m_limit &= chart->plotRect().translated(m_tx, m_ty);
        }
        m_bits = img->bits();
        m_stride = img->bytesPerLine();
        m_stamps = true;
    }
    PointerRun(const PointerRun &) = delete;
    PointerRun &operator=(const PointerRun &) = delete;

    void draw(QPointF c, const QColor &fill) {
        const int w = std::max(0, m_s.pointerWidth()), h = std::max(0, m_s.pointerHeight());
        const int cx = static_cast<int>(std::floor(c.x())), cy = static_cast<int>(std::floor(c.y()));
        const QColor penColor = m_s.pointerOutline() ? m_s.pointerPenColor() : fill;
        const PointerLook k{m_s.pointerStyle(), w, h, m_s.pointerOutline(), penColor.rgba(), fill.rgba()};
        m_drawn = true;
        if (stamp(k, cx, cy, penColor, fill)) {
            m_lastPen = penColor;
            m_lastFill = fill;
            m_lastStyle = k.style;
            m_lastOutline = k.outline;
            m_lastStamped = true;
            return;
        }
        m_p.setPen(QPen(penColor, 1));
        m_p.setBrush(fill);
        paintPointer(m_p, k, cx, cy, penColor, fill);
        m_lastStamped = false;
    }

    // The pen and brush the last pointer leaves in the painter.
    ~PointerRun() {
        if (!m_drawn || !m_lastStamped)
            return;
        const QColor &penColor = m_lastPen, &fill = m_lastFill;
        m_p.setPen(QPen(penColor, 1));
        m_p.setBrush(fill);
        switch (m_lastStyle) {
        case PointerStyle::Cross:
        case PointerStyle::DiagCross:
        case PointerStyle::Star: m_p.setPen(QPen(m_lastOutline ? penColor : fill, 1)); break;
        case PointerStyle::SmallDot: m_p.setPen(QPen(fill, 1)); break;
        default: break;
        }
    }

  private:
    bool stamp(const PointerLook &k, int cx, int cy, const QColor &penColor, const QColor &fill) {
        if (!m_stamps || qAlpha(k.pen) != 255 || qAlpha(k.fill) != 255)
            return false;
        // Slanted edges cut by a clip are walked from where the cut puts them: those only when whole.
        const bool cutsAlike = k.style == PointerStyle::Rectangle || k.style == PointerStyle::Circle ||
                               k.style == PointerStyle::Cross || k.style == PointerStyle::SmallDot;
        const int m = std::max(k.w, k.h) + 4;
        if (!cutsAlike && !m_limit.contains(QRect(cx + m_tx - m, cy + m_ty - m, 2 * m + 1, 2 * m + 1)))
            return false;
        // the stamp of the last looks, found again only when they change (finding may move the others)
        if (!m_stamp || !(m_stamp->look == k))
            m_stamp = &pointerStamp(k, penColor, fill);
        const PointerStamp &st = *m_stamp;
        if (!st.plain)
            return false;
        const int x0 = cx + m_tx, y0 = cy + m_ty;
        if (m_limit.contains(st.bounds.translated(x0, y0))) {
            uchar *origin = m_bits + y0 * m_stride + qsizetype(x0) * 4;
            for (const auto &[at, pixel] : st.opaque)
                reinterpret_cast<QRgb *>(origin + at.y() * m_stride)[at.x()] = pixel;
            return true;
        }
        const int l = m_limit.left(), top = m_limit.top(), r = m_limit.right(), b = m_limit.bottom();
        for (const auto &[at, pixel] : st.opaque) {
            const int px = x0 + at.x(), py = y0 + at.y();
            if (px >= l && px <= r && py >= top && py <= b)
                reinterpret_cast<QRgb *>(m_bits + py * m_stride)[px] = pixel;
        }
        return true;
    }

    QPainter &m_p;
    const ChartSeries &m_s;
    bool m_stamps = false;
    int m_tx = 0, m_ty = 0;
    QRect m_limit;
    uchar *m_bits = nullptr;
    qsizetype m_stride = 0;
    const PointerStamp *m_stamp = nullptr;
    bool m_drawn = false, m_lastStamped = false, m_lastOutline = false;
    QColor m_lastPen, m_lastFill;
    PointerStyle m_lastStyle = PointerStyle::Rectangle;
};

// The lines of a series one after another in one buffer (a null point ends a line), so that many short lines
// cost no allocation each. Points sit on pixel centres.
struct Lines {
    std::vector<QPointF> points;
    std::vector<std::size_t> starts{0}; // where each line begins; the last one is still open
    bool openEmpty() const { return points.size() == starts.back(); }
    // The point of column c and row r, unless the open line ends there already.
    void put(int c, int r) {
        const double x = c + 0.5, y = r + 0.5;
        if (openEmpty() || points.back().x() != x || points.back().y() != y)
            points.emplace_back(x, y);
    }
    void add(int c, int r) { points.emplace_back(c + 0.5, r + 0.5); }
    void repeatLast() { points.push_back(QPointF(points.back())); }
    void columnLine(int c, const int *rows, int n) {
        for (int k = 0; k < n; ++k)
            add(c, rows[k]);
    }
    void endLine() {
        if (!openEmpty())
            starts.push_back(points.size());
    }
    struct View {
        const QPointF *first;
        std::size_t n;
        std::size_t size() const { return n; }
        bool empty() const { return n == 0; }
        const QPointF *data() const { return first; }
        const QPointF &front() const { return first[0]; }
        const QPointF &back() const { return first[n - 1]; }
        const QPointF *begin() const { return first; }
        const QPointF *end() const { return first + n; }
        const QPointF &operator[](std::size_t k) const { return first[k]; }
    };
    std::vector<View> views() const {
        std::vector<View> out;
        out.reserve(starts.size());
        for (std::size_t k = 0; k < starts.size(); ++k) {
            const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : points.size();
            out.push_back({points.data() + starts[k], end - starts[k]});
        }
        return out;
    }
};

// One-pixel solid lines written into the image as they come: the open line's whole-pixel points (pixel
// corners, as the painter takes them) are kept until it ends. A line the writer does not take is drawn by
// the painter (its pen set), single points after the rest.
struct RasterLines {
    RasterLines(CosmeticRaster &r, QPainter &p) : raster(r), painter(p), xy(1024) {}
    CosmeticRaster &raster;
    QPainter &painter;
    std::vector<int> xy; // x, y of each point of the open line in xy[0..size)
    std::size_t size = 0;
    std::vector<QPointF> dots, line;
    bool openEmpty() const { return size == 0; }
    void put(int c, int r) {
        if (size == 0 || xy[size - 2] != c || xy[size - 1] != r)
            add(c, r);
    }
    void add(int c, int r) {
        if (size + 2 > xy.size())
            xy.resize(xy.size() * 2);
        xy[size] = c;
        xy[size + 1] = r;
        size += 2;
    }
    void repeatLast() {
        const int c = xy[size - 2], r = xy[size - 1];
        add(c, r);
    }
    // a whole line inside column c
    void columnLine(int c, const int *rows, int n) {
        if (n == 1) {
            if (!raster.point(c, rows[0]))
                dots.emplace_back(c, rows[0]);
        } else if (!raster.columnPolyline(c, rows, static_cast<std::size_t>(n))) {
            line.clear();
            for (int k = 0; k < n; ++k)
                line.emplace_back(c, rows[k]);
            painter.drawPolyline(line.data(), n);
        }
    }
    // rows y0..y1 - 1 of column c for a line there over the rows lo..hi
    bool columnRows(int c, int lo, int hi, int y0, int y1) { return raster.columnRows(c, lo, hi, y0, y1); }
    void endLine() {
        const std::size_t n = size / 2;
        if (n == 1) {
            if (!raster.point(xy[0], xy[1]))
                dots.emplace_back(xy[0], xy[1]);
        } else if (n > 1 && !raster.polyline(xy.data(), n)) {
            line.clear();
            for (std::size_t k = 0; k < n; ++k)
                line.emplace_back(xy[2 * k], xy[2 * k + 1]);
            painter.drawPolyline(line.data(), static_cast<int>(n));
        }
        size = 0;
    }
    void finish() {
        endLine();
        raster.finish();
        if (!dots.empty())
            painter.drawPoints(dots.data(), static_cast<int>(dots.size()));
    }
};

#if defined(__x86_64__) && defined(__GNUC__)
// minMax four values a lane, for n >= 16 where the processor has AVX2.
__attribute__((target("avx2"))) bool minMaxAvx2(const double *v, int n, double &lo, double &hi) {
    __m256d mn0 = _mm256_loadu_pd(v), mn1 = _mm256_loadu_pd(v + 4), mn2 = _mm256_loadu_pd(v + 8),
            mn3 = _mm256_loadu_pd(v + 12);
    __m256d mx0 = mn0, mx1 = mn1, mx2 = mn2, mx3 = mn3;
    __m256d nan = _mm256_or_pd(_mm256_cmp_pd(mn0, mn1, _CMP_UNORD_Q), _mm256_cmp_pd(mn2, mn3, _CMP_UNORD_Q));
    auto sixteen = [&](const double *w) __attribute__((target("avx2"))) {
        const __m256d a = _mm256_loadu_pd(w), b = _mm256_loadu_pd(w + 4), c = _mm256_loadu_pd(w + 8),
                      d = _mm256_loadu_pd(w + 12);
        mn0 = _mm256_min_pd(mn0, a);
        mx0 = _mm256_max_pd(mx0, a);
        mn1 = _mm256_min_pd(mn1, b);
        mx1 = _mm256_max_pd(mx1, b);
        mn2 = _mm256_min_pd(mn2, c);
        mx2 = _mm256_max_pd(mx2, c);
        mn3 = _mm256_min_pd(mn3, d);
        mx3 = _mm256_max_pd(mx3, d);
        nan = _mm256_or_pd(nan, _mm256_or_pd(_mm256_cmp_pd(a, b, _CMP_UNORD_Q), _mm256_cmp_pd(c, d, _CMP_UNORD_Q)));
    };
    int k = 16;
    for (; k + 16 <= n; k += 16)
        sixteen(v + k);
    if (k < n)
        sixteen(v + n - 16); // the last sixteen again: taking a value twice changes neither end
    if (_mm256_movemask_pd(nan))
        return false;
    const __m256d mn4 = _mm256_min_pd(_mm256_min_pd(mn0, mn1), _mm256_min_pd(mn2, mn3));
    const __m256d mx4 = _mm256_max_pd(_mm256_max_pd(mx0, mx1), _mm256_max_pd(mx2, mx3));
    const __m128d mn = _mm_min_pd(_mm256_castpd256_pd128(mn4), _mm256_extractf128_pd(mn4, 1));
    const __m128d mx = _mm_max_pd(_mm256_castpd256_pd128(mx4), _mm256_extractf128_pd(mx4, 1));
    lo = std::min(_mm_cvtsd_f64(mn), _mm_cvtsd_f64(_mm_unpackhi_pd(mn, mn)));
    hi = std::max(_mm_cvtsd_f64(mx), _mm_cvtsd_f64(_mm_unpackhi_pd(mx, mx)));
    return true;
}
// (the processor's features read first: this may run before the runtime's own initialisers)
const bool kHasAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

// The lowest and the highest of v[0..n), n >= 1; false when one is not a number.
[[gnu::always_inline]] inline bool minMax(const double *v, int n, double &lo, double &hi) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (n >= 16 && kHasAvx2)
        return minMaxAvx2(v, n, lo, hi);
#endif
    int k = 0;
#ifdef __SSE2__
    if (n >= 8) {
        __m128d mn0 = _mm_loadu_pd(v), mn1 = _mm_loadu_pd(v + 2), mn2 = _mm_loadu_pd(v + 4), mn3 = _mm_loadu_pd(v + 6);
        __m128d mx0 = mn0, mx1 = mn1, mx2 = mn2, mx3 = mn3;
        __m128d nan = _mm_or_pd(_mm_cmpunord_pd(mn0, mn1), _mm_cmpunord_pd(mn2, mn3));
        auto eight = [&](const double *w) {
            const __m128d a = _mm_loadu_pd(w), b = _mm_loadu_pd(w + 2), c = _mm_loadu_pd(w + 4), d = _mm_loadu_pd(w + 6);
            mn0 = _mm_min_pd(mn0, a);
            mx0 = _mm_max_pd(mx0, a);
            mn1 = _mm_min_pd(mn1, b);
            mx1 = _mm_max_pd(mx1, b);
            mn2 = _mm_min_pd(mn2, c);
            mx2 = _mm_max_pd(mx2, c);
            mn3 = _mm_min_pd(mn3, d);
            mx3 = _mm_max_pd(mx3, d);
            // unordered: one of the two is not a number
            nan = _mm_or_pd(nan, _mm_or_pd(_mm_cmpunord_pd(a, b), _mm_cmpunord_pd(c, d)));
        };
        for (k = 8; k + 8 <= n; k += 8)
            eight(v + k);
        if (k < n)
            eight(v + n - 8); // the last eight again: taking a value twice changes neither end
        if (_mm_movemask_pd(nan))
            return false;
        const __m128d mn = _mm_min_pd(_mm_min_pd(mn0, mn1), _mm_min_pd(mn2, mn3));
        const __m128d mx = _mm_max_pd(_mm_max_pd(mx0, mx1), _mm_max_pd(mx2, mx3));
        lo = std::min(_mm_cvtsd_f64(mn), _mm_cvtsd_f64(_mm_unpackhi_pd(mn, mn)));
        hi = std::max(_mm_cvtsd_f64(mx), _mm_cvtsd_f64(_mm_unpackhi_pd(mx, mx)));
        return true;
    }
#endif
    lo = hi = v[0];
    bool nan = false;
    for (; k < n; ++k) {
        const double x = v[k];
        lo = x < lo ? x : lo;
        hi = x > hi ? x : hi;
        nan |= x != x;
    }
    return !nan;
}

// An axis's linear map from values to pixels, as ChartAxis::pixelOfLinear.
struct LinearMap {
    double px0, lin0, scale;
    double operator()(double v) const { return px0 + (v - lin0) * scale; }
#ifdef __SSE2__
    // lanes whose pixel lies in [lo, hi)
    __m128d inRow(__m128d v, __m128d lo, __m128d hi) const {
        const __m128d px = _mm_add_pd(_mm_set1_pd(px0), _mm_mul_pd(_mm_sub_pd(v, _mm_set1_pd(lin0)), _mm_set1_pd(scale)));
        return _mm_and_pd(_mm_cmple_pd(lo, px), _mm_cmplt_pd(px, hi));
    }
#endif
};

// Reduces the points of one pixel column (between nulls) to a few: its first and last rows, the rows of its
// first and last moves, and its lowest and highest rows where the line turns there. Qt's line rules draw an
// end row or a turning row by the direction the line comes and goes, so the column draws the same rows as
// with every point, and the lines to the next columns start and end alike.
template <typename Sink> struct Thinner {
    Thinner(Sink &l, bool on) : lines(l), enabled(on) {}
    Sink &lines;
    bool enabled;
    int col = 0;
    int n = 0;
    int firstRow = 0, lastRow = 0;
    bool moved = false;    // a row other than the first one came
    int firstMoveRow = 0;
    bool inner = false;    // rows between the first move and the last run of the last row
    int innerLo = 0, innerHi = 0, beforeLastRow = 0;
    // The first two or the last two points on one pixel: Qt puts the end pixels of a line only on its first and
    // last segments, even when these have no length, so a line that starts or ends so keeps that segment.
    bool firstTwin = false, lastTwin = false, endTwin = false;

    // The pixel column or row of a coordinate (its floor), far ones clamped.
    static int pixelOf(double v) {
        if (!(v > -kMaxCoord && v < kMaxCoord))
            v = clampCoord(v);
        // floor without a library call
        const int k = static_cast<int>(v);
        return v < static_cast<double>(k) ? k - 1 : k;
    }
    // pixelOf of two coordinates at once
    static void pixelsOf(double a, double b, int &ra, int &rb) {
#ifdef __SSE2__
        // NaN takes the lower bound, as in clampCoord
        const __m128d v = _mm_min_pd(_mm_max_pd(_mm_set_pd(b, a), _mm_set1_pd(-kMaxCoord)), _mm_set1_pd(kMaxCoord));
        const __m128i t = _mm_cvttpd_epi32(v);
        const __m128i below = _mm_castpd_si128(_mm_cmplt_pd(v, _mm_cvtepi32_pd(t)));
        const __m128i f = _mm_add_epi32(t, _mm_shuffle_epi32(below, _MM_SHUFFLE(2, 0, 2, 0)));
        ra = _mm_cvtsi128_si32(f);
        rb = _mm_cvtsi128_si32(_mm_srli_si128(f, 4));
#else
        ra = pixelOf(a);
        rb = pixelOf(b);
#endif
    }
    void flush() {
        if (n == 0)
            return;
        const bool lineStart = lines.openEmpty();
        lines.put(col, firstRow);
        if (lineStart && firstTwin)
            lines.repeatLast();
        if (moved) {
            if (inner) {
                lines.put(col, firstMoveRow);
                if (innerLo <= std::min(firstRow, lastRow))
                    lines.put(col, innerLo);
                if (innerHi >= std::max(firstRow, lastRow))
                    lines.put(col, innerHi);
                lines.put(col, beforeLastRow);
            }
            lines.put(col, lastRow);
        }
        endTwin = lastTwin;
        n = 0;
    }
    // Ends the line at its last point.
    void finish() {
        flush();
        if (endTwin && !lines.openEmpty())
            lines.repeatLast();
        endTwin = false;
    }
    // A null point ends the run and the line, so gaps survive.
    void breakLine() {
        finish();
        lines.endLine();
    }
    void start(int c, int row) {
        col = c;
        firstRow = lastRow = row;
        moved = inner = firstTwin = lastTwin = false;
        n = 1;
    }
    void add(double px, double py) { addAt(pixelOf(px), pixelOf(py)); }
    void addAt(int c, int row) {
        if (!enabled) {
            // every point, as it comes
            lines.add(c, row);
            return;
        }
        if (n > 0) {
            if (c == col) {
                ++n;
                lastTwin = row == lastRow;
                if (n == 2)
                    firstTwin = lastTwin;
                if (row != lastRow) {
                    if (!moved) {
                        moved = true;
                        firstMoveRow = row;
                    } else if (!inner) {
                        inner = true;
                        innerLo = innerHi = lastRow;
                    } else {
                        innerLo = std::min(innerLo, lastRow);
                        innerHi = std::max(innerHi, lastRow);
                    }
                    if (moved && inner)
                        beforeLastRow = lastRow;
                    lastRow = row;
                }
                return;
            }
            flush();
        }
        start(c, row);
    }
    // The first k in [from, to) whose row is not r, else to; and the same backwards from the end.
    [[gnu::always_inline]] static int sameRowUntil(const double *ys, int from, int to, int r, const LinearMap &map) {
        int k = from;
#ifdef __SSE2__
        if (r > -kMaxCoord && r < kMaxCoord) {
            // row(y) == r exactly when r <= pixel(y) < r + 1 for rows short of the clamp
            const __m128d lo = _mm_set1_pd(r), hi = _mm_set1_pd(r + 1.0);
            // four at a time: the row mostly changes within them
            for (; k + 4 <= to; k += 4) {
                const int in = _mm_movemask_pd(map.inRow(_mm_loadu_pd(ys + k), lo, hi)) |
                               _mm_movemask_pd(map.inRow(_mm_loadu_pd(ys + k + 2), lo, hi)) << 2;
                if (in != 15)
                    return k + __builtin_ctz(~in);
            }
            for (; k + 2 <= to; k += 2) {
                const int in = _mm_movemask_pd(map.inRow(_mm_loadu_pd(ys + k), lo, hi));
                if (in != 3)
                    return k + (in & 1);
            }
        }
#endif
        while (k < to && pixelOf(map(ys[k])) == r)
            ++k;
        return k;
    }
    [[gnu::always_inline]] static int sameRowFrom(const double *ys, int from, int to, int r, const LinearMap &map) {
        int k = to; // ys[k..to) are on row r
#ifdef __SSE2__
        if (r > -kMaxCoord && r < kMaxCoord) {
            const __m128d lo = _mm_set1_pd(r), hi = _mm_set1_pd(r + 1.0);
            for (; k - 4 >= from; k -= 4) {
                // bit 3 for ys[k - 1] down to bit 0 for ys[k - 4]
                const int in = _mm_movemask_pd(map.inRow(_mm_loadu_pd(ys + k - 4), lo, hi)) |
                               _mm_movemask_pd(map.inRow(_mm_loadu_pd(ys + k - 2), lo, hi)) << 2;
                if (in != 15)
                    return k - (__builtin_clz(~in & 15) - 28);
            }
            for (; k - 2 >= from; k -= 2) {
                const int in = _mm_movemask_pd(map.inRow(_mm_loadu_pd(ys + k - 2), lo, hi));
                if (in != 3)
                    return k - (in >> 1);
            }
        }
#endif
        while (k > from && pixelOf(map(ys[k - 1])) == r)
            --k;
        return k;
    }
    // The points ys[a..b) of column c, no null among them, reduced at once: the first and the last moves are
    // looked for, and the values between them give the turning rows (the map to pixels is monotonic). They
    // become the pending column (the one before written first); false, nothing taken, when one is not a number.
    bool take(int c, const double *ys, int a, int b, const LinearMap &map) {
        int rFirst, rLast;
        pixelsOf(map(ys[a]), map(ys[b - 1]), rFirst, rLast);
        // ys[a..p) on the first row, ys(q..b) on the last one
        const int p = sameRowUntil(ys, a + 1, b, rFirst, map);
        const int q = p < b - 1 ? sameRowFrom(ys, p, b - 1, rLast, map) - 1 : b - 2;
        double mn0 = 0, mx0 = 0;
        if (p <= q && !minMax(ys + p, q - p + 1, mn0, mx0))
            return false;
        flush();
        start(c, rFirst);
        n = b - a;
        lastRow = rLast;
        firstTwin = p > a + 1;
        lastTwin = p == b || q < b - 2;
        moved = p < b;
        inner = p <= q;
        if (inner) {
            int ra, rb;
            pixelsOf(map(mn0), map(mx0), ra, rb);
            innerLo = std::min(ra, rb);
            innerHi = std::max(ra, rb);
            pixelsOf(map(ys[p]), map(ys[q]), firstMoveRow, beforeLastRow);
        } else if (moved) {
            firstMoveRow = pixelOf(map(ys[p]));
        }
        return true;
    }
    // The row of the point before the run of row r that ends at ys[e] (ys[a..e] not all on row r).
    static int rowBeforeRun(const double *ys, int a, int e, int r, const LinearMap &map) {
        const int k = sameRowFrom(ys, a, e + 1, r, map);
        return pixelOf(map(ys[k > a ? k - 1 : a]));
    }
    void onePerPoint(int c, const double *ys, int a, int b, const LinearMap &map) {
        for (int k = a; k < b; ++k)
            addAt(c, pixelOf(map(ys[k])));
    }
    void addRun(int c, const double *ys, int a, int b, const LinearMap &map) {
        if (!enabled || b - a < 8 || !take(c, ys, a, b, map))
            onePerPoint(c, ys, a, b, map);
        else
            flush();
    }
    // Nothing pending and the open line empty: a run that starts a line.
    bool lineEmpty() const { return n == 0 && lines.openEmpty(); }
    // ys[a..b), the whole of an open line inside column c (nothing pending, the open line empty), drawn as the
    // rows its points cover: the rows lo..hi, the bottom one left out when the line comes there only on its
    // twin first or last points, the top one when only the last point is there and the last segment starts a
    // row or two below it (as columnPolyline). False, nothing drawn, when it is short or closed, a value is not
    // a number or it leaves the image: addLine then.
    bool columnRows(int c, const double *ys, int a, int b, const LinearMap &map) {
        if (!enabled || b - a < 8)
            return false;
        int rF, rL;
        pixelsOf(map(ys[a]), map(ys[b - 1]), rF, rL);
        if (rF == rL)
            return false;
        // ys[a..p) on the first row, ys(q..b) on the last one; p < b as the rows differ
        const int p = sameRowUntil(ys, a + 1, b, rF, map);
        const int q = p < b - 1 ? sameRowFrom(ys, p, b - 1, rL, map) - 1 : b - 2;
        const bool firstTwin = p > a + 1, lastTwin = q < b - 2;
        int lo = std::min(rF, rL), hi = std::max(rF, rL);
        // the rows between the end runs, below lo and above hi when there are none
        int innerLo = INT_MAX, innerHi = INT_MIN, beforeLast = 0;
        if (p <= q) {
            double mn, mx;
            if (!minMax(ys + p, q - p + 1, mn, mx))
                return false;
            pixelsOf(map(mn), map(mx), innerLo, innerHi);
            if (innerLo > innerHi)
                std::swap(innerLo, innerHi);
            beforeLast = pixelOf(map(ys[q]));
        }
        int y0 = std::min(lo, innerLo), y1 = std::max(hi, innerHi) + 1;
        if (((rF == y1 - 1 && firstTwin) || (rL == y1 - 1 && lastTwin)) && innerHi < y1 - 1)
            --y1;
        if (rL == y0 && !lastTwin && innerLo > y0 && p <= q) {
            const int prev = rowBeforeRun(ys, a, q, beforeLast, map);
            if (beforeLast - y0 == (prev < beforeLast ? 2 : 1))
                ++y0;
        }
        lo = std::min(lo, innerLo);
        hi = std::max(hi, innerHi);
        return lines.columnRows(c, lo, hi, y0, y1);
    }
    // ys[a..b), the whole of a line inside column c, given to the sink at once (as flush and finish would);
    // the caller ends the line.
    void addLine(int c, const double *ys, int a, int b, const LinearMap &map) {
        // point by point, all in column c: the column stays pending
        if (!enabled || b - a < 8 || !take(c, ys, a, b, map))
            onePerPoint(c, ys, a, b, map);
        if (!enabled)
            return;
        int rows[10];
        int k = 0;
        auto put = [&](int r) {
            if (rows[k - 1] != r)
                rows[k++] = r;
        };
        rows[k++] = firstRow;
        if (firstTwin)
            rows[k++] = firstRow;
        if (moved) {
            if (inner) {
                put(firstMoveRow);
                if (innerLo <= std::min(firstRow, lastRow))
                    put(innerLo);
                if (innerHi >= std::max(firstRow, lastRow))
                    put(innerHi);
                // the last point alone on the top row: the way the line comes to the point before decides
                // whether that row is drawn, so the point it comes from is kept when the rows put so far come
                // the other way
                if (!lastTwin && lastRow < firstRow && innerLo > lastRow) {
                    const int from = rowBeforeRun(ys, a, b - 2, beforeLastRow, map);
                    const int before = rows[k - 1] != beforeLastRow ? rows[k - 1] : rows[k - 2];
                    if ((from < beforeLastRow) != (before < beforeLastRow))
                        put(from);
                }
                put(beforeLastRow);
            }
            put(lastRow);
        }
        if (lastTwin) {
            rows[k] = rows[k - 1];
            ++k;
        }
        n = 0;
        lines.columnLine(c, rows, k);
    }
};

} // namespace

void Chart::drawLineLike(QPainter &p, ChartSeries &s) {
    const SeriesData &d = s.data();
    if (d.isEmpty())
        return;
    ChartAxis *ha = s.horizontalAxis();
    ChartAxis *va = s.verticalAxis();
    int i0 = 0, i1 = d.count();
    if (d.order() == XOrder::Ascending) {
        i0 = std::max(0, d.lowerBound(ha->m_drawMin) - 1);
        i1 = std::min(d.count(), d.upperBound(ha->m_drawMax) + 1);
    }
    const bool drawLines = s.kind() != SeriesKind::Point;
    const bool hLog = ha->logarithmic(), vLog = va->logarithmic();
    auto mapX = [&](double x) { return hLog ? ha->calcPosValue(x) : ha->pixelOfLinear(x); };
    auto mapY = [&](double y) { return vLog ? va->calcPosValue(y) : va->pixelOfLinear(y); };
    const bool stairs = s.stairs() && s.kind() != SeriesKind::FastLine;
    const bool fast = s.penWidth() <= 1 && (s.kind() == SeriesKind::FastLine || s.penStyle() == Qt::SolidLine);
    QColor lineColor = s.color();
    if (s.kind() == SeriesKind::Area)
        lineColor = s.outlineVisible() ? s.outlineColor() : s.color();
    const bool columns = !hLog && !vLog && s.thinning() && d.order() == XOrder::Ascending;
    // One-pixel solid lines on a plain raster image: each line written as soon as it is reduced.
    CosmeticRaster raster;
    const bool direct = drawLines && columns && s.penVisible() && fast && !stairs && s.kind() != SeriesKind::Area &&
                        raster.begin(p, lineColor);
    const double *xs = d.xs().data();
    const double *ys = d.ys().data();
    const std::uint8_t *nulls = d.nullFlags();
    // Columns at a time: the end of a column is found by galloping over the ascending X, and its points
    // between nulls are reduced together.
    auto reduceColumns = [&](auto &thin) {
        using T = std::remove_reference_t<decltype(thin)>;
        auto column = [&](int k) { return T::pixelOf(ha->pixelOfLinear(xs[k])); };
        const LinearMap mapLinY{va->m_px0, va->m_linMin, va->m_pxPerUnit};
        int i = i0;
        int lastSpan = 1; // points in the column before: the next column's end is looked for there first
        // the nulls from i0 on
        const std::span<const int> nullAt = nulls ? d.nullIndexes() : std::span<const int>();
        const int *nextNull = std::lower_bound(nullAt.data(), nullAt.data() + nullAt.size(), i0);
        const int *const lastNull = nullAt.data() + nullAt.size();
        while (i < i1) {
            const int c = column(i);
            int lo = i, hi = -1;
            const int guess = i + lastSpan - 1;
            // the next column's end is looked for a column from now: fetched meanwhile
            if (guess + lastSpan < i1)
                __builtin_prefetch(xs + guess + lastSpan);
            if (guess > i && guess < i1) {
                if (column(guess) == c) {
                    lo = guess;
                } else {
                    hi = guess;
                    if (guess - 1 > i && column(guess - 1) == c)
                        lo = guess - 1;
                }
            }
            if (hi < 0) {
                int step = 1;
                while (lo + step < i1 && column(lo + step) == c) {
                    lo += step;
                    step *= 2;
                }
                hi = std::min(i1, lo + step);
            }
            // column(lo) == c, column(hi) != c or hi == i1
            while (hi - lo > 1) {
                const int mid = lo + (hi - lo) / 2;
                if (column(mid) == c)
                    lo = mid;
                else
                    hi = mid;
            }
            lastSpan = hi - i;
            // the next column's values, read while this one is reduced (the runs between nulls are
            // read from both ends, which the processor does not fetch ahead by itself)
            {
                int k = hi;
                const int e = std::min(i1, hi + lastSpan + 8);
                for (; k + 32 <= e; k += 32) {
                    __builtin_prefetch(ys + k);
                    __builtin_prefetch(ys + k + 8);
                    __builtin_prefetch(ys + k + 16);
                    __builtin_prefetch(ys + k + 24);
                }
                for (; k < e; k += 8)
                    __builtin_prefetch(ys + k);
            }
            // the column's nulls: each ends the run before it and the line
            for (; nextNull != lastNull && *nextNull < hi; ++nextNull) {
                const int end = *nextNull;
                // a line that starts and ends in this column is handed over whole
                if (end > i) {
                    if (!thin.lineEmpty()) {
                        thin.addRun(c, ys, i, end, mapLinY);
                    } else if constexpr (std::is_same_v<T, Thinner<RasterLines>>) {
                        if (thin.columnRows(c, ys, i, end, mapLinY)) {
                            i = end + 1;
                            continue;
                        }
                        thin.addLine(c, ys, i, end, mapLinY);
                    } else {
                        thin.addLine(c, ys, i, end, mapLinY);
                    }
                }
                thin.breakLine();
                i = end + 1;
            }
            if (i < hi)
                thin.addRun(c, ys, i, hi, mapLinY);
            i = hi;
        }
        thin.finish();
    };
    Lines lines;
    if (direct) {
        p.setPen(QPen(lineColor, 0));
        p.setBrush(Qt::NoBrush);
        RasterLines sink(raster, p);
        Thinner<RasterLines> thin(sink, true);
        reduceColumns(thin);
        sink.finish();
    } else if (drawLines) {
        Thinner<Lines> thin(lines, s.thinning());
        if (columns) {
            reduceColumns(thin);
        } else {
            if (!hLog && !vLog && !nulls) {
                for (int i = i0; i < i1; ++i)
                    thin.add(ha->pixelOfLinear(xs[i]), va->pixelOfLinear(ys[i]));
            } else {
                for (int i = i0; i < i1; ++i) {
                    if (nulls && nulls[i]) {
                        thin.breakLine();
                        continue;
                    }
                    thin.add(mapX(xs[i]), mapY(ys[i]));
                }
            }
            thin.finish();
        }
    }
    const std::vector<Lines::View> segments = lines.views();
    // A line as drawn (with its stair corners) into out.
    auto stairPath = [&](const Lines::View &pts, std::vector<QPointF> &out) {
        out.clear();
        if (!stairs || pts.size() < 2) {
            out.assign(pts.begin(), pts.end());
            return;
        }
        out.reserve(pts.size() * 2);
        out.push_back(pts[0]);
        for (std::size_t k = 1; k < pts.size(); ++k) {
            const QPointF &a = pts[k - 1], &b = pts[k];
            const QPointF corner = s.invertedStairs() ? QPointF(a.x(), b.y()) : QPointF(b.x(), a.y());
            if (corner != out.back())
                out.push_back(corner);
            if (b != out.back())
                out.push_back(b);
        }
    };
    if (drawLines && s.kind() == SeriesKind::Area) {
        const double base = clampCoord(va->calcPosValue(va->m_drawMin));
        p.setPen(Qt::NoPen);
        p.setBrush(fillBrush(s.color(), s.fillStyle()));
        for (const auto &seg : segments) {
            if (seg.empty())
                continue;
            std::vector<QPointF> poly;
            stairPath(seg, poly);
            poly.push_back(QPointF(poly.back().x(), base));
            poly.push_back(QPointF(poly.front().x(), base));
            p.drawPolygon(poly.data(), static_cast<int>(poly.size()));
        }
    }
    if (drawLines && s.penVisible() && !direct) {
        p.setBrush(Qt::NoBrush);
        if (fast) {
            // One-pixel solid lines: each segment one polyline with a cosmetic pen on whole pixels. Within a
            // column the thinned points cover the same rows as all of them (Qt leaves out the same end row of
            // each run either way), and the segments between columns are the same ones, so the picture is the
            // same as the polyline of every point.
            // On a plain raster image the same pixels are written directly, without the painter's spans.
            p.setPen(QPen(lineColor, 0));
            raster.begin(p, lineColor);
            const QPointF half(0.5, 0.5);
            std::vector<QPointF> dots, line;
            for (const auto &seg : segments) {
                if (seg.empty())
                    continue;
                if (seg.size() == 1) {
                    if (!raster.point(seg.front() - half))
                        dots.push_back(seg.front() - half);
                    continue;
                }
                if (!stairs && raster.polyline(seg.data(), seg.size(), half))
                    continue;
                stairPath(seg, line);
                for (QPointF &q : line)
                    q -= half;
                if (!raster.polyline(line.data(), line.size()))
                    p.drawPolyline(line.data(), static_cast<int>(line.size()));
            }
            raster.finish();
            if (!dots.empty())
                p.drawPoints(dots.data(), static_cast<int>(dots.size()));
        } else {
            // Wider or patterned pens are stroked as geometry (a one-pixel pen slightly wider than 1, so that
            // Qt does not use its cosmetic line rules, which drop segment ends).
            const double width = s.penWidth() <= 1 ? 1.01 : s.penWidth();
            QPen pen(lineColor, width, s.kind() == SeriesKind::FastLine ? Qt::SolidLine : s.penStyle(), Qt::FlatCap);
            p.setPen(pen);
            // Long lines are drawn in pieces: Qt strokes a long self-crossing polyline far slower than many
            // short ones. Each piece repeats the last segment of the one before and ends flat, so every join is
            // still drawn once. The flat ends leave the end pixels out: square dots put them in.
            constexpr std::size_t kPiece = 128;
            // Solid two-pixel lines of one piece that stay in one column or step by a row to the next ones, with
            // their dots, are written directly on a plain raster image.
            WideRaster raster;
            if (width == 2 && pen.style() == Qt::SolidLine)
                raster.begin(p, lineColor);
            std::vector<QPointF> dots, stairLine;
            for (const auto &seg : segments) {
                if (seg.empty())
                    continue;
                if (seg.size() == 1) {
                    if (!raster.dot(seg.front()))
                        dots.push_back(seg.front());
                    continue;
                }
                const QPointF *line = seg.data();
                std::size_t size = seg.size();
                if (stairs) {
                    stairPath(seg, stairLine);
                    line = stairLine.data();
                    size = stairLine.size();
                }
                if (size <= kPiece + 2 && raster.line(line, size))
                    continue;
                dots.push_back(seg.front());
                dots.push_back(seg.back());
                for (std::size_t start = 0; start + 1 < size; start += kPiece)
                    p.drawPolyline(line + start, static_cast<int>(std::min(kPiece + 2, size - start)));
            }
            QPen dot = pen;
            dot.setCapStyle(Qt::SquareCap);
            p.setPen(dot);
            if (!dots.empty())
                p.drawPoints(dots.data(), static_cast<int>(dots.size()));
        }
    }
    const bool pointers = s.kind() == SeriesKind::Point ||
                          (s.pointerVisible() && (s.kind() == SeriesKind::Line || s.kind() == SeriesKind::Area));
    if (pointers) {
        const QColor brush = s.pointerBrushColor().isValid() ? s.pointerBrushColor() : QColor();
        PointerRun run(p, s);
        for (int i = i0; i < i1; ++i) {
            if (d.isNull(i))
                continue;
            QPointF c(clampCoord(mapX(d.x(i))), clampCoord(mapY(d.y(i))));
            run.draw(c, brush.isValid() ? brush : s.pointColor(i));
        }
    }
}

void Chart::drawBars(QPainter &p, ChartSeries &s, int barIndex, int barCount) {
    const SeriesData &d = s.data();
    s.m_barRects.assign(static_cast<std::size_t>(d.count()), QRectF());
    if (d.isEmpty())
        return;
    const bool horiz = s.kind() == SeriesKind::HorizBar;
    ChartAxis *posAxis = horiz ? s.verticalAxis() : s.horizontalAxis();
    ChartAxis *valAxis = horiz ? s.horizontalAxis() : s.verticalAxis();
    // slot: the smallest distance between neighbouring positions of the bars on this axis
    std::vector<double> xs;
    for (const auto &other : m_series) {
        if (!other->active() || other->kind() != s.kind())
            continue;
        if ((horiz ? other->verticalAxis() : other->horizontalAxis()) != posAxis)
            continue;
        xs.insert(xs.end(), other->data().xs().begin(), other->data().xs().end());
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    const double axisLen = std::fabs(posAxis->endPixel() - posAxis->startPixel());
    double slot = axisLen;
    for (std::size_t i = 1; i < xs.size(); ++i) {
        double a = posAxis->calcPosValue(xs[i - 1]), b = posAxis->calcPosValue(xs[i]);
        if (std::fabs(b - a) > 0.5)
            slot = std::min(slot, std::fabs(b - a));
    }
    if (xs.size() <= 1)
        slot = std::min(axisLen, std::fabs(posAxis->calcPosValue(1) - posAxis->calcPosValue(0)));
    double width = slot * std::clamp(s.barWidthPercent(), 1, 100) / 100.0;
    double offset = 0;
    if (m_multiBar == MultiBar::SideBySide && barCount > 1) {
        width /= barCount;
        offset = (barIndex - (barCount - 1) / 2.0) * width;
    }
    width = std::max(1.0, width);
    const double origin = std::clamp(0.0, valAxis->m_drawMin, valAxis->m_drawMax);
    const double basePx = valAxis->calcPosValue(origin);
    const int depth = m_view3D.view3D ? static_cast<int>(width * m_view3D.chart3dPercent / 100.0) : 0;
    for (int i = 0; i < d.count(); ++i) {
        if (d.isNull(i))
            continue;
        double c = posAxis->calcPosValue(d.x(i)) + offset;
        double v = clampCoord(valAxis->calcPosValue(d.y(i)));
        QRectF r = horiz ? QRectF(QPointF(std::min(basePx, v), c - width / 2), QPointF(std::max(basePx, v), c + width / 2))
                         : QRectF(QPointF(c - width / 2, std::min(basePx, v)), QPointF(c + width / 2, std::max(basePx, v)));
        r = QRectF(std::round(r.left()), std::round(r.top()), std::max(1.0, std::round(r.width())), std::max(1.0, std::round(r.height())));
        s.m_barRects[static_cast<std::size_t>(i)] = r;
        const QColor color = s.pointColor(i);
        p.setPen(s.outlineVisible() ? QPen(s.outlineColor(), 1) : QPen(Qt::NoPen));
        p.setBrush(fillBrush(color, s.fillStyle()));
        // value end of the bar: top for vertical bars (or bottom for negative values), right for horizontal
        const bool negative = d.y(i) < origin;
        if (depth > 0 && (s.barStyle() == BarStyle::Rectangle || s.barStyle() == BarStyle::Cylinder ||
                          s.barStyle() == BarStyle::Arrow)) {
            QColor darker = color.darker(140);
            QPointF off(depth, -depth);
            QPolygonF top{r.topLeft(), r.topLeft() + off, r.topRight() + off, r.topRight()};
            QPolygonF side{r.topRight(), r.topRight() + off, r.bottomRight() + off, r.bottomRight()};
            p.setBrush(darker);
            p.drawPolygon(side);
            p.setBrush(color.lighter(115));
            p.drawPolygon(top);
            p.setBrush(fillBrush(color, s.fillStyle()));
        }
        QPointF valueA, valueB, baseA, baseB; // the two corners at the value end and at the base
        if (horiz) {
            double ve = negative ? r.left() : r.right(), be = negative ? r.right() : r.left();
            valueA = {ve, r.top()};
            valueB = {ve, r.bottom()};
            baseA = {be, r.top()};
            baseB = {be, r.bottom()};
        } else {
            double ve = negative ? r.bottom() : r.top(), be = negative ? r.top() : r.bottom();
            valueA = {r.left(), ve};
            valueB = {r.right(), ve};
            baseA = {r.left(), be};
            baseB = {r.right(), be};
        }
        switch (s.barStyle()) {
        case BarStyle::Rectangle: p.drawRect(r); break;
        case BarStyle::Pyramid: p.drawPolygon(QPolygonF{baseA, baseB, (valueA + valueB) / 2}); break;
        case BarStyle::InvPyramid: p.drawPolygon(QPolygonF{valueA, valueB, (baseA + baseB) / 2}); break;
        case BarStyle::Ellipse: p.drawEllipse(r); break;
        case BarStyle::Cylinder: {
            p.drawRect(r);
            double cap = (horiz ? r.height() : r.width()) / 4;
            QRectF capRect = horiz ? QRectF(valueA.x() - cap / 2, r.top(), cap, r.height())
                                   : QRectF(r.left(), valueA.y() - cap / 2, r.width(), cap);
            p.setBrush(color.lighter(130));
            p.drawEllipse(capRect);
            break;
        }
        case BarStyle::Arrow: {
            // a shaft of half the width and a head at the value end
            QPointF mid = (valueA + valueB) / 2;
            double headLen = std::min((horiz ? r.height() : r.width()) / 2, horiz ? r.width() : r.height());
            QPointF dir = horiz ? QPointF(negative ? -1 : 1, 0) : QPointF(0, negative ? 1 : -1);
            QPointF headBaseA = valueA - dir * headLen, headBaseB = valueB - dir * headLen;
            QPointF q1 = baseA + (baseB - baseA) * 0.25, q2 = baseA + (baseB - baseA) * 0.75;
            QPointF q3 = headBaseA + (headBaseB - headBaseA) * 0.75, q4 = headBaseA + (headBaseB - headBaseA) * 0.25;
            p.drawPolygon(QPolygonF{q1, q2, q3, headBaseB, mid, headBaseA, q4});
            break;
        }
        }
    }
}

void Chart::drawPie(QPainter &p, ChartSeries &s) {
    const SeriesData &d = s.data();
    double total = 0;
    for (int i = 0; i < d.count(); ++i)
        if (!d.isNull(i))
            total += std::fabs(d.y(i));
    QRectF r = QRectF(m_plot).adjusted(4, 4, -4, -4);
    if (s.marksVisible()) {
        QFontMetricsF fm(s.marksFont(), p.device());
        double m = fm.height() * 1.5 + s.marksArrowLength();
        r.adjust(m * 2, m, -m * 2, -m);
    }
    const int depth = m_view3D.view3D ? static_cast<int>(r.height() * m_view3D.chart3dPercent / 200.0) : 0;
    r.setHeight(r.height() - depth);
    if (s.circled()) {
        double side = std::min(r.width(), r.height());
        r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    }
    s.m_pieRect = r;
    if (!(total > 0) || r.width() < 2 || r.height() < 2)
        return;
    p.setPen(s.outlineVisible() ? QPen(s.outlineColor(), 1) : QPen(Qt::NoPen));
    if (depth > 0) {
        // rim: the pie drawn downwards in darker colours
        for (int k = depth; k > 0; --k) {
            double a = 0;
            for (int i = 0; i < d.count(); ++i) {
                if (d.isNull(i))
                    continue;
                double span = std::fabs(d.y(i)) * 360 / total;
                if (a + span > 180 || a < 360) {
                    p.setPen(k == depth && s.outlineVisible() ? QPen(s.outlineColor(), 1) : QPen(Qt::NoPen));
                    p.setBrush(s.pointColor(i).darker(150));
                    p.drawPie(r.translated(0, k), static_cast<int>(std::lround(a * 16)),
                              static_cast<int>(std::lround(span * 16)));
                }
                a += span;
            }
        }
        p.setPen(s.outlineVisible() ? QPen(s.outlineColor(), 1) : QPen(Qt::NoPen));
    }
    double a = 0;
    for (int i = 0; i < d.count(); ++i) {
        if (d.isNull(i))
            continue;
        double span = std::fabs(d.y(i)) * 360 / total;
        p.setBrush(fillBrush(s.pointColor(i), s.fillStyle()));
        p.drawPie(r, static_cast<int>(std::lround(a * 16)), static_cast<int>(std::lround(span * 16)));
        a += span;
    }
}

void Chart::drawMarks(QPainter &p, ChartSeries &s) {
    if (!s.marksVisible())
        return;
    const SeriesData &d = s.data();
    QFontMetricsF fm(s.marksFont(), p.device());
    const int limit = 5000;
    int drawn = 0;
    double total = 0, angle = 0;
    if (s.kind() == SeriesKind::Pie)
        for (int i = 0; i < d.count(); ++i)
            if (!d.isNull(i))
                total += std::fabs(d.y(i));
    for (int i = 0; i < d.count() && drawn < limit; ++i) {
        if (d.isNull(i))
            continue;
        QPointF at, tip;
        if (s.kind() == SeriesKind::Pie) {
            if (!(total > 0) || s.m_pieRect.isEmpty())
                return;
            double span = std::fabs(d.y(i)) * 360 / total;
            double mid = (angle + span / 2) * M_PI / 180;
            angle += span;
            QPointF c = s.m_pieRect.center();
            double rx = s.m_pieRect.width() / 2, ry = s.m_pieRect.height() / 2;
            at = c + QPointF(std::cos(mid) * rx, -std::sin(mid) * ry);
            tip = c + QPointF(std::cos(mid) * (rx + s.marksArrowLength()), -std::sin(mid) * (ry + s.marksArrowLength()));
        } else if (s.kind() == SeriesKind::Bar || s.kind() == SeriesKind::HorizBar) {
            if (static_cast<std::size_t>(i) >= s.m_barRects.size())
                break;
            QRectF r = s.m_barRects[static_cast<std::size_t>(i)];
            if (s.kind() == SeriesKind::Bar) {
                at = QPointF(r.center().x(), r.top());
                tip = at - QPointF(0, s.marksArrowLength());
            } else {
                at = QPointF(r.right(), r.center().y());
                tip = at + QPointF(s.marksArrowLength(), 0);
            }
        } else {
            at = s.pointPosition(i);
            tip = at - QPointF(0, s.marksArrowLength());
        }
        if (!m_plot.adjusted(-2, -2, 2, 2).contains(at.toPoint()) && s.kind() != SeriesKind::Pie)
            continue;
        QStringList lines = splitMarkLines(s.markText(i));
        double w = 0;
        for (const QString &l : lines)
            w = std::max(w, fm.horizontalAdvance(l));
        double h = fm.height() * lines.size();
        QRectF box(0, 0, w + 6, h + 2);
        if (s.kind() == SeriesKind::Pie) {
            bool left = tip.x() < s.m_pieRect.center().x();
            bool above = tip.y() < s.m_pieRect.center().y();
            box.moveTo(left ? tip.x() - box.width() : tip.x(), above ? tip.y() - box.height() : tip.y());
        } else if (s.kind() == SeriesKind::HorizBar) {
            box.moveTo(tip.x(), tip.y() - box.height() / 2);
        } else {
            box.moveTo(tip.x() - box.width() / 2, tip.y() - box.height());
        }
        p.setPen(QPen(Qt::white, 1));
        if (s.marksArrowLength() > 0) {
            p.setPen(QPen(s.color(), 1));
            p.drawLine(at, tip);
        }
        if (!s.marksTransparent()) {
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(s.marksColor());
            p.drawRect(box);
        }
        p.setFont(s.marksFont());
        p.setPen(s.marksFontColor());
        for (int k = 0; k < lines.size(); ++k)
            p.drawText(QRectF(box.left(), box.top() + 1 + k * fm.height(), box.width(), fm.height()), Qt::AlignCenter,
                       lines[k]);
        ++drawn;
    }
}

void Chart::drawSeries(QPainter &p, ChartSeries &s, int barIndex, int barCount) {
    switch (s.kind()) {
    case SeriesKind::Line:
    case SeriesKind::FastLine:
    case SeriesKind::Area:
    case SeriesKind::Point: drawLineLike(p, s); break;
    case SeriesKind::Bar:
    case SeriesKind::HorizBar: drawBars(p, s, barIndex, barCount); break;
    case SeriesKind::Pie: drawPie(p, s); break;
    }
}

void Chart::draw(QPainter &p, const QRectF &rect) {
    m_inDraw = true;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    doLayout(p.device(), rect);
    // Into the widget's own picture (its backing, or the window's pixels it covers), the kept layer
    // when it shows what would be drawn; the layer is made when what it shows stayed the same over
    // two draws (the points moving an automatic axis each time leave it unmade).
    const QImage *own = p.device() == &m_backing                       ? &m_backing
                        : m_directImage && p.device() == m_directImage ? m_directImage
                                                                       : nullptr;
    if (m_keepStatic && own) {
        StaticKey &key = m_nextKey;
        staticKey(own->size(), key);
        const std::vector<ChartAxis *> axes = allAxes();
        // The same as a key drawn before; texts that changed alone make their axis live.
        auto same = [&](const StaticKey &before, unsigned generation) {
            if (generation != m_settingsGeneration || key.size != before.size || key.chartRect != before.chartRect ||
                key.plot != before.plot || key.noSeries != before.noSeries || key.axes.size() != before.axes.size())
                return false;
            bool equal = true;
            for (std::size_t i = 0; i < axes.size(); ++i) {
                const AxisKey &a = key.axes[i], &b = before.axes[i];
                if (a.shown != b.shown || a.pos != b.pos || a.startPx != b.startPx || a.endPx != b.endPx ||
                    a.labelsPos != b.labelsPos || a.titlePos != b.titlePos || a.px0 != b.px0 ||
                    a.pxPerUnit != b.pxPerUnit || a.values != b.values)
                    return false;
                if (a.texts != b.texts &&
                    std::find(m_liveAxes.begin(), m_liveAxes.end(), axes[i]) == m_liveAxes.end()) {
                    m_liveAxes.push_back(axes[i]);
                    equal = false;
                }
            }
            return equal;
        };
        bool layered = !m_static.isNull() && same(m_staticKey, m_staticGeneration);
        if (layered) {
            onBeforeDrawAxes(p);
        } else if (same(m_lastKey, m_lastGeneration)) {
            if (m_static.size() != own->size() || m_static.format() != own->format())
                m_static = QImage(own->size(), own->format());
            m_static.setDevicePixelRatio(own->devicePixelRatio());
            m_static.fill(m_color);
            QPainter q(&m_static);
            q.setRenderHints(p.renderHints());
            drawStatic(q, true);
            q.end();
            m_staticKey = key;
            m_staticGeneration = m_settingsGeneration;
            ++m_staticBuilds;
            layered = true;
        }
        if (layered) {
            p.drawImage(0, 0, m_static);
            for (ChartAxis *a : axes)
                if (std::find(m_liveAxes.begin(), m_liveAxes.end(), a) != m_liveAxes.end())
                    drawAxis(p, *a);
        } else {
            m_static = QImage();
            drawStatic(p, false);
        }
        std::swap(m_lastKey, m_nextKey);
        m_lastGeneration = m_settingsGeneration;
    } else {
        drawStatic(p, false);
    }
    onBeforeDrawSeries(p);
    p.save();
    if (m_clipPoints)
        p.setClipRect(m_plot);
    int barCount = 0;
    for (const auto &s : m_series)
        if (s->active() && (s->kind() == SeriesKind::Bar || s->kind() == SeriesKind::HorizBar))
            ++barCount;
    int barIndex = 0;
    for (const auto &s : m_series) {
        if (!s->active())
            continue;
        bool bar = s->kind() == SeriesKind::Bar || s->kind() == SeriesKind::HorizBar;
        if (s->kind() == SeriesKind::Pie)
            p.setClipping(false);
        drawSeries(p, *s, bar ? barIndex : 0, barCount);
        if (m_clipPoints && s->kind() != SeriesKind::Pie)
            p.setClipRect(m_plot);
        if (bar)
            ++barIndex;
    }
    p.restore();
    for (const auto &s : m_series)
        if (s->active())
            drawMarks(p, *s);
    drawLegend(p);
    drawTitle(p, m_title);
    drawTitle(p, m_foot);
    onAfterDraw(p);
    p.restore();
    ++m_paintCount;
    m_inDraw = false;
}

void Chart::drawStatic(QPainter &p, bool skipLive) {
    bool anyAxes = false;
    for (ChartAxis *a : allAxes())
        anyAxes = anyAxes || (a->visible() && a->inUse());
    const bool wall = !m_backWallTransparent && (anyAxes || m_series.empty());
    // An opaque wall sets its pixels whatever was under it.
    const bool wallCovers = wall && m_backWallColor.alpha() == 255 && p.opacity() == 1.0 &&
                            (p.compositionMode() == QPainter::CompositionMode_SourceOver ||
                             p.compositionMode() == QPainter::CompositionMode_Source);
    drawPanel(p, m_chartRect, wallCovers ? m_plot : QRect());
    if (wall)
        p.fillRect(m_plot, m_backWallColor);
    onBeforeDrawAxes(p);
    m_gridPuts.clear();
    for (ChartAxis *a : allAxes())
        drawAxisGrid(p, *a);
    m_gridPuts.clear();
    if (anyAxes && m_view3D.wallsVisible) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        // the outline closed on itself, straight into a raster image when it can
        const QRect r = m_plot.adjusted(0, 0, -1, -1);
        const int xy[10] = {r.left(), r.top(), r.right() + 1, r.top(), r.right() + 1, r.bottom() + 1,
                            r.left(), r.bottom() + 1, r.left(), r.top()};
        CosmeticRaster raster;
        if (r.width() < 1 || r.height() < 1 || !raster.begin(p, Qt::black) || !raster.polyline(xy, 5))
            p.drawRect(r);
    }
    for (ChartAxis *a : allAxes())
        if (!skipLive || std::find(m_liveAxes.begin(), m_liveAxes.end(), a) == m_liveAxes.end())
            drawAxis(p, *a);
}

QImage Chart::toImage() {
    QImage img(size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(m_color);
    QPainter p(&img);
    draw(p, QRectF(img.rect()));
    p.end();
    // the widget's own layout again for its answers
    m_layoutValid = false;
    return img;
}

// ---------------------------------------------------------------------------------------------
// Widget

void Chart::ensureBacking() {
    const qreal dpr = devicePixelRatioF();
    const QSize want = size() * dpr;
    if (m_backing.size() != want) {
        m_backing = QImage(want, QImage::Format_RGB32);
        m_backing.setDevicePixelRatio(dpr);
        m_backingDirty = true;
    }
    if (m_backingDirty) {
        // An opaque panel (or the kept layer) covers every pixel the fill would set.
        if (m_color.alpha() != 255)
            m_backing.fill(m_color);
        QPainter p(&m_backing);
        draw(p, QRectF(rect()));
        m_backingDirty = false;
    }
}

const QImage &Chart::backingImage() {
    ensureBacking();
    return m_backing;
}

void Chart::drawOverlay(const std::function<void(QPainter &)> &paint) {
    ensureBacking();
    {
        QPainter p(&m_backing);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        paint(p);
    }
    update();
}

bool Chart::paintDirect(QPainter &wp) {
    // An opaque panel sets every pixel as the backing's copy does; a translucent one is laid over the
    // backing's first fill, which the window does not hold.
    if (m_color.alpha() != 255 || devicePixelRatioF() != 1.0)
        return false;
    QPaintEngine *engine = wp.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return false;
    QPaintDevice *device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return false;
    auto *window = static_cast<QImage *>(device);
    // the backing's own format, pixels no other image shares
    if (window->format() != QImage::Format_RGB32 || !window->isDetached() || window->devicePixelRatio() != 1.0)
        return false;
    if (wp.hasClipping() || wp.opacity() != 1.0 || wp.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform t = wp.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) ||
        std::fabs(t.dx()) > 1e6 || std::fabs(t.dy()) > 1e6)
        return false;
    // the whole chart shown and painted now: not covered, scrolled away or repainted in part
    const QRect target(static_cast<int>(t.dx()), static_cast<int>(t.dy()), width(), height());
    const QRegion clip = engine->systemClip();
    if (target.isEmpty() || !window->rect().contains(target) || clip.isEmpty() || !(QRegion(target) - clip).isEmpty())
        return false;
    // The view of those pixels is kept while they stay where they are, and with it its paint engine.
    const uchar *pixels = window->constBits() + target.y() * window->bytesPerLine() + target.x() * 4;
    if (m_view.constBits() != pixels || m_view.size() != target.size() ||
        m_view.bytesPerLine() != window->bytesPerLine() || m_view.format() != window->format())
        m_view = QImage(const_cast<uchar *>(pixels), target.width(), target.height(), window->bytesPerLine(),
                        window->format());
    m_view.setDotsPerMeterX(window->dotsPerMeterX());
    m_view.setDotsPerMeterY(window->dotsPerMeterY());
    {
        QPainter q(&m_view);
        m_directImage = &m_view;
        draw(q, QRectF(rect()));
        m_directImage = nullptr;
    }
    m_shownDirect = true;
    ++m_directPaints;
    return true;
}

void Chart::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // A changed picture goes straight into the window once; painted again unchanged, it is kept in the backing.
    if (!m_backingDirty || m_shownDirect || !paintDirect(p)) {
        ensureBacking();
        p.drawImage(0, 0, m_backing);
    }
    if (m_drag == Drag::Zoom && !m_rubber.isNull()) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_rubber.normalized());
    }
}

void Chart::resizeEvent(QResizeEvent *) {
    m_layoutValid = false;
    m_backingDirty = true;
    m_shownDirect = false;
    emit chartResized();
}

void Chart::showHint(const QString &text, const QPoint &pos, int msecs) {
    QToolTip::showText(mapToGlobal(pos), text, this, QRect(), msecs);
}

void Chart::hideHint() { QToolTip::hideText(); }

void Chart::saveZoomState() {
    if (m_zoomed)
        return;
    m_zoomSaved.clear();
    for (ChartAxis *a : allAxes())
        m_zoomSaved.push_back({a, {a->automaticMinimum(), a->automaticMaximum(), a->minimum(), a->maximum()}});
}

void Chart::applyRanges(const std::vector<std::pair<double, double>> &ranges) {
    std::vector<ChartAxis *> axes = allAxes();
    for (std::size_t i = 0; i < axes.size() && i < ranges.size(); ++i) {
        ChartAxis *a = axes[i];
        a->m_automaticMinimum = false;
        a->m_automaticMaximum = false;
        a->m_minimum = std::min(ranges[i].first, ranges[i].second);
        a->m_maximum = std::max(ranges[i].first, ranges[i].second);
    }
    scheduleRepaint();
}

void Chart::zoomRect(const QRect &rIn, Qt::KeyboardModifiers mods) {
    ensureLayout();
    QRect r = rIn.normalized();
    saveZoomState();
    std::vector<std::pair<double, double>> from, to;
    for (ChartAxis *a : allAxes()) {
        from.push_back({a->minimum(), a->maximum()});
        double v1 = a->isHorizontal() ? a->calcPosPoint(r.left()) : a->calcPosPoint(r.bottom());
        double v2 = a->isHorizontal() ? a->calcPosPoint(r.right()) : a->calcPosPoint(r.top());
        to.push_back({std::min(v1, v2), std::max(v1, v2)});
    }
    if (m_zoomAnimated && m_animatedZoomSteps > 1) {
        // one painted frame per step, the last one at the new ranges
        for (int k = 1; k <= m_animatedZoomSteps; ++k) {
            double t = static_cast<double>(k) / m_animatedZoomSteps;
            std::vector<std::pair<double, double>> mid;
            for (std::size_t i = 0; i < from.size(); ++i)
                mid.push_back({from[i].first + (to[i].first - from[i].first) * t,
                               from[i].second + (to[i].second - from[i].second) * t});
            applyRanges(k == m_animatedZoomSteps ? to : mid);
            if (isVisible())
                repaint();
        }
    } else {
        applyRanges(to);
    }
    m_zoomed = true;
    emit zoomed(mods);
}

void Chart::undoZoom(Qt::KeyboardModifiers mods) {
    for (auto &[a, st] : m_zoomSaved) {
        a->m_automaticMinimum = st.autoMin;
        a->m_automaticMaximum = st.autoMax;
        a->m_minimum = st.min;
        a->m_maximum = st.max;
    }
    m_zoomSaved.clear();
    m_zoomed = false;
    scheduleRepaint();
    emit zoomUndone(mods);
}

void Chart::scrollBy(int dx, int dy, Qt::KeyboardModifiers mods) {
    ensureLayout();
    saveZoomState();
    std::vector<std::pair<double, double>> to;
    for (ChartAxis *a : allAxes()) {
        int d = a->isHorizontal() ? dx : dy;
        to.push_back({a->calcPosPoint(a->startPixel() - d), a->calcPosPoint(a->endPixel() - d)});
    }
    applyRanges(to);
    m_zoomed = true;
    emit scrolled(mods);
}

void Chart::mousePressEvent(QMouseEvent *e) {
    const QPoint pos = e->position().toPoint();
    emit chartMouseDown(e->button(), e->modifiers(), pos);
    int item = m_legend.itemAt(pos);
    if (item >= 0) {
        emit legendClicked(item, e->button(), e->modifiers());
        return;
    }
    for (auto it = m_series.rbegin(); it != m_series.rend(); ++it) {
        ChartSeries *s = it->get();
        int pi = s->pointAt(pos, true);
        if (pi >= 0) {
            emit pointerClicked(s, pi, e->button(), e->modifiers(), pos);
            emit seriesClicked(s, pi, e->button(), e->modifiers(), pos);
            return;
        }
        pi = s->pointAt(pos, false);
        if (pi >= 0) {
            emit seriesClicked(s, pi, e->button(), e->modifiers(), pos);
            return;
        }
    }
    if (e->button() == Qt::LeftButton && m_zoomEnabled) {
        m_drag = Drag::Zoom;
        m_dragStart = m_dragLast = pos;
        m_rubber = QRect();
    } else if (e->button() == Qt::RightButton && m_panEnabled) {
        m_drag = Drag::Pan;
        m_dragStart = m_dragLast = pos;
    }
}

void Chart::mouseMoveEvent(QMouseEvent *e) {
    const QPoint pos = e->position().toPoint();
    emit chartMouseMove(e->buttons(), e->modifiers(), pos);
    if (m_drag == Drag::Zoom) {
        m_rubber = QRect(m_dragStart, pos);
        update();
    } else if (m_drag == Drag::Pan) {
        QPoint d = pos - m_dragLast;
        if (!d.isNull()) {
            m_dragLast = pos;
            scrollBy(d.x(), d.y(), e->modifiers());
        }
    }
}

void Chart::mouseReleaseEvent(QMouseEvent *e) {
    const QPoint pos = e->position().toPoint();
    emit chartMouseUp(e->button(), e->modifiers(), pos);
    if (m_drag == Drag::Zoom) {
        QPoint d = pos - m_dragStart;
        m_drag = Drag::None;
        m_rubber = QRect();
        update();
        if (std::abs(d.x()) >= 3 && std::abs(d.y()) >= 3) {
            if (d.x() > 0 && d.y() > 0)
                zoomRect(QRect(m_dragStart, pos), e->modifiers());
            else if (d.x() < 0 && d.y() < 0 && m_zoomed)
                undoZoom(e->modifiers());
        }
    } else if (m_drag == Drag::Pan) {
        m_drag = Drag::None;
    }
}

void Chart::mouseDoubleClickEvent(QMouseEvent *e) {
    emit chartDoubleClicked(e->button(), e->modifiers(), e->position().toPoint());
}

void Chart::dragEnterEvent(QDragEnterEvent *e) { emit dragEntered(e); }
void Chart::dragMoveEvent(QDragMoveEvent *e) { emit dragMoved(e); }
void Chart::dropEvent(QDropEvent *e) { emit dropped(e); }

} // namespace platform::chart
