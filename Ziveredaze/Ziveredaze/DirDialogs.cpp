/*
 * Implements the dialogs that edit reference books: folder names, field definitions and record
 * values. The folder and field dialogs are run by free functions that return 1 for OK and 2 for
 * anything else. The book dialog edits a list of fields in memory, rebuilds its tree from that
 * list after a change and writes to the database on OK, in one transaction. The record dialog
 * makes a field object per known definition, keeps the texts in the table's second column, gets
 * its cell editors from the delegate, and on OK checks the texts and stores them as one XML blob.
 */
#include "DirDialogs.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "DspField.h"

#include "Platform/Color.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <pugixml.hpp>

namespace ziveredaze {

// The order matters: the field dialog fills its combo box from this list, and EditDirField turns
// the chosen index back into a code through it. The first entry is the type offered for a new
// field. The codes are stored in DIR_FIELDS.DATA_TYPE, so changing one here would not change the
// rows already written.
const std::vector<DirFieldType> &dirFieldTypes() {
    static const std::vector<DirFieldType> types = {
        {37, "Строка"},
        {38, "Многострочный текст"},
        {12, "Дата"},
        {13, "Время"},
        {35, "Дата и время"},
        {8, "Целый"},
        {10, "Вещественный"},
        {39, "Документ"},
        {100, "Иконка"},
        {261, "Изображение"},
        {101, "Ссылка на параметр БД"},
        {130, "Цвет строки"},
    };
    return types;
}

// Types a book may hold once; AddField asks before it creates the field. Of these codes just 130
// is in the list above, so the others cannot be picked in the field dialog.
bool dirFieldTypeUnique(int32_t code) {
    return code == 130 || code == 111 || code == 153 || code == 154 || code == 200;
}

} // namespace ziveredaze

namespace {

using journaldb::showError;

// Sets the button's state at once and again on each change, so it is right before the user types
// anything. The test is for an empty text, not a blank one: a single space enables OK.
void okFollowsText(QLineEdit *edit, QPushButton *ok) {
    ok->setEnabled(!edit->text().isEmpty());
    QObject::connect(edit, &QLineEdit::textChanged, ok, [edit, ok] { ok->setEnabled(!edit->text().isEmpty()); });
}

// The returned layout has no parent yet; the caller hands it over with addLayout. Making OK the
// default button lets Enter press it.
QHBoxLayout *buttonRow(QPushButton *ok, QPushButton *cancel) {
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    ok->setDefault(true);
    return row;
}

} // namespace

// ---- folder name ----

