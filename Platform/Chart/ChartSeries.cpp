/*
 * Keeps a series' points, axis choice and look, and converts between data points and pixels. Edits
 * go to m_data and end in changed(), which tells the owning chart. In the other direction,
 * pointPosition() takes its axes from horizontalAxis() and verticalAxis(), and pointAt() uses it
 * to hit-test lines and points. Bars and pies are tested against m_barRects and m_pieRect, which
 * this code only reads, so a hit reflects the geometry last stored there.
 */
#include "Chart.h"

#include "Platform/Format/Format.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace platform::chart {

namespace {
// Bridges QString to the std::string formatter; both conversions go through UTF-8, so non-ASCII
// text in a mask survives.
QString num(const QString &mask, double v) {
    return QString::fromStdString(platform::format::formatFloat(mask.toStdString(), v));
}
} // namespace

// An element without a chart can be edited freely, and nobody is notified. The run-time type picks
// the notice, so a new kind of element gets a plain repaint unless it derives from ChartSeries.
void ChartElement::changed() {
    if (!m_chart)
        return;
    // A series' points and looks are drawn over the kept layer; what they change in the axes the
    // layout shows.
    if (dynamic_cast<const ChartSeries *>(this))
        m_chart->seriesChanged();
    else
        m_chart->scheduleRepaint();
}

ChartSeries::ChartSeries(Chart *chart, SeriesKind kind) : ChartElement(chart) { m_kind = kind; }

// Custom is accepted only once a custom axis is set; before that the request falls back to Left.
// So call setCustomVertAxis() first, which also selects Custom by itself.
void ChartSeries::setVertAxis(VertAxis which) {
    m_vertAxis = which == VertAxis::Custom && !m_customVert ? VertAxis::Left : which;
    changed();
}

void ChartSeries::setHorizAxis(HorizAxis which) {
    m_horizAxis = which == HorizAxis::Custom && !m_customHoriz ? HorizAxis::Bottom : which;
    changed();
}

// Passing null selects Left, even if Right was chosen before; the earlier choice is not restored.
void ChartSeries::setCustomVertAxis(ChartAxis *axis) {
    m_customVert = axis;
    m_vertAxis = axis ? VertAxis::Custom : VertAxis::Left;
    changed();
}

void ChartSeries::setCustomHorizAxis(ChartAxis *axis) {
    m_customHoriz = axis;
    m_horizAxis = axis ? HorizAxis::Custom : HorizAxis::Bottom;
    changed();
}

// Without a chart the result is null even when a custom axis is set, so callers must check it.
ChartAxis *ChartSeries::verticalAxis() const {
    if (!m_chart)
        return nullptr;
    switch (m_vertAxis) {
    case VertAxis::Left: return m_chart->leftAxis();
    case VertAxis::Right: return m_chart->rightAxis();
    case VertAxis::Custom: return m_customVert ? m_customVert : m_chart->leftAxis();
    }
    return m_chart->leftAxis();
}

ChartAxis *ChartSeries::horizontalAxis() const {
    if (!m_chart)
        return nullptr;
    switch (m_horizAxis) {
    case HorizAxis::Bottom:
    // A series shown on both axes is still measured against the bottom one.
    case HorizAxis::Both: return m_chart->bottomAxis();
    case HorizAxis::Top: return m_chart->topAxis();
    case HorizAxis::Custom: return m_customHoriz ? m_customHoriz : m_chart->bottomAxis();
    }
    return m_chart->bottomAxis();
}

int ChartSeries::add(double x, double y, const QString &label, const QColor &color) {
    int i = m_data.add(x, y, label, color);
    changed();
    return i;
}

// Continues from the largest x, not from the point added last: 0 for an empty series, and 8 after
// points at 0, 7 and 3. The notice is sent by the other add().
int ChartSeries::add(double y, const QString &label, const QColor &color) {
    return add(m_data.isEmpty() ? 0.0 : m_data.maxX() + 1, y, label, color);
}

int ChartSeries::addNull(double x, const QString &label) {
    int i = m_data.addNull(x, label);
    changed();
    return i;
}

int ChartSeries::insert(int index, double x, double y, const QString &label, const QColor &color) {
    int i = m_data.insert(index, x, y, label, color);
    changed();
    return i;
}

void ChartSeries::remove(int index) {
    m_data.remove(index);
    changed();
}

void ChartSeries::clear() {
    m_data.clear();
    changed();
}

