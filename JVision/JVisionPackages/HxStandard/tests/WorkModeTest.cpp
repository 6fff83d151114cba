// Work-mode behaviour as an operator meets it: the value object's control dialog, the button kinds,
// the regulator and the navigator, against the fake host's recorded calls.
#include "HxTestSupport.h"

#include "Platform/MessageBox.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using hxtest::Head;
using hxtest::HxFixture;
using hxtest::WhenModal;

namespace {

// Throughout these tests kSetPoint carries analog records and kPump discrete ones.
const TPasspHead kSetPoint = Head("$00$01$01$0004");
const TPasspHead kPump = Head("$00$01$01$0003");
const TGUID kMain = TGUID::parse("{EE6A27F3-0CAD-4A94-9FEA-716812EE73A8}");
const TGUID kPopUp = TGUID::parse("{7EE3D7FF-4EC2-4EE0-994D-9239CF594985}");
// Left out of the tree in the button test, where it stands for a mimic that does not exist; in the
// navigator test it is the last of three.
const TGUID kThird = TGUID::parse("{3A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}");

// The mimics of a project tree in order; the control given stands on `own`.
void scriptMimics(testing_support::FakeHost &host, const std::vector<TGUID> &order, TGUID own,
                  std::vector<TGUID> popUps = {}) {
    // The handlers capture their data by value, because they run long after this function has
    // returned. Calling it again puts the control on another mimic.
    host.handle<void(QWidget *, TGUID &)>("ParentMnemoID", [own](QWidget *, TGUID &id) { id = own; });
    host.handle<bool(const TGUID &)>(
        "MnemoExists", [order](const TGUID &id) { return std::find(order.begin(), order.end(), id) != order.end(); });
    host.handle<bool(const TGUID &)>("IsPopUpMnemo", [popUps](const TGUID &id) {
        return std::find(popUps.begin(), popUps.end(), id) != popUps.end();
    });
    host.handle<void(const TGUID &, QString &)>("GetMnemoName", [](const TGUID &id, QString &name) {
        name = id == kMain ? QStringLiteral("Демонстрационная мнемосхема") : QStringLiteral("Подробно");
    });
    // An empty GUID means that there is no neighbour. With the order kMain, kPopUp, kThird, the
    // one before kPopUp is kMain, and kMain has none. Both tests must come before it - 1, which is
    // invalid at the start of the list.
    host.handle<void(const TGUID &, TGUID &)>("GetPrevMnemo", [order](const TGUID &id, TGUID &prev) {
        auto it = std::find(order.begin(), order.end(), id);
        prev = it == order.end() || it == order.begin() ? TGUID{} : *(it - 1);
    });
    // The mirror image: an unknown mimic is ruled out first, since it + 1 may not be formed from
    // end().
    host.handle<void(const TGUID &, TGUID &)>("GetNextMnemo", [order](const TGUID &id, TGUID &next) {
        auto it = std::find(order.begin(), order.end(), id);
        next = it == order.end() || it + 1 == order.end() ? TGUID{} : *(it + 1);
    });
}

} // namespace

