// The alarm configurator's editing: the alarm tree and list, the passport tree and the drops
// between them.
#include "AlarmSetupMain.h"

#include "CommonUnits/Framepassp.h"

#include "CommonUnits/ParamPickerdll.h"
#include "Platform/Format/Format.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTabBar>

using namespace alarms;

namespace alarmsetup {

namespace {

QString u(const char *s) {
    return QString::fromUtf8(s);
}

// The hourglass for one operation.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Hands ownership of the item to the caller and closes the gap in the list; null when the item is
// not in it. Callers that delete use reset on the result, so the item is destroyed only after it
// has left the list.
template <class T> std::unique_ptr<T> takeFrom(std::vector<std::unique_ptr<T>> &list, const T *item) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == item) {
            std::unique_ptr<T> owned = std::move(*it);
            list.erase(it);
            return owned;
        }
    return nullptr;
}

// Position of the group among its siblings, or -1 when it is not in the list.
int indexIn(const TGroupList &list, const TGroup *g) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == g)
            return static_cast<int>(i);
    return -1;
}

} // namespace

// Wires the views, the editor and the drag handlers to the form. The selection models must exist
// by now, so the models have to be set on the views before this is called.
void TAlarmSetupMainForm::ConnectTrees() {
    connect(VTAlarms->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // Set while groups are deleted or passports dropped on the tree: the current index may
        // move then, and the editor must not be stored into a group that is going away.
        if (InFocusChange_)
            return;
        // Leaving a group stores the editor into it first.
        if (CurrentGroup)
            Editor->StoreGroupCfg(CurrentGroup);
        VTAlarmsFocusChanged();
    });
    connect(VTAlarms, &QTreeView::expanded, this, [this](const QModelIndex &i) {
        AlarmTree->NodeOf(i)->Expanded = true;
        AlarmTree->NodeChanged(AlarmTree->NodeOf(i));
    });
    connect(VTAlarms, &QTreeView::collapsed, this, [this](const QModelIndex &i) {
        TAlarmNode *collapsed = AlarmTree->NodeOf(i);
        collapsed->Expanded = false;
        AlarmTree->NodeChanged(collapsed);
        // Climbs from the focused node; if the path passes through a child of the collapsed node,
        // the focus would be hidden, so it moves up to the collapsed node itself.
        for (TAlarmNode *n = FocusedAlarmNode(); n; n = n->Parent)
            if (n->Parent == collapsed) {
                FocusAlarmNode(collapsed);
                break;
            }
    });
    VTAlarms->KeyDown = [this](QKeyEvent *e) {
        if (e->key() != Qt::Key_Delete)
            return false;
        TAlarmNode *n = FocusedAlarmNode();
        if (n && n->Kind == nkGroup && DelGroupAction->isEnabled())
            DelGroupActionExecute();
        // The key counts as handled even when there was nothing to delete, so the view does not
        // act on it.
        return true;
    };
    VTAlarms->DragOver = [this](const QString &s, const QModelIndex &t, TDropMode m) {
        return AlarmsDragOver(s, t, m);
    };
    VTAlarms->Drop = [this](const QString &s, const QModelIndex &t, TDropMode m) { AlarmsDragDrop(s, t, m); };

    connect(VTA->header(), &QHeaderView::sectionClicked, this, [this](int column) { VTAHeaderClick(column); });
    connect(VTA->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { VTAFocusChanged(); });
    VTA->KeyDown = [this](QKeyEvent *e) {
        if (e->key() != Qt::Key_Delete)
            return false;
        if (DelAlarmActionEnabled())
            DelAlarmActionExecute();
        return true;
    };
    VTA->DragOver = [this](const QString &s, const QModelIndex &, TDropMode) {
        return s == "VTPassports" && PasspDropOnListAccepted();
    };
    VTA->Drop = [this](const QString &, const QModelIndex &, TDropMode) { DropPassportsOnList(); };

    VTPassports->setAcceptDrops(false);
    connect(VTPassports, &QTreeView::doubleClicked, this, [this] {
        if (PasspInfoActionEnabled())
            PasspInfoActionExecute();
    });
    connect(VTPassports, &QTreeView::collapsed, this, [this](const QModelIndex &i) {
        if (!i.parent().isValid())
            VTPassports->expand(i); // top-level nodes stay open
    });
    connect(VTPassports->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateActionStates(); });

    connect(PageControl, &QTabWidget::currentChanged, this, [this] { UpdateGroupActions(); });
    Editor->NoteChange = [this] { NoteChange(CurrentGroup); };
    Editor->GroupChanged = [this](TGroup *g) {
        // A group without a parent is the top group of a station and is looked up among the
        // station nodes, which are the root's children; other groups have a node of their own.
        if (TAlarmNode *n = g->Parent ? AlarmTree->FindGroupNode(g) : nullptr)
            AlarmTree->NodeChanged(n);
        else
            for (const auto &s : AlarmTree->Root()->Children)
                if (s->Group == g)
                    AlarmTree->NodeChanged(s.get());
        // Groups that inherit the settings change with it.
        VTAlarms->viewport()->update();
        PaintTabs();
    };
    Editor->OwnCfgSwitched = [this](TGroup *) { PaintTabs(); };
}

