/*
 * Keeps a list of passports that is either taken from a named group or edited by hand, as the
 * check box says. In group mode FillFromGroup rebuilds the rows from HostPicker2; otherwise the
 * add and delete actions change them, new heads coming from HostPicker. Each row carries its own
 * passport entry, so the list widget is also the data. UpdateActions derives what is allowed from
 * the check box and the selection, and DoChange tells the owner after an edit.
 */
#include "Emo_FramePasspList.h"

#include "Emo_main.h"
#include "Platform/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>

namespace emo {

TframePasspList::TframePasspList(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("framePasspList"));
    resize(260, 182);
    GrpBoxPassps = new QGroupBox(QStringLiteral(" Паспорта "), this);
    GrpBoxPassps->setObjectName(QStringLiteral("GrpBoxPassps"));
    GrpBoxPassps->setGeometry(0, 0, 260, 182);
    ChBoxFromPasspGroup = new QCheckBox(QStringLiteral("Все из заданной группы"), GrpBoxPassps);
    ChBoxFromPasspGroup->setObjectName(QStringLiteral("ChBoxFromPasspGroup"));
    ChBoxFromPasspGroup->setGeometry(8, 16, 244, 17);
    // The frame starts in group mode with no group name and an empty list; nothing is fetched
    // until a handler runs.
    ChBoxFromPasspGroup->setChecked(true);
    EdPasspGroupName = new QLineEdit(GrpBoxPassps);
    EdPasspGroupName->setObjectName(QStringLiteral("EdPasspGroupName"));
    EdPasspGroupName->setReadOnly(true);
    EdPasspGroupName->setGeometry(8, 36, 220, 21);
    BtnPasspGroupName = new QPushButton(QStringLiteral("..."), GrpBoxPassps);
    BtnPasspGroupName->setObjectName(QStringLiteral("BtnPasspGroupName"));
    BtnPasspGroupName->setToolTip(QStringLiteral("Выбрать группу паспортов"));
    QFont bold(QStringLiteral("Arial"));
    bold.setBold(true);
    BtnPasspGroupName->setFont(bold);
    BtnPasspGroupName->setGeometry(230, 36, 22, 21);

    ToolBarPassps = new QToolBar(GrpBoxPassps);
    ToolBarPassps->setObjectName(QStringLiteral("ToolBarPassps"));
    ToolBarPassps->setOrientation(Qt::Vertical);
    ToolBarPassps->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBarPassps->setIconSize(QSize(16, 16));
    ToolBarPassps->setGeometry(8, 62, 26, 112);
    ElTrPassps = new QListWidget(GrpBoxPassps);
    ElTrPassps->setObjectName(QStringLiteral("ElTrPassps"));
    ElTrPassps->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ElTrPassps->setSortingEnabled(false);
    ElTrPassps->setUniformItemSizes(true);
    ElTrPassps->setGeometry(36, 62, 216, 112);
    ElTrPassps->setContextMenuPolicy(Qt::CustomContextMenu);

    auto action = [this](const char *name, const QString &caption, const QString &hint, const QKeySequence &key,
                         QStyle::StandardPixmap icon) {
        auto *a = new QAction(style()->standardIcon(icon), caption, this);
        a->setObjectName(QString::fromLatin1(name));
        // A hint may hold two texts split by "|": the part before it becomes the tool tip, the
        // part after it the status tip. "Информация о паспорте" has no bar and serves as both.
        const int bar = int(hint.indexOf(QLatin1Char('|')));
        a->setToolTip(bar < 0 ? hint : hint.left(bar));
        a->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
        a->setShortcut(key);
        // Limits the keys to when the focus is in this frame or its children, so Delete or Insert
        // pressed elsewhere in the window does not touch the list. The addAction call below ties
        // the shortcut to this frame.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setEnabled(false);
        addAction(a);
        return a;
    };
    actAddPassps = action("actAddPassps", QStringLiteral("Добавить"),
                          QStringLiteral("Добавить паспорта|Добавить паспорта в список"), QKeySequence(Qt::Key_Insert),
                          QStyle::SP_FileDialogNewFolder);
    actDelPassps = action("actDelPassps", QStringLiteral("Удалить"),
                          QStringLiteral("Удалить паспорта|Удалить выделенные паспорта из списка"),
                          QKeySequence(Qt::Key_Delete), QStyle::SP_TrashIcon);
    actPasspInfo = action("actPasspInfo", QStringLiteral("Информация"), QStringLiteral("Информация о паспорте"),
                          QKeySequence(Qt::CTRL | Qt::Key_I), QStyle::SP_MessageBoxInformation);
    actSelectAll = action("actSelectAll", QStringLiteral("Выделить все"),
                          QStringLiteral("Выделить все|Выделить все паспорта"), QKeySequence(Qt::CTRL | Qt::Key_A),
                          QStyle::SP_DialogApplyButton);
    ToolBarPassps->addAction(actAddPassps);
    ToolBarPassps->addAction(actDelPassps);
    ToolBarPassps->addAction(actPasspInfo);
    PpMenuPassps = new QMenu(this);
    PpMenuPassps->setObjectName(QStringLiteral("PpMenuPassps"));
    PpMenuPassps->addAction(actAddPassps);
    PpMenuPassps->addAction(actDelPassps);
    PpMenuPassps->addAction(actPasspInfo);
    PpMenuPassps->addSeparator();
    PpMenuPassps->addAction(actSelectAll);

