// The line element: its drawing as tables of canvas calls, its sizing at each paint, the real
// pixels of a few shapes, the round trip through a mimic file, and its property form driven as a
// person would (with screenshots).
#include "FormDriver.h"
#include "ModalWindow.h"
#include "RecordingCanvas.h"
#include "SwitchToolsTestSupport.h"

#include "SwitchToolsRegisterAllClasses.h"
#include "lPenForm.h"
#include "lPenUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace swtest;
using testing_support::WhenModal;

namespace {

using L = TLLines;

// One end of a line. The width runs along the line and the height is half the extent across it:
// the default 10 and 5 make an end 10 long and 10 across. The order of the members matters,
// because the tests fill them by position.
struct LineEnd {
    L::TArrowType type = L::atNone;
    int width = 10;
    int height = 5;
    bool fill = false;
};

// Sets the direction, the pen width and both ends, and leaves pen colour and line type at the
// defaults of TLineOption. Tests that need those set them on the result.
TLineOption Line(L::TDirection d, LineEnd first = {}, LineEnd second = {}, int penWidth = 1) {
    TLineOption o;
    o.Direction = d;
    o.PenWidth = penWidth;
    o.LeftArrowType = first.type;
    o.LeftArrowWidth = first.width;
    o.LeftArrowHeight = first.height;
    o.LeftArrowFill = first.fill;
    o.RightArrowType = second.type;
    o.RightArrowWidth = second.width;
    o.RightArrowHeight = second.height;
    o.RightArrowFill = second.fill;
    return o;
}

// Draws without a widget: the size is passed in and the canvas only writes down its calls as text.
// The sizing done by the element's paint therefore plays no part in these tests.
QStringList Draw(const TLineOption &o, int w, int h, double scale = 1.0) {
    testing_support::RecordingCanvas rec;
    DrawLine(rec, w, h, o, scale);
    return rec.Calls();
}

// One row of the drawing table: the input of DrawLine, a name printed on failure, and the complete
// list of expected calls in their order.
struct DrawCase {
    const char *what;
    TLineOption option;
    int w, h;
    double scale;
    QStringList calls;
};

// Open ends of the default size, 10 long and 5 to each side.
const LineEnd kTri{L::atTriangularArrow};
const LineEnd kSimple{L::atSimpleArrow};
const LineEnd kPoly{L::atPolyArrow};
const LineEnd kEllipse{L::atEllipticArrow};
const LineEnd kRect{L::atRectArrow};

} // namespace

