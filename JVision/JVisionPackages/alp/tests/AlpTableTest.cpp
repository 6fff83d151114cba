// The alarm table: order, texts, colours, acknowledgement commands, server information, fonts.
#include "AlpTestKit.h"
#include "Alp_list_frm.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Screenshot.h"

#include <QHeaderView>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace alptest;

namespace {

// As the mimic is declared after the environment, it and the table object are destroyed while the
// host services still exist. The type is set before AfterRestoreProperties, so the view that gets
// built is a table.
struct TableFixture {
    Env env;
    QWidget mimic;
    TAlp *object;
    TableFixture() {
        mimic.resize(900, 300);
        object = new TAlp(&mimic);
        object->objtype = TAlp::otTbl;
        // Height first, then width: the table is 880 wide and 260 high, which fits into the mimic.
        object->BaseSizeChanged(260, 880);
        object->AfterRestoreProperties(false);
        object->SetWorkMode();
    }
    TFrame1 *table() { return object->Table(); }
    void add(int32_t id, uint8_t prior, double time, uint8_t station = 0, uint8_t state = 1) {
        // The id also serves as the passport number, so records with different ids are separate
        // entries in the list.
        Record r(id, state, Head(station, 1, 1, uint16_t(id)), 1, prior, time);
        env.client.alarm(station, *r);
    }
    // Reads the ids from the model's rows, so the result is the order shown and not the order of
    // arrival.
    std::vector<int32_t> order() {
        std::vector<int32_t> ids;
        for (TAlpAlarm *a : table()->Model->Rows)
            ids.push_back(a->Id);
        return ids;
    }
};

} // namespace

