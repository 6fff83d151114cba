// The workbook model: look-ups, edits, notifications, copies, values, aliases, data sets, bands.
#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/Workbook.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace platform::report;
namespace fmt = platform::format;

namespace {

// Corners are left, top, right, bottom, and both ends count: R(1, 1, 3, 2) is columns 1 to 3 by
// rows 1 to 2, six cells.
Rect R(int l, int t, int r, int b) { return Rect{l, t, r, b}; }

// Goes through the hit test, so any cell of a merged area yields that area's text. "-" stands for
// no range at all, which keeps it apart from a range whose text is empty.
QString textAt(const Worksheet &ws, int col, int row) {
    int i = ws.rangeIndexAt(col, row);
    return i < 0 ? QStringLiteral("-") : ws.text(i);
}

} // namespace

TEST(ReportModel, RangeAtCellAndExactRectangle) {
    Workbook wb;
    Worksheet &ws = wb.addWorksheet();
    ws.setCellValue(0, 0, CellValue::string("a"));
    ASSERT_TRUE(ws.merge(R(1, 1, 3, 2)));
    // The merge ran over cells without values, yet it leaves a range that the exact look-up can
    // find and fill.
    ws.setValue(ws.findRange(R(1, 1, 3, 2)), CellValue::string("merged"));
    ws.setCellValue(5, 9, CellValue::integer(7));
    ws.setCellValue(16000, 0, CellValue::string("far")); // a row whose cells lie far apart

    // The misses are chosen at the edges: column 4 is one past the merged area, 15999 sits in the
    // gap just before the far cell, and -1 must come back as not found rather than be used as an
    // index.
    struct Case {
        int col, row;
        const char *text;
    } cases[] = {{0, 0, "a"},    {1, 1, "merged"}, {3, 2, "merged"}, {2, 2, "merged"}, {4, 2, "-"},
                 {5, 9, "7"},    {16000, 0, "far"}, {15999, 0, "-"}, {0, 1, "-"},       {-1, 0, "-"}};
    for (const Case &c : cases)
        EXPECT_EQ(textAt(ws, c.col, c.row), QString::fromUtf8(c.text)) << c.col << "," << c.row;

    // findRange wants the very rectangle, rangeIndexAt takes any cell inside it. That is why the
    // smaller R(1, 1, 2, 2) gives -1 although its cells are all covered.
    EXPECT_EQ(ws.findRange(R(1, 1, 3, 2)), ws.rangeIndexAt(2, 2));
    EXPECT_EQ(ws.findRange(R(1, 1, 2, 2)), -1);
    EXPECT_EQ(ws.ensureRange(Rect::cell(2, 1)), -1) << "a cell inside a merged area is no range of its own";
    // Columns 2 to 3 of row 2 belong to the merged area and the rest does not. Creating this range
    // would make two ranges overlap, so the call refuses with -1.
    EXPECT_EQ(ws.ensureRange(R(2, 2, 4, 4)), -1) << "a rectangle that cuts a merged area";
    int created = ws.ensureRange(R(7, 7, 8, 8));
    ASSERT_GE(created, 0);
    EXPECT_EQ(ws.rangeIndexAt(8, 8), created);
    // The two limits come from different ranges: the column from the far cell in row 0, the row
    // from the cell at (5, 9), which lies below the new range ending at row 8.
    EXPECT_EQ(ws.lastColumn(), 16000);
    EXPECT_EQ(ws.lastRow(), 9);
    // The rectangle also holds the plain cell (0, 0), which is left out because it is not merged.
    // The merged area meets it only at (1, 1) and (2, 1), and part of an area is enough.
    std::vector<int> meeting = ws.mergedRangesMeeting(R(0, 0, 2, 1));
    ASSERT_EQ(meeting.size(), 1u);
    EXPECT_EQ(ws.range(meeting[0]).rect, R(1, 1, 3, 2));

    // A huge merged area is found without entering every cell.
    ASSERT_TRUE(ws.merge(R(0, 100, 16383, 200)));
    // The area is 16384 columns by 101 rows, about 1.65 million cells, and the probe is deep
    // inside it, away from any corner.
    EXPECT_EQ(ws.rangeIndexAt(9000, 150), ws.findRange(R(0, 100, 16383, 200)));
}

