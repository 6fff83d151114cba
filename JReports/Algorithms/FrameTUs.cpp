/*
 * Lets a dialog's user build an ordered list of metering points. Each row carries its own TTU
 * copy, so the caller's list stays as it was until SaveToList rewrites it in the displayed order.
 * Rows are made by appendRow, whether the point comes from LoadFromList or from the picker, and
 * Row relies on that for its cast. Selection changes run UpdateActions, which decides whether the
 * delete and select-all commands are available.
 */
#include "FrameTUs.h"

#include "Rpglobals.h"

#include "CommonUnits/ParamPickerdll.h"
#include "Platform/MessageBox.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolBar>

namespace jreports {

namespace {
// The hint holds two texts: the part before the first '|' becomes the tool tip and the part after
// the last one the status tip; without a bar both get the whole text. The shortcut works only
// while focus is in the owner or its children, so the action must also be added to the owner.
QAction *makeAction(QWidget *owner, const char *name, const QString &caption, const QString &hint,
                    const QKeySequence &key, bool enabled) {
    auto *a = new QAction(caption, owner);
    a->setObjectName(name);
    a->setToolTip(hint.section('|', 0, 0));
    a->setStatusTip(hint.section('|', -1));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    a->setEnabled(enabled);
    owner->addAction(a);
    return a;
}
} // namespace

TfrmTUs::TfrmTUs(QWidget *parent) : QWidget(parent) {
    setObjectName("frameTUs");
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    TlBar = new QToolBar(this);
    TlBar->setOrientation(Qt::Vertical);
    ElTrTUs = new TReorderList(this);
    ElTrTUs->setObjectName("ElTrTUs");
    ElTrTUs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lay->addWidget(TlBar);
    lay->addWidget(ElTrTUs, 1);
    auto *header = new QTreeWidgetItem;
    header->setText(0, QStringLiteral("ТУ"));
    header->setToolTip(0, QStringLiteral("Точка учёта"));
    header->setText(1, QStringLiteral("Путь"));
    header->setToolTip(1, QStringLiteral("Полный путь"));
    ElTrTUs->setColumnCount(2);
    ElTrTUs->setHeaderItem(header);
    ElTrTUs->setColumnWidth(0, 130);
    ElTrTUs->setColumnWidth(1, 162);
    actAddTU = makeAction(this, "actAddTU", QStringLiteral("Добавить"), QStringLiteral("Добавить|Добавить точку учёта"),
                          QKeySequence(Qt::Key_Insert), true);
    actDelTUs = makeAction(this, "actDelTUs", QStringLiteral("Удалить"),
                           QStringLiteral("Удалить|Удалить выделенные точки учёта"), QKeySequence::Delete, false);
    actSelectAll = makeAction(this, "actSelectAll", QStringLiteral("Выделить все"),
                              QStringLiteral("Выделить все|Выделить все точки учёта"), QKeySequence(Qt::CTRL | Qt::Key_A),
                              false);
    actAddTU->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    actDelTUs->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    TlBar->addAction(actAddTU);
    TlBar->addAction(actDelTUs);
    auto *menu = new QMenu(this);
    menu->addAction(actAddTU);
    menu->addAction(actDelTUs);
    menu->addSeparator();
    menu->addAction(actSelectAll);
    ElTrTUs->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ElTrTUs, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &p) { menu->popup(ElTrTUs->viewport()->mapToGlobal(p)); });
    // This signal reports selection changes only, so code that adds or deletes rows calls
    // UpdateActions itself.
    connect(ElTrTUs, &QTreeWidget::itemSelectionChanged, this, &TfrmTUs::UpdateActions);
    connect(actAddTU, &QAction::triggered, this, &TfrmTUs::actAddTUExecute);
    connect(actDelTUs, &QAction::triggered, this, &TfrmTUs::actDelTUsExecute);
    connect(actSelectAll, &QAction::triggered, this, [this] { ElTrTUs->selectAll(); });
}

// An index outside the list gives null, so callers stay below RowCount.
TTURow *TfrmTUs::Row(int index) const {
    return static_cast<TTURow *>(ElTrTUs->topLevelItem(index));
}

TTURow *TfrmTUs::appendRow(const TTU &tu) {
    // Passing the tree to the constructor appends the row at the end and makes the tree its owner.
    auto *row = new TTURow(ElTrTUs);
    row->TU = tu;
    row->setText(0, tu.TUName);
    row->setText(1, tu.TUFullName);
    return row;
}

void TfrmTUs::LoadFromList(const TListTUs &list) {
    // Rows go after those already present, so the list is expected to be empty here.
    for (const TTU &tu : list)
        appendRow(tu);
    UpdateActions();
}

void TfrmTUs::SaveToList(TListTUs &list) const {
    list.clear();
    for (int i = 0; i < RowCount(); ++i)
        list.push_back(Row(i)->TU);
}

void TfrmTUs::UpdateActions() {
    const int selected = static_cast<int>(ElTrTUs->SelectedRows().size());
    actDelTUs->setEnabled(selected > 0);
    // With 3 rows, select-all is on while 2 are selected and off once all 3 are; an empty list
    // turns it off too.
    actSelectAll->setEnabled(RowCount() > 0 && selected < RowCount());
}

void TfrmTUs::actAddTUExecute() {
    if (!ParamPicker || !ParamPicker->Loaded() || !ParamPicker->SELECTJLOGICTU1)
        return;
    TTU tu;
    // A current row that is also selected seeds the picker with its ids; otherwise a default TTU
    // is passed.
    if (auto *current = static_cast<TTURow *>(ElTrTUs->currentItem()); current && current->isSelected())
        tu = current->TU;
    tu.Item = nullptr;
    if (!ParamPicker->SELECTJLOGICTU1(&tu.StnId, &tu.JLgAddr, &tu.TUAddr, 255))
        return;
    ElTrTUs->clearSelection();
    // StnId, JLgAddr and TUAddr together identify a point. One already listed is selected and
    // scrolled to instead of being added twice.
    for (int i = 0; i < RowCount(); ++i) {
        const TTU &r = Row(i)->TU;
        if (r.StnId == tu.StnId && r.JLgAddr == tu.JLgAddr && r.TUAddr == tu.TUAddr) {
            Row(i)->setSelected(true);
            ElTrTUs->scrollToItem(Row(i));
            return;
        }
    }
    // This comes before appendRow, which copies the names into the cells once; until then tu may
    // still hold those of the seeding row.
    TAlgoritm::RefreshTUNames(tu);
    TTURow *row = appendRow(tu);
    row->setSelected(true);
    // NoUpdate moves the current item without touching the selection; being both current and
    // selected, the new row seeds the next add.
    ElTrTUs->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    ElTrTUs->scrollToItem(row);
    UpdateActions();
}

void TfrmTUs::actDelTUsExecute() {
    const QList<QTreeWidgetItem *> rows = ElTrTUs->SelectedRows();
    if (rows.isEmpty())
        return;
    // The second button, No, is the default, so pressing Enter at once keeps the rows.
    if (ReportMessageBox(QStringLiteral("Удалить выделенные точки учёта из списка?"), QStringLiteral("Подтвердите удаление"),
                         platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) != platform::IDYES)
        return;
    // Deleting a tree item also takes it out of its tree; rows is a separate list, so it can be
    // walked meanwhile.
    qDeleteAll(rows);
    UpdateActions();
}

} // namespace jreports
