// The nine entry points and the passport alarm state of the extension window.
#include "AlpTestKit.h"
#include "Alp_autoload.h"
#include "Alp_txt.h"
#include "PackageTestKit.h"
#include "Screenshot.h"

#include <QMenu>
#include <QTabWidget>
#include <gtest/gtest.h>

extern "C" {
// Declared by hand with C linkage: the linker matches the bare names and would not report a
// changed parameter list.
bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host);
bool INITAUTOLOADEDBPL(TJVControl *host, QMenu *plugInsMenu, QMenu *adjustMenu, unsigned char description[256]);
void DEINITAUTOLOADEDBPL();
void NOTIFYAUTOLOADEDBPL(int32_t code);
bool INITALARMCBPROC(TAlarmsChangedProc changed);
void GETALLALARMSINITIATION();
const uint8_t *GETALARMBYPASSPORT(const TPasspHead *head);
int32_t CHECKBACKPASSPORT(const TPasspHead *head, bool flag);
int32_t SWITCHCHECKBACKPASSPORT(const TPasspHead *head);
}

using namespace alptest;

namespace {

// The callback is a plain function without user data, so its count has to be global. Extension
// sets it to zero on each start.
int changedCalls = 0;
void changed(int32_t) {
    ++changedCalls;
}

struct Registered {
    QString name, comments, page;
    TGUID id;
};
// Filled by recordClass in the order of registration and shared by the whole file, so a test
// clears it before registering.
std::vector<Registered> registered;
bool recordClass(TGUID id, const QMetaObject *, const QString &name, const QString &comments, const QIcon *icon,
                 const QString &page) {
    registered.push_back({name, comments, page, id});
    // A class that comes without an icon is refused.
    return icon != nullptr;
}

// The extension started with the fake host: a bottom dock site and the settings element "AE".
struct Extension {
    Env env;
    QTabWidget site;
    pugi::xml_document settings;
    QMenu plugIns, adjust;
    unsigned char description[256] = {};
    explicit Extension(bool start = true) {
        env.projectFolder = QStringLiteral("/tmp/");
        env.host.answer<QWidget *>("GetBottomDockSite", &site);
        env.host.handle<void(const QString &, pugi::xml_node &)>(
            "GetSettingsXMLNodeIntf", [this](const QString &name, pugi::xml_node &node) {
                // The elements are created at the first request and found again at later ones. A
                // second start within one test therefore reads what the previous shutdown wrote,
                // which the placement test needs.
                pugi::xml_node root = settings.child("Settings") ? settings.child("Settings") : settings.append_child("Settings");
                const std::string n = name.toStdString();
                node = root.child(n.c_str()) ? root.child(n.c_str()) : root.append_child(n.c_str());
            });
        if (start) {
            EXPECT_TRUE(INITAUTOLOADEDBPL(&env.host, &plugIns, &adjust, description));
            // Set to zero before the callback is handed over, so the count covers just this
            // extension.
            changedCalls = 0;
            EXPECT_TRUE(INITALARMCBPROC(&changed));
        }
    }
    // The body runs before the members are destroyed, so the window goes while the dock site,
    // menus and settings still exist. Some tests have already shut the extension down themselves;
    // a call without a window has no effect.
    ~Extension() { DEINITAUTOLOADEDBPL(); }
    TfrmAlrmAutoLoad *window() { return AlarmWindow(); }
    // Returns the byte, not the pointer: the entry point answers with the same record each time,
    // so a kept pointer would show the result of a later query.
    uint8_t active(const TPasspHead &h) { return GETALARMBYPASSPORT(&h)[162]; }
};

} // namespace

// The host may call the entries in any state, so each is tried without a window: queries answer 0,
// registration of the callback answers false and notifications pass without effect.
TEST(AlpExports, BeforeTheWindowExistsEveryEntryAnswersItsNeutralValue) {
    Env env;
    const TPasspHead h = Head(0, 1, 1, 1);
    EXPECT_FALSE(INITALARMCBPROC(&changed));
    const uint8_t *r = GETALARMBYPASSPORT(&h);
    EXPECT_EQ(r[162], 0);
    EXPECT_EQ(r[161], 0);
    EXPECT_EQ(GETALARMBYPASSPORT(nullptr), r) << "always the same record";
    EXPECT_EQ(CHECKBACKPASSPORT(&h, true), 0);
    EXPECT_EQ(SWITCHCHECKBACKPASSPORT(&h), 0);
    for (int code = 0; code < 8; ++code)
        NOTIFYAUTOLOADEDBPL(code);
    changedCalls = 0;
    GETALLALARMSINITIATION();
    EXPECT_EQ(changedCalls, 0);
    DEINITAUTOLOADEDBPL();
    unsigned char description[256] = {};
    // Without a host the call still succeeds and fills in the description, but it makes no window
    // and no subscription.
    EXPECT_TRUE(INITAUTOLOADEDBPL(nullptr, nullptr, nullptr, description));
    EXPECT_EQ(JVMOI::Description(description), QStringLiteral("Алармы"));
    EXPECT_EQ(AlarmWindow(), nullptr);
    EXPECT_TRUE(env.client.subscriptions.empty());
}

