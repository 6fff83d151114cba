// The chart and table view window: the table's texts, colours and statistics, the spreadsheet
// export read back by openpyxl, the action rules, the zero rule, the chart file and the legend;
// the print preview printed to PDF and looked at through pdftoppm.
#include "ChartStream.h"
#include "DlgPalette.h"
#include "FmPreview.h"
#include "FmView.h"
#include "MySys.h"

#include "RunProgram.h"
#include "Screenshot.h"

#include "Platform/Chart/Chart.h"
#include "Platform/Format/Format.h"
#include "Platform/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressBar>
#include <QSpinBox>
#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using platform::format::encodeDateTime;

namespace {

// Stands for a missing value in test data. The tests expect a gap to be left out of the statistics
// count and exported as an empty cell.
const double N = NULL_POINT;
// The time parts default to zero, so a call with three arguments gives midnight at the start of
// that day.
double D(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) { return encodeDateTime(y, m, d, h, n, s, ms); }

// Gives the tests a fresh view window. It has no profile list until makeAlg is called, and its
// list is empty until prof or points adds data.
class View : public ::testing::Test {
  protected:
    // The unit tables are process-wide, so they are emptied and refilled before the window is
    // built. This keeps units left by another test out of this one.
    void SetUp() override {
        ClearPhysUnits();
        CreateDefaultMeasUnits();
        SetDefaultPalette();
        w = new TFrmViewData();
        // Replaces the hook that would hand an exported file to the desktop's program, so that a
        // test run starts none.
        w->OpenExportedFile = [](const QString &) { return true; };
    }
    // The window goes first, while the unit tables it was set up from are still filled.
    void TearDown() override {
        delete w;
        ClearPhysUnits();
        DBMeasUnits.clear();
        MuRelBal.reset();
    }
    // Installs an empty profile list for an interval and period. The end date is inclusive: 1
    // March to 1 March by half hours gives 48 rows, and 1 to 3 March by days gives 3. A test may
    // call this again to replace the list in the same window.
    void makeAlg(const TArcPrd &prd, double d1, double d2) {
        TInterval iv;
        iv.SetKind(pkAbsolute);
        iv.SetDate1(d1);
        iv.SetDate2(d2);
        w->SetProfilsAlg(new TProfilsAlg(w, iv, prd, false));
        // Links the list back to the window, so a refresh of the profile data rebuilds the table
        // and the chart.
        w->ProfilsAlg->OnDataRefreshed = [this](TProfilsAlg *) { w->RefreshData(); };
        // Three units are set because the views differ: the power table is headed in кВт and the
        // readings table in кВтч.
        w->VPL->SetUnitsData(GetPhysUnits("кВт"));
        w->VPL->SetUnitsGSum(GetPhysUnits("кВтч"));
        w->VPL->SetUnitsTablo(GetPhysUnits("кВтч"));
        w->FormCaption = "Фидер 1";
    }
    // Adds a profile on the regular grid of the current list, so makeAlg has to run first. y1 is
    // the forward flow and y2 the reverse one. With y2 empty the table shows no reverse column.
    // recId is the number that a Ctrl click in the legend reports.
    TProfil *prof(int set, const std::string &caption, std::vector<double> y1, std::vector<double> y2 = {},
                  TProfilKind kind = pkPwrHhr, int32_t recId = 10) {
        TProfilsAlg *alg = w->ProfilsAlg;
        auto *p = new TProfil(1, 2, caption, kind, 1, "{A}", recId);
        if (set == 1)
            alg->AddToSet1(p);
        else
            alg->AddToSet2(p);
        // Has to come before the loops: it lays out the points whose times they read. There is no
        // bounds check, so y1 and y2 may not hold more values than the interval has periods, for
        // example 5 for 28 January to 1 February by days.
        p->ResetData(alg->Interval(), alg->Period(), kind);
        // Values are set by the time of the point, not by its index, so the time is taken from the
        // grid first.
        for (size_t i = 0; i < y1.size(); ++i)
            p->SetData1(p->Data1()[i].X, y1[i]);
        for (size_t i = 0; i < y2.size(); ++i)
            p->SetData2(p->Data2()[i].X, y2[i]);
        return p;
    }
    // A non-periodic profile with points at the given times.
    TProfil *points(const std::string &caption, const std::vector<std::pair<double, double>> &pts) {
        // Unlike prof, this appends the points at their own times after the reset instead of
        // filling a grid. The tests use it with apUndefined, the period of irregular readings.
        auto *p = new TProfil(1, -1, caption, pkTablo, 1, "{A}", 11);
        w->ProfilsAlg->AddToSet1(p);
        p->ResetData(w->ProfilsAlg->Interval(), w->ProfilsAlg->Period(), pkTablo);
        for (auto [t, v] : pts)
            p->AppendData1(t, v);
        return p;
    }
    // Reads the captions through the model as the view does. Item 0 is the time column with the
    // unit, and the profile columns follow.
    QStringList header() const {
        QStringList h;
        for (int c = 0; c < w->Tree->Model()->columnCount(); ++c)
            h << w->Tree->Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return h;
    }
    TFrmViewData *w = nullptr;
};

TEST(ViewFormat, FormatValueAndReadingsOrder) {
    platform::format::FormatSettings s;
    s.decimalSeparator = '.';
    struct C {
        double x;
        TValueFormat f;
        std::string text;
    };
    // The three format numbers act as significant digits, most fraction digits and fewest fraction
    // digits. 12.345678 with {4, 4, 0} has two whole digits, which leaves two for the fraction:
    // 12.35. 0.00123456 would need six fraction digits but is cut at four: 0.0012. 5 with {1, 4,
    // 2} needs none but is padded to two: 5.00. Whole digits are kept even beyond the limit, as in
    // 12346.
    const std::vector<C> cases = {
        {12345.678, {4, 4, 0}, "12346"}, {12.345678, {4, 4, 0}, "12.35"}, {0.00123456, {4, 4, 0}, "0.0012"},
        {0.000123, {1, 2, 2}, "0.00"},   {0, {4, 4, 0}, "0"},             {-12.345678, {4, 4, 0}, "-12.35"},
        {5, {1, 4, 2}, "5.00"},
    };
    for (const C &c : cases)
        EXPECT_EQ(FormatValue(c.x, c.f, s), c.text) << c.x;
    // The decimal separator comes from the settings passed in, so the same number changes its text
    // with them.
    s.decimalSeparator = ',';
    EXPECT_EQ(FormatValue(12.345678, {4, 4, 0}, s), "12,35");

    // Marks an empty reading. The check looks back past it: 90 is compared with 100 and is out of
    // order, while 5 with nothing but an empty reading before it is in order.
    const double E = NAN;
    EXPECT_FALSE(TabloOK({100, E, 90}, 2));
    EXPECT_TRUE(TabloOK({100, 100}, 1));
    EXPECT_TRUE(TabloOK({E, 5}, 1));
    // Compared in single precision: equal as floats is in order.
    EXPECT_TRUE(TabloOK({100.00000001, 100.0}, 1));
}

// Runs one data set through both direction modes, so the same cells can be checked first as
// separate flows and then as a net value.
TEST_F(View, HalfHourTableTextsArrowsAndStatistics) {
    makeAlg(ap30MIN, D(2024, 3, 1), D(2024, 3, 1));
    prof(1, "ТП-1", std::vector<double>(48, 2.0), std::vector<double>(48, 0.5));
    prof(1, "ТП-2", std::vector<double>(48, 1.0));
    // Shows the directions as separate columns. ТП-2 was given no reverse data, so it gets one
    // column and the table has four in all.
    w->VPL->SetUniDir(false);
    w->RefreshData();
    TViewTableModel *m = w->Tree->Model();
    ASSERT_EQ(m->rowCount(), 48);
    EXPECT_EQ(header(), (QStringList{"интервал \\ кВт", "ТП-1 -->", "ТП-1 <--", "ТП-2 -->"}));
    // Row 20 starts 20 half hours after midnight, at 10:00. The last row ends at 24:00 of the same
    // day, not at 00:00 of the next.
    EXPECT_EQ(m->CellText(20, 0), "01.03.24 10:00-10:30");
    EXPECT_EQ(m->CellText(47, 0), "01.03.24 23:30-24:00");
    EXPECT_EQ(m->CellText(0, 1), "2.0000");
    // Statistics of the focused column; the integral of power profiles.
    EXPECT_EQ(w->StatLabelText(0), "48");
    EXPECT_EQ(w->StatLabelText(3), "2.0000");
    EXPECT_NE(w->StatLabelText(6), "---");
    // The action is a toggle. The first trigger turns the integral off, and its label falls back
    // to dashes once the statistics are selected again; the trigger further down turns it on
    // again.
    w->ActSum->trigger();
    w->SelectStatistics(0);
    EXPECT_EQ(w->StatLabelText(6), "---");
    // With UniDir the arrows go and the reverse folds into the forward column.
    w->ActSum->trigger();
    // The setter rebuilds the columns by itself, without a call of RefreshData.
    w->VPL->SetUniDir(true);
    EXPECT_EQ(header(), (QStringList{"интервал \\ кВт", "ТП-1", "ТП-2"}));
    // Format settings: fewer fraction digits.
    w->EdtFracMax->setValue(1);
    EXPECT_EQ(w->EdtFracMin->value(), 1);
    EXPECT_EQ(m->CellText(0, 1), "1.5");
    w->EdtFracMin->setValue(3);
    EXPECT_EQ(w->EdtFracMax->value(), 3);
}

// Tells apart two kinds of blank label: dashes when there is no value yet, and an empty text when
// the selection is cleared with -1.
TEST_F(View, StatisticsLabelsBeforeSelectionAndEmptyList) {
    EXPECT_EQ(w->StatLabelText(0), "---");
    EXPECT_EQ(w->StatLabelText(6), "---");
    makeAlg(ap1DAY, D(2024, 3, 1), D(2024, 3, 3));
    prof(1, "A", {1, 0, N});
    w->RefreshData();
    // Three days were given, but the gap is not counted. The zero is a real value and is.
    EXPECT_EQ(w->StatLabelText(0), "2");
    EXPECT_EQ(w->StatLabelText(1), "1");
    EXPECT_EQ(w->StatLabelText(2), "1");
    w->SelectStatistics(-1);
    EXPECT_EQ(w->StatLabelText(0), "");
}

// The text of the time column follows the period: month and year for months, the short date for
// days. Both lists go through the same window, so the second also shows that the format changes
// with the list.
TEST_F(View, MonthAndDayTimeTexts) {
    makeAlg(ap1MONTH, D(2024, 1, 1), D(2024, 3, 31));
    prof(1, "A", {1, 2, 3}, {}, pkPwrHhr);
    w->RefreshData();
    EXPECT_EQ(w->Tree->Model()->CellText(1, 0), "02.2024");
    makeAlg(ap1DAY, D(2024, 3, 1), D(2024, 3, 3));
    prof(1, "A", {1, 2, 3});
    w->RefreshData();
    EXPECT_EQ(w->Tree->Model()->CellText(1, 0), "02.03.24");
}

// Rows of irregular readings are keyed by the whole second. 10:00:00.400 of A and 10:00:00.900 of
// B share the row 10:00:00, while 10:00:01 of A gets its own.
TEST_F(View, NonPeriodicRowsMergedByWholeSeconds) {
    makeAlg(apUndefined, D(2024, 3, 1), D(2024, 3, 1));
    points("A", {{D(2024, 3, 1, 10, 0, 0, 400), 1}, {D(2024, 3, 1, 10, 0, 1), 2}});
    points("B", {{D(2024, 3, 1, 10, 0, 0, 900), 5}});
    // Switching to readings mode rebuilds the table, so no RefreshData is needed before the rows
    // are read. It also changes the unit in the first caption to кВтч.
    w->VPL->SetMode(plmTablo);
    TViewTableModel *m = w->Tree->Model();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->CellText(0, 0), "01.03.24 10:00:00");
    // LST holds, for each profile in column order, the index of its point in this row, or -1 when
    // it has none. Such a cell has an empty text.
    EXPECT_EQ(m->Rows()[0].LST, (std::vector<int>{0, 0}));
    EXPECT_EQ(m->Rows()[1].LST, (std::vector<int>{1, -1}));
    EXPECT_EQ(m->CellText(1, 2), "");
    EXPECT_TRUE(header()[0].startsWith("время"));
    EXPECT_TRUE(header()[0].endsWith(" \\ кВтч"));
    EXPECT_EQ(header()[1], "A");
}

