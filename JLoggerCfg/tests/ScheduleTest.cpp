// The schedule frame driven as a person would: its buttons, and the item dialog answered.
#include "Schedule.h"

#include "Screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace jlgcfg;

namespace {

// The next item dialog gets the day entry and the time, then OK (or Cancel).
void answerItem(int dayIndex, QTime time, bool ok = true) {
    // Has to be armed before the click that opens the dialog: the click returns only once the
    // modal dialog closes, so the answer must come from a timer running inside the dialog's own
    // event loop.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto *d = qobject_cast<TfrmShdItem *>(QApplication::activeModalWidget());
        // Until the item dialog is the active modal widget, a tick does nothing and the next one
        // looks again 10 ms later.
        if (!d)
            return;
        // Stopped before answering so that no later tick answers a second dialog; deleteLater
        // because the timer is still emitting the signal being handled here.
        timer->stop();
        timer->deleteLater();
        d->cbDay->setCurrentIndex(dayIndex);
        d->dtpTime->setTime(time);
        testing_support::grabToPng(d, "JLoggerCfg_schedule_item");
        ok ? d->accept() : d->reject();
    });
    timer->start();
}

std::vector<std::string> rows(const TframeShedule &f) {
    std::vector<std::string> out;
    for (int i = 0; i < f.lvItems->topLevelItemCount(); ++i)
        out.push_back((f.lvItems->topLevelItem(i)->text(0) + " " + f.lvItems->topLevelItem(i)->text(1)).toStdString());
    return out;
}

// Time as a fraction of a day: at(6, 0) is 360 / 1440 = 0.25.
double at(int h, int m) {
    return (h * 60 + m) / 1440.0;
}

TEST(JLoggerCfgSchedule, WeeklyItemsSortMergeAndTypeChange) {
    TframeShedule f;
    int changes = 0;
    f.SetChangeHandler([&] { ++changes; });
    TWrOnScheduleCfg cfg;
    cfg.Type = 1;
    // Days count from 1 (Monday) here, while answerItem takes a combo index from 0: index 1 is
    // Tuesday. The items are out of order on purpose.
    cfg.Items = {{5, at(23, 0)}, {1, at(1, 0)}, {1, at(0, 30)}};
    f.LoadSchedule(cfg);
    EXPECT_EQ(rows(f), (std::vector<std::string>{"Пн 00:30", "Пн 01:00", "Пт 23:00"}));
    EXPECT_FALSE(f.btnEdit->isEnabled());
    TWrOnScheduleCfg stored;
    f.StoreSchedule(stored);
    ASSERT_EQ(stored.Items.size(), 3u);
    EXPECT_EQ(stored.Items[0].Day, 1);
    EXPECT_DOUBLE_EQ(stored.Items[0].Time, at(0, 30));
    EXPECT_EQ(stored.Items[2].Day, 5);

    // Tuesday 08:00 twice: one row, selected.
    answerItem(1, QTime(8, 0));
    f.btnAdd->click();
    answerItem(1, QTime(8, 0));
    f.btnAdd->click();
    EXPECT_EQ(rows(f), (std::vector<std::string>{"Пн 00:30", "Пн 01:00", "Вт 08:00", "Пт 23:00"}));
    EXPECT_EQ(f.lvItems->currentItem()->text(0).toStdString(), "Вт");
    // One call is expected over the load and both adds together.
    EXPECT_EQ(changes, 1);

    // Editing Friday 23:00 into the existing Tuesday 08:00 merges the two.
    f.lvItems->setCurrentItem(f.lvItems->topLevelItem(3));
    EXPECT_TRUE(f.btnEdit->isEnabled());
    answerItem(1, QTime(8, 0));
    f.btnEdit->click();
    EXPECT_EQ(rows(f), (std::vector<std::string>{"Пн 00:30", "Пн 01:00", "Вт 08:00"}));
    // Cancel changes nothing.
    answerItem(6, QTime(9, 0), false);
    f.btnEdit->click();
    EXPECT_EQ(rows(f).size(), 3u);
    // No answer is armed, so deletion must not open a dialog of its own.
    f.btnDelete->click();
    EXPECT_EQ(rows(f).size(), 2u);

    // Weekly to monthly empties the list at once.
    f.rbType[2]->click();
    EXPECT_TRUE(rows(f).empty());
    EXPECT_EQ(f.Type(), 2);
    // stored still holds the three weekly items, so an empty result shows that storing replaces
    // the list instead of appending to it.
    f.StoreSchedule(stored);
    EXPECT_EQ(stored.Type, 2);
    EXPECT_TRUE(stored.Items.empty());
}

TEST(JLoggerCfgSchedule, DailyKeepsDayOneAndHidesTheDayColumn) {
    TframeShedule f;
    f.SetType(0);
    answerItem(0, QTime(12, 15));
    f.btnAdd->click();
    answerItem(0, QTime(6, 0));
    f.btnAdd->click();
    EXPECT_TRUE(f.lvItems->isColumnHidden(0));
    TWrOnScheduleCfg stored;
    f.StoreSchedule(stored);
    ASSERT_EQ(stored.Items.size(), 2u);
    // The hidden day column still has a stored value: index 0 becomes day 1. 06:00 was added after
    // 12:15 and comes out first.
    EXPECT_EQ(stored.Items[0].Day, 1);
    EXPECT_DOUBLE_EQ(stored.Items[0].Time, at(6, 0));
    f.EnableSchedule(false);
    EXPECT_FALSE(f.btnAdd->isEnabled());
    f.EnableSchedule(true);
    EXPECT_TRUE(f.btnAdd->isEnabled());
}

} // namespace
