/*
 * Draws a passport's current value against set-point passports and answers the pointer over the
 * drawn texts. PasspsChanged takes the host's records into current_ and sets_, sorts the
 * set-points and asks for a repaint; PaintBar then lays everything out from the widget size, the
 * scale ends and the value format. Drawing also stores the rectangle of each value text it writes,
 * and the mouse handlers look entries up by those rectangles, so hints and the information window
 * follow what was last painted. noData_ hides values from SetWorkMode until the first
 * notification, while set-up mode shows made-up values instead.
 */
#include "Emo_TBarWithSets.h"

#include "Emo_main.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace gdi = platform::gdi;

namespace {

constexpr TColor kRed = 0x0000FF;
constexpr TColor kWhite = 0xFFFFFF;

// Ascending with NaN last, so that the order stays strict and weak.
bool lessValue(float a, float b) {
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return a < b;
}

// Bad entries first, then the good ones by ascending value.
bool CompareSetPoints(const std::unique_ptr<TBWSPassp> &a, const std::unique_ptr<TBWSPassp> &b) {
    if (!a->Good() && b->Good())
        return true;
    if (a->Good() && b->Good())
        return lessValue(a->Value, b->Value);
    return false;
}

// Right and bottom edges count as inside, because TextRect is built from two corner points and
// right() gives back x plus the text width. The all-zero rectangle needs its own test, since it
// would otherwise hold the point (0, 0).
bool holds(const QRect &r, QPoint p) {
    if (r.left() == 0 && r.top() == 0 && r.right() == 0 && r.bottom() == 0)
        return false; // not drawn
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

int truncToInt(double v) {
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(v), -1.0e9, 1.0e9));
}

} // namespace

QString TBWSPassp::Hint() const { return HintIsStamp ? emo::StampText(HintState) : HintText; }

TBarWithSets::TBarWithSets(QWidget *owner) : TControl(owner), current_(std::make_unique<TBWSPassp>()) {
    resize(360, 70);
    // Without tracking, Qt sends mouse moves only while a button is held, and hints would not
    // follow a free pointer.
    setMouseTracking(true);
    // Qt leaves the background unfilled before paintEvent; with bwsbcTransp PaintBar does not fill
    // it either, so what lies behind stays visible.
    setAttribute(Qt::WA_NoSystemBackground);
}

TBarWithSets::~TBarWithSets() {
    try {
        if (emo::HostPicker)
            emo::HostPicker->ClosePasspInfo();
    } catch (...) {
    }
}

void TBarWithSets::SetAdjustMode() {
    adjustMode_ = true;
    MakeDemoValues();
    noData_ = false;
    update();
}

// refresh_ makes the next PasspsChanged take over and repaint all records even if none differs,
// which replaces the values left from set-up mode.
void TBarWithSets::SetWorkMode() {
    noData_ = true;
    refresh_ = true;
    adjustMode_ = false;
    update();
}

void TBarWithSets::AlphaBlendChanged(bool enabled, uint8_t value) {
    alphaBlend_ = enabled;
    alphaValue_ = value;
}

// Sets taken from a group are not written, because AfterRestoreProperties loads them again by
// group name. A hand-made list goes out in the present order of sets_, which PasspsChanged may
// have sorted.
void TBarWithSets::GetXMLControlData(pugi::xml_node node) {
    if (PSetsFromPasspGroup || sets_.empty())
        return;
    pugi::xml_node list = node.append_child("PasspSets");
    for (const auto &e : sets_)
        list.append_child("PasspSet").text().set(e->Head->GetPasspHeadStr().toUtf8().constData());
}