// Readings mode has no chart, so the window must stay on the table whatever the user triggers. The
// test then checks the cell colours, which depend on the value and on which row and column have
// the focus.
TEST_F(View, ReadingsModeTableColoursAndDisabledChart) {
    makeAlg(apUndefined, D(2024, 3, 1), D(2024, 3, 3));
    points("Счетчик 1", {{D(2024, 3, 1, 0, 0), 100}, {D(2024, 3, 2, 0, 0), 90}});
    points("Счетчик 2", {{D(2024, 3, 1, 12, 0), 7}, {D(2024, 3, 3, 0, 0), 8}});
    w->VPL->SetMode(plmTablo);
    // isVisible is true only for widgets inside a shown window, so the window is shown before the
    // panels are checked.
    w->show();
    QTest::qWait(20);
    w->UpdateActions();
    EXPECT_FALSE(w->ChartEnabled());
    EXPECT_EQ(w->ActiveView(), avGrid);
    EXPECT_TRUE(w->PnlGrid->isVisible());
    EXPECT_FALSE(w->ActViewChart->isVisible());
    EXPECT_TRUE(w->ActViewGrid->isChecked());
    EXPECT_FALSE(w->ActChartPreview->isEnabled());
    for (QAction *a : {w->ActProf, w->ActBal, w->ActDif, w->ActRel})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // F7 does not bring the disabled chart back.
    w->ActViewChart->trigger();
    EXPECT_EQ(w->ActiveView(), avGrid);

    TViewTableModel *m = w->Tree->Model();
    // Rows: 01 00:00 (100), 01 12:00 (7), 02 00:00 (90), 03 00:00 (8)
    ASSERT_EQ(m->rowCount(), 4);
    // Moves the focus to row 1 of the second profile. The focused row and column have their own
    // colours, so the expected colours below hold for this position only.
    w->Tree->setCurrentIndex(m->index(1, 2));
    EXPECT_EQ(m->CellColor(2, 1), QColor(Qt::red));          // 90 after 100 across the empty cell
    EXPECT_EQ(m->CellColor(3, 1), QColor(0xC0, 0xC0, 0xC0)); // empty
    EXPECT_FALSE(m->CellColor(0, 1).isValid());              // 100: in order
    EXPECT_EQ(m->CellColor(3, 2), QColor(0xFF, 0xFF, 0xBB)); // 8 after 7 in the focused column
    // With the focus on row 2, the same reading of 90 changes from red to the orange used for an
    // out-of-order cell in the focused row.
    w->Tree->setCurrentIndex(m->index(2, 2));
    EXPECT_EQ(m->CellColor(2, 1), QColor(0xFF, 0x80, 0x40)); // focused row, out of order
    EXPECT_EQ(m->CellColor(2, 2), QColor(0xDA, 0xDA, 0xC0)); // focused, empty
    // Moves the focus off row 2, so that the picture shows the out-of-order cell in plain red.
    w->Tree->setCurrentIndex(m->index(0, 2));
    w->resize(700, 300);
    QTest::qWait(30);
    EXPECT_FALSE(testing_support::grabToPng(w, "AscueCharts_readings_table_red_cells").empty());
}

