// The transformer: its size by kind, windings, direction, width and scale; the fault passport and
// the looks it gives (colour change, error mark, blink) sampled in pixels; the right click; the
// round trip through a mimic file.
#include "SwitchToolsTestSupport.h"
#include "TU.h"

#include "PackageTestKit.h"
#include "Screenshot.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <list>
#include <memory>

namespace {

using T = TTemplayTrans;

// Default class colours used below.
const QColor kClass0(0, 207, 255); // "Неопределенный"
const QColor kClass8(255, 85, 85); // "Переменный 110 кВ"
const QColor kClass9(1, 170, 0);   // "Переменный 150 кВ"
const QColor kClass13(170, 0, 0);  // "Переменный 750 кВ"
const QColor kSilver(192, 192, 192);
// The text inside the error mark is found by this colour. Tests look for it with a tolerance of
// 40, which takes in softened glyph edges yet leaves out the class colours: kClass8 is 85 away in
// green and blue, kClass13 is 85 away in red.
const QColor kRed(255, 0, 0);

// The round trip test writes the same four numbers as hexadecimal text, $01$00$02$012C, where 012C
// is 300.
const TPasspHead kHead{1, 0, 2, 300};

// The tests build elements through make() or linked(), change the one shared record with set(),
// pass it on with deliver(), and read the result either from the element's state or from the
// pixels render() returns.
class TransformerTest : public swtest::HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        // Codes up to 4 give no text, which matches the statuses the element accepts as good. 43
        // and 77 get different marks so that two errors with the same look can still be told apart
        // on the drawing.
        host_.handle<void(uint8_t, QString &)>("GetShortErrorString", [](uint8_t code, QString &text) {
            text = code <= 4    ? QString()
                   : code == 43 ? QStringLiteral("-")
                   : code == 77 ? QStringLiteral("?")
                                : QStringLiteral("ОШ");
        });
        registerHost();
        mimic.resize(400, 300);
        mimic.show();
    }

    // The fault passport's record.
    void set(uint8_t status, uint8_t value) {
        // All linked elements are bound to kHead, so they share this one record: a later set()
        // changes what the next deliver() brings to each of them.
        TPassp &r = records[kHead];
        r.State = status;
        r.ValueType = vtDiscrete;
        // The wide field is cleared before the byte is written, so nothing of an earlier value can
        // stay beside the new byte. In the opposite order the zero could wipe the value out.
        r.Value.AsInt = 0;
        r.Value.AsByte = value;
    }
    // Stands in for one polling round of the normal group. set() does not notify the element, so a
    // test that changes the record has to call this before it looks at the element.
    void deliver(T *e) { e->PasspsChanged(pgNormal, records.GetState(), records.GetErrorText()); }

    // Edits a copy of the element's current properties and gives it back whole, so whatever the
    // callback leaves alone keeps its default. The element is a child of mimic, which deletes it;
    // a test may delete it earlier, as Qt then takes it off the parent's list.
    TTU *make(const std::function<void(T::TBasicPropsInOut &)> &set = {}) {
        auto *e = new TTU(&mimic);
        T::TBasicPropsInOut p = e->Props();
        if (set)
            set(p);
        e->SetProps(p);
        e->Redraw();
        e->show();
        return e;
    }
    // An element bound to the fault passport in work mode.
    TTU *linked(T::TActions action, const std::function<void(T::TBasicPropsInOut &)> &set = {}) {
        // The caller's changes come last, so they can override the link, the action or the fault
        // colour set here. Class 8 as the fault colour is what lets the tests recognise a fault by
        // counting kClass8 pixels.
        TTU *e = make([&](T::TBasicPropsInOut &p) {
            p.UseLink = true;
            p.SignalAction = action;
            p.SignalClrClassIndex = 8;
            if (set)
                set(p);
        });
        // The passport and the work mode are set before the element is asked for its passports,
        // because that request is answered from them. An element that is not linked asks for
        // nothing.
        e->Passport()->PasspHead = kHead;
        e->SetWorkMode();
        // Wraps the table's own add procedure to note the group the element asked for. The
        // procedure's answer has to be passed back, since a refusal is what puts the element into
        // its error look.
        e->AddAllPasspsToGroups([this](const TPasspHead &head, TPasGroup group) {
            lastGroup = group;
            return records.AddProc()(head, group);
        });
        return e;
    }

    // Parent of the elements, so it owns them. As the first member declared here it is destroyed
    // after records and lastGroup.
    QWidget mimic;
    swtest::Records records;
    // Starts as a group other than the expected one, so finding pgNormal later proves that the
    // element really made its request.
    TPasGroup lastGroup = pgFast;
};

