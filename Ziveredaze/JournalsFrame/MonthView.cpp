/*
 * Draws a six-week month grid with items as bars over their days, and turns mouse and keyboard
 * input into date changes and signals. date_ decides which month is shown: FirstShownDay derives
 * the first cell from it, DayRect and DayAt convert between days and pixels, and layoutItems packs
 * the items into lanes. The layout is not cached, so painting, hit tests and tool tips each work
 * it out again from date_, items_, the widget's size and its font. Handlers that move the date or
 * the selection store the new state before they emit, so a slot reads the new values.
 */
#include "MonthView.h"

#include "Platform/Format/Format.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <map>

namespace {

// Heights in pixels of the two fixed strips at the top; gridRect gives the six weeks whatever
// remains.
constexpr int kTitleHeight = 28;
constexpr int kDayNamesHeight = 18;
// The strip at the top of a cell that bars must leave free: it holds the day number on the left
// and the "+N" count on the right.
constexpr int kDayNumberHeight = 16;
} // namespace

TMonthView::TMonthView(QWidget *parent) : QWidget(parent), date_(QDate::currentDate()) {
    setObjectName(QStringLiteral("PlannerMonthView"));
    // Strong focus accepts both Tab and a click; without it the keys handled in keyPressEvent
    // would not reach the view.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(280, 220);
    setAutoFillBackground(true);
    // Both buttons are children of the view, so Qt deletes them with it; resizeEvent gives them
    // their places.
    prev_ = new QToolButton(this);
    prev_->setObjectName(QStringLiteral("BtnPrevMonth"));
    prev_->setArrowType(Qt::LeftArrow);
    prev_->setAutoRaise(true);
    prev_->setToolTip(QStringLiteral("Предыдущий месяц"));
    next_ = new QToolButton(this);
    next_->setObjectName(QStringLiteral("BtnNextMonth"));
    next_->setArrowType(Qt::RightArrow);
    next_->setAutoRaise(true);
    next_->setToolTip(QStringLiteral("Следующий месяц"));
    connect(prev_, &QToolButton::clicked, this, [this] { moveMonth(-1); });
    connect(next_, &QToolButton::clicked, this, [this] { moveMonth(1); });
}

// An invalid date is ignored and the old one stays. Between BeginUpdate and EndUpdate the repaint
// is left to EndUpdate.
void TMonthView::SetDate(const QDate &date) {
    if (!date.isValid())
        return;
    date_ = date;
    if (!updating_)
        update();
}

// Blocks may nest: after two BeginUpdate calls the first EndUpdate only lowers the count to 1, and
// the second repaints. A call without a matching BeginUpdate does nothing, so the count never
// falls below zero.
void TMonthView::EndUpdate() {
    if (updating_ > 0 && --updating_ == 0)
        update();
}

QString TMonthView::Title() const {
    const auto fs = platform::format::formatSettings();
    return QString::fromStdString(fs.nominativeMonthNames[static_cast<size_t>(date_.month() - 1)]) + QLatin1Char(' ') +
           QString::number(date_.year());
}

// dayOfWeek is 1 for Monday, so a month starting on a Wednesday (3) goes back two days and one
// starting on a Monday goes back none. At most 6 leading days and 31 days of the month make 37, so
// 42 cells hold any month.
QDate TMonthView::FirstShownDay() const {
    const QDate first(date_.year(), date_.month(), 1);
    return first.addDays(-(first.dayOfWeek() - 1));
}

QRect TMonthView::gridRect() const {
    return QRect(0, kTitleHeight + kDayNamesHeight, width(), height() - kTitleHeight - kDayNamesHeight);
}

