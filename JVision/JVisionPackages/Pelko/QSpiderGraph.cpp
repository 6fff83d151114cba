/*
 * Draws a radar chart in a Qt widget: a line holds one value per axis, scaled between that axis's
 * ends, and is painted into an off-screen image that is then copied to the screen. Values enter
 * through AddLine or SetValues, which move the ends of auto-sized axes; the next draw widens those
 * ends, lays out title, legend and summits, and stores the lines' pixel points. Mouse tracking (by
 * pixel colour) and the area comparison work on what the last draw left. lines_, boxes_ and
 * boxBuilt_ run in parallel by line index and must change together.
 */
#include "QSpiderGraph.h"

#include "Platform/Color.h"
#include "Platform/Gdi/Gdi.h"

#include <QImageWriter>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace gdi = platform::gdi;

namespace {

constexpr double kPi = 3.14159265358979323846;

gdi::Font gdiFont(const TFont &f) {
    gdi::Font g;
    g.Name = f.Name;
    g.Height = gdi::FontHeightFromPoints(f.Size);
    g.Style = static_cast<uint8_t>(f.Style.toInt());
    g.Color = f.Color.Value;
    return g;
}

// MouseTrack and the legend's transparency key compare painted pixels with this result, so it has
// to stay the same colour the canvas paints.
QColor rgbOf(TColor c) {
    return gdi::ResolveColor(c.Value);
}

// The general float form with 7 significant digits.
QString general7(float v) {
    // Seven digits hide the noise of widening to double: 0.1f prints as 0.1 and not as
    // 0.1000000015.
    return QString::number(static_cast<double>(v), 'g', 7);
}

} // namespace

// ---------------------------------------------------------------------------------------------

TQSpiderAxe::TQSpiderAxe(TQSpiderGraph *o) : owner(o) {
    autoSizeMin = autoSizeMax = o ? o->axesAutoSized() : false;
}

// Fixes the lower end by hand and so ends its auto-sizing. With m preset to v, GetMinValue
// replaces it by the lowest line value, or leaves it when no line has values. An end that would
// cut off data is refused: with a lowest value of 3, SetMin(5) leaves minimum as it was, while
// SetMin(2) is taken.
void TQSpiderAxe::SetMin(float v) {
    autoSizeMin = false;
    float m = v;
    owner->GetMinValue(index, m, true);
    bool any = false;
    for (const auto &l : owner->lines_)
        any = any || l->hasValues;
    if (!any || v <= m)
        minimum = v;
}

// Mirror of SetMin: once lines have values, a maximum below their highest value is refused.
void TQSpiderAxe::SetMax(float v) {
    autoSizeMax = false;
    float m = v;
    owner->GetMaxValue(index, m, true);
    bool any = false;
    for (const auto &l : owner->lines_)
        any = any || l->hasValues;
    if (!any || v >= m)
        maximum = v;
}

void TQSpiderAxe::SetAutoSizeMin(bool on) {
    autoSizeMin = on;
    if (on)
        owner->autoSize(*this, true, false);
}

void TQSpiderAxe::SetAutoSizeMax(bool on) {
    autoSizeMax = on;
    if (on)
        owner->autoSize(*this, false, true);
}

void TQSpiderAxe::SetAutoSzBoth(bool on) {
    autoSizeMin = autoSizeMax = on;
    if (on)
        owner->autoSize(*this, true, true);
}

// The widening starts from the current ends, so a repeated call moves them out again;
// rangesApplied_ keeps draw from doing that at each paint. Example: 0 to 100 gives a minimum of 0
// - 100/20 = -5, then a maximum of 100 + 105/20 = 105.25.
void TQSpiderGraph::autoSize(TQSpiderAxe &a, bool minOn, bool maxOn) {
    // A range of 0 to 0 becomes -1 to 1; otherwise each end moves out by a twentieth of
    // |min| + |max|, the maximum after the minimum was widened.
    const bool zero = a.minimum == 0 && a.maximum == 0;
    if (minOn)
        a.minimum = zero ? -1.0f : a.minimum - (std::fabs(a.minimum) + std::fabs(a.maximum)) / 20;
    if (maxOn)
        a.maximum = zero ? 1.0f : a.maximum + (std::fabs(a.minimum) + std::fabs(a.maximum)) / 20;
}

// ---------------------------------------------------------------------------------------------

TQSGLine::TQSGLine(TQSpiderGraph *o) : owner(o) {
    values.assign(static_cast<size_t>(o->axesCount()), 0.0f);
    SetColor(platform::color::clRed);
    basePenWidth = penWidth = o->defaultPenWidth();
    baseShowPoints = showPoints = o->showLinesPoints();
}

// Takes one value per axis in axis order; surplus values are ignored. On auto-sized axes a value
// at or beyond the extremes of the lines becomes the new end: a first line's 10 makes both ends
// 10, and a second line's 30 then moves the maximum to 30.
void TQSGLine::SetValues(const TQSingleArray &v) {
    const int n = owner->axesCount();
    values.resize(static_cast<size_t>(n));
    const int given = std::min(n, static_cast<int>(v.size()));
    for (int i = 0; i < given; ++i) {
        TQSpiderAxe &a = *owner->axes_[static_cast<size_t>(i)];
        // Stored before the queries below, so a line that already had values is compared by its
        // new value and not by the one being replaced.
        values[static_cast<size_t>(i)] = v[static_cast<size_t>(i)];
        float m = v[static_cast<size_t>(i)], M = v[static_cast<size_t>(i)];
        owner->GetMinValue(i, m, a.autoSizeMin);
        owner->GetMaxValue(i, M, a.autoSizeMax);
        if (v[static_cast<size_t>(i)] <= m && a.autoSizeMin)
            a.minimum = v[static_cast<size_t>(i)];
        if (v[static_cast<size_t>(i)] >= M && a.autoSizeMax)
            a.maximum = v[static_cast<size_t>(i)];
        // The ends are raw data values at this point; clearing the flag makes the next draw add
        // the margin.
        if (a.autoSizeMin || a.autoSizeMax)
            owner->rangesApplied_ = false;
    }
    // Axes without a given value take the axis minimum of this moment, the value that GetLinePoint
    // maps to the centre.
    for (int i = given; i < n; ++i)
        values[static_cast<size_t>(i)] = owner->axes_[static_cast<size_t>(i)]->minimum;
    // Set last: until then the range queries pass over a new line, whose values are still partly
    // the zeros from the constructor.
    hasValues = true;
}