// In group mode the node is ignored and sets_ stays as it is. Otherwise the old list is dropped
// before the node is looked up, so a missing PasspSets leaves no set-points.
void TBarWithSets::SetXMLControlData(pugi::xml_node node) {
    if (PSetsFromPasspGroup)
        return;
    sets_.clear();
    pugi::xml_node list = node.child("PasspSets");
    if (!list)
        return;
    for (pugi::xml_node child : list.children()) {
        // Comments and stray text between the elements are passed over. An element with empty text
        // still makes an entry, its head left as created.
        if (child.type() != pugi::node_element)
            continue;
        auto e = std::make_unique<TBWSPassp>();
        const QString text = QString::fromUtf8(child.text().as_string());
        if (!text.isEmpty())
            e->Head->SetPasspHeadStr(text);
        sets_.push_back(std::move(e));
    }
}

void TBarWithSets::GetPublishedMOPropList(TMOPropList &list) {
    static const char *const rows[][2] = {
        {"PPasspCurHeadObj", "Паспорт"},
        {"PSetsFromPasspGroup", "Все уставки из одной группы"},
        {"PBarSmooth", "Плавная гистограмма"},
        {"PBackColorType", "Фон"},
        {"PBackColor", "Цвет фона"},
        {"PBarColor", "Цвет гистограммы"},
        {"PGridColor", "Цвет сетки"},
        {"PGridWidth", "Толщина сетки"},
        {"PGridFont", "Шрифт для уставок"},
        {"PCurValFont", "Шрифт для тек. знач-ия"},
        {"PDec", "Знаков после запятой"},
    };
    for (const auto &r : rows)
        list.AddProp(QString::fromLatin1(r[0]), QString::fromUtf8(r[1]));
}

// Unlike the published list, this one also carries PPasspGroupName, without which a group's sets
// could not be loaded again. The second name is the first without its leading P: PDec gives Dec.
void TBarWithSets::GetStoredMOPropList(TMOPropList &list) {
    static const char *const names[] = {"PPasspCurHeadObj", "PSetsFromPasspGroup", "PPasspGroupName", "PBarSmooth",
                                        "PBackColorType",   "PBackColor",          "PBarColor",       "PGridColor",
                                        "PGridWidth",       "PGridFont",           "PCurValFont",     "PDec"};
    for (const char *n : names)
        list.AddProp(QString::fromLatin1(n), QString::fromLatin1(n + 1));
}

// The order matters: demo values are spread between the scale ends over the loaded sets, so both
// the sets and the scale must be in place before MakeDemoValues.
void TBarWithSets::AfterRestoreProperties(bool) {
    if (PSetsFromPasspGroup)
        LoadSetsFromGroup();
    ReadScale();
    UpdateValueFormat();
    if (adjustMode_)
        MakeDemoValues();
    update();
}

TPasspHead *TBarWithSets::GetPassp() { return &current_->Head->PasspHead; }

// Refuses a null head and any value kind but 1, the same kind for which PointerAt shows the crAn
// cursor. Only the head is replaced; scale and values stay until they are read again.
bool TBarWithSets::SetPassp(const TPasspHead *head, uint8_t valueKind) {
    if (!head || valueKind != 1)
        return false;
    current_->Head->PasspHead = *head;
    return true;
}

// The state returned for each passport is kept in its entry, and PasspsChanged later passes an
// entry's State to the error text callback. An undefined current passport is left out.
void TBarWithSets::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    if (!addProc)
        return;
    if (!current_->Head->GetUndefined())
        current_->State = addProc(current_->Head->PasspHead, pgNormal);
    for (auto &e : sets_)
        e->State = addProc(e->Head->PasspHead, pgNormal);
}

