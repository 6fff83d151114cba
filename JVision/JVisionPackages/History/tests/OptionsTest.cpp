// The historical trend's options dialog driven offscreen: the working copy and its apply step, the
// panel and series lists, the data page, create mode with the multi-add, the zone pages and the
// chart pages; a screenshot of every page.
#include "HistoryFixture.h"
#include "HistoryTrendOptions.h"
#include "Historytrend.h"
#include "Platform/Format/Format.h"
#include "Platform/MessageBox.h"
#include "Screenshot.h"
#include "TrendChartPages.h"
#include "TempProject.h"
#include "TrendZonePages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace histtest;

namespace {

// Opens the modal options dialog on a trend, acts on it with simulated clicks and keys, and checks
// both the dialog's working copy and the trend after closing. A test builds a trend, hands run() a
// body that executes inside the dialog's own event loop, and reads the trend once run() returns.
// Inside the body f->Copy shows edits at once, while the trend changes on Apply or OK. Message
// boxes and the pickers called through the host are answered by the test, so those answers must be
// in place before the click that asks.
class Options : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        platform::clearMessageAnswers();
    }
    // Runs the dialog on the trend; body acts on the open form, then the form is closed by
    // pressing close (OkButton or CancelButton) unless body closed it.
    bool run(TTovHistoryTrend &t, bool create, const std::function<void(TOptionsHistoryForm *)> &body,
             const char *close = "CancelButton") {
        // The timer has to be armed before ShowEditWindow, which does not return until the dialog
        // is closed; the callback then fires from the dialog's own event loop. Capturing by
        // reference works because run() is still on the stack at that moment.
        QTimer::singleShot(create ? 60 : 0, [&] {
            TOptionsHistoryForm *f = ActiveOptionsForm;
            ASSERT_NE(f, nullptr);
            // A failed ASSERT inside body returns from body alone, so the closing click below
            // still happens and the test does not hang in the dialog.
            body(f);
            if (f->isVisible())
                QTest::mouseClick(f->findChild<QPushButton *>(close), Qt::LeftButton);
        });
        // The result tells whether anything was applied, not which button closed the form: Apply
        // followed by Cancel also gives true, a plain Cancel gives false.
        return t.ShowEditWindow(create, 10, 10);
    }
    // Serialises the trend with its own control XML writer, so comparing two such strings covers
    // whatever that writer stores, not just the fields a test names.
    static std::string xmlOf(TTovHistoryTrend &t) {
        pugi::xml_document d;
        t.GetXMLControlData(d.append_child("ControlXML"));
        std::ostringstream s;
        d.save(s);
        return s.str();
    }
    // Selects the tree node of a panel (its page is shown) or of a top-level page by its text.
    static void showPanel(TOptionsHistoryForm *f, int i) {
        // The first top-level node holds the panels as children in panel order, so child i stands
        // for FPanels[i].
        QTreeWidgetItem *it = f->tvControl->topLevelItem(0)->child(i);
        f->tvControl->setCurrentItem(it);
    }
    static void showPage(TOptionsHistoryForm *f, const QString &text) {
        // The search goes through the whole tree and the first exact match wins. A failed ASSERT
        // here leaves just this helper, and the caller carries on with the page that was current
        // before.
        const auto items = f->tvControl->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(items.isEmpty());
        f->tvControl->setCurrentItem(items.first());
    }
    static void selectRow(QTreeWidget *list, int row) {
        // Current item and selection are separate states in a tree widget, so both are set.
        // Clearing first drops rows left over from an earlier selectAll(), which a delete would
        // otherwise take too. The row must exist, as topLevelItem() gives null out of range.
        list->clearSelection();
        list->setCurrentItem(list->topLevelItem(row));
        list->topLevelItem(row)->setSelected(true);
    }
    // A trend of one panel with the series kinds given (1 analog, 2 discrete), each with its own axis
    // whose maximum is 10 × (index + 1).
    std::unique_ptr<TTovHistoryTrend> trendOf(std::initializer_list<int> kinds) {
        auto t = makeTrend();
        int i = 0;
        for (int k : kinds) {
            SeriesPoints &s = addSeries(*t, 0, "{A}", i + 1, static_cast<uint8_t>(k));
            s.Name = QStringLiteral("S%1").arg(i);
            // The passport number follows the index: the third series gets 10 + 2 = 12, the number
            // ChartPages expects in the parameter label.
            s.Passport = passport(1, 1, static_cast<uint16_t>(10 + i), static_cast<uint8_t>(k));
            // back() is the axis that addSeries has just appended, so this must run before the
            // next series is added.
            t->FPanels[0].CustomAxises.back().Maximum = 10.0 * (i + 1);
            ++i;
        }
        t->FPanels[0].LeftAxisesStyle = lasHorizontal;
        showInSetUpMode(*t);
        return t;
    }
};

} // namespace

