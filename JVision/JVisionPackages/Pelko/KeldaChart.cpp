/*
 * Draws the current point of two passports with a fading trail and checks it against a tolerance
 * zone. The series order is fixed: 0 is the current point, 1 the tail, 2 the centre line, 3 and 4
 * the upper and lower limits, and the methods address the first three by index. Each poll enters
 * through PasspsChanged, which trims the tail, reads both values, redraws and recolours the
 * control when the zone verdict flips. The edit window and the XML load rebuild the zone series
 * from Trend and then recolour, in that order, because the verdict is computed from the centre
 * series.
 */
#include "KeldaChart.h"

#include "KeldaChartEdit.h"
#include "Pelko_main.h"

#include "Platform/Chart/Chart.h"
#include "Platform/Color.h"
#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <charconv>
#include <chrono>

namespace chart = platform::chart;
using namespace pelko;

std::function<uint32_t()> TKeldaChart::TickProvider;

// The count wraps after 2^32 milliseconds, about 49.7 days, so two counts may be compared only by
// unsigned subtraction, as CutTail does.
uint32_t TKeldaChart::TickCount() {
    if (TickProvider)
        return TickProvider();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

namespace {

// Gives the fewest digits that read back as the same float, so 0.1f shows as 0.1 and not as its
// widened double value. to_chars writes no terminating zero, hence the explicit length.
QString shortest(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

bool sameSingle(float a, float b) {
    return a == b;
}

} // namespace

TKeldaChart::TKeldaChart(QWidget *owner) : TControl(owner) {
    ColorBackground = platform::color::clBtnFace;
    ColorAlarm = platform::color::clRed;
    colorForeground_ = platform::color::clWhite;
    resize(300, 220);
    // The geometry is set here as well because Qt holds back the resize event of a hidden widget
    // until it is shown.
    chart_ = new chart::Chart(this);
    chart_->setGeometry(rect());
    chart_->setZoomEnabled(false);
    chart_->setPanEnabled(false);
    chart::Chart::View3D v = chart_->view3D();
    v.view3D = false;
    chart_->setView3D(v);
    chart_->setBackWallTransparent(false);
    chart_->setBackWallColor(Qt::white);
    chart_->setMarginLeft(0);
    chart_->setMarginTop(3);
    chart_->setMarginRight(5);
    chart_->setMarginBottom(0);
    chart_->legend()->setVisible(false);
    chart_->bottomAxis()->setTitle(QStringLiteral("параметр не задан"));
    chart_->leftAxis()->setTitle(QStringLiteral("параметр не задан"));
    chart_->bottomAxis()->setLabelStyle(chart::AxisLabelStyle::Value);
    chart::ChartTitle *t = chart_->title();
    QFont f = t->font();
    f.setPixelSize(f.pixelSize() + 3); // two points more at 96 pixels per inch
    t->setFont(f);
    t->setFontColor(Qt::black);
    t->setVisible(true);

    chart::ChartSeries *point = chart_->addSeries(chart::SeriesKind::Point);
    point->setColor(Qt::red);
    point->setPointerVisible(true);
    point->setPointerStyle(chart::PointerStyle::Rectangle);
    point->setPointerWidth(3);
    point->setPointerHeight(3);
    point->setPointerPenColor(point->color());
    point->setMarksVisible(true);
    point->setMarksStyle(chart::MarksStyle::Label);
    point->setMarksArrowLength(8);
    // A random sample point gives a new chart something to show; the first changed pair of values
    // clears it.
    QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    point->add(random.bounded(100), random.bounded(100));
    chart::ChartSeries *tail = chart_->addSeries(chart::SeriesKind::FastLine);
    tail->setColor(point->color());
    tail->setXOrder(chart::XOrder::None);

    menu_ = new QMenu(this);
    control_ = menu_->addAction(QStringLiteral("Контроль"));
    control_->setCheckable(true);
    control_->setChecked(true);
    reset_ = menu_->addAction(QStringLiteral("Сброс"));
    connect(control_, &QAction::triggered, this, [this] { DoControl(); });
    connect(reset_, &QAction::triggered, this, [this] { DoZoneReset(); });
    chart_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The chart covers the whole control, so right clicks arrive at the chart. DoPopup decides
    // whether the menu opens and updates its items first.
    connect(chart_, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (DoPopup())
            menu_->popup(chart_->mapToGlobal(p));
    });

    ApplyCaption();
    setControlColor(ColorBackground);
}

TKeldaChart::~TKeldaChart() = default;

// Gives nullptr for an index that does not exist, such as 2 before KeyValuesToSeries has built the
// zone.
chart::ChartSeries *TKeldaChart::Series(int i) const {
    return i >= 0 && i < chart_->seriesCount() ? chart_->series(i) : nullptr;
}

void TKeldaChart::resizeEvent(QResizeEvent *e) {
    TControl::resizeEvent(e);
    chart_->setGeometry(rect());
}

void TKeldaChart::setControlColor(TColor c) {
    controlColor_ = c;
    chart_->setColor(ToQColor(c));
}

// The foreground colour is the wall behind the plot; the alarm and background colours go to the
// chart's own colour through setControlColor.
void TKeldaChart::SetColorForeground(TColor c) {
    colorForeground_ = c;
    chart_->setBackWallColor(ToQColor(c));
}

void TKeldaChart::setHint(const QString &text) {
    hint_ = text;
    chart_->setToolTip(text);
}

// A caption whose lines are all empty counts as no title.
void TKeldaChart::ApplyCaption() {
    QStringList lines = FromCommaText(Trend.Capt);
    chart_->title()->setLines(lines);
    bool any = false;
    for (const QString &l : lines)
        any = any || !l.isEmpty();
    chart_->setMarginTop(any ? 0 : 6);
}

// Cipher T1 with units bar gives "T1, bar"; without units the cipher stands alone.
QString TKeldaChart::AxisCaption(const TPasspHead &head) {
    TPasspInfo info;
    if (JVParamPicker && JVParamPicker->GetPasspInfo(&head, &info))
        return info.Units.isEmpty() ? info.Cipher : info.Cipher + QStringLiteral(", ") + info.Units;
    return QStringLiteral("параметр не задан");
}

// ---------------------------------------------------------------------------------------------
// The zone

void TKeldaChart::KeyValuesToSeries(const QString &items, float zoneMax, float zoneMin) {
    // Removes the old zone but keeps the point and the tail. Removing at index 2 until two series
    // remain works because the later series move down each time.
    while (chart_->seriesCount() > 2)
        chart_->removeSeries(chart_->series(2));
    const QStringList lines = FromCommaText(items);
    chart::ChartSeries *centre = chart_->addSeries(chart::SeriesKind::FastLine);
    centre->setColor(Qt::darkGreen);
    centre->setPenWidth(2);
    centre->setXOrder(chart::XOrder::None);
    centre->clear();
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        bool okX = false, okY = false;
        const double x = line.left(eq).trimmed().toDouble(&okX);
        const double y = line.mid(eq + 1).trimmed().toDouble(&okY);
        if (okX && okY && std::isfinite(x) && std::isfinite(y))
            centre->add(x, y);
    }
    chart::ChartSeries *upper = chart_->addSeries(chart::SeriesKind::FastLine);
    chart::ChartSeries *lower = chart_->addSeries(chart::SeriesKind::FastLine);
    for (chart::ChartSeries *s : {upper, lower}) {
        s->setColor(centre->color());
        s->setPenStyle(Qt::DotLine);
        s->setXOrder(chart::XOrder::None);
    }
    // ZoneMax and ZoneMin are distances from the centre line, not absolute limits. For the item
    // 10=2.5 with ZoneMax 1 and ZoneMin 0.5, the upper line gets (10, 3.5) and the lower one (10,
    // 2).
    for (int i = 0; i < centre->count(); ++i) {
        const double x = centre->data().x(i), y = centre->data().y(i);
        if (zoneMax != 0)
            upper->add(x, y + zoneMax);
        if (zoneMin != 0)
            lower->add(x, y - zoneMin);
    }
}

