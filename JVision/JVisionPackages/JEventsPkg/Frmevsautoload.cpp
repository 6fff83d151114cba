/*
 * Keeps the events list in a tool window that can float or sit as a page of the bottom dock site,
 * and carries its settings between an XML node and the frame. Loading applies the node's geometry,
 * columns, groups and limits first, then docks and shows the window. The check mark of ViewItem,
 * the frame's Active flag and AdjustMode together decide whether the refresh timer runs. User
 * actions only set Changed, and the destructor writes the settings when that flag is up.
 */
#include "Frmevsautoload.h"

#include "Frmevscfg.h"
#include "JVDocking.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Does nothing for a floating window: the cast yields null when the dock site is not a tab widget.
void setTabShown(QWidget *window, bool shown) {
    if (auto *tabs = qobject_cast<QTabWidget *>(JVMOI::DockSiteOf(window)))
        tabs->setTabVisible(tabs->indexOf(window), shown);
}

// Shows the window; a page of the bottom site gets its tab back and is shown when it is the
// current page or the caller brings it forward (a page shown behind another would cover it).
void showWindow(QWidget *window, bool bringForward) {
    auto *tabs = qobject_cast<QTabWidget *>(JVMOI::DockSiteOf(window));
    if (!tabs) {
        window->show();
        return;
    }
    tabs->setTabVisible(tabs->indexOf(window), true);
    if (bringForward)
        tabs->setCurrentWidget(window);
    // Tested after the possible switch above, so a page just brought forward is shown too, while a
    // page left behind another only gets its tab back.
    if (tabs->currentWidget() == window)
        window->show();
}
} // namespace

// SettingsNode is a pugixml handle that does not own its data, so the document behind it must
// outlive this window, whose destructor still writes to it.
TfrmEvsAutoLoad::TfrmEvsAutoLoad(pugi::xml_node settings)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), SettingsNode(settings) {
    setObjectName(QStringLiteral("frmEvsAutoLoad"));
    setWindowTitle(QStringLiteral("События"));
    resize(673, 101);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FrameEvsList = new TFrameEvsList(this);
    layout->addWidget(FrameEvsList);
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    MPEvsCfg = PopupMenu->addAction(QStringLiteral("Настройка"));
    MPEvsCfg->setObjectName(QStringLiteral("MPEvsCfg"));
    MPEvsCfg->setToolTip(QStringLiteral("Настройка просмотра событий"));
    MPEvsCfg->setStatusTip(MPEvsCfg->toolTip());
    connect(MPEvsCfg, &QAction::triggered, this, &TfrmEvsAutoLoad::MPEvsCfgClick);
    ViewItem = new QAction(QStringLiteral("Просмотр событий"), this);
    ViewItem->setToolTip(QStringLiteral("Просмотр событий"));
    ViewItem->setCheckable(true);
    ViewItem->setChecked(true);
    connect(ViewItem, &QAction::triggered, this, &TfrmEvsAutoLoad::ViewItemClick);
    SettingsItem = new QAction(QStringLiteral("Просмотр событий"), this);
    SettingsItem->setToolTip(QStringLiteral("Настройка просмотра событий"));
    connect(SettingsItem, &QAction::triggered, this, &TfrmEvsAutoLoad::MPEvsCfgClick);
    // Fires for resizes made by code as well as by the mouse; the handler sorts them out.
    connect(FrameEvsList->ElTrEvs->header(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int) { FrameEvsListElTrEvsHeaderColumnResize(logical); });
    // Column 0 stays first even in set-up mode, when applyHeaderMode makes the sections movable.
    FrameEvsList->ElTrEvs->header()->setFirstSectionMovable(false);
    applyHeaderMode(false);
}

// The settings are saved before undocking because SaveSettings records Docked(); the other order
// would store a docked window as floating. The frame is a child widget and is still alive here. No
// exception may leave a destructor, as that would end the program, so failures are swallowed.
TfrmEvsAutoLoad::~TfrmEvsAutoLoad() {
    try {
        FrameEvsList->Timer->stop();
        if (Changed)
            SaveSettings();
        if (Docked())
            JVMOI::UndockWindow(this);
    } catch (...) {
    }
}

bool TfrmEvsAutoLoad::Docked() const { return JVMOI::IsDocked(this); }

void TfrmEvsAutoLoad::dock() {
    jevpkg::TPackageState &st = jevpkg::PkgState();
    if (!st.DockSites)
        return;
    QWidget *bottom = st.DockSites->GetBottomDockSite();
    JVMOI::EnableDragDocking(this, bottom, st.DockSites->GetTopDockSite());
    JVMOI::DockWindow(this, bottom, windowTitle());
}

