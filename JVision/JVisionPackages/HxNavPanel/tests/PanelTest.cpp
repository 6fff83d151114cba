// The navigation panel window under the fake host: the entry points, docking at the bottom, at the
// top and floating, the layout, the click rules, blinking, following the shown mimic and starting
// programs.
#include "HxNavPanelUnit.h"
#include "JVDocking.h"
#include "JVisionFakeHost.h"
#include "MessageBox.h"
#include "Screenshot.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <set>

extern "C" {
// The tests call the module through the same three C entry points as a host. The description is a
// length byte followed by the text, so description[0] stays 0 when nothing was written.
bool INITAUTOLOADEDBPL(TJVControl *host, QMenu *plugInsMenu, QMenu *adjustMenu, unsigned char description[256]);
void DEINITAUTOLOADEDBPL();
void NOTIFYAUTOLOADEDBPL(int32_t code);
}

using namespace hxnav;

namespace {

const TGUID kM1 = TGUID::parse("{00000001-0000-0000-0000-000000000001}");
const TGUID kM2 = TGUID::parse("{00000002-0000-0000-0000-000000000002}");
const TGUID kM3 = TGUID::parse("{00000003-0000-0000-0000-000000000003}");
const TGUID kP1 = TGUID::parse("{10000000-0000-0000-0000-000000000001}");
const TGUID kP2 = TGUID::parse("{20000000-0000-0000-0000-000000000002}");

// The text form of an id serves both as content for the XML and as key in the sets of Env.
std::string g(const TGUID &id) { return id.toStdString(); }

// Two panels: P1 "Главная" with buttons to M1, M2 and to panel P2; P2 "Вторая" with M3 and a
// button back to P1.
std::string twoPanels(int dockType, bool showAlarms = true) {
    // Fixed widths with AutoWidth off make the geometry independent of the fonts: the buttons of
    // the first panel start at x = 0, 60 and 130. No Attached element is given, so the buttons
    // take the default, which is attached.
    return "<HxNavPanel><Visible>True</Visible><ShowAlarms>" + std::string(showAlarms ? "True" : "False") +
           "</ShowAlarms><DockType>" + std::to_string(dockType) +
           "</DockType><Color>-2147483633</Color><Height>25</Height><Width>400</Width><RowCount>1</RowCount>"
           "<Panels><Panel><Name>Главная</Name><ID>" + g(kP1) + "</ID><Buttons>"
           "<Button><Caption>Схема 1</Caption><Width>60</Width><DestMnemoID>" + g(kM1) + "</DestMnemoID><AutoWidth>False</AutoWidth></Button>"
           "<Button><Caption>Схема 2</Caption><Width>70</Width><DestMnemoID>" + g(kM2) + "</DestMnemoID><AutoWidth>False</AutoWidth></Button>"
           "<Button><Caption>Дальше</Caption><Width>80</Width><DestNavPanID>" + g(kP2) + "</DestNavPanID><AutoWidth>False</AutoWidth></Button>"
           "</Buttons></Panel>"
           "<Panel><Name>Вторая</Name><ID>" + g(kP2) + "</ID><Buttons>"
           "<Button><Caption>Схема 3</Caption><Width>60</Width><DestMnemoID>" + g(kM3) + "</DestMnemoID><AutoWidth>False</AutoWidth></Button>"
           "<Button><Caption>Назад</Caption><Width>60</Width><DestNavPanID>" + g(kP1) + "</DestNavPanID><AutoWidth>False</AutoWidth></Button>"
           "</Buttons></Panel></Panels></HxNavPanel>";
}

// A main window, two menus, a settings document and a scripted host for one module instance. Tests
// steer the host by changing current, exists and alarming, and then send the matching notification
// themselves.
struct Env {
    testing_support::FakeHost host;
    QMainWindow main;
    // The main window takes ownership through setCentralWidget, so there is no delete for it.
    QTabWidget *bottom = new QTabWidget;
    pugi::xml_document settings;
    QMenu plugIns, adjust;
    unsigned char description[256] = {};
    TGUID current;
    std::set<std::string> exists{g(kM1), g(kM2), g(kM3)};
    std::set<std::string> alarming;
    std::vector<TGUID> opened;
    QTemporaryDir home;
    QByteArray oldHome = qgetenv("XDG_CONFIG_HOME");

