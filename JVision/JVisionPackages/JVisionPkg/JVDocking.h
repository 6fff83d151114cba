#pragma once
// Docking of extension windows into the HMI's bottom dock site (a QTabWidget): docked, a window
// is a page of it; undocked, a floating tool window that stays on top.
#include <QString>

class QWidget;

namespace JVMOI {

// Makes window a page of site with that caption; false when site is not a tab widget.
bool DockWindow(QWidget *window, QWidget *site, const QString &caption);
// Takes window out of its dock site and makes it a floating tool window at its geometry.
void UndockWindow(QWidget *window);
// True while window is a page of a dock site.
bool IsDocked(const QWidget *window);

} // namespace JVMOI
