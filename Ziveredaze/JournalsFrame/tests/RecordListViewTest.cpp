// The record list view on its own: sorting by one and two columns, undoing the sort, the quick
// search fed by typing, hints, icons decoded once, colours, the header menu and the dragged ids.
#include "RecordListView.h"

#include "DspField.h"

#include "CommonUnits/ScramblePassword.h"
#include "Screenshot.h"

#include <QAction>
#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(RecordIdsMime, LittleEndianRoundTrip) {
    const std::vector<int32_t> ids{1, -2, 0x01020304, INT32_MIN};
    const QByteArray b = encodeRecordIds(ids);
    ASSERT_EQ(b.size(), 16);
    EXPECT_EQ(static_cast<unsigned char>(b[8]), 0x04);
    EXPECT_EQ(static_cast<unsigned char>(b[11]), 0x01);
    EXPECT_EQ(decodeRecordIds(b), ids);
    EXPECT_EQ(decodeRecordIds(b.left(7)), (std::vector<int32_t>{1}));
}

// A frame with the columns of the given data types (field ids 1, 2, ...) and rows of texts.
class ViewTest : public ::testing::Test {
  protected:
    void make(const std::vector<int> &types, const std::vector<std::vector<QString>> &cells) {
        int id = 0;
        for (int t : types) {
            std::unique_ptr<TDspField> f = TDspFieldFactory(t);
            f->Id = ++id;
            f->Name = "П" + std::to_string(id);
            f->Access = 2;
            fields.Fields.push_back(f.release());
        }
        WidgetFrameLinks links;
        links.fields = &fields;
        links.longValues = &longValues;
        links.searchEdit = &search;
        links.editAction = &edit;
        links.undoSortItem = &undo;
        frame.SetLinks(links);
        QObject::connect(&search, &QLineEdit::textChanged, &frame, [this](const QString &t) { frame.QuickSearch(t); });
        QObject::connect(&undo, &QAction::triggered, &frame, [this] { frame.UndoSort(); });
        frame.AddColumn("Пустая колонка", 0, {}, false, false);
        for (TDspField *f : fields.Fields)
            frame.AddColumn(QString::fromStdString(f->Name), 80, {}, true);
        int rid = 100;
        for (const auto &row : cells) {
            RecordRow &r = frame.AddRecordNode();
            r.recordId = ++rid;
            r.texts.push_back(QString());
            for (const QString &t : row)
                r.texts.push_back(t);
        }
    }
    std::vector<int> order() {
        std::vector<int> out;
        for (const RecordRow *r : frame.Rows())
            out.push_back(r->recordId);
        return out;
    }

    fieldlist_t fields;
    LongValueList longValues;
    QLineEdit search;
    QAction edit{"Изменить запись..."};
    QAction undo{"Отменить сортировку"};
    TWidgetFrame frame;
};

TEST_F(ViewTest, SortTableByDataType) {
    make({8, 10, 35, 37},
         {{"10", "1,5", "02.01.2026", "б"},
          {"9", "-0,5", "01.01.2026 10:00", "Б"},
          {"", "abc", "нет даты", "а"},
          {"x", "10", "01.01.2026", "в"},
          {"2147483647", "", "", "А"},
          {"-2147483648", "1E3", "31.12.2025 23:59", "аб"}});
    struct Case {
        const char *what;
        int column;
        int clicks;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // Non-numbers first, in load order; the extremes of the integers compare by value.
        {"integer ascending", 1, 1, {103, 104, 106, 102, 101, 105}},
        {"integer descending", 1, 2, {105, 101, 102, 106, 103, 104}},
        {"float ascending", 2, 1, {103, 105, 102, 101, 104, 106}},
        // A text that is no date counts as the earliest value.
        {"date and time ascending", 3, 1, {103, 105, 106, 104, 102, 101}},
        // The locale's alphabet, not code points: а and А before б and Б.
        {"text ascending", 4, 1, {103, 105, 106, 101, 102, 104}},
    };
    for (const Case &c : cases) {
        frame.UndoSort();
        for (int i = 0; i < c.clicks; ++i)
            frame.HeaderClick(c.column, Qt::NoModifier);
        EXPECT_EQ(order(), c.expected) << c.what;
    }
    // Sorting by the last field column like any other; undoing restores the exact load order.
    frame.UndoSort();
    EXPECT_EQ(order(), (std::vector<int>{101, 102, 103, 104, 105, 106}));
    EXPECT_EQ(frame.SortColumn(), -1);
    EXPECT_TRUE(fields.Fields[3]->SettingsChanged);
}