// Works in passes: take all records, look for a difference, update and sort if there is one, then
// renew the hints. One differing entry is enough to update them all, so the sort compares values
// of the same notification.
void TBarWithSets::PasspsChanged(TPasGroup, const TCBGetPasspState &getState,
                                 const TCBGetPasspErrorString &getErrorText) {
    noData_ = false;
    const bool defined = !current_->Head->GetUndefined();
    // An entry the host gave no record counts as not polled yet: no value of set-up mode or of
    // its creation is shown as the passport's.
    auto take = [&](TBWSPassp &e) {
        if (e.TakeState(getState))
            return;
        e.Copy = TPassp{};
        e.Copy.State = 254;
        e.HasCopy = true;
    };
    if (defined)
        take(*current_);
    for (auto &e : sets_)
        take(*e);

    bool changed = refresh_ || (defined && current_->HasCopy && current_->DiffersFrom(current_->Copy));
    for (size_t i = 0; !changed && i < sets_.size(); ++i)
        changed = sets_[i]->HasCopy && sets_[i]->DiffersFrom(sets_[i]->Copy);
    refresh_ = false;

    if (changed) {
        if (defined && current_->HasCopy)
            current_->UpdateFromState(current_->Copy);
        for (auto &e : sets_)
            if (e->HasCopy)
                e->UpdateFromState(e->Copy);
        // The set-point numbers drawn are positions in sets_, so sorting makes them rise with the
        // value. Only the owning pointers move; the entries themselves stay where they are in
        // memory.
        std::stable_sort(sets_.begin(), sets_.end(), CompareSetPoints);
    }

    // Runs on every notification, changed or not, because the record's time stamp can move on
    // while its value stays. It comes after the update so that Good() judges the new state.
    auto hintOf = [&](TBWSPassp &e) {
        if (!e.HasCopy)
            return;
        e.HintIsStamp = e.Good();
        if (e.HintIsStamp)
            e.HintState = e.Copy;
        else
            e.HintText = getErrorText ? getErrorText(e.State) : QString();
    };
    if (defined)
        hintOf(*current_);
    for (auto &e : sets_)
        hintOf(*e);

    if (changed)
        update();
}

// Nothing to keep, as PaintBar works from the actual width and height each time.
void TBarWithSets::BaseSizeChanged(int32_t, int32_t) {}

// Takes effect at the next paint, where the grid width and both fonts are multiplied by it.
void TBarWithSets::ScaleChanged(double scale) { scale_ = scale; }

// Replaces all entries, so pointers obtained from FindEntryAt or SetPoints before the call are no
// longer valid. With no host or no such list the bar is left without set-points. PPasspGroupName
// must be set beforehand.
void TBarWithSets::LoadSetsFromGroup() {
    sets_.clear();
    if (!emo::HostPicker2)
        return;
    const TPasspHeadPtrList *heads = emo::HostPicker2->GetPassportsInGroup(PPasspGroupName);
    if (!heads)
        return;
    for (const TPasspHead *h : *heads) {
        if (!h)
            continue;
        auto e = std::make_unique<TBWSPassp>();
        e->Head->PasspHead = *h;
        sets_.push_back(std::move(e));
    }
}

// When the host has no information the previous ends stay, at first 100 and 0. The order of the
// ends is not checked here; PaintBar draws nothing unless top is above bottom.
void TBarWithSets::ReadScale() {
    TPasspInfo info;
    if (emo::HostPicker && emo::HostPicker->GetPasspInfo(&current_->Head->PasspHead, &info)) {
        top_ = info.UpMeasuringBorder;
        bottom_ = info.DownMeasuringBorder;
    }
}

void TBarWithSets::MakeDemoValues() {
    emo::MakeDemoValue(*current_);
    current_->Status = 0;
    const size_t n = sets_.size();
    for (size_t i = 0; i < n; ++i) {
        // Spaces the set-points evenly strictly inside the scale: three of them on 0 to 100 get
        // 25, 50 and 75.
        sets_[i]->Value = float(double(bottom_) + (double(top_) - bottom_) * double(i + 1) / double(n + 1));
        sets_[i]->Status = 0;
    }
}

void TBarWithSets::UpdateValueFormat() { format_ = emo::MakeValueFormat(dec_); }

QString TBarWithSets::entryText(const TEmoPassp &e, const emo::ValueFormatter &format) const {
    return e.Good() ? format(e.Value) : e.ErrorMark();
}

