// The multi-access window and the history tables with the simulator driver.
#include "CfgFixture.h"
#include "LiveWindows.h"
#include "Time_vcl.h"

#include "Platform/Cp1251.h"
#include "Screenshot.h"
#include "SimConfig.h"
#include "TempProject.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace cfgp_test;

namespace {

class MultiAccessTest : public CallLogTest {};

void selectRows(QTableView *view, const std::vector<int> &rows) {
    view->selectionModel()->clearSelection();
    for (int r : rows)
        view->selectionModel()->select(view->model()->index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

std::vector<std::string> names(TfrmMultiAccessTags &m) {
    std::vector<std::string> out;
    for (size_t r = 0; r < m.Items.size(); ++r)
        out.push_back(m.Text(int(r), 0).toStdString());
    return out;
}

TEST_F(MultiAccessTest, CollectingAndRemovingRows) {
    startWith();
    withDeviceView(0, [&](TfrmDeviceView &v) {
        fillSimDevice(v, {simBlock(1, simdriver::SetPoint), simBlock(2, simdriver::SetPoint), simBlock(1, simdriver::Ramp)});
        focusTagRow(v, 0);
        ASSERT_TRUE(v.actMultiAccessTags->isEnabled());
        v.actMultiAccessTags->trigger();
        ASSERT_TRUE(v.MultiAccess);
        auto *m = static_cast<TfrmMultiAccessTags *>(v.MultiAccess.data());
        EXPECT_TRUE(m->isVisible()) << "modeless";
        EXPECT_FALSE(m->isModal());
        EXPECT_TRUE(m->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        v.lvTagList->selectionModel()->clearSelection();
        m->actAdd->trigger();
        EXPECT_TRUE(m->Items.empty()) << "nothing selected in the view";

        selectRows(v.lvTagList, {0, 2});
        m->actAdd->trigger();
        m->actAdd->trigger();
        EXPECT_EQ(names(*m), (std::vector<std::string>{"T0_0", "T2_0", "T0_0", "T2_0"})) << "the same tags twice";
        EXPECT_EQ(m->Items.size(), m->TagIndexes.size());
        for (size_t r = 0; r < m->Items.size(); ++r) {
            EXPECT_EQ(uint32_t(m->Items[r].Result), MDD_E_NOTPROCESSED);
            EXPECT_EQ(m->Text(int(r), 3), "") << "no result before any call";
        }

        // Deleting the last rows selects the new last row.
        selectRows(m->lvTags, {2, 3});
        m->actDelete->trigger();
        EXPECT_EQ(names(*m), (std::vector<std::string>{"T0_0", "T2_0"}));
        EXPECT_EQ(m->SelectedRows(), (std::vector<int>{1}));
        selectRows(m->lvTags, {0});
        m->actDelete->trigger();
        EXPECT_EQ(names(*m), (std::vector<std::string>{"T2_0"}));
        EXPECT_EQ(m->SelectedRows(), (std::vector<int>{0}));
        m->actSelectAll->trigger();
        m->actDelete->trigger();
        EXPECT_TRUE(m->Items.empty());
        m->lblResult->setText("x");
        m->actReadCache->trigger();
        EXPECT_EQ(m->lblResult->text(), "x") << "an empty list calls nothing";

        // Closing the device view closes the dialog before the driver goes.
        QPointer<QWidget> dialog = m;
        v.close();
        EXPECT_TRUE(dialog.isNull());
    });
}

TEST_F(MultiAccessTest, GroupCallsAndValueEditing) {
    startWith("callLog=" + callLog() + "\nreadStatus2=3");
    withDeviceView(0, [&](TfrmDeviceView &v) {
        fillSimDevice(v, {simBlock(1, simdriver::SetPoint, 2.5f), simBlock(2, simdriver::SetPoint), simBlock(1, simdriver::Ramp)});
        focusTagRow(v, 0);
        v.actMultiAccessTags->trigger();
        auto *m = static_cast<TfrmMultiAccessTags *>(v.MultiAccess.data());
        selectRows(v.lvTagList, {0, 1, 2});
        m->actAdd->trigger();

        m->actReadCache->trigger();
        EXPECT_EQ(countCalls(callLog(), "MULTIREADTAGS"), 1);
        EXPECT_EQ(m->lblResult->text(), "Успешно");
        EXPECT_EQ(m->Text(0, 2), "2.5000");
        EXPECT_EQ(m->Text(0, 3), "Успешно");
        EXPECT_EQ(m->Items[0].Value.Status2, 3) << "showing the value keeps the second status byte";
        EXPECT_EQ(m->Text(0, 4), "0300") << "the quality shows it";
        EXPECT_FALSE(m->Text(0, 5).isEmpty());
        m->actReadDevice->trigger();
        EXPECT_EQ(countCalls(callLog(), "MULTIREADHISTORYTAGS"), 1);

        // Values: a discrete item is on above 1e-10 in magnitude, negative numbers included.
        const struct {
            int row;
            const char *text;
            uint8_t byte;
        } discrete[] = {{1, "1e-11", 0}, {1, "0", 0}, {1, "-3", 1}, {1, "2e-10", 1}};
        for (const auto &c : discrete) {
            selectRows(m->lvTags, {c.row});
            m->lvTags->setCurrentIndex(m->lvTags->model()->index(c.row, 0));
            InputAnswers answer("ValueBox", {QString(c.text)});
            EXPECT_TRUE(m->EditValue()) << c.text;
            EXPECT_EQ(m->Items[size_t(c.row)].Value.Value.AsByte, c.byte) << c.text;
        }
        selectRows(m->lvTags, {0});
        {
            InputAnswers answer("ValueBox", {QString("7.25")});
            EXPECT_TRUE(m->EditValue());
            EXPECT_EQ(answer.shown(), std::vector<QString>{"2.5000"}) << "the box starts with the value text";
        }
        EXPECT_FLOAT_EQ(m->Items[0].Value.Value.AsFloat, 7.25f);
        {
            InputAnswers answer("ValueBox", {QString("abc")});
            EXPECT_FALSE(m->EditValue());
        }
        EXPECT_FLOAT_EQ(m->Items[0].Value.Value.AsFloat, 7.25f) << "a text that is no number changes nothing";
        EXPECT_TRUE(m->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "on top again";

        m->actWrite->trigger();
        EXPECT_EQ(countCalls(callLog(), "MULTIWRITETAGS"), 1);
        EXPECT_EQ(m->lblResult->text(), "Успешно не для всех параметров") << "the ramp is not writable";
        EXPECT_EQ(m->Text(0, 3), "Успешно");
        EXPECT_EQ(m->Text(2, 3), "Ошибка вида доступа");
        m->actReadCache->trigger();
        EXPECT_EQ(m->Text(0, 2), "7.2500");
        EXPECT_EQ(m->Text(1, 2), "Вкл [01]");
        testing_support::grabToPng(m, "multi_access_dialog");
    });
}

TEST_F(MultiAccessTest, ResultOneExplainedByTheDriverOrByItsCode) {
    startWith("readStatus=1");
    withDeviceView(0, [&](TfrmDeviceView &v) {
        fillSimDevice(v, {simBlock(1, simdriver::SetPoint)});
        focusTagRow(v, 0);
        v.actMultiAccessTags->trigger();
        auto *m = static_cast<TfrmMultiAccessTags *>(v.MultiAccess.data());
        selectRows(v.lvTagList, {0});
        m->actAdd->trigger();
        m->Items[0].Result = 1;
        m->Items[0].Value.Status = 1;
        EXPECT_EQ(m->Text(0, 3), "Нет связи с устройством (имитация)");
        v.Module->F.GETSTRINGERROR = nullptr;
        EXPECT_EQ(m->Text(0, 3), QString::fromStdString(HResultText(1)));
        // Esc presses "Выход": the dialog is freed.
        QPointer<QWidget> dialog = m;
        QTest::keyClick(m, Qt::Key_Escape);
        for (int i = 0; i < 20 && dialog; ++i)
            processEvents(10);
        EXPECT_TRUE(dialog.isNull());
    });
}

TEST_F(MultiAccessTest, AThrowingGroupCallIsReportedAndFails) {
    startWith("throw=MULTIREADTAGS");
    withDeviceView(0, [&](TfrmDeviceView &v) {
        fillSimDevice(v, {simBlock(1, simdriver::SetPoint)});
        focusTagRow(v, 0);
        v.actMultiAccessTags->trigger();
        auto *m = static_cast<TfrmMultiAccessTags *>(v.MultiAccess.data());
        selectRows(v.lvTagList, {0});
        m->actAdd->trigger();
        m->actReadCache->trigger();
        EXPECT_EQ(m->lblResult->text(), "Провал");
        EXPECT_TRUE(log->contains("'MultiReadTags':\nИмитатор: исключение в MULTIREADTAGS")) << log->all();
    });
}

TEST_F(MultiAccessTest, ADriverWithoutTheMultiEntryPointsLeavesTheirCommandsDisabled) {
    startWith();
    withDeviceView(0, [&](TfrmDeviceView &v) {
        fillSimDevice(v, {simBlock(1, simdriver::SetPoint)});
        focusTagRow(v, 0);
        v.Module->F.MULTIREADHISTORYTAGS2 = nullptr;
        v.Module->F.MULTIWRITETAGS = nullptr;
        auto *m = new TfrmMultiAccessTags(&v);
        v.MultiAccess = m;
        EXPECT_TRUE(m->actReadCache->isEnabled());
        EXPECT_TRUE(m->actReadDevice->isEnabled());
        EXPECT_FALSE(m->actReadHistory->isEnabled());
        EXPECT_FALSE(m->actWrite->isEnabled());
    });
}

// ---- history tables

TEST_F(MultiAccessTest, HistoryTableOfOneTagReleasesEveryBuffer) {
    startWith("callLog=" + callLog() + "\nhistoryStep=60");
    withDeviceView(0, [&](TfrmDeviceView &v) {
        fillSimDevice(v, {simBlock(1, simdriver::Ramp)});
        focusTagRow(v, 0);
        ASSERT_TRUE(v.actViewHistory2->isEnabled());
        {
            TfrmHist2 table(&v);
            EXPECT_EQ(table.windowTitle(), "История тега \"T0_0\"");
            EXPECT_EQ(table.From.Time->time(), QTime(0, 0)) << "from today's midnight";

            // Start after end: the message, no call.
            table.From.Set(QDateTime(QDate(2026, 12, 28), QTime(12, 0)));
            table.To.Set(QDateTime(QDate(2026, 12, 28), QTime(11, 0)));
            table.btnGet->click();
            EXPECT_TRUE(log->contains("Некорректный временной диапазон"));
            EXPECT_EQ(countCalls(callLog(), "READHISTORYTAG2"), 0);

            // Equal start and end: the simulator gives the one point of that moment.
            table.To.Set(QDateTime(QDate(2026, 12, 28), QTime(12, 0)));
            table.btnGet->click();
            EXPECT_EQ(table.edtCount->text(), "1");

            table.From.Set(QDateTime(QDate(2026, 12, 28), QTime(0, 0)));
            table.To.Set(QDateTime(QDate(2026, 12, 28), QTime(23, 59)));
            table.btnGet->click();
            EXPECT_EQ(countCalls(callLog(), "FREEPOINTS"), 1) << "the first buffer went back before the second call";
            EXPECT_EQ(table.edtCount->text(), "1440");
            ASSERT_EQ(table.RowCount(), 1440);
            const QStringList first = table.Row(0);
            ASSERT_EQ(first.size(), 4);
            EXPECT_EQ(first[0], PointTimeText(LocalDateTimeToUTC(LocalDays(QDateTime(QDate(2026, 12, 28), QTime(0, 0))))));
            EXPECT_EQ(first[1], "0000");
            const QStringList gap = table.Row(9);
            EXPECT_EQ(gap[1], "0001") << "the simulated gap at 00:09 has status 1";
            EXPECT_EQ(gap[2], "0.000");
            table.show();
            processEvents(30);
            testing_support::grabToPng(&table, "history_table_one_tag");

            // A failing driver call: the message and an empty list.
            v.Module->F.READHISTORYTAG2 = [](TMddWindow, int32_t, int32_t, int64_t, int64_t, TTagValue **,
                                              TMddFreePoints *) -> int32_t { return -1; };
            table.btnGet->click();
            EXPECT_TRUE(log->contains("Ошибка при вызове функции 'ReadHistoryTag2'"));
            EXPECT_EQ(table.RowCount(), 0);
            EXPECT_EQ(table.edtCount->text(), "1440") << "the count keeps its old text";
        }
        EXPECT_EQ(countCalls(callLog(), "FREEPOINTS"), 2) << "every buffer released by the time the dialog is freed";
    });
}

TEST_F(MultiAccessTest, HistoryTableOfSeveralTags) {
    startWith("callLog=" + callLog() + "\nhistoryStep=600");
    withDeviceView(0, [&](TfrmDeviceView &v) {
        fillSimDevice(v, {simBlock(1, simdriver::Ramp), simBlock(2, simdriver::Toggle)});
        focusTagRow(v, 0);
        v.actMultiAccessTags->trigger();
        auto *m = static_cast<TfrmMultiAccessTags *>(v.MultiAccess.data());
        selectRows(v.lvTagList, {0, 1});
        m->actAdd->trigger();
        bool checked = false;
        DialogAction run("frmMultiHist2", [&](QDialog *d) {
            auto *table = static_cast<TfrmMultiHist2 *>(d);
            EXPECT_EQ(table->windowTitle(), "История тегов");
            table->From.Set(QDateTime(QDate(2026, 12, 28), QTime(10, 0)));
            table->To.Set(QDateTime(QDate(2026, 12, 28), QTime(11, 0)));
            table->btnGet->click();
            EXPECT_EQ(table->lblResult->text(), "Успешно");
            EXPECT_EQ(table->edtCount->text(), "14") << "seven points for each of the two items";
            const QStringList row = table->Row(7);
            ASSERT_EQ(row.size(), 6);
            EXPECT_TRUE(row[0].startsWith("SIM:") && row[0].endsWith("(0;1;3600)")) << row[0].toStdString();
            EXPECT_EQ(row[5], "Успешно");
            testing_support::grabToPng(table, "history_table_several_tags");
            // A row that cannot be formed.
            v.Module->F.GETNAMETAG = nullptr;
            EXPECT_EQ(table->Row(0).value(0), "Ошибка преобразования");
            table->btnGet->click();
            checked = true;
            d->reject();
        });
        m->actReadHistory->trigger();
        EXPECT_TRUE(run.fired());
        EXPECT_TRUE(checked);
        EXPECT_EQ(countCalls(callLog(), "FREEPOINTS"), 2);
        EXPECT_EQ(m->Items[0].Result, 0) << "the history call wrote the items' results";
    });
}

} // namespace
