/*
 * Edits a journal's name and its list of fields in memory and writes both to the database on OK.
 * Each row of the tree carries the address of a field object owned by fields_ and a tag telling a
 * stored field (1) from one added in the dialog (0). EditJournalConfig sets up the dialog,
 * LoadJournal fills the rows, and the add, edit, delete and move actions or a drag change them.
 * Save then walks the rows from top to bottom in one transaction: the tag chooses UPDATE or
 * INSERT, and the row index becomes the field's stored number.
 */
#include "JournalCfg.h"
#include "DocFieldCfg.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "DspField.h"
#include "Users.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Holds the address of the row's TDspField as a quintptr; the object itself belongs to fields_.
constexpr int kFieldRole = Qt::UserRole;
// Holds 1 when the field has a row in DOC_FIELDS and 0 when it was added here and is not saved
// yet.
constexpr int kTagRole = Qt::UserRole + 1;

const char *const kNotFound = "Запись не найдена!";

// The order must match the header labels set in the constructor; ColCount stays last because it
// serves as the number of columns.
enum Column { ColName, ColType, ColWidth, ColAuto, ColFolder, ColDirField, ColRequired, ColCount };

// Makes an action owned by the widget. Its shortcut works while the focus is in the widget or one
// of its children; an empty key leaves the action without a shortcut.
QAction *action(QWidget *owner, const char *name, const QString &text, const QKeySequence &key, QStyle::StandardPixmap icon) {
    auto *a = new QAction(owner->style()->standardIcon(icon), text, owner);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    owner->addAction(a);
    return a;
}

bool contains(const std::vector<int32_t> &v, int32_t id) { return std::find(v.begin(), v.end(), id) != v.end(); }

// What the field dialog gives back on OK.
void takeBack(TDspField &f, const TfrmDocFieldCfg &d) {
    f.Name = d.FieldName().toStdString();
    f.Width = d.Width;
    f.AutoComplete = d.AutoComplete;
    f.NotNull = d.NotNull;
    // With other values the old folder and field ids stay in the object, but Save writes NULL for
    // them because it tests AutoComplete too.
    if (d.AutoComplete == 1) {
        f.DirFolderId = d.FolderId;
        f.DirFieldId = d.DirFieldId;
    }
    f.LinkedFields = d.LinkedIds;
    f.RefFieldId = d.RefFieldId;
    f.MultiRef = d.MultiRef;
}

} // namespace

// ---- the field list ----

TFieldTree::TFieldTree(QWidget *parent) : QTreeWidget(parent) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

