/*
 * Moves a journal's calendar settings between a planner_view_t and a small XML text in the
 * database, and does the date and percentage arithmetic of both views. ReadPlannerView fetches the
 * text and passes it to ParsePlannerText; WritePlannerView stores what PlannerText builds. Column
 * numbers are not in that text, so ResolvePlannerFields has to run after a read and again when the
 * field list changes. The database functions take the DatabaseLock before they look at DM, and the
 * remaining functions keep no state.
 */
#include "CalendarSettings.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "DspField.h"
#include "JournalFilters.h"

#include "CommonUnits/VTDXML.h"
#include "Platform/Format/Format.h"

#include <cmath>
#include <cstdlib>

namespace calendar {

namespace {

const char *boolText(bool b) { return b ? "True" : "False"; }

// withUse is false for start and text: their flag is not stored, because ResolvePlannerFields
// turns it on regardless.
void putEntry(std::string &out, const char *name, const planner_entry_t &e, bool withUse) {
    out += '<';
    out += name;
    out += '>';
    if (withUse) {
        out += "<use>";
        out += boolText(e.use);
        out += "</use>";
    }
    out += "<id>" + std::to_string(e.id) + "</id></";
    out += name;
    out += '>';
}

// A missing element leaves the entry as it was, while a present one without children resets it to
// unused and id -1. The cursor must return to the parent, as the next lookup searches the children
// of the planner element.
void readEntry(TVTDXML &nav, const char *name, planner_entry_t &e) {
    if (!nav.ToElement(FIRST_CHILD, name))
        return;
    e.use = nav.ChildAsBool("use", false);
    e.id = nav.ChildAsInt("id", -1);
    nav.ToElement(PARENT_);
}

// period, step and direction: the element's text as an integer; an unreadable one raises.
void readInt(TVTDXML &nav, const char *name, int32_t &v) {
    if (!nav.ToElement(FIRST_CHILD, name))
        return;
    // The cursor goes back to the parent on failure too, so the navigator is not left inside the
    // element when the exception passes on.
    try {
        v = nav.NodeAsInt();
    } catch (...) {
        nav.ToElement(PARENT_);
        throw;
    }
    nav.ToElement(PARENT_);
}

// The position of the field in the list, as a column (the list has no empty column 0).
int32_t columnOf(const fieldlist_t &fields, int32_t id) {
    // Null slots are skipped but still counted, so the result stays a true column: a field at
    // index 1 gives 2 even if slot 0 is null. With duplicate ids the first one wins.
    for (size_t i = 0; i < fields.Fields.size(); ++i)
        if (fields.Fields[i] && fields.Fields[i]->Id == id)
            return static_cast<int32_t>(i + 1);
    return -1;
}

} // namespace

std::string PlannerText(const planner_view_t &v) {
    std::string out = "<planner><use>";
    out += boolText(v.use);
    out += "</use>";
    putEntry(out, "start", v.start, false);
    putEntry(out, "end", v.end, true);
    putEntry(out, "caption", v.caption, true);
    putEntry(out, "text", v.text, false);
    putEntry(out, "progress", v.progress, true);
    putEntry(out, "caption2", v.caption2, true);
    putEntry(out, "text2", v.text2, true);
    putEntry(out, "project", v.project, true);
    out += "<period>" + std::to_string(v.period) + "</period><step>" + std::to_string(v.step) + "</step><direction>" +
           std::to_string(v.direction) + "</direction></planner>";
    return out;
}

bool ParsePlannerText(const std::string &text, planner_view_t &v, std::string &error) {
    try {
        TVTDXML nav;
        nav.ParseXML("<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + text);
        // A document with another root is not an error: the view keeps the values it came with.
        if (!nav.ToElement(ROOT, "planner"))
            return true;
        v.use = nav.ChildAsBool("use", false);
        readEntry(nav, "start", v.start);
        readEntry(nav, "end", v.end);
        readEntry(nav, "caption", v.caption);
        readEntry(nav, "text", v.text);
        readEntry(nav, "progress", v.progress);
        readEntry(nav, "caption2", v.caption2);
        readEntry(nav, "text2", v.text2);
        readEntry(nav, "project", v.project);
        readInt(nav, "period", v.period);
        readInt(nav, "step", v.step);
        readInt(nav, "direction", v.direction);
        return true;
    } catch (const std::exception &e) {
        error = e.what();
        return false;
    }
}

bool ReadPlannerView(planner_view_t &view, int32_t journalId) {
    // The reset comes before the connection check, so no connection, no such journal and an empty
    // text all return true with plain defaults.
    view = planner_view_t{};
    journaldb::DatabaseLock lock;
    if (!DM || !DM->CheckConnected(false))
        return true;
    std::string text;
    try {
        TDM::Work w = DM->IBTr();
        const auto rows = w.query("SELECT PLANNER FROM DOC_TYPES WHERE ID = ?;", {int64_t(journalId)});
        if (!rows.empty())
            text = journaldb::bytesOf(rows[0][0]);
        w.commit();
    } catch (const std::exception &e) {
        journaldb::showError(std::string("Ошибка при чтении формы представления из БД:\n") + e.what(), true);
        return false;
    }
    if (text.empty())
        return true;
    std::string error;
    if (!ParsePlannerText(text, view, error)) {
        journaldb::showError("Ошибка при чтении формы представления из БД:\n" + error, true);
        return false;
    }
    return true;
}

int WritePlannerView(const planner_view_t &view, int32_t journalId) {
    journaldb::DatabaseLock lock;
    if (!DM || !DM->CheckConnected(false))
        return -1;
    try {
        TDM::Work w = DM->IBTr();
        w.exec("UPDATE DOC_TYPES SET PLANNER = ? WHERE ID = ?;", {PlannerText(view), int64_t(journalId)});
        w.commit();
        return 0;
    } catch (const std::exception &e) {
        journaldb::showError(e.what(), true);
        return -1;
    }
}

// Tests for NULL only. An empty text that is not NULL counts as stored here, although
// ReadPlannerView would give defaults for it. Errors are not shown, unlike in the read and write
// functions.
bool HasPlannerView(int32_t journalId) {
    journaldb::DatabaseLock lock;
    if (!DM || !DM->CheckConnected(false))
        return false;
    try {
        TDM::Work w = DM->IBTr();
        const auto rows = w.query("SELECT PLANNER FROM DOC_TYPES WHERE ID = ?;", {int64_t(journalId)});
        w.commit();
        return !rows.empty() && !fb::isNull(rows[0][0]);
    } catch (const std::exception &) {
        return false;
    }
}

void ResolvePlannerFields(planner_view_t &v, const fieldlist_t &fields) {
    v.start.use = true;
    v.text.use = true;
    // An unused entry gets -1 even when its field is listed, so the views can test index alone.
    for (planner_entry_t *e : {&v.start, &v.end, &v.caption, &v.text, &v.progress, &v.caption2, &v.text2, &v.project})
        e->index = e->use ? columnOf(fields, e->id) : -1;
}

// For an empty text or an unsupported type the function returns before parsing, and out keeps its
// old value.
bool ParseCalendarDate(int32_t dataType, const std::string &text, double &out) {
    if (text.empty())
        return false;
    platform::format::DateTimeReading how;
    if (dataType == 12)
        how.time = false;
    else if (dataType != 35)
        return false;
    return platform::format::parseDateTime(text, journalfilters::journalFormat(), out, how);
}

// Turns work done into work left: 30.7 gives 70, 130 gives 0, and both -5 and unreadable text give
// 100.
int CompletionOfText(const std::string &text) {
    double v = 0;
    // NaN has to be caught here: its comparisons are false, so it would pass both clamps below and
    // reach the cast to int, which is undefined for it.
    if (!journalfilters::tryReadFloat(text, v) || !std::isfinite(v))
        v = 0;
    v = std::trunc(v);
    if (v < 0)
        v = 0;
    if (v > 100)
        v = 100;
    return 100 - static_cast<int>(v);
}

int32_t DayOf(double dateTime) { return static_cast<int32_t>(std::floor(dateTime)); }

// The neighbouring months may fall in other years: January 2024 gives 20 December 2023 to 7
// February 2024.
void MonthRange(int year, int month, int32_t &first, int32_t &last) {
    int py = year, pm = month - 1, ny = year, nm = month + 1;
    if (pm < 1) {
        pm = 12;
        --py;
    }
    if (nm > 12) {
        nm = 1;
        ++ny;
    }
    first = DayOf(platform::format::encodeDateTime(py, pm, 20));
    last = DayOf(platform::format::encodeDateTime(ny, nm, 7));
}

// With anchor 100, a period of 7 gives 97 to 103. An even period has one day more before the
// anchor than after it: 8 gives 96 to 103.
void DiagramRange(int32_t anchorDay, int32_t period, int32_t &first, int32_t &last) {
    first = anchorDay - period / 2;
    last = first + period - 1;
}

// With last = 103, a start of 103.75 is still inside. An item whose start is inside counts
// whatever its end, and one that ends exactly at first counts too.
bool Overlaps(double start, double end, double first, double last) {
    // The range's last day counts whole.
    return (start >= first && start < last + 1) || (start <= first && end >= first);
}

} // namespace calendar
