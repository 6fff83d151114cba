// The control dialogs as an operator uses them, against the fake host: the limit check, unknown
// passports, what the write receives, failures, placement, the elapsed time, the shared limit-check
// choice, dragging; and the histogram's columns dialog.
#include "HxTestSupport.h"

#include "AnUprFrm.h"
#include "DisUprFrm.h"
#include "HxParamValueCheckBorders.h"
#include "TempProject.h"

#include "Platform/FileTime.h"
#include "Platform/MessageBox.h"
#include "Platform/Settings.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using hxtest::Head;
using hxtest::HxFixture;
using hxtest::WhenModal;

namespace {

// The last group of the text is the passport number, so the tests expect a PasspID of 4 for this
// head.
const TPasspHead kAnalog = Head("$00$01$01$0004");
const TPasspHead kDiscrete = Head("$00$01$01$0003");

// The settings store of the test, apart from every other test's.
class SettingsHome {
  public:
    // The old value is saved before the variable is redirected to the temporary folder.
    SettingsHome() : old_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_.path()));
    }
    // The destructor body runs before the members go, so the variable stops pointing at the folder
    // before the folder is removed.
    ~SettingsHome() { qputenv("XDG_CONFIG_HOME", old_); }

  private:
    testing_support::TempFolder dir_;
    QByteArray old_;
};

// Gives each test a fake host as both picker and writer, two known passports and an empty settings
// store. settings_ is declared before fx_, so the redirection is in place before the fixture is
// built and lasts until it is gone.
class HxDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        SetUprHost(&fx_.host(), &fx_.host());
        // The passport has two ranges, measuring from 0 to 100 and alarm from 10 to 50, so a test
        // can tell from the proposed value which one was checked.
        TPasspInfo info = hxtest::Info("SETPOINT", "°C", 0, 100);
        info.DownAlarmBorder = 10;
        info.UpAlarmBorder = 50;
        fx_.knowPassport(kAnalog, info);
        fx_.knowPassport(kDiscrete, hxtest::Info("PUMP_ON", "", 0, 1));
        // Answers queued for message boxes by an earlier test would otherwise be used up here.
        platform::clearMessageAnswers();
    }
    // The dialogs keep plain pointers to the host, so they are reset before fx_ is destroyed.
    void TearDown() override { SetUprHost(nullptr, nullptr); }

    TPassp analog(float value, uint8_t state = 0) { return hxtest::Record(kAnalog, vtAnalog, state, value); }

    SettingsHome settings_;
    HxFixture fx_;
};

