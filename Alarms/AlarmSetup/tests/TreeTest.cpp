// The alarm tree and the alarm list: groups added, deleted and moved, alarms moved and deleted,
// sorting and the counts.
#include "AlarmSetupFixture.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace alarmsetup_test {
namespace {

// Station 0: A (with A1), B, C; station 3: S.
const char *kGroups = R"(<Alarms><OwnCfg>True</OwnCfg>
<Alarms><Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>10</PsId></Alarm>
        <Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>11</PsId></Alarm>
        <Alarm><StId>0</StId><Type>1</Type><GrId>2</GrId><PsId>20</PsId></Alarm></Alarms>
<Groups>
 <Grp Name="A"><OwnCfg>False</OwnCfg><Groups><Grp Name="A1"><OwnCfg>False</OwnCfg></Grp></Groups></Grp>
 <Grp Name="B"><OwnCfg>False</OwnCfg></Grp>
 <Grp Name="C"><OwnCfg>True</OwnCfg><Cfg><Enbl>False</Enbl></Cfg></Grp>
</Groups></Alarms>)";
// A second station with a single subgroup, used as a foreign drop target and for deleting an only
// child.
const char *kStation3 = R"(<Alarms><OwnCfg>True</OwnCfg><Groups><Grp Name="S"><OwnCfg>False</OwnCfg></Grp></Groups></Alarms>)";

// Starts the form on the two station files above and finds tree nodes by group name, so the tests
// can speak of "A" or "S" instead of indexes.
class Tree : public FormTest {
  protected:
    // The base class prepares the project first, then the files are written, then the form loads
    // them. A failed ASSERT here keeps the test body from running on a form that did not start.
    void SetUp() override {
        FormTest::SetUp();
        project.writeText("Alarms/Alarms.xml", kGroups, true);
        project.writeText("Alarms/Station_3/Alarms.xml", kStation3, true);
        ASSERT_TRUE(start()) << log->all();
    }
    // Searches both stations below their root nodes, so a station node itself is not found by
    // name; use stationNode() for that. Names must be unique across the fixture, as the first
    // match wins.
    TAlarmNode *node(const std::string &name) {
        for (int s = 0; s < 2; ++s)
            if (TAlarmNode *n = find(stationNode(s), name))
                return n;
        return nullptr;
    }
    // Depth first, each child before its own children. The result is a plain pointer into the
    // tree, so the tests look nodes up again after a move or a deletion.
    static TAlarmNode *find(TAlarmNode *n, const std::string &name) {
        for (const auto &c : n->Children) {
            if (c->Group->Name == name)
                return c.get();
            if (TAlarmNode *x = find(c.get(), name))
                return x;
        }
        return nullptr;
    }
    // Makes the node current the way a user would; the events are processed so that CurrentGroup,
    // the list and the actions have followed before the test goes on.
    void focus(TAlarmNode *n) {
        form->VTAlarms->setCurrentIndex(alarmIndex(n));
        processEvents();
    }
    // Names of a group's subgroups in the model and of its node's children, which must agree.
    std::string order(TAlarmNode *n) {
        // Each name is followed by a space, so three groups give "A B C " and a group without
        // subgroups gives an empty string.
        std::string model, nodes;
        for (const auto &g : n->Group->Groups)
            model += g->Name + " ";
        for (const auto &c : n->Children) {
            nodes += c->Group->Name + " ";
            // A move has to update the back pointer as well: settings are inherited through the
            // parent.
            EXPECT_EQ(c->Group->Parent, n->Group) << c->Group->Name;
        }
        EXPECT_EQ(model, nodes);
        return model;
    }
};

TEST_F(Tree, NewGroupsTakeTheirDefaultNamesAndBecomeCurrent) {
    TAlarmNode *central = stationNode(0);
    focus(central);
    form->AddGroupAction->trigger();
    // The existing A, B and C do not push the number up: the first new group below the station
    // gets 1. Below Группа_1 the parent's name is extended to Группа_1_1, and the next one at
    // station level gets 2.
    EXPECT_EQ(form->CurrentGroup->Name, "Группа_1");
    EXPECT_EQ(form->CurrentGroup->Parent, &station(0));
    EXPECT_FALSE(form->CurrentGroup->OwnCfg);
    // The new node is appended last and takes the focus, which is why the next trigger adds below
    // it.
    EXPECT_EQ(form->FocusedAlarmNode(), central->Children.back().get());
    EXPECT_TRUE(form->SaveAction->isEnabled());
    EXPECT_TRUE(form->DelGroupAction->isEnabled());
    form->AddGroupAction->trigger(); // below the new group
    EXPECT_EQ(form->CurrentGroup->Name, "Группа_1_1");
    focus(central);
    EXPECT_FALSE(form->DelGroupAction->isEnabled()); // a station's root group stays
    form->AddGroupAction->trigger();
    EXPECT_EQ(form->CurrentGroup->Name, "Группа_2");
    EXPECT_EQ(order(central), "A B C Группа_1 Группа_2 ");
}