// When no drawn value is below zero, the axis minimum is fixed at 0; when none is above zero, the
// maximum is. With values on both sides, both ends are automatic.
TEST_F(View, ZeroRuleOfTheValueAxis) {
    struct C {
        std::vector<double> y1, y2;
        bool autoMin, autoMax;
    };
    const std::vector<C> cases = {
        {{1, 2, 3}, {}, false, true},
        {{-1, -2, -3}, {}, true, false},
        {{-1, 2, 3}, {}, true, true},
        {{1, 2, 3}, {1, 1, 1}, true, true}, // a reverse flow is drawn below zero
    };
    for (const C &c : cases) {
        makeAlg(ap1DAY, D(2024, 3, 1), D(2024, 3, 3));
        prof(1, "A", c.y1, c.y2);
        // Needed for the last case. With the directions folded together its values would be 0, 1
        // and 2, with nothing below zero, and the minimum would be fixed.
        w->VPL->SetUniDir(false);
        w->RefreshData();
        // The window keeps the rule in its own flags and applies it to the axis. Both are checked,
        // because they have to agree.
        EXPECT_EQ(w->LAxisAutoMin, c.autoMin);
        EXPECT_EQ(w->LAxisAutoMax, c.autoMax);
        EXPECT_EQ(w->Chart->leftAxis()->automaticMinimum(), c.autoMin);
        if (!c.autoMin)
            EXPECT_EQ(w->Chart->leftAxis()->minimum(), 0);
        if (!c.autoMax)
            EXPECT_EQ(w->Chart->leftAxis()->maximum(), 0);
    }
}

