// The connection element: sizes and drawings of the six kinds as tables, the
// real pixels of the hop, the limits applied after loading, printing, and its
// property form driven as a person would (with screenshots).
#include "FormDriver.h"
#include "ModalWindow.h"
#include "RecordingCanvas.h"
#include "SwitchToolsTestSupport.h"

#include "ConnectElmt.h"
#include "FormConnect.h"
#include "FrameBottom.h"
#include "FrameComboBoxClassVoltage.h"
#include "SwitchToolsRegisterAllClasses.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace swtest;
using testing_support::WhenModal;

namespace {
using C = TElcConnect;

// Builds a property set for one table row. Fields that have no parameter, such as IsHideInPrint,
// keep the defaults of TConnectProps. A row that leaves out the last arguments gets an outlined
// point, scale 1 and class 8, whose colour the drawing and pixel tests expect.
TElcConnect::TConnectProps Props(C::TConnectType type, C::TDirection d, C::TPointStyle style = C::bsClear,
                                 double scale = 1.0, uint8_t cls = 8) {
    TElcConnect::TConnectProps p;
    p.ConnectType = type;
    p.Direction = d;
    p.PointStyle = style;
    p.Scale = scale;
    p.ClassVoltageIndex = cls;
    return p;
}
} // namespace

// Each row sets the properties directly, draws into a recording canvas and compares the calls as
// text, so the order of the calls counts too. With u = 3 a hop is 5u = 15 long and a point is 3u =
// 9 square. The upper hop has its stubs on row 2u = 6, so it needs rows 0 to 6, a height of 7. The
// lower hop has its stubs on row 0 and manages with 6. The left and right hops differ in width in
// the same way.
TEST(ConnectElement, DrawingsAndSizesOfTheSixKinds) {
    // The class colours come from a table that has to be filled before drawing, otherwise the
    // colours expected for class 8 would depend on what ran earlier.
    FillVoltageClassDefaults();
    // The colour is written as a decimal number because arg() formats the integer in base 10:
    // 0x005555FF gives "pen 5592575 1 0", that is colour, width 1, style 0.
    const QString pen = QStringLiteral("pen %1 1 0").arg(0x005555FF); // class 8
    struct Case {
        const char *what;
        TElcConnect::TConnectProps props;
        QSize size;
        QStringList calls;
    } cases[] = {
        {"crossing, upper hop",
         Props(C::ctNotCrossing, C::ddAngle0),
         {15, 7},
         {pen, "brush clear", "polyline 0,6 3,6", "polyline 12,6 15,6", "arc 3,0 12,12 12,6 6,6"}},
        {"crossing, lower hop: one pixel less high",
         Props(C::ctNotCrossing, C::ddAngle180),
         {15, 6},
         {pen, "brush clear", "polyline 0,0 3,0", "polyline 12,0 15,0", "arc 3,-6 12,6 6,0 12,0"}},
        {"crossing, right hop",
         Props(C::ctNotCrossing, C::ddAngle270),
         {6, 15},
         {pen, "brush clear", "polyline 0,0 0,3", "polyline 0,12 0,15", "arc -6,3 6,12 0,12 0,3"}},
        {"crossing, left hop",
         Props(C::ctNotCrossing, C::ddAngle90),
         {7, 15},
         {pen, "brush clear", "polyline 6,0 6,3", "polyline 6,12 6,15", "arc 0,3 12,12 6,6 6,12"}},
        {"outlined point", Props(C::ctPoint, C::ddAngle0, C::bsClear), {9, 9}, {pen, "brush clear", "ellipse 0,0 9,9"}},
        {"solid point in the class colour",
         Props(C::ctPoint, C::ddAngle90, C::bsSolid),
         {9, 9},
         {pen, QStringLiteral("brush solid %1").arg(0x005555FF), "ellipse 0,0 9,9"}},
        {"a class outside the table draws black",
         Props(C::ctPoint, C::ddAngle0, C::bsSolid, 1.0, 30),
         {9, 9},
         {"pen 0 1 0", "brush solid 0", "ellipse 0,0 9,9"}},
    };
    // Properties set here do not pass through loading, so the limit on the class index is not
    // applied and index 30 reaches the drawing code, which has to cope with it by using colour 0.
    for (const Case &c : cases) {
        TElcConnect element(nullptr);
        element.Props = c.props;
        element.ScaleChanged(1.0);
        testing_support::RecordingCanvas rec;
        element.DrawElement(rec);
        EXPECT_EQ(rec.Calls(), c.calls) << c.what;
        // The size is read after DrawElement, since drawing is what brings the element to the size
        // its properties ask for.
        EXPECT_EQ(element.size(), c.size) << c.what;
        EXPECT_DOUBLE_EQ(element.Unit(), 3.0) << c.what;
    }
}

