/*
 * Moves windows between floating and docked, either as a page of a tab widget or inside a tool bar
 * at the top of a main window. No separate record of the state is kept: it is read from the
 * window's parents and the holder widget's object name, so changing that nesting or name changes
 * what counts as docked. With drag docking enabled, a helper object owned by the window waits for
 * its moves to stop and docks it by the position of its title. The same helper undocks the window
 * when its tool bar is floated.
 */
#include "JVDocking.h"

#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

namespace JVMOI {

namespace {

const char *const kDockBarName = "JVDockBar";
const char *const kDockerName = "JVDragDocker";
constexpr int kTopBand = 24;

QTabWidget *tabSiteOf(const QWidget *window) {
    // A page's parent is the tab widget's stack.
    for (QWidget *p = window ? window->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(p))
            return tabs;
    return nullptr;
}

// A window docked at the top sits in a holder widget of a tool bar (the tool bar owns the holder
// and would delete a window added to it directly).
QToolBar *dockBarOf(const QWidget *window) {
    QWidget *holder = window ? window->parentWidget() : nullptr;
    if (!holder || holder->objectName() != QLatin1String(kDockBarName))
        return nullptr;
    return qobject_cast<QToolBar *>(holder->parentWidget());
}

// Watches a floating window's moves and a dock bar's floating.
class DragDocker : public QObject {
  public:
    DragDocker(QWidget *window, QWidget *bottom, QWidget *top)
        : QObject(window), window_(window), bottom_(bottom), top_(top) {
        // The helper is a child of the window, so it dies with it, and dockerOf finds it by this
        // name.
        setObjectName(QLatin1String(kDockerName));
        // Each move restarts the timer, so a drag leads to one dropCheck, 400 ms after its last
        // move.
        stopped_.setSingleShot(true);
        stopped_.setInterval(400);
        connect(&stopped_, &QTimer::timeout, this, [this] { dropCheck(); });
        window->installEventFilter(this);
    }
    void watchBar(QToolBar *bar) {
        // Connections to earlier bars may still exist, so the handler acts only if the window sits
        // in the very bar that was floated. The window then becomes a floating window itself.
        connect(bar, &QToolBar::topLevelChanged, this, [this, bar](bool floating) {
            if (floating && window_ && dockBarOf(window_) == bar)
                UndockWindow(window_);
        });
    }

  protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        // A floating window that stopped moving docks where its title lies.
        if (o == window_ && e->type() == QEvent::Move && window_->isWindow() && window_->isVisible())
            stopped_.start();
        // The event is only observed; false lets the window handle it as usual.
        return false;
    }

  private:
    void dropCheck() {
        // The window may have been docked or hidden during the wait.
        if (!window_ || !window_->isWindow() || !window_->isVisible())
            return;
        // The title: the top middle of the frame.
        const QRect frame = window_->frameGeometry();
        // Halfway between the top of the frame and the top of the client area: 100 and 130 give
        // 115. Without a frame the two are equal and the point lies on the window's top edge.
        const QPoint title(frame.center().x(), frame.top() + (window_->geometry().top() - frame.top()) / 2);
        // The top site comes first and so wins where both areas contain the title.
        for (QWidget *site : {top_.data(), bottom_.data()}) {
            if (!site || !site->isVisible())
                continue;
            QRect area(site->mapToGlobal(QPoint(0, 0)), site->size());
            if (auto *main = qobject_cast<QMainWindow *>(site)) {
                // The main window's top area: its tool bars and a band over the central widget.
                const int bottom = main->centralWidget() ? main->centralWidget()->y() : 0;
                // With the central widget at y = 60 the area is the upper 84 pixels of the main
                // window; without a central widget it is the band of 24 alone.
                area.setHeight(bottom + kTopBand);
            }
            if (area.contains(title)) {
                DockWindow(window_, site, window_->windowTitle());
                return;
            }
        }
    }

    QTimer stopped_;
    QPointer<QWidget> window_;
    QPointer<QWidget> bottom_, top_;
};

DragDocker *dockerOf(const QWidget *window) {
    QObject *o = window ? window->findChild<QObject *>(QLatin1String(kDockerName), Qt::FindDirectChildrenOnly) : nullptr;
    // DragDocker has no Q_OBJECT, so qobject_cast can't check the type. The cast relies on no
    // other direct child of the window bearing this name.
    return static_cast<DragDocker *>(o);
}

} // namespace

bool DockWindow(QWidget *window, QWidget *site, const QString &caption) {
    if (!window || !site)
        return false;
    // Docking again at the same site adds no second tab or bar, and the new caption is not
    // applied.
    if (DockSiteOf(window) == site)
        return true;
    // Read before any reparenting, because setParent hides the widget.
    const bool visible = window->isVisible();
    if (auto *tabs = qobject_cast<QTabWidget *>(site)) {
        // Leaving the old site first removes its tab or disposes of its tool bar.
        if (IsDocked(window))
            UndockWindow(window);
        tabs->addTab(window, caption);
        window->setVisible(visible);
        return true;
    }
    if (auto *main = qobject_cast<QMainWindow *>(site)) {
        if (IsDocked(window))
            UndockWindow(window);
        auto *bar = new QToolBar(caption, main);
        bar->setFloatable(true);
        bar->setMovable(true);
        auto *holder = new QWidget;
        holder->setObjectName(QLatin1String(kDockBarName));
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        window->setParent(holder, Qt::Widget);
        layout->addWidget(window);
        bar->addWidget(holder);
        main->addToolBar(Qt::TopToolBarArea, bar);
        // Inside the holder the window is shown in any case, and the bar carries the former
        // visibility: a window that was hidden ends up in a hidden bar.
        window->setVisible(true);
        bar->setVisible(visible);
        // Without a helper nothing watches the bar yet; EnableDragDocking makes up for that when
        // it is called later.
        if (DragDocker *d = dockerOf(window))
            d->watchBar(bar);
        return true;
    }
    return false;
}

void UndockWindow(QWidget *window) {
    if (!window)
        return;
    // Size, screen position and bar are all taken while the window still has its old parent, since
    // they can't be found from it after setParent.
    const QRect g = window->geometry();
    const QPoint global = window->mapToGlobal(QPoint(0, 0));
    QToolBar *bar = dockBarOf(window);
    if (QTabWidget *tabs = tabSiteOf(window))
        tabs->removeTab(tabs->indexOf(window));
    // setParent leaves the window hidden. Showing it again is up to the caller, as DockWindow does
    // with the visibility it saved.
    window->setParent(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    window->setGeometry(QRect(global, g.size()));
    // This can run inside the bar's own topLevelChanged signal, so the bar must outlive the call.
    // The window has already left the holder and is not deleted along with it.
    if (bar)
        bar->deleteLater();
}

QWidget *DockSiteOf(const QWidget *window) {
    if (QToolBar *bar = dockBarOf(window))
        return qobject_cast<QMainWindow *>(bar->parentWidget());
    return tabSiteOf(window);
}

bool IsDocked(const QWidget *window) { return DockSiteOf(window) != nullptr; }

void EnableDragDocking(QWidget *window, QWidget *bottomSite, QWidget *topSite) {
    // A second call changes nothing: the sites given first stay in force.
    if (!window || dockerOf(window))
        return;
    auto *d = new DragDocker(window, bottomSite, topSite);
    // A window docked before this call sits in a bar that no helper watches yet.
    if (QToolBar *bar = dockBarOf(window))
        d->watchBar(bar);
}

} // namespace JVMOI
