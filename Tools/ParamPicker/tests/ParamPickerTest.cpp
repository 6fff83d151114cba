// The picker library through the TParamPicker binding: catalogue, browse tree, look-ups, windows.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <thread>

#include "ParamPickerdll.h"
#include "PickerFixture.h"
#include "Platform/Cp1251.h"
#include "Screenshot.h"
#include "TempProject.h"
#include "WindowDriver.h"

namespace {

using platform::fromCp1251;
using platform::toCp1251;

// Converts a windows-1251 result of the library to UTF-8 for comparison with the literals here. A
// null pointer becomes a visible text, so that it differs from an empty string and does not crash
// the test.
std::string text(const char *cp1251) {
    return cp1251 ? fromCp1251(cp1251) : std::string("<null>");
}

// Compares field by field, which leaves padding bytes, if the structure has them, out of the
// result.
bool sameHead(const TPasspHead &a, const TPasspHead &b) {
    return a.StationID == b.StationID && a.PasspType == b.PasspType && a.GroupID == b.GroupID && a.PasspID == b.PasspID;
}

// Copies the items of the current level into a vector. The copy is shallow: the Name pointers
// still lead to the library's texts, so they should be read before the next enumeration on this
// thread. The count starts at -1 so that a call that never sets it is not mistaken for an empty
// level.
std::vector<TPickerTreeItem> groupsOf(TParamPicker &picker) {
    int32_t count = -1;
    TPickerTreeItem *items = nullptr;
    EXPECT_EQ(picker.ENUMGROUPS2(&count, &items), 0);
    return count > 0 ? std::vector<TPickerTreeItem>(items, items + count) : std::vector<TPickerTreeItem>();
}

// Gives each test a fresh fixture project and an initialised library. The project is declared
// before the binding and is therefore destroyed after it, so the catalogue is released while the
// project folder still exists.
class Picker : public ::testing::Test {
  protected:
    void SetUp() override {
        picker_test::writeFixtureProject(project);
        ASSERT_TRUE(picker.Loaded()) << picker.LastError;
        ASSERT_EQ(picker.SPINITIALIZE(0, 0, project.projectFile().c_str()), 1);
    }
    // The binding's destructor releases the catalogue.

    std::vector<std::string> groupNames() {
        std::vector<std::string> names;
        for (const TPickerTreeItem &g : groupsOf(picker))
            names.push_back(text(g.Name));
        return names;
    }
    // Goes one level down by name. Mode 1 takes a child's name in windows-1251, and a result of 0
    // means the position has changed.
    int32_t enter(const std::string &name) { return picker.CHANGEBROWSEPOSITION(1, toCp1251(name).c_str()); }

