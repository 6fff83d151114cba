#pragma once
// Docking of extension windows into the HMI's dock sites: the bottom site is a QTabWidget (a
// docked window is a page of it), the top site the main window, a QMainWindow (a docked window
// sits in a tool bar of its top area); undocked, a window is a floating tool window that stays on
// top. With drag docking, a floating window that stops moving with its title over a site docks there (over the
// main window: over its tool bars or the top 24 pixels of its central widget) and a tool bar
// dragged out of the top area undocks its window.
#include <QString>

class QWidget;

namespace JVMOI {

// Makes window a page of the tab widget site, or puts it into a tool bar of the main window site,
// with that caption; false when site is neither.
bool DockWindow(QWidget *window, QWidget *site, const QString &caption);
// Takes window out of its dock site and makes it a floating tool window at its geometry.
void UndockWindow(QWidget *window);
// True while window sits in a dock site.
bool IsDocked(const QWidget *window);
// The site window sits in (the tab widget or the main window), or nullptr.
QWidget *DockSiteOf(const QWidget *window);
// Docking by dragging for window over these sites (either may be null): a floating window whose
// title comes to lie over a site docks there; a tool bar dragged out undocks. The window's caption
// is its window title.
void EnableDragDocking(QWidget *window, QWidget *bottomSite, QWidget *topSite);

} // namespace JVMOI