QRect TMonthView::DayRect(const QDate &day) const {
    const int n = static_cast<int>(FirstShownDay().daysTo(day));
    if (n < 0 || n > 41)
        return {};
    const QRect g = gridRect();
    const int col = n % 7, row = n / 7;
    // Both edges come from the same formula, so neighbouring cells meet without gaps and the
    // division's remainder is spread over the grid. With a width of 300, column 0 covers 0 to 41,
    // column 1 starts at 42 and column 6 ends at 299.
    const int x0 = g.left() + g.width() * col / 7, x1 = g.left() + g.width() * (col + 1) / 7;
    const int y0 = g.top() + g.height() * row / 6, y1 = g.top() + g.height() * (row + 1) / 6;
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

// Gives a null date over the title and the day names, which mousePressEvent relies on to ignore
// clicks there. With a width of 300, x = 150 gives 1050 / 300 = 3, the Thursday column.
QDate TMonthView::DayAt(const QPoint &pos) const {
    const QRect g = gridRect();
    if (!g.contains(pos) || g.width() <= 0 || g.height() <= 0)
        return {};
    const int col = std::clamp((pos.x() - g.left()) * 7 / g.width(), 0, 6);
    const int row = std::clamp((pos.y() - g.top()) * 6 / g.height(), 0, 5);
    return FirstShownDay().addDays(row * 7 + col);
}

// Items in lanes per week: each takes the first lane free over the days it spans in that week.
std::vector<TMonthView::Placed> TMonthView::layoutItems(std::vector<int> *hidden) const {
    std::vector<Placed> out;
    // One counter per grid cell; whatever the caller's vector held before is replaced.
    if (hidden)
        hidden->assign(42, 0);
    const QDate first = FirstShownDay();
    const int32_t firstDay = calendar::DayOfDate(first);
    std::vector<CalendarItem *> order;
    for (const auto &p : items_.All())
        order.push_back(p.get());
    // Earlier items go first and, on the same start day, longer ones, so long bars get the upper
    // lanes. The stable sort keeps equal items in their order in items_, so bars do not swap
    // places between repaints.
    std::stable_sort(order.begin(), order.end(), [](const CalendarItem *a, const CalendarItem *b) {
        if (a->startDay() != b->startDay())
            return a->startDay() < b->startDay();
        return a->endDay() - a->startDay() > b->endDay() - b->startDay();
    });
    const int laneHeight = fontMetrics().height() + 4;
    for (int week = 0; week < 6; ++week) {
        const int32_t w0 = firstDay + week * 7, w1 = w0 + 6;
        const QRect rowRect = DayRect(first.addDays(week * 7)).united(DayRect(first.addDays(week * 7 + 6)));
        // A row 80 high with a font height of 14 has lanes of 18 and room for (80 - 16 - 2) / 18 =
        // 3 of them. A row that is too low gets no lanes, and all its items are counted as hidden.
        const int lanes = std::max(0, (rowRect.height() - kDayNumberHeight - 2) / laneHeight);
        std::vector<std::vector<bool>> used(static_cast<size_t>(lanes), std::vector<bool>(7, false));
        for (CalendarItem *it : order) {
            // The item is cut to this week, and an end before the start counts as a one-day item.
            // One running from Friday to Tuesday gives columns 4 to 6 in its first week and 0 to 1
            // in the next, hence two boxes.
            const int32_t s = std::max(it->startDay(), w0), e = std::min(std::max(it->endDay(), it->startDay()), w1);
            if (s > e)
                continue;
            const int c0 = s - w0, c1 = e - w0;
            int lane = -1;
            // The lane has to be free on every day the item spans this week. Lanes are chosen anew
            // for each week, so a long item may change lane from one row to the next.
            for (int l = 0; l < lanes && lane < 0; ++l) {
                bool free = true;
                for (int c = c0; c <= c1; ++c)
                    free = free && !used[size_t(l)][size_t(c)];
                if (free)
                    lane = l;
            }
            // An item without a lane is counted on each of its days in this week; it may still
            // have a box in another week.
            if (lane < 0) {
                if (hidden)
                    for (int c = c0; c <= c1; ++c)
                        ++(*hidden)[size_t(week * 7 + c)];
                continue;
            }
            for (int c = c0; c <= c1; ++c)
                used[size_t(lane)][size_t(c)] = true;
            const QRect a = DayRect(first.addDays(week * 7 + c0)), b = DayRect(first.addDays(week * 7 + c1));
            const int top = a.top() + kDayNumberHeight + lane * laneHeight;
            out.push_back({it, QRect(QPoint(a.left() + 2, top), QPoint(b.right() - 2, top + laneHeight - 2))});
        }
    }
    return out;
}

// Boxes are produced week by week, so the first match is the earliest one. The result is also null
// for an item within the grid that found no lane in any week.
QRect TMonthView::ItemRect(const CalendarItem *item) const {
    for (const Placed &p : layoutItems())
        if (p.item == item)
            return p.box;
    return {};
}

int TMonthView::HiddenOn(const QDate &day) const {
    const qint64 n = FirstShownDay().daysTo(day);
    if (n < 0 || n > 41)
        return 0;
    std::vector<int> hidden;
    layoutItems(&hidden);
    return hidden[size_t(n)];
}

// Boxes in a week never share a lane on the same day, so the first hit is the only one. Items
// counted as hidden cannot be hit.
CalendarItem *TMonthView::ItemAt(const QPoint &pos) const {
    for (const Placed &p : layoutItems())
        if (p.box.contains(pos))
            return p.item;
    return nullptr;
}

void TMonthView::resizeEvent(QResizeEvent *) {
    const int s = kTitleHeight - 4;
    prev_->setGeometry(4, 2, s, s);
    next_->setGeometry(width() - 4 - s, 2, s, s);
}

void TMonthView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QPalette pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Base));
    // Title.
    QRect title(0, 0, width(), kTitleHeight);
    p.fillRect(title, pal.color(QPalette::Button));
    QFont tf = font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.2);
    p.setFont(tf);
    p.setPen(pal.color(QPalette::ButtonText));
    p.drawText(title, Qt::AlignCenter, Title());
    p.setFont(font());
    // Day names.
    const auto fs = platform::format::formatSettings();
    const QRect g = gridRect();
    for (int c = 0; c < 7; ++c) {
        const int x0 = g.width() * c / 7, x1 = g.width() * (c + 1) / 7;
        const QRect r(x0, kTitleHeight, x1 - x0, kDayNamesHeight);
        // Columns start at Monday, so 5 and 6 are the weekend.
        p.setPen(c >= 5 ? QColor(0xC0, 0x20, 0x20) : pal.color(QPalette::WindowText));
        p.drawText(r, Qt::AlignCenter, QString::fromStdString(fs.shortDayNames[size_t(c)]));
    }
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(0, g.top() - 1, width(), g.top() - 1);
    // Days.
    const QDate first = FirstShownDay();
    const QDate today = QDate::currentDate();
    for (int n = 0; n < 42; ++n) {
        const QDate d = first.addDays(n);
        const QRect r = DayRect(d);
        const bool inMonth = d.month() == date_.month();
        if (!inMonth)
            p.fillRect(r, pal.color(QPalette::AlternateBase).darker(103));
        if (d == date_)
            p.fillRect(r, QColor(0xDD, 0xEB, 0xFF));
        p.setPen(pal.color(QPalette::Midlight).darker(120));
        // A one-pixel outline reaches one pixel past the rectangle on the right and below, so
        // neighbouring cells share their border lines.
        p.drawRect(r);
        QFont df = font();
        df.setBold(d == today);
        p.setFont(df);
        p.setPen(inMonth ? (d.dayOfWeek() >= 6 ? QColor(0xC0, 0x20, 0x20) : pal.color(QPalette::WindowText))
                         : pal.color(QPalette::Disabled, QPalette::WindowText));
        // drawText at a point takes the baseline, so the ascent is added to bring the digits below
        // the cell's top edge.
        p.drawText(r.adjusted(3, 1, -3, 0).topLeft() + QPoint(0, p.fontMetrics().ascent()), QString::number(d.day()));
        if (d == today) {
            p.setPen(QPen(QColor(0xD0, 0x40, 0x00), 2));
            p.drawRect(r.adjusted(1, 1, -1, -1));
        }
    }
    p.setFont(font());
    std::vector<int> hidden;
    // The same pass yields the boxes and the hidden counts, so the "+N" marks match the bars just
    // painted.
    for (const Placed &pl : layoutItems(&hidden))
        calendar::PaintItem(p, *pl.item, pl.box, pal, true);
    // Days with more items than lanes say how many are not shown.
    p.setPen(pal.color(QPalette::WindowText));
    for (int n = 0; n < 42; ++n)
        if (hidden[size_t(n)] > 0) {
            const QRect r = DayRect(first.addDays(n)).adjusted(2, 1, -3, 0);
            p.drawText(QRect(r.left(), r.top(), r.width(), kDayNumberHeight), Qt::AlignRight | Qt::AlignVCenter,
                       QStringLiteral("+") + QString::number(hidden[size_t(n)]));
        }
}

