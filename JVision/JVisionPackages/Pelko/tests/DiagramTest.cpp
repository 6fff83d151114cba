// The diagram object: its creation look, the ControlXML of hand-written fixtures, polling of live
// values with the "Ош" marks, the message mode, the modes and the round trip through the HMI's own
// mimic code.
#include "PelkoTestSupport.h"

#include "Diagram.h"
#include "PackageTestKit.h"
#include "Screenshot.h"

#include "Platform/Chart/Chart.h"
#include "Platform/Color.h"
#include "Platform/FileTime.h"

#include <QApplication>
#include <QDateTime>
#include <cmath>

using namespace pelkotest;
namespace chart = platform::chart;

namespace {

class Diagram : public HostFixture {};

// No parent is passed, so the returned pointer is the sole owner. The height matters to callers:
// in message mode the title font is derived from it.
std::unique_ptr<TDiagram> makeDiagram(int w = 320, int h = 240) {
    auto d = std::make_unique<TDiagram>(nullptr);
    d->resize(w, h);
    return d;
}

// An ASSERT inside a helper leaves the helper, not the test: with text that does not parse, the
// caller goes on with a diagram that has read nothing. The document dies on return, so the diagram
// can use its nodes during this call only.
void readXml(TDiagram &d, const std::string &text) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    d.SetXMLControlData(doc.child("ControlXML"));
}

// Builds the same root name that readXml looks up, so the result can be compared as text with a
// fixture or read in again.
std::string writeXml(TDiagram &d) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("ControlXML");
    d.GetXMLControlData(root);
    return elementText(root);
}

// Returns a copy in series order, which makes it usable as a "before" picture: later updates of
// the series do not reach it.
std::vector<double> values(TDiagram &d) {
    std::vector<double> v;
    for (int i = 0; i < d.Series()->count(); ++i)
        v.push_back(d.Series()->data().y(i));
    return v;
}

// Points made here differ in the last number of the head, their name and their colour. The archive
// fields keep their defaults, so these are points for an operative diagram.
TParDiagramOptions point(const char *name, uint16_t number, TColor color) {
    TParDiagramOptions p;
    p.SeriesName = QString::fromUtf8(name);
    p.Passp.Head = {1, 1, 0, number};
    p.Passp.ValueType = 1;
    p.SeriesColor = color;
    return p;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text
// ends too: "a" to "aa" turns "aa" into "aaaa". The searched text must not be empty, as it would
// be found at every position without end. A text that does not occur leaves the string as it was,
// without a failure.
void replaceAll(std::string &s, const std::string &from, const std::string &to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

} // namespace

TEST_F(Diagram, ANewDiagramIsAPieOfFourSampleValues) {
    auto d = makeDiagram();
    ASSERT_NE(d->Series(), nullptr);
    EXPECT_EQ(d->Chart()->seriesCount(), 1);
    EXPECT_EQ(d->Series()->kind(), chart::SeriesKind::Pie);
    ASSERT_EQ(d->Series()->count(), 4);
    // The samples are checked by range and wholeness, not by exact numbers: whole values from 0 to
    // 199 pass.
    for (double v : values(*d)) {
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 200);
        EXPECT_EQ(v, std::floor(v));
    }
    EXPECT_FALSE(d->Chart()->title()->visible());
    EXPECT_TRUE(d->Chart()->legend()->visible());
    EXPECT_EQ(d->Chart()->legend()->pieTextStyle(), chart::PieLegendStyle::ValueLabel);
    EXPECT_TRUE(d->Chart()->view3D().view3D);
    EXPECT_EQ(d->Chart()->bevelInner(), chart::BevelStyle::None);
    EXPECT_EQ(d->Chart()->bevelOuter(), chart::BevelStyle::None);
    EXPECT_FALSE(d->ShowHint());
    EXPECT_TRUE(d->Points.empty());
    // The period is kept in days: 30 minutes of the day's 1440. The exact comparison holds when
    // both sides are the same division. The timer below is in milliseconds, so 60000 is one
    // minute.
    EXPECT_EQ(d->HistGap, 30.0 / 1440);
    EXPECT_EQ(d->HistoryTimerInterval(), 60000);
    // The refresh menu already exists with its one action but is not attached as the popup menu of
    // a new diagram.
    EXPECT_EQ(d->PopupMenu(), nullptr);
    ASSERT_EQ(d->RefreshMenu()->actions().size(), 1);
    EXPECT_EQ(d->RefreshMenu()->actions()[0]->text(), QStringLiteral("Обновить!"));
    EXPECT_FALSE(d->RefreshMenu()->actions()[0]->isCheckable());
    d->show();
    QApplication::processEvents();
    EXPECT_FALSE(testing_support::grabToPng(d.get(), "pelko_diagram_new").empty());
}

