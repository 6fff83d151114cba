// The settings editor: every field through its control, inheriting groups, the kinds' defaults,
// the marks of the check boxes and the pages of the kind tree.
#include "AlarmSetupFixture.h"

#include "CommonUnits/Framepassp.h"
#include "Screenshot.h"

namespace alarmsetup_test {
namespace {

// The station's root group sets priority 4, a lock on passport 11 and a disabled state. Its child
// 0, "Follows", inherits and has no settings of its own in the file; child 1, "Own", is a group of
// messages with priority 2. The tests reach both by these positions, so their order matters.
const char *kStation0 = R"(<Alarms><OwnCfg>True</OwnCfg>
<Cfg><Type>1</Type><Prior>4</Prior><DsAlrm>1</DsAlrm><LckTyp>1</LckTyp>
 <LckPsp><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>11</PsId></LckPsp><Enbl>False</Enbl>
 <NAU><Enbl>False</Enbl><Txt>НАУ %n</Txt></NAU></Cfg>
<Groups><Grp Name="Follows"><OwnCfg>False</OwnCfg></Grp>
 <Grp Name="Own"><OwnCfg>True</OwnCfg><Cfg><Type>0</Type><Prior>2</Prior></Cfg></Grp></Groups></Alarms>)";

class Editor : public FormTest {
  protected:
    // The alarm file has to be written between the base SetUp, which prepares the project, and
    // start, which loads it. When start fails, the assertion keeps the test body from running with
    // a null editor.
    void SetUp() override {
        FormTest::SetUp();
        project.writeText("Alarms/Alarms.xml", kStation0, true);
        ASSERT_TRUE(start()) << log->all();
        e = form->Editor;
    }
    // Changing the current node makes the form store the group being left and show the new one, as
    // the last test here checks.
    void focus(TAlarmNode *n) {
        form->VTAlarms->setCurrentIndex(alarmIndex(n));
        processEvents();
    }
    void click(QAbstractButton *b) { b->click(); }
    TGroupCfgEditor *e = nullptr;
};

// One row per field: put a value into the group, show it, check the control; change the control
// as a person would, store, check the field.
TEST_F(Editor, EveryFieldThroughItsControl) {
    TAlarmNode *own = child(stationNode(0), 1);
    TGroup &g = *own->Group;
    // set and stored work on the group's fields, shown and edit on the controls, so each row
    // covers both directions between them.
    struct Row {
        const char *name;
        std::function<void(TGroupCfg &)> set;
        std::function<bool()> shown;
        std::function<void()> edit;
        std::function<bool(const TGroupCfg &)> stored;
    };
    auto text = [](QLineEdit *edit, const char *t) {
        edit->setFocus();
        // insert replaces the selected text; without the selection the new text would be added to
        // the old.
        edit->selectAll();
        edit->insert(QString::fromUtf8(t)); // as typed: textEdited
    };
    // The item order is not the order of the values. LckTyp 2, 0, 1 are items 0, 1, 2, and an
    // unknown 7 shows as item 1, like 0. DsAlrm 2, 1, 0 are items 0, 1, 2, and an unknown 5 shows
    // as item 2, like 0. For priorities the item is 5 minus the value: 5 is item 0, 3 is item 2,
    // and clicking item 4 stores 1.
    const std::vector<Row> rows = {
        {"LckTyp 0 -> При 0", [](TGroupCfg &c) { c.LckTyp = 0; }, [&] { return e->LockRadioGroup->ItemIndex() == 1; },
         [&] { e->LockRadioGroup->Item(2)->click(); }, [](const TGroupCfg &c) { return c.LckTyp == 1; }},
        {"LckTyp 2 -> Нет", [](TGroupCfg &c) { c.LckTyp = 2; }, [&] { return e->LockRadioGroup->ItemIndex() == 0; },
         [&] { e->LockRadioGroup->Item(1)->click(); }, [](const TGroupCfg &c) { return c.LckTyp == 0; }},
        {"LckTyp 7 -> При 0", [](TGroupCfg &c) { c.LckTyp = 7; }, [&] { return e->LockRadioGroup->ItemIndex() == 1; },
         [&] { e->LockRadioGroup->Item(0)->click(); }, [](const TGroupCfg &c) { return c.LckTyp == 2; }},
        {"DsAlrm 2 -> Переключение", [](TGroupCfg &c) { c.DsAlrm = 2; },
         [&] { return e->DisTypeRadioGroup->ItemIndex() == 0; }, [&] { e->DisTypeRadioGroup->Item(2)->click(); },
         [](const TGroupCfg &c) { return c.DsAlrm == 0; }},
        {"DsAlrm 1", [](TGroupCfg &c) { c.DsAlrm = 1; }, [&] { return e->DisTypeRadioGroup->ItemIndex() == 1; },
         [&] { e->DisTypeRadioGroup->Item(0)->click(); }, [](const TGroupCfg &c) { return c.DsAlrm == 2; }},
        {"DsAlrm 5 -> Выключено", [](TGroupCfg &c) { c.DsAlrm = 5; },
         [&] { return e->DisTypeRadioGroup->ItemIndex() == 2; }, [&] { e->DisTypeRadioGroup->Item(1)->click(); },
         [](const TGroupCfg &c) { return c.DsAlrm == 1; }},
        {"Prior 5 -> Высокий", [](TGroupCfg &c) { c.Prior = 5; },
         [&] { return e->AlarmPriorRadioGroup->ItemIndex() == 0; }, [&] { e->AlarmPriorRadioGroup->Item(4)->click(); },
         [](const TGroupCfg &c) { return c.Prior == 1; }},
        {"Prior 3", [](TGroupCfg &c) { c.Prior = 3; }, [&] { return e->AlarmPriorRadioGroup->ItemIndex() == 2; },
         [&] { e->AlarmPriorRadioGroup->Item(1)->click(); }, [](const TGroupCfg &c) { return c.Prior == 4; }},
        {"DsTxt", [](TGroupCfg &c) { c.DsTxt = "д %n"; }, [&] { return e->DiscrTextEdit->text() == "д %n"; },
         [&] { text(e->DiscrTextEdit, "новый %v"); }, [](const TGroupCfg &c) { return c.DsTxt == "новый %v"; }},
        {"DsTxtV1", [](TGroupCfg &c) { c.DsTxtV1 = "Вкл"; }, [&] { return e->EditDscV1Text->text() == "Вкл"; },
         [&] { text(e->EditDscV1Text, "Пуск"); }, [](const TGroupCfg &c) { return c.DsTxtV1 == "Пуск"; }},
        {"DsTxtV0", [](TGroupCfg &c) { c.DsTxtV0 = "Откл"; }, [&] { return e->EditDscV0Text->text() == "Откл"; },
         [&] { text(e->EditDscV0Text, "Стоп"); }, [](const TGroupCfg &c) { return c.DsTxtV0 == "Стоп"; }},
        {"VAU Txt", [](TGroupCfg &c) { c.VAU.Txt = "в"; }, [&] { return e->EditVAU->text() == "в"; },
         [&] { text(e->EditVAU, "ВАУ"); }, [](const TGroupCfg &c) { return c.VAU.Txt == "ВАУ"; }},
        {"VPU Txt", [](TGroupCfg &c) { c.VPU.Txt = "в"; }, [&] { return e->EditVPU->text() == "в"; },
         [&] { text(e->EditVPU, "ВПУ"); }, [](const TGroupCfg &c) { return c.VPU.Txt == "ВПУ"; }},
        {"NPU Txt", [](TGroupCfg &c) { c.NPU.Txt = "н"; }, [&] { return e->EditNPU->text() == "н"; },
         [&] { text(e->EditNPU, "НПУ"); }, [](const TGroupCfg &c) { return c.NPU.Txt == "НПУ"; }},
        {"NAU Txt", [](TGroupCfg &c) { c.NAU.Txt = "н"; }, [&] { return e->EditNAU->text() == "н"; },
         [&] { text(e->EditNAU, "НАУ"); }, [](const TGroupCfg &c) { return c.NAU.Txt == "НАУ"; }},
        {"NEnbl, NTxt",
         [](TGroupCfg &c) {
             // Starts switched off, so the one click in the edit step switches it on.
             c.NEnbl = false;
             c.NTxt = "н";
         },
         [&] { return !e->NormaTextCheckBox->isChecked() && e->EditNormaText->text() == "н"; },
         [&] {
             e->NormaTextCheckBox->click();
             text(e->EditNormaText, "норма");
         },
         [](const TGroupCfg &c) { return c.NEnbl && c.NTxt == "норма"; }},
        {"TxtMess", [](TGroupCfg &c) { c.TxtMess = "т"; }, [&] { return e->EditTxtMessage->text() == "т"; },
         [&] { text(e->EditTxtMessage, "текст %v"); }, [](const TGroupCfg &c) { return c.TxtMess == "текст %v"; }},
        {"Type 1 -> сообщения", [](TGroupCfg &c) { c.Type = 1; }, [&] { return e->AlarmRadioButton->isChecked(); },
         [&] { e->TextRadioButton->click(); }, [](const TGroupCfg &c) { return c.Type == 0; }},
        {"Evnt, Send (messages)",
         [](TGroupCfg &c) {
             // The type is set here because the log and passing-on boxes are enabled only for
             // messages, and click() does nothing on a disabled button.
             c.Type = 0;
             c.Evnt = true;
             c.Send = false;
         },
         [&] { return e->EventLogCheckBox->isChecked() && !e->SendCheckBox->isChecked(); },
         [&] {
             e->EventLogCheckBox->click();
             e->SendCheckBox->click();
         },
         [](const TGroupCfg &c) { return !c.Evnt && c.Send; }},
        {"Auto (alarms)",
         [](TGroupCfg &c) {
             // The reverse case: automatic acknowledgement can be changed only in a group of
             // alarms.
             c.Type = 1;
             c.Auto = false;
         },
         [&] { return !e->AutoAckCheckBox->isChecked(); }, [&] { e->AutoAckCheckBox->click(); },
         [](const TGroupCfg &c) { return c.Auto; }},
        {"Enbl", [](TGroupCfg &c) { c.Enbl = true; }, [&] { return !e->DisabledCheckBox->isChecked(); },
         [&] { e->DisabledCheckBox->click(); }, [](const TGroupCfg &c) { return !c.Enbl; }},
        {"LckPsp",
         [](TGroupCfg &c) {
             // Station 0, type 1, group 1, passport 9. The cipher "valve" in the label shows that
             // the frame looked the passport up in the catalogue.
             c.LckPsp = {0, 1, 1, 9};
         },
         [&] {
             return e->LockPasspFrame->Passport().PasspID == 9 && e->LockPasspFrame->LblPasspCipher->text() == "valve";
         },
         [&] {
             // Puts a passport in with the notification, so the change mark is set without opening
             // the picker.
             e->LockPasspFrame->SetPassportNotify({0, 1, 1, 11});
         },
         [](const TGroupCfg &c) { return c.LckPsp.PsId == 11; }},
        {"DsEnbl and the zones",
         [](TGroupCfg &c) {
             // The starting values on, off, on are all inverted by the edit step, so a flag stored
             // under another kind would show up.
             c.DsEnbl = true;
             c.VPU.Enbl = false;
             c.TxtEnbl = true;
         },
         [&] { return e->Flags[efDiscrete] && !e->Flags[efVPU] && e->Flags[efText]; },
         [&] {
             for (QTreeWidgetItemIterator it(e->VST); *it; ++it)
                 if ((*it)->text(0) == "ВПУ" || (*it)->text(0) == "Дискретные" || (*it)->text(0) == "Текстовые")
                     (*it)->setCheckState(0, (*it)->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
         },
         [](const TGroupCfg &c) { return !c.DsEnbl && c.VPU.Enbl && !c.TxtEnbl; }},
    };
    // All rows work on the same group, and what one row stores is still there for the next; a row
    // that depends on the type therefore sets it itself.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Leaving the group first is necessary. The form stores the controls when a group is left,
        // which would overwrite a value set before that, and focusing the node that is already
        // current would not show the new value.
        focus(stationNode(0));
        r.set(g.Cfg);
        // The previous row's edit left the action enabled; cleared here, it tells whether showing
        // or editing raised the mark.
        form->SaveAction->setEnabled(false);
        focus(own);
        EXPECT_TRUE(r.shown());
        EXPECT_FALSE(form->SaveAction->isEnabled()); // showing is no change
        r.edit();
        EXPECT_TRUE(form->SaveAction->isEnabled());
        // Called directly, so the field can be checked while the group stays current.
        e->StoreGroupCfg(&g);
        EXPECT_TRUE(r.stored(g.Cfg));
    }
    // The SMS and e-mail boxes are always disabled; their fields stay in memory.
    focus(stationNode(0));
    // Set in the field itself because the disabled box cannot be clicked.
    g.Cfg.SmsNotify = true;
    focus(own);
    EXPECT_TRUE(e->SMSCheckBox->isChecked());
    EXPECT_FALSE(e->SMSCheckBox->isEnabled());
    EXPECT_FALSE(e->EMailCheckBox->isEnabled());
}

TEST_F(Editor, AnInheritingGroupShowsItsParentsSettingsDisabled) {
    TAlarmNode *follows = child(stationNode(0), 0);
    TGroup &g = *follows->Group;
    // Priority 1 would show as item 4 and the station's 4 shows as item 1, so the item tells whose
    // settings are on display.
    g.Cfg.Prior = 1; // its stored copy differs from the parent's
    focus(follows);
    EXPECT_TRUE(e->OwnGroupCfgCheckBox->isVisible());
    EXPECT_FALSE(e->OwnGroupCfgCheckBox->isChecked());
    EXPECT_FALSE(e->StationLabel->isVisible());
    // The parent's effective settings.
    EXPECT_EQ(e->AlarmPriorRadioGroup->ItemIndex(), 1);
    // The station's DsAlrm 1 is item 1 and its LckTyp 1 is item 2; passport 11 is PUMP in the
    // fixture's catalogue.
    EXPECT_EQ(e->DisTypeRadioGroup->ItemIndex(), 1);
    EXPECT_EQ(e->LockRadioGroup->ItemIndex(), 2);
    EXPECT_TRUE(e->DisabledCheckBox->isChecked());
    EXPECT_EQ(e->LockPasspFrame->LblPasspCipher->text().toStdString(), "PUMP");
    // The list's type is spelled out because the controls are pointers to different classes, from
    // which no common type would be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{e->AlarmPriorRadioGroup, e->LockRadioGroup, e->DisabledCheckBox,
                                                       e->AlarmRadioButton, e->EventLogCheckBox, e->AutoAckCheckBox,
                                                       e->DiscrTextEdit, e->LockPasspFrame->BtnParamPicker})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The tree takes the button colour as its background to look disabled.
    EXPECT_EQ(e->VST->palette().color(QPalette::Base), e->palette().color(QPalette::Button));
    EXPECT_EQ(form->PageControl->tabBar()->tabTextColor(0),
              form->palette().color(QPalette::Disabled, QPalette::WindowText));
    // Its check boxes do not change.
    QTreeWidgetItem *vau = nullptr;
    for (QTreeWidgetItemIterator it(e->VST); *it; ++it)
        if ((*it)->text(0) == "ВАУ")
            vau = *it;
    ASSERT_TRUE(vau);
    // Without this flag the box is still drawn, but the user cannot toggle it.
    EXPECT_FALSE(vau->flags() & Qt::ItemIsUserCheckable);
    // The settings page has to be in front and laid out before the picture is taken.
    form->PageControl->setCurrentWidget(form->GroupCfgTabSheet);
    form->resize(1000, 660);
    processEvents(30);
    EXPECT_FALSE(testing_support::grabToPng(form.get(), "AlarmSetup_settings_inheriting").empty());

    // Own settings on: the group's stored copy, editable; off again: the parent's, values kept.
    e->OwnGroupCfgCheckBox->click();
    EXPECT_TRUE(g.OwnCfg);
    // Item 4 is priority 1, the group's own copy set at the start of the test.
    EXPECT_EQ(e->AlarmPriorRadioGroup->ItemIndex(), 4);
    EXPECT_TRUE(e->AlarmPriorRadioGroup->isEnabled());
    // The same item is asked again: the switch changes its flags and does not rebuild the tree.
    EXPECT_TRUE(vau->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(form->PageControl->tabBar()->tabTextColor(0), form->palette().color(QPalette::ButtonText));
    EXPECT_TRUE(form->SaveAction->isEnabled());
    // Item 0 means priority 5. So far it exists only in the control; the click that switches own
    // settings off has to store it before the parent's settings fill the controls.
    e->AlarmPriorRadioGroup->Item(0)->click();
    e->OwnGroupCfgCheckBox->click();
    EXPECT_FALSE(g.OwnCfg);
    EXPECT_EQ(g.Cfg.Prior, 5); // stored before the switch
    // Back to the station's priority 4, although the group's own copy now holds 5.
    EXPECT_EQ(e->AlarmPriorRadioGroup->ItemIndex(), 1);

    // A station's root group: no switch, the station label, the name not editable.
    focus(stationNode(0));
    // A station's root group offers no choice between own and inherited settings.
    EXPECT_FALSE(e->OwnGroupCfgCheckBox->isVisible());
    EXPECT_TRUE(e->StationLabel->isVisible());
    EXPECT_FALSE(e->GroupNameEdit->isEnabled());
}

