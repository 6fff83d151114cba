// The calendar settings, the settings dialog, the month view and the day-period diagram over the
// record list of a journal database made by the creation script.
#include "Calendar.h"
#include "CalendarFrame.h"
#include "CalendarItem.h"
#include "CalendarSettings.h"
#include "DiagramPeriodForm.h"
#include "FormView.h"
#include "JournalsFrame.h"
#include "RecordList.h"

#include "EditorsFixture.h"
#include "ModalWindow.h"
#include "Screenshot.h"

#include "DspField.h"
#include "JRecEdit.h"
#include "RecordEditors.h"
#include "Platform/Format/Format.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using editors_test::exec;
using testing_support::WhenModal;

namespace {

// Turns a calendar date into the whole day number that the calendar keeps for ranges and items, so
// expected days compare exactly with startDay(), PeriodStart() and the like. A fraction added to
// the result is a time of that day: + 0.5 is noon.
int32_t day(int y, int m, int d) { return calendar::DayOf(platform::format::encodeDateTime(y, m, d)); }

// Reads the entries in their order in the list, so a comparison checks the sequence of the fields
// as well as which fields are there.
QStringList items(const QComboBox *c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Journal 3 "План работ" beside the record editors' fixture: 31 Начало (12), 32 Окончание (12),
// 33 Задача (37), 34 Описание (37), 35 Готово (8), 36 Проект (37), 37 Примечание (37), 38 Цвет (130),
// 39 Момент (35), 40 Скрытое (12, access 0 for the user).
struct CalendarFixture {
    // The members depend on each other in this order. The constructor fills the database of fx
    // before the list and the calendar exist, and destruction runs backwards: the calendar goes
    // before the list it was built on, and both go before the host widget and the database
    // fixture.
    editors_test::Fixture fx;
    QWidget host;
    QLabel *title = nullptr;
    QMenu menu;
    QAction edit{QStringLiteral("Изменить запись...")};
    int edits = 0;
    std::unique_ptr<JournalRecordList> list;
    std::unique_ptr<JournalCalendar> cal;

    // Writes journals 3 and 4 into the fixture's database, then wires a record list and a calendar
    // together on a plain host widget. Nothing is loaded here: a test stores its settings with
    // store(), calls open(), selects a record and triggers actChangeViewAction to reach the
    // calendar.
    CalendarFixture() {
        const std::string &db = fx.project.dbFile;
        std::vector<std::string> s = {"INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (3, 'План работ', 3)",
                                      "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (4, 'Без календаря', 4)"};
        const std::vector<std::tuple<int, const char *, int>> fields = {
            {31, "Начало", 12},  {32, "Окончание", 12}, {33, "Задача", 37}, {34, "Описание", 37},
            {35, "Готово", 8},   {36, "Проект", 37},    {37, "Примечание", 37}, {38, "Цвет", 130},
            {39, "Момент", 35},  {40, "Скрытое", 12}};
        int n = 0;
        // Each field gets two rows: its definition, with NUMBER running from 0 in the order above,
        // and the user's settings for it. The access value is 0 for field 40 and 2 for the others,
        // which is what later keeps "Скрытое" out of the dialog's lists.
        for (const auto &[id, name, type] : fields) {
            s.push_back("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (" + std::to_string(id) +
                        ", 3, '" + name + "', " + std::to_string(n++) + ", " + std::to_string(type) + ")");
            s.push_back("INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (3, " +
                        std::to_string(id) + ", 'ИВАНОВ', 2, '<field><width>100</width><access>" +
                        (id == 40 ? "0" : "2") + "</access></field>')");
        }
        struct R {
            int id;
            const char *attrs;
            const char *colour;
        };
        // Each record stands for a case. 301 is complete; 302 ends before it starts; 303 has an
        // unreadable start; 304 starts one day before the range shown for March and carries a
        // colour; 305 and 306 lie on either side of that range's last day, 7 April; 307 has an
        // unreadable completion and no end; 308 is far outside. 306 also has no project, and the
        // completions -5 and 250 of 304 and 306 test the clamping.
        const R records[] = {
            {301, "F31=\"01.03.2026\" F32=\"03.03.2026\" F33=\"Монтаж\" F34=\"Шкаф 1\" F35=\"30\" F36=\"Север\" F37=\"доп1\"", ""},
            {302, "F31=\"10.03.2026\" F32=\"05.03.2026\" F33=\"Назад\" F36=\"Юг\"", ""},
            {303, "F31=\"abc\" F33=\"Без даты\" F36=\"Юг\"", ""},
            {304, "F31=\"19.02.2026\" F32=\"21.02.2026\" F33=\"Наладка\" F35=\"-5\" F36=\"Юг\"", "clRed"},
            {305, "F31=\"08.04.2026\" F33=\"Апрель\" F36=\"Север\"", ""},
            {306, "F31=\"07.04.2026\" F33=\"Без проекта\" F35=\"250\"", ""},
            {307, "F31=\"12.03.2026\" F33=\"Проверка\" F35=\"abc\" F36=\"Запад\"", ""},
            {308, "F31=\"10.01.2026\" F33=\"Январь\" F36=\"Север\"", ""},
        };
        // The counter is used again for the records, this time incremented before use, so their
        // numbers run from 1 to 8.
        n = 0;
        for (const R &r : records) {
            // Plain values are attributes of XML_ATTRIBUTES, while the colour field is a child
            // element with its own Color and Description. An empty colour string adds no element
            // at all.
            std::string xml = std::string("<XML_ATTRIBUTES ") + r.attrs + ">";
            if (*r.colour)
                xml += std::string("<F38 Color=\"") + r.colour + "\" Description=\"Срочно\"/>";
            xml += "</XML_ATTRIBUTES>";
            s.push_back("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (" + std::to_string(r.id) +
                        ", 3, " + std::to_string(++n) + ", '" + xml + "')");
        }
        exec(db, s);

        auto *v = new QVBoxLayout(&host);
        title = new QLabel(&host);
        title->setObjectName(QStringLiteral("PnlJName"));
        title->setMinimumHeight(22);
        v->addWidget(title);
        list = std::make_unique<JournalRecordList>(&host);
        v->addWidget(list->RecordPanel);
        cal = std::make_unique<JournalCalendar>(*list, &host);
        // AddLinks puts the calendar's own entries beside setTitle, so it has to run before
        // SetLinks hands the set to the list. In the other order the list would be linked without
        // the calendar.
        RecordListLinks links;
        links.setTitle = [this](const QString &t) { title->setText(t); };
        cal->AddLinks(links);
        list->SetLinks(links);
        // Starts from the links the widget frame already has and replaces three of them, so the
        // others stay in force. The title label becomes the panel of the period buttons, which is
        // why the tests look for SpBtnPrev, SpBtnNext and SpBtnPeriod among its children.
        WidgetFrameLinks wl = list->WidgetFrame->Links();
        wl.popupMenu = &menu;
        wl.editAction = &edit;
        wl.periodButtonPanel = title;
        list->WidgetFrame->SetLinks(wl);
        // Stands in for the record editor: a double click in a calendar view shows up as a higher
        // count instead of a modal dialog.
        QObject::connect(&edit, &QAction::triggered, [this] { ++edits; });
        host.resize(900, 600);
    }

    // The helper returns void because ASSERT_EQ demands it. A failed assertion leaves this helper
    // but not the calling test, which goes on with its next line.
    void store(const planner_view_t &v, int32_t journal = 3) { ASSERT_EQ(calendar::WritePlannerView(v, journal), 0); }

    // The order is fixed: the journal is chosen first, then its columns are loaded, then the
    // records that fill them. If the columns fail to load, the records are not requested.
    void open(int32_t journal = 3) {
        list->SetJournal(journal, journal == 3 ? QStringLiteral("План работ") : QStringLiteral("Без календаря"));
        ASSERT_EQ(list->LoadJournalColumns(), 0);
        list->LoadJournalRecords();
    }

    RecordRow *row(int32_t id) { return list->WidgetFrame->RowOfRecord(id); }
    TCalendarPages &pages() { return cal->Calendar()->Pages(); }

    // The record ids of the items of a view, in item order.
    std::vector<int32_t> itemRecords(CalendarItems &its) {
        // Follows each item's row pointer, so it suits views filled from the record list. Items
        // added by hand, as in the crowded month test, have no row set.
        std::vector<int32_t> out;
        for (const auto &p : its.All())
            out.push_back(p->row->recordId);
        // Sorted by record id, so the comparisons do not depend on the order in which the view
        // created its items.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<int32_t> selectedRecords() {
        std::vector<int32_t> out;
        for (RecordRow *r : list->WidgetFrame->SelectedRows())
            out.push_back(r->recordId);
        // Sorted for the same reason: the order of the selected rows in the table does not matter
        // to the tests.
        std::sort(out.begin(), out.end());
        return out;
    }
    CalendarItem *itemOf(CalendarItems &its, int32_t id) { return its.ItemOf(row(id)); }

    // The point is in the coordinates of w. The month view takes its clicks directly; the diagram
    // scrolls, so its tests click on viewport() instead.
    void click(QWidget *w, const QPoint &at, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseClick(w, b, {}, at); }
};

// Month view settings: start, end, caption with its second part, text, completion and the
// balloon's second text; no projects.
planner_view_t monthSettings() {
    planner_view_t v;
    v.use = true;
    v.start.id = 31;
    // The three values are the use flag, the field id and the column index. The index is not part
    // of the stored text; -1 means that no column has been looked up yet.
    v.end = {true, 32, -1};
    v.caption = {true, 33, -1};
    v.caption2 = {true, 37, -1};
    v.text.id = 34;
    v.progress = {true, 35, -1};
    v.text2 = {true, 37, -1};
    // The project flag decides which view opens: off gives the month view (CalendarMode 1), on
    // gives the day diagram (CalendarMode 2). The id stays set even when the part is off, because
    // it is stored and read back all the same.
    v.project = {false, 36, -1};
    return v;
}

} // namespace

// Takes the settings through their whole life: none stored, written and compared as raw text, read
// back, parsed from irregular texts, and finally a failing read and a failing write. Journal 1
// keeps the good text to the end, so the last check can show that the refused write left it alone.
TEST(CalendarSettings, StoredTextAndItsReading) {
    editors_test::Fixture fx;
    const std::string &db = fx.project.dbFile;
    // Having no settings is different from failing to read them: HasPlannerView answers false, yet
    // ReadPlannerView succeeds and gives the defaults.
    EXPECT_FALSE(calendar::HasPlannerView(1));
    planner_view_t v;
    ASSERT_TRUE(calendar::ReadPlannerView(v, 1));
    EXPECT_EQ(v, planner_view_t{});
    v = monthSettings();
    // These three differ from the defaults 7, 1 and 0. With default values the comparison after
    // reading back would pass even if they had not been stored.
    v.period = 14;
    v.step = 3;
    v.direction = 1;
    ASSERT_EQ(calendar::WritePlannerView(v, 1), 0);
    const std::string expected =
        "<planner><use>True</use><start><id>31</id></start><end><use>True</use><id>32</id></end>"
        "<caption><use>True</use><id>33</id></caption><text><id>34</id></text><progress><use>True</use><id>35</id>"
        "</progress><caption2><use>True</use><id>37</id></caption2><text2><use>True</use><id>37</id></text2>"
        "<project><use>False</use><id>36</id></project><period>14</period><step>3</step><direction>1</direction>"
        "</planner>";
    EXPECT_EQ(jdb_test::rows(db, "SELECT PLANNER FROM DOC_TYPES WHERE ID = 1"), std::vector<std::string>{expected});
    EXPECT_TRUE(calendar::HasPlannerView(1));
    planner_view_t back;
    ASSERT_TRUE(calendar::ReadPlannerView(back, 1));
    EXPECT_EQ(back, v);

    // Any order, booleans in any letter case or 0, unreadable ids -1, missing parts the defaults.
    struct Case {
        const char *text;
        bool use, endUse;
        int32_t endId, period, step;
    };
    // In the first row the id "x" gives -1, the use value 0 gives false, and the absent step gives
    // 1. In the second row "yes" counts as true. An empty planner element and a foreign root
    // element both parse without an error and leave the defaults, so the use flag inside the
    // foreign root is not picked up.
    const Case cases[] = {
        {"<planner><period>9</period><use>TRUE</use><end><id>x</id><use>0</use></end></planner>", true, false, -1, 9, 1},
        {"<planner><use>false</use><end><use>yes</use><id>5</id></end><step>4</step></planner>", false, true, 5, 7, 4},
        {"<planner/>", false, false, -1, 7, 1},
        {"<other><use>True</use></other>", false, false, -1, 7, 1},
    };
    for (const Case &c : cases) {
        planner_view_t p;
        std::string error;
        ASSERT_TRUE(calendar::ParsePlannerText(c.text, p, error)) << c.text;
        EXPECT_EQ(p.use, c.use) << c.text;
        EXPECT_EQ(p.end.use, c.endUse) << c.text;
        EXPECT_EQ(p.end.id, c.endId) << c.text;
        EXPECT_EQ(p.period, c.period) << c.text;
        EXPECT_EQ(p.step, c.step) << c.text;
    }

    // An unreadable period stops the read: the box, the debug event, what was read before stays.
    editors_test::execParams(db, "UPDATE DOC_TYPES SET PLANNER = ? WHERE ID = 2",
                             {std::string("<planner><use>True</use><period>abc</period><step>5</step></planner>")});
    // Emptied so that the size checks below count just the messages and events of this one read.
    fx.project.messages.clear();
    fx.project.events.clear();
    planner_view_t bad;
    EXPECT_FALSE(calendar::ReadPlannerView(bad, 2));
    // The text is read in its own order: use comes before the bad period and is taken, the period
    // keeps its default 7, and the 5 that follows for the step is not reached, so the step stays
    // 1.
    EXPECT_TRUE(bad.use);
    EXPECT_EQ(bad.period, 7);
    EXPECT_EQ(bad.step, 1);
    ASSERT_EQ(fx.project.messages.size(), 1u);
    // rfind with start position 0 can match at the very beginning only, so a result of 0 means
    // that the message starts with this text. What follows it, the error's own wording, is left
    // open.
    EXPECT_EQ(fx.project.messages[0].rfind("Ошибка!: Ошибка при чтении формы представления из БД:\n", 0), 0u)
        << fx.project.messages[0];
    ASSERT_EQ(fx.project.events.size(), 1u);

    // A refused write: the box and the event, the stored text as it was.
    exec(db, {"CREATE EXCEPTION NO_PLANNER 'планы запрещены'",
              "CREATE TRIGGER DOC_TYPES_NO_PLANNER FOR DOC_TYPES BEFORE UPDATE AS BEGIN "
              "IF (NEW.PLANNER IS DISTINCT FROM OLD.PLANNER) THEN EXCEPTION NO_PLANNER; END"});
    DM->Disconnect(); // the next statement attaches anew and sees the trigger
    fx.project.messages.clear();
    fx.project.events.clear();
    planner_view_t other = v;
    // The stored period is 14. Without a difference the trigger would not fire and the write would
    // succeed.
    other.period = 30;
    EXPECT_EQ(calendar::WritePlannerView(other, 1), -1);
    ASSERT_EQ(fx.project.messages.size(), 1u);
    EXPECT_NE(fx.project.messages[0].find("NO_PLANNER; планы запрещены"), std::string::npos) << fx.project.messages[0];
    EXPECT_EQ(fx.project.messages[0].rfind("Ошибка!: ", 0), 0u);
    EXPECT_EQ(fx.project.events.size(), 1u);
    EXPECT_EQ(jdb_test::rows(db, "SELECT PLANNER FROM DOC_TYPES WHERE ID = 1"), std::vector<std::string>{expected});
}

// Checks the calendar's pure calculations, which need no database: reading dates, turning a
// completion text into the item's value, the day ranges of both views, and the overlap test that
// decides whether a record gets an item.
TEST(CalendarSettings, DatesCompletionAndRanges) {
    struct DateCase {
        int32_t type;
        const char *text;
        bool ok;
        double value;
    };
    // The field type decides what is accepted. Type 12 refuses a text with a time, type 35 takes a
    // date with or without one, and type 37 refuses even a well-formed date.
    const DateCase dates[] = {
        {12, "10.01.2026", true, platform::format::encodeDateTime(2026, 1, 10)},
        {12, "10.01.2026 10:30", false, 0},
        {35, "10.01.2026 10:30", true, platform::format::encodeDateTime(2026, 1, 10, 10, 30)},
        {35, "10.01.2026", true, platform::format::encodeDateTime(2026, 1, 10)},
        {12, "", false, 0},
        {12, "abc", false, 0},
        {37, "10.01.2026", false, 0},
    };
    for (const DateCase &c : dates) {
        // The start value matters for the readable texts alone; what a refused text leaves in v is
        // not checked.
        double v = -1;
        EXPECT_EQ(calendar::ParseCalendarDate(c.type, c.text, v), c.ok) << c.type << " " << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    // The item keeps 100 - v (truncated, clamped); the views draw the rest as done.
    const std::pair<const char *, int> completions[] = {{"30", 70}, {"-5", 100}, {"250", 0}, {"abc", 100},
                                                        {"99,9", 1}, {"", 100}, {"0", 100}, {"100", 0}};
    for (const auto &[text, item] : completions)
        EXPECT_EQ(calendar::CompletionOfText(text), item) << text;

    struct Month {
        int y, m;
        int32_t first, last;
    };
    // The range runs from the 20th of the month before to the 7th of the month after, whatever the
    // lengths of the months. January and December show that the year changes with it.
    const Month months[] = {{2026, 3, day(2026, 2, 20), day(2026, 4, 7)},
                            {2026, 1, day(2025, 12, 20), day(2026, 2, 7)},
                            {2026, 12, day(2026, 11, 20), day(2027, 1, 7)}};
    for (const Month &c : months) {
        int32_t f = 0, l = 0;
        calendar::MonthRange(c.y, c.m, f, l);
        EXPECT_EQ(f, c.first) << c.m;
        EXPECT_EQ(l, c.last) << c.m;
    }
    int32_t f = 0, l = 0;
    // The first day is the anchor minus half the length, rounded down, and the last follows from
    // the length. Seven days around the 10th: 10 - 3 = 7, up to 13. Four days: 10 - 2 = 8, up to
    // 11, so an even length has one day more before the anchor than after it.
    calendar::DiagramRange(day(2026, 1, 10), 7, f, l);
    EXPECT_EQ(f, day(2026, 1, 7));
    EXPECT_EQ(l, day(2026, 1, 13));
    calendar::DiagramRange(day(2026, 1, 10), 4, f, l);
    EXPECT_EQ(f, day(2026, 1, 8));
    EXPECT_EQ(l, day(2026, 1, 11));
    // Overlapping the range: starting inside it (its last day whole), or before it and reaching in.
    const double a = day(2026, 2, 20), b = day(2026, 4, 7);
    // An item at noon on the last day is in, and one starting at the next midnight is out. At the
    // other end, reaching midnight of the first day is enough, while ending at 0.9 of the day
    // before is not.
    EXPECT_TRUE(calendar::Overlaps(day(2026, 4, 7) + 0.5, day(2026, 4, 7) + 0.5, a, b));
    EXPECT_FALSE(calendar::Overlaps(day(2026, 4, 8), day(2026, 4, 9), a, b));
    EXPECT_TRUE(calendar::Overlaps(day(2026, 2, 1), day(2026, 2, 20), a, b));
    EXPECT_FALSE(calendar::Overlaps(day(2026, 2, 1), day(2026, 2, 19) + 0.9, a, b));
}

// Checks the settings dialog in three passes: which fields each list offers, which controls each
// check box enables, and what OK stores and a second dialog shows again. The second pass works
// with no stored settings, so it starts from everything off.
TEST(CalendarFormView, ListsByTypeEnablingAndStoring) {
    CalendarFixture c;
    const std::string &db = c.fx.project.dbFile;
    TFormView dlg(3);
    dlg.LoadSettings();
    // Integer only for completion; dates for start and end and the text lists; the hidden field nowhere.
    EXPECT_EQ(items(dlg.CmbProgress), (QStringList{"Готово"}));
    EXPECT_EQ(items(dlg.CmbStart), (QStringList{"Начало", "Окончание", "Момент"}));
    EXPECT_EQ(items(dlg.CmbEnd), items(dlg.CmbStart));
    const QStringList texts{"Начало", "Окончание", "Задача", "Описание", "Проект", "Примечание", "Цвет", "Момент"};
    for (QComboBox *cb : {dlg.CmbCaption, dlg.CmbText, dlg.CmbCaption2, dlg.CmbText2, dlg.CmbProject})
        EXPECT_EQ(items(cb), texts) << cb->objectName().toStdString();
    // Integer and float fields only for completion; a time field among the texts only.
    {
        TFormView shift(1);
        shift.LoadSettings();
        EXPECT_EQ(items(shift.CmbProgress), (QStringList{"Номер", "Нагрузка"}));
        EXPECT_EQ(items(shift.CmbStart), (QStringList{"Дата", "Начало"}));
        EXPECT_TRUE(items(shift.CmbText).contains("Время"));
        EXPECT_FALSE(items(shift.CmbText).contains("Нагрузка"));
        EXPECT_FALSE(items(shift.CmbText).contains("Секрет")); // no access
    }
    // No settings yet: first entries, everything off and disabled.
    for (QComboBox *cb : {dlg.CmbStart, dlg.CmbEnd, dlg.CmbCaption, dlg.CmbText, dlg.CmbProgress, dlg.CmbProject})
        EXPECT_EQ(cb->currentIndex(), 0);
    EXPECT_FALSE(dlg.CBUse->isChecked());
    EXPECT_FALSE(dlg.GBFields->isEnabled());
    EXPECT_EQ(dlg.SpinPeriod->value(), 7);
    EXPECT_EQ(dlg.SpinStep->value(), 1);
    EXPECT_TRUE(dlg.RBHorizontal->isChecked());

    dlg.show();
    // Clicks near the left edge, where the box itself is drawn. The default point is the centre of
    // the widget, which in a wide check box can lie outside the part that reacts.
    QTest::mouseClick(dlg.CBUse, Qt::LeftButton, {}, QPoint(6, dlg.CBUse->height() / 2));
    ASSERT_TRUE(dlg.CBUse->isChecked());
    EXPECT_TRUE(dlg.GBFields->isEnabled());
    // The controls form a chain. CBUse enables the group, but each optional part waits for its own
    // box: CBCaption opens its list and CBCaption2, CBCaption2 opens the second caption's list,
    // and CBProject opens the period and direction controls.
    EXPECT_FALSE(dlg.CmbEnd->isEnabled());
    EXPECT_FALSE(dlg.CBCaption2->isEnabled());
    EXPECT_FALSE(dlg.SpinPeriod->isEnabled());
    EXPECT_FALSE(dlg.RBVertical->isEnabled());
    dlg.CBCaption->click();
    EXPECT_TRUE(dlg.CmbCaption->isEnabled());
    EXPECT_TRUE(dlg.CBCaption2->isEnabled());
    EXPECT_FALSE(dlg.CmbCaption2->isEnabled());
    dlg.CBCaption2->click();
    EXPECT_TRUE(dlg.CmbCaption2->isEnabled());
    dlg.CBProject->click();
    EXPECT_TRUE(dlg.SpinPeriod->isEnabled());
    EXPECT_TRUE(dlg.LblDirection->isEnabled());
    testing_support::grabToPng(&dlg, "calendar_formview");
    dlg.CBProject->click();
    dlg.CBCaption2->click();
    dlg.CBCaption->click();
    EXPECT_FALSE(dlg.CmbCaption2->isEnabled());
    EXPECT_FALSE(dlg.CBCaption2->isEnabled());

    // OK stores the first ids with every optional part off.
    dlg.BtnOk->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(jdb_test::rows(db, "SELECT PLANNER FROM DOC_TYPES WHERE ID = 3"),
              std::vector<std::string>{
                  "<planner><use>True</use><start><id>31</id></start><end><use>False</use><id>31</id></end>"
                  "<caption><use>False</use><id>31</id></caption><text><id>31</id></text><progress><use>False</use>"
                  "<id>35</id></progress><caption2><use>False</use><id>31</id></caption2><text2><use>False</use>"
                  "<id>31</id></text2><project><use>False</use><id>31</id></project><period>7</period><step>1</step>"
                  "<direction>0</direction></planner>"});

    // Stored choices come back; a vanished field falls back to the first entry.
    planner_view_t v = monthSettings();
    v.project = {true, 36, -1};
    // No field has the id 999, so it stands for a field that was deleted after the settings were
    // stored.
    v.caption2.id = 999;
    v.period = 12;
    v.step = 3;
    v.direction = 1;
    c.store(v);
    TFormView again(3);
    again.LoadSettings();
    EXPECT_EQ(again.CmbEnd->currentText(), "Окончание");
    EXPECT_EQ(again.CmbText->currentText(), "Описание");
    EXPECT_EQ(again.CmbProject->currentText(), "Проект");
    EXPECT_EQ(again.CmbCaption2->currentIndex(), 0);
    EXPECT_TRUE(again.CBProject->isChecked());
    EXPECT_TRUE(again.CBText2->isChecked());
    EXPECT_EQ(again.SpinPeriod->value(), 12);
    EXPECT_EQ(again.SpinStep->value(), 3);
    EXPECT_TRUE(again.RBVertical->isChecked());
    EXPECT_TRUE(again.SpinPeriod->isEnabled());
    planner_view_t collected = again.CollectSettings();
    // Collecting reads the id from the selected entry. The unknown 999 fell back to entry 0, so it
    // comes out as 31; everything else has to come back as it was stored.
    v.caption2.id = 31;
    EXPECT_EQ(collected, v);
}

// Follows the month view from opening to closing: the items built from the records, clicks passed
// back to the list's selection, moving between months, and changes in the list passed on to the
// items. The steps build on each other, since the shown month and the selection carry over from
// one to the next.
TEST(CalendarMonthView, ItemsSelectionAndBalloons) {
    CalendarFixture c;
    c.store(monthSettings());
    c.open();
    ASSERT_TRUE(c.list->actChangeViewAction->isEnabled());
    ASSERT_NE(c.row(301), nullptr);
    // Selected before the switch because the view opens on the selected record's start: 1 March
    // for record 301, hence the title and date checked below.
    c.list->WidgetFrame->SelectRows({c.row(301)});
    c.host.show();
    c.list->actChangeViewAction->trigger();
    ASSERT_EQ(c.list->WidgetFrame->CalendarMode(), 1);
    TMonthView *m = c.pages().MonthView();
    EXPECT_TRUE(m->isVisible());
    EXPECT_EQ(m->Title(), "Март 2026");
    EXPECT_EQ(m->Date(), QDate(2026, 3, 1));
    // 20 February to 7 April: 301, 304 (from 19 February), 306 (7 April) and 307; 302 ends before it
    // starts, 303 has no date, 305 and 308 lie outside.
    EXPECT_EQ(c.itemRecords(m->Items()), (std::vector<int32_t>{301, 304, 306, 307}));
    CalendarItem *it = c.itemOf(m->Items(), 301);
    ASSERT_NE(it, nullptr);
    EXPECT_TRUE(it->selected);
    // The caption and the second caption are joined with a space.
    EXPECT_EQ(it->caption, "Монтаж доп1");
    EXPECT_TRUE(it->captionShown);
    EXPECT_EQ(it->text, "Шкаф 1");
    EXPECT_EQ(it->completion, 70);
    EXPECT_EQ(it->startDay(), day(2026, 3, 1));
    EXPECT_EQ(it->endDay(), day(2026, 3, 3));
    EXPECT_EQ(c.itemOf(m->Items(), 304)->completion, 100);
    EXPECT_EQ(c.itemOf(m->Items(), 306)->completion, 0);
    EXPECT_EQ(c.itemOf(m->Items(), 307)->completion, 100);
    EXPECT_EQ(c.itemOf(m->Items(), 304)->colour, QColor(255, 0, 0));
    // The balloon: caption, text and the second text.
    ASSERT_TRUE(m->BalloonText);
    EXPECT_EQ(m->BalloonText(*it), "Монтаж доп1\nШкаф 1\nдоп1");
    // Record 307 has a caption but no second caption, text or second text. The joining space and
    // the line break before the text remain, while the empty second text adds no further line
    // break.
    EXPECT_EQ(m->BalloonText(*c.itemOf(m->Items(), 307)), "Проверка \n");
    // The period buttons exist in the title panel but belong to the diagram, so they stay hidden
    // here.
    EXPECT_FALSE(c.title->findChild<QToolButton *>("SpBtnPrev")->isVisible());
    testing_support::grabToPng(&c.host, "calendar_month");

    // Clicking an item selects its record alone; a day selects every record on it.
    CalendarItem *item307 = c.itemOf(m->Items(), 307);
    const QRect r307 = m->ItemRect(item307);
    // A null rectangle means the item is not drawn; its centre would be no usable place to click.
    ASSERT_FALSE(r307.isNull());
    c.click(m, r307.center());
    EXPECT_EQ(c.selectedRecords(), std::vector<int32_t>{307});
    EXPECT_EQ(m->Date(), QDate(2026, 3, 12));
    const QRect d2 = m->DayRect(QDate(2026, 3, 2));
    // The point is near the bottom left corner of the cell, clear of the bar of record 301 that
    // crosses this day, so the click hits the day and not the item. Record 301 is still selected,
    // as it runs from 1 to 3 March.
    c.click(m, QPoint(d2.left() + 3, d2.bottom() - 2));
    EXPECT_EQ(c.selectedRecords(), std::vector<int32_t>{301});
    EXPECT_TRUE(c.itemOf(m->Items(), 301)->selected);
    EXPECT_FALSE(c.itemOf(m->Items(), 307)->selected);
    EXPECT_EQ(m->Date(), QDate(2026, 3, 2));
    // A day without records clears the list's selection; arrows move the day.
    const QRect d25 = m->DayRect(QDate(2026, 3, 25));
    c.click(m, d25.center());
    EXPECT_TRUE(c.selectedRecords().empty());
    QTest::keyClick(m, Qt::Key_Left);
    EXPECT_EQ(m->Date(), QDate(2026, 3, 24));
    // Double clicks run "Изменить запись...".
    QTest::mouseDClick(m, Qt::LeftButton, {}, m->ItemRect(c.itemOf(m->Items(), 301)).center());
    EXPECT_GE(c.edits, 1);
    // The next month: refilled for April (20 March to 7 May).
    m->NextButton()->click();
    EXPECT_EQ(m->Title(), "Апрель 2026");
    // Record 306 on 7 April appears in both months because the ranges overlap; in March it was on
    // the last day shown. Record 301 ended on 3 March, before this range begins.
    EXPECT_EQ(c.itemRecords(m->Items()), (std::vector<int32_t>{305, 306}));
    // New records take the view's date.
    planner_info_t info;
    c.cal->FillPlannerInfo(info);
    EXPECT_TRUE(info.Active);
    EXPECT_EQ(info.DateFieldId, 31);
    EXPECT_DOUBLE_EQ(info.Date, calendar::DayOfDate(m->Date()));
    // The month view has no projects, so a new record gets a date but no text field to fill in.
    EXPECT_EQ(info.TextFieldId, 0);

    // An edited record whose start no longer reads loses its item; a new start moves it.
    m->PrevButton()->click();
    RecordRow *r = c.row(301);
    const int startColumn = c.cal->View.start.index;
    ASSERT_GE(startColumn, 1);
    // Changes the cell text directly, as an edit would, and then asks for the one item to be
    // brought up to date. The column comes from View.start.index, which was looked up when the
    // journal was opened.
    r->texts[startColumn] = QStringLiteral("испорчено");
    c.list->WidgetFrame->UpdateCalendarItem(r);
    EXPECT_EQ(c.itemOf(m->Items(), 301), nullptr);
    // 2 March is still before the end, 3 March. A start after the end would leave the record
    // without an item, as with 302.
    r->texts[startColumn] = QStringLiteral("02.03.2026");
    c.list->WidgetFrame->UpdateCalendarItem(r);
    ASSERT_NE(c.itemOf(m->Items(), 301), nullptr);
    EXPECT_EQ(c.itemOf(m->Items(), 301)->startDay(), day(2026, 3, 2));
    // Deleted rows take their items with them.
    c.list->WidgetFrame->SelectRows({c.row(301), c.row(307)});
    c.list->WidgetFrame->DeleteSelectedRows();
    EXPECT_EQ(c.itemRecords(m->Items()), (std::vector<int32_t>{304, 306}));
    c.list->WidgetFrame->ClearRows();
    EXPECT_EQ(m->Items().Count(), 0u);

    // Back to the table.
    c.list->actChangeViewAction->trigger();
    EXPECT_EQ(c.list->WidgetFrame->CalendarMode(), 0);
    // info still holds the active values from the month view, so this also shows that the call
    // resets the flag.
    c.cal->FillPlannerInfo(info);
    EXPECT_FALSE(info.Active);
}

// Paints one item into an image and counts pixels along a single line through its progress bar, so
// the check covers the drawn result and catches a bar that shows the remaining part as done.
TEST(CalendarMonthView, DrawsThePartDone) {
    // A record at 30 % shows 30 % of the bar done.
    CalendarItem item;
    item.text = QStringLiteral("x");
    item.completion = calendar::CompletionOfText("30");
    item.completionShown = true;
    // A light yellow, different from the white of the bar's open part, so the item's own
    // background is not counted as bar.
    item.colour = QColor(0xFF, 0xFF, 0xC0);
    QImage img(204, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&img);
        calendar::PaintItem(p, item, QRect(0, 0, 204, 40), QApplication::palette(), false);
    }
    int done = 0, bar = 0;
    const int y = 40 - 5; // inside the bar along the bottom
    // Leaves out three pixels at each side for the frame. Pixels in neither of the two bar colours
    // are skipped, so a border inside the line does not distort the share.
    for (int x = 3; x < 201; ++x) {
        const QColor px = img.pixelColor(x, y);
        if (px == QColor(0x2E, 0x8B, 0x57))
            ++done;
        if (px == QColor(0x2E, 0x8B, 0x57) || px == QColor(Qt::white))
            ++bar;
    }
    // Shows that the line really runs through the bar, and keeps the division below from having a
    // zero divisor.
    ASSERT_GT(bar, 150);
    EXPECT_NEAR(double(done) / bar, 0.30, 0.03);
}

// Uses the month view alone, without list or database, with more items on one day than its cell
// can hold. Nine one-day items and one week-long item share 5 March.
TEST(CalendarMonthView, CrowdedDaysSayWhatIsNotShown) {
    TMonthView m;
    m.resize(500, 560);
    m.SetDate(QDate(2026, 3, 5));
    for (int i = 0; i < 9; ++i) {
        CalendarItem &it = m.Items().Add();
        it.start = it.end = day(2026, 3, 5);
        it.text = QString::number(i);
    }
    CalendarItem &week = m.Items().Add();
    week.start = day(2026, 3, 2);
    week.end = day(2026, 3, 8);
    week.text = QStringLiteral("неделя");
    m.show();
    // The long item takes the first lane of the whole week; the rest of 5 March fills the lanes left.
    EXPECT_FALSE(m.ItemRect(&week).isNull());
    // An item that found no lane has a null rectangle, so the others are the ones drawn.
    const int shown = int(std::count_if(m.Items().All().begin(), m.Items().All().end(),
                                        [&](const auto &p) { return !m.ItemRect(p.get()).isNull(); }));
    EXPECT_GT(shown, 1);
    // Ten items touch 5 March, the nine short ones and the week, so what is not drawn must equal
    // the hidden count. The other days of the week hold the long item alone, which is drawn, so 4
    // March hides nothing.
    EXPECT_EQ(m.HiddenOn(QDate(2026, 3, 5)), 10 - shown);
    EXPECT_EQ(m.HiddenOn(QDate(2026, 3, 4)), 0);
    testing_support::grabToPng(&m, "calendar_month_crowded");
}

// Follows the day diagram: period and project rows, clicks and the values they give a new record,
// moving by the step, and choosing a period in the dialog. Positions count the projects from 0 and
// day indexes count from PeriodStart(), so index 8 is 22 February while the period starts on the
// 14th.
TEST(CalendarDiagram, ProjectsPeriodsAndNewRecords) {
    CalendarFixture c;
    planner_view_t v = monthSettings();
    v.project = {true, 36, -1};
    v.period = 30;
    v.step = 2;
    v.direction = 1;
    c.store(v);
    c.open();
    c.list->WidgetFrame->SelectRows({c.row(301)});
    c.host.show();
    c.list->actChangeViewAction->trigger();
    ASSERT_EQ(c.list->WidgetFrame->CalendarMode(), 2);
    TDayDiagram *d = c.pages().Diagram();
    EXPECT_TRUE(d->isVisible());
    // 1 March - 15 days: 14 February to 15 March.
    EXPECT_EQ(d->PeriodStart(), day(2026, 2, 14));
    EXPECT_EQ(d->PeriodEnd(), day(2026, 3, 15));
    // The first entry is the heading with the number of projects. The projects follow in the order
    // of their records 301, 304 and 307; sorted by name, "Запад" would come first.
    EXPECT_EQ(d->Captions(), (QStringList{"Проекты (3)", "Север", "Юг", "Запад"}));
    EXPECT_EQ(d->Positions(), 3);
    EXPECT_EQ(c.itemRecords(d->Items()), (std::vector<int32_t>{301, 304, 307}));
    EXPECT_EQ(c.itemOf(d->Items(), 301)->position, 0);
    EXPECT_EQ(c.itemOf(d->Items(), 304)->position, 1);
    EXPECT_EQ(c.itemOf(d->Items(), 307)->position, 2);
    EXPECT_TRUE(d->RotatedDates());
    EXPECT_EQ(d->SideBarWidth(), 60);
    EXPECT_EQ(d->HeaderHeight(), 130);
    // A smaller height is not taken; the header stays at 130.
    d->SetHeaderHeight(90);
    EXPECT_EQ(d->HeaderHeight(), 130);
    QToolButton *prev = c.title->findChild<QToolButton *>("SpBtnPrev");
    QToolButton *next = c.title->findChild<QToolButton *>("SpBtnNext");
    QToolButton *period = c.title->findChild<QToolButton *>("SpBtnPeriod");
    ASSERT_TRUE(prev && next && period);
    EXPECT_TRUE(prev->isVisible());
    EXPECT_EQ(prev->toolTip(), "Назад");
    EXPECT_EQ(next->toolTip(), "Вперед");
    EXPECT_EQ(period->toolTip(), "Изменить период");
    testing_support::grabToPng(&c.host, "calendar_diagram");

    // An item click selects its record; an empty cell clears the list and picks the day and project.
    // Scrolled to the anchor, 1 March.
    EXPECT_TRUE(d->viewport()->rect().contains(d->ItemRect(c.itemOf(d->Items(), 301)).center()));
    // Day 5 is 19 February, where record 304 starts. It has to be scrolled into view first, or its
    // rectangle would lie outside the viewport that gets the click.
    d->EnsureDayVisible(5);
    const QRect r304 = d->ItemRect(c.itemOf(d->Items(), 304));
    ASSERT_FALSE(r304.isNull());
    QTest::mouseClick(d->viewport(), Qt::LeftButton, {}, r304.center());
    EXPECT_EQ(c.selectedRecords(), std::vector<int32_t>{304});
    d->EnsureDayVisible(8);
    // Record 304 ends on 21 February, so this is the first free cell after it in that row.
    const QRect cell = d->CellRect(1, 8); // Юг, 22 February
    ASSERT_FALSE(cell.isNull());
    ASSERT_TRUE(d->viewport()->rect().contains(cell.center()));
    QTest::mouseClick(d->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(c.selectedRecords().empty());
    EXPECT_EQ(d->SelectedPosition(), 1);
    EXPECT_DOUBLE_EQ(c.pages().SelectedCalendarDate(), day(2026, 2, 22));
    EXPECT_EQ(c.pages().SelectedProject(), "Юг");
    // The colour of a project comes from its records: 304 gives "Юг" its clRed.
    EXPECT_EQ(c.pages().SelectedProjectColour(), "clRed");
    planner_info_t info;
    c.cal->FillPlannerInfo(info);
    EXPECT_TRUE(info.Active);
    EXPECT_EQ(info.DateFieldId, 31);
    EXPECT_DOUBLE_EQ(info.Date, day(2026, 2, 22));
    EXPECT_EQ(info.TextFieldId, 36);
    EXPECT_EQ(info.Text, "Юг");
    EXPECT_EQ(info.TextExtra, "clRed");
    // The value-list editor of a new record starts with that day and project.
    PlannerInfo = info;
    {
        QByteArray stream;
        // Prepared before the call that opens the dialog, because that call does not return until
        // the dialog is closed. The handler works inside the open dialog, and ran() proves that it
        // was reached.
        WhenModal w([](QWidget *dlg) {
            auto *e = qobject_cast<TfrmJRecEdit *>(dlg);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->RowText(editors_test::rowOf(e, "Начало")), "22.02.2026");
            EXPECT_EQ(e->RowText(editors_test::rowOf(e, "Проект")), "Юг");
            e->BtnOk->click();
        });
        EXPECT_EQ(ShowJournalRecordEditor(false, true, false, &stream, 3, 0, nullptr), 1);
        EXPECT_TRUE(w.ran());
        const std::string xml = stream.toStdString();
        EXPECT_EQ(editors_test::attr(xml, "F31"), "22.02.2026");
        EXPECT_EQ(editors_test::attr(xml, "F36"), "Юг");
    }
    PlannerInfo = planner_info_t{};
    // The record list's popup menu opens on the right button.
    QTest::mouseClick(d->viewport(), Qt::RightButton, {}, d->CellRect(2, 9).center());
    EXPECT_TRUE(c.menu.isVisible());
    // Closed before the next clicks, since an open popup takes the mouse input for itself.
    c.menu.hide();
    // A project without a record colour answers the window colour.
    QTest::mouseClick(d->viewport(), Qt::LeftButton, {}, d->CellRect(0, 9).center());
    d->EnsureDayVisible(5);
    EXPECT_EQ(c.pages().SelectedProjectColour(), "clWindow");
    // Double click on an item edits it.
    const int before = c.edits;
    QTest::mouseDClick(d->viewport(), Qt::LeftButton, {}, d->ItemRect(c.itemOf(d->Items(), 304)).center());
    EXPECT_EQ(c.edits, before + 1);

    // Period 7 around 10 January: 7 to 13; ">" with step 2: 9 to 15.
    v.period = 7;
    v.direction = 0;
    c.store(v);
    // The new settings take effect by leaving the calendar, opening the journal again and
    // switching back. The diagram and the buttons fetched earlier are the same objects afterwards,
    // so d, next and prev remain usable.
    c.list->actChangeViewAction->trigger(); // back to the table
    c.open();
    c.list->WidgetFrame->SelectRows({c.row(308)});
    c.list->actChangeViewAction->trigger();
    ASSERT_EQ(c.list->WidgetFrame->CalendarMode(), 2);
    EXPECT_EQ(d->PeriodStart(), day(2026, 1, 7));
    EXPECT_EQ(d->PeriodEnd(), day(2026, 1, 13));
    EXPECT_EQ(d->SideBarWidth(), 20);
    EXPECT_EQ(d->Captions(), (QStringList{"Проекты (1)", "Север"}));
    next->click();
    EXPECT_EQ(d->PeriodStart(), day(2026, 1, 9));
    EXPECT_EQ(d->PeriodEnd(), day(2026, 1, 15));
    EXPECT_EQ(c.itemRecords(d->Items()), std::vector<int32_t>{308});
    prev->click();
    EXPECT_EQ(d->PeriodStart(), day(2026, 1, 7));

    // The period dialog with 5 and 1 March swapped: 1 to 5 March; ">" keeps five days.
    {
        WhenModal w([](QWidget *dlg) {
            auto *f = qobject_cast<TDiagramPeriodForm *>(dlg);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->windowTitle(), " Период отображения");
            // The dialog starts with both ends of the period currently shown.
            EXPECT_EQ(f->MonthCalendar1->selectedDate(), QDate(2026, 1, 7));
            EXPECT_EQ(f->MonthCalendar2->selectedDate(), QDate(2026, 1, 13));
            f->MonthCalendar1->setSelectedDate(QDate(2026, 3, 5));
            f->MonthCalendar2->setSelectedDate(QDate(2026, 3, 1));
            testing_support::grabToPng(f, "calendar_period");
            f->BtnOk->click();
        });
        period->click();
        EXPECT_TRUE(w.ran());
    }
    EXPECT_EQ(d->PeriodStart(), day(2026, 3, 1));
    EXPECT_EQ(d->PeriodEnd(), day(2026, 3, 5));
    // Counted with both end days, 1 to 5 March. The dialog's choice replaces the stored length of
    // 7, while the step of 2 stays, so the next click leads to 3 to 7 March.
    EXPECT_EQ(c.pages().CurrentPeriod(), 5);
    EXPECT_EQ(c.itemRecords(d->Items()), (std::vector<int32_t>{301}));
    next->click();
    EXPECT_EQ(d->PeriodStart(), day(2026, 3, 3));
    EXPECT_EQ(d->PeriodEnd(), day(2026, 3, 7));
    // Cancel changes nothing.
    {
        WhenModal w([](QWidget *dlg) { static_cast<TDiagramPeriodForm *>(dlg)->BtnCancel->click(); });
        period->click();
        EXPECT_TRUE(w.ran());
    }
    EXPECT_EQ(d->PeriodStart(), day(2026, 3, 3));
    EXPECT_EQ(c.pages().CurrentPeriod(), 5);
}

