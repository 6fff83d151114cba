// The passport tree: the view modes, drops on the alarm list, on the alarm tree and on the
// blocking-passport frame, the re-bind question, going to an alarm, Insert.
#include "AlarmSetupFixture.h"

#include "CommonUnits/Framepassp.h"

#include <QKeyEvent>

namespace alarmsetup_test {
namespace {

// T_W has an alarm in the root group; P (the only passport of "Цех") in group G.
const char *kStation0 = R"(<Alarms><OwnCfg>True</OwnCfg>
<Alarms><Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>10</PsId></Alarm></Alarms>
<Groups><Grp Name="G"><OwnCfg>False</OwnCfg>
  <Alarms><Alarm><StId>0</StId><Type>1</Type><GrId>2</GrId><PsId>20</PsId></Alarm></Alarms></Grp>
 <Grp Name="H"><OwnCfg>False</OwnCfg></Grp></Groups></Alarms>)";

class Passports : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        project.writeText("Alarms/Alarms.xml", kStation0, true);
        ASSERT_TRUE(start()) << log->all();
    }
    TAlarmNode *groupNode(const std::string &name) {
        for (const auto &c : stationNode(0)->Children)
            if (c->Group->Name == name)
                return c.get();
        return nullptr;
    }
    void focus(TAlarmNode *n) {
        form->VTAlarms->setCurrentIndex(alarmIndex(n));
        processEvents();
    }
    bool shown(TPasspNode *n) { return form->PasspView->IndexOf(n).isValid(); }
    bool grey(TPasspNode *n) {
        return form->PasspModel->IndexOf(n).data(Qt::ForegroundRole).value<QColor>() ==
               QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    }
};

TEST_F(Passports, ViewModesShowAndGreyByTheAlarms) {
    TPasspNode *root = passportGroup("Паспорта"), *central = passportGroup("Центральная"),
               *boiler = passportGroup("Котельная"), *shop = passportGroup("Цех"), *pumps = passportGroup("Насосы");
    ASSERT_TRUE(root && central && boiler && shop && pumps);
    EXPECT_EQ(central->Group->ImageIndex, 7);
    struct Row {
        TPasspNode *node;
        bool mode0, mode1, mode2, grey;
    } rows[] = {
        {root, true, true, true, false},    // image 106: always shown
        {central, true, true, true, false}, // image 7
        {boiler, true, true, true, false},  // T_W has an alarm, the others not
        {shop, true, true, false, true},    // every passport has an alarm: grey
        {pumps, true, false, true, false},  // no alarm at all
        {passport("T_W"), true, true, false, true},
        {passport("PUMP"), true, false, true, false},
        {passport("P"), true, true, false, true},
        {passport("N1"), true, false, true, false},
    };
    for (int mode : {0, 1, 2}) {
        form->SetPasspViewMode(mode);
        for (const Row &r : rows) {
            SCOPED_TRACE(form->PasspModel->IndexOf(r.node).data().toString().toStdString() + " mode " +
                         std::to_string(mode));
            EXPECT_EQ(shown(r.node), mode == 0 ? r.mode0 : mode == 1 ? r.mode1 : r.mode2);
            EXPECT_EQ(grey(r.node), r.grey);
        }
    }
    EXPECT_TRUE(form->ShowWithoutAlarmsMenuItem->isChecked());
    // The station test of a group is its first passport's; top-level nodes have none.
    EXPECT_EQ(pumps->StationId(), 3);
    EXPECT_EQ(central->StationId(), 0);
    EXPECT_EQ(passport("N1")->StationId(), 3);

    // With mode 1, a deleted alarm's passport disappears.
    form->SetPasspViewMode(1);
    focus(groupNode("G"));
    form->PageControl->setCurrentWidget(form->AlarmsTabSheet);
    form->VTA->selectAll();
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    form->DelAlarmAction->trigger();
    EXPECT_FALSE(shown(passport("P")));
    EXPECT_FALSE(shown(shop));
    // Mode 2 disables "Перейти к аларму".
    selectPassports({passport("T_W")});
    EXPECT_TRUE(form->GotoAlarmActionEnabled());
    form->SetPasspViewMode(2);
    selectPassports({passport("PUMP")});
    EXPECT_FALSE(form->GotoAlarmActionEnabled());
}