void ChartSeries::setY(int index, double y) {
    m_data.setY(index, y);
    changed();
}

void ChartSeries::setLabel(int index, const QString &label) {
    m_data.setLabel(index, label);
    changed();
}

void ChartSeries::setPointColor(int index, const QColor &color) {
    m_data.setColor(index, color);
    changed();
}

void ChartSeries::sortByX() {
    m_data.sortByX();
    changed();
}

void ChartSeries::setXOrder(XOrder order) {
    m_data.setOrder(order);
    changed();
}

// Takes over the points but keeps this series' own ordering: the order is read before the copy and
// set again after it, whatever the copy does to it.
void ChartSeries::assign(const SeriesData &other) {
    XOrder order = m_data.order();
    m_data.assign(other);
    m_data.setOrder(order);
    changed();
}

int ChartSeries::firstVisibleIndex() const {
    // Horizontal bars lay their x values along the vertical axis, so that axis decides what is
    // visible.
    ChartAxis *a = m_kind == SeriesKind::HorizBar ? verticalAxis() : horizontalAxis();
    if (!a || m_data.isEmpty())
        return -1;
    double lo = a->minimum();
    if (m_data.order() == XOrder::Ascending) {
        int i = m_data.lowerBound(lo);
        return i < m_data.count() ? i : -1;
    }
    // With no ascending order to rely on, points are tested one by one, both axis ends included.
    // Null points count too, since only x is read.
    for (int i = 0; i < m_data.count(); ++i)
        if (m_data.x(i) >= lo && m_data.x(i) <= a->maximum())
            return i;
    return -1;
}

// A point's own colour wins; otherwise pie slices take a palette colour by index and other kinds
// share m_color.
QColor ChartSeries::pointColor(int index) const {
    QColor c = m_data.color(index);
    if (c.isValid())
        return c;
    if (m_kind == SeriesKind::Pie) {
        static const QColor palette[] = {QColor(0xFF, 0, 0),    QColor(0, 0xC0, 0),     QColor(0xFF, 0xFF, 0),
                                         QColor(0, 0, 0xFF),    QColor(0xFF, 0, 0xFF),  QColor(0, 0xFF, 0xFF),
                                         QColor(0x80, 0, 0),    QColor(0, 0x80, 0),     QColor(0x80, 0x80, 0),
                                         QColor(0, 0, 0x80),    QColor(0x80, 0, 0x80),  QColor(0, 0x80, 0x80),
                                         QColor(0xFF, 0x80, 0), QColor(0x80, 0, 0xFF)};
        // The 14 colours repeat, so index 14 is red again like index 0. A negative index is raised
        // to 0 first, as the unsigned cast would turn it into a huge number.
        return palette[static_cast<std::size_t>(std::max(0, index)) % std::size(palette)];
    }
    return m_color;
}

QString ChartSeries::markText(int index) const {
    if (index < 0 || index >= m_data.count())
        return {};
    // Shares are taken of the sum of absolute values, nulls left out: with 30, -10 and 60 the
    // total is 100 and the second point shows 10 percent. The sum is rebuilt on each call.
    double total = 0;
    for (int i = 0; i < m_data.count(); ++i)
        if (!m_data.isNull(i))
            total += std::fabs(m_data.y(i));
    const double y = m_data.y(index);
    const QString value = num(m_marksValueFormat, y);
    // When all values are zero the share is 0, which avoids dividing by zero.
    const QString percent = num(QStringLiteral("##0.## %"), total > 0 ? std::fabs(y) * 100.0 / total : 0.0);
    QString label = m_data.label(index);
    switch (m_marksStyle) {
    case MarksStyle::Value: return value;
    case MarksStyle::Percent: return percent;
    case MarksStyle::Label: return label.isEmpty() ? value : label;
    case MarksStyle::LabelPercent: return label.isEmpty() ? percent : label + QLatin1Char(' ') + percent;
    case MarksStyle::LabelValue: return label.isEmpty() ? value : label + QLatin1Char(' ') + value;
    }
    return value;
}

// A bad index or a missing chart gives (0, 0), which looks like a real position, so check the
// index beforehand.
QPointF ChartSeries::pointPosition(int index) const {
    if (index < 0 || index >= m_data.count() || !m_chart)
        return {};
    ChartAxis *h = horizontalAxis();
    ChartAxis *v = verticalAxis();
    if (m_kind == SeriesKind::HorizBar)
        return {h->calcPosValue(m_data.y(index)), v->calcPosValue(m_data.x(index))};
    return {h->calcPosValue(m_data.x(index)), v->calcPosValue(m_data.y(index))};
}