TEST(ConnectElement, SizesFollowBothScalesRoundingHalvesToEven) {
    struct Case {
        TElcConnect::TConnectProps props;
        double host;
        QSize size;
    } cases[] = {
        {Props(C::ctNotCrossing, C::ddAngle0, C::bsClear, 1.5), 1.25, {28, 12}},
        {Props(C::ctNotCrossing, C::ddAngle180, C::bsClear, 1.5), 1.25, {28, 11}},
        {Props(C::ctNotCrossing, C::ddAngle0, C::bsClear, 0.5), 1.0, {8, 4}}, // 7.5 -> 8
        {Props(C::ctPoint, C::ddAngle0, C::bsClear, 0.5), 1.0, {4, 4}},       // 4.5 -> 4
        {Props(C::ctNotCrossing, C::ddAngle90, C::bsClear, 2.0), 2.0, {25, 60}},
    };
    for (const Case &c : cases) {
        TElcConnect element(nullptr);
        element.Props = c.props;
        element.ScaleChanged(c.host);
        // The picture is thrown away; the grab is there to force a paint, which sets the size
        // checked next.
        element.grab();
        EXPECT_EQ(element.size(), c.size) << c.props.Scale << " " << c.host;
    }
    // Before the host reports a scale the element has no size.
    TElcConnect fresh(nullptr);
    EXPECT_EQ(fresh.size(), QSize(0, 0));
}

TEST(ConnectElement, PixelsOfTheHopAndThePoint) {
    FillVoltageClassDefaults();
    // TColor keeps red in the lowest byte, so 0x005555FF is red 255, green 85, blue 85.
    const QColor colour(255, 85, 85); // class 8
    TElcConnect element(nullptr);
    element.Props = Props(C::ctNotCrossing, C::ddAngle0, C::bsClear, 2.0);
    element.ScaleChanged(1.0); // u = 6: 30 x 13
    QImage image = element.grab().toImage();
    ASSERT_EQ(image.size(), QSize(30, 13));
    const struct {
        const char *what;
        QPoint at;
        bool drawn;
    } crossing[] = {
        {"left stub", {2, 12}, true},       {"right stub", {27, 12}, true},     {"top of the hop", {14, 0}, true},
        {"under the hop", {14, 12}, false}, {"inside the hop", {14, 6}, false},
    };
    // Comparing the match with the drawn flag lets one loop check painted and empty pixels alike.
    // The match is exact, so smoothed edges that blend the pen with the background at these points
    // would fail. With u = 6 the stubs lie on row 2u = 12 and the hop peaks at row 0 near the
    // middle column.
    for (const auto &p : crossing)
        EXPECT_EQ(image.pixelColor(p.at) == colour, p.drawn) << p.what;

    element.Props = Props(C::ctPoint, C::ddAngle0, C::bsSolid, 2.0);
    element.grab(); // the first paint sizes the element
    image = element.grab().toImage();
    ASSERT_EQ(image.size(), QSize(18, 18));
    EXPECT_EQ(image.pixelColor(9, 9), colour);
    element.Props.PointStyle = C::bsClear;
    image = element.grab().toImage();
    // Without a fill the centre must lose the class colour while the outline at the top edge keeps
    // it. The point style does not change the size, so one grab is enough here.
    EXPECT_NE(image.pixelColor(9, 9), colour);
    EXPECT_EQ(image.pixelColor(9, 0), colour);
}

