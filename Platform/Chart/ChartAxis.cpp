/*
 * Gives a chart axis its state, its mapping between values and pixels, and the choice of label
 * values with their texts. computeLabels works on the visible range m_drawMin to m_drawMax: it
 * picks a step whose labels fit the pixel length, lists the values, then turns each into text that
 * the chart may replace. The step it leaves in m_currentIncrement also decides the date mask in
 * defaultLabelText. updateMapping derives m_px0 and m_pxPerUnit from the linear range, and
 * calcPosPoint reads them after asking the chart for an up-to-date layout. On a logarithmic axis
 * the linear range holds base-10 exponents, so toLinear must come before any pixel arithmetic.
 */
#include "Chart.h"

#include "Platform/Chart/TextCache.h"
#include "Platform/Format/Format.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace platform::chart {

namespace {

constexpr double kSecond = 1.0 / 86400.0;

// Rounds up to the nearest 1, 2, 5 or 10 times a power of ten: 0.37 gives p = 0.1 and returns 0.5.
// Zero, negative, NaN and infinite input give 1, so a caller with an empty range still gets a
// usable step.
double niceStep(double raw) {
    if (!(raw > 0) || !std::isfinite(raw))
        return 1;
    double p = std::pow(10.0, std::floor(std::log10(raw)));
    // The tolerance lets a raw step that is a hair above a nice one through rounding keep it
    // instead of jumping to the next.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= raw * (1 - 1e-12))
            return m * p;
    return 10 * p;
}

// Moves one place up the 1, 2, 5, 10 sequence, so 0.2 becomes 0.5 and 0.5 becomes 1. It expects a
// positive step. The small addition to the logarithm keeps an exact power of ten from falling into
// the decade below.
double nextNice(double step) {
    double p = std::pow(10.0, std::floor(std::log10(step) + 1e-12));
    double m = step / p;
    if (m < 1.5)
        return 2 * p;
    if (m < 3.5)
        return 5 * p;
    return 10 * p;
}

// Shows just the detail the step can change: seconds below one minute, hours and minutes below one
// day, otherwise the date. Steps are in days, so 1/1440 is a minute, and the tolerances keep a
// rounded minute or day out of the finer class.
QString defaultDateTimeMask(double stepDays) {
    if (stepDays < 1.0 / 1440.0 - 1e-12)
        return QStringLiteral("hh:nn:ss");
    if (stepDays < 1.0 - 1e-9)
        return QStringLiteral("hh:nn");
    return QStringLiteral("dd.mm.yyyy");
}

QString fmtDate(const QString &mask, double v) {
    return QString::fromStdString(platform::format::formatDateTime(mask.toStdString(), v));
}

QString fmtNumber(const QString &mask, double v) {
    return QString::fromStdString(platform::format::formatFloat(mask.toStdString(), v));
}

// Advances of texts in one font on one device, through the chart's cache when there is one.
struct Measure {
    // The metrics, font and device are borrowed, so a Measure must not outlive the call that built
    // it.
    const QFontMetricsF &fm;
    TextCache *cache;
    const QFont &font;
    const QPaintDevice *device;
    double operator()(const QString &text) const {
        return cache ? cache->advance(font, device, text) : fm.horizontalAdvance(text);
    }
};

// With multi-line labels each space is a line break, so the width is that of the widest word; text
// without any word gives 0.
double textWidth(const QFontMetricsF &fm, const QString &text, bool multiLine) {
    if (!multiLine)
        return fm.horizontalAdvance(text);
    double w = 0;
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        w = std::max(w, fm.horizontalAdvance(part));
    return w;
}

double textWidth(const Measure &m, const QString &text, bool multiLine) {
    if (!multiLine)
        return m(text);
    double w = 0;
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        w = std::max(w, m(part));
    return w;
}

// Follows the same word split as textWidth, but counts at least one line, so an empty text still
// takes a line's height.
int lineCount(const QString &text, bool multiLine) {
    return multiLine ? std::max<int>(1, static_cast<int>(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size())) : 1;
}

// Label values of a date-time axis with a step from the step table (or k years beyond it).
std::vector<double> dateTimeValues(double lo, double hi, int stepIndex, int years, bool exact, int maxCount) {
    using platform::format::DateTimeParts;
    using platform::format::decodeDateTime;
    using platform::format::encodeDateTime;
    std::vector<double> out;
    // A positive year count overrides the table step; 365 days is then the nominal length, while
    // the exact branch below walks real calendar years.
    const double days = years > 0 ? years * 365.0 : dateTimeStepDays(static_cast<DateTimeStep>(stepIndex));
    // Values outside the range are skipped without ending the walk, which lets the loops begin at
    // an aligned point before lo. A false result means that maxCount has been reached and the
    // caller must stop.
    auto push = [&](double v) {
        if (v >= lo - 1e-9 && v <= hi + 1e-9)
            out.push_back(v);
        return static_cast<int>(out.size()) < maxCount;
    };
    // Without exact alignment, labels start at lo itself and advance by the nominal length,
    // whatever the calendar says.
    if (!exact) {
        for (double v = lo; v <= hi + 1e-9 && static_cast<int>(out.size()) < maxCount; v += days)
            out.push_back(v);
        return out;
    }
    const auto step = static_cast<DateTimeStep>(stepIndex);
    if (years == 0 && days < 1.0 - 1e-9) {
        // Working in whole seconds avoids the rounding of day fractions such as 1/24. With a
        // six-hour step and lo = 10.3, 889920 s is rounded down to 885600 s, or 10.25; push drops
        // that one and the first label is 10.5.
        const double secs = std::round(days * 86400.0);
        double s = std::floor(lo * 86400.0 / secs + 1e-9) * secs;
        for (; s <= hi * 86400.0 + 1e-6; s += secs)
            if (!push(s / 86400.0))
                break;
        return out;
    }
    if (years == 0 && (step == DateTimeStep::OneDay || step == DateTimeStep::TwoDays || step == DateTimeStep::ThreeDays ||
                       step == DateTimeStep::OneWeek || step == DateTimeStep::None)) {
        // Aligned to multiples of the step counted from day zero, so the labels stay on the same
        // days when the range scrolls.
        double d = std::floor(lo / days + 1e-9) * days;
        for (; d <= hi + 1e-9; d += days)
            if (!push(d))
                break;
        return out;
    }
    DateTimeParts p;
    if (!decodeDateTime(lo, p))
        return out;
    int months = 12;
    if (years > 0)
        months = 12 * years;
    else if (step == DateTimeStep::OneMonth)
        months = 1;
    else if (step == DateTimeStep::TwoMonths)
        months = 2;
    else if (step == DateTimeStep::ThreeMonths)
        months = 3;
    else if (step == DateTimeStep::FourMonths)
        months = 4;
    else if (step == DateTimeStep::SixMonths)
        months = 6;
    // Months are counted in one running number, so adding a step crosses year ends without special
    // handling; dividing by 12 gives the year back and the remainder the month.
    int index = p.year * 12 + (p.month - 1);
    // Half-month steps have no fixed length, so each month gives its 1st and its 15th.
    if (step == DateTimeStep::HalfMonth && years == 0) {
        for (int guard = 0; guard < 100000; ++guard, ++index) {
            int y = index / 12, m = index % 12 + 1;
            if (y > 9999)
                break;
            double a = encodeDateTime(y, m, 1), b = encodeDateTime(y, m, 15);
            if (a > hi + 1e-9)
                break;
            if (!push(a))
                break;
            if (b > hi + 1e-9)
                break;
            if (!push(b))
                break;
        }
        return out;
    }
    // Rounds down to a multiple of the step. For May 2021 and three months, 24256 becomes 24255,
    // which is April; five-year steps land on years divisible by five. The added months keep the
    // remainder from being negative.
    index -= ((index % months) + months) % months;
    for (int guard = 0; guard < 100000; ++guard, index += months) {
        int y = index / 12, m = index % 12 + 1;
        // Stops before a five-digit year reaches encodeDateTime.
        if (y > 9999)
            break;
        double v = encodeDateTime(y, m, 1);
        if (v > hi + 1e-9)
            break;
        if (!push(v))
            break;
    }
    return out;
}

} // namespace

