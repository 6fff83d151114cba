// The five event-filter frames driven as a person would: clicks on check boxes, the Space key,
// and the owner's Fill, SetSelection, GetSelection and Refill.
#include "EvtFilterFrames.h"

#include "EventsFixture.h"
#include "Screenshot.h"
#include "TreeDriver.h"
#include "TempProject.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

using testing_support::clickCheckBox;
using testing_support::pressSpace;

using evf::itemData;
using evf::TEvtFilterTree;

// An item without check-state data also reads as Unchecked here, so the test of hidden boxes looks
// at the role itself.
Qt::CheckState state(QTreeWidgetItem *item) {
    return item->checkState(0);
}

// Gives each test a fresh model: the default categories, two databases, three stations, two
// aliases and two small zone trees. The frames' items carry addresses of these objects, so the
// tests compare selections by pointer, not by name.
class Frames : public ::testing::Test {
  protected:
    Frames() : cfg_(project_.projectFile()) {
        cfg_.Categs.LoadDefaults(cfg_.Icons);
        for (const char *name : {"Основная", "Резервная"}) {
            evs::TDBEvents *db = cfg_.DBs.Add(project_.projectFile(), 0);
            db->Name = name;
        }
        cfg_.DBs.DefaultDB = cfg_.DBs[0];
        // The databases have to be in the list by now, because each station points to its own:
        // stations 0 and 2 to the first, station 1 to the second.
        cfg_.Stations.Items = {{0, "Мой компьютер", cfg_.DBs[0], "10.0.0.1"},
                               {1, "Котельная", cfg_.DBs[1], "10.0.0.2"},
                               {2, "Насосная", cfg_.DBs[0], "10.0.0.3"}};
        cfg_.Aliases.Items = {{"10.0.0.1", "Пульт", false}, {"10.0.0.2", "Сервер", false}};
        // Passports root > station 1 > groups 5, 6; controllers root > station 1 > controller 3.
        auto zone = [](int kind, int station, int group, const char *name) {
            auto z = std::make_unique<evs::TEvsZone>();
            // In this model kinds 0 and 1 are the two roots, 2 is a station, 3 a controller and 4
            // a group; TframeZones returns only kinds 3 and 4 as a selection.
            z->Kind = kind;
            z->StationId = station;
            z->GroupId = group;
            z->Name = name;
            // Even a leaf gets a child list, so children can be pushed into any of these zones
            // without a null check.
            z->Children = std::make_unique<evs::TListEvsZones>();
            return z;
        };
        auto passports = zone(0, -1, 0, "Паспорта");
        auto st = zone(2, 1, 1, "Котельная");
        st->Children->Items.push_back(zone(4, 1, 5, "Котлы"));
        st->Children->Items.push_back(zone(4, 1, 6, "Насосы"));
        // The move leaves st null, so its groups had to be added before this step.
        passports->Children->Items.push_back(std::move(st));
        auto controllers = zone(1, -1, 0, "Контроллеры");
        auto st2 = zone(2, 1, 1, "Котельная");
        st2->Children->Items.push_back(zone(3, 1, 3, "Контроллер 3"));
        controllers->Children->Items.push_back(std::move(st2));
        cfg_.Zones.Items.push_back(std::move(passports));
        cfg_.Zones.Items.push_back(std::move(controllers));
    }
    // Must stay declared ahead of cfg_: members are constructed in declaration order, and the
    // constructor of cfg_ takes the project file from project_.
    testing_support::TempProject project_;
    evs::TEvsConfig cfg_;
};