// ---- alarm tree ----

TAlarmNode *TAlarmSetupMainForm::FocusedAlarmNode() const {
    const QModelIndex i = VTAlarms->currentIndex();
    return i.isValid() ? AlarmTree->NodeOf(i) : nullptr;
}

TStation *TAlarmSetupMainForm::StationOf(const TAlarmNode *node) const {
    return node && node->Group ? node->Group->Station : nullptr;
}

// Makes the node current and brings the form in line with it. Setting an index that is already
// current raises no currentChanged, so in that case the selection is restored and, if CurrentGroup
// has fallen behind, the focus handler is called directly. A node without a valid index is
// ignored.
void TAlarmSetupMainForm::FocusAlarmNode(TAlarmNode *node) {
    const QModelIndex i = AlarmTree->IndexOf(node);
    if (!i.isValid())
        return;
    if (VTAlarms->currentIndex() == i) {
        VTAlarms->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect);
        if (CurrentGroup != node->Group)
            VTAlarmsFocusChanged();
    } else {
        VTAlarms->setCurrentIndex(i);
    }
    VTAlarms->scrollTo(i);
}

// Rebuilds everything that depends on the focused node: CurrentGroup, the alarm list, the editor,
// the counts and the actions. It overwrites CurrentGroup, so the editor's contents for the old
// group must be stored before the call, as the currentChanged handler does.
void TAlarmSetupMainForm::VTAlarmsFocusChanged() {
    TAlarmNode *n = FocusedAlarmNode();
    CurrentGroup = n ? n->Group : nullptr;
    AlarmList->SetGroup(CurrentGroup);
    if (n) {
        // Filling the editor must not alter whether there is something to save, so the state of
        // the save action is put back afterwards.
        const bool saveEnabled = SaveAction->isEnabled();
        Editor->ShowGroupCfg(CurrentGroup, n->Kind == nkStation);
        SaveAction->setEnabled(saveEnabled);
        UpdateGroupActions();
    }
    ShowCounts();
    if (AlarmList->Count() > 0) {
        WaitCursor wait;
        AlarmList->Sort();
    }
    PaintTabs();
    UpdateActionStates();
}

void TAlarmSetupMainForm::UpdateGroupActions() {
    const bool group = CurrentGroup != nullptr;
    PageControl->setTabVisible(0, group);
    PageControl->setTabVisible(1, group);
    AddGroupAction->setEnabled(group);
    // The top group of a station has no parent and cannot be deleted.
    DelGroupAction->setEnabled(group && CurrentGroup->Parent);
    UpdateActionStates();
}

void TAlarmSetupMainForm::UpdateActionStates() {
    DelAlarmAction->setEnabled(DelAlarmActionEnabled());
    AlarmInfoAction->setEnabled(AlarmInfoActionEnabled());
    PasspInfoAction->setEnabled(PasspInfoActionEnabled());
    GotoAlarmAction->setEnabled(GotoAlarmActionEnabled());
}

// Tab captions are greyed while the group takes its settings from its parent, that is, when it has
// a parent and no OwnCfg. A station's top group is therefore never grey.
void TAlarmSetupMainForm::PaintTabs() {
    const bool inherits = CurrentGroup && CurrentGroup->Parent && !CurrentGroup->OwnCfg;
    const QColor text =
        inherits ? palette().color(QPalette::Disabled, QPalette::WindowText) : palette().color(QPalette::ButtonText);
    for (int i = 0; i < PageControl->count(); ++i)
        PageControl->tabBar()->setTabTextColor(i, text);
}

// The new group exists in the data before its node does. Focusing the node then runs the focus
// handler, which stores the editor into the parent before showing the new group.
void TAlarmSetupMainForm::AddGroupActionExecute() {
    TAlarmNode *parentNode = FocusedAlarmNode();
    if (!CurrentGroup || !parentNode)
        return;
    TGroup *parent = CurrentGroup;
    TGroup *g = parent->AddGroup();
    g->MakeDefaultName();
    NoteChange(parent);
    TAlarmNode *n = AlarmTree->AddNode(parentNode, g, nkGroup);
    VTAlarms->expand(AlarmTree->IndexOf(parentNode));
    FocusAlarmNode(n);
    VTAlarms->scrollTo(AlarmTree->IndexOf(n));
}

