// End to end: the alarm module raises the alarm of a discrete passport and records it in the
// events database, the real alarm client library and the alarm extension alp bring it to the HMI's
// alarm binding, and a breaker bound to that passport marks it with its blinking frame. The
// operator clicks the breaker and answers the acknowledgement question: the journal row is
// acknowledged under the operator's name (read with isql-fb) and the frame goes off.
#include "AlarmClientHost.h"
#include "AlarmClientTestKit.h"
#include "AlarmUnit.h"
#include "CommonUnits/EventsDll.h"
#include "EmbeddedDb.h"
#include "FormAlarmConfirm.h"
#include "Globals.h"
#include "JVisionFakeHost.h"
#include "Screenshot.h"
#include "SwitchCtlTestKit.h"
#include "SwitchToolsRegisterAllClasses.h"
#include "TestHost.h"

#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <optional>
#include <pugixml.hpp>
#include <regex>

using namespace switchctltest;
using swtest::Records;

namespace {

const TPasspHead kPump{0, 1, 1, 2};

// A breaker of the package (the class of the registration table).
TTemplay2Signals *newBreaker(QWidget *owner) {
    for (const TSwitchToolsClass &row : SwitchToolsClasses())
        if (row.meta && QByteArray(row.meta->className()) == "TSwitch")
            return qobject_cast<TTemplay2Signals *>(row.meta->newInstance(Q_ARG(QWidget *, owner)));
    return nullptr;
}

TTemplay2Signals *gBreaker = nullptr;

// The alarm rows of the journal, oldest first: "acknowledged|user" (the user as the database
// keeps it, in windows-1251).
std::vector<std::string> alarmRows(const std::string &db) {
    std::vector<std::string> rows;
    if (!QFile::exists(QString::fromStdString(db)))
        return rows;
    // The user's bytes as isql shows octets: in hexadecimal.
    const std::string out = testing_support::runIsql(
        db, "SET HEADING OFF;\nSELECT 'ROW=' || COALESCE(e.ALARM_ACK, 0) || '|', "
            "CAST(e.ALARM_ACK_USER AS VARCHAR(60) CHARACTER SET OCTETS) FROM LIST_EVENTS e "
            "JOIN GROUPS_LIST g ON g.GROUP_ID = e.GROUP_ID WHERE UPPER(g.GROUP_NAME) = 'ALARMS' AND "
            "e.EVENT_TYPE = 7 ORDER BY e.NUMBER;\n");
    static const std::regex re("ROW=([0-9]+)\\|[ \\t]*([0-9A-Fa-f]*)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator(); ++it) {
        const QByteArray user = QByteArray::fromHex(QByteArray::fromStdString((*it)[2].str()));
        rows.push_back((*it)[1].str() + "|" + platform::fromCp1251(user.toStdString()));
    }
    return rows;
}

// Pixels of the alarm frame's colour.
int framePixels(const QImage &image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == QColor(255, 0, 255);
    return n;
}

// Runs the event loop (timers, main-thread deliveries) until the condition holds or the time is up.
bool waitFor(const std::function<bool()> &cond, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!cond() && !deadline.hasExpired())
        QTest::qWait(5);
    return cond();
}

// The picker's browse tree: the passport root with the own station under it.
void answerBrowseTree(testing_support::FakeHost &host) {
    static int depth = 0;
    static std::vector<std::string> names;
    static std::vector<TPickerTreeItem> items;
    depth = 0;
    host.handle<bool(int32_t, const QString &)>("ChangeBrowsePos", [](int32_t mode, const QString &) {
        if (mode == 2)
            depth = 0;
        else if (mode == 0)
            depth = depth > 0 ? depth - 1 : 0;
        else if (depth < 2)
            ++depth;
        else
            return false;
        return true;
    });
    host.handle<int32_t(int32_t &, TPickerTreeItem *&)>("EnumGroup", [](int32_t &count, TPickerTreeItem *&entries) {
        names.clear();
        items.clear();
        if (depth == 0) {
            names.push_back(platform::toCp1251("Паспорта"));
            items.push_back({names[0].c_str(), gtPasspRoot, 0, 0});
        } else if (depth == 1) {
            names.push_back(platform::toCp1251("Своя станция"));
            items.push_back({names[0].c_str(), gtStation, 0, 0});
        }
        count = static_cast<int32_t>(items.size());
        entries = items.data();
        return int32_t(0);
    });
}

} // namespace

