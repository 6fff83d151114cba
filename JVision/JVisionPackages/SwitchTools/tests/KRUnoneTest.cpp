// The switchgear cell without equipment, as the HMI drives it: the drawing in every position and
// direction with its rounding, the folded directions, the class colours, printing and modes, the
// property lists and the mimic round trip.
#include "KRUnone.h"
#include "FormTestKit.h"

#include "PackageTestKit.h"
#include "Screenshot.h"
#include "SwitchToolsRegisterAllClasses.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

const QColor kClass8(255, 85, 85); // "Переменный 110 кВ"

// The element painted as the mimic paints it, at the size its drawing gives it.
QImage Painted(TControl *c) {
    // The element takes its size inside its own paint, so a throwaway render comes first and the
    // real image is made at the size this leaves. A new cell shows the need: it is 50 x 50 before
    // painting and 21 x 60 after. qMax keeps the scratch image from being a null image when a side
    // is zero.
    QImage first(qMax(1, c->width()), qMax(1, c->height()), QImage::Format_RGB32);
    c->render(&first);
    QImage image(c->width(), c->height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Empty render flags leave out the window background and the children, so the white fill stays
    // wherever the element itself draws nothing. The pixel checks for white depend on this.
    c->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// Builds an expected picture from segments given in device pixels. Format, white ground and pen
// width 1 match what Painted returns, because QImage equality compares size and format as well as
// pixels.
QImage Lines(QSize size, const QColor &color, const std::vector<QLine> &lines) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    platform::gdi::PainterCanvas canvas(p);
    canvas.SetPen(platform::gdi::Pen{platform::color::fromQColor(color), 1});
    // Each segment leaves out its end point.
    for (const QLine &l : lines)
        switchtools::Line(canvas, l.x1(), l.y1(), l.x2(), l.y2());
    return image;
}

// Pixel (x, y) goes to (y, x), so a 60 x 21 picture becomes 21 x 60. Nothing is turned or flipped:
// the left end of the source becomes the top end of the result.
QImage Transposed(const QImage &image) {
    QImage t(image.height(), image.width(), image.format());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            t.setPixel(y, x, image.pixel(x, y));
    return t;
}

class KRUnone : public swtest::MimicFixture {
  protected:
    TKRUnone *create() { return make<TKRUnone>(); }
    // The defaults are those of a new cell, so a test names only what differs. Enumerations are
    // set by their key names through the Qt property system. Nothing is painted here, so the size
    // is not final until the test paints the cell.
    TKRUnone *cell(const char *direction = "ddAngle90", double scale = 1.0, const char *position = "pWork") {
        TKRUnone *c = create();
        c->setProperty("Direction", QString::fromLatin1(direction));
        c->setProperty("Scale", scale);
        c->setProperty("Position", QString::fromLatin1(position));
        return c;
    }
};

TEST_F(KRUnone, NewCellIsVerticalInTheWorkingPositionAndTakes21By60) {
    TKRUnone *c = create();
    EXPECT_EQ(c->size(), QSize(50, 50));
    EXPECT_EQ(c->property("Direction").toString(), "ddAngle90");
    EXPECT_EQ(c->property("Position").toString(), "pWork");
    EXPECT_EQ(c->property("ClassVoltageIndex").toInt(), 8);
    EXPECT_EQ(c->property("Scale").toDouble(), 1.0);
    const QImage image = Painted(c);
    EXPECT_EQ(c->size(), QSize(21, 60));
    // The lower contact's tip and the upper contact's fork, in the class colour.
    EXPECT_EQ(QColor(image.pixel(6, 0)), kClass8);
    // The drawing is 20 units long and 7 across, with 3 pixels to the unit at scale 1. The
    // contacts' axis lies 2 units in, at x 6, and the last pixel of the length of 60 is 59.
    EXPECT_EQ(QColor(image.pixel(6, 59)), kClass8);
}

// Unit 1.5: every point rounded separately, halves to the even neighbour.
TEST_F(KRUnone, RepairPositionAtUnitOneAndAHalfRoundsHalvesToEven) {
    // Scale 0.5 times the base of 3 gives the unit 1.5, which puts every odd coordinate on a half:
    // 3 gives 4.5 and becomes 4, 5 gives 7.5 and becomes 8, 17 gives 25.5 and becomes 26, 19 gives
    // 28.5 and becomes 28. Rounding halves up would shift the first and the last of these by a
    // pixel.
    TControl *c = cell("ddAngle0", 0.5, "pRepair");
    const QImage image = Painted(c);
    // 20 x 1.5 = 30 wide, 7 x 1.5 = 10.5 -> 10 high.
    ASSERT_EQ(c->size(), QSize(30, 10));
    // The direction of a segment matters, since its end point is not painted: exchanging the two
    // ends would drop a different pixel. The points at y 10 lie just below the last row, 9, and
    // are end points too.
    const QImage expected = Lines(QSize(30, 10), kClass8,
                                  {// contacts: (1, 2) -> (2, 3), (3, 0) -> (4, 0), (19, 2) -> (28, 3)
                                   {0, 3, 2, 3},
                                   {2, 3, 4, 0},
                                   {2, 3, 4, 6},
                                   {26, 0, 28, 3},
                                   {26, 6, 28, 3},
                                   {28, 3, 30, 3},
                                   // truck three units lower: (5, 3) -> (8, 4), (3, 5) -> (4, 8)
                                   {4, 8, 8, 4},
                                   {4, 8, 8, 10},
                                   {4, 8, 26, 8},
                                   {26, 8, 22, 4},
                                   {26, 8, 22, 10}});
    EXPECT_EQ(image, expected);
}

TEST_F(KRUnone, VerticalCellIsTheHorizontalOneWithAxesExchanged) {
    for (const char *position : {"pWork", "pRepair", "pTest"}) {
        SCOPED_TRACE(position);
        TControl *h = cell("ddAngle0", 1.0, position);
        TControl *v = cell("ddAngle90", 1.0, position);
        const QImage hi = Painted(h);
        const QImage vi = Painted(v);
        EXPECT_EQ(h->size(), QSize(60, 21));
        // The image comparison also fixes the size of the vertical cell, because images of
        // different sizes are never equal.
        EXPECT_EQ(Transposed(hi), vi);
    }
}

TEST_F(KRUnone, ThreePositionsDrawThreeDifferentTrucksOverTheSameContacts) {
    const QImage work = Painted(cell("ddAngle0", 1.0, "pWork"));
    const QImage repair = Painted(cell("ddAngle0", 1.0, "pRepair"));
    const QImage test = Painted(cell("ddAngle0", 1.0, "pTest"));
    EXPECT_NE(work, repair);
    EXPECT_NE(work, test);
    EXPECT_NE(repair, test);
    // Working: the truck's line runs from contact to contact at (3, 2) .. (17, 2) units; test: it
    // stops two units short on each side; repair: it runs three units lower.
    EXPECT_EQ(QColor(work.pixel(10, 6)), kClass8);
    // At 3 pixels to the unit the working truck's line covers x 9 to 51 on row 6, the test one x
    // 15 to 45. So x 10 tells the two apart and x 20 belongs to both.
    EXPECT_EQ(QColor(test.pixel(10, 6)), QColor(Qt::white));
    EXPECT_EQ(QColor(work.pixel(20, 6)), kClass8);
    EXPECT_EQ(QColor(test.pixel(20, 6)), kClass8);
    // Five units down is row 15. On row 6 the point x 30 lies in the gap between the two contacts,
    // so only a truck in another position could colour it.
    EXPECT_EQ(QColor(repair.pixel(30, 6)), QColor(Qt::white));
    EXPECT_EQ(QColor(repair.pixel(30, 15)), kClass8);
}

TEST_F(KRUnone, ScreenshotOfEveryPositionAndDirection) {
    QPalette white = mimic_.palette();
    white.setColor(QPalette::Window, Qt::white);
    mimic_.setPalette(white);
    mimic_.setAutoFillBackground(true);
    int x = 10;
    // Scale 1.5 makes the unit 4.5 and a cell 90 x 32, as 31.5 rounds to the even 32. Columns 110
    // apart leave 20 pixels between the horizontal cells; the last one ends at 320 and the
    // vertical ones at y 150, inside the 340 x 160 mimic.
    for (const char *position : {"pWork", "pRepair", "pTest"}) {
        TKRUnone *h = cell("ddAngle0", 1.5, position);
        h->move(x, 10);
        TKRUnone *v = cell("ddAngle90", 1.5, position);
        v->move(x + 30, 60);
        x += 110;
    }
    mimic_.resize(340, 160);
    // The first paint gives each cell its size, the next one shows it whole.
    mimic_.grab();
    EXPECT_FALSE(testing_support::grabToPng(&mimic_, "SwitchTools_KRUnone_positions").empty());
}

TEST_F(KRUnone, HostScaleAndOwnScaleMultiplyTheUnit) {
    TControl *c = cell("ddAngle0", 2.0);
    // The host's factor arrives through the resize interface, not through the Scale property. The
    // paint that follows is wanted for the size it sets, and its image is dropped.
    JVMOI::Supports<IMOResize>(c)->ScaleChanged(1.5);
    Painted(c);
    // u = 2 x 3 x 1.5 = 9.
    EXPECT_EQ(c->size(), QSize(180, 63));
}

TEST_F(KRUnone, RestoredDirectionsFoldToHorizontalAndVertical) {
    struct Case {
        const char *stored, *restored;
    };
    // Opposite directions share one drawing: 180 folds to 0 and 270 to 90. The two directions that
    // are already folded must come through unchanged.
    for (const Case k : {Case{"ddAngle0", "ddAngle0"}, Case{"ddAngle180", "ddAngle0"}, Case{"ddAngle270", "ddAngle90"},
                         Case{"ddAngle90", "ddAngle90"}}) {
        SCOPED_TRACE(k.stored);
        TControl *c = cell(k.stored, 1.0, "pTest");
        // Setting the property keeps the raw angle; the folding belongs to this call, which ends a
        // restore.
        JVMOI::Supports<IMOProperties>(c)->AfterRestoreProperties(false);
        EXPECT_EQ(c->property("Direction").toString(), k.restored);
        EXPECT_EQ(Painted(c), Painted(cell(k.restored, 1.0, "pTest")));
    }
}

TEST_F(KRUnone, ClassBeyondTheTableDrawsBlackAndStaysAsStored) {
    TControl *c = cell("ddAngle0");
    // An index without a colour falls back to black only in the drawing. The property is not
    // clamped, so a later save still writes the number that was stored.
    c->setProperty("ClassVoltageIndex", 200);
    const QImage image = Painted(c);
    EXPECT_EQ(QColor(image.pixel(0, 6)), QColor(Qt::black));
    EXPECT_EQ(c->property("ClassVoltageIndex").toInt(), 200);
    c->setProperty("ClassVoltageIndex", 12); // "Переменный 500 кВ", black too
    c->setProperty("ClassVoltageIndex", 5);  // "Переменный 10 кВ"
    EXPECT_EQ(QColor(Painted(c).pixel(0, 6)), QColor(51, 52, 153));
}

TEST_F(KRUnone, ModesChangeOnlyVisibilityAndPrintingHidesWhenAsked) {
    TControl *c = cell("ddAngle0");
    const QImage adjust = Painted(c);
    auto *adj = JVMOI::Supports<IMOAdjust>(c);
    auto *passp = JVMOI::Supports<IMOPassp>(c);
    auto *print = JVMOI::Supports<IMOPrint>(c);
    ASSERT_TRUE(adj && passp && print);
    // Hidden first, since otherwise the check after the mode call would pass even if the call did
    // nothing. Qt reports a child as visible only while its parents are shown, so the mimic has to
    // be on screen too.
    c->hide();
    adj->SetWorkMode();
    EXPECT_TRUE(c->isVisible());
    int added = 0;
    // The cell has no passports to offer, so this callback must never run and its null handle is
    // never used. A change of passports must leave the picture as it was as well.
    passp->AddAllPasspsToGroups([&](const TPasspHead &, TPasGroup) -> TPasspHandle {
        ++added;
        return nullptr;
    });
    passp->PasspsChanged(pgNormal, nullptr, nullptr);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(Painted(c), adjust);
    c->hide();
    adj->SetAdjustMode();
    EXPECT_TRUE(c->isVisible());

    print->BeforePrint();
    EXPECT_TRUE(c->isVisible());
    // The flag is looked at when printing begins: the same call left the cell visible a moment
    // ago, while the flag was unset. AfterPrint has to bring back what BeforePrint hid.
    c->setProperty("IsHideInPrint", true);
    print->BeforePrint();
    EXPECT_FALSE(c->isVisible());
    print->AfterPrint();
    EXPECT_TRUE(c->isVisible());
}

TEST_F(KRUnone, PublishedAndStoredListsNameTheSixProperties) {
    TKRUnone *c = create();
    const std::vector<std::pair<QString, QString>> expected = {
        {"Direction", "Направление"},
        {"Scale", "Масштаб"},
        {"UseLink", "Использовать привязку к паспорам"},
        {"IsHideInPrint", QString::fromUtf8("C") + "крывать при печати"},
        {"Position", "Положение тележки"},
        {"ClassVoltageIndex", "Класс напряжения"}};
    auto *props = JVMOI::Supports<IMOProperties>(c);
    // Both lists must give the same six entries in the same order, with captions equal character
    // for character.
    for (const bool stored : {false, true}) {
        TMOPropList list;
        if (stored)
            props->GetStoredMOPropList(list);
        else
            props->GetPublishedMOPropList(list);
        ASSERT_EQ(list.Count(), 6);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(list.GetItem(i)->Name, expected[i].first);
            EXPECT_EQ(list.GetItem(i)->Text, expected[i].second);
            // Each listed name must also be a declared Qt property; setProperty with any other
            // name would only create a dynamic one.
            EXPECT_GE(c->metaObject()->indexOfProperty(expected[i].first.toLatin1()), 0);
        }
    }
}

