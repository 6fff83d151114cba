// The number and date-time input dialogs, driven by keys and clicks.
#include "AskValue.h"

#include "Screenshot.h"

#include "Platform/Format/Format.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Call this just before the blocking dialog call: the zero timer fires only once an event loop
// runs, which is then the dialog's own. The steps must close the dialog, or the call under test
// never returns.
void whenShown(const std::function<void(QWidget *)> &steps) {
    QTimer::singleShot(0, [steps] {
        QWidget *d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        steps(d);
    });
}

TEST(AskValue, DateTimeShowsDayAndTimeAndTakesThePick) {
    // The whole part is the day and the fraction the time: 0.75 of 24 hours is 18:00.
    double v = 45000.75;
    whenShown([](QWidget *d) {
        auto *date = d->findChild<QDateEdit *>("DtValue");
        auto *time = d->findChild<QTimeEdit *>("TmValue");
        EXPECT_EQ(d->windowTitle(), "Ось времени");
        EXPECT_EQ(date->date(), QDate(2023, 3, 15)); // day 45000
        EXPECT_EQ(time->time(), QTime(18, 0));
        date->setDate(QDate(2023, 3, 20));
        testing_support::grabToPng(d, "LoadAnalyzer_AskDateTime");
        QTest::mouseClick(d->findChild<QPushButton *>("OKBtn"), Qt::LeftButton);
    });
    EXPECT_EQ(AskDateTimeValue(v, "Ось времени", "Начало оси"), 1);
    EXPECT_NEAR(v, platform::format::encodeDateTime(2023, 3, 20, 18), 1e-9); // the time part is kept
    EXPECT_EQ(DlgAskDateTime, nullptr);

    whenShown([](QWidget *d) { QTest::mouseClick(d->findChild<QPushButton *>("CancelBtn"), Qt::LeftButton); });
    // Cancel gives 0 and leaves the variable with the value accepted before.
    EXPECT_EQ(AskDateTimeValue(v, "Ось времени", ""), 0);
    EXPECT_NEAR(v, platform::format::encodeDateTime(2023, 3, 20, 18), 1e-9);
}

TEST(AskValue, NumberAcceptCancelAndBadText) {
    double v = 2.5;
    whenShown([](QWidget *d) {
        auto *e = d->findChild<QLineEdit *>("Value");
        // The expected text goes through QLocale, so the decimal separator matches the machine's
        // locale.
        EXPECT_EQ(e->text(), QLocale().toString(2.5, 'g', 15));
        // With the old text selected, the typed keys replace it instead of adding to it.
        e->selectAll();
        QTest::keyClicks(e, QLocale().toString(12.75, 'g', 15));
        testing_support::grabToPng(d, "LoadAnalyzer_AskValue");
        // Return alone must accept the dialog; the OK button is not clicked here.
        QTest::keyClick(e, Qt::Key_Return);
    });
    EXPECT_EQ(AskRealValue(v, "Ось значений", "Максимум"), 1);
    EXPECT_DOUBLE_EQ(v, 12.75);

    whenShown([](QWidget *d) { QTest::mouseClick(d->findChild<QPushButton *>("CancelBtn"), Qt::LeftButton); });
    EXPECT_EQ(AskRealValue(v, "Ось значений", "Максимум"), 0);
    EXPECT_DOUBLE_EQ(v, 12.75);

    whenShown([](QWidget *d) {
        auto *e = d->findChild<QLineEdit *>("Value");
        // setText puts the bad text in directly, without passing through key handling.
        e->setText("12x");
        QTest::mouseClick(d->findChild<QPushButton *>("OKBtn"), Qt::LeftButton);
    });
    // Bad text leaves AskRealValue as an exception, not as a result code. The checks after it show
    // that the value is untouched, the dialog pointer is null again and no override cursor
    // remains.
    EXPECT_THROW(AskRealValue(v, "Ось значений", "Максимум"), std::invalid_argument);
    EXPECT_DOUBLE_EQ(v, 12.75);
    EXPECT_EQ(DlgAskValue, nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