TEST_F(Passports, DropTestsLookAtTheFocusedNodesStation) {
    focus(groupNode("H"));
    TAlarmNode *h = groupNode("H");
    // No selection; a top-level node; a passport of another station: refused everywhere.
    form->VTPassports->selectionModel()->clearSelection();
    EXPECT_FALSE(dragOver(form->VTA, {}, TDropMode::On, "VTPassports"));
    selectPassports({passportGroup("Паспорта")});
    EXPECT_FALSE(dragOver(form->VTA, {}, TDropMode::On, "VTPassports"));
    EXPECT_FALSE(dragOver(form->VTAlarms, alarmIndex(h), TDropMode::On, "VTPassports"));
    selectPassports({passport("N1")});
    EXPECT_FALSE(dragOver(form->VTA, {}, TDropMode::On, "VTPassports"));
    EXPECT_FALSE(dragOver(form->VTAlarms, alarmIndex(h), TDropMode::On, "VTPassports"));
    EXPECT_TRUE(dragOver(form->VTAlarms, alarmIndex(stationNode(1)), TDropMode::On, "VTPassports"));
    EXPECT_FALSE(dragOver(form->VTAlarms, alarmIndex(stationNode(1)), TDropMode::Above, "VTPassports"));
    // Only the focused node counts: a station-3 passport rides along with a station-0 one.
    selectPassports({passport("PUMP"), passport("N1")}, passport("PUMP"));
    EXPECT_TRUE(dragOver(form->VTA, {}, TDropMode::On, "VTPassports"));
    ASSERT_TRUE(drop(form->VTA, {}, TDropMode::On, "VTPassports"));
    EXPECT_EQ(h->Group->Alarms.size(), 2u);
    EXPECT_EQ(form->VTA->selectionModel()->selectedRows().size(), 2);
    EXPECT_TRUE(form->VTA->hasFocus());
    EXPECT_TRUE(form->SaveAction->isEnabled());
    EXPECT_EQ(form->StatusPanel1->text().toStdString(), "Параметров: 2 (2)");
    // The same passports again: no second alarm.
    selectPassports({passport("PUMP")});
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    ASSERT_TRUE(drop(form->VTA, {}, TDropMode::On, "VTPassports"));
    EXPECT_EQ(h->Group->Alarms.size(), 2u);
}

TEST_F(Passports, RebindQuestionOnTheListAndOnTheTree) {
    TAlarmNode *h = groupNode("H");
    TJLPassp *tw = passport("T_W")->Passport, *pump = passport("PUMP")->Passport;
    TAlarm *twAlarm = tw->Alarm;
    struct Case {
        platform::MessageAnswer answer;
        bool onTree;
        size_t alarmsInH; // after the drop of T_W (has an alarm) and PUMP (has none)
        bool twMoved;
    } cases[] = {
        {platform::MessageAnswer::Cancel, false, 0, false}, {platform::MessageAnswer::No, false, 1, false},
        {platform::MessageAnswer::Yes, false, 2, true},     {platform::MessageAnswer::Cancel, true, 0, false},
        {platform::MessageAnswer::No, true, 1, false},      {platform::MessageAnswer::Yes, true, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(int(c.answer)) + (c.onTree ? " tree" : " list"));
        // Back to the start: T_W in the root group, PUMP without an alarm, H empty.
        if (pump->Alarm)
            pump->Alarm->Group->Alarms.clear();
        if (tw->Alarm != twAlarm || tw->Alarm->Group != &station(0)) {
            BindPassport(station(0).Alarms, *tw, station(0));
            twAlarm = tw->Alarm;
        }
        h->Group->Alarms.clear();
        focus(stationNode(0));
        focus(h);
        selectPassports({passport("T_W"), passport("PUMP")});
        const int asked = platform::messageBoxesAsked();
        platform::queueMessageAnswer(c.answer);
        if (c.onTree)
            drop(form->VTAlarms, alarmIndex(h), TDropMode::On, "VTPassports");
        else
            drop(form->VTA, {}, TDropMode::On, "VTPassports");
        EXPECT_EQ(platform::messageBoxesAsked(), asked + 1);
        EXPECT_EQ(h->Group->Alarms.size(), c.alarmsInH);
        EXPECT_EQ(tw->Alarm->Group == h->Group, c.twMoved);
        EXPECT_EQ(tw->Alarm, twAlarm); // moved, never copied
        if (c.onTree && c.answer != platform::MessageAnswer::Cancel)
            EXPECT_EQ(form->RebindAnswer, c.answer == platform::MessageAnswer::Yes ? idYes : idNo);
    }
    EXPECT_TRUE(log->contains("Внимание!: В списке переносимых паспортов"));
    // On the list, No with only passports that have alarms does nothing.
    focus(groupNode("G"));
    selectPassports({passport("T_W")});
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    drop(form->VTA, {}, TDropMode::On, "VTPassports");
    EXPECT_EQ(groupNode("G")->Group->Alarms.size(), 1u);
}

