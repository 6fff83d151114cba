// The radar chart control (summits, ranges, captions, legend, hint boxes, the hit test, best lines,
// highlighting, export), the radar object (value texts, polling with its marks and colours, its
// ControlXML) and the radar editor driven as a person would.
#include "PelkoTestSupport.h"

#include "BDPoptions_form.h"
#include "KeldaRadar.h"
#include "KeldaRadarEdit.h"
#include "ModalWindow.h"
#include "PackageTestKit.h"
#include "QSpiderGraph.h"
#include "Screenshot.h"

#include "Platform/Color.h"

#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace pelkotest;
using testing_support::WhenModal;
namespace color = platform::color;

namespace {

// The drawing space and the summits are worked out by hand, so the geometry can be checked without
// showing or rendering the control. The size and the number of axes must come first, as both calls
// build on them. By default this gives a centre of (100, 100) and a radius of 90.
std::unique_ptr<TQSpiderGraph> spider(int axes, int w = 200, int h = 200) {
    auto g = std::make_unique<TQSpiderGraph>(nullptr);
    g->resize(w, h);
    g->SetAxesCount(axes);
    g->DefineDrawSpace();
    g->InitSummits();
    return g;
}

class Radar : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        host.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [](const TPasspHead *h, TPasspInfo *info) {
            // A passport number of 0 means an axis without a passport and is refused. The others
            // are named after their number, so a caption such as "P7" tells which passport a row
            // or an axis holds.
            if (!h || !info || h->StationID != 1 || h->PasspID == 0)
                return false;
            info->Cipher = QStringLiteral("P%1").arg(h->PasspID);
            info->ParamName = QStringLiteral("Параметр %1").arg(h->PasspID);
            return true;
        });
        host.handle<TPasspHeadPtrList *(int32_t, const TPasspHead *, uint8_t, uint8_t)>(
            "SelectPassp", [this](int32_t, const TPasspHead *, uint8_t, uint8_t) {
                // The pointers are rebuilt on every call, because a test may have assigned a new
                // list to picked since the last one. Both lists belong to the fixture and so
                // outlive the editor that reads them.
                pickedPtrs.clear();
                for (TPasspHead &h : picked)
                    pickedPtrs.push_back(&h);
                return &pickedPtrs;
            });
    }
    // A radar of n configured passports (numbers 1 .. n) polled through the mimic's records.
    std::unique_ptr<TKeldaRadar> radar(int n) {
        // The passports are configured first, then the graph is refreshed to one axis each, and
        // then they are added to the mimic. Record i thus belongs to passport i + 1, which poll()
        // relies on.
        auto r = std::make_unique<TKeldaRadar>(nullptr);
        r->resize(300, 300);
        r->Cfg.Passports.assign(static_cast<size_t>(n), TRadarPassp{});
        for (int i = 0; i < n; ++i)
            r->Cfg.Passports[static_cast<size_t>(i)].State.Head = {1, 1, 0, static_cast<uint16_t>(i + 1)};
        r->RadarRefresh(r->Cfg);
        r->AddAllPasspsToGroups(mimic.AddProc());
        return r;
    }
    // Writes from record 0 on, so it fits the first radar made in a test. States may be shorter
    // than values; a value without a state counts as good, status 0.
    void poll(TKeldaRadar &r, std::vector<float> values, std::vector<uint8_t> states = {}) {
        for (size_t i = 0; i < values.size(); ++i)
            mimic.analog(i, values[i], i < states.size() ? states[i] : 0);
        r.PasspsChanged(pgNormal, mimic.GetState(), mimic.GetErrorText());
    }
    std::vector<TPasspHead> picked;
    TPasspHeadPtrList pickedPtrs;
    Records mimic;
};

} // namespace

// The angles run clockwise from the top. For three axes the second summit is at X = 100 + 90 · sin
// 120° = 177.9, kept as 177, and at Y = 100 + 45 = 145.
TEST(Spider, SummitsOfThreeFourAndEightAxes) {
    const struct {
        int axes;
        std::vector<QPoint> summits;
        std::vector<float> angles;
    } cases[] = {
        {3, {{100, 10}, {177, 145}, {22, 145}}, {0, 120, 240}},
        {4, {{100, 10}, {190, 100}, {100, 190}, {10, 100}}, {0, 90, 180, 270}},
        {8, {{100, 10}, {163, 37}, {190, 100}, {163, 163}, {100, 190}, {36, 164}, {10, 100}, {36, 36}},
         {0, 45, 90, 135, 180, 225, 270, 315}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.axes);
        auto g = spider(c.axes);
        EXPECT_EQ(g->radius(), 90);
        EXPECT_EQ(g->centre(), QPoint(100, 100));
        // The list has one point more than there are axes: the first summit is repeated at the end
        // to close the polygon.
        ASSERT_EQ(g->summits().size(), c.summits.size() + 1);
        for (size_t i = 0; i < c.summits.size(); ++i) {
            EXPECT_EQ(g->summits()[i], c.summits[i]) << i;
            EXPECT_EQ(g->GetAxesByIndex(static_cast<int>(i))->angle, c.angles[i]) << i;
        }
        EXPECT_EQ(g->summits().back(), g->summits().front());
    }
    // R = (min(width, height) div 20) × 9, fewer than three axes give three.
    const struct {
        int w, h, r;
    } sizes[] = {{200, 200, 90}, {199, 300, 81}, {400, 139, 54}, {40, 19, 0}};
    // The division drops its remainder before the multiplication: 199 div 20 = 9 gives 81, 139 div
    // 20 = 6 gives 54, and a side of 19 gives a radius of 0. The graph is asked for two axes each
    // time and must come back with three.
    for (const auto &s : sizes) {
        auto g = spider(2, s.w, s.h);
        EXPECT_EQ(g->axesCount(), 3);
        EXPECT_EQ(g->radius(), s.r) << s.w << "x" << s.h;
    }
}

