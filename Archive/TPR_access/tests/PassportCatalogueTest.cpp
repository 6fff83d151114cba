// The configurator's passport catalogue: built through the parameter picker's browse functions
// (an in-process picker here), and the links between catalogue passports and parameters.
#include "JLgCfgTypes.h"
#include "ParamPickerdll.h"

#include "Platform/Cp1251.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// A picker tree: groups by path, each with its passports and sub-groups.
struct FakeNode {
    std::vector<TPasspHead> passports;
    // Parallel to passports: images[i] belongs to passports[i]. The enumeration gives out one
    // count for both, so the two lists must have the same length.
    std::vector<int32_t> images;
    std::vector<std::pair<std::string, int32_t>> groups; // name (UTF-8), image
};
// Keyed by full path: "" is the root and "\Станция 1" a group right below it. A group can be
// entered only when its path is a key, so even an empty group needs an entry.
std::map<std::string, FakeNode> g_tree;
std::vector<std::string> g_path;
// The five buffers from here to g_cipher back the pointers the fakes hand out. Each call refills
// its own, so the builder must copy what it keeps before it descends.
std::vector<TPasspState> g_states;
std::vector<TPasspState *> g_statePtrs;
std::vector<std::string> g_names;
std::vector<TPickerTreeItem> g_items;
std::string g_cipher;
int g_enterFailures = 0;

// Every step adds its own leading backslash, so an empty path gives "", the key of the root.
std::string currentPath() {
    std::string p;
    for (const std::string &s : g_path)
        p += "\\" + s;
    return p;
}
// Mode 2 returns to the root, 0 goes one level up and 1 enters the named child. Going up at the
// root changes nothing and still answers 0; an unknown child gives -1 and leaves the position as
// it was.
int32_t fakeChange(int32_t mode, const char *name) {
    if (mode == 2)
        g_path.clear();
    else if (mode == 0 && !g_path.empty())
        g_path.pop_back();
    else if (mode == 1) {
        // Names arrive in CP1251, as fakeEnumGroups2 gave them out, while the tree keys are UTF-8.
        const std::string n = platform::fromCp1251(name);
        if (!g_tree.count(currentPath() + "\\" + n))
            return ++g_enterFailures, -1;
        g_path.push_back(n);
    }
    return 0;
}
// operator[] makes an empty node for an unknown path, so asking from a wrong position gives zero
// passports and a result of 0, not an error.
int32_t fakeEnumPassports(int32_t *count, TPasspState ***states, int32_t **images) {
    FakeNode &n = g_tree[currentPath()];
    g_states.clear();
    for (const TPasspHead &h : n.passports) {
        TPasspState s{};
        s.Head = h;
        g_states.push_back(s);
    }
    // Addresses are taken in a second pass, once g_states has stopped growing; a push_back that
    // reallocates would leave the earlier pointers dangling.
    g_statePtrs.clear();
    for (TPasspState &s : g_states)
        g_statePtrs.push_back(&s);
    *count = static_cast<int32_t>(g_states.size());
    *states = g_statePtrs.data();
    if (images)
        *images = n.images.data();
    return 0;
}
// A node without sub-groups answers -1 with a count of 0. The build is expected to succeed with
// such groups in the tree, so it must take that answer as the end of a branch.
int32_t fakeEnumGroups2(int32_t *count, TPickerTreeItem **items) {
    FakeNode &n = g_tree[currentPath()];
    g_names.clear();
    g_items.clear();
    // All names are stored before any c_str() is taken: growth of g_names moves the strings, and
    // short ones keep their text inside the object.
    for (const auto &[name, image] : n.groups)
        g_names.push_back(platform::toCp1251(name));
    for (size_t i = 0; i < n.groups.size(); ++i)
        g_items.push_back(TPickerTreeItem{g_names[i].c_str(), 3, 0, n.groups[i].second});
    *count = static_cast<int32_t>(g_items.size());
    *items = g_items.data();
    return n.groups.empty() ? -1 : 0;
}
// Cipher points into the shared g_cipher, so one passport's text lasts only until the next is
// described. ValueType is 2 for passport type 2 and 1 for the rest, controllers included.
int32_t fakeInfo(TPasspState *state, TPassportInfo *info) {
    if (state->Head.PasspID == 99)
        return 0; // a passport the picker cannot describe
    g_cipher = platform::toCp1251("Ш-" + std::to_string(state->Head.PasspID));
    info->Cipher = g_cipher.c_str();
    state->ValueType = state->Head.PasspType == 2 ? 2 : 1;
    return 1;
}

