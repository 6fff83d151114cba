// The controller poll test: the server way against a stand-in of the meter-polling module that
// plays its poll-state protocol on the controller's row and writes the results document with the
// module's own writer; the direct way with the controller poll thread in emulation, its
// half-hours stored into a real archive.
#include "EditorsFixture.h"
#include "JournalDbFixture.h"
#include "Metering.h"
#include "MeteringForms.h"
#include "ModalWindow.h"
#include "ModemPeer.h"
#include "PollKit.h"
#include "Preview.h"
#include "Screenshot.h"
#include "TestUSPD.h"

#include "ArchiveTestProject.h"
#include "Readings.h"
#include "BuildProfile.h"
#include "SettingsFiles.h"

#include "CommonUnits/DA_Types.h"
#include "CommonUnits/Tpracs.h"
#include "Platform/Format/Format.h"
#include "Platform/Report/WorkbookGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using editors_test::exec;
using editors_test::execParams;
using testing_support::WhenModal;
namespace fmt = platform::format;
namespace rp = platform::report;

JLOGIC_PARAM cell(float v) {
    // The float's four bytes are copied as they lie in memory, since the value field holds raw
    // bytes and not a number.
    JLOGIC_PARAM c{0xC0, 0, {}};
    std::memcpy(c.Value, &v, 4);
    return c;
}

// The values the meter of point 2001 (and 2003) delivered.
JLOGIC_VALUES meterValues(double readTime) {
    // Everything starts at zero and only some cells are filled. Those left alone come out as "-"
    // on the sheet, as the third column of the active power does.
    JLOGIC_VALUES v{};
    v.Valid = 1;
    v.ReadTime = readTime;
    v.Instant[0] = cell(1500);  // P
    v.Instant[1] = cell(500);   // Pa
    v.Instant[12] = cell(230);  // Ua
    v.Instant[15] = cell(5);    // Ia
    v.Instant[18] = cell(0.9f); // COS
    v.Instant[22] = cell(50);   // F
    // The first index picks the sheet's column and the second the kind of reading: [0][0] is
    // 1234.500 in the first column of A+ since the reset, [1][0] is 1000.000 beside it, and
    // [0][20] is the first column of A+ at the start of the month.
    v.Energy[0][0] = cell(1234.5f);
    v.Energy[0][20] = cell(1100.25f);
    v.Energy[1][0] = cell(1000);
    return v;
}

