// The live trend's options dialog driven as a person would: series added, copied and deleted
// through the series properties dialog, the value axis boxes and input dialogs, the view and legend
// controls acting on the trend at once, and a screenshot of each page.
#include "HistoryFixture.h"
#include "Platform/Chart/Chart.h"
#include "Platform/MessageBox.h"
#include "Properties.h"
#include "Screenshot.h"
#include "TovTrend.h"
#include "Trendoptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {
using namespace histtest;
using namespace trendoptions;
namespace chart = platform::chart;

// Runs TOptionsForm against a small trend that stands in set-up mode and checks each action in up
// to three places: the trend's FSeries records, its chart and the dialog's own list. The fixture
// builds the trend from passport numbers, the test lays a form over it, selects rows and clicks. A
// click that opens a modal dialog returns only when that dialog has closed, so a zero timer set
// beforehand does the driving from inside it. Message boxes take their answers from a queue that
// has to be filled before the click.
class TrendOptions : public HostFixture {
  protected:
    // Clearing drops old answers and also restarts the count that messageBoxesAsked() gives. The
    // host handler makes passports from 12 upward discrete (2) and the rest, a null head included,
    // analog (1), the same split that trend() uses.
    void SetUp() override {
        HostFixture::SetUp();
        platform::clearMessageAnswers();
        host.handle<uint8_t(const TPasspHead *)>("GetPasspValueType", [](const TPasspHead *h) -> uint8_t {
            return h && h->PasspID >= 12 ? 2 : 1;
        });
    }
    // Drops unused answers before the base fixture goes, so that none is left to answer a box in
    // the next test.
    void TearDown() override {
        platform::clearMessageAnswers();
        HostFixture::TearDown();
    }

    // A trend in set-up mode with series on the fixture's passports (10, 11 analog; 12, 13 discrete).
    std::unique_ptr<TTovTrend> trend(const std::vector<uint16_t> &numbers) {
        auto t = std::make_unique<TTovTrend>(nullptr);
        t->resize(600, 360);
        for (uint16_t n : numbers) {
            t->CreateNewSerie(false);
            // The reference is taken after the record has been added and serves for one round
            // only, because a growing array may move its records.
            SeriesPoints &s = t->FSeries.back();
            s.Passport = passport(1, 1, n, n >= 12 ? 2 : 1);
            s.Name = passports[n].cipher;
            // TColor keeps blue in the high byte, so this is a dark blue. It differs from the
            // colour a copied series gets, which the copy test relies on.
            s.SeriesColor = 0x800000;
            // Comes after the record is filled, since it is the step that hands the finished
            // record to the chart. The index is that of the last record.
            t->AssignSerie(static_cast<int>(t->FSeries.size()) - 1);
        }
        // Done once, after all the series are in; the tests then find 20 sample values in each
        // chart series.
        t->SetAdjustMode();
        return t;
    }
    // Clicks a control, bringing its page to the front first.
    static void click(TOptionsForm &f, QWidget *w) {
        // Finds the page by ancestry, so callers need not know where a control lives. A control
        // that lies on no page leaves the current page as it is.
        for (int i = 0; i < f.Pages->count(); ++i)
            if (f.Pages->widget(i)->isAncestorOf(w))
                f.Pages->setCurrentIndex(i);
        // Check boxes and radio buttons react on their mark and text, not on the empty space to
        // the right, so the click stays near the left edge. A control 200 pixels wide is hit at x
        // = 8, one 10 pixels wide at x = 5.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(std::min(8, w->width() / 2), w->height() / 2));
    }
    // Replaces the selection instead of adding to it. The rows must exist, because topLevelItem()
    // gives null for others and the result is used unchecked.
    static void select(TOptionsForm &f, std::initializer_list<int> rows) {
        f.SeriesList->clearSelection();
        for (int r : rows)
            f.SeriesList->topLevelItem(r)->setSelected(true);
    }
};