// Each fixture is read into a fresh diagram, checked field by field, then written and compared as
// text. The two fixtures share fonts, legend, marks and 3D settings, so those expectations stand
// once for both; what differs is in the table.
TEST_F(Diagram, HandWrittenFixturesAreReadWholeAndWrittenBack) {
    struct Case {
        const char *file;
        TDiagView view;
        TDiagType type;
        bool border;
        QStringList title;
        const char *alias1; // what the first point keeps of its archive fields
        int32_t id1;
    };
    const Case cases[] = {
        {"diagram_bar_history.xml", dvBar, dtHistory, true, {QStringLiteral("Расход"), QStringLiteral("за смену")},
         "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", 1},
        {"diagram_pie_operative.xml", dvPie, dtOperative, false, {QStringLiteral("TDiagram")}, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        auto d = makeDiagram();
        const std::string fixture = dataFile(c.file);
        ASSERT_FALSE(fixture.empty());
        readXml(*d, fixture);
        EXPECT_EQ(d->diagram_view, c.view);
        EXPECT_EQ(d->DiagramType, c.type);
        EXPECT_EQ(d->BorderShown(), c.border);
        // The border has no widget of its own in these checks: it is the chart's outer bevel,
        // raised when shown and none when not.
        EXPECT_EQ(d->Chart()->bevelOuter(), c.border ? chart::BevelStyle::Raised : chart::BevelStyle::None);
        EXPECT_EQ(d->TitleStrings, c.title);
        EXPECT_TRUE(d->isShowAxis);
        EXPECT_EQ(d->TitleAlignment, 0);
        EXPECT_EQ(d->Chart()->title()->alignment(), chart::TextAlignment::Left);
        EXPECT_TRUE(d->Chart()->title()->transparent());
        EXPECT_EQ(d->TitleFont.Name, QStringLiteral("Times New Roman"));
        EXPECT_EQ(d->TitleFont.Size, 14);
        EXPECT_EQ(d->TitleFont.Style, TFontStyles(fsBold));
        EXPECT_EQ(d->MarksFont().Style, TFontStyles(fsBold | fsItalic));
        EXPECT_EQ(d->MarksFont().Charset, 204);
        EXPECT_EQ(d->LegendFont().Name, QStringLiteral("Courier New"));
        EXPECT_EQ(d->LegendFont().Style, TFontStyles(fsUnderline));
        EXPECT_EQ(d->BackColor(), TColor(platform::color::clBtnFace));
        EXPECT_EQ(d->Chart()->legend()->alignment(), chart::LegendAlignment::Top);
        EXPECT_EQ(d->Chart()->legend()->pieTextStyle(), chart::PieLegendStyle::PercentLabel);
        EXPECT_EQ(d->Series()->marksStyle(), chart::MarksStyle::LabelValue);
        EXPECT_TRUE(d->Series()->marksVisible());
        EXPECT_EQ(d->Chart()->view3D().chart3dPercent, 25);
        EXPECT_EQ(d->Chart()->view3D().rotation, 300);
        EXPECT_FALSE(d->Chart()->view3D().orthogonal);
        // Stops here if points were lost, because the lines below index the first one.
        ASSERT_GE(d->Points.size(), 2u);
        EXPECT_EQ(d->Series()->count(), static_cast<int>(d->Points.size()));
        EXPECT_EQ(d->Points[0].DBAlias, QString::fromUtf8(c.alias1));
        EXPECT_EQ(d->Points[0].DBParamID, c.id1);
        for (const TParDiagramOptions &p : d->Points)
            EXPECT_TRUE(p.MeasureUnits.isEmpty());
        EXPECT_EQ(d->Series()->data().label(0), d->Points[0].SeriesName);
        EXPECT_EQ(d->Series()->pointColor(0), pelko::ToQColor(d->Points[0].SeriesColor));

        // Written back: what was read, less the units (never read) and, in an operative diagram,
        // the archive fields; an empty title came back as the line "TDiagram".
        std::string expected = fixture;
        // The expectation is made by editing the fixture's text, one call for each unit it uses. A
        // fixture that gains another unit needs its own line here, or the final comparison fails
        // although the diagram behaves as before.
        replaceAll(expected, "<MeasureUnits>м3/ч</MeasureUnits>", "<MeasureUnits />");
        replaceAll(expected, "<MeasureUnits>°C</MeasureUnits>", "<MeasureUnits />");
        // The type decides whether archive fields survive: a historical point keeps alias and
        // number, an operative one is written with an empty alias and 0. The calls name the exact
        // values in the fixture, so changing them there means changing them here.
        if (c.type == dtOperative) {
            replaceAll(expected, "<DBAlias>A</DBAlias>", "<DBAlias />");
            replaceAll(expected, "<DBAlias>B</DBAlias>", "<DBAlias />");
            replaceAll(expected, "<DBParamID>5</DBParamID>", "<DBParamID>0</DBParamID>");
            replaceAll(expected, "<DBParamID>6</DBParamID>", "<DBParamID>0</DBParamID>");
            // A title that was read as one line is written with a line end after it. A title that
            // was never set is written as the bare word, as the next test shows, so the two cases
            // differ by these two characters.
            replaceAll(expected, "<TitleStrings>TDiagram</TitleStrings>", "<TitleStrings>TDiagram\r\n</TitleStrings>");
        }
        // Compares the whole element as text, so the order of the children, the indentation and
        // the form of empty elements count as well as the values.
        EXPECT_EQ(writeXml(*d), expected);
    }
}

TEST_F(Diagram, AnEmptyTitleIsWrittenAsTDiagramAndTheBorderByItsOrdinal) {
    auto d = makeDiagram();
    const std::string written = writeXml(*d);
    EXPECT_NE(written.find("<TitleStrings>TDiagram</TitleStrings>"), std::string::npos);
    EXPECT_NE(written.find("<ShowBorder>0</ShowBorder>"), std::string::npos);
    // Just the section of the current view is written. A new diagram is a pie, so the bar section
    // must be absent.
    EXPECT_NE(written.find("<Pie>"), std::string::npos);
    EXPECT_EQ(written.find("<Bar>"), std::string::npos);
    const std::string fixture = dataFile("diagram_bar_history.xml");
    // The fixture says 1, which shows the border. The numbers tried here, below, beside and far
    // above it, must read as no border and must not stop the reading.
    for (const char *border : {"0", "2", "7", "-1"}) {
        SCOPED_TRACE(border);
        std::string text = fixture;
        replaceAll(text, "<ShowBorder>1</ShowBorder>", std::string("<ShowBorder>") + border + "</ShowBorder>");
        auto e = makeDiagram();
        readXml(*e, text);
        EXPECT_FALSE(e->BorderShown());
        EXPECT_EQ(e->Chart()->bevelOuter(), chart::BevelStyle::None);
        EXPECT_EQ(e->Points.size(), 2u); // the rest of the file was read
    }
}

TEST_F(Diagram, AFontMissingAChildKeepsWhatCameBeforeAndTheRestIsRead) {
    std::string text = dataFile("diagram_bar_history.xml");
    // The legend font loses its colour: name and size are read, colour, style and charset stay.
    const std::string legendColor = "          <Color>32768</Color>\n";
    // The searched line includes its indentation and line end, so reformatting the fixture breaks
    // the match. The check has to come before erase, which throws when the position is npos.
    ASSERT_NE(text.find(legendColor), std::string::npos);
    text.erase(text.find(legendColor), legendColor.size());
    auto d = makeDiagram();
    // A copy taken before reading: the fields that are not read are compared with the diagram's
    // own defaults, not with fixed values.
    const TFont before = d->LegendFont();
    readXml(*d, text);
    EXPECT_EQ(d->LegendFont().Name, QStringLiteral("Courier New"));
    EXPECT_EQ(d->LegendFont().Size, 9);
    EXPECT_EQ(d->LegendFont().Color, before.Color);
    // The fixture still holds a style and a charset, but they come after the colour. Reading this
    // font ends at the gap, so both stay at their defaults while the other fonts and the points
    // are read as usual.
    EXPECT_EQ(d->LegendFont().Style, before.Style);
    EXPECT_EQ(d->LegendFont().Charset, before.Charset);
    EXPECT_EQ(d->TitleFont.Name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(d->Points.size(), 2u);
}

// Unlike a font with a gap, a number that fails to convert ends the reading of the whole diagram.
// The title stands before it and is kept; the points come after it and are not reached. The series
// is then empty rather than showing the four samples.
TEST_F(Diagram, ANumberThatDoesNotConvertEndsTheReadingAndKeepsWhatWasRead) {
    std::string text = dataFile("diagram_bar_history.xml");
    replaceAll(text, "<Chart3dPercent>25</Chart3dPercent>", "<Chart3dPercent>много</Chart3dPercent>");
    auto d = makeDiagram();
    readXml(*d, text);
    EXPECT_EQ(d->TitleStrings, QStringList({QStringLiteral("Расход"), QStringLiteral("за смену")}));
    EXPECT_TRUE(d->Points.empty());
    EXPECT_EQ(d->Series()->count(), 0);
}

TEST_F(Diagram, PollingShowsValuesAndTheFirstErrorUntilAGoodUpdate) {
    auto d = makeDiagram();
    d->isShownTitle = true;
    d->TitleStrings = {QStringLiteral("Котельная")};
    d->ApplyTitle();
    d->Points = {point("T_WATER", 10, platform::color::clRed), point("P_LINE", 11, platform::color::clGreen),
                 point("SETPOINT", 12, platform::color::clBlue)};
    // Called once the points are set, so that the series gets one value for each of them; the
    // steps below index values 0 to 2.
    d->ChangeDiagramType(dvBar);
    Records mimic;
    d->AddAllPasspsToGroups(mimic.AddProc());
    // The steps below address the host's records by point index, so three records must exist
    // before going on.
    ASSERT_EQ(mimic.size(), 3u);
    for (TPasGroup g : mimic.groups)
        EXPECT_EQ(g, pgNormal);
    // Entering work mode with points but no update yet shows "#" as the title until the first
    // normal update arrives.
    d->SetWorkMode();
    EXPECT_TRUE(d->ShowingMessage);
    EXPECT_EQ(d->Chart()->title()->lines(), QStringList{QStringLiteral("#")});
    d->show();
    QApplication::processEvents();
    testing_support::grabToPng(d.get(), "pelko_diagram_waiting");

    // One fixed time serves all steps. The hint of the good update must repeat it as 10.03.2026
    // 12:34:56.
    const int64_t t0 = platform::fileTimeFromQDateTime(QDateTime(QDate(2026, 3, 10), QTime(12, 34, 56), Qt::UTC));
    struct Step {
        const char *what;
        TPasGroup group;
        float v[3];
        uint8_t state[3];
        bool known[3];
        const char *title;       // first title line afterwards
        bool showingMessage;
        int changedUpTo;         // values 0 .. changedUpTo-1 take the update's values
        const char *hint;
        bool showHint;
    };
    // The steps run in order on one diagram, and each starts from what the previous one left.
    // Values are taken up to the first bad point: with states 0, 77, 0 the first value becomes 1.5
    // and the other two stay. The title keeps the first error, so a later 254 leaves "Ош77"
    // standing while the hint already tells of the 254. States 1 and 4 count as good, so that step
    // takes all three values and brings the title back.
    const Step steps[] = {
        {"a fast update changes nothing", pgFast, {1, 2, 3}, {0, 0, 0}, {true, true, true}, "#", true, 0, "", false},
        {"the second point at 77", pgNormal, {1.5f, 2, 3}, {0, 77, 0}, {true, true, true}, "Ош77", true, 1,
         "Нет связи с Сервером Доступа к Данным", true},
        {"254 on the first keeps Ош77", pgNormal, {4, 5, 6}, {254, 0, 0}, {true, true, true}, "Ош77", true, 0,
         "Параметр еще не опрошен", true},
        {"a good update restores the look", pgNormal, {10, 20, 30}, {0, 1, 4}, {true, true, true}, "Котельная", false,
         3, "10.03.2026 12:34:56", false},
        {"a failed copy counts as 254", pgNormal, {7, 8, 9}, {0, 0, 0}, {true, false, true}, "Ош254", true, 1,
         "Параметр еще не опрошен", true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        for (size_t i = 0; i < 3; ++i) {
            mimic.analog(i, s.v[i], s.state[i], t0);
            mimic.setKnown(i, s.known[i]);
        }
        if (!s.known[1]) // the host's text for a record it no longer knows is its state's
            mimic.state(1).State = 254;
        // Taken before the update, since the values behind the first bad point must equal what the
        // series held until now, not a fixed number.
        const std::vector<double> before = values(*d);
        d->PasspsChanged(s.group, mimic.GetState(), mimic.GetErrorText());
        const QStringList lines = d->Chart()->title()->lines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.front(), QString::fromUtf8(s.title));
        EXPECT_EQ(d->ShowingMessage, s.showingMessage);
        // The message replaces the drawing: the series is inactive while a message is shown and
        // active again after the good update. Its values are still kept and updated underneath.
        EXPECT_EQ(d->Series()->active(), !s.showingMessage);
        const std::vector<double> after = values(*d);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(after[static_cast<size_t>(i)], i < s.changedUpTo ? s.v[i] : before[static_cast<size_t>(i)]) << i;
        // The hint is compared after normal updates. The empty hint in the table's fast step is a
        // placeholder and is not checked.
        if (s.group == pgNormal)
            EXPECT_EQ(d->Hint(), QString::fromUtf8(s.hint));
        EXPECT_EQ(d->ShowHint(), s.showHint);
        if (std::string(s.title) == "Ош77") {
            QApplication::processEvents();
            testing_support::grabToPng(d.get(), "pelko_diagram_error77");
        }
    }
}

TEST_F(Diagram, APointTheHostGaveNoHandleShowsOsh254) {
    auto d = makeDiagram();
    d->Points = {point("A", 1, platform::color::clRed), point("B", 2, platform::color::clGreen)};
    d->ChangeDiagramType(dvPie);
    Records mimic;
    // Set before the points are added, so neither gets a handle. The update then treats the first
    // point as state 254, and that state is also stored in the point itself.
    mimic.failAdd = true;
    d->AddAllPasspsToGroups(mimic.AddProc());
    d->SetWorkMode();
    d->PasspsChanged(pgNormal, mimic.GetState(), mimic.GetErrorText());
    EXPECT_EQ(d->Chart()->title()->lines().front(), QStringLiteral("Ош254"));
    EXPECT_EQ(d->Points[0].Passp.State, 254);
}

// Both diagrams use the same record list, so a passport added by either one makes the final count
// differ from 0. The historical one has a point and is left out for its type; the other is
// operative but has nothing to add.
TEST_F(Diagram, AHistoricalDiagramAndOneWithoutPointsAddNoPassports) {
    Records mimic;
    auto history = makeDiagram();
    history->Points = {point("A", 1, 0)};
    history->DiagramType = dtHistory;
    history->AddAllPasspsToGroups(mimic.AddProc());
    auto empty = makeDiagram();
    empty->AddAllPasspsToGroups(mimic.AddProc());
    EXPECT_EQ(mimic.size(), 0u);
}

TEST_F(Diagram, MessageModeTitleFontIsEightPercentOfTheHeightInRed) {
    const struct {
        int height;
        // The size is rounded, not cut off: 131 gives 10.48 and so 10, 144 gives 11.52 and so 12,
        // and a height of 10 gives 0.8 and so 1 pixel instead of 0.
        int pixels;
    } cases[] = {{100, 8}, {250, 20}, {131, 10}, {144, 12}, {10, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.height);
        auto d = makeDiagram(200, c.height);
        // Asks for the message look directly, without points or an update, so the result depends
        // on the height alone.
        d->DiagramRepaint(0, true);
        EXPECT_EQ(d->Chart()->title()->font().pixelSize(), c.pixels);
        EXPECT_EQ(d->Chart()->title()->fontColor(), QColor(Qt::red));
        EXPECT_EQ(d->Chart()->title()->alignment(), chart::TextAlignment::Left);
        EXPECT_FALSE(d->Chart()->title()->transparent());
    }
}

TEST_F(Diagram, WorkModeWithoutPointsIsAnEmptyPanelAndSetUpModeShowsSamples) {
    auto d = makeDiagram();
    // With no points there is nothing to wait for: the series is off and no "#" title appears,
    // unlike work mode with points. Returning to set-up mode must bring the four samples back.
    d->SetWorkMode();
    EXPECT_FALSE(d->Series()->active());
    EXPECT_FALSE(d->Chart()->title()->visible());
    EXPECT_EQ(d->PopupMenu(), nullptr);
    d->SetAdjustMode();
    EXPECT_TRUE(d->Series()->active());
    EXPECT_EQ(d->Series()->count(), 4);
    EXPECT_FALSE(d->ShowingMessage);
    EXPECT_TRUE(d->Hint().isEmpty());
    // A mimic with no points: an empty series.
    auto loaded = makeDiagram();
    std::string text = dataFile("diagram_pie_operative.xml");
    const size_t from = text.find("    <Points>"), to = text.find("    </Points>\n");
    // 14 is the length of the closing line: four spaces, nine characters of tag and the line end.
    // Both positions must have been found, because the text between them is replaced by an empty
    // element.
    text.replace(from, to + 14 - from, "    <Points />\n");
    readXml(*loaded, text);
    EXPECT_EQ(loaded->Series()->count(), 0);
}

TEST_F(Diagram, ViewsChangeTheSeriesKindKeepingPointsAndSettings) {
    auto d = makeDiagram(360, 260);
    d->Points = {point("T_WATER", 10, platform::color::clRed), point("P_LINE", 11, platform::color::clGreen),
                 point("SETPOINT", 12, platform::color::clBlue)};
    d->isShowAxis = true;
    d->ChangeDiagramType(dvPie);
    // Set on the series as it is now. Each change of view below may give the diagram another
    // series, so the marks show whether settings are carried over.
    d->Series()->setMarksVisible(true);
    const struct {
        TDiagView view;
        chart::SeriesKind kind;
        const char *shot;
    } cases[] = {{dvPie, chart::SeriesKind::Pie, "pelko_diagram_pie"},
                 {dvBar, chart::SeriesKind::Bar, "pelko_diagram_bars"},
                 {dvHbar, chart::SeriesKind::HorizBar, "pelko_diagram_hbars"}};
    d->show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shot);
        d->ChangeDiagramType(c.view);
        d->ShowHideAxisWalls(true);
        EXPECT_EQ(d->Chart()->seriesCount(), 1);
        EXPECT_EQ(d->Series()->kind(), c.kind);
        EXPECT_TRUE(d->Series()->marksVisible());
        ASSERT_EQ(d->Series()->count(), 3);
        EXPECT_EQ(d->Series()->data().label(2), QStringLiteral("SETPOINT"));
        // The axes were just asked for, yet a pie must not show them. The two bar views do.
        EXPECT_EQ(d->Chart()->leftAxis()->visible(), c.view != dvPie);
        // The image is not used; the chart is drawn once so that the legend's items are counted
        // after a drawing.
        d->Chart()->toImage();
        EXPECT_EQ(d->Chart()->legend()->itemCount(), 3);
        EXPECT_EQ(d->diagram_view, c.view);
        QApplication::processEvents();
        testing_support::grabToPng(d.get(), c.shot);
    }
    // Deleting point 1 of three keeps 0 and 2 with their values.
    const std::vector<double> v = values(*d);
    // The diagram is still in the last view of the table, horizontal bars. Points and series must
    // shrink together, so the old point 2 is found at index 1 in both. An index outside the list,
    // such as 5, is refused with false.
    ASSERT_TRUE(d->DeletePieOrBar(1));
    EXPECT_EQ(values(*d), (std::vector<double>{v[0], v[2]}));
    EXPECT_EQ(d->Points[1].SeriesName, QStringLiteral("SETPOINT"));
    EXPECT_FALSE(d->DeletePieOrBar(5));
}

TEST_F(Diagram, RoundTripThroughTheMimicCodeIsByteIdentical) {
    // Works on the built package file through its registered class, not on the class linked into
    // this test, so registration is checked on the way.
    testing_support::PackageUnderTest package(PELKO_FILE);
    ASSERT_TRUE(package.registered()) << package.error();
    const auto *cls = package.find(QStringLiteral("TDiagram"));
    ASSERT_NE(cls, nullptr);
    const std::string fixture = dataFile("diagram_bar_history.xml");
    // The callback fills the new control from the fixture before the first save. The two saves are
    // compared with each other, not with the fixture, since a diagram does not write back units it
    // never read.
    const auto trip = testing_support::saveLoadSave(*cls, [&](TControl *c) {
        pugi::xml_document doc;
        doc.load_string(fixture.c_str());
        JVMOI::Supports<IMOXMLSaveRestore>(c)->SetXMLControlData(doc.child("ControlXML"));
    });
    // Shows that the fixture really arrived: two saves of an untouched default diagram would also
    // be identical.
    EXPECT_NE(trip.first.find("<DBParamID>7</DBParamID>"), std::string::npos);
    EXPECT_EQ(trip.first, trip.second);
}
