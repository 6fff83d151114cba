// The bottom dock site of the main window: pages dragged off its tab strip and back, the lock of
// the project option, tool bars of extensions, and the date-time panel at the site's right end.
#include "WorkModeTest.h"

#include "JVDocking.h"
#include "JVSettings.h"
#include "ProjectOptions.h"
#include "Screenshot.h"

#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

using namespace wmtest;

namespace {

TGUID gid(int n) { return *jv::parseGuid(guidOf(n)); }

// A press on a tab, moves of the held mouse to the given points (the tab bar's own coordinates),
// and the release at the last one: what a person's drag sends to the tab bar.
void dragTab(QTabBar *bar, int tab, const std::vector<QPoint> &path) {
    const QPoint start = bar->tabRect(tab).center();
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), QPointF(bar->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    for (const QPoint &p : path)
        send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, path.empty() ? start : path.back(), Qt::LeftButton, Qt::NoButton);
}

// An extension's window as the extensions make theirs: a tool window that stays on top.
QWidget *extensionWindow(const QString &caption) {
    auto *w = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    w->setWindowTitle(caption);
    auto *l = new QVBoxLayout(w);
    l->addWidget(new QLabel(caption, w));
    w->resize(300, 80);
    return w;
}

} // namespace

TEST(WorkModeDock, PagesLeaveAndReturnUnlessTheSiteIsLocked) {
    WorkProject w;
    w.addMimic({guidOf(1), "A", {}, {}, {}});
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    ProjectTreeForm()->TryShowMnemo(gid(1));
    TMainForm *f = w.form.get();
    auto *site = static_cast<TBottomDockSite *>(f->BottomDockSite);
    std::unique_ptr<QWidget> alarms(extensionWindow("Алармы")), events(extensionWindow("События"));
    ASSERT_TRUE(JVMOI::DockWindow(alarms.get(), site, alarms->windowTitle()));
    ASSERT_TRUE(JVMOI::DockWindow(events.get(), site, events->windowTitle()));
    alarms->show();
    events->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(f->BottomDockSitePanel->isVisible());
    QTabBar *bar = site->tabBar();
    const QPoint above(bar->tabRect(0).center().x(), -60);

    // Locked: a drag off the strip leaves the page where it is.
    ProjectOptions().LockBottomDock = true;
    dragTab(bar, 0, {above + QPoint(0, 30), above});
    EXPECT_EQ(site->count(), 2);
    EXPECT_TRUE(JVMOI::IsDocked(alarms.get()));
    EXPECT_FALSE(site->UndockPage(0));

    // Unlocked: dragged off and dropped on the strip again, still a page (now the last).
    ProjectOptions().LockBottomDock = false;
    dragTab(bar, 0, {above, bar->tabRect(0).center()});
    ASSERT_EQ(site->count(), 2);
    EXPECT_EQ(site->widget(1), alarms.get());
    EXPECT_TRUE(site->FloatingWindows().empty());

    // Dragged off and let go above: a tool window that stays on top, where the mouse left it.
    dragTab(bar, 1, {above + QPoint(0, 30), above});
    ASSERT_EQ(site->count(), 1);
    EXPECT_FALSE(JVMOI::IsDocked(alarms.get()));
    EXPECT_TRUE(alarms->isVisible());
    EXPECT_TRUE(alarms->isWindow());
    EXPECT_TRUE(alarms->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_LE((alarms->geometry().topLeft() - bar->mapToGlobal(above)).manhattanLength(), 60);
    EXPECT_EQ(site->FloatingWindows(), std::vector<QWidget *>{alarms.get()});
    testing_support::grabToPng(f, "jvision_bottom_dock_one_page_floating");
    testing_support::grabToPng(alarms.get(), "jvision_bottom_dock_floating_window");

    // The floating window brought back over the tab strip docks again once it stops moving.
    const QPoint strip = site->DropArea().center();
    alarms->move(strip - QPoint(20, 10));
    QCursor::setPos(strip);
    ASSERT_TRUE(waitFor([&] { return JVMOI::IsDocked(alarms.get()); }, 3000));
    EXPECT_EQ(site->count(), 2);
    EXPECT_EQ(site->currentWidget(), alarms.get());
    EXPECT_TRUE(site->FloatingWindows().empty());

    // The last page leaving closes the site; a window dropped on the bottom edge opens it again.
    dragTab(bar, 0, {above});
    dragTab(bar, 0, {above});
    QCoreApplication::processEvents();
    EXPECT_EQ(site->count(), 0);
    EXPECT_FALSE(f->BottomDockSitePanel->isVisible());
    const QPoint edge = site->DropArea().center();
    ASSERT_TRUE(f->rect().contains(f->mapFromGlobal(edge)));
    events->move(edge - QPoint(20, 10));
    QCursor::setPos(edge);
    ASSERT_TRUE(waitFor([&] { return JVMOI::IsDocked(events.get()); }, 3000));
    EXPECT_TRUE(f->BottomDockSitePanel->isVisible());
    EXPECT_FALSE(JVMOI::IsDocked(alarms.get()));
    QCursor::setPos(QPoint(0, 0));

    // Tool bars of extensions cannot float off the top area while locked; the five always can.
    auto *extensionBar = new QToolBar(QStringLiteral("Расширение"), f);
    f->addToolBar(extensionBar);
    ProjectOptions().LockBottomDock = true;
    f->LayoutBottomDock();
    EXPECT_FALSE(extensionBar->isFloatable());
    EXPECT_TRUE(f->MainToolBar->isFloatable());
    ProjectOptions().LockBottomDock = false;
    f->LayoutBottomDock();
    EXPECT_TRUE(extensionBar->isFloatable());
    if (JVMOI::IsDocked(events.get()))
        JVMOI::UndockWindow(events.get());
}

TEST(WorkModeDock, ASiteOpenedBeforeTheWindowHasItsSizeTakesItsStoredHeight) {
    WorkProject w;
    w.addMimic({guidOf(1), "A", {}, {}, {}});
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    w.form->close();
    w.form.reset();
    JVSettings().BottomDockSiteHeight = 230;
    // An extension docks while the window has not been laid out yet (as during the project open).
    w.form = std::make_unique<TMainForm>();
    TMainForm *f = w.form.get();
    f->StartTimer.stop();
    std::unique_ptr<QWidget> page(extensionWindow("Алармы"));
    ASSERT_TRUE(JVMOI::DockWindow(page.get(), f->BottomDockSite, page->windowTitle()));
    page->show();
    f->setGeometry(0, 0, 1000, 800);
    f->show();
    f->SecondTimer.setInterval(100);
    EXPECT_TRUE(waitFor([&] { return f->BottomDockSitePanel->height() == 230; }, 3000))
        << f->BottomDockSitePanel->height();
    // Placed once: a smaller window still never holds a site above its client area.
    f->resize(1000, 280);
    EXPECT_TRUE(waitFor([&] { return f->BottomDockSitePanel->height() < 230; }, 3000));
    EXPECT_EQ(JVSettings().BottomDockSiteHeight, 230);
    testing_support::grabToPng(f, "jvision_bottom_dock_small_window");
    JVMOI::UndockWindow(page.get());
}

TEST(WorkModeDock, TheDateTimePanelStandsInForTheStatusBarAtTheSitesRightEnd) {
    WorkProject w;
    w.writeOptions("StatusBarVisible=0");
    w.addMimic({guidOf(1), "A", {}, {}, {}});
    ASSERT_TRUE(w.startServer());
    ASSERT_TRUE(w.open());
    ProjectTreeForm()->TryShowMnemo(gid(1));
    TMainForm *f = w.form.get();
    ASSERT_FALSE(f->statusBar()->isVisible());
    f->SecondTimer.setInterval(100);
    ASSERT_TRUE(waitFor([&] { return f->DateTimePanel->isVisible(); }));
    // " Пользователь: " user " ", " Дата: d.mm.yyyy ", " Время: h:nn:ss ".
    const QRegularExpression form(QStringLiteral("^ Пользователь: Админ  Дата: \\d{1,2}\\.\\d\\d\\.\\d{4}  "
                                                 "Время: \\d{1,2}:\\d\\d:\\d\\d $"));
    EXPECT_TRUE(form.match(f->DateTimePanel->text()).hasMatch()) << f->DateTimePanel->text().toStdString();
    EXPECT_TRUE(f->DateTimePanel->toolTip().contains(QStringLiteral(" года (")));

    auto rightEnd = [&](QWidget *area) {
        const QRect panel(f->DateTimePanel->mapTo(f, QPoint(0, 0)), f->DateTimePanel->size());
        const QRect box(area->mapTo(f, QPoint(0, 0)), area->size());
        return std::abs(panel.right() - box.right()) <= 3 && panel.bottom() <= box.bottom() + 1 &&
               panel.bottom() >= box.bottom() - 40;
    };
    // Without pages: the right of the window's bottom edge.
    EXPECT_TRUE(rightEnd(f->centralWidget()));
    // With a page: the right end of the site's tab strip.
    std::unique_ptr<QWidget> page(extensionWindow("События"));
    ASSERT_TRUE(JVMOI::DockWindow(page.get(), f->BottomDockSite, page->windowTitle()));
    page->show();
    ASSERT_TRUE(waitFor([&] { return f->DateTimePanel->isVisible() && rightEnd(f->BottomDockSite); }, 3000));
    const QRect strip(f->BottomDockSite->tabBar()->mapTo(f, QPoint(0, 0)), f->BottomDockSite->tabBar()->size());
    const QRect panel(f->DateTimePanel->mapTo(f, QPoint(0, 0)), f->DateTimePanel->size());
    EXPECT_GE(panel.center().y(), strip.top());
    EXPECT_LE(panel.center().y(), strip.bottom());
    EXPECT_GT(panel.left(), strip.right() - 1);
    testing_support::grabToPng(f, "jvision_date_time_panel");

    // The status bar shown again: no panel.
    f->StatusBarAction->trigger();
    ASSERT_TRUE(f->statusBar()->isVisible());
    EXPECT_TRUE(waitFor([&] { return !f->DateTimePanel->isVisible(); }, 3000));
    JVMOI::UndockWindow(page.get());
}
