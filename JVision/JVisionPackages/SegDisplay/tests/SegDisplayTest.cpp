// The seven-segment indicator: registration through the loaded package, the cells' text and
// geometry, colours, blinking, the bad state, percent display, the repaint rule, the mouse, the
// property form and the write dialog, and the round trip through the HMI's mimic code.
#include "HxParamValueCheckBorders.h"
#include "JVisionFakeHost.h"
#include "ModalWindow.h"
#include "TestEnv.h"
#include "PackageTestKit.h"
#include "RecordingCanvas.h"
#include "Screenshot.h"
#include "Segd_Config.h"
#include "Segd_PasspWriteDlg.h"
#include "Segd_TSegDisplay.h"

#include "Platform/MessageBox.h"
#include "Platform/Log.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QVariant>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <mutex>

using testing_support::FakeHost;
using testing_support::LogCapture;
using testing_support::RecordingCanvas;
using testing_support::WhenModal;

namespace {

// Indexed by the alarm state that deliver() puts in the record. The five entries all differ, so an
// indicator that took the colour of another state would fail the comparison in the colour test.
const TColor kZone[5] = {0x008000, 0x00FFFF, 0xFF00FF, 0x0080FF, 0x0000FF};
// The passport most tests work with. The form prints its identifier in decimal, so 0x00A0 here is
// the "160" expected on the label further down.
const TPasspHead kHead{1, 0xDE, 2, 0x00A0};

// Stands in for the host's class registry. It accepts whatever class is offered, so the result of
// RegisterAllClasses depends on the host services alone.
bool acceptAll(TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
    return true;
}

// The lower border comes first here, while the percent cases list their own borders upper first.
// The texts are the ones the form and write dialog tests look for in their labels.
TPasspInfo info(float down, float up) {
    TPasspInfo i;
    i.PasspTypeName = QStringLiteral("Аналоговый");
    i.Cipher = QStringLiteral("T_WATER");
    i.ParamName = QStringLiteral("Температура воды");
    i.Units = QStringLiteral("°C");
    i.DownMeasuringBorder = down;
    i.UpMeasuringBorder = up;
    return i;
}

// The package's code in this process, registered with a fake host in a project folder; a mimic
// window owns the indicators.
class SegFixture : public ::testing::Test {
  protected:
    // The handlers go in before the registration because the package asks for the project folder
    // while it registers; a host that gives none makes it return false, as the package test shows.
    // The lambdas capture this, so a test can change known or passInfo later and the next query
    // sees the new value.
    void SetUp() override {
        host.handle<void(QString &)>("GetProjectFolder", [](QString &f) { f = QStringLiteral("/tmp/segd-project/"); });
        host.handle<TColor(uint8_t)>("GetAlarmColor", [](uint8_t z) { return z < 5 ? kZone[z] : TColor(0); });
        host.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo",
                                                            [this](const TPasspHead *, TPasspInfo *i) {
                                                                // Plays a passport the host does not know: the call
                                                                // reports failure and leaves the caller's structure
                                                                // as it was.
                                                                if (!known)
                                                                    return false;
                                                                *i = passInfo;
                                                                return true;
                                                            });
        // An ASSERT in SetUp stops the test body from running, so no test goes on with service
        // pointers that were never taken.
        ASSERT_TRUE(segd::RegisterAllClasses(&acceptAll, &host));
        mimic.resize(400, 200);
        mimic.show();
    }
    // The package keeps the host's services in globals. They have to be dropped while the
    // fixture's host still exists, and gtest runs TearDown before the members are destroyed.
    void TearDown() override { segd::ReleaseHost(); }

    // The indicator is a child of the mimic, which deletes it at the end. A test may still hold it
    // in a unique_ptr: a QWidget deleted early removes itself from its parent, so it is not
    // deleted twice.
    TSegDisplay *make() {
        auto *d = new TSegDisplay(&mimic);
        d->move(10, 10);
        d->show();
        return d;
    }
    // A record behind the get-state callback.
    void deliver(TSegDisplay *d, uint8_t state, float value) {
        // One record serves every indicator of a test. The handle given out below is simply its
        // address, so refilling the record is enough to change what the next read returns.
        record.Head = kHead;
        record.ValueType = vtAnalog;
        record.State = state;
        record.Value.AsFloat = value;
        record.Time = 133000000000000000LL;
        // The indicator subscribes only once. Its handle stays null until AddAllPasspsToGroups has
        // run, and later deliveries reuse the handle it got then.
        if (!d->HasRecord())
            d->AddAllPasspsToGroups([this](const TPasspHead &, TPasGroup) {
                return reinterpret_cast<TPasspHandle>(&record);
            });
        // Plays one update round of the host. The indicator calls back with its handle and gets a
        // copy of the record, or false for a handle that is not ours; the last callback supplies
        // the text that becomes the hint in a bad state.
        d->PasspsChanged(
            pgNormal,
            [this](TPasspHandle h, TPassp &s) {
                if (h != reinterpret_cast<TPasspHandle>(&record))
                    return false;
                s = record;
                return true;
            },
            [](TPasspHandle) { return QStringLiteral("Параметр еще не опрошен"); });
    }
    // Cell codes from left to right: a digit is its own value, while blank, minus and point are
    // the negative constants of the class.
    static std::vector<int> codes(const TSegDisplay *d) {
        std::vector<int> v;
        for (const auto &c : d->Ciphers())
            v.push_back(c.Code);
        return v;
    }
    // Paints onto a canvas that records calls instead of pixels, so geometry can be compared as
    // text such as "fillrect 2,2 69,25".
    static QStringList shapes(TSegDisplay *d) {
        RecordingCanvas canvas;
        d->PaintOn(canvas);
        return canvas.Shapes();
    }

    // Declared first, so it is in place before any other member is built and is the last to go.
    testing_support::PrivateSettings settings; // the shared check box choice stays the test's own
    FakeHost host;
    // Declared after host, so it is destroyed before it, together with the indicators it owns.
    QWidget mimic;
    // Must live as long as any indicator that holds its address as a handle; as a member it
    // outlasts the mimic's children only in use, since no update runs once the test body has
    // ended.
    TPassp record{};
    bool known = true;
    TPasspInfo passInfo = info(0, 100);
};

// ---------------------------------------------------------------------------------------------