// Row 1 is the discrete series. Answering No must leave both series, answering Yes removes the
// record, the chart series and the list row together.
TEST_F(TrendOptions, DeletingSeriesAsksAndKeepsTheRightAxisWhenNoDiscreteRemains) {
    auto t = trend({10, 12});
    chart::ChartAxis *r = t->Chart()->rightAxis();
    // One discrete series moves between 0 and 1, and the right axis leaves half a unit on either
    // side: -0.5 to 1.5.
    ASSERT_DOUBLE_EQ(r->minimum(), -0.5);
    ASSERT_DOUBLE_EQ(r->maximum(), 1.5);
    TOptionsForm f(t.get());
    select(f, {1});
    EXPECT_TRUE(f.DeleteButton->isEnabled());
    // The answer has to be waiting before the click, since the question is asked and answered
    // while the click is still running.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    QTest::mouseClick(f.DeleteButton, Qt::LeftButton);
    EXPECT_EQ(t->FSeries.size(), 2u);
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    QTest::mouseClick(f.DeleteButton, Qt::LeftButton);
    ASSERT_EQ(t->FSeries.size(), 1u);
    EXPECT_EQ(t->Chart()->seriesCount(), 1);
    EXPECT_EQ(f.SeriesList->topLevelItemCount(), 1);
    // The row that is left becomes selected, so the buttons have a series to act on.
    EXPECT_TRUE(f.SeriesList->topLevelItem(0)->isSelected());
    // With no discrete series left the axis keeps its last range and is not recalculated from
    // nothing.
    EXPECT_DOUBLE_EQ(r->minimum(), -0.5);
    EXPECT_DOUBLE_EQ(r->maximum(), 1.5);
    // One question for each of the two clicks, the refused one included.
    EXPECT_EQ(platform::messageBoxesAsked(), 2);
}

TEST_F(TrendOptions, DeletingSeveralRowsRebandsTheDiscreteSeriesBeforeThem) {
    // The rows become D1, T1, D2, T2. Discrete bands are stacked from the end of the list, so D1
    // lies above D2.
    auto t = trend({12, 10, 13, 11});
    TOptionsForm f(t.get());
    // The first discrete series lies in band 1 until the second goes.
    for (int k = 0; k < 20; ++k)
        ASSERT_GE(t->Chart()->series(0)->data().y(k), 1.5);
    // Picks D2 and T2, one series of each kind, so the indexes after the first deletion matter.
    select(f, {2, 3});
    // Properties and copying work on a single series, so both buttons are off while two rows are
    // selected.
    EXPECT_FALSE(f.PropertiesButton->isEnabled());
    EXPECT_FALSE(f.CopyButton->isEnabled());
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    QTest::mouseClick(f.DeleteButton, Qt::LeftButton);
    ASSERT_EQ(t->FSeries.size(), 2u);
    EXPECT_EQ(t->FSeries[0].Name, QStringLiteral("D1"));
    EXPECT_EQ(t->FSeries[1].Name, QStringLiteral("T1"));
    // With D2 gone D1 drops from band 1, where its values are 1.5 and 2.5, to band 0 with 0 and 1.
    // The samples must have been rewritten, not just the axis.
    for (int k = 0; k < 20; ++k)
        EXPECT_LE(t->Chart()->series(0)->data().y(k), 1.0);
    EXPECT_DOUBLE_EQ(t->Chart()->rightAxis()->maximum(), 1.5);
    EXPECT_EQ(f.SeriesList->topLevelItemCount(), 2);
    // Row 1 is the last row left after the deletion, and the selection moves there.
    EXPECT_TRUE(f.SeriesList->topLevelItem(1)->isSelected());
}

