#pragma once
// The calendar settings of a journal (DOC_TYPES.PLANNER): which fields give the dates, captions,
// texts, completion and projects of the month view and the day-period diagram, how they are read
// from and written to the database, and the small rules the two views share.
#include <cstdint>
#include <string>

struct fieldlist_t;

struct planner_entry_t {
    bool use = false;
    int32_t id = -1;
    // Column of the field in the journals frame's list (column 0 is the hidden empty column):
    // -1 when the entry is not used or the field is not listed. Never stored.
    int32_t index = -1;
    bool operator==(const planner_entry_t &) const = default;
};

struct planner_view_t {
    bool use = false;
    planner_entry_t start;
    planner_entry_t end;
    planner_entry_t caption;
    planner_entry_t text;
    planner_entry_t progress;
    planner_entry_t caption2;
    planner_entry_t text2;
    planner_entry_t project;
    int32_t period = 7;
    int32_t step = 1;
    int32_t direction = 0; // dates of the diagram written horizontally (0) or vertically (1)
    bool operator==(const planner_view_t &) const = default;
};

namespace calendar {

// The stored text: no declaration, no line breaks, fixed element order.
std::string PlannerText(const planner_view_t &view);
// Reads a stored text over the defaults; false (and the reason) for a document that does not parse
// or an unreadable period, step or direction; what was read before the error stays.
bool ParsePlannerText(const std::string &text, planner_view_t &view, std::string &error);

// Defaults, then the journal's stored settings when the database is connected. A read error is
// shown ("Ошибка при чтении формы представления из БД:\n") and registered; false then.
bool ReadPlannerView(planner_view_t &view, int32_t journalId);
// 0 written, -1 not connected or failed (the error shown and registered, nothing changed).
int WritePlannerView(const planner_view_t &view, int32_t journalId);
// Whether the journal has stored settings; false on any database error.
bool HasPlannerView(int32_t journalId);
// Start and text are always used; every used entry gets the column of its field (-1 when absent).
void ResolvePlannerFields(planner_view_t &view, const fieldlist_t &fields);

// A date cell as TDateTime: type 12 a date, 35 a date and time in the journal's formats; false
// for an empty text, a text that does not read or any other type.
bool ParseCalendarDate(int32_t dataType, const std::string &text, double &out);

// The item's completion for a completion cell: 100 - the value truncated and clamped to 0..100
// (0 for a text that is not a number); the views draw it as the part still to do.
int CompletionOfText(const std::string &text);

// Whole days of TDateTime values.
int32_t DayOf(double dateTime);
// The month view's range for month m of year y: the 20th of the month before to the 7th of the
// month after (days).
void MonthRange(int year, int month, int32_t &first, int32_t &last);
// The diagram's range around the anchor day: anchor - trunc(period / 2), period days long.
void DiagramRange(int32_t anchorDay, int32_t period, int32_t &first, int32_t &last);
// Whether an item from start to end overlaps the range: its start inside, or it starts before and
// reaches into the range.
bool Overlaps(double start, double end, double first, double last);

} // namespace calendar
