// The poll task window against a scripted poller: statements of the test set the controllers'
// USPDS rows the way a poller does, and the window's requests are read back from them.
#include "FrmTask.h"

#include "Locale.h"
#include "RunProgram.h"
#include "Screenshot.h"
#include "TreeFixture.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

// Builds the poll task window on a Firebird test database and checks its rows, request flags and
// dialogs. SetUp installs the two point lookups below in DispAPI and adds one USPDS row per
// controller; make() then creates the window on a clock that the test moves. A test changes the
// rows through poller(), lets the window read them with refresh() or TimerTimer(), and looks at
// the tree text or at FORCED_POLL_REQ. The lookups work on globals because DispAPI takes plain
// functions, so the point map has to be filled before points are added.
std::map<int32_t, int32_t> g_uspdOf;
std::string g_name;
// Gives 0 for a point without a controller, such as 11. Testing count() first keeps operator[]
// from adding that point to the map.
int32_t uspdOf(int32_t tu) { return g_uspdOf.count(tu) ? g_uspdOf[tu] : 0; }
// The pointer leads into g_name and holds until the next call, so a caller that needs two names at
// once has to copy the first.
const char *defaultName(int32_t tu) {
    g_name = platform::toCp1251("ТУ " + std::to_string(tu));
    return g_name.c_str();
}

const QDate kDay(2026, 3, 5);
// Days since 30 December 1899 plus the fraction of the day: 1 January 1900, 12:00 gives 2 + 0.5 =
// 2.5. Date and clock time are taken as they stand, without a time zone conversion.
double dt(const QDateTime &t) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0;
}

class PollTask : public tree_test::Tree {
  protected:
    void SetUp() override {
        tree_test::Tree::SetUp();
        // Points 5 and 7 share controller 3, so two rows of the window can stand for one request.
        // Controllers 1 and 12 are there because "1" is also part of the text "12", which a search
        // by substring would confuse.
        g_uspdOf = {{5, 3}, {7, 3}, {8, 12}, {9, 1}};
        api.GetIdUSPDbyIdTU = uspdOf;
        api.GetDefaultNameTU = defaultName;
        // Assigned after both lookups are set: DispAPI is an object of its own, and a later change
        // to api would not reach it.
        DispAPI = api;
        db.exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'U', 1)");
        for (int id : {1, 3, 12})
            db.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE) VALUES (?, 1)", {int64_t{id}});
        for (int id : {1, 3, 12})
            db.exec("insert into USPDS (ID_DOC_RECORD, POLL_STATE, FORCED_POLL_REQ) values (?, 0, 0)", {int64_t{id}});
        now = QDateTime(kDay, QTime(10, 0));
    }
    void TearDown() override {
        // A window that closed itself has already cleared the QPointer, and deleting null does
        // nothing. One still alive goes before DispAPI is reset, since it holds the address of
        // DispAPI.
        delete w.data();
        DispAPI = TASCUEAddonInit{};
        tree_test::Tree::TearDown();
    }
    TFmTask *make(const std::string &ids) {
        w = new TFmTask(nullptr);
        // The lambda reads the fixture's member at the time of the call, so assigning now in a
        // test moves the clock of a window that already exists.
        w->Now = [this] { return now; };
        w->FDispAPI = &DispAPI;
        w->AddTUs(ids);
        return w;
    }
    int64_t request(int id) {
        return fb::asInt(db.query("select FORCED_POLL_REQ from USPDS where ID_DOC_RECORD = ?", {int64_t{id}}).front()[0]);
    }
    // The text of set goes into the statement as it is. Its question marks take params in order,
    // and the id is appended last because the where clause holds the last mark.
    void poller(int id, const std::string &set, const fb::Params &params = {}) {
        fb::Params p = params;
        p.push_back(int64_t{id});
        db.exec("update USPDS set " + set + " where ID_DOC_RECORD = ?", p);
    }
    // The order matters: the first call reads the controllers' rows, the second shows what was
    // read.
    void refresh() {
        w->GetPollData();
        w->RefreshTree();
    }
    // Relies on Nodes() and the top-level items having the same order, so index i means one point
    // in both. A point that is not in the window gives an empty string.
    QString statusOf(int point) {
        for (int i = 0; i < w->Tree->topLevelItemCount(); ++i)
            if (w->Nodes()[static_cast<size_t>(i)]->PointId == point)
                return w->Tree->topLevelItem(i)->text(2);
        return {};
    }
    void select(std::initializer_list<int> points) {
        w->Tree->clearSelection();
        for (int i = 0; i < w->Tree->topLevelItemCount(); ++i)
            for (int p : points)
                if (w->Nodes()[static_cast<size_t>(i)]->PointId == p)
                    w->Tree->topLevelItem(i)->setSelected(true);
    }
    int count(const std::string &text) const {
        int n = 0;
        for (const std::string &l : boxes)
            n += l.find(text) != std::string::npos;
        return n;
    }
    fb::Timestamp at(const QDateTime &t) { return fb::timestampOfDateTime(dt(t)); }

    QDateTime now;
    // Goes null when the window deletes itself on closing, which the closing tests check and
    // TearDown depends on.
    QPointer<TFmTask> w;
};

