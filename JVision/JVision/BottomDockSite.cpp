/*
 * Moves windows between tab pages and floating windows by watching mouse and move events. There
 * are two ways back to a page: a drag begun on a tab is followed by the tab bar's own events and
 * ends at the button release, while a window moved later by itself is caught by dropTimer_ and
 * dropCheck. Both compare the mouse with DropArea and end in DockFloating. floating_ holds weak
 * pointers, so a window destroyed elsewhere simply drops out.
 */
#include "BottomDockSite.h"

#include "JVDocking.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTabBar>
#include <algorithm>

TBottomDockSite::TBottomDockSite(QWidget *parent) : QTabWidget(parent) {
    tabBar()->installEventFilter(this);
    // A floating window that stopped moving with the mouse over the tab strip docks again.
    dropTimer_.setSingleShot(true);
    // Each move restarts the timer, so the check runs 400 ms after the last one and not during the
    // movement.
    dropTimer_.setInterval(400);
    connect(&dropTimer_, &QTimer::timeout, this, [this] { dropCheck(); });
}

bool TBottomDockSite::UndockPage(int index) {
    // An index out of range gives null and so false. An unset Locked counts as unlocked.
    QWidget *page = widget(index);
    if (!page || (Locked && Locked()))
        return false;
    JVMOI::UndockWindow(page);
    page->show();
    // Lets eventFilter see the window's moves, which start the drop timer.
    page->installEventFilter(this);
    floating_.emplace_back(page);
    return true;
}

void TBottomDockSite::DockFloating(QWidget *window) {
    if (!window)
        return;
    window->removeEventFilter(this);
    // Also clears out entries whose window no longer exists.
    floating_.erase(std::remove_if(floating_.begin(), floating_.end(),
                                   [window](const QPointer<QWidget> &w) { return !w || w == window; }),
                    floating_.end());
    window->show();
    JVMOI::DockWindow(window, this, window->windowTitle());
    setCurrentWidget(window);
}

QRect TBottomDockSite::DropArea() const {
    if (count() > 0 && isVisible()) {
        const QPoint strip = tabBar()->mapToGlobal(QPoint(0, 0));
        // The full width of the site counts, not just the tabs: a site at x 100, 800 wide, with a
        // strip at y 900, 24 high, gives (100, 900) with size 800x24.
        return QRect(QPoint(mapToGlobal(QPoint(0, 0)).x(), strip.y()), QSize(width(), tabBar()->height()));
    }
    // The default QRect contains no point, so without EmptyDropArea nothing docks on an empty
    // site.
    return EmptyDropArea ? EmptyDropArea() : QRect();
}

std::vector<QWidget *> TBottomDockSite::FloatingWindows() const {
    std::vector<QWidget *> out;
    for (const QPointer<QWidget> &w : floating_)
        if (w && !JVMOI::IsDocked(w))
            out.push_back(w);
    return out;
}

void TBottomDockSite::dropCheck() {
    const QPoint at = QCursor::pos();
    if (!DropArea().contains(at))
        return;
    // Goes through a copy, since DockFloating changes floating_. Only the first window under the
    // mouse is docked.
    for (QWidget *w : FloatingWindows())
        if (w->isVisible() && w->frameGeometry().contains(at)) {
            DockFloating(w);
            return;
        }
}

bool TBottomDockSite::eventFilter(QObject *watched, QEvent *event) {
    if (watched == tabBar()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() == Qt::LeftButton) {
                // tabAt gives -1 beside the tabs, and then no drag can start.
                pressedTab_ = tabBar()->tabAt(e->position().toPoint());
                pressPoint_ = e->position().toPoint();
            }
            break;
        }
        case QEvent::MouseMove: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (!(e->buttons() & Qt::LeftButton))
                break;
            if (dragged_) {
                // The tab bar received the press, so it keeps getting the moves while the button
                // is down, even with the mouse far outside it.
                dragged_->move(e->globalPosition().toPoint() - dragOffset_);
                return true;
            }
            const QPoint p = e->position().toPoint();
            if (pressedTab_ >= 0 && !tabBar()->rect().contains(p) &&
                (p - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
                QWidget *page = widget(pressedTab_);
                // Reset before the attempt, so one press tries to undock once; after a refusal the
                // button must be pressed again.
                pressedTab_ = -1;
                // Off the strip: the page floats under the mouse until the button is released.
                if (page && UndockPage(indexOf(page))) {
                    dragged_ = page;
                    // Keeps the mouse inside the window: a page 500 wide is held 40 from its left
                    // edge, one 60 wide at 30.
                    dragOffset_ = QPoint(std::min(40, page->width() / 2), 10);
                    page->move(e->globalPosition().toPoint() - dragOffset_);
                }
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto *e = static_cast<QMouseEvent *>(event);
            pressedTab_ = -1;
            if (QWidget *w = dragged_) {
                // Cleared before docking, so the drag is over by the time the window becomes a
                // page.
                dragged_ = nullptr;
                // Released over the strip again: back to a page.
                if (DropArea().contains(e->globalPosition().toPoint()))
                    DockFloating(w);
                return true;
            }
            break;
        }
        case QEvent::Hide:
            // The last page left: the strip is gone and with it the drag.
            pressedTab_ = -1;
            dragged_ = nullptr;
            break;
        default:
            break;
        }
        return QTabWidget::eventFilter(watched, event);
    }
    // Moves made by a running tab drag are left out, because the button release decides those.
    if (event->type() == QEvent::Move && !dragged_) {
        for (const QPointer<QWidget> &w : floating_)
            if (w == watched && !JVMOI::IsDocked(w)) {
                dropTimer_.start();
                break;
            }
    }
    return QTabWidget::eventFilter(watched, event);
}