TEST_F(Tree, GroupDropRules) {
    struct Case {
        const char *dragged;
        const char *target; // "" for station 0's node, "S3" for station 3's
        TDropMode mode;
        bool accepted;
    } cases[] = {
        {"B", "", TDropMode::On, true},          // onto its own parent: becomes the first child
        {"A", "", TDropMode::On, false},         // already the first child
        {"A", "B", TDropMode::Above, false},     // above its next sibling
        {"C", "B", TDropMode::Below, false},     // below its previous sibling
        {"A", "A1", TDropMode::On, false},       // into its own subtree
        {"A", "S", TDropMode::On, false},        // into another station
        {"A", "S3", TDropMode::On, false},
        {"A", "", TDropMode::Above, false},      // beside a station node
        {"C", "", TDropMode::Below, false},
        {"A", "A", TDropMode::On, false},        // on itself
        {"A", "C", TDropMode::Below, true},
        {"C", "A", TDropMode::Above, true},
        {"B", "A", TDropMode::On, true},
        {"A1", "B", TDropMode::Below, true},
    };
    // The cases run against one unchanged tree, since dragOver only asks whether a drop would be
    // accepted. The dragged group is not passed on: it is whichever node has the focus.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.dragged) + " -> " + c.target + " " + std::to_string(int(c.mode)));
        focus(node(c.dragged));
        TAlarmNode *t = std::string(c.target).empty() ? stationNode(0)
                        : std::string(c.target) == "S3" ? stationNode(1)
                                                         : node(c.target);
        EXPECT_EQ(dragOver(form->VTAlarms, alarmIndex(t), c.mode, "VTAlarms"), c.accepted);
    }
    EXPECT_FALSE(form->SaveAction->isEnabled()); // asking changes nothing

    TAlarmNode *central = stationNode(0);
    focus(node("B"));
    // The drops build on each other. Here A B C becomes B A C, because a group dropped onto its
    // own parent goes to the front.
    EXPECT_TRUE(drop(form->VTAlarms, alarmIndex(central), TDropMode::On, "VTAlarms"));
    EXPECT_EQ(order(central), "B A C ");
    focus(node("B"));
    // B A C becomes A C B; the target C is looked up afresh, as its position has changed.
    EXPECT_TRUE(drop(form->VTAlarms, alarmIndex(node("C")), TDropMode::Below, "VTAlarms"));
    EXPECT_EQ(order(central), "A C B ");
    focus(node("B"));
    EXPECT_TRUE(drop(form->VTAlarms, alarmIndex(node("A")), TDropMode::Above, "VTAlarms"));
    EXPECT_EQ(order(central), "B A C ");
    // Into another parent: an inheriting group now follows the disabled C.
    focus(node("A1"));
    // Groups[1] is A in the order B A C, and A1 is its only subgroup. Neither has settings of its
    // own, so A1 still follows the enabled station.
    EXPECT_TRUE(station(0).Groups[1]->Groups[0]->EffectiveCfg().Enbl);
    EXPECT_TRUE(drop(form->VTAlarms, alarmIndex(node("C")), TDropMode::On, "VTAlarms"));
    EXPECT_EQ(order(node("C")), "A1 ");
    EXPECT_EQ(order(node("A")), "");
    EXPECT_FALSE(node("A1")->Group->EffectiveCfg().Enbl);
    // A disabled group is drawn in the palette's disabled text colour, and the inherited state
    // counts for that too.
    EXPECT_EQ(alarmIndex(node("A1")).data(Qt::ForegroundRole).value<QColor>(),
              QApplication::palette().color(QPalette::Disabled, QPalette::Text));
    EXPECT_EQ(form->CurrentGroup, node("A1")->Group);
    // A1 does not own its settings, so the box can be read but not changed.
    EXPECT_FALSE(form->Editor->DisabledCheckBox->isEnabled());
    EXPECT_TRUE(form->Editor->DisabledCheckBox->isChecked()); // the parent's settings are shown
    EXPECT_TRUE(form->SaveAction->isEnabled());
}