TEST(SegDisplayPackage, RegistersItsClassAndTakesTheHostServicesInOrder) {
    // Loads the built package from its file, unlike the fixture, which calls the package's code
    // linked into this process. This is what covers the exported registration and creation.
    testing_support::PackageUnderTest package(SEGDISPLAY_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    ASSERT_TRUE(package.registered());
    ASSERT_EQ(package.classes().size(), 1u);
    const auto &c = package.classes().front();
    EXPECT_EQ(c.id, TGUID::parse("{29868E6D-76A2-486C-8D98-8892ADC735F8}"));
    EXPECT_STREQ(c.meta->className(), "TSegDisplay");
    EXPECT_EQ(c.name, QStringLiteral("Семисегментный индикатор"));
    EXPECT_EQ(c.comments, QStringLiteral("Семисегментный индикатор"));
    EXPECT_EQ(c.palettePage, QStringLiteral("Стандартные"));
    EXPECT_TRUE(c.hasIcon);

    // One host set-up and the result registration must give with it. Refusing a single service is
    // enough to make the whole registration fail.
    struct Case {
        const char *what;
        std::function<void(FakeHost &)> script;
        bool result;
        std::vector<const char *> asked; // the services asked for, in order
    };
    const std::vector<Case> cases = {
        {"all services",
         [](FakeHost &h) { h.handle<void(QString &)>("GetProjectFolder", [](QString &f) { f = "/p/"; }); }, true,
         {}},
        {"no project folder", [](FakeHost &) {}, false, {}},
        {"no alarms",
         [](FakeHost &h) {
             h.handle<void(QString &)>("GetProjectFolder", [](QString &f) { f = "/p/"; });
             h.refuse(IJVAlarms::IID);
         },
         false,
         {}},
        {"no project info", [](FakeHost &h) { h.refuse(IJVProjectInfo::IID); }, false, {}},
        {"no write",
         [](FakeHost &h) {
             h.handle<void(QString &)>("GetProjectFolder", [](QString &f) { f = "/p/"; });
             h.refuse(IJVWritePassp::IID);
         },
         false,
         {}},
    };
    for (const Case &k : cases) {
        // A new host for each case, so a refusal or handler from one case cannot leak into the
        // next.
        FakeHost host;
        k.script(host);
        EXPECT_EQ(package.registerWithHost(&host), k.result) << k.what;
    }
    std::unique_ptr<TControl> object(package.create(QStringLiteral("TSegDisplay"), nullptr));
    ASSERT_TRUE(object);
    // The size of an untouched indicator: five digits of 10, a point of 3, five gaps of 2, two
    // indents of 2 and a frame of 2 on each side give 50 + 10 + 3 + 4 + 4 = 71. The height is
    // worked out in the size test below.
    EXPECT_EQ(object->size(), QSize(71, 27));
}

// The text is laid out from its last character leftwards. Cells left over on the left stay blank,
// and a text that needs more cells than there are turns every digit cell into a minus while the
// point stays in its place.
TEST_F(SegFixture, FormatValueFillsTheCellsFromTheRight) {
    constexpr int B = TSegDisplay::kBlank, M = TSegDisplay::kMinus, P = TSegDisplay::kPoint;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        int before, after;
        std::vector<int> cells;
    };
    // 12.5 with 3/2 reads "12.50" and leaves one blank. -12 with 2/1 needs three cells before the
    // point but has two, so it shows dashes. Rounding comes before the fit check: 999.996 becomes
    // "1000.00" and no longer fits. A value that rounds to zero loses its sign, as -0.001 does.
    // 1e10 turns into an exponent text, which shows as dashes even with seven cells on each side.
    // With no decimals there is no point cell, and 12.7 becomes 13.
    const std::vector<Case> cases = {
        {12.5f, 3, 2, {B, 1, 2, P, 5, 0}},
        {-1.5f, 3, 2, {B, M, 1, P, 5, 0}},
        {1234.5f, 3, 2, {M, M, M, P, M, M}},
        {nan, 3, 2, {M, M, M, P, M, M}},
        {inf, 3, 2, {M, M, M, P, M, M}},
        {-inf, 3, 2, {M, M, M, P, M, M}},
        {1e10f, 3, 2, {M, M, M, P, M, M}},
        {1e10f, 7, 7, {M, M, M, M, M, M, M, P, M, M, M, M, M, M, M}},
        {12.7f, 3, 0, {B, 1, 3}},
        {0.0f, 3, 2, {B, B, 0, P, 0, 0}},
        {-0.001f, 3, 2, {B, B, 0, P, 0, 0}},
        {999.996f, 3, 2, {M, M, M, P, M, M}},
        {3.14159f, 1, 3, {3, P, 1, 4, 2}},
        {-12.0f, 2, 1, {M, M, P, M}},
    };
    // One indicator goes through all the cases, so each also checks that the cells are rebuilt
    // after the counts change and that nothing of the previous value is left.
    TSegDisplay *d = make();
    for (const Case &c : cases) {
        d->SetCntCiphersBPoint(c.before);
        d->SetCntCiphersAPoint(c.after);
        deliver(d, 0, c.value);
        EXPECT_EQ(codes(d), c.cells) << c.value << " " << c.before << "/" << c.after;
        EXPECT_FALSE(d->BlankDigits());
    }
    EXPECT_EQ(segd::FormatFixed(12.5, 2), QStringLiteral("12.50"));
    // 1e10 has 11 integer digits, so the exponent form is used and the requested two decimals are
    // ignored. 99999999.4 has exactly 8 and is still written in fixed notation.
    EXPECT_EQ(segd::FormatFixed(1e10, 2), QStringLiteral("1.0000000E+10"));
    EXPECT_EQ(segd::FormatFixed(99999999.4, 1), QStringLiteral("99999999.4"));
}

