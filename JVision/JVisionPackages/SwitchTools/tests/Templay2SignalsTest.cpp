// The two-signal switching device: binding, the evaluation table, errors, modes, alarms, the
// property lists and the round trip of its properties, driven through the host interfaces.
#include "SwitchToolsTestSupport.h"

#include "PackageTestKit.h"
#include "Screenshot.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>

using swtest::Head;
using swtest::HostFixture;
using swtest::Records;
using swtest::TTestDevice;

namespace {

// The three heads share station, type and group and differ only in the number (3, 4, 5), so the
// tests can tell them apart by PasspID alone.
const TPasspHead kIO = Head(0, 1, 1, 3);
const TPasspHead kOO = Head(0, 1, 1, 4);
const TPasspHead kC = Head(0, 1, 1, 5);

// Every test starts from a fresh host, device and record store. The usual path is to set
// properties, call link() to enter work mode and bind, put values into records_ with Set, push
// them with Deliver and then read the display state, error code or hint. The parent widget stays
// hidden unless a test shows it.
class Device : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        // Codes 0 to 4 give an empty text and higher ones "E" with the number, so 77 becomes
        // "E77". ErrorMarkIsDrawnInRed depends on both halves.
        host_.handle<void(uint8_t, QString &)>("GetShortErrorString", [](uint8_t code, QString &text) {
            text = code <= 4 ? QString() : QStringLiteral("E%1").arg(code);
        });
        registerHost();
        mimic_.resize(200, 200);
        device_ = new TTestDevice(&mimic_);
        device_->Props().IOPassport->PasspHead = kIO;
        device_->Props().OOPassport->PasspHead = kOO;
    }
    // The device goes before the host fixture is torn down. Deleting it also takes it out of the
    // child list of mimic_, so the parent does not delete it a second time.
    void TearDown() override {
        delete device_;
        HostFixture::TearDown();
    }
    // The flags have to be set before Bind, because they decide which passports are handed to the
    // add callback: none without the link, and the fault passport only with outOrder.
    void link(bool outOrder = false) {
        device_->SetUseLink(true);
        device_->SetUseOutOrder(outOrder);
        device_->SetWorkMode();
        records_.Bind(*device_);
    }

    QWidget mimic_;
    TTestDevice *device_ = nullptr;
    Records records_;
};

} // namespace

// UseLink is left at its initial value here. Binding then adds no passport, and a delivery cannot
// move the display away from the default state 2.
TEST_F(Device, WithoutLinkNothingIsBoundAndDefaultSostShows) {
    device_->SetDefaultSost(2);
    device_->SetWorkMode();
    records_.Bind(*device_);
    EXPECT_TRUE(records_.added.empty());
    EXPECT_EQ(device_->DisplayState(), 2);
    records_.Deliver(*device_);
    EXPECT_EQ(device_->DisplayState(), 2);
    EXPECT_EQ(device_->GetPassp(), nullptr);
    EXPECT_FALSE(device_->HintsOn());
}

// The add order is signal, control, fault. The indexes into records_.added below rely on it.
TEST_F(Device, BindingAddsTheSetsPassportsInOrder) {
    device_->SetCanControlBaseParam(true);
    device_->SetUseControlPassp(true);
    device_->GetCPassport()->PasspHead = kC;
    link(true);
    ASSERT_EQ(records_.added.size(), 3u);
    EXPECT_EQ(records_.added[0].PasspID, kIO.PasspID);
    EXPECT_EQ(records_.added[1].PasspID, kC.PasspID);
    EXPECT_EQ(records_.added[2].PasspID, kOO.PasspID);
    // These values hold after binding and before any delivery. The record status is still 254, the
    // one a new record starts with, which is why the hint says that the parameter has not been
    // polled yet.
    EXPECT_EQ(device_->Props().IOValue, 1u);
    EXPECT_GT(device_->Props().IOTime, 0);
    EXPECT_EQ(device_->Props().C.Polled1, 254);
    EXPECT_EQ(device_->Props().C.Polled2, 1);
    EXPECT_EQ(device_->HintText(), QStringLiteral("Параметр ещё не опрошен"));

    // Without a separate passport the set writes to the signal passport.
    Records other;
    // The head kC stays stored in the control passport, yet the second entry is now kIO. The
    // signal head is therefore added twice, and the count stays at three.
    device_->SetUseControlPassp(false);
    other.Bind(*device_);
    ASSERT_EQ(other.added.size(), 3u);
    EXPECT_EQ(other.added[1].PasspID, kIO.PasspID);
}