TEST_F(Options, CancelLeavesTheTrendAndApplyStays) {
    auto t = trendOf({1, 1});
    // No page touched below edits these two flags; they are checked after Apply to prove that
    // copying to the dialog and back keeps them.
    t->FPanels[0].NormalizeSeries = true;
    t->FPanels[0].ColorizeSingleAlarm = true;
    const std::string before = xmlOf(*t);
    EXPECT_FALSE(run(*t, false, [](TOptionsHistoryForm *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Свойства исторического тренда"));
        showPage(f, QStringLiteral("Цвета и опции"));
        EXPECT_EQ(f->OptionsPageControl->currentWidget(), f->ColorsGeneralSheet);
        f->cbShowPoints->click();
        // A click changes the working copy at once; the trend itself is checked after the form has
        // closed.
        EXPECT_TRUE(f->Copy->ShowPoints);
    }));
    EXPECT_FALSE(t->ShowPoints);
    EXPECT_EQ(xmlOf(*t), before);

    // Apply, then a change that is cancelled: the applied state stays.
    EXPECT_TRUE(run(*t, false, [](TOptionsHistoryForm *f) {
        showPage(f, QStringLiteral("Цвета и опции"));
        f->cbShowPoints->click();
        QTest::mouseClick(f->ApplyButton, Qt::LeftButton);
        f->cbShowBorder->click();
    }));
    EXPECT_TRUE(t->ShowPoints);
    // The border was switched on in the copy after Apply, so Cancel must drop it.
    EXPECT_FALSE(t->ShowBorder);
    EXPECT_TRUE(t->FPanels[0].NormalizeSeries);
    EXPECT_TRUE(t->FPanels[0].ColorizeSingleAlarm);
    ASSERT_EQ(t->SeriesCount(0), 2);
    EXPECT_DOUBLE_EQ(t->FPanels[0].CustomAxises[1].Maximum, 20);
}

TEST_F(Options, SeriesDeleteMoveAndAxes) {
    auto t = trendOf({1, 1, 1});
    EXPECT_TRUE(run(
        *t, false,
        [](TOptionsHistoryForm *f) {
            showPanel(f, 0);
            EXPECT_EQ(f->OptionsPageControl->currentWidget(), f->SeriesSheet);
            ASSERT_EQ(f->lvSeries->topLevelItemCount(), 3);
            EXPECT_EQ(f->lvSeries->topLevelItem(0)->text(1), QStringLiteral("Аналоговый"));
            selectRow(f->lvSeries, 0);
            EXPECT_FALSE(f->btnSeriesUp->isEnabled());
            EXPECT_TRUE(f->btnSeriesDown->isEnabled());
            // Deleting the second of three moves the third with its axis to index 1.
            selectRow(f->lvSeries, 1);
            // The delete button asks for confirmation while the click is being handled, so the
            // answer has to be queued beforehand.
            platform::queueMessageAnswer(platform::MessageAnswer::Yes);
            QTest::mouseClick(f->btnSeriesDelete, Qt::LeftButton);
            // Refers into the working copy. It stays valid through the body because series are
            // removed and moved here but no panel is.
            TSeriesPanel &p = f->Copy->FPanels[0];
            ASSERT_EQ(p.Series.size(), 2u);
            EXPECT_EQ(p.Series[1].Name, "S2");
            // Maxima identify the axes: S0, S1 and S2 start with 10, 20 and 30, so 30 at index 1
            // shows that the axis of S1 went and not the one of S2.
            EXPECT_DOUBLE_EQ(p.CustomAxises[1].Maximum, 30);
            // The selection stays at the index of the deleted row, which now shows the series that
            // moved up.
            EXPECT_EQ(f->lvSeries->currentItem(), f->lvSeries->topLevelItem(1));
            // Moving a series takes its own axis along.
            selectRow(f->lvSeries, 1);
            QTest::mouseClick(f->btnSeriesUp, Qt::LeftButton);
            EXPECT_EQ(p.Series[0].Name, "S2");
            EXPECT_DOUBLE_EQ(p.CustomAxises[0].Maximum, 30);
            EXPECT_DOUBLE_EQ(p.CustomAxises[1].Maximum, 10);
            EXPECT_EQ(f->lvSeries->selectedItems().value(0), f->lvSeries->topLevelItem(0));
            // A "No" deletes nothing; deleting the rest falls back to the common axis.
            f->lvSeries->selectAll();
            platform::queueMessageAnswer(platform::MessageAnswer::No);
            QTest::mouseClick(f->btnSeriesDelete, Qt::LeftButton);
            EXPECT_EQ(p.Series.size(), 2u);
            f->lvSeries->selectAll();
            platform::queueMessageAnswer(platform::MessageAnswer::Yes);
            QTest::mouseClick(f->btnSeriesDelete, Qt::LeftButton);
            EXPECT_TRUE(p.Series.empty());
            EXPECT_TRUE(p.CustomAxises.empty());
            EXPECT_EQ(p.LeftAxisesStyle, lasCommon);
            // With no series left there is nothing at index 0, and the call reports that by false
            // instead of failing.
            EXPECT_FALSE(f->DeleteSerie(0, 0));
        },
        "OkButton"));
    EXPECT_EQ(t->SeriesCount(0), 0);
}