TEST_F(Frames, EmptySelectionsAndTheFixedTypeList) {
    evf::TframeEvtDBs dbs(cfg_);
    evf::TframeEvtCtgGrps groups(cfg_, evf::TframeEvtCtgGrps::GroupText::Name);
    evf::TframeZones zones(cfg_);
    evf::TframeEvtTypes types;
    evf::TframeEvtClntAliases aliases(cfg_);
    dbs.Fill();
    groups.Fill();
    zones.Fill();
    aliases.Fill();
    dbs.SetSelection({});
    groups.SetSelection({});
    zones.SetSelection({});
    types.SetSelection({});
    aliases.SetSelection({});
    // The output vectors start with one element each, so the check for emptiness also proves that
    // GetSelection discards what the caller's vector held before.
    std::vector<evs::TDBEvents *> d{cfg_.DBs[0]};
    std::vector<evs::TEvsGroup *> g{nullptr};
    std::vector<evs::TEvsZone *> z{nullptr};
    std::vector<int> t{1};
    std::vector<evs::TEvsClntAlias *> a{nullptr};
    dbs.GetSelection(d);
    groups.GetSelection(g);
    zones.GetSelection(z);
    types.GetSelection(t);
    aliases.GetSelection(a);
    EXPECT_TRUE(d.empty() && g.empty() && z.empty() && t.empty() && a.empty());

    // Twelve types: plain, 1 to 9, 14 and 15; the data is the number.
    QStringList texts;
    std::vector<int> numbers;
    for (int i = 0; i < types.ElTrEvtTypes->topLevelItemCount(); ++i) {
        texts << types.ElTrEvtTypes->topLevelItem(i)->text(0);
        numbers.push_back(types.ElTrEvtTypes->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    }
    EXPECT_EQ(texts, QStringList({"Простые", "ВПУ", "НПУ", "ВАУ", "НАУ", "Норма", "Выключение", "Включение",
                                  "Переключение", "Текст", "ТУ", "ТУ DutyAscue"}));
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15}));
    // Given out of order on purpose: 15, 0, 7 must come back as 0, 7, 15, because GetSelection
    // walks the tree and does not remember the order of the request.
    types.SetSelection({15, 0, 7});
    types.GetSelection(t);
    EXPECT_EQ(t, (std::vector<int>{0, 7, 15})); // tree order

    // Two columns of aliases.
    ASSERT_EQ(aliases.ElTrAliases->topLevelItemCount(), 2);
    EXPECT_EQ(aliases.ElTrAliases->headerItem()->text(0), "Псевдоним");
    EXPECT_EQ(aliases.ElTrAliases->headerItem()->text(1), "IP-адрес");
    EXPECT_EQ(aliases.ElTrAliases->topLevelItem(1)->text(1), "10.0.0.2");
    aliases.SetSelection({&cfg_.Aliases.Items[1]});
    aliases.GetSelection(a);
    EXPECT_EQ(a, std::vector<evs::TEvsClntAlias *>{&cfg_.Aliases.Items[1]});

    // Screenshot of the five trees side by side.
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    for (QWidget *f : std::initializer_list<QWidget *>{&dbs, &groups, &zones, &types, &aliases}) {
        f->setParent(&row);
        layout->addWidget(f);
    }
    // Two of the three groups of their category, so the picture also shows a partially checked
    // parent.
    groups.SetSelection({cfg_.Categs.FindGroupByName("ALARMS"), cfg_.Categs.FindGroupByName("MESSAGES")});
    row.resize(1300, 420);
    EXPECT_FALSE(testing_support::grabToPng(&row, "event_filter_frames").empty());
    // The frames are local objects and row, declared after them, is destroyed first. A parent
    // deletes its children, so without this detaching row would call delete on objects that live
    // on the stack.
    for (QWidget *f : std::initializer_list<QWidget *>{&dbs, &groups, &zones, &types, &aliases})
        f->setParent(nullptr);
}