ChartAxis::ChartAxis(Chart *chart, bool horizontal, bool otherSide, bool custom)
    : ChartElement(chart), m_horizontal(horizontal), m_custom(custom) {
    m_otherSide = otherSide;
    // The title of a vertical axis runs along the axis by default, which titleSize relies on to
    // reserve its height and not its width.
    if (!horizontal)
        m_titleAngle = 90;
}

// Switching this off leaves the stored minimum and maximum in place as fixed limits.
void ChartAxis::setAutomatic(bool on) {
    m_automaticMinimum = on;
    m_automaticMaximum = on;
    changed();
}

// Setting one limit makes that end fixed and leaves the other end's automatic flag alone;
// setMaximum mirrors this.
void ChartAxis::setMinimum(double v) {
    m_minimum = v;
    m_automaticMinimum = false;
    changed();
}

void ChartAxis::setMaximum(double v) {
    m_maximum = v;
    m_automaticMaximum = false;
    changed();
}

void ChartAxis::setMinMax(double lo, double hi) {
    m_minimum = lo;
    m_maximum = hi;
    m_automaticMinimum = false;
    m_automaticMaximum = false;
    changed();
}

// An axis shows dates when flagged itself or when a series with date x values places them on it.
// For horizontal bars x runs along the vertical axis, for other kinds along the horizontal one, or
// also the top axis when the series uses both. Inactive series count too, unlike in inUse.
bool ChartAxis::isDateTime() const {
    if (m_dateTime)
        return true;
    if (!m_chart)
        return false;
    for (int i = 0; i < m_chart->seriesCount(); ++i) {
        ChartSeries *s = m_chart->series(i);
        if (!s->xDateTime())
            continue;
        if (s->kind() == SeriesKind::HorizBar ? s->verticalAxis() == this
                                                : (s->horizontalAxis() == this ||
                                                   (s->horizAxis() == HorizAxis::Both && this == m_chart->topAxis())))
            return true;
    }
    return false;
}