TEST_F(Passports, PassportGroupsBuildTheirGroupStructure) {
    // Mode 1 hides every passport of "Насосы" (none has an alarm): the group structure still comes.
    form->SetPasspViewMode(1);
    form->SetPasspViewMode(0);
    TPasspNode *station3 = passportGroup("Насосная");
    selectPassports({station3});
    form->SetPasspViewMode(1);
    ASSERT_TRUE(form->PasspView->IndexOf(station3).isValid());
    selectPassports({station3});
    TAlarmNode *target = stationNode(1);
    ASSERT_TRUE(drop(form->VTAlarms, alarmIndex(target), TDropMode::On, "VTPassports"));
    ASSERT_EQ(station(1).Groups.size(), 1u);
    TGroup &made = *station(1).Groups[0];
    EXPECT_EQ(made.Name, "Насосная");
    ASSERT_EQ(made.Groups.size(), 1u);
    EXPECT_EQ(made.Groups[0]->Name, "Насосы");
    ASSERT_EQ(made.Groups[0]->Groups.size(), 1u);
    EXPECT_EQ(made.Groups[0]->Groups[0]->Name, "Расчётные параметры");
    EXPECT_TRUE(made.Groups[0]->Groups[0]->Alarms.empty());
    // The node of the dropped group is current; the target is open.
    EXPECT_EQ(form->CurrentGroup, &made);
    EXPECT_TRUE(form->VTAlarms->isExpanded(alarmIndex(target)));
    EXPECT_EQ(target->Children.size(), 1u);

    // In mode 0 the same drop brings the alarms; names are not made unique.
    form->SetPasspViewMode(0);
    selectPassports({passportGroup("Насосы")});
    ASSERT_TRUE(drop(form->VTAlarms, alarmIndex(target), TDropMode::On, "VTPassports"));
    ASSERT_EQ(station(1).Groups.size(), 2u);
    TGroup &second = *station(1).Groups[1];
    EXPECT_EQ(second.Name, "Насосы");
    EXPECT_EQ(second.Groups[0]->Alarms.size(), 2u);
    EXPECT_EQ(second.AlarmCount(), 2);
    EXPECT_EQ(form->StatusPanel1->text().toStdString(), "Параметров: 0 (2)");
}

TEST_F(Passports, BlockingFrameTakesADiscretePassportOfTheStation) {
    focus(stationNode(0));
    form->PageControl->setCurrentWidget(form->GroupCfgTabSheet);
    struct Case {
        const char *cipher;
        bool accepted;
    } cases[] = {{"PUMP", true}, {"valve", true}, {"T_W", false}, {"MODE", false}, {"N1", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cipher);
        selectPassports({passport(c.cipher)});
        EXPECT_EQ(form->LockDropAccepted(), c.accepted);
    }
    selectPassports({passportGroup("Котельная")});
    EXPECT_FALSE(form->LockDropAccepted());
    // A drop on one of the frame's labels counts as a drop on the frame.
    selectPassports({passport("PUMP")});
    TPasspFrame *frame = form->Editor->LockPasspFrame;
    std::unique_ptr<QMimeData> data(MakeDragData("VTPassports"));
    QLabel *label = frame->LblPasspCipher;
    QDragEnterEvent enter(QPoint(2, 2), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent dropEvent(QPoint(2, 2), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &dropEvent);
    EXPECT_EQ(frame->Passport().PasspID, 11);
    EXPECT_EQ(frame->LblPasspCipher->text().toStdString(), "PUMP");
    EXPECT_TRUE(form->SaveAction->isEnabled());
    form->SaveAll();
    EXPECT_EQ(station(0).Cfg.LckPsp.PsId, 11);
    selectPassports({passport("T_W")});
    QDragEnterEvent refused(QPoint(2, 2), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(Passports, GoToTheAlarmOfAPassport) {
    focus(groupNode("H"));
    selectPassports({passport("P")});
    ASSERT_TRUE(form->GotoAlarmActionEnabled());
    form->GotoAlarmAction->trigger();
    EXPECT_EQ(form->CurrentGroup, groupNode("G")->Group);
    EXPECT_EQ(form->PageControl->currentWidget(), form->AlarmsTabSheet);
    ASSERT_EQ(form->SelectedAlarms().size(), 1u);
    EXPECT_EQ(form->SelectedAlarms()[0]->PasspEntry, passport("P")->Passport);
    // An alarm of a station's root group is not found while another group is current.
    selectPassports({passport("T_W")});
    form->GotoAlarmAction->trigger();
    EXPECT_EQ(form->CurrentGroup, groupNode("G")->Group);
    // Selecting one alarm shows its passport in the passport tree.
    focus(stationNode(0));
    form->PageControl->setCurrentWidget(form->AlarmsTabSheet);
    form->VTA->selectionModel()->select(form->AlarmList->index(0, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(form->FocusedPasspNode(), passport("T_W"));
    // A passport without an alarm: disabled.
    selectPassports({passport("PUMP")});
    EXPECT_FALSE(form->GotoAlarmActionEnabled());
}

TEST_F(Passports, InsertAddsTheSelectionOnlyWhileTheDropTestAccepts) {
    focus(groupNode("H"));
    form->VTPassports->setFocus();
    selectPassports({passport("N1")}); // another station
    form->AddPasspsAction->trigger();
    EXPECT_TRUE(groupNode("H")->Group->Alarms.empty());
    selectPassports({passport("PUMP")});
    form->VTPassports->setFocus();
    ASSERT_TRUE(form->VTPassports->hasFocus());
    form->AddPasspsAction->trigger();
    EXPECT_EQ(groupNode("H")->Group->Alarms.size(), 1u);
    EXPECT_TRUE(form->VTPassports->hasFocus());
    // The pop-up's item follows the same test.
    selectPassports({passport("valve")});
    EXPECT_TRUE(form->PasspDropOnListAccepted());
    selectPassports({passportGroup("Паспорта")});
    EXPECT_FALSE(form->PasspDropOnListAccepted());
}

} // namespace
} // namespace alarmsetup_test