TfrmDirFolderCfg::TfrmDirFolderCfg(bool adding, QWidget *parent) : QDialog(parent) {
    setObjectName("frmDirFolderCfg");
    setWindowTitle(adding ? "Добавление папки" : "Свойства папки");
    auto *lay = new QVBoxLayout(this);
    LblName = new QLabel("Имя папки:", this);
    EdName = new QLineEdit(this);
    EdName->setObjectName("EdName");
    EdName->setMaxLength(250);
    BtnOk = new QPushButton("ОК", this);
    BtnOk->setObjectName("BtnOk");
    BtnCancel = new QPushButton("Отмена", this);
    BtnCancel->setObjectName("BtnCancel");
    lay->addWidget(LblName);
    lay->addWidget(EdName);
    lay->addLayout(buttonRow(BtnOk, BtnCancel));
    okFollowsText(EdName, BtnOk);
    // The dialog ends with 1 for OK and 2 for the cancel button. Escape or the window's close
    // button gives QDialog's own 0, which the calling function treats like 2.
    connect(BtnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
    resize(330, 110);
}

// The name is written back on OK alone; on any other result the caller's string stays as it was. A
// text longer than the 250 characters set in the constructor is cut when it is put into the edit.
int EditFolderName(std::string &name, bool adding, QWidget *parent) {
    TfrmDirFolderCfg dlg(adding, parent);
    dlg.EdName->setText(QString::fromStdString(name));
    dlg.EdName->selectAll();
    const int r = dlg.exec();
    if (r == 1)
        name = dlg.EdName->text().toStdString();
    return r == 1 ? 1 : 2;
}

// ---- field ----

TfrmDirFieldCfg::TfrmDirFieldCfg(bool adding, QWidget *parent) : QDialog(parent) {
    setObjectName("frmDirFieldCfg");
    setWindowTitle(adding ? "Добавление поля в справочник" : "Редактирование поля справочника");
    auto *lay = new QVBoxLayout(this);
    LblName = new QLabel("Имя поля:", this);
    EdName = new QLineEdit(this);
    EdName->setObjectName("EdName");
    EdName->setMaxLength(250);
    LblType = new QLabel("Тип данных:", this);
    CBoxType = new QComboBox(this);
    CBoxType->setObjectName("CBoxType");
    // The code travels as item data, so that findData can look a stored type up without depending
    // on its caption.
    for (const auto &t : ziveredaze::dirFieldTypes())
        CBoxType->addItem(QString::fromUtf8(t.name), t.code);
    CBoxType->setCurrentIndex(0);
    LblWidth = new QLabel("Ширина колонки:", this);
    SpEdWidth = new QSpinBox(this);
    SpEdWidth->setObjectName("SpEdWidth");
    // The spin box clamps to this range: a stored width of 40000 would show, and be returned on
    // OK, as 32767. Zero is allowed.
    SpEdWidth->setRange(0, 32767);
    SpEdWidth->setValue(100);
    BtnOk = new QPushButton("ОК", this);
    BtnOk->setObjectName("BtnOk");
    BtnCancel = new QPushButton("Отмена", this);
    BtnCancel->setObjectName("BtnCancel");
    for (QWidget *w : std::initializer_list<QWidget *>{LblName, EdName, LblType, CBoxType, LblWidth, SpEdWidth})
        lay->addWidget(w);
    lay->addLayout(buttonRow(BtnOk, BtnCancel));
    okFollowsText(EdName, BtnOk);
    connect(BtnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
    // The type is fixed once the field exists: EditDirField returns a type for a new field only,
    // and the UPDATE in TfrmDirCfg::BtnOkClick does not write DATA_TYPE.
    if (!adding) {
        LblType->setEnabled(false);
        CBoxType->setEnabled(false);
    }
    resize(330, 200);
}

// When adding, the incoming type and width are not read: the dialog starts with the first type and
// width 100. When editing, both are shown, but dataType is never changed. On any result but OK the
// three references keep their values.
int EditDirField(bool adding, std::string &name, int32_t &dataType, int32_t &width, QWidget *parent) {
    TfrmDirFieldCfg dlg(adding, parent);
    dlg.EdName->setText(QString::fromStdString(name));
    if (!adding) {
        dlg.SpEdWidth->setValue(width);
        // A code outside the list gives -1 and the first caption is shown instead. The box is
        // disabled and not read back in this mode, so the field keeps its real type.
        const int i = dlg.CBoxType->findData(dataType);
        dlg.CBoxType->setCurrentIndex(i < 0 ? 0 : i);
    }
    const int r = dlg.exec();
    if (r != 1)
        return 2;
    name = dlg.EdName->text().toStdString();
    width = dlg.SpEdWidth->value();
    // The combo box has the order of dirFieldTypes(), so its index picks the code. The max turns
    // an index of -1, no selection, into the first type.
    if (adding)
        dataType = ziveredaze::dirFieldTypes().at(static_cast<size_t>(std::max(0, dlg.CBoxType->currentIndex()))).code;
    return 1;
}

// ---- reference book properties ----

namespace {

// The field list: an entry dragged onto another takes its place.
class FieldListTree : public QTreeWidget {
  public:
    explicit FieldListTree(QWidget *parent) : QTreeWidget(parent) {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(QAbstractItemView::InternalMove);
    }
    // Called with two top-level row numbers when a row is dropped on another. The tree does not
    // reorder itself; the owner changes its own list and refills the tree.
    std::function<void(int from, int to)> Moved;

  protected:
    void dragEnterEvent(QDragEnterEvent *event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent *event) override {
        QTreeWidgetItem *target = itemAt(event->position().toPoint());
        // The current row is taken as the dragged one. Empty space and the dragged row itself are
        // refused as targets.
        if (target && target != currentItem())
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent *event) override {
        QTreeWidgetItem *target = itemAt(event->position().toPoint());
        QTreeWidgetItem *dragged = currentItem();
        // With IgnoreAction as the result, Qt does not delete the dragged row as its half of a
        // move. The base class is not called either, so rows change solely through Moved.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        if (!target || !dragged || target == dragged || !Moved)
            return;
        // The row numbers are taken before the handler runs. The handler refills the tree and
        // thereby deletes both items, so neither pointer may be used afterwards.
        Moved(indexOfTopLevelItem(dragged), indexOfTopLevelItem(target));
    }
};

} // namespace

// A negative anchorPosition means no position and is stored as NULL when a new book is written.
// The name is kept in oldName_ so that OK can tell whether it changed. Fields that already exist
// are passed in later through AddStoredField.
TfrmDirCfg::TfrmDirCfg(bool adding, int anchorPosition, int32_t bookId, const std::string &name, QWidget *parent)
    : QDialog(parent), adding_(adding), anchor_(anchorPosition), bookId_(bookId), oldName_(name) {
    setObjectName("frmDirCfg");
    setWindowTitle(adding ? "Добавление справочника" : "Свойства справочника");
    auto *lay = new QVBoxLayout(this);
    LblName = new QLabel("Наименование:", this);
    EdName = new QLineEdit(QString::fromStdString(name), this);
    EdName->setObjectName("EdName");
    EdName->setMaxLength(250);
    GrBoxFields = new QGroupBox("Поля", this);
    auto *glay = new QVBoxLayout(GrBoxFields);
    auto *bar = new QToolBar(GrBoxFields);
    bar->setObjectName("TlBarFields");
    auto *tree = new FieldListTree(GrBoxFields);
    ElTrFields = tree;
    ElTrFields->setObjectName("ElTrFields");
    ElTrFields->setHeaderLabels({"Имя поля", "Тип данных", "Ширина колонки"});
    ElTrFields->setRootIsDecorated(false);
    ElTrFields->setColumnWidth(0, 170);
    ElTrFields->setColumnWidth(1, 150);
    tree->Moved = [this](int from, int to) { MoveField(from, to); };
    // Puts the action on the toolbar and on the tree. With WidgetWithChildrenShortcut its key
    // works while the focus is in one of these two, so Insert pressed in the name edit does not
    // add a field.
    auto act = [this, bar](const char *objectName, const char *caption, QKeySequence key, void (TfrmDirCfg::*slot)()) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(objectName);
        if (!key.isEmpty())
            a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, slot);
        bar->addAction(a);
        ElTrFields->addAction(a);
        return a;
    };
    actAddField = act("actAddField", "Добавить поле", QKeySequence(Qt::Key_Insert), &TfrmDirCfg::AddField);
    actDelField = act("actDelField", "Удалить поле", QKeySequence(), &TfrmDirCfg::DelField);
    actEditField =
        act("actEditField", "Редактировать поле", QKeySequence(Qt::CTRL | Qt::Key_E), &TfrmDirCfg::EditField);
    actUp = new QAction("Переместить вверх", this);
    actUp->setObjectName("actUp");
    actUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    actDown = new QAction("Переместить вниз", this);
    actDown->setObjectName("actDown");
    actDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    for (QAction *a : {actUp, actDown}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        bar->addAction(a);
        ElTrFields->addAction(a);
    }
    // No check is needed here: with no selection the calls are (-1, -2) and (-1, 0), and MoveField
    // ignores both, as it does a step past either end.
    connect(actUp, &QAction::triggered, this, [this] { MoveField(selected(), selected() - 1); });
    connect(actDown, &QAction::triggered, this, [this] { MoveField(selected(), selected() + 1); });
    // The context menu is made from the actions added to the tree, which is why these are not on
    // the toolbar alone.
    ElTrFields->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(ElTrFields, &QTreeWidget::itemDoubleClicked, this, [this] { EditField(); });
    connect(ElTrFields, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    glay->addWidget(bar);
    glay->addWidget(ElTrFields);
    BtnOk = new QPushButton("ОК", this);
    BtnOk->setObjectName("BtnOk");
    BtnCancel = new QPushButton("Отмена", this);
    BtnCancel->setObjectName("BtnCancel");
    lay->addWidget(LblName);
    lay->addWidget(EdName);
    lay->addWidget(GrBoxFields, 1);
    lay->addLayout(buttonRow(BtnOk, BtnCancel));
    okFollowsText(EdName, BtnOk);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmDirCfg::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
    resize(480, 260);
    UpdateActions();
}

TfrmDirCfg::~TfrmDirCfg() = default;

std::string TfrmDirCfg::BookName() const {
    return EdName->text().toStdString();
}

// A row can stay current after it was deselected, so both states are checked. The result is also
// the index into entries_, or -1 for none.
int TfrmDirCfg::selected() const {
    QTreeWidgetItem *it = ElTrFields->currentItem();
    return it && it->isSelected() ? ElTrFields->indexOfTopLevelItem(it) : -1;
}

// Takes ownership of a field that already has a row in DIR_FIELDS. The stored mark makes OK update
// that row by the field's Id, and makes deletion remember the Id for a DELETE.
void TfrmDirCfg::AddStoredField(std::unique_ptr<TDspField> field) {
    entries_.push_back(Entry{std::move(field), true});
    refillList(-1);
}

// entries_ is the master and the tree a copy of it: row i shows entries_[i], and the other methods
// rely on that. Changes therefore go to entries_ first and end here. A negative or too large
// select leaves no row chosen.
void TfrmDirCfg::refillList(int select) {
    ElTrFields->clear();
    for (const Entry &e : entries_) {
        auto *it = new QTreeWidgetItem(ElTrFields);
        it->setText(0, QString::fromStdString(e.field->Name));
        it->setText(1, QString::fromStdString(e.field->TypeName));
        it->setText(2, QString::number(e.field->Width));
        it->setFlags(it->flags() & ~Qt::ItemIsDropEnabled);
    }
    if (select >= 0 && select < ElTrFields->topLevelItemCount()) {
        QTreeWidgetItem *it = ElTrFields->topLevelItem(select);
        ElTrFields->setCurrentItem(it);
        it->setSelected(true);
        ElTrFields->scrollToItem(it);
    }
    // Called directly, since a refill that selects nothing need not end with a change of the
    // current item.
    UpdateActions();
}

// With three fields, row 0 can go down but not up, row 2 up but not down, and without a selection
// the four actions are disabled.
void TfrmDirCfg::UpdateActions() {
    const int i = selected();
    actDelField->setEnabled(i >= 0);
    actEditField->setEnabled(i >= 0);
    actUp->setEnabled(i > 0);
    actDown->setEnabled(i >= 0 && i + 1 < static_cast<int>(entries_.size()));
}

void TfrmDirCfg::AddField() {
    std::string name;
    int32_t type = 37, width = 100;
    if (EditDirField(true, name, type, width, this) != 1)
        return;
    // The check runs after the field dialog has closed, so a refusal drops the name and width just
    // typed.
    if (ziveredaze::dirFieldTypeUnique(type))
        for (const Entry &e : entries_)
            if (e.field->DataType == type) {
                journaldb::showMessage("Возможно добавление только одного поля выбранного типа.", "Ошибка!",
                                       journaldb::MbError);
                return;
            }
    std::unique_ptr<TDspField> f = TDspFieldFactory(type);
    if (!f)
        return;
    // Id 0 marks a field without a row; the real number is set after the commit in BtnOkClick.
    f->Id = 0;
    f->Name = name;
    f->Width = width;
    // The new field goes right after the selected one, or to the end without a selection: with row
    // 1 of four selected it becomes row 2.
    const int at = selected() < 0 ? static_cast<int>(entries_.size()) : selected() + 1;
    entries_.insert(entries_.begin() + at, Entry{std::move(f), false});
    refillList(at);
}

void TfrmDirCfg::DelField() {
    const int i = selected();
    if (i < 0)
        return;
    // A reference into entries_, so it must not be used after the erase below.
    Entry &e = entries_[static_cast<size_t>(i)];
    if (journaldb::showMessage("Удалить поле '" + e.field->Name + "'?", "Подтвердите удаление",
                               journaldb::MbQuestionYesNoCancelNoDefault) != journaldb::IdYes)
        return;
    // Nothing is deleted in the database yet: the Id waits in removed_ until OK, so Cancel leaves
    // the rows alone. A field added in this session has no row and simply disappears.
    if (e.stored)
        removed_.push_back(e.field->Id);
    entries_.erase(entries_.begin() + i);
    // The selection stays at the same place or moves to the new last row: deleting row 2 of three
    // selects row 1, and deleting a lone row gives -1, no selection.
    refillList(std::min(i, static_cast<int>(entries_.size()) - 1));
}

void TfrmDirCfg::EditField() {
    const int i = selected();
    if (i < 0)
        return;
    // Edits the field object in place once OK is pressed. The type is passed along for display and
    // not copied back.
    TDspField &f = *entries_[static_cast<size_t>(i)].field;
    std::string name = f.Name;
    int32_t type = f.DataType, width = f.Width;
    if (EditDirField(false, name, type, width, this) != 1)
        return;
    f.Name = name;
    f.Width = width;
    refillList(i);
}

// The entry ends up at index to, whichever way it moves. For A B C D, moving 0 to 2 erases A and
// inserts it at 2, giving B C A D; moving 3 to 1 gives A D B C. After the erase the list has n - 1
// entries, so to = n - 1 is its end and still a valid place to insert.
void TfrmDirCfg::MoveField(int from, int to) {
    const int n = static_cast<int>(entries_.size());
    if (from < 0 || to < 0 || from >= n || to >= n || from == to)
        return;
    Entry e = std::move(entries_[static_cast<size_t>(from)]);
    entries_.erase(entries_.begin() + from);
    entries_.insert(entries_.begin() + to, std::move(e));
    refillList(to);
}

void TfrmDirCfg::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // The height is fitted at the first show alone, so a size the user chose later is kept.
    if (shown_)
        return;
    shown_ = true;
    const int line = ElTrFields->topLevelItemCount() > 0
                         ? ElTrFields->visualItemRect(ElTrFields->topLevelItem(0)).height()
                         : ElTrFields->fontMetrics().height() + 4;
    // Replaces the tree's present height by the height its rows and header need, plus 10. With a
    // dialog of 260, a tree of 120, a header of 24 and ten rows of 20 this is 260 + 200 + 24 - 120
    // + 10 = 374. The dialog only grows, and if the result does not fit the screen it keeps its
    // size and the tree scrolls.
    const int h = height() + static_cast<int>(entries_.size()) * line + ElTrFields->header()->height() -
                  ElTrFields->height() + 10;
    const QScreen *screen = this->screen();
    if (h > height() && (!screen || h < screen->availableGeometry().height()))
        resize(width(), h);
}

