/*
 * Stores calendar items, paints one item into a box, and converts between dates and day numbers.
 * CalendarItems owns its items and hands out plain pointers, which stay valid until the item is
 * removed or the list is cleared. PaintItem and ItemBalloon only read an item, so colours, texts
 * and flags must be set beforehand.
 */
#include "CalendarItem.h"
#include "CalendarSettings.h"

#include "Platform/Color.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>

CalendarItem::CalendarItem() : colourValue(platform::color::clWindow) {}

int32_t CalendarItem::startDay() const { return calendar::DayOf(start); }
int32_t CalendarItem::endDay() const { return calendar::DayOf(end); }

// Each item is allocated separately, so the returned reference stays valid when the vector grows.
CalendarItem &CalendarItems::Add() {
    items_.push_back(std::make_unique<CalendarItem>());
    return *items_.back();
}

// Compares addresses only and destroys the match; a pointer that is not in the list changes
// nothing.
void CalendarItems::Remove(const CalendarItem *item) {
    items_.erase(std::remove_if(items_.begin(), items_.end(), [&](const auto &p) { return p.get() == item; }),
                 items_.end());
}

void CalendarItems::Clear() { items_.clear(); }

CalendarItem *CalendarItems::ItemOf(const RecordRow *row) const {
    for (const auto &p : items_)
        if (p->row == row)
            return p.get();
    return nullptr;
}

std::vector<CalendarItem *> CalendarItems::Selected() const {
    std::vector<CalendarItem *> out;
    for (const auto &p : items_)
        if (p->selected)
            out.push_back(p.get());
    return out;
}

void CalendarItems::UnselectAll() {
    for (const auto &p : items_)
        p->selected = false;
}

namespace calendar {

// Draws the frame, the optional progress bar and the text, in that order, because the bar reduces
// the room left for text. Boxes under 2 pixels in either direction are skipped. Colours the item
// does not set come from the palette or the default fill.
void PaintItem(QPainter &p, const CalendarItem &item, const QRect &box, const QPalette &pal, bool oneLine) {
    if (box.width() < 2 || box.height() < 2)
        return;
    p.save();
    const QColor fill = item.selected ? (item.selectColour.isValid() ? item.selectColour : pal.color(QPalette::Highlight))
                                      : (item.colour.isValid() ? item.colour : QColor(0xFF, 0xF8, 0xDC));
    const QColor border = fill.darker(150);
    QColor textColour = item.selected ? pal.color(QPalette::HighlightedText)
                                      : (item.textColour.isValid() ? item.textColour : pal.color(QPalette::WindowText));
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    // The half-pixel inset puts the one-pixel border on pixel centres, so it stays sharp with
    // antialiasing and inside the box.
    path.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.fillPath(path, fill);
    p.setPen(border);
    p.drawPath(path);
    p.setRenderHint(QPainter::Antialiasing, false);

    QRect inner = box.adjusted(3, 1, -3, -1);
    int barHeight = 0;
    if (item.completionShown) {
        // The bar takes a sixth of the box height, held between 2 and 5 pixels: height 20 gives 3,
        // height 60 gives 5.
        barHeight = std::min(5, std::max(2, box.height() / 6));
        const QRect bar(box.left() + 2, box.bottom() - barHeight - 1, box.width() - 4, barHeight);
        // The item holds the part still to do; the bar shows the part done.
        const int done = 100 - std::clamp(item.completion, 0, 100);
        p.fillRect(bar, QColor(0xFF, 0xFF, 0xFF));
        // With 30 still to do, 70 is done, so a bar 50 pixels wide is filled for 35.
        p.fillRect(QRect(bar.left(), bar.top(), bar.width() * done / 100, bar.height()), QColor(0x2E, 0x8B, 0x57));
        p.setPen(border);
        p.drawRect(bar.adjusted(0, 0, -1, -1));
        // Text ends above the bar, and the clip below keeps long text from running over it.
        inner.setBottom(bar.top() - 1);
    }
    p.setClipRect(inner);
    p.setPen(textColour);
    if (oneLine) {
        const QString caption = item.captionShown ? item.caption.trimmed() : QString();
        // Caption "A" and text "B" become "A: B"; if one is empty, the other stands alone without
        // the colon.
        const QString line = caption.isEmpty()       ? item.text
                             : item.text.isEmpty() ? caption
                                                   : caption + QStringLiteral(": ") + item.text;
        p.setFont(item.captionShown ? item.captionFont : item.font);
        // simplified() turns line breaks into spaces, so text of several lines fits on one before
        // it is shortened.
        p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(line.simplified(), Qt::ElideRight, inner.width()));
    } else {
        QRect textBox = inner;
        if (item.captionShown) {
            QFont cf = item.captionFont;
            cf.setBold(true);
            p.setFont(cf);
            const int h = p.fontMetrics().height();
            p.drawText(QRect(inner.left(), inner.top(), inner.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(item.caption.simplified(), Qt::ElideRight, inner.width()));
            // The body text starts below the caption line; without a caption it takes the whole
            // inner area.
            textBox.setTop(inner.top() + h);
        }
        p.setFont(item.font);
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, item.text);
    }
    p.restore();
}

// Caption and text go on separate lines, and an empty part leaves no blank line.
QString ItemBalloon(const CalendarItem &item) {
    if (item.captionShown && !item.caption.isEmpty())
        return item.text.isEmpty() ? item.caption : item.caption + QLatin1Char('\n') + item.text;
    return item.text;
}

// Day 0 is 30 December 1899, so day 2 is 1 January 1900. DayOfDate is the inverse and gives
// negative numbers for earlier dates.
QDate DateOfDay(int32_t day) { return QDate(1899, 12, 30).addDays(day); }
int32_t DayOfDate(const QDate &date) { return static_cast<int32_t>(QDate(1899, 12, 30).daysTo(date)); }

} // namespace calendar