// Sends just the row's index as decimal text. Nothing is removed after exec, since dropEvent moves
// the row itself; the inherited version would delete the source row after a move.
void TFieldTree::startDrag(Qt::DropActions) {
    QTreeWidgetItem *it = currentItem();
    if (!it)
        return;
    auto *data = new QMimeData;
    data->setData(QLatin1String(kRowMime), QByteArray::number(indexOfTopLevelItem(it)));
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

void TFieldTree::dragEnterEvent(QDragEnterEvent *e) {
    if (e->mimeData()->hasFormat(QLatin1String(kRowMime)))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TFieldTree::dragMoveEvent(QDragMoveEvent *e) {
    if (e->mimeData()->hasFormat(QLatin1String(kRowMime)))
        e->acceptProposedAction();
    else
        e->ignore();
}

// Gives the insertion index for a drop. Over row 2 the upper half gives 2 and the lower half 3;
// below the last row it is the row count, which appends.
int TFieldTree::targetRow(const QPoint &pos) const {
    QTreeWidgetItem *over = itemAt(pos);
    if (!over)
        return topLevelItemCount();
    const QRect r = visualItemRect(over);
    const int row = indexOfTopLevelItem(over);
    return pos.y() < r.center().y() ? row : row + 1;
}

void TFieldTree::dropEvent(QDropEvent *e) {
    if (!e->mimeData()->hasFormat(QLatin1String(kRowMime))) {
        e->ignore();
        return;
    }
    bool ok = false;
    const int from = e->mimeData()->data(QLatin1String(kRowMime)).toInt(&ok);
    // The index comes from the drag data as text, so it is checked against the present list before
    // a row is taken.
    if (!ok || from < 0 || from >= topLevelItemCount()) {
        e->ignore();
        return;
    }
    int to = targetRow(e->position().toPoint());
    // Taking the row out shifts the ones below it up by one. Dragging row 1 to index 4 therefore
    // inserts at 3, and a drop on the lower half of row 1 itself gives 2, then 1, which is no
    // move.
    if (to > from)
        --to;
    e->setDropAction(Qt::MoveAction);
    e->accept();
    if (to == from)
        return;
    // The item is detached, not deleted, so its field address and tag move with it.
    QTreeWidgetItem *it = takeTopLevelItem(from);
    insertTopLevelItem(to, it);
    setCurrentItem(it);
    emit RowMoved();
}

// ---- the journal dialog ----

TfrmJournalCfg::TfrmJournalCfg(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmJournalCfg"));
    setWindowTitle(QStringLiteral("Свойства журнала"));
    EdName = new QLineEdit(this);
    EdName->setObjectName(QStringLiteral("EdName"));
    EdName->setMaxLength(250);
    auto *group = new QGroupBox(QStringLiteral("Поля журнала"), this);
    ToolBar = new QToolBar(group);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    actAddField = action(this, "actAddField", QStringLiteral("Добавить поле"), QKeySequence(Qt::Key_Insert),
                         QStyle::SP_FileDialogNewFolder);
    actDelField = action(this, "actDelField", QStringLiteral("Удалить поле"), {}, QStyle::SP_TrashIcon);
    actEditField = action(this, "actEditField", QStringLiteral("Редактировать поле"), QKeySequence(Qt::CTRL | Qt::Key_E),
                          QStyle::SP_FileDialogDetailedView);
    actUp = action(this, "actUp", QStringLiteral("Переместить вверх"), QKeySequence(Qt::CTRL | Qt::Key_Up),
                   QStyle::SP_ArrowUp);
    actDown = action(this, "actDown", QStringLiteral("Переместить вниз"), QKeySequence(Qt::CTRL | Qt::Key_Down),
                     QStyle::SP_ArrowDown);
    for (QAction *a : {actAddField, actDelField, actEditField, actUp, actDown})
        ToolBar->addAction(a);
    ElTrFields = new TFieldTree(group);
    ElTrFields->setObjectName(QStringLiteral("ElTrFields"));
    ElTrFields->setColumnCount(ColCount);
    ElTrFields->setHeaderLabels({QStringLiteral("Имя поля"), QStringLiteral("Тип данных"), QStringLiteral("Ширина колонки"),
                                 QStringLiteral("Автозаполнение"), QStringLiteral("Справочник"),
                                 QStringLiteral("Поле справочника"), QStringLiteral("Обязательное")});
    QTreeWidgetItem *hdr = ElTrFields->headerItem();
    hdr->setToolTip(ColAuto, QStringLiteral("Автозаполнение поля из справочника"));
    hdr->setToolTip(ColFolder, QStringLiteral("Справочник (папка справочника) для автозаполнения"));
    hdr->setToolTip(ColDirField, QStringLiteral("Поле справочника для автозаполнения"));
    ElTrFields->setRootIsDecorated(false);
    ElTrFields->setUniformRowHeights(true);
    ElTrFields->setSelectionMode(QAbstractItemView::SingleSelection);
    // The actions added to the tree just below become its context menu.
    ElTrFields->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QAction *a : {actAddField, actDelField, actEditField, actUp, actDown})
        ElTrFields->addAction(a);
    ElTrFields->header()->setStretchLastSection(false);
    ElTrFields->setColumnWidth(ColName, 150);
    for (int c = ColType; c < ColCount; ++c)
        ElTrFields->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    auto *gl = new QVBoxLayout(group);
    gl->addWidget(ToolBar);
    gl->addWidget(ElTrFields);

    BtnOk = new QPushButton(QStringLiteral("ОК"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    // OK follows the name through textChanged, so it stays disabled until the name has text,
    // whether typed or set by LoadJournal.
    BtnOk->setEnabled(false);
    BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Наименование:"), EdName);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(group, 1);
    v->addLayout(buttons);
    resize(820, 330);

    connect(EdName, &QLineEdit::textChanged, this, [this](const QString &t) { BtnOk->setEnabled(!t.isEmpty()); });
    // A failed save keeps the dialog open for another try, except when Save has itself rejected it
    // because the journal is gone.
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(actAddField, &QAction::triggered, this, [this] { EditField(true); });
    connect(actEditField, &QAction::triggered, this, [this] { EditField(false); });
    connect(actDelField, &QAction::triggered, this, &TfrmJournalCfg::DeleteField);
    connect(actUp, &QAction::triggered, this, [this] { MoveField(-1); });
    connect(actDown, &QAction::triggered, this, [this] { MoveField(1); });
    connect(ElTrFields, &QTreeWidget::itemDoubleClicked, this, [this] { EditField(false); });
    connect(ElTrFields, &QTreeWidget::itemSelectionChanged, this, &TfrmJournalCfg::selectionChanged);
    connect(ElTrFields, &QTreeWidget::currentItemChanged, this, &TfrmJournalCfg::selectionChanged);
    // A drop changes which neighbours a row has, so the move actions need to be worked out again.
    connect(ElTrFields, &TFieldTree::RowMoved, this, &TfrmJournalCfg::selectionChanged);
    // Sets the starting state: with no row selected, delete, edit and both moves are disabled.
    selectionChanged();
}

TfrmJournalCfg::~TfrmJournalCfg() = default;

int TfrmJournalCfg::FieldCount() const { return ElTrFields->topLevelItemCount(); }

QTreeWidgetItem *TfrmJournalCfg::Row(int row) const { return ElTrFields->topLevelItem(row); }

// Returns null for an index outside the list. The pointer is borrowed and stays valid until
// DeleteField or clearRows removes the field from fields_.
TDspField *TfrmJournalCfg::FieldOfRow(int row) const {
    QTreeWidgetItem *it = Row(row);
    return it ? reinterpret_cast<TDspField *>(it->data(ColName, kFieldRole).value<quintptr>()) : nullptr;
}

int TfrmJournalCfg::TagOfRow(int row) const {
    QTreeWidgetItem *it = Row(row);
    return it ? it->data(ColName, kTagRole).toInt() : 0;
}

int TfrmJournalCfg::SelectedRow() const {
    const auto sel = ElTrFields->selectedItems();
    return sel.isEmpty() ? -1 : ElTrFields->indexOfTopLevelItem(sel.first());
}

// Follows the order on screen; fields_ keeps the order in which fields were added and must not be
// used for numbering.
std::vector<TDspField *> TfrmJournalCfg::rowFields() const {
    std::vector<TDspField *> out;
    for (int i = 0; i < FieldCount(); ++i)
        out.push_back(FieldOfRow(i));
    return out;
}

// Takes ownership of the field and shows it in a new row. A negative position, or one beyond the
// end, appends.
QTreeWidgetItem *TfrmJournalCfg::addRow(std::unique_ptr<TDspField> field, int tag, int at) {
    auto *it = new QTreeWidgetItem;
    it->setText(ColName, QString::fromStdString(field->Name));
    // The address is read before the field is moved into fields_. It stays valid when that vector
    // grows, because only the owning pointers are relocated.
    it->setData(ColName, kFieldRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(field.get())));
    it->setData(ColName, kTagRole, tag);
    // Without the drop flag a row cannot become the parent of another, which keeps the list flat.
    it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
    fields_.push_back(std::move(field));
    if (at < 0 || at > FieldCount())
        at = FieldCount();
    ElTrFields->insertTopLevelItem(at, it);
    return it;
}

void TfrmJournalCfg::clearRows() {
    // Rows go first, as they hold addresses of the objects that fields_ is about to destroy.
    ElTrFields->clear();
    fields_.clear();
}

// Refreshes the texts of a row from its field. The folder and directory field names are passed in
// because the field holds just their ids, and they show only when AutoComplete is 1.
void TfrmJournalCfg::fillColumns(QTreeWidgetItem *it, const QString &folderName, const QString &dirFieldName) {
    const TDspField *f = reinterpret_cast<TDspField *>(it->data(ColName, kFieldRole).value<quintptr>());
    it->setText(ColName, QString::fromStdString(f->Name));
    it->setText(ColType, QString::fromUtf8(FieldDataTypes[size_t(DataTypeIndex(f->DataType))].name));
    it->setText(ColWidth, QString::number(f->Width));
    const bool dir = f->AutoComplete == 1;
    it->setText(ColAuto, dir ? QStringLiteral("Да") : QString());
    it->setText(ColFolder, dir ? folderName : QString());
    it->setText(ColDirField, dir ? dirFieldName : QString());
    it->setText(ColRequired, f->NotNull ? QStringLiteral("Да") : QString());
}

// Replaces the rows with the stored fields of the journal and forgets pending deletions. A failed
// field load returns false; a failed lookup of directory names is reported, but the result is
// still true.
bool TfrmJournalCfg::LoadJournal(int32_t journalId, const QString &name) {
    JournalId = journalId;
    EdName->setText(name);
    clearRows();
    DeletedFields.clear();
    fieldlist_t list;
    list.UseUserSettings = false;
    const int r = list.Load(journalId);
    std::vector<TDspField *> loaded;
    // The swap leaves the list without these pointers, so each field has one owner once it is
    // wrapped below.
    loaded.swap(list.Fields);
    for (TDspField *f : loaded) {
        std::unique_ptr<TDspField> owned(f);
        QTreeWidgetItem *it = addRow(std::move(owned), 1, -1);
        // The names are still blank here; the second pass below fills them, so the fields are
        // listed even if that lookup fails.
        fillColumns(it, {}, {});
    }
    // Result 2 comes with an error text to show; other nonzero results end the load without a
    // message.
    if (r == 2) {
        journaldb::showError(list.ErrorText);
        return false;
    }
    if (r != 0)
        return false;
    // Names of the reference books and their fields.
    journaldb::DatabaseLock lock;
    if (DM && DM->CheckConnected(true)) {
        journaldb::BusyCursor busy;
        try {
            TDM::Work w = DM->IBTr();
            for (int i = 0; i < FieldCount(); ++i) {
                const TDspField *f = FieldOfRow(i);
                if (f->AutoComplete != 1)
                    continue;
                QString folder, field;
                const auto a = w.query("SELECT NAME FROM DIR_FOLDERS WHERE ID = ?;", {int64_t(f->DirFolderId)});
                // When the folder or field no longer exists, its name stays empty and the row is
                // still shown.
                if (!a.empty())
                    folder = QString::fromStdString(journaldb::textOf(a[0][0]));
                const auto b = w.query("SELECT NAME FROM DIR_FIELDS WHERE ID = ?;", {int64_t(f->DirFieldId)});
                if (!b.empty())
                    field = QString::fromStdString(journaldb::textOf(b[0][0]));
                fillColumns(Row(i), folder, field);
            }
            w.commit();
        } catch (const std::exception &e) {
            journaldb::showError(e.what());
        }
    }
    fitHeight();
    selectionChanged();
    return true;
}

// Resizes the dialog so that all rows fit, where the screen allows it.
void TfrmJournalCfg::fitHeight() {
    const int rows = FieldCount();
    const int rowHeight = rows > 0 ? ElTrFields->sizeHintForRow(0) : 0;
    // Replaces the tree's present height with the one it needs, plus 10 spare pixels. With a
    // dialog of 330, a tree of 200, 10 rows of 20 and a header of 24 the result is 330 + 200 + 24
    // - 200 + 10 = 364.
    const int h = height() + rows * rowHeight + ElTrFields->header()->sizeHint().height() - ElTrFields->height() + 10;
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // A height that would not fit the screen, or would go below the minimum, leaves the size as it
    // is.
    if (screen && h < screen->availableGeometry().height() && h > minimumSizeHint().height())
        resize(width(), h);
}

// Brings the actions and the italic marks in line with the selected row. Code that changes rows or
// links calls it directly, since the selection itself may not change.
void TfrmJournalCfg::selectionChanged() {
    const int row = SelectedRow();
    const TDspField *f = row >= 0 ? FieldOfRow(row) : nullptr;
    // A field of type 103 cannot be deleted; DeleteField repeats the test.
    actDelField->setEnabled(f && f->DataType != 103);
    actEditField->setEnabled(f != nullptr);
    actUp->setEnabled(f && row > 0);
    actDown->setEnabled(f && row < FieldCount() - 1);
    markLinked();
}

// Shows the selected row and the rows it is linked to in italics. Other rows are reset to upright,
// so marks of the previous selection do not remain.
void TfrmJournalCfg::markLinked() {
    const int row = SelectedRow();
    const TDspField *sel = row >= 0 ? FieldOfRow(row) : nullptr;
    const bool linked = sel && !sel->LinkedFields.empty();
    for (int i = 0; i < FieldCount(); ++i) {
        QTreeWidgetItem *it = Row(i);
        const bool italic = linked && (i == row || contains(sel->LinkedFields, FieldOfRow(i)->Id));
        for (int c = 0; c < ColCount; ++c) {
            QFont f = it->font(c);
            f.setItalic(italic);
            it->setFont(c, f);
        }
    }
}

// Runs the field dialog for a new field or the selected one and applies the result to the row. The
// database is touched only to obtain an id; the field itself is written by Save.
void TfrmJournalCfg::EditField(bool adding) {
    int32_t newId = 0;
    const int row = SelectedRow();
    TDspField *edited = nullptr;
    if (adding) {
        journaldb::DatabaseLock lock;
        if (!DM || !DM->CheckConnected(true))
            return;
        try {
            TDM::Work w = DM->IBTr();
            // The id is drawn before the dialog opens because the dialog is given it. Cancelling
            // just leaves an unused number.
            const auto r = w.query("SELECT GEN_ID(GEN_DOC_FIELDS_ID,1) FROM RDB$DATABASE;");
            // Committed right away, so this transaction does not stay open while the user fills in
            // the dialog.
            w.commit();
            newId = static_cast<int32_t>(fb::asInt(r.at(0).at(0)));
        } catch (const std::exception &e) {
            journaldb::showError(std::string("Ошибка при генерации уникального идентификатора для нового поля журнала:\n") +
                                 e.what());
            return;
        }
    } else {
        if (row < 0)
            return;
        edited = FieldOfRow(row);
    }
    // The dialog keeps a pointer to this vector, so it has to outlive the dialog; being declared
    // first, it is destroyed after it.
    std::vector<TDspField *> rows = rowFields();
    TfrmDocFieldCfg dlg(this);
    dlg.Adding = adding;
    dlg.JournalId = JournalId;
    dlg.JournalFields = &rows;
    if (adding) {
        dlg.FieldId = newId;
    } else {
        dlg.SetFieldName(QString::fromStdString(edited->Name));
        dlg.FieldId = edited->Id;
        dlg.DataType = edited->DataType;
        dlg.Width = edited->Width;
        dlg.AutoComplete = edited->AutoComplete;
        dlg.NotNull = edited->NotNull;
        if (edited->AutoComplete == 1) {
            dlg.FolderId = edited->DirFolderId;
            dlg.DirFieldId = edited->DirFieldId;
            dlg.LinkedIds = edited->LinkedFields;
        }
        dlg.RefFieldId = edited->RefFieldId;
        dlg.MultiRef = edited->MultiRef;
    }
    if (dlg.exec() != QDialog::Accepted)
        return;
    QTreeWidgetItem *it = nullptr;
    if (adding) {
        const FieldDataTypeInfo &type = FieldDataTypes[size_t(DataTypeIndex(dlg.DataType))];
        // Checked after OK, when the type is known. A second field of such a type is refused and
        // what was entered is dropped.
        if (type.oncePerJournal)
            for (int i = 0; i < FieldCount(); ++i)
                if (FieldOfRow(i)->DataType == dlg.DataType) {
                    journaldb::showMessage("Возможно добавление только одного поля выбранного типа.", "Ошибка!",
                                           journaldb::MbError);
                    return;
                }
        std::unique_ptr<TDspField> f = TDspFieldFactory(dlg.DataType);
        if (!f)
            return;
        f->Id = newId;
        f->DataType = dlg.DataType;
        // The raw pointer is kept before ownership passes to addRow, as takeBack still has to fill
        // the object.
        edited = f.get();
        // Tag 0 makes Save insert the field. With row 2 selected the new row lands at 3; with no
        // selection it goes to the end.
        it = addRow(std::move(f), 0, row >= 0 ? row + 1 : -1);
        ElTrFields->setCurrentItem(it);
        ElTrFields->scrollToItem(it);
        ElTrFields->setFocus();
    } else {
        it = Row(row);
    }
    // The field is updated first, because fillColumns reads its texts from it.
    takeBack(*edited, dlg);
    fillColumns(it, dlg.FolderName(), dlg.DirFieldName());
    selectionChanged();
}

// Removes the selected field from the list after a confirmation. The database row goes only when
// Save runs, so cancelling the dialog keeps it.
void TfrmJournalCfg::DeleteField() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    TDspField *f = FieldOfRow(row);
    if (f->DataType == 103)
        return;
    if (journaldb::showMessage("Удалить поле '" + f->Name + "'?", "Подтвердите удаление",
                               journaldb::MbQuestionYesNoCancelNoDefault) != journaldb::IdYes)
        return;
    // A field added in this dialog has no database row yet, so only stored ones are queued for
    // deletion.
    if (TagOfRow(row) == 1)
        DeletedFields.push_back(f->Id);
    // Links to the removed id are dropped from the other fields; otherwise Save would pass that id
    // to ADD_DOC_LINKED_FIELD.
    for (TDspField *other : rowFields())
        if (other != f)
            other->LinkedFields.erase(std::remove(other->LinkedFields.begin(), other->LinkedFields.end(), f->Id),
                                      other->LinkedFields.end());
    // The row is removed while its field still exists: losing it can change the current item and
    // run selectionChanged, which reads the fields behind the rows.
    delete ElTrFields->takeTopLevelItem(row);
    fields_.erase(std::remove_if(fields_.begin(), fields_.end(), [&](const auto &p) { return p.get() == f; }),
                  fields_.end());
    selectionChanged();
}

// Shifts the selected row by delta, which is -1 or 1, and does nothing at either end of the list.
void TfrmJournalCfg::MoveField(int delta) {
    const int row = SelectedRow();
    const int to = row + delta;
    // The test of row is needed besides that of the target: with no selection row is -1, and
    // moving down would give 0, a valid index.
    if (row < 0 || to < 0 || to >= FieldCount())
        return;
    QTreeWidgetItem *it = ElTrFields->takeTopLevelItem(row);
    ElTrFields->insertTopLevelItem(to, it);
    // Taking the item out loses its selection, so it is restored; repeated moves then act on the
    // same row.
    ElTrFields->setCurrentItem(it);
    it->setSelected(true);
    selectionChanged();
}

// Writes the name, the deletions, the fields and their links in one transaction and returns true
// only after the commit. The dialog's own state changes after that, so a failed attempt can be
// repeated from the same rows.
bool TfrmJournalCfg::Save() {
    using journaldb::dbText;
    const std::string user = journaldb::users::GetCurrentUserName();
    journaldb::DatabaseLock lock;
    if (!DM || !DM->CheckConnected(true))
        return false;
    journaldb::BusyCursor busy;
    // FieldGone means that a stored field was not found while its journal still exists; Gone means
    // that the journal itself was not found.
    enum { Saved, FieldGone, Gone } outcome = Saved;
    // A new id stays local until the commit, so a failed insert does not leave JournalId pointing
    // at a journal that was never stored.
    int32_t id = JournalId;
    try {
        TDM::Work w = DM->IBTr();
        const std::string name = EdName->text().toStdString();
        if (NewJournal) {
            id = static_cast<int32_t>(fb::asInt(w.query("SELECT GEN_ID(GEN_DOC_TYPES_ID,1) FROM RDB$DATABASE;").at(0).at(0)));
            // The number is the selected row counted from one: row 3 gives 4. Without a selection
            // it is NULL.
            w.exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (?, ?, ?);",
                   {int64_t(id), dbText(name),
                    SelectedJournalRow >= 0 ? fb::Value(int64_t(SelectedJournalRow + 1)) : fb::Value(fb::Null{})});
        } else {
            // An unchanged name is not written. Zero updated rows means that another user has
            // deleted the journal.
            if (EdName->text() != SelectedJournalText &&
                w.exec("UPDATE DOC_TYPES SET NAME = ? WHERE ID = ?;", {dbText(name), int64_t(id)}) == 0)
                outcome = Gone;
            // The affected row count is not tested here: a field that somebody else has already
            // deleted is as good as deleted.
            for (int32_t gone : DeletedFields)
                w.exec("DELETE FROM DOC_FIELDS WHERE ID = ?;", {int64_t(gone)});
        }
        // Stops at the first field that was not found, as the whole transaction is then rolled
        // back.
        for (int i = 0; outcome == Saved && i < FieldCount(); ++i) {
            const TDspField *f = FieldOfRow(i);
            const bool dir = f->AutoComplete == 1;
            // A type 102 field with MultiRef set is stored with -1 in AUTO_COMPLETE, in place of
            // its own value.
            const int64_t autoComplete = f->DataType == 102 && f->MultiRef ? -1 : f->AutoComplete;
            const fb::Value folder = dir ? fb::Value(int64_t(f->DirFolderId)) : fb::Value(fb::Null{});
            const fb::Value dirField = dir ? fb::Value(int64_t(f->DirFieldId)) : fb::Value(fb::Null{});
            // Zero stands for no referenced field and is stored as NULL.
            const fb::Value ref = f->RefFieldId != 0 ? fb::Value(int64_t(f->RefFieldId)) : fb::Value(fb::Null{});
            if (TagOfRow(i) == 1) {
                // The data type is not among the updated columns; it is written once, by the
                // INSERT for a new field.
                if (w.exec("UPDATE DOC_FIELDS SET NAME = ?, NUMBER = ?, WIDTH = ?, AUTO_COMPLETE = ?, ID_DIR_FOLDER = ?, "
                           "ID_DIR_FIELD = ?, ID_REF_DOC_FIELD = ?, NOTNULL = ? WHERE ID = ?;",
                           {dbText(f->Name), int64_t(i), int64_t(f->Width), autoComplete, folder, dirField, ref,
                            int64_t(f->NotNull ? 1 : 0), int64_t(f->Id)}) == 0) {
                    // No row was updated, so the journal is looked up to tell a deleted field from
                    // a deleted journal.
                    const auto j = w.query("SELECT COUNT(*) FROM DOC_TYPES WHERE ID = ?;", {int64_t(id)});
                    outcome = !j.empty() && fb::asInt(j[0][0]) > 0 ? FieldGone : Gone;
                }
            } else {
                w.exec("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, WIDTH, AUTO_COMPLETE, ID_DIR_FOLDER, "
                       "ID_DIR_FIELD, ID_REF_DOC_FIELD, NOTNULL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                       {int64_t(f->Id), int64_t(id), dbText(f->Name), int64_t(i), int64_t(f->DataType), int64_t(f->Width),
                        autoComplete, folder, dirField, ref, int64_t(f->NotNull ? 1 : 0)});
                // Uses the same transaction, so the access entry for the current user is kept or
                // rolled back together with the field.
                journaldb::users::InsertNewFieldAccess(w, id, f->Id, user);
            }
        }
        if (outcome == Saved) {
            // Links need a second pass: a field may be linked to one in a later row, which is not
            // inserted until the first pass has ended.
            for (int i = 0; i < FieldCount(); ++i) {
                const TDspField *f = FieldOfRow(i);
                w.exec("DELETE FROM DOC_LINKED_FIELDS WHERE ID = ? OR ID_LINKED_FIELD = ?;", {int64_t(f->Id), int64_t(f->Id)});
                for (int32_t linked : f->LinkedFields)
                    w.exec("EXECUTE PROCEDURE ADD_DOC_LINKED_FIELD(?, ?);", {int64_t(f->Id), int64_t(linked)});
            }
            w.commit();
        } else {
            w.rollback();
        }
    } catch (const std::exception &e) {
        // Rows, tags and pending deletions are untouched at this point, so the user can press OK
        // again.
        journaldb::showError(std::string("Ошибка при записи изменений в БД:\n") + e.what());
        return false;
    }
    if (outcome == Gone) {
        // The journal was deleted meanwhile: nothing written; the caller reads its tree again.
        journaldb::showError(kNotFound);
        // Set before the dialog closes, for EditJournalConfig to pass on to its caller.
        JournalGone = true;
        reject();
        return false;
    }
    if (outcome == FieldGone) {
        // A field was deleted meanwhile: nothing written; the list shows what the database holds.
        journaldb::showError(kNotFound);
        // Unsaved changes to the fields are discarded by the reload, while the name typed by the
        // user is kept.
        LoadJournal(JournalId, EdName->text());
        return false;
    }
    JournalId = id;
    // Rows are stored now: a second save updates them.
    for (int i = 0; i < FieldCount(); ++i)
        Row(i)->setData(ColName, kTagRole, 1);
    // The remaining state is aligned with the commit: a later save must not delete again, insert
    // the journal twice or rewrite an unchanged name.
    DeletedFields.clear();
    NewJournal = 0;
    SelectedJournalText = EdName->text();
    return true;
}

// Returns 1 when the journal was saved and 2 otherwise. The id passed by reference changes only on
// 1, which is how the caller learns the id of a new journal.
int EditJournalConfig(bool adding, int32_t &journalId, const QString &name, int selectedRow, QWidget *parent,
                      bool *journalGone) {
    TfrmJournalCfg dlg(parent);
    dlg.NewJournal = adding ? 1 : 0;
    dlg.SelectedJournalRow = selectedRow;
    if (adding) {
        dlg.setWindowTitle(QStringLiteral("Добавление журнала"));
    } else {
        // Set to the name as the caller knows it; Save compares the edited text with it to decide
        // whether to rename.
        dlg.SelectedJournalText = name;
        dlg.LoadJournal(journalId, name);
    }
    const int r = dlg.exec() == QDialog::Accepted ? 1 : 2;
    // The flag is optional and is written on either result, so a cancelled dialog can be told from
    // a journal that has disappeared.
    if (journalGone)
        *journalGone = dlg.JournalGone;
    if (r == 1)
        journalId = dlg.JournalId;
    return r;
}