// The results document as the meter-polling module writes it, for these points.
std::string resultsOf(const std::vector<int32_t> &points, double readTime) {
    // Each point gets one element named after its record, such as TU_2001, under a common root. A
    // point left out of the list has no element at all, which the sheet must cope with.
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Indications");
    for (int32_t id : points)
        dutyascue::MapPointValueCodes(root.append_child(("TU_" + std::to_string(id)).c_str()), meterValues(readTime));
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

// Controllers: 1001 type 1 (points 2001 Mercury 230 with ratios 100/5 and 2, 2002 SET-4TM, 2006
// Mercury PLC), 1002 type 3 (point 2003 with the same ratios), 1003 without a poll-state row
// (point 2005), 1004 without points; 2004 refers to its controller by a text.
struct PollDb {
    // The journal database and the archive are built first, since the constructor below writes
    // into the one and puts the guid of the other into the records.
    jdb_test::JournalProject project;
    archivedb::ArchiveTestProject arch{std::vector<archivedb::TestParam>{}};

    PollDb() {
        const std::string &db = project.dbFile;
        // The field numbers matter further on: the records carry their values in attributes named
        // F and the field's number, and the settings below name the same fields. Field 112 refers
        // to field 101, so it ties a point to its controller.
        exec(db, {"INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (10, 'Контроллеры', 1)",
                  "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (11, 'Точки учета', 2)",
                  "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (101, 10, 'Название', 1, 37)",
                  "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (111, 11, 'Имя', 1, 37)",
                  "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD) VALUES "
                  "(112, 11, 'Контроллер', 2, 102, 101)",
                  "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (114, 11, 'КТТ', 3, 151)",
                  "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (115, 11, 'КТН', 4, 151)",
                  "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (116, 11, 'Номер', 5, 37)"});
        // This attribute links a controller to the test archive. Only 1001 and 1002 carry it, the
        // two that the direct way is run on in emulation.
        const std::string dbtp = " DB_TP=\"" + arch.guid + "\"";
        const std::pair<int, std::string> records[] = {
            {1001, "<R F101=\"УСПД 1\"" + dbtp + "><ASCUE_USPD TypeUSPD=\"1\" PhoneGSM=\"+7900\"/></R>"},
            {1002, "<R F101=\"УСПД ВЕРАН\"" + dbtp + "><ASCUE_USPD TypeUSPD=\"3\" JLStID=\"2\" JLAddr=\"5\"/></R>"},
            {1003, "<R F101=\"Без строки\"><ASCUE_USPD TypeUSPD=\"1\"/></R>"},
            {1004, "<R F101=\"Пустой\"><ASCUE_USPD TypeUSPD=\"1\"/></R>"},
            {2001, "<R F111=\"Ввод 1\" F112=\"1001\" F114=\"100/5\" F115=\"2\"><ASCUE_TU TypeTU=\"1\" Addr=\"17\" "
                   "Password=\"123456789\" Const=\"1000\"/></R>"},
            {2002, "<R F111=\"Ввод 2\" F112=\"1001\"><ASCUE_TU TypeTU=\"3\" Addr=\"18\"/></R>"},
            {2003, "<R F111=\"Точка ВЕРАН\" F112=\"1002\" F114=\"100/5\" F115=\"2\"><ASCUE_TU TypeTU=\"4\" Addr=\"3\"/></R>"},
            {2004, "<R F111=\"Текстом\" F112=\"УСПД 1\"><ASCUE_TU TypeTU=\"1\" Addr=\"4\"/></R>"},
            {2005, "<R F111=\"Ввод 5\" F112=\"1003\"><ASCUE_TU TypeTU=\"1\" Addr=\"5\"/></R>"},
            {2006, "<R F112=\"1001\"><ASCUE_TU TypeTU=\"2\" Addr=\"6\"/></R>"},
            {1005, "<R F101=\"УМ-31 на объекте\"><ASCUE_USPD TypeUSPD=\"4\" PhoneGSM=\"555\"/></R>"},
            {2007, "<R F111=\"Ввод УМ\" F112=\"1005\" F116=\"312\"><ASCUE_TU TypeTU=\"5\"/></R>"},
        };
        int n = 0;
        // Numbers below 2000 are controllers and go to journal 10, the rest are points and go to
        // journal 11. The running number goes on across both.
        for (const auto &[id, xml] : records)
            execParams(db, "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (?, ?, ?, ?)",
                       {int64_t(id), int64_t(id < 2000 ? 10 : 11), int64_t(++n), xml});
        // Only these three get a poll-state row. 1003 stays without one to test that very state,
        // and 1005 is polled only the direct way.
        for (int id : {1001, 1002, 1004})
            exec(db, {"INSERT INTO USPDS (ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE, FORCED_POLL_REQ) VALUES (" +
                      std::to_string(id) + ", 0, 0, 0)"});
        journaldb::AscueSettings &a = journaldb::ascueSettings();
        // The settings are shared by the whole process, so they are emptied first. A test that
        // needs more of them, such as emulation or a port, has to set it after this constructor
        // has run.
        a = {};
        a.IDJrnlUSPD = 10;
        a.IDFieldUSPD = 101;
        a.IDJrnlTU = 11;
        a.IDFieldTU = 111;
        a.IDFieldRefUSPD = 112;
        a.IDFieldKTT = 114;
        a.IDFieldKTN = 115;
        a.IDFieldWNumber = 116;
        a.QuanTarif = 1;
        // The clock stands still at 10:00 on 29.12.2026. Request times, the interval offered on
        // opening and the texts in the window are all compared with values that follow from it.
        journalcore::filterClock() = [] { return fmt::encodeDateTime(2026, 12, 29, 10); };
    }
    // Puts back the process-wide state the tests change: settings, libraries, dialogs and
    // emulation. The clock goes back to a fixed day, not to the real time.
    ~PollDb() {
        journaldb::ascueSettings() = {};
        journalcore::meteringLibraries() = {};
        journalcore::meteringDialogs() = {};
        journalcore::filterClock() = [] { return 46000.0; };
        SetJlogicEmulation(false);
    }
    // Gives the request columns of one controller joined by bars, with nothing between the bars
    // for an empty column: "1|2026-12-29 10:00:00||" is a request without half-hours. A controller
    // without a poll-state row gives an empty list.
    std::vector<std::string> row(int id) {
        return jdb_test::rows(project.dbFile,
                              "SELECT FORCED_POLL_REQ, FORCED_POLL_REQ_TIME, FORCED_POLL_HH_BEGIN_TIME, "
                              "FORCED_POLL_HH_END_TIME FROM USPDS WHERE ID_DOC_RECORD = " +
                                  std::to_string(id));
    }
};

// The meter-polling module as far as the poll test sees it: a request on the row is taken
// (POLL_STATE 1), and after the test lets it finish, the results and the reset are written.
class ModuleStandIn {
  public:
    // The thread begins in the initialiser list and uses the other members at once, so they all
    // have to be built before it.
    ModuleStandIn(std::string db, int32_t id, std::vector<int32_t> points)
        : db_(std::move(db)), id_(id), points_(std::move(points)), t_([this] { run(); }) {}
    // The loop looks at the flag at least once every pass, about 20 ms apart. The join is needed
    // because destroying a running thread object ends the program.
    ~ModuleStandIn() {
        stop_ = true;
        t_.join();
    }
    // The time is stored before the flag. The thread reads it only after seeing the flag, so it
    // cannot write the results with an old time.
    void finish(double goodTime) {
        goodTime_ = goodTime;
        finish_ = true;
    }
    bool polling() const { return polling_; }

  private:
    // Goes back and forth between two states, waiting for a request and polling, one step a pass.
    // The flags change only after the statement has gone through, so a failed statement is dropped
    // and the same step is tried again on the next pass.
    void run() {
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            try {
                if (!polling_) {
                    const auto r = jdb_test::rows(db_, "SELECT FORCED_POLL_REQ FROM USPDS WHERE ID_DOC_RECORD = ?",
                                                  {int64_t(id_)});
                    // Without a row, without a request, or before the test has given the start,
                    // the row is left alone. That gives the test time to see the request standing
                    // in the queue.
                    if (r.empty() || r[0] == "0" || r[0].empty() || !start_)
                        continue;
                    // The start time is fixed at 10:05 so that the window's text about the running
                    // poll can be compared word for word.
                    execParams(db_, "UPDATE USPDS SET POLL_STATE = 1, POLL_START_TIME = ? WHERE ID_DOC_RECORD = ?",
                               {fb::timestampOfDateTime(fmt::encodeDateTime(2026, 12, 29, 10, 5)), int64_t(id_)});
                    polling_ = true;
                } else if (finish_) {
                    // Results, their time and the reset go into one statement, so the window
                    // cannot read the new time together with the old results.
                    execParams(db_,
                               "UPDATE USPDS SET LAST_GOOD_POLL_TIME = ?, LAST_GOOD_POLL_RESULTS = ?, FORCED_POLL_REQ = 0, "
                               "POLL_STATE = 0 WHERE ID_DOC_RECORD = ?",
                               {fb::timestampOfDateTime(goodTime_), resultsOf(points_, goodTime_), int64_t(id_)});
                    polling_ = false;
                    finish_ = false;
                    // The start has to be given again for each request. The second request in the
                    // server test therefore stays on the row, where it can be compared.
                    start_ = false;
                }
            } catch (const std::exception &) {
            }
        }
    }
    std::string db_;
    int32_t id_;
    std::vector<int32_t> points_;
    std::atomic<bool> stop_{false}, finish_{false}, polling_{false};
    std::atomic<double> goodTime_{0};

  public:
    // Set directly by the test to let the waiting request be taken. It is cleared by the thread
    // when that poll is finished.
    std::atomic<bool> start_{false};

  private:
    // Has to remain the last member. Members are built in the order they are declared, and the
    // thread reads the flags above as soon as it starts.
    std::thread t_;
};

