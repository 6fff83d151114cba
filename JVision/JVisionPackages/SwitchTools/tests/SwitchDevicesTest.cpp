// The five switching devices: their constructor settings, the size each drawing gives, what they
// show in each display state (sampled pixels), the hover and alarm frames, fault blinking, the
// direction glyphs, their property lists, the mimic-file round trip and a sheet of every device in
// every state and direction.
#include "CutOff.h"
#include "Ground.h"
#include "KRUswitch.h"
#include "PackageTestKit.h"
#include "Protector.h"
#include "Screenshot.h"
#include "Switch.h"
#include "SwitchToolsTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using enum TTemplay2Signals::TDirection;
using enum TTemplay2Signals::TActions;

// Voltage classes of the default table used below.
constexpr uint8_t kLine = 5;   // element: 51, 52, 153
constexpr uint8_t kOn = 4;     // on: 51, 133, 100
constexpr uint8_t kOff = 9;    // off: 1, 170, 0
constexpr uint8_t kFault = 13; // fault: 170, 0, 0
// A grey outside the four test classes, so a pixel that still has it was not drawn on.
const QColor kBackground(200, 200, 200);

// The two passports differ only in their last number. The cell reads the second one as its truck
// position instead of a fault, which several tests below rely on.
const TPasspHead kMain = swtest::Head(0, 1, 1, 3);
const TPasspHead kFaultPassp = swtest::Head(0, 1, 1, 4);

enum class Kind { Switch, CutOff, Ground, Protector, KRU };
// The order gives the rows of both screenshot sheets. ScreenshotGlyphs has the number five written
// into its sheet height, so a device added here needs more room there too.
const Kind kKinds[] = {Kind::Switch, Kind::CutOff, Kind::Ground, Kind::Protector, Kind::KRU};

const char *name(Kind k) {
    switch (k) {
    case Kind::Switch:
        return "TSwitch";
    case Kind::CutOff:
        return "TCutOff";
    case Kind::Ground:
        return "TGround";
    case Kind::Protector:
        return "TProtector";
    case Kind::KRU:
        return "TKRUswitch";
    }
    return "";
}

// The device gets owner as its parent and is also held by the returned pointer, so it must be
// destroyed before the owner; the tests keep it in a local or in a list declared after the owner.
std::unique_ptr<TTemplay2Signals> make(Kind k, QWidget *owner) {
    switch (k) {
    case Kind::Switch:
        return std::make_unique<TSwitch>(owner);
    case Kind::CutOff:
        return std::make_unique<TCutOff>(owner);
    case Kind::Ground:
        return std::make_unique<TGround>(owner);
    case Kind::Protector:
        return std::make_unique<TProtector>(owner);
    case Kind::KRU:
        return std::make_unique<TKRUswitch>(owner);
    }
    return nullptr;
}

QColor classColor(uint8_t index) {
    return platform::gdi::ResolveColor(VoltageClassTColor(index));
}

// The error mark's red, smoothed toward what it is written on (white or the grey background);
// none of the test classes.
bool isRed(const QColor &c) {
    // Blending red with white or grey keeps green and blue equal, which is what the test uses.
    // Half red on the grey background is about (227, 100, 100): red is at least 210 and 127 above
    // green, so it counts. The fault class (170, 0, 0) stops at the first condition.
    return c.red() >= 210 && c.green() == c.blue() && c.red() - c.green() >= 60;
}

int count(const QImage &image, const std::function<bool(const QColor &)> &match) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += match(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

int countColor(const QImage &image, const QColor &colour) {
    // rgb() leaves the alpha out, so only the three colour parts are compared, and exactly: a
    // smoothed edge pixel does not count.
    return count(image, [&](const QColor &c) { return c.rgb() == colour.rgb(); });
}

// The box of pixels that differ from the background colour.
QRect inkBox(const QImage &image, const QColor &background) {
    // Starts as a null rectangle, which united() ignores, so the first differing pixel sets the
    // box and an image without one returns it null. Pixels at (3, 5) and (7, 6) give a box 5 wide
    // and 2 high with its top left at (3, 5).
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() != background.rgb())
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// Pumps events until the condition holds or the time is up.
bool waitFor(const std::function<bool()> &done, int ms = 3000) {
    // The condition is tried before the first pump and once more after the loop. Timers fire only
    // while events are pumped, so once this returns true a blink phase holds still and the caller
    // can render it.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Globals because AlarmsChanged() is given a plain function. Tests set both before they announce
// an alarm, since the answer is read from them at the call.
bool gAlarmActive = false;
bool gAlarmAcknowledged = false;
bool hostAlarm(const TPasspHead &, TAlarm &alarm) {
    alarm.Active = gAlarmActive ? 1 : 0;
    alarm.Acknowledged = gAlarmAcknowledged ? 1 : 0;
    return true;
}

class SwitchDevices : public swtest::HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        // Gives the codes these tests use their own marks: 254, asked for before the first poll,
        // gives #, and 77, the status show() sends for a lost connection, gives ?. Codes up to 4
        // give an empty text.
        host_.handle<void(uint8_t, QString &)>("GetShortErrorString", [](uint8_t code, QString &text) {
            text = code <= 4     ? QString()
                   : code == 77  ? QStringLiteral("?")
                   : code == 254 ? QStringLiteral("#")
                                 : QStringLiteral("ОШ");
        });
        // Only after the handler is in place: registration hands the host to the package, which
        // may ask it from then on.
        registerHost();
        mimic_.resize(800, 600);
    }

    // The test colours and passports, linked.
    static void useTestClasses(TBasicPropsInOut &p, bool faultPassport) {
        p.ClassVoltageIndex = kLine;
        p.IOVClassIndexOn = kOn;
        p.IOVClassIndexOff = kOff;
        p.OOClrClassIndex = kFault;
        p.UseLink = true;
        p.UseOutOrder = faultPassport;
        p.IOPassport->PasspHead = kMain;
        p.OOPassport->PasspHead = kFaultPassp;
    }

    // A device with the test colours (and what setUp changes), its passports bound, in work mode.
    std::unique_ptr<TTemplay2Signals> linked(Kind k, bool faultPassport = false, QWidget *owner = nullptr,
                                             const std::function<void(TBasicPropsInOut &)> &setUp = {}) {
        auto d = make(k, owner ? owner : &mimic_);
        useTestClasses(d->Props(), faultPassport);
        // Runs after the test settings, so it can override them, and before binding and work mode,
        // so the device starts work with its final properties.
        if (setUp)
            setUp(d->Props());
        records_.Bind(*d);
        d->SetWorkMode();
        return d;
    }

    // Brings a linked device to a display state through its passports: 0 not polled yet, 1 on,
    // 2 off, 3 fault (needs the fault passport), 4 no connection.
    void show(TTemplay2Signals &d, int sost) {
        // State 0 is the absence of an answer, so nothing is delivered. It can be shown only on a
        // device that has had no record yet; one that has been polled cannot be brought back to it
        // here.
        if (sost == 0)
            return;
        // Status 0 is a good answer and 77 an error. For 2 the main value is off; for 1 and 3 it
        // is on, and 3 also sets the second passport. Without UseOutOrder a request for 3
        // therefore sends the same records as 1.
        records_.Set(kMain, sost == 4 ? 77 : 0, sost != 2);
        if (d.Props().UseOutOrder)
            records_.Set(kFaultPassp, 0, sost == 3);
        records_.Deliver(d);
    }

    static QImage render(TTemplay2Signals &d) {
        // Drawing fixes the device's size, so it comes before the image is made from size().
        d.Redraw();
        QImage image(d.size(), QImage::Format_ARGB32);
        image.fill(kBackground);
        // DrawChildren alone leaves out the widget's own background, so what the device does not
        // paint keeps the grey the image was filled with.
        d.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    QWidget mimic_;
    swtest::Records records_;
};

} // namespace