TEST_F(Device, ARefusedPassportShowsError254) {
    // The refusal must be listed before link(), since the add callback runs inside Bind.
    records_.refused.push_back(kIO);
    link();
    EXPECT_EQ(device_->DisplayState(), 4);
    EXPECT_EQ(device_->ErrorCode(), 254);
    EXPECT_EQ(device_->HintText(), QStringLiteral("Паспорт не удалось добавить в группу опроса"));
    EXPECT_TRUE(device_->HintsOn());
    // A delivery keeps display state 4 but moves the error code from 254 to 255, and the hint
    // changes from the refusal text to the general one.
    records_.Deliver(*device_);
    EXPECT_EQ(device_->DisplayState(), 4);
    EXPECT_EQ(device_->ErrorCode(), 255);
    EXPECT_EQ(device_->HintText(), QStringLiteral("Ошибка!"));
}

// The display state table: fault passport (unused, value, state) x main passport.
TEST_F(Device, EvaluationTable) {
    // Display states are 1 on, 2 off, 3 fault and 4 error. Statuses 0, 2 and 3 count as readable
    // in these rows; 43, 77, 80 and 254 are errors and come out as the error code. Example "no
    // fault, main error": the fault passport is readable and false, so State becomes 2, then main
    // status 43 gives display 4 with error 43. With truckCell the fault signal only moves State,
    // and the display follows the main passport.
    struct Case {
        const char *what;
        bool outOrder;
        uint8_t ooState;
        bool ooValue;
        uint8_t ioState;
        bool ioValue;
        bool truckCell;
        uint8_t sost;
        uint8_t error; // 0: not checked
        uint8_t state; // State afterwards (99: unchanged from 7)
    } cases[] = {
        {"not polled", false, 0, false, 254, false, false, 4, 254, 99},
        {"on", false, 0, false, 0, true, false, 1, 0, 99},
        {"off", false, 0, false, 3, false, false, 2, 0, 99},
        {"main error", false, 0, false, 77, true, false, 4, 77, 99},
        {"fault", true, 0, true, 0, true, false, 3, 0, 1},
        {"fault over a main error", true, 0, true, 77, true, false, 3, 0, 1},
        {"no fault, on", true, 0, false, 0, true, false, 1, 0, 2},
        {"no fault, main error", true, 2, false, 43, true, false, 4, 43, 2},
        {"fault passport error", true, 80, true, 0, true, false, 4, 80, 0},
        {"cell rolled in, on", true, 0, true, 0, true, true, 1, 0, 1},
        {"cell rolled in, off", true, 0, true, 0, false, true, 2, 0, 1},
        {"cell rolled out, error", true, 0, false, 77, true, true, 4, 77, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        device_->truckCell_ = c.truckCell;
        // 7 is a value that no row produces, so the rows marked 99 can show that State was left
        // alone when the fault passport is unused.
        device_->SetState(7);
        link(c.outOrder);
        // The records outlive a row, so both are written each time; otherwise a row would be
        // evaluated with values of the row before it.
        records_.Set(kIO, c.ioState, c.ioValue);
        records_.Set(kOO, c.ooState, c.ooValue);
        records_.Deliver(*device_);
        EXPECT_EQ(device_->DisplayState(), c.sost);
        if (c.error) {
            EXPECT_EQ(device_->ErrorCode(), c.error);
        }
        EXPECT_EQ(device_->GetState(), c.state == 99 ? 7 : c.state);
        // OOSost keeps the raw status of the fault passport, even an error such as 80. It is
        // compared only in rows where that passport is bound.
        if (c.outOrder) {
            EXPECT_EQ(device_->Props().OOSost, c.ooState);
        }
    }
}

// "On" means that the record equals IOValueSet. With the set value false, a true record shows 2
// (off) and a false one shows 1 (on), while the hint and IOValue carry the raw value and not the
// display state.
TEST_F(Device, GoodValuesGiveTheTimeHintAndOffWhenTheValueDiffers) {
    device_->SetIOValueSet(false);
    link();
    records_.Set(kIO, 0, true);
    records_.Deliver(*device_);
    EXPECT_EQ(device_->DisplayState(), 2);
    EXPECT_TRUE(device_->HintText().endsWith(QStringLiteral(" (1)"))) << device_->HintText().toStdString();
    EXPECT_EQ(device_->Props().IOValue, 1u);
    records_.Set(kIO, 0, false);
    records_.Deliver(*device_);
    EXPECT_EQ(device_->DisplayState(), 1);
    EXPECT_TRUE(device_->HintText().endsWith(QStringLiteral(" (0)")));
    EXPECT_GT(device_->Props().IOTime, 0);
    // A standing alarm is named first.
    device_->SetIOAlarmUse(true);
    device_->AlarmsChanged([](const TPasspHead &, TAlarm &a) {
        a = {1, 0};
        return true;
    });
    records_.Deliver(*device_);
    EXPECT_TRUE(device_->HintText().startsWith(QStringLiteral("Сигнализация не заквитирована\n\r")));
}

TEST_F(Device, SetPasspTakesOnlyAnotherDiscreteHead) {
    // Heads read station, type, group, number. A change needs kind 2 and another station, type or
    // number. A different group alone is not enough, but once a head is accepted its group is
    // taken over too, as with group 7 in the last row.
    struct Case {
        TPasspHead head;
        uint8_t kind;
        bool changes;
    } cases[] = {
        {Head(0, 1, 9, 3), 2, false}, // only the group differs
        {Head(0, 1, 1, 3), 2, false}, // the same head
        {Head(0, 1, 1, 8), 1, false}, // analog
        {Head(0, 1, 1, 8), 0, false}, {Head(2, 1, 1, 3), 2, true}, {Head(0, 2, 7, 3), 2, true},
    };
    for (const Case &c : cases) {
        // Put back on each pass, because an accepted head from an earlier row would otherwise
        // become the starting point of the next.
        device_->Props().IOPassport->PasspHead = kIO;
        EXPECT_EQ(device_->SetPassp(&c.head, c.kind), c.changes);
        const TPasspHead &now = device_->Props().IOPassport->PasspHead;
        const TPasspHead &expected = c.changes ? c.head : kIO;
        EXPECT_EQ(now.StationID, expected.StationID);
        EXPECT_EQ(now.GroupID, expected.GroupID);
        EXPECT_EQ(now.PasspID, expected.PasspID);
    }
    EXPECT_FALSE(device_->SetPassp(nullptr, 2));
    // With the link on, GetPassp returns the address of the device's own head, not of a copy.
    // Without the link it returns null, as the first test checks.
    device_->SetUseLink(true);
    EXPECT_EQ(device_->GetPassp(), &device_->Props().IOPassport->PasspHead);
}

TEST_F(Device, AlarmFrameFollowsTheAlarmRecord) {
    // The frame needs four things together: a record found, active, not acknowledged, and alarm
    // use switched on. The first row has them all and each later row breaks exactly one.
    struct Case {
        bool found;
        uint8_t active, acknowledged;
        bool use;
        bool frame;
    } cases[] = {
        {true, 1, 0, true, true},   {true, 1, 1, true, false},  {true, 0, 0, true, false},
        {false, 1, 0, true, false}, {true, 1, 0, false, false},
    };
    // Static, because the callback is a lambda without captures that serves as a plain function;
    // it can still reach a static local.
    static Case current;
    for (const Case &c : cases) {
        current = c;
        device_->SetIOAlarmUse(c.use);
        device_->AlarmsChanged([](const TPasspHead &head, TAlarm &a) {
            EXPECT_EQ(head.PasspID, kIO.PasspID);
            a = {current.active, current.acknowledged};
            return current.found;
        });
        EXPECT_EQ(device_->AlarmShown(), c.frame);
    }
    // A null query is accepted and counts as no alarm.
    device_->AlarmsChanged(nullptr);
    EXPECT_FALSE(device_->AlarmShown());
}

TEST_F(Device, AlarmFrameBlinksAndWorkModeSwitchesItOff) {
    device_->SetIOAlarmUse(true);
    // TColor keeps blue in the high byte and red in the low one, so 0x00FF0000 is the QColor(0, 0,
    // 255) expected below.
    device_->SetIOAlarmViewColor(TColor(0x00FF0000)); // blue
    device_->move(10, 10);
    mimic_.show();
    device_->AlarmsChanged([](const TPasspHead &, TAlarm &a) {
        a = {1, 0};
        return true;
    });
    // AlarmShown tells that an alarm is standing, AlarmFrameVisible which phase of the blinking is
    // on. The blinking starts with the dark phase.
    ASSERT_TRUE(device_->AlarmShown());
    EXPECT_FALSE(device_->AlarmFrameVisible());
    // The macro runs the event loop until the blink timer has turned the frame on, for two seconds
    // at most. A plain check would never let the timer fire.
    QTRY_VERIFY_WITH_TIMEOUT(device_->AlarmFrameVisible(), 2000);
    QImage on = device_->grab().toImage();
    // The pixel at x = 1, halfway down, lies on the left side of the frame. The same spot is read
    // again in the dark phase, so only the frame can make the difference.
    EXPECT_EQ(on.pixelColor(1, on.height() / 2), QColor(0, 0, 255));
    testing_support::grabToPng(&mimic_, "SwitchTools_AlarmFrame");
    QTRY_VERIFY_WITH_TIMEOUT(!device_->AlarmFrameVisible(), 2000);
    QImage off = device_->grab().toImage();
    EXPECT_NE(off.pixelColor(1, off.height() / 2), QColor(0, 0, 255));
    // Entering work mode drops the standing alarm as well as the blinking, so a caller has to
    // report alarms after the mode switch and not before it.
    device_->SetWorkMode();
    EXPECT_FALSE(device_->AlarmShown());
    EXPECT_FALSE(device_->AlarmFrameVisible());
}

TEST_F(Device, FaultBlinkAlternatesTheTwoClassColours) {
    device_->SetClassVoltageIndex(8);
    device_->SetOOClrClassIndex(13);
    // Started directly through the member that TTestDevice exposes, so no fault record has to be
    // bound and delivered first.
    device_->InsTimer();
    ASSERT_TRUE(device_->Blinking());
    std::vector<TColor> seen;
    for (int i = 0; i < 3; ++i) {
        const TColor before = device_->BlinkColor();
        // Only the first pass waits for a real change of colour. In later passes the right-hand
        // side is true at once, and the 420 ms pause below spaces the samples.
        QTRY_VERIFY_WITH_TIMEOUT(device_->BlinkColor() != before || i > 0, 1000);
        seen.push_back(device_->BlinkColor());
        QTest::qWait(420);
    }
    const TColor a = arVoltageClass[8].Color, b = arVoltageClass[13].Color;
    for (TColor c : seen)
        EXPECT_TRUE(c == a || c == b);
    device_->SetWorkMode();
    EXPECT_FALSE(device_->Blinking());
}

// Without the link, set-up mode shows DefaultSost. With the link it shows 0 whatever DefaultSost
// is, and work mode keeps that 0 until values arrive. Hints need both the link and work mode.
TEST_F(Device, ModesSetTheDisplayState) {
    device_->SetDefaultSost(1);
    device_->SetAdjustMode();
    EXPECT_EQ(device_->DisplayState(), 1);
    EXPECT_FALSE(device_->WorkMode());
    device_->SetUseLink(true);
    device_->SetAdjustMode();
    EXPECT_EQ(device_->DisplayState(), 0);
    EXPECT_FALSE(device_->HintsOn());
    device_->SetWorkMode();
    EXPECT_TRUE(device_->WorkMode());
    EXPECT_TRUE(device_->HintsOn());
    EXPECT_EQ(device_->DisplayState(), 0);
}

TEST_F(Device, PrintHidesOnlyWhenAsked) {
    // A child of a hidden parent never counts as visible, so the parent must be shown for the
    // isVisible checks to mean anything.
    mimic_.show();
    device_->BeforePrint();
    EXPECT_TRUE(device_->isVisible());
    device_->SetIsHideInPrint(true);
    device_->BeforePrint();
    EXPECT_FALSE(device_->isVisible());
    device_->AfterPrint();
    EXPECT_TRUE(device_->isVisible());
}

TEST_F(Device, DrawPartTakesWidthColourAndUnitFromTheProperties) {
    // The unit is 3 x Scale x host scale: 3 x 2.0 x 2.5 = 15. The pen is ElWidth x host scale
    // without the element's own scale: 5 x 0.5 = 2.5 gives 2, and 3 x 1.5 = 4.5 gives 4, so these
    // halves do not round up. Width 0 still draws with a pen of 1.
    struct Case {
        uint8_t elWidth;
        double scale, hostScale;
        int penWidth;
        double u;
    } cases[] = {{0, 1.0, 1.0, 1, 3.0}, {3, 1.0, 1.5, 4, 4.5}, {1, 2.0, 2.5, 2, 15.0}, {5, 0.5, 0.5, 2, 0.75}};
    for (const Case &c : cases) {
        device_->SetElWidth(c.elWidth);
        device_->SetScale(c.scale);
        device_->SetClassVoltageIndex(8);
        device_->ScaleChanged(c.hostScale);
        device_->Redraw();
        EXPECT_EQ(device_->lastPen.Width, c.penWidth) << int(c.elWidth);
        EXPECT_DOUBLE_EQ(device_->lastU, c.u);
        EXPECT_EQ(platform::gdi::ResolveColor(device_->lastPen.Color), QColor(255, 85, 85));
        // The test device is 10u wide, so u = 4.5 makes the widget 45 pixels wide.
        EXPECT_EQ(device_->width(), switchtools::Round(10 * c.u));
    }
    // An index as high as 200 must still draw; the pen then resolves to black.
    device_->SetClassVoltageIndex(200);
    device_->Redraw();
    EXPECT_EQ(platform::gdi::ResolveColor(device_->lastPen.Color), QColor(Qt::black));
}

TEST_F(Device, ErrorMarkIsDrawnInRed) {
    link();
    records_.Set(kIO, 77, false);
    records_.Deliver(*device_);
    ASSERT_EQ(device_->DisplayState(), 4);
    device_->resize(60, 40);
    QImage img(60, 40, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        platform::gdi::PainterCanvas canvas(p);
        device_->Props().Scale = 2;
        // Drawing goes straight into an image of known size, so the mark can be measured without
        // the window system. The middle of 60 x 40 is (30, 20).
        device_->Draw(canvas, device_->Props());
    }
    // Red marks around the middle of the element, the host's short text of the error code.
    int red = 0;
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The limits take solid red and leave out the white ground, black lines and pale edge
            // pixels such as (255, 128, 128).
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) {
                ++red;
                // The rectangle starts null, and uniting a null rectangle with a pixel gives that
                // pixel, so box ends as the bounds of all red pixels.
                box |= QRect(x, y, 1, 1);
            }
        }
    EXPECT_GT(red, 3);
    EXPECT_NEAR(box.center().x(), 30, 4);
    EXPECT_NEAR(box.center().y(), 20, 4);
    const auto asked = host_.callsOf("GetShortErrorString");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().args.value(0), QStringLiteral("77"));
    // Good states have no mark.
    EXPECT_EQ(switchtools::ShortErrorString(3), QString());
}