TEST(Spider, ValuesToPointsWithoutClamping) {
    auto g = spider(4);
    // The distance from the centre is (value - min) / (max - min) of the radius of 90. A value of
    // -50 on 0 .. 100 gives -45, which on the axis pointing right lands at X = 55, on the other
    // side of the centre. Equal limits would divide by zero, so they give the centre.
    const struct {
        float min, max, value, angle;
        QPoint point;
    } cases[] = {
        {50, 50, 70, 90, {100, 100}},   // minimum = maximum: the centre
        {0, 100, 100, 90, {190, 100}},  // the outer end
        {0, 100, 200, 90, {280, 100}},  // twice the maximum: twice the radius
        {0, 100, -50, 90, {55, 100}},   // below the minimum: the far side
        {0, 100, 50, 180, {100, 145}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(g->GetLinePoint(c.min, c.max, c.value, c.angle), c.point) << c.value;
}

TEST(Spider, AxisRangesFollowTheLinesAndTheAutoSize) {
    auto g = spider(3);
    TQSpiderAxe *a = g->GetAxesByIndex(0);
    a->SetMin(-10); // no line holds values yet
    EXPECT_EQ(a->minimum, -10);
    // The first added line takes the place of the empty placeholder line, so it has index 0 and
    // the count is 1.
    EXPECT_EQ(g->AddLine({50, 60, 70}), 0);
    EXPECT_EQ(g->linesCount(), 1);
    a->SetMin(60);
    EXPECT_EQ(a->minimum, -10); // above the plotted 50: refused
    // The limit may touch the plotted value but not pass it: 50 is accepted where 60 was refused.
    a->SetMin(50);
    EXPECT_EQ(a->minimum, 50);
    // The same rule at the other end: a maximum of 40 would cut off the plotted 50, so the old 100
    // stays.
    a->SetMax(40);
    EXPECT_EQ(a->maximum, 100);
    EXPECT_EQ(g->AddLine({20, 60, 70}), 1);
    float v = 0;
    EXPECT_EQ(g->GetMinValue(0, v, true), std::vector<int>{1});
    EXPECT_EQ(v, 20);
    EXPECT_EQ(g->GetMaxValue(1, v, true), (std::vector<int>{0, 1}));
    // Auto-size: 0..0 -> -1..1, 0..100 -> -5..105.25.
    const struct {
        // The margin is 5 % of the range, and the maximum is worked out after the minimum has
        // moved. For 0 .. 100 the minimum becomes -5, and the maximum becomes 100 + 0.05 · 105 =
        // 105.25. For -20 .. 20 it is -22 and then 20 + 0.05 · 42 = 22.1. An empty range is
        // widened by 1 to each side.
        float min, max, lo, hi;
    } cases[] = {{0, 0, -1, 1}, {0, 100, -5, 105.25f}, {-20, 20, -22, 22.1f}};
    for (const auto &c : cases) {
        TQSpiderAxe axe(g.get());
        axe.minimum = c.min;
        axe.maximum = c.max;
        axe.SetAutoSzBoth(true);
        EXPECT_FLOAT_EQ(axe.minimum, c.lo) << c.min << ".." << c.max;
        EXPECT_FLOAT_EQ(axe.maximum, c.hi) << c.min << ".." << c.max;
        EXPECT_TRUE(axe.GetAutoSzBoth());
    }
}

TEST(Spider, CaptionRectanglesByAngle) {
    // A caption is 4 wider and 4 higher than its text and keeps a gap of 2 to its summit. Above
    // the top summit (100, 10) it would start at 10 - 14 - 2 = -6 and is moved to 0. Beside the
    // right one it would start at 192 and is moved to 200 - 24 = 176.
    auto g = spider(4);
    const QSize text(20, 10); // w 24, h 14
    EXPECT_EQ(g->GetCaptionRect(0, text), QRect(88, 0, 24, 14));    // top kept in the area
    EXPECT_EQ(g->GetCaptionRect(1, text), QRect(176, 93, 24, 14));  // right edge kept
    EXPECT_EQ(g->GetCaptionRect(2, text), QRect(88, 186, 24, 14));  // bottom edge kept
    EXPECT_EQ(g->GetCaptionRect(3, text), QRect(0, 93, 24, 14));    // left edge kept
    // In 400 by 400 the slanting summits are far enough from the edges for nothing to be moved, so
    // the plain offsets show: 2 to the right or below, and 24 + 2 = 26 to the left or 14 + 2 = 16
    // above.
    auto e = spider(8, 400, 400);
    EXPECT_EQ(e->GetCaptionRect(1, text), QRect(e->summits()[1].x() + 2, e->summits()[1].y() - 16, 24, 14));
    EXPECT_EQ(e->GetCaptionRect(3, text), QRect(e->summits()[3].x() + 2, e->summits()[3].y() + 2, 24, 14));
    EXPECT_EQ(e->GetCaptionRect(5, text), QRect(e->summits()[5].x() - 26, e->summits()[5].y() + 2, 24, 14));
    EXPECT_EQ(e->GetCaptionRect(7, text), QRect(e->summits()[7].x() - 26, e->summits()[7].y() - 16, 24, 14));
}

TEST(Spider, TheLegendRowsAndItsPlace) {
    auto g = spider(5, 260, 260);
    g->setShowLinesCaption(true);
    EXPECT_EQ(g->GetLinesCaptionHeight(), 0); // the placeholder line has no values
    for (int i = 0; i < 3; ++i) {
        g->AddLine({10.f * i, 20, 30, 40, 50});
        g->GetLinesByIndex(i)->caption = QStringLiteral("Линия с длинным названием %1").arg(i);
    }
    g->Render();
    const int rowHeight = QFontMetrics(QFont()).height(); // only to see more than one row
    Q_UNUSED(rowHeight);
    const int h = g->legendHeight();
    ASSERT_GT(h, 0);
    EXPECT_GT(g->legendBitmap().width(), 0);
    EXPECT_LE(g->legendBitmap().width(), 260 - 4);
    // Without a title the legend is at the bottom; with the title at the bottom it is on top.
    EXPECT_EQ(g->legendPos().y(), 260 - h - 2);
    g->setTitleCaption(QStringLiteral("Котельная"));
    g->setTitlePosition(qtpBottom);
    // The legend is placed while rendering, so its position is read again only after this second
    // call. The chart area must then begin below the legend.
    g->Render();
    EXPECT_EQ(g->legendPos().y(), 2);
    EXPECT_GE(g->chartArea().top(), h);
    // Wide captions go to rows of their own.
    auto narrow = spider(3, 140, 200);
    narrow->setShowLinesCaption(true);
    narrow->AddLine({1, 2, 3});
    narrow->AddLine({3, 2, 1});
    narrow->GetLinesByIndex(0)->caption = QStringLiteral("Первая линия");
    narrow->GetLinesByIndex(1)->caption = QStringLiteral("Вторая линия");
    const int two = narrow->GetLinesCaptionHeight();
    auto wide = spider(3, 600, 200);
    wide->setShowLinesCaption(true);
    wide->AddLine({1, 2, 3});
    wide->AddLine({3, 2, 1});
    wide->GetLinesByIndex(0)->caption = narrow->GetLinesByIndex(0)->caption;
    wide->GetLinesByIndex(1)->caption = narrow->GetLinesByIndex(1)->caption;
    const int one = wide->GetLinesCaptionHeight();
    // The height is 3 plus the rows. Once the 3 is taken off, the narrow chart must be twice as
    // high as the wide one: the same two captions take two rows at a width of 140 and one row at
    // 600.
    EXPECT_EQ(two - 3, 2 * (one - 3));
    g->show();
    QApplication::processEvents();
    testing_support::grabToPng(g.get(), "pelko_spider_legend");
}

TEST(Spider, HintBoxTextAndTheLineUnderTheMouse) {
    auto g = spider(4, 240, 240);
    g->GetAxesByIndex(0)->caption = QStringLiteral("T");
    g->GetAxesByIndex(1)->caption = QStringLiteral("P_LINE");
    g->AddLine({10, 20, 30, 40});
    g->AddLine({50, 50, 50, 50});
    g->AddLine({50, 50, 50, 50});
    // A line without a caption is headed by its index in the hint box, "Line N° 2".
    g->GetLinesByIndex(1)->caption.clear();
    g->GetLinesByIndex(2)->caption.clear();
    g->DefineLinesInfoBox(2);
    const QString text = g->HintBox(2)->text();
    const QStringList rows = text.split(QStringLiteral("\r\n"));
    // One heading and four axes make five rows. The axis names are padded to the longest one,
    // "P_LINE", so that the colons stand below each other.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].trimmed(), QStringLiteral("Line N° 2"));
    EXPECT_EQ(rows[1], QStringLiteral(" T      : 50"));
    EXPECT_EQ(rows[2], QStringLiteral(" P_LINE : 50"));
    // Lines 1 and 2 lie on each other; line 1 is wider: both colours under the mouse, the last wins.
    g->GetLinesByIndex(1)->SetColor(color::clBlue);
    g->GetLinesByIndex(1)->SetPenWidth(5);
    g->GetLinesByIndex(2)->SetColor(color::clGreen);
    g->GetLinesByIndex(2)->SetPenWidth(1);
    g->show();
    g->Render();
    const QPoint on = g->GetLinesByIndex(2)->points[0];
    int entered = -1, exited = -1;
    g->OnMouseEnterLine = [&](TQSpiderGraph *, int i) { entered = i; };
    g->OnMouseExitLine = [&](TQSpiderGraph *, int i) { exited = i; };
    g->MouseTrack(on.x() + 1, on.y() + 40); // along the edge towards axis 1
    const QPoint mid = (g->GetLinesByIndex(2)->points[0] + g->GetLinesByIndex(2)->points[1]) / 2;
    g->MouseTrack(mid.x(), mid.y());
    EXPECT_EQ(g->CurrentLine(), 2);
    EXPECT_EQ(entered, 2);
    EXPECT_TRUE(g->HintBox(2)->isVisible());
    testing_support::grabToPng(g.get(), "pelko_spider_hint");
    g->MouseTrack(g->centre().x(), g->centre().y()); // nothing there
    EXPECT_EQ(g->CurrentLine(), -1);
    EXPECT_EQ(exited, 2);
    EXPECT_FALSE(g->HintBox(2)->isVisible());
}

TEST(Spider, BestLinesHighlightingAndFlashing) {
    auto g = spider(4, 240, 240);
    // With no values there is no best line, and the answer is a list holding -1, not an empty
    // list.
    EXPECT_EQ(g->GetBestLineByArea(true), std::vector<int>{-1});
    g->AddLine({10, 20, 30, 40});
    g->AddLine({60, 60, 60, 60});
    g->AddLine({90, 5, 5, 5});
    g->Render();
    EXPECT_EQ(g->GetBestLineByArea(true), std::vector<int>{1});
    EXPECT_EQ(g->GetBestLineByArea(false), std::vector<int>{2});
    EXPECT_EQ(g->GetBestLineByAxe(0, true), std::vector<int>{2});
    EXPECT_EQ(g->GetBestLineByAxe(0, false), std::vector<int>{0});
    // Axis 7 does not exist on a graph of four axes, and the answer is again -1.
    EXPECT_EQ(g->GetBestLineByAxe(7, true), std::vector<int>{-1});

    g->highlightModes = hmShowPoints | hmWidened | hmColorLine;
    g->HighlightLineByCrit(-2, true);
    EXPECT_TRUE(g->GetLinesByIndex(1)->showPoints);
    EXPECT_FALSE(g->GetLinesByIndex(0)->showPoints);
    EXPECT_EQ(g->GetLinesByIndex(1)->penWidth, 4);
    EXPECT_EQ(g->GetLinesByIndex(0)->penWidth, 2);
    EXPECT_EQ(g->GetLinesByIndex(1)->color, g->highlightColor);
    // Highlighting first takes back the highlighting before it, so an index outside the lines
    // serves to clear it: colours and widths return to their base values.
    g->HighlightLineByIndex(std::vector<int>{7}); // outside: nothing highlighted
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g->GetLinesByIndex(i)->color, g->GetLinesByIndex(i)->baseColor);
        EXPECT_EQ(g->GetLinesByIndex(i)->penWidth, 2);
    }
    g->highlightModes = hmFlashLine;
    g->show();
    g->HighlightLineByIndex(0);
    EXPECT_TRUE(g->Flashing());
    EXPECT_EQ(g->GetLinesByIndex(0)->color, g->highlightColor);
    // The flashing goes on after the call has returned and needs the event loop, which waitFor
    // keeps running. It ends on a plain frame, so the line is left in its own colour.
    ASSERT_TRUE(waitFor([&] { return !g->Flashing(); }, 5000));
    EXPECT_EQ(g->FlashFrames(), 16); // eight highlighted, eight plain
    EXPECT_EQ(g->GetLinesByIndex(0)->color, g->GetLinesByIndex(0)->baseColor);

    // A width outside 1 .. 255 becomes 1. It is not cut to the nearest limit: 300 gives 1, not
    // 255. The new default also reaches the lines that already exist.
    const struct {
        int set, got;
    } widths[] = {{300, 1}, {0, 1}, {255, 255}, {3, 3}};
    for (const auto &w : widths) {
        g->setDefaultPenWidth(w.set);
        EXPECT_EQ(g->defaultPenWidth(), w.got) << w.set;
        EXPECT_EQ(g->GetLinesByIndex(0)->penWidth, w.got);
    }
    // The return value is true for an index outside the lines too, so the count is what shows
    // whether a line has gone.
    EXPECT_TRUE(g->RemoveLine(5));
    EXPECT_EQ(g->linesCount(), 3);
    EXPECT_EQ(g->GetLinesByIndex(5), nullptr);
    EXPECT_TRUE(g->RemoveLine(0));
    EXPECT_EQ(g->linesCount(), 2);
}