// An empty topText marks texts that were not made yet. The reference returned points at the
// member, so a later call with changed ends alters what the caller holds.
const TBarWithSets::ScaleTexts &TBarWithSets::scaleTexts() {
    ScaleTexts &t = scaleTexts_;
    const double top = top_, bottom = bottom_;
    if (t.topText.isEmpty() || t.format != format_ || t.top != top || t.bottom != bottom) {
        t.format = format_;
        t.top = top;
        t.bottom = bottom;
        t.topText = emo::FormatValue(format_, top);
        t.bottomText = emo::FormatValue(format_, bottom);
    }
    return t;
}

// For a bad entry the canvas is left with a red font and a white brush, so callers set their own
// font and brush again before drawing anything else. The rectangle stored here is what FindEntryAt
// searches.
void TBarWithSets::drawEntryText(gdi::Canvas &canvas, TBWSPassp &e, int x, int y, const QString &text) {
    gdi::Font f = canvas.GetFont();
    if (e.Good()) {
        canvas.SetBrushClear();
    } else {
        canvas.SetBrushColor(kWhite);
        f.Color = kRed;
        canvas.SetFont(f);
    }
    const QSize ext = canvas.TextExtent(text);
    canvas.TextOut(x, y, text);
    e.TextRect = QRect(QPoint(x, y), QPoint(x + ext.width(), y + ext.height()));
}

void TBarWithSets::PaintBar(gdi::Canvas &canvas) {
    const gdi::Pen savedPen = canvas.GetPen();
    const gdi::Brush savedBrush = canvas.GetBrush();
    const gdi::Font savedFont = canvas.GetFont();
    const int W = width(), H = height();
    const int g = truncToInt(gridWidth_ * scale_);
    const int m = kTextMargin;
    const double top = top_, bottom = bottom_;
    // An empty, reversed or NaN scale ends the paint here. The later divisions by top - bottom
    // rely on this test, and nothing on the canvas has been changed yet.
    if (!(top > bottom))
        return;

    if (PBackColorType == bwsbcUser) {
        canvas.SetBrushColor(PBackColor);
        canvas.FillRect(0, 0, W, H);
    }
    canvas.SetBrushColor(PGridColor);
    canvas.FillRect(0, 0, W, g);
    canvas.FillRect(0, H - g, W, H);
    canvas.FillRect(0, 0, g, H);
    canvas.FillRect(W - g, 0, W, H);

    const gdi::Font valueFont = emo::GdiFont(PCurValFont, scale_);
    canvas.SetFont(valueFont);
    const bool defined = !current_->Head->GetUndefined();
    const bool showCurrent = !noData_ && defined;
    const ScaleTexts &ends = scaleTexts();
    // The value field fits the widest of both scale ends and the current text, so a longer current
    // value narrows the bar's area.
    int w = std::max(canvas.TextWidth(ends.topText), canvas.TextWidth(ends.bottomText));
    const emo::ValueFormatter format(format_);
    const QString currentText = showCurrent ? entryText(*current_, format) : QString();
    if (showCurrent)
        w = std::max(w, canvas.TextWidth(currentText));

    // Left edge of the line before the value field. With W 360, g 1, m 3 and w 40 it is 312, which
    // leaves 46 pixels between that line and the frame: the text and a margin on both sides.
    const int x0 = W - 2 * g - w - 2 * m;
    canvas.SetBrushColor(PGridColor);
    canvas.FillRect(x0, 0, x0 + g, H);

    // Cleared first, so that a value not drawn this time cannot be found by the pointer.
    current_->TextRect = QRect(QPoint(0, 0), QPoint(0, 0));
    if (showCurrent) {
        const QSize ext = canvas.TextExtent(currentText);
        drawEntryText(canvas, *current_, x0 + (W - x0 - ext.width()) / 2, (H - ext.height()) / 2, currentText);
        canvas.SetFont(valueFont);
    }

    // Length of the scale in pixels, from the frame's inner edge g to x0. With x0 312 and g 1 it
    // is 311.
    const int b = x0 - g;
    if (PBarSmooth && showCurrent && current_->Good() && current_->Value >= bottom && current_->Value <= top) {
        // Value 50 on a 0 to 100 scale with b 311 gives 155 pixels; a value equal to top gives all
        // 311 and touches the line at x0. Values outside the scale draw no bar at all.
        const int length = truncToInt((current_->Value - bottom) * b / (top - bottom));
        if (length > 0) {
            canvas.SetBrushColor(PBarColor);
            canvas.FillRect(g, g, g + length, H - g);
        }
    }

    // Splits the height into two rows, numbers above and values below. For H 70, g 1 and text
    // height 13, mid is 34 and the rows start at 11 and 45.
    const int mid = (H - g) / 2;
    canvas.SetFont(emo::GdiFont(PGridFont, scale_));
    const int h = canvas.TextHeight(QStringLiteral("1"));
    const int upperTop = (g + mid - h) / 2;
    const int lowerTop = mid + (H - mid - h) / 2;
    if (PBarSmooth)
        paintSmoothMarks(canvas, format, b, upperTop, lowerTop);
    else
        paintSteppedColumns(canvas, format, b, upperTop, lowerTop);

    // Drawn after the bar or columns, which fill the full height and would otherwise cover it.
    canvas.SetBrushColor(PGridColor);
    canvas.FillRect(0, mid, x0, mid + g);

    canvas.SetPen(savedPen);
    canvas.SetBrush(savedBrush);
    canvas.SetFont(savedFont);
}

