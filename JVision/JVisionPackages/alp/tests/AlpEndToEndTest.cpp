// End to end: the alarm module raises an alarm, the real client library brings it to the docked
// window, the host's query sees it, "Квитировать" acknowledges it in the module's journal.
#include "AlarmClientTestKit.h"
#include "AlpTestKit.h"
#include "Alp_autoload.h"
#include "Alp_list_frm.h"
#include "Screenshot.h"
#include "TestHost.h"

#include <QTabWidget>
#include <QTreeView>
#include <gtest/gtest.h>

extern "C" {
// Names with C linkage carry no parameter types, so the linker would not notice a signature that
// differs from the definition. Change both together.
bool INITAUTOLOADEDBPL(TJVControl *host, QMenu *plugInsMenu, QMenu *adjustMenu, unsigned char description[256]);
void DEINITAUTOLOADEDBPL();
void NOTIFYAUTOLOADEDBPL(int32_t code);
bool INITALARMCBPROC(TAlarmsChangedProc changed);
const uint8_t *GETALARMBYPASSPORT(const TPasspHead *head);
}

using alarmclienttest::serveUntil;

namespace {
int hostRefreshes = 0;
void refreshed(int32_t) {
    ++hostRefreshes;
}
} // namespace

TEST(AlpEndToEnd, AnAlarmOfTheModuleIsListedMarkedAndAcknowledgedFromTheTable) {
    testing_support::AlarmLoopbackNet net;
    alarmtest::Host module;
    // The configured alarm has station 0, type 1, group 1 and number 1, the same passport as the
    // head queried below.
    module.makeProject("<Alarms Name=\"Тест\"><OwnCfg>True</OwnCfg><Cfg><VAU><Enbl>True</Enbl></VAU><VPU><Enbl>True"
                       "</Enbl></VPU><NPU><Enbl>False</Enbl></NPU><NAU><Enbl>False</Enbl></NAU></Cfg><Alarms><Alarm>"
                       "<StId>0</StId><Type>1</Type><GrId>1</GrId><PsId>1</PsId></Alarm></Alarms></Alarms>");
    alarmclienttest::writeStations(module.project, net, 0);
    module.project.writeText("Alarms/AlarmService.ini",
                             "[Service]\r\nBindAddress=" + net.address(1) + "\r\nPort=" + std::to_string(net.port()) + "\r\nAllowedPeers=*\r\n");
    // The value starts at 50; the 95 fed later is what has to raise the alarm.
    module.setAnalog(1, 50);
    ASSERT_TRUE(module.load());
    ASSERT_EQ(module.initialize(), 0);
    ASSERT_EQ(module.start(), 0);
    ASSERT_TRUE(module.waitReady());
    ASSERT_EQ(alarmclient::Initialize(platform::toCp1251(module.projectFile).c_str()), 0);

    alptest::Env env({{"Паспорта", gtPasspRoot, 0, {{"Своя станция", gtStation, 0, {{"Котельная", gtGroup, 1, {}}}}}}});
    env.UseRealClient();
    env.projectFolder = QString::fromStdString(module.project.folder());
    QTabWidget site;
    site.resize(900, 220);
    pugi::xml_document settings;
    pugi::xml_node ae = settings.append_child("AE");
    env.host.answer<QWidget *>("GetBottomDockSite", &site);
    // The node is a handle into the settings document, so the document must outlive the extension.
    env.host.handle<void(const QString &, pugi::xml_node &)>("GetSettingsXMLNodeIntf",
                                                             [&](const QString &, pugi::xml_node &n) { n = ae; });
    unsigned char description[256] = {};
    ASSERT_TRUE(INITAUTOLOADEDBPL(&env.host, nullptr, nullptr, description));
    // This answers false while there is no window, so it has to follow the start of the extension.
    ASSERT_TRUE(INITALARMCBPROC(&refreshed));
    NOTIFYAUTOLOADEDBPL(0);
    site.show();
    TfrmAlrmAutoLoad *w = AlarmWindow();
    TFrame1 *table = w->AlarmObject->Table();
    ASSERT_NE(table, nullptr);

    const TPasspHead head{0, 1, 1, 1};
    ASSERT_EQ(module.feedAnalog(1, 95), 0);
    // The table row and the host's query are two views of the same alarm, and both must show it.
    // Byte 162 of the returned record is the active flag.
    ASSERT_TRUE(serveUntil([&] { return table->NodeCount() == 1 && GETALARMBYPASSPORT(&head)[162] == 1; }));
    EXPECT_GE(hostRefreshes, 1);
    testing_support::grabToPng(&site, "alp_docked_window_alarm");

    table->VT->selectAll();
    table->actFix->trigger();
    // The list lives outside the condition because the condition runs repeatedly: the
    // acknowledgement may be taken in one round and the table become empty only in a later one.
    std::vector<alarmtest::RecordedAck> acks;
    ASSERT_TRUE(serveUntil([&] {
        for (auto &a : module.takeAcks())
            acks.push_back(a);
        return !acks.empty() && table->NodeCount() == 0 && GETALARMBYPASSPORT(&head)[162] == 0;
    }));
    EXPECT_EQ(acks[0].user, "Оператор");
    // The extension goes first, while the client library that serves its subscriptions is still
    // initialised.
    DEINITAUTOLOADEDBPL();
    alarmclient::Deinitialize();
}