TEST_F(Frames, DatabasesWithTheirStations) {
    evf::TframeEvtDBs dbs(cfg_);
    dbs.Fill();
    dbs.show();
    ASSERT_EQ(dbs.ElTrDBs->topLevelItemCount(), 2);
    // Item pointers stay usable below because only the station children are rebuilt; the database
    // items themselves are not filled again.
    QTreeWidgetItem *main = dbs.ElTrDBs->topLevelItem(0);
    EXPECT_EQ(main->text(0), "Основная");
    EXPECT_TRUE(main->font(0).bold()); // the default database
    EXPECT_FALSE(dbs.ElTrDBs->topLevelItem(1)->font(0).bold());
    ASSERT_EQ(main->childCount(), 2);
    EXPECT_EQ(main->child(1)->text(0), "Насосная");
    EXPECT_EQ(itemData<evs::TJStation>(main->child(1)), &cfg_.Stations.Items[2]);
    EXPECT_FALSE(TEvtFilterTree::IsCheckable(main->child(0)));

    // Records each announcement in order, so the test can tell a change made by the user from one
    // made through the frame.
    std::vector<QTreeWidgetItem *> announced;
    QObject::connect(&dbs, &evf::TEvtFilterFrame::itemChecked, [&](QTreeWidgetItem *i) { announced.push_back(i); });
    // Station items have no check box, so the key has nothing to toggle and no signal may follow.
    pressSpace(dbs.ElTrDBs, main->child(0)); // a station: nothing
    EXPECT_TRUE(announced.empty());
    pressSpace(dbs.ElTrDBs, main);
    EXPECT_EQ(state(main), Qt::Checked);
    clickCheckBox(dbs.ElTrDBs, dbs.ElTrDBs->topLevelItem(1));
    EXPECT_EQ(state(dbs.ElTrDBs->topLevelItem(1)), Qt::Checked);
    EXPECT_EQ(announced, (std::vector<QTreeWidgetItem *>{main, dbs.ElTrDBs->topLevelItem(1)}));
    std::vector<evs::TDBEvents *> sel;
    dbs.GetSelection(sel);
    EXPECT_EQ(sel, (std::vector<evs::TDBEvents *>{cfg_.DBs[0], cfg_.DBs[1]}));
    // Set through the frame: not announced.
    dbs.SetSelection({cfg_.DBs[1]});
    // Still the two announcements of the user's own actions. The new selection also replaces the
    // old one: the first database, checked by Space above, is now unchecked.
    EXPECT_EQ(announced.size(), 2u);
    EXPECT_EQ(state(main), Qt::Unchecked);
    // A station moved to the other database, its items made anew.
    cfg_.Stations.Items[2].DB = cfg_.DBs[1];
    // Both items need rebuilding, since each call renews the children of one database only: the
    // first goes from two stations to one, the second from one to two.
    dbs.RebuildStations(main);
    dbs.RebuildStations(dbs.ElTrDBs->topLevelItem(1));
    EXPECT_EQ(main->childCount(), 1);
    EXPECT_EQ(dbs.ElTrDBs->topLevelItem(1)->childCount(), 2);
    // Without check boxes Space does nothing, and the checks come back with the boxes.
    dbs.ElTrDBs->SetShowCheckBoxes(false);
    pressSpace(dbs.ElTrDBs, main);
    EXPECT_EQ(announced.size(), 2u);
    // A hidden box means that the item has no check-state data at all, not that it reads as
    // unchecked; this is what makes the view stop drawing it.
    EXPECT_FALSE(main->data(0, Qt::CheckStateRole).isValid());
    dbs.ElTrDBs->SetShowCheckBoxes(true);
    // The state set by SetSelection before hiding, restored from what the tree kept.
    EXPECT_EQ(state(dbs.ElTrDBs->topLevelItem(1)), Qt::Checked);
}