TEST_F(SegFixture, SizeFollowsTheCellsTheFrameAndTheScale) {
    struct Case {
        std::function<void(TSegDisplay *)> set;
        QSize size;
        int segLen;
    };
    // Height is 2 * segLen + 3 * thickness + two indents + the frame, where segLen = (cipher
    // height - 3 * thickness) / 2 rounded down. By default (20 - 9) / 2 gives 5, so 10 + 9 + 4 + 4
    // = 27; a height of 21 gives 6 and 29. The frame takes 2 pixels a side when convex, 1 when
    // flat, and does not grow with the scale. Scaled sizes are cut, not rounded: at 1.55 a
    // thickness of 3 is 4.65 and becomes 4, a width of 10 becomes 15.
    const std::vector<Case> cases = {
        {[](TSegDisplay *) {}, {71, 27}, 5},
        {[](TSegDisplay *d) { d->SetCntCiphersAPoint(0); }, {10 * 3 + 2 * 2 + 4 + 4, 27}, 5},
        {[](TSegDisplay *d) { d->SetBorderType(TSegDisplay::segbdFlat); }, {69, 25}, 5},
        {[](TSegDisplay *d) { d->SetBorderType(TSegDisplay::segbdNone); }, {67, 23}, 5},
        {[](TSegDisplay *d) { d->ScaleChanged(2.0); }, {10 * 2 * 5 + 4 * 4 + 2 * 4 + 6 + 4 + 4, 2 * 11 + 3 * 6 + 2 * 4 + 4}, 11},
        {[](TSegDisplay *d) { d->ScaleChanged(1.55); }, {15 * 5 + 4 * 3 + 2 * 3 + 4 + 3 + 4, 2 * 9 + 3 * 4 + 6 + 4}, 9},
        {[](TSegDisplay *d) { d->SetCipherH(21); }, {71, 2 * 6 + 9 + 4 + 4}, 6},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // A new indicator per case, because each expected size assumes that all other settings
        // still have their defaults.
        std::unique_ptr<TSegDisplay> d(make());
        cases[i].set(d.get());
        EXPECT_EQ(d->size(), cases[i].size) << i;
        EXPECT_EQ(d->SegLen(), cases[i].segLen) << i;
    }
}

TEST_F(SegFixture, SegmentsAreLinesHexagonsOrOctagonsByThickness) {
    struct Case {
        int thickness, width, height;
        int polylines, polygons;
        QStringList expected; // among the shapes of the digit 8 at (0, 0)
    };
    // Thickness 1 gives lines, 3 and 5 give hexagons, 4 gives octagons. The rows start at 0, at
    // segLen + thickness and at twice that: for thickness 3 and height 20, segLen is 5 and the
    // rows start at 0, 8 and 16; for thickness 5 and height 30, segLen is 7 and the middle row
    // starts at 12. Neighbouring hexagons share their corner points, as the top and upper left
    // ones share 1,1 and 2,2.
    const std::vector<Case> cases = {
        {1, 10, 20, 7, 0,
         {"polyline 1,0 9,0", "polyline 1,9 9,9", "polyline 1,18 9,18", "polyline 0,1 0,9", "polyline 0,10 0,18",
          "polyline 9,1 9,9", "polyline 9,10 9,18"}},
        {3, 10, 20, 0, 7,
         {"polygon 2,0 7,0 8,1 7,2 2,2 1,1", "polygon 2,8 7,8 8,9 7,10 2,10 1,9",
          "polygon 2,16 7,16 8,17 7,18 2,18 1,17", "polygon 0,2 1,1 2,2 2,8 1,9 0,8",
          "polygon 0,10 1,9 2,10 2,16 1,17 0,16", "polygon 7,2 8,1 9,2 9,8 8,9 7,8",
          "polygon 7,10 8,9 9,10 9,16 8,17 7,16"}},
        {4, 10, 20, 0, 7,
         {"polygon 3,0 6,0 7,1 7,2 6,3 3,3 2,2 2,1", "polygon 2,2 3,3 3,8 2,9 1,9 0,8 0,3 1,2",
          "polygon 8,2 9,3 9,8 8,9 7,9 6,8 6,3 7,2"}},
        {5, 12, 30, 0, 7,
         {"polygon 4,0 7,0 9,2 7,4 4,4 2,2", "polygon 0,4 2,2 4,4 4,12 2,14 0,12",
          "polygon 7,4 9,2 11,4 11,12 9,14 7,12"}},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TSegDisplay> d(make());
        // Without frame and indent the only digit starts at (0, 0), so the expected points are
        // pure segment geometry and no frame lines can be counted among the polylines.
        d->SetBorderType(TSegDisplay::segbdNone);
        d->SetIndent(0);
        d->SetCntCiphersBPoint(1);
        d->SetCntCiphersAPoint(0);
        d->SetCipherT(c.thickness);
        d->SetCipherW(c.width);
        d->SetCipherH(c.height);
        // An 8 lights all seven segments, so the counts hold whatever is done with unlit ones.
        deliver(d.get(), 0, 8);
        const QStringList s = shapes(d.get());
        EXPECT_EQ(s.filter(QRegularExpression("^polyline")).size(), c.polylines) << c.thickness;
        EXPECT_EQ(s.filter(QRegularExpression("^polygon")).size(), c.polygons) << c.thickness;
        for (const QString &e : c.expected)
            EXPECT_TRUE(s.contains(e)) << c.thickness << ": " << e.toStdString() << "\n"
                                       << s.join('\n').toStdString();
    }
}

TEST_F(SegFixture, ThePointIsAnEllipseFromThicknessFour) {
    for (int t : {3, 4, 5}) {
        std::unique_ptr<TSegDisplay> d(make());
        d->SetBorderType(TSegDisplay::segbdNone);
        d->SetIndent(0);
        d->SetCntCiphersBPoint(1);
        d->SetCntCiphersAPoint(1);
        d->SetCipherT(t);
        d->SetCipherW(12);
        d->SetCipherH(30);
        deliver(d.get(), 0, 1.5);
        const QStringList s = shapes(d.get());
        // The bottom edge of the digits, on which the point stands. It can lie above the set
        // height because segLen is rounded down: for thickness 5 and height 30 it is 14 + 15 = 29,
        // for thickness 4 it is 18 + 12 = 30.
        const int g = 2 * d->SegLen() + 3 * t;
        // The point follows one digit of width 12 and one gap of 2, hence x = 14. It is a square
        // box with the thickness as its side: 14,24 19,29 for thickness 5.
        const QString box = QStringLiteral("%1,%2 %3,%4").arg(14).arg(g - t).arg(14 + t).arg(g);
        if (t > 3) {
            EXPECT_TRUE(s.contains("ellipse " + box)) << t << "\n" << s.join('\n').toStdString();
        } else {
            EXPECT_TRUE(s.contains("fillrect " + box)) << t << "\n" << s.join('\n').toStdString();
            EXPECT_TRUE(s.filter(QRegularExpression("^ellipse")).isEmpty());
        }
    }
}