// The host gets the click in global coordinates as its second and third arguments, while ClickPos
// keeps the same point relative to the device.
TEST_F(Device, RightButtonOpensThePassportInformation) {
    mimic_.show();
    device_->move(20, 20);
    link();
    QTest::mouseClick(device_, Qt::RightButton, {}, QPoint(5, 4));
    const auto calls = host_.callsOf("ShowPasspInfo");
    ASSERT_EQ(calls.size(), 1u);
    const QPoint g = device_->mapToGlobal(QPoint(5, 4));
    EXPECT_EQ(calls[0].args.value(1), QString::number(g.x()));
    EXPECT_EQ(calls[0].args.value(2), QString::number(g.y()));
    EXPECT_EQ(device_->ClickPos(), QPoint(5, 4));
    // Not in set-up mode.
    host_.clearCalls();
    device_->SetAdjustMode();
    QTest::mouseClick(device_, Qt::RightButton, {}, QPoint(5, 4));
    EXPECT_TRUE(host_.callsOf("ShowPasspInfo").empty());
}

TEST_F(Device, PropertyListsFollowTheClass) {
    auto names = [](TMOPropList &l) {
        QStringList n;
        for (int i = 0; i < l.Count(); ++i)
            n << l.GetItem(i)->Name;
        return n;
    };
    TMOPropList published;
    device_->GetPublishedMOPropList(published);
    QStringList p = names(published);
    // Of the 34 rows, 14 belong to the control set: twelve from CPassport at index 15 on, and the
    // two switches CanControlBaseParam and UseControlPassp, which stand at 27 and 28 here. The
    // stored list has the same number of rows but puts those two after the fault rows, so the two
    // orders must not be merged.
    ASSERT_EQ(p.size(), 34);
    EXPECT_EQ(p.mid(0, 8), (QStringList{"Direction", "Scale", "ElWidth", "UseLink", "UseOutOrder", "ClassVoltageIndex",
                                        "IsHideInPrint", "IOPassport"}));
    EXPECT_EQ(p.mid(15, 2), (QStringList{"CPassport", "CInfo"}));
    EXPECT_EQ(p.mid(27, 7), (QStringList{"CanControlBaseParam", "UseControlPassp", "OOPassport", "OOValueSet",
                                         "OOAction", "OOClrClassIndex", "NeedConfirm"}));
    // The label begins with a Latin C and not with the Cyrillic letter that looks the same. The
    // next check pins this, so retyping the text would fail the test.
    EXPECT_EQ(published.GetItem(6)->Text, QStringLiteral("Cкрывать при печати"));
    EXPECT_EQ(published.GetItem(6)->Text.at(0), QLatin1Char('C'));

    TMOPropList stored;
    device_->GetStoredMOPropList(stored);
    QStringList s = names(stored);
    ASSERT_EQ(s.size(), 34);
    EXPECT_EQ(s.mid(15, 12).first(), QStringLiteral("CPassport"));
    EXPECT_EQ(s.mid(27, 7), (QStringList{"OOPassport", "OOValueSet", "OOAction", "OOClrClassIndex",
                                         "CanControlBaseParam", "UseControlPassp", "NeedConfirm"}));

    // The disconnector lists DefaultSost; the cell has no set C rows in the published list.
    device_->listDefaultSost_ = true;
    device_->listControlSet_ = false;
    TMOPropList cut;
    device_->GetPublishedMOPropList(cut);
    QStringList c = names(cut);
    EXPECT_EQ(c.at(7), QStringLiteral("DefaultSost"));
    EXPECT_FALSE(c.contains(QStringLiteral("CPassport")));
    // DefaultSost adds one row to the 34 and the hidden control set takes away 14, which leaves
    // 21.
    EXPECT_EQ(c.size(), 35 - 14);
    TMOPropList cutStored;
    device_->GetStoredMOPropList(cutStored);
    // The stored list does not look at listControlSet_. A device that hides the control rows from
    // the editor still saves them.
    EXPECT_EQ(cutStored.Count(), 35);

    TMOPropList second;
    // The flag selects the second set, whose names begin with C2 (CPassport becomes C2Passport),
    // and the last argument goes in front of each label checked below.
    TTemplay2Signals::AddControlSetRows(second, true, QStringLiteral("2."));
    ASSERT_EQ(second.Count(), 14);
    EXPECT_EQ(second.GetItem(0)->Name, QStringLiteral("C2CanControlBaseParam"));
    EXPECT_EQ(second.GetItem(0)->Text, QStringLiteral("2.Разрешить управление паспортом"));
    EXPECT_EQ(second.GetItem(2)->Name, QStringLiteral("C2Passport"));
}