std::string memo(TFormTestUSPD *f) { return f->Memo->toPlainText().toStdString(); }

// The text of the sheet's cell right of the caption in column 0 (column: how far right).
std::string sheetCell(TFormTestUSPD *f, const QString &caption, int column) {
    // Rows are found by their caption, so the tests do not depend on row numbers. What is missing
    // comes back as a text of its own, with the caption in it, and a failed comparison then says
    // whether the sheet, the row or just the value was absent.
    if (f->Report.worksheetCount() == 0)
        return "<no sheet>";
    const rp::Worksheet &ws = f->Report.worksheet(0);
    for (int r = 0; r <= ws.lastRow(); ++r) {
        const int i = ws.rangeIndexAt(0, r);
        if (i >= 0 && ws.displayText(i) == caption) {
            // An empty place in a row that exists gives an empty text, which differs from the "-"
            // the sheet writes for a value that was not delivered.
            const int j = ws.rangeIndexAt(column, r);
            return j < 0 ? std::string() : ws.displayText(j).toStdString();
        }
    }
    return "<no row " + caption.toStdString() + ">";
}

// Joins the two columns of each top row, as in "Ввод 1|Меркурий 230, адр. 17", so that one
// comparison covers names, meter types, order and number of points.
std::vector<std::string> treeRows(QTreeWidget *t) {
    std::vector<std::string> out;
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        out.push_back((t->topLevelItem(i)->text(0) + "|" + t->topLevelItem(i)->text(1)).toStdString());
    return out;
}

// Returns null for another kind of window. An ASSERT cannot be used in a function that returns a
// value, so the callers make that check before they touch the window.
TFormTestUSPD *pollTestOf(QWidget *w) {
    auto *f = qobject_cast<TFormTestUSPD *>(w);
    EXPECT_TRUE(f);
    return f;
}

