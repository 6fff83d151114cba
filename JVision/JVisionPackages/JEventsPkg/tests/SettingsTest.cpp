// The event list's settings element: defaults from an empty element, a full round trip, partial
// column orders, the older forms, the station matches and what the model does not know.
#include "Frameevslist.h"
#include "JEventsTestKit.h"

#include <QHeaderView>
#include <QToolBar>
#include <gtest/gtest.h>
#include <sstream>

using namespace jevtest;

namespace {

// Gives the printed form of a node. Comparing two such texts also compares the order of attributes
// and elements, not just their values.
std::string text(pugi::xml_node n) {
    std::ostringstream out;
    n.print(out, "  ");
    return out.str();
}

// The returned node points into doc, so the caller's document has to outlive it.
pugi::xml_node parse(pugi::xml_document &doc, const char *xml) {
    EXPECT_TRUE(doc.load_string(xml));
    return doc.document_element();
}

// Depth-first search: a zone is tested before its children, and the first of kind 3 or 4 wins.
// Children may be null, and nullptr means that no branch held such a zone.
evs::TEvsZone *firstZone(evs::TListEvsZones &zones) {
    for (auto &z : zones.Items) {
        if (z->Kind == 3 || z->Kind == 4)
            return z.get();
        if (z->Children)
            if (evs::TEvsZone *inner = firstZone(*z->Children))
                return inner;
    }
    return nullptr;
}

// Entry p is the logical column shown at visual position p, so the result reads from left to
// right.
std::vector<int> order(const TFrameEvsList &f) {
    std::vector<int> out;
    for (int p = 0; p < jevpkg::kColumnCount; ++p)
        out.push_back(f.ElTrEvs->header()->logicalIndex(p));
    return out;
}

} // namespace

TEST(EventListSettings, EmptyElementKeepsTheDefaults) {
    Kit kit;
    auto model = kit.model();
    TFrameEvsList f(nullptr);
    // Filled beforehand, so the empty lists below prove that loading clears old values and does
    // not merely leave a new frame untouched.
    f.Groups = {kit.group(model, "ALARMS")};
    f.EvtTypes = {3};
    pugi::xml_document doc;
    f.LoadSettings(parse(doc, "<Events/>"));
    EXPECT_TRUE(f.Groups.empty());
    EXPECT_TRUE(f.Zones.empty());
    EXPECT_TRUE(f.EvtTypes.empty());
    EXPECT_TRUE(f.Clients.empty());
    EXPECT_EQ(f.TypeQuery, 0);
    EXPECT_EQ(f.CntHours, 24);
    EXPECT_EQ(f.SortDir, 1);
    EXPECT_EQ(f.HeaderHeight, 16);
    EXPECT_TRUE(f.DefSelDB);
    EXPECT_TRUE(f.HideHorzScrollBar);
    EXPECT_TRUE(f.ToolBar->isHidden());
    // Positions and column numbers differ from position 6 on: column 15 stands there, while column
    // 6 is at position 11.
    EXPECT_EQ(order(f), (std::vector<int>{0, 1, 2, 3, 4, 5, 15, 16, 8, 9, 17, 6, 7, 10, 11, 12, 13, 14}));
    // Visibility goes by logical index, so columns 6 and 7 are shown although they stand at
    // positions 11 and 12.
    for (int i = 0; i < jevpkg::kColumnCount; ++i)
        EXPECT_EQ(f.ColumnVisible(i), i < 8) << i;
}

