/*
 * Runs the parameter page of a configuration dialog: how the binding is chosen, by passports or by
 * a database alias, and the list of parameters with their editable limits. LoadFromAlgorithm
 * copies the algorithm's parameters into rows, the actions and the inplace editor change those
 * copies, and SaveToAlgorithm writes them to a target algorithm. In between, Algorithm serves to
 * resolve inherited settings and to refresh parameters. The check boxes and the alias decide which
 * picker adds rows and whether rows are read again. Changes are passed to the dialog through
 * DoChange.
 */
#include "FrameParams.h"

#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "ShowParInfo.h"

#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"
#include "Platform/Format/Format.h"
#include "Platform/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

namespace jreports {

namespace {
// Role under which column 0 keeps the hint of a row whose parameter was not found; lineHint falls
// back to it.
constexpr int kHintRole = Qt::UserRole + 20;

QString fromLib(const char *text) {
    return text ? platform::qFromCp1251(text) : QString();
}

// A tool tip that shows the text as written, whatever markup it holds.
QString plainToolTip(const QString &text) {
    return QStringLiteral("<qt style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

// A hint may hold two texts parted by a bar: the part before it becomes the tool tip, the part
// after it the status tip. Without a bar both get the whole text. The shortcut works only while
// the focus is in the owner or its children.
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

class CursorGuard {
  public:
    CursorGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorGuard() { QApplication::restoreOverrideCursor(); }
};

// Remembers the earlier state instead of simply switching updates on again, so guards can be
// nested, and the destructor restores it on early returns and exceptions too.
class UpdatesGuard {
  public:
    explicit UpdatesGuard(QWidget *w) : w_(w), was_(w->updatesEnabled()) { w_->setUpdatesEnabled(false); }
    ~UpdatesGuard() { w_->setUpdatesEnabled(was_); }

  private:
    QWidget *w_;
    bool was_;
};

// The editor of the four limit columns.
class LimitDelegate : public QStyledItemDelegate {
  public:
    LimitDelegate(TfrmParams *frame) : QStyledItemDelegate(frame), frame_(frame) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        // Item flags apply to a whole row, so ShowParamRow makes all its cells editable; refusing
        // an editor here is what keeps the columns outside 5 to 8 read-only.
        if (index.column() < 5 || index.column() > 8)
            return nullptr;
        frame_->ElTrParamsTryEdit();
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override {
        auto *line = qobject_cast<QLineEdit *>(editor);
        auto *row = static_cast<TParamRow *>(frame_->ElTrParams->topLevelItem(index.row()));
        if (!line || !row)
            return;
        // The base method is not called, so the typed text never goes straight into the cell. An
        // accepted number returns through ShowParamRow in its formatted form, and a rejected one
        // leaves the old text standing.
        QString text = line->text();
        frame_->ElTrParamsValidateInplaceEdit(row, index.column(), text);
    }
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override {
        // After a commit, ElTrParamsValidateInplaceEdit has already cleared Editing, so this
        // branch is skipped and the change is not reported twice.
        if (frame_->Editing) {
            // Left without accepting (Escape): the edit ends all the same.
            frame_->Editing = false;
            frame_->actDelParams->setShortcut(QKeySequence::Delete);
            frame_->DoChange(frame_->ElTrParams);
        }
        QStyledItemDelegate::destroyEditor(editor, index);
    }

  private:
    TfrmParams *frame_;
};
} // namespace

// Replaces the first dot only: "1.5" becomes "1,5", and "1.2.3" becomes "1,2.3", which later fails
// to parse as a number.
QString DotToComma(const QString &text) {
    QString t = text;
    const qsizetype i = t.indexOf(u'.');
    if (i >= 0)
        t[i] = u',';
    return t;
}

// The comma is set explicitly so that the cells do not depend on a default separator.
// ElTrParamsValidateInplaceEdit turns it back into a dot, so a shown text can be edited and
// accepted again.
QString LimitText(float value) {
    platform::format::FormatSettings fs;
    fs.decimalSeparator = ',';
    return QString::fromStdString(platform::format::formatGeneral(value, 7, 4, fs));
}

// TReorderList ------------------------------------------------------------------------------------

TReorderList::TReorderList(QWidget *parent) : QTreeWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // With a move action the view would delete the dragged rows itself once the drop ended;
    // MoveSelectedTo has already placed them, so the drag must count as a copy.
    setDefaultDropAction(Qt::CopyAction);
    setRootIsDecorated(false);
}

// Walks the list from top to bottom, so the result is in display order whatever order the rows
// were clicked in. Callers rely on the front element being the topmost selected row.
QList<QTreeWidgetItem *> TReorderList::SelectedRows() const {
    QList<QTreeWidgetItem *> rows;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            rows.append(topLevelItem(i));
    return rows;
}

// Moves the selected rows to the place of the row at target; an index outside the list changes
// nothing. Upwards the k-th row goes to target + k: in A B C D E, moving D and E to 1 gives A D E
// B C. Downwards each goes to target itself, because taking out a row above it closes the gap:
// moving B and C to 4 gives first A C D E B, then A D E B C.
void TReorderList::MoveSelectedTo(int target) {
    const QList<QTreeWidgetItem *> rows = SelectedRows();
    if (rows.isEmpty() || target < 0 || target >= topLevelItemCount())
        return;
    const int first = indexOfTopLevelItem(rows.front());
    QTreeWidgetItem *current = currentItem();
    for (int k = 0; k < rows.size(); ++k) {
        QTreeWidgetItem *r = takeTopLevelItem(indexOfTopLevelItem(rows[k]));
        const int at = target < first ? target + k : target;
        insertTopLevelItem(std::min(at, topLevelItemCount()), r);
    }
    // Taking an item out of the tree drops its selection and can shift the current item, so both
    // are put back. NoUpdate keeps setCurrentItem from replacing the selection just restored.
    for (QTreeWidgetItem *r : rows)
        r->setSelected(true);
    if (current)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
}

// A drop counts only if it comes from this same list and lands on a row other than the current
// one; the blank space below the last row is refused because itemAt gives null there.
bool TReorderList::acceptable(QDropEvent *event) const {
    if (event->source() != this || SelectedRows().isEmpty())
        return false;
    QTreeWidgetItem *under = itemAt(event->position().toPoint());
    return under && under != currentItem();
}

void TReorderList::dragEnterEvent(QDragEnterEvent *event) {
    // The position is not checked yet: Qt sends no move events to a widget that refused the enter
    // event, so a drag starting over the current row could otherwise never find its target.
    if (event->source() == this) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TReorderList::dragMoveEvent(QDragMoveEvent *event) {
    if (acceptable(event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TReorderList::dropEvent(QDropEvent *event) {
    if (!acceptable(event)) {
        event->ignore();
        return;
    }
    // QTreeWidget::dropEvent is deliberately left out, since it would insert copies of the dragged
    // items besides the rows moved here.
    MoveSelectedTo(indexOfTopLevelItem(itemAt(event->position().toPoint())));
    // Not a move for the view: the rows are already where they belong.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

bool TReorderList::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        QTreeWidgetItem *item = itemAt(help->pos());
        const int column = columnAt(help->pos().x());
        const QString hint = item && lineHint ? lineHint(item, column) : QString();
        if (hint.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // The tip appears over the cell's own top left corner, and passing the item's
            // rectangle lets Qt hide it once the mouse leaves that area.
            const QRect cell = visualItemRect(item);
            const QPoint at(columnViewportPosition(column), cell.top());
            QToolTip::showText(viewport()->mapToGlobal(at), plainToolTip(hint), viewport(), cell);
        }
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

// TfrmParams ---------------------------------------------------------------------------------------

TfrmParams::TfrmParams(QWidget *parent) : QWidget(parent) {
    setObjectName("frameParams");
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    ChBoxInheritLink = new QCheckBox(QStringLiteral("Наследование привязки параметров"), this);
    ChBoxInheritLink->setObjectName("ChBoxInheritLink");
    // The starting state is an inherited binding by passports: the second box is checked but
    // locked, and the alias controls are hidden and disabled. This matches what
    // ChBoxInheritLinkClick sets for that case, and no signals are connected yet.
    ChBoxInheritLink->setChecked(true);
    ChBoxLinkToPsp = new QCheckBox(QStringLiteral("Привязка параметров к паспортам"), this);
    ChBoxLinkToPsp->setObjectName("ChBoxLinkToPsp");
    ChBoxLinkToPsp->setChecked(true);
    ChBoxLinkToPsp->setEnabled(false);
    auto *indent = new QHBoxLayout;
    indent->addSpacing(20);
    indent->addWidget(ChBoxLinkToPsp);
    lay->addWidget(ChBoxInheritLink);
    lay->addLayout(indent);
    FrameSelDB = new TFrameSelDB(this);
    FrameSelDB->hide();
    FrameSelDB->EdDBAlias->setEnabled(false);
    FrameSelDB->BtnSelDB->setEnabled(false);
    lay->addWidget(FrameSelDB);
    LblParams = new QLabel(QStringLiteral("Список параметров:"), this);
    lay->addWidget(LblParams);
    auto *row = new QHBoxLayout;
    TlBar = new QToolBar(this);
    TlBar->setObjectName("TlBar");
    TlBar->setOrientation(Qt::Vertical);
    ElTrParams = new TReorderList(this);
    ElTrParams->setObjectName("ElTrParams");
    row->addWidget(TlBar);
    row->addWidget(ElTrParams, 1);
    lay->addLayout(row, 1);

    actAddParams = makeAction(this, "actAddParams", QStringLiteral("Добавить"),
                              QStringLiteral("Добавить|Добавить параметры"), QKeySequence(Qt::Key_Insert), true);
    actDelParams = makeAction(this, "actDelParams", QStringLiteral("Удалить"),
                              QStringLiteral("Удалить|Удалить выделенные параметры"), QKeySequence::Delete, false);
    actInfo = makeAction(this, "actInfo", QStringLiteral("Информация о параметре"),
                         QStringLiteral("Информация о параметре"), QKeySequence(Qt::Key_F4), false);
    actSelectAll = makeAction(this, "actSelectAll", QStringLiteral("Выделить все"),
                              QStringLiteral("Выделить все|Выделить все параметры"), QKeySequence(Qt::CTRL | Qt::Key_A),
                              false);
    actAddParams->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    actDelParams->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    actInfo->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    TlBar->addAction(actAddParams);
    TlBar->addAction(actDelParams);
    TlBar->addAction(actInfo);
    auto *menu = new QMenu(this);
    menu->addAction(actAddParams);
    menu->addAction(actDelParams);
    menu->addAction(actInfo);
    menu->addSeparator();
    menu->addAction(actSelectAll);
    ElTrParams->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ElTrParams, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &p) { menu->popup(ElTrParams->viewport()->mapToGlobal(p)); });

    struct Column {
        const char *caption, *hint;
        int width;
    };
    // The order of these columns is a contract: ShowParamRow fills them by number, LimitDelegate
    // opens editors for 5 to 8, and ElTrParamsValidateInplaceEdit maps the same numbers to fields.
    // The first width goes unused because that column is hidden.
    const Column columns[] = {
        {"Идентификатор", "Идентификатор параметра в БД", 0},
        {"Идентификатор паспорта", "Идентификатор паспорта", 38},
        {"Тип", "Тип паспорта", 82},
        {"Шифр", "Шифр паспорта", 75},
        {"Наименование", "Наименование паспорта", 128},
        {"Верхняя граница", "Верхняя граница условия", 70},
        {"Нижняя граница", "Нижняя граница условия", 70},
        {"Верхняя зона нечувствительности", "Верхняя зона нечувствительности", 70},
        {"Нижняя зона нечувствительности", "Нижняя зона нечувствительности", 70},
    };
    ElTrParams->setColumnCount(9);
    auto *header = new QTreeWidgetItem;
    for (int c = 0; c < 9; ++c) {
        header->setText(c, QString::fromUtf8(columns[c].caption));
        header->setToolTip(c, QString::fromUtf8(columns[c].hint));
    }
    ElTrParams->setHeaderItem(header);
    for (int c = 1; c < 9; ++c)
        ElTrParams->setColumnWidth(c, columns[c].width);
    ElTrParams->setColumnHidden(0, true);
    // The tree position is column 0 by default, which is hidden, so it moves to the first visible
    // column.
    ElTrParams->setTreePosition(1);
    ElTrParams->setItemDelegate(new LimitDelegate(this));
    ElTrParams->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::SelectedClicked);
    // A text in columns 2 to 8 that does not fit its cell is shown in full, the two added blanks
    // allowing for the cell margins. This takes precedence over the row's own hint about a
    // parameter that was not found.
    ElTrParams->lineHint = [this](QTreeWidgetItem *item, int column) {
        if (column >= 2 && column <= 8) {
            const QString t = item->text(column);
            if (!t.isEmpty() && ElTrParams->fontMetrics().horizontalAdvance(t + "  ") > ElTrParams->columnWidth(column))
                return t;
        }
        return item->data(0, kHintRole).toString();
    };

    // clicked is not emitted by setChecked, so setting the boxes from code starts no handler.
    // LoadFromAlgorithm therefore calls the handlers itself, and ChBoxInheritLinkClick can set the
    // other box without a nested call.
    connect(ChBoxInheritLink, &QCheckBox::clicked, this, &TfrmParams::ChBoxInheritLinkClick);
    connect(ChBoxLinkToPsp, &QCheckBox::clicked, this, &TfrmParams::ChBoxLinkToPspClick);
    // Typing only refreshes the actions and reports the change. The rows are read again on
    // aliasChanged alone, as ApplyDBAlias may refresh every one of them.
    connect(FrameSelDB->EdDBAlias, &QLineEdit::textChanged, this, [this] {
        UpdateActions();
        DoChange(FrameSelDB);
    });
    connect(FrameSelDB, &TFrameSelDB::aliasChanged, this, [this] {
        UpdateActions();
        DoChange(FrameSelDB);
        ApplyDBAlias();
    });
    connect(ElTrParams, &QTreeWidget::itemSelectionChanged, this, &TfrmParams::UpdateActions);
    connect(actAddParams, &QAction::triggered, this, &TfrmParams::actAddParamsExecute);
    connect(actDelParams, &QAction::triggered, this, &TfrmParams::actDelParamsExecute);
    connect(actInfo, &QAction::triggered, this, &TfrmParams::actInfoExecute);
    connect(actSelectAll, &QAction::triggered, this, [this] { ElTrParams->selectAll(); });
}

void TfrmParams::SetOnChange(ChangeCallback callback, QObject *owner) {
    onChange_ = std::move(callback);
    onChangeOwner_ = owner;
}

void TfrmParams::DoChange(QObject *sender) {
    if (onChange_)
        onChange_(onChangeOwner_, sender);
}

// The cast requires that every top-level item is a TParamRow, which LoadFromAlgorithm and
// insertRow ensure. An index outside the list gives null.
TParamRow *TfrmParams::Row(int index) const {
    return static_cast<TParamRow *>(ElTrParams->topLevelItem(index));
}

// Passports need no alias, while a binding by archive is complete only once one is given. Adding
// parameters is disabled until then.
bool TfrmParams::BindingComplete() const {
    return ChBoxLinkToPsp->isChecked() || !FrameSelDB->Alias.isEmpty();
}

// Needs Algorithm to be set beforehand and an empty list, since rows are appended without
// clearing. The inheritance box comes first because its handler decides the state of the controls
// below it.
void TfrmParams::LoadFromAlgorithm() {
    if (!Algorithm)
        return;
    ChBoxInheritLink->setChecked(Algorithm->InheritDBAl);
    ChBoxInheritLinkClick();
    ChBoxLinkToPsp->setChecked(Algorithm->ResolveLinkToPsp(Algorithm->InheritDBAl));
    ChBoxLinkToPspClick();
    FrameSelDB->Alias = Algorithm->ResolveDBAlias(Algorithm->InheritDBAl);
    ShowDBAlias(*FrameSelDB);
    // The rows come after the handlers on purpose: with an empty list ApplyDBAlias returns at
    // once, so the stored parameters are shown as the algorithm holds them and are not refreshed
    // while the page opens.
    for (const TAlgParam &p : Algorithm->DBParams) {
        auto *row = new TParamRow(ElTrParams);
        row->Param = p;
        ShowParamRow(row);
    }
    UpdateActions();
}

// Parameters are written in row order, so dragging rows changes their order in the algorithm too.
// The link and alias are stored as the page shows them, even when they are inherited.
void TfrmParams::SaveToAlgorithm(TAlgoritm &a) const {
    a.InheritDBAl = ChBoxInheritLink->isChecked();
    a.LinkToPsp = ChBoxLinkToPsp->isChecked();
    a.DBAlias = FrameSelDB->Alias;
    a.DBParams.clear();
    for (int i = 0; i < RowCount(); ++i)
        a.DBParams.push_back(Row(i)->Param);
    // DBParams has just been replaced, so an index built from the old list must not be used again.
    a.InvalidateParamIndex();
}

// Param is the source and the cells are only its picture, so this must run after each change to
// Param. A ParamID of 0 or less means no parameter was found and turns the row red and bold; the
// hint and colours are set in both cases, so a later successful refresh clears the mark.
void TfrmParams::ShowParamRow(TParamRow *row) {
    const TAlgParam &p = row->Param;
    row->setText(0, QString::number(p.ParamID));
    row->setText(1, QString::number(p.PspId));
    row->setText(2, p.PasTypeName);
    row->setText(3, p.PasCipherName);
    row->setText(4, p.PasFullName);
    row->setText(5, LimitText(p.UpValue));
    row->setText(6, LimitText(p.DownValue));
    row->setText(7, LimitText(p.UpDeadBand));
    row->setText(8, LimitText(p.DownDeadBand));
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    const bool found = p.ParamID > 0;
    for (int c = 0; c < 9; ++c) {
        QFont f = ElTrParams->font();
        f.setBold(!found);
        row->setFont(c, f);
        row->setForeground(c, found ? ElTrParams->palette().brush(QPalette::Text) : QBrush(Qt::red));
    }
    row->setData(0, kHintRole, found ? QString() : QStringLiteral("Для паспорта не найден параметр в БД"));
}

void TfrmParams::ChBoxInheritLinkClick() {
    const bool inherited = ChBoxInheritLink->isChecked();
    ChBoxLinkToPsp->setEnabled(!inherited);
    // The link box is settled before anything reads it: the visibility of the alias frame below
    // and the early return in ApplyDBAlias both depend on it. Likewise the alias is resolved
    // before it is applied to the rows.
    if (Algorithm)
        ChBoxLinkToPsp->setChecked(Algorithm->ResolveLinkToPsp(inherited));
    FrameSelDB->setVisible(!ChBoxLinkToPsp->isChecked());
    FrameSelDB->EdDBAlias->setEnabled(!inherited);
    FrameSelDB->BtnSelDB->setEnabled(!inherited);
    if (Algorithm)
        FrameSelDB->Alias = Algorithm->ResolveDBAlias(inherited);
    ShowDBAlias(*FrameSelDB);
    ApplyDBAlias();
    UpdateActions();
    DoChange(ChBoxInheritLink);
}

// Switching to the archive binding gives the current alias to the rows, whereas switching to
// passports leaves their aliases alone, because ApplyDBAlias does nothing while this box is
// checked.
void TfrmParams::ChBoxLinkToPspClick() {
    FrameSelDB->setVisible(!ChBoxLinkToPsp->isChecked());
    ApplyDBAlias();
    UpdateActions();
    DoChange(ChBoxLinkToPsp);
}

void TfrmParams::ApplyDBAlias() {
    const QString alias = FrameSelDB->Alias;
    if (ChBoxLinkToPsp->isChecked() || alias.isEmpty() || RowCount() == 0)
        return;
    CursorGuard cursor;
    UpdatesGuard updates(ElTrParams);
    for (int i = 0; i < RowCount(); ++i) {
        TParamRow *row = Row(i);
        // Only rows with a different alias are read again: with aliases A, B, A and A chosen, just
        // the second row is refreshed.
        if (row->Param.DBAlias == alias)
            continue;
        // The alias goes in first because RefreshParamByID receives nothing but the Param.
        row->Param.DBAlias = alias;
        if (Algorithm)
            Algorithm->RefreshParamByID(row->Param);
        ShowParamRow(row);
    }
}

void TfrmParams::UpdateActions() {
    const int selected = static_cast<int>(ElTrParams->SelectedRows().size());
    actAddParams->setEnabled(BindingComplete());
    actDelParams->setEnabled(selected > 0);
    actInfo->setEnabled(selected > 0);
    // With three rows, selecting two leaves "select all" enabled and selecting all three disables
    // it.
    actSelectAll->setEnabled(RowCount() > 0 && selected < RowCount());
}

// Inserts after the anchor and then makes the new row the anchor, so a series keeps its order:
// adding X and Y after A in A B C gives A X Y B C. A null anchor appends at the end. The tree owns
// the row from then on.
TParamRow *TfrmParams::insertRow(QTreeWidgetItem *&anchor, const TAlgParam &p) {
    auto *row = new TParamRow;
    row->Param = p;
    if (anchor)
        ElTrParams->insertTopLevelItem(ElTrParams->indexOfTopLevelItem(anchor) + 1, row);
    else
        ElTrParams->addTopLevelItem(row);
    anchor = row;
    ShowParamRow(row);
    // Selecting has an effect only once the item belongs to a tree, so it follows the insertion.
    row->setSelected(true);
    ElTrParams->scrollToItem(row);
    return row;
}

void TfrmParams::actAddParamsExecute() {
    if (!actAddParams->isEnabled())
        return;
    // The topmost selected row, or null when nothing is selected; it sets both the insertion place
    // and the picker's starting entry.
    QTreeWidgetItem *anchor = ElTrParams->SelectedRows().value(0);
    try {
        if (ChBoxLinkToPsp->isChecked())
            addByPassports(anchor);
        else
            addByArchive(anchor);
    } catch (...) {
        // Rows inserted before the exception stay in the list, so the change is still reported
        // before the exception goes on.
        ElTrParams->setUpdatesEnabled(true);
        DoChange(actAddParams);
        throw;
    }
}

void TfrmParams::addByPassports(QTreeWidgetItem *anchor) {
    if (!ParamPicker || !ParamPicker->Loaded() || !ParamPicker->SPSELECTPASSPORTBLEND)
        return;
    TPasspHead initial{};
    const TPasspHead *start = nullptr;
    if (anchor) {
        const TAlgParam &a = static_cast<TParamRow *>(anchor)->Param;
        initial = {a.StnId, a.PasType, a.GrpId, a.PspId};
        start = &initial;
    }
    int32_t count = 0;
    TPasspState **chosen = nullptr;
    if (!ParamPicker->SPSELECTPASSPORTBLEND(1, 1, ValueKindFilter, &count, &chosen, start, 255, 0) || count <= 0 ||
        !chosen)
        return;
    // The heads are copied out before the picker is called again for details, so the loop below
    // does not depend on its array.
    std::vector<TPasspHead> heads;
    for (int i = 0; i < count; ++i)
        if (chosen[i])
            heads.push_back(chosen[i]->Head);
    UpdatesGuard updates(ElTrParams);
    ElTrParams->clearSelection();
    for (const TPasspHead &h : heads) {
        TParamRow *existing = nullptr;
        for (int i = 0; i < RowCount() && !existing; ++i) {
            const TAlgParam &p = Row(i)->Param;
            // All four keys together identify a passport. One already listed is selected instead
            // of added, and the anchor stays where it was.
            if (p.StnId == h.StationID && p.PasType == h.PasspType && p.GrpId == h.GroupID && p.PspId == h.PasspID)
                existing = Row(i);
        }
        if (existing) {
            existing->setSelected(true);
            ElTrParams->scrollToItem(existing);
            continue;
        }
        TAlgParam p;
        p.StnId = h.StationID;
        p.PasType = h.PasspType;
        p.GrpId = h.GroupID;
        p.PspId = h.PasspID;
        TPasspState state{};
        state.Head = h;
        TPassportInfo info{};
        // Success is a nonzero result here, whereas GETDBPARAMBYPASSPEX below reports it with 0.
        if (ParamPicker->SPGETPASSPORTINFORMATION && ParamPicker->SPGETPASSPORTINFORMATION(&state, &info) != 0) {
            p.PasTypeName = fromLib(info.PasspTypeName);
            p.PasCipherName = fromLib(info.Cipher);
            p.PasFullName = fromLib(info.ParamName);
            p.UpValue = info.UpPreAlarm;
            p.DownValue = info.DownPreAlarm;
            // Both dead bands start at one hundredth of the measuring span: borders of 0 and 150
            // give 1.5.
            p.UpDeadBand = p.DownDeadBand = (info.UpMeasuringBorder - info.DownMeasuringBorder) * 0.01f;
        }
        TDBParamRef ref{};
        // When the lookup fails the passport is added all the same, with the alias and ParamID
        // left at their defaults.
        if (TprAccess && TprAccess->GETDBPARAMBYPASSPEX &&
            TprAccess->GETDBPARAMBYPASSPEX(h.StationID, h.PasspType, h.GroupID, h.PasspID, &ref) == 0) {
            p.DBAlias = fromLib(ref.DBName);
            p.ParamID = ref.ParamID;
        }
        insertRow(anchor, p);
    }
    UpdateActions();
    DoChange(actAddParams);
}

void TfrmParams::addByArchive(QTreeWidgetItem *anchor) {
    if (!TprAccess || !TprAccess->SELECTDBPARAMSEX)
        return;
    const QString alias = FrameSelDB->Alias;
    // A named variable is needed because initial keeps a pointer into these bytes, which must live
    // until the selection call returns.
    const std::string aliasBytes = platform::qToCp1251(alias);
    TDBParamRef initial{aliasBytes.c_str(), anchor ? static_cast<TParamRow *>(anchor)->Param.ParamID : 0};
    TDBParamInfoRec **result = nullptr;
    const int32_t count = TprAccess->SELECTDBPARAMSEX(aliasBytes.c_str(), 1, ValueKindFilter, anchor ? &initial : nullptr,
                                                      &result, 0, 255);
    if (count < 1 || !result)
        return;
    std::vector<TAlgParam> chosen;
    std::vector<bool> known;
    for (int i = 0; i < count; ++i) {
        const TDBParamInfoRec *d = result[i];
        // Picks from another database are skipped, so each parameter added here carries the alias
        // chosen on the page.
        if (!d || fromLib(d->Alias) != alias)
            continue;
        TAlgParam p;
        p.DBAlias = fromLib(d->Alias);
        p.ParamID = d->ParamID;
        p.StnId = d->StationID;
        p.PasType = d->PasspType;
        p.GrpId = d->GroupID;
        p.PspId = d->PasspID;
        p.PasTypeName = fromLib(d->PasspTypeName);
        p.PasCipherName = fromLib(d->Cipher);
        p.PasFullName = fromLib(d->FullName);
        p.UpValue = d->PMA;
        p.DownValue = d->PMI;
        p.UpDeadBand = p.DownDeadBand = (d->UpMeasuringBorder - d->DownMeasuringBorder) * 0.01f;
        chosen.push_back(p);
    }
    UpdatesGuard updates(ElTrParams);
    ElTrParams->clearSelection();
    for (const TAlgParam &p : chosen) {
        TParamRow *existing = nullptr;
        for (int i = 0; i < RowCount() && !existing; ++i)
            if (Row(i)->Param.ParamID == p.ParamID)
                existing = Row(i);
        if (existing) {
            existing->setSelected(true);
            ElTrParams->scrollToItem(existing);
            continue;
        }
        insertRow(anchor, p);
    }
    UpdateActions();
    DoChange(actAddParams);
}

void TfrmParams::actDelParamsExecute() {
    const QList<QTreeWidgetItem *> rows = ElTrParams->SelectedRows();
    if (rows.isEmpty())
        return;
    // "No" is the default button, and any answer but "Yes" leaves the list as it is.
    if (ReportMessageBox(QStringLiteral("Удалить выделенные параметры из списка?"), QStringLiteral("Подтвердите удаление"),
                         platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) != platform::IDYES)
        return;
    {
        UpdatesGuard updates(ElTrParams);
        // Deleting a tree item also removes it from its tree, so no separate removal is needed.
        qDeleteAll(rows);
    }
    UpdateActions();
    DoChange(actDelParams);
}

void TfrmParams::actInfoExecute() {
    const QList<QTreeWidgetItem *> rows = ElTrParams->SelectedRows();
    if (rows.isEmpty())
        return;
    // With several rows selected, only the topmost is described.
    const TAlgParam &p = static_cast<TParamRow *>(rows.front())->Param;
    if (ChBoxLinkToPsp->isChecked()) {
        if (ParamPicker && ParamPicker->Loaded() && ParamPicker->SPSHOWPASSPORTINFOBLEND) {
            const TPasspHead head{p.StnId, p.PasType, p.GrpId, p.PspId};
            const QPoint at = ElTrParams->mapToGlobal(QPoint(0, 0));
            ParamPicker->SPSHOWPASSPORTINFOBLEND(&head, at.x(), at.y(), 255);
        }
        return;
    }
    if (!TprAccess || !TprAccess->GETDBPARAMINFO)
        return;
    TDBParamInfoRec info{};
    int32_t code = 0;
    {
        // The inner block ends the hourglass before a message box or the information window opens.
        CursorGuard cursor;
        const std::string alias = platform::qToCp1251(p.DBAlias);
        code = TprAccess->GETDBPARAMINFO(alias.c_str(), p.ParamID, &info);
    }
    if (code != 0) {
        ReportMessageBox(QStringLiteral("Ошибка при получении информации о параметре из БД:\n") +
                             QString::fromStdString(TPRACCESS::ErrorText(code)) + QStringLiteral("!"),
                         QStringLiteral("Ошибка!"), platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    ShowArchiveParamInfo(info);
}

void TfrmParams::ElTrParamsTryEdit() {
    Editing = true;
    // The Delete shortcut covers the frame's children, so it would take the key away from the open
    // editor; it is removed until the edit ends.
    actDelParams->setShortcut(QKeySequence());
    DoChange(ElTrParams);
}

// Accepts either separator: "1.5" and "1,5" both reach the parser as "1.5", while "1,2,3" is
// rejected. The caller's text comes back with the comma. The result tells whether a limit was
// stored.
bool TfrmParams::ElTrParamsValidateInplaceEdit(TParamRow *row, int column, QString &text) {
    text = DotToComma(text);
    QString c = text.trimmed();
    c.replace(u',', u'.');
    bool ok = false;
    const float v = QLocale::c().toFloat(c, &ok);
    // The finite test is needed as well, because toFloat also takes words such as "inf" and "nan".
    if (ok && std::isfinite(v)) {
        TAlgParam &p = row->Param;
        switch (column) {
        case 5: p.UpValue = v; break;
        case 6: p.DownValue = v; break;
        case 7: p.UpDeadBand = v; break;
        case 8: p.DownDeadBand = v; break;
        default: ok = false; break;
        }
        if (ok)
            ShowParamRow(row);
    }
    // The edit ends whether or not the number was accepted, so the Delete shortcut returns and the
    // dialog is told in both cases.
    Editing = false;
    actDelParams->setShortcut(QKeySequence::Delete);
    DoChange(ElTrParams);
    return ok;
}

} // namespace jreports
