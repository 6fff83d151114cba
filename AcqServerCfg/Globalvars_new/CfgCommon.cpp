/*
 * Raises windows, switches groups of controls, selects rows, backs up files and describes them for
 * the configurator's windows, and keeps the pointer to its events binding. SetConfiguratorEvents
 * stores that pointer and gives the drivers' host a function that looks it up at each call, so
 * drivers follow a later change of binding. The widget helpers accept a null pointer and then do
 * nothing.
 */
#include "CfgCommon.h"

#include "MddModule.h"

#include "CommonUnits/EventsDll.h"
#include "CommonUnits/StationServerFiles.h"
#include "CommonUnits/VersionInfo.h"
#include "Platform/SafeFile.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QWidget>

namespace {
// Not owned: the binding must outlive its registration, or be replaced by null before it is
// destroyed.
TEvents *g_events = nullptr;
}

void SetConfiguratorEventsSettings(TEvents &events, void *criticalSection) {
    events.GroupNames = {"SDDMainGroup"};
    events.GroupDescriptions = {"Конфигуратор СДД"};
    events.MessageMode = 3;
    events.LibraryMessageMode = 3;
    events.Window = TopOwnerWindow();
    events.CriticalSection = criticalSection;
    events.AppName.clear();
}

void SetConfiguratorEvents(TEvents *events) {
    g_events = events;
    ConfiguratorHost().Events = [] {
        // Captures nothing and tests the binding when called, so the host can be set up before the
        // events are initialised and gets null until then.
        return g_events && g_events->Initialised
                   ? reinterpret_cast<const TMddEventsTable *>(g_events->FunctionTable())
                   : nullptr;
    };
}

TEvents *ConfiguratorEvents() {
    return g_events;
}

// The cast above hands one table type out as the other. This catches a function added to just one
// of them, but not a changed order.
static_assert(sizeof(TMddEventsTable) == sizeof(TEventsFunctions));

void BringWindowToFront(QWidget *window) {
    if (!window)
        return;
    if (QWidget *top = window->window()) {
        if (top->isMinimized())
            top->showNormal();
    }
    // Changing a window flag hides the widget in Qt, so its visibility is noted first and show()
    // is repeated after each change. Setting the flag and clearing it again lifts the window
    // without leaving it pinned on top.
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (visible)
        window->show();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (visible)
        window->show();
    window->raise();
    window->activateWindow();
}

void EnableChildControls(QWidget *parent, bool enabled, bool recursive) {
    if (!parent)
        return;
    // Visits direct children and leaves the parent itself alone. Widgets disabled by a recursive
    // call stay disabled when a later call without recursion enables only the first level.
    for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        child->setEnabled(enabled);
        if (recursive)
            EnableChildControls(child, enabled, true);
    }
}

void RepaintVisibleRows(QAbstractItemView *view) {
    if (!view)
        return;
    view->viewport()->update();
    const QModelIndex current = view->currentIndex();
    // Adds the current row to the selection; other selected rows stay selected.
    if (current.isValid() && view->selectionModel())
        view->selectionModel()->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

bool BackupFile(const std::string &file, const std::string &newExtension, bool move) {
    if (move)
        return TStationServerFiles::backupFile(file, newExtension);
    if (!QFileInfo::exists(QString::fromStdString(file)))
        return false;
    const QFileInfo info(QString::fromStdString(file));
    // Only the last extension is replaced, and the new one must bring its own dot: "a/x.v1.cfg"
    // with ".bak" gives "a/x.v1.bak".
    const QString target = info.path() + "/" + info.completeBaseName() + QString::fromStdString(newExtension);
    return platform::replaceFileWithCopy(file, QFile::encodeName(target).toStdString());
}

std::string GetFileDescription(const std::string &file) {
    std::string description;
    // A file whose version block cannot be read is treated like one with an empty description:
    // "lib/WDT.so" is then shown as "WDT".
    try {
        TVersionInfo v(file);
        description = v.GetFileDescription();
    } catch (...) {
    }
    if (!description.empty())
        return description;
    return QFileInfo(QString::fromStdString(file)).completeBaseName().toStdString();
}

void SelectFirstListItem(QAbstractItemView *view) {
    if (!view || !view->model() || view->model()->rowCount() == 0 || !view->selectionModel())
        return;
    // An existing selection is kept, so calling this again does not move the user's choice.
    if (view->selectionModel()->hasSelection())
        return;
    const QModelIndex first = view->model()->index(0, 0);
    view->setCurrentIndex(first);
    view->selectionModel()->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->setFocus();
}

// The index is taken without a parent, so in a tree it is the first top-level node.
void SelectFirstTreeNode(QAbstractItemView *view) {
    SelectFirstListItem(view);
}
