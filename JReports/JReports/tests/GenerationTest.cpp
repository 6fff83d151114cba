// Forming a report with scripted algorithms, the value hook and the text export.
#include "JReportsFixture.h"
#include "Rpgenerate.h"
#include "Tinttmp.h"

#include "ModalWindow.h"
#include "Platform/Cp1251.h"
#include "Platform/Report/Workbook.h"
#include "Platform/SafeFile.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>

namespace jreports_test {
namespace {

namespace rp = platform::report;

// Four algorithms in report order. Only the three after ОбщаяИнфо1 show up as Execute entries in
// the journals below, while AfterGenerate and ClearResults entries come for all four.
const QString kThree = QStringLiteral("<Algoritm ClassName=\"TCommonInfo\" AlgName=\"ОбщаяИнфо1\"/>"
                                      "<Algoritm ClassName=\"TArifm\" AlgName=\"А1\"/>"
                                      "<Algoritm ClassName=\"TArifm\" AlgName=\"А2\"/>"
                                      "<Algoritm ClassName=\"TParamInfo\" AlgName=\"А3\"/>");

// The build makes its wait window itself, so a test finds it by type among the top-level widgets.
// The result is null when none is visible, as after a silent build, so a hook that uses it needs a
// build started with true as the first argument.
TfrmWaitFormRep *waitWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TfrmWaitFormRep *>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// Reads from the first sheet of the workbook the main window shows, column first. A position
// without a range gives a default value instead of a null access.
rp::CellValue formed(int col, int row) {
    const rp::Worksheet &ws = RpMain->vgrWorkbook.worksheet(0);
    const rp::Range *r = ws.rangeAt(col, row);
    return r ? r->value : rp::CellValue();
}

class GenerationTest : public BuilderTest {
  protected:
    // The files must be on disk before start(), because the tree reads the list when it is made.
    // The confirmation flag goes on the opened report, not into its template, so it can only be
    // set after open(). A failed assertion here ends this helper only, not the test that called
    // it.
    void openReport(const QString &algorithms, const QString &document = {}, bool affirm = false) {
        writeReports({{"Сменный", algorithms, document}});
        start();
        ASSERT_TRUE(open("Сменный"));
        if (affirm)
            CurrentReport->NeedAffirmInt = true;
    }
};

// The hooks run inside GenerateReport and note what the wait window shows at that moment. The
// window is looked up afresh in each hook, and the collected values are checked once the build has
// returned.
TEST_F(GenerationTest, ProgressReachesItsMaximumAndTheReliabilityIsTheMean) {
    openReport(kThree, templateOf({{{0, 0}, "[ОбщаяИнфо1.ОбщийКД]"}, {{1, 0}, "[ОбщаяИнфо1.ДлитФорм(мсек)]"},
                                   {{2, 0}, "[ОбщаяИнфо1.ИмяПольз]"}, {{3, 0}, "[ОбщаяИнфо1.ДатаВремяНач]"}}));
    // The other algorithms count with 1, so the mean over all four is (1 + 1 + 0.5 + 1) / 4 =
    // 0.875, the value expected in the first cell.
    script().reliability["А2"] = 0.5;
    uint32_t ticks = 5000;
    // A clock moved by hand makes the elapsed time exact: it starts at 5000 and each of the three
    // queries adds 100, so the duration cell must hold 300.
    TickCount = [&ticks] { return ticks; };
    int maximum = -1, atEnd = -1;
    std::vector<std::string> progress;
    for (const char *n : {"А1", "А2", "А3"})
        script().execute[n] = [&, n] {
            TfrmWaitFormRep *w = waitWindow();
            ASSERT_TRUE(w);
            maximum = w->PrBar->maximum();
            progress.push_back(w->LblProgress->text().toStdString() + " " + std::to_string(w->PrBar->value()));
            EXPECT_EQ(w->LblRpFullName->text(), "Сменный");
            ticks += 100;
        };
    // This may run more than once in a build, and each run overwrites the value, so the one left
    // is from the last run that still found the window.
    script().afterGenerate = [&](const QString &) {
        if (TfrmWaitFormRep *w = waitWindow())
            atEnd = w->PrBar->value();
    };
    EXPECT_TRUE(GenerateReport(true, false));
    EXPECT_FALSE(BuildCancelled);
    // The maximum is one more than the four algorithms. The bar stands at 1, 2 and 3 during the
    // three queries and reaches 5 only after them.
    EXPECT_EQ(maximum, 5);
    EXPECT_EQ(atEnd, 5);
    EXPECT_EQ(progress, (std::vector<std::string>{"Идёт запрос данных для алгоритма 'А1'... 1",
                                                  "Идёт запрос данных для алгоритма 'А2'... 2",
                                                  "Идёт запрос данных для алгоритма 'А3'... 3"}));
    ASSERT_TRUE(CurrentReport->FormedReport);
    EXPECT_TRUE(CurrentReport->FormedUnsaved);
    EXPECT_DOUBLE_EQ(formed(0, 0).toDouble(), 0.875);
    // From the build's start to the end of the queries: three ticks of 100 ms after the start.
    EXPECT_EQ(formed(1, 0).toInteger(), 300);
    EXPECT_EQ(formed(2, 0).toStringRef(), "") << "the user is the rights library's; none here";
    // The interval begins today at 07:00 by the fixture's default XML, and today is the fixed 15
    // March 2024.
    EXPECT_DOUBLE_EQ(formed(3, 0).toDouble(), localDate(2024, 3, 15, 7));
    EXPECT_EQ(formed(3, 0).kind(), rp::CellValue::Kind::Double) << "a number stays a number";
    EXPECT_TRUE(main->MExport->isEnabled());
    EXPECT_TRUE(main->actSaveFormedRp->isEnabled());
}

// Minutes and seconds are left out when they are zero, milliseconds are always written. So 65123
// splits into 1 minute, 5 seconds and 123 milliseconds, while 60000 gives 1 minute and 0
// milliseconds with no seconds between.
TEST(FormedEvent, ElapsedTimesInMinutesSecondsAndMilliseconds) {
    const std::pair<uint32_t, const char *> cases[] = {
        {999, "Рапорт 'Р' сформирован за 999 мсек."},
        {60000, "Рапорт 'Р' сформирован за 1 мин. 0 мсек."},
        {65123, "Рапорт 'Р' сформирован за 1 мин. 5 сек. 123 мсек."},
        {5000, "Рапорт 'Р' сформирован за 5 сек. 0 мсек."},
    };
    for (const auto &[ms, text] : cases)
        EXPECT_EQ(FormedEventText("Р", ms), QString::fromUtf8(text)) << ms;
}

// A first silent build supplies the report that has to survive. Its unsaved flag and the journal
// are cleared afterwards, so what is checked at the end comes from the cancelled build alone.
TEST_F(GenerationTest, ACancelDuringTheFirstAlgorithmKeepsThePreviousReport) {
    openReport(kThree);
    ASSERT_TRUE(GenerateReport(false, false));
    rp::Workbook *previous = CurrentReport->FormedReport.get();
    CurrentReport->FormedUnsaved = false;
    script().journal.clear();
    // The button is clicked from inside the query, which needs the wait window, hence the true in
    // the next call.
    script().execute["А1"] = [] { waitWindow()->BtnCncl->click(); };
    EXPECT_TRUE(GenerateReport(true, false)) << "a cancelled build answers true";
    EXPECT_TRUE(BuildCancelled);
    EXPECT_EQ(CurrentReport->FormedReport.get(), previous);
    EXPECT_FALSE(CurrentReport->FormedUnsaved);
    // The cancel is noticed after А1 returns: А2 and А3 are not executed, yet AfterGenerate and
    // then ClearResults still run for all four algorithms in report order.
    EXPECT_EQ(script().journal,
              (std::vector<std::string>{"Execute А1", "AfterGenerate ОбщаяИнфо1 1", "AfterGenerate А1 1",
                                        "AfterGenerate А2 1", "AfterGenerate А3 1", "ClearResults ОбщаяИнфо1",
                                        "ClearResults А1", "ClearResults А2", "ClearResults А3"}));
}

// Unlike a cancel, an exception makes the build answer false and skips AfterGenerate altogether.
// The results are still cleared for all four algorithms, including those that had finished, and
// the exception's text ends up in the message box.
TEST_F(GenerationTest, AnErrorInTheLastAlgorithmClearsEveryResult) {
    openReport(kThree);
    script().execute["А3"] = [] { throw std::runtime_error("нет связи с архивом"); };
    EXPECT_FALSE(GenerateReport(false, false));
    EXPECT_FALSE(BuildSucceeded);
    EXPECT_TRUE(boxed("JReports - Ошибка!: Ошибка при формировании рапорта 'Сменный':\nнет связи с архивом"));
    EXPECT_FALSE(CurrentReport->FormedReport);
    EXPECT_EQ(script().journal,
              (std::vector<std::string>{"Execute А1", "Execute А2", "Execute А3", "ClearResults ОбщаяИнфо1",
                                        "ClearResults А1", "ClearResults А2", "ClearResults А3"}));
}

TEST_F(GenerationTest, ASilentBuildProcessesNoEventsButStillAsksForTheInterval) {
    openReport(kThree, templateOf({{{0, 0}, "[ОбщаяИнфо1.ДатаВремяНач]"}}), true);
    bool delivered = false;
    // A zero timer fires as soon as events are processed. It is started in the first query and
    // looked at in the last, so any event processing between the two would show.
    script().execute["А1"] = [&] { QTimer::singleShot(0, [&] { delivered = true; }); };
    script().execute["А3"] = [&] { EXPECT_FALSE(delivered) << "no messages while a silent build runs"; };
    // A copy taken before the build, to prove that the time changed in the dialog does not stay in
    // the report.
    const TIntTmp stored = CurrentReport->Interval;
    // The confirmation moves the begin to 06:00 for this build only.
    testing_support::WhenModal confirm([](QWidget *w) {
        auto *d = qobject_cast<TfrmRpIntAffirm *>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->LblRpFullName->text(), "Сменный");
        d->Interv->TPickBegTime->setTime(QTime(6, 0));
        d->BtnOk->click();
    });
    // The dialog is modal and holds up this call until it is closed, so the handler that fills it
    // in has to be in place beforehand.
    EXPECT_TRUE(GenerateReport(false, false));
    EXPECT_TRUE(confirm.ran());
    EXPECT_FALSE(waitWindow());
    EXPECT_DOUBLE_EQ(formed(0, 0).toDouble(), localDate(2024, 3, 15, 6)) << "built for the confirmed interval";
    EXPECT_EQ(CurrentReport->Interval, stored) << "the stored interval is back";
    EXPECT_FALSE(CurrentReport->TemplateModified);
    // Only now may the timer fire. It also must fire before the test ends, since its callback
    // writes to a local variable.
    processEvents();
    EXPECT_TRUE(delivered);
    // The hooks have to go before the next builds: delivered is true from here on, so the check in
    // А3 would fail when the last build runs it again.
    script().execute.clear();
    // Declined: nothing is built, the answer is true with the cancel flag.
    rp::Workbook *previous = CurrentReport->FormedReport.get();
    testing_support::WhenModal decline([](QWidget *w) { w->findChild<QPushButton *>("BtnCancel")->click(); });
    EXPECT_TRUE(GenerateReport(false, false));
    EXPECT_TRUE(BuildCancelled);
    EXPECT_EQ(CurrentReport->FormedReport.get(), previous);
    // Without the confirmation the interval is used unchanged.
    EXPECT_TRUE(GenerateReport(false, true));
    // The report still asks for confirmation, but the second argument skips the dialog. The begin
    // is 07:00 again, so the 06:00 confirmed earlier has left no trace.
    EXPECT_DOUBLE_EQ(formed(0, 0).toDouble(), localDate(2024, 3, 15, 7));
}

// A reference splits at its first dot into algorithm and output, so the output name may hold dots
// itself: А2 is asked for "Давление.Значение". Without a dot the text stands as it is, and an
// unknown algorithm puts a message into the cell instead of failing the build. Braces around the
// reference make no difference.
TEST_F(GenerationTest, ReferencesResolveThroughTheValueHook) {
    openReport(kThree, templateOf({{{0, 0}, "[Нет.Выход]"},
                                   {{1, 0}, "[безточки]"},
                                   {{2, 0}, "[А1.Итог]"},
                                   {{3, 0}, "[А2.Давление.Значение]"},
                                   {{4, 0}, "[{А1.Итог}]"},
                                   {{5, 0}, "[а1.Итог]"}}));
    // Before any build the common information gives the empty-data text.
    EmptyDataSymb = "—";
    EXPECT_EQ(alg("ОбщаяИнфо1")->GetOutValue("ОбщийКД"), QVariant(QString("—")));
    script().outs["А1"]["Итог"] = 12.5;
    script().outs["А2"]["Давление.Значение"] = QString("высокое");
    ASSERT_TRUE(GenerateReport(false, false));
    EXPECT_EQ(formed(0, 0).toStringRef(), "Алгоритм \"Нет\" не найден");
    EXPECT_EQ(formed(1, 0).toStringRef(), "безточки");
    // The output keeps its type on the way to the cell: 12.5 arrives as a number, not as its text.
    EXPECT_EQ(formed(2, 0).kind(), rp::CellValue::Kind::Double);
    EXPECT_DOUBLE_EQ(formed(2, 0).toDouble(), 12.5);
    EXPECT_EQ(formed(3, 0).toStringRef(), "высокое");
    EXPECT_DOUBLE_EQ(formed(4, 0).toDouble(), 12.5);
    EXPECT_EQ(formed(5, 0).toStringRef(), "Алгоритм \"а1\" не найден") << "names are compared exactly";
}

// The text export of the main window's workbook, byte for byte.
class TextExport : public BuilderTest {
  protected:
    void SetUp() override {
        BuilderTest::SetUp();
        start();
    }
    // Sets both the workbook and the separator on each call, so no case depends on the one before.
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value. When
    // the file cannot be read, the marker text shows up in the comparison.
    std::string exported(const rp::Workbook &wb, QString separator = QStringLiteral("\t")) {
        main->vgrWorkbook = wb;
        ExpTxtDevider = separator;
        const QString file = QString::fromStdString(project->path("out.txt"));
        QString error;
        EXPECT_TRUE(main->ExportFormedToText(file, &error)) << error.toStdString();
        return platform::readFile(file.toStdString()).value_or("<none>");
    }
};

// Rows come first in the argument, while setCellValue takes the column first. Empty strings make
// no cell at all, which lets the tests tell a gap from a filled cell.
rp::Workbook sheetOf(const std::vector<std::vector<QString>> &rows) {
    rp::Workbook wb;
    rp::Worksheet &ws = wb.addWorksheet();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < static_cast<int>(rows[r].size()); ++c)
            if (!rows[r][c].isEmpty())
                ws.setCellValue(c, r, rp::CellValue::string(rows[r][c]));
    return wb;
}