// Counts commas in the text, not parsed points: "0=1,10=2,20=3" has the two commas needed, while
// "0=1,10=2" makes no zone even though its line is drawn.
bool TKeldaChart::ZoneExists() const {
    return Trend.Items.count(QLatin1Char(',')) >= 2 && (Trend.ZoneMax != 0 || Trend.ZoneMin != 0);
}

// True also means that there is nothing to judge: no zone, no values yet or an empty centre line.
// Otherwise X must lie between the first and last centre points, which takes them to be in
// ascending X.
bool TKeldaChart::ZoneOk() const {
    if (!ZoneExists() || IsPseudoNull(Trend.LastX) || IsPseudoNull(Trend.LastY))
        return true;
    chart::ChartSeries *centre = Series(2);
    if (!centre || centre->count() == 0)
        return true;
    const int n = centre->count();
    const float lastX = Trend.LastX, lastY = Trend.LastY;
    if (centre->data().x(0) > lastX || centre->data().x(n - 1) < lastX)
        return false;
    if (n < 2)
        return true;
    for (int k = 0; k + 1 < n; ++k) {
        const double xk = centre->data().x(k), xk1 = centre->data().x(k + 1);
        const double yk = centre->data().y(k), yk1 = centre->data().y(k + 1);
        if (!(xk <= lastX && lastX <= xk1))
            continue;
        // A segment of no width says nothing; the segments beside it decide.
        if (xk1 == xk)
            continue;
        // Interpolates the centre line at the current X. Between (0, 0) and (10, 20), X = 5 gives
        // f = 10, and with ZoneMax 3 and ZoneMin 2 any Y from 8 to 13 passes. An X on a shared
        // vertex is tested against both segments, and one failure is enough.
        const float f = static_cast<float>(yk + (lastX - xk) * (yk1 - yk) / (xk1 - xk));
        if (f + Trend.ZoneMax < lastY || f - Trend.ZoneMin > lastY)
            return false;
    }
    return true;
}