TEST_F(Editor, KindsDefaultsMarksAndPages) {
    TAlarmNode *own = child(stationNode(0), 1);
    focus(own);
    form->PageControl->setCurrentWidget(form->GroupCfgTabSheet);
    // A group of messages: the log and passing on can change, automatic acknowledgement not.
    EXPECT_TRUE(e->TextRadioButton->isChecked());
    EXPECT_TRUE(e->EventLogCheckBox->isEnabled());
    EXPECT_FALSE(e->AutoAckCheckBox->isEnabled());
    // "алармы" by hand: the defaults of alarms.
    e->AutoAckCheckBox->setChecked(true);
    // Both boxes are first set against the defaults of alarms, so the checks below prove that the
    // click changed them. setChecked also works on a disabled box and, unlike click, does not
    // count as a click by the user.
    e->EventLogCheckBox->setChecked(false);
    e->AlarmRadioButton->click();
    EXPECT_TRUE(e->EventLogCheckBox->isChecked());
    EXPECT_TRUE(e->SendCheckBox->isChecked());
    EXPECT_FALSE(e->AutoAckCheckBox->isChecked());
    // Alarms have the log and passing on fixed as switched on, so only the acknowledgement is left
    // to choose.
    EXPECT_FALSE(e->EventLogCheckBox->isEnabled());
    EXPECT_FALSE(e->SendCheckBox->isEnabled());
    EXPECT_TRUE(e->AutoAckCheckBox->isEnabled());
    // "сообщения" by hand.
    e->TextRadioButton->click();
    // For messages the defaults turn round: the log goes off, the acknowledgement goes on and is
    // locked, and passing on stays on.
    EXPECT_FALSE(e->EventLogCheckBox->isChecked());
    EXPECT_TRUE(e->AutoAckCheckBox->isChecked());
    EXPECT_TRUE(e->SendCheckBox->isChecked());
    EXPECT_TRUE(e->EventLogCheckBox->isEnabled());
    EXPECT_FALSE(e->AutoAckCheckBox->isEnabled());
    // Both cleared: bold italic.
    EXPECT_FALSE(e->SendCheckBox->font().bold());
    // The log is already off from the switch to messages, so this click leaves neither box
    // checked.
    e->SendCheckBox->click();
    EXPECT_TRUE(e->SendCheckBox->font().bold() && e->SendCheckBox->font().italic());
    EXPECT_TRUE(e->EventLogCheckBox->font().bold() && e->EventLogCheckBox->font().italic());
    e->EventLogCheckBox->click();
    // The log was clicked but the font of the other box is checked: the mark depends on the pair,
    // and one checked box is enough to remove it.
    EXPECT_FALSE(e->SendCheckBox->font().bold());

    // "Аналоговые": the return to norm is editable while a zone is on.
    QTreeWidgetItem *analog = nullptr;
    std::vector<QTreeWidgetItem *> zones;
    for (QTreeWidgetItemIterator it(e->VST); *it; ++it) {
        if ((*it)->text(0) == "Аналоговые")
            analog = *it;
        // Only the zones have a parent item; the kinds themselves stand at the top level.
        if ((*it)->parent())
            zones.push_back(*it);
    }
    ASSERT_TRUE(analog);
    // Stops the test here if the count differs, because zones[1] is used below without a further
    // check.
    ASSERT_EQ(zones.size(), 4u);
    EXPECT_TRUE(analog->isExpanded());
    e->VST->setCurrentItem(analog);
    EXPECT_EQ(e->AlarmPageControl->currentWidget(), e->TSAnalog);
    EXPECT_TRUE(e->NormaTextCheckBox->isEnabled()); // ВАУ is on (НАУ is off in the station's settings)
    // Only ВАУ is checked at this point, so just that item changes and its page is the one that
    // comes up.
    for (QTreeWidgetItem *z : zones)
        if (z->checkState(0) == Qt::Checked)
            z->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(e->AlarmPageControl->currentWidget(), e->TSVAU); // a check makes its page current
    e->VST->setCurrentItem(analog);
    // With no zone on there is no return to norm to report, so its box is disabled.
    EXPECT_FALSE(e->NormaTextCheckBox->isEnabled());
    // The second zone is ВПУ, as the enabled text field below confirms.
    zones[1]->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(e->EditVPU->isEnabled());
    // Checking the zone moved to its page, so the analog page is made current again before its box
    // is examined.
    e->VST->setCurrentItem(analog);
    EXPECT_TRUE(e->NormaTextCheckBox->isEnabled());
    processEvents(20);
    EXPECT_FALSE(testing_support::grabToPng(form.get(), "AlarmSetup_settings_own").empty());

    // A name typed reaches the group and its node at once.
    e->GroupNameEdit->setFocus();
    e->GroupNameEdit->selectAll();
    e->GroupNameEdit->insert(QString::fromUtf8("Котельная"));
    // Nothing was stored and the group was not left in between: the name goes past the working
    // copy straight into the group.
    EXPECT_EQ(own->Group->Name, "Котельная");
    EXPECT_EQ(alarmIndex(own).data().toString().toStdString(), "Котельная");
}

