// The trend's ControlXML: the round trip, files of older versions, missing elements with their
// defaults, range checks of stored numbers, and a load that ended early written back unchanged.
#include "HistoryFixture.h"
#include "Historytrend.h"

#include "TempProject.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sstream>

using namespace histtest;

namespace {

// Every text comparison in these tests goes through this one printer with a two-space indent, so
// two elements compare equal when their content is equal, however the source text was indented.
std::string xmlOf(pugi::xml_node n) {
    std::ostringstream o;
    n.print(o, "  ");
    return o.str();
}

// Gives the trend an empty ControlXML element in a fresh document to fill, and returns only that
// element's text. Each call starts from nothing, so two saves in a row can be compared.
std::string save(TTovHistoryTrend &t) {
    pugi::xml_document d;
    t.GetXMLControlData(d.append_child("ControlXML"));
    return xmlOf(d.first_child());
}

// ASSERT_TRUE leaves only this helper when the text does not parse; the calling test runs on with
// an unloaded trend. The parsed document dies on return, so whatever the trend keeps of the
// element must be its own copy.
void load(TTovHistoryTrend &t, const std::string &controlXml) {
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string(controlXml.c_str()));
    t.SetXMLControlData(d.child("ControlXML"));
}

class ControlXml : public HostFixture {
  protected:
    // A trend with two panels, zones, fonts, titles and series bound and unbound.
    std::unique_ptr<TTovHistoryTrend> configured() {
        auto t = makeTrend();
        t->FActivePanelIndex = 1;
        t->FUseLocalTime = true;
        t->BackWallColor = 0x123456;
        t->CursorColor = 0x0000FF;
        t->FBordersMargins = 5;
        t->WatchMode = true;
        t->WatchModePeriod = 3000;
        t->FButtonCaption = QStringLiteral("Тренд котла");
        t->FButtonFont.Name = QStringLiteral("Tahoma");
        t->FButtonFont.Style = fsBold | fsItalic;
        t->FButtonFont.Charset = 204;
        t->FGroupButtonsFont.Size = 11;
        t->FTrendBegin = 46091.5;
        // One hour plus 1e-7 of a day, about 8.6 ms. The end does not fall on a whole second, so a
        // save that rounded to seconds would fail the exact comparison in the round-trip test.
        t->FTrendEnd = 46091.5 + 1.0 / 24 + 1e-7;
        t->FColumnWidths[4] = 333;
        t->FViewMode = 0;
        addSeries(*t, 0, QStringLiteral("{A}"), 1);
        // b refers into the panel's Series, and the next addSeries to the same panel may move its
        // elements. All settings made through b therefore come before that call.
        SeriesPoints &b = addSeries(*t, 1, QStringLiteral("{B}"), 2, 2, 0x00FF00);
        b.BindToPassport = false;
        b.UseSecondDB = true;
        b.DB2Alias = QStringLiteral("{C}");
        b.DB2ParamID = 9;
        b.Passport2 = passport(1, 1, 77, 2);
        b.ForePaint = true;
        b.ForeTime = 0.125;
        b.MeasureUnits = QStringLiteral("кПа");
        addSeries(*t, 1, QStringLiteral("{B}"), 3);
        TSeriesPanel &p = t->FPanels[1];
        p.Comment = QStringLiteral("Комментарий");
        p.LeftAxisesStyle = 1;
        // CustomAxises runs parallel to Series: this panel has two series, hence indexes 0 and 1.
        // The 4 digits set here also let the old-format test tell a stored axis from a rebuilt
        // one.
        p.CustomAxises[0].DigitsAfterPoint = 4;
        p.CustomAxises[1].Automatic = false;
        p.CustomAxises[1].Maximum = 12.5;
        p.Title.Visible = true;
        p.Title.Lines = {QStringLiteral("Строка 1"), QStringLiteral("Строка 2")};
        p.Legend.Visible = true;
        p.Legend.Alignment = 3;
        p.UseValueZones = true;
        TValueZone *z = p.ValueZones->Add();
        z->ZoneName = QStringLiteral("Зона");
        z->TopBound.ByPassport = true;
        z->TopBound.Passport.Head = {1, 1, 0, 10};
        p.UseTimeZones = true;
        p.TimeZones->Add()->LeftBound.Value = 0.25;
        p.UseCrashZones = true;
        p.CrashZonePassport = passport(1, 1, 11);
        return t;
    }
};

} // namespace