// The catalogue, its filter, the message handler and the fake tree are global, so SetUp and
// TearDown have to put them back for each test.
class Catalogue : public ::testing::Test {
  protected:
    void SetUp() override {
        g_tree.clear();
        // Starts at a place that is not in the tree: a build that did not go to the root first
        // would find nothing there.
        g_path = {"x"};
        g_enterFailures = 0;
        g_tree[""] = {{}, {}, {{"Станция 1", 7}, {"Пустая", 12}}};
        // Of the four head fields the second is the type, the third the group and the last the
        // number, as in the Key that passport() fills in.
        g_tree["\\Станция 1"] = {{{0, 1, 0, 5}, {0, 2, 0, 6}, {0, 1, 0, 99}}, {21, 22, 23}, {{"Контроллеры", 106}}};
        g_tree["\\Станция 1\\Контроллеры"] = {{{0, 222, 3, 1}, {0, 222, 4, 1}}, {31, 32}, {}};
        g_tree["\\Пустая"] = {};
        picker.CHANGEBROWSEPOSITION = fakeChange;
        picker.ENUMPASSPORTS = fakeEnumPassports;
        picker.ENUMGROUPS2 = fakeEnumGroups2;
        picker.SPGETPASSPORTINFORMATION = fakeInfo;
        // Messages are kept as caption|text|flags. The lambda holds this, so TearDown must remove
        // it before the fixture is destroyed.
        SetConfigMessageHandler([this](const std::string &text, const std::string &caption, int flags) {
            messages.push_back(caption + "|" + text + "|" + std::to_string(flags));
            return 0;
        });
        station.Init("/tmp/catalogue-project/", 0, "Станция 1");
    }
    void TearDown() override {
        // Parameters go first, while the passports they are linked to still exist.
        station.DBs.clear();
        FreePassportTree();
        SetConfigMessageHandler(nullptr);
        PasspTreeFilter = 0;
    }
    // Looks a passport up by a probe parameter with only its Key filled in; gives null when
    // nothing matches.
    TJLgPassport *passport(int type, int group, int number) {
        TDBParam probe;
        probe.Key = {0, uint8_t(type), uint8_t(group), uint16_t(number)};
        return PasspTree->FindPassport(probe);
    }
    TParamPicker picker{"/nonexistent-folder"};
    TJStation station;
    std::vector<std::string> messages;
};

TEST_F(Catalogue, BuiltFromTheBrowseFunctions) {
    ASSERT_EQ(BuildPassportTree(picker), 0);
    ASSERT_NE(PasspTree, nullptr);
    EXPECT_TRUE(g_path.empty()); // back at the root
    ASSERT_EQ(PasspTree->Count(), 2);
    const TPasspGroup &st = *PasspTree->Groups[0];
    EXPECT_EQ(st.Name, "Станция 1");
    EXPECT_EQ(st.ImageIndex, 7);
    EXPECT_EQ(st.Kind, 3);
    EXPECT_EQ(st.Parent, PasspTree);
    ASSERT_EQ(st.Passports.size(), 3u);
    EXPECT_EQ(st.Passports[0]->Cipher, "Ш-5");
    EXPECT_EQ(st.Passports[0]->ValueType, 1);
    EXPECT_EQ(st.Passports[1]->ValueType, 2);
    EXPECT_EQ(st.Passports[1]->ImageIndex, 22);
    EXPECT_EQ(st.Passports[2]->Cipher, "Шифр не известен"); // the picker did not describe it
    ASSERT_EQ(st.Groups.size(), 1u);
    EXPECT_EQ(st.Groups[0]->Passports.size(), 2u);
    EXPECT_EQ(st.Groups[0]->Passports[1]->GrId, 4);
    EXPECT_EQ(PasspTree->Groups[1]->Count(), 0);
    EXPECT_TRUE(messages.empty());

    // Controller passports match only with their group; other types with any group.
    EXPECT_EQ(passport(222, 4, 1), st.Groups[0]->Passports[1].get());
    EXPECT_EQ(passport(222, 5, 1), nullptr);
    EXPECT_EQ(passport(1, 9, 5), st.Passports[0].get());
    EXPECT_EQ(passport(1, 0, 7), nullptr);
}