// Each row sets up a value object, checks its cursor, clicks it and compares the dialog that
// opened with the one expected for the record's value type. Two rows expect none: one lacks
// permission to control, the other is in set-up mode.
TEST(HxWorkMode, AClickWithControlOpensTheDialogOfTheRecordsKind) {
    HxFixture fx;
    struct Row {
        const char *what;
        TPassp record;
        bool allow;
        bool adjust;
        const char *dialog; // nullptr: nothing opens
    };
    const Row rows[] = {
        {"analog", hxtest::Record(kSetPoint, vtAnalog, 0, 65), true, false, "AUprForm"},
        {"discrete", hxtest::DiscreteRecord(kPump, 0, 1), true, false, "DUprForm"},
        {"without control", hxtest::Record(kSetPoint, vtAnalog, 0, 65), false, false, nullptr},
        {"set-up mode", hxtest::Record(kSetPoint, vtAnalog, 0, 65), true, true, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The cursor is checked in work mode, so each row starts there and takes its own mode only
        // after that check.
        fx.setAdjustMode(false);
        TControl *v = fx.create("THxParamValue", QRect(40, 30, 80, 20));
        v->setProperty("AllowControl", row.allow);
        hxtest::SetPassp(v, row.record.Head);
        // The record is in place before Bind, since the cursor checked right after it depends on
        // the value type.
        fx.records[row.record.Head] = row.record;
        fx.records.Bind(v);
        // The cursor tells the operator what a click does.
        const int expectedCursor = row.record.ValueType == vtDiscrete ? (row.allow ? 8 : 4) : (row.allow ? 7 : 3);
        EXPECT_EQ(v->cursor().shape(), JVMOI::ScreenCursor(expectedCursor).shape());
        fx.setAdjustMode(row.adjust);
        QString opened;
        QPoint at;
        // Installed before the click, because the checks straight after it expect the dialog to
        // have been both opened and cancelled by then.
        WhenModal answer([&](QWidget *d) {
            opened = d->objectName();
            at = d->pos();
            QTest::mouseClick(hxtest::Child<QPushButton>(d, "CancelBtn"), Qt::LeftButton);
        });
        // Away from the centre of the 80 by 20 control, which is (40, 10), so the position check
        // can tell the pressed point from a default one.
        const QPoint press(12, 7);
        QTest::mouseClick(v, Qt::LeftButton, {}, press);
        if (row.dialog) {
            EXPECT_TRUE(answer.ran());
            EXPECT_EQ(opened, QString::fromLatin1(row.dialog));
            EXPECT_EQ(at, v->mapToGlobal(press));
        } else {
            // Gives a dialog that was merely queued the chance to appear before the test concludes
            // that nothing opened.
            QCoreApplication::processEvents();
            EXPECT_FALSE(answer.ran());
        }
    }
    // The dialogs were cancelled, so no row may have written anything.
    EXPECT_TRUE(fx.writes().empty());
}

// The table covers going to a mimic, closing a pop-up and writing a value, with one fresh button
// per row. The refused write, the dialog kind and set-up mode follow separately, because they
// change the host's answers or the mode for what comes after.
TEST(HxWorkMode, ButtonKinds) {
    HxFixture fx;
    // The button stands on the pop-up itself, which the closing row needs; the last part of the
    // closing check moves it to kMain.
    scriptMimics(fx.host(), {kMain, kPopUp}, kPopUp, {kPopUp});
    // Supplies the name SETPOINT that the confirmation text must contain.
    fx.knowPassport(kSetPoint, hxtest::Info("SETPOINT", "°C", 0, 120));
    using Answer = platform::MessageAnswer;
    struct Row {
        const char *what;
        int kind;
        const char *mnemo;
        TPassp record;
        double value;
        bool confirm;
        std::vector<Answer> answers;
        const char *call;  // the host call expected, or nullptr
        int writes;        // WritePas calls
        uint8_t mode = 0;  // login mode of the write
        float written = 0; // analog value written
        // At -1 the written value is compared as a float, otherwise as a byte. The discrete rows
        // expect 255 for a one and 0 for a zero.
        int byte = -1;     // discrete byte written
    };
    const TPassp analog = hxtest::Record(kSetPoint, vtAnalog, 0, 65);
    const TPassp discrete = hxtest::DiscreteRecord(kPump, 0, 0);
    const std::vector<Row> rows = {
        {"go to an existing mimic", 0, "{EE6A27F3-0CAD-4A94-9FEA-716812EE73A8}", analog, 1, true, {}, "GoToMnemo", 0},
        {"go to a missing mimic", 0, "{3A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}", analog, 1, true, {}, nullptr, 0},
        {"go to no GUID", 0, "../Mnemos/x", analog, 1, true, {}, nullptr, 0},
        {"close the pop-up", 1, "", analog, 1, true, {}, "ClosePopUpMnemo", 0},
        {"write analog, confirmed", 2, "", analog, 70.5, true, {Answer::Yes}, nullptr, 1, 1, 70.5f},
        {"write analog, answered No", 2, "", analog, 70.5, true, {Answer::No}, nullptr, 0},
        {"write analog without a question", 2, "", analog, 12, false, {}, nullptr, 1, 1, 12},
        {"write discrete one", 2, "", discrete, 1, false, {}, nullptr, 1, 0, 0, 255},
        {"write discrete zero", 2, "", discrete, 0, false, {}, nullptr, 1, 0, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        fx.host().clearCalls();
        // Writes pile up over the rows, so each row counts from here; the host's calls are cleared
        // instead.
        const size_t writesBefore = fx.writes().size();
        platform::clearMessageAnswers();
        for (Answer a : row.answers)
            platform::queueMessageAnswer(a);
        const int boxes = platform::messageBoxesAsked();
        hxtest::LogCapture log;
        TControl *b = fx.create("THxButton", QRect(10, 10, 90, 25));
        b->setProperty("Kind", row.kind);
        b->setProperty("MnemoID", QString::fromLatin1(row.mnemo));
        b->setProperty("Value", row.value);
        b->setProperty("Confirm", row.confirm);
        hxtest::SetPassp(b, row.record.Head);
        fx.records[row.record.Head] = row.record;
        fx.records.Bind(b);
        QTest::mouseClick(hxtest::Child<QPushButton>(b, "Button"), Qt::LeftButton);
        if (row.call) {
            ASSERT_EQ(fx.host().callsOf(row.call).size(), 1u);
            // Going to a mimic passes the target from MnemoID, while closing passes the mimic the
            // button stands on.
            EXPECT_EQ(fx.host().callsOf(row.call)[0].args.at(0), (row.kind == 0 ? kMain : kPopUp).toString());
        }
        if (row.kind == 0 && !row.call) {
            // A missing mimic and text that is no GUID end the same way: no call to the host and a
            // log line saying it was not found.
            EXPECT_TRUE(fx.host().callsOf("GoToMnemo").empty());
            EXPECT_TRUE(log.contains("не найдена"));
        }
        // A question must be asked exactly where an answer was queued. The rows for going and
        // closing have Confirm set and still expect none, so the property matters only for
        // writing.
        EXPECT_EQ(platform::messageBoxesAsked() - boxes, int(row.answers.size()));
        // An assertion rather than an expectation, because back() below needs at least one write.
        ASSERT_EQ(fx.writes().size() - writesBefore, size_t(row.writes));
        if (row.writes) {
            const auto &[record, mode] = fx.writes().back();
            // The analog rows expect mode 1 and the discrete ones 0.
            EXPECT_EQ(mode, row.mode);
            if (row.byte >= 0) {
                EXPECT_EQ(record.Value.AsByte, row.byte);
            } else {
                EXPECT_FLOAT_EQ(record.Value.AsFloat, row.written);
            }
            // The write carries a time of its own, not that of the polled record.
            EXPECT_NE(record.Time, row.record.Time);
        }
        // Checked for Yes and for No, since the question is put before the answer decides about
        // the write. Both rows use 70.5, which is why the text can be fixed.
        if (row.kind == 2 && row.confirm) {
            EXPECT_TRUE(log.contains("Записать значение 70.5 в паспорт SETPOINT?"));
        }
    }
    // Not on a pop-up: closing does nothing.
    scriptMimics(fx.host(), {kMain, kPopUp}, kMain, {kPopUp});
    fx.host().clearCalls();
    TControl *close = fx.create("THxButton");
    close->setProperty("Kind", 1);
    QTest::mouseClick(hxtest::Child<QPushButton>(close, "Button"), Qt::LeftButton);
    EXPECT_TRUE(fx.host().callsOf("ClosePopUpMnemo").empty());
    // A refused write shows the dialogs' message.
    hxtest::LogCapture log;
    // Refuses writes from here on. The second argument is the reason that has to turn up in
    // brackets inside the message.
    fx.answerWrites(false, QStringLiteral("В режиме просмотра истории управление запрещено"));
    TControl *refused = fx.create("THxButton");
    refused->setProperty("Kind", 2);
    // Without this the click would first ask its question, and no answer is queued for it.
    refused->setProperty("Confirm", false);
    hxtest::SetPassp(refused, kSetPoint);
    fx.records.Bind(refused);
    QTest::mouseClick(hxtest::Child<QPushButton>(refused, "Button"), Qt::LeftButton);
    EXPECT_TRUE(
        log.contains("Не удалось записать значение в паспорт\n\r( В режиме просмотра истории управление запрещено )"));
    // The control dialog kind opens the dialog of the record's kind.
    TControl *dialog = fx.create("THxButton");
    // Unlike the value object, the button needs no AllowControl for this. The pump's record is
    // discrete, hence DUprForm below.
    dialog->setProperty("Kind", 3);
    hxtest::SetPassp(dialog, kPump);
    fx.records[kPump] = hxtest::DiscreteRecord(kPump, 0, 1);
    fx.records.Bind(dialog);
    QString opened;
    WhenModal answer([&](QWidget *d) {
        opened = d->objectName();
        QTest::mouseClick(hxtest::Child<QPushButton>(d, "CancelBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(hxtest::Child<QPushButton>(dialog, "Button"), Qt::LeftButton);
    EXPECT_EQ(opened, QStringLiteral("DUprForm"));
    // In set-up mode a click does nothing; the settings window picks the mimic.
    fx.setAdjustMode(true);
    fx.host().clearCalls();
    TControl *go = fx.create("THxButton");
    go->setProperty("MnemoID", kMain.toString());
    JVMOI::Supports<IMOAdjust>(go)->SetAdjustMode();
    // Qt does not deliver mouse events to a widget with this attribute; they go to what lies
    // beneath, here the control around the button.
    EXPECT_TRUE(hxtest::Child<QPushButton>(go, "Button")->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTest::mouseClick(hxtest::Child<QPushButton>(go, "Button"), Qt::LeftButton);
    EXPECT_TRUE(fx.host().callsOf("GoToMnemo").empty());
    // The GUID goes both ways: it arrives holding the current mimic and leaves holding the chosen
    // one. Returning true reports that a choice was made.
    fx.host().handle<bool(TGUID &)>("SelectMnemo", [](TGUID &id) {
        EXPECT_EQ(id, kMain);
        id = kPopUp;
        return true;
    });
    EXPECT_TRUE(JVMOI::Supports<IMOAdjust>(go)->ShowEditWindow(false, 0, 0));
    EXPECT_EQ(go->property("MnemoID").toString(), QStringLiteral("{7EE3D7FF-4EC2-4EE0-994D-9239CF594985}"));
    go->setProperty("Kind", 2);
    // A button that writes a value has no mimic to pick, so its settings call reports that nothing
    // was changed.
    EXPECT_FALSE(JVMOI::Supports<IMOAdjust>(go)->ShowEditWindow(false, 0, 0));
}

// Follows one regulator through drag, keys, clamping, refusal, a bad state and set-up mode. The
// parts build on each other: the list of writes keeps growing, and each part starts from the value
// last delivered.
TEST(HxWorkMode, Regulator) {
    HxFixture fx;
    platform::clearMessageAnswers();
    TControl *r = fx.create("THxRegulator", QRect(0, 0, 160, 40));
    // Takes the range from the control's own limits, here 0 to 100, instead of the passport's.
    r->setProperty("UseMeasuringBorders", false);
    hxtest::SetPassp(r, kSetPoint, vtAnalog);
    fx.records[kSetPoint] = hxtest::Record(kSetPoint, vtAnalog, 0, 40);
    fx.records.Bind(r);
    EXPECT_EQ(r->accessibleName(), QStringLiteral("40.0"));
    testing_support::grabToPng(r, "HxRegulator");
    // The track runs from x = 5 to 155: a press at 80 is 50, a drag to 125 is 80.
    QTest::mousePress(r, Qt::LeftButton, {}, QPoint(80, 10));
    // The press lies 75 pixels into a track of 150, so half the range. The value follows the press
    // at once, before anything is written.
    EXPECT_EQ(r->accessibleName(), QStringLiteral("50.0"));
    // 120 of 150 pixels is 0.8 of the range, so 80.
    QTest::mouseMove(r, QPoint(125, 10));
    EXPECT_EQ(r->accessibleName(), QStringLiteral("80.0"));
    // A poll during the drag does not move the knob.
    fx.records[kSetPoint] = hxtest::Record(kSetPoint, vtAnalog, 0, 41);
    fx.records.Deliver(r);
    EXPECT_EQ(r->accessibleName(), QStringLiteral("80.0"));
    testing_support::grabToPng(r, "HxRegulator_held");
    hxtest::LogCapture log;
    // Queued before the release, because it is the release that asks and writes.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    QTest::mouseRelease(r, Qt::LeftButton, {}, QPoint(125, 10));
    EXPECT_TRUE(log.contains("Записать значение 80.0?"));
    ASSERT_EQ(fx.writes().size(), 1u);
    EXPECT_FLOAT_EQ(fx.writes()[0].first.Value.AsFloat, 80);
    EXPECT_EQ(fx.writes()[0].second, 1);
    EXPECT_EQ(fx.writes()[0].first.ValueType, vtAnalog);

    // Keys: one step, ten steps, written on release; no question without Confirm.
    r->setProperty("Confirm", false);
    // Delivers 40 as a known starting point, now that the drag is over and polls move the knob
    // again.
    fx.records[kSetPoint] = hxtest::Record(kSetPoint, vtAnalog, 0, 40);
    fx.records.Deliver(r);
    QTest::keyPress(r, Qt::Key_Right);
    QTest::keyPress(r, Qt::Key_Right);
    QTest::keyPress(r, Qt::Key_PageUp);
    // 40 + 1 + 1 + 10 = 52, with a step of 1.
    EXPECT_EQ(r->accessibleName(), QStringLiteral("52.0"));
    QTest::keyRelease(r, Qt::Key_PageUp);
    // Three presses and one release make a single write, so holding or combining keys does not
    // send the values in between.
    ASSERT_EQ(fx.writes().size(), 2u);
    EXPECT_FLOAT_EQ(fx.writes()[1].first.Value.AsFloat, 52);
    // The poll confirms 52, from which the next keys count: 52 - 10 - 1 = 41.
    fx.records[kSetPoint] = hxtest::Record(kSetPoint, vtAnalog, 0, 52);
    fx.records.Deliver(r);
    QTest::keyPress(r, Qt::Key_PageDown);
    QTest::keyPress(r, Qt::Key_Left);
    QTest::keyRelease(r, Qt::Key_Left);
    ASSERT_EQ(fx.writes().size(), 3u);
    EXPECT_FLOAT_EQ(fx.writes()[2].first.Value.AsFloat, 41);
    // Clamped to the range.
    fx.records[kSetPoint] = hxtest::Record(kSetPoint, vtAnalog, 0, 95);
    fx.records.Deliver(r);
    QTest::keyClick(r, Qt::Key_PageUp);
    // 95 + 10 would be 105, so the upper limit of 100 is written.
    EXPECT_FLOAT_EQ(fx.writes().back().first.Value.AsFloat, 100);

    // A refused write puts the knob back to the polled value, with the message.
    fx.answerWrites(false, QStringLiteral("Аутентификация - Управление запрещено"));
    QTest::mousePress(r, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseRelease(r, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(log.contains("Не удалось записать значение в паспорт"));
    // The press at 20 chose 10, or 15 of 150 pixels. After the refusal the knob shows 95, the
    // value last delivered, and not the 100 written before, which no poll has confirmed.
    EXPECT_EQ(r->accessibleName(), QStringLiteral("95.0"));
    // No knob for a bad state, and nothing to drag.
    const size_t writes = fx.writes().size();
    // The value stays at 95 and only the state changes, so it is the state that hides the knob and
    // blocks the input.
    fx.records[kSetPoint] = hxtest::Record(kSetPoint, vtAnalog, 77, 95);
    fx.records.Deliver(r);
    EXPECT_TRUE(r->accessibleName().isEmpty());
    QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(80, 10));
    QTest::keyClick(r, Qt::Key_Right);
    EXPECT_EQ(fx.writes().size(), writes);
    // Set-up mode takes no input.
    fx.setAdjustMode(true);
    // A record with a good state again, so that only the mode can be what stops the mouse and the
    // keys.
    fx.records[kSetPoint] = hxtest::Record(kSetPoint, vtAnalog, 0, 50);
    fx.records.Deliver(r);
    QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::keyClick(r, Qt::Key_Right);
    EXPECT_EQ(fx.writes().size(), writes);
}

// Whether a button is enabled depends on the mimic's place in the tree and on whether the home
// mimic exists. Each row puts a new navigator on one mimic and checks the three buttons after
// MnemoShow.
TEST(HxWorkMode, NavigatorEnabling) {
    HxFixture fx;
    const std::vector<TGUID> order = {kMain, kPopUp, kThird};
    struct Row {
        const char *what;
        TGUID own;
        QString home;
        // home_ is the state expected of the home button, while home above is the text put into
        // HomeMnemo.
        bool prev, home_, next;
    };
    const Row rows[] = {
        {"first mimic", kMain, kThird.toString(), false, true, true},
        {"middle", kPopUp, kMain.toString(), true, true, true},
        {"last mimic", kThird, kMain.toString(), true, true, false},
        {"missing home", kPopUp, QStringLiteral("{00000000-0000-0000-0000-0000000000AB}"), true, false, true},
        {"home that is no GUID", kPopUp, QStringLiteral("главная"), true, false, true},
    };
    std::vector<QWidget *> shown;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        scriptMimics(fx.host(), order, row.own);
        TControl *n = fx.create("THxNavigator", QRect(0, 0, 220, 25));
        n->setProperty("HomeMnemo", row.home);
        // Comes after the host's answers and HomeMnemo are set, because the button states checked
        // next rest on both.
        JVMOI::Supports<IMOMnemoShowHide>(n)->MnemoShow(true);
        EXPECT_EQ(hxtest::Child<QToolButton>(n, "PrevBtn")->isEnabled(), row.prev);
        EXPECT_EQ(hxtest::Child<QToolButton>(n, "HomeBtn")->isEnabled(), row.home_);
        EXPECT_EQ(hxtest::Child<QToolButton>(n, "NextBtn")->isEnabled(), row.next);
        EXPECT_EQ(n->accessibleName(),
                  row.own == kMain ? QStringLiteral("Демонстрационная мнемосхема") : QStringLiteral("Подробно"));
        // Collected so that one picture shows all the states side by side.
        shown.push_back(n);
    }
    hxtest::ScreenshotRow(shown, "HxNavigator");
    // A press goes to the mimic; hidden buttons are not offered.
    scriptMimics(fx.host(), order, kPopUp);
    fx.host().clearCalls();
    TControl *n = fx.create("THxNavigator", QRect(0, 0, 220, 25));
    JVMOI::Supports<IMOAdjust>(n)->SetWorkMode();
    QTest::mouseClick(hxtest::Child<QToolButton>(n, "NextBtn"), Qt::LeftButton);
    ASSERT_EQ(fx.host().callsOf("GoToMnemo").size(), 1u);
    // The navigator stands on kPopUp, whose next neighbour is kThird.
    EXPECT_EQ(fx.host().callsOf("GoToMnemo")[0].args.at(0), kThird.toString());
    // 2 is the bit of the home button alone.
    n->setProperty("Buttons", 2);
    // isHidden() tells whether the button itself was hidden; isVisible() would also be false just
    // because a parent is not shown.
    EXPECT_TRUE(hxtest::Child<QToolButton>(n, "PrevBtn")->isHidden());
    EXPECT_FALSE(hxtest::Child<QToolButton>(n, "HomeBtn")->isHidden());
    // The settings window picks the home mimic.
    fx.host().handle<bool(TGUID &)>("SelectMnemo", [](TGUID &id) {
        id = kMain;
        return true;
    });
    EXPECT_TRUE(JVMOI::Supports<IMOAdjust>(n)->ShowEditWindow(true, 0, 0));
    EXPECT_EQ(n->property("HomeMnemo").toString(), kMain.toString());
}