TEST_F(Options, PanelListAndDefaultPanel) {
    auto t = makeTrend();
    for (const char *n : {"P1", "P2", "P3"})
        t->AddPanel(QString::fromUtf8(n), QString());
    t->FActivePanelIndex = 7; // outside the list: the first becomes the default
    EXPECT_TRUE(run(
        *t, false,
        [](TOptionsHistoryForm *f) {
            EXPECT_EQ(f->cbDefaultPanel->currentIndex(), 0);
            EXPECT_EQ(f->Copy->FActivePanelIndex, 0);
            ASSERT_EQ(f->tvControl->topLevelItem(0)->childCount(), 3);
            // Changing the index is enough for this box to update the copy; no activated signal is
            // needed, unlike the interval box on the data page.
            f->cbDefaultPanel->setCurrentIndex(2);
            EXPECT_EQ(f->Copy->FActivePanelIndex, 2);
            // Deleting a panel before the default keeps the same default panel.
            selectRow(f->lvPanels, 0);
            EXPECT_FALSE(f->btnPanelUp->isEnabled());
            platform::queueMessageAnswer(platform::MessageAnswer::Yes);
            QTest::mouseClick(f->btnPanelDelete, Qt::LeftButton);
            EXPECT_EQ(f->cbDefaultPanel->currentText(), "P3");
            // P3 was at index 2; removing P1 in front of it shifts it to 1, so the stored index
            // must drop by one to keep naming the same panel.
            EXPECT_EQ(f->Copy->FActivePanelIndex, 1);
            // Moving the default panel moves the default with it.
            selectRow(f->lvPanels, 1);
            // Two panels are left, so row 1 is the last and cannot go further down.
            EXPECT_FALSE(f->btnPanelDown->isEnabled());
            QTest::mouseClick(f->btnPanelUp, Qt::LeftButton);
            EXPECT_EQ(f->Copy->FPanels[0].PanelName, "P3");
            EXPECT_EQ(f->cbDefaultPanel->currentIndex(), 0);
            EXPECT_EQ(f->tvControl->topLevelItem(0)->child(0)->text(0), "P3");
            // Deleting the default makes the first the default; the last panel cannot go.
            selectRow(f->lvPanels, 0);
            platform::queueMessageAnswer(platform::MessageAnswer::Yes);
            QTest::mouseClick(f->btnPanelDelete, Qt::LeftButton);
            EXPECT_EQ(f->cbDefaultPanel->currentText(), "P2");
            selectRow(f->lvPanels, 0);
            // Also restarts the count of boxes asked, so the 1 expected below is the box of this
            // one click. No answer is queued for it, and the panel stays.
            platform::clearMessageAnswers();
            QTest::mouseClick(f->btnPanelDelete, Qt::LeftButton);
            EXPECT_EQ(platform::messageBoxesAsked(), 1);
            EXPECT_EQ(f->Copy->PanelsCount(), 1);
            // "Применить" of the panel page asks and changes nothing.
            platform::queueMessageAnswer(platform::MessageAnswer::Yes);
            QTest::mouseClick(f->btnPanelApply, Qt::LeftButton);
            EXPECT_EQ(f->Copy->PanelsCount(), 1);
        },
        "OkButton"));
    ASSERT_EQ(t->PanelsCount(), 1);
    EXPECT_EQ(t->FPanels[0].PanelName, "P2");
}