TEST_F(TrendOptions, CopyAddsASeriesWithSampleValuesInTheCopyColour) {
    auto t = trend({10});
    TOptionsForm f(t.get());
    select(f, {0});
    ASSERT_TRUE(f.CopyButton->isEnabled());
    bool driven = false;
    // Fires inside the event loop of the properties dialog. Capturing by reference is fine because
    // the click below does not return before the dialog has closed.
    QTimer::singleShot(0, [&] {
        TPropertiesForm *p = ActivePropertiesForm;
        // A failed ASSERT leaves the lambda only, not the test. That is why driven is set after it
        // and checked outside.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->windowTitle(), QStringLiteral("Создание графика на основе"));
        driven = true;
        QTest::mouseClick(p->OkButton, Qt::LeftButton);
    });
    QTest::mouseClick(f.CopyButton, Qt::LeftButton);
    EXPECT_TRUE(driven);
    ASSERT_EQ(t->FSeries.size(), 2u);
    ASSERT_EQ(t->Chart()->seriesCount(), 2);
    // The copy takes over the passport of its source but not its colour: 0x00FFFF is yellow, while
    // the source is 0x800000.
    EXPECT_EQ(t->FSeries[1].SeriesColor, TColor(0x00FFFF));
    EXPECT_EQ(t->FSeries[1].Passport.Head.PasspID, 10);
    // The new chart series has its sample values at once, without another call to set-up mode.
    EXPECT_EQ(t->Chart()->series(1)->count(), 20);
    EXPECT_EQ(f.SeriesList->topLevelItemCount(), 2);
    EXPECT_EQ(f.SeriesList->topLevelItem(1)->text(0), t->FSeries[1].Name);
    EXPECT_EQ(f.SeriesList->topLevelItem(1)->text(1), QStringLiteral("Аналоговый"));
}

TEST_F(TrendOptions, MultipleAdditionGivesChartSeriesRowsAndSamples) {
    auto t = trend({});
    // Static, because the host handler returns a pointer to the list and its lambda captures
    // nothing. The last number in each head is the passport: 11 is analog, 13 discrete.
    static TPasspHead heads[2] = {{1, 1, 0, 11}, {1, 1, 0, 13}};
    static TPasspHeadPtrList picked{&heads[0], &heads[1]};
    host.handle<TPasspHeadPtrList *(int32_t, const TPasspHead *, uint8_t, uint8_t)>(
        "SelectPassp", [](int32_t, const TPasspHead *, uint8_t, uint8_t) { return &picked; });
    TOptionsForm f(t.get());
    // No timer is set here: several picked passports go in straight away, without a properties
    // dialog for each.
    QTest::mouseClick(f.AddButton, Qt::LeftButton);
    ASSERT_EQ(t->FSeries.size(), 2u);
    ASSERT_EQ(t->Chart()->seriesCount(), 2);
    EXPECT_EQ(f.SeriesList->topLevelItemCount(), 2);
    EXPECT_EQ(t->FSeries[0].Name, QStringLiteral("T2"));
    EXPECT_EQ(t->FSeries[1].ValueKind(), 2);
    // The kind decides the axis: discrete series hang on the right one, whose top of 1.5 below is
    // again that of a single band.
    EXPECT_EQ(t->Chart()->series(1)->vertAxis(), chart::VertAxis::Right);
    EXPECT_EQ(t->Chart()->series(0)->count(), 20);
    EXPECT_EQ(t->Chart()->series(1)->count(), 20);
    EXPECT_DOUBLE_EQ(t->Chart()->rightAxis()->maximum(), 1.5);
    EXPECT_TRUE(t->Chart()->series(0)->title().endsWith(QStringLiteral("| T2"))) << t->Chart()->series(0)->title().toStdString();
}

TEST_F(TrendOptions, ChangingAnAnalogSeriesIntoADiscreteOneRebandsTheOnesBefore) {
    // D1 is row 0 and T1 row 1. Turning T1 into a discrete series puts a new band under D1,
    // although D1 itself is not edited.
    auto t = trend({12, 10});
    for (int k = 0; k < 20; ++k)
        ASSERT_LE(t->Chart()->series(0)->data().y(k), 1.0); // band 0 while it is the only discrete series
    static TPasspHead picked{1, 1, 0, 13};
    static TPasspHeadPtrList pickedList{&picked};
    host.handle<TPasspHeadPtrList *(int32_t, const TPasspHead *, uint8_t, uint8_t)>(
        "SelectPassp", [](int32_t, const TPasspHead *, uint8_t, uint8_t) { return &pickedList; });
    TOptionsForm f(t.get());
    select(f, {1});
    // Picks the other passport first and confirms afterwards, both inside the one modal dialog.
    QTimer::singleShot(0, [&] {
        TPropertiesForm *p = ActivePropertiesForm;
        ASSERT_NE(p, nullptr);
        QTest::mouseClick(p->ChooseButton1, Qt::LeftButton);
        QTest::mouseClick(p->OkButton, Qt::LeftButton);
    });
    // Returns after OK, so the record, the list and the chart can be checked directly below.
    QTest::mouseClick(f.PropertiesButton, Qt::LeftButton);
    ASSERT_EQ(t->FSeries[1].ValueKind(), 2);
    EXPECT_EQ(f.SeriesList->topLevelItem(1)->text(0), QStringLiteral("D2"));
    EXPECT_EQ(t->Chart()->series(1)->vertAxis(), chart::VertAxis::Right);
    // Bands lie 1.5 apart, so a sample of 0 becomes 1.5 and a sample of 1 becomes 2.5.
    for (int k = 0; k < 20; ++k) {
        const double y = t->Chart()->series(0)->data().y(k);
        EXPECT_TRUE(y == 1.5 || y == 2.5) << y; // one band up
    }
    // Two bands reach from 0 to 2.5, with a margin of a quarter on either side: -0.25 to 2.75. A
    // single band has a margin of a half.
    EXPECT_DOUBLE_EQ(t->Chart()->rightAxis()->minimum(), -0.25);
    EXPECT_DOUBLE_EQ(t->Chart()->rightAxis()->maximum(), 2.75);
}