// A custom axis is in use regardless of series. Otherwise an active series other than a pie must
// be attached to it. If the active series are all pies no standard axis is used, and with no
// active series the left and bottom axes remain, so an empty chart still has a frame of reference.
bool ChartAxis::inUse() const {
    if (m_custom)
        return true;
    if (!m_chart)
        return false;
    bool anyActive = false;
    bool onlyPies = true;
    for (int i = 0; i < m_chart->seriesCount(); ++i) {
        ChartSeries *s = m_chart->series(i);
        if (!s->active())
            continue;
        anyActive = true;
        if (s->kind() == SeriesKind::Pie)
            continue;
        onlyPies = false;
        if (s->verticalAxis() == this || s->horizontalAxis() == this)
            return true;
        if (s->horizAxis() == HorizAxis::Both && (this == m_chart->topAxis() || this == m_chart->bottomAxis()))
            return true;
    }
    if (anyActive && onlyPies)
        return false;
    return !anyActive && (this == m_chart->leftAxis() || this == m_chart->bottomAxis());
}

// Zero and negative values have no logarithm, so they are put 1000 decades below the minimum, far
// off the axis but still finite.
double ChartAxis::toLinear(double v) const {
    if (!m_logarithmic)
        return v;
    return v > 0 ? std::log10(v) : m_linMin - 1000;
}