TEST_F(ViewTest, CtrlAddsASecondColumnInItsOwnDirection) {
    make({12, 37}, {{"01.02.2026", "в"}, {"01.01.2026", "б"}, {"01.02.2026", "а"}, {"01.01.2026", "г"}, {"01.02.2026", "б"}});
    frame.HeaderClick(1, Qt::NoModifier);
    frame.HeaderClick(1, Qt::NoModifier); // dates descending
    EXPECT_TRUE(frame.SortDescending());
    frame.HeaderClick(2, Qt::ControlModifier); // equal dates by the text, ascending
    EXPECT_EQ(frame.SecondaryColumn(), 2);
    EXPECT_FALSE(frame.SecondaryDescending());
    EXPECT_EQ(frame.Model->columns[2].image, 2);
    EXPECT_EQ(order(), (std::vector<int>{103, 105, 101, 102, 104}));
    frame.HeaderClick(2, Qt::ControlModifier); // the text descending, the dates stay
    EXPECT_EQ(frame.Model->columns[2].image, 1);
    EXPECT_EQ(order(), (std::vector<int>{101, 105, 103, 104, 102}));
    EXPECT_TRUE(frame.SortDescending());
    // A plain click clears the second column.
    frame.HeaderClick(2, Qt::NoModifier);
    EXPECT_EQ(frame.SecondaryColumn(), -1);
    EXPECT_EQ(frame.Model->columns[2].image, -1);
    EXPECT_EQ(frame.SortColumn(), 2);

    // The look of a list sorted by two columns, with a coloured row.
    frame.HeaderClick(1, Qt::NoModifier);
    frame.HeaderClick(2, Qt::ControlModifier);
    frame.RowOfRecord(104)->colour = 0x80FF80;
    frame.resize(420, 190);
    frame.SelectRecord(102);
    frame.show();
    QTest::qWait(20);
    EXPECT_FALSE(testing_support::grabToPng(&frame, "record-list-sorted-two-columns").empty());
    // The colours of the cells: zebra, row colour, secondary and primary sort columns.
    EXPECT_EQ(frame.CellColour(0, 0, *frame.RowAt(0)), kEvenRowColour);
    EXPECT_EQ(frame.CellColour(1, 0, *frame.RowAt(1)), -1);
    EXPECT_EQ(frame.CellColour(1, 1, *frame.RowAt(1)), kPrimarySortOddColour);
    EXPECT_EQ(frame.CellColour(0, 1, *frame.RowAt(0)), kPrimarySortEvenColour);
    EXPECT_EQ(frame.CellColour(1, 2, *frame.RowAt(1)), kSecondarySortOddColour);
    EXPECT_EQ(frame.CellColour(0, 2, *frame.RowAt(0)), kSecondarySortEvenColour);
    // The selection and the focus follow their rows through a sort.
    frame.SelectRows({frame.RowOfRecord(102), frame.RowOfRecord(104)});
    frame.HeaderClick(2, Qt::NoModifier);
    frame.UndoSort();
    std::vector<int> selected;
    for (const RecordRow *s : frame.SelectedRows())
        selected.push_back(s->recordId);
    EXPECT_EQ(selected, (std::vector<int>{102, 104}));
    EXPECT_EQ(frame.FocusedRow()->recordId, 102);
    RecordRow &r = *frame.RowAt(1);
    for (int32_t colour : {0x80FF80, 0, int32_t(0x80000005)}) {
        r.colour = colour;
        EXPECT_EQ(frame.CellColour(1, 1, r), colour > 0 ? colour : -1) << colour;
    }
}