void TAlarmSetupMainForm::DelGroupActionExecute() {
    TAlarmNode *node = FocusedAlarmNode();
    if (!CurrentGroup || !CurrentGroup->Parent || !node || node->Kind != nkGroup)
        return;
    if (ShowMessageBox(u("Удалить выделенную группу алармов?"), u("Подтвердите удаление"), mbQuestion) != idYes)
        return;
    // The node to focus afterwards is picked while the siblings are still in place: the one above,
    // else the one below, else the parent. With three groups, deleting row 2 goes to row 1 and
    // deleting row 0 goes to the old row 1; an only child gives its parent.
    TAlarmNode *parentNode = node->Parent;
    const int row = node->Row();
    TAlarmNode *next =
        row > 0 ? parentNode->Children[row - 1].get()
                : (row + 1 < static_cast<int>(parentNode->Children.size()) ? parentNode->Children[row + 1].get()
                                                                           : parentNode);
    TGroup *group = CurrentGroup;
    TGroup *parent = group->Parent;
    // From here until the group is destroyed nothing may reach it: the focus handler is muted,
    // CurrentGroup and the alarm list let go of it, and its node goes first because the node
    // points to it.
    InFocusChange_ = true;
    CurrentGroup = nullptr;
    AlarmList->SetGroup(nullptr);
    AlarmTree->DeleteNode(node);
    // The group goes with its subgroups and alarms; their passports lose their alarms.
    takeFrom(parent->Groups, group).reset();
    // The filtered views depend on which passports have alarms, so they are rebuilt; the full view
    // only needs repainting.
    if (PasspViewMode != pvAll)
        RefreshPassportView();
    VTPassports->viewport()->update();
    InFocusChange_ = false;
    // The guard is off again, so this shows the next group. CurrentGroup is null at this point,
    // which makes FocusAlarmNode refresh the form even if the view had already moved to that node
    // by itself.
    FocusAlarmNode(next);
    if (CurrentGroup != next->Group)
        VTAlarmsFocusChanged();
    NoteChange(parent);
}

std::vector<TAlarm *> TAlarmSetupMainForm::SelectedAlarms() const {
    std::vector<TAlarm *> out;
    for (const QModelIndex &i : VTA->SelectedRows())
        if (TAlarm *a = AlarmList->AlarmAt(i.row()))
            out.push_back(a);
    return out;
}