TEST_F(Catalogue, PickerFailureIsReported) {
    TParamPicker none{"/nonexistent-folder"};
    EXPECT_EQ(BuildPassportTree(none), -1);
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 tests for a prefix: the caption and the first text line are fixed, the
    // detail after them is free.
    EXPECT_EQ(messages[0].rfind("Настройка БД ТП - Ошибка!|Ошибка при построении дерева паспортов:\n", 0), 0u);
    EXPECT_TRUE(messages[0].size() > 3 && messages[0].substr(messages[0].size() - 3) == "|16");
}

TEST_F(Catalogue, AddPassportMovesCopiesOrKeeps) {
    ASSERT_EQ(BuildPassportTree(picker), 0);
    TJDB *a = station.AddDB();
    TJDB *b = station.AddDB();
    TJDB *derived = station.AddDB();
    derived->Type = dbkDerived;
    // The counter holds the last id given: 20 here makes the first parameter's id 21.
    a->ParamId = 20;
    TJLgPassport *p5 = passport(1, 0, 5);

    AddPassport(a->Params, p5, a, nullptr);
    ASSERT_EQ(a->Params.size(), 1u);
    TDBParam *par = a->Params[0].get();
    EXPECT_EQ(par->ParID, 21);
    EXPECT_EQ(par->Cipher, "Ш-5");
    EXPECT_EQ(par->ValType, 1);
    EXPECT_EQ(p5->Param, par);
    EXPECT_TRUE(a->Modified);

    // Into a group of the same database: moved, id kept.
    auto g = std::make_unique<TDBGroup>(a, nullptr);
    TDBGroup *grp = g.get();
    a->Groups.push_back(std::move(g));
    AddPassport(grp->Params, p5, a, grp);
    EXPECT_TRUE(a->Params.empty());
    ASSERT_EQ(grp->Params.size(), 1u);
    EXPECT_EQ(grp->Params[0].get(), par);
    EXPECT_EQ(par->ParID, 21);
    EXPECT_EQ(par->Group, grp);

    // Into another ordinary database: moved with that database's next id, both modified.
    a->Modified = false;
    b->Params.clear();
    AddPassport(b->Params, p5, b, nullptr);
    EXPECT_TRUE(grp->Params.empty());
    ASSERT_EQ(b->Params.size(), 1u);
    EXPECT_EQ(b->Params[0].get(), par);
    // Ids come from the receiving database: b has given out none, so 21 becomes 1.
    EXPECT_EQ(par->ParID, 1);
    EXPECT_EQ(par->DB, b);
    EXPECT_TRUE(a->Modified);
    EXPECT_TRUE(b->Modified);

    // Into a derived database: a second parameter, the link stays with b's; twice: no change.
    AddPassport(derived->Params, p5, derived, nullptr);
    AddPassport(derived->Params, p5, derived, nullptr);
    ASSERT_EQ(derived->Params.size(), 1u);
    EXPECT_EQ(derived->Params[0]->Passport, p5);
    EXPECT_EQ(p5->Param, par);
    // The search goes by each parameter's own Passport pointer: p5->Param leads to b's parameter,
    // yet the derived one is found.
    EXPECT_EQ(FindByPassport(derived->Params, p5), derived->Params[0].get());
    EXPECT_EQ(FindByPassport(a->Params, p5), nullptr);

    // Destroying the linked parameter clears the link; the derived copy does not touch it.
    derived->Params.clear();
    EXPECT_EQ(p5->Param, par);
    b->Params.clear();
    EXPECT_EQ(p5->Param, nullptr);

    // Destroying the catalogue clears the parameters' links.
    AddPassport(a->Params, p5, a, nullptr);
    FreePassportTree();
    EXPECT_EQ(a->Params[0]->Passport, nullptr);
}