TEST(Spider, ExportIsReadBackInTheControlsSize) {
    QTemporaryDir dir;
    auto g = spider(6, 230, 170);
    g->backGround = bgTopBottom;
    g->AddLine({10, 20, 30, 40, 50, 60});
    for (bool bmp : {true, false}) {
        SCOPED_TRACE(bmp);
        const QString file = dir.filePath(bmp ? QStringLiteral("r.bmp") : QStringLiteral("r.jpg"));
        ASSERT_TRUE(g->Save2File(file, bmp));
        // Both files are read back and compared by format and size. Pixels are not compared, as
        // JPEG does not keep them exactly.
        QImageReader reader(file);
        EXPECT_EQ(reader.format(), bmp ? QByteArray("bmp") : QByteArray("jpeg"));
        EXPECT_EQ(reader.read().size(), QSize(230, 170));
    }
    // The folder "missing" was never created in the temporary directory, so the file cannot be
    // opened and the save must report it.
    EXPECT_FALSE(g->Save2File(dir.filePath(QStringLiteral("missing/x.bmp")), true));
    QImage copy;
    EXPECT_TRUE(g->Copy2Bitmap(&copy));
    EXPECT_EQ(copy.size(), QSize(230, 170));
    EXPECT_FALSE(g->Copy2Bitmap(nullptr));
}