    explicit Env(const std::string &node = {}) {
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
        main.setCentralWidget(bottom);
        main.resize(800, 400);
        main.show();
        settings.append_child("Settings");
        // An empty node stands for the first use, with no HxNavPanel section in the settings yet.
        if (!node.empty()) {
            pugi::xml_document part;
            EXPECT_TRUE(part.load_string(node.c_str()));
            // append_copy makes a deep copy, which is needed because part is destroyed at the end
            // of this block.
            settings.child("Settings").append_copy(part.document_element());
        }
        host.answer<QWidget *>("GetBottomDockSite", bottom);
        host.answer<QWidget *>("GetTopDockSite", &main);
        host.handle<void(const QString &, pugi::xml_node &)>(
            "GetSettingsXMLNodeIntf", [this](const QString &name, pugi::xml_node &n) {
                pugi::xml_node root = settings.child("Settings");
                const std::string s = name.toStdString();
                // A missing section is created on request. The module thus gets a node that
                // belongs to settings, and what it writes there can be read through node() after
                // the window is gone.
                n = root.child(s.c_str()) ? root.child(s.c_str()) : root.append_child(s.c_str());
            });
        host.handle<void(TGUID &)>("GetCurrentMnemoID", [this](TGUID &id) { id = current; });
        host.handle<bool(const TGUID &)>("MnemoExists", [this](const TGUID &id) { return exists.count(g(id)) > 0; });
        host.handle<bool(const TGUID &)>("IsMnemoAlarming",
                                         [this](const TGUID &id) { return alarming.count(g(id)) > 0; });
        // Records the request and makes the mimic current, but sends no nbCurrentMnemoChanged. A
        // button that is down right after a click therefore got that state from the click itself.
        host.handle<void(const TGUID &)>("GoToMnemo", [this](const TGUID &id) {
            opened.push_back(id);
            current = id;
        });
        host.handle<void(QString &)>("GetProjectFileName", [](QString &n) { n = QStringLiteral("/data/demo project.jvp"); });
    }
    ~Env() {
        // Runs while the host and the menus still exist. Several tests have already unloaded the
        // module by then, so a second call with no window must do no harm.
        DEINITAUTOLOADEDBPL();
        qputenv("XDG_CONFIG_HOME", oldHome);
    }
    bool init() { return INITAUTOLOADEDBPL(&host, &plugIns, &adjust, description); }
    THxNavPanelForm *w() { return CurrentNavPanelWindow(); }
    // Cleared buttons linger hidden in NavButtons for a while, so the tests look at the visible
    // ones. Call it again after every rebuild, since an older list holds the replaced buttons.
    QList<THxRxSpeedButton *> shown() {
        QList<THxRxSpeedButton *> out;
        for (auto *b : w()->NavButtons())
            if (!b->isHidden())
                out << b;
        return out;
    }
    pugi::xml_node node() { return settings.child("Settings").child("HxNavPanel"); }
};

QString descriptionText(const unsigned char d[256]) {
    QByteArray bytes(reinterpret_cast<const char *>(d + 1), d[0]);
    return QString::fromLatin1(bytes);
}

} // namespace

