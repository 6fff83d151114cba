// The pointer indicator: registration through the loaded package, the dial's geometry in its three
// layouts through the recording canvas, passport zones and alarm colours, the bad state, the
// property form and the round trip through the HMI's mimic code.
#include "JVisionFakeHost.h"
#include "ModalWindow.h"
#include "TestEnv.h"
#include "PackageTestKit.h"
#include "RecordingCanvas.h"
#include "Screenshot.h"
#include "StateLampProp.h"
#include "StateLampRegisterAllClasses.h"
#include "StateLampUnit.h"

#include "Platform/Log.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVariant>
#include <gtest/gtest.h>
#include <mutex>

using testing_support::FakeHost;
using testing_support::LogCapture;
using testing_support::RecordingCanvas;
using testing_support::WhenModal;

namespace {

// Indexed by the number passed to GetAlarmColor, not by zone. The five colours differ, so a
// mixed-up assignment shows in the tests.
const TColor kZone[5] = {0x008000, 0x00FFFF, 0xFF00FF, 0x0080FF, 0x0000FF};
const TPasspHead kHead{1, 0xDE, 2, 0x0011};

// Stands in for the registration procedure; the fixture needs only the services that registering
// takes from the host.
bool acceptAll(TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
    return true;
}

// Gives each test a fake host whose services are in the package globals, a parent window, and one
// passport record that serves as the poll's answer. A test normally makes a lamp, binds it, calls
// SetWorkMode to load the borders from info, and then delivers values.
class LampFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        host.handle<TColor(uint8_t)>("GetAlarmColor", [](uint8_t z) { return z < 5 ? kZone[z] : TColor(0); });
        // The handler reads known and info at the time of the call, so a test can change either
        // one after SetUp, as long as it does so before SetWorkMode.
        host.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [this](const TPasspHead *, TPasspInfo *i) {
            if (!known)
                return false;
            *i = info;
            return true;
        });
        ASSERT_TRUE(statelamp::RegisterAllIndicClasses(&acceptAll, &host));
        mimic.resize(300, 200);
        mimic.show();
        info.PasspTypeName = QStringLiteral("Аналоговый");
        info.Cipher = QStringLiteral("T_WATER");
        info.ParamName = QStringLiteral("Температура воды");
        // On a scale of 180 degrees these borders give alarm zones of 9 degrees and warning zones
        // of 18 at both ends.
        info.UpMeasuringBorder = 100;
        info.DownMeasuringBorder = 0;
        info.UpWarningBorder = 90;
        info.DownWarningBorder = 10;
        info.UpAlarmBorder = 95;
        info.DownAlarmBorder = 5;
    }
    // The globals point into the host, which is a member of the fixture and dies with it, so they
    // must be cleared first.
    void TearDown() override { statelamp::ReleaseHost(); }

    // The lamp is a child of mimic but belongs to the returned pointer. A test's local lamp is
    // gone before mimic is destroyed, and Qt takes a deleted child off its parent's list, so it is
    // not deleted twice.
    std::unique_ptr<TStateLamp> make() {
        auto d = std::make_unique<TStateLamp>(&mimic);
        d->show();
        return d;
    }
    // The address of record serves as the handle. It is never read through the handle, only
    // compared in deliver, and it makes the lamp regard the passport as accepted.
    void bind(TStateLamp *d) {
        d->AddAllPasspsToGroups([this](const TPasspHead &, TPasGroup) { return reinterpret_cast<TPasspHandle>(&record); });
    }
    // Fills record and plays one round of polling. The lamp must have been bound before, because
    // without a handle PasspsChanged returns before it asks for the state. The time is fixed, so a
    // repeated call with the same state and value counts as unchanged.
    void deliver(TStateLamp *d, uint8_t state, float value) {
        record.Head = kHead;
        record.ValueType = vtAnalog;
        record.State = state;
        record.Value.AsFloat = value;
        record.Time = 133000000000000000LL;
        d->PasspsChanged(
            pgNormal,
            [this](TPasspHandle h, TPassp &s) {
                // A lamp asking with another handle gets no answer, so a wrong handle makes the
                // test fail instead of passing by chance.
                if (h != reinterpret_cast<TPasspHandle>(&record))
                    return false;
                s = record;
                return true;
            },
            [](TPasspHandle) { return QStringLiteral("Нет связи с сервером"); });
    }
    // Paints once and returns the recorded shapes. Some tests call it only for what PaintOn does
    // to the lamp: setting the scale angle and, with PaspValue, the zones and percents.
    static QStringList shapes(TStateLamp *d) {
        RecordingCanvas canvas;
        d->PaintOn(canvas);
        return canvas.Shapes();
    }

    FakeHost host;
    QWidget mimic;
    TPassp record{};
    bool known = true;
    TPasspInfo info;
};