TEST_F(View, OwnDateFormatsAndTheZoomRules) {
    // The unit formats with its own context; the process settings stay as they were.
    const auto before = platform::format::formatSettings();
    makeAlg(ap1DAY, D(2024, 3, 1), D(2024, 3, 3));
    prof(1, "A", {1, 2, 3});
    w->RefreshData();
    EXPECT_EQ(platform::format::formatSettings().shortDateFormat, before.shortDateFormat);
    EXPECT_EQ(platform::format::formatSettings().longTimeFormat, before.longTimeFormat);
    EXPECT_EQ(ViewFormatSettings().shortDateFormat, "dd.mm.yy");
    EXPECT_TRUE(w->windowTitle().endsWith("01.03.24..03.03.24")) << w->windowTitle().toStdString();
    // Zoom: Ctrl makes the value axis automatic, Shift the time axis; un-zoom restores the zero rule.
    w->resize(600, 400);
    w->show();
    QTest::qWait(20);
    // Without animation the axes take their new state before zoomRect returns, so they can be
    // checked on the next line.
    w->Chart->setZoomAnimated(false);
    // The rectangle is in pixels of the laid-out chart, so it is read after the window has been
    // shown and has handled its events.
    const QRect plot = w->Chart->plotRect();
    // The rectangle lies 10 pixels inside the plot. With Ctrl the time axis takes the zoomed
    // range, while the value axis fits itself to the data.
    w->Chart->zoomRect(plot.adjusted(10, 10, -10, -10), Qt::ControlModifier);
    EXPECT_TRUE(w->Chart->leftAxis()->automatic());
    EXPECT_FALSE(w->Chart->bottomAxis()->automatic());
    w->Chart->undoZoom();
    EXPECT_FALSE(w->Chart->leftAxis()->automaticMinimum()); // non-negative data: fixed at 0
    EXPECT_TRUE(w->Chart->leftAxis()->automaticMaximum());
    // The opposite case: the value axis takes the zoomed range and the time axis stays automatic.
    w->Chart->zoomRect(plot.adjusted(10, 10, -10, -10), Qt::ShiftModifier);
    EXPECT_TRUE(w->Chart->bottomAxis()->automatic());
    EXPECT_FALSE(w->Chart->leftAxis()->automatic());
}