TEST(ReportModel, MergeKeepsTopLeftAndUnmergeShrinks) {
    Workbook wb;
    Worksheet &ws = wb.addWorksheet();
    ws.setCellValue(0, 0, CellValue::string("top-left"));
    ws.setCellValue(1, 0, CellValue::string("gone"));
    ws.setCellValue(0, 1, CellValue::string("gone too"));
    ASSERT_TRUE(ws.merge(R(0, 0, 1, 1)));
    // Three cells held values before the merge. The ranges of the swallowed cells are removed, not
    // merely hidden, so one range is left.
    EXPECT_EQ(ws.rangeCount(), 1);
    EXPECT_EQ(textAt(ws, 1, 1), "top-left");
    // One cell inside the area is enough to undo the whole merge, and it need not be the top-left
    // one.
    ws.unmerge(R(1, 1, 1, 1));
    EXPECT_EQ(textAt(ws, 0, 0), "top-left");
    EXPECT_EQ(textAt(ws, 1, 1), "-");
    // The merged range itself survives at its index and shrinks to its first cell; the other three
    // cells end up without a range.
    EXPECT_EQ(ws.range(0).rect, Rect::cell(0, 0));
}

// Each case starts from a merge over columns 1 to 2, rows 2 to 5, and a band over 4 to 6. Deleting
// rows 1 and 2 takes one row off the merge and pulls the rest up, giving rows 1 to 3, while the
// band moves to 2 to 4. Deleting rows 2 to 5 removes the merge and leaves only the band's row 6,
// now row 2. An insert strictly inside an extent stretches it; one at or before its start shifts
// it.
TEST(ReportModel, RowAndColumnEditsMoveMergesAndBands) {
    struct Case {
        const char *what;
        bool rows;
        bool insert;
        int at, count;
        Rect merge;    // expected merged area, left = -1 when it is gone
        int bandStart; // expected extent of the band over rows 4..6 (or columns 4..6)
        int bandEnd;
    } cases[] = {
        {"insert above", true, true, 0, 2, R(1, 4, 2, 7), 6, 8},
        {"insert inside", true, true, 3, 1, R(1, 2, 2, 6), 5, 7},
        {"insert below", true, true, 9, 3, R(1, 2, 2, 5), 4, 6},
        {"delete cutting the merge", true, false, 1, 2, R(1, 1, 2, 3), 2, 4},
        {"delete the whole merge", true, false, 2, 4, R(-1, 0, 0, 0), 2, 2},
        {"delete the band", true, false, 4, 3, R(1, 2, 2, 3), -1, -1},
        {"delete inside the band", true, false, 5, 1, R(1, 2, 2, 4), 4, 5},
        {"insert columns", false, true, 1, 1, R(2, 2, 3, 5), 5, 7},
        {"delete a merged column", false, false, 2, 1, R(1, 2, 1, 5), 3, 5},
    };
    for (const Case &c : cases) {
        // A fresh template per case keeps one edit from feeding into the next.
        Template t;
        Worksheet &ws = t.addWorksheet();
        ASSERT_TRUE(ws.merge(R(1, 2, 2, 5)));
        ws.setValue(ws.findRange(R(1, 2, 2, 5)), CellValue::string("m"));
        ASSERT_EQ(t.addBand(0, kDetailBandClass, c.rows ? BandOrientation::Horizontal : BandOrientation::Vertical, 4, 6),
                  0);
        if (c.rows)
            c.insert ? ws.insertRows(c.at, c.count) : ws.deleteRows(c.at, c.count);
        else
            c.insert ? ws.insertColumns(c.at, c.count) : ws.deleteColumns(c.at, c.count);
        // The merge is found again by its text, since neither its rectangle nor its index can be
        // relied on after an edit.
        int m = -1;
        for (int i = 0; i < ws.rangeCount(); ++i)
            if (ws.text(i) == "m")
                m = i;
        if (c.merge.left < 0) {
            EXPECT_EQ(m, -1) << c.what;
        } else {
            ASSERT_GE(m, 0) << c.what;
            EXPECT_EQ(ws.range(m).rect, c.merge) << c.what;
            // Looking up the far corner checks that the cell look-up was updated along with the
            // stored rectangle.
            EXPECT_EQ(ws.rangeIndexAt(c.merge.right, c.merge.bottom), m) << c.what;
        }
        if (c.bandStart < 0) {
            EXPECT_TRUE(ws.bands().empty()) << c.what;
        } else {
            // This must stop the test on a wrong count, because the next lines read element 0.
            ASSERT_EQ(ws.bands().size(), 1u) << c.what;
            EXPECT_EQ(ws.bands()[0].start, c.bandStart) << c.what;
            EXPECT_EQ(ws.bands()[0].end, c.bandEnd) << c.what;
        }
    }
}