    // clicked comes from the user only, not from setChecked, which is why SetFromGroup calls the
    // handler itself.
    connect(ChBoxFromPasspGroup, &QCheckBox::clicked, this, [this] { ChBoxFromPasspGroupClick(); });
    connect(BtnPasspGroupName, &QPushButton::clicked, this, [this] { BtnPasspGroupNameClick(); });
    connect(actAddPassps, &QAction::triggered, this, [this] { actAddPasspsExecute(); });
    connect(actDelPassps, &QAction::triggered, this, [this] { actDelPasspsExecute(); });
    connect(actPasspInfo, &QAction::triggered, this, [this] { actPasspInfoExecute(); });
    connect(actSelectAll, &QAction::triggered, this, [this] {
        ElTrPassps->selectAll();
        UpdateActions();
    });
    connect(ElTrPassps, &QListWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    connect(ElTrPassps, &QListWidget::itemDoubleClicked, this, [this] { actPasspInfoExecute(); });
    // The requested position is relative to the viewport of a scrolling widget, so it is mapped
    // from there.
    connect(ElTrPassps, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PpMenuPassps->popup(ElTrPassps->viewport()->mapToGlobal(at)); });
    UpdateActions();
}

void TframePasspList::DoChange() {
    if (onChange_)
        onChange_();
}

int TframePasspList::ItemCount() const { return ElTrPassps->count(); }

// The cast is unchecked and relies on rows being created by AddItem as TPasspListItem. A row out
// of range gives null.
TPasspListItem *TframePasspList::Item(int row) const { return static_cast<TPasspListItem *>(ElTrPassps->item(row)); }

// Adding and deleting need hand mode, information needs exactly one selected row. Select all goes
// off when every row is selected, and also for an empty list, as 0 < 0 is false.
void TframePasspList::UpdateActions() {
    const bool byHand = !ChBoxFromPasspGroup->isChecked();
    const int selected = int(ElTrPassps->selectedItems().size());
    actAddPassps->setEnabled(byHand);
    actDelPassps->setEnabled(byHand && selected > 0);
    actPasspInfo->setEnabled(selected == 1);
    actSelectAll->setEnabled(selected < ElTrPassps->count());
}

void TframePasspList::UpdateItemText(TPasspListItem *item) {
    TPasspInfo info;
    if (HostPicker && HostPicker->GetPasspInfo(&item->Entry->Head->PasspHead, &info))
        item->setText(info.Cipher);
    else
        item->setText(QString());
}

// Appends a row without reporting a change, so callers that add many rows can report once. The
// entry moves into the item, and the list widget owns the item from addItem on.
TPasspListItem *TframePasspList::AddItem(const TPasspHead &head) {
    auto e = std::make_unique<TEmoPassp>();
    e->Head->PasspHead = head;
    auto *item = new TPasspListItem(std::move(e));
    item->setSizeHint(QSize(0, 17));
    ElTrPassps->addItem(item);
    UpdateItemText(item);
    return item;
}

void TframePasspList::FillFromGroup() {
    ElTrPassps->setUpdatesEnabled(false);
    // Cleared before the host is asked, so a missing picker or an unknown group leaves the list
    // empty and not with the rows of the previous group.
    ElTrPassps->clear();
    if (HostPicker2) {
        const TPasspHeadPtrList *heads = HostPicker2->GetPassportsInGroup(EdPasspGroupName->text());
        if (heads) {
            // AddItem calls the host again through GetPasspInfo, so the loop walks its own copy of
            // the pointer list. The heads behind the pointers are not copied here; AddItem does
            // that.
            const TPasspHeadPtrList copy = *heads;
            for (const TPasspHead *h : copy)
                if (h)
                    AddItem(*h);
        }
    }
    ElTrPassps->setUpdatesEnabled(true);
}