TEST_F(Device, PropertiesSurviveSaveLoadSave) {
    testing_support::PackageUnderTest::Class cls;
    cls.id = TGUID::parse("{0D7E5C11-6F53-4C55-9E36-7E2B4E2E6A10}");
    cls.meta = &TTestDevice::staticMetaObject;
    cls.name = QStringLiteral("Устройство");
    // The callback gives the object distinct values before the first save, so a property that gets
    // lost on loading would show as a difference between the two texts.
    const auto trip = testing_support::saveLoadSave(cls, [](TControl *c) {
        auto *d = static_cast<TTemplay2Signals *>(c);
        d->SetDirection(TTemplay2Signals::ddAngle270);
        d->SetScale(1.5);
        d->SetElWidth(3);
        d->SetUseLink(true);
        d->SetUseOutOrder(true);
        d->SetClassVoltageIndex(8);
        d->SetIOAlarmUse(true);
        d->SetIOAlarmViewColor(TColor(0x00FF00FF));
        d->SetIOAlarmViewState(TTemplay2Signals::aaBorder);
        d->SetOOAction(TTemplay2Signals::acBlink);
        d->GetIOPassport()->PasspHead = Head(1, 1, 2, 300);
        d->GetOOPassport()->PasspHead = Head(1, 222, 4, 7);
        d->GetCPassport()->PasspHead = Head(3, 1, 1, 9);
        d->SetCInfo(QStringLiteral("Выключатель Q1"));
        d->SetCCnf1(QStringLiteral("Включить?"));
        d->SetCClr0(TColor(0x00808080));
        d->SetNeedConfirm(true);
        d->SetCanControlBaseParam(true);
    });
    EXPECT_EQ(trip.first, trip.second);
    // Two equal texts could both lack a value, so the written form is checked as well:
    // enumerations by name, booleans as True, and a head as hex fields, where number 300 is $012C.
    for (const char *needle :
         {"<Direction>ddAngle270<", "<OOAction>acBlink<", "<IOAlarmViewState>aaBorder<", "<CInfo>Выключатель Q1<",
          "<NeedConfirm>True<", "<ElWidth>3<", "<IOPassport>$01$01$02$012C<"})
        EXPECT_NE(trip.first.find(needle), std::string::npos) << needle << "\n" << trip.first;
    // Rows that the stored list of this class does not contain are not written: the second control
    // set and, with listDefaultSost_ off, DefaultSost.
    EXPECT_EQ(trip.first.find("<C2Info"), std::string::npos);
    EXPECT_EQ(trip.first.find("<DefaultSost"), std::string::npos);
}