// The element drawn on a transparent image of its size.
QImage render(T *e) {
    // Rendering is more than a look at the element: in work mode this drawing also drives the
    // blinking, and the blink test relies on a render to stop the timer after the fault has gone.
    e->Redraw();
    QImage image(e->size(), QImage::Format_ARGB32);
    // Whatever the element leaves undrawn stays at alpha 0, and count() skips it.
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is returned.
        QPainter p(&image);
        platform::gdi::PainterCanvas canvas(p);
        e->Draw(canvas, e->Props(), e->WorkMode());
    }
    return image;
}

// Pixels of that colour (at least half covered, colour within a small tolerance).
int count(const QImage &image, const QColor &color, int tolerance = 10) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The alpha limit of 128 drops the faint edge pixels of smoothed lines. Each channel
            // is compared on its own, so with the default tolerance a pixel that is off by 11 in a
            // single channel is not counted.
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() >= 128 && std::abs(c.red() - color.red()) <= tolerance &&
                std::abs(c.green() - color.green()) <= tolerance && std::abs(c.blue() - color.blue()) <= tolerance)
                ++n;
        }
    return n;
}

// Recognises the blink timer by its 400 ms interval among the element's child timers. A stopped
// timer gives null just as a missing one does, so null means "not blinking". A change of the
// interval in the element has to be repeated here.
QTimer *blinkTimer(T *e) {
    for (QTimer *t : e->findChildren<QTimer *>())
        if (t->interval() == 400 && t->isActive())
            return t;
    return nullptr;
}

// Moves the blinking on by one phase without waiting 400 ms. The signal is emitted by name because
// QTimer keeps timeout private to itself. A failed assertion leaves this helper but not the test
// that called it.
void tick(T *e) {
    QTimer *t = blinkTimer(e);
    ASSERT_NE(t, nullptr);
    QMetaObject::invokeMethod(t, "timeout");
}

// ---------------------------------------------------------------------------------------------

struct SizeCase {
    // Becomes the ending of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    T::TTransType type;
    T::TTransVariety variety;
    T::TDirection direction;
    int penWidth;
    // scale goes in through the properties and hostScale through ScaleChanged; the two multiply in
    // the unit.
    double scale, hostScale;
    // The expected widget size in pixels, pen width included.
    int width, height;
};

class TransformerSize : public TransformerTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TransformerSize, FollowsKindWindingsDirectionWidthAndScale) {
    const SizeCase &c = GetParam();
    auto *e = new TTU(&mimic);
    // The host's scale is given before the properties are, so this also checks that SetProps does
    // not put it back.
    e->ScaleChanged(c.hostScale);
    T::TBasicPropsInOut p = e->Props();
    p.ElementType = c.type;
    p.TransVariety = c.variety;
    p.Direction = c.direction;
    p.PenWidth = c.penWidth;
    p.Scale = c.scale;
    e->SetProps(p);
    // Brings the widget to the size its properties call for; the round trip test calls it for the
    // same reason. The size is compared after it.
    e->AfterRestoreProperties(false);
    // For example scale 1.5 with host scale 1 gives 4.5, and scale 1 with host scale 0.5 gives
    // 1.5.
    EXPECT_DOUBLE_EQ(e->Unit(), c.scale * 3 * c.hostScale);
    EXPECT_EQ(e->size(), QSize(c.width, c.height));
}