// Reads what the node holds and keeps the current value for whatever is absent. An exception ends
// the reading at that point, but what was applied before it stays, and sizing, docking and showing
// below still run. While loading_ is set, column resizes made here are not taken for the user's
// and do not raise Changed.
void TfrmEvsAutoLoad::LoadSettings() {
    loading_ = true;
    bool dockIt = true;
    TFrameEvsList &f = *FrameEvsList;
    try {
        pugi::xml_node n = SettingsNode;
        if (n) {
            if (pugi::xml_attribute a = n.attribute("Dock"))
                dockIt = jevpkg::ParseBool(a.value());
            // Left and Top move the rectangle without changing its size, and Width and Height keep
            // its corner, so each attribute works without the others.
            QRect g = geometry();
            if (pugi::xml_attribute a = n.attribute("Left"))
                g.moveLeft(jevpkg::ParseInt(a.value()));
            if (pugi::xml_attribute a = n.attribute("Top"))
                g.moveTop(jevpkg::ParseInt(a.value()));
            if (pugi::xml_attribute a = n.attribute("Width"))
                g.setWidth(jevpkg::ParseInt(a.value()));
            if (pugi::xml_attribute a = n.attribute("Height"))
                g.setHeight(jevpkg::ParseInt(a.value()));
            setGeometry(g);
            if (pugi::xml_attribute a = n.attribute("Visible"))
                ViewItem->setChecked(jevpkg::ParseBool(a.value()));
            f.LoadSettings(n);
            f.ElTrEvs->setHorizontalScrollBarPolicy(f.HideHorzScrollBar ? Qt::ScrollBarAlwaysOff
                                                                        : Qt::ScrollBarAsNeeded);
            // The list names the visible columns by index, so all are hidden first: with entries 2
            // and 5, only those two end up shown. Without the element, visibility is left alone.
            if (pugi::xml_node cols = n.child("VisibleCols")) {
                for (int i = 0; i < jevpkg::kColumnCount; ++i)
                    f.SetColumnVisible(i, false);
                for (pugi::xml_node c : cols.children())
                    if (c.type() == pugi::node_element)
                        f.SetColumnVisible(jevpkg::ParseInt(c.text().get()), true);
            }
            const jevpkg::TEventsModelPtr &m = f.Model();
            if (pugi::xml_node ids = n.child("GroupsId"); ids && m && m->Config.DBs.DefaultDB) {
                for (pugi::xml_node c : ids.children()) {
                    if (c.type() != pugi::node_element)
                        continue;
                    // The stored ids are the default database's own, while the filter needs groups
                    // of the project's list. Each id is therefore turned into a name there and
                    // looked up by that name; an id or name that is not found is skipped.
                    const evs::TEvsGroup *own = m->Config.DBs.DefaultDB->Categs.FindGroupById(jevpkg::ParseInt(c.text().get()));
                    if (evs::TEvsGroup *g = own ? m->Config.Categs.FindGroupByName(own->Name) : nullptr)
                        f.Groups.push_back(g);
                }
            }
            if (pugi::xml_node c = n.child("CountEvents"))
                f.CntEvs = jevpkg::ParseInt(c.text().get());
            // Only the exact text "true" turns this on; "True" or "1" turns it off.
            if (pugi::xml_node c = n.child("ShowMsec"))
                f.ShowMsec = std::string(c.text().get()) == "true";
            if (pugi::xml_node c = n.child("RefreshT"))
                f.RefreshT = jevpkg::ParseInt(c.text().get());
        }
    } catch (...) {
    }
    f.ApplySizes();
    if (dockIt)
        dock();
    else if (jevpkg::PkgState().DockSites)
        JVMOI::EnableDragDocking(this, jevpkg::PkgState().DockSites->GetBottomDockSite(),
                                 jevpkg::PkgState().DockSites->GetTopDockSite());
    if (ViewItem->isChecked())
        showWindow(this, false);
    else
        setTabShown(this, false);
    // Only the flag is set here; SetAdjustMode and ViewItemClick start the timer according to it.
    f.Active = ViewItem->isChecked();
    loading_ = false;
}