void TKeldaChart::AutoSetColor() {
    // The || binds tighter than the ?:, so the background colour is chosen when there is no zone
    // or the point is inside it.
    setControlColor(!ZoneExists() || ZoneOk() ? ColorBackground : ColorAlarm);
}

// With equal background and alarm colours an alarm could not be seen, so the menu stays closed.
// The reset item is enabled only while control is on and the alarm colour is showing.
bool TKeldaChart::DoPopup() {
    if (!ZoneExists() || ColorBackground == ColorAlarm)
        return false;
    reset_->setEnabled(control_->isChecked() && ColorBackground != ColorAlarm && controlColor_ == ColorAlarm);
    return true;
}

// Unticking drops a showing alarm at once; ticking judges the current point without waiting for
// the next poll.
void TKeldaChart::DoControl() {
    if (control_->isChecked())
        AutoSetColor();
    else
        setControlColor(ColorBackground);
}

// Changes the colour only. PasspsChanged recolours when the verdict flips, so a point that stays
// outside does not raise the alarm again until it has returned and left once more.
void TKeldaChart::DoZoneReset() {
    setControlColor(ColorBackground);
}

// ---------------------------------------------------------------------------------------------
// Polling

void TKeldaChart::CutTail() {
    chart::ChartSeries *tail = Series(1);
    if (!tail)
        return;
    const uint32_t now = TickCount();
    while (tail->count() > 0) {
        bool ok = false;
        const uint32_t at = tail->data().label(0).toUInt(&ok);
        if (ok) {
            // Unsigned subtraction survives the wrap: at = 4294967000 and now = 500 give 796 ms.
            // The largest Tail, 65535 seconds, is 65535000 ms and still fits in 32 bits.
            const uint32_t elapsed = now - at;
            if (elapsed <= static_cast<uint32_t>(Trend.Tail) * 1000u)
                break;
        }
        // A label that is not a number is removed too, otherwise the loop would stay on it
        // forever.
        tail->remove(0);
    }
}