// The horizontal two-winding rows fit 16u + 1 by 9u: u = 3 gives 49 by 27, u = 4.5 gives 73 by 40
// and u = 1.5 gives 25 by 14. A pen wider than 1 adds twice its width both ways, so threeDown is
// three turned on its side, 43 by 46, plus 4. The current transformer fits 3u by 12u + 1, that is
// 9 by 37 at u = 3 and 14 by 55 at u = 4.5.
INSTANTIATE_TEST_SUITE_P(Cases, TransformerSize,
                         ::testing::Values(
                             // A new element: u = 3.
                             SizeCase{"new", T::tpU, T::ttTwo, T::ddAngle0, 1, 1, 1, 49, 27},
                             SizeCase{"u2left", T::tpU, T::ttTwo, T::ddAngle180, 1, 1, 1, 49, 27},
                             SizeCase{"u2up", T::tpU, T::ttTwo, T::ddAngle90, 1, 1, 1, 25, 49},
                             // Width 3: every offset F is 3, the size grows by 6.
                             SizeCase{"width3", T::tpU, T::ttTwo, T::ddAngle0, 3, 1, 1, 55, 33},
                             SizeCase{"width3up", T::tpU, T::ttTwo, T::ddAngle270, 3, 1, 1, 31, 55},
                             SizeCase{"three", T::tpU, T::ttThree, T::ddAngle180, 1, 1, 1, 46, 43},
                             SizeCase{"threeDown", T::tpU, T::ttThree, T::ddAngle270, 2, 1, 1, 47, 50},
                             // Halves to the even neighbour: 9u = 40.5 -> 40, 13.5 -> 14.
                             SizeCase{"scale15", T::tpU, T::ttTwo, T::ddAngle0, 1, 1.5, 1, 73, 40},
                             SizeCase{"host05", T::tpU, T::ttTwo, T::ddAngle0, 1, 1, 0.5, 25, 14},
                             // The current transformer ignores the width.
                             SizeCase{"current", T::tpI, T::ttTwo, T::ddAngle0, 1, 1, 1, 9, 37},
                             SizeCase{"currentWidth3", T::tpI, T::ttThree, T::ddAngle180, 3, 1, 1, 9, 37},
                             SizeCase{"currentSide", T::tpI, T::ttTwo, T::ddAngle90, 1, 1, 1, 37, 9},
                             SizeCase{"currentScale15", T::tpI, T::ttThree, T::ddAngle270, 1, 1.5, 1, 55, 14}),
                         [](const auto &info) { return std::string(info.param.name); });

// The two windings get different symbols on purpose. Were they to swap places when the direction
// is reversed, the images would differ; equal images show that with two windings only the axis
// matters. With three windings the reversed picture must differ.
TEST_F(TransformerTest, TwoWindingsDrawAlikeInOppositeDirections) {
    auto image = [&](T::TDirection d, T::TTransVariety v) {
        return render(make([&](T::TBasicPropsInOut &p) {
            p.Direction = d;
            p.TransVariety = v;
            p.Winding1 = T::wWye;
            p.Winding2 = T::wTriangle;
        }));
    };
    EXPECT_EQ(image(T::ddAngle0, T::ttTwo), image(T::ddAngle180, T::ttTwo));
    EXPECT_EQ(image(T::ddAngle270, T::ttTwo), image(T::ddAngle90, T::ttTwo));
    EXPECT_NE(image(T::ddAngle0, T::ttThree), image(T::ddAngle180, T::ttThree));
}