TEST(NavPanelLayout, Table) {
    TNavPanelSettings s;
    s.Height = 50;
    s.RowCount = 3; // rows of 16 pixels, truncated
    TNavPan p;
    for (int i = 0; i < 4; ++i) {
        TNavBut *b = p.Buttons.Add();
        b->AutoWidth = false;
        b->Width = 10 * (i + 1);
    }
    // CR breaks the row after this button. Buttons 0 and 1 share the first row at x = 0 and 10;
    // buttons 2 and 3 start again at x = 0 and 30 with y = 16.
    p.Buttons[1]->CR = true;
    QList<QRect> r = LayOutNavButtons(p, s);
    EXPECT_EQ(r, (QList<QRect>{{0, 0, 10, 16}, {10, 0, 20, 16}, {0, 16, 30, 16}, {30, 16, 40, 16}}));

    // A row count below 1 is one row; rows of no height get height 1.
    s.RowCount = 0;
    // One row now takes the full height of 50, yet the break still applies, so button 2 lies at y
    // = 50, below the panel's own height.
    EXPECT_EQ(LayOutNavButtons(p, s)[2], QRect(0, 50, 30, 50));
    s.RowCount = 100;
    s.Height = 20;
    // 20 / 100 truncates to 0, which is raised to 1.
    EXPECT_EQ(LayOutNavButtons(p, s)[0].height(), 1);

    // Auto width: caption + 14, the glyph beside or above.
    s.Height = 25;
    s.RowCount = 1;
    s.Spacing = 3;
    TNavPan a;
    TNavBut *b = a.Buttons.Add();
    b->Caption = QStringLiteral("Схема");
    b->Glyph = QImage(40, 16, QImage::Format_RGB32);
    // Measured with the panel's own font, so the expected widths hold whichever fonts the machine
    // has.
    const int text = platform::gdi::TextExtentOf(GdiFontOf(s.Font), b->Caption).width();
    for (int layout : {0, 1, 2, 3}) {
        s.Layout = layout;
        // Layouts 0 and 1 add the 40 pixel glyph and the spacing of 3 to the caption; 2 and 3 take
        // the wider of caption and glyph. A text 40 pixels wide would give 97 beside and 54 above.
        const int expected = layout < 2 ? text + 14 + 40 + 3 : std::max(text + 14, 44);
        EXPECT_EQ(LayOutNavButtons(a, s)[0].width(), expected) << layout;
        // The layout also stores the computed width in the button, so calling it changes the panel
        // passed in.
        EXPECT_EQ(b->LaidOutWidth, expected);
    }
}

TEST(NavPanelExports, DescriptionWithoutHostAndMissingInterfaces) {
    unsigned char d[256] = {};
    // With no host only the description is filled in: the call succeeds but creates no window.
    EXPECT_TRUE(INITAUTOLOADEDBPL(nullptr, nullptr, nullptr, d));
    EXPECT_GT(d[0], 0);
    EXPECT_EQ(CurrentNavPanelWindow(), nullptr);
    Env env;
    env.host.refuse(IJVAlarms::IID);
    unsigned char none[256] = {};
    // One refused interface fails the whole start and leaves nothing behind, neither a description
    // nor a window, so the same host can be used for another try below.
    EXPECT_FALSE(INITAUTOLOADEDBPL(&env.host, &env.plugIns, &env.adjust, none));
    EXPECT_EQ(none[0], 0);
    EXPECT_EQ(CurrentNavPanelWindow(), nullptr);
    env.host.allow(IJVAlarms::IID);
    EXPECT_TRUE(env.init());
    EXPECT_NE(env.w(), nullptr);
    NOTIFYAUTOLOADEDBPL(99); // ignored
}

TEST(NavPanelWindow, FirstUseDocksAtTheBottomVisibleAndWritesBack) {
    Env env;
    // An entry that is already there tells inserting in front from appending: the view item goes
    // before it, while the settings item goes to the end of its own menu.
    QAction *other = env.plugIns.addAction(QStringLiteral("Другое"));
    ASSERT_TRUE(env.init());
    EXPECT_EQ(env.plugIns.actions().first(), env.w()->ViewItem);
    EXPECT_EQ(env.plugIns.actions().at(1), other);
    EXPECT_EQ(env.adjust.actions().last(), env.w()->SettingsItem);
    EXPECT_TRUE(env.w()->ViewItem->isChecked());
    EXPECT_EQ(JVMOI::DockSiteOf(env.w()), env.bottom);
    EXPECT_EQ(env.bottom->tabText(0), QStringLiteral("Панель навигации"));
    EXPECT_EQ(env.w()->NavButtons().size(), 0);
    DEINITAUTOLOADEDBPL();
    EXPECT_STREQ(env.node().child("Visible").text().get(), "True");
    // The bottom site is dock type 1, the default when the settings say nothing.
    EXPECT_STREQ(env.node().child("DockType").text().get(), "1");
    EXPECT_FALSE(env.node().child("Panels")); // the dialog was never confirmed
}