TEST_F(PollTask, PointsOnceAndControllersByExactId) {
    // Blanks around a number are dropped, empty and non-numeric fields are passed over, a repeated
    // 5 appears once, and a negative number is kept.
    EXPECT_EQ(FrmTask::ParseIds("5, 7,x,5;drop table USPDS,, 12 ,-3"), (std::vector<int32_t>{5, 7, 12, -3}));
    TFmTask *t = FrmTask::Execute("5,7,5");
    w = t;
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->isVisible());
    EXPECT_EQ(t->Tree->topLevelItemCount(), 2);
    // Both points belong to controller 3, which is listed once although there are two rows.
    EXPECT_EQ(t->FParam(), "3");
    EXPECT_TRUE(t->Tree->selectedItems().isEmpty());
    // A point of controller 12, then one of controller 1, and one without a controller.
    EXPECT_EQ(t->AddTUs("8"), 1);
    // Only 9 counts: 11 has no controller and "drop" is not a number.
    EXPECT_EQ(t->AddTUs("9,11,drop"), 1);
    EXPECT_EQ(t->FParam(), "3,12,1");
    EXPECT_EQ(t->Tree->topLevelItemCount(), 4);
    // The selected points belong to controllers 12 and 1, so the request of controller 3 has to
    // stay 0.
    select({8, 9});
    t->ActPoll->trigger();
    EXPECT_EQ(request(12), 1);
    EXPECT_EQ(request(1), 1);
    EXPECT_EQ(request(3), 0);
    t->ActUnPollAll->trigger();
    EXPECT_EQ(request(12) + request(1) + request(3), 0);
    EXPECT_EQ(t->Nodes().front()->TU.left(3), QStringLiteral("ТУ "));
}