TEST_F(SegFixture, ColoursFollowAlarmsBlinkingAndTransparency) {
    TSegDisplay *d = make();
    // The alarm settings are plain fields with no setter behind them, so they must be in place
    // before the update or alarm call that is to take them into account.
    d->PShowAlarms = true;
    deliver(d, 2, 5);
    EXPECT_EQ(d->GetLitColor(), std::optional<TColor>(kZone[2]));
    EXPECT_EQ(d->GetUnlitColor(), std::optional<TColor>(platform::color::fromRgb(72, 72, 72)));
    d->PColorVisSgAlarm = false;
    EXPECT_EQ(d->GetLitColor(), std::optional<TColor>(platform::color::clLime));

    // Static, so that the lambda below can read it without a capture and the test can change the
    // alarm between calls.
    static TAlarm alarmState{1, 0};
    auto getAlarm = [](const TPasspHead &, TAlarm &a) {
        a = alarmState;
        return true;
    };
    d->AlarmsChanged(getAlarm);
    ASSERT_TRUE(d->Blinking());
    EXPECT_TRUE(d->BlinkTimerActive());
    EXPECT_TRUE(d->BlinkOff()); // the first tick ran at once
    // In the off phase lit segments take the colour of unlit ones, so the digit fades into the
    // grey pattern.
    EXPECT_EQ(d->GetLitColor(), d->GetUnlitColor());
    d->BlinkTimerTick();
    EXPECT_EQ(d->GetLitColor(), std::optional<TColor>(platform::color::clLime));
    // Transparent unlit segments: the off phase draws no digit at all.
    d->PColorNonVisSgTr = true;
    d->BlinkTimerTick();
    // No colour at all means the segment is not drawn. With transparent unlit segments there is
    // nothing to fade into, so the off phase has to leave the digits out.
    EXPECT_FALSE(d->GetLitColor().has_value());
    EXPECT_TRUE(shapes(d).filter(QRegularExpression("^polygon")).isEmpty());
    d->BlinkTimerTick();
    EXPECT_FALSE(shapes(d).filter(QRegularExpression("^polygon")).isEmpty());
    // Acknowledged: the timer stops and the lit phase stays.
    d->BlinkTimerTick();
    // The tick before this put the indicator into its off phase on purpose. Only from there does
    // the check below show that the end of blinking also restores the lit phase; otherwise a digit
    // could stay dark for good.
    alarmState = {1, 1};
    d->AlarmsChanged(getAlarm);
    EXPECT_FALSE(d->Blinking());
    EXPECT_FALSE(d->BlinkTimerActive());
    EXPECT_FALSE(d->BlinkOff());
    // Without PShowAlarms the alarm changes nothing.
    alarmState = {1, 0};
    d->PShowAlarms = false;
    d->AlarmsChanged(getAlarm);
    EXPECT_FALSE(d->Blinking());
}

TEST_F(SegFixture, ABadStateShowsTheCodeInRedOnWhite) {
    TSegDisplay *d = make();
    d->SetWorkMode();
    // A bad state replaces the digits with a text made of a fixed prefix and the state number, and
    // the host's error text becomes the hint.
    deliver(d, 254, 0);
    EXPECT_TRUE(d->ShowHint());
    EXPECT_EQ(d->Hint(), QStringLiteral("Параметр еще не опрошен"));
    RecordingCanvas canvas;
    d->PaintOn(canvas);
    const QStringList calls = canvas.Calls();
    const QStringList s = canvas.Shapes();
    // The fill covers the 71 x 27 control inside its 2 pixel frame; the text box is a further
    // indent of 2 smaller, from 4,4 to 67,23.
    EXPECT_TRUE(s.contains("fillrect 2,2 69,25")) << s.join('\n').toStdString();
    ASSERT_EQ(s.filter("textrect").size(), 1);
    EXPECT_EQ(s.filter("textrect").front(), QStringLiteral("textrect 4,4 67,23 4,4 Ош254"));
    EXPECT_TRUE(s.filter(QRegularExpression("^polygon")).isEmpty());
    // Each flag is overwritten by every call of its kind, so the last fill decides whiteFill. A
    // fill in another colour drawn after the white one would fail the test.
    bool whiteFill = false, redArial = false;
    for (const auto &c : canvas.recorded) {
        if (c.kind == testing_support::RecordedCall::FillRect)
            whiteFill = c.brush.Color == platform::color::clWhite;
        // A negative height asks GDI for a character height rather than a cell height, so the sign
        // is part of what is checked.
        if (c.kind == testing_support::RecordedCall::TextRect)
            redArial = c.font.Color == platform::color::clRed && c.font.Name == "Arial" && c.font.Height < 0;
    }
    EXPECT_TRUE(whiteFill);
    EXPECT_TRUE(redArial);
    // The fitted font is the largest that fits the inner box.
    const auto font = d->FitErrorFont(QStringLiteral("Ош254"));
    const QSize e = platform::gdi::TextExtentOf(font, QStringLiteral("Ош254"));
    EXPECT_LE(e.width(), 71 - 4 - 4);
    EXPECT_LE(e.height(), 27 - 4 - 4);
    // A control too small for any text still gets a font of at least 1 pixel.
    d->SetCipherH(5);
    d->SetCipherW(3);
    d->SetCipherT(1);
    EXPECT_LT(d->FitErrorFont(QStringLiteral("Ош254")).Height, 0);
    // A good state again: the hint is hidden and the digits are back.
    deliver(d, 0, 1);
    // The hint text goes on being updated with the value in a good state; only its display is
    // switched off. That is why the text is checked although the hint is hidden.
    EXPECT_FALSE(d->ShowHint());
    EXPECT_TRUE(d->Hint().endsWith(QStringLiteral(" (1.00)"))) << d->Hint().toStdString();
}

TEST_F(SegFixture, PercentDisplayTakesItsRangeAtWorkMode) {
    struct Case {
        bool own;
        float ownUp, ownDown;
        bool known;
        float infoDown, infoUp;
        float value;
        float percent;
    };
    // Percent is (value - low) / (high - low) * 100: for 50 to 150 a value of 100 gives 50. Own
    // borders win over the passport's 0 to 1000. Equal borders count as a span of 1 instead of
    // dividing by zero, so 10.5 over 10 gives 50 and 7.25 over 7 gives 25. When the host does not
    // know the passport, 0 to 100 is used.
    const std::vector<Case> cases = {
        {true, 150, 50, true, 0, 1000, 100, 50},
        {true, 10, 10, true, 0, 1000, 10.5f, 50},
        {false, 0, 0, true, 0, 200, 50, 25},
        {false, 0, 0, false, 0, 200, 50, 50},
        {false, 0, 0, true, 7, 7, 7.25f, 25},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TSegDisplay> d(make());
        d->PShowType = TSegDisplay::segtPercent;
        d->POwnParamBorders = c.own;
        d->POwnUpBorder = c.ownUp;
        d->POwnDownBorder = c.ownDown;
        known = c.known;
        passInfo = info(c.infoDown, c.infoUp);
        // The range is taken here and not at each update, so the borders and the passport
        // information must be set before this call, and the value delivered after it.
        d->SetWorkMode();
        deliver(d.get(), 0, c.value);
        EXPECT_FLOAT_EQ(d->PercentValue(), c.percent) << c.value;
    }
}