TEST_F(Tree, DeletingGroupsAsksAndFocusesTheNeighbourOrTheParent) {
    // A group with an alarm; its passport loses the alarm with the group.
    TAlarmNode *s = node("S");
    focus(s);
    selectPassports({passport("N1")});
    // Dropping a passport on the alarm list creates an alarm in the current group, here S; the
    // empty index means no particular row.
    ASSERT_TRUE(drop(form->VTA, {}, TDropMode::On, "VTPassports"));
    EXPECT_TRUE(passport("N1")->Passport->Alarm);
    // The drop has enabled saving. It is reset so that the refusal below can be shown to leave the
    // project unmodified.
    form->SaveAction->setEnabled(false);

    focus(s);
    // The answer is queued first because the confirmation is asked, and answered, inside
    // trigger().
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    form->DelGroupAction->trigger();
    EXPECT_EQ(stationNode(1)->Children.size(), 1u);
    EXPECT_FALSE(form->SaveAction->isEnabled());
    EXPECT_TRUE(log->contains("Подтвердите удаление: Удалить выделенную группу алармов?"));

    // The only subgroup: the station becomes current.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    form->DelGroupAction->trigger();
    EXPECT_TRUE(stationNode(1)->Children.empty());
    EXPECT_TRUE(station(1).Groups.empty());
    EXPECT_EQ(form->FocusedAlarmNode(), stationNode(1));
    EXPECT_EQ(form->CurrentGroup, &station(1));
    // The alarm died with its group, so a pointer left in the passport would dangle.
    EXPECT_EQ(passport("N1")->Passport->Alarm, nullptr);
    EXPECT_TRUE(form->SaveAction->isEnabled());

    // The previous sibling, else the next one; Delete on a station node does nothing.
    focus(node("B"));
    // From A B C, deleting B focuses A, its previous sibling. A is then the first, so deleting it
    // focuses C, the next one.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(form->VTAlarms, &del);
    EXPECT_EQ(form->CurrentGroup->Name, "A");
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    form->DelGroupAction->trigger();
    EXPECT_EQ(form->CurrentGroup->Name, "C");
    // The number of questions is compared rather than the tree alone: Delete on a station node
    // must not even ask.
    const int asked = platform::messageBoxesAsked();
    focus(stationNode(0));
    QApplication::sendEvent(form->VTAlarms, &del);
    EXPECT_EQ(platform::messageBoxesAsked(), asked);
    EXPECT_EQ(order(stationNode(0)), "C ");
}

