#pragma once
// An item of the month view or the day-period diagram, and the list of items both views keep.
#include <QColor>
#include <QDate>
#include <QFont>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct RecordRow;

struct CalendarItem {
    RecordRow *row = nullptr; // the record the item shows
    double start = 0;         // TDateTime
    double end = 0;
    QString caption;
    bool captionShown = false;
    QString text;
    QColor colour;        // invalid: the view's item colour
    int32_t colourValue; // the colour as stored (a TColor); clWindow when the record has none
    // The part still to do, 0 to 100 (the record's completion is 100 minus this).
    int completion = 0;
    bool completionShown = false;
    int position = 0; // diagram line
    bool selected = false;
    QFont font;
    QFont captionFont;
    QColor textColour;   // invalid: the palette's
    QColor selectColour; // invalid: the palette's highlight

    CalendarItem();
    int32_t startDay() const;
    int32_t endDay() const;
};

class CalendarItems {
  public:
    CalendarItem &Add();
    void Remove(const CalendarItem *item);
    void Clear();
    CalendarItem *ItemOf(const RecordRow *row) const;
    const std::vector<std::unique_ptr<CalendarItem>> &All() const { return items_; }
    std::vector<CalendarItem *> Selected() const;
    void UnselectAll();
    size_t Count() const { return items_.size(); }

  private:
    std::vector<std::unique_ptr<CalendarItem>> items_;
};

class QPainter;
class QPalette;
class QRect;

namespace calendar {
// Draws an item's box: fill, border, caption and text, and the part done as a bar along the
// bottom when completion is shown. oneLine: caption and text on one line (the month view).
void PaintItem(QPainter &p, const CalendarItem &item, const QRect &box, const QPalette &pal, bool oneLine);
// The text of the item's tool tip before the view's additions: caption and text.
QString ItemBalloon(const CalendarItem &item);
// Whole days of TDateTime and dates.
QDate DateOfDay(int32_t day);
int32_t DayOfDate(const QDate &date);
} // namespace calendar