TEST(ReportModel, RowRecordsFollowInsertAndDelete) {
    Workbook wb;
    Worksheet &ws = wb.addWorksheet();
    ws.setRowHeight(3, 600);
    // Height 0 is a stored value of its own and must not be taken for "no height set", which would
    // give the default.
    ws.setRowHeight(4, 0);
    ws.insertRows(0, 2);
    // Two rows inserted at the top move the records of rows 3 and 4 to 5 and 6.
    EXPECT_EQ(ws.rowHeight(5), 600);
    EXPECT_EQ(ws.row(6).size, 0);
    ws.deleteRows(5, 1);
    // Deleting row 5 drops the 600 record, and the zero-height record slides from 6 to 5.
    EXPECT_EQ(ws.row(5).size, 0);
    // Row 4 never received a height, so it reports the sheet's default.
    EXPECT_EQ(ws.rowHeight(4), ws.defaultRowHeight());
}

TEST(ReportModel, OneNotificationPerBracketAlsoWhenAnEditThrows) {
    Workbook wb;
    Worksheet &ws = wb.addWorksheet();
    int fired = 0;
    wb.addChangeListener([&] { ++fired; });
    ws.setCellValue(0, 0, CellValue::string("x"));
    EXPECT_EQ(fired, 1) << "outside a bracket each change notifies";
    fired = 0;
    {
        Workbook::UpdateGuard outer(wb);
        ws.setCellValue(1, 0, CellValue::string("y"));
        {
            Workbook::UpdateGuard inner(wb);
            // With the value set above, this makes three changes under two brackets, which still
            // have to add up to one notification.
            ws.insertRows(0, 1);
            ws.merge(R(0, 0, 1, 0));
        }
        EXPECT_EQ(fired, 0) << "nested brackets wait for the outermost";
    }
    EXPECT_EQ(fired, 1);
    fired = 0;
    // Unwinding destroys the guard before the handler is entered, so the bracket closes and
    // reports the title change even though the edit failed. A guard that skipped this would leave
    // the workbook updating and its listeners silent.
    try {
        Workbook::UpdateGuard guard(wb);
        ws.setTitle("Лист");
        throw std::runtime_error("edit failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(wb.updating());
    {
        Workbook::UpdateGuard quiet(wb);
    }
    // The counter was not reset, so 1 is still the notification from the failed edit.
    EXPECT_EQ(fired, 1) << "a bracket without changes notifies nothing";
}

TEST(ReportModel, StyleOnARectangleCreatesRangesAndInterns) {
    Workbook wb;
    Worksheet &ws = wb.addWorksheet();
    ASSERT_TRUE(ws.merge(R(0, 0, 1, 0)));
    ws.modifyStyle(R(0, 0, 2, 1), [](Style &s) { s.fill.backColor = platform::color::clRed; });
    // The rectangle has six cells. The merged area takes two of them as one range, and (2, 0), (0,
    // 1), (1, 1) and (2, 1) each get a new one.
    EXPECT_EQ(ws.rangeCount(), 5) << "the merged area once, four new cells";
    for (int i = 0; i < ws.rangeCount(); ++i)
        EXPECT_EQ(ws.style(i).fill.backColor, platform::color::clRed);
    EXPECT_EQ(wb.styles().size(), 2u) << "every cell shares one interned style";
    ws.modifyStyle(R(2, 1, 2, 1), [](Style &s) { s.font.bold = true; });
    // Making one cell bold adds a third style instead of altering the shared one, which the other
    // four ranges still use.
    EXPECT_EQ(wb.styles().size(), 3u);
    // The range is tested first so that a missing one fails the check instead of passing -1 to
    // style().
    EXPECT_TRUE(ws.rangeAt(2, 1) && ws.style(ws.rangeIndexAt(2, 1)).font.bold);
}

TEST(ReportModel, SelectionStylesCountWhenAllAgree) {
    Workbook wb;
    Worksheet &ws = wb.addWorksheet();
    ws.modifyStyle(R(0, 0, 1, 0), [](Style &s) {
        s.font.bold = true;
        s.hAlign = HAlignCenter;
    });
    // Only the second cell becomes italic; it stays bold and centred, so those two properties
    // still agree over the pair.
    ws.modifyStyle(R(1, 0, 1, 0), [](Style &s) { s.font.italic = true; });
    StyleSummary both = ws.summarizeStyles({R(0, 0, 1, 0)});
    EXPECT_EQ(both.bold, true);
    EXPECT_EQ(both.hAlign, HAlignCenter);
    EXPECT_FALSE(both.italic) << "the cells disagree";
    // Cell (5, 5) has no range and counts as neither bold nor italic. Bold therefore differs from
    // cell (0, 0), while italic is false in both and is reported as a common value.
    StyleSummary withEmpty = ws.summarizeStyles({R(0, 0, 0, 0), R(5, 5, 5, 5)});
    EXPECT_FALSE(withEmpty.bold) << "an empty cell has the default style";
    EXPECT_EQ(withEmpty.italic, false);
}

// Value and style are both changed in the copy, because each could leak back into the first
// workbook separately.
TEST(ReportModel, CopiesShareUntilOneSideChanges) {
    Workbook a;
    a.addWorksheet().setCellValue(0, 0, CellValue::string("one"));
    Workbook b = a;
    b.worksheet(0).setCellValue(0, 0, CellValue::string("two"));
    Style wrapped;
    wrapped.wordWrap = true;
    b.worksheet(0).setStyle(0, wrapped);
    EXPECT_EQ(a.worksheet(0).text(0), "one");
    EXPECT_FALSE(a.worksheet(0).style(0).wordWrap);
    EXPECT_EQ(b.worksheet(0).text(0), "two");
    EXPECT_TRUE(b.worksheet(0).style(0).wordWrap);
}

TEST(ReportModel, DisplayedTextsUnderCommaAndPointContexts) {
    fmt::FormatSettings point;
    fmt::FormatSettings comma;
    comma.decimalSeparator = ',';
    const double when = fmt::encodeDateTime(2024, 2, 1, 13, 5, 9, 42);
    // Every value is shown under both contexts, and only the decimal sign may differ: the group
    // space in "1 234.50" comes out the same. Percent multiplies by 100, so 0.256 gives 25.6%. In
    // date masks nn is minutes and zzz is milliseconds padded to three digits, 42 becoming 042. A
    // whole day number in the General category shows no time. Text ignores a number mask, and an
    // empty value stays empty even under "0".
    struct Case {
        CellValue value;
        FormatCategory category;
        const char *mask;
        const char *withPoint;
        const char *withComma;
    } cases[] = {
        {CellValue::number(1234.5), FormatCategory::Number, "0.00", "1234.50", "1234,50"},
        {CellValue::number(1234.5), FormatCategory::Number, "# ##0.00", "1 234.50", "1 234,50"},
        {CellValue::number(0.125), FormatCategory::General, "", "0.125", "0,125"},
        {CellValue::integer(42), FormatCategory::Number, "0.00", "42.00", "42,00"},
        {CellValue::number(0.256), FormatCategory::Percent, "0.0%", "25.6%", "25,6%"},
        {CellValue::dateTime(when), FormatCategory::DateTime, "dd.mm.yyyy hh:nn:ss.zzz", "01.02.2024 13:05:09.042",
         "01.02.2024 13:05:09.042"},
        {CellValue::dateTime(when), FormatCategory::Time, "hh:nn", "13:05", "13:05"},
        {CellValue::dateTime(std::floor(when)), FormatCategory::General, "", "01.02.2024", "01.02.2024"},
        {CellValue::string("[x]"), FormatCategory::Number, "0.00", "[x]", "[x]"},
        {CellValue(), FormatCategory::Number, "0", "", ""},
    };
    for (const Case &c : cases) {
        ValueFormat f{c.category, QString::fromUtf8(c.mask)};
        EXPECT_EQ(displayText(c.value, f, point), QString::fromUtf8(c.withPoint)) << c.mask;
        EXPECT_EQ(displayText(c.value, f, comma), QString::fromUtf8(c.withComma)) << c.mask;
    }
    // Through a workbook: the formatting context is the workbook's.
    Workbook wb;
    wb.setFormatSettings(comma);
    Worksheet &ws = wb.addWorksheet();
    ws.setCellValue(0, 0, CellValue::number(2.5));
    ws.modifyStyle(R(0, 0, 0, 0), [](Style &s) { s.format = {FormatCategory::Number, "0.000"}; });
    EXPECT_EQ(ws.displayText(0), "2,500");
    // text() leaves out the cell's mask, hence no padding zeros, but still follows the workbook's
    // decimal separator.
    EXPECT_EQ(ws.text(0), "2,5");
}

TEST(ReportModel, FormatRegistryKeepsUserFormats) {
    // The registry is one shared instance, so the test takes its own format out again at the end;
    // the count of 1 also relies on no custom format being registered beforehand.
    FormatRegistry &r = FormatRegistry::instance();
    std::vector<QString> times = r.formats(FormatCategory::Time);
    EXPECT_NE(std::find(times.begin(), times.end(), QStringLiteral("hh:nn:ss.zzz")), times.end());
    r.registerFormat(FormatCategory::Custom, "0.0000 'кВт'");
    r.registerFormat(FormatCategory::Custom, "0.0000 'кВт'");
    // Registering the same mask twice keeps one entry, so a single unregister is enough to remove
    // it.
    EXPECT_EQ(r.formats(FormatCategory::Custom).size(), 1u);
    r.unregisterFormat(FormatCategory::Custom, "0.0000 'кВт'");
    EXPECT_TRUE(r.formats(FormatCategory::Custom).empty());
}

TEST(ReportModel, AliasPathsResolveByWholeNamesLongestFirst) {
    AliasManager m;
    // This reference and the one to the nested folder are used again after more roots are added,
    // so nodes must keep their address as the manager grows.
    AliasNode &summa = m.addRoot("Summa");
    summa.addValue("Other", CellValue::integer(1));
    // A root whose own alias contains a dot. It competes with the path "child EAdirectTotal of
    // Summa", and must be found although Summa exists and has no such child.
    m.addValue("Summa.EAdirectTotal", CellValue::number(12.5));
    AliasNode &alg = m.addRoot("ВыборкаЗнач1");
    AliasNode &p = alg.addChild("П125", AliasType::Folder);
    p.addDataField("Время", "DataParam1_125.Time");
    m.addDataField("Журнал.Поле с точкой", "DS.F7");
    m.addValue("TROVEL_Date1", CellValue::dateTime(45000));

    // "Summ" and "П12" are mere beginnings of existing names and must not match. "Summa.Other" is
    // found as a child, so its alias is just "Other", whereas the dotted roots return their full
    // alias.
    struct Case {
        const char *path;
        const char *expect; // alias of the found node, "" for none
    } cases[] = {
        {"Summa.EAdirectTotal", "Summa.EAdirectTotal"},
        {"Summa.Other", "Other"},
        {"Summa", "Summa"},
        {"Summa.Missing", ""},
        {"Summ", ""},
        {"ВыборкаЗнач1.П125.Время", "Время"},
        {"ВыборкаЗнач1.П12.Время", ""},
        {"Журнал.Поле с точкой", "Журнал.Поле с точкой"},
        {"TROVEL_Date1", "TROVEL_Date1"},
        {"", ""},
    };
    for (const Case &c : cases) {
        const AliasNode *n = m.resolve(QString::fromUtf8(c.path));
        // A missing node becomes a null QString, which compares equal to the empty expected text.
        EXPECT_EQ(n ? n->alias() : QString(), QString::fromUtf8(c.expect)) << c.path;
    }
    EXPECT_EQ(m.resolve("ВыборкаЗнач1.П125.Время")->dataReference(), "DataParam1_125.Time");
    summa.deleteChildren();
    EXPECT_EQ(m.resolve("Summa.Other"), nullptr);
    // Summa was added first, so it is root 0. Its reference is dead after this call.
    m.deleteAt(0);
    EXPECT_EQ(m.resolve("Summa"), nullptr);
    // Removal by address also reaches a nested node, not just a root.
    EXPECT_TRUE(m.remove(&p));
    EXPECT_EQ(m.resolve("ВыборкаЗнач1.П125"), nullptr);
}

TEST(ReportModel, DataSetFieldsRecordsAndCursor) {
    DataSet ds("DSEvents");
    ASSERT_TRUE(ds.addField("Nmb", FieldType::AutoInc));
    ASSERT_TRUE(ds.addField("NGrp", FieldType::SmallInt));
    ASSERT_TRUE(ds.addField("Txt", FieldType::String, 5));
    ASSERT_TRUE(ds.addField("Memo", FieldType::Memo));
    ASSERT_TRUE(ds.addField("Date", FieldType::Date));
    ASSERT_TRUE(ds.addField("W", FieldType::Word));
    EXPECT_FALSE(ds.addField("txt", FieldType::Integer)) << "field names are unique in any letter case";
    ds.createDataSet();
    EXPECT_TRUE(ds.bof() && ds.eof());

    // Nmb is never assigned here; the set numbers the records 1 to 3 itself. "memo" in lower case
    // must find the field Memo.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ds.append());
        EXPECT_TRUE(ds.setValue("NGrp", CellValue::integer(i + 1)));
        EXPECT_TRUE(ds.setValue("Txt", CellValue::string("abcdefgh")));
        EXPECT_TRUE(ds.setValue("memo", CellValue::string(QString(2000, 'm'))));
        EXPECT_TRUE(ds.setValue("Date", CellValue::dateTime(45000.75)));
        ASSERT_TRUE(ds.post());
    }
    EXPECT_EQ(ds.recordCount(), 3);
    ASSERT_TRUE(ds.append());
    // A small integer ends at 32767. Refused values are reported by the return value, and the
    // record stays open for the next attempt.
    EXPECT_FALSE(ds.setValue("NGrp", CellValue::integer(70000))) << "out of the small integer's range";
    EXPECT_FALSE(ds.setValue("W", CellValue::integer(-1)));
    EXPECT_FALSE(ds.setValue("NGrp", CellValue::string("x")));
    // Text is accepted for a number field when it reads as a number, unlike the "x" above.
    EXPECT_TRUE(ds.setValue("NGrp", CellValue::string("12")));
    EXPECT_FALSE(ds.setValue("Nmb", CellValue::integer(9))) << "auto-increment fields are the set's";
    // The appended record was never posted, so cancelling drops it and the count stays at 3.
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 3);

    ds.first();
    EXPECT_EQ(ds.value("Nmb").toInteger(), 1);
    EXPECT_EQ(ds.value("Txt").toStringRef(), "abcde") << "a string field keeps its size";
    EXPECT_EQ(ds.value("Memo").toStringRef().size(), 2000);
    // 45000.75 was stored; the fraction, 18:00, is cut off by the field type.
    EXPECT_EQ(ds.value("Date").toDouble(), 45000.0) << "a date field keeps the date";
    ds.next();
    ds.next();
    EXPECT_EQ(ds.value("Nmb").toInteger(), 3);
    // The cursor is already on the third record, so eof is raised only by trying to move past it.
    ds.next();
    EXPECT_TRUE(ds.eof());
    ds.prior();
    EXPECT_EQ(ds.recNo(), 2);
    ASSERT_TRUE(ds.setRecNo(1));
    ds.prior();
    EXPECT_TRUE(ds.bof());
    // Reaching bof still leaves a current record that can be edited.
    ASSERT_TRUE(ds.edit());
    ds.setValue("NGrp", CellValue());
    ds.post();
    EXPECT_TRUE(ds.value("NGrp").isEmpty()) << "NULL";

    // The records are discarded although they were posted, since all of them were added after the
    // set was created.
    ds.cancelUpdates();
    EXPECT_EQ(ds.recordCount(), 0);
    ds.append();
    ds.post();
    ds.first();
    EXPECT_EQ(ds.value("Nmb").toInteger(), 1) << "auto-increment counts again from 1";
    ds.close();
    EXPECT_EQ(ds.recordCount(), 0);
    // Reading a field of a closed set gives an empty value. The field definitions outlive close()
    // and go only with clearFields().
    EXPECT_TRUE(ds.value(0).isEmpty());
    ds.clearFields();
    EXPECT_EQ(ds.fieldCount(), 0);

    DataSetOwner owner;
    ASSERT_NE(owner.create("DS"), nullptr);
    EXPECT_EQ(owner.create("ds"), nullptr) << "names unique per owner";
    DataSet *other = owner.create("DS2");
    EXPECT_FALSE(owner.rename(other, "DS"));
    EXPECT_TRUE(owner.rename(other, "DS3"));
}