void TQSGLine::SetColor(TColor c) {
    // A 32-bit surface shows every colour: the low three bytes as given.
    baseColor = color = TColor(c.Value & 0x00FFFFFF);
}

void TQSGLine::SetPenWidth(uint16_t w) {
    basePenWidth = penWidth = w == 0 ? 1 : w;
}

void TQSGLine::SetShowPoints(bool on) {
    baseShowPoints = showPoints = on;
}

void TQSGLine::Hide() {
    visible = false;
    owner->update();
}

void TQSGLine::Show() {
    visible = true;
    owner->update();
}

// ---------------------------------------------------------------------------------------------

TQSpiderGraph::TQSpiderGraph(QWidget *owner) : QWidget(owner) {
    titleFont.Color = platform::color::clBlue;
    titleFont.Style = fsBold;
    titleFont.Size = 12;
    resize(200, 200);
    // Must come before SetAxesCount, which creates the first hint box with this parent. The resize
    // above likewise gives the first layout a real size.
    boxParent_ = this;
    SetAxesCount(6);
    // Without tracking, Qt reports moves only while a button is pressed, and hovering over a line
    // would go unnoticed.
    setMouseTracking(true);
    flashTimer_.setInterval(50);
    connect(&flashTimer_, &QTimer::timeout, this, [this] { flashStep(); });
}

// The labels may be children of another window after SetMBoxParent, so the clean-up of this
// widget's own children would not reach them.
TQSpiderGraph::~TQSpiderGraph() {
    for (QLabel *b : boxes_)
        delete b;
}

// Starts the chart anew: lines go too, because their values are sized by the old axis count, and
// one empty line remains as a placeholder. Pointers to earlier axes and lines are invalid
// afterwards.
void TQSpiderGraph::SetAxesCount(int n) {
    // Three axes are the fewest that span a polygon.
    n = std::max(n, 3);
    axes_.clear();
    for (int i = 0; i < n; ++i) {
        auto a = std::make_unique<TQSpiderAxe>(this);
        a->index = i;
        a->caption = QString::number(i);
        axes_.push_back(std::move(a));
    }
    lines_.clear();
    for (QLabel *b : boxes_)
        delete b;
    boxes_.clear();
    boxBuilt_.clear();
    current_ = -1;
    mouseOver_ = false;
    lines_.push_back(std::make_unique<TQSGLine>(this));
    addHintBox();
    invalidateLegend();
    // The order matters: InitSummits places the summits from the area and centre that
    // DefineDrawSpace computes.
    DefineDrawSpace();
    InitSummits();
    update();
}

// Appends an empty, hidden label and its "not built" mark. The text is filled in by
// DefineLinesInfoBox when the mouse first reaches the line.
void TQSpiderGraph::addHintBox() {
    auto *b = new QLabel(boxParent_);
    b->setFrameShape(QFrame::Box);
    b->setLineWidth(1);
    b->setAutoFillBackground(true);
    b->hide();
    QPalette p = b->palette();
    p.setColor(QPalette::Window, rgbOf(mBoxBackColor_));
    b->setPalette(p);
    boxes_.push_back(b);
    boxBuilt_.push_back(false);
}

// Replaces the lines by n empty ones, at least one; the axes and their ranges stay.
void TQSpiderGraph::SetLinesCount(int n) {
    lines_.clear();
    for (QLabel *b : boxes_)
        delete b;
    boxes_.clear();
    boxBuilt_.clear();
    current_ = -1;
    mouseOver_ = false;
    for (int i = 0; i < std::max(n, 1); ++i) {
        lines_.push_back(std::make_unique<TQSGLine>(this));
        addHintBox();
    }
    invalidateLegend();
}

// Returns the index of the new line, or -1 when an exception was thrown. A lone line without
// values is the placeholder and is replaced, so on a fresh chart the first call returns 0 and the
// second 1.
int TQSpiderGraph::AddLine(const TQSingleArray &values) {
    try {
        if (lines_.size() == 1 && !lines_[0]->hasValues) {
            lines_.clear();
            delete boxes_.front();
            boxes_.clear();
            boxBuilt_.clear();
            current_ = -1;
        }
        lines_.push_back(std::make_unique<TQSGLine>(this));
        lines_.back()->SetValues(values);
        addHintBox();
        invalidateLegend();
        update();
        return static_cast<int>(lines_.size()) - 1;
    } catch (...) {
        return -1;
    }
}

bool TQSpiderGraph::RemoveLine(int i) {
    try {
        // An index outside the list counts as done and gives true; false is kept for exceptions.
        if (i < 0 || i >= linesCount())
            return true;
        lines_.erase(lines_.begin() + i);
        delete boxes_[static_cast<size_t>(i)];
        boxes_.erase(boxes_.begin() + i);
        boxBuilt_.erase(boxBuilt_.begin() + i);
        if (current_ == i)
            current_ = -1;
        else if (current_ > i)
            --current_;
        invalidateLegend();
        update();
        return true;
    } catch (...) {
        return false;
    }
}

