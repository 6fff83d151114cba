// The click on a switching device as an operator makes it: the action choice, the questions, the
// control window with its writes and events, and the acknowledgement of the standing alarm, all
// against the fake host answering the writes and the alarm queries.
#include "FormAlarmConfirm.h"
#include "FormClickActions.h"
#include "FormControl.h"
#include "JVisionFakeHost.h"
#include "Screenshot.h"
#include "SwitchCtlTestKit.h"
#include "SwitchToolsRegisterAllClasses.h"
#include "Templay2Signals.h"

#include "Platform/FileTime.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <list>
#include <memory>
#include <mutex>

using namespace switchtools;

using namespace switchctltest;
using swtest::Records;
using swtest::TTestDevice;

namespace {

// The heads differ in their last field only, so comparing a written record's head with these
// constants shows which passport the window chose.
const TPasspHead kSignal{0, 1, 1, 3};
const TPasspHead kControl{0, 1, 1, 7};
const TPasspHead kFault{0, 1, 1, 8};

// What hostAlarm reports when the device refreshes its alarm frame. It is kept apart from
// hostAlarmState, the answer to GetAlarm, so that a test can let the frame and the host disagree.
TAlarm gAlarm{0, 0};
// Passed by address to AlarmsChanged. It captures nothing, so it reads its answer from gAlarm and
// gives the same one for whichever passport is asked about.
bool hostAlarm(const TPasspHead &, TAlarm &alarm) {
    alarm = gAlarm;
    return true;
}

// Puts one device on a shown mimic and connects it to a fake host. Writes end up in writes, host
// calls are counted by name, and message boxes take their answers from a queue. A test sets the
// state with workMode, prepares Modals to operate the windows about to open, clicks, and then
// reads what was collected.
class SwitchControl : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::clearMessageAnswers();
        gAlarm = TAlarm{0, 0};
        host_.handle<void(QString &)>("ZuzudazGetUserName", [](QString &n) { n = QStringLiteral("Диспетчер"); });
        // The record is stored before the result is returned, so writes also holds the ones the
        // host refuses. The refusal text goes back through the second argument.
        host_.handle<bool(TPassp *, QString &)>("WritePasspWOPM", [this](TPassp *p, QString &text) {
            writes.push_back(*p);
            text = writeError;
            return writeOk;
        });
        // Reads hostAlarmState at the moment of the call, so a change made after workMode takes
        // effect on the next click.
        host_.handle<bool(const TPasspHead &, TAlarm &)>("GetAlarm", [this](const TPasspHead &, TAlarm &a) {
            a = hostAlarmState;
            return true;
        });
        ASSERT_TRUE(TakeSwitchToolsHost(&host_));
        mimic_.resize(200, 120);
        mimic_.show();
        newDevice();
        // Drops the calls made while the host was taken and the device built, so a test counts its
        // own only.
        host_.clearCalls();
    }
    void TearDown() override {
        // The device goes while the host is still connected. Deleting it also takes it off mimic_,
        // which therefore does not delete it a second time, and a test that has already deleted it
        // leaves null here, which delete accepts.
        delete device;
        ReleaseSwitchToolsHost();
        platform::clearMessageAnswers();
    }

    // A breaker's texts of set C, placed on the mimic.
    void newDevice() {
        device = new TTestDevice(&mimic_);
        device->SetCInfo(QStringLiteral("Выключатель"));
        device->SetCTxt1(QStringLiteral("Включен"));
        device->SetCTxt0(QStringLiteral("Отключен"));
        device->SetCCmd1(QStringLiteral("Включить"));
        device->SetCCmd0(QStringLiteral("Отключить"));
        device->move(20, 20);
        device->show();
    }
    // Work mode with the signal passport bound and answered (value 1); the alarm frame on when
    // asked.
    void workMode(bool control, bool fixit, bool alarm, bool confirm = false) {
        // Passports a test needs besides the signal one are set before this call, because Bind
        // runs in here. The value is delivered before the alarm, so the frame is raised on a
        // device that already has its state.
        device->SetUseLink(true);
        device->GetIOPassport()->PasspHead = kSignal;
        device->SetCanControlBaseParam(control);
        device->SetIOAlarmUse(true);
        device->SetIOAlarmCanFixit(fixit);
        device->SetNeedConfirm(confirm);
        records.Bind(*device);
        device->SetWorkMode();
        records[kSignal] = discrete(kSignal, 0, true, 46020.5);
        records.Deliver(*device);
        if (alarm) {
            // Both sources of the alarm are switched on: gAlarm for the frame, hostAlarmState for
            // the query at the click. With alarm false neither is reset, and the device is simply
            // not told of one.
            gAlarm = TAlarm{1, 0};
            hostAlarmState = TAlarm{1, 0};
            device->AlarmsChanged(&hostAlarm);
        }
        // A fatal assertion in a helper leaves only the helper; the test goes on and reports its
        // own failures too.
        ASSERT_EQ(device->AlarmShown(), alarm);
    }
    // The windows are worked through before this returns, as the tests read the captions straight
    // afterwards. Modals therefore has to exist before the call.
    void click() { QTest::mouseClick(device, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10)); }
    // Counts since the last clearCalls, not since the start of the test.
    int acks() const { return static_cast<int>(host_.callsOf("CheckBackAlarm").size()); }

    testing_support::FakeHost host_;
    QWidget mimic_;
    // Owned by the fixture, not only by its parent widget: a test that deletes it must set it to
    // null or make a new one, since TearDown deletes it again.
    TTestDevice *device = nullptr;
    Records records;
    std::vector<TPassp> writes;
    bool writeOk = true;
    QString writeError;
    TAlarm hostAlarmState{0, 0};
};

