// The events window extension through its entry points with the fake host: the description run,
// refused interfaces, the first start, the view item across two project starts, the older
// settings, the notifications, and the shared model outliving the object role.
#include "Eventslist.h"
#include "Frmevsautoload.h"
#include "JEventsTestKit.h"
#include "Screenshot.h"

#include <QAction>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace jevtest;
using testing_support::utc;

// Declared by hand so that the tests can call the entry points directly; the signatures have to
// stay in step with the definitions.
JVISION_EXPORT bool INITAUTOLOADEDBPL(TJVControl *host, QMenu *plugInsMenu, QMenu *adjustMenu,
                                      unsigned char description[256]);
JVISION_EXPORT void NOTIFYAUTOLOADEDBPL(int32_t code);
JVISION_EXPORT void DEINITAUTOLOADEDBPL();
JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host);
JVISION_EXPORT void INITMOBPL();
JVISION_EXPORT void DEINITMOBPL();

namespace {
// Null before a start and after a close. A start makes a new window, so a pointer kept from an
// earlier one must be fetched again.
TfrmEvsAutoLoad *window() { return jevpkg::PkgState().Window; }
bool init(Kit &kit) { return INITAUTOLOADEDBPL(&kit.host, &kit.plugIns, &kit.adjust, kit.description); }
} // namespace

TEST(EventsWindow, DescriptionOnlyWithoutAHost) {
    unsigned char d[256] = {};
    // With a null host the call only fills in the description and still returns true; neither a
    // window nor a model is made.
    EXPECT_TRUE(INITAUTOLOADEDBPL(nullptr, nullptr, nullptr, d));
    EXPECT_EQ(JVMOI::Description(d), QStringLiteral("Просмотр событий"));
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(jevpkg::PkgState().Living.expired());
}

TEST(EventsWindow, RefusedInterfacesLeaveNoWindow) {
    for (const TGUID &iid : {IJVIBCriticalSecton::IID, IJVProjectInfo::IID, IJVExtensionsSettings::IID,
                             IJVDockSites::IID, IJVTransparency::IID, IJVParamPicker5::IID}) {
        // A new Kit for each interface, so one refusal at a time is in force and the package state
        // is cleared in between.
        Kit kit;
        kit.host.refuse(iid);
        EXPECT_FALSE(init(kit)) << iid.toString().toStdString();
        EXPECT_EQ(window(), nullptr);
        // An expired weak reference shows that the failed start left no model behind.
        EXPECT_TRUE(jevpkg::PkgState().Living.expired());
    }
    Kit kit;
    // Replaces the Kit's own answer with an empty file name: all interfaces are there, but without
    // a project the start still fails.
    kit.host.handle<void(QString &)>("GetProjectFileName", [](QString &n) { n.clear(); });
    EXPECT_FALSE(init(kit));
}

