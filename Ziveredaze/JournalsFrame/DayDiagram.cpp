/*
 * Lays out, draws and hit-tests the diagram. The geometry comes from lines(), which is worked out
 * anew from items_ at each paint, mouse hit and scroll bar update, so no cached layout can go
 * stale. It yields content coordinates, which the scroll bar values shift into the viewport; the
 * date bar scrolls only sideways and the caption column only up and down. Setters end in
 * changed(), which holds back while an update is open. Items() hands out the list without any
 * notice of edits, so callers should change items between BeginUpdate and EndUpdate to get the
 * redraw.
 */
#include "DayDiagram.h"

#include "Platform/Format/Format.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace {
// Lower limits in pixels: a long period makes the content wider than the viewport and scrollable
// instead of squeezing the columns.
constexpr int kMinDayWidth = 56;
constexpr int kMinLineHeight = 40;
} // namespace

TDayDiagram::TDayDiagram(QWidget *parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("PlannerDiagram"));
    captions_ << QStringLiteral("Проекты");
    viewport()->setMouseTracking(true);
    // paintEvent fills the whole viewport itself, so Qt need not clear it first.
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMinimumSize(300, 150);
}

// Ranges are renewed before the repaint, as a shorter content can pull the scroll position back.
void TDayDiagram::changed() {
    if (updating_)
        return;
    updateScrollBars();
    viewport()->update();
}

// Updates nest: after two BeginUpdate calls the first EndUpdate only lowers the count and the
// second redraws. A surplus call does nothing, since the count never drops below zero here.
void TDayDiagram::EndUpdate() {
    if (updating_ > 0 && --updating_ == 0)
        changed();
}

void TDayDiagram::SetPeriod(int32_t first, int32_t last) {
    first_ = first;
    // A last day before the first becomes a period of one day, which keeps PeriodDays at 1 or
    // more.
    last_ = std::max(first, last);
    // The selected day is an offset from first_, so it would point at another date in the new
    // period. The selected position stays valid and is kept.
    selDay_ = -1;
    changed();
}

void TDayDiagram::SetPositions(int count) {
    positions_ = std::max(0, count);
    if (selPosition_ >= positions_)
        selPosition_ = -1;
    changed();
}

void TDayDiagram::SetRotatedDates(bool rotated) {
    rotated_ = rotated;
    changed();
}

void TDayDiagram::SetHeaderTextHeight(int h) {
    headerTextHeight_ = h;
    changed();
}

// The value serves as the width in pixels of the caption column on the left. An unchanged value
// returns early, so a slot that sets the height again from HeaderHeightChanged ends the chain once
// the value settles.
void TDayDiagram::SetHeaderHeight(int h) {
    if (h == headerHeight_)
        return;
    headerHeight_ = h;
    changed();
    emit HeaderHeightChanged();
}

// Only the highlight changes, not the layout, so this repaints directly and skips changed().
void TDayDiagram::ClearSelectedCell() {
    selPosition_ = selDay_ = -1;
    viewport()->update();
}

void TDayDiagram::EnsureDayVisible(int dayOffset) {
    // The ranges may be out of date while an update is open, and the scroll bar would clamp the
    // new value to the old range.
    updateScrollBars();
    const int dw = dayWidth();
    const int x0 = dayOffset * dw, visible = viewport()->width() - headerHeight_;
    QScrollBar *h = horizontalScrollBar();
    // With days 100 wide and 700 visible at scroll 0, day 6 ends at 700 and nothing moves; day 7
    // would end at 800, so it is centred.
    if (x0 < h->value() || x0 + dw > h->value() + visible)
        CentreDay(dayOffset);
}

void TDayDiagram::CentreDay(int dayOffset) {
    updateScrollBars();
    const int dw = dayWidth(), visible = viewport()->width() - headerHeight_;
    // Puts half of the remaining width on each side: day 7 of width 100 in 700 visible pixels
    // gives 700 - 300 = 400. Near the ends of the period the scroll bar clamps the value, and the
    // day is then off centre.
    horizontalScrollBar()->setValue(dayOffset * dw - (visible - dw) / 2);
}

int TDayDiagram::dayWidth() const {
    const int avail = viewport()->width() - headerHeight_;
    // Horizontal dates need room for "31.12 Пн".
    const int least = rotated_ ? kMinDayWidth
                               : std::max(kMinDayWidth, fontMetrics().horizontalAdvance(QStringLiteral("00.00 Пн")) + 8);
    // The days share the free width, but never go below the minimum: 700 pixels give 100 each for
    // 7 days, while 30 days would get 23 and take the minimum instead.
    return std::max(least, avail / std::max(1, PeriodDays()));
}