TEST_F(TrendOptions, ValueAxisBoundsThroughTheInputBoxes) {
    auto t = trend({10});
    chart::ChartAxis *l = t->Chart()->leftAxis();
    TOptionsForm f(t.get());
    f.show();
    // One answer typed into one input box. The bounds and the step are the state after it, so a
    // refused answer repeats the values of the case before.
    struct Case {
        int which; // 0 minimum, 1 maximum, 2 step
        const char *answer;
        double min, max, step;
        int boxes; // message boxes shown
    };
    // The order matters, as each case starts from the bounds the previous one left. "250,5" shows
    // that a decimal comma is read; 300 and 50 are then refused against 100 and 250.5.
    const Case cases[] = {
        {0, "100", 100, 100, 10, 0},  // a minimum equal to the maximum
        {1, "100", 100, 100, 10, 0},  // and a maximum equal to the minimum
        {1, "250,5", 100, 250.5, 10, 0},
        {0, "300", 100, 250.5, 10, 1}, // above the maximum
        {1, "50", 100, 250.5, 10, 1},  // below the minimum
        {0, "abc", 100, 250.5, 10, 1}, // no number
        {0, "", 100, 250.5, 10, 0},    // empty: nothing
        {2, "-5", 100, 250.5, -5, 0},  // the step has no check
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " for " + std::to_string(c.which));
        // Restarts the count, so that each case is compared with its own number of boxes.
        platform::clearMessageAnswers();
        for (int k = 0; k < c.boxes; ++k)
            platform::queueMessageAnswer(platform::MessageAnswer::Ok);
        // The input dialog has no global pointer as the properties form has, so it is found as the
        // active modal widget.
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->labelText(), QStringLiteral("Введите новое значение"));
            d->setTextValue(QString::fromUtf8(c.answer));
            d->accept();
        });
        // Any error box follows the input dialog within the same click, so the axis has its final
        // state when this returns.
        click(f, c.which == 0 ? f.MinButton : c.which == 1 ? f.MaxButton : f.StepButton);
        EXPECT_DOUBLE_EQ(l->minimum(), c.min);
        EXPECT_DOUBLE_EQ(l->maximum(), c.max);
        EXPECT_DOUBLE_EQ(l->increment(), c.step);
        EXPECT_EQ(platform::messageBoxesAsked(), c.boxes);
    }
    // The label writes a decimal point even though the value was typed with a comma.
    EXPECT_EQ(f.MaxLabel->text(), QStringLiteral("250.5"));
}

TEST_F(TrendOptions, LogarithmicAxisNeedsBoundsOfZeroOrMore) {
    auto t = trend({10});
    chart::ChartAxis *l = t->Chart()->leftAxis();
    // A negative minimum is what makes the first attempt fail.
    l->setMinMax(-10, 100);
    TOptionsForm f(t.get());
    f.show();
    platform::queueMessageAnswer(platform::MessageAnswer::Ok);
    click(f, f.LogarithmicBox);
    EXPECT_EQ(platform::messageBoxesAsked(), 1);
    // The tick is taken back after the refusal, so that the box keeps agreeing with the axis.
    EXPECT_FALSE(f.LogarithmicBox->isChecked());
    EXPECT_FALSE(l->logarithmic());
    // The axis is changed behind the dialog's back. The next click succeeds only if the bounds are
    // read at that moment; zero is allowed.
    l->setMinMax(0, 100);
    click(f, f.LogarithmicBox);
    EXPECT_TRUE(l->logarithmic());
    // Still 1: the accepted click shows no further box.
    EXPECT_EQ(platform::messageBoxesAsked(), 1);
}