// Separates two states: a journal without settings cannot open the calendar, and one whose
// settings are switched off can, but sees no items. The second is then switched on through the
// settings dialog while the calendar is open.
TEST(CalendarSwitch, JournalWithoutSettingsOrWithUseOff) {
    CalendarFixture c;
    // No PLANNER: "Календарь" stays disabled.
    c.open(4);
    EXPECT_FALSE(c.list->actChangeViewAction->isEnabled());
    // Use off: the calendar opens and stays empty.
    planner_view_t v = monthSettings();
    v.use = false;
    c.store(v);
    c.open();
    ASSERT_TRUE(c.list->actChangeViewAction->isEnabled());
    c.list->actChangeViewAction->trigger();
    ASSERT_EQ(c.list->WidgetFrame->CalendarMode(), 1);
    EXPECT_EQ(c.pages().MonthView()->Items().Count(), 0u);
    // Gives the rebuild a record to open on, so the month it shows is March, which has items.
    c.list->WidgetFrame->SelectRows({c.row(301)});
    // The settings dialog from the list's action: OK rereads and rebuilds.
    {
        WhenModal w([](QWidget *dlg) {
            auto *f = qobject_cast<TFormView *>(dlg);
            ASSERT_NE(f, nullptr);
            EXPECT_FALSE(f->CBUse->isChecked());
            f->CBUse->click();
            f->BtnOk->click();
        });
        c.list->actFormView->trigger();
        EXPECT_TRUE(w.ran());
    }
    // The dialog's other choices came from the stored settings, so the project part is still off
    // and the month view stays.
    EXPECT_TRUE(c.cal->View.use);
    ASSERT_EQ(c.list->WidgetFrame->CalendarMode(), 1);
    EXPECT_FALSE(c.pages().MonthView()->Items().All().empty());
}