TEST_F(Editor, EditsStayWhenLeavingAGroupAndClosingAsks) {
    TAlarmNode *own = child(stationNode(0), 1);
    focus(own);
    // Item 0 is priority 5, while the file gave this group 2.
    e->AlarmPriorRadioGroup->Item(0)->click();
    focus(stationNode(0));
    // No explicit store here: moving to another node is what wrote the priority into the group.
    EXPECT_EQ(own->Group->Cfg.Prior, 5);
    focus(own);
    EXPECT_EQ(e->AlarmPriorRadioGroup->ItemIndex(), 0);
    // Closing asks; Cancel keeps the window, No closes without writing.
    platform::queueMessageAnswer(platform::MessageAnswer::Cancel);
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(log->contains("Подтвердите сохранение: Сохранить настройки алармов?"));
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    // Closing only hides the window; the form object lives on and can still be asked.
    form->close();
    EXPECT_FALSE(form->isVisible());
    // The test wrote an alarm file for station 0 only, so a file for station 3 could come only
    // from saving.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(project.path("Alarms/Station_3/Alarms.xml"))));
    // 7 is the group number that the stub's OpenEventsGroup returns, and the name is the stub's
    // user. The closing must be the last event recorded.
    EXPECT_EQ(libs->events.back(), "7 Закрытие модуля настройки алармов / Инженер");
}

} // namespace
} // namespace alarmsetup_test