// Equal text alone would prove little, since a trend that kept the element of a broken load writes
// it back unchanged too. HasKeptControlXML must be false first, and the field checks then show
// that the values really reached the trend.
TEST_F(ControlXml, WrittenAndReadAgainGivesTheSameElement) {
    auto a = configured();
    const std::string first = save(*a);
    auto b = makeTrend();
    load(*b, first);
    EXPECT_FALSE(b->HasKeptControlXML());
    EXPECT_EQ(save(*b), first);
    ASSERT_EQ(b->PanelsCount(), 2);
    EXPECT_EQ(b->FPanels[1].Series.size(), 2u);
    EXPECT_EQ(b->FPanels[1].Series[0].DB2Alias, QStringLiteral("{C}"));
    EXPECT_EQ(b->FPanels[1].Title.Lines.size(), 2);
    EXPECT_EQ(b->FPanels[1].ValueZones->GetCount(), 1);
    EXPECT_TRUE(b->FPanels[1].ValueZones->GetItem(0)->TopBound.ByPassport);
    EXPECT_EQ(b->FButtonFont.Style, fsBold | fsItalic);
    EXPECT_EQ(b->FTrendEnd, a->FTrendEnd); // the interval ends read back to the same moment
    EXPECT_EQ(b->FViewMode, 0);
    ASSERT_NE(b->Frame(), nullptr);
    // The attributes are written for people and never read.
    EXPECT_NE(first.find("Time=\""), std::string::npos);
    EXPECT_NE(first.find("Interval=\""), std::string::npos);
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string(first.c_str()));
    for (pugi::xml_node p : d.child("ControlXML").child("TovHistoryTrend").child("Panels").children())
        EXPECT_FALSE(p.child("LeftAxis")); // the old form is never written
}

// A round trip still passes when writer and reader change together. Comparing with the stored
// ControlXML.xml also pins the element names and values that existing files rely on.
TEST_F(ControlXml, TheWrittenElementIsTheExpectedFile) {
    auto a = configured();
    testing_support::TempFolder dir;
    const std::string written = dir.file("written.xml");
    {
        pugi::xml_document d;
        a->GetXMLControlData(d.append_child("ControlXML"));
        ASSERT_TRUE(d.save_file(written.c_str(), "  "));
    }
    expectSameXml(written, "ControlXML.xml");
}