// Takes one request through its whole life: never polled, queued, being polled, results shown,
// then asked for again with half-hours. The steps build on each other, so their order cannot be
// changed.
TEST(PollTest, ServerWay) {
    PollDb db;
    // Declared after the database so that it is destroyed first: the thread is joined before the
    // tables it reads go away. Point 2002 is left out of its results on purpose.
    ModuleStandIn module(db.project.dbFile, 1001, {2001, 2006});
    const double good = fmt::encodeDateTime(2026, 12, 29, 10, 7, 30);
    bool ran = false;
    WhenModal answer([&](QWidget *w) {
        TFormTestUSPD *f = pollTestOf(w);
        ASSERT_TRUE(f);
        ran = true;
        // The list of points is still being built when the window opens. The poll button appears
        // when it is ready, and the points must not be looked at earlier. The wait keeps events
        // running, so the window can go on working.
        QTRY_VERIFY_WITH_TIMEOUT(f->ButtonPoll->isVisible(), 60000);
        // Three of the four points that name the first controller appear: 2004 refers to it by its
        // name instead of its number and is not found. 2006 has no name, so a substitute text
        // stands in its place.
        EXPECT_EQ(treeRows(f->TreeTU), (std::vector<std::string>{"Ввод 1|Меркурий 230, адр. 17", "Ввод 2|СЭТ4-ТМ, адр. 18",
                                                                 "<нет описания>|Меркурий PLC, адр. 6"}));
        EXPECT_EQ(f->Points[0]->Cfg->Addr, 17);
        // The record holds nine characters, of which the descriptor keeps the first seven.
        EXPECT_EQ(std::string(f->Points[0]->Cfg->Password), "1234567");
        EXPECT_EQ(f->Points[0]->Cfg->Const, 1000);
        EXPECT_TRUE(f->GroupBoxWay->isEnabled());
        EXPECT_TRUE(f->LabelServer->isVisible());
        EXPECT_FALSE(f->CheckTI->isVisible());
        EXPECT_EQ(f->ComboTarif->currentIndex(), 1);
        // The interval offered covers whole days: from midnight two days before the clock's date
        // to midnight of that date, here 27.12 to 29.12.
        EXPECT_EQ(f->DateFrom->dateTime(), QDateTime(QDate(2026, 12, 27), QTime(0, 0)));
        EXPECT_EQ(f->DateTo->dateTime(), QDateTime(QDate(2026, 12, 29), QTime(0, 0)));
        EXPECT_FALSE(f->PageControl1->isTabVisible(1));
        QTRY_COMPARE_WITH_TIMEOUT(f->Memo->toPlainText(), QStringLiteral(" Объект ни разу не опрашивался"), 60000);
        EXPECT_FALSE(testing_support::grabToPng(f, "Metering_TFormTestUSPD_server").empty());

        // The request: queued, then being polled.
        QTest::mouseClick(f->ButtonPoll, Qt::LeftButton);
        EXPECT_FALSE(f->GroupBoxWay->isEnabled());
        // The row is written during the click itself. The module has not been given the start yet,
        // so it cannot change the row before this comparison.
        EXPECT_EQ(db.row(1001), (std::vector<std::string>{"1|2026-12-29 10:00:00||"}));
        QTRY_COMPARE_WITH_TIMEOUT(f->Memo->toPlainText(),
                                  QStringLiteral(" Запрос поставлен в очередь 29.12.2026 10:00:00"), 60000);
        EXPECT_TRUE(f->GroupBoxWay->isEnabled());
        module.start_ = true;
        QTRY_COMPARE_WITH_TIMEOUT(f->Memo->toPlainText(),
                                  QStringLiteral(" Идёт опрос (старт опроса - 29.12.2026 10:05:00)"), 60000);

        // Asked again while the request stands: No keeps it as it is.
        journalcore::filterClock() = [] { return fmt::encodeDateTime(2026, 12, 29, 10, 6); };
        db.project.messages.clear();
        db.project.answer = journaldb::IdNo;
        QTest::mouseClick(f->ButtonPoll, Qt::LeftButton);
        EXPECT_EQ(db.project.messages,
                  (std::vector<std::string>{
                      " Обновить запрос?: Запрос данных с этого объекта уже поставлен в очередь.\nОбновить запрос?"}));
        EXPECT_EQ(db.row(1001), (std::vector<std::string>{"1|2026-12-29 10:00:00||"}));

        // The module finishes: the results are shown.
        module.finish(good);
        QTRY_COMPARE_WITH_TIMEOUT(f->Memo->toPlainText(),
                                  QStringLiteral(" Последний удачный опрос - 29.12.2026 10:07:30"), 60000);
        // A poll that ends while the window is open brings the report forward by itself, without a
        // click on its tab.
        QTRY_VERIFY_WITH_TIMEOUT(f->PageControl1->currentWidget() == f->TabReport, 60000);
        EXPECT_TRUE(f->ButtonPrint->isVisible());
        EXPECT_EQ(f->PageControl1->tabText(1), "Параметры счётчиков (на 29.12.2026 10:07:30)");
        // The sheet, cell by cell: powers x 20 x 2 x 0.001, voltages x 2, currents x 20.
        EXPECT_EQ(sheetCell(f, "Объект:", 1), "УСПД 1");
        EXPECT_EQ(sheetCell(f, "Точка учета:", 1), "Ввод 1");
        EXPECT_EQ(sheetCell(f, "Тип:", 1), "Меркурий 230, адр. 17");
        EXPECT_EQ(sheetCell(f, "КТТ:", 1), "20");
        EXPECT_EQ(sheetCell(f, "КТН:", 1), "2");
        EXPECT_EQ(sheetCell(f, "Дата и время:", 1), "29.12.2026 10:07:30");
        // The ratio 100/5 gives 20, so 1500 * 20 * 2 * 0.001 = 60 and, for the first phase, 500 *
        // 20 * 2 * 0.001 = 20. The next phase was not delivered and shows a dash, not a zero.
        EXPECT_EQ(sheetCell(f, "Активная мощность P, кВт", 1), "60.000");
        EXPECT_EQ(sheetCell(f, "Активная мощность P, кВт", 2), "20.000");
        EXPECT_EQ(sheetCell(f, "Активная мощность P, кВт", 3), "-");
        // Each quantity takes only its own ratio: 230 * 2 = 460 for the voltage, 5 * 20 = 100 for
        // the current. The power factor and the frequency are shown as delivered.
        EXPECT_EQ(sheetCell(f, "Напряжение U, В", 2), "460.000");
        EXPECT_EQ(sheetCell(f, "Ток I, А", 2), "100.000");
        EXPECT_EQ(sheetCell(f, "Коэффициент мощности", 1), "0.900");
        EXPECT_EQ(sheetCell(f, "Частота F, Гц", 1), "50.000");
        // Energies are not multiplied by the ratios: the 1234.5 of the meter appears as it is.
        EXPECT_EQ(sheetCell(f, "A+ со сброса, кВт·ч", 1), "1234.500");
        EXPECT_EQ(sheetCell(f, "A+ со сброса, кВт·ч", 2), "1000.000");
        EXPECT_EQ(sheetCell(f, "A+ со сброса, кВт·ч", 3), "-");
        EXPECT_EQ(sheetCell(f, "A+ на начало месяца, кВт·ч", 1), "1100.250");
        EXPECT_EQ(sheetCell(f, "R+ со сброса, квар·ч", 1), "-");
        EXPECT_FALSE(testing_support::grabToPng(f, "Metering_TFormTestUSPD_sheet").empty());

        // A point without an element in the document: every value "-".
        f->TabPoints->setCurrentIndex(1);
        EXPECT_EQ(sheetCell(f, "Точка учета:", 1), "Ввод 2");
        EXPECT_EQ(sheetCell(f, "Активная мощность P, кВт", 1), "-");
        EXPECT_EQ(sheetCell(f, "A+ со сброса, кВт·ч", 1), "-");
        // The checks that follow read the first point again, and the sheet holds only the point
        // chosen on the tabs.
        f->TabPoints->setCurrentIndex(0);

        // The results are read again only when their time changes.
        const std::string before = f->ResultsText;
        // The results change but their time does not, so the window keeps the text it has and the
        // sheet still shows 60.
        execParams(db.project.dbFile, "UPDATE USPDS SET LAST_GOOD_POLL_RESULTS = ? WHERE ID_DOC_RECORD = 1001",
                   {std::string("<Indications><TU_2001 DateTime=\"29.12.2026 10:07:30\" P=\"3000\"/></Indications>")});
        EXPECT_TRUE(f->ShowPollState());
        EXPECT_EQ(f->ResultsText, before);
        EXPECT_EQ(sheetCell(f, "Активная мощность P, кВт", 1), "60.000");
        // One twenty-fourth of a day makes the time an hour later, and the new text is read: 3000
        // * 20 * 2 * 0.001 = 120. It holds no frequency, so that cell turns into a dash and does
        // not keep the old 50.
        execParams(db.project.dbFile, "UPDATE USPDS SET LAST_GOOD_POLL_TIME = ? WHERE ID_DOC_RECORD = 1001",
                   {fb::timestampOfDateTime(good + 1.0 / 24)});
        EXPECT_TRUE(f->ShowPollState());
        EXPECT_EQ(sheetCell(f, "Активная мощность P, кВт", 1), "120.000");
        EXPECT_EQ(sheetCell(f, "Частота F, Гц", 1), "-");

        // "Печать": the journals' preview of the formed sheet.
        bool previewed = false;
        // A second answer inside the first, because printing opens another modal window on top of
        // this one. It has to close the preview, or the click below would not return.
        WhenModal preview([&](QWidget *p) {
            previewed = qobject_cast<TfrmPreview *>(p) != nullptr;
            EXPECT_FALSE(testing_support::grabToPng(p, "Metering_TFormTestUSPD_preview").empty());
            p->close();
        });
        QTest::mouseClick(f->ButtonPrint, Qt::LeftButton);
        EXPECT_TRUE(previewed);
        // "Опросить" with "Получасовки": FORCED_POLL_REQ 2 with the interval, equal ends included.
        db.project.answer = journaldb::IdYes;
        // The click aims near the left edge, at the box itself. A check box reacts only on its box
        // and text, so the middle of a widget stretched wider than its text could miss.
        QTest::mouseClick(f->CheckHH, Qt::LeftButton, {}, QPoint(6, f->CheckHH->height() / 2));
        EXPECT_TRUE(f->DateFrom->isEnabled());
        f->DateFrom->setDateTime(QDateTime(QDate(2026, 12, 28), QTime(12, 0)));
        f->DateTo->setDateTime(QDateTime(QDate(2026, 12, 28), QTime(12, 0)));
        QTest::mouseClick(f->ButtonPoll, Qt::LeftButton);
        // A new request takes the old sheet out of reach: the print button goes and the options
        // page comes back.
        EXPECT_FALSE(f->ButtonPrint->isVisible());
        EXPECT_EQ(f->PageControl1->currentWidget(), f->TabOptions);
        // The 2 marks a request with half-hours, and both ends are written although they are
        // equal. The request carries 10:06 from the clock moved above, and it stays on the row
        // because the module waits for another start.
        EXPECT_EQ(db.row(1001), (std::vector<std::string>{
                                    "2|2026-12-29 10:06:00|2026-12-28 12:00:00|2026-12-28 12:00:00"}));
        QTest::mouseClick(f->ButtonClose, Qt::LeftButton);
    });
    // Opened from the controller dialog's "Проверка" with the values on screen.
    JLOGIC_USPD u{};
    u.TypeUSPD = 1;
    TFormUSPD dlg;
    dlg.RecordId = 1001;
    dlg.TypeUSPD = 1;
    dlg.show();
    EXPECT_TRUE(dlg.ButtonTestUSPD->isEnabled());
    // The click returns only after the poll test has been closed, so the whole handler above has
    // run by the next line.
    QTest::mouseClick(dlg.ButtonTestUSPD, Qt::LeftButton);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(TFormTestUSPD::IsOpen());
}