// Repeats the main diagram steps in the real journals frame, which brings its own list and
// calendar; the fixture serves for its database and settings. Here the frame passes the chosen day
// and project to the editor itself. f is declared after c and so destroyed first, while the
// database is still there.
TEST(CalendarSwitch, InTheJournalsFrame) {
    CalendarFixture c;
    planner_view_t v = monthSettings();
    v.project = {true, 36, -1};
    v.period = 20;
    c.store(v);
    TfrmJournals f;
    f.resize(1100, 650);
    f.LoadJournalTree();
    f.SelectJournal(f.FindJournalItem(3));
    ASSERT_EQ(f.CurrentJournalId(), 3);
    // With a period of 20 around 1 March the first day is 1 March - 10 = 19 February.
    f.WidgetFrame->SelectRows({f.WidgetFrame->RowOfRecord(301)});
    f.show();
    ASSERT_TRUE(f.actChangeViewAction->isEnabled());
    f.actChangeViewAction->trigger();
    ASSERT_EQ(f.WidgetFrame->CalendarMode(), 2);
    ASSERT_NE(f.Calendar, nullptr);
    TDayDiagram *d = f.Calendar->Calendar()->Pages().Diagram();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->Captions().value(0), "Проекты (2)"); // 19 February to 10 March: Север and Юг
    QToolButton *next = f.PnlJName->findChild<QToolButton *>("SpBtnNext");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->isVisible());
    // The fast search is disabled while the calendar is shown and comes back with the table.
    EXPECT_FALSE(f.EdFastSearch->isEnabled());
    testing_support::grabToPng(&f, "calendar_frame_diagram");
    // A new record from the diagram's cell takes its day and project.
    d->EnsureDayVisible(4);
    // Day 4 counted from 19 February is 23 February, and row 1 is "Юг". Its record 304 ended on
    // the 21st, so the cell is free.
    QTest::mouseClick(d->viewport(), Qt::LeftButton, {}, d->CellRect(1, 4).center());
    {
        WhenModal w([](QWidget *dlg) {
            auto *e = qobject_cast<TfrmJRecEdit *>(dlg);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->RowText(editors_test::rowOf(e, "Начало")), "23.02.2026");
            EXPECT_EQ(e->RowText(editors_test::rowOf(e, "Проект")), "Юг");
            e->BtnCncl->click();
        });
        f.actAddJRec->trigger();
        EXPECT_TRUE(w.ran());
    }
    // The frame clears the values once the editor has closed, even though it was cancelled.
    EXPECT_FALSE(PlannerInfo.Active);
    f.actChangeViewAction->trigger();
    EXPECT_EQ(f.WidgetFrame->CalendarMode(), 0);
    EXPECT_FALSE(next->isVisible());
    EXPECT_TRUE(f.EdFastSearch->isEnabled());
    f.ResetFrame();
}