extern "C" {
using TInitAutoLoaded = bool (*)(TJVControl *, QMenu *, QMenu *, unsigned char *);
using TNotifyAutoLoaded = void (*)(int32_t);
using TDeinitAutoLoaded = void (*)();
}

TEST(SwitchAlarmMark, AModuleAlarmIsMarkedOnTheBreakerAndAcknowledgedByItsClick) {
    // The alarm module with a discrete alarm on the pump's passport, on a loopback address of its own.
    testing_support::AlarmLoopbackNet net;
    std::optional<TEvents> events; // outlives the module, which writes through it until it ends
    alarmtest::Host module;
    module.makeProject("<Alarms Name=\"Тест\"><OwnCfg>True</OwnCfg><Cfg><Type>1</Type><Prior>2</Prior><DsEnbl>True"
                       "</DsEnbl><DsAlrm>1</DsAlrm></Cfg><Alarms><Alarm><StId>0</StId><Type>1</Type><GrId>1</GrId>"
                       "<PsId>2</PsId><ValTyp>2</ValTyp><Nam>Насос</Nam></Alarm></Alarms></Alarms>");
    alarmclienttest::writeStations(module.project, net, 0);
    module.project.writeEventsConfig();
    // The module records through the real events library (its server writes the database).
    events.emplace(module.projectFile, TEventsVariant::Server);
    events->MessageMode = mmSilent;
    ASSERT_TRUE(events->Connect()) << events->LastError;
    module.record.Events = events->FunctionTable();
    module.project.writeText("Alarms/AlarmService.ini", "[Service]\r\nBindAddress=" + net.address(1) + "\r\nPort=" +
                                                            std::to_string(net.port()) + "\r\nAllowedPeers=*\r\n");
    module.setDiscrete(2, false);
    ASSERT_TRUE(module.load());
    ASSERT_EQ(module.initialize(), 0);
    ASSERT_EQ(module.start(), 0);
    ASSERT_TRUE(module.waitReady());
    ASSERT_EQ(alarmclient::Initialize(platform::toCp1251(module.projectFile).c_str()), 0);

    // The host: the alarm client calls go to the real library, the alarm queries to the HMI's
    // binding of the extension, the operator holds the right to acknowledge.
    testing_support::FakeHost host;
    answerBrowseTree(host);
    const QString folder = QString::fromStdString(module.project.folder());
    host.handle<void(QString &)>("GetProjectFolder", [folder](QString &f) { f = folder; });
    host.handle<bool(const QString &, uint8_t, uint8_t)>("ZuzudazCheckAction",
                                                         [](const QString &, uint8_t, uint8_t) { return true; });
    host.handle<void(QString &)>("ZuzudazGetUserName", [](QString &n) { n = QStringLiteral("Диспетчер"); });
    alarmclienttest::routeToClientLibrary(host);
    host.handle<bool(const TPasspHead &, TAlarm &)>(
        "GetAlarm", [](const TPasspHead &head, TAlarm &state) { return GetPasspAlarmState(head, state); });
    host.handle<int32_t(const TPasspHead &, bool)>(
        "CheckBackAlarm", [](const TPasspHead &head, bool flag) { return CheckBackPassport(head, flag); });
    QTabWidget site;
    site.resize(700, 200);
    pugi::xml_document settings;
    pugi::xml_node ae = settings.append_child("AE");
    host.answer<QWidget *>("GetBottomDockSite", &site);
    host.handle<void(const QString &, pugi::xml_node &)>("GetSettingsXMLNodeIntf",
                                                         [&](const QString &, pugi::xml_node &n) { n = ae; });

    // The alarm extension, loaded and bound as the HMI does.
    platform::Module alp;
    ASSERT_TRUE(alp.load(testing_support::binDir() + "/JVisionPackages/alp.so"));
    auto init = alp.function<TInitAutoLoaded>("INITAUTOLOADEDBPL");
    auto notify = alp.function<TNotifyAutoLoaded>("NOTIFYAUTOLOADEDBPL");
    auto deinit = alp.function<TDeinitAutoLoaded>("DEINITAUTOLOADEDBPL");
    ASSERT_TRUE(init && notify && deinit);
    unsigned char description[256] = {};
    ASSERT_TRUE(init(&host, nullptr, nullptr, description));
    BindAlarmExtension(&alp);
    ASSERT_TRUE(AlarmExtensionBound());
    jv::Program().AdjustMode = false;
    // The visible mimic's objects are told, as the mimic does.
    AlarmHooks().notifyVisibleMnemos = [](int32_t) {
        if (gBreaker)
            gBreaker->AlarmsChanged(
                [](const TPasspHead &head, TAlarm &state) { return GetPasspAlarmState(head, state); });
    };
    notify(nbWorkMode);
    site.show();

    // The breaker on the mimic, bound to the pump's passport, in work mode.
    ASSERT_TRUE(TakeSwitchToolsHost(&host));
    FillVoltageClassDefaults();
    QWidget mimic;
    mimic.setStyleSheet(QStringLiteral("background: white"));
    mimic.resize(200, 140);
    TTemplay2Signals *breaker = newBreaker(&mimic);
    ASSERT_NE(breaker, nullptr);
    gBreaker = breaker;
    breaker->setProperty("Scale", 2.0);
    breaker->SetUseLink(true);
    breaker->GetIOPassport()->PasspHead = kPump;
    breaker->SetIOAlarmUse(true);
    breaker->SetIOAlarmCanFixit(true);
    breaker->SetIOAlarmViewColor(TColor(0xFF00FF));
    breaker->move(40, 40);
    Records records;
    records.Bind(*breaker);
    breaker->SetWorkMode();
    records[kPump] = discrete(kPump, 0, true, 46020.5);
    records.Deliver(*breaker);
    mimic.show();
    breaker->Redraw();
    EXPECT_FALSE(breaker->AlarmShown());

    // The pump switches on: the alarm reaches the breaker.
    ASSERT_EQ(module.feedDiscrete(2, true), 0);
    ASSERT_TRUE(waitFor([&] { return breaker->AlarmShown(); }));
    const std::string db = module.project.path("Base/Events.fdb");
    ASSERT_TRUE(waitFor([&] { return alarmRows(db) == std::vector<std::string>{"0|"}; }, 60000))
        << testing_support::runIsql(
               db, "SELECT g.GROUP_NAME, e.EVENT_TYPE, e.ALARM_ACK, e.EVENT_TEXT FROM LIST_EVENTS e JOIN GROUPS_LIST g "
                   "ON g.GROUP_ID = e.GROUP_ID;\n");
    // Both phases of the frame, as the screen shows them.
    QImage shot;
    ASSERT_TRUE(waitFor([&] { return framePixels(shot = mimic.grab().toImage()) > 0; }, 3000));
    shot.save(QString::fromStdString(testing_support::grabToPng(&mimic, "SwitchTools_alarm_mark_on")));
    ASSERT_TRUE(waitFor([&] { return framePixels(shot = mimic.grab().toImage()) == 0; }, 3000));
    shot.save(QString::fromStdString(testing_support::grabToPng(&mimic, "SwitchTools_alarm_mark_off")));

    // The operator clicks the breaker and confirms "Заквитировать сигнал сигнализации?".
    Modals modals({press("OKBtn")});
    QTest::mouseClick(breaker, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    EXPECT_EQ(modals.captions, QStringList{QStringLiteral("Внимание")});
    ASSERT_TRUE(waitFor([&] { return !breaker->AlarmShown(); }));
    // The journal row of that alarm, acknowledged by the operator.
    std::vector<std::string> rows;
    EXPECT_TRUE(waitFor([&] { return (rows = alarmRows(db)) == std::vector<std::string>{"1|Диспетчер"}; }, 30000))
        << (rows.empty() ? std::string("no row") : rows.back());
    TAlarm state{};
    EXPECT_TRUE(GetPasspAlarmState(kPump, state));
    EXPECT_EQ(state.Active, 0);
    QTest::qWait(900); // two periods of the frame's timer: it stays off
    EXPECT_EQ(framePixels(mimic.grab().toImage()), 0);
    testing_support::grabToPng(&mimic, "SwitchTools_alarm_mark_acknowledged");

    gBreaker = nullptr;
    delete breaker;
    AlarmHooks().notifyVisibleMnemos = nullptr;
    UnbindAlarmExtension(&alp);
    deinit();
    ReleaseSwitchToolsHost();
    alarmclient::Deinitialize();
}