// Style 0 gives no text, 1 the time, 2 the values, such as (1.5:20), and any other style both,
// split by a carriage return.
QString TKeldaChart::pointLabel(float x, float y) const {
    const platform::format::FormatSettings fs = platform::format::formatSettings();
    const QString time = QString::fromStdString(platform::format::formatDateTime(
        fs.longTimeFormat, platform::dateTimeFromQDateTime(QDateTime::currentDateTime()), fs));
    const QString values = QLatin1Char('(') + shortest(x) + QLatin1Char(':') + shortest(y) + QLatin1Char(')');
    switch (Trend.MarkStyle) {
    case 0: return QString();
    case 1: return time;
    case 2: return values;
    default: return time + QLatin1Char('\r') + values;
    }
}

// Both passports go into the normal group, the one PasspsChanged handles. It reads a null handle
// as a chart that is not set up.
void TKeldaChart::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    if (!addProc)
        return;
    Trend.PasspIDX = addProc(Trend.PaspX.Head, pgNormal);
    Trend.PasspIDY = addProc(Trend.PaspY.Head, pgNormal);
}

void TKeldaChart::PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                                const TCBGetPasspErrorString &getErrorText) {
    // Runs before the group test so that the tail keeps ageing on calls for other groups and while
    // the values stand still.
    CutTail();
    if (group != pgNormal)
        return;
    if (!Trend.PasspIDX || !Trend.PasspIDY) {
        setHint(QStringLiteral("диаграмма не настроена"));
        return;
    }
    TPassp copy{};
    // A state above 9 shows the passport's error text and ends the poll, leaving the point, the
    // tail and the last values as they were. If getState returns false, the passport keeps its
    // previous value.
    if (getState && getState(Trend.PasspIDX, copy)) {
        Trend.PaspX = copy;
        if (copy.State > 9) {
            setHint(getErrorText ? getErrorText(Trend.PasspIDX) : QString());
            return;
        }
    }
    if (getState && getState(Trend.PasspIDY, copy)) {
        Trend.PaspY = copy;
        if (copy.State > 9) {
            setHint(getErrorText ? getErrorText(Trend.PasspIDY) : QString());
            return;
        }
    }
    setHint(QString());
    const float x = Trend.PaspX.Value.AsFloat, y = Trend.PaspY.Value.AsFloat;
    // An unchanged pair adds no tail point, so a value at rest lets the tail run out.
    if (sameSingle(x, Trend.LastX) && sameSingle(y, Trend.LastY))
        return;
    // The verdict has to be taken before LastX and LastY are overwritten, since ZoneOk reads them;
    // comparing the two verdicts finds the moment of crossing.
    const bool before = ZoneOk();
    Trend.LastX = x;
    Trend.LastY = y;
    const bool after = ZoneOk();
    chart::ChartSeries *point = Series(0);
    point->clear();
    point->add(x, y, pointLabel(x, y));
    // This label is not for display: CutTail parses it as the point's age mark, so it must remain
    // a plain decimal tick count.
    Series(1)->add(x, y, QString::number(TickCount()));
    if (before != after && control_->isChecked())
        AutoSetColor();
}

// ---------------------------------------------------------------------------------------------

bool TKeldaChart::ShowEditWindow(bool adding, int32_t x, int32_t y) {
    // Cleared first, so that a flag found set afterwards belongs to this run of the window.
    Trend.PasspsReselected = false;
    TDimaTrend &t = Trend;
    const bool accepted = KeldaChartEdt(this, adding, x, y, t);
    if (accepted && Trend.PasspsReselected) {
        // The old points belong to other passports. Resetting the last values makes ZoneOk answer
        // true until new values arrive.
        Series(0)->clear();
        Series(1)->clear();
        Trend.LastX = PSEUDO_NULL;
        Trend.LastY = PSEUDO_NULL;
    }
    if (accepted) {
        chart_->bottomAxis()->setTitle(AxisCaption(Trend.PaspX.Head));
        chart_->leftAxis()->setTitle(AxisCaption(Trend.PaspY.Head));
        ApplyCaption();
        // Must come before AutoSetColor, which judges the point against the rebuilt centre line.
        KeyValuesToSeries(Trend.Items, Trend.ZoneMax, Trend.ZoneMin);
        Series(0)->setMarksVisible(Trend.MarkStyle != 0);
        AutoSetColor();
        // Accepting sets the tick to whether a zone exists, replacing the user's earlier choice.
        control_->setChecked(ZoneExists());
    }
    return accepted;
}