TEST_F(Frames, CategoriesAndGroupsFollowTheThreeStateRule) {
    evf::TframeEvtCtgGrps frame(cfg_, evf::TframeEvtCtgGrps::GroupText::Name);
    frame.Fill();
    frame.SetSelection({});
    frame.show();
    evs::TEvsCateg *server = cfg_.Categs.FindByName("Сервер");
    QTreeWidgetItem *cat = frame.ItemOf(server);
    ASSERT_NE(cat, nullptr);
    ASSERT_EQ(cat->childCount(), 3);
    EXPECT_EQ(cat->child(0)->text(0), "STARTSTOPGROUP"); // names for this owner
    EXPECT_TRUE(cat->child(2)->font(0).bold());          // VRLOGICMNGR-IEC
    EXPECT_FALSE(cat->child(0)->icon(0).isNull());
    // The number holds blue in the high byte and red in the low one, so $8080FF reads as red FF,
    // green 80, blue 80.
    EXPECT_EQ(cat->child(0)->background(0).color(), QColor(0xFF, 0x80, 0x80)); // 8421631 = $8080FF

    // One user action and the states expected after it: of the category and of its three groups in
    // tree order. The steps build on each other, so the table cannot be reordered. For example,
    // the second step unchecks the middle group and leaves the category partial; the fourth
    // unchecks the last checked group, and the category becomes unchecked.
    struct Step {
        QTreeWidgetItem *item;
        bool space;
        Qt::CheckState category, first, second, third;
    } steps[] = {
        {cat, false, Qt::Checked, Qt::Checked, Qt::Checked, Qt::Checked},
        {cat->child(1), true, Qt::PartiallyChecked, Qt::Checked, Qt::Unchecked, Qt::Checked},
        {cat->child(0), false, Qt::PartiallyChecked, Qt::Unchecked, Qt::Unchecked, Qt::Checked},
        {cat->child(2), true, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked},
        {cat->child(1), false, Qt::PartiallyChecked, Qt::Unchecked, Qt::Checked, Qt::Unchecked},
        {cat, true, Qt::Checked, Qt::Checked, Qt::Checked, Qt::Checked}, // grayed becomes checked
        {cat, false, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked},
    };
    int n = 0;
    for (const Step &s : steps) {
        // Puts the index of the step into a failure message, since all steps share the same
        // expectations below.
        SCOPED_TRACE(n++);
        if (s.space)
            pressSpace(frame.ElTrCtgGrp, s.item);
        else
            clickCheckBox(frame.ElTrCtgGrp, s.item);
        EXPECT_EQ(state(cat), s.category);
        EXPECT_EQ(state(cat->child(0)), s.first);
        EXPECT_EQ(state(cat->child(1)), s.second);
        EXPECT_EQ(state(cat->child(2)), s.third);
    }
    // The last step left everything unchecked, so one click on the category checks all three
    // groups. The category itself is not part of the result.
    clickCheckBox(frame.ElTrCtgGrp, cat);
    std::vector<evs::TEvsGroup *> sel;
    frame.GetSelection(sel);
    EXPECT_EQ(sel, (std::vector<evs::TEvsGroup *>{server->Groups[0], server->Groups[1], server->Groups[2]}));

    // SetSelection checks groups and recomputes their categories.
    evs::TEvsCateg *tech = cfg_.Categs.FindByName("Технология");
    // All three groups of this category are given, so it becomes fully checked, while the category
    // checked by the click above is cleared.
    frame.SetSelection({tech->Groups[0], tech->Groups[1], tech->Groups[2]});
    EXPECT_EQ(state(frame.ItemOf(tech)), Qt::Checked);
    EXPECT_EQ(state(cat), Qt::Unchecked);
    // One group of three makes the category partial, and the category must be open so that the
    // checked group can be seen.
    frame.SetSelection({tech->Groups[1]});
    EXPECT_EQ(state(frame.ItemOf(tech)), Qt::PartiallyChecked);
    EXPECT_TRUE(frame.ItemOf(tech)->isExpanded());

    // The viewer's owner shows descriptions.
    evf::TframeEvtCtgGrps viewer(cfg_, evf::TframeEvtCtgGrps::GroupText::Description);
    viewer.Fill();
    EXPECT_EQ(viewer.ItemOf(server->Groups[0])->text(0), "СДД - запуск/останов");
}