TEST_F(TransformerTest, WindingSymbolsAreDrawnInTheirCircles) {
    // Each symbol adds its own lines: every kind draws differently and wNone adds nothing.
    std::vector<QImage> images;
    // The order matters to the checks after the loop, which take images[0] as the bare circles,
    // images[1] as the wye and images[2] as the wye with its null line.
    for (T::TWinding w : {T::wNone, T::wWye, T::wWyeNull, T::wTriangle, T::wOpenTriangle, T::w3SinglePhase}) {
        images.push_back(render(make([&](T::TBasicPropsInOut &p) {
            p.Scale = 2;
            p.Winding1 = w;
        })));
        // Compares the newest image with each earlier one, so by the end every pair has been
        // compared. On the first pass there is nothing to compare and the loop does not run.
        for (size_t i = 0; i + 1 < images.size(); ++i)
            EXPECT_NE(images[i], images.back()) << "winding " << w;
    }
    // The pixel count of the circles without a symbol, the base that the wye has to exceed.
    const int plain = count(images[0], kClass0);
    EXPECT_GT(count(images[1], kClass0), plain);
    EXPECT_GT(count(images[2], kClass0), count(images[1], kClass0)); // the wye and its null line
}

TEST_F(TransformerTest, ColouredWindingsAndTheCurrentTransformerIgnoringThem) {
    // Indexes into the voltage class table: 9 and 13 are the classes whose colours are kClass9 and
    // kClass13.
    auto set = [](T::TBasicPropsInOut &p) {
        p.UseColorWindings = true;
        p.WindingVI1 = 9;
        p.WindingVI2 = 13;
    };
    const QImage voltage = render(make(set));
    EXPECT_GT(count(voltage, kClass9), 20);
    EXPECT_GT(count(voltage, kClass13), 20);
    // No pixel of the default class may remain: with both windings coloured, no part of the
    // drawing falls back to the element's own class.
    EXPECT_EQ(count(voltage, kClass0), 0);

    const QImage current = render(make([&](T::TBasicPropsInOut &p) {
        set(p);
        p.ElementType = T::tpI;
        p.PenWidth = 4;
    }));
    EXPECT_GT(count(current, kClass0), 10);
    // Counts cannot be negative, so a zero sum means that neither colour occurs. The other tests
    // use the same shortcut.
    EXPECT_EQ(count(current, kClass9) + count(current, kClass13), 0);
}

// ---------------------------------------------------------------------------------------------
// The fault passport.

TEST_F(TransformerTest, PassportStatesGiveTheLook) {
    // A status up to 4 is good, and the look then depends on whether the value, taken as zero or
    // non-zero, equals valueSet. {0, 0, false} is a fault because 0 matches false; {2, 7, false}
    // is normal because 7 counts as 1. Above 4 the status decides alone: 77 with a matching value
    // and 5 with a non-matching one are both errors, and these are the rows with a hint.
    struct Case {
        uint8_t status, value;
        bool valueSet;
        uint8_t look;
        bool hint;
    } cases[] = {
        {0, 1, true, T::kLookFault, false},  {4, 0, true, T::kLookNormal, false},
        {0, 0, false, T::kLookFault, false}, {2, 7, false, T::kLookNormal, false}, // non-zero is 1
        {77, 1, true, T::kLookError, true},  {5, 0, true, T::kLookError, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << int(c.status) << " value " << int(c.value));
        // A new element for each row, so a look or hint left by one status cannot make the next
        // row pass.
        TTU *e = linked(T::acError, [&](T::TBasicPropsInOut &p) { p.ValueSet = c.valueSet; });
        set(c.status, c.value);
        deliver(e);
        EXPECT_EQ(e->LookState(), c.look);
        EXPECT_EQ(e->HintShown(), c.hint);
        if (c.hint) {
            EXPECT_EQ(e->Hint(), QStringLiteral("status %1").arg(c.status));
            EXPECT_EQ(e->LastPasspError(), c.status);
        }
        // Deleted here rather than with mimic, so the elements of earlier rows do not pile up on
        // it.
        delete e;
    }
    EXPECT_EQ(lastGroup, pgNormal);
    ASSERT_FALSE(records.added.empty());
    EXPECT_EQ(records.added.back().PasspID, kHead.PasspID);
}