// Room for two lines of text and 10 pixels around them, as items are painted here with oneLine
// false.
int TDayDiagram::laneHeight() const { return fontMetrics().height() * 2 + 10; }

// Lines of the positions, each as high as its items need lanes; the items placed in them.
std::vector<TDayDiagram::Line> TDayDiagram::lines(std::vector<Placed> *placed) const {
    const int dw = dayWidth(), lh = laneHeight();
    std::vector<std::vector<CalendarItem *>> byLine(static_cast<size_t>(positions_));
    // Items on a line that does not exist or wholly outside the period are left out, so they are
    // neither drawn nor found by the mouse.
    for (const auto &p : items_.All())
        if (p->position >= 0 && p->position < positions_ && p->endDay() >= first_ && p->startDay() <= last_)
            byLine[size_t(p->position)].push_back(p.get());
    std::vector<Line> out(static_cast<size_t>(positions_));
    int top = SideBarWidth();
    for (int l = 0; l < positions_; ++l) {
        auto &its = byLine[size_t(l)];
        // The lane search below relies on the order by start. The stable sort keeps items with
        // equal starts in list order, so they do not swap lanes between repaints.
        std::stable_sort(its.begin(), its.end(),
                         [](const CalendarItem *a, const CalendarItem *b) { return a->start < b->start; });
        std::vector<int32_t> laneEnd; // last day taken in each lane
        struct Slot {
            CalendarItem *item;
            int lane, x0, x1;
        };
        std::vector<Slot> placedSlots;
        for (CalendarItem *it : its) {
            // Bars are cut to the period, and an end before the start is taken as the start day,
            // so each bar covers at least one column.
            const int32_t s = std::max(it->startDay(), first_), e = std::min(std::max(it->endDay(), it->startDay()), last_);
            size_t lane = 0;
            // Takes the first lane free on day s. Items over days 1-3, 2-4 and 4-5 get lanes 0, 1
            // and 0. The end day counts as taken, so an item starting on the day another ends goes
            // to a different lane, whatever the times.
            while (lane < laneEnd.size() && laneEnd[lane] >= s)
                ++lane;
            if (lane == laneEnd.size())
                laneEnd.push_back(e);
            else
                laneEnd[lane] = e;
            // x1 is the left edge of the day after the last. With a header of 130, days 100 wide
            // and first_ = 10, days 11 to 12 give 230 to 430.
            placedSlots.push_back({it, int(lane), headerHeight_ + (s - first_) * dw, headerHeight_ + (e - first_ + 1) * dw});
        }
        // A line without items still gets the height of one lane.
        const int h = std::max(kMinLineHeight, int(std::max<size_t>(1, laneEnd.size())) * lh + 4);
        out[size_t(l)] = {top, h};
        if (placed)
            for (const Slot &sl : placedSlots) {
                const int y = top + 2 + sl.lane * lh;
                // A QRect made from two points includes both, so -3 leaves two free pixels at the
                // right and bottom, matching the +2 at the left: 230 to 430 becomes 232 to 427.
                placed->push_back({sl.item, QRect(QPoint(sl.x0 + 2, y), QPoint(sl.x1 - 3, y + lh - 3))});
            }
        top += h;
    }
    return out;
}

int TDayDiagram::contentWidth() const { return headerHeight_ + PeriodDays() * dayWidth(); }

int TDayDiagram::contentHeight() const {
    const auto ls = lines(nullptr);
    return ls.empty() ? SideBarWidth() : ls.back().top + ls.back().height;
}

void TDayDiagram::updateScrollBars() {
    const QSize vp = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth() - vp.width()));
    horizontalScrollBar()->setPageStep(vp.width());
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - vp.height()));
    verticalScrollBar()->setPageStep(vp.height());
}