TEST(NavPanelWindow, DocksAtTopFloatingAndBottomWithScreenshots) {
    struct Case {
        int dock;
        const char *shot;
    } cases[] = {{2, "HxNavPanel_top"}, {0, "HxNavPanel_floating"}, {1, "HxNavPanel_bottom"}};
    for (const Case &c : cases) {
        Env env(twoPanels(c.dock));
        // The current and the alarming mimic are set before the start, so the screenshots show one
        // pressed and one blinking button.
        env.current = kM1;
        env.alarming = {g(kM2)};
        ASSERT_TRUE(env.init());
        NOTIFYAUTOLOADEDBPL(nbWorkMode);
        auto buttons = env.shown();
        ASSERT_EQ(buttons.size(), 3);
        buttons[1]->Blink(); // the second colour
        QWidget *site = JVMOI::DockSiteOf(env.w());
        switch (c.dock) {
        case 2:
            EXPECT_EQ(site, &env.main);
            // The panel sits in a holder widget inside the tool bar, which makes the bar its
            // grandparent.
            ASSERT_TRUE(qobject_cast<QToolBar *>(env.w()->parentWidget()->parentWidget()));
            EXPECT_EQ(env.main.toolBarArea(qobject_cast<QToolBar *>(env.w()->parentWidget()->parentWidget())),
                      Qt::TopToolBarArea);
            // At the top and when floating, the size comes from the settings; in the bottom tab
            // widget the page decides it, so it is not checked there.
            EXPECT_EQ(env.w()->size(), QSize(400, 25));
            break;
        case 0:
            EXPECT_EQ(site, nullptr);
            EXPECT_TRUE(env.w()->isWindow());
            EXPECT_TRUE(env.w()->windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_EQ(env.w()->size(), QSize(400, 25));
            break;
        default:
            EXPECT_EQ(site, env.bottom);
        }
        // A floating panel is a window of its own and would be absent from a picture of the main
        // window.
        EXPECT_FALSE(testing_support::grabToPng(c.dock == 0 ? static_cast<QWidget *>(env.w()) : &env.main, c.shot).empty());
        DEINITAUTOLOADEDBPL();
        // Loading and unloading without a move must write back the dock type that was read.
        EXPECT_STREQ(env.node().child("DockType").text().get(), std::to_string(c.dock).c_str());
    }
}

TEST(NavPanelWindow, DraggingAFloatingPanelOverTheBottomSiteDocksIt) {
    Env env(twoPanels(0));
    ASSERT_TRUE(env.init());
    ASSERT_TRUE(env.w()->isWindow());
    env.w()->show();
    const QPoint inside = env.bottom->mapToGlobal(QPoint(env.bottom->width() / 2, env.bottom->height() / 2));
    // Puts the middle of the window's top edge on the chosen point. With a width of 400, the left
    // edge lies 200 pixels to the left of it.
    env.w()->move(inside - QPoint(env.w()->width() / 2, 0));
    // Docking does not follow at once from move(), so the test lets events run until the site
    // changes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return JVMOI::DockSiteOf(env.w()) == env.bottom; }, 20000));
    // Out again through the top: over the top band of the main window it docks at the top site.
    JVMOI::UndockWindow(env.w());
    env.w()->show();
    EXPECT_EQ(JVMOI::DockSiteOf(env.w()), nullptr);
    env.w()->move(env.main.mapToGlobal(QPoint(300, 5)) - QPoint(env.w()->width() / 2, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return JVMOI::DockSiteOf(env.w()) == &env.main; }, 20000));
    // The size from the settings is back, although the panel was a tab page in between.
    EXPECT_EQ(env.w()->size(), QSize(400, 25));
    DEINITAUTOLOADEDBPL();
    EXPECT_STREQ(env.node().child("DockType").text().get(), "2");
    // Its tool bar dragged out of the top area: the panel floats.
    ASSERT_TRUE(env.init());
    auto *bar = qobject_cast<QToolBar *>(env.w()->parentWidget()->parentWidget());
    ASSERT_TRUE(bar);
    // The signal a tool bar sends when it becomes floating is emitted directly, which spares the
    // test a simulated mouse drag.
    emit bar->topLevelChanged(true);
    EXPECT_EQ(JVMOI::DockSiteOf(env.w()), nullptr);
    EXPECT_TRUE(env.w()->isWindow());
    DEINITAUTOLOADEDBPL();
    EXPECT_STREQ(env.node().child("DockType").text().get(), "0");
    ASSERT_TRUE(env.init());
    EXPECT_TRUE(env.w()->isWindow());
    DEINITAUTOLOADEDBPL();
}