TEST_F(SegFixture, OnlyAChangedTextRepaints) {
    TSegDisplay *d = make();
    d->SetWorkMode();
    // Read after the switch to work mode, so that repaints caused by the switch itself are not
    // counted.
    int n = d->RepaintRequests();
    deliver(d, 0, 12.501f); // forced after work mode
    EXPECT_EQ(d->RepaintRequests(), ++n);
    // 12.503 rounds to the same two decimals as 12.501. The comparison is on the text shown, which
    // spares a repaint for noise below the last digit.
    deliver(d, 0, 12.503f); // the same "12.50"
    EXPECT_EQ(d->RepaintRequests(), n);
    deliver(d, 0, 12.51f);
    EXPECT_EQ(d->RepaintRequests(), ++n);
    deliver(d, 1, 12.51f); // the state changed
    EXPECT_EQ(d->RepaintRequests(), ++n);
    deliver(d, 1, 12.51f);
    EXPECT_EQ(d->RepaintRequests(), n);
    deliver(d, 77, 12.51f);
    EXPECT_EQ(d->RepaintRequests(), ++n);
    // While the state is bad the delivered value is ignored: 99 neither repaints nor replaces the
    // last good 12.51.
    deliver(d, 77, 99.0f); // a bad state keeps the value
    EXPECT_EQ(d->RepaintRequests(), n);
    EXPECT_FLOAT_EQ(d->LastValue(), 12.51f);
}

TEST_F(SegFixture, AdjustModeShowsZeroAndWorkModeBlankCells) {
    constexpr int B = TSegDisplay::kBlank, P = TSegDisplay::kPoint;
    TSegDisplay *d = make();
    deliver(d, 3, 42);
    // Set-up mode drops the delivered state 3 and value 42 and shows a plain zero, so the
    // indicator looks the same whatever came in before.
    d->SetAdjustMode();
    EXPECT_EQ(codes(d), (std::vector<int>{B, B, 0, P, 0, 0}));
    EXPECT_EQ(d->LastState(), 0);
    // In work mode no old value may be taken for a live one, so the digits stay blank until the
    // first update. The point cell remains but is drawn in the unlit colour.
    d->SetWorkMode();
    EXPECT_EQ(codes(d), (std::vector<int>{B, B, B, P, B, B}));
    EXPECT_TRUE(d->BlankDigits());
    EXPECT_EQ(d->GetPointColor(), d->GetUnlitColor());
}

TEST_F(SegFixture, PassportChangeTakesAnalogPassportsOnly) {
    TSegDisplay *d = make();
    // The textual form of a head nobody has set yet; its first group is the station, which is why
    // the refused change below must still leave station 0.
    EXPECT_EQ(d->GetPasspHeadObj()->GetPasspHeadStr(), QStringLiteral("$00$01$00$0000$01"));
    const TPasspHead discrete{3, 1, 0, 7};
    // The refusal goes by the value kind and must leave the old passport complete, not half
    // overwritten.
    EXPECT_FALSE(d->SetPassp(&discrete, vtDiscrete));
    EXPECT_EQ(d->GetPassp()->StationID, 0);
    EXPECT_TRUE(d->SetPassp(&kHead, vtAnalog));
    EXPECT_EQ(d->GetPassp()->PasspID, 0x00A0);
}