// The same meter values and ratios as in the server test, but for a type 3 controller: the ratios
// are printed on the sheet and left out of the calculation.
TEST(PollTest, TypeThreeIgnoresTheRatiosInTheValues) {
    PollDb db;
    // The results are put straight into the row, so this test needs no module and no request.
    execParams(db.project.dbFile,
               "UPDATE USPDS SET LAST_GOOD_POLL_TIME = ?, LAST_GOOD_POLL_RESULTS = ? WHERE ID_DOC_RECORD = 1002",
               {fb::timestampOfDateTime(fmt::encodeDateTime(2026, 12, 28, 23)),
                resultsOf({2003}, fmt::encodeDateTime(2026, 12, 28, 23))});
    WhenModal answer([&](QWidget *w) {
        TFormTestUSPD *f = pollTestOf(w);
        ASSERT_TRUE(f);
        QTRY_VERIFY_WITH_TIMEOUT(f->PageControl1->isTabVisible(1), 60000);
        // Results that were there before the window opened only make the report's tab visible.
        // Here the test has to choose it.
        QTest::mouseClick(f->PageControl1->tabBar(), Qt::LeftButton, {},
                          f->PageControl1->tabBar()->tabRect(1).center());
        ASSERT_EQ(f->PageControl1->currentWidget(), f->TabReport);
        EXPECT_TRUE(f->ButtonPrint->isVisible());
        EXPECT_EQ(sheetCell(f, "КТТ:", 1), "20");
        EXPECT_EQ(sheetCell(f, "КТН:", 1), "2");
        EXPECT_EQ(sheetCell(f, "Тип:", 1), "ТУ УСПД ВЕРАН, адр. 3");
        // Only the change to kilowatts is left: 1500 * 0.001 = 1.5, where type 1 shows 60. Voltage
        // and current stay at 230 and 5.
        EXPECT_EQ(sheetCell(f, "Активная мощность P, кВт", 1), "1.500");
        EXPECT_EQ(sheetCell(f, "Напряжение U, В", 2), "230.000");
        EXPECT_EQ(sheetCell(f, "Ток I, А", 2), "5.000");
        QTest::mouseClick(f->ButtonClose, Qt::LeftButton);
    });
    JLOGIC_USPD u{};
    u.TypeUSPD = 3;
    journalcore::TestUSPDDialog(1002, u);
    EXPECT_TRUE(answer.ran());
}