TEST_F(Tree, AlarmsMoveToAnotherGroupOfTheirStation) {
    TAlarmNode *central = stationNode(0);
    focus(central);
    // The station's subgroups hold no alarms yet, so both numbers are 3.
    EXPECT_EQ(form->StatusPanel1->text().toStdString(), "Параметров: 3 (3)");
    // No selection: refused; the focused node and another station refuse as well.
    EXPECT_FALSE(dragOver(form->VTAlarms, alarmIndex(node("B")), TDropMode::On, "VTA"));
    // Rows 0 and 2 leave a gap on purpose: the move has to take exactly the selected rows and keep
    // their order.
    form->VTA->selectionModel()->select(form->AlarmList->index(0, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form->VTA->selectionModel()->select(form->AlarmList->index(2, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // With a selection in place, the refusals now come from the target: the alarms' own group,
    // another station's group, and a position beside a group instead of on it.
    EXPECT_FALSE(dragOver(form->VTAlarms, alarmIndex(central), TDropMode::On, "VTA"));
    EXPECT_FALSE(dragOver(form->VTAlarms, alarmIndex(node("S")), TDropMode::On, "VTA"));
    EXPECT_FALSE(dragOver(form->VTAlarms, alarmIndex(node("B")), TDropMode::Above, "VTA"));
    // Remembered before the drop to prove that the same objects change hands and are not rebuilt
    // in the target group.
    const TAlarm *first = form->AlarmList->AlarmAt(0);
    const TAlarm *third = form->AlarmList->AlarmAt(2);
    ASSERT_TRUE(drop(form->VTAlarms, alarmIndex(node("B")), TDropMode::On, "VTA"));
    // Two alarms went to B, which is below the station: its own count falls to 1 while the total
    // stays 3.
    EXPECT_EQ(form->StatusPanel1->text().toStdString(), "Параметров: 1 (3)");
    TGroup &b = *node("B")->Group;
    ASSERT_EQ(b.Alarms.size(), 2u);
    EXPECT_EQ(b.Alarms[0].get(), first); // in list order, appended
    EXPECT_EQ(b.Alarms[1].get(), third);
    EXPECT_EQ(b.Alarms[0]->Group, &b);
    EXPECT_EQ(form->AlarmList->Count(), 1);
    EXPECT_TRUE(form->SaveAction->isEnabled());

    // Deleting alarms: asked, then gone with their passport links.
    focus(node("B"));
    EXPECT_EQ(form->StatusPanel1->text().toStdString(), "Параметров: 2 (2)");
    form->PageControl->setCurrentWidget(form->AlarmsTabSheet);
    form->VTA->selectAll();
    EXPECT_TRUE(form->DelAlarmAction->isEnabled());
    // Read before the deletion, since the alarm behind first no longer exists afterwards.
    TJLPassp *tw = first->PasspEntry;
    ASSERT_TRUE(tw);
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    form->DelAlarmAction->trigger();
    EXPECT_TRUE(b.Alarms.empty());
    EXPECT_EQ(tw->Alarm, nullptr);
    EXPECT_EQ(form->StatusPanel1->text().toStdString(), "Параметров: 0 (0)");
    EXPECT_FALSE(form->DelAlarmAction->isEnabled());
}

TEST_F(Tree, SortingByNumberAndByTextFoldingOnlyLatinLetters) {
    TGroup &b = *node("B")->Group;
    // Added out of order, with ids whose order as text would be 10, 100, 1000, 9, so a text
    // comparison would be noticed.
    const std::pair<uint16_t, const char *> alarms[] = {{100, "b"}, {10, "A"}, {9, "б"}, {1000, "В"}};
    for (auto [id, cipher] : alarms) {
        // Added straight to the model, bypassing the form; the list picks the alarms up when B
        // becomes current below.
        TAlarm *a = b.AddAlarm({0, 7, 0, id}); // passports the picker does not know: the file's texts
        a->Cphr = cipher;
    }
    focus(node("B"));
    auto ids = [&] {
        std::vector<int> out;
        for (int i = 0; i < form->AlarmList->Count(); ++i)
            out.push_back(form->AlarmList->AlarmAt(i)->Key.PsId);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<int>{9, 10, 100, 1000})); // 9 before 10
    form->VTA->header()->sectionClicked(0);                  // the same column: the other way
    EXPECT_EQ(ids(), (std::vector<int>{1000, 100, 10, 9}));
    form->VTA->header()->sectionClicked(2); // another column keeps the direction
    // The direction was descending after the second click on column 0, so the ciphers start out in
    // descending order too.
    EXPECT_EQ(listCiphers(), (std::vector<std::string>{"б", "В", "b", "A"}));
    form->VTA->header()->sectionClicked(2);
    // Latin A and b compare without case, while Cyrillic letters go by their codes, capitals
    // first: В comes before б. With Cyrillic folded as well, б would come first.
    EXPECT_EQ(listCiphers(), (std::vector<std::string>{"A", "b", "В", "б"}));
    EXPECT_EQ(form->VTA->header()->sortIndicatorSection(), 2);
    EXPECT_EQ(form->VTA->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    // Without folding, the lower-case a would come after the capital A and the result would be
    // positive.
    EXPECT_LT(CompareAnsiText("abc", "ABD"), 0);
    EXPECT_EQ(CompareAnsiText("Abc", "aBC"), 0);
    EXPECT_NE(CompareAnsiText("Вода", "вода"), 0);
    // Another group keeps the header's column and direction.
    focus(stationNode(0));
    // Still column 2, ascending: a shorter text goes before a longer one that starts with it, so P
    // precedes PUMP.
    EXPECT_EQ(listCiphers(), (std::vector<std::string>{"P", "PUMP", "T_W"}));
}

} // namespace
} // namespace alarmsetup_test