// Must run again whenever the linear limits, pixel ends or inversion change. A vertical axis from
// 0 to 10 between pixels 20 and 220 gets m_px0 = 220 and -20 pixels per unit, so pixel 120 maps
// back to 5. An empty, reversed or NaN span counts as 1, which avoids dividing by zero.
void ChartAxis::updateMapping() {
    double span = m_linMax - m_linMin;
    if (!(span > 0))
        span = 1;
    const double len = m_endPx - m_startPx;
    // the minimum is at the start of a horizontal axis and at the end (bottom) of a vertical one
    const bool fromStart = m_horizontal != m_inverted;
    m_px0 = fromStart ? m_startPx : m_endPx;
    m_pxPerUnit = (fromStart ? len : -len) / span;
}

double ChartAxis::calcPosValue(double value) const {
    // The layout comes first because toLinear may read m_linMin.
    if (m_chart)
        m_chart->ensureLayout();
    return pixelOfLinear(toLinear(value));
}

double ChartAxis::calcPosPoint(double pixel) const {
    if (m_chart)
        m_chart->ensureLayout();
    // A scale of zero, as on an axis of no length, is replaced by 1 to keep the division finite.
    const double k = m_pxPerUnit != 0 ? m_pxPerUnit : 1;
    double lin = m_linMin + (pixel - m_px0) / k;
    return m_logarithmic ? std::pow(10.0, lin) : lin;
}

QString ChartAxis::defaultLabelText(double value) const {
    if (isDateTime()) {
        // The automatic mask follows the step found by computeLabels; while that is 0, a step of
        // one day is assumed and the plain date is shown.
        QString mask = m_dateTimeFormat.isEmpty() ? defaultDateTimeMask(m_currentIncrement > 0 ? m_currentIncrement : 1)
                                                  : m_dateTimeFormat;
        return fmtDate(mask, value);
    }
    return fmtNumber(m_valueFormat, value);
}

// Measures the default text without a paint device, so the result can differ from the
// m_maxLabelWidth that computeLabels finds for a given device and for texts changed by the chart.
int ChartAxis::labelWidth(double value) const {
    QFontMetricsF fm(m_labelsFont);
    return static_cast<int>(std::ceil(textWidth(fm, defaultLabelText(value), m_labelsMultiLine)));
}

int ChartAxis::labelHeight() const {
    QFontMetricsF fm(m_labelsFont);
    return static_cast<int>(std::ceil(fm.height()));
}

// The two-pixel gap stays even when the axis line and its ticks are hidden.
int ChartAxis::tickExtent() const { return (m_axisVisible ? m_tickLength : 0) + 2; }

// Returns the room the title needs across the axis. Text running along the axis, such as angle 0
// on a horizontal one or 90 on a vertical one, needs its height; otherwise its full width is
// reserved. No title takes no room, not even the two-pixel margin.
int ChartAxis::titleSize() const {
    if (m_title.isEmpty())
        return 0;
    QFontMetricsF fm(m_titleFont);
    bool along = m_horizontal ? (m_titleAngle % 180 == 0) : (m_titleAngle % 180 != 0);
    return static_cast<int>(std::ceil(along ? fm.height() : fm.horizontalAdvance(m_title))) + 2;
}

// Remembers formatted numbers by value. The entries hold for the current m_numberMask and
// m_numberSettings, so computeLabels must have set both before this is called, and it empties the
// store when they change.
QString ChartAxis::numberText(double value) {
    if (const auto it = m_numberTexts.constFind(value); it != m_numberTexts.cend())
        return *it;
    // Emptying the whole store at 512 entries bounds its size while scrolling brings in new
    // values.
    if (m_numberTexts.size() >= 512)
        m_numberTexts.clear();
    const QString text = QString::fromStdString(platform::format::formatFloat(m_numberMask, value, *m_numberSettings));
    m_numberTexts.insert(value, text);
    return text;
}