TEST(ReportModel, BandClassesNamesAndLookups) {
    EXPECT_TRUE(BandClassRegistry::find("TvgrDetailBand"));
    EXPECT_TRUE(BandClassRegistry::find("TvgrDataBand"));
    EXPECT_FALSE(BandClassRegistry::find("TvgrPageHeaderBand"));
    Template t;
    t.addWorksheet();
    t.addWorksheet();
    // An unregistered class adds no band: the next one on this sheet still gets index 0.
    EXPECT_EQ(t.addBand(0, "TvgrPageHeaderBand", BandOrientation::Horizontal, 0, 0), -1);
    ASSERT_EQ(t.addBand(0, kDetailBandClass, BandOrientation::Horizontal, 1, 3), 0);
    ASSERT_EQ(t.addBand(0, kDataBandClass, BandOrientation::Horizontal, 3, 3), 1);
    // The returned index counts within one worksheet, so it starts at 0 again here, while the
    // generated name goes on counting across the template.
    ASSERT_EQ(t.addBand(1, kDataBandClass, BandOrientation::Vertical, 2, 4), 0);
    EXPECT_EQ(t.worksheet(0).bands()[0].name, "vgrDetailBand1");
    EXPECT_EQ(t.worksheet(0).bands()[1].name, "vgrDataBand1");
    EXPECT_EQ(t.worksheet(1).bands()[0].name, "vgrDataBand2") << "names are unique in the template";

    // Refused are an empty name, a leading digit, a space and a name held by a band on the other
    // worksheet. Letters are not limited to Latin ones.
    struct Rename {
        const char *name;
        bool ok;
    } renames[] = {{"", false}, {"1band", false}, {"my band", false}, {"vgrDataBand2", false}, {"Итоги_1", true}};
    for (const Rename &r : renames)
        EXPECT_EQ(t.renameBand(0, 1, QString::fromUtf8(r.name)), r.ok) << r.name;
    EXPECT_EQ(t.worksheet(0).bands()[1].name, "Итоги_1");

    const Worksheet &ws = t.worksheet(0);
    // Row 3 lies in both bands, 1 to 3 and 3 to 3, so list order decides.
    EXPECT_EQ(ws.horizontalBandCovering(3, 3), 0) << "the first band in list order";
    // A band must hold the whole span; row 4 is outside both.
    EXPECT_EQ(ws.horizontalBandCovering(2, 4), -1);
    // For a vertical band only the columns count: 2 to 3 fit in 2 to 4, and rows 0 to 9 play no
    // part. Below, column 1 sticks out.
    EXPECT_EQ(t.worksheet(1).bandCovering(R(2, 0, 3, 9)), 0);
    EXPECT_EQ(t.worksheet(1).bandCovering(R(1, 0, 3, 0)), -1);
}