// ---------------------------------------------------------------------------------------------

TEST_F(Radar, ValueTexts) {
    TRadarCfg c;
    // Three significant digits, not a fixed number of decimals: 12.345 gives "12.3" and 0.001234
    // gives "0.00123". Zero is a bare "0", while 1e-9 is too small for the six decimals allowed
    // and comes out as "0.000000".
    const struct {
        float v;
        const char *text;
    } cases[] = {{12.345f, "12.3"}, {0.001234f, "0.00123"}, {0.5f, "0.500"}, {123.45f, "123"},
                 {150, "150"},      {0, "0"},               {-2.5f, "-2.50"}, {1e-9f, "0.000000"}};
    for (const auto &k : cases)
        EXPECT_EQ(TKeldaRadar::FormatValue(k.v, c), QString::fromLatin1(k.text)) << k.v;
}

TEST_F(Radar, ANewObjectAndItsUnconfiguredPolls) {
    // A new radar has its three axes and three lines before any passport is set: the current
    // values, then the upper and the lower limit of the zone. As no axis has a passport, nothing
    // is added to the mimic and a poll can only report that the chart is not configured.
    TKeldaRadar r(nullptr);
    EXPECT_EQ(r.Graph()->axesCount(), 3);
    EXPECT_EQ(r.Graph()->linesCount(), 3);
    EXPECT_EQ(r.CurrentLine(), 0);
    EXPECT_EQ(r.ZoneMaxLine(), 1);
    EXPECT_EQ(r.ZoneMinLine(), 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.Graph()->GetAxesByIndex(i)->caption, QStringLiteral(" ?"));
    EXPECT_EQ(r.Graph()->titleCaption(), QStringLiteral("график-радар"));
    EXPECT_EQ(r.Graph()->backGroundColor, TColor(color::clBtnFace));
    EXPECT_TRUE(r.Graph()->polygonFill);
    Records none;
    r.AddAllPasspsToGroups(none.AddProc());
    EXPECT_EQ(none.size(), 0u);
    r.PasspsChanged(pgNormal, none.GetState(), none.GetErrorText());
    EXPECT_EQ(r.Hint(), QStringLiteral("диаграмма не настроена"));
}