TEST_F(Options, DataPageIntervalAndWatchPeriod) {
    auto t = trendOf({1});
    // The trend keeps this period in milliseconds and the page shows seconds, hence "5" in the
    // field.
    t->WatchModePeriod = 5000;
    // Automatic height locks the height field, but the stored 33 must survive the dialog; the end
    // of the test checks it.
    t->FButtonsAutoHeight = true;
    t->FButtonsHeight = 33;
    EXPECT_TRUE(run(
        *t, false,
        [](TOptionsHistoryForm *f) {
            showPage(f, QStringLiteral("Данные"));
            EXPECT_EQ(f->edWatchPeriod->text(), "5");
            EXPECT_FALSE(f->seButtonsHeight->isEnabled());
            // An end typed before the begin is stored equal to the begin.
            f->BegDate->setDate(QDate(2026, 3, 10));
            f->BegTime->setTime(QTime(12, 0));
            f->EndDate->setDate(QDate(2026, 3, 10));
            f->EndTime->setTime(QTime(11, 0));
            EXPECT_DOUBLE_EQ(f->Copy->FTrendEnd, f->Copy->FTrendBegin);
            // The control itself is corrected too: the typed 11:00 is replaced by the 12:00 of the
            // begin, so screen and copy agree.
            EXPECT_EQ(f->EndTime->time(), QTime(12, 0));
            // "1 час" puts the begin an hour before the shown end.
            f->EndTime->setTime(QTime(15, 0));
            f->cbInterval->setCurrentIndex(4);
            // QComboBox sends activated for a user's choice and not for setCurrentIndex, so the
            // test sends it to reach the dialog's handler.
            emit f->cbInterval->activated(4);
            EXPECT_EQ(f->BegTime->time(), QTime(14, 0));
            // Times are counted in days, so one hour is 1/24; the tolerance of 1e-9 day is less
            // than a tenth of a millisecond.
            EXPECT_NEAR(f->Copy->FTrendEnd - f->Copy->FTrendBegin, 1.0 / 24, 1e-9);
            // The watch period: seconds × 1000, bad text kept, at most 2 147 483 seconds.
            const struct {
                // The cases depend on their order: "x" expects the 7000 left by "7". The limit
                // comes from a 32-bit int: 2147483 × 1000 = 2147483000 still fits under
                // 2147483647, while one second more would not.
                const char *text;
                int ms;
            } cases[] = {{"7", 7000}, {"x", 7000}, {"2147483", 2147483000}, {"9999999", 2147483000}};
            for (const auto &c : cases) {
                // Emptying the field first keeps the new keys from being appended to the previous
                // text.
                f->edWatchPeriod->clear();
                QTest::keyClicks(f->edWatchPeriod, c.text);
                EXPECT_EQ(f->Copy->WatchModePeriod, c.ms) << c.text;
            }
            f->cbButtonsAutoHeight->click();
            EXPECT_TRUE(f->seButtonsHeight->isEnabled());
            // The second click turns automatic height on again, so that the trend ends with the
            // flag it started with.
            f->cbButtonsAutoHeight->click();
            testing_support::grabToPng(f, "trend_options_data");
        },
        "OkButton"));
    EXPECT_EQ(t->WatchModePeriod, 2147483000);
    EXPECT_EQ(t->FButtonsHeight, 33);
    EXPECT_TRUE(t->FButtonsAutoHeight);
}