void TfrmDirCfg::BtnOkClick() {
    if (EdName->text().isEmpty() || !DM || !DM->CheckConnected(true))
        return;
    const std::string name = BookName();
    journaldb::BusyCursor busy;
    try {
        TDM::Work w = DM->IBTr();
        int32_t id = bookId_;
        if (adding_) {
            // The id is fetched first because the new rows of DIR_FIELDS need it as FOLDER_ID.
            // Generators stand outside transaction control, so a failed attempt leaves a gap in
            // the numbers.
            id = static_cast<int32_t>(
                fb::asInt(w.query("SELECT GEN_ID(GEN_DIR_FOLDERS_ID, 1) FROM RDB$DATABASE;").at(0).at(0)));
            w.exec("INSERT INTO DIR_FOLDERS          (ID, PARENTID, NAME, NUMBER) VALUES (?, ?, ?, ?);",
                   {int64_t(id), int64_t(0), journaldb::dbText(name),
                    anchor_ < 0 ? fb::Value(fb::Null{}) : fb::Value(int64_t(anchor_ + 1))});
        } else {
            // An unchanged name causes no UPDATE. A count of 0 means the book's row no longer
            // exists; gone_ sets this case apart from other errors.
            if (name != oldName_ &&
                w.exec("UPDATE DIR_FOLDERS SET NAME = ? WHERE ID = ?;", {journaldb::dbText(name), int64_t(id)}) == 0) {
                gone_ = true;
                throw std::runtime_error("Запись не найдена!");
            }
            // The count is not looked at here: a field row that is already gone is the wanted
            // result.
            for (int32_t removed : removed_)
                w.exec("DELETE FROM DIR_FIELDS WHERE ID = ?;", {int64_t(removed)});
        }
        // Runs parallel to entries_ and holds the fresh ids until the commit; a stored field keeps
        // its 0 here.
        std::vector<int32_t> newIds(entries_.size(), 0);
        for (size_t p = 0; p < entries_.size(); ++p) {
            const TDspField &f = *entries_[p].field;
            if (entries_[p].stored) {
                // NUMBER is rewritten from the list position for each field, so moves need no
                // record of their own: after B C A, the rows get 0, 1 and 2.
                if (w.exec("UPDATE DIR_FIELDS SET NAME = ?,            NUMBER = ?, WIDTH = ? WHERE ID = ?;",
                           {journaldb::dbText(f.Name), int64_t(p), int64_t(f.Width), int64_t(f.Id)}) == 0) {
                    gone_ = true;
                    throw std::runtime_error("Запись не найдена!");
                }
            } else {
                newIds[p] = static_cast<int32_t>(
                    fb::asInt(w.query("SELECT GEN_ID(GEN_DIR_FIELDS_ID, 1) FROM RDB$DATABASE;").at(0).at(0)));
                w.exec("INSERT INTO DIR_FIELDS (ID, FOLDER_ID,            NAME, NUMBER, DATA_TYPE, WIDTH) VALUES (?, "
                       "?, ?, "
                       "?, ?, ?);",
                       {int64_t(newIds[p]), int64_t(id), journaldb::dbText(f.Name), int64_t(p), int64_t(f.DataType),
                        int64_t(f.Width)});
            }
        }
        w.commit();
        // Only a committed write changes what the dialog holds: a failed OK can be pressed again.
        bookId_ = id;
        // From here on the new fields count as stored, with the ids their rows were given.
        for (size_t p = 0; p < entries_.size(); ++p)
            if (!entries_[p].stored) {
                entries_[p].field->Id = newIds[p];
                entries_[p].stored = true;
            }
        removed_.clear();
    } catch (const std::exception &e) {
        showError(std::string("Ошибка при записи изменений в БД:\n") + e.what());
        return;
    }
    done(1);
}