TEST_F(Radar, PollingMarksCaptionsAndColours) {
    auto r = radar(3);
    r->SetWorkMode();
    // The current values start at the axis minimum, below the zone: the alarm colour.
    EXPECT_EQ(r->Graph()->backGroundColor, TColor(color::clRed));
    struct Step {
        const char *what;
        std::vector<float> v;
        std::vector<uint8_t> states;
        std::vector<const char *> captions;
        TColor background, axes;
        const char *hint;
    };
    // The axes run from 0 to 100 and the zone from 20 to 80. A value equal to a limit already
    // raises the alarm, but the mark in the caption needs a value beyond it: 20 turns the
    // background red without a mark, and 10 adds "< 20.0". The axes turn red when an axis limit is
    // reached. Beyond that limit the mark names it in place of the zone's: 150 shows "> 100", not
    // "> 80.0". A bad status shows "?" and gives the hint one line per passport.
    const Step steps[] = {
        {"all inside", {50, 60, 70}, {}, {"P1: 50.0", "P2: 60.0", "P3: 70.0"}, color::clBtnFace, color::clBtnShadow, ""},
        {"zone minimum: outside without a mark", {20, 60, 70}, {}, {"P1: 20.0", "P2: 60.0", "P3: 70.0"}, color::clRed,
         color::clBtnShadow, ""},
        {"back inside", {30, 60, 70}, {}, {"P1: 30.0", "P2: 60.0", "P3: 70.0"}, color::clBtnFace, color::clBtnShadow, ""},
        {"axis maximum: alarm axes, only the zone's mark", {30, 60, 100}, {}, {"P1: 30.0", "P2: 60.0", "P3: 100 > 80.0"},
         color::clRed, color::clRed, ""},
        {"marks of zone and range", {10, 85, 150}, {}, {"P1: 10.0 < 20.0", "P2: 85.0 > 80.0", "P3: 150 > 100"},
         color::clRed, color::clRed, ""},
        {"status 10 of two", {50, 60, 70}, {0, 10, 77}, {"P1: 50.0", "P2: ?", "P3: ?"}, color::clRed, color::clRed,
         "Ошибка параметра \"P2\": Ошибка 10\n\rОшибка параметра \"P3\": Нет связи с Сервером Доступа к Данным"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        // One radar runs through all the steps, so each step also shows that the colours, marks
        // and hint of the one before are gone.
        poll(*r, s.v, s.states);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(r->Graph()->GetAxesByIndex(i)->caption, QString::fromUtf8(s.captions[static_cast<size_t>(i)])) << i;
        EXPECT_EQ(r->Graph()->backGroundColor, s.background);
        EXPECT_EQ(r->Graph()->axesColor, s.axes);
        EXPECT_EQ(r->Hint(), QString::fromUtf8(s.hint));
    }
    // 150 is drawn at the axis maximum, on the outer polygon.
    poll(*r, {50, 60, 150});
    // The value kept for drawing is cut to the axis maximum, while the caption still shows the
    // measured 150.
    EXPECT_EQ(r->CurrentValues()[2], 100);
    r->show();
    QApplication::processEvents();
    testing_support::grabToPng(r.get(), "pelko_radar_alarm");
    poll(*r, {50, 60, 70});
    QApplication::processEvents();
    testing_support::grabToPng(r.get(), "pelko_radar_inside");
    // A failed read: the access error replaces the rest, the value stays.
    mimic.setKnown(1, false);
    poll(*r, {55, 65, 75});
    EXPECT_EQ(r->Hint(), QStringLiteral("Ошибка доступа к параметрам"));
    EXPECT_EQ(r->CurrentValues()[1], 60);
    // The failed read of passport 2 does not hold up the others: passport 1 still moves from 50 to
    // 55.
    EXPECT_EQ(r->CurrentValues()[0], 55);
}

TEST_F(Radar, ZoneLinesTheMenuAndRangesThatWouldCutAPlottedValue) {
    auto r = radar(4);
    EXPECT_TRUE(r->ZoneExists());
    EXPECT_TRUE(r->Graph()->GetLinesByIndex(r->ZoneMaxLine())->visible);
    // An upper zone limit equal to the axis maximum is no limit, so its line is hidden. The lower
    // limit of 20 still makes a zone, and the menu opens until the two colours are made equal.
    r->Cfg.ZoneMax = 100;
    r->RadarRefresh(r->Cfg);
    EXPECT_FALSE(r->Graph()->GetLinesByIndex(r->ZoneMaxLine())->visible);
    EXPECT_TRUE(r->ZoneExists());
    EXPECT_TRUE(r->DoPopup());
    r->Cfg.ColorOuter = r->Cfg.ColorAlarm;
    EXPECT_FALSE(r->DoPopup());
    // An axis minimum of 50 while the zone minimum 20 is plotted: the old minimum stays.
    r->Cfg.AxisMin = 50;
    r->RadarRefresh(r->Cfg);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r->Graph()->GetAxesByIndex(i)->minimum, 0) << i;
}