// The first text is saved before loading and the second after it. The first still holds scale 0,
// which shows that setting a property does not limit it; loading raises the scale to 0.1 and
// lowers class 200 to 25. Values already within the limits must come back unchanged, so in the
// second part both texts are equal.
TEST(ConnectElement, LoadingLimitsScaleAndClassAndRoundTrips) {
    const auto limited = testing_support::saveLoadSave(SwClass("TElcConnect"), [](TControl *c) {
        c->setProperty("Scale", 0.0);
        c->setProperty("ClassVoltageIndex", 200);
    });
    EXPECT_NE(limited.first.find("<Scale>0</Scale>"), std::string::npos) << limited.first;
    EXPECT_NE(limited.second.find("<Scale>0.1</Scale>"), std::string::npos) << limited.second;
    EXPECT_NE(limited.second.find("<ClassVoltageIndex>25</ClassVoltageIndex>"), std::string::npos) << limited.second;

    const auto rt = testing_support::saveLoadSave(SwClass("TElcConnect"), [](TControl *c) {
        c->setProperty("ConnectType", int(C::ctPoint));
        c->setProperty("Direction", int(C::ddAngle270));
        c->setProperty("PointStyle", int(C::bsSolid));
        c->setProperty("Scale", 2.5);
        c->setProperty("ClassVoltageIndex", 9);
        c->setProperty("IsHideInPrint", true);
    });
    EXPECT_EQ(rt.first, rt.second);
    for (const char *text :
         {"<ConnectType>ctPoint</ConnectType>", "<Direction>ddAngle270</Direction>", "<PointStyle>bsSolid</PointStyle>",
          "<Scale>2.5</Scale>", "<IsHideInPrint>True</IsHideInPrint>"})
        EXPECT_NE(rt.first.find(text), std::string::npos) << text;

    TElcConnect element(nullptr);
    TMOPropList published, stored;
    element.GetPublishedMOPropList(published);
    element.GetStoredMOPropList(stored);
    ASSERT_EQ(published.Count(), 6);
    ASSERT_EQ(stored.Count(), 6);
    // The caption starts with a Latin C followed by Cyrillic letters. The two forms of the letter
    // look the same on screen, so the next check pins the character itself; retyping the caption
    // with a Cyrillic first letter would fail both.
    EXPECT_EQ(published.GetItem(4)->Text, QStringLiteral("Cкрывать при печати"));
    EXPECT_EQ(published.GetItem(4)->Text.at(0), QLatin1Char('C'));
}

TEST(ConnectElement, HiddenWhilePrintingOnlyWhenAsked) {
    // The parent has to be shown first, because isVisible() is false for a child of a hidden
    // window. The element is created before show() and so appears together with its parent, which
    // also deletes it.
    for (bool hide : {false, true}) {
        QWidget mimic;
        auto *element = new TElcConnect(&mimic);
        element->Props.IsHideInPrint = hide;
        mimic.show();
        element->BeforePrint();
        EXPECT_EQ(element->isVisible(), !hide);
        element->AfterPrint();
        EXPECT_TRUE(element->isVisible());
    }
}

// ---------------------------------------------------------------------------------------------
// The property form

namespace {
// Gives each form test a visible parent window with one element in it. The element belongs to
// mimic and is deleted with it, so the tests must not delete it.
class ConnectForm : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        registerHost();
        mimic.resize(400, 300);
        mimic.show();
        element = new TElcConnect(&mimic);
        element->ScaleChanged(1.0);
        element->move(30, 30);
        // A child added to a window that is already visible stays hidden until it is shown itself.
        element->show();
    }

    QWidget mimic;
    TElcConnect *element = nullptr;
};
} // namespace

TEST_F(ConnectForm, TypeChoiceSwapsDirectionAndPointStyleAndKeepsTheDirection) {
    element->Props = Props(C::ctNotCrossing, C::ddAngle90, C::bsClear, 1.5, 4);
    // The handler has to be in place before ShowEditWindow, which does not return until the form
    // is closed. The handler runs while the form is open and must close it, here with OK.
    WhenModal modal([&](QWidget *w) {
        auto *form = qobject_cast<TFormConnects *>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Свойства соединит. элементов"));
        EXPECT_TRUE(form->RBCrossing->isChecked());
        EXPECT_TRUE(form->SBAngle90->isChecked());
        EXPECT_TRUE(form->GBDirection->isVisible());
        EXPECT_FALSE(form->RGPointStyle->isVisible());
        EXPECT_DOUBLE_EQ(form->RxSEScale->value(), 1.5);
        EXPECT_EQ(form->FrameCBVoltClass1->GetItemIndex(), 4);
        // Apply stays disabled until something is changed, so filling the form from the element
        // must not count as a change.
        EXPECT_FALSE(form->ButtonApply->isEnabled());
        Screenshot(form, "switchtools_connect_form_crossing");

        ClickOn(form->RBPoint);
        EXPECT_FALSE(form->GBDirection->isVisible());
        EXPECT_TRUE(form->RGPointStyle->isVisible());
        EXPECT_TRUE(form->ButtonApply->isEnabled());
        ClickOn(form->RBSolid);
        Screenshot(form, "switchtools_connect_form_point");
        ClickOn(form->ButtonOk);
    });
    EXPECT_TRUE(element->ShowEditWindow(false, 50, 50));
    // The checks inside the handler count for nothing if no form ever appeared, so this makes sure
    // the handler did run.
    EXPECT_TRUE(modal.ran());
    EXPECT_EQ(element->Props.ConnectType, C::ctPoint);
    EXPECT_EQ(element->Props.PointStyle, C::bsSolid);
    // Hiding the direction group must not reset its value: the 90 degrees set at the start survive
    // the switch to a point.
    EXPECT_EQ(element->Props.Direction, C::ddAngle90);
}