TEST_F(Catalogue, FilterAndShownGroups) {
    ASSERT_EQ(BuildPassportTree(picker), 0);
    TJDB *a = station.AddDB();
    AddPassport(a->Params, passport(222, 3, 1), a, nullptr);
    const TPasspGroup &st = *PasspTree->Groups[0];
    const TPasspGroup &ctl = *st.Groups[0];
    const TPasspGroup &empty = *PasspTree->Groups[1];
    struct Case {
        int filter;
        size_t collected;
        bool emptyShown, stationContent;
    };
    // Filter 0 takes all five passports (3 in Станция 1, 2 below it), 1 the single one with a
    // parameter, 2 the four without. The empty group, image 12, is shown only under 0.
    for (const Case &c : {Case{0, 5, true, true}, Case{1, 1, false, true}, Case{2, 4, false, true}}) {
        PasspTreeFilter = c.filter;
        std::vector<TJLgPassport *> list;
        PasspTree->CollectPassports(list);
        EXPECT_EQ(list.size(), c.collected) << c.filter;
        EXPECT_EQ(empty.IsShown(), c.emptyShown) << c.filter;
        EXPECT_TRUE(st.IsShown()) << c.filter;   // image 7 always shown
        EXPECT_TRUE(ctl.IsShown()) << c.filter;  // image 106 always shown
        EXPECT_EQ(st.HasShownContent(), c.stationContent) << c.filter;
    }
    // HasMatching takes the filter as an argument. Passport 222/3/1 has a parameter, so 1 matches;
    // an empty group matches nothing even under 0.
    EXPECT_TRUE(ctl.HasMatching(1));
    EXPECT_FALSE(empty.HasMatching(0));
    PasspTreeFilter = 1;
    EXPECT_FALSE(PasspTree->Groups[0]->Passports[0]->Param);
    EXPECT_FALSE(empty.HasShownContent());
}

TEST_F(Catalogue, ImportedParamsLinkOrAreDropped) {
    ASSERT_EQ(BuildPassportTree(picker), 0);
    TJDB *a = station.AddDB();
    AddPassport(a->Params, passport(1, 0, 5), a, nullptr);
    TJDB *imported = station.AddDB();
    imported->Name = "Старая";
    // Makes a parameter with a key and no passport, so LinkImportedParams has only the key to find
    // the passport by.
    auto add = [&](TListDBParams &list, int type, int group, int number, TDBGroup *grp) {
        auto p = std::make_unique<TDBParam>();
        p->DB = imported;
        p->Group = grp;
        p->Key = {0, uint8_t(type), uint8_t(group), uint16_t(number)};
        list.push_back(std::move(p));
    };
    add(imported->Params, 1, 0, 5, nullptr);  // archived in a already: dropped
    add(imported->Params, 2, 0, 6, nullptr);  // linked
    add(imported->Params, 1, 0, 77, nullptr); // not in the catalogue: kept without a link
    auto g = std::make_unique<TDBGroup>(imported, nullptr);
    add(g->Params, 222, 4, 1, g.get());
    add(g->Params, 2, 0, 6, g.get()); // its passport was linked just above: dropped
    imported->Groups.push_back(std::move(g));

    // Counts the dropped ones, 1/0/5 and the second 2/0/6; the unknown 1/0/77 stays and is not
    // counted. The database's own list has to be linked before its groups for this outcome.
    EXPECT_EQ(imported->LinkImportedParams(), 2);
    ASSERT_EQ(imported->Params.size(), 2u);
    EXPECT_EQ(imported->Params[0]->Passport, passport(2, 0, 6));
    EXPECT_EQ(passport(2, 0, 6)->Param, imported->Params[0].get());
    EXPECT_EQ(imported->Params[1]->Passport, nullptr);
    ASSERT_EQ(imported->Groups[0]->Params.size(), 1u);
    EXPECT_EQ(passport(222, 4, 1)->Param, imported->Groups[0]->Params[0].get());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Настройка БД ТП - Внимание!|При импорте БД 'Старая'\n(станция 'Станция 1')\n2 параметров не "
                           "импортировано, т.к.\nдля соответствующих паспортов уже созданы параметры в других БД!|48");
}

} // namespace