// ---- record editor ----

namespace {

// The editor placed in a value cell: a line edit and, for fields that have an editor of their own,
// a button. Button stays null without the ellipsis, so callers test it. The class has no Q_OBJECT,
// hence the dynamic_cast where it is looked up again.
class DirValueEditor : public QWidget {
  public:
    DirValueEditor(QWidget *parent, bool ellipsis) : QWidget(parent) {
        auto *lay = new QHBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        Line = new QLineEdit(this);
        Line->setObjectName("CellEdit");
        Line->setFrame(false);
        lay->addWidget(Line, 1);
        if (ellipsis) {
            Button = new QToolButton(this);
            Button->setObjectName("Ellipsis");
            Button->setText("...");
            // Keeps the cursor in the line edit when the button is clicked.
            Button->setFocusPolicy(Qt::NoFocus);
            lay->addWidget(Button);
        }
        // Focus given to the wrapper goes on to the line edit; selectRow depends on this.
        setFocusProxy(Line);
    }
    QLineEdit *Line = nullptr;
    QToolButton *Button = nullptr;
};

// Points into the field's own buffer, so the result lives no longer than the field and is not to
// be freed. Null means a type that carries no stream.
QByteArray *streamOf(TDspField *f) {
    if (auto *d = dynamic_cast<TDspDocField *>(f))
        return &d->Stream;
    if (auto *i = dynamic_cast<TDspIconField *>(f))
        return &i->Stream;
    if (auto *p = dynamic_cast<TDspPictField *>(f))
        return &p->Stream;
    return nullptr;
}

// First text of a value in a new record: the date and time types start with the present moment,
// the others empty.
std::string startText(const TDspField &f) {
    const auto &fs = journalcore::journalFormat();
    const double now = journalcore::filterClock()();
    switch (f.DataType) {
    case 12:
        return platform::format::formatDateTime(fs.shortDateFormat, now, fs);
    case 13:
        return platform::format::formatDateTime("hh:nn", now, fs);
    case 35:
        return platform::format::formatDateTime("dd.mm.yy hh:nn", now, fs);
    default:
        return {};
    }
}

} // namespace