TEST_F(Options, CreateModeAddsAGroupAndStartsTheMultiAdd) {
    startArchive();
    auto t = makeTrend();
    t->FWorkMode = false;
    // The archive's parameter choice answers two parameters.
    static TDBParamInfoRec rows[2]{};
    static TDBParamInfoRec *chosen[2] = {&rows[0], &rows[1]};
    static std::string a;
    // Assigned here and not in the declaration, since a static is initialised just once. It must
    // be filled before c_str() is taken below, and not changed afterwards, or the Alias pointers
    // would dangle.
    a = alias();
    static const char *ciphers[2] = {"T1", "T2"};
    for (int i = 0; i < 2; ++i) {
        rows[i] = TDBParamInfoRec{};
        rows[i].Alias = a.c_str();
        rows[i].ParamID = i + 1;
        rows[i].Cipher = ciphers[i];
        rows[i].ValueType = 1;
        rows[i].PasspID = static_cast<uint16_t>(10 + i);
        rows[i].StationID = 1;
        rows[i].PasspType = 1;
    }
    int asked = 0;
    host.handle<int32_t(bool, uint8_t, const TDBParamRef *, TDBParamInfoRec **&, bool, uint8_t)>(
        "SelectDBParams", [&](bool, uint8_t, const TDBParamRef *, TDBParamInfoRec **&out, bool, uint8_t) {
            ++asked;
            out = chosen;
            return 2;
        });
    EXPECT_TRUE(run(
        *t, true,
        [&](TOptionsHistoryForm *f) {
            // Nothing is clicked here: create mode opens the parameter choice by itself. The wait
            // allows it up to five seconds to arrive.
            EXPECT_TRUE(waitFor([&] { return asked == 1; }, 5000));
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Исторический тренд"));
            ASSERT_EQ(f->Copy->PanelsCount(), 1);
            EXPECT_EQ(f->Copy->FPanels[0].PanelName, QStringLiteral("Группа"));
            EXPECT_EQ(f->GetActivePanelIndex(), 0);
            EXPECT_EQ(f->Copy->SeriesCount(0), 2);
            EXPECT_EQ(f->Copy->FPanels[0].CustomAxises.size(), 2u);
            EXPECT_EQ(f->lvSeries->topLevelItemCount(), 2);
            testing_support::grabToPng(f, "trend_options_series");
            // A double click off the rows adds again; the new series get their own axes.
            const QPoint empty(20, f->lvSeries->viewport()->height() - 5);
            QTest::mouseDClick(f->lvSeries->viewport(), Qt::LeftButton, {}, empty);
            EXPECT_EQ(asked, 2);
            // The picker returns the same two parameters again and they are added once more: 2 + 2
            // = 4, with no filtering of duplicates.
            EXPECT_EQ(f->Copy->SeriesCount(0), 4);
            EXPECT_EQ(f->Copy->FPanels[0].CustomAxises.size(), 4u);
        },
        "OkButton"));
    ASSERT_EQ(t->PanelsCount(), 1);
    ASSERT_EQ(t->SeriesCount(0), 4);
    EXPECT_EQ(t->FPanels[0].Series[1].Name, "T2");
}

