// The zone border dialogs (a constant or a passport, on a working copy) and the interval chooser.
#include "ExtDTFrame.h"
#include "ExtDTValProp.h"
#include "ExtValFrame.h"
#include "ExtValProp.h"
#include "HistoryFixture.h"
#include "Platform/Format/Format.h"
#include "Platform/MessageBox.h"
#include "Screenshot.h"
#include "SelInterval.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace histtest;

namespace {
class ZoneBorders : public HostFixture {};

// The call that opens a dialog returns only when the dialog closes, so onModal must come before
// it: the zero timer is queued now and fires inside the dialog's own event loop. A dialog that the
// body leaves open is rejected, so a failed expectation cannot hang the run.
template <class F> void onModal(F body) {
    QTimer::singleShot(0, [body] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        body(d);
        if (d->isVisible())
            d->reject();
    });
}
QPushButton *button(QDialog *d, const char *name) { return d->findChild<QPushButton *>(QString::fromLatin1(name)); }
} // namespace

TEST_F(ZoneBorders, AnalogBorderConstantPassportAndCancel) {
    // A null border is refused with false. No onModal is queued here, so a dialog that did open
    // would block the test.
    EXPECT_FALSE(ChangeExtAValue(nullptr, QStringLiteral("x")));

    TExtAValue v;
    v.Value = 12.5f;
    // Cancel leaves the border as it was, whatever was typed.
    onModal([](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Верхняя граница"));
        auto *f = d->findChild<TfrExtAVal *>();
        // The editor shows three decimals, so 12.5 reads as 12.500.
        EXPECT_EQ(f->ValueEdit->text(), QStringLiteral("12.500"));
        EXPECT_TRUE(f->ConstantBox->isChecked());
        EXPECT_FALSE(f->SelectButton->isEnabled());
        EXPECT_EQ(f->StationText->text(), QStringLiteral("<нет данных>"));
        f->ValueEdit->setText(QStringLiteral("99"));
        QTest::mouseClick(button(d, "CancelButton"), Qt::LeftButton);
    });
    EXPECT_FALSE(ChangeExtAValue(&v, QStringLiteral("Верхняя граница")));
    EXPECT_FLOAT_EQ(v.Value, 12.5f);

    // A text that is no number is refused and the form stays; a number then goes through.
    platform::clearMessageAnswers();
    onModal([](QDialog *d) {
        auto *f = d->findChild<TfrExtAVal *>();
        f->ValueEdit->setText(QStringLiteral("12,3x"));
        // The answer is queued before the click because the refusal is asked while mouseClick is
        // still running; with no answer waiting, the next line might not be reached as intended.
        platform::queueMessageAnswer(platform::MessageAnswer::Ok);
        QTest::mouseClick(button(d, "OkButton"), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        EXPECT_GE(platform::messageBoxesAsked(), 1);
        // The same open form takes the second try, so one ChangeExtAValue call covers both the
        // refused and the accepted text.
        f->ValueEdit->setText(QStringLiteral("-7.25"));
        QTest::mouseClick(button(d, "OkButton"), Qt::LeftButton);
    });
    EXPECT_TRUE(ChangeExtAValue(&v, QStringLiteral("Нижняя граница")));
    EXPECT_FLOAT_EQ(v.Value, -7.25f);
    EXPECT_FALSE(v.ByPassport);

    // A passport border: chosen through the picker, the constant editor off, "(паспорт)" shown.
    TPasspHead chosenHead{1, 1, 0, 11};
    TPasspHeadPtrList list{&chosenHead};
    int kind = -1;
    // Stands in for the host's picker: it records the first argument and hands out the address of
    // the local list, which therefore has to outlive the dialog below.
    host.handle<TPasspHeadPtrList *(int32_t, const TPasspHead *, uint8_t, uint8_t)>(
        "SelectPassp", [&](int32_t k, const TPasspHead *, uint8_t, uint8_t) {
            kind = k;
            return &list;
        });
    // Type 1 is the one that the table's DecodeTerm treats as analog; the border is expected to
    // carry it as ValueType.
    host.answer<uint8_t>("GetPasspValueType", uint8_t(1));
    onModal([](QDialog *d) {
        auto *f = d->findChild<TfrExtAVal *>();
        // The border still holds a constant here, so the click unticks the box and swaps which of
        // the two editors is enabled.
        QTest::mouseClick(f->ConstantBox, Qt::LeftButton);
        EXPECT_FALSE(f->ValueEdit->isEnabled());
        EXPECT_TRUE(f->SelectButton->isEnabled());
        QTest::mouseClick(f->SelectButton, Qt::LeftButton);
        EXPECT_EQ(f->CipherText->text(), QStringLiteral("T2"));
        EXPECT_EQ(f->IdText->text(), QStringLiteral("11"));
        testing_support::grabToPng(d, "zone_border_analog");
        QTest::mouseClick(button(d, "OkButton"), Qt::LeftButton);
    });
    EXPECT_TRUE(ChangeExtAValue(&v, QStringLiteral("Верхняя граница")));
    EXPECT_EQ(kind, 1);
    EXPECT_TRUE(v.ByPassport);
    EXPECT_EQ(v.Passport.Head.PasspID, 11);
    EXPECT_EQ(v.Passport.ValueType, 1);
    EXPECT_EQ(v.GetValueStr(), QStringLiteral("(паспорт)"));
    EXPECT_FLOAT_EQ(v.Value, -7.25f); // the constant stays for later
}

TEST_F(ZoneBorders, TimeBorder) {
    TExtDTValue v;
    // The fraction is the time of day: 0.75 * 24 = 18 hours.
    v.Value = 46000.75; // 18:00
    onModal([](QDialog *d) {
        auto *f = d->findChild<TfrExtDTVal *>();
        EXPECT_EQ(f->TimeEdit->time(), QTime(18, 0));
        f->TimeEdit->setTime(QTime(7, 30));
        QTest::mouseClick(button(d, "CancelButton"), Qt::LeftButton);
    });
    EXPECT_FALSE(ChangeExtDTValue(&v, QStringLiteral("Левая граница")));
    EXPECT_DOUBLE_EQ(v.Value, 46000.75);
    onModal([](QDialog *d) {
        d->findChild<TfrExtDTVal *>()->TimeEdit->setTime(QTime(7, 30));
        QTest::mouseClick(button(d, "OkButton"), Qt::LeftButton);
    });
    EXPECT_TRUE(ChangeExtDTValue(&v, QStringLiteral("Правая граница")));
    // Only the time of day comes back: 7:30 is 7.5 / 24 = 0.3125, and the 46000 whole days of the
    // old value are gone.
    EXPECT_NEAR(v.Value, 7.5 / 24, 1e-9);
}

TEST_F(ZoneBorders, IntervalChooserKeepsTheWidth) {
    namespace fmt = platform::format;
    TIntervalSelectForm f;
    f.show();
    // Qt gives the keyboard focus only within the active window, so the setFocus calls below
    // depend on this.
    QApplication::setActiveWindow(&f);
    f.SetEndTime(fmt::encodeDateTime(2026, 3, 10, 12));
    f.SetBegTime(fmt::encodeDateTime(2026, 3, 10, 10));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Выберите интервал"));
    // Without the switch the other end stays.
    f.SetEndTime(fmt::encodeDateTime(2026, 3, 10, 13));
    EXPECT_DOUBLE_EQ(f.Begin, fmt::encodeDateTime(2026, 3, 10, 10));
    // With it, moving End by an hour moves Begin by an hour, and the pickers follow.
    f.KeepWidthBox->setChecked(true);
    f.EndTime->setFocus();
    f.EndTime->setTime(QTime(14, 0));
    EXPECT_NEAR(f.End, fmt::encodeDateTime(2026, 3, 10, 14), 1e-9);
    // The width was 13:00 - 10:00 = 3 hours, so End at 14:00 puts Begin at 11:00.
    EXPECT_NEAR(f.Begin, fmt::encodeDateTime(2026, 3, 10, 11), 1e-9);
    EXPECT_EQ(f.BegTime->time(), QTime(11, 0));
    // A change of the begin time alone does nothing; the begin date with the focus does.
    f.BegTime->setFocus();
    f.BegTime->setTime(QTime(9, 0));
    EXPECT_NEAR(f.Begin, fmt::encodeDateTime(2026, 3, 10, 11), 1e-9);
    f.BegDate->setFocus();
    f.BegDate->setDate(QDate(2026, 3, 9));
    // The date change also picks up the 9:00 left in the time picker, giving 9 March 9:00; the
    // kept 3 hours put End at 12:00.
    EXPECT_NEAR(f.Begin, fmt::encodeDateTime(2026, 3, 9, 9), 1e-9);
    EXPECT_NEAR(f.End, fmt::encodeDateTime(2026, 3, 9, 12), 1e-9);
    // NowProvider is static, so it is set back to null right after the click and later tests do
    // not inherit the fixed clock.
    TIntervalSelectForm::NowProvider = [] { return fmt::encodeDateTime(2026, 4, 1, 8, 15); };
    QTest::mouseClick(f.NowButton, Qt::LeftButton);
    TIntervalSelectForm::NowProvider = nullptr;
    EXPECT_NEAR(f.End, fmt::encodeDateTime(2026, 4, 1, 8, 15), 1e-9);
    EXPECT_NEAR(f.Begin, fmt::encodeDateTime(2026, 4, 1, 5, 15), 1e-9);
    EXPECT_EQ(f.EndDate->date(), QDate(2026, 4, 1));
    testing_support::grabToPng(&f, "interval_select");
    QTest::mouseClick(f.OkButton, Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}