TEST(NavPanelWindow, EnablingDownAndClickRules) {
    Env env(twoPanels(1));
    // Set before the start, because the first setup already decides which button is down.
    env.current = kM1;
    env.exists.erase(g(kM2)); // M2 does not exist
    ASSERT_TRUE(env.init());
    auto b = env.shown();
    ASSERT_EQ(b.size(), 3);
    EXPECT_TRUE(b[0]->isEnabled());
    EXPECT_FALSE(b[1]->isEnabled());
    EXPECT_TRUE(b[2]->isEnabled()); // another panel
    EXPECT_TRUE(b[0]->Down());
    EXPECT_FALSE(b[2]->Down());
    EXPECT_EQ(b[1]->geometry(), QRect(60, 0, 70, 25));

    // Clicking the pressed button keeps it pressed and opens nothing.
    QTest::mouseClick(b[0], Qt::LeftButton);
    EXPECT_TRUE(b[0]->Down());
    EXPECT_TRUE(env.opened.empty());

    // To panel two: its buttons replace the first ones; "Назад" leads back.
    QTest::mouseClick(b[2], Qt::LeftButton);
    // The click has swapped the buttons, so the list is fetched anew; b still refers to the hidden
    // ones.
    auto p2 = env.shown();
    ASSERT_EQ(p2.size(), 2);
    EXPECT_EQ(p2[0]->Caption(), QStringLiteral("Схема 3"));
    EXPECT_EQ(env.w()->CurrentPanel->ID, kP2);
    QTest::mouseClick(p2[0], Qt::LeftButton);
    ASSERT_EQ(env.opened.size(), 1u);
    EXPECT_EQ(env.opened[0], kM3);
    EXPECT_TRUE(p2[0]->Down());
    EXPECT_TRUE(env.w()->isEnabled());

    // A button whose own panel is its only target, no mimic and no action: disabled.
    TNavBut *self = env.w()->CurrentPanel->Buttons.Add();
    self->DestNavPanID = kP2;
    // Changes made in S.Panels reach the window only when the panel is set up again.
    env.w()->SetUpPanel(true, kP2);
    EXPECT_FALSE(env.shown().last()->isEnabled());

    // A target panel deleted: the click leaves the window without buttons; the next mimic change
    // with an attached button brings a panel back.
    env.w()->S.Panels.Delete(env.w()->S.IndexOfPanel(kP1));
    env.w()->SetUpPanel(true, kP2);
    QTest::mouseClick(env.shown()[1], Qt::LeftButton); // "Назад"
    EXPECT_EQ(env.w()->CurrentPanel, env.w()->S.Panels[0]); // the target is gone: the panel stays
    // Unlike a click, a direct setup with an unknown id does not keep the old panel but leaves
    // none.
    env.w()->SetUpPanel(true, kP1);
    EXPECT_EQ(env.w()->CurrentPanel, nullptr);
    EXPECT_TRUE(env.shown().isEmpty());
    // M3 is the target of an attached button on the second panel, so the notification finds its
    // way from no panel at all to that one.
    env.current = kM3;
    NOTIFYAUTOLOADEDBPL(nbCurrentMnemoChanged);
    ASSERT_NE(env.w()->CurrentPanel, nullptr);
    EXPECT_EQ(env.w()->CurrentPanel->ID, kP2);
}