TEST(AlpExports, RegistrationOfTheTwoClassesAndTheHostCheck) {
    registered.clear();
    // A null host is accepted; the project folder is checked only when there is a host to ask.
    EXPECT_TRUE(REGISTERALLMNEMOCLASSES(&recordClass, nullptr));
    ASSERT_EQ(registered.size(), 2u);
    EXPECT_EQ(registered[0].name, QStringLiteral("Список алармов"));
    EXPECT_EQ(registered[0].id, kAlpId);
    EXPECT_EQ(registered[1].name, QStringLiteral("Сообщение"));
    EXPECT_EQ(registered[1].id, kAlpTxtId);
    for (const auto &r : registered) {
        EXPECT_EQ(r.page, QStringLiteral("События и алармы"));
        EXPECT_EQ(r.comments, r.name);
    }
    Env env;
    env.projectFolder.clear();
    EXPECT_FALSE(REGISTERALLMNEMOCLASSES(&recordClass, &env.host)) << "an empty project folder";
    env.projectFolder = QStringLiteral("/tmp/");
    EXPECT_TRUE(REGISTERALLMNEMOCLASSES(&recordClass, &env.host));
    // Built without starting, so the settings handler can be replaced by one that yields an empty
    // node before the first start.
    Extension missing(false);
    missing.env.host.handle<void(const QString &, pugi::xml_node &)>("GetSettingsXMLNodeIntf",
                                                                     [](const QString &, pugi::xml_node &n) { n = {}; });
    unsigned char d[256] = {};
    EXPECT_FALSE(INITAUTOLOADEDBPL(&missing.env.host, nullptr, nullptr, d)) << "no settings element";
}

TEST(AlpExports, SubscribeAllTakesTheStationsUnderBothRoots) {
    Extension x;
    ASSERT_NE(x.window(), nullptr);
    const intptr_t user = reinterpret_cast<intptr_t>(x.window());
    // The passport root holds stations 0 and 1, the controller root 0 and 2. Together that is 3
    // subscriptions and not 4.
    EXPECT_EQ(x.env.client.count(user), 3) << "stations 0, 1 and 2, station 0 once";
    EXPECT_EQ(x.env.client.count(user, 0), 1);
    EXPECT_EQ(x.env.client.count(user, 2), 1);
    // Subscriptions is indexed by station number, and -1 marks a station without a subscription.
    EXPECT_EQ(x.window()->Subscriptions[5], -1);
    EXPECT_GE(x.window()->Subscriptions[1], 1);
    EXPECT_EQ(x.plugIns.actions().size(), 1);
    EXPECT_EQ(x.adjust.actions().size(), 1);
    EXPECT_EQ(x.adjust.actions()[0]->toolTip(), QStringLiteral("Настройка алармов"));
    // Entering work mode subscribes too, so it must skip stations already subscribed or each would
    // deliver its alarms twice.
    NOTIFYAUTOLOADEDBPL(0); // work mode finds the subscriptions in force
    EXPECT_EQ(x.env.client.count(user), 3);
}

TEST(AlpExports, TheListRulesOfTheWindow) {
    Extension x;
    NOTIFYAUTOLOADEDBPL(0);
    const TPasspHead p = Head(1, 1, 1, 7);
    // The steps build on one another in a single list, and the expected calls are running totals.
    // Alarm 10 enters (1 call), 12 joins it (2), 10 leaves (3) while 12 keeps the passport active,
    // and 12 leaves (4), which clears it. Repeats, messages of kind 0 and unknown ids leave both
    // numbers as they were.
    struct Step {
        const char *what;
        int32_t id;
        uint8_t state, kind;
        uint8_t expectedActive;
        int expectedCalls; // host callbacks so far
    } steps[] = {
        {"first record in state 2 is listed", 10, 2, 1, 1, 1},
        {"the same alarm again in state 1: nothing", 10, 1, 1, 1, 1},
        {"and in state 2: nothing", 10, 2, 1, 1, 1},
        {"a message never enters", 11, 1, 0, 1, 1},
        {"another alarm of the passport", 12, 1, 1, 1, 2},
        {"acknowledged: removed", 10, 0, 1, 1, 3},
        {"an unknown acknowledged record: nothing", 99, 0, 1, 1, 3},
        {"the last one acknowledged", 12, 0, 1, 0, 4},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        Record r(s.id, s.state, p, s.kind);
        x.env.client.alarm(1, *r);
        EXPECT_EQ(x.active(p), s.expectedActive);
        EXPECT_EQ(changedCalls, s.expectedCalls);
    }
}