TEST_F(TrendOptions, ControlsActOnTheTrendAtOnce) {
    auto t = trend({10, 12});
    chart::Chart *c = t->Chart();
    TOptionsForm f(t.get());
    f.show();
    // Automatic value axis: both ends follow; turning it off releases both.
    click(f, f.AutoAllBox);
    EXPECT_TRUE(c->leftAxis()->automatic());
    EXPECT_TRUE(t->FAutomaticBorders);
    // While the joint box is ticked it governs both ends, so the box for a single end is disabled.
    EXPECT_FALSE(f.AutoMaxBox->isEnabled());
    click(f, f.AutoAllBox);
    EXPECT_FALSE(f.AutoAllBox->isChecked());
    EXPECT_FALSE(c->leftAxis()->automaticMinimum());
    EXPECT_FALSE(c->leftAxis()->automaticMaximum());
    EXPECT_FALSE(t->FAutomaticBorders);
    // Ticking the two ends one by one has the same result as the joint box, which then ticks
    // itself.
    click(f, f.AutoMaxBox);
    click(f, f.AutoMinBox);
    EXPECT_TRUE(f.AutoAllBox->isChecked());
    EXPECT_TRUE(t->FAutomaticBorders);

    f.PrecisionSpin->setValue(2);
    EXPECT_EQ(t->FValuePrecision, 2);
    // The legend title carries the value as well as the name, so two decimals show up in it as a
    // point.
    EXPECT_TRUE(c->series(0)->title().contains(QLatin1Char('.')));
    click(f, f.ShowBorderBox);
    EXPECT_EQ(c->bevelInner(), chart::BevelStyle::None);
    EXPECT_EQ(c->bevelOuter(), chart::BevelStyle::None);
    click(f, f.ShowPointsBox);
    EXPECT_TRUE(t->FShowPoints);
    EXPECT_TRUE(c->series(0)->pointerVisible());
    click(f, f.AxisVisibleBox);
    EXPECT_FALSE(c->leftAxis()->visible());
    EXPECT_FALSE(c->bottomAxis()->visible());
    f.MarginTopSpin->setValue(7);
    EXPECT_EQ(c->marginTop(), 7);
    click(f, f.DiscretBackgroundBox);
    EXPECT_TRUE(t->FPaintDiscretBackground);
    // The interval width is kept in days: 2:30 is 2.5 / 24, about 0.104.
    f.DepthEdit->setTime(QTime(2, 30, 0));
    EXPECT_NEAR(t->IntervalWidth(), 2.5 / 24, 1e-9);

    // Legend: the margin edit shows the margin of the chosen side.
    c->legend()->setVertMargin(9);
    // The margin of 9 was set on the legend directly, so the spin box can show it only by reading
    // it when the side is chosen.
    click(f, f.LegendPosition[2]);
    EXPECT_EQ(c->legend()->alignment(), chart::LegendAlignment::Top);
    EXPECT_EQ(f.LegendMarginSpin->value(), 9);
    f.LegendMarginSpin->setValue(4);
    EXPECT_EQ(c->legend()->vertMargin(), 4);
    // Slider and spin box stand for one value; moving one must carry the other and the legend with
    // it.
    f.LegendTopSlider->setValue(40);
    EXPECT_EQ(f.LegendTopSpin->value(), 40);
    EXPECT_EQ(c->legend()->topPos(), 40);
    click(f, f.LegendShow[1]);
    EXPECT_EQ(t->FWhatShowInLegend, 1);
    // In this mode the title is the bare name, without the value it held before.
    EXPECT_EQ(c->series(0)->title(), QStringLiteral("T1"));

    // A swatch or its label opens the colour dialog, like its button.
    host.handle<bool(TColor &)>("SelectColor", [](TColor &c) {
        // This c is the handler's colour parameter and hides the chart pointer of the same name.
        // Returning true accepts the colour.
        c = 0x00FF00;
        return true;
    });
    f.Pages->setCurrentIndex(1);
    QTest::mouseClick(f.DiscretColorSwatch, Qt::LeftButton);
    EXPECT_EQ(t->FDiscretBackgroundColor, TColor(0x00FF00));
    EXPECT_EQ(host.callsOf("SelectColor").size(), 1u);
    // A double click below the rows adds series (the picker is asked), on a selected row changes it.
    f.Pages->setCurrentIndex(0);
    // Item views get their mouse events on the viewport. Five pixels above its bottom edge lies
    // below the two rows.
    QTest::mouseDClick(f.SeriesList->viewport(), Qt::LeftButton, {}, QPoint(20, f.SeriesList->viewport()->height() - 5));
    EXPECT_EQ(host.callsOf("SelectPassp").size(), 1u);
    // The picker was asked but gave no passports, so the number of series stays.
    EXPECT_EQ(t->FSeries.size(), 2u);

    // Show and hide every series; ticking one row shows it again.
    click(f, f.HideAllButton);
    EXPECT_FALSE(c->series(0)->active());
    EXPECT_FALSE(c->series(1)->active());
    // Changing the check state stands for ticking the row; series 0 stays hidden until all are
    // shown.
    f.SeriesList->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(c->series(1)->active());
    click(f, f.ShowAllButton);
    EXPECT_TRUE(c->series(0)->active());
}