// Each device keeps its own passport objects and only the heads inside them are copied. Sharing
// the pointers would let an edit of one device change the other. The second control set, State and
// UseLink are copied as well.
TEST_F(Device, CopyPropsCopiesPassportContentsNotObjects) {
    TTestDevice other(&mimic_);
    other.GetIOPassport()->PasspHead = Head(5, 1, 1, 55);
    other.GetC2Passport()->PasspHead = Head(5, 1, 1, 56);
    other.SetC2Info(QStringLiteral("Тележка"));
    other.SetState(2);
    other.SetUseLink(true);
    device_->CopyProps(other);
    EXPECT_NE(device_->GetIOPassport(), other.GetIOPassport());
    EXPECT_EQ(device_->GetIOPassport()->PasspHead.PasspID, 55);
    EXPECT_EQ(device_->GetC2Passport()->PasspHead.PasspID, 56);
    EXPECT_EQ(device_->GetC2Info(), QStringLiteral("Тележка"));
    EXPECT_EQ(device_->GetState(), 2);
    EXPECT_TRUE(device_->GetUseLink());
}

namespace {
// The host's alarm query as the HMI hands it to its objects: a plain function over the host.
testing_support::FakeHost *alarmHost = nullptr;
// The query has no context argument, so the host is reached through the pointer above. A test must
// point it at its own host_ before passing this function on.
bool hostGetAlarm(const TPasspHead &head, TAlarm &state) {
    return alarmHost->GetAlarm(head, state);
}
} // namespace

