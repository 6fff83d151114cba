// The main form's start-up on a fixture project, with stand-ins for rights and events.
#include "AlarmSetupFixture.h"

#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/VeranAbout.h"
#include "CommonUnits/VersionInfo.h"
#include "Screenshot.h"

#include <QTimer>

namespace alarmsetup_test {
namespace {

// Three alarms in all: passport 10 in the station's root group, 11 and 99 in Котлы. The picker
// knows 10 but not 99, and the name stored for 10 differs on purpose from the picker's, so the
// test can tell which of the two ends up in the list.
const char *kStation0 = R"(<Alarms Name="Центральная"><OwnCfg>True</OwnCfg>
<Alarms><Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>10</PsId><Nam>старое</Nam></Alarm></Alarms>
<Groups><Grp Name="Котлы"><OwnCfg>False</OwnCfg>
  <Alarms><Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>11</PsId></Alarm>
          <Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>99</PsId><TypNam>Расчётные</TypNam><Cphr>GONE</Cphr><Nam>Удалённый</Nam></Alarm></Alarms>
  <Groups><Grp Name="Горелки"><OwnCfg>True</OwnCfg><Cfg><Type>0</Type></Cfg></Grp></Groups></Grp>
  <Grp Name="Цех"><OwnCfg>False</OwnCfg></Grp></Groups></Alarms>)";

TEST_F(FormTest, StartsWithTheStationsTheirGroupsAndThePassportTree) {
    // The file has to be in place before start(), whose loaded model is what everything below
    // checks.
    project.writeText("Alarms/Alarms.xml", kStation0, true);
    ASSERT_TRUE(start()) << log->all();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(form->windowTitle().toStdString(), "Настройка алармов и сообщений - Test project [Инженер]");
    // Rights and events in the order of the start-up.
    const std::vector<std::string> calls(libs->calls.begin(), libs->calls.begin() + 6);
    // Only the first six calls are compared, order included; whatever the form calls later does
    // not matter here.
    EXPECT_EQ(calls, (std::vector<std::string>{"LoadRights", "InitRights AlarmSetup", "CheckAction RunApplication",
                                               "LoadEvents", "InitEvents",
                                               "OpenEventsGroup ALARMSETUP [] Настройка алармов и сообщений"}));
    EXPECT_GE(libs->okValue, 1);
    EXPECT_LE(libs->okValue, 4194303);
    EXPECT_EQ(libs->events, (std::vector<std::string>{"7 Запуск модуля настройки алармов / Инженер"}));

    // FillTree: station nodes kind 1, groups kind 2, in the model's order.
    ASSERT_EQ(form->AlarmTree->Root()->Children.size(), 2u);
    TAlarmNode *central = stationNode(0);
    EXPECT_EQ(central->Kind, nkStation);
    EXPECT_EQ(central->Group, &station(0));
    EXPECT_EQ(stationNode(1)->Kind, nkStation);
    // The position in the list is not the station's id: the second station has index 1 and id 3,
    // and its folder is named after the id.
    EXPECT_EQ(station(1).StationId, 3);
    EXPECT_EQ(station(1).Folder, project.folder() + "Alarms/Station_3/");
    ASSERT_EQ(central->Children.size(), 2u);
    EXPECT_EQ(child(central, 0)->Kind, nkGroup);
    EXPECT_EQ(child(central, 0)->Group->Name, "Котлы");
    EXPECT_EQ(child(child(central, 0), 0)->Group->Name, "Горелки");
    EXPECT_EQ(child(child(central, 0), 0)->Kind, nkGroup);
    EXPECT_TRUE(form->VTAlarms->isExpanded(alarmIndex(central)));
    // The first station is current; its alarm names come from the picker.
    EXPECT_EQ(form->CurrentGroup, &station(0));
    // The first number counts the group's own alarms, the one in brackets those of its subgroups
    // too: 1 in the root plus 2 in Котлы gives 3.
    EXPECT_EQ(form->StatusPanel1->text().toStdString(), "Параметров: 1 (3)");
    ASSERT_EQ(form->AlarmList->Count(), 1);
    // The file says "старое" for this alarm; the picker's name replaces it.
    EXPECT_EQ(form->AlarmList->AlarmAt(0)->Nam, "Температура воды");

    // Alarms bound to their passports; an unknown passport keeps its data and is red.
    TPasspNode *tw = passport("T_W");
    ASSERT_TRUE(tw);
    // Compares addresses: the passport must point at the very object the model owns, not at an
    // equal one.
    EXPECT_EQ(tw->Passport->Alarm, station(0).Alarms[0].get());
    TGroup &boilers = *station(0).Groups[0];
    EXPECT_EQ(boilers.Alarms[1]->PasspEntry, nullptr);
    EXPECT_EQ(boilers.Alarms[1]->Cphr, "GONE");
    // The list shows the current group only, so Котлы has to become current before its rows can be
    // read.
    form->VTAlarms->setCurrentIndex(alarmIndex(child(central, 0)));
    processEvents();
    ASSERT_EQ(form->AlarmList->Count(), 2);
    // The row is looked up by pointer because the list is sorted and its order need not be the
    // model's.
    const int gone = form->AlarmList->RowOf(boilers.Alarms[1].get());
    EXPECT_EQ(form->AlarmList->index(gone, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(form->AlarmList->index(gone, 0).data(Qt::ToolTipRole).toString().toStdString(),
              "Паспорт, соответствующий данному аларму, не существует!");

    // The passport tree: the picker's groups with its images; top-level nodes open.
    ASSERT_GE(form->PasspView->rowCount(), 1);
    const QModelIndex top = form->PasspView->index(0, 0);
    EXPECT_EQ(top.data().toString().toStdString(), "Паспорта");
    EXPECT_EQ(form->PasspView->NodeOf(top)->Group->ImageIndex, 106);
    EXPECT_TRUE(form->VTPassports->isExpanded(top));
    EXPECT_TRUE(top.data(Qt::FontRole).value<QFont>().bold());
    // Collapsing a top-level node must have no effect, hence the same expectation again right
    // after the call.
    form->VTPassports->collapse(top);
    EXPECT_TRUE(form->VTPassports->isExpanded(top));

    // A fixed size and opened nodes give the picture the same content on each run.
    form->resize(1000, 640);
    form->VTPassports->expandAll();
    form->PageControl->setCurrentWidget(form->AlarmsTabSheet);
    processEvents(50);
    EXPECT_FALSE(testing_support::grabToPng(form.get(), "AlarmSetup_main").empty());
}

} // namespace
} // namespace alarmsetup_test

namespace alarmsetup_test {
namespace {

TEST_F(FormTest, AboutBoxAndVersionBlock) {
    ASSERT_TRUE(start());
    EXPECT_TRUE(form->AboutAction->isVisible());
    bool shown = false;
    QTimer close;
    QObject::connect(&close, &QTimer::timeout, [&] {
        if (auto *about = qobject_cast<TVeranAboutForm *>(QApplication::activeModalWidget())) {
            shown = about->parentWidget() == form.get();
            about->accept();
        }
    });
    // trigger() does not return while the modal box is open, so the timer has to run beforehand;
    // its handler fires inside the box's own event loop. It repeats every 20 ms until the box is
    // there, and later ticks find no modal widget and do nothing.
    close.start(20);
    form->AboutAction->trigger();
    EXPECT_TRUE(shown);
    // The build writes the description and the internal name the about box reads.
    TVersionInfo info(testing_support::binDir() + "/AlarmSetup");
    EXPECT_EQ(info.GetFileDescription(), "Настройка алармов");
    EXPECT_EQ(info.GetInternalName(), "AlarmSetup");
}

} // namespace
} // namespace alarmsetup_test