TEST_F(TransformerTest, ErrorThenGoodStatusRestoresTheLook) {
    TTU *e = linked(T::acChangeColor);
    set(77, 1);
    // The value 1 on its own would be a fault; status 77 takes precedence and the element shows
    // the error instead.
    deliver(e);
    ASSERT_EQ(e->LookState(), T::kLookError);
    QImage image = render(e);
    // The silver ground of the mark covers more than half of the element, which tells it from a
    // few stray grey pixels.
    EXPECT_GT(count(image, kSilver), e->width() * e->height() / 2);
    EXPECT_GT(count(image, kRed, 40), 5); // "?"
    set(0, 1);
    deliver(e);
    EXPECT_EQ(e->LookState(), T::kLookFault);
    EXPECT_FALSE(e->HintShown());
    image = render(e);
    // A good status has to take away the whole mark. What is left is the fault look, in which
    // class 8 replaces the element's own colour entirely.
    EXPECT_EQ(count(image, kSilver), 0);
    EXPECT_GT(count(image, kClass8), 20);
    EXPECT_EQ(count(image, kClass0), 0);
}

TEST_F(TransformerTest, ANewErrorStatusRepaintsThoughTheLookStays) {
    TTU *e = linked(T::acError);
    set(77, 0);
    deliver(e);
    // Lets the paints caused by showing the element and by the first delivery happen now, before
    // the counter is attached; otherwise they would be counted below.
    QApplication::processEvents();
    struct Counter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *ev) override {
            if (ev->type() == QEvent::Paint)
                ++paints;
            // The event is passed on, so the element still paints as usual while it is being
            // counted.
            return false;
        }
    } counter;
    // The counter is destroyed before the element is, and Qt then drops it from the element's
    // filters by itself.
    e->installEventFilter(&counter);
    deliver(e); // the same status: nothing to repaint
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    set(43, 0);
    // Both 77 and 43 give kLookError, but the short text changes from "?" to "-". An element that
    // compared just its look would keep the old text on the screen.
    deliver(e);
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    EXPECT_EQ(e->LastPasspError(), 43);
}

TEST_F(TransformerTest, RefusedPassportShowsAnEmptyErrorMark) {
    // Has to be in the list before linked() runs, as the refusal happens while the element is
    // adding its passport there.
    records.refused.push_back(kHead);
    TTU *e = linked(T::acBlink);
    // Nothing has been delivered yet: the refusal alone brings the error look and its hint.
    EXPECT_EQ(e->LookState(), T::kLookError);
    EXPECT_TRUE(e->HintShown());
    EXPECT_EQ(e->Hint(), QStringLiteral("Паспорт не удалось добавить в группу опроса"));
    deliver(e); // no record: nothing changes
    EXPECT_EQ(e->LookState(), T::kLookError);
    const QImage image = render(e);
    EXPECT_GT(count(image, kSilver), 0);
    // There is no status to show, so the mark is silver without any red text.
    EXPECT_EQ(count(image, kRed, 40), 0);
    EXPECT_GT(count(image, kClass0), 10); // the outline over the mark
}