TEST(EventsWindow, FirstStartAndTheViewItemAcrossProjects) {
    Kit kit;
    // The event lies in group 1 so that the empty list further down can come only from having no
    // groups chosen, not from an empty database.
    kit.a->addEvent(event(1, "10.0.0.1", utc(2026, 12, 20, 9), "Запуск сервера"));
    kit.main.show();
    ASSERT_TRUE(init(kit));
    TfrmEvsAutoLoad *w = window();
    ASSERT_TRUE(w);
    // Sent by hand, as the host would after the start; the timer checks below rely on work mode.
    NOTIFYAUTOLOADEDBPL(nbWorkMode);
    NOTIFYAUTOLOADEDBPL(nbTransparencyChanged);
    // An empty node: docked at the bottom, shown, no groups, so an empty list.
    EXPECT_TRUE(w->Docked());
    EXPECT_EQ(kit.bottom->indexOf(w), 0);
    EXPECT_EQ(kit.bottom->tabText(0), QStringLiteral("События"));
    EXPECT_TRUE(w->ViewItem->isChecked());
    EXPECT_TRUE(kit.plugIns.actions().contains(w->ViewItem));
    EXPECT_TRUE(kit.adjust.actions().contains(w->SettingsItem));
    EXPECT_EQ(w->SettingsItem->toolTip(), QStringLiteral("Настройка просмотра событий"));
    EXPECT_TRUE(w->FrameEvsList->Timer->isActive());
    // The first refresh is due after 100 ms. The tick called directly below does the refresh and
    // then sets the regular 5000 ms.
    EXPECT_EQ(w->FrameEvsList->Timer->interval(), 100);
    w->FrameEvsList->TimerTimer();
    EXPECT_EQ(w->FrameEvsList->Rows()->rowCount(), 0);
    EXPECT_EQ(w->FrameEvsList->Timer->interval(), 5000);

    // Codes 3 to 7 change nothing.
    const bool active = w->FrameEvsList->Timer->isActive();
    // The list also has 42, a code outside the run of 3 to 7. The timer state is compared with its
    // earlier value, so neither a stop nor a start goes unnoticed.
    for (int code : {3, 4, 5, 6, 7, 42})
        NOTIFYAUTOLOADEDBPL(code);
    EXPECT_EQ(w->FrameEvsList->Timer->isActive(), active);
    EXPECT_FALSE(w->AdjustMode);
    EXPECT_FALSE(w->Changed);

    // Set-up mode: the timer stops, the columns may be moved; work mode again restarts it.
    NOTIFYAUTOLOADEDBPL(nbAdjustMode);
    EXPECT_FALSE(w->FrameEvsList->Timer->isActive());
    // Columns can be dragged only in set-up mode; the return to work mode has to lock them again.
    EXPECT_TRUE(w->FrameEvsList->ElTrEvs->header()->sectionsMovable());
    NOTIFYAUTOLOADEDBPL(nbWorkMode);
    EXPECT_FALSE(w->FrameEvsList->ElTrEvs->header()->sectionsMovable());

    // Hidden with the view item and the project closed: Visible false is stored.
    w->ViewItem->trigger();
    EXPECT_FALSE(w->ViewItem->isChecked());
    EXPECT_FALSE(w->FrameEvsList->Active);
    EXPECT_FALSE(w->FrameEvsList->Timer->isActive());
    // The page stays in the tab widget at index 0 and only its tab is hidden, so it can come back
    // in the same place.
    EXPECT_FALSE(kit.bottom->isTabVisible(0));
    DEINITAUTOLOADEDBPL();
    EXPECT_EQ(window(), nullptr);
    // The window held the only reference to the model, so closing it ends the model too.
    EXPECT_TRUE(jevpkg::PkgState().Living.expired());
    // The settings document belongs to the Kit and outlives the window, which is why the values
    // can be read after the close and by the next start.
    EXPECT_STREQ(kit.events().attribute("Visible").value(), "False");
    EXPECT_STREQ(kit.events().attribute("Dock").value(), "True");

    // The next start keeps it hidden and stopped; showing it refreshes after 100 ms.
    ASSERT_TRUE(init(kit));
    // The earlier window was deleted at the close, so w is set anew before it is used.
    w = window();
    NOTIFYAUTOLOADEDBPL(nbWorkMode);
    EXPECT_FALSE(w->ViewItem->isChecked());
    EXPECT_TRUE(w->isHidden());
    // Work mode alone does not start the timer while the window is hidden.
    EXPECT_FALSE(w->FrameEvsList->Timer->isActive());
    w->ViewItem->trigger();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->FrameEvsList->Timer->isActive());
    EXPECT_EQ(w->FrameEvsList->Timer->interval(), 100);
    DEINITAUTOLOADEDBPL();
}