TEST(EventListSettings, RoundTripAndWhatTheModelLacks) {
    Kit kit;
    // Groups, zones, databases and aliases below are raw pointers taken from this model, so it is
    // held until the end of the test.
    auto model = kit.model();
    evs::TEvsZone *zone = firstZone(model->Config.Zones);
    ASSERT_TRUE(zone) << "the picker's catalogue has a controller";
    TFrameEvsList f(nullptr);
    // From here on fields get values other than their defaults; a setting that was not saved or
    // not loaded would otherwise go unnoticed.
    f.MoveColumn(6, 0);
    f.SetColumnVisible(9, true);
    f.BaseWidths[6] = 250;
    f.TypeQuery = 2;
    f.HeaderHeight = 20;
    f.HideHorzScrollBar = false;
    f.SortDir = 0;
    f.CntHours = 12;
    // Has to be false for the station matches to be written at all; with true they are left out of
    // the saved element.
    f.DefSelDB = false;
    f.StMatchDBs.FindStation(0)->DBs = {model->Config.DBs.FindByGUID(kit.guidA),
                                        model->Config.DBs.FindByGUID(kit.guidB)};
    // One station has two databases and the other none, so an explicitly empty list has to survive
    // as well.
    f.StMatchDBs.FindStation(1)->DBs.clear();
    f.Groups = {kit.group(model, "ALARMS"), kit.group(model, "SERVER")};
    f.Zones = {zone};
    f.EvtTypes = {3, 14};
    f.Clients = {model->Config.Aliases.FindByIP("10.0.0.2")};
    pugi::xml_document d1;
    pugi::xml_node n1 = d1.append_child("Events");
    f.SaveSettings(n1);
    const std::string first = text(n1);
    // Pins which attribute is written first, since the saved text depends on the order.
    EXPECT_EQ(std::string(n1.first_attribute().name()), "ColIcoVis");
    EXPECT_EQ(n1.child("StMatchDBs").child("St").child("DBs").child("DB").text().get(), evs::guidText(kit.guidA));
    EXPECT_EQ(std::string(n1.child("Clients").child("Client").attribute("IPaddr").value()), "10.0.0.2");

    TFrameEvsList g(nullptr);
    g.LoadSettings(n1);
    EXPECT_EQ(g.TypeQuery, 2);
    EXPECT_FALSE(g.ToolBar->isHidden());
    EXPECT_EQ(g.Groups.size(), 2u);
    // Compares pointers: the second frame has to find the very same zone object, which works
    // because both frames use one model.
    EXPECT_EQ(g.Zones, f.Zones);
    EXPECT_EQ(g.StMatchDBs.FindStation(0)->DBs.size(), 2u);
    EXPECT_TRUE(g.StMatchDBs.FindStation(1)->DBs.empty());
    pugi::xml_document d2;
    pugi::xml_node n2 = d2.append_child("Events");
    g.SaveSettings(n2);
    // The text saved from the loaded frame has to equal the first one exactly, which also covers
    // the fields not checked one by one above.
    EXPECT_EQ(text(n2), first);

    // Names, zones, clients and databases the model does not know are dropped on the next save.
    pugi::xml_document d3;
    // Known and unknown entries are mixed on purpose: station 0 lists a foreign GUID before
    // database Б, station 77 does not exist, and NOSUCH stands before ALARMS. An unknown entry
    // must not stop the reading of the next one.
    pugi::xml_node n3 = parse(d3, ("<Events><DefSelDB>False</DefSelDB><StMatchDBs><St><Id>0</Id><DBs>"
                                   "<DB>{00000000-1111-2222-3333-444444444444}</DB><DB>" +
                                   evs::guidText(kit.guidB) +
                                   "</DB></DBs></St><St><Id>77</Id><DBs/></St></StMatchDBs>"
                                   "<Groups><Group><Name>NOSUCH</Name></Group><Group><Name>ALARMS</Name></Group></Groups>"
                                   "<Zones><Zone><StnId>9</StnId><ZoneId>9</ZoneId></Zone></Zones>"
                                   "<Clients><Client IPaddr=\"10.9.9.9\"/></Clients></Events>")
                                      .c_str());
    TFrameEvsList h(nullptr);
    h.LoadSettings(n3);
    ASSERT_EQ(h.Groups.size(), 1u);
    EXPECT_EQ(h.Groups[0]->Name, "ALARMS");
    EXPECT_TRUE(h.Zones.empty());
    EXPECT_TRUE(h.Clients.empty());
    ASSERT_EQ(h.StMatchDBs.FindStation(0)->DBs.size(), 1u);
    // The surviving entry is database Б, found by its GUID; the Kit lists it because two databases
    // are its default.
    EXPECT_EQ(h.StMatchDBs.FindStation(0)->DBs[0]->GUID, kit.guidB);
    pugi::xml_document d4;
    pugi::xml_node n4 = d4.append_child("Events");
    h.SaveSettings(n4);
    const std::string saved = text(n4);
    EXPECT_EQ(saved.find("NOSUCH"), std::string::npos);
    EXPECT_EQ(saved.find("10.9.9.9"), std::string::npos);
    EXPECT_EQ(saved.find("00000000-1111"), std::string::npos);
}