TEST_F(TransformerTest, WithoutLinkNothingIsPolledOrShown) {
    TTU *e = make();
    e->Passport()->PasspHead = kHead;
    e->SetWorkMode();
    // Called directly instead of through linked(), which would switch the link on. The passport
    // and the work mode are in place, so the missing link is the one reason left for asking
    // nothing.
    e->AddAllPasspsToGroups(records.AddProc());
    EXPECT_TRUE(records.added.empty());
    set(0, 1);
    // The same record puts a linked element into its fault look; here it must have no effect.
    deliver(e);
    EXPECT_EQ(e->LookState(), T::kLookNormal);
    QTest::mousePress(e, Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_TRUE(host_.callsOf("ShowPasspInfo").empty());
}

TEST_F(TransformerTest, FaultLooksByAction) {
    // acChangeColor: the whole element, windings included, in the fault colour.
    TTU *change = linked(T::acChangeColor, [](T::TBasicPropsInOut &p) {
        p.UseColorWindings = true;
        p.WindingVI1 = 9;
        p.WindingVI2 = 13;
        p.Winding1 = T::wWye;
    });
    set(0, 1);
    deliver(change);
    QImage image = render(change);
    EXPECT_GT(count(image, kClass8), 30);
    // The fault colour wins over the windings' own colours, so neither of them may show through.
    EXPECT_EQ(count(image, kClass9) + count(image, kClass13), 0);
    EXPECT_EQ(count(image, kSilver), 0);

    // acError: the silver mark without text (no passport error yet) under the normal outline.
    TTU *error = linked(T::acError);
    // No new set() is needed: the record still holds status 0 and value 1 from the first element.
    deliver(error);
    image = render(error);
    EXPECT_GT(count(image, kSilver), error->width() * error->height() / 2);
    EXPECT_EQ(count(image, kRed, 40), 0);
    EXPECT_GT(count(image, kClass0), 10); // the outline over the mark
    EXPECT_EQ(count(image, kClass8), 0);

    // In the editor the same element shows its normal look.
    error->SetAdjustMode();
    image = render(error);
    EXPECT_EQ(count(image, kSilver), 0);
    // In work mode this look comes without a hint, as the first row of PassportStatesGiveTheLook
    // shows; going back to the editor turns the hint on.
    EXPECT_TRUE(error->HintShown());
}

TEST_F(TransformerTest, BlinkAlternatesAndStopsWhenTheFaultIsGone) {
    // Both windings take class 9, so the normal look is entirely in kClass9 and the fault look
    // entirely in kClass8. A zero count of one of them then tells exactly which phase is drawn.
    TTU *e = linked(T::acBlink, [](T::TBasicPropsInOut &p) {
        p.UseColorWindings = true;
        p.WindingVI1 = 9;
        p.WindingVI2 = 9;
    });
    set(0, 1);
    deliver(e);
    // The element is drawn before the timer is looked for, since the blinking goes together with
    // the drawing.
    QImage image = render(e);
    ASSERT_NE(blinkTimer(e), nullptr);
    // The fault shows at once, then the normal look (the winding colours) and the fault again.
    EXPECT_GT(count(image, kClass8), 20);
    EXPECT_EQ(count(image, kClass9), 0);
    // Each tick turns the phase over and the render after it shows the new one: fault, normal,
    // then fault again after the second tick.
    tick(e);
    image = render(e);
    EXPECT_GT(count(image, kClass9), 20);
    EXPECT_EQ(count(image, kClass8), 0);
    tick(e);
    image = render(e);
    EXPECT_GT(count(image, kClass8), 20);
    EXPECT_EQ(count(image, kClass9), 0);

    set(0, 0);
    deliver(e);
    EXPECT_NE(blinkTimer(e), nullptr); // until the next drawing
    image = render(e);
    // The delivery changed the state, but it took this drawing to stop the timer. A test that
    // checked right after deliver() would still find it running.
    EXPECT_EQ(blinkTimer(e), nullptr);
    EXPECT_GT(count(image, kClass9), 20);

    // The mode changes stop it as well.
    set(0, 1);
    deliver(e);
    render(e);
    ASSERT_NE(blinkTimer(e), nullptr);
    e->SetAdjustMode();
    // No render in between: leaving the work mode stops the timer at once.
    EXPECT_EQ(blinkTimer(e), nullptr);
}

TEST_F(TransformerTest, RightClickShowsPassportInformationInWorkModeOnly) {
    TTU *e = linked(T::acError);
    // Puts the element away from the corner of the mimic, so a position wrongly taken relative to
    // the element or the mimic would not match the global one.
    e->move(20, 30);
    QTest::mousePress(e, Qt::LeftButton, {}, QPoint(3, 4));
    EXPECT_TRUE(host_.callsOf("ShowPasspInfo").empty());
    QTest::mousePress(e, Qt::RightButton, {}, QPoint(3, 4));
    // The host keeps the arguments as text; numbers 1 and 2 are the global x and y of the press.
    auto calls = host_.callsOf("ShowPasspInfo");
    ASSERT_EQ(calls.size(), 1u);
    const QPoint at = e->mapToGlobal(QPoint(3, 4));
    EXPECT_EQ(calls[0].args.value(1), QString::number(at.x()));
    EXPECT_EQ(calls[0].args.value(2), QString::number(at.y()));
    e->SetAdjustMode();
    QTest::mousePress(e, Qt::RightButton, {}, QPoint(3, 4));
    // The total is still 1, so the press in the editor added no call.
    EXPECT_EQ(host_.callsOf("ShowPasspInfo").size(), 1u);
}

TEST_F(TransformerTest, PrintHidesOnlyWhenAsked) {
    TTU *hidden = make([](T::TBasicPropsInOut &p) { p.IsHideInPrint = true; });
    TTU *shown = make();
    hidden->BeforePrint();
    shown->BeforePrint();
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_TRUE(shown->isVisible());
    // Hiding lasts for the printing only: AfterPrint makes the element visible again.
    hidden->AfterPrint();
    EXPECT_TRUE(hidden->isVisible());
}

TEST_F(TransformerTest, Screenshot) {
    QWidget strip;
    strip.setAutoFillBackground(true);
    QPalette pal = strip.palette();
    pal.setColor(QPalette::Window, Qt::white);
    strip.setPalette(pal);
    strip.resize(560, 130);
    int x = 8;
    // Moves an element from mimic to the strip and steps x on by its width and a gap of 12.
    // Changing the parent hides a widget, hence the second show(). From here on the strip owns the
    // element.
    auto place = [&](TTU *e) {
        e->setParent(&strip);
        e->move(x, 8);
        e->show();
        x += e->width() + 12;
    };
    place(make([](T::TBasicPropsInOut &p) {
        p.Scale = 2;
        p.Winding1 = T::wWye;
        p.Winding2 = T::wTriangle;
    }));
    place(make([](T::TBasicPropsInOut &p) {
        p.Scale = 2;
        p.TransVariety = T::ttThree;
        p.Winding1 = T::wWyeNull;
        p.Winding2 = T::wOpenTriangle;
        p.Winding3 = T::w3SinglePhase;
        p.UseColorWindings = true;
        p.WindingVI1 = 9;
        p.WindingVI2 = 13;
        p.WindingVI3 = 8;
    }));
    place(make([](T::TBasicPropsInOut &p) {
        p.Scale = 2;
        p.ElementType = T::tpI;
        p.TransVariety = T::ttThree;
    }));
    TTU *fault = linked(T::acChangeColor, [](T::TBasicPropsInOut &p) { p.Scale = 2; });
    set(0, 1);
    // Must come before the next set(): both linked elements read the same record, and this one
    // would get the error status if it were delivered later.
    deliver(fault);
    place(fault);
    TTU *error = linked(T::acError, [](T::TBasicPropsInOut &p) {
        p.Scale = 2;
        p.Direction = T::ddAngle270;
    });
    set(77, 1);
    deliver(error);
    place(error);
    strip.show();
    QApplication::processEvents();
    // Checks that a picture was written; how it looks is left to the person who opens it.
    EXPECT_FALSE(testing_support::grabToPng(&strip, "SwitchTools-transformer").empty());
}

#ifdef SWITCHTOOLS_FILE
// Every property off its default survives a mimic file: save, load into a fresh object, save.
TEST(TransformerRoundTrip, EveryPropertySurvivesSaveLoadSave) {
    // Static, so the package is loaded once and stays until the process ends, longer than the
    // objects created from its classes.
    static testing_support::PackageUnderTest package(SWITCHTOOLS_FILE);
    ASSERT_TRUE(package.registered()) << package.error();
    const auto *cls = package.find(QStringLiteral("TTU"));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->id, TGUID::parse("{8B421A8E-7538-4A54-B502-4F5A6EED8BC0}"));
    EXPECT_EQ(cls->name, QStringLiteral("Трансформатор"));
    EXPECT_EQ(cls->palettePage, QStringLiteral("Эл.оборудование"));
    // The callback works through property names and texts, as a mimic file does, so it also checks
    // that the properties are published under these names.
    const auto trip = testing_support::saveLoadSave(*cls, [](TControl *c) {
        c->setProperty("Direction", QStringLiteral("ddAngle90"));
        // 2.25 is exact in binary, so its text does not depend on how the number is rounded.
        c->setProperty("Scale", 2.25);
        c->setProperty("UseLink", true);
        // The passport is an object behind a read property, so its content is changed in place
        // instead of being assigned.
        c->property("Passport").value<TPasspHeadObject *>()->SetPasspHeadStr(QStringLiteral("$01$00$02$012C"));
        c->setProperty("ValueSet", false);
        c->setProperty("ClassVoltageIndex", 25);
        c->setProperty("SignalAction", QStringLiteral("acBlink"));
        c->setProperty("SignalClrClassIndex", 8);
        c->setProperty("IsHideInPrint", true);
        c->setProperty("TransVariety", QStringLiteral("ttThree"));
        c->setProperty("Winding1", QStringLiteral("wWyeNull"));
        c->setProperty("Winding2", QStringLiteral("wOpenTriangle"));
        c->setProperty("Winding3", QStringLiteral("w3SinglePhase"));
        c->setProperty("PenWidth", 4);
        c->setProperty("ElementType", QStringLiteral("tpI"));
        c->setProperty("UseColorWindings", true);
        c->setProperty("WindingVI1", 9);
        c->setProperty("WindingVI2", 13);
        c->setProperty("WindingVI3", 17);
        // The size the properties give, as a placed element has it.
        JVMOI::Supports<IMOProperties>(c)->AfterRestoreProperties(false);
    });
    // Equal files show that loading brings back what was saved. A property missing from both would
    // go unnoticed here, which is why the list below is checked too.
    EXPECT_EQ(trip.first, trip.second);
    // One element per property, holding the value's text.
    const std::pair<const char *, const char *> stored[] = {
        {"Direction", "ddAngle90"},    {"Scale", "2.25"},
        {"UseLink", "True"},           {"Passport", "$01$00$02$012C"},
        {"ValueSet", "False"},         {"ClassVoltageIndex", "25"},
        {"SignalAction", "acBlink"},   {"SignalClrClassIndex", "8"},
        {"IsHideInPrint", "True"},     {"TransVariety", "ttThree"},
        {"Winding1", "wWyeNull"},      {"Winding2", "wOpenTriangle"},
        {"Winding3", "w3SinglePhase"}, {"PenWidth", "4"},
        {"ElementType", "tpI"},        {"UseColorWindings", "True"},
        {"WindingVI1", "9"},           {"WindingVI2", "13"},
        {"WindingVI3", "17"}};
    for (const auto &[name, value] : stored) {
        // The value has to stand directly between its tags, without spaces or line breaks, for the
        // search to find it.
        const std::string element = std::string("<") + name + ">" + value + "</" + name + ">";
        EXPECT_NE(trip.first.find(element), std::string::npos) << element << "\n" << trip.first;
    }
}
#endif

} // namespace