TEST(EventsWindow, APageBesideAnotherDoesNotCoverIt) {
    Kit kit;
    auto *other = new QWidget;
    // Added before the start, so this page has index 0 and is current when the events page arrives
    // at index 1.
    kit.bottom->addTab(other, QStringLiteral("Панель навигации"));
    // Qt reports a widget as visible only if its ancestors are shown, so the isVisible() checks
    // need the main window on screen.
    kit.main.show();
    ASSERT_TRUE(init(kit));
    TfrmEvsAutoLoad *w = window();
    EXPECT_EQ(kit.bottom->indexOf(w), 1);
    EXPECT_EQ(kit.bottom->currentWidget(), other);
    // The tab can be seen although the page cannot: isTabVisible concerns the tab, isVisible the
    // page behind it.
    EXPECT_TRUE(kit.bottom->isTabVisible(1));
    EXPECT_FALSE(w->isVisible()) << "behind the current page";
    EXPECT_TRUE(other->isVisible());
    // Hidden and shown again from the menu: brought forward.
    w->ViewItem->trigger();
    EXPECT_FALSE(kit.bottom->isTabVisible(1));
    w->ViewItem->trigger();
    // Unlike the start, showing it from the menu makes the events page current, which hides the
    // other one.
    EXPECT_EQ(kit.bottom->currentWidget(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(other->isVisible());
    DEINITAUTOLOADEDBPL();
}

TEST(EventsWindow, OlderSettingsAndTheirNextSave) {
    Kit kit;
    pugi::xml_node n = kit.events();
    if (!n)
        n = kit.settings.child("Settings").append_child("Events");
    pugi::xml_document part;
    ASSERT_TRUE(part.load_string("<Events Dock=\"false\" Left=\"40\" Top=\"50\" Width=\"600\" Height=\"120\" "
                                 "ColGrpNameVis=\"True\" ColACipherVis=\"True\">"
                                 "<VisibleCols><C>6</C><C>4</C></VisibleCols><GroupsId><Id>12</Id><Id>99</Id></GroupsId>"
                                 "<CountEvents>250</CountEvents><ShowMsec>True</ShowMsec><RefreshT>9</RefreshT>"
                                 "</Events>"));
    // The node is replaced whole. append_copy makes a deep copy, so the settings do not depend on
    // the part document afterwards.
    kit.settings.child("Settings").remove_child(n);
    kit.settings.child("Settings").append_copy(part.document_element());
    ASSERT_TRUE(init(kit));
    TfrmEvsAutoLoad *w = window();
    TFrameEvsList &f = *w->FrameEvsList;
    EXPECT_FALSE(w->Docked());
    EXPECT_EQ(w->geometry(), QRect(40, 50, 600, 120));
    // VisibleCols decides alone: only columns 4 and 6 are shown, although ColGrpNameVis and
    // ColACipherVis ask for more.
    for (int i = 0; i < jevpkg::kColumnCount; ++i)
        EXPECT_EQ(f.ColumnVisible(i), i == 4 || i == 6) << i;
    // Id 12 is SERVER in database А; id 99 matches no group and is dropped, so one group remains.
    ASSERT_EQ(f.Groups.size(), 1u);
    EXPECT_EQ(f.Groups[0]->Name, "SERVER");
    EXPECT_EQ(f.CntEvs, 250);
    EXPECT_FALSE(f.ShowMsec) << "only the exact text \"true\"";
    EXPECT_EQ(f.RefreshT, 9);

    // Dragged into the dock without other changes: nothing is written at the close.
    w->Changed = false;
    // With Changed false the close leaves the element as it was, older children included.
    DEINITAUTOLOADEDBPL();
    EXPECT_TRUE(kit.events().child("VisibleCols"));
    EXPECT_STREQ(kit.events().attribute("Left").value(), "40");

    // A change: the older elements disappear, the new form is written.
    ASSERT_TRUE(init(kit));
    // This start reads the older form again, since the last close kept it, and the save below
    // converts it.
    w = window();
    w->FrameEvsList->ShowMsec = true;
    w->Changed = true;
    DEINITAUTOLOADEDBPL();
    pugi::xml_node saved = kit.events();
    EXPECT_FALSE(saved.child("VisibleCols"));
    EXPECT_FALSE(saved.child("GroupsId"));
    // ShowMsec is written in lower case, the one spelling its reader accepts, while the visibility
    // attributes use "True" and "False".
    EXPECT_STREQ(saved.child("ShowMsec").text().get(), "true");
    EXPECT_STREQ(saved.child("CountEvents").text().get(), "250");
    EXPECT_STREQ(saved.attribute("ColTxtVis").value(), "True");
    // The element came in with "True" here; the visibility taken from VisibleCols is what gets
    // saved.
    EXPECT_STREQ(saved.attribute("ColGrpNameVis").value(), "False");
    EXPECT_STREQ(saved.child("Groups").child("Group").child("Name").text().get(), "SERVER");
}

TEST(EventsWindow, ModelOutlivesTheObjectRoleAndIsFreedOnce) {
    Kit kit;
    kit.a->addEvent(event(1, "10.0.0.1", utc(2026, 12, 20, 9), "Событие"));
    // The counter runs on across the whole process, so later checks compare with this starting
    // value and not with zero.
    const int freed = jevpkg::TEventsModel::FreedCount();
    ASSERT_TRUE(REGISTERALLMNEMOCLASSES(nullptr, &kit.host));
    INITMOBPL();
    ASSERT_TRUE(init(kit));
    auto *object = new TEventsList(nullptr);
    EXPECT_EQ(object->Model(), window()->FrameEvsList->Model()) << "one model for both roles";
    object->Groups = {object->Model()->Config.Categs.FindGroupByName("ALARMS")};
    // The value that EvsForLastHours="False" maps to. This test leaves the clock alone, so the
    // event's fixed date must not be measured against the current time.
    object->TypeQuery = 1;
    // Both lists may hold the same group pointers because they share one model.
    window()->FrameEvsList->Groups = object->Groups;
    window()->FrameEvsList->TypeQuery = 1;
    window()->Changed = true;

    // The object role stops first: the window and the object still work on the model.
    DEINITMOBPL();
    // Two owners are left, the window and the object, so ending the object role must not free the
    // model.
    EXPECT_EQ(jevpkg::TEventsModel::FreedCount(), freed);
    object->RefreshEvents();
    window()->FrameEvsList->RefreshEvents();
    EXPECT_EQ(object->Rows()->rowCount(), 1);
    EXPECT_EQ(window()->FrameEvsList->Rows()->rowCount(), 1);
    // The window saves through the model's groups at the project close.
    DEINITAUTOLOADEDBPL();
    // The name is read from the group object while saving, so the model has to be alive at that
    // moment.
    EXPECT_STREQ(kit.events().child("Groups").child("Group").child("Name").text().get(), "ALARMS");
    EXPECT_EQ(jevpkg::TEventsModel::FreedCount(), freed) << "the object still holds it";
    delete object;
    // The object held the last reference. Exactly one more than at the start means neither a leak
    // nor a second model.
    EXPECT_EQ(jevpkg::TEventsModel::FreedCount(), freed + 1);
    EXPECT_TRUE(jevpkg::PkgState().Living.expired());
    EXPECT_EQ(jevpkg::PkgState().CS, nullptr) << "the next project starts clean";
}

TEST(EventsWindow, Screenshot) {
    Kit kit;
    const double day = utc(2026, 12, 20);
    for (int i = 0; i < 6; ++i) {
        // Odd i gives operator messages in group 2, even i alarms in group 1. The second client
        // appears at i = 0 and 3, and times run from 09:00 to 14:00 UTC.
        auto e = event(i % 2 ? 2 : 1, i % 3 ? "10.0.0.1" : "10.0.0.2", day + (9 + i) * kHour,
                       i % 2 ? "Сообщение оператору" : "Авария: превышение уставки", i % 2 ? 9 : 3);
        e.user = "Иванов";
        kit.a->addEvent(e);
    }
    const auto clock = jevpkg::NowUTC();
    // Fixed at 16:00 UTC, two hours after the last event, so the six rows do not depend on the
    // real date.
    jevpkg::NowUTC() = [day] { return day + 16 * kHour; };
    ASSERT_TRUE(init(kit));
    TfrmEvsAutoLoad *w = window();
    // The settings are empty, so no group is chosen after the start; without these two the list
    // would stay empty.
    w->FrameEvsList->Groups = {w->FrameEvsList->Model()->Config.Categs.FindGroupByName("ALARMS"),
                               w->FrameEvsList->Model()->Config.Categs.FindGroupByName("MESSAGES")};
    NOTIFYAUTOLOADEDBPL(nbWorkMode);
    // Called directly to fill the list at once, without waiting for the timer.
    w->FrameEvsList->TimerTimer();
    EXPECT_EQ(w->FrameEvsList->Rows()->rowCount(), 6);
    kit.main.show();
    // Gives the event loop time to lay out and paint the window before it is grabbed.
    QTest::qWait(50);
    EXPECT_FALSE(testing_support::grabToPng(&kit.main, "jeventspkg-events-window-docked").empty());
    DEINITAUTOLOADEDBPL();
    jevpkg::NowUTC() = clock;
}