TEST_F(Radar, ControlXmlCountsAndRoundTrip) {
    auto r = radar(3);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("ControlXML");
    r->GetXMLControlData(root);
    std::string text = elementText(root);
    // Five axes of which four are written.
    std::string five = text;
    // The XML is changed as text, and 24 is the length of the element being replaced. The passport
    // elements count from 0, so Pasp2 is the third passport; it is copied as Pasp3 with number 4.
    // The count says 5, but nothing is given for the fifth.
    five.replace(five.find("<AxisCount>3</AxisCount>"), 24, "<AxisCount>5</AxisCount>");
    const std::string pasp2 = five.substr(five.find("<Pasp2>"), five.find("</Pasp2>") + 8 - five.find("<Pasp2>"));
    std::string pasp3 = pasp2;
    pasp3.replace(pasp3.find("<Pasp2>"), 7, "<Pasp3>");
    pasp3.replace(pasp3.find("</Pasp2>"), 8, "</Pasp3>");
    pasp3.replace(pasp3.find("<PassportID>3</PassportID>"), 26, "<PassportID>4</PassportID>");
    five.insert(five.find("</Pasp2>") + 8, "\n      " + pasp3);
    pugi::xml_document d5;
    ASSERT_TRUE(d5.load_string(five.c_str()));
    TKeldaRadar loaded(nullptr);
    loaded.SetXMLControlData(d5.child("ControlXML"));
    ASSERT_EQ(loaded.Cfg.Passports.size(), 5u);
    EXPECT_EQ(loaded.Cfg.Passports[3].State.Head.PasspID, 4);
    // The fifth passport exists with number 0, which marks it as not set. It gets an axis but no
    // record in the mimic, hence four records for five axes, and this one gap is enough for the
    // whole chart to report that it is not configured.
    EXPECT_EQ(loaded.Cfg.Passports[4].State.Head.PasspID, 0);
    EXPECT_EQ(loaded.Graph()->axesCount(), 5);
    Records polled;
    loaded.AddAllPasspsToGroups(polled.AddProc());
    EXPECT_EQ(polled.size(), 4u);
    loaded.PasspsChanged(pgNormal, polled.GetState(), polled.GetErrorText());
    EXPECT_EQ(loaded.Hint(), QStringLiteral("диаграмма не настроена"));
    // A count beyond what the chart takes is refused before anything is allocated.
    std::string huge = text;
    huge.replace(huge.find("<AxisCount>3</AxisCount>"), 24, "<AxisCount>100000</AxisCount>");
    pugi::xml_document dh;
    ASSERT_TRUE(dh.load_string(huge.c_str()));
    TKeldaRadar refused(nullptr);
    refused.SetXMLControlData(dh.child("ControlXML"));
    // The refused count leaves the object as a usable radar of three axes.
    EXPECT_EQ(refused.Cfg.Passports.size(), 3u);
    EXPECT_EQ(refused.Graph()->axesCount(), 3);
    // Through the HMI's mimic code.
    testing_support::PackageUnderTest package(PELKO_FILE);
    ASSERT_TRUE(package.registered()) << package.error();
    const auto *cls = package.find(QStringLiteral("TKeldaRadar"));
    ASSERT_NE(cls, nullptr);
    const auto trip = testing_support::saveLoadSave(*cls, [&](TControl *o) {
        JVMOI::Supports<IMOXMLSaveRestore>(o)->SetXMLControlData(d5.child("ControlXML"));
    });
    // Pasp4 was not in the XML that was loaded. It is written because the fifth passport exists,
    // though empty, and so the second save can equal the first.
    EXPECT_NE(trip.first.find("<Pasp4>"), std::string::npos);
    EXPECT_EQ(trip.first, trip.second);
}