TEST_F(PollTask, PointsDroppedFromTheStructureTree) {
    make("5");
    const int32_t root = insert(0, "ПС", 0, 0, 0, true);
    insert(root, "Ф-7", 1, 7, 1);
    insert(root, "Ф-8", 1, 8, 1);
    insert(root, "Секция", 0);
    tree->SetRootValue(0);
    TAscueNode *sub = find("ПС");
    ASSERT_NE(sub, nullptr);
    // The folder is selected, not its points, so the drop has to collect them from the levels
    // below. "Секция" holds no point and adds no row.
    tree->selectionModel()->select(tree->Model()->indexOf(sub), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The points below the selection, 7 of controller 3 (already in the task) and 8 of 12.
    EXPECT_EQ(w->DropFromTree(tree.get()), 2);
    EXPECT_EQ(w->Tree->topLevelItemCount(), 3);
    EXPECT_EQ(w->FParam(), "3,12");
    EXPECT_EQ(w->Nodes().size(), 3u);
    bool named = false;
    // The row of point 8 takes its name from the structure tree; defaultName would have given "ТУ
    // 8".
    for (const TTaskNode *n : w->Nodes())
        named = named || n->TU.startsWith(QStringLiteral("Ф-8: "));
    EXPECT_TRUE(named);
}

// The window is made at 10:00 and serves all the cases. Times of 10:01 count as results of this
// task, while times of 09:59 are left from earlier polls.
TEST_F(PollTask, StatusRules) {
    make("5");
    const QDateTime later = now.addSecs(60), earlier = now.addSecs(-60);
    struct Case {
        const char *name;
        int64_t state, req;
        QDateTime start, good, bad;
        QString status;
        QDateTime res;
    };
    // A pending request outweighs a good result, and POLL_STATE 1 counts as polling only if the
    // start time is new: a start at 09:59 still shows as queued.
    const Case cases[] = {
        {"good after the request", 0, 0, {}, later, {}, QStringLiteral("опрошен"), later},
        {"bad after the request", 0, 0, {}, earlier, later, QStringLiteral("нет связи"), later},
        {"good but still requested", 0, 1, {}, later, {}, QStringLiteral("в очереди"), {}},
        {"polling since", 1, 1, later, {}, {}, QStringLiteral("опрашивается"), later},
        {"polling from before", 1, 1, earlier, {}, {}, QStringLiteral("в очереди"), {}},
        {"half-hour request", 0, 2, {}, {}, {}, QStringLiteral("в очереди (плч.)"), {}},
        {"old results only", 0, 0, earlier, earlier, earlier, QStringLiteral("не активна"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto ts = [&](const QDateTime &t) { return t.isValid() ? fb::Value(at(t)) : fb::Value(fb::Null{}); };
        // All five columns are written in each pass, with NULL for an invalid time, so nothing
        // carries over from the case before.
        poller(3, "POLL_STATE = ?, FORCED_POLL_REQ = ?, POLL_START_TIME = ?, LAST_GOOD_POLL_TIME = ?, LAST_BAD_POLL_TIME = ?",
               {c.state, c.req, ts(c.start), ts(c.good), ts(c.bad)});
        refresh();
        EXPECT_EQ(statusOf(5), c.status);
        EXPECT_EQ(w->Nodes().front()->ResTime == 0, !c.res.isValid());
        EXPECT_EQ(w->Tree->topLevelItem(0)->text(3), c.res.isValid() ? c.res.toString("hh:mm:ss") : QString());
    }
    // The panels are read after the last case, whose results are all old.
    EXPECT_EQ(w->Panels[4]->text(), QStringLiteral("не активно: 1"));
    EXPECT_EQ(w->Panels[0]->text(), QStringLiteral("всего: 1"));
}

TEST_F(PollTask, FailedPollsAreRepeated) {
    make("5,8");
    w->UpDown->setValue(2);
    EXPECT_EQ(w->LblRepeat->text(), QStringLiteral("2"));
    w->ActPollAll->trigger();
    EXPECT_EQ(request(3), 1);
    EXPECT_EQ(request(12), 1);
    refresh();
    EXPECT_EQ(w->Panels[1]->text(), QStringLiteral("в очереди: 2"));
    // Both controllers end without a connection.
    for (int id : {3, 12})
        poller(id, "FORCED_POLL_REQ = 0, LAST_BAD_POLL_TIME = ?", {at(now.addSecs(30))});
    // The failure at 10:00:30 is later than the request, so this refresh requests both controllers
    // again. That uses up one repetition for the pair, not one for each: the label goes from 2 to
    // 1.
    refresh();
    EXPECT_EQ(request(3), 1);
    EXPECT_EQ(request(12), 1);
    EXPECT_EQ(w->LblRepeat->text(), QStringLiteral("1"));
    EXPECT_TRUE(w->Tree->selectedItems().isEmpty());
    // The new requests are still pending, so another refresh must not use up a second repetition.
    refresh();
    EXPECT_EQ(w->LblRepeat->text(), QStringLiteral("1"));
}

TEST_F(PollTask, AutoStartTheNextDay) {
    now = QDateTime(kDay, QTime(10, 30));
    make("5");
    w->FCaption = QStringLiteral("Задание опроса точек учета");
    w->ActTimer->setChecked(true);
    // It is 10:30 and 10:00 has passed, so the moment moves to the next day.
    w->SetMoment(QDateTime(kDay, QTime(10, 0)));
    EXPECT_EQ(w->Moment(), QDateTime(kDay.addDays(1), QTime(10, 0)));
    EXPECT_EQ(w->LblDay->text(), QStringLiteral("завтра"));
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral(" (отложено)")));
    for (QAction *a : {w->ActPoll, w->ActPollAll, w->ActUnPoll, w->ActUnPollAll})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    w->resize(620, 360);
    testing_support::grabToPng(w, "AscueCharts-poll-task-window");
    // The moment comes: auto-start goes off and everything is queued.
    now = QDateTime(kDay.addDays(1), QTime(10, 0, 1));
    // Called directly, so the test does not wait for a real timer. The clock stands one second
    // past the moment.
    w->TimerTimer();
    EXPECT_FALSE(w->ActTimer->isChecked());
    EXPECT_EQ(request(3), 1);
    EXPECT_TRUE(w->ActPollAll->isEnabled());
}

TEST_F(PollTask, ClosingWithPendingRequests) {
    make("5");
    w->ActPollAll->trigger();
    // The tick reads the requests back from the database before the window is asked whether its
    // task is active.
    w->TimerTimer();
    ASSERT_TRUE(w->IfTaskActive());
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral(" (выполняется)")));
    w->show();
    // The answer is queued before close(), which asks during the call. Cancel keeps the window and
    // its request; Yes further down closes it and withdraws the request.
    platform::queueMessageAnswer(platform::MessageAnswer::Cancel);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(request(3), 1);
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    EXPECT_TRUE(w->close());
    QApplication::processEvents();
    // processEvents() alone does not deliver a deferred delete posted at this level, so it is sent
    // explicitly before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(request(3), 0);
}