// Each case edits a copy of one saved element, loads it into a new trend and checks the result.
// The edit receives the General element. A missing or out-of-range value must not end the load, so
// no case may leave a kept element.
TEST_F(ControlXml, MissingElementsTakeTheirDefaults) {
    auto a = configured();
    // Saved as false so that the case without ShowRightPanel shows something: there ShowTopPanel
    // is expected to be true again, so the absence of that one element resets the other panel
    // flags as well.
    a->ShowTopPanel = false;
    a->FPanels[0].Series[0].Passport2 = passport(3, 3, 3, 2);
    const std::string base = save(*a);
    struct Case {
        const char *what;
        std::function<void(pugi::xml_node)> edit;
        std::function<void(TTovHistoryTrend &)> check;
    } cases[] = {
        {"no CursorColor, ViewMode, AddFalsePoints and ValueList",
         [](pugi::xml_node g) {
             for (const char *n : {"CursorColor", "ViewMode", "AddFalsePoints", "ValueList"})
                 g.remove_child(n);
         },
         [](TTovHistoryTrend &t) {
             EXPECT_EQ(t.CursorColor, TColor(0));
             EXPECT_EQ(t.FViewMode, 0);
             EXPECT_TRUE(t.AddFalsePoints);
             EXPECT_EQ(t.ValueListHeight, 50);
             EXPECT_EQ(t.ValueListColor, TColor(0xFFFFFF));
             EXPECT_FALSE(t.ValueListAutoSize);
             EXPECT_FALSE(t.XLSExportEnable);
             EXPECT_TRUE(t.PrintingEnable);
             // The widths belong to ValueList: column 4 was saved as 333 and falls back to 200
             // once that element is gone.
             EXPECT_EQ(std::vector<int>(t.FColumnWidths, t.FColumnWidths + 5),
                       std::vector<int>({30, 100, 200, 100, 200}));
         }},
        {"no ShowRightPanel", [](pugi::xml_node g) { g.remove_child("ShowRightPanel"); },
         [](TTovHistoryTrend &t) {
             EXPECT_TRUE(t.ShowTopPanel);
             EXPECT_TRUE(t.ShowRightPanel);
             EXPECT_TRUE(t.ShowValuesPanel);
         }},
        {"no Passport2",
         [](pugi::xml_node g) {
             // Panels is a sibling of General, so the path climbs to the parent before going down
             // to the first series of the first panel.
             g.parent().child("Panels").first_child().child("Series").first_child().remove_child("Passport2");
         },
         [](TTovHistoryTrend &t) {
             const TPassp &p = t.FPanels[0].Series[0].Passport2;
             EXPECT_EQ(p.Head.StationID + p.Head.PasspType + p.Head.GroupID + p.Head.PasspID, 0);
             EXPECT_EQ(p.ValueType, 1);
         }},
        {"a PanelButtons font without Style and Charset",
         [](pugi::xml_node g) {
             pugi::xml_node f = g.child("PanelButtons").child("Font");
             f.remove_child("Style");
             f.remove_child("Charset");
         },
         [](TTovHistoryTrend &t) {
             EXPECT_EQ(t.FGroupButtonsFont.Style, fsBold | fsItalic); // the button font's, read before it
             EXPECT_EQ(t.FGroupButtonsFont.Charset, 204);
             EXPECT_EQ(t.FGroupButtonsFont.Size, 11);
         }},
        {"no interval",
         [](pugi::xml_node g) {
             g.remove_child("TrendEnd");
         },
         [](TTovHistoryTrend &t) { EXPECT_NEAR(t.FTrendEnd - t.FTrendBegin, 10.0 / 1440, 1e-9); }},
        {"an active panel and widths out of range",
         [](pugi::xml_node g) {
             // Out-of-range numbers are treated in two ways. Index 99 with two panels selects no
             // panel, giving -1 and an empty chart, while the numeric settings are limited: a
             // margin of 300 becomes 255, and the width ends at 10000 or less.
             g.child("ActivePanelIndex").text().set("99");
             g.child("ValueList").child("Column_0").text().set("2000000000");
             g.child("BordersMargins").text().set("300");
         },
         [](TTovHistoryTrend &t) {
             ASSERT_NE(t.Frame(), nullptr);
             EXPECT_EQ(t.Frame()->GetActivePanel(), -1);
             EXPECT_EQ(t.Frame()->Chart->seriesCount(), 0);
             EXPECT_LE(t.FColumnWidths[0], 10000);
             EXPECT_EQ(t.FBordersMargins, 255);
         }},
    };
    // The base text is parsed again for each case, so one case's edit cannot reach the next. An
    // ASSERT inside a check leaves only that lambda, and the remaining cases still run.
    for (const Case &c : cases) {
        pugi::xml_document d;
        ASSERT_TRUE(d.load_string(base.c_str()));
        c.edit(d.child("ControlXML").child("TovHistoryTrend").child("General"));
        auto t = makeTrend();
        t->SetXMLControlData(d.child("ControlXML"));
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(t->HasKeptControlXML());
        c.check(*t);
    }
}