// Rebuilds m_labels, m_maxLabelWidth and m_currentIncrement for one device and axis length. The
// draw limits, and the linear limits on a logarithmic axis, must be set beforehand, and settings
// must not be null.
void ChartAxis::computeLabels(QPaintDevice *device, double lengthPx,
                              const std::shared_ptr<const platform::format::FormatSettings> &settings) {
    // Number texts made before stay while the format and the process' settings do.
    if (!m_numberSettings || m_valueFormat != m_numberFormat ||
        settings->decimalSeparator != m_numberSettings->decimalSeparator ||
        settings->thousandSeparator != m_numberSettings->thousandSeparator) {
        m_numberTexts.clear();
        m_numberFormat = m_valueFormat;
        m_numberMask = m_valueFormat.toStdString();
    }
    // Taken over on each call, even when the stored texts remain valid, so that numberText formats
    // with an object this axis keeps alive.
    m_numberSettings = settings;
    m_labels.clear();
    m_maxLabelWidth = 0;
    m_currentIncrement = 0;
    if (m_labelStyle == AxisLabelStyle::None || lengthPx < 1) {
        // The chart is told of the empty result too, so it does not go on with values from an
        // earlier pass.
        if (m_chart)
            m_chart->labelsComputed(this, {});
        return;
    }
    TextCache *cache = m_chart ? &m_chart->textCache() : nullptr;
    const QFontMetricsF fm = cache ? cache->metrics(m_labelsFont, device) : QFontMetricsF(m_labelsFont, device);
    const Measure measure{fm, cache, m_labelsFont, device};
    // Text at a right angle swaps its roles: where m_horizontal differs from rotated, label widths
    // compete for room along the axis, otherwise line heights do.
    const bool rotated = m_labelsAngle % 180 != 0;
    // At most one label per pixel, which bounds the loops below even for a tiny step over a huge
    // range.
    const int maxCount = std::max(1, static_cast<int>(lengthPx));
    std::vector<double> values;
    std::vector<QString> texts;
    const double lo = m_drawMin, hi = m_drawMax;

    // Labels come from the points of the active series whose positions lie on this axis. No step
    // is involved, so m_currentIncrement stays 0.
    if (m_labelStyle == AxisLabelStyle::Text) {
        double highest = 0;
        if (m_chart) {
            for (int si = 0; si < m_chart->seriesCount(); ++si) {
                ChartSeries *s = m_chart->series(si);
                if (!s->active())
                    continue;
                bool positionAxis = s->kind() == SeriesKind::HorizBar ? s->verticalAxis() == this
                                                                       : s->horizontalAxis() == this;
                if (!positionAxis || !s->data().hasLabels())
                    continue;
                const SeriesData &d = s->data();
                // Ascending data is narrowed to the visible points by search; in other orders all
                // points are scanned and the range test inside the loop does the filtering.
                int i0 = d.order() == XOrder::Ascending ? d.lowerBound(lo) : 0;
                int i1 = d.order() == XOrder::Ascending ? d.upperBound(hi) : d.count();
                values.reserve(values.size() + std::max(0, i1 - i0));
                texts.reserve(texts.size() + std::max(0, i1 - i0));
                for (int i = i0; i < i1 && static_cast<int>(values.size()) < maxCount; ++i) {
                    if (d.x(i) < lo || d.x(i) > hi)
                        continue;
                    QString label = d.label(i);
                    // Skipped before the duplicate test, so a later series can still supply a text
                    // for the same position. Where two have a text, the first one found wins.
                    if (label.isEmpty())
                        continue;
                    // a value above every one taken is not among them
                    if (!(values.empty() || d.x(i) > highest) &&
                        std::find(values.begin(), values.end(), d.x(i)) != values.end())
                        continue;
                    highest = values.empty() ? d.x(i) : std::max(highest, d.x(i));
                    values.push_back(d.x(i));
                    texts.push_back(std::move(label));
                }
            }
        }
        // Several series, or unordered data, can mix the positions. Sorting indices keeps each
        // text with its value.
        if (!std::is_sorted(values.begin(), values.end())) {
            std::vector<std::size_t> order(values.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
            std::vector<double> v2;
            std::vector<QString> t2;
            for (std::size_t i : order) {
                v2.push_back(values[i]);
                t2.push_back(texts[i]);
            }
            values.swap(v2);
            texts.swap(t2);
        }
    } else if (m_logarithmic) {
        // Here a and b are exponents, widened to whole decades; the tolerances stop a limit just
        // off a power of ten from adding another decade.
        double a = std::floor(m_linMin + 1e-9), b = std::ceil(m_linMax - 1e-9);
        double labelSpace = (m_horizontal != rotated ? measure(QStringLiteral("0000000")) : fm.height()) + 4;
        int every = 1;
        // Skips decades until the labels fit. Six decades at 100 pixels each on a 350-pixel axis
        // give every = 2, so exponents 0, 2, 4 and 6 are labelled.
        while ((b - a) / every * labelSpace > lengthPx && every < 1000)
            ++every;
        for (double e = a; e <= b && static_cast<int>(values.size()) < maxCount; e += every) {
            double v = std::pow(10.0, e);
            if (v >= lo * (1 - 1e-9) && v <= hi * (1 + 1e-9))
                values.push_back(v);
        }
        // On a logarithmic axis the increment is a number of decades, not a difference of values.
        m_currentIncrement = every;
    } else if (isDateTime()) {
        const double range = hi - lo;
        // Tests whether labels at this step fit with a six-pixel gap. Eleven labels have ten
        // intervals between their centres, so ten spaces are compared with the length. The count
        // is checked first, which avoids formatting dates for hopeless steps.
        auto fits = [&](double stepDays, const QString &mask) {
            double count = range / stepDays + 1;
            if (count > maxCount)
                return false;
            double space;
            if (m_horizontal != rotated) {
                QString sample = fmtDate(mask, hi);
                space = std::max(textWidth(measure, sample, m_labelsMultiLine), textWidth(measure, fmtDate(mask, lo), m_labelsMultiLine));
            } else {
                space = fm.height() * lineCount(fmtDate(mask, hi), m_labelsMultiLine);
            }
            return (count - 1) * (space + 6) <= lengthPx;
        };
        int chosen = -1, years = 0;
        for (int i = 0; i < kDateTimeStepCount - 1; ++i) {
            double d = dateTimeStepDays(static_cast<DateTimeStep>(i));
            // The wanted increment is a lower bound: shorter steps are passed over, and the first
            // remaining one that fits is taken.
            if (d < m_increment * (1 - 1e-9))
                continue;
            QString mask = m_dateTimeFormat.isEmpty() ? defaultDateTimeMask(d) : m_dateTimeFormat;
            if (fits(d, mask)) {
                chosen = i;
                break;
            }
        }
        if (chosen < 0) {
            chosen = static_cast<int>(DateTimeStep::OneYear);
            // When no table step fits, whole years are used, starting no shorter than the wanted
            // increment: 800 days starts at 3 years. From 1 the count grows 1, 2, 3, 4, 5, 10, 20
            // and so on.
            years = std::max(1, static_cast<int>(std::ceil(m_increment / 365.0)));
            QString mask = m_dateTimeFormat.isEmpty() ? defaultDateTimeMask(365) : m_dateTimeFormat;
            while (!fits(years * 365.0, mask) && years < 10000)
                years = years < 5 ? years + 1 : years * 2;
        }
        m_currentIncrement = years > 0 ? years * 365.0 : dateTimeStepDays(static_cast<DateTimeStep>(chosen));
        values = dateTimeValues(lo, hi, chosen, years, m_exactDateTime, maxCount);
    } else {
        const double range = hi - lo;
        double widest;
        if (m_horizontal != rotated) {
            widest = std::max(textWidth(measure, numberText(lo), m_labelsMultiLine),
                              textWidth(measure, numberText(hi), m_labelsMultiLine));
            // The midpoint is measured as well, since it can have more decimals than either limit
            // and so be wider.
            widest = std::max(widest, textWidth(measure, numberText((lo + hi) / 2), m_labelsMultiLine));
        } else {
            widest = fm.height();
        }
        const double space = widest + (m_horizontal != rotated ? 8 : 4);
        // One more label than whole spaces fits, because the end labels are centred on the axis
        // ends. With 300 pixels and a space of 38 this gives 8; a range of 100 then asks for 100 /
        // 7 = 14.3, which niceStep makes 20.
        const double maxLabels = std::max(1.0, std::min<double>(maxCount, std::floor(lengthPx / space) + 1));
        double step;
        if (m_increment > 0) {
            // the desired increment times 1, 2, 5, 10, 20 ... until the labels fit
            const double mult[] = {1, 2, 5};
            step = m_increment;
            // k % 3 picks the factor and k / 3, an integer division, the power of ten: an
            // increment of 0.5 goes on to 1, 2.5, 5 and 10. Each step is computed from
            // m_increment, so rounding errors do not build up.
            for (int k = 1, guard = 0; guard < 400 && range / step + 1 > maxLabels; ++k, ++guard)
                step = m_increment * mult[k % 3] * std::pow(10.0, k / 3);
        } else {
            step = niceStep(range / std::max(1.0, maxLabels - 1));
            for (int guard = 0; guard < 400 && range / step + 1 > maxLabels; ++guard)
                step = nextNice(step);
        }
        if (!(step > 0) || !std::isfinite(step))
            step = range > 0 ? range : 1;
        m_currentIncrement = step;
        // The first multiple of the step not below lo: lo = 3 with a step of 20 starts at 20. The
        // tolerance keeps a limit that is itself a multiple.
        double first = std::ceil(lo / step - 1e-9) * step;
        for (int k = 0; static_cast<int>(values.size()) < maxCount; ++k) {
            // Multiplying instead of adding repeatedly keeps late labels free of accumulated
            // error.
            double v = first + k * step;
            if (v > hi + step * 1e-9)
                break;
            // Rounding can leave a tiny remainder or a negative zero here, which could show up in
            // the label text.
            if (std::fabs(v) < step * 1e-9)
                v = 0;
            values.push_back(v);
        }
    }

    // The chart receives the complete list of values before labelText is asked for any single one.
    if (m_chart)
        m_chart->labelsComputed(this, values);
    const bool numbers = !isDateTime();
    const double lineHeight = fm.height();
    // a horizontal axis needs the labels' heights, a vertical one their widths (each turned by 90 at most)
    const bool byHeight = m_horizontal != rotated;
    m_labels.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // In text style texts runs parallel to values and is moved out here; in the other styles
        // it is empty and the text is formatted from the value.
        QString def = i < texts.size() ? std::move(texts[i]) : numbers ? numberText(values[i]) : defaultLabelText(values[i]);
        QString text = m_chart ? m_chart->labelText(this, values[i], def) : def;
        const bool empty = text.isEmpty();
        // Measured after the chart has had its say, so the reserved room matches the final text.
        const double size = empty      ? 0
                            : byHeight ? lineHeight * lineCount(text, m_labelsMultiLine)
                                       : textWidth(measure, text, m_labelsMultiLine);
        m_labels.push_back({values[i], std::move(text)});
        // An emptied label keeps its entry in m_labels but takes no part in the maximum, which on
        // a horizontal axis with unturned labels is a height despite the field's name.
        if (!empty)
            m_maxLabelWidth = std::max(m_maxLabelWidth, static_cast<int>(std::ceil(size)));
    }
}

} // namespace platform::chart