// Checks each constructor before a file or a passport has touched the device: captions, icon,
// which parts of the property window it offers, the texts for the two states and commands, and the
// 50 x 50 size it has before its first drawing.
TEST_F(SwitchDevices, ConstructorSettings) {
    struct Row {
        Kind kind;
        const char *caption, *icon;
        bool allDirections, colourBox;
        const char *tab, *info, *txt1, *txt0, *cmd1, *cmd0;
    };
    // The hexadecimal escapes 6f and 63 are the Latin letters o and c, which look the same as the
    // Cyrillic ones around them. They belong to the expected texts; typing the Cyrillic letters
    // instead would make the comparison fail.
    const Row rows[] = {
        {Kind::Switch, "Свойства выключателя", "SWITCH", false, true, "Включен", "Выключатель", "Включен", "Отключен",
         "Включить", "Отключить"},
        {Kind::CutOff, "Свойства разъединителя", "RAZED", true, true, "Включен", "Разъединитель", "Включен", "Отключен",
         "Включить", "Отключить"},
        {Kind::Ground, "Свойства заземления", "Ground", true, true, "Включено", "Заземление", "Включен\x6f",
         "Отключено", "Включить", "Отключить"},
        {Kind::Protector, "Свойства предохранителя", "PROTECTOR", false, false, "Установлен", "Предохранитель",
         "Установлен", "Отключен", "Установить", "Отключить"},
        {Kind::KRU, "Свойства ячейки КРУ \x63 выключателем", "KRUSWITCH", false, true, "Включен", "Выключатель",
         "Включен", "Отключен", "Включить", "Отключить"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(name(r.kind));
        auto d = make(r.kind, &mimic_);
        const TFormProps &f = d->FormProps();
        EXPECT_EQ(f.Caption, QString::fromUtf8(r.caption));
        EXPECT_EQ(f.IconName, QString::fromUtf8(r.icon));
        // The earthing switch names its icon Ground while the class table spells it GROUND, so
        // this also needs the icon lookup to accept either case.
        EXPECT_FALSE(SwitchToolsIcon(f.IconName).isNull());
        EXPECT_EQ(f.AllDirections, r.allDirections);
        EXPECT_EQ(f.ColorBoxVisible, r.colourBox);
        EXPECT_EQ(f.PasspTabCaption, QString::fromUtf8(r.tab));
        EXPECT_EQ(d->GetCInfo(), QString::fromUtf8(r.info));
        EXPECT_EQ(d->GetCTxt1(), QString::fromUtf8(r.txt1));
        EXPECT_EQ(d->GetCTxt0(), QString::fromUtf8(r.txt0));
        EXPECT_EQ(d->GetCCmd1(), QString::fromUtf8(r.cmd1));
        EXPECT_EQ(d->GetCCmd0(), QString::fromUtf8(r.cmd0));
        EXPECT_EQ(d->size(), QSize(50, 50));
        EXPECT_FALSE(d->GetCanControlBaseParam());
    }
    // The Latin letters of two texts.
    EXPECT_TRUE(TGround(&mimic_).GetCTxt1().endsWith(QLatin1Char('o')));
    EXPECT_TRUE(TKRUswitch(&mimic_).FormProps().Caption.contains(QStringLiteral("КРУ c ")));

    // The cell is the one device here whose second control set is checked, the one for its truck.
    // It starts in state 1, rolled in, and its state texts and command texts are the same words.
    TKRUswitch cell(&mimic_);
    EXPECT_EQ(cell.GetState(), 1);
    EXPECT_EQ(cell.GetC2Info(), QStringLiteral("Положение тележки"));
    EXPECT_EQ(cell.GetC2Txt1(), QStringLiteral("Вкатить"));
    EXPECT_EQ(cell.GetC2Txt0(), QStringLiteral("Выкатить"));
    EXPECT_EQ(cell.GetC2Cmd1(), QStringLiteral("Вкатить"));
    EXPECT_EQ(cell.GetC2Cmd0(), QStringLiteral("Выкатить"));
}

TEST_F(SwitchDevices, DrawnSizeByDirectionAndScale) {
    struct Row {
        Kind kind;
        TDirection direction;
        double scale, hostScale;
        uint8_t elWidth;
        QSize size;
    };
    // The sizes are multiples of a unit u = 3 x scale x host scale. The breaker is 12u by 8u: 36 x
    // 24 at u = 3 and 54 x 36 at u = 4.5. The cell is 20u by 13u, and at u = 3.75 its 48.75
    // becomes 49. A quarter turn swaps the two sides of these two, while the fuse grows to a
    // square. Rounding differs by device, so each drawing has its own rows.
    const Row rows[] = {
        // u = 3
        {Kind::Switch, ddAngle0, 1, 1, 1, {36, 24}},
        {Kind::Switch, ddAngle270, 1, 1, 1, {24, 36}},
        {Kind::CutOff, ddAngle0, 1, 1, 1, {42, 15}}, // 13.5 to 14, plus the line width
        {Kind::CutOff, ddAngle180, 1, 1, 1, {42, 14}},
        {Kind::CutOff, ddAngle90, 1, 1, 1, {12, 42}},
        {Kind::Ground, ddAngle0, 1, 1, 1, {18, 18}},
        {Kind::Ground, ddAngle90, 1, 1, 1, {18, 18}},
        {Kind::Protector, ddAngle0, 1, 1, 1, {31, 28}},
        {Kind::Protector, ddAngle270, 1, 1, 1, {31, 31}},
        {Kind::KRU, ddAngle180, 1, 1, 1, {60, 39}},
        {Kind::KRU, ddAngle90, 1, 1, 1, {39, 60}},
        // u = 4.5: halves go to the even neighbour
        {Kind::Switch, ddAngle180, 1.5, 1, 1, {54, 36}},
        {Kind::CutOff, ddAngle0, 1.5, 1, 1, {63, 21}},
        {Kind::CutOff, ddAngle270, 1.5, 1, 1, {18, 63}},
        {Kind::Ground, ddAngle180, 1.5, 1, 1, {27, 27}},
        {Kind::Protector, ddAngle0, 1.5, 1, 1, {46, 41}}, // 40.5 to 40
        {Kind::KRU, ddAngle0, 1.5, 1, 1, {90, 58}},       // 58.5 to 58
        // u = 3.75 (the host scale counts too), wider lines
        {Kind::Switch, ddAngle90, 1, 1.25, 2, {30, 45}},
        {Kind::CutOff, ddAngle0, 1, 1.25, 2, {52, 19}}, // 52.5 to 52; 16.875 to 17 plus 2
        {Kind::CutOff, ddAngle180, 1, 1.25, 2, {52, 17}},
        {Kind::Ground, ddAngle270, 1, 1.25, 2, {22, 22}}, // 22.5 truncated
        {Kind::Protector, ddAngle90, 1, 1.25, 2, {39, 39}},
        {Kind::Protector, ddAngle180, 1, 1.25, 2, {39, 35}},
        {Kind::KRU, ddAngle270, 1, 1.25, 2, {49, 75}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(name(r.kind)) + " direction " + std::to_string(r.direction) + " scale " +
                     std::to_string(r.scale) + " host " + std::to_string(r.hostScale));
        auto d = make(r.kind, &mimic_);
        d->SetScale(r.scale);
        d->SetDirection(r.direction);
        d->SetElWidth(r.elWidth);
        d->ScaleChanged(r.hostScale);
        d->SetWorkMode();
        d->Redraw();
        EXPECT_EQ(d->size(), r.size);
        // A second drawing at the new size keeps it.
        d->Redraw();
        EXPECT_EQ(d->size(), r.size);
    }
}

// At u = 3 the drawing is 36 x 24, with leads 6 wide on either side of a 24 x 24 square. The point
// (0, 12) is therefore on the left lead and (6, 12) on the square's left outline.
TEST_F(SwitchDevices, BreakerFillByState) {
    // Inside the square, clear of the leads and of the mark in the middle.
    const QPoint inside(9, 4);
    struct Row {
        int sost;
        TActions action;
        QColor fill;
        bool mark;
    };
    // State 3 comes twice because OOAction decides whether a fault recolours the square or is
    // drawn like an error, white with a mark.
    const Row rows[] = {
        {0, acError, Qt::white, true}, // not polled yet: white with the host's mark for 254
        {1, acError, classColor(kOn), false},
        {2, acError, classColor(kOff), false},
        {3, acChangeColor, classColor(kFault), false},
        {3, acError, Qt::white, true},
        {4, acError, Qt::white, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE("state " + std::to_string(r.sost) + " action " + std::to_string(r.action));
        auto d = linked(Kind::Switch, true);
        d->SetOOAction(r.action);
        show(*d, r.sost);
        ASSERT_EQ(d->DisplayState(), r.sost);
        const QImage image = render(*d);
        EXPECT_EQ(image.pixelColor(inside).rgb(), r.fill.rgb());
        // The outline and the leads keep the element's class.
        EXPECT_EQ(image.pixelColor(0, 12).rgb(), classColor(kLine).rgb());
        EXPECT_EQ(image.pixelColor(6, 12).rgb(), classColor(kLine).rgb());
        EXPECT_EQ(count(image, isRed) > 0, r.mark);
    }
}

TEST_F(SwitchDevices, BreakerLineWidthAndDiagonals) {
    // Line width 0 draws one pixel wide with no inset; 3 draws three wide, inset by one.
    for (uint8_t w : {0, 3}) {
        // At width 3 the outline covers x = 6 to 8, so (8, 12) is line there but already fill at
        // width 0; (10, 12) is fill for both.
        auto d = linked(Kind::Switch);
        d->SetElWidth(w);
        show(*d, 1);
        const QImage image = render(*d);
        EXPECT_EQ(image.pixelColor(6, 12).rgb(), classColor(kLine).rgb()) << int(w);
        EXPECT_EQ(image.pixelColor(8, 12).rgb(), (w == 0 ? classColor(kOn) : classColor(kLine)).rgb()) << int(w);
        EXPECT_EQ(image.pixelColor(10, 12).rgb(), classColor(kOn).rgb()) << int(w);
    }
    // The diagonals of the off state, in work mode only.
    auto d = linked(Kind::Switch);
    d->SetUseDiagInNOffSost(true);
    show(*d, 2);
    // The middle of the 36 x 24 drawing, where the two diagonals cross; without them the fill
    // shows there.
    const QPoint centre(18, 12);
    EXPECT_EQ(render(*d).pixelColor(centre).rgb(), classColor(kLine).rgb());
    show(*d, 1);
    EXPECT_EQ(render(*d).pixelColor(centre).rgb(), classColor(kOn).rgb());
    d->SetAdjustMode();
    d->Props().Sost = 2;
    EXPECT_EQ(render(*d).pixelColor(centre).rgb(), classColor(kOff).rgb());
}

TEST_F(SwitchDevices, DisconnectorBlade) {
    // (20, 10) lies on the closed blade and on no other part of direction 0.
    const QPoint onBlade(20, 10);
    auto bladeShown = [&](TTemplay2Signals &d) { return render(d).pixelColor(onBlade).rgb() != kBackground.rgb(); };

    // Set-up mode always shows it open, whatever the default state.
    for (uint8_t defaultSost : {0, 1, 2}) {
        TCutOff d(&mimic_);
        d.SetDefaultSost(defaultSost);
        d.SetAdjustMode();
        EXPECT_FALSE(bladeShown(d)) << int(defaultSost);
    }
    // Work mode without passports: the default state, 1 closed and 2 open.
    {
        TCutOff d(&mimic_);
        d.SetDefaultSost(1);
        d.SetWorkMode();
        EXPECT_TRUE(bladeShown(d));
        d.SetDefaultSost(2);
        d.SetWorkMode();
        EXPECT_FALSE(bladeShown(d));
    }
    // With passports: closed before the first answer and when on, open when off, gone on an error
    // (the mark drawn instead); colours by state.
    struct Row {
        int sost;
        bool blade;
        QColor lead;
        bool mark;
    };
    // States 0 and 2 have the same lead colour; the blade tells them apart.
    const Row rows[] = {
        {0, true, classColor(kOff), false},
        {1, true, classColor(kOn), false},
        {2, false, classColor(kOff), false},
        {4, false, classColor(kLine), true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.sost);
        auto d = linked(Kind::CutOff);
        show(*d, r.sost);
        const QImage image = render(*d);
        EXPECT_EQ(image.pixelColor(onBlade).rgb() != kBackground.rgb(), r.blade);
        EXPECT_EQ(image.pixelColor(2, 10).rgb(), r.lead.rgb());
        EXPECT_EQ(count(image, isRed) > 0, r.mark);
    }
    // A fault shown as an error: only the mark, and the size stays.
    auto d = linked(Kind::CutOff, true);
    d->SetOOAction(acError);
    // State 1 comes first to record the ordinary size, which the error drawing must keep even
    // though the device's own parts are gone from it.
    show(*d, 1);
    const QSize size = render(*d).size();
    show(*d, 3);
    const QImage image = render(*d);
    EXPECT_EQ(image.size(), size);
    EXPECT_GT(count(image, isRed), 0);
    for (uint8_t cls : {kLine, kOn, kOff, kFault})
        EXPECT_EQ(countColor(image, classColor(cls)), 0) << int(cls);
}

// Both devices get acChangeColor but answer differently: the earthing switch keeps its picture and
// changes colour, while the fuse also changes its picture, as a blown one is shown taken out of
// its place.
TEST_F(SwitchDevices, FaultColoursOfGroundAndFuse) {
    // The earthing switch takes the fault colour; the fuse is drawn removed, in the fault colour.
    {
        auto d = linked(Kind::Ground, true);
        d->SetOOAction(acChangeColor);
        show(*d, 3);
        const QImage image = render(*d);
        EXPECT_EQ(image.pixelColor(9, 2).rgb(), classColor(kFault).rgb()); // the stem
        show(*d, 1);
        EXPECT_EQ(render(*d).pixelColor(9, 2).rgb(), classColor(kOn).rgb());
    }
    auto d = linked(Kind::Protector, true);
    d->SetOOAction(acChangeColor);
    show(*d, 1);
    QImage image = render(*d);
    // Installed: the body from (0, 0) to (30, 12), its middle line at 6.
    EXPECT_EQ(image.pixelColor(15, 0).rgb(), classColor(kLine).rgb());
    EXPECT_EQ(image.pixelColor(15, 6).rgb(), classColor(kLine).rgb());
    EXPECT_EQ(image.pixelColor(15, 15).rgb(), kBackground.rgb());
    show(*d, 3);
    image = render(*d);
    // Removed: the body moved down to (0, 15)-(30, 27), the arrows left where it was.
    EXPECT_EQ(image.pixelColor(15, 0).rgb(), kBackground.rgb());
    // The removed body starts 15 lower, so its middle line goes from y = 6 to y = 21.
    EXPECT_EQ(image.pixelColor(15, 15).rgb(), classColor(kFault).rgb());
    EXPECT_EQ(image.pixelColor(15, 21).rgb(), classColor(kFault).rgb());
    EXPECT_EQ(image.pixelColor(1, 5).rgb(), classColor(kFault).rgb());
    EXPECT_EQ(countColor(image, classColor(kLine)), 0);
    // Off (removed) in the element's class.
    show(*d, 2);
    image = render(*d);
    // ConstructorSettings expects ColorBoxVisible to be false for the fuse; in keeping with that,
    // off is drawn in the element's class and not in kOff.
    EXPECT_EQ(image.pixelColor(15, 15).rgb(), classColor(kLine).rgb());
}

TEST_F(SwitchDevices, FaultBlinkingStartsOnceAndStops) {
    for (Kind k : kKinds) {
        SCOPED_TRACE(name(k));
        auto d = linked(k, true);
        d->SetOOAction(acBlink);
        show(*d, 3);
        // Blinking starts with a drawing, so the device is drawn before it is asked whether it
        // blinks.
        d->Redraw();
        // show(3) turns both passports on. For the cell the second one is the truck, so the
        // records mean a breaker that is on and rolled in.
        if (k == Kind::KRU) {
            // The cell shows the breaker's state on a rolled-in truck and never blinks.
            EXPECT_EQ(d->DisplayState(), 1);
            EXPECT_FALSE(d->Blinking());
            continue;
        }
        ASSERT_TRUE(d->Blinking());
        const TColor first = d->BlinkColor();
        EXPECT_EQ(first, VoltageClassTColor(kLine));
        // The colour alternates with the fault class.
        EXPECT_TRUE(waitFor([&] { return d->BlinkColor() != first; }));
        EXPECT_EQ(d->BlinkColor(), VoltageClassTColor(kFault));
        // Further drawings start no second timer; the fault clearing removes it at the next paint.
        auto *timer = d->findChild<QTimer *>();
        d->Redraw();
        EXPECT_EQ(d->findChild<QTimer *>(), timer);
        show(*d, 1);
        d->Redraw();
        EXPECT_FALSE(d->Blinking());
    }
}

TEST_F(SwitchDevices, CellTruckPositions) {
    // Rolled out (2) and off with diagonals: they cross in the middle of the breaker, which sits
    // lower than the rolled-in one.
    auto d = linked(Kind::KRU, true);
    d->SetUseDiagInNOffSost(true);
    // Both values go in before one Deliver(), so the cell gets truck and breaker together: the
    // second passport off means rolled out, the main one off means the breaker is open.
    records_.Set(kFaultPassp, 0, false);
    records_.Set(kMain, 0, false);
    records_.Deliver(*d);
    ASSERT_EQ(d->GetState(), 2);
    ASSERT_EQ(d->DisplayState(), 2);
    QImage image = render(*d);
    // The rolled-out breaker sits 15 lower: its middle is at y = 27 instead of 12. The points (21,
    // 9) and (21, 27) are used to tell the upper place from the lower one.
    EXPECT_EQ(image.pixelColor(30, 27).rgb(), classColor(kLine).rgb()); // the diagonals' crossing
    EXPECT_EQ(image.pixelColor(21, 27).rgb(), classColor(kOff).rgb());  // inside the breaker
    EXPECT_EQ(image.pixelColor(21, 9).rgb(), kBackground.rgb());        // no breaker at the top
    EXPECT_EQ(image.pixelColor(1, 12).rgb(), classColor(kLine).rgb());  // the lead stays
    // Rolled in (1) and on: the breaker at the top, no diagonals.
    records_.Set(kFaultPassp, 0, true);
    records_.Set(kMain, 0, true);
    records_.Deliver(*d);
    ASSERT_EQ(d->GetState(), 1);
    ASSERT_EQ(d->DisplayState(), 1);
    image = render(*d);
    EXPECT_EQ(image.pixelColor(30, 12).rgb(), classColor(kOn).rgb());
    EXPECT_EQ(image.pixelColor(21, 27).rgb(), kBackground.rgb());
    // No position known: only the fixed contacts and leads.
    d->SetState(0);
    image = render(*d);
    // The main passport still says on, so a pixel in the on colour here would mean that the
    // breaker was drawn although its position is unknown.
    EXPECT_EQ(countColor(image, classColor(kOn)), 0);
    EXPECT_EQ(image.pixelColor(1, 12).rgb(), classColor(kLine).rgb());
}

TEST_F(SwitchDevices, HoverFrame) {
    const QPointF at(2, 2);
    for (Kind k : kKinds) {
        SCOPED_TRACE(name(k));
        auto d = linked(k);
        // The constructor leaves control off, as ConstructorSettings checks, so it is allowed here
        // before hover is tried.
        d->SetCanControlBaseParam(true);
        show(*d, 1);
        QEnterEvent enter(at, at, at);
        QApplication::sendEvent(d.get(), &enter);
        const QImage image = render(*d);
        // The earthing switch takes no hover at all: both Hover() and the frame stay off for it.
        const bool frame = k != Kind::Ground;
        EXPECT_EQ(d->Hover(), frame);
        const int w = image.width(), h = image.height();
        // A raised frame: white along the top and left, grey along the right and bottom. The top
        // right corner is grey and the bottom left one white. Comparing with frame also demands
        // that the earthing switch shows neither colour at its points.
        EXPECT_EQ(image.pixelColor(w / 2, 0) == QColor(Qt::white), frame);
        EXPECT_EQ(image.pixelColor(0, h / 2) == QColor(Qt::white), frame);
        EXPECT_EQ(image.pixelColor(w - 1, h / 2) == QColor(0x80, 0x80, 0x80), frame);
        EXPECT_EQ(image.pixelColor(w / 2, h - 1) == QColor(0x80, 0x80, 0x80), frame);
        EXPECT_EQ(image.pixelColor(w - 1, 0) == QColor(0x80, 0x80, 0x80), frame);
        // The fuse's white edges stop one pixel short of the corners.
        EXPECT_EQ(image.pixelColor(0, h - 1) == QColor(Qt::white), frame && k != Kind::Protector);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(d.get(), &leave);
        EXPECT_FALSE(d->Hover());
        EXPECT_NE(render(*d).pixelColor(w / 2, 0), QColor(Qt::white));
    }
    // No frame over a fault.
    auto d = linked(Kind::Switch, true);
    d->SetCanControlBaseParam(true);
    d->SetOOAction(acChangeColor);
    show(*d, 3);
    QEnterEvent enter(at, at, at);
    QApplication::sendEvent(d.get(), &enter);
    // Hover is still recorded; it is the drawing that leaves the frame out.
    ASSERT_TRUE(d->Hover());
    const QImage image = render(*d);
    EXPECT_NE(image.pixelColor(image.width() / 2, 0), QColor(Qt::white));
}

TEST_F(SwitchDevices, AlarmFrameBlinksOverTheBreaker) {
    auto d = linked(Kind::Switch);
    d->SetIOAlarmUse(true);
    // Red and blue are equal in magenta, so the byte order of TColor plays no part, and no test
    // class has this colour.
    d->SetIOAlarmViewColor(TColor(0x00FF00FF)); // magenta
    const QColor frame(255, 0, 255);
    show(*d, 1);
    gAlarmActive = true;
    gAlarmAcknowledged = false;
    d->AlarmsChanged(&hostAlarm);
    // AlarmShown() holds for as long as the alarm is displayed, while AlarmFrameVisible() follows
    // the blink phase. Each render below that depends on the phase therefore waits for it first.
    ASSERT_TRUE(d->AlarmShown());
    ASSERT_TRUE(waitFor([&] { return d->AlarmFrameVisible(); }));
    QImage image = render(*d);
    // Points on the left and top edges of the frame; (9, 4) inside keeps the on colour, so the
    // frame is drawn over the breaker without filling it.
    EXPECT_EQ(image.pixelColor(1, 12), frame);
    EXPECT_EQ(image.pixelColor(18, 1), frame);
    EXPECT_EQ(image.pixelColor(9, 4).rgb(), classColor(kOn).rgb());
    ASSERT_TRUE(waitFor([&] { return !d->AlarmFrameVisible(); }));
    EXPECT_EQ(countColor(render(*d), frame), 0);
    // Acknowledged: the frame goes.
    gAlarmAcknowledged = true;
    d->AlarmsChanged(&hostAlarm);
    EXPECT_FALSE(d->AlarmShown());
    EXPECT_EQ(countColor(render(*d), frame), 0);
}

TEST_F(SwitchDevices, DirectionGlyphs) {
    struct Row {
        Kind kind;
        TDirection direction;
        QRect box;
    };
    // The boxes are built from two corners, both included: (0, 4) to (20, 17) is 21 x 14 pixels.
    const Row rows[] = {
        {Kind::Switch, ddAngle0, QRect(QPoint(0, 4), QPoint(20, 17))},
        {Kind::Switch, ddAngle90, QRect(QPoint(4, 0), QPoint(17, 20))},
        {Kind::Ground, ddAngle0, QRect(QPoint(3, 3), QPoint(16, 17))},
        {Kind::Ground, ddAngle180, QRect(QPoint(3, 3), QPoint(16, 16))},
        {Kind::Ground, ddAngle270, QRect(QPoint(3, 3), QPoint(16, 16))},
        {Kind::Ground, ddAngle90, QRect(QPoint(3, 3), QPoint(17, 16))},
        {Kind::Protector, ddAngle180, QRect(QPoint(1, 6), QPoint(18, 15))},
        {Kind::Protector, ddAngle270, QRect(QPoint(5, 1), QPoint(14, 18))},
        {Kind::KRU, ddAngle0, QRect(QPoint(0, 6), QPoint(19, 13))},
        {Kind::KRU, ddAngle270, QRect(QPoint(6, 0), QPoint(13, 19))},
        {Kind::CutOff, ddAngle0, QRect(QPoint(2, 7), QPoint(17, 11))},
        {Kind::CutOff, ddAngle270, QRect(QPoint(8, 2), QPoint(12, 17))},
    };
    const QColor face = QApplication::palette().color(QPalette::Button);
    auto glyph = [&](TTemplay2Signals &d, TDirection dir) {
        QImage image(30, 30, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            // The painter lives in its own block, because it must be finished before the image is
            // returned and read.
            QPainter p(&image);
            platform::gdi::PainterCanvas canvas(p, QApplication::palette());
            canvas.SetPenColor(platform::color::clBlack);
            d.DrawGlyph(canvas, dir);
        }
        return image;
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(name(r.kind)) + " " + std::to_string(r.direction));
        auto d = make(r.kind, &mimic_);
        const QImage image = glyph(*d, r.direction);
        // The button face fills 24 x 24, the picture is black on it.
        EXPECT_EQ(image.pixelColor(23, 23).rgb(), face.rgb());
        EXPECT_EQ(image.pixelColor(24, 24).alpha(), 0);
        // The transparent margin is cut off first; its RGB part is black, so inkBox would take it
        // for part of the picture.
        const QImage face24 = image.copy(0, 0, 24, 24);
        const QRect box = inkBox(face24, face);
        if (r.kind == Kind::CutOff) {
            // Slanted blades: their last pixel may fall either way.
            EXPECT_LE((box.topLeft() - r.box.topLeft()).manhattanLength(), 1) << box.x() << "," << box.y();
            EXPECT_LE((box.bottomRight() - r.box.bottomRight()).manhattanLength(), 1);
        } else {
            EXPECT_EQ(box, r.box) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
        }
        EXPECT_EQ(count(face24, [&](const QColor &c) { return c.rgb() != face.rgb() && c != QColor(Qt::black); }), 0);
    }
    // Where the pictures of two directions are the same, and where they differ.
    for (Kind k : kKinds) {
        auto d = make(k, &mimic_);
        // The breaker, fuse and cell glyphs look the same after half a turn. Those of the
        // disconnector and the earthing switch do not, so their four directions need four
        // pictures.
        const bool pairsDiffer = k == Kind::CutOff || k == Kind::Ground;
        EXPECT_EQ(glyph(*d, ddAngle0) != glyph(*d, ddAngle180), pairsDiffer) << name(k);
        EXPECT_EQ(glyph(*d, ddAngle270) != glyph(*d, ddAngle90), pairsDiffer) << name(k);
        EXPECT_NE(glyph(*d, ddAngle0), glyph(*d, ddAngle270)) << name(k);
    }
}

TEST_F(SwitchDevices, PropertyListsOfBreakerAndCell) {
    auto names = [](const TMOPropList &l, int from) {
        QStringList out;
        for (int i = from; i < l.Count(); ++i)
            out << l.GetItem(i)->Name;
        return out;
    };
    const QString diag = QStringLiteral("Изображать диагонали при НО состоянии");
    TMOPropList base, published, stored;
    {
        TCutOff plain(&mimic_);
        plain.GetPublishedMOPropList(base);
    }
    TSwitch breaker(&mimic_);
    breaker.GetPublishedMOPropList(published);
    breaker.GetStoredMOPropList(stored);
    // The breaker: the disconnector's list without DefaultSost, then the diagonals.
    EXPECT_EQ(published.Count(), base.Count());
    EXPECT_EQ(published.GetItem(published.Count() - 1)->Name, QStringLiteral("UseDiagInNOffSost"));
    EXPECT_EQ(published.GetItem(published.Count() - 1)->Text, diag);
    EXPECT_EQ(stored.GetItem(stored.Count() - 1)->Name, QStringLiteral("UseDiagInNOffSost"));
    // One name has left the disconnector's list and one has joined it, which is why the counts
    // above are equal although the lists differ.
    EXPECT_FALSE(names(published, 0).contains(QStringLiteral("DefaultSost")));

    TKRUswitch cell(&mimic_);
    TMOPropList cp, cs;
    cell.GetPublishedMOPropList(cp);
    cell.GetStoredMOPropList(cs);
    const QStringList setC = {"CanControlBaseParam",
                              "UseControlPassp",
                              "CPassport",
                              "CInfo",
                              "CTxt1",
                              "CClr1",
                              "CTxt0",
                              "CClr0",
                              "CCmd1",
                              "CCmd0",
                              "CCnf1",
                              "CCnf0",
                              "CEvt1",
                              "CEvt0"};
    // The usual step replaces the leading C by C2, so CInfo becomes C2Info. CanControlBaseParam
    // would turn into C2anControlBaseParam that way, and UseControlPassp would lose its U, so
    // these two take C2 in front of the full name.
    QStringList setC2;
    for (const QString &n : setC)
        setC2 << (n == "CanControlBaseParam" ? QStringLiteral("C2CanControlBaseParam")
                  : n == "UseControlPassp"   ? QStringLiteral("C2UseControlPassp")
                  : n == "CPassport"         ? QStringLiteral("C2Passport")
                                             : QStringLiteral("C2") + n.mid(1));
    // 30 is 2 single names and two sets of 14, so offset 0 is UseDiagInNOffSost, 2 begins the
    // first set, 4 is its passport and 16 begins the second.
    const int pubTail = cp.Count() - 30;
    EXPECT_EQ(names(cp, pubTail), QStringList({"UseDiagInNOffSost", "State"}) + setC + setC2);
    // Set C appears once only in the cell's published list (after the prefix).
    EXPECT_EQ(names(cp, 0).count(QStringLiteral("CInfo")), 1);
    EXPECT_EQ(cp.GetItem(pubTail + 1)->Text, QStringLiteral("Положение тележки"));
    EXPECT_EQ(cp.GetItem(pubTail + 2)->Text, QStringLiteral("1.Разрешить управление паспортом"));
    EXPECT_EQ(cp.GetItem(pubTail + 4)->Text, QStringLiteral("1.Управляющий паспорт"));
    EXPECT_EQ(cp.GetItem(pubTail + 16)->Text, QStringLiteral("2.Разрешить управление паспортом"));
    // The stored list ends with 16 names, the 2 single ones and the second set of 14; the first
    // set does not stand between them as it does in the published list.
    EXPECT_EQ(names(cs, cs.Count() - 16), QStringList({"UseDiagInNOffSost", "State"}) + setC2);
    EXPECT_EQ(cs.GetItem(cs.Count() - 1)->Text, QStringLiteral("2.Текст в БД событий при записи 0"));
    // Every name is a property the mimic file can store.
    for (const TMOPropList *l : {&cp, &cs})
        for (int i = 0; i < l->Count(); ++i)
            EXPECT_GE(cell.metaObject()->indexOfProperty(l->GetItem(i)->Name.toLatin1().constData()), 0)
                << l->GetItem(i)->Name.toStdString();
}

TEST_F(SwitchDevices, SaveLoadSave) {
    static testing_support::PackageUnderTest package(SWITCHTOOLS_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    struct Row {
        const char *cls;
        std::function<void(TControl *)> setUp;
    };
    // The objects come from the loaded package, so they are set up by property name and not
    // through the class types linked into the test.
    auto common = [](TControl *c) {
        c->setProperty("Direction", 2); // ddAngle270
        c->setProperty("Scale", 1.5);
        c->setProperty("ElWidth", 2);
        c->setProperty("UseLink", true);
        c->setProperty("UseOutOrder", true);
        c->setProperty("ClassVoltageIndex", 7);
        c->setProperty("IOVClassIndexOn", 8);
        c->setProperty("IOVClassIndexOff", 9);
        c->setProperty("OOAction", 2); // acBlink
        c->setProperty("IOAlarmUse", true);
        c->setProperty("IOAlarmViewColor", QVariant::fromValue(TColor(0x00FF00FF)));
        c->setProperty("CInfo", QStringLiteral("Ввод 1"));
        c->setProperty("CCnf1", QStringLiteral("Включить ввод?"));
        // A missing passport property is skipped here without a failure, but for OOPassport the
        // later search for its number in the saved text then fails.
        if (auto *p = c->property("IOPassport").value<TPasspHeadObject *>())
            p->SetPasspHeadStr(QStringLiteral("$00$01$01$0003"));
        if (auto *p = c->property("OOPassport").value<TPasspHeadObject *>())
            p->SetPasspHeadStr(QStringLiteral("$00$01$01$0004"));
    };
    const Row rows[] = {
        {"TSwitch",
         [&](TControl *c) {
             common(c);
             c->setProperty("UseDiagInNOffSost", true);
         }},
        {"TCutOff",
         [&](TControl *c) {
             common(c);
             c->setProperty("DefaultSost", 2);
         }},
        {"TGround", common},
        {"TProtector", common},
        {"TKRUswitch",
         [&](TControl *c) {
             common(c);
             c->setProperty("UseDiagInNOffSost", true);
             c->setProperty("State", 2);
             c->setProperty("C2CanControlBaseParam", true);
             c->setProperty("C2Info", QStringLiteral("Тележка"));
             if (auto *p = c->property("C2Passport").value<TPasspHeadObject *>())
                 p->SetPasspHeadStr(QStringLiteral("$00$01$01$0005"));
         }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.cls);
        const auto *cls = package.find(QString::fromLatin1(r.cls));
        ASSERT_NE(cls, nullptr);
        const testing_support::RoundTrip trip = testing_support::saveLoadSave(*cls, r.setUp);
        // The two texts are equal also when both saves drop a property, so a few values are looked
        // for in the first text as well. The direction must appear there by its name, not as the
        // number 2.
        EXPECT_EQ(trip.first, trip.second);
        EXPECT_NE(trip.first.find("ddAngle270"), std::string::npos);
        EXPECT_NE(trip.first.find("$00$01$01$0004"), std::string::npos);
        if (std::string(r.cls) == "TKRUswitch") {
            EXPECT_NE(trip.first.find("<C2Info>Тележка</C2Info>"), std::string::npos);
            EXPECT_NE(trip.first.find("<State>2</State>"), std::string::npos);
        }
        if (std::string(r.cls) == "TCutOff") {
            EXPECT_NE(trip.first.find("<DefaultSost>2</DefaultSost>"), std::string::npos);
        }
    }
}

TEST_F(SwitchDevices, ScreenshotSheet) {
    // Rows: each device in each direction; columns: set-up mode, states 0 to 4 (the cell: its truck
    // in the test position instead of a fault), hover, the alarm frame.
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    QPalette pal = sheet.palette();
    pal.setColor(QPalette::Window, kBackground);
    sheet.setPalette(pal);
    const int cellW = 100, labelW = 110;
    const char *columns[] = {"наладка",   "0 не опрошен", "1 вкл",     "2 откл",
                             "3 неиспр.", "4 ошибка",     "наведение", "авария"};
    constexpr int kColumns = 8;
    for (int c = 0; c < kColumns; ++c) {
        auto *l = new QLabel(QString::fromUtf8(columns[c]), &sheet);
        l->setGeometry(labelW + c * cellW, 2, cellW, 16);
    }
    gAlarmActive = true;
    gAlarmAcknowledged = false;
    // Declared after sheet, so the devices are destroyed before their parent; in the other order
    // the parent would delete them and these pointers would do it again.
    std::vector<std::unique_ptr<TTemplay2Signals>> devices;
    int top = 22;
    for (Kind k : kKinds) {
        for (TDirection dir : {ddAngle0, ddAngle180, ddAngle270, ddAngle90}) {
            int rowHeight = 0;
            for (int c = 0; c < kColumns; ++c) {
                // Goes through linked() as its setUp, so direction, scale and line width are set
                // before work mode; column 0 calls it directly.
                auto look = [dir](TBasicPropsInOut &p) {
                    p.Direction = dir;
                    p.Scale = 1.5;
                    p.ElWidth = 2;
                    p.OOAction = acChangeColor;
                    p.UseDiagInNOffSost = true;
                    p.IOAlarmUse = true;
                    p.C.Use = true;
                };
                std::unique_ptr<TTemplay2Signals> d;
                if (c == 0) {
                    d = make(k, &sheet);
                    useTestClasses(d->Props(), true);
                    look(d->Props());
                    d->SetAdjustMode();
                } else {
                    d = linked(k, true, &sheet, look);
                    // Columns 1 to 5 are states 0 to 4; columns 6 and 7 show hover and alarm on a
                    // device that is on, state 1.
                    const int sost = c >= 6 ? 1 : c - 1;
                    if (sost > 0) {
                        // The same main record as show() sends. It is written out here because the
                        // cell needs another value in its second passport: for states 1 and 4 the
                        // truck must be in, while show() would send off.
                        records_.Set(kMain, sost == 4 ? 77 : 0, sost != 2);
                        // The cell's second passport is its truck: rolled in, and out when off.
                        records_.Set(kFaultPassp, 0, k == Kind::KRU ? sost != 2 : sost == 3);
                        records_.Deliver(*d);
                    }
                    // Column 4 is the fault for the other devices; for the cell the truck is put
                    // in the test position by hand, after the records have been delivered.
                    if (k == Kind::KRU && sost == 3)
                        d->SetState(3);
                    if (c == 6) {
                        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
                        QApplication::sendEvent(d.get(), &enter);
                    }
                    if (c == 7)
                        d->AlarmsChanged(&hostAlarm);
                }
                d->move(labelW + c * cellW + 4, top + 4);
                d->Redraw();
                // Measured after Redraw(), which sets the real size; the tallest device of the row
                // decides where the next row starts.
                rowHeight = std::max(rowHeight, d->height());
                devices.push_back(std::move(d));
            }
            auto *l = new QLabel(QStringLiteral("%1 %2").arg(QString::fromLatin1(name(k))).arg(int(dir)), &sheet);
            l->setGeometry(4, top + 4 + rowHeight / 2 - 8, labelW - 8, 16);
            top += rowHeight + 14;
        }
    }
    sheet.resize(labelW + kColumns * cellW + 10, top + 6);
    sheet.show();
    for (auto &d : devices)
        d->show();
    // Every alarm frame in its shown phase (they started together).
    ASSERT_TRUE(waitFor([&] {
        for (auto &d : devices)
            if (d->AlarmShown() && !d->AlarmFrameVisible())
                return false;
        return true;
    }));
    const std::string path = testing_support::grabToPng(&sheet, "switchtools_devices");
    EXPECT_FALSE(path.empty());
}

TEST_F(SwitchDevices, ScreenshotGlyphs) {
    // The direction buttons' pictures: one row per device, directions 0, 1, 2, 3; enlarged.
    constexpr int kZoom = 3;
    // Each picture is 72 pixels plus a gap of 8, with one more gap at the end: 4 x 72 + 5 x 8 =
    // 328 wide and 5 x 80 + 8 = 408 high.
    QImage sheet(4 * 24 * kZoom + 5 * 8, 5 * (24 * kZoom + 8) + 8, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter out(&sheet);
    int row = 0;
    for (Kind k : kKinds) {
        auto d = make(k, &mimic_);
        for (int dir = 0; dir < 4; ++dir) {
            // Not filled beforehand: the glyph covers its 24 x 24 pixels with the button face
            // itself, as DirectionGlyphs checks.
            QImage glyph(24, 24, QImage::Format_ARGB32);
            {
                QPainter p(&glyph);
                platform::gdi::PainterCanvas canvas(p, QApplication::palette());
                canvas.SetPenColor(platform::color::clBlack);
                d->DrawGlyph(canvas, TDirection(dir));
            }
            out.drawImage(QPoint(8 + dir * (24 * kZoom + 8), 8 + row * (24 * kZoom + 8)),
                          glyph.scaled(24 * kZoom, 24 * kZoom));
        }
        ++row;
    }
    out.end();
    QLabel view;
    view.setPixmap(QPixmap::fromImage(sheet));
    view.resize(sheet.size());
    EXPECT_FALSE(testing_support::grabToPng(&view, "switchtools_device_glyphs").empty());
}