TQSGLine *TQSpiderGraph::GetLinesByIndex(int i) const {
    return i >= 0 && i < linesCount() ? lines_[static_cast<size_t>(i)].get() : nullptr;
}

QLabel *TQSpiderGraph::HintBox(int line) const {
    return line >= 0 && line < static_cast<int>(boxes_.size()) ? boxes_[static_cast<size_t>(line)] : nullptr;
}

// Returns the indices of the lines that share the lowest value on the axis, in line order. The
// value handed back is that lowest value with useLines, otherwise the axis minimum; the list does
// not depend on useLines.
std::vector<int> TQSpiderGraph::GetMinValue(int axis, float &value, bool useLines) const {
    std::vector<int> out;
    if (axis < 0 || axis >= axesCount())
        return out;
    bool any = false;
    float m = 0;
    for (const auto &l : lines_)
        if (l->hasValues && static_cast<int>(l->values.size()) > axis) {
            const float v = l->values[static_cast<size_t>(axis)];
            m = any ? std::min(m, v) : v;
            any = true;
        }
    // With useLines and no data, value stays as the caller set it. SetMin and SetValues rely on
    // that by presetting it to their own candidate.
    if (!any) {
        if (!useLines)
            value = axes_[static_cast<size_t>(axis)]->minimum;
        return out;
    }
    value = useLines ? m : axes_[static_cast<size_t>(axis)]->minimum;
    // Exact comparison of floats is right here, since m is a copy of one of these values.
    for (int i = 0; i < linesCount(); ++i)
        if (lines_[static_cast<size_t>(i)]->hasValues && lines_[static_cast<size_t>(i)]->values[static_cast<size_t>(axis)] == m)
            out.push_back(i);
    return out;
}