TEST_F(Device, AlarmsFromTheHostMarkAndAcknowledgedClearTheFrame) {
    alarmHost = &host_;
    // The handler captures this by reference, so assigning to it later changes the host's answer
    // without a new handler.
    TAlarm current{1, 0};
    host_.handle<bool(const TPasspHead &, TAlarm &)>("GetAlarm", [&current](const TPasspHead &head, TAlarm &a) {
        if (head.PasspID != kIO.PasspID)
            return false;
        a = current;
        return true;
    });
    device_->SetIOAlarmUse(true);
    link();
    device_->AlarmsChanged(&hostGetAlarm);
    EXPECT_TRUE(device_->AlarmShown());
    current = {1, 1};
    device_->AlarmsChanged(&hostGetAlarm);
    EXPECT_FALSE(device_->AlarmShown());
    // Another passport's alarm is not ours.
    current = {1, 0};
    device_->Props().IOPassport->PasspHead = kOO;
    device_->AlarmsChanged(&hostGetAlarm);
    EXPECT_FALSE(device_->AlarmShown());
    // Each AlarmsChanged call asks the host once. Entering work mode and binding ask nothing.
    EXPECT_EQ(host_.callsOf("GetAlarm").size(), 3u);
}

TEST_F(Device, OnlyChangedStatesRepaintAndTheFirstValuesAlways) {
    mimic_.show();
    link();
    // Works off the paints caused by showing and linking, so they are not counted with the first
    // delivery.
    QApplication::processEvents();
    // Returns how many paints one delivery causes. The events are processed before counting,
    // because a requested repaint only reaches Draw through the event loop.
    auto paintsAfter = [&](uint8_t state, bool value) {
        records_.Set(kIO, state, value);
        const int before = device_->draws;
        records_.Deliver(*device_);
        QApplication::processEvents();
        return device_->draws - before;
    };
    // The first values after entering work mode repaint; the same values again do not.
    EXPECT_GT(paintsAfter(0, true), 0);
    EXPECT_EQ(paintsAfter(0, true), 0);
    EXPECT_GT(paintsAfter(0, false), 0);
    // The status changes from 0 to 1 but the display state stays 2, and that is what decides about
    // repainting.
    EXPECT_EQ(paintsAfter(1, false), 0); // still off
    EXPECT_GT(paintsAfter(77, false), 0);
    EXPECT_TRUE(device_->HintsOn());

    // The cell repaints on a change of State alone.
    device_->truckCell_ = true;
    device_->SetUseOutOrder(true);
    records_.Bind(*device_);
    records_.Set(kOO, 0, true);
    records_.Set(kIO, 0, true);
    // The count is dropped on purpose: this delivery only brings the cell to State 1. The next one
    // clears the fault signal, which moves State to 2 while the main value stays the same.
    paintsAfter(0, true);
    records_.Set(kOO, 0, false);
    EXPECT_GT(paintsAfter(0, true), 0);
    EXPECT_EQ(device_->GetState(), 2);
}