TEST_F(ViewTest, TypingSearchesTheSortColumn) {
    make({37, 8}, {{"xyz", "1"}, {"Abc", "2"}, {"b", "3"}, {"abd", "4"}, {"", "5"}});
    // Without a sort column nothing is searched.
    frame.SelectRecord(101);
    QTest::keyClicks(frame.VTJRecs, "ab");
    EXPECT_EQ(search.text(), "ab");
    EXPECT_EQ(frame.FocusedRow()->recordId, 101);
    search.clear();
    frame.HeaderClick(1, Qt::NoModifier); // "", Abc, abd, b, xyz
    QTest::keyClicks(frame.VTJRecs, "ab");
    EXPECT_EQ(frame.SelectedCount(), 1);
    EXPECT_EQ(frame.FocusedRow()->recordId, 102);
    QTest::keyClick(frame.VTJRecs, 'd');
    EXPECT_EQ(frame.FocusedRow()->recordId, 104);
    QTest::keyClick(frame.VTJRecs, Qt::Key_Backspace);
    EXPECT_EQ(frame.FocusedRow()->recordId, 102);
    QTest::keyClick(frame.VTJRecs, Qt::Key_Backspace);
    QTest::keyClick(frame.VTJRecs, 'x');
    EXPECT_EQ(search.text(), "ax");
    EXPECT_EQ(frame.FocusedRow()->recordId, 102); // nothing begins with "AX": the selection stays
    search.setText("X");
    EXPECT_EQ(frame.FocusedRow()->recordId, 101);

    // A double click runs the edit action.
    int edits = 0;
    QObject::connect(&edit, &QAction::triggered, [&] { ++edits; });
    frame.resize(300, 200);
    frame.show();
    QTest::qWait(10);
    const QRect cell = frame.VTJRecs->visualRect(frame.Model->index(0, 1));
    QTest::mouseDClick(frame.VTJRecs->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(edits, 1);
}

TEST_F(ViewTest, HintsIconsHeaderMenuAndDrag) {
    make({38, 100, 37}, {{"первая...", "Зелёный", "a"}, {"коротко", "Плохой", ""}, {"", "", "c"}});
    longValues.set(101, 1, "первая\nвторая\nтретья");
    EXPECT_EQ(frame.HintOf(*frame.RowAt(0), 1), "первая\nвторая\nтретья");
    EXPECT_EQ(frame.HintOf(*frame.RowAt(1), 1), " коротко ");
    EXPECT_EQ(frame.HintOf(*frame.RowAt(2), 1), "");
    EXPECT_EQ(frame.HintOf(*frame.RowAt(0), 0), "");

    // Icon data decoded once: the long value becomes the image's index.
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::green);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    longValues.set(101, 2, QString::fromStdString(BytesToHex(std::string_view(png.constData(), size_t(png.size())))));
    longValues.set(102, 2, "0A0B0C0D0E0F");
    EXPECT_FALSE(frame.IconOf(*frame.RowAt(0), 2).isNull());
    EXPECT_EQ(frame.IconCount(), 1);
    EXPECT_EQ(longValues.value(101, 2), "0");
    EXPECT_FALSE(frame.IconOf(*frame.RowAt(0), 2).isNull());
    EXPECT_EQ(frame.IconCount(), 1);
    // Bytes that are no image: no icon, the value stays.
    EXPECT_TRUE(frame.IconOf(*frame.RowAt(1), 2).isNull());
    EXPECT_EQ(longValues.value(102, 2), "0A0B0C0D0E0F");
    EXPECT_TRUE(frame.IconOf(*frame.RowAt(2), 2).isNull());
    frame.ClearColumns();
    EXPECT_EQ(frame.IconCount(), 0);
    frame.AddColumn("Пустая колонка", 0, {}, false, false);
    for (TDspField *f : fields.Fields)
        frame.AddColumn(QString::fromStdString(f->Name), 80, {}, true);

    // The header menu: "Отменить сортировку" first, then a check item per field column.
    frame.HeaderClick(3, Qt::NoModifier);
    QMenu *menu = frame.HeaderMenu();
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[0], &undo);
    EXPECT_TRUE(menu->actions()[1]->isChecked());
    fields.Fields[1]->SettingsChanged = false;
    menu->actions()[2]->trigger(); // hide "П2"
    EXPECT_FALSE(frame.ColumnVisible(2));
    EXPECT_TRUE(frame.VTJRecs->isColumnHidden(2));
    EXPECT_TRUE(fields.Fields[1]->SettingsChanged);
    menu->actions()[0]->trigger();
    EXPECT_EQ(frame.SortColumn(), -1);

    // The selected records travel as their ids.
    frame.SelectRows({frame.RowAt(0), frame.RowAt(2)});
    EXPECT_EQ(frame.SelectedCount(), 2);
    EXPECT_TRUE(frame.HasUnselectedRow());
    std::unique_ptr<QMimeData> mime(frame.Model->mimeData(frame.VTJRecs->selectionModel()->selectedIndexes()));
    EXPECT_EQ(decodeRecordIds(mime->data(kJournalRecordIdsMime)), (std::vector<int32_t>{101, 103}));
    frame.DeleteSelectedRows();
    EXPECT_EQ(order(), (std::vector<int>{102}));
    EXPECT_FALSE(longValues.contains(101, 1));
    EXPECT_TRUE(longValues.contains(102, 2));
}

} // namespace