TEST_F(PollTask, HalfHourRangeIsBoundUnderAnyLocale) {
    testing_support::ScopedLocale locale("en_US.UTF-8");
    make("5");
    w->ActHhr->setChecked(true);
    // The pickers start from the system date, not from the fixture's clock.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(w->DateFrom->date(), today.addDays(-1));
    EXPECT_EQ(w->DateTo->date(), today);
    w->DateFrom->setDate(today.addDays(-3));
    w->ActPollAll->trigger();
    EXPECT_EQ(request(3), 2);
    const auto row =
        db.query("select FORCED_POLL_HH_BEGIN_TIME, FORCED_POLL_HH_END_TIME from USPDS where ID_DOC_RECORD = 3").front();
    // The end is midnight after the last day. From today - 3 up to today the range therefore
    // covers four whole days.
    EXPECT_EQ(fb::dateTimeOfTimestamp(std::get<fb::Timestamp>(row[0])), dt(QDateTime(today.addDays(-3), QTime(0, 0))));
    EXPECT_EQ(fb::dateTimeOfTimestamp(std::get<fb::Timestamp>(row[1])), dt(QDateTime(today.addDays(1), QTime(0, 0))));
    // The pickers keep their order.
    w->DateTo->setDate(today.addDays(-5));
    EXPECT_EQ(w->DateFrom->date(), today.addDays(-5));
}

TEST_F(PollTask, ALostConnectionAsksWhetherToGoOn) {
    make("5");
    // Taken while the connection is up, for the attach at the end that leaves the database
    // connected for TearDown.
    const fb::ConnectParams params = db.params();
    db.detach();
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    w->TimerTimer();
    EXPECT_TRUE(db.connected());
    EXPECT_TRUE(w->FDBConnected);
    EXPECT_EQ(count("Продолжить работу?"), 1);
    db.detach();
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    w->show();
    w->TimerTimer();
    EXPECT_EQ(count("Продолжить работу?"), 2);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    db.attach(params);
}

TEST_F(PollTask, ExportReadBack) {
    make("5,8");
    poller(3, "LAST_GOOD_POLL_TIME = ?", {at(now.addSecs(5))});
    refresh();
    QTemporaryDir out;
    const QString path = out.filePath("poll.xlsx");
    QString error;
    ASSERT_TRUE(w->ExportTable(path, &error)) << error.toStdString();
    // The file is read back by another library, openpyxl. json.dumps writes non-ASCII text as
    // escapes, so the Cyrillic cells do not depend on the output encoding.
    const char *script = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows = [[c.value for c in r] for r in ws.iter_rows()]
print(json.dumps({"sheets": wb.sheetnames, "rows": rows,
                  "fillB2": ws["B2"].fill.fgColor.rgb, "fillA2": ws["A2"].fill.fgColor.rgb,
                  "fillB1": ws["B1"].fill.fgColor.rgb}))
)PY";
    int code = 0;
    const QString output = testing_support::runProgram("/usr/bin/python3", {"-c", script, path}, &code);
    ASSERT_EQ(code, 0) << output.toStdString();
    const QJsonObject x = QJsonDocument::fromJson(output.toUtf8()).object();
    EXPECT_EQ(x["sheets"].toArray().at(0).toString(), QStringLiteral("результаты опроса"));
    const QJsonArray rows = x["rows"].toArray();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).toArray().at(2).toString(), QStringLiteral("состояние"));
    // Sorted so that the check does not depend on the order of the two points in the sheet.
    QStringList states{rows.at(1).toArray().at(2).toString(), rows.at(2).toArray().at(2).toString()};
    states.sort();
    EXPECT_EQ(states, (QStringList{QStringLiteral("не активна"), QStringLiteral("опрошен")}));
    EXPECT_EQ(x["fillB2"].toString(), QStringLiteral("FFFFFFCC"));
    EXPECT_EQ(x["fillA2"].toString(), QStringLiteral("FFCCFFCC"));
    EXPECT_EQ(x["fillB1"].toString(), QStringLiteral("FFCCCCFF"));
}

} // namespace