// Two controllers that cannot be polled by the server way: one has a point but no poll-state row,
// the other has a row but no points.
TEST(PollTest, ListsAndStates) {
    PollDb db;
    struct Case {
        int32_t id;
        int points;
        const char *state;
    };
    for (const Case &c : {Case{1003, 1, " Объекта нет в списке опрашиваемых УСПД"}, Case{1004, 0, nullptr}}) {
        SCOPED_TRACE(c.id);
        WhenModal answer([&](QWidget *w) {
            TFormTestUSPD *f = pollTestOf(w);
            ASSERT_TRUE(f);
            // A null state marks the controller without points, which shows the list's own
            // messages and no poll state.
            if (c.state) {
                QTRY_COMPARE_WITH_TIMEOUT(f->Memo->toPlainText(), QString::fromUtf8(c.state), 60000);
                EXPECT_EQ(f->TreeTU->topLevelItemCount(), c.points);
                QTest::mouseClick(f->ButtonPoll, Qt::LeftButton);
                // Pressing the button does not add the missing row: a request only updates a row
                // that is already there.
                EXPECT_TRUE(db.row(c.id).empty());
            } else {
                QTRY_VERIFY_WITH_TIMEOUT(f->Memo->toPlainText().contains("Точек учета: 0"), 60000);
                // The whole text is compared, so a line about the poll state after the count would
                // fail the test.
                EXPECT_EQ(memo(f), "Построение списка точек учета...\nТочек учета: 0");
                EXPECT_FALSE(f->ButtonPoll->isVisible());
                EXPECT_FALSE(f->GroupBoxWay->isEnabled());
            }
            QTest::mouseClick(f->ButtonClose, Qt::LeftButton);
        });
        JLOGIC_USPD u{};
        u.TypeUSPD = 1;
        journalcore::TestUSPDDialog(c.id, u);
        EXPECT_TRUE(answer.ran());
    }
}

// Samples of an archive address over all time.
int sampleCount(TPRACCESS &reader, const std::string &alias, int16_t code, int32_t point) {
    TR_PasspAddr addr{0, 221, code, point};
    // An address that was never stored has no valid id and counts as no samples, which is what the
    // tests expect for values that must not be saved.
    const int32_t id = reader.R_GETPARAMID(alias.c_str(), &addr);
    if (id <= 0)
        return 0;
    int n = 0;
    // The callback has to be a plain function, so the lambda captures nothing and gets the counter
    // through the user pointer. It is called once for each sample.
    reader.GETDBPARAMSDATAUTC(
        alias.c_str(), 1, &id, 0, 2958465.0, [](void *user, const TParamDataRecord *) -> uint8_t {
            ++*static_cast<int *>(user);
            return 1;
        },
        &n);
    return n;
}