TEST_F(Options, ZonePages) {
    auto t = trendOf({1});
    // The handler returns the address of the list, which in turn points at this head. Both are
    // locals of the test, alive until run() has returned.
    TPasspHead chosenHead{1, 1, 0, 11};
    TPasspHeadPtrList list{&chosenHead};
    host.handle<TPasspHeadPtrList *(int32_t, const TPasspHead *, uint8_t, uint8_t)>(
        "SelectPassp", [&](int32_t, const TPasspHead *, uint8_t, uint8_t) { return &list; });
    host.answer<uint8_t>("GetPasspValueType", uint8_t(1));
    EXPECT_TRUE(run(
        *t, false,
        [](TOptionsHistoryForm *f) {
            showPanel(f, 0);
            TrendZonePages *z = f->ZonePages;
            f->PanelTabs->setCurrentIndex(5);
            EXPECT_EQ(f->PanelTabs->tabText(5), QStringLiteral("Зоны"));
            TrendZonePages::ZonePage &v = z->Value;
            // With no zone there is nothing to edit, so the property group stays hidden until the
            // first Add.
            EXPECT_FALSE(v.Props->isVisibleTo(f));
            QTest::mouseClick(v.Add, Qt::LeftButton);
            QTest::mouseClick(v.Add, Qt::LeftButton);
            TValueZones &zones = *f->Copy->FPanels[0].ValueZones;
            ASSERT_EQ(zones.GetCount(), 2);
            EXPECT_EQ(zones.GetItem(0)->ZoneName, QStringLiteral("Новая_зона_1"));
            EXPECT_EQ(zones.GetItem(1)->ZoneName, QStringLiteral("Новая_зона_2"));
            EXPECT_EQ(zones.GetItem(1)->ZoneColor, TColor(0x0000FF));
            EXPECT_TRUE(v.Props->isVisibleTo(f));
            // A new zone becomes the current row, here the last of two, so Down is off and Up is
            // on.
            EXPECT_FALSE(v.Down->isEnabled());
            EXPECT_TRUE(v.Up->isEnabled());
            selectRow(v.List, 0);
            EXPECT_FALSE(v.Up->isEnabled());
            EXPECT_EQ(v.Props->title(), QStringLiteral("Новая_зона_1"));
            // A passport border shows "(паспорт)".
            QTimer::singleShot(0, [] {
                auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                ASSERT_NE(d, nullptr);
                auto *box = d->findChild<QCheckBox *>();
                QTest::mouseClick(box, Qt::LeftButton);
                // The passport picker button is found by its caption; pressing it reaches the
                // SelectPassp handler above, which answers passport 11.
                for (QPushButton *b : d->findChildren<QPushButton *>())
                    if (b->text() == "...")
                        QTest::mouseClick(b, Qt::LeftButton);
                QTest::mouseClick(d->findChild<QPushButton *>("OkButton"), Qt::LeftButton);
            });
            QTest::mouseClick(v.Bound1Button, Qt::LeftButton);
            EXPECT_EQ(v.Bound1->text(), QStringLiteral("(паспорт)"));
            // The first border field edits TopBound of the selected zone, and the passport choice
            // is kept as a flag on that border.
            EXPECT_TRUE(zones.GetItem(0)->TopBound.ByPassport);
            testing_support::grabToPng(f, "trend_options_zones");
            // Deleting the last row selects the new last; deleting the only row hides the group.
            selectRow(v.List, 1);
            platform::queueMessageAnswer(platform::MessageAnswer::Yes);
            QTest::mouseClick(v.Delete, Qt::LeftButton);
            EXPECT_EQ(zones.GetCount(), 1);
            EXPECT_EQ(v.List->currentItem(), v.List->topLevelItem(0));
            platform::queueMessageAnswer(platform::MessageAnswer::Yes);
            // No row is selected again before this delete: it relies on the first row having
            // become current after the previous one.
            QTest::mouseClick(v.Delete, Qt::LeftButton);
            EXPECT_EQ(zones.GetCount(), 0);
            EXPECT_FALSE(v.Props->isVisibleTo(f));
            EXPECT_FALSE(v.Delete->isEnabled());
            // "Линия" on the time page changes only the time page's controls.
            TrendZonePages::ZonePage &tp = z->Time;
            // The value page needs a zone again, or its controls would not be filled and could not
            // serve for the comparison with the time page.
            QTest::mouseClick(v.Add, Qt::LeftButton);
            z->ZoneTabs->setCurrentIndex(1);
            QTest::mouseClick(tp.Add, Qt::LeftButton);
            ASSERT_EQ(f->Copy->FPanels[0].TimeZones->GetCount(), 1);
            // Time zones are numbered on their own: the name ends in 1 although a value zone is
            // already in the list.
            EXPECT_EQ(f->Copy->FPanels[0].TimeZones->GetItem(0)->ZoneName, QStringLiteral("Новая_зона_1"));
            tp.IsLine->click();
            EXPECT_TRUE(f->Copy->FPanels[0].TimeZones->GetItem(0)->IsLine);
            // A line has one position and a width, so the fill and second border go off; the value
            // page, whose zone is still an area, shows the opposite.
            EXPECT_FALSE(tp.Fill->isEnabled());
            EXPECT_FALSE(tp.Bound2->isEnabled());
            EXPECT_TRUE(tp.Width->isEnabled());
            EXPECT_TRUE(v.Fill->isEnabled());
            EXPECT_FALSE(v.Width->isEnabled());
            // The alarm border passport, described by the picker.
            z->ZoneTabs->setCurrentIndex(2);
            EXPECT_EQ(z->CrashStation->text(), QStringLiteral("<нет данных>"));
            QTest::mouseClick(z->btnCrashPassport, Qt::LeftButton);
            EXPECT_EQ(z->CrashCipher->text(), "T2");
            EXPECT_EQ(z->CrashBorders[0]->text(), QStringLiteral("100.000 °C"));
            EXPECT_EQ(z->CrashBorders[5]->text(), QStringLiteral("10.000 °C"));
        },
        "OkButton"));
    // Two value zones were added and deleted, then one more was added for the comparison, which is
    // the one left.
    EXPECT_EQ(t->FPanels[0].ValueZones->GetCount(), 1);
    EXPECT_EQ(t->FPanels[0].CrashZonePassport.Head.PasspID, 11);
}