// The recorded text reads "pen colour width style", followed by shapes as x,y points. The
// comparison covers the whole list, so an additional call or a changed order fails just like a
// wrong coordinate.
TEST(LinesDrawing, ShapesOfTheEightDirectionsAndTheFiveEnds) {
    // Take the triangle on the 60 x 40 line: the tip is 1 in from the edge at (1, 20), the base is
    // 10 further at x 11, with y 20 - 5 = 15 and 20 + 5 = 25, and the line starts at the base. The
    // notch lies round(20 / 3) = 7 from the tip, at x 8, and the line starts there. At a corner
    // the leg moves in by the half-width: 1 + 5 = 6. At scale 1.5 the length is 15, so the base is
    // at 16.
    const DrawCase cases[] = {
        {"triangle at the first end of a horizontal line",
         Line(L::ddHorizontal, kTri),
         60,
         40,
         1,
         {"pen 0 1 0", "polyline 11,20 60,20", "brush clear", "polygon 11,15 1,20 11,25"}},
        {"simple arrow, width 4, horizontal: barbs 2 wider",
         Line(L::ddHorizontal, {}, kSimple, 4),
         60,
         40,
         1,
         {"pen 0 4 0", "polyline 0,20 57,20", "brush clear", "polyline 47,13 57,20 47,27"}},
        {"simple arrow, width 4, vertical",
         Line(L::ddVertical, {}, kSimple, 4),
         40,
         60,
         1,
         {"pen 0 4 0", "polyline 20,1 20,57", "brush clear", "polyline 15,47 20,57 25,47"}},
        {"notched arrow: notch at round(2L/3)",
         Line(L::ddHorizontal, kPoly),
         60,
         40,
         1,
         {"pen 0 1 0", "polyline 8,20 60,20", "brush clear", "polygon 1,20 11,15 8,20 11,25"}},
        {"ellipse and rectangle on a vertical line",
         Line(L::ddVertical, kEllipse, kRect),
         40,
         60,
         1,
         {"pen 0 1 0", "polyline 20,11 20,49", "brush clear", "ellipse 15,1 25,11", "rectangle 15,59 25,49"}},
        {"vertical without ends starts at y 1",
         Line(L::ddVertical),
         40,
         60,
         1,
         {"pen 0 1 0", "polyline 20,1 20,60", "brush clear"}},
        {"left-up corner", Line(L::ddLUCorner), 60, 40, 1, {"pen 0 1 0", "polyline 1,39 1,1 59,1", "brush clear"}},
        {"right-up corner", Line(L::ddRUCorner), 60, 40, 1, {"pen 0 1 0", "polyline 1,1 59,1 59,39", "brush clear"}},
        {"left-down: bottom and right edge",
         Line(L::ddLDCorner),
         60,
         40,
         1,
         {"pen 0 1 0", "polyline 1,39 59,39 59,1", "brush clear"}},
        {"right-down: left and bottom edge",
         Line(L::ddRDCorner),
         60,
         40,
         1,
         {"pen 0 1 0", "polyline 1,1 1,39 59,39", "brush clear"}},
        {"left-up corner: ends move both legs inwards",
         Line(L::ddLUCorner, kTri, kRect),
         60,
         40,
         1,
         {"pen 0 1 0", "polyline 6,29 6,6 49,6", "brush clear", "polygon 1,29 6,39 11,29", "rectangle 59,1 49,11"}},
        {"right-up corner with a simple arrow on each end",
         Line(L::ddRUCorner, kSimple, kSimple),
         60,
         40,
         1,
         {"pen 0 1 0", "polyline 1,6 54,6 54,39", "brush clear", "polyline 11,1 1,6 11,11",
          "polyline 49,29 54,39 59,29"}},
        {"left-down corner with a notched second end",
         Line(L::ddLDCorner, {}, kPoly),
         60,
         40,
         1,
         {"pen 0 1 0", "polyline 1,39 54,39 54,8", "brush clear", "polygon 54,1 49,11 54,8 59,11"}},
        {"right-down corner: only the second leg moves",
         Line(L::ddRDCorner, {}, kEllipse),
         60,
         40,
         1,
         {"pen 0 1 0", "polyline 1,1 1,34 49,34", "brush clear", "ellipse 59,29 49,39"}},
        {"left diagonal: boxes at both ends, line from centre to centre",
         Line(L::ddLeftDiagonal, kEllipse, kRect),
         60,
         40,
         1,
         {"pen 0 1 0", "polyline 6,6 54,34", "brush clear", "ellipse 1,1 11,11", "rectangle 49,29 59,39"}},
        {"right diagonal with a first box",
         Line(L::ddRightDiagonal, kRect),
         60,
         40,
         1,
         {"pen 0 1 0", "polyline 6,34 59,1", "brush clear", "rectangle 1,39 11,29"}},
        {"right diagonal with a second ellipse",
         Line(L::ddRightDiagonal, {}, kEllipse),
         60,
         40,
         1,
         {"pen 0 1 0", "polyline 1,39 54,6", "brush clear", "ellipse 49,11 59,1"}},
        {"a triangle on a diagonal draws no end",
         Line(L::ddLeftDiagonal, kTri, kSimple),
         60,
         40,
         1,
         {"pen 0 1 0", "polyline 1,1 59,39", "brush clear"}},
        {"scale 1.5: 7.5 rounds to 8, pen 1.5 to 2",
         Line(L::ddHorizontal, kTri),
         60,
         40,
         1.5,
         {"pen 0 2 0", "polyline 16,20 60,20", "brush clear", "polygon 16,12 1,20 16,28"}},
        {"pen width 3 gives the inset 2",
         Line(L::ddHorizontal, kRect, {}, 3),
         60,
         40,
         1,
         {"pen 0 3 0", "polyline 12,20 60,20", "brush clear", "rectangle 2,15 12,25"}},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
    for (const DrawCase &c : cases)
        EXPECT_EQ(Draw(c.option, c.w, c.h, c.scale), c.calls) << c.what;
}

// With one filled and one open end the second end is drawn before the first. The open end keeps
// the line's own style, here 1, while a filled end is outlined with style 0, so that a dashed line
// still gets a closed outline around its filled end.
TEST(LinesDrawing, OpenEndsFirstWithTheLinesPenThenFilledEndsSolid) {
    TLineOption o = Line(L::ddHorizontal, {L::atTriangularArrow, 10, 5, true}, kRect, 2);
    o.PenColor = 255;
    o.LineType = 1;
    EXPECT_EQ(Draw(o, 60, 40),
              (QStringList{"pen 255 2 1", "polyline 11,20 49,20", "brush clear", "rectangle 59,15 49,25",
                           "brush solid 255", "pen 255 2 0", "polygon 11,15 1,20 11,25"}));

    o.RightArrowFill = true;
    // With both ends filled no clear brush is set; the solid brush is recorded twice in a row, and
    // the ends then follow in their natural order, first before second.
    EXPECT_EQ(Draw(o, 60, 40), (QStringList{"pen 255 2 1", "polyline 11,20 49,20", "brush solid 255", "brush solid 255",
                                            "pen 255 2 0", "polygon 11,15 1,20 11,25", "rectangle 59,15 49,25"}));
}

TEST(LinesDrawing, LineTypesGiveThePenStyle) {
    // The type number goes to the pen unchanged as its style, and the width of 3 must survive
    // beside it. Only the first call matters here, since the pen is set before anything is drawn.
    for (uint8_t type = 0; type < 5; ++type) {
        TLineOption o = Line(L::ddHorizontal, {}, {}, 3);
        o.LineType = type;
        EXPECT_EQ(Draw(o, 60, 40).first(), QStringLiteral("pen 0 3 %1").arg(type));
    }
}

TEST(LinesElement, NewElementIsAHorizontalLineOneHigh) {
    TLLines element(nullptr);
    EXPECT_EQ(element.size(), QSize(65, 65));
    // The paint sets the height to that of a line without ends, which is the pen width, 1. The
    // middle of such a height is row 0, hence the y 0 in the recorded line below.
    element.grab();
    EXPECT_EQ(element.size(), QSize(65, 1));
    EXPECT_EQ(Draw(element.Option, 65, 1), (QStringList{"pen 0 1 0", "polyline 0,0 65,0", "brush clear"}));
}

// Each row gives the direction the element had before, the new options, whether the turn is
// marked, the host scale, and the sizes before and after one paint. A marked turn resets the size:
// 20 long for a straight line, 30 x 30 for a corner or for a diagonal reached from a straight
// line.
TEST(LinesElement, EachPaintSizesTheElement) {
    struct Case {
        const char *what;
        L::TDirection before;
        TLineOption option;
        bool turned;
        double scale;
        QSize start, expected;
    };
    // The second end has no arrow, yet its half-width of 7 still counts: 2 x 7 + 2 x 2 = 18 high,
    // where the triangle's 5 would give only 14.
    TLineOption bigEnds = Line(L::ddHorizontal, kTri, {L::atNone, 10, 7}, 2);
    TLineOption diagEnds = Line(L::ddLeftDiagonal, kEllipse, kEllipse);
    // The ends are 10 and 20 long. The longer one decides the least height, 20 + 1 = 21, so the
    // starting height of 12 is too small and grows.
    TLineOption diagLong = Line(L::ddRightDiagonal, kRect, {L::atRectArrow, 20, 5});
    // Two results worked out: a pen of 3 at scale 2.5 is 7.5, rounded to 8 high; the vertical line
    // with ends is 2 x 5 x 1.5 = 15 plus the unscaled pen width 2, so 17 wide.
    const Case cases[] = {
        {"horizontal without ends", L::ddHorizontal, Line(L::ddHorizontal, {}, {}, 3), false, 2.5, {65, 65}, {65, 8}},
        {"horizontal with ends: the larger half-width counts", L::ddHorizontal, bigEnds, false, 1, {65, 65}, {65, 18}},
        {"horizontal after a turn: width 20", L::ddVertical, Line(L::ddHorizontal), true, 1, {65, 65}, {20, 1}},
        {"vertical with ends: the pen width is not scaled",
         L::ddVertical,
         Line(L::ddVertical, kTri, kTri, 2),
         false,
         1.5,
         {65, 65},
         {17, 65}},
        {"vertical after a turn: height 20", L::ddHorizontal, Line(L::ddVertical), true, 1, {65, 65}, {1, 20}},
        {"diagonal after a turn from a line", L::ddHorizontal, Line(L::ddLeftDiagonal), true, 1, {65, 5}, {30, 30}},
        {"diagonal after a turn from the other diagonal keeps its size",
         L::ddRightDiagonal,
         diagEnds,
         true,
         1,
         {65, 5},
         {65, 11}},
        {"diagonal: the longer second end sets the height", L::ddRightDiagonal, diagLong, false, 1, {65, 12}, {65, 21}},
        {"diagonal without ends keeps its size",
         L::ddLeftDiagonal,
         Line(L::ddLeftDiagonal),
         false,
         1,
         {65, 5},
         {65, 5}},
        {"corner after a turn", L::ddHorizontal, Line(L::ddLDCorner), true, 1, {65, 1}, {30, 30}},
        {"corner otherwise keeps its size", L::ddLDCorner, Line(L::ddLDCorner, kTri), false, 1, {65, 40}, {65, 40}},
    };
    for (const Case &c : cases) {
        TLLines element(nullptr);
        element.resize(c.start);
        // The earlier direction must be in place and restored before the options are replaced,
        // because the outcome of a turn depends on it: a diagonal reached from a line becomes 30 x
        // 30, one reached from the other diagonal keeps its width.
        element.Option.Direction = c.before;
        element.AfterRestoreProperties(false);
        element.ScaleChanged(c.scale);
        element.Option = c.option;
        if (c.turned)
            element.MarkDirectionChanged();
        element.grab();
        EXPECT_EQ(element.size(), c.expected) << c.what;
        // The mark is used once: the next paint no longer resets the size.
        if (c.turned && !IsDiagonal(c.before)) {
            // Without the mark a line keeps its length, so 65 x 65 becomes 65 x 1 and not 20 x 1
            // again. The turn from one diagonal to the other is left out of this check: it resets
            // nothing, so a second paint would rightly give the same size.
            element.resize(c.start);
            element.grab();
            EXPECT_NE(element.size(), c.expected) << c.what;
        }
    }
}

TEST(LinesElement, PixelsOfAThickRedLineWithAFilledTriangleAndAnOpenBox) {
    TLLines element(nullptr);
    element.resize(80, 50);
    element.Option = Line(L::ddHorizontal, {L::atTriangularArrow, 10, 5, true}, kRect, 3);
    // Colours keep red in the lowest byte, so 0x0000FF is pure red, the value compared with
    // QColor(255, 0, 0) below.
    element.Option.PenColor = 0x0000FF;
    element.grab(); // the first paint sizes the element
    const QImage image = element.grab().toImage();
    ASSERT_EQ(image.size(), QSize(80, 16)); // 2 x 5 + 2 x 3
    const QColor red(255, 0, 0);
    // The middle row is 8 and the pen of 3 gives an inset of 2. The triangle runs from its tip at
    // (2, 8) to its base at x 12, rows 3 to 13; the box covers x 68 to 78 on the same rows. At x 8
    // the triangle reaches 3 rows up from the middle, so row 6 is inside; at x 4 it reaches only
    // 1, so row 3 is outside.
    struct Probe {
        const char *what;
        QPoint at;
        bool red;
    } probes[] = {
        {"the line", {40, 8}, true},
        {"above the line", {40, 3}, false},
        {"inside the triangle", {8, 6}, true},
        {"outside the triangle", {4, 3}, false},
        {"inside the open box", {73, 6}, false},
        {"the box's top edge", {73, 3}, true},
        {"the box's far edge", {77, 10}, true},
    };
    for (const Probe &p : probes)
        EXPECT_EQ(image.pixelColor(p.at) == red, p.red) << p.what;

    // A dashed line leaves gaps.
    element.Option = Line(L::ddHorizontal);
    element.Option.PenColor = 0x0000FF;
    element.Option.LineType = 1;
    const QImage dashed = element.grab().toImage();
    int on = 0, gaps = 0;
    for (int x = 0; x < dashed.width(); ++x) {
        // Row 0 is enough, because a line of width 1 without ends is one row high. A gap is
        // counted where a red pixel is followed by one that is not, so a solid line running to the
        // edge would count none.
        const bool lit = dashed.pixelColor(x, 0) == red;
        on += lit;
        gaps += x > 0 && !lit && dashed.pixelColor(x - 1, 0) == red;
    }
    EXPECT_GT(on, 20);
    EXPECT_GE(gaps, 2);
}

TEST(LinesElement, PropertyListsAndRoundTrip) {
    TLLines element(nullptr);
    TMOPropList published, stored;
    element.GetPublishedMOPropList(published);
    element.GetStoredMOPropList(stored);
    // The stored list is the published one with ElementType put in front, which is why the loop
    // below compares entry i + 1 with entry i.
    ASSERT_EQ(published.Count(), 12);
    ASSERT_EQ(stored.Count(), 13);
    EXPECT_EQ(stored.GetItem(0)->Name, QStringLiteral("ElementType"));
    EXPECT_EQ(published.GetItem(2)->Text, QStringLiteral("Направление рисования"));
    for (int i = 0; i < published.Count(); ++i)
        EXPECT_EQ(stored.GetItem(i + 1)->Name, published.GetItem(i)->Name);

    // The colour 0x123456 is written to the file as the decimal 1193046, while enumerations are
    // written by name. Equal texts before and after loading show that no property is lost or
    // altered on the way.
    const auto rt = testing_support::saveLoadSave(SwClass("TLLines"), [](TControl *c) {
        c->setProperty("Direction", int(L::ddRUCorner));
        c->setProperty("PenWidth", 7);
        c->setProperty("PenColor", QVariant::fromValue(TColor(0x123456)));
        c->setProperty("LineType", 4);
        c->setProperty("LeftArrowType", int(L::atPolyArrow));
        c->setProperty("LeftArrowWidth", 12);
        c->setProperty("LeftArrowHeight", 6);
        c->setProperty("LeftArrowFill", true);
        c->setProperty("RightArrowType", int(L::atEllipticArrow));
        c->setProperty("RightArrowWidth", 9);
        c->setProperty("RightArrowHeight", 3);
        c->setProperty("RightArrowFill", true);
    });
    EXPECT_EQ(rt.first, rt.second);
    for (const char *text :
         {"<Direction>ddRUCorner</Direction>", "<LeftArrowType>atPolyArrow</LeftArrowType>",
          "<PenColor>1193046</PenColor>", "<ElementType>etLine</ElementType>", "<RightArrowFill>True</RightArrowFill>"})
        EXPECT_NE(rt.first.find(text), std::string::npos) << text;
}

TEST(LinesElement, PenWidthFromAFileIsLimitedTo25) {
    const auto rt =
        testing_support::saveLoadSave(SwClass("TLLines"), [](TControl *c) { c->setProperty("PenWidth", 40); });
    // Setting the property takes 40 as it is, and the first save writes it. The limit is applied
    // while loading, so only the second save shows 25.
    EXPECT_NE(rt.first.find("<PenWidth>40</PenWidth>"), std::string::npos) << rt.first;
    EXPECT_NE(rt.second.find("<PenWidth>25</PenWidth>"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// The property form

namespace {

// The element sits on a shown mimic with a registered host, and each test opens its real property
// form. The mimic is the element's Qt parent and deletes it, so the raw pointer needs no delete.
class LinesForm : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        registerHost();
        mimic.resize(400, 300);
        mimic.show();
        element = new TLLines(&mimic);
        element->move(20, 20);
        element->show();
        // Counts the notices the element gives about a change. The tests expect one after OK and
        // none after Cancel.
        element->MovingObject([this] { ++notified; });
    }
    testing_support::FakeHost &host() { return host_; }

    QWidget mimic;
    TLLines *element = nullptr;
    int notified = 0;
};

} // namespace

TEST_F(LinesForm, ShowsTheElementsSettingsAndAppliesOnOk) {
    element->Option = Line(L::ddHorizontal, kTri, {L::atEllipticArrow, 12, 4, true}, 2);
    element->resize(70, 14);
    bool result = false;
    // This has to be set up before ShowEditWindow, which does not return until the form is closed.
    // The function runs while the form is open and must end by pressing a button that closes it.
    WhenModal modal([&](QWidget *w) {
        auto *form = qobject_cast<TLinesForm *>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Свойства линии"));
        EXPECT_GE(form->minimumWidth(), 480);
        EXPECT_GE(form->minimumHeight(), 325);
        EXPECT_EQ(form->CBDirection->currentText(), QStringLiteral("Горизонтальное"));
        EXPECT_EQ(form->RxSpinEditLineWidth->value(), 2);
        EXPECT_EQ(form->CBExLeftEndLine->currentIndex(), int(L::atTriangularArrow));
        EXPECT_EQ(form->RxSELArrowHeight->value(), 10); // twice the half-width
        // The form shows the full extent across the line, the option holds half of it: 4 is shown
        // as 8, and unchanged it comes back as 4 after OK.
        EXPECT_EQ(form->RxSERArrowHeight->value(), 8);
        EXPECT_EQ(form->RxSERArrowWidth->value(), 12);
        EXPECT_TRUE(form->CBoxREnd->isChecked());
        EXPECT_FALSE(form->ButtonApply->isEnabled());
        // The preview is 2 pixels wider than the element, 70 + 2.
        EXPECT_EQ(form->PaintBox1->width(), 72);
        Screenshot(form, "switchtools_lines_form");

        // A half-width of 3.5 rounds to the even 4.
        TypeInto(form->RxSELArrowHeight, "7");
        EXPECT_TRUE(form->ButtonApply->isEnabled());
        PickItem(form->CBExLineType, 2);
        ClickOn(form->CBoxLEnd);
        ClickOn(form->ButtonOk);
    });
    result = element->ShowEditWindow(false, 100, 100);
    // If the function had never run, none of the expectations inside it would have been checked,
    // so this is tested separately.
    EXPECT_TRUE(modal.ran());
    EXPECT_TRUE(result);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(element->Option.LeftArrowHeight, 4);
    EXPECT_EQ(element->Option.LineType, 2);
    EXPECT_TRUE(element->Option.LeftArrowFill);
    EXPECT_EQ(element->Option.RightArrowHeight, 4);
}

TEST_F(LinesForm, ADiagonalResetsBothEndsAndLocksTheirControls) {
    element->Option = Line(L::ddHorizontal, kTri, kRect);
    WhenModal modal([&](QWidget *w) {
        auto *form = qobject_cast<TLinesForm *>(w);
        ASSERT_NE(form, nullptr);
        // The items of the box stand in the order of the enumeration, so the enumerator serves as
        // the index. The arrow type boxes are used in the same way.
        PickItem(form->CBDirection, int(L::ddLeftDiagonal));
        // Choosing a diagonal clears the ends that were set, here a triangle and a box, as well as
        // disabling their controls. Leaving the diagonal enables the controls again.
        EXPECT_EQ(form->CBExLeftEndLine->currentIndex(), int(L::atNone));
        EXPECT_EQ(form->CBExRightEndLine->currentIndex(), int(L::atNone));
        for (QWidget *c :
             std::initializer_list<QWidget *>{form->CBExLeftEndLine, form->CBExRightEndLine, form->RxSELArrowWidht,
                                              form->RxSERArrowWidth, form->RxSELArrowHeight, form->RxSERArrowHeight})
            EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
        EXPECT_FALSE(form->CBoxLEnd->isEnabled());
        EXPECT_EQ(form->PaintBox1->size(), QSize(50, 50));
        Screenshot(form, "switchtools_lines_form_diagonal");

        // Back to a line: everything is offered again.
        PickItem(form->CBDirection, int(L::ddLUCorner));
        EXPECT_TRUE(form->CBExLeftEndLine->isEnabled());
        EXPECT_TRUE(form->RxSERArrowHeight->isEnabled());
        PickItem(form->CBDirection, int(L::ddLeftDiagonal));
        ClickOn(form->ButtonOk);
    });
    EXPECT_TRUE(element->ShowEditWindow(false, 100, 100));
    EXPECT_EQ(element->Option.Direction, L::ddLeftDiagonal);
    EXPECT_EQ(element->Option.LeftArrowType, L::atNone);
    EXPECT_EQ(element->Option.RightArrowType, L::atNone);
    // The applied turn resets the size at the next paint.
    element->grab();
    // The element was horizontal before, so this counts as a turn from a line to a diagonal and
    // gives 30 x 30.
    EXPECT_EQ(element->size(), QSize(30, 30));
}

TEST_F(LinesForm, EndTypesOfferTheFillOnlyFromTheTriangleOn) {
    element->Option = Line(L::ddHorizontal, {L::atRectArrow, 10, 5, true});
    WhenModal modal([&](QWidget *w) {
        auto *form = qobject_cast<TLinesForm *>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->CBoxLEnd->isEnabled());
        EXPECT_FALSE(form->CBoxREnd->isEnabled()); // atNone
        // The order of the rows matters. The form opens with the fill ticked, and the first pick
        // is a type without a fill, which removes the tick; offering the box again later does not
        // bring it back. The last row returns to the type the element started with.
        const struct {
            L::TArrowType type;
            bool offered;
        } rows[] = {{L::atSimpleArrow, false}, {L::atTriangularArrow, true}, {L::atPolyArrow, true},
                    {L::atNone, false},        {L::atEllipticArrow, true},   {L::atRectArrow, true}};
        for (const auto &r : rows) {
            PickItem(form->CBExLeftEndLine, int(r.type));
            EXPECT_EQ(form->CBoxLEnd->isEnabled(), r.offered) << int(r.type);
            if (!r.offered) {
                EXPECT_FALSE(form->CBoxLEnd->isChecked()) << int(r.type);
            }
        }
        ClickOn(form->ButtonOk);
    });
    EXPECT_TRUE(element->ShowEditWindow(false, 10, 10));
    EXPECT_EQ(element->Option.LeftArrowType, L::atRectArrow);
    EXPECT_FALSE(element->Option.LeftArrowFill); // unticked on the way through atNone
}

TEST_F(LinesForm, CancelDiscardsEvenATurnedDirection) {
    element->Option = Line(L::ddVertical);
    element->resize(1, 80);
    // A full copy of the options, so the comparison after Cancel covers every setting that
    // equality looks at, not only the two that were edited.
    const TLineOption before = element->Option;
    WhenModal modal([&](QWidget *w) {
        auto *form = qobject_cast<TLinesForm *>(w);
        ASSERT_NE(form, nullptr);
        PickItem(form->CBDirection, int(L::ddHorizontal));
        TypeInto(form->RxSpinEditLineWidth, "9");
        ClickOn(form->ButtonCancel);
    });
    EXPECT_FALSE(element->ShowEditWindow(false, 10, 10));
    EXPECT_EQ(element->Option, before);
    EXPECT_EQ(notified, 0);
    element->grab();
    // A turn left marked by the cancelled edit would reset the length to 20 here; 1 x 80 shows
    // that none was.
    EXPECT_EQ(element->size(), QSize(1, 80));
}

TEST_F(LinesForm, ApplyThenCancelKeepsTheAppliedSettings) {
    WhenModal modal([&](QWidget *w) {
        auto *form = qobject_cast<TLinesForm *>(w);
        ASSERT_NE(form, nullptr);
        TypeInto(form->RxSpinEditLineWidth, "5");
        ClickOn(form->ButtonApply);
        EXPECT_FALSE(form->ButtonApply->isEnabled());
        // Apply writes to the element while the form is still open. The 8 typed afterwards is
        // never applied, so Cancel drops it alone.
        EXPECT_EQ(element->Option.PenWidth, 5);
        TypeInto(form->RxSpinEditLineWidth, "8");
        ClickOn(form->ButtonCancel);
    });
    // False means the form was closed with Cancel, not that the element is unchanged: the width
    // applied earlier stays 5.
    EXPECT_FALSE(element->ShowEditWindow(false, 10, 10));
    EXPECT_EQ(element->Option.PenWidth, 5);
}

TEST_F(LinesForm, ColourFromTheHostsDialogAndTransparency) {
    host().answer("GetCurrentAlphaBlend", true);
    host().answer("GetCurrentAlphaBlendValue", uint8_t(128));
    int asked = 0;
    bool confirm = false;
    // The host's handler stands in for the colour dialog. It writes to the reference even when it
    // returns false, so the form must go by the result and not by the changed value. The two
    // clicks below take the refusal first and the confirmation second.
    host().handle<bool(TColor &)>("SelectColor", [&](TColor &c) {
        ++asked;
        if (confirm)
            c = 0x00FF00;
        else
            c = 0x0000FF; // a cancelled dialog's value is not taken
        return confirm;
    });
    WhenModal modal([&](QWidget *w) {
        auto *form = qobject_cast<TLinesForm *>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_NEAR(form->windowOpacity(), 128 / 255.0, 0.01);
        ClickOn(form->RxSpeedButton1);
        // A refused colour must not count as an edit, so Apply stays disabled until the second
        // click is confirmed.
        EXPECT_FALSE(form->ButtonApply->isEnabled());
        confirm = true;
        ClickOn(form->RxSpeedButton1);
        EXPECT_TRUE(form->ButtonApply->isEnabled());
        EXPECT_EQ(form->Shape1->palette().color(QPalette::Window), QColor(0, 255, 0));
        ClickOn(form->ButtonOk);
    });
    EXPECT_TRUE(element->ShowEditWindow(false, 10, 10));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(element->Option.PenColor, TColor(0x00FF00));
}

TEST_F(LinesForm, PreviewIsDrawnLikeTheElement) {
    element->Option = Line(L::ddHorizontal, {L::atTriangularArrow, 10, 5, true}, kEllipse, 3);
    element->Option.PenColor = 0x0000FF;
    element->resize(90, 16);
    WhenModal modal([&](QWidget *w) {
        auto *form = qobject_cast<TLinesForm *>(w);
        ASSERT_NE(form, nullptr);
        form->PaintBox1->grab(); // its first paint sizes the preview
        const QImage preview = form->PaintBox1->grab().toImage();
        // The preview is 2 pixels wider than the element's 90, so the element is brought to the
        // same size before the two pictures are compared.
        element->resize(form->PaintBox1->size());
        const QImage drawn = element->grab().toImage();
        EXPECT_EQ(preview.size(), QSize(92, 16));
        // Compares how many red pixels there are, not where they lie. The lower bound of 200 keeps
        // two blank pictures from passing as equal.
        EXPECT_EQ(CountColor(preview, QColor(255, 0, 0)), CountColor(drawn, QColor(255, 0, 0)));
        EXPECT_GT(CountColor(preview, QColor(255, 0, 0)), 200);
        ClickOn(form->ButtonCancel);
    });
    EXPECT_FALSE(element->ShowEditWindow(false, 10, 10));
}

TEST(LinesElement, ScreenshotOfEveryDirectionAndEnd) {
    // This vector owns the elements, while the row holds plain pointers to them. Moving a
    // unique_ptr leaves the element at its address, so the pointers stay valid as long as this
    // vector lives, which must be until the screenshot is taken.
    std::vector<std::unique_ptr<TLLines>> shown;
    std::vector<QWidget *> row;
    auto add = [&](TLineOption o, QSize size) {
        auto e = std::make_unique<TLLines>(nullptr);
        e->resize(size);
        e->Option = o;
        // Set after the options are copied, so it replaces the width of 1 that Line puts in by
        // default.
        e->Option.PenWidth = 2;
        row.push_back(e.get());
        shown.push_back(std::move(e));
    };
    // Both loops step through the enumerators as consecutive numbers. The directions use an
    // ellipse and a box, the ends that are drawn on diagonals too.
    for (int d = L::ddHorizontal; d <= L::ddRDCorner; ++d)
        add(Line(L::TDirection(d), kEllipse, kRect), QSize(60, 60));
    // Each arrow type appears twice on one line, with the fill asked for at the first end and not
    // at the second.
    for (int t = L::atSimpleArrow; t <= L::atRectArrow; ++t)
        add(Line(L::ddHorizontal, {L::TArrowType(t), 12, 6, true}, {L::TArrowType(t), 12, 6, false}), QSize(80, 30));
    EXPECT_FALSE(ScreenshotRow(row, "switchtools_lines").empty());
}