// ---------------------------------------------------------------------------------------------
// ControlXML

namespace {

void writePassport(pugi::xml_node parent, const char *name, const TPassp &p) {
    pugi::xml_node n = parent.append_child(name);
    WriteInt(n, "StationID", p.Head.StationID);
    WriteInt(n, "PassportType", p.Head.PasspType);
    WriteInt(n, "ValueType", p.ValueType);
    WriteInt(n, "PassportID", p.Head.PasspID);
    WriteInt(n, "GroupID", p.Head.GroupID);
}

// The bounds match the widths of the fields, 255 for one byte and 65535 for two, so the casts lose
// nothing within them.
void readPassport(pugi::xml_node n, TPassp &p) {
    p.Head.StationID = static_cast<uint8_t>(ReadInt(n, "StationID", 0, 255));
    p.Head.PasspType = static_cast<uint8_t>(ReadInt(n, "PassportType", 0, 255));
    p.ValueType = static_cast<uint8_t>(ReadInt(n, "ValueType", 0, 255));
    p.Head.PasspID = static_cast<uint16_t>(ReadInt(n, "PassportID", 0, 65535));
    p.Head.GroupID = static_cast<uint8_t>(ReadInt(n, "GroupID", 0, 255));
}

} // namespace

// SetXMLControlData looks up the same element names, so a spelling changed here alone would leave
// saved charts unread. The last values and passport handles are run-time state and are not
// written.
void TKeldaChart::GetXMLControlData(pugi::xml_node node) {
    pugi::xml_node trend = node.append_child("Dimagram").append_child("Trend");
    writePassport(trend, "PaspX", Trend.PaspX);
    writePassport(trend, "PaspY", Trend.PaspY);
    WriteInt(trend, "Tail", Trend.Tail);
    WriteText(trend, "Capt", Trend.Capt);
    WriteText(trend, "Items", Trend.Items);
    WriteReal(trend, "ZoneMax", Trend.ZoneMax);
    WriteReal(trend, "ZoneMin", Trend.ZoneMin);
    WriteInt(trend, "MarkStyle", Trend.MarkStyle);
    WriteColor(trend, "ColorForeground", colorForeground_);
    WriteColor(trend, "ColorBackground", ColorBackground);
    WriteColor(trend, "ColorAlarm", ColorAlarm);
}

void TKeldaChart::SetXMLControlData(pugi::xml_node node) {
    pugi::xml_node trend = node.child("Dimagram").child("Trend");
    if (!trend)
        return;
    // Values are applied as they are read. A TReadError therefore keeps what came before it and
    // leaves the later settings as they were; the colours are read last. The handler still
    // recolours the control to match the zone as far as it was loaded.
    try {
        if (pugi::xml_node x = trend.child("PaspX")) {
            readPassport(x, Trend.PaspX);
            chart_->bottomAxis()->setTitle(AxisCaption(Trend.PaspX.Head));
        }
        if (pugi::xml_node y = trend.child("PaspY")) {
            readPassport(y, Trend.PaspY);
            chart_->leftAxis()->setTitle(AxisCaption(Trend.PaspY.Head));
        }
        Trend.Tail = static_cast<uint16_t>(ReadInt(trend, "Tail", 0, 65535));
        Trend.Capt = ReadText(trend, "Capt");
        ApplyCaption();
        Trend.Items = ReadText(trend, "Items");
        Trend.ZoneMax = static_cast<float>(ReadReal(trend, "ZoneMax"));
        Trend.ZoneMin = static_cast<float>(ReadReal(trend, "ZoneMin"));
        KeyValuesToSeries(Trend.Items, Trend.ZoneMax, Trend.ZoneMin);
        Trend.MarkStyle = static_cast<uint8_t>(ReadInt(trend, "MarkStyle", 0, 255));
        Series(0)->setMarksVisible(Trend.MarkStyle != 0);
        SetColorForeground(ReadColor(trend, "ColorForeground"));
        ColorBackground = ReadColor(trend, "ColorBackground");
        ColorAlarm = ReadColor(trend, "ColorAlarm");
        AutoSetColor();
    } catch (const TReadError &) {
        AutoSetColor();
    }
}