TEST_F(ConnectForm, DirectionClassScaleAndHideInPrintApplied) {
    element->Props = Props(C::ctNotCrossing, C::ddAngle0);
    WhenModal modal([&](QWidget *w) {
        auto *form = qobject_cast<TFormConnects *>(w);
        ASSERT_NE(form, nullptr);
        ClickOn(form->SBAngle270);
        EXPECT_TRUE(form->ButtonApply->isEnabled());
        EXPECT_FALSE(form->SBAngle0->isChecked());
        PickItem(form->FrameCBVoltClass1->CBVClass, 11);
        TypeInto(form->RxSEScale, "2.5");
        ClickOn(form->FrameBottom11->ChBHideInPrint);
        ClickOn(form->ButtonApply);
        EXPECT_FALSE(form->ButtonApply->isEnabled());
        // Apply writes to the element at once, so these values are checked while the form is still
        // open.
        EXPECT_EQ(element->Props.Direction, C::ddAngle270);
        EXPECT_EQ(element->Props.ClassVoltageIndex, 11);
        EXPECT_DOUBLE_EQ(element->Props.Scale, 2.5);
        EXPECT_TRUE(element->Props.IsHideInPrint);
        // A later change is dropped by Cancel; what was applied stays.
        ClickOn(form->SBAngle180);
        ClickOn(form->ButtonCancel);
    });
    // The result tells how the form was closed, not whether the element changed: it is false after
    // Cancel even though Apply has already stored new values.
    EXPECT_FALSE(element->ShowEditWindow(false, 50, 50));
    EXPECT_EQ(element->Props.Direction, C::ddAngle270);
    // The new scale affects the size at the next paint, so a paint is forced before the size is
    // read.
    element->grab();
    EXPECT_EQ(element->size(), QSize(15, 38)); // u = 7.5: 2u = 15, 5u = 37.5 -> 38
}

TEST_F(ConnectForm, CancelLeavesTheElementAsItWas) {
    element->Props = Props(C::ctPoint, C::ddAngle180, C::bsSolid, 1.0, 3);
    // A copy, not a reference, so that it keeps the old values if the form changes the element.
    // The edits below pick a type, class and scale that differ from the starting ones, so any
    // value that slipped through would show up in the comparison.
    const auto before = element->Props;
    WhenModal modal([&](QWidget *w) {
        auto *form = qobject_cast<TFormConnects *>(w);
        ASSERT_NE(form, nullptr);
        ClickOn(form->RBCrossing);
        PickItem(form->FrameCBVoltClass1->CBVClass, 0);
        TypeInto(form->RxSEScale, "7");
        ClickOn(form->ButtonCancel);
    });
    EXPECT_FALSE(element->ShowEditWindow(false, 50, 50));
    EXPECT_EQ(element->Props, before);
}

TEST(ConnectElement, ScreenshotOfTheSixKinds) {
    FillVoltageClassDefaults();
    std::vector<std::unique_ptr<TElcConnect>> shown;
    std::vector<QWidget *> row;
    for (const auto &p : {Props(C::ctNotCrossing, C::ddAngle0), Props(C::ctNotCrossing, C::ddAngle180),
                          Props(C::ctNotCrossing, C::ddAngle270), Props(C::ctNotCrossing, C::ddAngle90),
                          Props(C::ctPoint, C::ddAngle0, C::bsClear), Props(C::ctPoint, C::ddAngle0, C::bsSolid)}) {
        auto e = std::make_unique<TElcConnect>(nullptr);
        e->Props = p;
        e->ScaleChanged(3.0);
        // The plain pointer is taken before the move, which leaves e empty. The vector shown owns
        // the elements and has to outlive the use of row, which merely points to them.
        row.push_back(e.get());
        shown.push_back(std::move(e));
    }
    EXPECT_FALSE(ScreenshotRow(row, "switchtools_connect").empty());
}