TEST_F(SegFixture, MouseInWorkModeShowsInformationWritesAndAcknowledges) {
    TSegDisplay *d = make();
    d->SetPassp(&kHead, vtAnalog);
    d->PAllowWrite = true;
    d->PShowAlarms = true;
    // Set-up mode: the mouse does nothing.
    d->SetAdjustMode();
    QTest::mouseClick(d, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(host.callsOf("ShowPasspInfo").empty());
    d->SetWorkMode();
    QTest::mouseClick(d, Qt::RightButton, {}, QPoint(5, 5));
    ASSERT_EQ(host.callsOf("ShowPasspInfo").size(), 1u);
    const QPoint g = d->mapToGlobal(QPoint(5, 5));
    // The first argument is the passport, which is skipped here. The position must arrive in
    // screen coordinates, not in those of the indicator.
    EXPECT_EQ(host.callsOf("ShowPasspInfo")[0].args.mid(1),
              (QStringList{QString::number(g.x()), QString::number(g.y())}));
    QPoint dialogAt;
    {
        // The click does not return until the dialog has closed, because it runs its own event
        // loop. The answer therefore has to be armed before the click.
        WhenModal answer([&](QWidget *w) {
            dialogAt = w->pos();
            w->close();
        });
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(answer.ran());
    }
    EXPECT_EQ(dialogAt, g + QPoint(2, 2));
    host.handle<bool(const TPasspHead &, TAlarm &)>("GetAlarm", [](const TPasspHead &, TAlarm &a) {
        a = {1, 0};
        return true;
    });
    // Writing is switched off so that no left press of the double click can open the modal write
    // dialog, which nothing here would close.
    d->PAllowWrite = false;
    QTest::mouseDClick(d, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(host.callsOf("CheckBackAlarm").size(), 1u);
    EXPECT_EQ(host.callsOf("CheckBackAlarm")[0].args.at(1), QStringLiteral("false"));
}

// ---------------------------------------------------------------------------------------------
// The property form.

TEST_F(SegFixture, PropertyFormWarnsAboutSizesThatCannotBeDrawn) {
    TSegDisplay *d = make();
    segd::TfrmSegdCfg form(d, false);
    // Called directly because the form is never shown here; it fills the controls from the
    // indicator.
    form.FormShow();
    struct Case {
        int t, h, w;
        const char *warning; // empty: accepted
    };
    // The least height is 3 * thickness + 2, which leaves one pixel for each of the two vertical
    // segments, and the least width is 2 * thickness + 1. For thickness 3 that is 11 and 7, for
    // thickness 1 it is 5 and 3. The first two cases lie one below each limit, the last two
    // exactly on them.
    const std::vector<Case> cases = {
        {3, 10, 10, "Для толщины цифры, равной 3,\nвысота, как минимум, должна быть равна 11"},
        {3, 11, 6, "Для толщины цифры, равной 3,\nширина, как минимум, должна быть равна 7"},
        {3, 11, 7, ""},
        {1, 5, 3, ""},
    };
    for (const Case &c : cases) {
        LogCapture log;
        form.SpEdThickness->setValue(c.t);
        form.SpEdHeight->setValue(c.h);
        form.SpEdWidth->setValue(c.w);
        const bool accepted = *c.warning == 0;
        // isHidden tells whether the example was hidden explicitly. isVisible would be false in
        // every case, as the form itself is not on screen.
        EXPECT_EQ(!form.FExample->isHidden(), accepted) << c.t << " " << c.h << " " << c.w;
        EXPECT_EQ(form.ApplyToIndicator(d, true), accepted);
        if (!accepted)
            EXPECT_TRUE(log.contains(std::string("SegDisplay.bpl - Внимание!: ") + c.warning)) << c.warning;
        else
            EXPECT_EQ(d->PCipherH, c.h);
    }
}

TEST_F(SegFixture, PropertyFormAppliesWritesTheFieldsAndReportsApplied) {
    TSegDisplay *d = make();
    d->SetPassp(&kHead, vtAnalog);
    // Plays the colour dialog: any request for a colour is answered with this one, which is later
    // expected in the background colour.
    host.handle<bool(TColor &)>("SelectColor", [](TColor &c) {
        c = 0x123456;
        return true;
    });
    // Cancel without Apply: false, nothing changed.
    {
        WhenModal answer([](QWidget *w) {
            auto *form = static_cast<segd::TfrmSegdCfg *>(w);
            EXPECT_FALSE(form->BtnApply->isEnabled());
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Свойства объекта \"Семисегментный индикатор\""));
            EXPECT_EQ(form->LblCipher->text(), QStringLiteral("T_WATER"));
            EXPECT_EQ(form->LblPasspID->text(), QStringLiteral("160"));
            form->SpEdHeight->setValue(30);
            EXPECT_TRUE(form->BtnApply->isEnabled());
            form->BtnCancel->click();
        });
        // Returns only when the form has closed, so the lambda above does all its work inside this
        // call.
        EXPECT_FALSE(d->ShowEditWindow(false, 100, 100));
        EXPECT_TRUE(answer.ran());
    }
    EXPECT_EQ(d->PCipherH, 20);
    // Apply, then Cancel: true, the fields written.
    {
        WhenModal answer([](QWidget *w) {
            auto *form = static_cast<segd::TfrmSegdCfg *>(w);
            form->TreeNav->setCurrentRow(1);
            form->SpEdHeight->setValue(30);
            // A flat frame has a single colour, so only the first colour button is available and
            // the one for the two-colour frames is disabled.
            form->RbBorderFlat->click();
            EXPECT_TRUE(form->BtnBorder->isEnabled());
            EXPECT_FALSE(form->BtnBorder1->isEnabled());
            form->RbBackUser->click();
            QTest::mouseClick(form->ShpBack, Qt::LeftButton);
            form->RbShowPercent->click();
            form->ChBoxOwnBorders->click();
            EXPECT_TRUE(form->SpEdUp->isEnabled());
            form->SpEdUp->setValue(5);
            // The lower border passes the upper one, which is pulled along from 5 to 10. The range
            // can become empty this way but never reversed.
            form->SpEdDown->setValue(10); // the upper follows
            // A click on the label has to act like a click on the check box beside it.
            QTest::mouseClick(form->LblAllowWrite, Qt::LeftButton);
            EXPECT_TRUE(form->ChBoxAllowWrite->isChecked());
            testing_support::grabToPng(form, "SegDisplay_form_look");
            form->BtnApply->click();
            EXPECT_FALSE(form->BtnApply->isEnabled());
            form->BtnCancel->click();
        });
        // The result says whether the indicator was changed, not which button closed the form:
        // Apply had already written the fields when Cancel was pressed.
        EXPECT_TRUE(d->ShowEditWindow(false, 100, 100));
        EXPECT_TRUE(answer.ran());
    }
    EXPECT_EQ(d->PCipherH, 30);
    EXPECT_EQ(d->PBorderType, TSegDisplay::segbdFlat);
    EXPECT_EQ(d->PColorBack, TColor(0x123456));
    EXPECT_EQ(d->PShowType, TSegDisplay::segtPercent);
    EXPECT_TRUE(d->POwnParamBorders);
    EXPECT_FLOAT_EQ(d->POwnUpBorder, 10);
    EXPECT_FLOAT_EQ(d->POwnDownBorder, 10);
    EXPECT_TRUE(d->PAllowWrite);
    // Height 30 with thickness 3 gives segLen 10, so 20 + 9, plus two indents of 2 and the flat
    // frame's 1 pixel on each side, make 35.
    EXPECT_EQ(d->height(), 2 * 10 + 9 + 4 + 2);
}

TEST_F(SegFixture, ANewIndicatorAsksForItsPassportAtOnce) {
    TSegDisplay *d = make();
    // Static because the host hands out pointers to these objects, and they must stay valid for
    // the whole time it can be asked.
    static TPasspHead chosen{4, 1, 0, 0x0033};
    static TPasspHeadPtrList list{&chosen};
    host.answer<TPasspHeadPtrList *>("SelectPassp", &list);
    WhenModal answer([](QWidget *w) {
        auto *form = static_cast<segd::TfrmSegdCfg *>(w);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Добавление объекта \"Семисегментный индикатор\""));
        EXPECT_TRUE(form->BtnApply->isEnabled());
        // The passport is chosen only after the form has come up, so the label is polled for at
        // most 200 * 10 ms, about two seconds. qWait keeps the event loop running; a plain sleep
        // would stop the choice from ever arriving.
        for (int i = 0; i < 200 && form->LblPasspID->text() != QStringLiteral("51"); ++i)
            QTest::qWait(10);
        EXPECT_EQ(form->LblPasspID->text(), QStringLiteral("51"));
        testing_support::grabToPng(form, "SegDisplay_form_value");
        form->BtnApply->click();
        // After the first Apply the object counts as existing, and the form goes on as an ordinary
        // property form.
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Свойства объекта \"Семисегментный индикатор\""));
        form->BtnOk->click();
    });
    EXPECT_TRUE(d->ShowEditWindow(true, 50, 50));
    ASSERT_EQ(host.callsOf("SelectPassp").size(), 1u);
    EXPECT_EQ(host.callsOf("SelectPassp")[0].args.at(0), QStringLiteral("1"));
    EXPECT_EQ(d->GetPassp()->StationID, 4);
    EXPECT_EQ(d->GetPassp()->PasspID, 0x33);
}