TEST(EventListSettings, OlderAndPartialForms) {
    Kit kit;
    auto model = kit.model();
    // The older attribute maps False to 1 and true to 0. In the third case it would give 1, but
    // the explicit TypeQuery of 2 wins.
    struct Case {
        const char *xml;
        int typeQuery;
    } cases[] = {
        {"<Events EvsForLastHours=\"False\"/>", 1},
        {"<Events EvsForLastHours=\"true\"/>", 0},
        {"<Events EvsForLastHours=\"False\"><TypeQuery>2</TypeQuery></Events>", 2},
    };
    for (const Case &c : cases) {
        TFrameEvsList f(nullptr);
        pugi::xml_document doc;
        f.LoadSettings(parse(doc, c.xml));
        EXPECT_EQ(f.TypeQuery, c.typeQuery) << c.xml;
    }

    // Cols naming two columns moves only those.
    TFrameEvsList f(nullptr);
    std::vector<int> expected = order(f);
    // Mirrors a header move: take the column out, then insert it at its new position, so the
    // others keep their relative order. After the two moves the list begins 6, 4, 0, 1, 2, 3, 5,
    // 15.
    auto move = [&](int index, int position) {
        expected.erase(std::find(expected.begin(), expected.end(), index));
        expected.insert(expected.begin() + position, index);
    };
    move(6, 0);
    move(4, 1);
    pugi::xml_document doc;
    f.LoadSettings(parse(doc, "<Events ColTxtWidth=\"333\" ColUserVis=\"0\"><Cols><Col><Idx>6</Idx></Col>"
                              "<Col><Idx>4</Idx></Col></Cols></Events>"));
    EXPECT_EQ(order(f), expected);
    // ColTxtWidth belongs to column 6 and ColUserVis to column 7; the text "0" counts as false for
    // visibility.
    EXPECT_EQ(f.BaseWidths[6], 333);
    EXPECT_FALSE(f.ColumnVisible(7));

    // DefSelDB true: the station matches are neither read nor written.
    TFrameEvsList g(nullptr);
    pugi::xml_document d2;
    g.LoadSettings(parse(d2, "<Events><DefSelDB>True</DefSelDB><StMatchDBs><St><Id>0</Id><DBs/></St></StMatchDBs>"
                             "</Events>"));
    // The element gives station 0 an empty list, yet its one default database remains, so the
    // element was skipped.
    EXPECT_EQ(g.StMatchDBs.FindStation(0)->DBs.size(), 1u);
    pugi::xml_document d3;
    pugi::xml_node n3 = d3.append_child("Events");
    g.SaveSettings(n3);
    EXPECT_FALSE(n3.child("StMatchDBs"));

    // A malformed number ends the reading there; what came before stays.
    TFrameEvsList h(nullptr);
    pugi::xml_document d4;
    // Reading does not follow the document: the TypeQuery child stands after the bad SortDir but
    // is already taken when the exception comes. CntHours is read later and keeps its default 24
    // instead of becoming 5.
    EXPECT_THROW(h.LoadSettings(parse(d4, "<Events HeaderHeight=\"30\" SortDir=\"x\" CntHours=\"5\">"
                                          "<TypeQuery>1</TypeQuery></Events>")),
                 std::runtime_error);
    EXPECT_EQ(h.TypeQuery, 1);
    EXPECT_EQ(h.HeaderHeight, 30);
    EXPECT_EQ(h.CntHours, 24);
}