// Alarms 1 and 3 share priority 3, and the later time puts 3 first. A click on the header turns
// both keys round, so 1 then comes before 3.
TEST(AlpTable, HighestPriorityFirstNewestFirstAndHeaderClicks) {
    TableFixture f;
    f.add(1, 3, 100.0);
    f.add(2, 5, 100.0);
    f.add(3, 3, 200.0);
    f.add(4, 1, 300.0);
    f.table()->Rebuild();
    EXPECT_EQ(f.order(), (std::vector<int32_t>{2, 3, 1, 4}));
    f.table()->HeaderClick(0);
    EXPECT_EQ(f.order(), (std::vector<int32_t>{4, 1, 3, 2})) << "ascending: lowest and oldest first";
    f.table()->HeaderClick(0);
    EXPECT_EQ(f.order(), (std::vector<int32_t>{2, 3, 1, 4}));
    // No rebuild follows here: the record alone must put the row in its place. Priority 5 ties
    // with alarm 2, and time 400 against 100 puts it on top.
    f.add(5, 5, 400.0);
    EXPECT_EQ(f.order().front(), 5) << "a new node is sorted in";

    // Priority hidden: unsorted, in arrival order.
    f.object->Columns[0].Visible = false;
    f.table()->Rebuild();
    EXPECT_EQ(f.table()->Model->SortColumn, -1);
    EXPECT_EQ(f.order(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    // Moved to the third shown position: that column sorts, descending.
    f.object->Columns = DefaultColumns();
    std::swap(f.object->Columns[0], f.object->Columns[2]);
    f.table()->Rebuild();
    EXPECT_EQ(f.table()->Model->SortColumn, 2);
    EXPECT_EQ(f.order(), (std::vector<int32_t>{5, 2, 3, 1, 4}));
}

TEST(AlpTable, CellTexts) {
    TableFixture f;
    Record r(7, 1, Head(2, 1, 4, 12), 1, 4, platform::format::encodeDateTime(2025, 3, 4, 5, 6, 7));
    r.rec.Code = 1;
    setAnalogValue(r.rec.Passp, 1.23456f);
    // The record carries an analog value, so the number is formatted and this text must not
    // appear. With three decimals 1.23456 becomes 1.235.
    r.value = "ignored";
    f.env.client.alarm(2, *r);
    f.object->DecPlace = 3;
    f.table()->Rebuild();
    TAlarmTableModel &m = *f.table()->Model;
    const TAlpAlarm *a = m.Rows.at(0);
    struct Case {
        int column;
        QString text;
    } cases[] = {
        {0, "Выше среднего"}, {1, "04.03.2025 05:06:07"}, {2, "ВПУ"},           {3, "Станция 2"},
        {4, "Группа 4"},      {5, "P12"},                 {6, "Параметр 12"}, {7, "1.235"},
        {8, "Аларм"},         {9, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(m.CellText(a, c.column), c.text) << c.column;
    // A copy, so that codes, kinds and priorities can be varied without touching the row that the
    // model holds.
    TAlpAlarm other = *a;
    // Kinds 2 and 3 show the text that came with the record, while kind 1 formats the number even
    // when the code is unknown. Priorities 0 and 9 lie outside 1 to 5 and give a question mark.
    struct Value {
        uint8_t code, kind, prior;
        QString value, expected, priority;
    } values[] = {
        {6, 2, 9, "Выкл", "Выкл", "?"},
        {9, 3, 1, "текст", "текст", "Низкий"},
        {3, 2, 5, "Вкл", "Вкл", "Высокий"},
        {12, 1, 0, "", "1.235", "?"},
    };
    for (const Value &v : values) {
        other.Code = v.code;
        other.Passp.ValueType = v.kind;
        other.Prior = v.prior;
        other.ValueText = v.value;
        EXPECT_EQ(m.CellText(&other, 7), v.expected) << int(v.code);
        EXPECT_EQ(m.CellText(&other, 0), v.priority);
    }
    other.Code = 12;
    EXPECT_EQ(m.CellText(&other, 2), "?");
}

TEST(AlpTable, RowColoursAndStrikeThroughAsDrawn) {
    TableFixture f;
    for (uint8_t p = 1; p <= 5; ++p)
        f.add(p, p, 100.0 + p);
    f.add(6, 4, 50.0, 0, 2); // returned to norm, not acknowledged
    f.table()->Rebuild();
    f.mimic.show();
    TAlarmTableModel &m = *f.table()->Model;
    // Indexed by priority directly; the empty colour at 0 only fills the slot, since no row here
    // has that priority.
    const QColor expected[] = {{}, QColor(0x80, 0x80, 0x80), QColor(0xC0, 0xDC, 0xC0), QColor(0xFF, 0xFF, 0xFF),
                               QColor(0xFF, 0xFF, 0x00), QColor(0xFF, 0x00, 0x00)};
    const QImage shot = f.table()->VT->viewport()->grab().toImage();
    for (int row = 0; row < m.rowCount(); ++row) {
        const TAlpAlarm *a = m.Rows[row];
        const QRect cell = f.table()->VT->visualRect(m.index(row, 3));
        // The pixel lies two points inside the right edge of the cell, away from where the text
        // begins, so it shows the row colour.
        EXPECT_EQ(QColor(shot.pixel(cell.right() - 2, cell.center().y())), expected[a->Prior]) << "priority " << int(a->Prior);
        // Only the sixth alarm has a state other than 1, so its row alone is struck through,
        // although it shares priority 4 and its colour with another.
        EXPECT_EQ(m.data(m.index(row, 8), Qt::FontRole).value<QFont>().strikeOut(), a->State != 1);
    }
    testing_support::grabToPng(f.object, "alp_table_priorities");
}

// Ids 1, 2 and 3 go to stations 0, 1 and 2, so the station is the id less one. With equal
// priorities the newest is on top, and rows 0 and 2 are therefore alarms 3 and 1.
TEST(AlpTable, AcknowledgingTheSelectionSendsOnePerAlarmToItsStation) {
    TableFixture f;
    f.add(1, 3, 1.0, 0);
    f.add(2, 3, 2.0, 1);
    f.add(3, 3, 3.0, 2);
    f.table()->Rebuild();
    QItemSelectionModel *sel = f.table()->VT->selectionModel();
    for (int row : {0, 2})
        sel->select(f.table()->Model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f.env.rightGranted = false;
    f.table()->actFix->trigger();
    EXPECT_TRUE(f.env.client.acks.empty()) << "refused right: nothing";
    f.env.rightGranted = true;
    f.table()->actFix->trigger();
    ASSERT_EQ(f.env.client.acks.size(), 2u);
    for (const auto &a : f.env.client.acks) {
        EXPECT_EQ(a.station, a.id - 1) << "each to its own station";
        EXPECT_EQ(a.comment, QStringLiteral("Квитирование выделенных алармов"));
        EXPECT_EQ(a.user, QStringLiteral("Оператор"));
    }
    EXPECT_EQ(f.table()->NodeCount(), 3) << "nodes stay until the acknowledged records come";
    f.env.client.acks.clear();
    // Alarm 2 was not selected but is acknowledged as well, which makes three commands.
    f.table()->actFixAll->trigger();
    EXPECT_EQ(f.env.client.acks.size(), 3u);
}

TEST(AlpTable, ServerInformationAndPanels) {
    TableFixture f;
    f.env.client.state(1, true);
    std::vector<std::string> lines;
    // The message boxes are read back from the log. The sink writes into a local vector by
    // reference, so it must be removed before that vector goes out of scope.
    const int sink = platform::log::addSink([&](platform::log::Level, const std::string &l) { lines.push_back(l); });
    platform::clearMessageAnswers();
    f.table()->actShowInfo->trigger();
    EXPECT_EQ(f.table()->PanelText(1), QStringLiteral("Активных серверов 1 из 3"));
    EXPECT_EQ(f.table()->PanelText(2), QStringLiteral("Режим: все алармы"));
    // This object has no parent and is never put into work mode; its box must say that no zones
    // are selected.
    TAlp empty(nullptr);
    empty.objtype = TAlp::otTbl;
    empty.AfterRestoreProperties(false);
    empty.Table()->actShowInfo->trigger();
    platform::log::removeSink(sink);
    std::vector<std::string> boxes;
    for (const auto &l : lines)
        if (l.rfind("Информация о серверах", 0) == 0)
            boxes.push_back(l);
    // The first box belongs to the fixture's table and the second to the object without zones, in
    // the order of the two triggers.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("\"Станция 1\" - доступен"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("\"Станция 2\" - недоступен"), std::string::npos);
    EXPECT_NE(boxes[1].find("Нет выбранных зон"), std::string::npos) << boxes[1];
}

// Rows and header must get the same height. The scale does not simply multiply it: size 12 gives
// 22 at scale 1 and 27 at 1.5, not 33.
TEST(AlpTable, ApplyFontSetsTheRowAndHeaderHeights) {
    TableFixture f;
    struct Case {
        int size;
        double scale;
        int height;
    } cases[] = {{8, 1.0, 18}, {12, 1.0, 22}, {12, 1.5, 27}, {10, 0.55, 15}};
    for (const Case &c : cases) {
        TFont font;
        font.Size = c.size;
        f.table()->ApplyFont(font, c.scale);
        EXPECT_EQ(f.table()->NodeHeight(), c.height);
        EXPECT_EQ(f.table()->VT->header()->height(), c.height);
    }
}