// ---------------------------------------------------------------------------------------------
// The write dialog.

class WriteDialogTest : public SegFixture {
  protected:
    void SetUp() override {
        SegFixture::SetUp();
        // The check box choice is stored between dialogs, so each test starts from a known one.
        HxParamValueCheckBorders::Write(true);
        host.handle<bool(TPassp *, QString &, uint8_t, bool)>(
            "WriteP", [this](TPassp *p, QString &error, uint8_t mode, bool skip) {
                // A copy, because the record belongs to the dialog and is gone when the dialog is.
                written.push_back(*p);
                modes.push_back({mode, skip});
                // Runs while the dialog is still waiting for the host's answer, the only moment at
                // which its busy look can be observed.
                if (inWrite)
                    inWrite();
                error = writeOk ? QString() : QStringLiteral("Аутентификация - Управление запрещено");
                return writeOk;
            });
    }
    std::vector<TPassp> written;
    std::vector<std::pair<uint8_t, bool>> modes;
    std::function<void()> inWrite;
    bool writeOk = true;
};

TEST_F(WriteDialogTest, ValuesOutsideTheBordersAreRefusedAndCorrected) {
    TSegDisplay *d = make();
    d->SetPassp(&kHead, vtAnalog);
    deliver(d, 0, 42.5f);
    struct Case {
        double value;
        double corrected; // the editor afterwards; NaN: written
    };
    // NaN marks the cases in which the value is written, since no real correction can be NaN. It
    // has to be tested with isnan, because NaN compares unequal even to itself.
    const double written_ = std::numeric_limits<double>::quiet_NaN();
    // Both borders belong to the range, so 100 and 0 are written. A value outside is replaced by
    // the nearer border, 150 by 100 and -5 by 0, but is not written: the user has to confirm the
    // corrected value with another click.
    const std::vector<Case> cases = {{150, 100}, {-5, 0}, {100, written_}, {0, written_}, {100.01, 100}};
    for (const Case &c : cases) {
        LogCapture log;
        written.clear();
        segd::TfrmPasspWrite dialog(d);
        // The editor starts from the last value the indicator read.
        EXPECT_DOUBLE_EQ(dialog.RxSpEdVal->value(), 42.5);
        EXPECT_EQ(dialog.GrpBox->title(), QStringLiteral(" T_WATER "));
        EXPECT_EQ(dialog.LblMeasure->text(), QStringLiteral("°C"));
        EXPECT_TRUE(dialog.ChBoxCheckBorders->isEnabled());
        dialog.RxSpEdVal->setValue(c.value);
        dialog.BtnOk->click();
        if (std::isnan(c.corrected)) {
            ASSERT_EQ(written.size(), 1u) << c.value;
            EXPECT_FLOAT_EQ(written[0].Value.AsFloat, float(c.value));
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        } else {
            EXPECT_TRUE(written.empty()) << c.value;
            EXPECT_DOUBLE_EQ(dialog.RxSpEdVal->value(), c.corrected);
            EXPECT_TRUE(log.contains("SegDisplay.bpl - Ошибка!: Значение параметра должно быть в диапазоне от 0 до 100"))
                << c.value;
        }
    }
    // Without the check, or without passport information, anything goes.
    {
        segd::TfrmPasspWrite dialog(d);
        dialog.ChBoxCheckBorders->setChecked(false);
        dialog.RxSpEdVal->setValue(1000);
        dialog.BtnOk->click();
        EXPECT_EQ(written.back().Value.AsFloat, 1000.0f);
    }
    // The argument is the default for a choice that was never stored, so getting false for a
    // default of true shows that it really was saved.
    EXPECT_FALSE(HxParamValueCheckBorders::Read(true)); // the choice was stored by the write
    // Without passport information there are no borders to compare with, so the check box is
    // disabled and -1000 goes through.
    known = false;
    {
        segd::TfrmPasspWrite dialog(d);
        EXPECT_FALSE(dialog.ChBoxCheckBorders->isEnabled());
        dialog.RxSpEdVal->setValue(-1000);
        dialog.BtnOk->click();
        EXPECT_EQ(written.back().Value.AsFloat, -1000.0f);
    }
}

TEST_F(WriteDialogTest, TheWriteRunsBusyThroughTheHostsRightsCheck) {
    JVMOI::SetScreenCursor(JVMOI::crACWait, QCursor(Qt::BusyCursor));
    TSegDisplay *d = make();
    d->SetPassp(&kHead, vtAnalog);
    deliver(d, 0, 1);
    segd::TfrmPasspWrite dialog(d);
    // Shown without exec, so the click below runs the whole write and returns here with the dialog
    // still open. It must be on screen, because isVisible is false for children of a hidden
    // window.
    dialog.show();
    bool busySeen = false;
    inWrite = [&] {
        busySeen = !dialog.BtnOk->isEnabled() && !dialog.BtnCncl->isEnabled() && !dialog.GrpBox->isEnabled() &&
                   dialog.LblWait->isVisible() && dialog.LblTime->isVisible() && QApplication::overrideCursor() &&
                   QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        testing_support::grabToPng(&dialog, "SegDisplay_write_busy");
    };
    writeOk = false;
    dialog.RxSpEdVal->setValue(55);
    LogCapture log;
    dialog.BtnOk->click();
    EXPECT_TRUE(busySeen);
    // The host's reason for the refusal is passed on to the user under the dialog's own message.
    EXPECT_TRUE(log.contains("SegDisplay.bpl - Ошибка!: Не удалось записать значение в паспорт:\nАутентификация - "
                             "Управление запрещено"));
    // Refused: the dialog stays open and usable.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.BtnOk->isEnabled());
    EXPECT_FALSE(dialog.LblWait->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0], (std::pair<uint8_t, bool>{0, false}));
    // Refers into written, so it may not be used after the second write below, which can move the
    // vector's elements.
    const TPassp &w = written[0];
    EXPECT_EQ(w.Head.StationID, kHead.StationID);
    EXPECT_EQ(w.Head.PasspID, kHead.PasspID);
    EXPECT_EQ(w.ValueType, vtAnalog);
    EXPECT_FLOAT_EQ(w.Value.AsFloat, 55);
    const int64_t now = platform::fileTimeNowUtc();
    // File times count in units of 100 ns, so 10000000 make a second and the tolerance is ten
    // minutes. The fixture's fixed record time lies far outside it, so a copied stamp would fail,
    // and so would local time in a zone some hours from UTC.
    EXPECT_LT(std::llabs(now - w.Time), 600LL * 10000000LL); // stamped now, as UTC
    // The indicator's own record is untouched by the dialog.
    EXPECT_FLOAT_EQ(d->LastRecord().Value.AsFloat, 1);
    writeOk = true;
    // The hook captures a local of this test by reference and checks the first write only, so it
    // is removed before the second.
    inWrite = nullptr;
    dialog.BtnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(segd::TfrmPasspWrite::ElapsedText(1234), QStringLiteral("1.23"));
    // Milliseconds are rounded to hundredths of a second, not cut: 5 ms gives 0.01, while 1234 ms
    // gives 1.23.
    EXPECT_EQ(segd::TfrmPasspWrite::ElapsedText(5), QStringLiteral("0.01"));
}