void TBarWithSets::paintSmoothMarks(gdi::Canvas &canvas, const emo::ValueFormatter &format, int b, int upperTop,
                                    int lowerTop) {
    const int H = height();
    const int g = truncToInt(gridWidth_ * scale_);
    const int m = kTextMargin;
    const double top = top_, bottom = bottom_;
    const gdi::Font gridFont = emo::GdiFont(PGridFont, scale_);

    canvas.SetBrushClear();
    const QString ng = QStringLiteral("НГ"), vg = QStringLiteral("ВГ");
    canvas.TextOut(g + m, upperTop, ng);
    // b + g equals x0, so this text ends one margin before the value field's line.
    canvas.TextOut(b + g - m - canvas.TextWidth(vg), upperTop, vg);
    const ScaleTexts &ends = scaleTexts();
    const QString &lo = ends.bottomText, &hi = ends.topText;
    canvas.TextOut(g + m, lowerTop, lo);
    canvas.TextOut(b + g - m - canvas.TextWidth(hi), lowerTop, hi);

    const size_t n = sets_.size();
    for (size_t i = 0; i < n; ++i) {
        TBWSPassp &e = *sets_[i];
        e.TextRect = QRect(QPoint(0, 0), QPoint(0, 0));
        // A set-point without a usable value still gets its mark, at the even spacing
        // MakeDemoValues uses, so its number and error text have a place.
        const double v = (!noData_ && e.Good()) ? double(e.Value)
                                                : bottom + (top - bottom) * double(i + 1) / double(n + 1);
        // Written as a negation so that NaN is skipped too. A skipped set-point keeps the cleared
        // rectangle and gives no hint.
        if (!(v >= bottom && v <= top))
            continue;
        // Value 25 on 0 to 100 with b 311 gives 77, so with g 1 the line covers 78 to 79 and its
        // texts start at 82.
        const int o = truncToInt((v - bottom) * b / (top - bottom));
        canvas.SetBrushColor(PGridColor);
        canvas.FillRect(g + o, 0, 2 * g + o, H);
        canvas.SetFont(gridFont);
        canvas.SetBrushClear();
        canvas.TextOut(o + 2 * g + m, upperTop, QString::number(i + 1));
        if (!noData_)
            drawEntryText(canvas, e, o + 2 * g + m, lowerTop, entryText(e, format));
    }
}