TEST_F(Device, HoverNeedsWorkModeLinkAndSomethingToDo) {
    mimic_.show();
    device_->move(30, 30);
    // Link and work mode are both required, and then either the right to control or a standing
    // alarm that may be acknowledged. The fourth row has an alarm but not the right to fix it, so
    // there is no hover. When control and alarm both apply, the hand cursor of the alarm wins.
    struct Case {
        bool link, work, control, alarmUse, canFix, alarm;
        bool hover;
        Qt::CursorShape cursor;
    } cases[] = {
        {true, true, true, false, false, false, true, JVMOI::ScreenCursor(JVMOI::crDC).shape()},
        {true, true, false, true, true, true, true, Qt::PointingHandCursor},
        {true, true, true, true, true, true, true, Qt::PointingHandCursor},
        {true, true, false, true, false, true, false, Qt::ArrowCursor},
        {true, false, true, false, false, false, false, Qt::ArrowCursor},
        {false, true, true, false, false, false, false, Qt::ArrowCursor},
    };
    for (const Case &c : cases) {
        device_->SetUseLink(c.link);
        device_->SetCanControlBaseParam(c.control);
        device_->SetIOAlarmUse(c.alarmUse);
        device_->SetIOAlarmCanFixit(c.canFix);
        if (c.work)
            device_->SetWorkMode();
        else
            device_->SetAdjustMode();
        // Alarms are reported after the mode is set, since SetWorkMode clears them. The unary plus
        // turns the lambda into a function pointer, which the conditional needs to pair it with
        // nullptr.
        device_->AlarmsChanged(c.alarm ? +[](const TPasspHead &, TAlarm &a) {
            a = {1, 0};
            return true;
        }
                                       : nullptr);
        // The event is sent by hand, so the result does not depend on where the real mouse pointer
        // is.
        QEnterEvent enter(QPointF(3, 3), QPointF(33, 33), QPointF(33, 33));
        QApplication::sendEvent(device_, &enter);
        EXPECT_EQ(device_->Hover(), c.hover);
        EXPECT_EQ(device_->cursor().shape(), c.cursor);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(device_, &leave);
        EXPECT_FALSE(device_->Hover());
    }
    // Without hover handling (the earthing switch, the form's preview) nothing happens.
    device_->SetMouseHandling(false, true, false);
    device_->SetUseLink(true);
    device_->SetCanControlBaseParam(true);
    device_->SetWorkMode();
    QEnterEvent enter(QPointF(3, 3), QPointF(33, 33), QPointF(33, 33));
    QApplication::sendEvent(device_, &enter);
    EXPECT_FALSE(device_->Hover());
}