// ---------------------------------------------------------------------------------------------

TEST(SegDisplayRoundTrip, EveryStoredPropertySurvivesByteForByte) {
    testing_support::PackageUnderTest package(SEGDISPLAY_FILE);
    ASSERT_TRUE(package.loaded());
    const auto *cls = package.find(QStringLiteral("TSegDisplay"));
    ASSERT_NE(cls, nullptr);
    // Every value set here differs from the default in the class. A property lost while loading
    // would fall back to its default in the second save and make the two texts differ.
    const auto trip = testing_support::saveLoadSave(*cls, [](TControl *c) {
        c->property("PPasspHeadObj").value<TPasspHeadObject *>()->SetPasspHeadStr(QStringLiteral("$01$DE$02$00A0$01"));
        c->setProperty("PShowAlarms", true);
        c->setProperty("PAllowWrite", true);
        c->setProperty("PRepresent", "segrHex");
        c->setProperty("PShowType", "segtPercent");
        c->setProperty("POwnParamBorders", true);
        // This value and -12.25 have an exact binary form, so their text does not depend on how a
        // float is rounded when it is printed.
        c->setProperty("POwnUpBorder", 250.5f);
        c->setProperty("POwnDownBorder", -12.25f);
        c->setProperty("PCntCiphersBPoint", 5);
        c->setProperty("PCntCiphersAPoint", 1);
        c->setProperty("PCipherH", 31);
        c->setProperty("PCipherW", 14);
        c->setProperty("PCipherT", 4);
        c->setProperty("PSpace", 3);
        c->setProperty("PIndent", 5);
        c->setProperty("PColorVisSgAlarm", false);
        c->setProperty("PColorVisSg", QVariant::fromValue(TColor(0x0000FF)));
        c->setProperty("PColorNonVisSgTr", true);
        c->setProperty("PColorNonVisSg", QVariant::fromValue(TColor(0x202020)));
        c->setProperty("PColorBackType", "segcbAlarm");
        // A system colour has its top bit set, so it is stored as a negative number: 0x80000005
        // becomes -2147483643. The cast keeps the bits, and the text is checked below.
        c->setProperty("PColorBack", QVariant::fromValue(TColor(int32_t(0x80000005))));
        c->setProperty("PBorderType", "segbdConcave");
        c->setProperty("PBorderColor", QVariant::fromValue(TColor(0x00FF00)));
        c->setProperty("PBorderColor1", QVariant::fromValue(TColor(0x111111)));
        c->setProperty("PBorderColor2", QVariant::fromValue(TColor(0x222222)));
    });
    EXPECT_EQ(trip.first, trip.second);
    // Equal texts alone would also result if a property were missing from both saves, so some
    // entries are looked for by name and value. Enumerations must appear by name, not by number.
    for (const char *expected : {"<PPasspHeadObj>$01$DE$02$00A0$01</", "<PRepresent>segrHex</",
                                 "<PBorderType>segbdConcave</", "<POwnDownBorder>-12.25</", "<PCipherT>4</",
                                 "<PColorBack>-2147483643</"})
        EXPECT_NE(trip.first.find(expected), std::string::npos) << expected << "\n" << trip.first;
}

TEST_F(SegFixture, Screenshots) {
    QWidget strip;
    strip.resize(520, 70);
    strip.setAutoFillBackground(true);
    QPalette pal = strip.palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    strip.setPalette(pal);
    auto place = [&](int x, int y) {
        auto *d = new TSegDisplay(&strip);
        d->move(x, y);
        return d;
    };
    TSegDisplay *value = place(8, 8);
    value->SetWorkMode();
    // All indicators on this strip read the same fixture record, but each keeps its own copy from
    // its own update, so the later deliveries do not change what this one shows.
    deliver(value, 0, 12.5f);
    // The step of 82 leaves 11 pixels between indicators of the default width 71.
    TSegDisplay *alarm = place(90, 8);
    alarm->SetWorkMode();
    deliver(alarm, 4, -7.25f);
    TSegDisplay *error = place(172, 8);
    error->SetWorkMode();
    deliver(error, 254, 0);
    TSegDisplay *big = place(254, 8);
    big->SetCipherT(5);
    big->SetCipherH(40);
    big->SetCipherW(18);
    big->PColorBackType = TSegDisplay::segcbTransp;
    big->SetBorderType(TSegDisplay::segbdFlat);
    big->SetWorkMode();
    deliver(big, 0, 987.65f);
    TSegDisplay *over = place(8, 40);
    over->SetWorkMode();
    deliver(over, 0, 1234.5f);
    strip.show();
    const std::string path = testing_support::grabToPng(&strip, "SegDisplay_states");
    ASSERT_FALSE(path.empty());
    // The lit digit "1" of the first indicator is the zone colour of state 0, the unlit
    // segments grey.
    const QImage image = strip.grab().toImage();
    // Column 67 of the indicator is the first of its right indent, between the last digit and the
    // frame, so it shows the background whatever value is displayed.
    EXPECT_EQ(image.pixelColor(8 + 71 - 4, 8 + 6), platform::gdi::ResolveColor(0)); // black background
    segd::TfrmPasspWrite dialog(value);
    dialog.show();
    EXPECT_FALSE(testing_support::grabToPng(&dialog, "SegDisplay_write").empty());
}

} // namespace