void TframePasspList::SetFromGroup(bool checked) {
    // Setting the present mode again neither refills the list nor reports a change.
    if (ChBoxFromPasspGroup->isChecked() == checked)
        return;
    ChBoxFromPasspGroup->setChecked(checked);
    ChBoxFromPasspGroupClick();
}

void TframePasspList::ChBoxFromPasspGroupClick() {
    const bool checked = ChBoxFromPasspGroup->isChecked();
    EdPasspGroupName->setEnabled(checked);
    BtnPasspGroupName->setEnabled(checked);
    // Switching to hand mode keeps the rows taken from the group as the starting point for
    // editing, while switching back replaces hand edits with the group's passports.
    if (checked)
        FillFromGroup();
    UpdateActions();
    DoChange();
}

void TframePasspList::BtnPasspGroupNameClick() {
    if (!HostPicker2)
        return;
    QString name;
    HostPicker2->SelectPassportsGroup(EdPasspGroupName->text(), name);
    // An empty name counts as no choice and keeps the old group and its rows.
    if (name.isEmpty())
        return;
    // Must come before FillFromGroup, which reads the group name from this field.
    EdPasspGroupName->setText(name);
    FillFromGroup();
    DoChange();
}

void TframePasspList::actAddPasspsExecute() {
    if (!HostPicker)
        return;
    const QList<QListWidgetItem *> selected = ElTrPassps->selectedItems();
    // The topmost selected row is offered to the picker as its starting passport, or null when
    // nothing is selected.
    const TPasspHead *preset = nullptr;
    for (int r = 0; r < ElTrPassps->count() && !preset; ++r)
        if (ElTrPassps->item(r)->isSelected())
            preset = &Item(r)->Entry->Head->PasspHead;
    const TPasspHeadPtrList *chosen = HostPicker->SelectPassp(1, preset, 1, 1);
    if (!chosen || chosen->empty())
        return;
    // The heads are copied by value before AddItem calls the host again, so the rest of the method
    // no longer needs the picker's list.
    std::vector<TPasspHead> heads;
    for (const TPasspHead *h : *chosen)
        if (h)
            heads.push_back(*h);
    ElTrPassps->clearSelection();
    // Heads already listed are only selected; the others are collected here and appended later.
    // With A and B listed and B and C chosen, B is selected and C is added and selected.
    std::vector<TPasspHead> fresh;
    for (const TPasspHead &h : heads) {
        bool present = false;
        for (int r = 0; r < ElTrPassps->count(); ++r)
            if (SamePassp(Item(r)->Entry->Head->PasspHead, h)) {
                ElTrPassps->item(r)->setSelected(true);
                present = true;
                break;
            }
        if (!present)
            fresh.push_back(h);
    }
    for (const TPasspHead &h : fresh)
        AddItem(h)->setSelected(true);
    // Choosing only passports that are already listed moves the selection but is not a change.
    if (!fresh.empty())
        DoChange();
    // Brings the topmost selected row into view, which may be an old row and not a new one.
    for (int r = 0; r < ElTrPassps->count(); ++r)
        if (ElTrPassps->item(r)->isSelected()) {
            ElTrPassps->scrollToItem(ElTrPassps->item(r));
            break;
        }
    UpdateActions();
}

void TframePasspList::actDelPasspsExecute() {
    if (ElTrPassps->selectedItems().isEmpty())
        return;
    const auto answer = platform::askMessageBox(DeleteCaption, DeleteQuestion, platform::MessageIcon::Question,
                                                platform::MessageButtons::YesNoCancel, window(),
                                                platform::MessageAnswer::No);
    // Only an explicit Yes deletes; No and Cancel both leave the list alone.
    if (answer != platform::MessageAnswer::Yes)
        return;
    // selectedItems returns a separate list, so deleting rows does not disturb the loop. Deleting
    // a QListWidgetItem also takes it out of its widget, and its passport entry goes with it.
    for (QListWidgetItem *item : ElTrPassps->selectedItems())
        delete item;
    UpdateActions();
    DoChange();
}

void TframePasspList::actPasspInfoExecute() {
    const QList<QListWidgetItem *> selected = ElTrPassps->selectedItems();
    // A double click arrives here too, past the action's enabled state, so the single selection is
    // checked again before front() is read.
    if (selected.size() != 1 || !HostPicker)
        return;
    const QPoint p = ElTrPassps->mapToGlobal(QPoint(5, 5));
    HostPicker->ShowPasspInfo(&static_cast<TPasspListItem *>(selected.front())->Entry->Head->PasspHead, p.x(), p.y());
}

} // namespace emo