// Returns the index of the point under p, or -1. With pointerOnly set, only drawn pointers count,
// so bars and pies never match.
int ChartSeries::pointAt(const QPoint &p, bool pointerOnly) const {
    if (!m_active || m_data.isEmpty() || !m_chart)
        return -1;
    if (m_kind == SeriesKind::Bar || m_kind == SeriesKind::HorizBar) {
        if (pointerOnly)
            return -1;
        // The position in m_barRects is returned as the point index, so the rectangles must stay
        // in point order. Where bars overlap, the lowest index wins.
        for (std::size_t i = 0; i < m_barRects.size(); ++i)
            if (m_barRects[i].contains(p))
                return static_cast<int>(i);
        return -1;
    }
    if (m_kind == SeriesKind::Pie) {
        // An empty rectangle must be turned away here, because its half width and height are
        // divisors below.
        if (pointerOnly || m_pieRect.isEmpty())
            return -1;
        QPointF c = m_pieRect.center();
        // Scaling by the half sizes turns the ellipse into a unit circle, so one radius test fits
        // any proportions.
        double dx = (p.x() - c.x()) / (m_pieRect.width() / 2), dy = (p.y() - c.y()) / (m_pieRect.height() / 2);
        if (dx * dx + dy * dy > 1)
            return -1;
        // Screen y grows downwards, hence -dy: angles run anticlockwise from the right. Straight
        // above the centre gives 90; straight below gives -90, which becomes 270.
        double angle = std::atan2(-dy, dx) * 180 / M_PI;
        if (angle < 0)
            angle += 360;
        double total = 0;
        for (int i = 0; i < m_data.count(); ++i)
            if (!m_data.isNull(i))
                total += std::fabs(m_data.y(i));
        if (!(total > 0))
            return -1;
        // Adds up slice ends until one reaches the angle. Values 1, 1 and 2 end at 90, 180 and
        // 360, so 270 falls in index 2.
        double a = 0;
        for (int i = 0; i < m_data.count(); ++i) {
            if (m_data.isNull(i))
                continue;
            a += std::fabs(m_data.y(i)) * 360 / total;
            if (angle <= a)
                return i;
        }
        return -1;
    }
    const bool hasPointers =
        m_kind == SeriesKind::Point || (m_pointerVisible && (m_kind == SeriesKind::Line || m_kind == SeriesKind::Area));
    if (pointerOnly && !hasPointers)
        return -1;
    // The tolerance applies to each side of the centre: 3.5 pixels without pointers, 8.5 for a
    // pointer width of 8.
    const double tolW = std::max(3, hasPointers ? m_pointerWidth : 0) + 0.5;
    const double tolH = std::max(3, hasPointers ? m_pointerHeight : 0) + 0.5;
    int best = -1;
    QPointF prev;
    bool havePrev = false;
    for (int i = 0; i < m_data.count(); ++i) {
        if (m_data.isNull(i)) {
            // A null point breaks the line, so no segment is tested across the gap.
            havePrev = false;
            continue;
        }
        QPointF q = pointPosition(i);
        // A point hit returns at once and so beats a segment hit already held in best.
        if (std::fabs(q.x() - p.x()) <= tolW && std::fabs(q.y() - p.y()) <= tolH)
            return i;
        if (!pointerOnly && havePrev && best < 0 && m_kind != SeriesKind::Point) {
            // near the segment from the previous point
            QLineF seg(prev, q);
            double len2 = seg.dx() * seg.dx() + seg.dy() * seg.dy();
            // Two points on the same pixel have no length to divide by; the point test above
            // covers them.
            if (len2 > 0) {
                // Projects p onto the segment, clamped to its ends. From (0, 0) to (10, 0) with p
                // at (4, 2), t is 0.4 and the distance 2, a hit reported as the segment's first
                // point.
                double t = ((p.x() - prev.x()) * seg.dx() + (p.y() - prev.y()) * seg.dy()) / len2;
                t = std::clamp(t, 0.0, 1.0);
                QPointF n = prev + t * (q - prev);
                if (std::hypot(n.x() - p.x(), n.y() - p.y()) <= 3)
                    best = i - 1;
            }
        }
        prev = q;
        havePrev = true;
    }
    return best;
}

} // namespace platform::chart
