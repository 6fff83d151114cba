#include "JVDocking.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace JVMOI {

namespace {
QTabWidget *siteOf(const QWidget *window) {
    // A page's parent is the tab widget's stack.
    for (QWidget *p = window ? window->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(p))
            return tabs;
    return nullptr;
}
} // namespace

bool DockWindow(QWidget *window, QWidget *site, const QString &caption) {
    auto *tabs = qobject_cast<QTabWidget *>(site);
    if (!window || !tabs)
        return false;
    if (siteOf(window) == tabs)
        return true;
    const bool visible = window->isVisible();
    tabs->addTab(window, caption);
    window->setVisible(visible);
    return true;
}

void UndockWindow(QWidget *window) {
    if (!window)
        return;
    const QRect g = window->geometry();
    const QPoint global = window->mapToGlobal(QPoint(0, 0));
    if (QTabWidget *tabs = siteOf(window))
        tabs->removeTab(tabs->indexOf(window));
    window->setParent(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    window->setGeometry(QRect(global, g.size()));
}

bool IsDocked(const QWidget *window) {
    return siteOf(window) != nullptr;
}

} // namespace JVMOI