TEST_F(Radar, TheEditorOfANewObject) {
    TKeldaRadar r(nullptr);
    r.resize(300, 300);
    picked = {{1, 1, 0, 1}, {1, 1, 0, 2}, {1, 1, 0, 3}};
    WhenModal answer([&](QWidget *w) {
        auto *e = qobject_cast<TFmKeldaRadarEdt *>(w);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->windowTitle(), QStringLiteral("Новый график-паутина"));
        EXPECT_EQ(e->size(), QSize(609, 420));
        // The list starts empty although the new radar already draws three axes. Accepting stays
        // disabled until the list has at least three passports, which the click on the add button
        // brings in one go.
        EXPECT_EQ(e->VLE->rowCount(), 0);
        EXPECT_EQ(e->LblWarn->text(), QStringLiteral("В списке должно быть более двух параметров!"));
        EXPECT_FALSE(e->BtnOk->isEnabled());
        QTest::mouseClick(e->SpeedButton5, Qt::LeftButton);
        EXPECT_EQ(e->VLE->rowCount(), 3);
        EXPECT_TRUE(e->LblWarn->text().isEmpty());
        EXPECT_TRUE(e->BtnOk->isEnabled());
        e->VLE->setCurrentCell(0, 0);
        EXPECT_FALSE(e->SpeedButton2->isEnabled()); // three rows: no deleting
        // The editor shows its changes on the radar itself while it is still open. There is a name
        // but no value yet, so the caption ends in "?".
        EXPECT_EQ(r.Graph()->GetAxesByIndex(0)->caption, QStringLiteral("P1: ?")); // the preview
        testing_support::grabToPng(e, "pelko_radar_editor");
        QTest::mouseClick(e->BtnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(r.ShowEditWindow(true, 40, 40));
    EXPECT_TRUE(answer.ran());
    ASSERT_EQ(r.Cfg.Passports.size(), 3u);
    EXPECT_EQ(r.Cfg.Passports[2].State.Head.PasspID, 3);
}

TEST_F(Radar, TheEditorAddsAfterTheConfiguredAndCleansItsNumbers) {
    auto r = radar(5);
    picked = {{1, 1, 0, 6}, {1, 1, 0, 7}};
    int beeps = 0;
    TFmKeldaRadarEdt::Beep = [&] { ++beeps; };
    WhenModal answer([&](QWidget *w) {
        auto *e = qobject_cast<TFmKeldaRadarEdt *>(w);
        ASSERT_NE(e, nullptr);
        e->activateWindow();
        QApplication::processEvents();
        EXPECT_EQ(e->windowTitle(), QStringLiteral("Свойства графика-паутины"));
        EXPECT_EQ(e->VLE->rowCount(), 5);
        EXPECT_FALSE(e->BtnOk->isEnabled()); // nothing changed yet
        // The current row is 1, yet the inserted passports go to the end of the list: P6 to row 5
        // and P7 to row 6.
        e->VLE->setCurrentCell(1, 0);
        EXPECT_TRUE(e->SpeedButton2->isEnabled());
        QTest::keyClick(e->VLE, Qt::Key_Insert);
        EXPECT_EQ(e->VLE->rowCount(), 7);
        EXPECT_EQ(e->VLE->item(6, 0)->text(), QStringLiteral("P7"));
        // Alt+Up moves the current row with its passport.
        e->VLE->setCurrentCell(6, 0);
        QTest::keyClick(e->VLE, Qt::Key_Up, Qt::AltModifier);
        EXPECT_EQ(e->VLE->item(5, 0)->text(), QStringLiteral("P7"));
        // The grid and the working copy of the configuration must be reordered together. If the
        // text alone moved, the row would be saved with its neighbour's passport.
        EXPECT_EQ(e->Working.Passports[5].State.Head.PasspID, 7);
        // Numbers are cleaned when their field loses the focus. "1 000,5" is understood and
        // rewritten as "1000.5" without a beep; "abc" is not, so the field returns to 20 with one
        // beep.
        e->EdtAxisMax->setFocus();
        e->EdtAxisMax->selectAll();
        QTest::keyClicks(e->EdtAxisMax, QStringLiteral("1 000,5"));
        e->EdtZoneMax->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(e->EdtAxisMax->text(), QStringLiteral("1000.5"));
        e->EdtZoneMin->setFocus();
        e->EdtZoneMin->selectAll();
        QTest::keyClicks(e->EdtZoneMin, QStringLiteral("abc"));
        e->EdtAxisMin->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(e->EdtZoneMin->text(), QStringLiteral("20"));
        EXPECT_EQ(beeps, 1);
        QTest::mouseClick(e->BtnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(r->ShowEditWindow(false, 40, 40));
    EXPECT_TRUE(answer.ran());
    ASSERT_EQ(r->Cfg.Passports.size(), 7u);
    // The order made with Alt+Up has reached the radar: passport 7 now stands before passport 6,
    // and the graph has an axis for each of the seven.
    EXPECT_EQ(r->Cfg.Passports[5].State.Head.PasspID, 7);
    EXPECT_EQ(r->Cfg.Passports[6].State.Head.PasspID, 6);
    EXPECT_FLOAT_EQ(r->Cfg.AxisMax, 1000.5f);
    EXPECT_EQ(r->Graph()->axesCount(), 7);
    // The counting lambda refers to a local of this test, so it is replaced before the test ends.
    TFmKeldaRadarEdt::Beep = [] { QApplication::beep(); };
}

TEST_F(Radar, CancelRestoresTheFontAndTheColours) {
    auto r = radar(3);
    // A copy, not a reference, because the editor writes to this very configuration while it is
    // open.
    const TFont before = r->Cfg.Font;
    // The host's dialogs are replaced by handlers that change the value they are given and report
    // that it was accepted.
    host.handle<bool(TFont &)>("SelectFont", [](TFont &f) {
        f.Name = QStringLiteral("Arial");
        f.Size = 14;
        return true;
    });
    host.handle<bool(TColor &)>("SelectColor", [](TColor &c) {
        c = color::clYellow;
        return true;
    });
    WhenModal answer([&](QWidget *w) {
        auto *e = qobject_cast<TFmKeldaRadarEdt *>(w);
        ASSERT_NE(e, nullptr);
        QTest::mouseClick(e->BitBtn1, Qt::LeftButton);
        EXPECT_EQ(r->Cfg.Font.Name, QStringLiteral("Arial")); // shown at once
        EXPECT_EQ(e->LblFont->text(), QStringLiteral("Arial, 14"));
        // A click on the colour field goes through the host's colour dialog and repaints the radar
        // at once. Cancelling therefore has something to undo, in the configuration as well as in
        // the graph, and both are checked below.
        QTest::mouseClick(e->ShapeOuter, Qt::LeftButton);
        EXPECT_EQ(r->Graph()->backGroundColor, TColor(color::clYellow));
        QTest::mouseClick(e->BtnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(r->ShowEditWindow(false, 40, 40));
    EXPECT_TRUE(answer.ran());
    EXPECT_EQ(r->Cfg.Font, before);
    EXPECT_EQ(r->Graph()->backGroundColor, TColor(color::clBtnFace));
    EXPECT_EQ(r->Graph()->axesFont, before);
}