    testing_support::TempProject project;
    TParamPicker picker{std::string(VERAN_BIN_DIR)};
};

TEST(ParamPickerBinding, ConnectsToTheLibrary) {
    // MissingNames() being empty shows that the binding resolved each function it looks for, which
    // Loaded() alone does not tell the reader of a failure.
    TParamPicker picker(VERAN_BIN_DIR);
    ASSERT_TRUE(picker.Loaded()) << picker.LastError;
    EXPECT_TRUE(picker.MissingNames().empty());
    testing_support::TempProject project;
    picker_test::writeFixtureProject(project);
    ASSERT_EQ(picker.SPINITIALIZE(0, 0, project.projectFile().c_str()), 1);
    // The binding's mixed-case helpers are compared with UTF-8 literals directly, and the path
    // below is passed in UTF-8 too. The upper-case functions work in windows-1251 and need a
    // conversion.
    EXPECT_EQ(picker.GetStationName(3), "Насосная");
    EXPECT_EQ(picker.GetStationName(0), "Центральная");
    EXPECT_EQ(picker.GetGroupName(0, 1, 1), "Котельная");
    TPasspState s{};
    EXPECT_TRUE(picker.GetPasspByFullPath("Паспорта\\Насосная\\Насосы\\Расчётные параметры\\Q", s));
    EXPECT_TRUE(sameHead(s.Head, TPasspHead{3, 1, 4, 2}));
}

// Follows the use count through its states: a failed start, two successful ones, two releases, and
// a start without a project. Failure must not add to the count, otherwise two releases would not
// be enough to unload the catalogue.
TEST(ParamPickerBinding, InitialisationNeedsAnExistingProjectAndIsCounted) {
    TParamPicker picker(VERAN_BIN_DIR);
    ASSERT_TRUE(picker.Loaded());
    testing_support::TempProject project;
    picker_test::writeFixtureProject(project);
    TPasspState s{};
    s.Head = TPasspHead{0, 1, 1, 10};
    EXPECT_EQ(picker.SPINITIALIZE(0, 0, (project.folder() + "none.vpr").c_str()), 0);
    EXPECT_EQ(picker.SPGETPASSPORTINFORMATION(&s, nullptr), 0);
    // The return values run in opposite directions: the browse functions give 0 for success, while
    // the initialisation and the look-ups give 0 for failure.
    EXPECT_NE(picker.CHANGEBROWSEPOSITION(2, nullptr), 0);

    // Two users in one process: the catalogue stays until the last one lets go.
    ASSERT_EQ(picker.SPINITIALIZE(0, 0, project.projectFile().c_str()), 1);
    ASSERT_EQ(picker.SPINITIALIZEJL(0, 0, project.projectFile().c_str()), 1);
    picker.SPDEINITIALIZE(0);
    EXPECT_EQ(picker.SPGETPASSPORTINFORMATION(&s, nullptr), 1);
    picker.SPDEINITIALIZE(0);
    EXPECT_EQ(picker.SPGETPASSPORTINFORMATION(&s, nullptr), 0);
    // Without a catalogue the name functions return an empty text, not a null pointer.
    EXPECT_EQ(text(picker.GETSTATIONNAME(3)), "");
    // Starts at a wrong value on purpose, so the check for 0 below proves that a failing call also
    // resets the count.
    int32_t count = 5;
    TPickerTreeItem *items = nullptr;
    EXPECT_NE(picker.ENUMGROUPS2(&count, &items), 0);
    EXPECT_EQ(count, 0);

    // No project at all: ready, nothing known.
    ASSERT_EQ(picker.SPINITIALIZE(0, 0, ""), 1);
    EXPECT_EQ(picker.SPGETPASSPORTINFORMATION(&s, nullptr), 0);
    EXPECT_EQ(picker.CHANGEBROWSEPOSITION(2, nullptr), 0);
    EXPECT_TRUE(groupsOf(picker).empty());
    // The binding's destructor lets go of this one.
}

// Runs known and unknown identities through one table. Passport number 10 exists as type 1 and as
// type 5 at station 0 but not at station 3, so a look-up that ignored the type or the station
// would return the wrong row.
TEST_F(Picker, PassportInformationOfKnownAndUnknownPassports) {
    // The texts stand in the order of the got array below, the borders in the order of the borders
    // array: measuring, pre-alarm and alarm, each with the upper value first.
    struct Case {
        TPasspHead head;
        bool known;
        uint8_t kind;
        const char *texts[7];
        float borders[6];
    } cases[] = {
        {{0, 1, 1, 10},
         true,
         1,
         {"Центральная", "WIN", "Расчётные параметры", "T_W", "Котельная", "Температура воды", "°C"},
         {120, -5, 80, 40, 90, 30}},
        // The group byte is not part of a local passport's identity.
        {{0, 1, 9, 11},
         true,
         2,
         {"Центральная", "WIN", "Расчётные параметры", "PUMP", "Котельная", "Насос", ""},
         {100, 0, 100, 0, 100, 0}},
        {{0, 1, 1, 12},
         true,
         3,
         {"Центральная", "WIN", "Расчётные параметры", "MODE", "Котельная", "Режим", ""},
         {100, 0, 100, 0, 100, 0}},
        {{0, 5, 1, 10},
         true,
         1,
         {"Центральная", "WIN", "Ручной ввод", "SET", "Котельная", "Уставка", "°C"},
         {100, 0, 100, 0, 100, 0}},
        {{3, 1, 4, 2},
         true,
         1,
         {"Насосная", "WIN", "Расчётные параметры", "Q", "Насосы", "Расход", "м3/ч"},
         {100, 0, 100, 0, 50, 1}},
        {{3, 1, 1, 10}, false, 0, {}, {}}, // that number is only at the other station
        {{0, 2, 1, 10}, false, 0, {}, {}}, // unknown type
        {{7, 1, 1, 10}, false, 0, {}, {}}, // unknown station
        {{0, 222, 1, 10}, false, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.head.StationID) + "/" + std::to_string(c.head.PasspType) + "/" +
                     std::to_string(c.head.PasspID));
        TPasspState s{};
        s.Head = c.head;
        // A value no kind uses. An unknown passport must leave it in place, which shows that the
        // library does not touch the caller's structure when it fails.
        s.ValueType = 77;
        TPassportInfo info{};
        ASSERT_EQ(picker.SPGETPASSPORTINFORMATION(&s, &info) != 0, c.known);
        if (!c.known) {
            EXPECT_EQ(s.ValueType, 77);
            EXPECT_EQ(info.StationName, nullptr);
            continue;
        }
        // Reads the kind at byte offset 19 instead of through a field name, so a change of the
        // structure's order or packing is noticed here.
        EXPECT_EQ(reinterpret_cast<const uint8_t *>(&s)[19], c.kind);
        const char *got[7] = {info.StationName, info.StationOSName, info.PasspTypeName, info.Cipher,
                              info.GroupName,   info.ParamName,     info.Units};
        for (int i = 0; i < 7; ++i) {
            // A passport without units must still give an empty text: a null pointer would break
            // callers that use the texts directly.
            ASSERT_NE(got[i], nullptr);
            EXPECT_EQ(std::string(got[i]), toCp1251(c.texts[i])) << "text " << i; // windows-1251 bytes
        }
        const float borders[6] = {info.UpMeasuringBorder, info.DownMeasuringBorder,
                                  info.UpPreAlarm,        info.DownPreAlarm,
                                  info.UpAlarm,           info.DownAlarm};
        for (int i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(borders[i], c.borders[i]) << "border " << i;
        TPasspState copy = s;
        // Only kind 3 is a text passport. A copy is passed because the function takes a pointer to
        // a state that is not const.
        EXPECT_EQ(picker.ISSTRINGPASSPORT(&copy), c.kind == 3 ? 1 : 0);
    }
    // Null for both arguments must be answered with 0, not with a crash.
    EXPECT_EQ(picker.SPGETPASSPORTINFORMATION(nullptr, nullptr), 0);
}

// The returned pointers belong to the library, so callers depend on how long they last. The test
// keeps pointers from two functions, makes other calls in between, repeats the same two calls on
// another thread, and then reads the first pointers again.
TEST_F(Picker, TextsStayUntilTheSameCallOnTheSameThread) {
    TPasspState s{};
    s.Head = TPasspHead{0, 1, 1, 10};
    TPassportInfo info{};
    ASSERT_EQ(picker.SPGETPASSPORTINFORMATION(&s, &info), 1);
    const char *station = picker.GETSTATIONNAME(3);
    // Other calls, and the same call on another thread, leave both texts alone.
    picker.CHANGEBROWSEPOSITION(2, nullptr);
    groupsOf(picker);
    picker.GETGROUPNAME(0, 2, 1);
    // The texts are turned into a string inside the thread, because the buffers they point to
    // belong to that thread and may not outlive it.
    std::string otherThread;
    std::thread([&] {
        TPasspState o{};
        o.Head = TPasspHead{3, 1, 4, 2};
        TPassportInfo oi{};
        if (picker.SPGETPASSPORTINFORMATION(&o, &oi))
            otherThread = text(oi.ParamName) + "|" + text(picker.GETSTATIONNAME(0));
    }).join();
    // This proves that the other thread really received different texts. Without it the checks
    // below could pass simply because nothing was written.
    EXPECT_EQ(otherThread, "Расход|Центральная");
    EXPECT_EQ(text(info.ParamName), "Температура воды");
    EXPECT_EQ(text(info.StationName), "Центральная");
    EXPECT_EQ(text(station), "Насосная");
}

// Walks the tree from the root to the passports and back. The levels are root, station, zone,
// passport type and passports, and each step is checked through the enumeration functions as well
// as the current path. The steps build on one another, so moving one of them changes the position
// the later ones start from.
TEST_F(Picker, BrowseTreeByStationGroupAndType) {
    ASSERT_EQ(picker.CHANGEBROWSEPOSITION(2, nullptr), 0);
    std::vector<TPickerTreeItem> root = groupsOf(picker);
    ASSERT_EQ(root.size(), 1u); // no controllers yet: the passports root only
    EXPECT_EQ(text(root[0].Name), "Паспорта");
    EXPECT_EQ(root[0].Type, gtPasspRoot);
    EXPECT_EQ(root[0].ImageIndex, 106);
    // Mode 0 moves up and mode 2 returns to the root. Moving up from the root has to be reported
    // as an error, not ignored.
    EXPECT_NE(picker.CHANGEBROWSEPOSITION(0, "0"), 0); // nothing above the root

    ASSERT_EQ(enter("Паспорта"), 0);
    std::vector<TPickerTreeItem> stations = groupsOf(picker);
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(text(stations[0].Name), "Центральная");
    EXPECT_EQ(text(stations[1].Name), "Насосная");
    for (const TPickerTreeItem &s : stations) {
        EXPECT_EQ(s.Type, gtStation);
        EXPECT_EQ(s.ImageIndex, 7);
    }
    EXPECT_EQ(stations[0].Number, 0);
    EXPECT_EQ(stations[1].Number, 3);

    ASSERT_EQ(enter("Центральная"), 0);
    std::vector<TPickerTreeItem> zones = groupsOf(picker);
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(text(zones[0].Name), "Котельная");
    EXPECT_EQ(zones[0].Type, gtGroup);
    EXPECT_EQ(zones[0].Number, 1);
    EXPECT_EQ(text(zones[1].Name), "Цех");
    EXPECT_EQ(zones[1].Number, 2);
    // No passports directly at a station.
    int32_t count = -1;
    TPasspState **states = nullptr;
    int32_t *images = nullptr;
    // A level without passports is a success with count 0, not an error.
    ASSERT_EQ(picker.ENUMPASSPORTS(&count, &states, &images), 0);
    EXPECT_EQ(count, 0);

    ASSERT_EQ(enter("Котельная"), 0);
    EXPECT_EQ(groupNames(), (std::vector<std::string>{"Расчётные параметры", "Ручной ввод"}));
    for (const TPickerTreeItem &t : groupsOf(picker)) {
        EXPECT_EQ(t.Type, gtGroup);
        EXPECT_EQ(t.Number, 0); // a passport type is not a zone
    }
    ASSERT_EQ(enter("Расчётные параметры"), 0);
    EXPECT_EQ(text(picker.GETCURRENTPOINT()), "Паспорта\\Центральная\\Котельная\\Расчётные параметры");
    EXPECT_TRUE(groupsOf(picker).empty());
    // Passports appear at the type level only, where there are no further groups. Each element of
    // states points to a structure owned by the library.
    ASSERT_EQ(picker.ENUMPASSPORTS(&count, &states, &images), 0);
    ASSERT_EQ(count, 3);
    const TPasspHead heads[3] = {{0, 1, 1, 10}, {0, 1, 1, 11}, {0, 1, 1, 12}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(sameHead(states[i]->Head, heads[i])) << i;
        // The three fixture passports are analog, discrete and text in this order, so the kinds
        // are 1, 2, 3 and the image indexes 0, 1, 2.
        EXPECT_EQ(states[i]->ValueType, i + 1);
        EXPECT_EQ(images[i], i); // analog, discrete, text images
    }
    // The host enumerates without the images.
    TPasspState **again = nullptr;
    ASSERT_EQ(picker.ENUMPASSPORTS(&count, &again, nullptr), 0);
    EXPECT_EQ(count, 3);

    // Back up, sideways, unknown names and modes.
    ASSERT_EQ(picker.CHANGEBROWSEPOSITION(0, nullptr), 0);
    // Two steps up lead from the type over Котельная to Центральная. The name argument does not
    // matter for this mode: a null pointer and a text both work.
    ASSERT_EQ(picker.CHANGEBROWSEPOSITION(0, "0"), 0);
    EXPECT_EQ(text(picker.GETCURRENTPOINT()), "Паспорта\\Центральная");
    // Насосы exists, but under the other station. The name is looked up among the children of the
    // current level only, and a failed move must leave the position as it was.
    EXPECT_NE(enter("Насосы"), 0);
    EXPECT_EQ(text(picker.GETCURRENTPOINT()), "Паспорта\\Центральная");
    // Going down needs a name, so null is an error here although it is accepted when moving up.
    EXPECT_NE(picker.CHANGEBROWSEPOSITION(1, nullptr), 0);
    EXPECT_NE(picker.CHANGEBROWSEPOSITION(7, nullptr), 0);
    ASSERT_EQ(picker.CHANGEBROWSEPOSITION(2, "0"), 0);
    EXPECT_EQ(text(picker.GETCURRENTPOINT()), "");

    // A group path sets the position; the old names list works too.
    ASSERT_EQ(picker.SETBROWSEPOSITION(toCp1251("Паспорта\\Насосная\\Насосы\\Расчётные параметры").c_str()), 1);
    ASSERT_EQ(picker.ENUMPASSPORTS(&count, &states, nullptr), 0);
    ASSERT_EQ(count, 2);
    EXPECT_TRUE(sameHead(states[1]->Head, TPasspHead{3, 1, 4, 2}));
    // SETBROWSEPOSITION returns 1 for success and 0 for an unknown path, the reverse of
    // CHANGEBROWSEPOSITION.
    EXPECT_EQ(picker.SETBROWSEPOSITION(toCp1251("Паспорта\\Нет").c_str()), 0);
    ASSERT_EQ(picker.SETBROWSEPOSITION(toCp1251("Паспорта").c_str()), 1);
    const char **names = nullptr;
    ASSERT_EQ(picker.ENUMGROUPS(&count, &names), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(text(names[1]), "Насосная");

    // Each thread browses on its own.
    std::string elsewhere;
    // The new thread moves to the root and sees an empty path, while this thread keeps its
    // position. A shared position would leave both at the root.
    std::thread([&] {
        picker.CHANGEBROWSEPOSITION(2, nullptr);
        elsewhere = text(picker.GETCURRENTPOINT());
    }).join();
    EXPECT_EQ(elsewhere, "");
    EXPECT_EQ(text(picker.GETCURRENTPOINT()), "Паспорта");
}

// Checks the two ways to name an object in text, the full path and the string id, including the
// translation between them. Paths go through windows-1251 in both directions.
TEST_F(Picker, FullPathsAndStringIdsBothWays) {
    const std::string path = "Паспорта\\Центральная\\Котельная\\Ручной ввод\\SET";
    // Filled with an identity the fixture lacks, so a call that reports success without writing
    // the head would fail the comparison.
    TPasspHead head{9, 9, 9, 9};
    ASSERT_EQ(picker.GETPASSPORTBYFULLPATH(toCp1251(path).c_str(), &head), 1);
    EXPECT_TRUE(sameHead(head, TPasspHead{0, 5, 1, 10}));
    // The bad paths are a cipher of another type, a station instead of a passport, a cipher
    // without its path, and an empty text. A look-up by the last part alone would accept some of
    // them.
    for (const char *bad : {"Паспорта\\Центральная\\Котельная\\Ручной ввод\\T_W", "Паспорта\\Центральная", "SET", ""})
        EXPECT_EQ(picker.GETPASSPORTBYFULLPATH(toCp1251(bad).c_str(), &head), 0) << bad;
    EXPECT_EQ(picker.GETPASSPORTBYFULLPATH(nullptr, &head), 0);

    // A string id names a passport or a group and leads back to its path.
    for (const std::string &p : {path, std::string("Паспорта\\Насосная\\Насосы"), std::string("Паспорта")}) {
        const std::string id = text(picker.GETSTRINGIDBYFULLPATH(toCp1251(p).c_str()));
        EXPECT_FALSE(id.empty()) << p;
        EXPECT_EQ(text(picker.GETFULLPATHBYSTRINGID(toCp1251(id).c_str())), p);
    }
    // SET and T_W both have passport number 10 in the same group and differ only in type, so the
    // type has to be part of the string id.
    EXPECT_NE(text(picker.GETSTRINGIDBYFULLPATH(toCp1251(path).c_str())),
              text(picker.GETSTRINGIDBYFULLPATH(
                  toCp1251("Паспорта\\Центральная\\Котельная\\Расчётные параметры\\T_W").c_str())));
    // What cannot be translated gives an empty text in both directions.
    EXPECT_EQ(text(picker.GETSTRINGIDBYFULLPATH(toCp1251("Паспорта\\Нет").c_str())), "");
    EXPECT_EQ(text(picker.GETFULLPATHBYSTRINGID("nothing")), "");

    // Names of stations and groups.
    EXPECT_EQ(text(picker.GETSTATIONNAME(3)), "Насосная");
    EXPECT_EQ(text(picker.GETSTATIONNAME(4)), "");
    EXPECT_EQ(text(picker.GETGROUPNAME(0, 2, 1)), "Цех");
    EXPECT_EQ(text(picker.GETGROUPNAME(3, 4, 9)), "Насосы"); // any type when that one has no such group
    EXPECT_EQ(text(picker.GETGROUPNAME(3, 5, 1)), "");
    // No controllers are configured.
    EXPECT_EQ(picker.ISJLOGICREFERENCEONSTATION(0), 0);
    uint16_t ktt = 0, ktn = 0;
    EXPECT_EQ(picker.GETTUKT(0, 1, 1, &ktt, &ktn), 0);
    EXPECT_EQ(text(picker.GETJLOGICNAME(0, 1)), "");
}

using picker_test::itemOf;
using picker_test::whenShown;

// Collects the labels of the passports a selection window offers. An item counts when its role
// value is 1, the tree's mark for a passport, and it has no children. The result is a set, so the
// order in the tree does not matter and equal labels are counted once.
std::set<std::string> passportLabels(QTreeWidget *tree) {
    std::set<std::string> labels;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->childCount() == 0 && (*it)->data(0, Qt::UserRole).toInt() == 1)
            labels.insert((*it)->text(0).toStdString());
    return labels;
}

// Chooses passports of two stations in one window and checks that they come back with complete
// identities. The work on the window happens in the handler, because the selecting call blocks
// until the window is closed.
TEST_F(Picker, SelectionWindowChoosesTwoPassports) {
    std::string shot;
    whenShown("PassportSelectDialog", [&](QWidget *w) {
        auto *tree = w->findChild<QTreeWidget *>("tree");
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(w->windowTitle(), "Выбор паспортов");
        EXPECT_EQ(tree->selectionMode(), QAbstractItemView::ExtendedSelection);
        // Starts at the given passport.
        ASSERT_NE(tree->currentItem(), nullptr);
        EXPECT_EQ(tree->currentItem()->text(0), "P");
        auto *ok = w->findChild<QPushButton *>("btnOk");
        tree->clearSelection();
        // With nothing selected there is nothing to confirm, so the button has to be disabled even
        // though the window started with a passport.
        EXPECT_FALSE(ok->isEnabled());
        QTreeWidgetItem *a = itemOf(tree, "T_W");
        QTreeWidgetItem *b = itemOf(tree, "N1");
        ASSERT_TRUE(a && b);
        a->setSelected(true);
        b->setSelected(true);
        // In a tree with extended selection, setting the current item normally replaces the
        // selection. NoUpdate keeps both items selected and moves only the current item.
        tree->setCurrentItem(b, 0, QItemSelectionModel::NoUpdate);
        EXPECT_TRUE(ok->isEnabled());
        w->resize(640, 480);
        shot = testing_support::grabToPng(w, "ParamPicker_selection");
        ok->click();
    });
    int32_t count = -1;
    TPasspState **chosen = nullptr;
    TPasspState initial{};
    initial.Head = TPasspHead{0, 1, 2, 20};
    // The first argument allows several passports, and the third is the kind filter, where 0
    // offers any kind. The last one limits the station, and 0 leaves both stations in, as the
    // result from station 3 shows.
    ASSERT_EQ(picker.SPSELECTPASSPORTBLEND(1, 1, 0, &count, &chosen, &initial.Head, 255, 0), 1);
    ASSERT_EQ(count, 2);
    // A set is used because the order of the chosen passports is not part of what is checked. Each
    // tuple holds station, type, group, number and kind.
    std::set<std::tuple<int, int, int, int, int>> got;
    for (int i = 0; i < count; ++i)
        got.insert({chosen[i]->Head.StationID, chosen[i]->Head.PasspType, chosen[i]->Head.GroupID,
                    chosen[i]->Head.PasspID, chosen[i]->ValueType});
    EXPECT_EQ(got, (std::set<std::tuple<int, int, int, int, int>>{{0, 1, 1, 10, 1}, {3, 1, 4, 1, 2}}));
    EXPECT_FALSE(shot.empty());
}

// Opens the window twice and cancels both times. The first run covers the kind filter, single
// choice and opacity, the second the limit to one station.
TEST_F(Picker, SelectionWindowCancelledAndFiltered) {
    std::set<std::string> offered;
    QString current;
    bool single = false;
    double opacity = 0;
    whenShown("PassportSelectDialog", [&](QWidget *w) {
        auto *tree = w->findChild<QTreeWidget *>("tree");
        offered = passportLabels(tree);
        current = tree->currentItem() ? tree->currentItem()->text(0) : QString();
        single = tree->selectionMode() == QAbstractItemView::SingleSelection;
        opacity = w->windowOpacity();
        w->findChild<QPushButton *>("btnCancel")->click();
    });
    int32_t count = -1;
    // A pointer that is neither null nor usable. After the cancel it must be null, which proves
    // that the library clears the output and does not merely leave it alone.
    TPasspState **chosen = reinterpret_cast<TPasspState **>(1);
    const TPasspHead pump{0, 1, 1, 11};
    // The values are single choice, filter 2 for discrete passports, PUMP as the start and an
    // alpha of 128. The opacity is therefore expected near 128 / 255, about 0.50.
    EXPECT_EQ(picker.SPSELECTPASSPORTBLEND(0, 1, 2, &count, &chosen, &pump, 128, 0), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(chosen, nullptr);
    EXPECT_EQ(offered, (std::set<std::string>{"PUMP", "N1"})); // discrete passports only
    EXPECT_EQ(current, "PUMP");
    EXPECT_TRUE(single);
    EXPECT_NEAR(opacity, 128 / 255.0, 0.01);

    // One station only, analog passports.
    whenShown("PassportSelectDialog", [&](QWidget *w) {
        offered = passportLabels(w->findChild<QTreeWidget *>("tree"));
        w->findChild<QPushButton *>("btnCancel")->click();
    });
    // The last argument is now station 3. Of its two passports N1 is discrete and Q is analog, so
    // filter 1 leaves Q alone.
    EXPECT_EQ(picker.SPSELECTPASSPORTBLEND(1, 1, 1, &count, &chosen, nullptr, 255, 3), 0);
    EXPECT_EQ(offered, (std::set<std::string>{"Q"}));
}

// Qt windows may be used on the main thread only, so a call from another thread has to be carried
// over to it. The worker makes the blocking call while this thread keeps its event loop running,
// and the handler records where the window was really shown.
TEST_F(Picker, SelectionFromAWorkerThreadRunsOnTheMainThread) {
    bool onMain = false;
    whenShown("PassportSelectDialog", [&](QWidget *w) {
        onMain = QThread::currentThread() == qApp->thread();
        auto *tree = w->findChild<QTreeWidget *>("tree");
        tree->setCurrentItem(itemOf(tree, "Q"));
        w->findChild<QPushButton *>("btnOk")->click();
    });
    // Atomic because the worker sets it while the main thread polls it. The plain variables next
    // to it are read only after the join.
    std::atomic<bool> done{false};
    uint8_t result = 0;
    int32_t count = 0;
    TPasspHead head{};
    std::thread worker([&] {
        TPasspState **chosen = nullptr;
        // Blocks the worker until the window has been answered on the main thread.
        result = picker.SPSELECTPASSPORTBLEND(0, 1, 0, &count, &chosen, nullptr, 255, 0);
        if (result && count > 0)
            head = chosen[0]->Head; // the thread's own result, gone with the thread
        done = true;
    });
    // The main thread must process events here: joining at once would leave both threads waiting
    // for each other. The limit of 10 seconds ends the polling if the window never appears.
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    EXPECT_TRUE(onMain);
    ASSERT_EQ(result, 1);
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(sameHead(head, TPasspHead{3, 1, 4, 2}));
}

// Checks which tree nodes can be chosen as a group and that the resulting path can be handed
// straight to the browse functions, as a host does to list the passports of a group.
TEST_F(Picker, GroupChoiceGivesAPathWhosePassportsTheBrowseFunctionsList) {
    whenShown("PassportSelectDialog", [&](QWidget *w) {
        auto *tree = w->findChild<QTreeWidget *>("tree");
        auto *ok = w->findChild<QPushButton *>("btnOk");
        EXPECT_EQ(w->windowTitle(), "Выбор группы паспортов");
        ASSERT_NE(tree->currentItem(), nullptr);
        EXPECT_EQ(tree->currentItem()->text(0), "Расчётные параметры");
        // Both zones of the station have a type node of this name, so only the parent shows that
        // the start path led to the right one.
        EXPECT_EQ(tree->currentItem()->parent()->text(0), "Цех");
        EXPECT_TRUE(ok->isEnabled());
        QTreeWidgetItem *zone = itemOf(tree, "Насосы");
        // The zone has exactly one type below it, which makes child(0) further down unambiguous.
        ASSERT_TRUE(zone && zone->childCount() == 1);
        tree->setCurrentItem(zone);
        EXPECT_FALSE(ok->isEnabled()); // its passports lie one level down
        tree->setCurrentItem(zone->child(0));
        EXPECT_TRUE(ok->isEnabled());
        ok->click();
    });
    const std::string chosen =
        text(picker.SELECTGROUP(toCp1251("Паспорта\\Центральная\\Цех\\Расчётные параметры").c_str(), 255));
    EXPECT_EQ(chosen, "Паспорта\\Насосная\\Насосы\\Расчётные параметры");
    // The host's passports of a group.
    ASSERT_EQ(picker.SETBROWSEPOSITION(toCp1251(chosen).c_str()), 1);
    int32_t count = 0;
    TPasspState **states = nullptr;
    ASSERT_EQ(picker.ENUMPASSPORTS(&count, &states, nullptr), 0);
    EXPECT_EQ(count, 2);

    whenShown("PassportSelectDialog", [&](QWidget *w) { w->findChild<QPushButton *>("btnCancel")->click(); });
    // An empty start path is accepted, and a cancelled choice is reported as an empty text.
    EXPECT_EQ(text(picker.SELECTGROUP("", 255)), "");
}

// Finds a value label of the information window by its object name, field0 to field10. The texts
// checked below show the order: station first, cipher at 3, name at 5 and the three ranges from 8
// on.
QLabel *field(QWidget *w, int i) {
    return w->findChild<QLabel *>(QString("field%1").arg(i));
}

// Shows two passports one after the other and follows the position, the content and the identity
// of the window. Unlike the selection windows it is not modal, so the call returns and the window
// can be examined directly.
TEST_F(Picker, InformationWindowAtThePointAndOnTheScreen) {
    QWidget *w = nullptr;
    // Looks for a visible top-level window by its object name. w is cleared first, so a hidden or
    // absent window is seen as null and not as the one found before.
    auto findInfo = [&] {
        w = nullptr;
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->objectName() == "PassportInfoWindow" && t->isVisible())
                w = t;
    };
    const TPasspHead head{0, 1, 1, 10};
    picker.SPSHOWPASSPORTINFOBLEND(&head, 40, 50, 255);
    findInfo();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->frameGeometry().topLeft(), QPoint(40, 50));
    EXPECT_EQ(field(w, 0)->text(), "Центральная");
    EXPECT_EQ(field(w, 3)->text(), "T_W");
    EXPECT_EQ(field(w, 5)->text(), "Температура воды");
    // A range is written from the lower to the upper border, while the structure has the upper one
    // first: 120 and -5 become "от -5 до 120".
    EXPECT_EQ(field(w, 8)->text(), "от -5 до 120");
    EXPECT_EQ(field(w, 9)->text(), "от 40 до 80");
    EXPECT_EQ(field(w, 10)->text(), "от 30 до 90");
    EXPECT_FALSE(testing_support::grabToPng(w, "ParamPicker_information").empty());