// Counterpart of GetMinValue for the highest value, with the same rules for value and for an empty
// result.
std::vector<int> TQSpiderGraph::GetMaxValue(int axis, float &value, bool useLines) const {
    std::vector<int> out;
    if (axis < 0 || axis >= axesCount())
        return out;
    bool any = false;
    float m = 0;
    for (const auto &l : lines_)
        if (l->hasValues && static_cast<int>(l->values.size()) > axis) {
            const float v = l->values[static_cast<size_t>(axis)];
            m = any ? std::max(m, v) : v;
            any = true;
        }
    if (!any) {
        if (!useLines)
            value = axes_[static_cast<size_t>(axis)]->maximum;
        return out;
    }
    value = useLines ? m : axes_[static_cast<size_t>(axis)]->maximum;
    for (int i = 0; i < linesCount(); ++i)
        if (lines_[static_cast<size_t>(i)]->hasValues && lines_[static_cast<size_t>(i)]->values[static_cast<size_t>(axis)] == m)
            out.push_back(i);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Properties

void TQSpiderGraph::setAxesAutoSized(bool on) {
    axesAutoSized_ = on;
    for (auto &a : axes_)
        a->SetAutoSzBoth(on);
}

void TQSpiderGraph::setBorderStyle(TQBorderStyle s) {
    borderStyle_ = s;
    DefineDrawSpace();
    update();
}

void TQSpiderGraph::setTitleCaption(const QString &t) {
    titleCaption_ = t;
    DefineDrawSpace();
    update();
}

void TQSpiderGraph::setTitlePosition(TQTitlePosition p) {
    titlePosition_ = p;
    if (!titleCaption_.isEmpty())
        update();
}

// Widths outside 1 to 255 become 1. The new width replaces the lines' own widths, including those
// set one by one.
void TQSpiderGraph::setDefaultPenWidth(int w) {
    defaultPenWidth_ = static_cast<uint16_t>(w <= 0 || w >= 256 ? 1 : w);
    for (auto &l : lines_)
        l->SetPenWidth(defaultPenWidth_);
    update();
}

void TQSpiderGraph::setShowLinesPoints(bool on) {
    showLinesPoints_ = on;
    for (auto &l : lines_)
        l->SetShowPoints(on);
    update();
}

void TQSpiderGraph::setShowLinesCaption(bool on) {
    showLinesCaption_ = on;
    update();
}

void TQSpiderGraph::setLinesBoxTransparent(bool on) {
    linesBoxTransparent_ = on;
    invalidateLegend();
    update();
}

void TQSpiderGraph::setLinesBoxColor(TColor c) {
    linesBoxColor_ = c;
    invalidateLegend();
    update();
}

void TQSpiderGraph::hideBoxes() {
    for (QLabel *b : boxes_)
        if (b->isVisible())
            b->hide();
}

// Marks the boxes as out of date; MouseTrack rebuilds a box before it next shows it.
void TQSpiderGraph::unbuildBoxes() {
    std::fill(boxBuilt_.begin(), boxBuilt_.end(), false);
}

void TQSpiderGraph::setShowMouseBox(bool on) {
    showMouseBox_ = on;
    if (!on) {
        hideBoxes();
        update();
    }
}

void TQSpiderGraph::setMBoxForColor(TColor c) {
    mBoxForColor_ = c;
    unbuildBoxes();
}

void TQSpiderGraph::setMBoxBackColor(TColor c) {
    mBoxBackColor_ = c;
    unbuildBoxes();
}

void TQSpiderGraph::setMBoxUsesLnColor(bool on) {
    mBoxUsesLnColor_ = on;
    unbuildBoxes();
}

void TQSpiderGraph::setTrackMouseMoves(bool on) {
    trackMouseMoves_ = on;
    if (!on) {
        hideBoxes();
        update();
    }
}

// Accepts a top-level window as parent, which lets the boxes reach beyond the chart; a null or
// nested control falls back to the chart itself.
void TQSpiderGraph::SetMBoxParent(QWidget *control) {
    boxParent_ = control && control->isWindow() ? control : this;
    for (QLabel *b : boxes_)
        b->setParent(boxParent_);
}

// ---------------------------------------------------------------------------------------------
// Layout

void TQSpiderGraph::DefineDrawSpace() {
    const int b = borderWidth();
    const int W = width(), H = height();
    titleRect_ = QRect();
    QSize text;
    if (!titleCaption_.isEmpty()) {
        text = gdi::TextExtentOf(gdiFont(titleFont), titleCaption_);
        const int left = ((W - 2 * b) - text.width()) / 2;
        const int top = titlePosition_ == qtpTop ? b + 4 : H - b - 4 - text.height();
        titleRect_ = QRect(left, top, text.width(), text.height());
    }
    int left = b, right = W - 2 * b, top = b, bottom = H - 2 * b;
    if (!titleCaption_.isEmpty()) {
        // Leaves the same gap below the title as above it: a title at 4 with a height of 16 starts
        // the area at 24.
        if (titlePosition_ == qtpTop)
            top = titleRect_.top() + (titleRect_.top() + titleRect_.height());
        else
            bottom = H - 2 * b - text.height();
    }
    int cx, cy;
    if (titleCaption_.isEmpty()) {
        cx = (W - 2 * b) / 2 + b;
        cy = (H - 2 * b) / 2 + b;
    } else {
        cx = (left + right) / 2;
        cy = (top + bottom) / 2;
    }
    if (showLinesCaption_) {
        const int h = GetLinesCaptionHeight();
        if (titlePosition_ == qtpTop)
            bottom -= h;
        else
            top += h;
        cy = (top + bottom) / 2;
    }
    area_ = QRect(QPoint(left, top), QPoint(right, bottom)); // right() and bottom() are those edges
    centre_ = QPoint(cx, cy);
}

// Spreads the axes clockwise from the top: 90 degrees are subtracted because angle 0 of sine and
// cosine points right, and y grows downwards. It also sets the axes' angle, which GetLinePoint and
// GetCaptionRect use.
void TQSpiderGraph::InitSummits() {
    const int n = axesCount();
    angleStep_ = 360.0f / static_cast<float>(n);
    const int w = area_.right() - area_.left();
    const int h = area_.bottom() - area_.top();
    // About 45 percent of the shorter side, leaving room for captions. The integer division comes
    // first, so the radius moves in steps of 9: a side of 200 gives 90, a side of 199 gives 81.
    radius_ = (std::min(w, h) / 20) * 9;
    summits_.assign(static_cast<size_t>(n + 1), QPoint());
    float a = 0;
    for (int i = 0; i < n; ++i) {
        const double rad = (static_cast<double>(a) - 90) * kPi / 180;
        int x = static_cast<int>(std::trunc(std::cos(rad) * radius_ + centre_.x()));
        int y = static_cast<int>(std::trunc(std::sin(rad) * radius_ + centre_.y()));
        // Level and upright spokes take the centre's own coordinate, so rounding cannot tilt them.
        // The exact comparisons work for steps a float holds exactly, such as 90, 60 or 45.
        if (a == 45 || a == 225)
            y += 1;
        else if (a == 90 || a == 270)
            y = centre_.y();
        else if (a == 180)
            x = centre_.x();
        axes_[static_cast<size_t>(i)]->angle = a;
        summits_[static_cast<size_t>(i)] = QPoint(x, y);
        a += angleStep_;
    }
    // The first summit is repeated so that a polyline through the whole list closes.
    summits_[static_cast<size_t>(n)] = summits_[0];
}

// Maps a value linearly onto its spoke: the minimum lands on the centre, the maximum on the
// summit. With radius 90, a range of 0 to 50 and angle 90, the value 25 lies 45 pixels right of
// the centre. Values outside the range are not clipped; one below the minimum falls on the far
// side of the centre.
QPoint TQSpiderGraph::GetLinePoint(float minimum, float maximum, float value, float angle) const {
    // Equal ends would divide by zero below.
    if (maximum == minimum)
        return centre_;
    const float r = static_cast<float>(radius_) * (value - minimum) / (maximum - minimum);
    const double rad = (static_cast<double>(angle) - 90) * kPi / 180;
    const double x = std::cos(rad) * r + centre_.x();
    const double y = std::sin(rad) * r + centre_.y();
    // Converting a huge or non-finite double to int is undefined. A value the size of PSEUDO_NULL
    // on a 0 to 100 axis ends here and is drawn at the centre.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e9 || std::fabs(y) > 1e9)
        return centre_;
    return QPoint(static_cast<int>(std::trunc(x)), static_cast<int>(std::trunc(y)));
}

// Places a caption box outside its summit, on the side its angle points to: at 60 degrees up and
// to the right, at 240 down and to the left. The size includes 2 pixels of padding on each side,
// which draw skips when it writes the text.
QRect TQSpiderGraph::GetCaptionRect(int axis, const QSize &text) const {
    const QPoint s = summits_[static_cast<size_t>(axis)];
    const float a = axes_[static_cast<size_t>(axis)]->angle;
    const int w = text.width() + 4, h = text.height() + 4, m = 2;
    int top = 0, left = 0;
    if (a == 0) {
        top = std::max(area_.top(), s.y() - h - m);
        left = std::max(area_.left(), s.x() - w / 2);
    } else if (a < 90) {
        top = s.y() - m - h;
        left = s.x() + m;
    } else if (a == 90) {
        top = s.y() - h / 2;
        left = s.x() + m;
    } else if (a < 180) {
        top = s.y() + m;
        left = s.x() + m;
    } else if (a == 180) {
        top = s.y() + m;
        left = s.x() - w / 2;
        if (top + h > area_.bottom())
            top = area_.bottom() - h;
    } else if (a < 270) {
        top = s.y() + m;
        left = s.x() - m - w;
    } else if (a == 270) {
        top = s.y() - h / 2;
        left = s.x() - m - w;
    } else {
        top = s.y() - m - h;
        left = s.x() - m - w;
    }
    // Captions on the right or left half are pushed back inside the area when they stick out, even
    // if they then come closer to their spoke.
    if (a > 0 && a < 180 && left + w > area_.right())
        left = area_.right() - w;
    if (a > 180 && left < area_.left())
        left = area_.left();
    return QRect(left, top, w, h);
}

// Returns the legend's height and builds its image when the cached one is invalid. The first line
// decides whether there is a legend: without values in it the height is 0. Changes to captions,
// colours or width take effect after invalidateLegend.
int TQSpiderGraph::GetLinesCaptionHeight() {
    if (lines_.empty() || !lines_[0]->hasValues)
        return 0;
    if (legendValid_)
        return legendHeight_;
    try {
        const gdi::Font font = gdiFont(legendFont);
        const int rowHeight = gdi::TextExtentOf(font, QStringLiteral("Ip")).height() + 2;
        const int available = width() - borderWidth() - 4;
        struct Entry {
            int line, x, row;
        };
        std::vector<Entry> entries;
        int x = 0, row = 0, widest = 0;
        for (int i = 0; i < linesCount(); ++i) {
            // The 28 pixels hold the colour mark, drawn from 12 to 22, the text start at 25 and a
            // small gap behind the text.
            const int w = 28 + gdi::TextExtentOf(font, lines_[static_cast<size_t>(i)]->caption).width();
            // A row breaks only when it already holds an entry, so an overlong caption gets a row
            // of its own and no row stays empty. With 196 pixels available and entries of 88, two
            // fit and the third starts row 1.
            if (x > 0 && x + w > available) {
                ++row;
                x = 0;
            }
            entries.push_back({i, x, row});
            x += w;
            widest = std::max(widest, x);
        }
        const int rows = row + 1;
        QImage img(std::max(widest, 1), rowHeight * rows + 3, QImage::Format_ARGB32);
        img.fill(rgbOf(linesBoxColor_));
        {
            // The braces end the painter before the pixels are rewritten below; an image should
            // not be altered while a painter is active on it.
            QPainter p(&img);
            gdi::PainterCanvas c(p);
            c.SetFont(font);
            for (const Entry &e : entries) {
                const TQSGLine &l = *lines_[static_cast<size_t>(e.line)];
                const int y0 = e.row * rowHeight;
                c.SetPen(gdi::Pen{platform::color::clGray, 1});
                c.SetBrushColor(l.color.Value);
                c.Rectangle(12 + e.x, y0 + (rowHeight - 5) / 2 + 1, 12 + e.x + 10, y0 + (rowHeight - 5) / 2 + 6);
                c.SetBrushColor(linesBoxColor_.Value);
                c.TextOut(25 + e.x, y0 + 2, l.caption);
            }
            c.SetPen(gdi::Pen{platform::color::clGray, 1});
            c.SetBrushClear();
            c.Rectangle(0, 0, img.width(), img.height());
        }
        if (linesBoxTransparent_) {
            // Pixels of exactly the box colour become fully transparent. That covers the text
            // background too, and also the mark of a line drawn in the box colour.
            const QRgb key = rgbOf(linesBoxColor_).rgb();
            for (int yy = 0; yy < img.height(); ++yy) {
                auto *line = reinterpret_cast<QRgb *>(img.scanLine(yy));
                for (int xx = 0; xx < img.width(); ++xx)
                    if ((line[xx] & 0xFFFFFF) == (key & 0xFFFFFF))
                        line[xx] = 0;
            }
        }
        legend_ = img;
        legendHeight_ = img.height();
        legendValid_ = true;
        return legendHeight_;
    } catch (...) {
        // legendValid_ stays false, so the next call tries again; until then the layout reserves
        // no room.
        legend_ = QImage();
        legendHeight_ = 0;
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Painting

const QImage &TQSpiderGraph::Render() {
    if (buffer_.size() != size())
        buffer_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    buffer_.fill(palette().color(QPalette::Window));
    QPainter p(&buffer_);
    gdi::PainterCanvas canvas(p);
    draw(canvas, p);
    ++paintCount_;
    return buffer_;
}

// Layout is recomputed at each draw, so setters that merely request a repaint still take effect,
// as do fonts changed directly.
void TQSpiderGraph::draw(gdi::Canvas &c, QPainter &painter) {
    DefineDrawSpace();
    InitSummits();
    if (!rangesApplied_) {
        // Passing an axis its own flags changes no flag and widens just the ends that are
        // auto-sized. The minimum goes first, since the maximum's margin counts the widened
        // minimum.
        for (auto &a : axes_) {
            a->SetAutoSizeMin(a->autoSizeMin);
            a->SetAutoSizeMax(a->autoSizeMax);
        }
        rangesApplied_ = true;
    }
    const int b = borderWidth();
    const int W = width(), H = height();
    // Border.
    const gdi::Brush brush = c.GetBrush();
    c.SetBrushClear();
    if (borderStyle_ == bsFlat) {
        c.SetPen(gdi::Pen{platform::color::clGray, 1});
        c.Rectangle(0, 0, W, H);
    } else if (borderStyle_ == bs3D) {
        c.SetPen(gdi::Pen{platform::color::clWhite, 1});
        c.Rectangle(1, 1, W, H);
        c.SetPen(gdi::Pen{0x99A8AC, 1}); // red 172, green 168, blue 153
        c.Rectangle(0, 0, W - 1, H - 1);
    }
    c.SetBrush(brush);
    // Background.
    if (backGround == bgColored) {
        c.SetBrushColor(backGroundColor.Value);
        c.FillRect(b, b, W - b, H - b);
    } else if (backGround != bgTransparent) {
        QPointF from, to;
        const QRectF r(b, b, W - 2 * b, H - 2 * b);
        switch (backGround) {
        case bgTopBottom: from = r.topLeft(), to = r.bottomLeft(); break;
        case bgBottomTop: from = r.bottomLeft(), to = r.topLeft(); break;
        case bgLeftToRight: from = r.topLeft(), to = r.topRight(); break;
        default: from = r.topRight(), to = r.topLeft(); break;
        }
        QLinearGradient g(from, to);
        g.setColorAt(0, rgbOf(backGStartColor));
        g.setColorAt(1, rgbOf(backGFinalColor));
        painter.fillRect(r, g);
    }
    // Axes polygon and spokes.
    c.SetPen(gdi::Pen{axesColor.Value, 1});
    const int n = axesCount();
    // Filling comes before the spokes, which it would otherwise cover. The polygon closes itself
    // and takes n points; the polyline needs the repeated first one.
    if (polygonFill) {
        c.SetBrushColor(polygonColor.Value);
        c.Polygon(QVector<QPoint>(summits_.begin(), summits_.begin() + n));
    } else {
        c.Polyline(QVector<QPoint>(summits_.begin(), summits_.end()));
    }
    for (int i = 0; i < n; ++i) {
        c.MoveTo(centre_.x(), centre_.y());
        c.LineTo(summits_[static_cast<size_t>(i)].x(), summits_[static_cast<size_t>(i)].y());
    }
    // Title.
    c.SetBrushClear();
    if (!titleCaption_.isEmpty()) {
        c.SetFont(gdiFont(titleFont));
        c.TextOut(titleRect_.left(), titleRect_.top(), titleCaption_);
    }
    // Axis captions.
    c.SetFont(gdiFont(axesFont));
    for (int i = 0; i < n; ++i) {
        const QString &cap = axes_[static_cast<size_t>(i)]->caption;
        if (cap.isEmpty())
            continue;
        const QRect r = GetCaptionRect(i, c.TextExtent(cap));
        c.SetBrushClear();
        c.TextOut(r.left() + 2, r.top() + 2, cap);
        if (axesCaptionsFramed) {
            c.SetPen(gdi::Pen{axesFont.Color.Value, 1});
            c.Rectangle(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        }
    }
    // Lines.
    for (auto &l : lines_) {
        // Lines without values keep all their points on the centre, which gives them an area of 0
        // in GetBestLineByArea. Hidden lines get real points before they are skipped, so they
        // still take part in that comparison.
        l->points.assign(static_cast<size_t>(n + 1), centre_);
        if (!l->hasValues)
            continue;
        for (int i = 0; i < n; ++i) {
            const TQSpiderAxe &a = *axes_[static_cast<size_t>(i)];
            l->points[static_cast<size_t>(i)] =
                GetLinePoint(a.minimum, a.maximum, l->values[static_cast<size_t>(i)], a.angle);
        }
        l->points[static_cast<size_t>(n)] = l->points[0];
        if (!l->visible)
            continue;
        c.SetPen(gdi::Pen{l->color.Value, l->penWidth});
        c.Polyline(QVector<QPoint>(l->points.begin(), l->points.end()));
        if (l->showPoints) {
            // The marks keep a radius of at least 4 pixels, so they stand out on thin lines; wider
            // pens enlarge them.
            const int r = std::max<int>(l->penWidth, 4);
            c.SetPen(gdi::Pen{l->color.Value, 2});
            c.SetBrushClear();
            for (int i = 0; i < n; ++i) {
                const QPoint pt = l->points[static_cast<size_t>(i)];
                c.Ellipse(pt.x() - r, pt.y() - r, pt.x() + r, pt.y() + r);
            }
        }
    }
    c.SetPen(gdi::Pen{axesColor.Value, 1});
    // Legend.
    legendPos_ = QPoint(-1, -1);
    if (showLinesCaption_) {
        const int h = GetLinesCaptionHeight();
        if (h > 0) {
            const int x = (W - legend_.width()) / 2;
            const int y = titlePosition_ == qtpBottom ? b + 2 : H - h - b - 2;
            legendPos_ = QPoint(x, y);
            c.Draw(x, y, legend_);
        }
    }
}

// Painting goes through buffer_, so MouseTrack later reads the same pixels that are on the screen.
void TQSpiderGraph::paintEvent(QPaintEvent *) {
    Render();
    QPainter p(this);
    p.drawImage(0, 0, buffer_);
}

void TQSpiderGraph::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // Entries wrap by the widget's width, so the cached image no longer fits.
    invalidateLegend();
    update();
}

// ---------------------------------------------------------------------------------------------
// Mouse and hint boxes

void TQSpiderGraph::DefineLinesInfoBox(int i) {
    QLabel *box = HintBox(i);
    TQSGLine *l = GetLinesByIndex(i);
    if (!box || !l)
        return;
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(gdi::ToQFont(gdi::Font{QStringLiteral("Courier New"), gdi::FontHeightFromPoints(8)}).pixelSize());
    box->setFont(f);
    QPalette p = box->palette();
    p.setColor(QPalette::Window, rgbOf(mBoxBackColor_));
    p.setColor(QPalette::WindowText, rgbOf(mBoxUsesLnColor_ ? l->color : mBoxForColor_));
    box->setPalette(p);
    int longestCaption = 0, longestValue = 0;
    for (int k = 0; k < axesCount(); ++k) {
        longestCaption = std::max(longestCaption, static_cast<int>(axes_[static_cast<size_t>(k)]->caption.size()));
        longestValue = std::max(longestValue, static_cast<int>(general7(l->values[static_cast<size_t>(k)]).size()));
    }
    QStringList rows;
    for (int k = 0; k < axesCount(); ++k)
        rows << QLatin1Char(' ') + axes_[static_cast<size_t>(k)]->caption.leftJustified(longestCaption + 1) +
                    QStringLiteral(": ") + general7(l->values[static_cast<size_t>(k)]);
    QString title = l->caption.isEmpty() ? QStringLiteral("Line N° ") + QString::number(i) : l->caption;
    // The width in characters is that of the widest row or the title, plus a margin. With captions
    // up to 5 and values up to 4 characters, a row has at most 13, c is 14 and the box is 15 wide.
    const int c = std::max(longestCaption + longestValue + 5, static_cast<int>(title.size()) + 2);
    const int pad = (c - static_cast<int>(title.size())) / 2 + 1;
    title = QString(pad, QLatin1Char(' ')) + title + QString(pad + ((c - title.size()) % 2), QLatin1Char(' '));
    QString text = title;
    for (const QString &r : rows)
        text += QStringLiteral("\r\n") + r;
    box->setText(text);
    const QFontMetrics fm(f);
    box->resize(fm.horizontalAdvance(QString(c + 1, QLatin1Char(' '))), (fm.height() + 2) * (axesCount() + 2));
    box->setParent(boxParent_);
    boxBuilt_[static_cast<size_t>(i)] = true;
}

void TQSpiderGraph::mouseMoveEvent(QMouseEvent *e) {
    MouseTrack(e->position().toPoint().x(), e->position().toPoint().y());
    QWidget::mouseMoveEvent(e);
}

// Finds the line under the cursor by colour, moves the hint boxes and fires the enter and exit
// events. Coordinates are relative to this widget. The vertical limits leave out the legend, whose
// marks carry the line colours and would count as hits.
void TQSpiderGraph::MouseTrack(int x, int y) {
    if (!trackMouseMoves_ || y < area_.top() + 2 || y > area_.bottom() - 2)
        return;
    if (buffer_.isNull())
        Render();
    int hit = -1;
    // The four neighbours give one pixel of tolerance around thin lines.
    const QPoint probes[] = {{x, y}, {x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
    // The search goes on after a hit, so the highest index wins; later lines are painted over
    // earlier ones, and among lines of one colour the last is reported.
    for (int i = 0; i < linesCount(); ++i) {
        const TQSGLine &l = *lines_[static_cast<size_t>(i)];
        if (!l.hasValues)
            continue;
        const QRgb want = rgbOf(l.color).rgb() & 0xFFFFFF;
        for (const QPoint &p : probes)
            if (buffer_.rect().contains(p) && (buffer_.pixel(p) & 0xFFFFFF) == want) {
                hit = i;
                break;
            }
    }
    // The box sits 15 pixels right of the cursor. With another parent, the widget's own position
    // is added, which yields that window's coordinates when the chart is its direct child.
    const QPoint pos = boxParent_ == this ? QPoint(x + 15, y) : QPoint(x + 15 + this->x(), y + this->y());
    auto showBox = [&](int k) {
        QLabel *box = HintBox(k);
        if (!box)
            return;
        if (showMouseBox_) {
            if (!boxBuilt_[static_cast<size_t>(k)])
                DefineLinesInfoBox(k);
            box->move(pos);
            box->show();
            box->raise();
        } else {
            box->move(pos);
        }
    };
    // Moving straight from one line to another fires exit for the old line before enter for the
    // new one. The events also fire when the boxes are switched off.
    if (hit >= 0 && current_ >= 0 && hit != current_) {
        if (QLabel *b = HintBox(current_))
            b->hide();
        update();
        const int old = current_;
        if (OnMouseExitLine)
            OnMouseExitLine(this, old);
        showBox(hit);
        current_ = hit;
        if (OnMouseEnterLine)
            OnMouseEnterLine(this, hit);
    } else if (hit >= 0 && hit == current_) {
        if (QLabel *b = HintBox(hit))
            b->move(pos);
    } else if (hit >= 0) {
        showBox(hit);
        mouseOver_ = true;
        current_ = hit;
        if (OnMouseEnterLine)
            OnMouseEnterLine(this, hit);
    } else if (current_ >= 0) {
        mouseOver_ = false;
        if (QLabel *b = HintBox(current_))
            b->hide();
        update();
        const int old = current_;
        // Cleared before the event, so a handler that calls back into the chart finds no current
        // line.
        current_ = -1;
        if (OnMouseExitLine)
            OnMouseExitLine(this, old);
    }
}

// ---------------------------------------------------------------------------------------------
// Best lines and highlighting

std::vector<int> TQSpiderGraph::GetBestLineByArea(bool bigger) const {
    std::vector<double> areas;
    bool anyValues = false;
    for (const auto &l : lines_) {
        anyValues = anyValues || l->hasValues;
        double s = 0;
        for (size_t j = 0; j + 1 < l->points.size(); ++j)
            s += static_cast<double>(l->points[j].x()) * l->points[j + 1].y() -
                 static_cast<double>(l->points[j + 1].x()) * l->points[j].y();
        areas.push_back(std::fabs(s) / 2);
    }
    if (areas.empty() || !anyValues)
        return {-1};
    const double best = bigger ? *std::max_element(areas.begin(), areas.end())
                               : *std::min_element(areas.begin(), areas.end());
    // A best area of 0 gives {-1}; when the smallest is asked for, one flat or empty line is
    // enough for that.
    if (!(best > 0))
        return {-1};
    std::vector<int> out;
    for (size_t i = 0; i < areas.size(); ++i)
        if (areas[i] == best)
            out.push_back(static_cast<int>(i));
    return out.empty() ? std::vector<int>{-1} : out;
}

// Returns the lines with the highest or lowest value on one axis, or {-1}. The search starts at
// the opposite end of the axis and needs a strictly better value: on 0 to 100 with 40, 70 and 70,
// bigger gives {1, 2} and smaller {0}, but values all equal to 0 give {-1} for bigger.
std::vector<int> TQSpiderGraph::GetBestLineByAxe(int axis, bool bigger) const {
    if (axis < 0 || axis >= axesCount())
        return {-1};
    bool any = false;
    for (const auto &l : lines_)
        any = any || l->hasValues;
    if (!any)
        return {-1};
    const TQSpiderAxe &a = *axes_[static_cast<size_t>(axis)];
    float best = bigger ? a.minimum : a.maximum;
    bool found = false;
    for (const auto &l : lines_) {
        if (!l->hasValues)
            continue;
        const float v = l->values[static_cast<size_t>(axis)];
        if (bigger ? v > best : v < best) {
            best = v;
            found = true;
        }
    }
    std::vector<int> out;
    if (found)
        for (int i = 0; i < linesCount(); ++i)
            if (lines_[static_cast<size_t>(i)]->hasValues && lines_[static_cast<size_t>(i)]->values[static_cast<size_t>(axis)] == best)
                out.push_back(i);
    return out.empty() ? std::vector<int>{-1} : out;
}

// Brings hidden lines back as well as restoring width, points and colour. It does not repaint;
// that is left to the caller.
void TQSpiderGraph::ResetLinesAppearance() {
    for (auto &l : lines_) {
        l->penWidth = l->basePenWidth;
        l->showPoints = l->baseShowPoints;
        l->color = l->baseColor;
        l->visible = true;
    }
}

void TQSpiderGraph::HighlightLineByIndex(int index) {
    HighlightLineByIndex(std::vector<int>{index});
}

// Earlier highlighting is cleared first, so effects do not add up. A list longer than the number
// of lines is ignored as a whole, while single indices out of range are dropped.
void TQSpiderGraph::HighlightLineByIndex(const std::vector<int> &indices) {
    ResetLinesAppearance();
    if (!indices.empty() && static_cast<int>(indices.size()) <= linesCount()) {
        std::vector<int> chosen;
        for (int i : indices)
            if (i >= 0 && i < linesCount())
                chosen.push_back(i);
        if (!chosen.empty()) {
            auto isChosen = [&](int i) { return std::find(chosen.begin(), chosen.end(), i) != chosen.end(); };
            if (highlightModes & hmShowPoints)
                for (int i = 0; i < linesCount(); ++i)
                    lines_[static_cast<size_t>(i)]->showPoints = isChosen(i);
            // The widths come from the chart's default, not from the lines' own: with a default of
            // 2, chosen lines get 4 and the others 2.
            if (highlightModes & hmWidened)
                for (int i = 0; i < linesCount(); ++i)
                    lines_[static_cast<size_t>(i)]->penWidth =
                        static_cast<uint16_t>(isChosen(i) ? defaultPenWidth_ * 2 : defaultPenWidth_);
            if (highlightModes & hmFlashLine)
                FlashLine(chosen);
            if (highlightModes & hmColorLine)
                for (int i : chosen)
                    lines_[static_cast<size_t>(i)]->color = highlightColor;
        }
    }
    update();
}

// Axis -2 chooses by area and 0 or above by that axis; -1 and numbers out of range just clear the
// highlighting.
void TQSpiderGraph::HighlightLineByCrit(int axis, bool bigger) {
    if (axis < -2 || axis >= axesCount())
        axis = -1;
    ResetLinesAppearance();
    if (axis == -1) {
        update();
        return;
    }
    const std::vector<int> best = axis == -2 ? GetBestLineByArea(bigger) : GetBestLineByAxe(axis, bigger);
    if (!best.empty() && best.front() != -1)
        HighlightLineByIndex(best);
}

// The first step runs at once and the timer adds one every 50 ms, so the final repaint comes after
// about 0.8 seconds. A new call restarts the count with the new lines.
void TQSpiderGraph::FlashLine(const std::vector<int> &indices) {
    if (indices.empty())
        return;
    flashing_ = indices;
    flashStep_ = 0;
    flashFrames_ = 0;
    flashStep();
    flashTimer_.start();
}

void TQSpiderGraph::flashStep() {
    // Steps 0, 2, ... 14 highlight, 1, 3, ... 15 restore; step 16 is the final repaint.
    if (flashStep_ >= 16) {
        flashTimer_.stop();
        repaint();
        return;
    }
    const bool on = flashStep_ % 2 == 0;
    // Lines can be removed while the flashing runs, so the indices are looked up anew at each step
    // and missing ones are skipped.
    for (int i : flashing_)
        if (TQSGLine *l = GetLinesByIndex(i))
            l->color = on ? highlightColor : l->baseColor;
    ++flashFrames_;
    ++flashStep_;
    // An immediate repaint, because update could merge two steps into one paint and swallow a
    // flash.
    repaint();
}

// ---------------------------------------------------------------------------------------------
// Export

bool TQSpiderGraph::Save2File(const QString &fileName, bool asBitmap) {
    try {
        QImage img = Render().convertToFormat(QImage::Format_RGB32);
        QImageWriter w(fileName, asBitmap ? "bmp" : "jpeg");
        return w.write(img);
    } catch (...) {
        return false;
    }
}

bool TQSpiderGraph::Copy2Bitmap(QImage *bitmap) {
    if (!bitmap)
        return false;
    try {
        *bitmap = Render().copy();
        // For a widget of zero width or height Render yields a larger image, so the result is
        // false.
        return bitmap->size() == size();
    } catch (...) {
        return false;
    }
}