TEST_F(ControlXml, OldAxisFormat) {
    auto a = configured();
    // A third series and a third axis are added together, keeping the two lists equal in length,
    // so the saved base is valid before the test removes an axis.
    a->FPanels[1].Series.push_back(a->FPanels[1].Series[1]);
    a->FPanels[1].CustomAxises.emplace_back();
    const std::string base = save(*a);
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string(base.c_str()));
    pugi::xml_node panel = d.child("ControlXML").child("TovHistoryTrend").child("Panels").last_child();
    // Two custom axes for three series: the panel is read through the old "LeftAxis".
    pugi::xml_node ca = panel.child("CustomAxises");
    ca.remove_child(ca.last_child());
    pugi::xml_node la = panel.insert_child_after("LeftAxis", ca);
    for (auto [n, v] : std::vector<std::pair<const char *, const char *>>{
             {"Automatic", "False"}, {"Minimum", "-5"}, {"Maximum", "55"}, {"Increment", "5"},
             {"AxisVisible", "False"}, {"Logarithmic", "False"}, {"Inverted", "False"}})
        la.append_child(n).text().set(v);
    // Taken as text now, because the same document is edited again further down for the broken
    // variant.
    const std::string withOld = xmlOf(d.first_child());
    auto t = makeTrend();
    load(*t, withOld);
    EXPECT_FALSE(t->HasKeptControlXML());
    const TSeriesPanel &p = t->FPanels[1];
    ASSERT_EQ(p.CustomAxises.size(), 3u);
    // The single LeftAxis is copied to all three axes, and the two remaining custom ones are
    // ignored: the first was saved with 4 digits but reads 2, as LeftAxis carries no digits.
    // AxisVisible goes to the panel instead.
    for (const TSerieLeftAxis &x : p.CustomAxises) {
        EXPECT_FALSE(x.Automatic);
        EXPECT_EQ(x.Minimum, -5);
        EXPECT_EQ(x.Maximum, 55);
        EXPECT_EQ(x.DigitsAfterPoint, 2);
    }
    EXPECT_FALSE(p.AxisVisible);
    // Without the old element the load ends there: the element is kept and written back as given.
    panel.remove_child("LeftAxis");
    const std::string broken = xmlOf(d.first_child());
    auto u = makeTrend();
    load(*u, broken);
    EXPECT_TRUE(u->HasKeptControlXML());
    // The kept element must come back whole, including the two custom axes that do not match the
    // three series.
    EXPECT_EQ(save(*u), broken);
}

// Covers the life of a kept element: a load that stops early keeps it, saving repeats it, and a
// change of settings drops it, after which saving uses the trend's own fields.
TEST_F(ControlXml, AnIncompleteLoadLosesNothingUntilTheSettingsChange) {
    auto a = configured();
    const std::string base = save(*a);
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string(base.c_str()));
    // The second panel's series lose a required element.
    d.child("ControlXML").child("TovHistoryTrend").child("Panels").last_child().child("Series").first_child().remove_child(
        "DBSavePeriod");
    const std::string truncated = xmlOf(d.first_child());
    auto t = makeTrend();
    load(*t, truncated);
    ASSERT_TRUE(t->HasKeptControlXML());
    EXPECT_EQ(t->FViewMode, 0);               // the view read
    EXPECT_EQ(t->PanelsCount(), 2);           // what was read stays
    EXPECT_EQ(save(*t), truncated);           // written back exactly
    // The second save shows that writing the kept element does not use it up.
    EXPECT_EQ(save(*t), truncated);
    TPasspHead head{1, 1, 0, 10};
    // The series is bound to a passport before SetPassp, so that the new head has a series to
    // apply to and counts as a change.
    t->FPanels[0].Series[0].BindToPassport = true;
    t->SetPassp(&head, 1); // a change of the settings
    EXPECT_FALSE(t->HasKeptControlXML());
    EXPECT_NE(save(*t), truncated);
}