TEST_F(KRUnone, SurvivesTheMimicRoundTripAndFoldsAStoredAngle) {
    const testing_support::PackageUnderTest::Class krunone = swtest::SwClass("TKRUnone");
    const auto *cls = &krunone;
    // The pair holds the text saved before loading and the text saved after it. Direction, scale,
    // position and class differ from those of a new cell, so one that was lost on loading would
    // come back as its default and make the texts differ.
    const auto same = testing_support::saveLoadSave(*cls, [](TControl *c) {
        c->setProperty("Direction", "ddAngle0");
        c->setProperty("Scale", 2.5);
        c->setProperty("UseLink", true);
        c->setProperty("IsHideInPrint", true);
        c->setProperty("Position", "pTest");
        c->setProperty("ClassVoltageIndex", 17);
    });
    EXPECT_EQ(same.first, same.second);
    for (const char *text : {"<Direction>ddAngle0</Direction>", "<Scale>2.5</Scale>", "<UseLink>True</UseLink>",
                             "<IsHideInPrint>True</IsHideInPrint>", "<Position>pTest</Position>",
                             "<ClassVoltageIndex>17</ClassVoltageIndex>"})
        EXPECT_NE(same.first.find(text), std::string::npos) << text << "\n" << same.first;

    const auto folded =
        testing_support::saveLoadSave(*cls, [](TControl *c) { c->setProperty("Direction", "ddAngle270"); });
    // The first save still carries the raw angle and only the second has the folded one, so the
    // change is made by loading and not by saving.
    EXPECT_NE(folded.first.find("<Direction>ddAngle270</Direction>"), std::string::npos);
    EXPECT_NE(folded.second.find("<Direction>ddAngle90</Direction>"), std::string::npos);
}