TEST_F(TrendOptions, EditWindowOpensTheFirstPageAndAChangeDropsAKeptLoad) {
    auto t = trend({10});
    // A load that stopped early is kept ...
    pugi::xml_document doc;
    // Holds nothing but one general setting, too little for a whole trend, so the load stops early
    // and the XML is kept.
    pugi::xml_node root = doc.append_child("Control").append_child("TovTrend");
    root.append_child("General").append_child("UseLocalTime").text().set("True");
    t->SetXMLControlData(doc.child("Control"));
    ASSERT_TRUE(t->HasKeptControlXML());
    // ... while the dialog changes nothing ...
    QTimer::singleShot(0, [&] {
        // ShowEditWindow makes its own form, which can be reached through this global only while
        // the window is open.
        ASSERT_NE(OptionsForm, nullptr);
        EXPECT_EQ(OptionsForm->windowTitle(), QStringLiteral("Оперативный тренд"));
        EXPECT_EQ(OptionsForm->Pages->currentIndex(), 0);
        QTest::mouseClick(OptionsForm->CloseButton, Qt::LeftButton);
    });
    EXPECT_TRUE(t->ShowEditWindow(false, 10, 10));
    EXPECT_TRUE(t->HasKeptControlXML());
    // ... and dropped by a change.
    QTimer::singleShot(0, [&] {
        click(*OptionsForm, OptionsForm->ShowPointsBox);
        QTest::mouseClick(OptionsForm->CloseButton, Qt::LeftButton);
    });
    // Also returns true, so the result does not tell whether anything was changed; the kept XML
    // does.
    EXPECT_TRUE(t->ShowEditWindow(true, 0, 0));
    EXPECT_FALSE(t->HasKeptControlXML());
    EXPECT_EQ(OptionsForm, nullptr);
}

TEST_F(TrendOptions, ScreenshotOfEachPage) {
    auto t = trend({10, 11, 12});
    // Hides the discrete series, so the picture of the list has an unticked row too.
    t->Chart()->series(2)->setActive(false);
    TOptionsForm f(t.get());
    f.show();
    // One name for each page, in page order. The loop below runs to the page count, so a new page
    // needs a name here.
    const char *names[] = {"live_trend_options_series", "live_trend_options_view", "live_trend_options_axes",
                           "live_trend_options_legend"};
    for (int i = 0; i < f.Pages->count(); ++i) {
        f.Pages->setCurrentIndex(i);
        EXPECT_FALSE(testing_support::grabToPng(&f, names[i]).empty());
    }
    EXPECT_FALSE(testing_support::grabToPng(t.get(), "live_trend_setup").empty());
}

} // namespace