void TMonthView::mousePressEvent(QMouseEvent *e) {
    setFocus(Qt::MouseFocusReason);
    // The right button only reports the position; the date and the selection stay as they are.
    if (e->button() == Qt::RightButton) {
        emit ContextMenuAt(e->globalPosition().toPoint());
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    // Items are tested before days because bars lie over the cells. Selecting an item leaves date_
    // alone, even when the bar is on another day.
    if (CalendarItem *it = ItemAt(e->position().toPoint())) {
        items_.UnselectAll();
        it->selected = true;
        update();
        emit ItemSelected(it);
        return;
    }
    const QDate d = DayAt(e->position().toPoint());
    if (!d.isValid())
        return;
    items_.UnselectAll();
    // A click on a leading or trailing day of another month switches the view to that month and
    // emits MonthChanged only, without DaySelected.
    if (d.month() != date_.month() || d.year() != date_.year()) {
        date_ = d;
        update();
        emit MonthChanged();
        return;
    }
    date_ = d;
    update();
    emit DaySelected(d);
}

// Qt delivers the first press to mousePressEvent, so the selection or date has already changed
// here, and the grid too if that press switched the month. DoubleClicked is sent for any place
// without an item, the title included.
void TMonthView::mouseDoubleClickEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    if (CalendarItem *it = ItemAt(e->position().toPoint()))
        emit ItemDoubleClicked(it);
    else
        emit DoubleClicked();
}