TEST_F(KRUnone, DirectionGlyphsAreTheHorizontalAndVerticalCellOnTheButtonFace) {
    TKRUnone *c = create();
    // The ground comes from the palette handed to the canvas and the line colour from the pen set
    // beforehand. The white fill would show wherever the glyph left the button face unpainted.
    const auto glyph = [&](int direction) {
        QImage image(22, 22, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        platform::gdi::PainterCanvas canvas(p, QApplication::palette());
        canvas.SetPenColor(platform::color::clBlack);
        c->DrawGlyph(canvas, direction);
        return image;
    };
    const QImage h = glyph(0);
    const QColor face = QApplication::palette().color(QPalette::Button);
    EXPECT_EQ(QColor(h.pixel(0, 10)), QColor(Qt::black));
    EXPECT_EQ(QColor(h.pixel(10, 10)), QColor(Qt::black));
    EXPECT_EQ(QColor(h.pixel(19, 10)), QColor(Qt::black));
    EXPECT_EQ(QColor(h.pixel(20, 10)), face); // the end point of the last segment
    EXPECT_EQ(QColor(h.pixel(10, 2)), face);
    EXPECT_EQ(QColor(h.pixel(21, 21)), face);
    // Number 3 is the vertical glyph. The image is square, so exchanging the axes keeps its size.
    EXPECT_EQ(Transposed(h), glyph(3));
    // The other two directions: the face alone.
    QImage plain(22, 22, QImage::Format_RGB32);
    plain.fill(face);
    EXPECT_EQ(glyph(1), plain);
    EXPECT_EQ(glyph(2), plain);
}

} // namespace