// Selects the alarm's row, on top of the present selection if add is set. The current index is
// moved with NoUpdate, otherwise the move itself could change the selection just made. An alarm
// that is not listed is ignored.
void TAlarmSetupMainForm::SelectAlarm(const TAlarm *alarm, bool add) {
    const int row = AlarmList->RowOf(alarm);
    if (row < 0)
        return;
    const QModelIndex i = AlarmList->index(row, 0);
    VTA->selectionModel()->select(i, (add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
                                         QItemSelectionModel::Rows);
    VTA->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
}

bool TAlarmSetupMainForm::DelAlarmActionEnabled() const {
    return PageControl->currentWidget() == AlarmsTabSheet && VTA->selectionModel() &&
           VTA->selectionModel()->hasSelection();
}

void TAlarmSetupMainForm::DelAlarmActionExecute() {
    if (!CurrentGroup)
        return;
    if (ShowMessageBox(u("Удалить выделенные алармы?"), u("Подтвердите удаление"), mbQuestion) != idYes)
        return;
    // The alarms are collected before the list is emptied, since the selection is read through the
    // list's rows. The list then shows no group while alarms are destroyed, so it holds no row for
    // a deleted one.
    const std::vector<TAlarm *> selected = SelectedAlarms();
    TGroup *group = CurrentGroup;
    AlarmList->SetGroup(nullptr);
    for (TAlarm *a : selected)
        takeFrom(group->Alarms, a).reset();
    RefreshAlarmList();
    if (PasspViewMode != pvAll)
        RefreshPassportView();
    VTPassports->viewport()->update();
    ShowCounts();
    NoteChange(group);
}

bool TAlarmSetupMainForm::AlarmInfoActionEnabled() const {
    return PageControl->currentWidget() == AlarmsTabSheet && SelectedAlarms().size() == 1;
}

void TAlarmSetupMainForm::AlarmInfoActionExecute() {
    const std::vector<TAlarm *> selected = SelectedAlarms();
    // Checked again here because the action may be triggered with a different selection or without
    // the parameter picker loaded.
    if (selected.size() != 1 || !ParamPicker || !ParamPicker->Loaded())
        return;
    const TPasspHead head = selected.front()->Key.Head();
    const QPoint at = VTA->mapToGlobal(QPoint(0, 0)) + QPoint(5, 5);
    ParamPicker->SPSHOWPASSPORTINFOBLEND(&head, at.x(), at.y(), 255);
}

// Shows CurrentGroup afresh after its alarms have changed. Counterpart of the SetGroup(nullptr)
// that callers make before touching the alarms; the selection is lost, so a caller that wants rows
// selected must do it afterwards.
void TAlarmSetupMainForm::RefreshAlarmList() {
    VTA->clearSelection();
    AlarmList->SetGroup(CurrentGroup);
    AlarmList->Sort();
    UpdateActionStates();
}

void TAlarmSetupMainForm::ShowCounts() {
    if (!FocusedAlarmNode() || !CurrentGroup) {
        StatusPanel1->clear();
        return;
    }
    using platform::format::formatFloat;
    // The first number counts the alarms directly in the group, the one in brackets comes from the
    // group's AlarmCount.
    StatusPanel1->setText(u("Параметров: ") +
                          QString::fromStdString(formatFloat("0", double(CurrentGroup->Alarms.size()))) + " (" +
                          QString::fromStdString(formatFloat("0", CurrentGroup->AlarmCount())) + ")");
}

// A click on the sorted column turns the direction round; a click on another column keeps it.
// Sorted ascending by column 1, a click on 1 gives descending, and a click on 2 after that sorts
// descending by 2.
void TAlarmSetupMainForm::VTAHeaderClick(int column) {
    if (column == AlarmList->SortColumn)
        AlarmList->SortDirection =
            AlarmList->SortDirection == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        AlarmList->SortColumn = column;
    VTA->header()->setSortIndicator(AlarmList->SortColumn, AlarmList->SortDirection);
    WaitCursor wait;
    AlarmList->Sort();
    const QModelIndexList selected = VTA->SelectedRows();
    if (!selected.isEmpty())
        VTA->scrollTo(selected.front());
}

void TAlarmSetupMainForm::VTAFocusChanged() {
    UpdateGroupActions();
    // The alarm's passport in the passport tree.
    const std::vector<TAlarm *> selected = SelectedAlarms();
    // The passport is followed only for a single alarm that has one. The view of passports without
    // alarms cannot show it, so the passport tree is left as it is there.
    if (PageControl->currentWidget() != AlarmsTabSheet || selected.size() != 1 || !selected.front()->PasspEntry ||
        PasspViewMode == pvWithoutAlarm)
        return;
    SelectPasspNode(PasspModel->FindPassport(selected.front()->PasspEntry));
}

void TAlarmSetupMainForm::SelectPasspNode(TPasspNode *node) {
    const QModelIndex i = PasspView->IndexOf(node);
    if (!i.isValid())
        return;
    // All ancestors are opened first, since a row under a collapsed node could not be scrolled
    // into view.
    for (QModelIndex p = i.parent(); p.isValid(); p = p.parent())
        VTPassports->expand(p);
    VTPassports->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    VTPassports->scrollTo(i);
}

// ---- drops on the alarm tree ----

bool TAlarmSetupMainForm::GroupDropAccepted(TAlarmNode *dragged, TAlarmNode *target, TDropMode mode) const {
    // Only groups are moved, never stations, and not onto the root, which is also what a drop on
    // empty space stands for.
    if (!dragged || !target || target == AlarmTree->Root() || target == dragged || dragged->Kind != nkGroup ||
        mode == TDropMode::Nowhere)
        return false;
    if (StationOf(dragged) != StationOf(target))
        return false;
    // Refuses a target inside the dragged group: the group would become its own ancestor.
    for (const TAlarmNode *n = target; n; n = n->Parent)
        if (n == dragged)
            return false;
    // The rest turns down drops that would change nothing. Among A, B, C with B dragged, above C
    // and below A leave B where it is and are refused; above A and below C are accepted.
    const int row = dragged->Row();
    const auto &siblings = dragged->Parent->Children;
    switch (mode) {
    case TDropMode::On:
        // A drop on a group makes the dragged one its first child, so only a group that is already
        // first there is refused.
        return !(dragged->Parent == target && row == 0);
    case TDropMode::Above:
        return target->Kind == nkGroup &&
               !(row + 1 < static_cast<int>(siblings.size()) && siblings[row + 1].get() == target);
    case TDropMode::Below:
        return target->Kind == nkGroup && !(row > 0 && siblings[row - 1].get() == target);
    default:
        return false;
    }
}

// Moves the group in the data and its node in the tree to the same place. Expects a pair that
// GroupDropAccepted has let through: for a drop above or below, the target's group must have a
// parent.
void TAlarmSetupMainForm::MoveGroup(TAlarmNode *dragged, TAlarmNode *target, TDropMode mode) {
    TGroup *g = dragged->Group;
    TGroup *oldParent = g->Parent;
    TGroup *newParent = mode == TDropMode::On ? target->Group : target->Group->Parent;
    TAlarmNode *newParentNode = mode == TDropMode::On ? target : target->Parent;
    int pos = 0;
    // The position counts the list after the group has been taken out, so a target behind it in
    // the same list has moved up by one. In A, B, C, D, dropping A below C gives t = 2 and
    // position 2: B, C, D becomes B, C, A, D. Dropping D above B gives position 1 with no
    // correction.
    if (mode != TDropMode::On) {
        const int t = indexIn(newParent->Groups, target->Group);
        const bool before = oldParent == newParent && indexIn(oldParent->Groups, g) < t;
        pos = mode == TDropMode::Above ? (before ? t - 1 : t) : (before ? t : t + 1);
    }
    // Ownership passes through this pointer; the group object stays the same, so g, its node and
    // CurrentGroup remain valid.
    std::unique_ptr<TGroup> owned = takeFrom(oldParent->Groups, g);
    pos = std::clamp(pos, 0, static_cast<int>(newParent->Groups.size()));
    newParent->Groups.insert(newParent->Groups.begin() + pos, std::move(owned));
    const bool moved = oldParent != newParent;
    g->Parent = newParent;
    AlarmTree->MoveNode(dragged, newParentNode, pos);
    // An inheriting group shows its new parent's settings.
    if (moved && !g->OwnCfg && g == CurrentGroup) {
        const bool saveEnabled = SaveAction->isEnabled();
        Editor->ShowGroupCfg(g, false);
        SaveAction->setEnabled(saveEnabled);
    }
    NoteChange(newParent);
    // Within one parent only the order changed, and noting that parent once is enough.
    if (moved)
        NoteChange(oldParent);
    VTAlarms->viewport()->update();
    VTAlarms->scrollTo(AlarmTree->IndexOf(dragged));
}

// Alarms may move only within their station, and not to the focused node, where they already are.
bool TAlarmSetupMainForm::AlarmsMoveAccepted(TAlarmNode *target) const {
    TAlarmNode *focused = FocusedAlarmNode();
    return target && target != AlarmTree->Root() && target != focused && CurrentGroup &&
           StationOf(target) == CurrentGroup->Station && VTA->selectionModel()->hasSelection();
}

void TAlarmSetupMainForm::MoveAlarms(TAlarmNode *target) {
    const std::vector<TAlarm *> selected = SelectedAlarms();
    TGroup *from = CurrentGroup;
    TGroup *to = target->Group;
    // Emptied after the selection was read and before alarms leave the source group, so the list
    // never shows rows for alarms that have gone. RefreshAlarmList brings it back, still on the
    // source group.
    AlarmList->SetGroup(nullptr);
    for (TAlarm *a : selected) {
        std::unique_ptr<TAlarm> owned = takeFrom(from->Alarms, a);
        if (!owned)
            continue;
        // The alarm's link to its group has to change together with the owning list; deletion and
        // rebinding find the owner through it.
        owned->Group = to;
        to->Alarms.push_back(std::move(owned));
    }
    NoteChange(from);
    NoteChange(to);
    RefreshAlarmList();
    ShowCounts();
}

// The source name decides which rule applies. A position over no node is taken as the root, which
// each of the rules refuses. Alarms and passports can only be dropped on a node, groups also
// between nodes.
bool TAlarmSetupMainForm::AlarmsDragOver(const QString &source, const QModelIndex &target, TDropMode mode) {
    TAlarmNode *t = target.isValid() ? AlarmTree->NodeOf(target) : AlarmTree->Root();
    if (source == "VTAlarms")
        return GroupDropAccepted(FocusedAlarmNode(), t, mode);
    if (source == "VTA")
        return mode == TDropMode::On && AlarmsMoveAccepted(t);
    if (source == "VTPassports")
        return mode == TDropMode::On && PasspDropOnTreeAccepted(t);
    return false;
}

// Repeats no checks of its own: it relies on AlarmsDragOver having accepted the same source,
// target and mode, since the group and alarm moves use the target directly.
void TAlarmSetupMainForm::AlarmsDragDrop(const QString &source, const QModelIndex &target, TDropMode mode) {
    TAlarmNode *t = target.isValid() ? AlarmTree->NodeOf(target) : AlarmTree->Root();
    if (source == "VTAlarms")
        MoveGroup(FocusedAlarmNode(), t, mode);
    else if (source == "VTA")
        MoveAlarms(t);
    else if (source == "VTPassports")
        DropPassportsOnTree(t);
}

// ---- passport tree ----

TPasspNode *TAlarmSetupMainForm::FocusedPasspNode() const {
    const QModelIndex i = VTPassports->currentIndex();
    return i.isValid() ? PasspView->NodeOf(i) : nullptr;
}

std::vector<TPasspNode *> TAlarmSetupMainForm::SelectedPasspNodes() const {
    std::vector<TPasspNode *> out;
    for (const QModelIndex &i : VTPassports->SelectedRows())
        out.push_back(PasspView->NodeOf(i));
    return out;
}

// Station of the focused passport node, or -1 with no focus or on a top-level node. The drop
// checks need a value of 0 or more, so top-level nodes cannot be dropped.
int TAlarmSetupMainForm::FocusedPasspStation() const {
    const TPasspNode *n = FocusedPasspNode();
    if (!n || n->Parent == PasspModel->Root())
        return -1;
    return n->StationId();
}

void TAlarmSetupMainForm::SetPasspViewMode(int mode) {
    // Indexed by the mode, so the order of the items must match the view mode constants and the
    // mode must be 0 to 2.
    QAction *items[] = {ShowAllPasspsMenuItem, ShowWithAlarmsMenuItem, ShowWithoutAlarmsMenuItem};
    items[mode]->setChecked(true);
    if (mode == PasspViewMode)
        return;
    PasspViewMode = mode;
    RefreshPassportView();
}

void TAlarmSetupMainForm::RefreshPassportView() {
    // The node is remembered, not its index, because changing the mode can move or hide rows. Its
    // index is looked up again once the filter is in place.
    TPasspNode *focused = FocusedPasspNode();
    VTPassports->setUpdatesEnabled(false);
    PasspView->SetMode(PasspViewMode);
    for (int i = 0; i < PasspView->rowCount(); ++i)
        VTPassports->expand(PasspView->index(i, 0));
    VTPassports->setUpdatesEnabled(true);
    // A node that became invisible is deselected; the focused one leaves the tree without focus.
    const QModelIndex now = focused ? PasspView->IndexOf(focused) : QModelIndex();
    if (focused && !now.isValid())
        VTPassports->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    else if (now.isValid()) {
        VTPassports->selectionModel()->setCurrentIndex(now, QItemSelectionModel::NoUpdate);
        VTPassports->scrollTo(now);
    }
    UpdateActionStates();
}

// Flattens the selected nodes into passports. A group contributes those the current view mode lets
// through, so passports hidden by the filter are not dropped along with it.
std::vector<TJLPassp *> TAlarmSetupMainForm::CollectDropped(const std::vector<TPasspNode *> &nodes) const {
    std::vector<TJLPassp *> out;
    for (TPasspNode *n : nodes) {
        if (n->Kind == nkPasspGroup)
            n->Group->CollectPassports(out, PasspViewMode);
        else if (n->Passport)
            out.push_back(n->Passport);
    }
    return out;
}

// Asks once for the whole drop, as soon as one passport with an alarm is found. The answer is yes,
// no or cancel, or 0 when there was no need to ask; callers treat 0 like yes.
int TAlarmSetupMainForm::AskRebind(const std::vector<TJLPassp *> &passports) const {
    for (const TJLPassp *p : passports)
        if (p->Alarm)
            return const_cast<TAlarmSetupMainForm *>(this)->ShowMessageBox(
                u("В списке переносимых паспортов\nприсутствуют паспорта,\nдля которых уже созданы алармы!\n\n"
                  "Перепривязать данные паспорта?"),
                u("Внимание!"), mbWarningYesNoCancel);
    return 0; // no passport has an alarm: nothing asked
}

bool TAlarmSetupMainForm::PasspDropOnListAccepted() const {
    TAlarmNode *focused = FocusedAlarmNode();
    if (!focused || !CurrentGroup || !CurrentGroup->Station)
        return false;
    const int station = FocusedPasspStation();
    return station >= 0 && station == CurrentGroup->Station->StationId && VTPassports->selectionModel()->hasSelection();
}

void TAlarmSetupMainForm::DropPassportsOnList() {
    const std::vector<TPasspNode *> nodes = SelectedPasspNodes();
    if (nodes.empty() || !CurrentGroup)
        return;
    std::vector<TJLPassp *> passports;
    {
        WaitCursor wait;
        passports = CollectDropped(nodes);
    }
    if (passports.empty())
        return;
    const int answer = AskRebind(passports);
    if (answer == idCancel)
        return;
    // No keeps the existing bindings: passports that have an alarm are left out and the others go
    // on. If none is left, nothing has been touched yet.
    if (answer == idNo) {
        std::erase_if(passports, [](const TJLPassp *p) { return p->Alarm != nullptr; });
        if (passports.empty())
            return;
    }
    TGroup *group = CurrentGroup;
    AlarmList->SetGroup(nullptr);
    std::vector<TGroup *> losing;
    for (TJLPassp *p : passports) {
        // The old group has to be noted before BindPassport, as the passport's alarm belongs to
        // the target group afterwards. A group may be listed several times.
        if (p->Alarm && p->Alarm->Group != group)
            losing.push_back(p->Alarm->Group);
        BindPassport(group->Alarms, *p, *group);
    }
    VTPassports->clearSelection();
    if (PasspViewMode != pvAll)
        RefreshPassportView();
    // The rows must be filled and sorted before the new alarms are selected, because SelectAlarm
    // looks up each alarm's row and the refresh clears the selection.
    RefreshAlarmList();
    for (const TJLPassp *p : passports)
        SelectAlarm(p->Alarm, true);
    VTA->setFocus();
    ShowCounts();
    const QModelIndexList selected = VTA->SelectedRows();
    if (!selected.isEmpty())
        VTA->scrollTo(selected.front());
    VTPassports->viewport()->update();
    for (TGroup *g : losing)
        NoteChange(g);
    NoteChange(group);
}

bool TAlarmSetupMainForm::PasspDropOnTreeAccepted(TAlarmNode *target) const {
    if (!target || target == AlarmTree->Root() || !StationOf(target))
        return false;
    const int station = FocusedPasspStation();
    return station >= 0 && station == StationOf(target)->StationId && VTPassports->selectionModel()->hasSelection();
}

// Copies a passport group as an alarm group under the target, subgroups included. Passports the
// view hides are skipped, as are bound ones when the answer was no; the groups are created even if
// none of their passports is taken. Only the outermost call passes last, so the caller gets the
// top new group and not a nested one.
void TAlarmSetupMainForm::DropPasspGroup(const TPasspGroup &source, TGroup &target, TAlarmNode *targetNode, int answer,
                                         TAlarmNode **last) {
    TGroup *g = target.AddGroup();
    g->Name = source.Name;
    for (const auto &p : source.Passports) {
        if (!TPasspFilterModel::PassportFits(*p, PasspViewMode))
            continue;
        if (p->Alarm && answer == idNo)
            continue;
        // Must precede the binding, while the alarm still names the group that loses it.
        if (p->Alarm)
            NoteChange(p->Alarm->Group);
        BindPassport(g->Alarms, *p, *g);
    }
    TAlarmNode *n = AlarmTree->AddNode(targetNode, g, nkGroup);
    if (last)
        *last = n;
    for (const auto &sub : source.Groups)
        DropPasspGroup(*sub, *g, n, answer, nullptr);
}

void TAlarmSetupMainForm::DropPassportsOnTree(TAlarmNode *target) {
    const std::vector<TPasspNode *> nodes = SelectedPasspNodes();
    if (nodes.empty() || !target || !target->Group)
        return;
    std::vector<TJLPassp *> passports;
    {
        WaitCursor wait;
        passports = CollectDropped(nodes);
    }
    // The collected passports serve only for the question; the drop below walks the nodes, to keep
    // the group structure. An empty result does not end the drop, since a group without passports
    // still creates an alarm group.
    const int answer = AskRebind(passports);
    // The stored answer is used below only for passports that have an alarm, so it may stay as it
    // was when nothing was asked.
    if (answer != 0)
        RebindAnswer = answer;
    if (answer == idCancel)
        return;
    const bool targetFocused = target == FocusedAlarmNode();
    // Adding nodes must not set off the focus handler halfway, and the list is emptied because the
    // shown group may lose alarms to the target as well as gain them.
    InFocusChange_ = true;
    if (targetFocused || CurrentGroup)
        AlarmList->SetGroup(nullptr);
    TAlarmNode *last = nullptr;
    TGroup *group = target->Group;
    for (TPasspNode *n : nodes) {
        if (n->Kind == nkPasspGroup) {
            DropPasspGroup(*n->Group, *group, target, RebindAnswer, &last);
            VTAlarms->expand(AlarmTree->IndexOf(target));
            NoteChange(group);
        } else if (n->Passport) {
            TJLPassp *p = n->Passport;
            if (p->Alarm && RebindAnswer == idNo)
                continue;
            if (p->Alarm)
                NoteChange(p->Alarm->Group);
            BindPassport(group->Alarms, *p, *group);
            NoteChange(group);
        }
    }
    // Released before the focus moves, so that FocusAlarmNode stores the editor and shows the new
    // group in the ordinary way.
    InFocusChange_ = false;
    VTPassports->clearSelection();
    if (PasspViewMode != pvAll)
        RefreshPassportView();
    if (targetFocused || CurrentGroup)
        RefreshAlarmList();
    // The last group created gets the focus; if only single passports were dropped, the target
    // does.
    FocusAlarmNode(last ? last : target);
    VTAlarms->setFocus();
    ShowCounts();
    VTPassports->viewport()->update();
}

bool TAlarmSetupMainForm::LockDropAccepted() const {
    const TPasspNode *n = FocusedPasspNode();
    // A lock takes only a discrete parameter, and only from the station of the current group.
    return n && n->Kind == nkPassport && n->Passport->ValueKind == vtDiscrete && CurrentGroup &&
           CurrentGroup->Station && n->Passport->Key.StId == CurrentGroup->Station->StationId;
}

void TAlarmSetupMainForm::DropOnLockFrame() {
    if (!LockDropAccepted())
        return;
    Editor->LockPasspFrame->SetPassportNotify(FocusedPasspNode()->Passport->Key.Head());
}

bool TAlarmSetupMainForm::AddPasspsActionEnabled() const {
    // The passport tree must have the focus, which tells this action apart from a drop made with
    // the mouse.
    return VTPassports->hasFocus() && PasspDropOnListAccepted();
}

void TAlarmSetupMainForm::AddPasspsActionExecute() {
    if (!AddPasspsActionEnabled())
        return;
    DropPassportsOnList();
    // DropPassportsOnList leaves the focus in the alarm list; returning it lets the action be used
    // again at once.
    VTPassports->setFocus();
}

bool TAlarmSetupMainForm::PasspInfoActionEnabled() const {
    const std::vector<TPasspNode *> s = SelectedPasspNodes();
    return s.size() == 1 && s.front()->Kind == nkPassport;
}

void TAlarmSetupMainForm::PasspInfoActionExecute() {
    const std::vector<TPasspNode *> s = SelectedPasspNodes();
    if (s.size() != 1 || s.front()->Kind != nkPassport || !ParamPicker || !ParamPicker->Loaded())
        return;
    const TPasspHead head = s.front()->Passport->Key.Head();
    const QPoint at = VTPassports->mapToGlobal(QPoint(0, 0)) + QPoint(5, 5);
    ParamPicker->SPSHOWPASSPORTINFOBLEND(&head, at.x(), at.y(), 255);
}

bool TAlarmSetupMainForm::GotoAlarmActionEnabled() const {
    // No passport in this view has an alarm to go to.
    if (PasspViewMode == pvWithoutAlarm)
        return false;
    const std::vector<TPasspNode *> s = SelectedPasspNodes();
    return s.size() == 1 && s.front()->Kind == nkPassport && s.front()->Passport->Alarm;
}

void TAlarmSetupMainForm::GotoAlarmActionExecute() {
    const std::vector<TPasspNode *> s = SelectedPasspNodes();
    if (s.size() != 1 || s.front()->Kind != nkPassport || !s.front()->Passport->Alarm)
        return;
    TAlarm *alarm = s.front()->Passport->Alarm;
    // The alarm's group must be shown first: RowOf finds only alarms of the group in the list. If
    // the group has no node, nothing changes.
    if (alarm->Group != CurrentGroup) {
        TAlarmNode *n = AlarmTree->FindGroupNode(alarm->Group);
        if (!n)
            return;
        FocusAlarmNode(n);
        VTAlarms->scrollTo(AlarmTree->IndexOf(n));
    }
    // The alarm tab comes to the front before the selection, because the selection handler and the
    // alarm actions do their work only while that tab is current.
    PageControl->setCurrentWidget(AlarmsTabSheet);
    VTA->setFocus();
    VTA->clearSelection();
    SelectAlarm(alarm, false);
    const int row = AlarmList->RowOf(alarm);
    if (row >= 0)
        VTA->scrollTo(AlarmList->index(row, 0));
}

} // namespace alarmsetup