TEST_F(TextExport, SeparatorsLinesAndHiddenRowsAndColumns) {
    // Three separators bridge the two missing cells between columns 0 and 3. The line ends at its
    // last filled cell, so the fifth column adds nothing.
    EXPECT_EQ(exported(sheetOf({{"a", "", "", "b", ""}})), "a\t\t\tb\r\n");
    // A row without cells in the middle still gives an empty line, and leading gaps keep their
    // separators, so the columns stay aligned.
    EXPECT_EQ(exported(sheetOf({{"", "x"}, {}, {"", "", "y"}})), "\tx\r\n\r\n\t\ty\r\n");
    rp::Workbook hidden = sheetOf({{"a", "скрыт", "b"}, {"нет", "нет", "нет"}, {"c", "", "d"}});
    // A width or height of 0 hides the column or row. It is dropped together with its separator or
    // line end: the last row gives c and d with one tab, although an empty cell lay between them.
    hidden.worksheet(0).setColumnWidth(1, 0);
    hidden.worksheet(0).setRowHeight(1, 0);
    EXPECT_EQ(exported(hidden), "a\tb\r\nc\td\r\n");
    // Sheets follow one another with no mark between them, and the file is written in code page
    // 1251, so the expected text is converted before comparing.
    rp::Workbook two = sheetOf({{"первый"}});
    two.addWorksheet().setCellValue(0, 0, rp::CellValue::string("второй"));
    EXPECT_EQ(exported(two), platform::toCp1251("первый\r\nвторой\r\n"));
    // A field holding the separator, a quote or a line break is put in quotes, with inner quotes
    // doubled. The break inside the field stays a single \n, while the line itself ends with \r\n.
    EXPECT_EQ(exported(sheetOf({{"a\tb", "say \"hi\"", "two\nlines"}})),
              "\"a\tb\"\t\"say \"\"hi\"\"\"\t\"two\nlines\"\r\n");
    EXPECT_EQ(exported(sheetOf({{"a;b", "c"}}), ";"), "\"a;b\";c\r\n");
}

// The export does not create missing folders. It answers false and gives a reason in the error
// text.
TEST_F(TextExport, AFileThatCannotBeCreatedIsAnError) {
    main->vgrWorkbook = sheetOf({{"a"}});
    QString error;
    EXPECT_FALSE(main->ExportFormedToText(QString::fromStdString(project->path("нет/такой/папки.txt")), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace jreports_test