TfrmDirRecEdit::TfrmDirRecEdit(bool adding, int32_t bookId, int32_t folderId, int32_t recordId, int anchorRow,
                               QWidget *parent)
    : QDialog(parent), adding_(adding), bookId_(bookId), folderId_(folderId), recordId_(recordId),
      anchorRow_(anchorRow), doc_(std::make_unique<pugi::xml_document>()) {
    setObjectName("frmDirRecEdit");
    setWindowTitle(adding ? "Добавление записи в справочник" : "Редактирование записи справочника");
    setMinimumSize(360, 125);
    // resizeEvent positions widgets that are created further down. Qt holds the event of a hidden
    // widget back until it is shown, by which time they exist.
    resize(440, 328);
    ValLstEditor = new QTableWidget(0, 2, this);
    ValLstEditor->setObjectName("ValLstEditor");
    ValLstEditor->setHorizontalHeaderLabels({"Поле", "Значение"});
    ValLstEditor->verticalHeader()->hide();
    ValLstEditor->setColumnWidth(0, 180);
    ValLstEditor->horizontalHeader()->setStretchLastSection(true);
    ValLstEditor->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view never starts editing by itself; editors are opened as persistent ones by the code
    // below.
    ValLstEditor->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ValLstEditor->setItemDelegateForColumn(1, new DirValueDelegate(this));
    LblDataType = new QLabel("Тип данных:", this);
    LblDataType->setObjectName("LblDataType");
    BtnOk = new QPushButton("ОК", this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton("Отмена", this);
    BtnCancel->setObjectName("BtnCancel");
    connect(BtnOk, &QPushButton::clicked, this, &TfrmDirRecEdit::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
    // Keeps one editor open, that of the current row. Closing the old one loses no text, because
    // createEditor copies each change to the table item as it happens. Until the first show just
    // the type label follows the row, and showEvent opens the first editor.
    connect(ValLstEditor, &QTableWidget::currentCellChanged, this, [this](int row, int, int prevRow, int) {
        // QTableWidget's overloads that take an item hide the open and close calls that take an
        // index, so these are reached through the base class.
        auto *view = static_cast<QAbstractItemView *>(ValLstEditor);
        if (prevRow >= 0 && prevRow != row)
            view->closePersistentEditor(ValLstEditor->model()->index(prevRow, 1));
        if (row < 0 || static_cast<size_t>(row) >= fields_.size())
            return;
        showType(row);
        if (shown_ && !view->isPersistentEditorOpen(ValLstEditor->model()->index(row, 1)))
            view->openPersistentEditor(ValLstEditor->model()->index(row, 1));
    });
    // Comes last, since loading fills the table and may already set texts in it.
    startUp();
}

TfrmDirRecEdit::~TfrmDirRecEdit() = default;

// Reads the table item, not the editor. For a row that is not read-only the item follows the
// typing, so the text is current even while its editor is open.
QString TfrmDirRecEdit::RowText(int row) const {
    const QTableWidgetItem *it = ValLstEditor->item(row, 1);
    return it ? it->text() : QString();
}

// Sets the item and, if one is open, the editor. A read-only editor never writes to its item, so
// these rows get their new text through this method.
void TfrmDirRecEdit::SetRowText(int row, const QString &text) {
    if (QTableWidgetItem *it = ValLstEditor->item(row, 1))
        it->setText(text);
    if (auto *ed = dynamic_cast<DirValueEditor *>(ValLstEditor->indexWidget(ValLstEditor->model()->index(row, 1))))
        ed->Line->setText(text);
}

bool TfrmDirRecEdit::RowReadOnly(int row) const {
    return fields_.at(static_cast<size_t>(row))->ListReadOnly;
}

bool TfrmDirRecEdit::RowHasEllipsis(int row) const {
    return fields_.at(static_cast<size_t>(row))->HasEditor;
}

// Makes the row current and returns its line edit. Before the first show the row change opens no
// editor, so it is opened here if missing.
QLineEdit *TfrmDirRecEdit::RowEditor(int row) {
    selectRow(row);
    const QModelIndex idx = ValLstEditor->model()->index(row, 1);
    auto *view = static_cast<QAbstractItemView *>(ValLstEditor);
    if (!view->isPersistentEditorOpen(idx))
        view->openPersistentEditor(idx);
    auto *ed = dynamic_cast<DirValueEditor *>(ValLstEditor->indexWidget(idx));
    return ed ? ed->Line : nullptr;
}

// setCurrentCell runs the currentCellChanged handler before it returns, so on a shown dialog the
// editor of the new row is already there to receive the focus.
void TfrmDirRecEdit::selectRow(int row) {
    ValLstEditor->setCurrentCell(row, 1);
    if (QWidget *ed = ValLstEditor->indexWidget(ValLstEditor->model()->index(row, 1)))
        ed->setFocus();
    else
        ValLstEditor->setFocus();
}

void TfrmDirRecEdit::showType(int row) {
    LblDataType->setText(QString::fromStdString("Тип данных: " + fields_.at(static_cast<size_t>(row))->TypeName));
    LblDataType->adjustSize();
}

// Reads the field definitions first and then the record, in one transaction. Row i of the table
// belongs to fields_[i], and the rest of the dialog relies on that. Without a connection, or after
// an error, loaded_ becomes false.
void TfrmDirRecEdit::startUp() {
    if (!DM || !DM->CheckConnected(true)) {
        loaded_ = false;
        return;
    }
    journaldb::BusyCursor busy;
    std::string error;
    try {
        TDM::Work w = DM->IBTr();
        for (const fb::Row &r : w.query("SELECT ID, NAME, DATA_TYPE FROM DIR_FIELDS         WHERE FOLDER_ID = ? ORDER "
                                        "BY NUMBER;",
                                        {int64_t(bookId_)})) {
            std::unique_ptr<TDspField> f = TDspFieldFactory(static_cast<int32_t>(fb::asInt(r[2])));
            // A type the factory does not know gets no field and no row, so table rows can run
            // behind the order in DIR_FIELDS: with the second of three skipped, the third is row
            // 1.
            if (!f)
                continue;
            f->Id = static_cast<int32_t>(fb::asInt(r[0]));
            f->Name = journaldb::textOf(r[1]);
            f->Access = 2;
            fields_.push_back(std::move(f));
        }
        ValLstEditor->setRowCount(static_cast<int>(fields_.size()));
        for (size_t i = 0; i < fields_.size(); ++i) {
            auto *key = new QTableWidgetItem(QString::fromStdString(fields_[i]->Name));
            key->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            ValLstEditor->setItem(static_cast<int>(i), 0, key);
            auto *value = new QTableWidgetItem(QString());
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            ValLstEditor->setItem(static_cast<int>(i), 1, value);
        }
        if (!adding_) {
            const auto rows = w.query("SELECT ID, XML_FIELD FROM DIR_RECORDS WHERE ID = ?;", {int64_t(recordId_)});
            // The record may have been deleted since the caller listed it. An existing record with
            // an empty blob is no error: its values just stay empty.
            if (rows.empty())
                throw std::runtime_error("Запись не найдена!");
            const std::string blob = journaldb::bytesOf(rows[0][1]);
            if (!blob.empty()) {
                std::string why;
                if (!journalcore::LoadRecordBlob(blob, *doc_, why))
                    throw std::runtime_error(why);
                if (const pugi::xml_node root = doc_->document_element())
                    for (size_t i = 0; i < fields_.size(); ++i) {
                        fields_[i]->LoadFromNode(root);
                        SetRowText(static_cast<int>(i), QString::fromStdString(fields_[i]->Value));
                    }
            }
        } else {
            // A new record has nothing to read, so its rows get their starting texts.
            for (size_t i = 0; i < fields_.size(); ++i)
                SetRowText(static_cast<int>(i), QString::fromStdString(startText(*fields_[i])));
        }
        w.commit();
    } catch (const std::exception &e) {
        error = "Ошибка при чтении записи с идентификатором " + std::to_string(recordId_) + ":\n" + e.what();
    }
    if (!error.empty()) {
        // A record that could not be read is not edited: its OK would write what was never read.
        loaded_ = false;
        showError(error);
    }
}

// There is no layout object; positions are set by hand. At 440 wide OK covers 272 to 347 and
// Cancel 352 to 427, which leaves 13 at the right. The max keeps the table's size from going
// negative in a tiny window.
void TfrmDirRecEdit::resizeEvent(QResizeEvent *e) {
    QDialog::resizeEvent(e);
    const int w = width(), h = height();
    ValLstEditor->setGeometry(1, 1, std::max(0, w - 2), std::max(0, h - 40));
    LblDataType->move(6, h - 30);
    BtnOk->setGeometry(w - 168, h - 33, 75, 25);
    BtnCancel->setGeometry(w - 88, h - 33, 75, 25);
}

void TfrmDirRecEdit::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    if (shown_)
        return;
    shown_ = true;
    // A row takes its section size plus one pixel for the grid line, if the grid is shown.
    const int rowHeight = ValLstEditor->verticalHeader()->defaultSectionSize() + (ValLstEditor->showGrid() ? 1 : 0);
    // Fits the dialog to its rows, and unlike the book dialog it may also shrink. At height 328
    // the table has 288; with three rows of 31 and a header of 25 the result is 328 + 93 - 288 + 5
    // + 25 = 163. minimumHeight() is the lower bound, and a result too tall for the screen is
    // ignored.
    const int h = height() + ValLstEditor->rowCount() * rowHeight - ValLstEditor->height() + 5 +
                  ValLstEditor->horizontalHeader()->height();
    const QScreen *screen = this->screen();
    if (!screen || h < screen->availableGeometry().height())
        resize(width(), std::max(h, minimumHeight()));
    // If row 0 is already current, selecting it raises no change and opens no editor, so it is
    // opened explicitly. The second selectRow then moves the focus into the editor that now
    // exists.
    if (!fields_.empty()) {
        showType(0);
        selectRow(0);
        static_cast<QAbstractItemView *>(ValLstEditor)->openPersistentEditor(ValLstEditor->model()->index(0, 1));
        selectRow(0);
    }
}

void TfrmDirRecEdit::EditButtonClick(int row) {
    if (row < 0 || static_cast<size_t>(row) >= fields_.size())
        return;
    TDspField *f = fields_[static_cast<size_t>(row)].get();
    // The field works on its own Value, so the text on screen goes in first. It comes back only
    // when Edit returns 1.
    f->Value = RowText(row).toStdString();
    if (f->Edit(false) == 1)
        SetRowText(row, QString::fromStdString(f->Value));
    // An icon or colour can change while the text stays the same, and then setting the text alone
    // would not repaint the cell.
    ValLstEditor->viewport()->update();
}

void TfrmDirRecEdit::BtnOkClick() {
    // The rows are checked before the database is touched. The first bad one is selected and
    // named, and the dialog stays open. An empty text passes for any type.
    for (size_t i = 0; i < fields_.size(); ++i) {
        const std::string text = RowText(static_cast<int>(i)).toStdString();
        if (!text.empty() && !fields_[i]->IsValidText(text)) {
            selectRow(static_cast<int>(i));
            showType(static_cast<int>(i));
            showError("Некорректный ввод данных для поля '" + fields_[i]->Name + "'");
            return;
        }
    }
    if (!DM || !DM->CheckConnected(true))
        return;
    // Built apart from doc_, which is replaced after the commit, so a failed write leaves the
    // loaded document as it was.
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("XML_FIELD");
    for (size_t i = 0; i < fields_.size(); ++i) {
        fields_[i]->Value = RowText(static_cast<int>(i)).toStdString();
        fields_[i]->SaveToNode(root);
    }
    const std::string blob = journalcore::RecordBlobText(root);
    journaldb::BusyCursor busy;
    int32_t id = recordId_;
    try {
        TDM::Work w = DM->IBTr();
        // A new record is inserted with its keys alone; the UPDATE below, shared by both modes,
        // then adds the user and the XML. NUMBER is one past the anchor row: anchor 4 gives 5, and
        // a negative anchor gives 0.
        if (adding_) {
            id = static_cast<int32_t>(
                fb::asInt(w.query("SELECT GEN_ID(GEN_DIR_RECORDS_ID, 1) FROM RDB$DATABASE;").at(0).at(0)));
            w.exec("INSERT INTO DIR_RECORDS (ID, FOLDER_ID, NUMBER)          VALUES (?, ?, ?);",
                   {int64_t(id), int64_t(folderId_), int64_t(anchorRow_ < 0 ? 0 : anchorRow_ + 1)});
        }
        // The callback is optional; without it the user name is stored as an empty text.
        const std::string user = journaldb::buildProfile().currentUser ? journaldb::buildProfile().currentUser() : "";
        // Zero rows means the record being edited has been deleted meanwhile. The exception skips
        // the commit, and the dialog stays open with its texts.
        if (w.exec("UPDATE DIR_RECORDS SET USER_NAME = ?,        XML_FIELD = ? WHERE ID = ?;",
                   {journaldb::dbText(user), blob, int64_t(id)}) == 0)
            throw std::runtime_error("Запись не найдена!");
        w.commit();
    } catch (const std::exception &e) {
        showError(std::string("Ошибка при записи изменений в БД:\n") + e.what());
        return;
    }
    recordId_ = id;
    doc_->reset(doc);
    done(1);
}

// ---- the value column ----

QWidget *DirValueDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const {
    const int row = index.row();
    if (row < 0 || static_cast<size_t>(row) >= form_->fields_.size())
        return nullptr;
    auto *ed = new DirValueEditor(parent, form_->RowHasEllipsis(row));
    const bool readOnly = form_->RowReadOnly(row);
    ed->Line->setReadOnly(readOnly);
    // createEditor is const while installing a filter needs a plain QObject pointer, hence the
    // cast. The filter below reads the row from the property set next.
    ed->Line->installEventFilter(const_cast<DirValueDelegate *>(this));
    ed->Line->setProperty("row", row);
    QTableWidget *grid = form_->ValLstEditor;
    // Copies each change into the item at once, so RowText is current without waiting for the
    // editor to close. Comparing first ends the round trip from item to editor and back. A
    // read-only line is left out.
    QObject::connect(ed->Line, &QLineEdit::textChanged, grid, [grid, row, readOnly](const QString &t) {
        if (QTableWidgetItem *it = grid->item(row, 1); it && !readOnly && it->text() != t)
            it->setText(t);
    });
    if (ed->Button) {
        TfrmDirRecEdit *form = form_;
        QObject::connect(ed->Button, &QToolButton::clicked, form, [form, row, ed] {
            // EditButtonClick reads the item, so the line's text is put there first; this matters
            // for read-only rows, whose line does not do it by itself. Afterwards the line is set
            // from the item again.
            form->SetRowText(row, ed->Line->text());
            form->EditButtonClick(row);
            ed->Line->setText(form->RowText(row));
        });
    }
    return ed;
}

void DirValueDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    auto *ed = static_cast<DirValueEditor *>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // Each typed character changes the item, which brings the view back here. Setting an equal
    // text would throw the cursor to the end of the line while the user types in the middle.
    if (ed->Line->text() != text)
        ed->Line->setText(text);
}

void DirValueDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const {
    auto *ed = static_cast<DirValueEditor *>(editor);
    // A read-only line must not overwrite the item, whose text is set through SetRowText.
    if (!ed->Line->isReadOnly())
        model->setData(index, ed->Line->text(), Qt::EditRole);
}

void DirValueDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const {
    editor->setGeometry(option.rect);
}

bool DirValueDelegate::eventFilter(QObject *watched, QEvent *event) {
    auto *line = qobject_cast<QLineEdit *>(watched);
    if (line && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            // Queued, because closing the editor disposes of the line edit whose key event is
            // still being handled. Swallowing the key means that Escape closes the editor first
            // and not the dialog.
            QMetaObject::invokeMethod(
                form_,
                [f = form_] {
                    const int row = f->ValLstEditor->currentRow();
                    if (row >= 0)
                        static_cast<QAbstractItemView *>(f->ValLstEditor)
                            ->closePersistentEditor(f->ValLstEditor->model()->index(row, 1));
                    f->ValLstEditor->setFocus();
                },
                Qt::QueuedConnection);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter in a cell presses OK. The click is queued so it runs after this key event, and
            // the key is swallowed so the dialog does not act on it too.
            QMetaObject::invokeMethod(form_->BtnOk, &QPushButton::click, Qt::QueuedConnection);
            return true;
        }
        const int row = line->property("row").toInt();
        // Printable characters alone are put to FilterFieldKey, where 0 means the character is
        // dropped; Backspace, arrows and control keys pass. Pasted text does not come through here
        // and is checked by IsValidText on OK.
        if (row >= 0 && static_cast<size_t>(row) < form_->fields_.size() && !key->text().isEmpty() &&
            key->text().at(0).isPrint() &&
            FilterFieldKey(*form_->fields_[static_cast<size_t>(row)], key->text().at(0).unicode()) == 0)
            return true;
    }
    // Other events of the line edit go straight to it. The base class's handling, such as
    // committing and closing on Tab, is kept for other watched objects.
    if (line)
        return false;
    return QStyledItemDelegate::eventFilter(watched, event);
}

void DirValueDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const int row = index.row();
    TDspField *f = row >= 0 && static_cast<size_t>(row) < form_->fields_.size()
                       ? form_->fields_[static_cast<size_t>(row)].get()
                       : nullptr;
    try {
        const QRect r = option.rect;
        if (f && f->DataType == 130) {
            painter->save();
            painter->fillRect(r, option.palette.base());
            QColor swatch = option.palette.base().color();
            // Without a colour text, or with one that cannot be read, the swatch keeps the cell's
            // background colour.
            if (!f->ExtraText.empty())
                if (auto c = platform::color::stringToColor(QString::fromStdString(f->ExtraText)))
                    swatch = platform::color::toQColor(*c, option.palette);
            painter->setPen(Qt::black);
            painter->setBrush(swatch);
            // A rectangle from two points includes both, so the swatch spans left + 2 to left +
            // 17, 16 pixels, and the text starts at left + 20.
            painter->drawRect(QRect(QPoint(r.left() + 2, r.top() + 1), QPoint(r.left() + 17, r.bottom() - 1)));
            painter->setPen(option.palette.text().color());
            painter->drawText(r.adjusted(20, 3, 0, 0), Qt::AlignTop | Qt::AlignLeft, index.data().toString());
            painter->restore();
            return;
        }
        if (f && f->DataType == 100) {
            const QByteArray *icon = streamOf(f);
            QImage img;
            // An empty or undecodable icon falls through to the normal painting at the end, so the
            // text is still shown.
            if (icon && !icon->isEmpty() && img.loadFromData(*icon)) {
                painter->save();
                painter->fillRect(r, option.palette.base());
                painter->drawImage(QRect(r.left() + 2, r.top() + 1, 16, 16), img);
                painter->setPen(option.palette.text().color());
                painter->drawText(r.adjusted(19, 3, 0, 0), Qt::AlignTop | Qt::AlignLeft, index.data().toString());
                painter->restore();
                return;
            }
        }
    } catch (...) {
        // Exceptions are stopped here because Qt does not support them passing through its event
        // handling.
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}