TEST_F(Options, ChartPages) {
    auto discrete = trendOf({2, 2});
    run(*discrete, false, [](TOptionsHistoryForm *f) {
        showPanel(f, 0);
        TrendChartPages *c = f->ChartPages;
        // trendOf asked for separate axes, but a panel of discrete series alone is held to the
        // common axis, entry 3 of the box. Choosing another entry below springs back to it.
        EXPECT_EQ(c->cbAxisStyle->currentIndex(), 3);
        ASSERT_EQ(c->tcAxis->count(), 1);
        EXPECT_EQ(c->tcAxis->tabText(0), QStringLiteral("Все графики"));
        c->cbAxisStyle->setCurrentIndex(0);
        emit c->cbAxisStyle->activated(0);
        EXPECT_EQ(c->cbAxisStyle->currentIndex(), 3);
        EXPECT_EQ(f->Copy->FPanels[0].LeftAxisesStyle, lasCommon);
    });

    auto t = trendOf({1, 2, 1});
    EXPECT_TRUE(run(
        *t, false,
        [](TOptionsHistoryForm *f) {
            showPanel(f, 0);
            TrendChartPages *c = f->ChartPages;
            TSeriesPanel &p = f->Copy->FPanels[0];
            // Analog series alone get an axis tab, so the discrete S1 is skipped: tab 0 is S0 and
            // tab 1 is S2. The tab number therefore differs from the axis index, and
            // GetSerieAxisIndex() translates 1 into 2.
            ASSERT_EQ(c->tcAxis->count(), 2);
            EXPECT_EQ(c->tcAxis->tabText(1), "S2");
            c->tcAxis->setCurrentIndex(1);
            EXPECT_EQ(c->GetSerieAxisIndex(), 2);
            EXPECT_DOUBLE_EQ(c->edMaximum->value(), 30);
            EXPECT_FALSE(c->gbParam->isHidden());
            EXPECT_EQ(c->lbParamId->text(), "12");
            // A negative step is stored positive, on the axis of the third series.
            c->edIncrement->setValue(-2.5);
            EXPECT_DOUBLE_EQ(p.CustomAxises[2].Increment, 2.5);
            // The first axis keeps its step of 1, which shows that the edit went to the selected
            // tab's axis.
            EXPECT_DOUBLE_EQ(p.CustomAxises[0].Increment, 1);
            c->seDigits->setValue(4);
            // The maximum can be typed with one decimal more than the axis displays: 4 digits give
            // 5.
            EXPECT_EQ(c->edMaximum->decimals(), 5);
            EXPECT_EQ(p.CustomAxises[2].DigitsAfterPoint, 4);
            f->PanelTabs->setCurrentIndex(2);
            testing_support::grabToPng(f, "trend_options_value_axis");

            // The legend margin follows the alignment.
            p.Legend.HorizMargin = 5;
            p.Legend.VertMargin = 9;
            p.Legend.Alignment = 0;
            // The panel was changed directly, behind the controls, so they must be reloaded before
            // they are read.
            c->Fill();
            // One field serves two stored margins: alignment 0 shows the horizontal 5, alignment 2
            // the vertical 9. Typing 42 below must therefore change the vertical one and leave the
            // 5 alone.
            EXPECT_EQ(c->udMargin->value(), 5);
            c->cbLegendAlignment->setCurrentIndex(2);
            emit c->cbLegendAlignment->activated(2);
            EXPECT_EQ(c->udMargin->value(), 9);
            c->edMargin->clear();
            QTest::keyClicks(c->edMargin, "42");
            EXPECT_EQ(p.Legend.VertMargin, 42);
            EXPECT_EQ(p.Legend.HorizMargin, 5);
            c->edTopPos->clear();
            QTest::keyClicks(c->edTopPos, "30");
            EXPECT_EQ(p.Legend.TopPos, 30);
            // The text field, the slider and the spin control show one position, so typing in the
            // first has to move the other two.
            EXPECT_EQ(c->tbTopPos->value(), 30);
            EXPECT_EQ(c->udTopPos->value(), 30);
            f->PanelTabs->setCurrentIndex(4);
            testing_support::grabToPng(f, "trend_options_legend");

            // "Краткое время" shows the time; the stored lines change only on a key release.
            p.Title.Lines = QStringList{"Котел"};
            c->Fill();
            c->Top.TextStyle->setCurrentIndex(1);
            emit c->Top.TextStyle->activated(1);
            EXPECT_EQ(p.Title.TitleTextStyle, 1);
            EXPECT_NE(c->Top.Text->toPlainText(), "Котел");
            EXPECT_EQ(p.Title.Lines, QStringList{"Котел"});
            // The End key alters no text; its release alone makes the handler store what the field
            // shows.
            QTest::keyClick(c->Top.Text, Qt::Key_End);
            EXPECT_EQ(p.Title.Lines, QStringList{c->Top.Text->toPlainText()});
            f->PanelTabs->setCurrentIndex(3);
            testing_support::grabToPng(f, "trend_options_titles");
            f->PanelTabs->setCurrentIndex(1);
            testing_support::grabToPng(f, "trend_options_time_axis");
            EXPECT_TRUE(f->isVisible());
            EXPECT_TRUE(f->OkButton->isVisible());
        },
        "OkButton"));
    EXPECT_DOUBLE_EQ(t->FPanels[0].CustomAxises[2].Increment, 2.5);
    EXPECT_EQ(t->FPanels[0].Legend.VertMargin, 42);
}