TEST_F(Device, MessageWindowsOpenAtTheClickOrCentred) {
    mimic_.move(100, 80);
    mimic_.show();
    device_->move(40, 30);
    QWidget form;
    form.resize(120, 60);
    // No click has happened yet, so the window is centred on its screen. After the press below,
    // its top left corner goes to the clicked point in global coordinates.
    device_->CalcMessBoxPosition(&form);
    const QRect screen = form.screen()->geometry();
    EXPECT_NEAR(form.frameGeometry().center().x(), screen.center().x(), 2);
    link();
    QTest::mousePress(device_, Qt::LeftButton, {}, QPoint(6, 7));
    QTest::mouseRelease(device_, Qt::LeftButton, {}, QPoint(6, 7));
    device_->CalcMessBoxPosition(&form);
    EXPECT_EQ(form.pos(), device_->mapToGlobal(QPoint(6, 7)));
}

TEST_F(Device, AnswersItsSevenInterfacesOnly) {
    EXPECT_NE(JVMOI::Supports<IMOAlarms>(device_), nullptr);
    EXPECT_NE(JVMOI::Supports<IMOChangePassp>(device_), nullptr);
    EXPECT_NE(JVMOI::Supports<IMOPrint>(device_), nullptr);
    EXPECT_NE(JVMOI::Supports<IMOPassp>(device_), nullptr);
    EXPECT_NE(JVMOI::Supports<IMOResize>(device_), nullptr);
    EXPECT_NE(JVMOI::Supports<IMOProperties>(device_), nullptr);
    EXPECT_NE(JVMOI::Supports<IMOAdjust>(device_), nullptr);
    EXPECT_EQ(JVMOI::Supports<IMOSaveRestore>(device_), nullptr);
    EXPECT_EQ(JVMOI::Supports<IMOMovingObject>(device_), nullptr);
    // Starts as a non-null value, so the last check shows that a refused query really clears the
    // output pointer.
    void *p = reinterpret_cast<void *>(1);
    EXPECT_EQ(JVMOI::QueryInterface(device_, IMOXMLSaveRestore::IID, &p), JVMOI::E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
}

TEST_F(Device, ClicksDoNothingWithoutLinkOrInSetUpMode) {
    mimic_.show();
    device_->move(10, 10);
    // Every right a click could use is granted, so only the missing link or the set-up mode can
    // hold the window back.
    device_->SetCanControlBaseParam(true);
    device_->SetIOAlarmUse(true);
    device_->SetIOAlarmCanFixit(true);
    // Any window the click opened is closed again and noted.
    bool opened = false;
    // A click may open a modal window whose own event loop keeps mouseClick from returning. The
    // timer still fires inside that loop and closes the window, so the test cannot hang. The wait
    // afterwards catches a window that opens late.
    auto clickAndWatch = [&] {
        QTimer watcher;
        watcher.setInterval(100);
        QObject::connect(&watcher, &QTimer::timeout, [&opened] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->isModal()) {
                    opened = true;
                    w->close();
                }
        });
        watcher.start();
        QTest::mouseClick(device_, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::qWait(250);
    };
    device_->SetWorkMode(); // without UseLink
    clickAndWatch();
    EXPECT_FALSE(opened);
    device_->SetUseLink(true);
    device_->SetAdjustMode();
    clickAndWatch();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(host_.callsOf("WritePasspWOPM").empty());
    EXPECT_TRUE(host_.callsOf("CheckBackAlarm").empty());
    device_->SetWorkMode();
    records_.Bind(*device_);
    clickAndWatch();
    // Also proves that the watcher does notice windows, without which the two earlier negative
    // checks would mean little.
    EXPECT_TRUE(opened); // the same click in work mode with the link opens its window
}