void TfrmEvsAutoLoad::SaveSettings() {
    try {
        pugi::xml_node n = SettingsNode;
        if (!n)
            return;
        const QRect g = geometry();
        jevpkg::SetAttr(n, "Dock", jevpkg::BoolText(Docked()));
        jevpkg::SetAttr(n, "Left", g.left());
        jevpkg::SetAttr(n, "Top", g.top());
        jevpkg::SetAttr(n, "Width", g.width());
        jevpkg::SetAttr(n, "Height", g.height());
        jevpkg::SetAttr(n, "Visible", jevpkg::BoolText(ViewItem->isChecked()));
        // Children are rebuilt from nothing, so repeated saves do not pile up duplicates. This
        // must come before the frame writes its own elements into the same node.
        while (pugi::xml_node c = n.first_child())
            n.remove_child(c);
        FrameEvsList->SaveSettings(n);
        jevpkg::AddText(n, "CountEvents", std::to_string(FrameEvsList->CntEvs));
        jevpkg::AddText(n, "ShowMsec", FrameEvsList->ShowMsec ? "true" : "false");
        jevpkg::AddText(n, "RefreshT", std::to_string(FrameEvsList->RefreshT));
    } catch (...) {
    }
}

// Leaving set-up mode reloads the groups and sets a 100 ms interval, so the first tick comes
// almost at once. The timer runs only outside set-up mode and while the list is active.
void TfrmEvsAutoLoad::SetAdjustMode(bool mode) {
    AdjustMode = mode;
    TFrameEvsList &f = *FrameEvsList;
    if (!mode) {
        f.ReloadLocalGroups();
        f.Timer->setInterval(100);
    }
    if (!AdjustMode && f.Active)
        f.Timer->start();
    else
        f.Timer->stop();
    applyHeaderMode(mode);
}

void TfrmEvsAutoLoad::applyHeaderMode(bool adjust) {
    // Columns 1 to 17 are resized and moved with the mouse in set-up mode only.
    QHeaderView *h = FrameEvsList->ElTrEvs->header();
    h->setSectionsMovable(adjust);
    for (int i = 1; i < jevpkg::kColumnCount; ++i)
        h->setSectionResizeMode(i, adjust ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void TfrmEvsAutoLoad::ViewItemClick() {
    // The action has already flipped its mark.
    const bool mark = ViewItem->isChecked();
    TFrameEvsList &f = *FrameEvsList;
    if (mark) {
        showWindow(this, true);
    } else {
        // Runs closeEvent, which also hides the tab of a docked page. Clearing the mark in code
        // does not emit triggered, so this handler is not entered again.
        close();
        ViewItem->setChecked(false);
    }
    Changed = true;
    f.Active = mark;
    if (mark)
        f.Timer->setInterval(100);
    if (!AdjustMode && f.Active)
        f.Timer->start();
    else
        f.Timer->stop();
}

void TfrmEvsAutoLoad::closeEvent(QCloseEvent *event) {
    ViewItem->setChecked(false);
    FrameEvsList->Active = false;
    FrameEvsList->Timer->stop();
    Changed = true;
    setTabShown(this, false);
    QWidget::closeEvent(event);
}

void TfrmEvsAutoLoad::contextMenuEvent(QContextMenuEvent *event) {
    if (AdjustMode)
        PopupMenu->popup(event->globalPos());
}

// Reached both from the context menu, which opens in set-up mode only, and from SettingsItem. The
// scroll bar policy is reapplied because the dialog works on the frame's settings directly.
void TfrmEvsAutoLoad::MPEvsCfgClick() {
    if (ShowEvsCfg(FrameEvsList, QStringLiteral("Настройка просмотра событий"), false, 0, 0)) {
        Changed = true;
        FrameEvsList->ElTrEvs->setHorizontalScrollBarPolicy(
            FrameEvsList->HideHorzScrollBar ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    }
}

void TfrmEvsAutoLoad::FrameEvsListElTrEvsHeaderColumnResize(int column) {
    if (loading_ || column < 1 || column >= jevpkg::kColumnCount)
        return;
    TFrameEvsList &f = *FrameEvsList;
    // With a base width of 55 and a scale of 1.25 the product 68.75 is cut to 68, so a reported 68
    // is ignored and 80 is taken as the user's. The cast has to round as ApplySizes does, or its
    // own resizes would be recorded.
    const int shown = f.ElTrEvs->columnWidth(column);
    // ApplySizes sets exactly the scaled base width; only a user's resize differs from it.
    if (shown == static_cast<int>(f.BaseWidths[size_t(column)] * f.Scale))
        return;
    Changed = true;
    f.BaseWidths[size_t(column)] = shown;
}

void TfrmEvsAutoLoad::ApplyTransparency() {
    IJVTransparency *t = jevpkg::PkgState().Transparency;
    if (!t)
        return;
    const bool on = t->GetCurrentAlphaBlend();
    const uint8_t value = t->GetCurrentAlphaBlendValue();
    // Maps 0 to 255 onto Qt's 0.0 to 1.0, so 51 gives 0.2; with blending off the window is fully
    // opaque whatever the value.
    setWindowOpacity(on ? value / 255.0 : 1.0);
    FrameEvsList->AlphaBlend = on;
    FrameEvsList->AlphaBlendValue = value;
}
