// The status window: its state table, its log of the last 100 lines and its buttons, driven as an
// operator would, and its picture.
#include "InfoForm.h"

#include "DutyFixture.h"
#include "Screenshot.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>

using namespace dutyascue;

namespace {

// The form pulls its state through the first callback and reports a press of the poll button
// through the second. Both capture locals by reference, so assigning state is enough to change
// what the next refresh shows.
TEST(InfoWindow, StateTableLogAndButtons) {
    SchedulerState state;
    int polls = 0;
    TInfoForm form([&] { return state; }, [&] { ++polls; });
    EXPECT_EQ(form.windowTitle().toStdString(), " Диспетчер - АСКУЭ");
    EXPECT_EQ(form.size(), QSize(453, 228));
    EXPECT_EQ(form.StartButton->text().toStdString(), "Опросить сейчас");
    EXPECT_EQ(form.CloseButton->text().toStdString(), "Закрыть");
    EXPECT_FALSE(form.Timer->isActive());
    form.show();
    EXPECT_TRUE(form.Timer->isActive());
    EXPECT_EQ(form.Timer->interval(), 500);
    const double next = duty_test::dateTime(2026, 6, 10, 12, 10, 0);
    // The second and third rows differ in one flag only, which shows that the exception text takes
    // precedence over the polling text.
    const struct {
        SchedulerState s;
        std::string text;
        bool enabled;
    } rows[] = {
        {{false, false, false, 0}, "Модуль остановлен", false},
        {{true, true, true, next}, "ИСКЛЮЧЕНИЕ в TASCUEThread::Execute...", false},
        {{true, false, true, next}, "Идёт опрос...", false},
        {{true, false, false, 0}, "Расписание опроса не настроено", true},
    };
    for (const auto &r : rows) {
        state = r.s;
        // 600 ms covers at least one 500 ms tick, so the label has been refreshed from the new
        // state before it is checked.
        QTest::qWait(600);
        EXPECT_EQ(form.StateLabel->text().toStdString(), r.text);
        EXPECT_EQ(form.StartButton->isEnabled(), r.enabled) << r.text;
    }
    // Refreshed by a direct call, without waiting for a tick. The button has to be enabled in this
    // state, or the click below would not reach the poll callback.
    state = {true, false, false, next};
    form.TimerTimer();
    EXPECT_EQ(form.StateLabel->text().toStdString().rfind("Следующий опрос - ", 0), 0u);
    EXPECT_NE(form.StateLabel->text().toStdString().find("12:10:00"), std::string::npos);
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    EXPECT_EQ(polls, 1);
    // The last 100 lines.
    for (int i = 1; i <= 130; ++i)
        form.AppendLog(QString::fromUtf8("Строка лога %1").arg(i));
    // Of 130 appended lines the 30 oldest are dropped, which leaves 31 to 130.
    EXPECT_EQ(form.LogMemo->document()->blockCount(), 100);
    EXPECT_TRUE(form.LogMemo->toPlainText().startsWith(QString::fromUtf8("Строка лога 31\n")));
    EXPECT_TRUE(form.LogMemo->toPlainText().endsWith(QString::fromUtf8("Строка лога 130")));
    std::printf("SCREENSHOT %s\n", testing_support::grabToPng(&form, "DutyAscue_InfoForm").c_str());
    // Esc hides the window (it is not destroyed) and the timer stops.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Timer->isActive());
}

} // namespace