// The day width depends on the viewport width, so the ranges must follow each resize, including
// one caused by a scroll bar appearing.
void TDayDiagram::resizeEvent(QResizeEvent *e) {
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

QPoint TDayDiagram::contentOf(const QPoint &v) const {
    return v + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPoint TDayDiagram::viewportOf(const QPoint &c) const {
    return c - QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Returns an empty rectangle for an item that is not placed. The box may lie partly or wholly
// outside the viewport when scrolled away.
QRect TDayDiagram::ItemRect(const CalendarItem *item) const {
    std::vector<Placed> placed;
    lines(&placed);
    for (const Placed &p : placed)
        if (p.item == item)
            return p.box.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    return {};
}

QRect TDayDiagram::CellRect(int position, int dayOffset) const {
    const auto ls = lines(nullptr);
    if (position < 0 || position >= int(ls.size()) || dayOffset < 0 || dayOffset >= PeriodDays())
        return {};
    const int dw = dayWidth();
    return QRect(headerHeight_ + dayOffset * dw, ls[size_t(position)].top, dw, ls[size_t(position)].height)
        .translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

CalendarItem *TDayDiagram::ItemAt(const QPoint &pos) const {
    const QPoint c = contentOf(pos);
    // Tested on the unscrolled point, as the header and date bar stay in place; otherwise a click
    // on them would hit an item scrolled beneath them.
    if (pos.x() < headerHeight_ || pos.y() < SideBarWidth())
        return nullptr;
    std::vector<Placed> placed;
    lines(&placed);
    for (const Placed &p : placed)
        if (p.box.contains(c))
            return p.item;
    return nullptr;
}

bool TDayDiagram::CellAt(const QPoint &pos, int &position, int &dayOffset) const {
    if (pos.x() < headerHeight_ || pos.y() < SideBarWidth())
        return false;
    const QPoint c = contentOf(pos);
    const auto ls = lines(nullptr);
    // With a header of 130, days 100 wide and scroll 50, viewport x 300 is content x 350, and 220
    // / 100 gives day 2. The outputs are written only when the function returns true.
    const int day = (c.x() - headerHeight_) / dayWidth();
    if (day < 0 || day >= PeriodDays())
        return false;
    for (size_t l = 0; l < ls.size(); ++l)
        if (c.y() >= ls[l].top && c.y() < ls[l].top + ls[l].height) {
            position = int(l);
            dayOffset = day;
            return true;
        }
    return false;
}

void TDayDiagram::paintEvent(QPaintEvent *) {
    QPainter p(viewport());
    const QPalette pal = palette();
    const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    const int dw = dayWidth(), side = SideBarWidth(), hh = headerHeight_;
    const QRect vr = viewport()->rect();
    p.fillRect(vr, pal.color(QPalette::Base));
    std::vector<Placed> placed;
    const auto ls = lines(&placed);
    const QDate today = QDate::currentDate();
    const auto fs = platform::format::formatSettings();

    // The grid: day columns and position lines.
    p.save();
    // Keeps scrolled columns and bars out of the header and the date bar, which are painted
    // separately below.
    p.setClipRect(QRect(hh, side, vr.width() - hh, vr.height() - side));
    for (int d = 0; d < PeriodDays(); ++d) {
        const QDate day = calendar::DateOfDay(first_ + d);
        const QRect col(hh + d * dw - sx, side, dw, vr.height() - side);
        // Qt counts Monday as 1, so 6 and 7 are the weekend. Today is filled afterwards and covers
        // the weekend tint.
        if (day.dayOfWeek() >= 6)
            p.fillRect(col, QColor(0xF6, 0xF0, 0xF0));
        if (day == today)
            p.fillRect(col, QColor(0xFF, 0xF6, 0xD8));
    }
    if (selPosition_ >= 0 && selDay_ >= 0)
        p.fillRect(CellRect(selPosition_, selDay_), QColor(0xDD, 0xEB, 0xFF));
    p.setPen(pal.color(QPalette::Midlight).darker(125));
    for (int d = 0; d <= PeriodDays(); ++d)
        p.drawLine(hh + d * dw - sx, side, hh + d * dw - sx, vr.height());
    for (const Line &l : ls)
        p.drawLine(hh, l.top + l.height - 1 - sy, vr.width(), l.top + l.height - 1 - sy);
    for (const Placed &pl : placed)
        calendar::PaintItem(p, *pl.item, pl.box.translated(-sx, -sy), pal, false);
    p.restore();

    // The side bar of dates on top.
    p.save();
    p.setClipRect(QRect(hh, 0, vr.width() - hh, side));
    p.fillRect(QRect(hh, 0, vr.width() - hh, side), pal.color(QPalette::Button));
    for (int d = 0; d < PeriodDays(); ++d) {
        const QDate day = calendar::DateOfDay(first_ + d);
        const QRect cell(hh + d * dw - sx, 0, dw, side);
        const QString text = QString::asprintf("%02d.%02d", day.day(), day.month()) + QLatin1Char(' ') +
                             QString::fromStdString(fs.shortDayNames[size_t(day.dayOfWeek() - 1)]);
        QFont f = font();
        f.setBold(day == today);
        p.setFont(f);
        p.setPen(day.dayOfWeek() >= 6 ? QColor(0xC0, 0x20, 0x20) : pal.color(QPalette::ButtonText));
        if (rotated_) {
            p.save();
            // The origin moves to the middle of the cell before the turn, and the text rectangle
            // swaps the cell's sides: the bar height becomes its width. The inner save and restore
            // undo the turn for the next cell.
            p.translate(cell.center());
            p.rotate(-90);
            p.drawText(QRect(-side / 2, -dw / 2, side, dw), Qt::AlignCenter, text);
            p.restore();
        } else {
            p.drawText(cell, Qt::AlignCenter, text);
        }
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(cell.right(), 0, cell.right(), side);
    }
    p.drawLine(hh, side - 1, vr.width(), side - 1);
    p.restore();

    // The header of position captions on the left.
    p.save();
    p.setClipRect(QRect(0, side, hh, vr.height() - side));
    p.fillRect(QRect(0, side, hh, vr.height() - side), pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::ButtonText));
    for (int l = 0; l < int(ls.size()); ++l) {
        const QRect r(0, ls[size_t(l)].top - sy, hh, ls[size_t(l)].height);
        // Tests the position alone, so the caption stays highlighted after SetPeriod has cleared
        // the selected day.
        if (l == selPosition_)
            p.fillRect(r, pal.color(QPalette::Button).darker(112));
        // A position without a caption in the list is drawn with an empty one.
        const QString cap = l + 1 < captions_.size() ? captions_[l + 1] : QString();
        p.setPen(pal.color(QPalette::ButtonText));
        p.drawText(r.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, cap);
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(0, r.bottom(), hh, r.bottom());
    }
    p.restore();
    // The corner: caption 0.
    const QRect corner(0, 0, hh, side);
    p.fillRect(corner, pal.color(QPalette::Button).darker(105));
    QFont bf = font();
    bf.setBold(true);
    p.setFont(bf);
    p.setPen(pal.color(QPalette::ButtonText));
    p.drawText(corner.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(captions_.value(0), Qt::ElideRight, hh - 8));
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(hh - 1, 0, hh - 1, vr.height());
    p.drawLine(0, side - 1, hh, side - 1);
}

void TDayDiagram::mousePressEvent(QMouseEvent *e) {
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = e->position().toPoint();
    // A right click reports the global point and leaves the selection as it was.
    if (e->button() == Qt::RightButton) {
        emit ContextMenuAt(e->globalPosition().toPoint());
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    // Items take precedence over the cell beneath them. The selected day is the one under the
    // pointer, not the item's start: clicking on day 4 of an item over days 2 to 5 selects day 4.
    // The state is set before the signal, so slots see the new selection, and CellSelected is not
    // sent as well.
    if (CalendarItem *it = ItemAt(pos)) {
        items_.UnselectAll();
        it->selected = true;
        int l = -1, d = -1;
        if (CellAt(pos, l, d)) {
            selPosition_ = l;
            selDay_ = d;
        }
        viewport()->update();
        emit ItemSelected(it);
        return;
    }
    int l = -1, d = -1;
    // A click on the header, the date bar or the space below the lines keeps the current
    // selection.
    if (!CellAt(pos, l, d))
        return;
    items_.UnselectAll();
    selPosition_ = l;
    selDay_ = d;
    viewport()->update();
    emit CellSelected(l, d);
}

// Qt sends an ordinary press before the double click, so ItemSelected has normally gone out for
// the item already.
void TDayDiagram::mouseDoubleClickEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    if (CalendarItem *it = ItemAt(e->position().toPoint()))
        emit ItemDoubleClicked(it);
}

bool TDayDiagram::viewportEvent(QEvent *e) {
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        if (const CalendarItem *it = ItemAt(he->pos())) {
            const QString text = calendar::ItemBalloon(*it);
            if (!text.isEmpty()) {
                // The item's rectangle is passed so that Qt hides the tip once the pointer leaves
                // the bar.
                QToolTip::showText(he->globalPos(), text, viewport(), ItemRect(it));
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}