TEST(NavPanelWindow, ClearingDestroysAButtonAtTheThirdClearing) {
    Env env(twoPanels(1));
    ASSERT_TRUE(env.init());
    // A click on a button leading to another panel clears the panel from within that button's own
    // handler. Destroying the button right away would pull it from under the running call, hence
    // the delay.
    QPointer<THxRxSpeedButton> first = env.shown().first();
    env.w()->ClearNavPanel();
    EXPECT_TRUE(first && first->isHidden());
    env.w()->ClearNavPanel();
    ASSERT_TRUE(first);
    // The second clearing leaves the mark on the button, and the third destroys it.
    EXPECT_EQ(first->Tag, THxNavPanelForm::kMark);
    env.w()->ClearNavPanel();
    EXPECT_FALSE(first);
}

TEST(NavPanelWindow, AlarmsTable) {
    struct Case {
        const char *name;
        bool showAlarms;
        std::set<std::string> alarming;
        bool adjMode;
        // The look through a target panel goes one step deep. P2 has a button back to P1, yet an
        // alarm on M1 does not make the button to P2 blink; an alarm on M3, which P2 shows itself,
        // does.
        std::vector<bool> expected; // the three buttons of the first panel
    } cases[] = {
        {"none", true, {}, false, {false, false, false}},
        {"own mimic", true, {g(kM1)}, false, {true, false, false}},
        {"through the target panel", true, {g(kM3)}, false, {false, false, true}},
        {"ShowAlarms off", false, {g(kM1), g(kM3)}, false, {false, false, false}},
        {"set-up mode", true, {g(kM1), g(kM3)}, true, {false, false, false}},
    };
    for (const Case &c : cases) {
        Env env(twoPanels(1, c.showAlarms));
        env.alarming = c.alarming;
        ASSERT_TRUE(env.init());
        NOTIFYAUTOLOADEDBPL(nbAlarmsChanged);
        // Sent after the alarm notification, so in the set-up case the mode change has to switch
        // off blinking that is already on.
        NOTIFYAUTOLOADEDBPL(c.adjMode ? nbAdjustMode : nbWorkMode);
        auto b = env.shown();
        ASSERT_EQ(b.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(b[i]->Alarm(), c.expected[size_t(i)]) << c.name << " button " << i;
        if (c.adjMode) {
            // An alarm notification evaluates the blinking in either mode.
            NOTIFYAUTOLOADEDBPL(nbAlarmsChanged);
            EXPECT_TRUE(b[0]->Alarm());
            EXPECT_TRUE(b[2]->Alarm());
        }
    }
    // A button with a target mimic blinks by that mimic alone.
    Env env(twoPanels(1));
    ASSERT_TRUE(env.init());
    TNavBut *both = env.w()->S.Panels[0]->Buttons[0];
    // The button now has both targets: M1, which is quiet, and P2, which contains the alarming M3.
    // Its own mimic wins, so it stays still while the plain panel button blinks.
    both->DestNavPanID = kP2;
    env.alarming = {g(kM3)};
    env.w()->SetUpPanel(true, kP1);
    EXPECT_FALSE(env.shown()[0]->Alarm());
    EXPECT_TRUE(env.shown()[2]->Alarm());
}

TEST(NavPanelWindow, FollowsTheShownMimicAndRemembersThePanel) {
    Env env(twoPanels(1));
    ASSERT_TRUE(env.init());
    // Nothing is remembered in the fresh home folder and no mimic is shown, so the first panel
    // comes up.
    EXPECT_EQ(env.w()->CurrentPanel->ID, kP1);
    env.current = kM3;
    NOTIFYAUTOLOADEDBPL(nbCurrentMnemoChanged);
    EXPECT_EQ(env.w()->CurrentPanel->ID, kP2);
    EXPECT_TRUE(env.shown()[0]->Down());
    // A mimic no attached button leads to: the panel stays, only the down state changes.
    env.w()->S.Panels[0]->Buttons[0]->Attached = false;
    env.current = kM1;
    NOTIFYAUTOLOADEDBPL(nbCurrentMnemoChanged);
    EXPECT_EQ(env.w()->CurrentPanel->ID, kP2);
    EXPECT_FALSE(env.shown()[0]->Down());
    DEINITAUTOLOADEDBPL();
    EXPECT_EQ(ReadLastLoadedNavPanelID(), kP2);
    // The next start shows the remembered panel.
    ASSERT_TRUE(env.init());
    // The current mimic is still M1, which belongs to the first panel, so it is the remembered id
    // that decides here.
    EXPECT_EQ(env.w()->CurrentPanel->ID, kP2);
}

TEST(NavPanelWindow, RunningProgramsAndClosing) {
    QTemporaryDir folder;
    const QString marker = folder.filePath(QStringLiteral("marker.txt"));
    const QString script = folder.filePath(QStringLiteral("bin/tool.sh"));
    QDir(folder.path()).mkpath(QStringLiteral("bin"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes each argument in brackets to a temporary name and then renames the
        // file, so the marker appears only when it is complete and waiting for its existence is
        // enough.
        f.write(("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + marker.toStdString() + ".tmp'\nmv '" +
                 marker.toStdString() + ".tmp' '" + marker.toStdString() + "'\n")
                    .c_str());
        // Closed before it is started: this flushes the text, and Linux refuses to execute a file
        // that is still open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // ProgramFolder returns a reference to shared state, so the old value is kept and put back at
    // the end for the tests that follow.
    const QString savedFolder = THxNavPanelForm::ProgramFolder();
    THxNavPanelForm::ProgramFolder() = folder.path();
    // A relative name is joined to the program folder. Names starting with a slash, a drive letter
    // or two backslashes count as absolute and come back unchanged.
    EXPECT_EQ(THxNavPanelForm::GetRealFN(QStringLiteral("bin/tool.sh")), script);
    EXPECT_EQ(THxNavPanelForm::GetRealFN(QStringLiteral("/usr/bin/x")), QStringLiteral("/usr/bin/x"));
    EXPECT_EQ(THxNavPanelForm::GetRealFN(QStringLiteral("C:\\a.exe")), QStringLiteral("C:\\a.exe"));
    EXPECT_EQ(THxNavPanelForm::GetRealFN(QStringLiteral("\\\\srv\\a.exe")), QStringLiteral("\\\\srv\\a.exe"));

    Env env(twoPanels(1));
    ASSERT_TRUE(env.init());
    TNavBut *run = env.w()->S.Panels[0]->Buttons.Add();
    run->Caption = QStringLiteral("Пуск");
    run->Action = actRun;
    run->ProgName = QStringLiteral("bin/tool.sh");
    run->ParStr = QStringLiteral("-a \"b c\"");
    run->ProjectFile = true;
    TNavBut *missing = env.w()->S.Panels[0]->Buttons.Add();
    missing->Action = actRun;
    missing->ProgName = QStringLiteral("bin/none");
    TNavBut *runClose = env.w()->S.Panels[0]->Buttons.Add();
    runClose->Action = actRunClose;
    runClose->ProgName = QStringLiteral("bin/tool.sh");
    runClose->ParStr = QStringLiteral("closing");
    // One setup after all three additions: three loaded buttons plus three new ones give six, with
    // the new ones at indexes 3 to 5.
    env.w()->SetUpPanel(true, kP1);
    auto b = env.shown();
    ASSERT_EQ(b.size(), 6);

    QTest::mouseClick(b[3], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 20000));
    QFile m(marker);
    ASSERT_TRUE(m.open(QIODevice::ReadOnly));
    // The project file goes first, ahead of the parameters. Its space does not split it, and the
    // quotes keep "b c" together as one argument.
    EXPECT_EQ(m.readAll(), QByteArray("[/data/demo project.jvp][-a][b c]"));
    m.close();
    // Removed so that its return below proves that the second program ran.
    QFile::remove(marker);

    platform::clearMessageAnswers();
    QTest::mouseClick(b[4], Qt::LeftButton);
    // A program that is not there leads to exactly one message box.
    EXPECT_EQ(platform::messageBoxesAsked(), 1);

    bool closed = false;
    struct Closer : QObject {
        bool *flag;
        // Only notes the close event; returning false lets the main window handle it as usual.
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::Close)
                *flag = true;
            return false;
        }
    } closer;
    closer.flag = &closed;
    env.main.installEventFilter(&closer);
    QTest::mouseClick(b[5], Qt::LeftButton);
    EXPECT_FALSE(closed); // queued: after the program was started
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 20000));
    env.main.removeEventFilter(&closer);
    THxNavPanelForm::ProgramFolder() = savedFolder;
}