TEST_F(Frames, ZonesOfKinds3And4AreTheSelection) {
    evf::TframeZones frame(cfg_);
    // The zone's Tag is an index into this list: entry 0 is a null icon, entry 1 a real one, so
    // Tag 1 on the first root must give a visible icon. SetImages keeps only the pointer, so the
    // list has to be alive when Fill reads it.
    QList<QIcon> images = {QIcon(), QApplication::style()->standardIcon(QStyle::SP_DirIcon)};
    cfg_.Zones.Items[0]->Tag = 1;
    frame.SetImages(&images);
    frame.Fill();
    frame.SetSelection({});
    frame.show();
    QTreeWidgetItem *passports = frame.ElTrZones->topLevelItem(0);
    QTreeWidgetItem *station = passports->child(0);
    EXPECT_FALSE(passports->icon(0).isNull());
    EXPECT_TRUE(station->isExpanded());
    // A click in the middle of the tree has to spread both ways: down to the two groups and up to
    // the root, whose only child is this station.
    clickCheckBox(frame.ElTrZones, station);
    EXPECT_EQ(state(station->child(0)), Qt::Checked);
    EXPECT_EQ(state(station->child(1)), Qt::Checked);
    EXPECT_EQ(state(passports), Qt::Checked);
    std::vector<evs::TEvsZone *> sel;
    frame.GetSelection(sel);
    // The station and the root are checked but not returned; only the groups.
    EXPECT_EQ(sel, (std::vector<evs::TEvsZone *>{itemData<evs::TEvsZone>(station->child(0)),
                                                 itemData<evs::TEvsZone>(station->child(1))}));
    // With one of two groups unchecked the station turns partial, and a partial child makes the
    // root partial too.
    pressSpace(frame.ElTrZones, station->child(1));
    EXPECT_EQ(state(station), Qt::PartiallyChecked);
    EXPECT_EQ(state(passports), Qt::PartiallyChecked);
    // A controller (kind 3) is returned.
    QTreeWidgetItem *controller = frame.ElTrZones->topLevelItem(1)->child(0)->child(0);
    // The controller is the only leaf under its root, so checking it alone makes the station and
    // the root fully checked. The passports tree, partial until now, is cleared.
    frame.SetSelection({itemData<evs::TEvsZone>(controller)});
    EXPECT_EQ(state(frame.ElTrZones->topLevelItem(1)), Qt::Checked);
    EXPECT_EQ(state(station), Qt::Unchecked);
    frame.GetSelection(sel);
    EXPECT_EQ(sel, std::vector<evs::TEvsZone *>{itemData<evs::TEvsZone>(controller)});
}

TEST_F(Frames, RefillKeepsTheSelectedGroupByName) {
    testing_support::EventsDbFixture a(project_.path("Base/A.fdb"), 2), b(project_.path("Base/B.fdb"), 2);
    a.addCategory(1, "Технология", 1);
    a.addGroup(1, "PUMPS", "Насосы", 1, 1);
    a.addGroup(2, "FANS", "Вентиляторы", 1, 2);
    // This database gives the group no category, unlike the first one, so the refill from it alone
    // has to place PUMPS in the category for new groups.
    b.addGroup(4, "PUMPS", "Насосы", std::nullopt, 1);
    cfg_.DBs[0]->DBPair.MainDB->FileName = a.path();
    cfg_.DBs[1]->DBPair.MainDB->FileName = b.path();
    for (size_t i = 0; i < 2; ++i)
        cfg_.DBs[i]->DBPair.MainDB->UserName = "SYSDBA";
    // Only the second database is marked as checked; the refill without an argument further down
    // reads this flag.
    cfg_.DBs[1]->Checked = true;
    evf::TframeEvtCtgGrps frame(cfg_, evf::TframeEvtCtgGrps::GroupText::Description);
    frame.Fill();
    // One database: its group appears, unchecked, in the category for new groups.
    frame.Refill(cfg_.DBs[1]);
    evs::TEvsGroup *pumps = cfg_.Categs.FindGroupByName("PUMPS");
    ASSERT_NE(pumps, nullptr);
    EXPECT_EQ(pumps->Categ, cfg_.Categs.CategForNewGroups);
    frame.ElTrCtgGrp->setCurrentItem(frame.ItemOf(pumps));
    // Every checked database after the list changed: the same group stays selected.
    cfg_.DBs[0]->Checked = true;
    frame.Refill();
    ASSERT_NE(frame.ElTrCtgGrp->currentItem(), nullptr);
    // Comparing addresses shows more than a kept name: the merge has to reuse the existing group
    // object, because a new one called PUMPS would fail here.
    EXPECT_EQ(itemData<evs::TEvsGroup>(frame.ElTrCtgGrp->currentItem()), pumps);
    evs::TEvsGroup *fans = cfg_.Categs.FindGroupByName("FANS");
    ASSERT_NE(fans, nullptr);
    EXPECT_EQ(fans->Categ->Name, "Технология");
    // The model made anew without the databases: the selected group is gone, nothing selected.
    frame.ElTrCtgGrp->setCurrentItem(frame.ItemOf(fans));
    cfg_.Categs.LoadDefaults(cfg_.Icons);
    cfg_.DBs[0]->Checked = cfg_.DBs[1]->Checked = false;
    frame.Refill();
    EXPECT_EQ(frame.ElTrCtgGrp->currentItem(), nullptr);
}

} // namespace