TEST_F(View, MonthViewOfferedOnlyWithAFirstDayInside) {
    // This interval contains 1 February, which is enough to offer the month view although no month
    // is complete. Data by days cannot be split into half hours, so that view stays hidden.
    makeAlg(ap1DAY, D(2024, 1, 28), D(2024, 2, 1));
    prof(1, "A", {1, 2, 3, 4, 5});
    w->RefreshData();
    w->UpdateActions();
    EXPECT_TRUE(w->ActViewMon->isVisible());
    EXPECT_TRUE(w->ActViewDay->isVisible());
    EXPECT_FALSE(w->ActViewHhr->isVisible());
    // 15 to 20 January contains no first day of a month, so the month view is withdrawn.
    makeAlg(ap1DAY, D(2024, 1, 15), D(2024, 1, 20));
    prof(1, "A", {1, 2, 3, 4, 5, 6});
    w->RefreshData();
    w->UpdateActions();
    EXPECT_FALSE(w->ActViewMon->isVisible());
    // Monthly view of a day chart sums by months.
    makeAlg(ap1DAY, D(2024, 1, 28), D(2024, 2, 1));
    prof(1, "A", {1, 2, 3, 4, 5});
    w->RefreshData();
    w->ActViewMon->trigger();
    EXPECT_EQ(w->VPL->HhrDayMon(), hdmMon);
    EXPECT_TRUE(w->windowTitle().endsWith(" [просуммировано по месяцам]")) << w->windowTitle().toStdString();
}

// With separate directions a profile that has reverse data takes two legend items: 0 is A forward,
// 1 is A reverse and 2 is B. Folded together, A is 0 and B is 1, and an index past the end gives
// -1.
TEST_F(View, LegendItemsByTheNumberingRule) {
    makeAlg(ap1DAY, D(2024, 3, 1), D(2024, 3, 3));
    prof(1, "A", {1, 2, 3}, {1, 1, 1}, pkPwrHhr, 21);
    prof(1, "B", {1, 2, 3}, {}, pkPwrHhr, 22);
    w->VPL->SetUniDir(false);
    w->RefreshData();
    std::vector<int32_t> infos;
    // Collects the record numbers reported by the window, to show which clicks ask for a record
    // and which do not.
    w->OnProfilInfo = [&](int32_t id) { infos.push_back(id); };
    bool rev = false;
    EXPECT_EQ(w->ProfileOfLegendItem(0, &rev), 0);
    EXPECT_FALSE(rev);
    EXPECT_EQ(w->ProfileOfLegendItem(1, &rev), 0);
    EXPECT_TRUE(rev);
    EXPECT_EQ(w->ProfileOfLegendItem(2), 1);
    // Both items of a profile act on the same highlight: the reverse item turns it on and the
    // forward item turns it off again.
    w->LegendClicked(1, Qt::NoModifier);
    EXPECT_TRUE(w->VPL->Items(0)->Highlighted());
    w->LegendClicked(0, Qt::NoModifier);
    EXPECT_FALSE(w->VPL->Items(0)->Highlighted());
    // A Ctrl click highlights as well and reports the record of B, 22. That number is the one
    // entry in the list at the end, so the plain clicks reported nothing.
    w->LegendClicked(2, Qt::ControlModifier);
    EXPECT_TRUE(w->VPL->Items(1)->Highlighted());
    w->LegendClicked(1, Qt::ControlModifier); // a reverse item asks for no record
    EXPECT_EQ(infos, (std::vector<int32_t>{22}));
    w->VPL->SetUniDir(true);
    EXPECT_EQ(w->ProfileOfLegendItem(1), 1);
    EXPECT_EQ(w->ProfileOfLegendItem(2), -1);
}