TEST_F(Options, PageScreenshots) {
    auto t = trendOf({1, 2});
    run(*t, false, [](TOptionsHistoryForm *f) {
        const struct {
            const char *node, *file;
        } pages[] = {{"Группы", "trend_options_panels"},
                     {"Оформление", "trend_options_style"},
                     {"Цвета и опции", "trend_options_colors"},
                     {"Просмотр", "trend_options_preview"}};
        for (const auto &p : pages) {
            showPage(f, QString::fromUtf8(p.node));
            // Lets the newly shown page be laid out and painted before it is grabbed.
            QApplication::processEvents();
            testing_support::grabToPng(f, p.file);
        }
        EXPECT_EQ(f->OptionsPageControl->currentWidget(), f->PreviewSheet);
    });
}

TEST_F(Options, ControlXmlAfterApplyIsTheExpectedFile) {
    namespace fmt = platform::format;
    auto t = trendOf({1, 2});
    // Fixed times keep the written XML independent of the clock, as it is compared with a stored
    // file.
    t->FTrendBegin = fmt::encodeDateTime(2026, 3, 10, 10);
    t->FTrendEnd = fmt::encodeDateTime(2026, 3, 10, 11);
    EXPECT_TRUE(run(
        *t, false,
        [](TOptionsHistoryForm *f) {
            showPage(f, QStringLiteral("Данные"));
            // Clicks toggle, so the expected file depends on the state each box had when the
            // dialog opened as well as on this sequence.
            f->cbFixInterval->click();
            f->edWatchPeriod->clear();
            QTest::keyClicks(f->edWatchPeriod, "30");
            showPage(f, QStringLiteral("Цвета и опции"));
            f->cbShowBorder->click();
            showPanel(f, 0);
            f->PanelTabs->setCurrentIndex(4);
            f->ChartPages->cbLegendVisible->click();
            f->PanelTabs->setCurrentIndex(2);
            f->ChartPages->cbAxisStyle->setCurrentIndex(1);
            emit f->ChartPages->cbAxisStyle->activated(1);
            f->PanelTabs->setCurrentIndex(5);
            QTest::mouseClick(f->ZonePages->Value.Add, Qt::LeftButton);
            // The box acts on the selected zone, so the zone has to be added first.
            f->ZonePages->Value.Use->click();
        },
        "OkButton"));
    testing_support::TempFolder dir;
    const std::string written = dir.file("applied.xml");
    pugi::xml_document d;
    t->GetXMLControlData(d.append_child("ControlXML"));
    // Stops the test if the file could not be written, since the comparison below reads it back
    // from disk.
    ASSERT_TRUE(d.save_file(written.c_str(), "  "));
    expectSameXml(written, "OptionsApplied.xml");
}