TEST(AlpExports, ALostStationTakesItsAlarmsWithOneCallback) {
    Extension x;
    NOTIFYAUTOLOADEDBPL(0);
    // Three alarms of station 1 with the numbers 0 to 2, so that one callback for the loss can be
    // told from one callback per alarm.
    for (int i = 0; i < 3; ++i) {
        Record r(i, 1, Head(1, 1, 1, uint16_t(i)));
        x.env.client.alarm(1, *r);
    }
    Record other(50, 1, Head(2, 222, 1, 1));
    x.env.client.alarm(2, *other);
    // The four alarms above have already called the host, so counting starts anew here.
    changedCalls = 0;
    x.env.client.state(1, true);
    EXPECT_EQ(changedCalls, 0) << "a connect changes nothing";
    x.env.client.state(1, false);
    EXPECT_EQ(changedCalls, 1);
    // The alarm of station 2 is the one left.
    EXPECT_EQ(x.window()->AlarmList.size(), 1u);
    x.env.client.state(1, false);
    EXPECT_EQ(changedCalls, 1) << "nothing left to remove";
    EXPECT_EQ(x.active(Head(2, 222, 1, 1)), 1);
}

TEST(AlpExports, PassportMatchTable) {
    Extension x;
    NOTIFYAUTOLOADEDBPL(0);
    // One alarm for each matching rule: type 1, and the controller types 222 and 223, all of
    // station 0 with number 9 and different groups.
    for (auto [id, head] : {std::pair{1, Head(0, 1, 4, 9)}, {2, Head(0, 222, 5, 9)}, {3, Head(0, 223, 6, 9)}}) {
        Record r(id, 1, head);
        x.env.client.alarm(0, *r);
    }
    // Group 0 still finds the type 1 alarm stored with group 4, because the group does not count
    // there. For 222 and 223 it does: the 222 alarm of group 5 is not found with group 6. Another
    // station, number or type never matches.
    struct Case {
        TPasspHead head;
        uint8_t active;
    } cases[] = {
        {Head(0, 1, 4, 9), 1},   {Head(0, 1, 0, 9), 1},   {Head(0, 1, 4, 8), 0},  {Head(1, 1, 4, 9), 0},
        {Head(0, 222, 5, 9), 1}, {Head(0, 222, 6, 9), 0}, {Head(0, 223, 6, 9), 1}, {Head(0, 223, 5, 9), 0},
        {Head(0, 2, 4, 9), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(x.active(c.head), c.active) << int(c.head.PasspType) << "/" << int(c.head.GroupID) << "/"
                                              << c.head.PasspID;
    EXPECT_EQ(GETALARMBYPASSPORT(&cases[0].head)[161], 0);
    // Code 1 switches to set-up mode, which empties the list, so a passport that was active a
    // moment ago answers 0 and has nothing to acknowledge.
    NOTIFYAUTOLOADEDBPL(1);
    EXPECT_EQ(x.active(Head(0, 1, 4, 9)), 0) << "set-up mode";
    EXPECT_EQ(CHECKBACKPASSPORT(&cases[0].head, true), 0);
    EXPECT_TRUE(x.window()->AlarmList.empty());
    EXPECT_EQ(x.env.client.count(reinterpret_cast<intptr_t>(x.window())), 0) << "set-up mode drops the subscriptions";
}

TEST(AlpExports, AcknowledgingAPassportNeedsTheRight) {
    Extension x;
    NOTIFYAUTOLOADEDBPL(0);
    const TPasspHead p = Head(1, 1, 2, 3);
    // Two alarms share the passport and a third differs only in its number, 4 instead of 3. The
    // two acknowledgements expected below show that one call covers the whole passport and nothing
    // beside it.
    for (int id : {5, 6}) {
        Record r(id, 1, p);
        x.env.client.alarm(1, *r);
    }
    Record other(7, 1, Head(1, 1, 2, 4));
    x.env.client.alarm(1, *other);
    // With the flag false nothing is sent and the answer is 0.
    EXPECT_EQ(CHECKBACKPASSPORT(&p, false), 0);
    EXPECT_TRUE(x.env.client.acks.empty());
    // The right is checked before anything goes to the client, so a refusal leaves the list of
    // acknowledgements empty.
    x.env.rightGranted = false;
    EXPECT_EQ(SWITCHCHECKBACKPASSPORT(&p), 0);
    EXPECT_TRUE(x.env.client.acks.empty()) << "refused: nothing sent";
    x.env.rightGranted = true;
    EXPECT_EQ(SWITCHCHECKBACKPASSPORT(&p), 1);
    ASSERT_EQ(x.env.client.acks.size(), 2u);
    for (const auto &a : x.env.client.acks) {
        EXPECT_EQ(a.station, 1);
        EXPECT_EQ(a.user, QStringLiteral("Оператор"));
        EXPECT_TRUE(a.comment.isEmpty());
    }
    EXPECT_EQ(x.env.client.acks[0].id, 5);
    EXPECT_EQ(x.env.client.acks[1].id, 6);
    EXPECT_EQ(x.active(p), 1) << "the list waits for the server's acknowledged record";
    // The two alarms are still listed, so there is something to send, but the client turns each
    // down and the answer becomes 0.
    x.env.client.ackResult = -1;
    EXPECT_EQ(CHECKBACKPASSPORT(&p, true), 0) << "every acknowledgement refused";
}

TEST(AlpExports, TheDockWindowSavesItsPlacementOnlyWhenMarked) {
    Extension x;
    NOTIFYAUTOLOADEDBPL(0);
    EXPECT_EQ(x.site.count(), 1) << "docked by default";
    EXPECT_EQ(x.site.tabText(0), QStringLiteral("Алармы"));
    x.window()->Undock();
    EXPECT_EQ(x.site.count(), 0);
    x.window()->move(50, 60);
    DEINITAUTOLOADEDBPL();
    // The node stays valid through the restarts below, because the settings document belongs to
    // the fixture and not to the extension.
    pugi::xml_node ae = x.settings.child("Settings").child("AE");
    ASSERT_TRUE(ae);
    EXPECT_FALSE(ae.attribute("Dock")) << "moving or undocking alone does not save";

    ASSERT_TRUE(INITAUTOLOADEDBPL(&x.env.host, nullptr, nullptr, x.description));
    // Nothing was saved, so the window is back at its default place although it was undocked
    // before the shutdown.
    EXPECT_EQ(x.site.count(), 1);
    // The user closes the window: saved at project close, and it stays hidden next time.
    x.window()->close();
    DEINITAUTOLOADEDBPL();
    EXPECT_STREQ(ae.attribute("Visible").value(), "False");
    EXPECT_STREQ(ae.attribute("Dock").value(), "True");
    EXPECT_TRUE(ae.child("Columns"));
    EXPECT_TRUE(ae.attribute("SoundType"));
    ASSERT_TRUE(INITAUTOLOADEDBPL(&x.env.host, nullptr, nullptr, x.description));
    EXPECT_FALSE(x.window()->ViewItem->isChecked());
    EXPECT_FALSE(x.window()->isVisible());
    // The view item marks the placement as well, so the next shutdown turns Visible back to
    // "True".
    x.window()->ViewItem->trigger(); // shown again by the view item
    EXPECT_TRUE(x.window()->ViewItem->isChecked());
    DEINITAUTOLOADEDBPL();
    EXPECT_STREQ(ae.attribute("Visible").value(), "True");
}

TEST(AlpPackage, RegistersItsClassesAndEachSurvivesTheRoundTrip) {
    // Works on the built package file through its loader, not on the classes linked into this
    // test.
    testing_support::PackageUnderTest package(ALP_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    ASSERT_TRUE(package.registered());
    ASSERT_EQ(package.classes().size(), 2u);
    for (const auto &cls : package.classes()) {
        SCOPED_TRACE(cls.meta->className());
        const auto trip = testing_support::saveLoadSave(cls, [](TControl *o) {
            // All four values are set on both classes. Qt keeps a name the class does not declare
            // as a dynamic property, so one setter serves both. For the alarm list they differ
            // from the defaults 2 and false, so a value lost in loading would show.
            o->setProperty("DecPlace", 4);                       // the alarm list object
            o->setProperty("active_alrm_only", true);
            o->setProperty("txt", QStringLiteral("Сообщение насоса")); // the message object
            o->setProperty("bktransparent", false);
        });
        // Two empty results would also be equal, so the first save is checked for content.
        EXPECT_FALSE(trip.first.empty());
        EXPECT_EQ(trip.first, trip.second);
    }
}