    // Near the screen's corner the window moves back onto it; one window serves every passport.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const TPasspHead other{3, 1, 4, 2};
    picker.SPSHOWPASSPORTINFOBLEND(&other, screen.right() - 5, screen.bottom() - 5, 200);
    // Remembered because findInfo overwrites w, so the next check can tell whether the same window
    // was used again.
    QWidget *first = w;
    findInfo();
    ASSERT_EQ(w, first);
    // The whole frame is checked, including the title bar, not only the client area.
    EXPECT_TRUE(screen.contains(w->frameGeometry())) << w->frameGeometry().x() << "," << w->frameGeometry().y();
    EXPECT_EQ(field(w, 5)->text(), "Расход");
    EXPECT_NEAR(w->windowOpacity(), 200 / 255.0, 0.01);
    // A point beyond the left and top edges is moved to the corner exactly, whereas at the right
    // and bottom the size of the window decides how far it moves.
    picker.SPSHOWPASSPORTINFOBLEND(&other, screen.left() - 300, screen.top() - 300, 255);
    EXPECT_EQ(w->frameGeometry().topLeft(), screen.topLeft());

    picker.SPCLOSEINFORMATIONWINDOW();
    EXPECT_FALSE(w->isVisible());
    // An unknown passport shows nothing.
    const TPasspHead unknown{0, 2, 1, 1};
    // The window was closed just before, so a null result shows that an unknown passport does not
    // open it again.
    picker.SPSHOWPASSPORTINFOBLEND(&unknown, 10, 10, 255);
    findInfo();
    EXPECT_EQ(w, nullptr);
}

} // namespace