// Typing as the keyboard does it, for any letters.
void typeText(QWidget *w, const QString &text) {
    for (const QChar ch : text) {
        // The key code stays unknown and the character travels as the event's text, so Cyrillic
        // letters need no key of their own. sendEvent returns after delivery, so events on the
        // stack are enough.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

} // namespace

TEST_F(HxDialogs, AnalogLimitCheckProposesTheLimit) {
    hxtest::LogCapture log;
    const TPassp record = analog(42.5f);
    bool stayed = false;
    // Values the dialog cannot produce here, so the checks below fail if the handler did not run.
    double afterHigh = -1, afterLow = -1;
    // AnalogUprav blocks until its dialog closes, so the handler has to be set up before the call
    // and has to close the dialog itself. The other tests work in the same way.
    WhenModal answer([&](QWidget *d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("AUprForm"));
        EXPECT_EQ(d->windowTitle(), QStringLiteral(" Управление аналоговым параметром"));
        EXPECT_EQ(d->size(), QSize(251, 98));
        auto *spin = hxtest::Child<QDoubleSpinBox>(d, "RxSpinEdit");
        EXPECT_DOUBLE_EQ(spin->value(), 42.5);
        EXPECT_EQ(spin->decimals(), 1);
        EXPECT_EQ(hxtest::Child<QGroupBox>(d, "GroupBox")->title(), QStringLiteral(" SETPOINT "));
        EXPECT_EQ(hxtest::Child<QLabel>(d, "MeasureUnitLabel")->text(), QStringLiteral("°C"));
        EXPECT_TRUE(hxtest::Child<QCheckBox>(d, "CheckBox")->isEnabled());
        testing_support::grabToPng(d, "AUprForm");
        auto *ok = hxtest::Child<QPushButton>(d, "OKBtn");
        // 150 is above the range: OK reports it, puts 100 into the field and keeps the dialog
        // open. The -5 below is replaced by 0 in the same way.
        spin->setValue(150);
        QTest::mouseClick(ok, Qt::LeftButton);
        afterHigh = spin->value();
        spin->setValue(-5);
        QTest::mouseClick(ok, Qt::LeftButton);
        afterLow = spin->value();
        stayed = d->isVisible();
        spin->setValue(100); // a limit itself passes
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    // The fourth argument is the number of decimals, which the handler checks on the spin box. The
    // last two are the position, and 0, 0 centres the dialog.
    EXPECT_TRUE(AnalogUprav(&record, false, 255, 1, false, 0, 0));
    EXPECT_TRUE(answer.ran());
    EXPECT_TRUE(log.contains(" Ошибка !: Значение параметра должно быть в диапазоне от 0 до 100"));
    EXPECT_DOUBLE_EQ(afterHigh, 100);
    EXPECT_DOUBLE_EQ(afterLow, 0);
    EXPECT_TRUE(stayed);
    // OK was pressed three times, but the two refused values must not have reached the host.
    ASSERT_EQ(fx_.writes().size(), 1u);
    EXPECT_FLOAT_EQ(fx_.writes()[0].first.Value.AsFloat, 100);
}

TEST_F(HxDialogs, AlternativeLimitsAreCheckedEvenWithTheBoxCleared) {
    hxtest::LogCapture log;
    const TPassp record = analog(20);
    WhenModal answer([&](QWidget *d) {
        hxtest::Child<QCheckBox>(d, "CheckBox")->setChecked(false);
        // 60 fits the measuring range and breaks only the alarm border of 50, so the correction to
        // 50 proves that the alternative limits are in force.
        hxtest::Child<QDoubleSpinBox>(d, "RxSpinEdit")->setValue(60);
        QTest::mouseClick(hxtest::Child<QPushButton>(d, "OKBtn"), Qt::LeftButton);
        EXPECT_DOUBLE_EQ(hxtest::Child<QDoubleSpinBox>(d, "RxSpinEdit")->value(), 50);
        // The refused OK leaves the dialog open, so Cancel is needed to let the call return.
        QTest::mouseClick(hxtest::Child<QPushButton>(d, "CancelBtn"), Qt::LeftButton);
    });
    EXPECT_FALSE(AnalogUprav(&record, false, 255, 2, true, 10, 10));
    EXPECT_TRUE(log.contains("в диапазоне от 10 до 50"));
    EXPECT_TRUE(fx_.writes().empty());
    // Without the alternative limits a cleared box checks nothing.
    WhenModal noCheck([&](QWidget *d) {
        hxtest::Child<QCheckBox>(d, "CheckBox")->setChecked(false);
        hxtest::Child<QDoubleSpinBox>(d, "RxSpinEdit")->setValue(1000);
        QTest::mouseClick(hxtest::Child<QPushButton>(d, "OKBtn"), Qt::LeftButton);
    });
    // The same record without the alternative limits: 1000 is outside both ranges and is still
    // written. The count is one because the first dialog wrote nothing.
    EXPECT_TRUE(AnalogUprav(&record, false, 255, 2, false, 10, 10));
    ASSERT_EQ(fx_.writes().size(), 1u);
    EXPECT_FLOAT_EQ(fx_.writes()[0].first.Value.AsFloat, 1000);
}

TEST_F(HxDialogs, UnknownPassportAndBadState) {
    // The fixture does not know this number, so the texts are those UprPasspInfo fills in for an
    // unknown passport. The record holds 33, but its state of 77 makes the dialog start from 0.
    const TPassp record = hxtest::Record(Head("$00$01$01$0099"), vtAnalog, 77, 33);
    WhenModal answer([&](QWidget *d) {
        EXPECT_FALSE(hxtest::Child<QCheckBox>(d, "CheckBox")->isEnabled());
        // UprPasspInfo does supply a text for unknown units, yet the dialog must leave the label
        // empty.
        EXPECT_TRUE(hxtest::Child<QLabel>(d, "MeasureUnitLabel")->text().isEmpty());
        EXPECT_EQ(hxtest::Child<QGroupBox>(d, "GroupBox")->title(), QStringLiteral(" Шифр параметра неизвестен "));
        EXPECT_DOUBLE_EQ(hxtest::Child<QDoubleSpinBox>(d, "RxSpinEdit")->value(), 0); // a bad state opens with 0
        hxtest::Child<QDoubleSpinBox>(d, "RxSpinEdit")->setValue(12345);
        QTest::mouseClick(hxtest::Child<QPushButton>(d, "OKBtn"), Qt::LeftButton); // no check
    });
    EXPECT_TRUE(AnalogUprav(&record, false, 255, 3, false, 0, 0));
    ASSERT_EQ(fx_.writes().size(), 1u);
    EXPECT_FLOAT_EQ(fx_.writes()[0].first.Value.AsFloat, 12345);
    // No handler is waiting here, so a null record has to be refused before a dialog opens; an
    // open one would block the test.
    EXPECT_FALSE(AnalogUprav(nullptr, false, 255, 3, false, 0, 0));
    EXPECT_FALSE(DiscrUprav(nullptr, false, 255, 0, 0));
}

TEST_F(HxDialogs, WhatTheWriteReceives) {
    // Analog: login mode 1, the float, a fresh time stamp, the record's head and kind.
    const int64_t before = platform::fileTimeNowUtc();
    const TPassp record = analog(5);
    WhenModal a([&](QWidget *d) {
        hxtest::Child<QDoubleSpinBox>(d, "RxSpinEdit")->setValue(65.25);
        QTest::mouseClick(hxtest::Child<QPushButton>(d, "OKBtn"), Qt::LeftButton);
    });
    EXPECT_TRUE(AnalogUprav(&record, false, 255, 2, false, 0, 0));
    // Discrete, as the operator chooses: 255 for one, 0 for zero, login mode 0.
    for (const auto &[byte, one] : {std::pair<uint8_t, bool>{0, true}, {1, false}}) {
        const TPassp d0 = hxtest::DiscreteRecord(kDiscrete, 0, byte);
        // The names come from a structured binding, which a lambda could not capture directly
        // before C++20, so they are passed as captures with initialisers.
        WhenModal d([&, byte = byte, one = one](QWidget *w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral(" Управление дискретным параметром"));
            EXPECT_EQ(hxtest::Child<QGroupBox>(w, "RadioGroup")->title(), QStringLiteral(" PUMP_ON "));
            // The current value is preselected.
            EXPECT_EQ(hxtest::Child<QRadioButton>(w, "WriteOne")->isChecked(), byte != 0);
            if (byte == 0)
                testing_support::grabToPng(w, "DUprForm");
            QTest::mouseClick(hxtest::Child<QRadioButton>(w, one ? "WriteOne" : "WriteZero"), Qt::LeftButton);
            QTest::mouseClick(hxtest::Child<QPushButton>(w, "OKBtn"), Qt::LeftButton);
        });
        EXPECT_TRUE(DiscrUprav(&d0, false, 255, 0, 0));
    }
    const int64_t after = platform::fileTimeNowUtc();
    // One analog write followed by the two discrete ones; the indexes below depend on this order.
    ASSERT_EQ(fx_.writes().size(), 3u);
    const auto &[an, anMode] = fx_.writes()[0];
    EXPECT_EQ(anMode, 1);
    EXPECT_FLOAT_EQ(an.Value.AsFloat, 65.25f);
    EXPECT_EQ(an.ValueType, vtAnalog);
    EXPECT_EQ(an.Head.PasspID, 4);
    for (const auto &w : fx_.writes()) {
        // File times count in units of 100 ns, so 10000000 allows one second of difference on
        // either side.
        EXPECT_GE(w.first.Time, before - 10000000);
        EXPECT_LE(w.first.Time, after + 10000000);
    }
    EXPECT_EQ(fx_.writes()[1].second, 0);
    EXPECT_EQ(fx_.writes()[1].first.Value.AsByte, 255);
    EXPECT_EQ(fx_.writes()[2].second, 0);
    EXPECT_EQ(fx_.writes()[2].first.Value.AsByte, 0);
}

TEST_F(HxDialogs, FailuresElapsedTimeAndInformation) {
    hxtest::LogCapture log;
    // A refusal with a text: the message and false; without a text only false.
    fx_.answerWrites(false, QStringLiteral("Аутентификация - Управление запрещено"));
    const TPassp record = analog(5);
    // The record's 5 lies within 0 to 100, so OK passes the limit check and it is the host that
    // refuses.
    WhenModal refused([&](QWidget *d) { QTest::mouseClick(hxtest::Child<QPushButton>(d, "OKBtn"), Qt::LeftButton); });
    EXPECT_FALSE(AnalogUprav(&record, false, 255, 2, false, 0, 0));
    EXPECT_TRUE(
        log.contains(" Ошибка !: Не удалось записать значение в паспорт\n\r( Аутентификация - Управление запрещено )"));
    // The count is taken after the first failure has shown its box. An unchanged count after the
    // next refusal means that no box appeared for an empty text.
    const int boxes = platform::messageBoxesAsked();
    fx_.answerWrites(false, QString());
    const TPassp d0 = hxtest::DiscreteRecord(kDiscrete, 0, 0);
    WhenModal silent([&](QWidget *d) { QTest::mouseClick(hxtest::Child<QPushButton>(d, "OKBtn"), Qt::LeftButton); });
    EXPECT_FALSE(DiscrUprav(&d0, false, 255, 0, 0));
    EXPECT_EQ(platform::messageBoxesAsked(), boxes);

    // While the host writes (pumping messages) the controls are disabled, the wait text shows and
    // the information button counts the seconds.
    EXPECT_EQ(UprElapsedText(350), QStringLiteral("0.35"));
    EXPECT_EQ(UprElapsedText(12345), QStringLiteral("12.35"));
    QString during;
    bool disabled = false, waitShown = false;
    // From here on this handler answers the writes instead of the prepared refusal. It runs inside
    // ExecuteCommand, so the dialog it finds as the active modal widget is in its wait state.
    fx_.host().handle<bool(TPassp *, QString &, uint8_t)>("WritePas", [&](TPassp *, QString &text, uint8_t) {
        QWidget *d = QApplication::activeModalWidget();
        QElapsedTimer t;
        t.start();
        // The loop processes events for 120 ms, which lets the form's 10 ms timer fire and update
        // the button. That is why at least 0.1 is expected below.
        while (t.elapsed() < 120)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The text and the states have to be read here, because the dialog is closed once the
        // write has succeeded.
        during = hxtest::Child<QPushButton>(d, "PasspInfoBtn")->text();
        disabled = !hxtest::Child<QPushButton>(d, "OKBtn")->isEnabled() &&
                   !hxtest::Child<QGroupBox>(d, "GroupBox")->isEnabled();
        waitShown = hxtest::Child<QLabel>(d, "WaitStaticText")->isVisible();
        testing_support::grabToPng(d, "AUprForm_wait");
        // A text returned together with true must not raise a message, since a successful write
        // closes the form before the text is looked at.
        text = QStringLiteral("OK");
        return true;
    });
    TPasspHead infoHead{};
    // The head is copied because the pointer leads into the record held by the form, which may be
    // gone when the check runs.
    fx_.host().handle<void(const TPasspHead *, int32_t, int32_t)>(
        "ShowPasspInfo", [&](const TPasspHead *h, int32_t, int32_t) { infoHead = *h; });
    WhenModal timed([&](QWidget *d) {
        // The information window of the passport, at the dialog's corner; closed with the dialog.
        QTest::mouseClick(hxtest::Child<QPushButton>(d, "PasspInfoBtn"), Qt::LeftButton);
        // The information window is still open at this point, so closing it is left to the dialog.
        QTest::mouseClick(hxtest::Child<QPushButton>(d, "OKBtn"), Qt::LeftButton);
    });
    EXPECT_TRUE(AnalogUprav(&record, true, 200, 2, false, 300, 200));
    // Digits, a point and exactly two decimals: the button must show the time and no longer its
    // caption.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d$")).match(during).hasMatch()) << during.toStdString();
    EXPECT_GE(during.toDouble(), 0.1);
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(waitShown);
    const auto shows = fx_.host().callsOf("ShowPasspInfo");
    ASSERT_EQ(shows.size(), 1u);
    // The dialog was placed at (300, 200), and the information window goes 10 pixels further in
    // both directions. The first argument is the pointer to the head.
    EXPECT_EQ(shows[0].args, (QStringList{"ptr", "310", "210"}));
    EXPECT_EQ(infoHead.PasspID, 4);
    // Closed exactly once, when the dialog went through done.
    EXPECT_EQ(fx_.host().callsOf("ClosePasspInfo").size(), 1u);
}

TEST_F(HxDialogs, PlacementTranslucencyAndDragging) {
    const TPassp record = analog(5);
    // The positions are stored in the handler and compared after the dialog has gone, because it
    // exists only during the call.
    QPoint placed, centred, dragged;
    double opacity = 0;
    WhenModal at([&](QWidget *d) {
        placed = d->pos();
        opacity = d->windowOpacity();
        // A press on a free point of the client area drags the window.
        const QPoint free(240, 66);
        QTest::mousePress(d, Qt::LeftButton, {}, free);
        // The event is built by hand so that it reports the left button as held; without that the
        // form's move handler would not drag. A move changes no button itself, hence NoButton.
        QMouseEvent move(QEvent::MouseMove, QPointF(free + QPoint(30, 20)),
                         d->mapToGlobal(QPointF(free + QPoint(30, 20))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(d, &move);
        QTest::mouseRelease(d, Qt::LeftButton, {}, free + QPoint(30, 20));
        // Read after the release, so it is the position where the form came to rest.
        dragged = d->pos();
        QTest::mouseClick(hxtest::Child<QPushButton>(d, "CancelBtn"), Qt::LeftButton);
    });
    AnalogUprav(&record, true, 128, 2, false, 120, 80);
    EXPECT_EQ(placed, QPoint(120, 80));
    // 128 of 255 is about 0.502; the tolerance leaves room for rounding of the opacity.
    EXPECT_NEAR(opacity, 128 / 255.0, 0.01);
    // The pointer moved by (30, 20), so the corner goes from (120, 80) to (150, 100).
    EXPECT_EQ(dragged, QPoint(150, 100));
    WhenModal middle([&](QWidget *d) {
        centred = d->frameGeometry().center();
        QTest::mouseClick(hxtest::Child<QPushButton>(d, "CancelBtn"), Qt::LeftButton);
    });
    const TPassp d0 = hxtest::DiscreteRecord(kDiscrete, 0, 0);
    DiscrUprav(&d0, false, 255, 0, 0);
    const QPoint screen = QGuiApplication::primaryScreen()->geometry().center();
    // Two pixels of tolerance cover the whole-number halving in Place and in the centre of a
    // rectangle.
    EXPECT_NEAR(centred.x(), screen.x(), 2);
    EXPECT_NEAR(centred.y(), screen.y(), 2);
    // Both dialogs were left with Cancel, and moving one of them must not have written anything.
    EXPECT_TRUE(fx_.writes().empty());
}

TEST_F(HxDialogs, TheLimitCheckChoiceIsShared) {
    const platform::RegistryKey key(HxParamValueCheckBorders::kKey);
    // This holds because the fixture starts with a store of its own; the test needs the value to
    // be missing at first.
    EXPECT_FALSE(key.contains(HxParamValueCheckBorders::kValue));
    const TPassp record = analog(5);
    // Each start value is the opposite of what is expected, so a handler that did not run makes
    // its check fail.
    bool first = false, second = true, third = true;
    // Missing: ticked. Cleared and closed (with Cancel): the next dialog starts cleared.
    WhenModal one([&](QWidget *d) {
        first = hxtest::Child<QCheckBox>(d, "CheckBox")->isChecked();
        hxtest::Child<QCheckBox>(d, "CheckBox")->setChecked(false);
        QTest::mouseClick(hxtest::Child<QPushButton>(d, "CancelBtn"), Qt::LeftButton);
    });
    AnalogUprav(&record, false, 255, 2, false, 0, 0);
    EXPECT_TRUE(first);
    // The default given is true, so false can only come from a stored value. The key is opened
    // anew for the reading.
    EXPECT_FALSE(
        platform::RegistryKey(HxParamValueCheckBorders::kKey).readBool(HxParamValueCheckBorders::kValue, true));
    WhenModal two([&](QWidget *d) {
        second = hxtest::Child<QCheckBox>(d, "CheckBox")->isChecked();
        QTest::mouseClick(hxtest::Child<QPushButton>(d, "CancelBtn"), Qt::LeftButton);
    });
    AnalogUprav(&record, false, 255, 2, false, 0, 0);
    EXPECT_FALSE(second);

    // The standard objects' own dialog (a value object with control) reads the same choice.
    TControl *v = fx_.create("THxParamValue", QRect(10, 10, 80, 20));
    // Without this property the value object is a display only; the click further down needs it to
    // open the dialog.
    v->setProperty("AllowControl", true);
    JVMOI::Supports<IMOChangePassp>(v)->SetPassp(&kAnalog, vtAnalog);
    // The record is stored before the object is bound, so the click finds a value to start from.
    fx_.records[kAnalog] = record;
    fx_.records.Bind(v);
    WhenModal three([&](QWidget *d) {
        third = hxtest::Child<QCheckBox>(d, "CheckBox")->isChecked();
        // Ticked again and then cancelled, to show that the choice is kept even when the dialog
        // writes nothing.
        hxtest::Child<QCheckBox>(d, "CheckBox")->setChecked(true);
        QTest::mouseClick(hxtest::Child<QPushButton>(d, "CancelBtn"), Qt::LeftButton);
    });
    // The click does not return until the dialog it opens is closed by the handler above.
    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(three.ran());
    EXPECT_FALSE(third);
    // Read with a default of false, so true shows that the tick from the object's dialog was
    // stored.
    EXPECT_TRUE(HxParamValueCheckBorders::Read(false));

    // A value that does not read as a Boolean keeps the default.
    platform::RegistryKey(HxParamValueCheckBorders::kKey).writeString(HxParamValueCheckBorders::kValue, "может быть");
    // Both defaults are tried: the result follows the argument, so the unreadable text itself
    // decides nothing.
    EXPECT_TRUE(HxParamValueCheckBorders::Read(true));
    EXPECT_FALSE(HxParamValueCheckBorders::Read(false));
}

TEST_F(HxDialogs, HistogramColumnsDialog) {
    // Static because the handler below captures nothing and returns the address of the list, which
    // must still be valid after the handler has returned.
    static std::vector<TPasspHead> chosen;
    static TPasspHeadPtrList list;
    chosen = {Head("$00$01$01$0001"), Head("$00$01$01$0002")};
    // The list points into chosen, so it is filled after chosen and chosen must not be changed
    // afterwards.
    list = {&chosen[0], &chosen[1]};
    fx_.host().handle<TPasspHeadPtrList *(int32_t, const TPasspHead *, uint8_t, uint8_t)>(
        "SelectPassp", [](int32_t, const TPasspHead *, uint8_t, uint8_t) { return &list; });
    fx_.host().handle<bool(TColor &)>("SelectColor", [](TColor &c) {
        c = 0x0000FF;
        return true;
    });
    // Only the first passport is made known, so its caption can come from its information; the
    // second one gets a typed caption.
    fx_.knowPassport(chosen[0], hxtest::Info("T_WATER", "°C", 0, 120));
    TControl *h = fx_.create("THxHistogram");
    auto *adjust = JVMOI::Supports<IMOAdjust>(h);
    // Reads the columns back through the control's own XML, one string for each as passport,
    // caption and colour. This shows what the control holds, not what the dialog displays.
    auto saved = [&] {
        pugi::xml_document doc;
        pugi::xml_node node = doc.append_child("ControlXML");
        JVMOI::Supports<IMOXMLSaveRestore>(h)->GetXMLControlData(node);
        std::vector<std::string> out;
        for (pugi::xml_node c : node.child("HxHistogram").children("Column"))
            out.push_back(std::string(c.child("Passp").text().get()) + "|" + c.child("Caption").text().get() + "|" +
                          c.child("Color").text().get());
        return out;
    };
    // Add two, move the second up, caption and colour it, OK.
    WhenModal edit([&](QWidget *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral(" Столбцы гистограммы "));
        QTest::mouseClick(hxtest::Child<QPushButton>(d, "AddBtn"), Qt::LeftButton);
        auto *columns = hxtest::Child<QTreeWidget>(d, "ColumnList");
        // One click adds two columns because the host's selection returns two passports.
        EXPECT_EQ(columns->topLevelItemCount(), 2);
        EXPECT_EQ(columns->topLevelItem(0)->text(0), QStringLiteral("T_WATER"));
        // The column added last is the current one, so Up moves the second passport to the top,
        // and the caption and colour that follow apply to it.
        EXPECT_EQ(columns->currentItem(), columns->topLevelItem(1));
        QTest::mouseClick(hxtest::Child<QPushButton>(d, "UpBtn"), Qt::LeftButton);
        auto *caption = hxtest::Child<QLineEdit>(d, "CaptionEdit");
        // The whole text is selected first, so that typing replaces the old caption and does not
        // add to it.
        caption->selectAll();
        typeText(caption, QStringLiteral("Давление"));
        QTest::mouseClick(hxtest::Child<QPushButton>(d, "ColorBtn"), Qt::LeftButton);
        testing_support::grabToPng(d, "HistColumnsForm");
        QTest::mouseClick(hxtest::Child<QPushButton>(d, "OKBtn"), Qt::LeftButton);
    });
    EXPECT_TRUE(adjust->ShowEditWindow(true, 50, 60));
    // The moved column comes first with the chosen colour, 0x0000FF or 255. The other keeps its
    // own, 65280, which is 0x00FF00.
    EXPECT_EQ(saved(), (std::vector<std::string>{"$00$01$01$0002|Давление|255", "$00$01$01$0001|T_WATER|65280"}));
    EXPECT_EQ(fx_.host().callsOf("SelectPassp").at(0).args, (QStringList{"1", "nullptr", "1", "1"}));
    // Delete and Cancel: nothing changes.
    WhenModal cancel([&](QWidget *d) {
        // The deletion shows in the dialog's list at once, but the control must not follow until
        // OK.
        QTest::mouseClick(hxtest::Child<QPushButton>(d, "DeleteBtn"), Qt::LeftButton);
        EXPECT_EQ(hxtest::Child<QTreeWidget>(d, "ColumnList")->topLevelItemCount(), 1);
        QTest::mouseClick(hxtest::Child<QPushButton>(d, "CancelBtn"), Qt::LeftButton);
    });
    EXPECT_FALSE(adjust->ShowEditWindow(false, 0, 0));
    // Still two columns, so Cancel has dropped the deletion.
    EXPECT_EQ(saved().size(), 2u);
}