// Polls a type 1 controller with several sets of options and checks the masks worked out from
// them, then a type 3 controller whose half-hours must end up in the archive.
TEST(PollTest, DirectWayInEmulation) {
    PollDb db;
    // Has to come after the fixture, whose constructor empties these settings, and before the
    // window is opened.
    journaldb::ascueSettings().EmulateGetData = true;
    TPRACCESS reader(TPRACCESSVariant::Journals, db.arch.project.projectFile(), mmSilent, nullptr,
                     testing_support::binDir());
    ASSERT_TRUE(reader.Connected);
    // The window works with the archive through this reader, and the test counts the samples
    // through it afterwards, so it has to outlive both windows.
    journalcore::useArchiveReaderOf(&reader);
    struct Masks {
        bool ti, energy, hh;
        int tariff;
        uint32_t merc, plc;
        uint8_t tariffMask;
    };
    // The parts of a mask add up: 0x8000001F for the instant values and 0x80280800 for the energy
    // give 0x8028081F in the first row. The PLC meter gets no instant values, so its mask there is
    // the energy's alone. Tariff choices 1, 2 and 3 set the lowest 2, 3 and 4 bits, giving 3, 7
    // and 15, and choice 0 sets none.
    const Masks table[] = {
        {true, true, false, 1, 0x8028081Fu, 0x80200800u, 3},
        {false, true, false, 0, 0x80280800u, 0x80200800u, 0},
        {true, false, false, 3, 0x8000001Fu, 0x80000000u, 15},
        {false, false, true, 2, 0x800001E0u, 0x800001E0u, 7},
    };
    WhenModal answer([&](QWidget *w) {
        TFormTestUSPD *f = pollTestOf(w);
        ASSERT_TRUE(f);
        QTRY_VERIFY_WITH_TIMEOUT(f->ButtonPoll->isVisible(), 60000);
        QTest::mouseClick(f->RadioDirect, Qt::LeftButton);
        EXPECT_TRUE(f->CheckTI->isVisible());
        EXPECT_FALSE(f->LabelServer->isVisible());
        EXPECT_FALSE(f->CheckDirect->isEnabled());
        EXPECT_FALSE(f->PageControl1->isTabVisible(1));
        EXPECT_FALSE(testing_support::grabToPng(f, "Metering_TFormTestUSPD_direct").empty());
        // All the rows use the same window, so each pass sets every option again and clears the
        // text. Anything left from the row before would change the masks or the messages.
        for (const Masks &m : table) {
            SCOPED_TRACE(m.merc);
            f->CheckTI->setChecked(m.ti);
            f->CheckEnergy->setChecked(m.energy);
            f->CheckHH->setChecked(m.hh);
            f->ComboTarif->setCurrentIndex(m.tariff);
            f->DateFrom->setDateTime(QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
            f->DateTo->setDateTime(QDateTime(QDate(2026, 12, 1), QTime(12, 0)));
            f->Memo->clear();
            QTest::mouseClick(f->ButtonPoll, Qt::LeftButton);
            // The button is grey while the poll runs in its thread. Its coming back is the sign
            // that the descriptors and the sheet may be read.
            EXPECT_FALSE(f->ButtonPoll->isEnabled());
            QTRY_VERIFY_WITH_TIMEOUT(f->ButtonPoll->isEnabled(), 60000);
            // The points stand in the order of the tree: the Mercury 230, the SET-4TM, then the
            // PLC meter.
            EXPECT_EQ(f->Points[0]->Cfg->ValueMask, m.merc);
            EXPECT_EQ(f->Points[1]->Cfg->ValueMask, m.merc); // SET-4TM is a meter too
            EXPECT_EQ(f->Points[2]->Cfg->ValueMask, m.plc);
            EXPECT_EQ(f->Points[0]->Cfg->TariffMask, m.tariffMask);
            EXPECT_EQ(f->Points[0]->Cfg->HhBegin, fmt::encodeDateTime(2026, 12, 1));
            EXPECT_EQ(f->Points[0]->Cfg->HhEnd, fmt::encodeDateTime(2026, 12, 1, 12));
            // This mask is the same for every row, whichever boxes are ticked.
            EXPECT_EQ(f->HhMask, 0x800000A0u);
            EXPECT_TRUE(memo(f).find("ВНИМАНИЕ: работа в режиме эмуляции") != std::string::npos) << memo(f);
            EXPECT_EQ(f->PageControl1->currentWidget(), f->TabReport);
            // Unlike the server way, the caption carries no time.
            EXPECT_EQ(f->PageControl1->tabText(1), "Параметры счётчиков");
            EXPECT_EQ(sheetCell(f, "Точка учета:", 1), "Ввод 1");
        }
        EXPECT_FALSE(testing_support::grabToPng(f, "Metering_TFormTestUSPD_direct_sheet").empty());
        // A GSM controller in emulation reads no half-hours: nothing is stored.
        EXPECT_EQ(memo(f).find("Сохранено получасовок"), std::string::npos) << memo(f);
        QTest::mouseClick(f->ButtonClose, Qt::LeftButton);
    });
    JLOGIC_USPD u{};
    u.TypeUSPD = 1;
    journalcore::setDescriptorText(u.PhoneGSM, sizeof u.PhoneGSM, "+7900");
    journalcore::TestUSPDDialog(1001, u);
    EXPECT_TRUE(answer.ran());
    // The last row of the table asked for half-hours, so this also proves that the archive itself
    // got nothing, not only that the message is missing.
    EXPECT_EQ(sampleCount(reader, db.arch.guid, 90, 2001), 0);

    // The maker's controller in emulation: its half-hours from 00:00 to 12:00, A+ and R+, stored
    // through the meter poller's saver into the controller's archive.
    WhenModal second([&](QWidget *w) {
        TFormTestUSPD *f = pollTestOf(w);
        ASSERT_TRUE(f);
        QTRY_VERIFY_WITH_TIMEOUT(f->ButtonPoll->isVisible(), 60000);
        QTest::mouseClick(f->RadioDirect, Qt::LeftButton);
        f->CheckHH->setChecked(true);
        f->DateFrom->setDateTime(QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        f->DateTo->setDateTime(QDateTime(QDate(2026, 12, 1), QTime(12, 0)));
        QTest::mouseClick(f->ButtonPoll, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(f->ButtonPoll->isEnabled(), 60000);
        // From 00:00 to 12:00 with both ends counted there are 25 half-hours, and two kinds of
        // energy make 50.
        EXPECT_NE(memo(f).find("Сохранено получасовок: 50"), std::string::npos) << memo(f);
        EXPECT_EQ(f->PageControl1->currentWidget(), f->TabReport);
        QTest::mouseClick(f->ButtonClose, Qt::LeftButton);
    });
    // Emptied first, so that the phone number of the GSM controller does not go along with the
    // type 3 address.
    u = {};
    u.TypeUSPD = 3;
    u.JLStID = 2;
    u.JLAddr = 5;
    journalcore::TestUSPDDialog(1002, u);
    EXPECT_TRUE(second.ran());
    // The 25 samples of each stored kind match the 50 in the message. The code between them has
    // none: only the two kinds that were read are saved.
    EXPECT_EQ(sampleCount(reader, db.arch.guid, 90, 2003), 25);
    EXPECT_EQ(sampleCount(reader, db.arch.guid, 92, 2003), 25);
    EXPECT_EQ(sampleCount(reader, db.arch.guid, 91, 2003), 0);
}

// The direct way to a UM-31 device behind the modem: its serial from the point's number field, the
// password from the controller's concentrator text as on screen, the values on the sheet.
TEST(PollTest, DirectWayToAUm31Device) {
    PollDb db;
    // The same port number as the modem below, and set after the fixture has emptied the settings,
    // so that the poll dials into the test's own device.
    journaldb::ascueSettings().COMPort = 11;
    polltest::useBinFolder();
    polltest::Modem modem(11);
    // The device counts in thousandths: 1500500 appears on the sheet as 1500.500, 250 as 0.250 and
    // the month's 1400000 as 1400.000. The block carries the serial 312, the same as in the
    // point's record.
    const std::string current = polltest::um31Answer(polltest::um31Block("312", "<A+0\n1500500<\n<R+0\n250<\n"));
    const std::string month = polltest::um31Answer(polltest::um31Block("312", "<MA+0\n1400000<\n"));
    // The answers contain line breaks, so they are turned into JSON strings before they go into
    // the modem's script. One dial succeeds, and the current and the monthly readings have an
    // answer each.
    ASSERT_TRUE(modem.start("{\"dials\":[\"CONNECT\"],\"um31\":{\"current\":" + polltest::jsonText(current) +
                            ",\"month\":" + polltest::jsonText(month) + "}}"));
    // Kept outside the handler because the window is gone when the text is searched at the end.
    std::string log;
    WhenModal answer([&](QWidget *w) {
        TFormTestUSPD *f = pollTestOf(w);
        ASSERT_TRUE(f);
        QTRY_VERIFY_WITH_TIMEOUT(f->ButtonPoll->isVisible(), 60000);
        EXPECT_EQ(treeRows(f->TreeTU), (std::vector<std::string>{"Ввод УМ|ТУ УМ-31, адр. 0"}));
        // The serial comes from the number field, 116 in the settings. The point has no address
        // attribute, which is why the tree above shows address 0.
        EXPECT_EQ(f->Points[0]->Cfg->Um31Serial, 312u);
        QTest::mouseClick(f->RadioDirect, Qt::LeftButton);
        QTest::mouseClick(f->ButtonPoll, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(f->ButtonPoll->isEnabled(), 120000);
        log = memo(f);
        EXPECT_EQ(f->Points[0]->Cfg->ValueMask, 0x80200800u); // energy only for a UM-31 point
        // The poll's own messages are printed on failure, since they tell at which step the
        // connection broke off.
        ASSERT_EQ(f->PageControl1->currentWidget(), f->TabReport) << log;
        EXPECT_EQ(sheetCell(f, "Тип:", 1), "ТУ УМ-31, адр. 0");
        EXPECT_EQ(sheetCell(f, "A+ со сброса, кВт·ч", 1), "1500.500");
        EXPECT_EQ(sheetCell(f, "R+ со сброса, квар·ч", 1), "0.250");
        EXPECT_EQ(sheetCell(f, "A+ на начало месяца, кВт·ч", 1), "1400.000");
        // The device's clock lies before today: the sheet shows the time of the poll.
        EXPECT_EQ(sheetCell(f, "Дата и время:", 1), "29.12.2026 10:00:00");
        EXPECT_FALSE(testing_support::grabToPng(f, "Metering_TFormTestUSPD_um31").empty());
        QTest::mouseClick(f->ButtonClose, Qt::LeftButton);
    });
    JLOGIC_USPD u{};
    u.TypeUSPD = 4;
    journalcore::setDescriptorText(u.PhoneGSM, sizeof u.PhoneGSM, "555");
    // The stored record has no such text. If it reaches the device, it can only have come from the
    // descriptor handed to the window, which holds the values on screen.
    journalcore::setDescriptorText(u.AddrConcPLC, sizeof u.AddrConcPLC, "s3cr3t");
    journalcore::TestUSPDDialog(1005, u);
    EXPECT_TRUE(answer.ran());
    const std::string out = modem.finish();
    // The modem's record shows what was really sent: the password has to stand in the command for
    // the current readings.
    EXPECT_NE(out.find("UM31 s3cr3t,READCURR"), std::string::npos) << out;
    // The password goes to the device but must not appear in the messages the user sees. A new
    // message that prints the command as sent would break this rule.
    EXPECT_EQ(log.find("s3cr3t"), std::string::npos) << log;
}

} // namespace