void TBarWithSets::paintSteppedColumns(gdi::Canvas &canvas, const emo::ValueFormatter &format, int b, int upperTop,
                                       int lowerTop) {
    const int H = height();
    const int g = truncToInt(gridWidth_ * scale_);
    const int n = int(sets_.size());
    if (n == 0)
        return; // no set-points: no columns
    const gdi::Font gridFont = emo::GdiFont(PGridFont, scale_);
    // Column width after taking out the n - 1 dividing lines. For b 311, g 1 and five set-points
    // it is 61, and the division's remainder goes to the last column.
    const int c = (b - (n - 1) * g) / n;
    const bool currentGood = !current_->Head->GetUndefined() && current_->Good();
    int previousRight = 0;
    for (int i = 0; i < n; ++i) {
        TBWSPassp &e = *sets_[size_t(i)];
        e.TextRect = QRect(QPoint(0, 0), QPoint(0, 0));
        const int left = previousRight + g;
        int right = (g + c) * (i + 1);
        if (i < n - 1) {
            canvas.SetBrushColor(PGridColor);
            canvas.FillRect(right, 0, right + g, H);
        } else {
            // The last column runs up to x0 instead of a computed edge: with those numbers it
            // spans 249 to 312, 63 pixels instead of 61.
            right = g + b;
        }
        canvas.SetFont(gridFont);
        // A set-point equal to the current value counts as reached. The fill comes before the
        // texts so that they stay on top of it.
        if (!noData_ && e.Good() && currentGood && !(e.Value > current_->Value)) {
            canvas.SetBrushColor(PBarColor);
            canvas.FillRect(left, g, right, H - g);
        }
        canvas.SetBrushClear();
        const QString number = QString::number(i + 1);
        canvas.TextOut(left + (right - left - canvas.TextWidth(number)) / 2, upperTop, number);
        if (!noData_) {
            const QString text = entryText(e, format);
            drawEntryText(canvas, e, left + (right - left - canvas.TextWidth(text)) / 2, lowerTop, text);
        }
        previousRight = right;
    }
}

// Where texts overlap, the current value wins, then the set-point with the lowest number. The bar
// keeps ownership of the entry returned.
TBWSPassp *TBarWithSets::FindEntryAt(QPoint at) {
    if (holds(current_->TextRect, at))
        return current_.get();
    for (auto &e : sets_)
        if (holds(e->TextRect, at))
            return e.get();
    return nullptr;
}

void TBarWithSets::PointerAt(QPoint at) {
    if (noData_)
        return;
    if (TBWSPassp *e = FindEntryAt(at)) {
        hint_ = e->Hint();
        hintShown_ = !e->Good();
        // Only a bad entry shows its hint as a tool tip. For a good one the text is kept in hint_
        // alone, and the tool tip is emptied to remove an earlier one.
        setToolTip(hintShown_ ? hint_ : QString());
        const uint8_t kind = emo::HostPicker ? emo::HostPicker->GetPasspValueType(&e->Head->PasspHead) : 0;
        JVMOI::SetControlCursor(this, kind == 1 ? JVMOI::crAn : JVMOI::crDis);
    } else {
        hint_.clear();
        hintShown_ = false;
        setToolTip(QString());
        unsetCursor();
    }
}

void TBarWithSets::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    gdi::PainterCanvas canvas(painter);
    PaintBar(canvas);
}

void TBarWithSets::mouseMoveEvent(QMouseEvent *event) {
    PointerAt(event->position().toPoint());
    TControl::mouseMoveEvent(event);
}

void TBarWithSets::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::RightButton && !noData_) {
        const QPoint at = event->position().toPoint();
        if (TBWSPassp *e = FindEntryAt(at)) {
            // The information window is placed in screen coordinates, while the lookup above needs
            // the widget's own.
            const QPoint screen = mapToGlobal(at);
            if (emo::HostPicker)
                emo::HostPicker->ShowPasspInfo(&e->Head->PasspHead, screen.x(), screen.y());
        }
    }
    TControl::mousePressEvent(event);
}

