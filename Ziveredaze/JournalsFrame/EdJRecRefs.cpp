/*
 * Edits the list of records that a reference field points to, as a frame for record forms and as a
 * dialog around that frame. LoadRefs copies the field's ids into tree rows, the actions change
 * only those rows, and StoreRefs writes them back, so an edit that is not stored leaves the field
 * untouched. Each row carries its record id as item data, and row order is the order of the
 * references. LoadRefs must come before adding or viewing, since it also supplies the field id by
 * which the other journal is found.
 */
#include "EdJRecRefs.h"

#include "DataModule.h"
#include "DspField.h"
#include "EdJRecRef.h"
#include "FieldFrames.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Item data slot in column 0 that holds the record id. Ids are read back from here and not from
// the shown text, which need not be unique.
constexpr int kIdRole = Qt::UserRole;
}

TfrmEdJRecRefs::TfrmEdJRecRefs(QWidget *parent) : journalcore::RecordRefsFrame(parent) {
    setObjectName(QStringLiteral("frmEdJRecRefs"));
    resize(158, 95);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TB = new QToolBar(this);
    TB->setObjectName(QStringLiteral("TB"));
    TB->setIconSize(QSize(16, 16));
    QStyle *st = style();
    actAdd = TB->addAction(st->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("Добавить"));
    actAdd->setObjectName(QStringLiteral("actAdd"));
    actAdd->setToolTip(QStringLiteral("Добавить ссылку"));
    actDel = TB->addAction(st->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Удалить"));
    actDel->setObjectName(QStringLiteral("actDel"));
    actDel->setToolTip(QStringLiteral("Удалить ссылку"));
    actView = TB->addAction(st->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Просмотреть"));
    actView->setObjectName(QStringLiteral("actView"));
    actView->setToolTip(QStringLiteral("Просмотреть ссылку"));
    layout->addWidget(TB);
    LV = new QTreeWidget(this);
    LV->setObjectName(QStringLiteral("LV"));
    LV->setColumnCount(1);
    LV->setHeaderHidden(true);
    LV->setRootIsDecorated(false);
    LV->setSelectionMode(QAbstractItemView::SingleSelection);
    LV->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LV->setStyleSheet(QStringLiteral("QTreeWidget::item { border-bottom: 1px solid palette(mid); }"));
    layout->addWidget(LV, 1);
    connect(actAdd, &QAction::triggered, this, [this] { actAddExecute(); });
    connect(actDel, &QAction::triggered, this, [this] { actDelExecute(); });
    connect(actView, &QAction::triggered, this, [this] { actViewExecute(); });
    // The tree's signal does not pass through the action, so its enabled state has to be tested by
    // hand.
    connect(LV, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (actView->isEnabled())
            actViewExecute();
    });
    // The focused row follows the selected one.
    connect(LV, &QTreeWidget::itemSelectionChanged, this, [this] {
        // In single selection mode setCurrentItem also selects, which can bring the code back
        // here. The comparison with the current item ends that after one round.
        const QList<QTreeWidgetItem *> s = LV->selectedItems();
        if (!s.isEmpty() && LV->currentItem() != s.front())
            LV->setCurrentItem(s.front());
        UpdateActions();
    });
    UpdateActions();
}

void TfrmEdJRecRefs::ReadLayout(const TVTDXML &nav) {
    journaldialogs::readFrameGeometry(*this, nav, TabOrder);
    journaldb::TFontSpec font;
    journaldialogs::readFrameFont(*this, nav, ParentFont, font);
}

void TfrmEdJRecRefs::SetReadOnly(bool readOnly) {
    ReadOnly = readOnly;
    UpdateActions();
}

// Must run after each change of the rows, the selection or ReadOnly. An empty list that may be
// edited offers only adding.
void TfrmEdJRecRefs::UpdateActions() {
    const bool row = !LV->selectedItems().isEmpty();
    actAdd->setEnabled(!ReadOnly);
    actDel->setEnabled(!ReadOnly && row);
    actView->setEnabled(!ReadOnly && row);
}

// Gives the first row with that id, or null; actAddExecute relies on it to avoid listing a record
// twice.
QTreeWidgetItem *TfrmEdJRecRefs::rowOf(int32_t id) const {
    for (int i = 0; i < LV->topLevelItemCount(); ++i)
        if (LV->topLevelItem(i)->data(0, kIdRole).toInt() == id)
            return LV->topLevelItem(i);
    return nullptr;
}

void TfrmEdJRecRefs::selectRow(QTreeWidgetItem *item) {
    if (!item)
        return;
    LV->setCurrentItem(item);
    item->setSelected(true);
    LV->scrollToItem(item);
}

std::vector<int32_t> TfrmEdJRecRefs::Ids() const {
    std::vector<int32_t> ids;
    for (int i = 0; i < LV->topLevelItemCount(); ++i)
        ids.push_back(LV->topLevelItem(i)->data(0, kIdRole).toInt());
    return ids;
}

// Replaces all rows. Ids are taken as they come, so an id that the field holds twice gives two
// rows.
void TfrmEdJRecRefs::LoadRefs(TDspJRecRefField &field) {
    RefFieldId = field.RefFieldId;
    LV->clear();
    for (int32_t id : field.Refs.Ids) {
        // Constructing the item with the tree as parent appends it and makes the tree its owner.
        auto *item = new QTreeWidgetItem(LV);
        item->setText(0, QString::fromStdString(field.DisplayTextOf(id, true)));
        item->setData(0, kIdRole, id);
    }
    if (LV->topLevelItemCount() > 0)
        selectRow(LV->topLevelItem(0));
    UpdateActions();
}

// Value becomes a short summary of the list, while the ids hold the full content. No rows give an
// empty text, one row "A" gives "A", and rows "A", "B", "C" give "A (...)".
void TfrmEdJRecRefs::StoreRefs(TDspJRecRefField &field) {
    field.Refs.Ids = Ids();
    const int n = LV->topLevelItemCount();
    field.Value = n == 0 ? std::string() : LV->topLevelItem(0)->text(0).toStdString() + (n >= 2 ? " (...)" : "");
}

void TfrmEdJRecRefs::actAddExecute() {
    if (ReadOnly)
        return;
    std::vector<std::pair<std::string, int32_t>> chosen;
    // Cancelling and a journal that cannot be found both end here with the rows unchanged.
    if (SelectJournalRecords(RefFieldId, chosen, window()) != 1)
        return;
    for (const auto &[text, id] : chosen) {
        // A record already listed gets its text refreshed instead of a second row. With rows 5 and
        // 7 and the choice 7 and 9, the list becomes 5, 7, 9.
        QTreeWidgetItem *item = rowOf(id);
        if (!item) {
            item = new QTreeWidgetItem(LV);
            item->setData(0, kIdRole, id);
        }
        item->setText(0, QString::fromStdString(text));
        // Each chosen record takes over the selection in turn, so the last one ends up selected
        // and in view.
        LV->clearSelection();
        selectRow(item);
    }
    UpdateActions();
}

void TfrmEdJRecRefs::actDelExecute() {
    const QList<QTreeWidgetItem *> s = LV->selectedItems();
    if (ReadOnly || s.isEmpty())
        return;
    // Deleting the item also takes it out of the tree, so the count below is already the new one.
    // The pointer in s must not be used after this.
    delete s.front();
    // The selection goes to the first row, wherever the deleted one stood, so repeated deleting
    // continues from the top.
    if (LV->topLevelItemCount() > 0)
        selectRow(LV->topLevelItem(0));
    UpdateActions();
}

void TfrmEdJRecRefs::actViewExecute() {
    const QList<QTreeWidgetItem *> s = LV->selectedItems();
    if (ReadOnly || s.isEmpty())
        return;
    // Looked up at each call, since the frame keeps only the field id and not the journal.
    const int32_t journalId = journaldb::JournalIdOfField(RefFieldId);
    if (journalId < 0)
        return;
    ShowJournalRecordEditor(true, false, false, nullptr, journalId, s.front()->data(0, kIdRole).toInt());
}

TFormEdJRecRefs::TFormEdJRecRefs(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormEdJRecRefs"));
    setWindowTitle(QStringLiteral(" Ссылки"));
    setMinimumSize(170, 131);
    resize(309, 189);
    auto *layout = new QVBoxLayout(this);
    Frame = new TfrmEdJRecRefs(this);
    layout->addWidget(Frame, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOk = new QPushButton(QStringLiteral("ОК"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    // The dialog only reports how it was closed: 1 for OK, 2 for Cancel, and 0 from Qt for Escape
    // or the window's close button. Writing to the field is left to EditJRecRefs.
    connect(BtnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

// Checks the journal first, so no window opens for a field whose records could not be chosen.
// Every result other than 1 leaves the field as it was.
int EditJRecRefs(TDspJRecRefField &field, QWidget *parent) {
    if (journaldb::JournalIdOfField(field.RefFieldId) < 0)
        return 2;
    TFormEdJRecRefs dlg(parent ? parent : QApplication::activeWindow());
    dlg.Frame->LoadRefs(field);
    const int result = dlg.exec();
    if (result == 1)
        dlg.Frame->StoreRefs(field);
    return result;
}
