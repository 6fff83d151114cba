// The device view's live part with the simulator driver: start and stop, the polling tick, the
// period box, the error panel, the process information and the log pane.
#include "CfgFixture.h"

#include "Platform/Cp1251.h"
#include "Screenshot.h"
#include "SimConfig.h"
#include "TempProject.h"

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

using namespace cfgp_test;

namespace {

// Runs the device view against the simulator driver and compares what the view shows with the
// calls the driver recorded. A test starts the form with simulator settings, opens the view
// through withDeviceView, and the polling tests then fill it with tags. Ticks are mostly made by
// calling Timer1Timer directly, so a result belongs to one known tick and not to the clock. The
// poll period and the log outlive a single view, so the tests that use them restore or clear them.
class LiveViewTest : public CallLogTest {};

// One device with n ramp tags in its root group, shown in the list.
void fillDevice(TfrmDeviceView &v, int n) {
    simdriver::TagBlock ramp;
    ramp.signal = simdriver::Ramp;
    ramp.period = 3600;
    v.RunAutoCreate("AutoCreateDevices", [&] {
        addDevice(v, "Имитатор");
        return 0;
    });
    // The new device is made current between the two runs, so the tag run starts with that device
    // selected.
    v.TV->setCurrentItem(v.TV->topLevelItem(0));
    v.TV->topLevelItem(0)->setSelected(true);
    v.RunAutoCreate("AutoCreateTags", [&] {
        addTags(v, nullptr, "T", n, simdriver::encodeTag(ramp));
        return 0;
    });
    // The device is made current again after the tags exist, so that the list shows them.
    v.TV->setCurrentItem(v.TV->topLevelItem(0));
}

// Rows of the list whose whole height lies inside the viewport.
int fullyVisibleRows(TfrmDeviceView &v) {
    int n = 0;
    const int h = v.lvTagList->viewport()->height();
    for (int r = 0; r < v.RowCount; ++r) {
        const int y = v.lvTagList->rowViewportPosition(r);
        // With rows 20 high and a viewport of 610, row 29 ends at 600 and counts, while row 30
        // ends at 620 and does not. A row cut at the top has a negative y and is left out too.
        if (y >= 0 && y + v.lvTagList->rowHeight(r) <= h)
            ++n;
    }
    return n;
}

// Makes exactly 30 rows fully visible, the 31st cut.
void showThirtyRows(TfrmDeviceView &v) {
    // The height is taken from row 0, so the list must already be filled. The chrome is whatever
    // the widget needs besides its viewport. With h = 20 the viewport becomes 600 + 10 = 610,
    // which holds 30 whole rows and half of the next.
    const int h = v.lvTagList->rowHeight(0);
    const int chrome = v.lvTagList->height() - v.lvTagList->viewport()->height();
    v.lvTagList->setFixedHeight(chrome + 30 * h + h / 2);
    processEvents(50);
}

void focus(TfrmDeviceView &v, int row) {
    v.lvTagList->setFocus();
    // The current index is the focused row whose error the panel shows; the flags also select the
    // whole row.
    v.lvTagList->selectionModel()->setCurrentIndex(v.TagModel->index(row, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    processEvents(30);
}

TEST_F(LiveViewTest, PollingReadsOnlyTheVisibleRowsAndStopClearsEveryRow) {
    // The simulator writes its calls to this file, which is what countCalls and truncateCalls work
    // on.
    startWith("callLog=" + callLog());
    withDeviceView(0, [&](TfrmDeviceView &v) {
        v.resize(900, 1100);
        fillDevice(v, 5000);
        ASSERT_EQ(v.RowCount, 5000);
        showThirtyRows(v);
        ASSERT_EQ(fullyVisibleRows(v), 30);
        EXPECT_TRUE(v.actStartProcess->isVisible());
        EXPECT_FALSE(v.actStopProcess->isVisible());

        QTest::keyClick(&v, Qt::Key_P, Qt::ControlModifier);
        EXPECT_FALSE(v.actStartProcess->isVisible());
        EXPECT_TRUE(v.actStopProcess->isVisible());
        EXPECT_TRUE(v.Timer1->isActive());
        // This must be read before events run, because the first tick changes the interval.
        EXPECT_EQ(v.Timer1->interval(), 50) << "the first tick comes after 50 ms";
        EXPECT_EQ(countCalls(callLog(), "STARTPROCESS"), 1);
        processEvents(200);
        EXPECT_GT(countCalls(callLog(), "READTAG"), 0);
        EXPECT_EQ(v.Timer1->interval(), TfrmDeviceView::PollPeriod) << "then every PollPeriod";

        // No events run between emptying the record and counting, so the timer cannot add a tick
        // and the count belongs to the one direct call.
        truncateCalls();
        v.Timer1Timer();
        EXPECT_EQ(countCalls(callLog(), "READTAG"), 31) << "30 visible rows and the one after";
        // Column 3 holds the status as two hexadecimal digits, column 4 the value.
        EXPECT_EQ(v.TagModel->Text(0, 3), "00");
        EXPECT_FALSE(v.TagModel->Text(0, 4).isEmpty());
        // Rows 0 to 30 make the 31 reads, so index 31 is the first one left alone.
        EXPECT_TRUE(v.TagModel->Text(31, 4).isEmpty()) << "row 32 is not read";
        EXPECT_TRUE(v.TagModel->Text(4999, 4).isEmpty());

        // The polled window follows the scrolling.
        v.lvTagList->scrollToBottom();
        processEvents(30);
        truncateCalls();
        v.Timer1Timer();
        // At the bottom there may be no further row after the last visible one, so fewer than 31
        // reads are also right.
        EXPECT_LE(countCalls(callLog(), "READTAG"), 31);
        EXPECT_FALSE(v.TagModel->Text(4999, 4).isEmpty());
        EXPECT_FALSE(v.TagModel->Text(0, 4).isEmpty()) << "the rows read before keep their texts";

        // A focused row with status 0 shows no error.
        focus(v, 4990);
        // A text is planted first; otherwise an empty label would not prove that the tick clears
        // it.
        v.lblError->setText("x");
        v.Timer1Timer();
        EXPECT_TRUE(v.lblError->text().isEmpty());
        testing_support::grabToPng(&v, "device_view_polling");

        QTest::keyClick(&v, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(v.actStartProcess->isVisible());
        EXPECT_FALSE(v.Timer1->isActive());
        EXPECT_EQ(countCalls(callLog(), "STOPPROCESS"), 1);
        // Rows 0 and 30 were read before the scrolling and the other two after it, so stopping
        // must clear rows that are no longer visible as well.
        for (int r : {0, 30, 4990, 4999}) {
            EXPECT_TRUE(v.TagModel->Text(r, 3).isEmpty()) << r;
            EXPECT_TRUE(v.TagModel->Text(r, 4).isEmpty()) << r;
        }
        // Closing while polling stops the process first.
        v.actStartProcess->trigger();
        EXPECT_TRUE(v.Polling);
    });
    // The record was last emptied before Ctrl+S, so it holds that stop and the one made by closing
    // the view.
    EXPECT_EQ(countCalls(callLog(), "STOPPROCESS"), 2);
}

TEST_F(LiveViewTest, ErrorPanelOfTheFocusedRow) {
    // Reads now return status 10, which the list shows in hexadecimal as "0A" and the driver's
    // error text in decimal.
    startWith("readStatus=10");
    withDeviceView(0, [&](TfrmDeviceView &v) {
        fillDevice(v, 3);
        v.actStartProcess->trigger();
        focus(v, 1);
        v.Timer1Timer();
        EXPECT_EQ(v.TagModel->Text(1, 3), "0A");
        EXPECT_EQ(v.TagModel->data(v.TagModel->index(1, 4), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        EXPECT_EQ(v.lblError->text(), "Ошибка имитатора №10") << "the driver's text";
        // Clearing the pointer imitates a driver without GETSTRINGERROR. The view has to test it
        // at the tick and fall back to its own text.
        v.Module->F.GETSTRINGERROR = nullptr;
        v.Timer1Timer();
        EXPECT_EQ(v.lblError->text(), "МДД не поддерживает выдачу информации об ошибке");
        // No focused row: the panel is emptied.
        v.lvTagList->selectionModel()->clearCurrentIndex();
        v.Timer1Timer();
        EXPECT_TRUE(v.lblError->text().isEmpty());
        v.actStopProcess->trigger();
    });
}

TEST_F(LiveViewTest, PeriodBoxAsksAgainUntilTheNumberFits) {
    startWith();
    withDeviceView(0, [&](TfrmDeviceView &v) {
        // PollPeriod is static, so the last case's 500 would reach later tests if it were not put
        // back at the end.
        const int before = TfrmDeviceView::PollPeriod;
        // The cases run in order and share the period: the two cancelled ones expect 1000000
        // because the second case left it. Accepted numbers run from 100 to 1000000, both
        // included. In the first case 50, abc and 99 are refused and 100 fits, which makes 4
        // questions.
        const struct {
            std::vector<std::optional<QString>> answers;
            int asked;
            int period;
        } cases[] = {
            {{"50", "abc", "99", "100"}, 4, 100},
            {{"1000001", " 1000000 "}, 2, 1000000},
            {{std::nullopt}, 1, 1000000}, // cancel keeps the old period
            {{"20", std::nullopt}, 2, 1000000},
            {{"500"}, 1, 500},
        };
        for (const auto &c : cases) {
            // Read before the command, which may change the period that the box has to show.
            const QString shown = QString::number(TfrmDeviceView::PollPeriod);
            InputAnswers answers("PeriodBox", c.answers);
            v.actSetPeriodOpr->trigger();
            EXPECT_EQ(answers.asked(), c.asked);
            EXPECT_EQ(TfrmDeviceView::PollPeriod, c.period);
            // front() on an empty list is undefined, hence the hard check first.
            ASSERT_FALSE(answers.shown().empty());
            EXPECT_EQ(answers.shown().front(), shown) << "the box shows the current period";
        }
        TfrmDeviceView::PollPeriod = before;
    });
}

TEST_F(LiveViewTest, ProcessInformationWindowOfTheDriver) {
    startWith();
    withDeviceView(0, [&](TfrmDeviceView &v) {
        fillDevice(v, 2);
        // The window belongs to the driver and is found by its object name; rejecting it lets the
        // command return.
        DialogAction close("SimProcessDialog", [](QDialog *d) { d->reject(); });
        v.actWPInfo->trigger();
        EXPECT_TRUE(close.fired());
    });
}

TEST_F(LiveViewTest, LogPaneShowsTheNewestFirstAndSavesOldestFirst) {
    startWith();
    withDeviceView(0, [&](TfrmDeviceView &v) {
        // The log is one shared instance, so earlier lines would shift the row numbers checked
        // below.
        TLog::Instance().Clear();
        TLog::TLogItem a, b;
        a.LibraryFile = "SimDriver.so";
        a.Text = "Строка А";
        b.Text = "29.12.2026 01:02:03 Строка Б";
        b.Style = 1;
        TLog::Instance().AddItem(a);
        TLog::Instance().AddItem(b);
        // Called directly so that the test need not wait for the pane to refresh itself.
        v.RefreshLogPane();
        ASSERT_EQ(v.LogModel->rowCount(), 2);
        EXPECT_EQ(v.LogModel->columnCount(), 2);
        // The item added last stands in row 0. It has no library name, so its first column is
        // empty.
        EXPECT_EQ(v.LogModel->data(v.LogModel->index(0, 1), Qt::DisplayRole).toString(), QString::fromStdString(b.Text));
        EXPECT_EQ(v.LogModel->data(v.LogModel->index(0, 0), Qt::DisplayRole).toString(), "");
        EXPECT_EQ(v.LogModel->data(v.LogModel->index(1, 0), Qt::DisplayRole).toString(), "SimDriver.so");
        EXPECT_TRUE(v.LogModel->data(v.LogModel->index(0, 1), Qt::FontRole).value<QFont>().bold());

        testing_support::TempFolder dir;
        const std::string file = dir.path() + "events.log";
        DialogAction save("SaveDialog1", [&](QDialog *d) {
            auto *dlg = static_cast<QFileDialog *>(d);
            EXPECT_EQ(dlg->windowTitle(), "Сохранение списка событий");
            EXPECT_EQ(dlg->defaultSuffix(), "log");
            dlg->setDirectory(QString::fromStdString(dir.path()));
            // Typed as a person would: the name without the suffix.
            if (auto *edit = dlg->findChild<QLineEdit *>("fileNameEdit"))
                edit->setText(QString::fromStdString(dir.path() + "events"));
            else
                dlg->selectFile(QString::fromStdString(dir.path() + "events"));
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog *>(dlg)->accept();
        });
        v.miSaveAs->trigger();
        ASSERT_TRUE(save.fired());
        // The name is padded to 21 characters and one space follows: "SimDriver.so" has 12, so 10
        // spaces come after it. A line without a name starts with 22 spaces.
        const std::string expected = platform::toCp1251("SimDriver.so          Строка А\r\n"
                                                        "                      29.12.2026 01:02:03 Строка Б\r\n");
        EXPECT_EQ(readFile(file), expected) << "oldest first, names in 21 characters, windows-1251, CR LF";

        // A file that cannot be written is reported with its name.
        const std::string bad = dir.path() + "missing/events.log";
        // The folder "missing" does not exist and saving must not create it; the failure is
        // returned as well as logged.
        EXPECT_FALSE(v.SaveLogToFile(QString::fromStdString(bad)));
        EXPECT_TRUE(log->contains("Не удалось записать файл \"" + bad + "\"")) << log->all();
    });
}

} // namespace