// Covers the way from caption to file and back: the proposed name, the extension rule, the
// question before overwriting, reading into a second window, and a file cut short.
TEST_F(View, FileNamesAndChartFileRoundTrip) {
    QTemporaryDir dir;
    makeAlg(ap1DAY, D(2024, 3, 1), D(2024, 3, 3));
    // The slash and the quotes in the caption have to survive the round trip, although the same
    // characters are kept out of the proposed file name.
    prof(1, "A/1 \"x\"", {1, 2, 3}, {0, 1, 0});
    prof(1, "B", {4, 5, 6});
    w->FormCaption = "ПС \"Демо\" 10/0,4 + 'A'";
    w->RefreshData();
    const QString proposed = w->ProposedFileName();
    for (QChar ch : QStringLiteral("/+\"'"))
        EXPECT_FALSE(proposed.contains(ch)) << proposed.toStdString();
    // The extension is added when the name does not contain it: x.txt becomes x.txt.cla, while
    // a.cla.bak already has .cla inside and stays as it is.
    EXPECT_TRUE(w->SaveToFileName(dir.filePath("x.txt")));
    EXPECT_TRUE(QFile::exists(dir.filePath("x.txt.cla")));
    EXPECT_TRUE(w->SaveToFileName(dir.filePath("a.cla.bak")));
    EXPECT_TRUE(QFile::exists(dir.filePath("a.cla.bak")));
    // An existing file is kept when the user says no.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    EXPECT_FALSE(w->SaveToFileName(dir.filePath("a.cla.bak")));
    platform::clearMessageAnswers();

    QFile f(dir.filePath("a.cla.bak"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The reader works on a view of these bytes, not a copy, so the array has to outlive both
    // readers below.
    const QByteArray bytes = f.readAll();
    auto *w2 = new TFrmViewData();
    TChartReader r(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    w2->LoadFromStream(r);
    EXPECT_EQ(w2->FormCaption, w->FormCaption);
    ASSERT_NE(w2->ProfilsAlg, nullptr);
    ASSERT_EQ(w2->ProfilsAlg->Set1Count(), 2u);
    EXPECT_EQ(w2->ProfilsAlg->ProfSet1(0)->Caption(), "A/1 \"x\"");
    // Plays the part of a finished data load: calling the hook fills the visible list of the
    // second window from the profiles read from the file.
    w2->ProfilsAlg->OnDataRefreshed(w2->ProfilsAlg);
    ASSERT_EQ(w2->VPL->Count(), w->VPL->Count());
    for (size_t i = 0; i < w->VPL->Count(); ++i)
        EXPECT_EQ(w2->VPL->Items(i)->Caption(), w->VPL->Items(i)->Caption());
    EXPECT_EQ(w2->ProfilsAlg->Period().Units, puDay);
    EXPECT_EQ(w2->ProfilsAlg->Interval().Date1(), w->ProfilsAlg->Interval().Date1());
    delete w2;
    // A damaged file fails with the stream error.
    auto *w3 = new TFrmViewData();
    // Gives the reader just the first 300 bytes, so the data ends in the middle of a record or
    // list. Loading has to throw, not return a half-filled window.
    TChartReader shortR(std::string_view(bytes.constData(), 300));
    EXPECT_THROW(w3->LoadFromStream(shortR), EChartStream);
    delete w3;
}

// A spreadsheet read back: sheet names, the caption cell, the block's values, types and fills.
QJsonObject readXlsx(const QString &path) {
    // For each cell the script returns five items, which the test picks by index: 0 the value as
    // text, 1 the Python type name, 2 the colour of a solid fill, 3 the font size, 4 the style of
    // the left border. A missing item becomes a JSON null. Cells with neither a value nor a style
    // are skipped.
    const char *script = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
cells = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None and not c.has_style:
            continue
        cells[c.coordinate] = [None if c.value is None else str(c.value), type(c.value).__name__,
                               str(c.fill.fgColor.rgb) if c.fill.patternType == "solid" else None,
                               c.font.sz, c.border.left.style]
print(json.dumps({"sheets": wb.sheetnames, "cells": cells,
                  "widthA": ws.column_dimensions["A"].width}))
)PY";
    int code = 0;
    // With -c the script text is an argument of its own, so the path arrives as sys.argv[1].
    const QString output = testing_support::runProgram("/usr/bin/python3", {"-c", script, path}, &code);
    EXPECT_EQ(code, 0) << output.toStdString();
    // If the script printed no valid JSON the result is an empty object, and the caller's checks
    // fail on missing values instead of crashing.
    return QJsonDocument::fromJson(output.toUtf8()).object();
}

// The sheet has the window title in row 1, the captions in row 3 and the data from row 4 on. Table
// row 1, the gap in profile A, is therefore cell B5.
TEST_F(View, SpreadsheetExportReadBack) {
    QTemporaryDir dir;
    makeAlg(ap1DAY, D(2024, 3, 1), D(2024, 3, 3));
    prof(1, "A", {1234.5, N, 3});
    prof(1, "B", {4, 5, 6});
    w->RefreshData();
    w->Tree->setColumnHidden(2, true); // hidden columns are exported too
    const QString path = dir.filePath("t.xlsx");
    QString error;
    ASSERT_TRUE(w->ExportTable(path, &error)) << error.toStdString();
    const QJsonObject x = readXlsx(path);
    EXPECT_EQ(x["sheets"].toArray().at(0).toString(), "данные LoadAnalyzerа");
    const QJsonObject cells = x["cells"].toObject();
    EXPECT_EQ(cells["A1"].toArray().at(0).toString(), w->windowTitle());
    EXPECT_EQ(cells["A1"].toArray().at(3).toDouble(), 12);
    EXPECT_EQ(cells["A3"].toArray().at(0).toString(), "интервал \\ кВт");
    EXPECT_EQ(cells["A3"].toArray().at(2).toString(), "FFCCCCFF");
    EXPECT_EQ(cells["B3"].toArray().at(2).toString(), "FFCCCCFF");
    EXPECT_EQ(cells["C3"].toArray().at(0).toString(), "B");
    EXPECT_EQ(cells["A4"].toArray().at(0).toString(), "01.03.24");
    EXPECT_EQ(cells["A4"].toArray().at(2).toString(), "FFCCFFCC");
    // The number is written as a number and not as formatted text, so it keeps its full precision
    // and can be used in formulas.
    EXPECT_EQ(cells["B4"].toArray().at(1).toString(), "float");
    EXPECT_DOUBLE_EQ(cells["B4"].toArray().at(0).toString().toDouble(), 1234.5);
    EXPECT_EQ(cells["B4"].toArray().at(2).toString(), "FFFFFFCC");
    EXPECT_EQ(cells["B4"].toArray().at(4).toString(), "thin");
    EXPECT_TRUE(cells["B5"].toArray().at(0).isNull()); // the gap: an empty cell
    EXPECT_EQ(cells["C6"].toArray().at(0).toString().toDouble(), 6);
    // Column widths are converted between units on the way through the file, so the width is
    // compared with a tolerance.
    EXPECT_NEAR(x["widthA"].toDouble(), 15, 0.8);

    // The action: a new file in the temporary folder, handed to the desktop's program.
    qputenv("TMPDIR", dir.path().toLocal8Bit());
    QString opened;
    w->OpenExportedFile = [&](const QString &f) {
        opened = f;
        // Reports that opening failed. The exported file has to be there all the same.
        return false;
    };
    w->ActChartToExcel->trigger();
    EXPECT_FALSE(opened.isEmpty());
    EXPECT_TRUE(QFile::exists(opened));
    EXPECT_TRUE(opened.startsWith(dir.path()));
    EXPECT_TRUE(IsOLEObjectInstalled("Excel.Application"));
    // A failed write is reported as a failure.
    EXPECT_FALSE(w->ExportTable(dir.filePath("no/such/folder/t.xlsx"), &error));
    EXPECT_FALSE(error.isEmpty());
    qunsetenv("TMPDIR");
}

// Builds one day with a gap at points 18 to 21, which is 09:00 to 11:00, and a reverse flow at
// points 30 to 39, which is 15:00 to 20:00.
TEST_F(View, HalfHourChartWithGapAndReverseFlowScreenshot) {
    makeAlg(ap30MIN, D(2024, 3, 1), D(2024, 3, 1));
    std::vector<double> a(48), b(48, 0.0);
    for (int i = 0; i < 48; ++i)
        a[static_cast<size_t>(i)] = 20 + 10 * std::sin(i / 6.0);
    for (int i = 18; i < 22; ++i)
        a[static_cast<size_t>(i)] = N; // a gap
    for (int i = 30; i < 40; ++i)
        b[static_cast<size_t>(i)] = 6; // a reverse flow
    prof(1, "Фидер 1", a, b);
    prof(1, "Фидер 2", std::vector<double>(48, 12.5));
    w->VPL->SetUniDir(false);
    w->RefreshData();
    w->resize(900, 520);
    w->show();
    QTest::qWait(50);
    EXPECT_EQ(w->ActiveView(), avChart);
    // The forward values lie between 10 and 30 and would fix the minimum at 0. It is automatic
    // here because the reverse flow of 6 is drawn below zero.
    EXPECT_TRUE(w->LAxisAutoMin);
    // Time labels: "hh:mm", midnight "dd.mm.yy" and two blanks.
    bool midnight = false, time = false;
    // The labels exist after the chart has been drawn, which is why the window is shown first.
    // Both formats must occur: the date at midnight and the hour within the day.
    for (const auto &l : w->Chart->bottomAxis()->labels()) {
        if (l.text == "01.03.24  ")
            midnight = true;
        if (l.text == "12:00")
            time = true;
    }
    EXPECT_TRUE(midnight);
    EXPECT_TRUE(time);
    EXPECT_GT(w->LeftAxisLabelsWidth, 0);
    // The window sets the width reserved for the axis labels itself, so the axis has to carry the
    // same number as the window's field.
    EXPECT_EQ(w->Chart->leftAxis()->labelsSize(), w->LeftAxisLabelsWidth);
    EXPECT_FALSE(testing_support::grabToPng(w, "AscueCharts_view_half_hour_gap_reverse").empty());
    // F8 shows the table, F7 the chart.
    QTest::keyClick(w, Qt::Key_F8);
    EXPECT_EQ(w->ActiveView(), avGrid);
    QTest::keyClick(w, Qt::Key_F7);
    EXPECT_EQ(w->ActiveView(), avChart);
}

// Pixels of a PDF page: the bounding box of non-white pixels, as fractions of the page.
QRectF inkBox(const QString &pdf, const QString &dir) {
    int code = 0;
    // A resolution of 30 dpi is enough to find the edges and keeps the pixel loop short. With
    // -singlefile the picture is named page.png without a page number, so each call overwrites the
    // last one.
    testing_support::runProgram("/usr/bin/pdftoppm", {"-r", "30", "-png", "-singlefile", pdf, dir + "/page"}, &code);
    EXPECT_EQ(code, 0);
    QImage img(dir + "/page.png");
    EXPECT_FALSE(img.isNull());
    // The box starts inside out, so the first dark pixel sets all four sides. On a blank page it
    // stays that way, and the width and height come out negative.
    int l = img.width(), t = img.height(), r = -1, b = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 200) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    // Fractions of the page make the checks independent of paper size and resolution: a bottom
    // below 0.5 means the upper half.
    return QRectF(double(l) / img.width(), double(t) / img.height(), double(r - l) / img.width(),
                  double(b - t) / img.height());
}

TEST_F(View, PreviewPrintsHalvesAndLandscapeToPdf) {
    QTemporaryDir dir;
    makeAlg(ap30MIN, D(2024, 3, 1), D(2024, 3, 1));
    std::vector<double> a(48);
    for (int i = 0; i < 48; ++i)
        a[static_cast<size_t>(i)] = 10 + i % 7;
    prof(1, "Фидер 1", a);
    w->RefreshData();
    // The preview works on the view window's own chart and not on a copy. It is a local, so it is
    // gone before TearDown deletes that window.
    TFrmPreview p;
    p.Chart = w->Chart;
    p.Edit->setText(w->Chart->title()->lines().value(0));
    EXPECT_EQ(p.StatusText().startsWith("принтер: "), true);
    // The rectangle rule: 7 % of the smaller side of the chosen part.
    p.BtnPortrait->click();
    // The upper half is 2000 by 1500, and 7 % of 1500 is 105. The -1 is there because the second
    // corner of a QRect belongs to the rectangle.
    EXPECT_EQ(p.ChartRect(2000, 3000), QRect(QPoint(105, 105), QPoint(1895 - 1, 1395 - 1)));
    p.BtnPortrait2->click();
    // For the lower half the margin is 140, which is 7 % of the page width of 2000, so the two
    // halves are not mirror images.
    EXPECT_EQ(p.ChartRect(2000, 3000), QRect(QPoint(140, 1500 + 140), QPoint(1860 - 1, 2860 - 1)));
    p.BtnLandscape->click();
    // 7 % of the height of 20000 is 1400, taken off on all four sides.
    EXPECT_EQ(p.ChartRect(30000, 20000), QRect(QPoint(1400, 1400), QPoint(28600 - 1, 18600 - 1)));

    struct C {
        QToolButton *btn;
        const char *file;
        bool upper, lower, landscape;
    };
    for (const C &c : {C{p.BtnPortrait, "upper.pdf", true, false, false}, C{p.BtnPortrait2, "lower.pdf", false, true, false},
                       C{p.BtnLandscape, "landscape.pdf", false, false, true}}) {
        // The button selects the part of the page and the orientation, so it is clicked before
        // printing. The output file is set anew in each pass because its name changes.
        c.btn->click();
        p.Printer()->setOutputFormat(QPrinter::PdfFormat);
        p.Printer()->setOutputFileName(dir.filePath(c.file));
        p.Print();
        ASSERT_TRUE(QFile::exists(dir.filePath(c.file))) << c.file;
        const QRectF ink = inkBox(dir.filePath(c.file), dir.path());
        if (c.upper) {
            // The margins leave room for these limits. In the 2000 by 3000 example the upper chart
            // starts at 105 / 3000 = 0.035 and the lower one ends at 2860 / 3000 = 0.953.
            EXPECT_LT(ink.bottom(), 0.5);
            EXPECT_GT(ink.top(), 0.02);
        }
        if (c.lower) {
            EXPECT_GT(ink.top(), 0.5);
            EXPECT_LT(ink.bottom(), 0.98);
        }
        if (c.landscape) {
            // Reads the picture that inkBox has just left in the folder, since the box itself does
            // not tell the shape of the page.
            QImage img(dir.path() + "/page.png");
            EXPECT_GT(img.width(), img.height());
            EXPECT_GT(ink.height(), 0.6);
        }
    }
    // The printed chart is white and its title is back to hidden afterwards.
    EXPECT_FALSE(w->Chart->title()->visible());
    // The title edit changes the view window's chart.
    p.Edit->clear();
    QTest::keyClicks(p.Edit, "New title");
    EXPECT_EQ(w->Chart->title()->lines().value(0), "New title");
    p.BtnPortrait->click();
    p.resize(800, 700);
    p.show();
    QTest::qWait(100);
    const std::string shot = testing_support::grabToPng(&p, "AscueCharts_preview");
    ASSERT_FALSE(shot.empty());
    // The PDFs stay beside the screenshots.
    const QDir shots = QFileInfo(QString::fromStdString(shot)).dir();
    for (const char *f : {"upper.pdf", "lower.pdf", "landscape.pdf"}) {
        // QFile::copy does not overwrite, so a file from an earlier run is removed first.
        // Otherwise the old PDF would stay.
        QFile::remove(shots.filePath(QStringLiteral("AscueCharts_preview_") + f));
        QFile::copy(dir.filePath(f), shots.filePath(QStringLiteral("AscueCharts_preview_") + f));
    }
    EXPECT_FALSE(p.GuideRect().isEmpty());
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_FALSE(p.isVisible());
}

} // namespace