// The metering points of the project's controllers come from the metering configuration: the
// journal database that Ziveredaze.ini names, in the journals and fields that ASCUE.ini names
// (here the metering template of a new project).
#include "CommonUnits/ScramblePassword.h"
#include "FirebirdServer.h"
#include "MeteringProject.h"
#include "PickerMetering.h"
#include "Platform/Firebird/Firebird.h"
#include "SettingsFiles.h"

#include <QFile>

namespace {

// Returns the whole content as bytes, or an empty string when the file cannot be opened.
std::string readFile(const std::string &path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// Adds a controller configuration and a journal database to the fixture project. Both have to be
// written before SPINITIALIZE, which is the call that loads the catalogue from them.
class PickerMetering : public ::testing::Test {
  protected:
    void SetUp() override {
        picker_test::writeFixtureProject(project);
        // Controller 5 has five parameters, and TUAddr links a parameter to a metering point. Two
        // belong to point 1, one to point 3, one to none, and one to point 9, for which the
        // journal has no record.
        project.writeText("VrLogic/Cfg/cfg.xml",
                          "<Config><Controller><Settings><KntrlrNumber>5</KntrlrNumber><Name>УСПД подстанции</Name>"
                          "<StaticGUID>{11111111-2222-3333-4444-555555555505}</StaticGUID></Settings><Params>"
                          "<Param><PasspID>1</PasspID><Address>0</Address><Name>A0+ со сброса</Name><TUAddr>1</TUAddr></Param>"
                          "<Param><PasspID>2</PasspID><Address>1</Address><Name>P</Name><Cipher>P_V1</Cipher><TUAddr>1</TUAddr></Param>"
                          "<Param><PasspID>3</PasspID><Address>2</Address><Name>A0+ со сброса</Name><TUAddr>3</TUAddr></Param>"
                          "<Param><PasspID>4</PasspID><Address>3</Address><Name>Температура</Name><Cipher>T</Cipher></Param>"
                          "<Param><PasspID>5</PasspID><Address>4</Address><Name>A+</Name><Cipher>AP9</Cipher><TUAddr>9</TUAddr></Param>"
                          "</Params></Controller></Config>");
        testing_support::writeMeteringDatabase(
            project,
            {
                // Controllers: the project's own controller 5 of station 0, and a GSM modem.
                {10, 1,
                 R"(<XML_ATTRIBUTES F1="Подстанция 1"><ASCUE_USPD TypeUSPD="3" JLStID="0" JLAddr="5"/></XML_ATTRIBUTES>)"},
                {11, 1, R"(<XML_ATTRIBUTES F1="Модем"><ASCUE_USPD TypeUSPD="1" PhoneGSM="123"/></XML_ATTRIBUTES>)"},
                // Its points, with ratios as formula, number, empty and nonsense.
                {20, 2,
                 R"(<XML_ATTRIBUTES F3="Ввод 1" F2="10" F5="150/5" F4="100"><ASCUE_TU TypeTU="4" Addr="1"/></XML_ATTRIBUTES>)"},
                {21, 2,
                 R"(<XML_ATTRIBUTES F3="Ввод 2" F2="10" F5="" F4="abc"><ASCUE_TU TypeTU="4" Addr="2"/></XML_ATTRIBUTES>)"},
                {22, 2,
                 R"(<XML_ATTRIBUTES F3="Фидер 3" F2="10" F5="100/3" F4="(6000+0)/100"><ASCUE_TU TypeTU="4" Addr="3"/></XML_ATTRIBUTES>)"},
                // Not points of the controller: a meter of another type, a point of the modem, a
                // point without a controller.
                {23, 2, R"(<XML_ATTRIBUTES F3="Меркурий" F2="10"><ASCUE_TU TypeTU="1" Addr="4"/></XML_ATTRIBUTES>)"},
                {24, 2, R"(<XML_ATTRIBUTES F3="Модемный" F2="11"><ASCUE_TU TypeTU="4" Addr="5"/></XML_ATTRIBUTES>)"},
                {25, 2, R"(<XML_ATTRIBUTES F3="Ничей"><ASCUE_TU TypeTU="4" Addr="6"/></XML_ATTRIBUTES>)"},
            });
        ASSERT_TRUE(picker.Loaded()) << picker.LastError;
        ASSERT_EQ(picker.SPINITIALIZE(0, 0, project.projectFile().c_str()), 1);
    }
    testing_support::TempProject project;
    TParamPicker picker{std::string(VERAN_BIN_DIR)};
};

// Follows the points from the journal records through the library's functions to the selection
// windows. Of the six point records three qualify, and the others must appear neither in the list
// nor in a window.
TEST_F(PickerMetering, PointsAndRatiosComeFromTheJournals) {
    int32_t count = -1;
    uint16_t *points = nullptr;
    ASSERT_EQ(picker.GETTULIST(0, 5, &count, &points), 1);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::vector<uint16_t>(points, points + count), (std::vector<uint16_t>{1, 2, 3}));
    // For an unknown controller the result is 0, which differs from a known controller without
    // points.
    EXPECT_EQ(picker.GETTULIST(0, 6, &count, &points), 0); // no such controller

    const struct {
        uint16_t point;
        uint16_t ktt, ktn;
        const char *name;
    } cases[] = {{1, 30, 100, "Ввод 1"}, {2, 1, 1, "Ввод 2"}, {3, 33, 60, "Фидер 3"}};
    // Field F5 holds the first ratio and F4 the second. Point 1 has 150/5 = 30 and 100, and point
    // 3 has 100/3 = 33 after truncation and (6000+0)/100 = 60. Point 2 has an empty text and one
    // that is no formula, so both become 1.
    for (const auto &c : cases) {
        uint16_t ktt = 0, ktn = 0;
        ASSERT_EQ(picker.GETTUKT(0, 5, c.point, &ktt, &ktn), 1) << c.point;
        EXPECT_EQ(ktt, c.ktt) << c.point;
        EXPECT_EQ(ktn, c.ktn) << c.point;
        EXPECT_EQ(text(picker.GETJLOGICTUNAME(0, 5, c.point, 0)), c.name);
    }
    uint16_t ktt = 0, ktn = 0;
    EXPECT_EQ(picker.GETTUKT(0, 5, 4, &ktt, &ktn), 0); // the Mercury meter is no point of it
    // The last argument selects the form of the result: 0 gives the bare name, 1 the full path.
    EXPECT_EQ(text(picker.GETJLOGICTUNAME(0, 5, 1, 1)), "Контроллеры\\Центральная\\УСПД подстанции\\Ввод 1");
    EXPECT_EQ(text(picker.GETJLOGICTUNAME(0, 5, 6, 0)), "");

    // Chosen in the picker's window: the controller's points are offered.
    picker_test::whenShown("PassportSelectDialog", [](QWidget *w) {
        auto *tree = w->findChild<QTreeWidget *>("tree");
        EXPECT_EQ(picker_test::itemOf(tree, "Модемный"), nullptr);
        tree->setCurrentItem(picker_test::itemOf(tree, "Фидер 3"));
        w->findChild<QPushButton *>("btnOk")->click();
    });
    // Point 1 is the starting value and point 3 is chosen in the window, so the result cannot be a
    // leftover of the input.
    uint16_t point = 1;
    ASSERT_EQ(picker.SELECTJLOGICTU(0, 5, &point, 255), 1);
    EXPECT_EQ(point, 3);
    uint8_t station = 0, controller = 0;
    picker_test::whenShown("PassportSelectDialog", [](QWidget *w) {
        auto *tree = w->findChild<QTreeWidget *>("tree");
        tree->setCurrentItem(picker_test::itemOf(tree, "Ввод 2"));
        w->findChild<QPushButton *>("btnOk")->click();
    });
    // This variant has no fixed controller and returns station and controller too. Both variables
    // start at 0, so the 5 must come from the choice.
    ASSERT_EQ(picker.SELECTJLOGICTU1(&station, &controller, &point, 255), 1);
    EXPECT_EQ(station, 0);
    EXPECT_EQ(controller, 5);
    EXPECT_EQ(point, 2);
}

// A metering point's passports stand under the point's node, named as the controller's
// configuration names them, so that the point's full path and a value name find them.
TEST_F(PickerMetering, APointsPassportsStandUnderItsNode) {
    const std::string point1 = text(picker.GETJLOGICTUNAME(0, 5, 1, 1));
    ASSERT_EQ(point1, "Контроллеры\\Центральная\\УСПД подстанции\\Ввод 1");
    const struct {
        std::string path;
        int passport; // 0: no passport there
    } cases[] = {
        {point1 + "\\A0+ со сброса", 1},
        {point1 + "\\P", 2},  // under a point the name, not the cipher
        {point1 + "\\P_V1", 0},
        {text(picker.GETJLOGICTUNAME(0, 5, 3, 1)) + "\\A0+ со сброса", 3},
        {text(picker.GETJLOGICTUNAME(0, 5, 2, 1)) + "\\A0+ со сброса", 0}, // a point without passports
        {"Контроллеры\\Центральная\\УСПД подстанции\\T", 4},               // the controller's own
        {"Контроллеры\\Центральная\\УСПД подстанции\\AP9", 5},             // of a point the journals lack
        {"Контроллеры\\Центральная\\УСПД подстанции\\A0+ со сброса", 0},
    };
    // The table is checked in both directions: paths that must lead to a given passport number,
    // and paths that must lead nowhere. The last row makes sure that a point's passport is not
    // listed at the controller a second time.
    for (const auto &c : cases) {
        TPasspHead head{};
        const bool found = picker.GETPASSPORTBYFULLPATH(toCp1251(c.path).c_str(), &head) != 0;
        EXPECT_EQ(found, c.passport != 0) << c.path;
        if (found && c.passport)
            EXPECT_TRUE(sameHead(head, TPasspHead{0, 222, 5, uint16_t(c.passport)})) << c.path;
    }
    // Browsed: the controller holds its points' nodes (no zones) and its own passports.
    ASSERT_EQ(picker.CHANGEBROWSEPOSITION(2, nullptr), 0);
    // Goes down one level at a time from the root, because mode 1 accepts the name of a direct
    // child only.
    for (const char *step : {"Контроллеры", "Центральная", "УСПД подстанции"})
        ASSERT_EQ(picker.CHANGEBROWSEPOSITION(1, toCp1251(step).c_str()), 0) << step;
    int32_t count = 0;
    TPickerTreeItem *items = nullptr;
    ASSERT_EQ(picker.ENUMGROUPS2(&count, &items), 0);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(text(items[i].Name));
        // A point's node is reported as a group with number 0, so a host cannot take the point's
        // number for a zone number.
        EXPECT_EQ(items[i].Type, gtGroup);
        EXPECT_EQ(items[i].Number, 0);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Ввод 1", "Ввод 2", "Фидер 3"}));
    TPasspState **states = nullptr;
    ASSERT_EQ(picker.ENUMPASSPORTS(&count, &states, nullptr), 0);
    // Filters by type because the list at the controller may hold passports of other types as
    // well.
    std::vector<int> own; // the controller's parameters (type 222) listed there
    for (int i = 0; i < count; ++i)
        if (states[i]->Head.PasspType == 222)
            own.push_back(states[i]->Head.PasspID);
    // Passport 4 has no point and 5 names point 9, which has no record. Both stay at the
    // controller, so a parameter is not lost when the journal lacks its point.
    EXPECT_EQ(own, (std::vector<int>{4, 5}));
    ASSERT_EQ(picker.CHANGEBROWSEPOSITION(1, toCp1251("Ввод 1").c_str()), 0);
    ASSERT_EQ(picker.ENUMPASSPORTS(&count, &states, nullptr), 0);
    std::vector<int> ofPoint;
    for (int i = 0; i < count; ++i)
        ofPoint.push_back(states[i]->Head.PasspID);
    // The point's node lists passports 1 and 2, the two parameters whose TUAddr is 1.
    EXPECT_EQ(ofPoint, (std::vector<int>{1, 2}));
}

// The ratio texts of the metering fields read as the journals read them.
TEST(PickerRatios, AsTheJournalsEvaluateThem) {
    const struct {
        std::string text;
        int64_t ratio;
    } cases[] = {{"100/5", 20}, {"150/5", 30}, {"100/3", 33}, {"2*3", 6},   {"1,5*2", 3},
                 {"100", 100},  {"", 1},       {"1/0", 1},    {"abc", 1}, {"1+" + std::string(255, '0'), 1}};
    for (const auto &c : cases)
        EXPECT_EQ(parampicker::ratioOfText(c.text), c.ratio) << c.text;
}

// The picker finds the journal database and its login through the journals' own reader of
// Ziveredaze.ini: a server's database, a password in the "$HEX:" form, the server refusing any
// other password.
TEST(PickerMeteringOnAServer, TheJournalsSettingsFileLeadsToTheDatabase) {
    testing_support::FirebirdServer server;
    std::string why;
    ASSERT_TRUE(server.start(&why)) << why;
    const std::string file = server.dataFolder() + "journal.fdb";
    // Cyrillic letters, a quotation mark and a space are included, since these are the characters
    // that an encoding mistake or a simple ini value would damage.
    const std::string password = "Ђпа\"роль Љ";
    {
        // The attachment lives in its own block, so it is closed before the picker opens the same
        // database as another user.
        fb::Attachment db;
        db.create({server.database(file), "SYSDBA", server.password(), "UTF8", {}}, 4096, "NONE");
        db.execImmediate("CREATE USER DISP PASSWORD '" + password + "'");
        db.execImmediate("CREATE TABLE DOC_RECORDS (ID INTEGER NOT NULL PRIMARY KEY, ID_DOC_TYPE INTEGER, "
                         "XML_ATTRIBUTES BLOB SUB_TYPE 0)");
        // The picker's user may only read this one table, which is enough because the metering
        // points are read in a read-only transaction.
        db.execImmediate("GRANT SELECT ON DOC_RECORDS TO DISP");
        db.exec("INSERT INTO DOC_RECORDS VALUES (10, 1, ?)",
                {toCp1251(R"(<XML_ATTRIBUTES F1="Подстанция"><ASCUE_USPD TypeUSPD="3" JLStID="0" JLAddr="5"/></XML_ATTRIBUTES>)")});
        db.exec("INSERT INTO DOC_RECORDS VALUES (20, 2, ?)",
                {toCp1251(R"(<XML_ATTRIBUTES F3="Ввод" F2="10" F5="2*3"><ASCUE_TU TypeTU="4" Addr="7"/></XML_ATTRIBUTES>)")});
    }
    testing_support::TempProject project;
    picker_test::writeFixtureProject(project);
    project.writeText("Ziveredaze/ASCUE.ini", "[Main]\r\nIDJrnlUSPD=1\r\nIDFieldUSPD=1\r\nIDJrnlTU=2\r\nIDFieldTU=3\r\n"
                                              "IDFieldRefUSPD=2\r\nIDFieldKTT=5\r\n");
    const std::string ini = journaldb::dspIniPathOf(project.projectFile());
    // The settings file is rewritten in each pass, so the passes differ only in the password.
    for (const bool right : {true, false}) {
        journaldb::DatabaseSettings s;
        s.location = journaldb::typedLocation("127.0.0.1/" + std::to_string(server.port()), file, project.folder());
        s.user = "DISP";
        s.password = right ? password : password + "x";
        ASSERT_TRUE(journaldb::writeDatabaseSettings(ini, project.folder(), s, nullptr));
        // Confirms that the file really holds the encoded form. Otherwise a plain password could
        // make the test pass without the decoding being used.
        ASSERT_NE(readFile(ini).find("Password=$HEX:"), std::string::npos);
        std::vector<std::string> warnings;
        const auto controllers = parampicker::readMeteringPoints(project.projectFile(), warnings);
        if (!right) {
            // A refused login must not throw out of the reader: the list stays empty and a single
            // warning names the server.
            EXPECT_TRUE(controllers.empty());
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find("Точки учёта не прочитаны из БД журналов 127.0.0.1/"), std::string::npos);
            continue;
        }
        // The message is evaluated only when the check fails, and then the list has an element for
        // front() to return.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        ASSERT_EQ(controllers.size(), 1u);
        EXPECT_EQ(controllers[0].name, "Подстанция");
        ASSERT_EQ(controllers[0].points.size(), 1u);
        EXPECT_EQ(controllers[0].points[0].number, 7);
        // The ratio text of the record is 2*3, so 6 also shows that the formula was read from the
        // server's database.
        EXPECT_EQ(controllers[0].points[0].currentRatio, 6);
    }
}

} // namespace