// Used for the arrow keys. Stepping right from 31 January emits MonthChanged and then DayChanged;
// a step within the month emits DayChanged alone.
void TMonthView::changeDay(const QDate &day) {
    const bool monthMoved = day.month() != date_.month() || day.year() != date_.year();
    items_.UnselectAll();
    date_ = day;
    update();
    if (monthMoved)
        emit MonthChanged();
    emit DayChanged(day);
}

void TMonthView::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Left: changeDay(date_.addDays(-1)); break;
    case Qt::Key_Right: changeDay(date_.addDays(1)); break;
    case Qt::Key_Up: changeDay(date_.addDays(-7)); break;
    case Qt::Key_Down: changeDay(date_.addDays(7)); break;
    case Qt::Key_PageUp: moveMonth(-1); break;
    case Qt::Key_PageDown: moveMonth(1); break;
    default: QWidget::keyPressEvent(e);
    }
}

// addMonths shortens the day to fit the month: 31 January plus one month is the last day of
// February, and going back then does not return to the 31st. Only MonthChanged is sent, although
// the day may differ.
void TMonthView::moveMonth(int delta) {
    items_.UnselectAll();
    date_ = date_.addMonths(delta);
    update();
    emit MonthChanged();
}

bool TMonthView::event(QEvent *e) {
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        if (const CalendarItem *it = ItemAt(he->pos())) {
            // A BalloonText that is set replaces the default text entirely; when it returns an
            // empty string, no tip is shown for the item.
            const QString text = BalloonText ? BalloonText(*it) : calendar::ItemBalloon(*it);
            if (!text.isEmpty()) {
                QToolTip::showText(he->globalPos(), text, this, ItemRect(it));
                return true;
            }
        }
        // Nothing to tell at this place, so a tip left from another item is taken down.
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    return QWidget::event(e);
}