// Checks the package as it is loaded from its file: the data of the one class it registers, and
// then which host services it can do without.
TEST(StateLampPackage, RegistersItsClassAndTakesTheHostServices) {
    testing_support::PackageUnderTest package(STATELAMP_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    ASSERT_TRUE(package.registered());
    ASSERT_EQ(package.classes().size(), 1u);
    const auto &c = package.classes().front();
    EXPECT_EQ(c.id, TGUID::parse("{C2BA9CF9-77D8-444F-B1EE-D030C2969E40}"));
    EXPECT_STREQ(c.meta->className(), "TStateLamp");
    EXPECT_EQ(c.name, QStringLiteral("Аналоговый индикатор"));
    EXPECT_EQ(c.comments, QStringLiteral("Аналоговый индикатор"));
    EXPECT_EQ(c.palettePage, QStringLiteral("Стандартные"));
    EXPECT_TRUE(c.hasIcon);
    struct Case {
        TGUID refused;
        bool result;
    };
    // A null refused means that the host grants everything. IJVFloatForms is the optional service,
    // so refusing it still succeeds; the others are samples from the start, middle and end of the
    // required chain.
    const std::vector<Case> cases = {{TGUID(), true},
                                     {IJVFloatForms::IID, true},
                                     {IJVMnemoDialog::IID, false},
                                     {IJVEvents1::IID, false},
                                     {IJVPasspErrors::IID, false},
                                     {IJVAlarms::IID, false}};
    for (const Case &k : cases) {
        // Each case has its own host, which dies at the end of the pass. The next registration
        // clears the old pointers first, and the last case is a refusal, so the package is not
        // left with pointers to a host that is gone.
        FakeHost host;
        if (!k.refused.isNull())
            host.refuse(k.refused);
        EXPECT_EQ(package.registerWithHost(&host), k.result) << k.refused.toString().toStdString();
        if (k.result) {
            ASSERT_EQ(host.callsOf("OpenUserEventsGroup").size(), 1u);
            EXPECT_EQ(host.callsOf("OpenUserEventsGroup")[0].args.at(0), QStringLiteral("\"Zolvar_Debug\""));
        }
    }
    // The object's code lives in the package, so it is declared after package and destroyed before
    // it.
    std::unique_ptr<TControl> o(package.create(QStringLiteral("TStateLamp"), nullptr));
    EXPECT_EQ(o->size(), QSize(50, 50));
}

// Compares the recorded shapes with coordinates worked out by hand for the default size of 50 by
// 50, where the centre is 25,25. Each case lists only the shapes it is about; other shapes may be
// present, and absent names those that must not be.
TEST_F(LampFixture, GeometryOfTheThreeLayouts) {
    struct Case {
        const char *what;
        std::function<void(TStateLamp *)> set;
        float value;
        QStringList expected;
        QStringList absent;
    };
    // A rim of 2 and a ScaleSize of 5 give the arc box 7 to 43, so the needle runs from 5 to 18
    // pixels off the centre. For value 25 it stands at 45 degrees: 5 * cos 45 rounds to 4 and 18 *
    // cos 45 to 13, hence 21,21 and 12,12. The lower alarm zone of 20 degrees ends at 2,16,
    // because 25 * cos 20 rounds to 23 and 25 * sin 20 to 9.
    const std::vector<Case> cases = {
        {"defaults, needle at the lower border", [](TStateLamp *) {}, 0,
         {"ellipse 1,1 49,49", "arc 7,7 43,43 50,25 0,25", "arc 7,7 43,43 2,16 0,25", "arc 7,7 43,43 6,9 2,16",
          "arc 7,7 43,43 50,25 48,16", "arc 7,7 43,43 48,16 44,9", "moveto 20,25", "lineto 7,25",
          "ellipse 20,20 30,30"},
         {}},
        {"above the upper border", [](TStateLamp *) {}, 250, {"moveto 30,25", "lineto 43,25"}, {}},
        {"in the middle", [](TStateLamp *) {}, 50, {"moveto 25,20", "lineto 25,7"}, {}},
        {"a quarter", [](TStateLamp *) {}, 25, {"moveto 21,21", "lineto 12,12"}, {}},
        {"Z1 270: the ends 45 degrees below the horizontal",
         [](TStateLamp *d) { d->scale1zone = 270; }, 0, {"arc 7,7 43,43 43,43 7,43"}, {}},
        {"trleft", [](TStateLamp *d) { d->rasp = TStateLamp::trleft; }, 0,
         {"arc 7,7 43,43 25,0 25,50", "arc 7,7 43,43 16,48 25,50", "moveto 25,30", "lineto 25,43"}, {}},
        {"trright", [](TStateLamp *d) { d->rasp = TStateLamp::trright; }, 0,
         {"arc 7,7 43,43 25,50 25,0", "moveto 25,30", "lineto 25,43"}, {}},
        {"trright at the top", [](TStateLamp *d) { d->rasp = TStateLamp::trright; }, 100,
         {"moveto 25,20", "lineto 25,7"}, {}},
        {"zones of 0 draw no arc",
         [](TStateLamp *d) { d->scale2zone = d->scale3zone = d->scale4zone = d->scale5zone = 0; }, 0,
         {"arc 7,7 43,43 50,25 0,25"}, {"arc 7,7 43,43 2,16 0,25", "arc 7,7 43,43 50,25 48,16"}},
    };
    for (const Case &c : cases) {
        auto d = make();
        // Set before the case's own changes; the properties' own colours stay in use and the
        // project is not asked.
        d->AlarmColor = false;
        c.set(d.get());
        bind(d.get());
        // The order matters: the borders must be loaded before a value arrives, as the needle
        // angle is computed on delivery and not while painting.
        d->SetWorkMode();
        shapes(d.get()); // the scale angle is taken at each paint
        deliver(d.get(), 0, c.value);
        const QStringList s = shapes(d.get());
        for (const QString &e : c.expected)
            EXPECT_TRUE(s.contains(e)) << c.what << ": " << e.toStdString() << "\n" << s.join('\n').toStdString();
        for (const QString &e : c.absent)
            EXPECT_FALSE(s.contains(e)) << c.what << ": " << e.toStdString();
    }
}

// With 180 degrees on 0 to 100 the warning at 90 gives 18 degrees, which is 10 percent, and the
// lower alarm at 5 gives 9 degrees, which is 5 percent. The upper alarm of 0 gives no zone, so the
// upper warning zone runs right up to the end of the scale.
TEST_F(LampFixture, PassportZonesAndAlarmColours) {
    info.UpAlarmBorder = 0; // a border of 0: no upper alarm zone
    auto d = make();
    d->PaspValue = true;
    bind(d.get());
    d->SetWorkMode();
    // The zones, percents and colours checked below are results of this paint; SetWorkMode alone
    // loads only the borders.
    const QStringList s = shapes(d.get());
    EXPECT_EQ(d->scale4zone, 0);
    EXPECT_EQ(d->scale5zone, 18);
    EXPECT_EQ(d->scale2zone, 9);
    EXPECT_EQ(d->scale3zone, 18);
    EXPECT_EQ(d->UpPreBorder, 10);
    EXPECT_EQ(d->DownPreBorder, 10);
    EXPECT_EQ(d->UpBorder1, 0);
    EXPECT_EQ(d->DownBorder1, 5);
    EXPECT_EQ(s.filter("arc").size(), 4) << s.join('\n').toStdString(); // zones 1, 2, 3 and 5
    // The project's alarm colours: zone 1 state 0, 5 state 2, 4 state 4, 3 state 1, 2 state 3.
    EXPECT_EQ(d->Color1zone, kZone[0]);
    EXPECT_EQ(d->Color5zone, kZone[2]);
    EXPECT_EQ(d->Color4zone, kZone[4]);
    EXPECT_EQ(d->Color3zone, kZone[1]);
    EXPECT_EQ(d->Color2zone, kZone[3]);
    RecordingCanvas canvas;
    d->PaintOn(canvas);
    // The colours are collected in drawing order, whole scale first and then zones 2, 3 and 5.
    // This ties every arc to its zone, which the properties alone would not prove.
    QStringList arcColours;
    for (const auto &c : canvas.recorded)
        if (c.kind == testing_support::RecordedCall::Arc)
            arcColours << QString::number(c.pen.Color);
    EXPECT_EQ(arcColours, (QStringList{QString::number(kZone[0]), QString::number(kZone[3]), QString::number(kZone[1]),
                                       QString::number(kZone[2])}));
}

// Every division by the total angle must be skipped when it is 0. The arc of the whole scale is
// still drawn, which is the one arc counted.
TEST_F(LampFixture, ATotalAngleOfZeroDividesNothing) {
    auto d = make();
    d->scale1zone = 0;
    d->PaspValue = true;
    bind(d.get());
    d->SetWorkMode();
    // This paint takes the angle of 0 into the lamp. Without it the needle would still be reckoned
    // on the initial 180 and 75 would give 135 degrees.
    shapes(d.get());
    deliver(d.get(), 0, 75);
    const QStringList s = shapes(d.get());
    EXPECT_EQ(d->NeedleAngle(), 0);
    for (int z : {d->scale2zone, d->scale3zone, d->scale4zone, d->scale5zone})
        EXPECT_EQ(z, 0);
    for (int p : {d->UpPreBorder, d->DownPreBorder, d->UpBorder1, d->DownBorder1})
        EXPECT_EQ(p, 0);
    EXPECT_EQ(s.filter("arc").size(), 1);
    // The form shows percents of 0 too.
    statelamp::TStateLampPropForm form;
    form.InitForm(10, 10, d.get(), false);
    EXPECT_EQ(form.EdDownAlarm->text(), QStringLiteral("0"));
}

// Follows one lamp from good to bad and back. A bad state has to change the tooltip, the enabled
// flag and the drawing together, and a later good state has to undo all three.
TEST_F(LampFixture, ABadStateShowsTheCodeAndAGoodOneEnablesAgain) {
    auto d = make();
    bind(d.get());
    d->SetWorkMode();
    deliver(d.get(), 0, 30);
    EXPECT_TRUE(d->isEnabled());
    EXPECT_FALSE(d->ShowHint());
    EXPECT_TRUE(d->Hint().endsWith(" (30.00)")) << d->Hint().toStdString();
    // The value stays at 30, so this also shows that a new state alone counts as a change.
    deliver(d.get(), 77, 30);
    EXPECT_FALSE(d->isEnabled());
    EXPECT_TRUE(d->ShowHint());
    EXPECT_EQ(d->Hint(), QStringLiteral("Нет связи с сервером"));
    RecordingCanvas canvas;
    d->PaintOn(canvas);
    const QStringList s = canvas.Shapes();
    EXPECT_TRUE(s.filter("moveto").isEmpty());
    ASSERT_EQ(s.filter("text ").size(), 1);
    EXPECT_TRUE(s.filter("text ").front().endsWith(" Ош77"));
    bool white = false, red = false;
    for (const auto &c : canvas.recorded) {
        // The first point 1,1 picks out the background ellipse, as half the rim of 2 is 1.
        if (c.kind == testing_support::RecordedCall::Ellipse && c.points.size() && c.points[0] == QPointF(1, 1))
            white = c.brush.Color == platform::color::clWhite && c.brush.Style == platform::gdi::BrushStyle::Solid;
        if (c.kind == testing_support::RecordedCall::TextOut)
            red = c.font.Color == platform::color::clRed;
    }
    EXPECT_TRUE(white);
    EXPECT_TRUE(red);
    // In set-up mode the needle shows whatever the state.
    d->SetAdjustMode();
    EXPECT_FALSE(shapes(d.get()).filter("moveto").isEmpty());
    d->SetWorkMode();
    // State 2 with the same value: good states are not only 0, and leaving the bad state must
    // enable the widget again.
    deliver(d.get(), 2, 30);
    EXPECT_TRUE(d->isEnabled());
    EXPECT_FALSE(shapes(d.get()).filter("moveto").isEmpty());
    // A passport that cannot be added shows the bad look at once.
    auto lost = make();
    // A null handle stands for a refusal. No value is delivered here, so the bad look must come
    // from AddAllPasspsToGroups itself.
    lost->AddAllPasspsToGroups([](const TPasspHead &, TPasGroup) { return TPasspHandle(nullptr); });
    EXPECT_TRUE(lost->ShowHint());
    EXPECT_EQ(lost->Hint(), QStringLiteral("Паспорт не удалось добавить в группу опроса"));
    EXPECT_EQ(lost->Text(), QStringLiteral("Ош"));
    EXPECT_TRUE(shapes(lost.get()).filter("moveto").isEmpty());
}

// Covers replacing the passport, the right click that shows its information, and the borders used
// when the host knows nothing about it.
TEST_F(LampFixture, PassportChangeAndInformation) {
    auto d = make();
    // A new lamp starts with passport type 1, the second group of the string, and ID 0, the last
    // one.
    EXPECT_EQ(d->GetPasspObject()->GetPasspHeadStr(), QStringLiteral("$00$01$00$0000"));
    EXPECT_EQ(d->GetPasspObject()->ValueKind, 1);
    const TPasspHead discrete{3, 1, 0, 9};
    EXPECT_TRUE(d->SetPassp(&discrete, vtDiscrete));
    EXPECT_EQ(d->GetPassp()->PasspID, 9);
    // Connected is off by default, so the first click must not reach the host; the same click
    // after setting it must do so once.
    QTest::mouseClick(d.get(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(host.callsOf("ShowPasspInfo").empty()); // not connected
    d->Connected = true;
    QTest::mouseClick(d.get(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(host.callsOf("ShowPasspInfo").size(), 1u);
    // No passport information: 0 .. 100, warnings at 40, alarms at 80.
    known = false;
    // With PaspValue on, the fallback borders become visible as zones, so the upper alarm can be
    // checked in degrees after a paint.
    d->PaspValue = true;
    d->SetWorkMode();
    EXPECT_FLOAT_EQ(d->HighBorder(), 100);
    EXPECT_FLOAT_EQ(d->LowBorder(), 0);
    shapes(d.get());
    EXPECT_EQ(d->scale4zone, 36); // (100 - 80) * 180 / 100
}

// Drives the property form without its modal loop: what it shows at the start, how its controls
// act on each other, and what Apply writes to the lamp. The values set here differ from the
// defaults so that a form which ignored the lamp would be noticed.
TEST_F(LampFixture, PropertyFormShowsAndAppliesTheSettings) {
    auto d = make();
    d->SetPassp(&kHead, vtAnalog);
    d->AlarmColor = false;
    d->Color1zone = 0x111111;
    d->rasp = TStateLamp::trright;
    d->middle = true;
    // Answers the colour dialog with one fixed colour, so a click on a colour panel has a known
    // result.
    host.handle<bool(TColor &)>("SelectColor", [](TColor &c) {
        c = 0x445566;
        return true;
    });
    statelamp::TStateLampPropForm form;
    form.InitForm(20, 20, d.get(), false);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Свойства индикатора"));
    EXPECT_FALSE(form.BtnApply->isEnabled());
    EXPECT_EQ(form.LblCipher->text(), QStringLiteral("T_WATER"));
    EXPECT_EQ(form.LblId->text(), QStringLiteral("17"));
    EXPECT_EQ(form.EdTotal->text(), QStringLiteral("180"));
    EXPECT_EQ(form.EdDownAlarm->text(), QStringLiteral("11")); // 20 * 100 div 180
    EXPECT_EQ(form.EdDownPre->text(), QStringLiteral("22"));
    EXPECT_TRUE(form.RbRight->isChecked()); // rasp decides over the flags
    EXPECT_EQ(statelamp::TStateLampPropForm::PanelColor(form.PnlZone1), TColor(0x111111));
    // The two check boxes and their panels and fields.
    form.ChBoxAlarmColors->click();
    EXPECT_FALSE(form.PnlZone1->isEnabled());
    EXPECT_EQ(statelamp::TStateLampPropForm::PanelColor(form.PnlZone5), kZone[2]);
    EXPECT_EQ(statelamp::TStateLampPropForm::PanelColor(form.PnlZone2), kZone[3]);
    form.ChBoxAlarmColors->click();
    EXPECT_TRUE(form.PnlZone1->isEnabled());
    EXPECT_EQ(statelamp::TStateLampPropForm::PanelColor(form.PnlZone1), TColor(platform::color::clMaroon));
    EXPECT_EQ(statelamp::TStateLampPropForm::PanelColor(form.PnlZone2), TColor(platform::color::clGreen));
    // Changed in the lamp while the form is open: ticking the box must read the percents from the
    // lamp at that moment. Unticking puts in the presets 20 and 40.
    d->DownBorder1 = 7;
    d->UpPreBorder = 9;
    form.ChBoxFromPassp->click();
    EXPECT_FALSE(form.EdUpAlarm->isEnabled());
    EXPECT_EQ(form.EdDownAlarm->text(), QStringLiteral("7"));
    EXPECT_EQ(form.EdUpPre->text(), QStringLiteral("9"));
    form.ChBoxFromPassp->click();
    EXPECT_EQ(form.EdDownAlarm->text(), QStringLiteral("20"));
    EXPECT_EQ(form.EdDownPre->text(), QStringLiteral("40"));
    // Fields and arrows follow each other; digits only where the form says so.
    QTest::keyClicks(form.EdTotal, "x");
    EXPECT_EQ(form.EdTotal->text(), QStringLiteral("180"));
    form.EdTotal->setText(QStringLiteral("240"));
    EXPECT_EQ(form.UdTotal->Position(), 240);
    // The needle's width starts at the default of 3, so one step gives 4.
    form.UdNeedle->StepUp();
    EXPECT_EQ(form.EdNeedle->text(), QStringLiteral("4"));
    QTest::mouseClick(form.PnlNeedle, Qt::LeftButton);
    EXPECT_EQ(statelamp::TStateLampPropForm::PanelColor(form.PnlNeedle), TColor(0x445566));
    form.RbLeft->click();
    EXPECT_TRUE(form.BtnApply->isEnabled());
    testing_support::grabToPng(&form, "StateLamp_form");
    ASSERT_TRUE(form.Apply());
    EXPECT_EQ(d->scale1zone, 240);
    // The fields hold percents and the lamp degrees: 20 percent of 240 is 48 and 40 percent is 96.
    EXPECT_EQ(d->scale2zone, 20 * 240 / 100);
    EXPECT_EQ(d->scale3zone, 40 * 240 / 100);
    EXPECT_EQ(d->scale4zone, 20 * 240 / 100);
    EXPECT_EQ(d->scale5zone, 40 * 240 / 100);
    EXPECT_EQ(d->rasp, TStateLamp::trleft);
    EXPECT_EQ(d->Strelka, 4);
    EXPECT_EQ(d->StrelkaColor, TColor(0x445566));
    // Clicking the alarm colours on and off replaced the lamp's own colour in the form, and Apply
    // writes that preset.
    EXPECT_EQ(d->Color1zone, TColor(platform::color::clMaroon));
    EXPECT_FALSE(form.BtnApply->isEnabled());
    // A field that is not a number stops Apply where it stands.
    form.EdTotal->setText(QStringLiteral("200"));
    form.EdDownAlarm->setText(QStringLiteral("10"));
    form.EdDownPre->setText(QStringLiteral("abc"));
    form.RbTop->click();
    // Must exist before Apply, as it is there to catch the message logged for the bad field.
    LogCapture log;
    EXPECT_FALSE(form.Apply());
    EXPECT_TRUE(log.contains("'abc' is not a valid integer value"));
    // The fields are written one by one and nothing is taken back. The total of 200 and the lower
    // alarm of 10 percent, 20 degrees, are already in the lamp; the lower warning keeps its 96 and
    // the layout stays on the left although RbTop was clicked.
    EXPECT_EQ(d->scale1zone, 200);
    EXPECT_EQ(d->scale2zone, 20);
    EXPECT_EQ(d->scale3zone, 40 * 240 / 100); // not reached
    EXPECT_EQ(d->rasp, TStateLamp::trleft);
}

// Runs the real modal window through ShowEditWindow. Adding must ask the host for a passport and
// report true after OK; editing an existing lamp must not ask, and Cancel must report false.
TEST_F(LampFixture, ANewIndicatorAsksForItsPassportAndOkReportsApplied) {
    auto d = make();
    // Static, because the host hands out a pointer to the list and the list holds a pointer to the
    // head; both must stay alive while the form uses them.
    static TPasspHead chosen{2, 1, 0, 0x0021};
    static TPasspHeadPtrList list{&chosen};
    host.answer<TPasspHeadPtrList *>("SelectPassp", &list);
    {
        // ShowEditWindow does not return until the form closes, so the checks and the closing
        // click have to run from this callback.
        WhenModal answer([](QWidget *w) {
            auto *form = static_cast<statelamp::TStateLampPropForm *>(w);
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Новый регулятор"));
            EXPECT_TRUE(form->BtnApply->isEnabled());
            // The chosen passport may arrive after the window has opened, so its ID, 0x21 or 33,
            // is awaited for 200 waits of 5 ms at most.
            for (int i = 0; i < 200 && form->LblId->text() != QStringLiteral("33"); ++i)
                QTest::qWait(5);
            EXPECT_EQ(form->LblId->text(), QStringLiteral("33"));
            form->BtnOk->click();
        });
        EXPECT_TRUE(d->ShowEditWindow(true, 30, 30));
        // Proves that the callback was run, as its checks would otherwise be missed silently.
        EXPECT_TRUE(answer.ran());
    }
    EXPECT_EQ(d->GetPassp()->PasspID, 0x21);
    // An existing one closed with Cancel and nothing applied: false.
    {
        WhenModal answer([](QWidget *w) { static_cast<statelamp::TStateLampPropForm *>(w)->BtnCancel->click(); });
        EXPECT_FALSE(d->ShowEditWindow(false, 30, 30));
    }
    // One call over both windows: the second, for an existing lamp, did not ask.
    EXPECT_EQ(host.callsOf("SelectPassp").size(), 1u);
}

// Sets the stored properties of a lamp from the loaded package, then saves, loads and saves it
// again. Equal texts mean that nothing was lost or altered on the way. Properties are reached by
// name, as the object is known here only as a TControl.
TEST(StateLampRoundTrip, EveryStoredPropertySurvivesByteForByte) {
    testing_support::PackageUnderTest package(STATELAMP_FILE);
    ASSERT_TRUE(package.loaded());
    const auto *cls = package.find(QStringLiteral("TStateLamp"));
    ASSERT_NE(cls, nullptr);
    const auto trip = testing_support::saveLoadSave(*cls, [](TControl *c) {
        c->property("Passp").value<TPasspHeadObject *>()->SetPasspHeadStr(QStringLiteral("$01$DE$02$00A0$01"));
        // One counter runs through both loops, so no two colours and no two numbers are alike and
        // a pair of exchanged properties would show. The colours take 1 to 9, and the numbers then
        // run from 17 to 30.
        int i = 0;
        for (const char *name : {"Color1zone", "Color2zone", "Color3zone", "Color4zone", "Color5zone", "RimColor",
                                 "StrelkaColor", "centerColor", "fonColor"})
            c->setProperty(name, QVariant::fromValue(TColor(0x010203 * ++i)));
        for (const char *name : {"scale1zone", "scale2zone", "scale3zone", "scale4zone", "scale5zone", "Strelka",
                                 "scale", "center", "ScaleSize", "Rim", "UpPreBorder", "DownPreBorder", "UpBorder1",
                                 "DownBorder1"})
            c->setProperty(name, 7 + ++i);
        // Each flag gets the opposite of its default, so one that was not loaded would return to
        // the default and make the two texts differ.
        c->setProperty("right", true);
        c->setProperty("left", true);
        c->setProperty("middle", false);
        c->setProperty("ClearFon", false);
        c->setProperty("AlarmColor", false);
        c->setProperty("PaspValue", true);
        c->setProperty("rasp", "trleft");
    });
    EXPECT_EQ(trip.first, trip.second);
    // Equal texts alone would also result if a property were missing from both, so some tags are
    // looked for by name.
    for (const char *expected : {"<Passp>$01$DE$02$00A0$01</", "<Rim>", "<RimColor>", "<UpBorder1>",
                                 "<rasp>trleft</", "<middle>False</"})
        EXPECT_NE(trip.first.find(expected), std::string::npos) << expected << "\n" << trip.first;
    // Connected is a property but not in the stored list, so it must not appear in the file.
    EXPECT_EQ(trip.first.find("Connected"), std::string::npos);
}

// Renders five looks side by side for viewing: three layouts, a scale of 270 degrees and the bad
// state. The only check is that a picture was produced.
TEST_F(LampFixture, Screenshots) {
    QWidget strip;
    strip.resize(400, 110);
    strip.setAutoFillBackground(true);
    QPalette pal = strip.palette();
    pal.setColor(QPalette::Window, QColor(212, 208, 200));
    strip.setPalette(pal);
    std::vector<TStateLamp *> lamps;
    // Each row gives the layout, the total angle, the value and the state.
    const std::tuple<TStateLamp::TRasp, int, float, uint8_t> looks[] = {{TStateLamp::trmiddle, 180, 30, 0},
                                                                         {TStateLamp::trmiddle, 270, 92, 2},
                                                                         {TStateLamp::trleft, 180, 60, 0},
                                                                         {TStateLamp::trright, 180, 60, 0},
                                                                         {TStateLamp::trmiddle, 180, 0, 77}};
    int x = 8;
    for (const auto &[r, z1, v, st] : looks) {
        // Owned by strip, which deletes its children when the test ends.
        auto *d = new TStateLamp(&strip);
        d->resize(70, 70);
        d->move(x, 20);
        x += 78;
        d->rasp = r;
        d->scale1zone = z1;
        d->PaspValue = true;
        bind(d);
        d->SetWorkMode();
        QImage scratch(70, 70, QImage::Format_ARGB32);
        // The strip is not shown yet, so this is the lamp's first paint and gives it the scale
        // angle before the value comes. Without it 92 on the scale of 270 would be reckoned on 180
        // and stand at 166 instead of 248 degrees.
        d->render(&scratch);
        // The lamps share one record, which works because each reads its answer during the call.
        deliver(d, st, v);
    }
    strip.show();
    EXPECT_FALSE(testing_support::grabToPng(&strip, "StateLamp_states").empty());
}

} // namespace