TEST(ReportModel, AutoFitSizesRowsToWrappedText) {
    Workbook wb;
    Worksheet &ws = wb.addWorksheet();
    // The narrow width has to be set before the rows are fitted, as it determines where the long
    // text wraps.
    ws.setColumnWidth(0, units::pixelsToTwips(60));
    ws.setCellValue(0, 0, CellValue::string("one line"));
    // Wrapping is off in this cell, so its three lines come from the line breaks alone.
    ws.setCellValue(0, 1, CellValue::string("first line\nsecond line\nthird line"));
    ws.setCellValue(0, 2, CellValue::string("a long text that wraps over several lines in a narrow column"));
    ws.modifyStyle(R(0, 2, 0, 2), [](Style &s) { s.wordWrap = true; });
    ws.autoFitRows(0, 2);
    // Heights are compared with the one-line row, not with fixed numbers, because they depend on
    // the font in use.
    EXPECT_GT(ws.rowHeight(1), 2 * ws.rowHeight(0));
    EXPECT_GT(ws.rowHeight(2), 3 * ws.rowHeight(0));
    // Runs last, since it widens the column that the row heights were worked out for.
    ws.autoFitColumns(0, 0);
    EXPECT_GT(ws.columnWidth(0), units::pixelsToTwips(60)) << "the widest line decides, wrapping aside";
}