// Compared exactly with the captions Modals collects; the leading blank is part of the window's
// title.
const QString kChoiceWin = QStringLiteral(" Выберите действие");
const QString kControlWin = QStringLiteral("Управление");
const QString kAskWin = QStringLiteral("Внимание");

} // namespace

// The click sequence for each combination that decides its path.
TEST_F(SwitchControl, TheClickSequenceFollowsControlAcknowledgementAndConfirmation) {
    enum Answer { none, yes, no };
    // bodies and windows run in parallel: the first body works the first window, whose caption is
    // expected first. An empty pair means that the click must open nothing.
    struct Row {
        const char *name;
        bool control, fixit, alarm, confirm;
        Answer question; // the answer queued for "Изменить значение ?"
        std::vector<Modals::Body> bodies;
        QStringList windows;
        int questions; // message boxes asked
        int acks;
    };
    // With control and acknowledgement both allowed and an alarm shown, the choice window comes
    // first: choose(0) leads to the control window, choose(1) acknowledges directly. The choice
    // also replaces the confirmation: the row that chooses the write has confirm set and still
    // expects 0 questions, while the same flag without acknowledgement expects 1.
    const std::vector<Row> rows = {
        {"control only", true, false, false, false, none, {press("CloseBitBtn")}, {kControlWin}, 0, 0},
        {"control, confirmed with Yes", true, false, false, true, yes, {press("CloseBitBtn")}, {kControlWin}, 1, 0},
        {"control, confirmation refused", true, false, false, true, no, {}, {}, 1, 0},
        {"acknowledgement asked and given", false, true, true, false, none, {press("OKBtn")}, {kAskWin}, 0, 1},
        {"acknowledgement asked and refused", false, true, true, false, none, {press("CancelBtn")}, {kAskWin}, 0, 0},
        {"may acknowledge, no alarm shown", false, true, false, false, none, {}, {}, 0, 0},
        {"both, choice cancelled", true, true, true, true, none, {press("CancelBtn")}, {kChoiceWin}, 0, 0},
        {"both, write chosen: no confirmation",
         true,
         true,
         true,
         true,
         none,
         {choose(0), press("CloseBitBtn")},
         {kChoiceWin, kControlWin},
         0,
         0},
        {"both, acknowledgement chosen: no further question",
         true,
         true,
         true,
         false,
         none,
         {choose(1)},
         {kChoiceWin},
         0,
         1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh device has no alarm frame left from the row before. hostAlarmState does stay
        // active after the two acknowledgement rows, so the row without a shown alarm proves that
        // the click goes by the frame and not by the host alone.
        delete device;
        newDevice();
        workMode(row.control, row.fixit, row.alarm, row.confirm);
        host_.clearCalls();
        // Also restarts the count of boxes: two rows in succession expect exactly 1 each.
        platform::clearMessageAnswers();
        // Rows marked none queue nothing, as they expect no message box.
        if (row.question != none)
            platform::queueMessageAnswer(row.question == yes ? platform::MessageAnswer::Yes
                                                             : platform::MessageAnswer::No);
        BoxLog boxes;
        Modals modals(row.bodies);
        click();
        EXPECT_EQ(modals.captions, row.windows);
        EXPECT_EQ(modals.unexpected, 0);
        EXPECT_EQ(platform::messageBoxesAsked(), row.questions);
        if (row.questions)
            EXPECT_TRUE(boxes.contains(QStringLiteral("Подтвердите действие: Изменить значение ?")));
        EXPECT_EQ(acks(), row.acks);
        for (const auto &c : host_.callsOf("CheckBackAlarm"))
            EXPECT_EQ(c.args, (QStringList{testing_support::fake_host::describe(kSignal), QStringLiteral("true")}));
        // No row presses a write button, so opening and closing the control window must not write
        // by itself.
        EXPECT_TRUE(writes.empty());
    }
}

// Nothing answers a click without the passport binding, outside work mode, or when the host no
// longer has the alarm active.
TEST_F(SwitchControl, AClickDoesNothingUnboundInSetUpOrForAnAlarmTheHostNoLongerHas) {
    // The alarm frame is shown but the host's entry is no longer active: no question, no acknowledgement.
    workMode(false, true, true);
    // Only the host's answer is withdrawn; gAlarm was delivered already, so the device still shows
    // its frame. The click has to ask the host again instead of relying on what it shows.
    hostAlarmState = TAlarm{0, 0};
    {
        // No bodies are given, so a window that opened would show up as a caption.
        Modals modals({});
        click();
        EXPECT_TRUE(modals.captions.isEmpty());
    }
    EXPECT_EQ(acks(), 0);
    // The first click may query the alarm. Clearing here limits the GetAlarm check at the end to
    // the clicks in set-up mode and without the binding.
    host_.clearCalls();
    // Set-up mode.
    device->SetAdjustMode();
    {
        Modals modals({});
        click();
        EXPECT_TRUE(modals.captions.isEmpty());
    }
    // Without the binding.
    device->SetUseLink(false);
    // Control is allowed on purpose, so that the missing binding is the only thing left to stop
    // the click.
    device->SetCanControlBaseParam(true);
    device->SetWorkMode();
    {
        Modals modals({});
        click();
        EXPECT_TRUE(modals.captions.isEmpty());
    }
    EXPECT_TRUE(host_.callsOf("GetAlarm").empty());
}

// The buttons of the control window write the 24-byte state record through the host, to the
// signal passport or to the set's own passport.
TEST_F(SwitchControl, TheButtonsWriteTheStateRecordThroughTheHost) {
    workMode(true, false, false);
    // This and the later reading bracket the time stamps of both writes.
    const int64_t before = platform::fileTimeNowUtc();
    {
        Modals modals({[](QWidget *w) {
            // Both buttons are pressed in one window, so a write must leave it open. The order
            // fixes the expected records: writes[0] carries 1, writes[1] carries 0.
            QTest::mouseClick(child<QPushButton>(w, "BitBtn1"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(w, "BitBtn0"), Qt::LeftButton);
            clickLater(w, "CloseBitBtn");
        }});
        click();
    }
    const int64_t after = platform::fileTimeNowUtc();
    ASSERT_EQ(writes.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // The record is checked as raw bytes because its layout is what the host receives. Head
        // and Time are compared by name, the remaining bytes by their offset.
        const uint8_t *b = reinterpret_cast<const uint8_t *>(&writes[i]);
        EXPECT_TRUE(sameHead(writes[i].Head, kSignal));
        for (int k : {5, 6, 7, 8, 17, 18, 21, 22, 23})
            EXPECT_EQ(b[k], 0) << "byte " << k;
        EXPECT_EQ(b[19], 2);
        // Byte 20 holds the value: BitBtn1 gives 255 and not 1, BitBtn0 gives 0.
        EXPECT_EQ(b[20], i == 0 ? 255 : 0);
        // The current time as a UTC FILETIME (to the millisecond).
        EXPECT_GE(writes[i].Time, before - 10000);
        // A FILETIME counts 100 ns units, so 10000 of them are the one millisecond allowed on
        // either side for rounding.
        EXPECT_LE(writes[i].Time, after + 10000);
    }
    // A separate control passport takes the writes.
    writes.clear();
    // Changed on a device already in work mode, without another Bind: the next click has to pick
    // the new target up.
    device->SetUseControlPassp(true);
    device->GetCPassport()->PasspHead = kControl;
    Modals again({[](QWidget *w) {
        QTest::mouseClick(child<QPushButton>(w, "BitBtn1"), Qt::LeftButton);
        clickLater(w, "CloseBitBtn");
    }});
    click();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_TRUE(sameHead(writes[0].Head, kControl));
    EXPECT_TRUE(host_.callsOf("AddEventToDisControlGroupUsr").empty()); // no event texts set
}

// The confirmation texts and the event texts of a set, and a write the host refuses.
TEST_F(SwitchControl, ConfirmationsEventsAndRefusedWrites) {
    // written means that the record reached the host, not that the host took it: the refused row
    // expects written and errorBox together, and no event.
    struct Row {
        const char *name;
        const char *button;
        QString cnf;
        platform::MessageAnswer answer;
        bool hostOk;
        bool written;
        bool event;
        bool errorBox;
    };
    using A = platform::MessageAnswer;
    const QString ask = QStringLiteral("Включить насос?");
    // The answer counts only where cnf has a text; A::Ok in the other rows is a filler that is not
    // queued.
    const std::vector<Row> rows = {
        {"1 confirmed, event recorded", "BitBtn1", ask, A::Yes, true, true, true, false},
        {"1 answered No: nothing written", "BitBtn1", ask, A::No, true, false, false, false},
        {"1 answered Cancel: nothing written", "BitBtn1", ask, A::Cancel, true, false, false, false},
        {"0 without question or event text", "BitBtn0", QString(), A::Ok, true, true, false, false},
        {"1 refused by the host: error box, no event", "BitBtn1", QString(), A::Ok, false, true, false, true},
    };
    workMode(true, false, false);
    // Only the command 1 has an event text, so the row pressing BitBtn0 writes without recording
    // an event. The text stays set for the refused row, which shows that the event depends on the
    // host accepting the write.
    device->SetCEvt1(QStringLiteral("Насос включен оператором"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        device->SetCCnf1(row.cnf);
        writes.clear();
        host_.clearCalls();
        platform::clearMessageAnswers();
        // The host's handler reads these two members when the button is pressed, so they are set
        // before the click.
        writeOk = row.hostOk;
        writeError = row.hostOk ? QString() : QStringLiteral("Аутентификация - Управление запрещено");
        if (!row.cnf.isEmpty())
            platform::queueMessageAnswer(row.answer);
        BoxLog boxes;
        const char *button = row.button;
        Modals modals({[button](QWidget *w) {
            QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
            clickLater(w, "CloseBitBtn");
        }});
        click();
        EXPECT_EQ(modals.captions, QStringList{kControlWin});
        EXPECT_EQ(writes.size(), row.written ? 1u : 0u);
        if (!row.cnf.isEmpty())
            EXPECT_TRUE(boxes.contains(QStringLiteral(" Подтвердите действие: ") + row.cnf));
        const auto events = host_.callsOf("AddEventToDisControlGroupUsr");
        // Fatal, so that events[0] below is read only when it exists.
        ASSERT_EQ(events.size(), row.event ? 1u : 0u);
        if (row.event)
            EXPECT_EQ(events[0].args, testing_support::fake_host::describeAll(
                                          QStringLiteral("Насос включен оператором"), QStringLiteral("Диспетчер")));
        // Compared in both directions: the refused row needs this box, and in the others it must
        // be absent. The host's own text stands between the brackets.
        EXPECT_EQ(boxes.contains(QStringLiteral("Дискретное управление - Ошибка !: Не удалось записать значение в "
                                                "паспорт\n\r( Аутентификация - Управление запрещено )")),
                  row.errorBox);
    }
}

// The labels follow the element's run-time state while the window is open.
TEST_F(SwitchControl, TheLabelsShowTheStateTheFaultAndAnUnreliablePassport) {
    // The second passport is set before workMode, so that the Bind in there covers it as well.
    device->SetUseOutOrder(true);
    device->GetOOPassport()->PasspHead = kFault;
    workMode(true, false, false);
    records[kFault] = discrete(kFault, 0, false, 46020.25);
    records[kSignal] = discrete(kSignal, 0, true, 46020.5);
    records.Deliver(*device);
    ASSERT_EQ(device->DisplayState(), 1);

    // The form is not shown. Its labels are filled by TimerTimer, called by hand here so that the
    // test need not wait for the period.
    TControlForm form;
    form.Element = device;
    form.TimerTimer();
    const QString stamp = QStringLiteral("Состояние получено: ");
    EXPECT_EQ(form.LabelValueS1->text(), QStringLiteral("Включен"));
    EXPECT_EQ(form.LabelValueS1->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    // The record's time counts days, the fraction being the time of day: 46020.5 is noon of
    // 29.12.2025, .75 is 18:00 and .25 is 06:00.
    EXPECT_EQ(form.LabelDT1->text(), stamp + QStringLiteral("29.12.2025 12:00:00"));

    records[kSignal] = discrete(kSignal, 0, false, 46020.75);
    records.Deliver(*device);
    // The window's own timer brings the new state within its period.
    QDeadlineTimer deadline(5000);
    // qWait runs the event loop, which the form's timer needs. The loop ends as soon as the text
    // changes; after 5 seconds the check below fails instead of the test hanging.
    while (form.LabelValueS1->text() != QStringLiteral("Отключен") && !deadline.hasExpired())
        QTest::qWait(20);
    EXPECT_EQ(form.LabelValueS1->text(), QStringLiteral("Отключен"));
    EXPECT_EQ(form.LabelValueS1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(form.LabelDT1->text(), stamp + QStringLiteral("29.12.2025 18:00:00"));

    // The second argument is 0 in a good record. With 77 the passport counts as unreliable (state
    // 4), whatever its value.
    records[kSignal] = discrete(kSignal, 77, false, 46020.75);
    records.Deliver(*device);
    ASSERT_EQ(device->DisplayState(), 4);
    form.TimerTimer();
    EXPECT_EQ(form.LabelValueS1->text(), QStringLiteral("Недостоверность"));
    EXPECT_EQ(form.LabelValueS1->palette().color(QPalette::WindowText), QColor(Qt::gray));
    // An unreliable state does not lock the commands.
    EXPECT_TRUE(form.BitBtn1->isEnabled() && form.BitBtn0->isEnabled());

    // The signal record still carries 77, so this also shows the precedence: a fault hides the
    // unreliable signal. The time switches to the fault's record as well, 46020.25, hence 06:00.
    records[kFault] = discrete(kFault, 0, true, 46020.25);
    records.Deliver(*device);
    ASSERT_EQ(device->DisplayState(), 3);
    form.TimerTimer();
    EXPECT_EQ(form.LabelValueS1->text(), QStringLiteral("Неисправность"));
    EXPECT_EQ(form.LabelValueS1->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(form.LabelDT1->text(), stamp + QStringLiteral("29.12.2025 06:00:00"));
}

// The window of one set is 170 pixels high, its captions from set C; an element destroyed while
// it is open leaves a window that writes nothing and closes.
TEST_F(SwitchControl, TheControlWindowOfOneSetAndAnElementGoneWhileItIsOpen) {
    workMode(true, false, false);
    device->SetCInfo(QStringLiteral("Выключатель насоса"));
    QSize size;
    QString title, one, zero;
    // Starts as true, so that the check for a hidden second group fails if the body below has not
    // run.
    bool secondShown = true;
    Modals modals({[&](QWidget *w) {
        size = w->size();
        title = child<QGroupBox>(w, "GB1")->title();
        one = child<QPushButton>(w, "BitBtn1")->text();
        zero = child<QPushButton>(w, "BitBtn0")->text();
        secondShown = child<QGroupBox>(w, "GB2")->isVisible();
        testing_support::grabToPng(w, "SwitchTools_control_window");
        // The pointer is cleared for TearDown. The button press and the timer step that follow run
        // with the element gone, and neither may touch it or write.
        delete device;
        device = nullptr;
        QTest::mouseClick(child<QPushButton>(w, "BitBtn1"), Qt::LeftButton);
        static_cast<TControlForm *>(w)->TimerTimer();
        clickLater(w, "CloseBitBtn");
    }});
    TTestDevice *d = device;
    // Opened from the event loop and not by a click, so that no mouse handler of the device is
    // running when the body deletes it. The copy d is needed because the lambda must not depend on
    // the member.
    QTimer::singleShot(0, [d] { ShowControlDialog(d); });
    QDeadlineTimer deadline(5000);
    while (modals.captions.isEmpty() && !deadline.hasExpired())
        QTest::qWait(10);
    // Gives the window time to close before the results are read and the locals the body refers to
    // go out of scope.
    QTest::qWait(50);
    EXPECT_EQ(size, QSize(300, 170));
    EXPECT_EQ(title, QStringLiteral("Выключатель насоса"));
    EXPECT_EQ(one, QStringLiteral("Включить"));
    EXPECT_EQ(zero, QStringLiteral("Отключить"));
    EXPECT_FALSE(secondShown);
    EXPECT_TRUE(writes.empty());
}

// The passport information button of both small windows opens the host's window for the element's
// passport at the screen point of the press.
TEST_F(SwitchControl, ThePassportInformationButtonsAndTheSmallWindows) {
    std::vector<std::pair<TPasspHead, QPoint>> shown;
    host_.handle<void(const TPasspHead *, int32_t, int32_t)>(
        "ShowPasspInfo", [&](const TPasspHead *head, int32_t x, int32_t y) {
            // A null head is stored as a default one, which then fails the comparison with kSignal
            // instead of being dereferenced.
            shown.emplace_back(head ? *head : TPasspHead{}, QPoint(x, y));
        });
    TFormClickAction choice;
    TFormAlarmConfirm1 ask;
    for (QDialog *w : {static_cast<QDialog *>(&choice), static_cast<QDialog *>(&ask)}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        // Each window class has its own PasspHead, out of reach through the common QDialog
        // pointer.
        if (w == &choice)
            choice.PasspHead = kSignal;
        else
            ask.PasspHead = kSignal;
        // Away from the screen's corner, so that a point left in the button's own coordinates
        // would not match the expected global one.
        w->move(100, 80);
        w->show();
        QTest::qWaitForWindowExposed(w);
        shown.clear();
        auto *info = child<TPasspInfoButton>(w, "SpeedButton1");
        QTest::mousePress(info, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
        QTest::mouseRelease(info, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
        // Press and release together must open the host's window once.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(sameHead(shown[0].first, kSignal));
        EXPECT_EQ(shown[0].second, info->mapToGlobal(QPoint(5, 6)));
    }
    EXPECT_EQ(choice.ItemIndex(), 0); // "Записать значение" preselected
    EXPECT_EQ(choice.RadioWrite->text(), QStringLiteral("Записать значение"));
    EXPECT_EQ(choice.RadioAck->text(), QStringLiteral("Заквитировать звуковой сигнал"));
    EXPECT_EQ(choice.RadioGroup1->title(), QStringLiteral(" Действие "));
    EXPECT_EQ(ask.Label1->text(), QStringLiteral("Заквитировать сигнал сигнализации?"));
    testing_support::grabToPng(&choice, "SwitchTools_click_action");
    testing_support::grabToPng(&ask, "SwitchTools_alarm_confirm");
}

// The cell with a withdrawable breaker: the truck group writes the truck passport, and the
// breaker buttons need the truck rolled in while the truck buttons need the breaker off.
TEST_F(SwitchControl, TheCellsTruckGroupAndItsInterlocks) {
    const TSwitchToolsClass *row = nullptr;
    // The class is found by name in the registration table and built through its meta-object, so
    // its header is not needed here; work goes through the base class TTemplay2Signals.
    for (const TSwitchToolsClass &r : SwitchToolsClasses())
        if (r.meta && QByteArray(r.meta->className()) == "TKRUswitch")
            row = &r;
    ASSERT_NE(row, nullptr);
    auto *cell = qobject_cast<TTemplay2Signals *>(row->meta->newInstance(Q_ARG(QWidget *, &mimic_)));
    ASSERT_NE(cell, nullptr);
    // Deletes the cell at the end of the test, before TearDown releases the host and before its
    // parent mimic_ goes.
    std::unique_ptr<TTemplay2Signals> owned(cell);
    cell->SetUseLink(true);
    cell->GetIOPassport()->PasspHead = kSignal;
    cell->SetUseOutOrder(true);
    // The passport that reports a fault on the plain breaker carries the truck's position here: 1
    // is rolled in, 0 rolled out.
    cell->GetOOPassport()->PasspHead = kFault;
    cell->SetCanControlBaseParam(true);
    cell->SetC2CanControlBaseParam(true);
    records.Bind(*cell);
    cell->SetWorkMode();

    struct Row {
        bool truckIn, breakerOn;
        bool breakerButtons, truckButtons;
    };
    // The four rows cover each combination of the two inputs. With the truck out and the breaker
    // on, both interlocks apply and all four buttons are disabled.
    for (const Row &r : {Row{true, true, true, false}, Row{true, false, true, true}, Row{false, false, false, true},
                         Row{false, true, false, false}}) {
        SCOPED_TRACE(testing::Message() << "truck in " << r.truckIn << ", breaker on " << r.breakerOn);
        records[kFault] = discrete(kFault, 0, r.truckIn, 46020.25);
        records[kSignal] = discrete(kSignal, 0, r.breakerOn, 46020.5);
        records.Deliver(*cell);
        // A new form for each row, so that no enabled state is carried over. isEnabled can be read
        // without showing the window, which isVisible could not.
        TControlForm form;
        form.Element = cell;
        form.TimerTimer();
        EXPECT_EQ(form.BitBtn1->isEnabled(), r.breakerButtons);
        EXPECT_EQ(form.BitBtn0->isEnabled(), r.breakerButtons);
        EXPECT_EQ(form.BitBtn12->isEnabled(), r.truckButtons);
        EXPECT_EQ(form.BitBtn02->isEnabled(), r.truckButtons);
        // The label uses the same words as the truck buttons: value 1 reads as BitBtn12, value 0
        // as BitBtn02.
        EXPECT_EQ(form.LabelValueS2->text(), r.truckIn ? QStringLiteral("Вкатить") : QStringLiteral("Выкатить"));
    }
    // The truck passport in error.
    records[kFault] = discrete(kFault, 77, true, 46020.25);
    // The value is 1, yet the label must report the error and not a position.
    records.Deliver(*cell);
    {
        TControlForm form;
        form.Element = cell;
        form.TimerTimer();
        EXPECT_EQ(form.LabelValueS2->text(), QStringLiteral("Недостоверность"));
    }

    // Truck rolled out, breaker off: the window of both groups; "Вкатить" writes 1 to the truck passport.
    records[kFault] = discrete(kFault, 0, false, 46020.25);
    // This is the third row of the table, where the truck buttons are enabled; with the breaker
    // on, the press on BitBtn12 would do nothing.
    records[kSignal] = discrete(kSignal, 0, false, 46020.5);
    records.Deliver(*cell);
    QSize size;
    QString title;
    Modals modals({[&](QWidget *w) {
        size = w->size();
        title = child<QGroupBox>(w, "GB2")->title();
        EXPECT_TRUE(child<QGroupBox>(w, "GB2")->isVisible());
        EXPECT_EQ(child<QPushButton>(w, "BitBtn12")->text(), QStringLiteral("Вкатить"));
        EXPECT_EQ(child<QPushButton>(w, "BitBtn02")->text(), QStringLiteral("Выкатить"));
        testing_support::grabToPng(w, "SwitchTools_control_window_cell");
        QTest::mouseClick(child<QPushButton>(w, "BitBtn12"), Qt::LeftButton);
        clickLater(w, "CloseBitBtn");
    }});
    QTimer::singleShot(0, [cell] { ShowControlDialog(cell); });
    QDeadlineTimer deadline(5000);
    while (modals.captions.isEmpty() && !deadline.hasExpired())
        QTest::qWait(10);
    QTest::qWait(50);
    // The second group makes the window 110 pixels higher than the 170 of a single set.
    EXPECT_EQ(size, QSize(300, 280));
    EXPECT_EQ(title, QStringLiteral("Положение тележки"));
    ASSERT_EQ(writes.size(), 1u);
    // The write goes to the passport the position is read from, with 255 standing for 1 as in the
    // breaker's record.
    EXPECT_TRUE(sameHead(writes[0].Head, kFault));
    EXPECT_EQ(writes[0].Value.Bytes[0], 255);
}
