/*
 * Shows the journal database's reference books as a folder tree beside a list of records, and lets
 * the user edit, reorder, move and print them. Selecting a node runs SelectFolder, which loads the
 * print templates, rebuilds the columns when the book changes, and reads the records. The field
 * objects in columnFields_ decode each record's XML into cells, with longer texts kept aside in
 * longValues_. Edits go through runDb, one transaction per step, and after a failure the affected
 * level or list is usually read again. While building_ is set, changes made by code neither
 * trigger a selection reload nor store column widths.
 */
#include "Directories.h"

#include "DirDialogs.h"
#include "DspGlobals.h"
#include "PrintTempls.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "DspField.h"
#include "DspParams.h"
#include "JournalsHost.h"
#include "LookSettings.h"
#include "PrintData.h"
#include "RecordEditors.h"
#include "SettingsFiles.h"

#include "CommonUnits/ScramblePassword.h"
#include "CommonUnits/VTDXML.h"
#include "Platform/Color.h"
#include "Platform/IniFile.h"
#include "Platform/Log.h"
#include "Platform/Report/PrintEngine.h"
#include "Platform/Settings.h"

#include <QAction>
#include <QComboBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <pugixml.hpp>

using journaldb::showError;

namespace {

// The constructor reads the window geometry under this key and done() writes it back, so both
// sides must keep using the same path.
const char kPlacementKey[] = "Software\\VERAN\\Ziveredaze\\DirectoriesForm";
// The characters a string field of DS keeps for a reference book.
constexpr int kDirFieldSize = 500;

// Builds the key of longValues_ from both ids: record 12 and field 7 give "Id12F7". The letter
// between the numbers keeps pairs such as 1/27 and 12/7 apart.
std::string longKey(int32_t recordId, int32_t fieldId) {
    return "Id" + std::to_string(recordId) + "F" + std::to_string(fieldId);
}

// One database step of the window: connection checked, busy cursor, one transaction committed;
// false after the error box (or without a connection).
template <class Work> bool runDb(const std::string &failText, bool asEvent, Work &&work) {
    // A missing data module or connection returns false before any work runs, so callers treat it
    // just like a failed statement and leave their tree or list as it was.
    if (!DM || !DM->CheckConnected(true))
        return false;
    journaldb::BusyCursor busy;
    try {
        // The transaction lives inside the try block. An exception from the work skips the commit,
        // so several statements issued by one callback take effect together or not at all.
        TDM::Work w = DM->IBTr();
        work(w);
        w.commit();
        return true;
    } catch (const std::exception &e) {
        showError(failText + e.what(), asEvent);
        return false;
    }
}

// An update by id that must find its row.
void updateOne(TDM::Work &w, std::string_view sql, const fb::Params &params) {
    // Zero affected rows means the row was deleted by someone else in the meantime. Throwing makes
    // runDb skip the commit and show the error, and the caller then rereads what is left.
    if (w.exec(sql, params) == 0)
        throw std::runtime_error("Запись не найдена!");
}

// RDB$DATABASE holds exactly one row, so the query steps the generator once and yields one id.
// Generators work outside transactions: if the insert that follows fails, the number is simply
// lost and leaves a gap. The generator name is pasted into the SQL because an identifier cannot be
// a parameter, so pass constants here.
int32_t genId(TDM::Work &w, const char *generator) {
    return static_cast<int32_t>(
        fb::asInt(w.query(std::string("SELECT GEN_ID(") + generator + ", 1) FROM RDB$DATABASE;").at(0).at(0)));
}

// A null item reads as 0. LoadLevel relies on this: the top level is the set of folders whose
// PARENTID is 0, and callers treat book id 0 as no selection.
int32_t itemInt(const QTreeWidgetItem *it, int role) {
    return it ? it->data(0, role).toInt() : 0;
}

// Packs the id as four bytes, lowest first, whatever the machine's byte order: 300 (0x012C)
// becomes 2C 01 00 00. Going through an unsigned value keeps the shifts well defined for negative
// ids. The folder tree uses it for its drag data.
QByteArray recordMime(int32_t id) {
    QByteArray b(4, '\0');
    const uint32_t v = static_cast<uint32_t>(id);
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}

} // namespace

namespace ziveredaze {

// ---- cells ----

int CompareDirCells(const QString &a, const QString &b, int kind) {
    // The kind picks the comparison: 2 is whole numbers, 3 decimal numbers, 4 date with time, 5
    // date alone, 6 time alone. Anything outside 2 to 6 is compared as text without regard to
    // case.
    if (kind <= 1 || kind > 6)
        return QString::compare(a, b, Qt::CaseInsensitive);
    // Turns a cell into a number for comparison and returns false for a blank or unreadable one,
    // which the code below ranks separately from real values.
    auto read = [kind](const QString &s, double &v) -> bool {
        if (s.trimmed().isEmpty())
            return false;
        bool ok = false;
        if (kind == 2) {
            const qlonglong i = s.trimmed().toLongLong(&ok);
            v = static_cast<double>(i);
            return ok;
        }
        if (kind == 3) {
            QString t = s.trimmed();
            t.replace(QLatin1Char(','), QLatin1Char('.'));
            v = t.toDouble(&ok);
            return ok;
        }
        platform::format::DateTimeReading how;
        // Kind 6 drops the date part and kind 5 drops the time part, so kind 4 is the one that
        // reads both.
        how.date = kind != 6;
        how.time = kind != 5;
        return platform::format::parseDateTime(s.toStdString(), journalcore::journalFormat(), v, how);
    };
    double x = 0, y = 0;
    // Unreadable cells sort before readable ones in ascending order and count as equal among
    // themselves. This gives blanks a fixed place and keeps the ordering consistent, which
    // std::stable_sort requires.
    const bool okA = read(a, x), okB = read(b, y);
    if (!okA || !okB)
        return okA == okB ? 0 : (okA ? 1 : -1);
    // Whole numbers are read again as 64-bit integers because a double is exact only up to 2^53:
    // 9007199254740992 and 9007199254740993 would otherwise come out equal.
    if (kind == 2) {
        const qlonglong i = a.trimmed().toLongLong(), j = b.trimmed().toLongLong();
        return i < j ? -1 : (i > j ? 1 : 0);
    }
    return x < y ? -1 : (x > y ? 1 : 0);
}

// ---- the record model ----

int DirRecordModel::rowCount(const QModelIndex &parent) const {
    // The model is a flat list, so a valid parent has no children. Without this check a tree view
    // would see the same rows again beneath each row.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DirRecordModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DirRecordModel::data(const QModelIndex &index, int role) const {
    // Column 0 never yields data; it is the zero-width column that BuildColumns hides.
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()) || index.column() <= 0)
        return {};
    const DirRecordRow &r = rows_[static_cast<size_t>(index.row())];
    // Cells hold no entry for column 0, so column 1 shows Cells[0], column 2 shows Cells[1] and so
    // on. The rest of the window uses the same shift. A row with too few cells shows blanks.
    const size_t c = static_cast<size_t>(index.column() - 1);
    if (role == Qt::DisplayRole)
        return c < r.Cells.size() ? r.Cells[c] : QString();
    // The row colour is returned for each of the data columns alike, so a colour field tints the
    // whole record and not just its own cell.
    if (role == Qt::BackgroundRole && r.Background.isValid())
        return r.Background;
    return {};
}

QVariant DirRecordModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size()))
        return {};
    if (role == Qt::DisplayRole)
        return columns_[static_cast<size_t>(section)].Caption;
    if (role == Qt::ToolTipRole)
        return columns_[static_cast<size_t>(section)].Hint;
    return {};
}

// The invalid index stands for the empty area of the list and must accept drops too, or Qt would
// not offer the area as a target at all. Whether a drop is really allowed is decided by CanDrop.
Qt::ItemFlags DirRecordModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

// The rows go together with the old columns, since their cells are laid out for those. Callers
// must fill the rows again afterwards.
void DirRecordModel::SetColumns(std::vector<Column> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    rows_.clear();
    endResetModel();
}

// Replaces the rows and keeps the columns, so the new rows should carry one cell fewer than the
// column count.
void DirRecordModel::Reset(std::vector<DirRecordRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void DirRecordModel::InsertRow(int at, DirRecordRow row) {
    // Clamping comes before beginInsertRows because the view must be told the real position: -1
    // becomes 0, and a number past the end appends.
    at = std::clamp(at, 0, static_cast<int>(rows_.size()));
    beginInsertRows({}, at, at);
    rows_.insert(rows_.begin() + at, std::move(row));
    endInsertRows();
}

void DirRecordModel::RemoveRow(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

// The target is the row's final position. Equal positions are refused as well, because Qt does not
// accept a move of a row onto itself.
void DirRecordModel::MoveRow(int from, int to) {
    const int n = static_cast<int>(rows_.size());
    if (from < 0 || to < 0 || from >= n || to >= n || from == to)
        return;
    // Qt wants the destination counted before the row is taken out, hence the extra one when
    // moving down: from 1 to 3 is announced as 4, while from 3 to 1 is announced as 1. The erase
    // and insert below can use the final position directly in both directions.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    DirRecordRow r = std::move(rows_[static_cast<size_t>(from)]);
    rows_.erase(rows_.begin() + from);
    rows_.insert(rows_.begin() + to, std::move(r));
    endMoveRows();
}

// Code that changes entries through Rows() bypasses the model's signals and calls this afterwards
// so that the view repaints the whole row.
void DirRecordModel::RowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
}

// Sorts the rows themselves, so the previous order is lost and only a new read brings it back.
// Persistent indexes are not remapped: a caller that wants to keep the selection must remember the
// record id and find its row again with RowOfRecord.
void DirRecordModel::SortBy(int column, bool descending) {
    if (column <= 0 || column >= static_cast<int>(columns_.size()))
        return;
    const int kind = columns_[static_cast<size_t>(column)].Kind;
    const size_t c = static_cast<size_t>(column - 1);
    emit layoutAboutToBeChanged();
    // The stable sort keeps equal cells in their earlier order. Descending turns the test around
    // instead of reversing the result, so ties keep that order in this direction too.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const DirRecordRow &a, const DirRecordRow &b) {
        const QString &x = c < a.Cells.size() ? a.Cells[c] : QString();
        const QString &y = c < b.Cells.size() ? b.Cells[c] : QString();
        const int r = CompareDirCells(x, y, kind);
        return descending ? r > 0 : r < 0;
    });
    emit layoutChanged();
}

// Linear search that returns the first match or -1. SelectRow accepts the -1 and clears the
// selection.
int DirRecordModel::RowOfRecord(int32_t recordId) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].RecordId == recordId)
            return static_cast<int>(i);
    return -1;
}

// ---- the trees ----

void DirFolderTree::startDrag(Qt::DropActions) {
    QTreeWidgetItem *it = currentItem();
    if (!it)
        return;
    // The payload carries the folder id, but the window's drop handlers check only the format and
    // take the current item as the dragged one. The drag object takes ownership of the mime data,
    // and exec runs until the button is released.
    auto *data = new QMimeData;
    data->setData(kDirFolderMime, recordMime(it->data(0, TfrmDirectories::FolderIdRole).toInt()));
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

// Entering is judged by format alone, for folders and records alike; the decision for a particular
// node follows in dragMoveEvent.
void DirFolderTree::dragEnterEvent(QDragEnterEvent *event) {
    if (event->mimeData()->hasFormat(kDirFolderMime) || event->mimeData()->hasFormat(kDirRecordMime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DirFolderTree::dragMoveEvent(QDragMoveEvent *event) {
    // Over empty space the target is null, which the window's checks refuse, so nothing can be
    // dropped beside the nodes.
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    if (CanDrop && CanDrop(event->mimeData(), target)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DirFolderTree::dropEvent(QDropEvent *event) {
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    // The window moves the nodes itself.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // The target is taken anew from the point of release, so the check runs again for exactly the
    // node that Drop will receive.
    if (CanDrop && Drop && CanDrop(event->mimeData(), target))
        Drop(event->mimeData(), target);
}

void DirRecordView::startDrag(Qt::DropActions) {
    const QModelIndex idx = currentIndex();
    if (!idx.isValid())
        return;
    auto *data = new QMimeData;
    // The list sends its row number as decimal text, unlike the four id bytes of the tree. The
    // window checks only the format and works with the selected row.
    data->setData(kDirRecordMime, QByteArray::number(idx.row()));
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

// Only records may enter the list; a folder dragged over it is refused at once.
void DirRecordView::dragEnterEvent(QDragEnterEvent *event) {
    if (event->mimeData()->hasFormat(kDirRecordMime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DirRecordView::dragMoveEvent(QDragMoveEvent *event) {
    const QModelIndex idx = indexAt(event->position().toPoint());
    // Empty space is passed on as row -1, which CanReorderRecords rejects, so a record cannot be
    // dropped below the last row.
    if (CanDrop && CanDrop(event->mimeData(), idx.isValid() ? idx.row() : -1)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DirRecordView::dropEvent(QDropEvent *event) {
    const QModelIndex idx = indexAt(event->position().toPoint());
    const int row = idx.isValid() ? idx.row() : -1;
    // IgnoreAction tells the drag source that there is nothing left for it to remove; the window's
    // Drop moves the row and writes the new order.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (CanDrop && Drop && CanDrop(event->mimeData(), row))
        Drop(event->mimeData(), row);
}

bool DirRecordView::viewportEvent(QEvent *event) {
    // When a hint function is set it replaces Qt's own tooltip handling for cells. An empty hint
    // must hide the previous tip, or it would linger while the mouse moves on to a cell without
    // one.
    if (event->type() == QEvent::ToolTip && CellHint) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex idx = indexAt(help->pos());
        const QString hint = idx.isValid() ? CellHint(idx) : QString();
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos() + QPoint(0, 15), hint, this);
        return true;
    }
    return QTreeView::viewportEvent(event);
}

} // namespace ziveredaze

// ---- the window ----

TfrmDirectories::TfrmDirectories(bool editable, JournalsHost *host, QWidget *parent)
    : QDialog(parent), editable_(editable), host_(host), nav_(std::make_unique<TVTDXML>()) {
    // The order below matters: the model must be attached before its selection model is connected,
    // and the books must be loaded before readIniSettings, which walks the top-level nodes.
    setObjectName("frmDirectories");
    setWindowTitle("Справочники");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(760, 480);
    auto *lay = new QVBoxLayout(this);
    auto *split = new QSplitter(this);
    split->setObjectName("Splitter");

    auto *left = new QWidget(split);
    auto *llay = new QVBoxLayout(left);
    llay->setContentsMargins(0, 0, 0, 0);
    TlBarFolders = new QToolBar(left);
    TlBarFolders->setObjectName("TlBarFolders");
    ElTrDirFolders = new ziveredaze::DirFolderTree(left);
    ElTrDirFolders->setObjectName("ElTrDirFolders");
    ElTrDirFolders->setHeaderHidden(true);
    ElTrDirFolders->setSelectionMode(QAbstractItemView::SingleSelection);
    llay->addWidget(TlBarFolders);
    llay->addWidget(ElTrDirFolders, 1);

    auto *right = new QWidget(split);
    auto *rlay = new QVBoxLayout(right);
    rlay->setContentsMargins(0, 0, 0, 0);
    TlBarRecords = new QToolBar(right);
    TlBarRecords->setObjectName("TlBarRecords");
    ElTrDirectory = new ziveredaze::DirRecordView(right);
    ElTrDirectory->setObjectName("ElTrDirectory");
    Records = new ziveredaze::DirRecordModel(this);
    // Attaching a model gives the view a new selection model, so this has to come before the
    // selectionChanged connection further down.
    ElTrDirectory->setModel(Records);
    ElTrDirectory->setRootIsDecorated(false);
    ElTrDirectory->setUniformRowHeights(true);
    ElTrDirectory->setAlternatingRowColors(false);
    ElTrDirectory->setSelectionMode(QAbstractItemView::SingleSelection);
    ElTrDirectory->setSelectionBehavior(QAbstractItemView::SelectRows);
    ElTrDirectory->header()->setSectionsClickable(true);
    // A stretched last column would take its width from the window size, and ColumnResized would
    // then store that width in the database as if the user had chosen it.
    ElTrDirectory->header()->setStretchLastSection(false);
    ElTrDirectory->setItemDelegate(new DirIconDelegate(this));
    auto *bottom = new QHBoxLayout;
    LblPrintTmpls = new QLabel("Печатная форма:", right);
    CBoxPrintTmpls = new QComboBox(right);
    CBoxPrintTmpls->setObjectName("CBoxPrintTmpls");
    CBoxPrintTmpls->setMinimumWidth(200);
    LblCntRecs = new QLabel("Количество записей: 0", right);
    LblCntRecs->setObjectName("LblCntRecs");
    bottom->addWidget(LblPrintTmpls);
    bottom->addWidget(CBoxPrintTmpls);
    bottom->addStretch(1);
    bottom->addWidget(LblCntRecs);
    rlay->addWidget(TlBarRecords);
    rlay->addWidget(ElTrDirectory, 1);
    rlay->addLayout(bottom);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 540});
    lay->addWidget(split, 1);
    auto *buttons = new QHBoxLayout;
    BtnClose = new QPushButton("Закрыть", this);
    BtnClose->setObjectName("BtnClose");
    // Without this, Enter in the dialog could press the button and close the window, while here
    // Enter is meant to open the selected record.
    BtnClose->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(BtnClose);
    lay->addLayout(buttons);
    // Result 2 marks the Close button. Going through done() also stores the settings and the
    // geometry.
    connect(BtnClose, &QPushButton::clicked, this, [this] { done(2); });

    // Each action is added to the window itself as well, so its shortcut works anywhere in the
    // window and does not depend on a toolbar or menu showing it.
    auto action = [this](const char *name, const char *caption, QKeySequence key = {}) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        addAction(a);
        return a;
    };
    actAdd = action("actAdd", "Добавить");
    actAddDir = action("actAddDir", "Добавить справочник");
    actAddFolder = action("actAddFolder", "Добавить папку");
    actDel = action("actDel", "Удалить");
    actOptions = action("actOptions", "Свойства...");
    actPrintTempls = action("actPrintTempls", "Печатные формы...");
    actUp = action("actUp", "Переместить вверх", QKeySequence(Qt::CTRL | Qt::Key_Up));
    actDown = action("actDown", "Переместить вниз", QKeySequence(Qt::CTRL | Qt::Key_Down));
    actAddRec = action("actAddRec", "Добавить запись...", QKeySequence(Qt::Key_Insert));
    actDelRec = action("actDelRec", "Удалить запись", QKeySequence(Qt::Key_Delete));
    actEditRec = action("actEditRec", "Редактировать запись...");
    actPreview = action("actPreview", "Предварительный просмотр");
    actPrint = action("actPrint", "Печать...", QKeySequence(Qt::CTRL | Qt::Key_P));
    PpMenuAdd = new QMenu(this);
    PpMenuAdd->addAction(actAddDir);
    PpMenuAdd->addAction(actAddFolder);
    TlBtnAdd = new QToolButton(TlBarFolders);
    TlBtnAdd->setObjectName("TlBtnAdd");
    TlBtnAdd->setDefaultAction(actAdd);
    TlBtnAdd->setMenu(PpMenuAdd);
    // The button is split: its arrow opens the menu, and its face triggers actAdd, whose handler
    // opens the same menu. Both halves thus lead to the choice between book and folder.
    TlBtnAdd->setPopupMode(QToolButton::MenuButtonPopup);
    TlBarFolders->addWidget(TlBtnAdd);
    for (QAction *a : {actDel, actOptions, actUp, actDown, actPrintTempls})
        TlBarFolders->addAction(a);
    for (QAction *a : {actAddRec, actEditRec, actDelRec, actPreview, actPrint})
        TlBarRecords->addAction(a);
    TlBarRecords->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    TlBarFolders->setIconSize(QSize(16, 16));
    TlBarRecords->setIconSize(QSize(16, 16));
    PpMenuFolders = new QMenu(this);
    PpMenuFolders->setObjectName("PpMenuFolders");
    for (QAction *a : {actAddDir, actAddFolder, actDel, actOptions, actUp, actDown, actPrintTempls})
        PpMenuFolders->addAction(a);
    PpMenuRecords = new QMenu(this);
    PpMenuRecords->setObjectName("PpMenuRecords");
    for (QAction *a : {actAddRec, actEditRec, actDelRec, actPreview, actPrint})
        PpMenuRecords->addAction(a);
    const QStyle *st = style();
    actAddRec->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    actDelRec->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    actEditRec->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    actPreview->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    actPrint->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    actAdd->setIcon(st->standardIcon(QStyle::SP_FileDialogNewFolder));
    actDel->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    actOptions->setIcon(st->standardIcon(QStyle::SP_FileDialogInfoView));
    actUp->setIcon(st->standardIcon(QStyle::SP_ArrowUp));
    actDown->setIcon(st->standardIcon(QStyle::SP_ArrowDown));
    actPrintTempls->setIcon(st->standardIcon(QStyle::SP_FileDialogListView));

    connect(actAdd, &QAction::triggered, this, [this] { TlBtnAdd->showMenu(); });
    connect(actAddDir, &QAction::triggered, this, &TfrmDirectories::AddDir);
    connect(actAddFolder, &QAction::triggered, this, &TfrmDirectories::AddFolder);
    connect(actDel, &QAction::triggered, this, &TfrmDirectories::Delete);
    connect(actOptions, &QAction::triggered, this, &TfrmDirectories::Options);
    connect(actPrintTempls, &QAction::triggered, this, &TfrmDirectories::OpenTemplates);
    connect(actUp, &QAction::triggered, this, [this] { MoveFolder(-1); });
    connect(actDown, &QAction::triggered, this, [this] { MoveFolder(1); });
    connect(actAddRec, &QAction::triggered, this, &TfrmDirectories::AddRecord);
    connect(actDelRec, &QAction::triggered, this, &TfrmDirectories::DeleteRecord);
    connect(actEditRec, &QAction::triggered, this, &TfrmDirectories::EditRecord);
    connect(actPreview, &QAction::triggered, this, &TfrmDirectories::Preview);
    connect(actPrint, &QAction::triggered, this, &TfrmDirectories::Print);

    // Nodes inserted, moved or cleared by code also change the selection; the flag keeps those
    // changes from reloading records in the middle of an update.
    connect(ElTrDirFolders, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!building_)
            SelectFolder(SelectedFolder());
    });
    // Levels are read on first expansion. If the read fails the node is collapsed again and stays
    // marked as not loaded, so the next expansion tries once more.
    connect(ElTrDirFolders, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *it) {
        if (!it->data(0, LoadedRole).toBool() && it->childCount() == 0 && !LoadLevel(it))
            it->setExpanded(false);
        setNodeImage(it);
    });
    connect(ElTrDirFolders, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *it) { setNodeImage(it); });
    // Asking the action and not just calling Options keeps a double click in line with the button,
    // so it does nothing when the window is read-only.
    connect(ElTrDirFolders, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (actOptions->isEnabled())
            Options();
    });
    connect(ElTrDirectory, &QTreeView::doubleClicked, this, [this] {
        if (actEditRec->isEnabled())
            EditRecord();
    });
    connect(ElTrDirectory->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
    connect(ElTrDirectory->header(), &QHeaderView::sectionClicked, this, &TfrmDirectories::SortColumnClicked);
    connect(ElTrDirectory->header(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { ColumnResized(column, width); });
    // An index of -1, as sent when the list is cleared, is not stored, so clearing the box does
    // not erase the template remembered for the book.
    connect(CBoxPrintTmpls, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && SelectedBookId() != 0)
            dirs_[SelectedBookId()].PrintTemplateId = CBoxPrintTmpls->itemData(index).toInt();
        UpdateActions();
    });
    ElTrDirFolders->setContextMenuPolicy(Qt::CustomContextMenu);
    ElTrDirectory->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ElTrDirFolders, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // The context menus hold mostly editing commands and do not open in a read-only window;
        // preview and print stay reachable from the toolbar there.
        if (editable_)
            PpMenuFolders->popup(ElTrDirFolders->viewport()->mapToGlobal(p));
    });
    connect(ElTrDirectory, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (editable_)
            PpMenuRecords->popup(ElTrDirectory->viewport()->mapToGlobal(p));
    });
    // The dragged folder is the tree's current item, the same one startDrag took. Records arriving
    // from the list are judged by CanDropRecord.
    ElTrDirFolders->CanDrop = [this](const QMimeData *data, QTreeWidgetItem *target) {
        if (data->hasFormat(ziveredaze::kDirFolderMime))
            return CanDropFolder(ElTrDirFolders->currentItem(), target);
        return data->hasFormat(ziveredaze::kDirRecordMime) && CanDropRecord(target);
    };
    ElTrDirFolders->Drop = [this](const QMimeData *data, QTreeWidgetItem *target) {
        if (data->hasFormat(ziveredaze::kDirFolderMime))
            DropFolder(ElTrDirFolders->currentItem(), target);
        else
            DropRecord(target);
    };
    // The dragged record is the selected row, so the selection must not change between the start
    // of the drag and the drop.
    ElTrDirectory->CanDrop = [this](const QMimeData *data, int row) {
        return data->hasFormat(ziveredaze::kDirRecordMime) && CanReorderRecords(SelectedRow(), row);
    };
    ElTrDirectory->Drop = [this](const QMimeData *, int row) { ReorderRecords(SelectedRow(), row); };
    ElTrDirectory->CellHint = [this](const QModelIndex &idx) { return cellHint(idx); };

    const QByteArray geometry = platform::RegistryKey(kPlacementKey).read("Geometry").toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    Records->SetColumns({});
    // Only the books are read here; folders follow when a node is expanded. Nothing is selected
    // yet, so the record list starts without columns.
    LoadLevel(nullptr);
    readIniSettings();
    UpdateActions();
}

TfrmDirectories::~TfrmDirectories() {
    // The nodes go before the field objects their rows refer to.
    building_ = true;
    // Clearing the tree can still report a selection change. With building_ set, that signal does
    // not run SelectFolder and query the database from a window being destroyed.
    ElTrDirFolders->clear();
}

// ---- tree helpers ----

QTreeWidgetItem *TfrmDirectories::makeNode(QTreeWidgetItem *parent, int index, int32_t id, int32_t bookId,
                                           const QString &name, int ccount, bool book) {
    // Builds a node and puts it at the given index among its siblings; -1 or any index out of
    // range appends. The roles carry the state the rest of the window works from: folder id, id of
    // the owning book, child count, and whether the children have been read.
    auto *it = new QTreeWidgetItem;
    it->setText(0, name);
    it->setData(0, FolderIdRole, id);
    it->setData(0, BookIdRole, bookId);
    it->setData(0, CCountRole, ccount);
    // A folder without children has no level to read.
    it->setData(0, LoadedRole, ccount == 0);
    // The expand arrow must show before any child node exists, since it is the expansion that
    // loads them. The count from the database stands in for the missing children.
    it->setChildIndicatorPolicy(ccount > 0 ? QTreeWidgetItem::ShowIndicator
                                           : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Books are not draggable and so stay at the top level, but they accept drops, which lets a
    // folder be moved directly beneath its book.
    if (!book)
        f |= Qt::ItemIsDragEnabled;
    it->setFlags(f | Qt::ItemIsDropEnabled);
    if (parent) {
        if (index < 0 || index > parent->childCount())
            index = parent->childCount();
        parent->insertChild(index, it);
    } else {
        if (index < 0 || index > ElTrDirFolders->topLevelItemCount())
            index = ElTrDirFolders->topLevelItemCount();
        ElTrDirFolders->insertTopLevelItem(index, it);
    }
    setNodeImage(it);
    return it;
}

// Top-level nodes are books and keep one icon; deeper nodes show an open or closed folder. It
// therefore has to run after the node is in the tree and again whenever it expands or collapses.
void TfrmDirectories::setNodeImage(QTreeWidgetItem *item) {
    if (!item)
        return;
    const QStyle *st = style();
    if (!item->parent())
        item->setIcon(0, st->standardIcon(QStyle::SP_DriveHDIcon));
    else
        item->setIcon(0, st->standardIcon(item->isExpanded() ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon));
}

// Call this after a child has been taken out, as the new count comes from the children that
// remain. When none remain, the node is collapsed, loses its arrow and counts as loaded, so it is
// not read again. A null parent, as after deleting a book, needs nothing.
void TfrmDirectories::nodeLost(QTreeWidgetItem *parent) {
    if (!parent)
        return;
    parent->setData(0, CCountRole, std::max(0, parent->childCount()));
    if (parent->childCount() == 0) {
        parent->setExpanded(false);
        parent->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
        parent->setData(0, LoadedRole, true);
        setNodeImage(parent);
    }
}

// Climbs to the top-level node, which is the book; a book returns itself and null stays null.
QTreeWidgetItem *TfrmDirectories::BookItem(QTreeWidgetItem *item) const {
    while (item && item->parent())
        item = item->parent();
    return item;
}

QTreeWidgetItem *TfrmDirectories::SelectedFolder() const {
    const QList<QTreeWidgetItem *> selected = ElTrDirFolders->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

int32_t TfrmDirectories::SelectedFolderId() const {
    return itemInt(SelectedFolder(), FolderIdRole);
}
int32_t TfrmDirectories::SelectedBookId() const {
    return itemInt(SelectedFolder(), BookIdRole);
}

std::string TfrmDirectories::SelectedBookName() const {
    QTreeWidgetItem *b = BookItem(SelectedFolder());
    return b ? b->text(0).toStdString() : std::string();
}

// Joins the names from the book down to the item with backslashes, for instance
// "Book\Folder\Subfolder". Rows added or moved in nested mode show this in their folder column
// without a new read.
QString TfrmDirectories::folderPath(QTreeWidgetItem *item) const {
    QStringList parts;
    for (; item; item = item->parent())
        parts.prepend(item->text(0));
    return parts.join(QLatin1Char('\\'));
}

// An item counts as part of its own subtree. CanDropFolder needs that to keep a folder out of
// itself, and DropRecord needs it for a record moved into the selected folder.
bool TfrmDirectories::inSubtree(QTreeWidgetItem *item, QTreeWidgetItem *root) const {
    for (; item; item = item->parent())
        if (item == root)
            return true;
    return false;
}

QList<QTreeWidgetItem *> TfrmDirectories::siblingsOf(QTreeWidgetItem *item) const {
    QList<QTreeWidgetItem *> list;
    if (!item)
        return list;
    if (QTreeWidgetItem *p = item->parent()) {
        for (int i = 0; i < p->childCount(); ++i)
            list << p->child(i);
    } else {
        for (int i = 0; i < ElTrDirFolders->topLevelItemCount(); ++i)
            list << ElTrDirFolders->topLevelItem(i);
    }
    return list;
}

// The current index can outlive the selection in Qt, so the row counts only when it is also
// selected. Otherwise -1, which callers take as no record.
int TfrmDirectories::SelectedRow() const {
    const QModelIndex idx = ElTrDirectory->currentIndex();
    return idx.isValid() && ElTrDirectory->selectionModel()->isRowSelected(idx.row(), {}) ? idx.row() : -1;
}

void TfrmDirectories::SelectRow(int row) {
    if (row < 0 || row >= Records->rowCount()) {
        ElTrDirectory->clearSelection();
        ElTrDirectory->setCurrentIndex({});
        return;
    }
    // Column 0 is hidden, so the current cell is placed in column 1, where keyboard focus and
    // scrolling have something visible to work with.
    const QModelIndex idx = Records->index(row, std::min(1, Records->columnCount() - 1));
    ElTrDirectory->setCurrentIndex(idx);
    ElTrDirectory->selectionModel()->select(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ElTrDirectory->scrollTo(idx);
}

// Gives the first field's column. With nested records the layout is hidden column, folder path,
// then fields, so it is 2; otherwise 1. Field k sits in column fieldColumn0() + k and in cell
// fieldColumn0() - 1 + k.
int TfrmDirectories::fieldColumn0() const {
    return ShowNestedDirR ? 2 : 1;
}

std::vector<std::string> TfrmDirectories::FieldCaptions() const {
    std::vector<std::string> captions;
    for (const auto &f : columnFields_)
        captions.push_back(f->Name);
    return captions;
}

// Returns 0 when no template is chosen.
int32_t TfrmDirectories::ChosenTemplateId() const {
    return CBoxPrintTmpls->currentIndex() >= 0 ? CBoxPrintTmpls->currentData().toInt() : 0;
}

// Returns an empty string when nothing is kept for the pair; callers use that as the sign to fall
// back on the cell text or draw no icon.
std::string TfrmDirectories::LongValue(int32_t recordId, int32_t fieldId) const {
    const auto it = longValues_.find(longKey(recordId, fieldId));
    return it == longValues_.end() ? std::string() : it->second;
}

// ---- reading ----

bool TfrmDirectories::LoadLevel(QTreeWidgetItem *parent) {
    // Appends the children of a node, or the books when the parent is null. Existing children are
    // not removed, so the level must be empty beforehand; rereadLevel sees to that, and the
    // expansion handler checks it.
    const int32_t parentId = itemInt(parent, FolderIdRole);
    std::vector<fb::Row> rows;
    // Counted before the query, so failed attempts are included.
    ++levelReads_;
    if (!runDb("Ошибка при чтении папок справочников:\n", true, [&](TDM::Work &w) {
            rows = w.query("SELECT ID, NAME, CCOUNT FROM DIR_FOLDERS        WHERE PARENTID = ? ORDER BY NUMBER",
                           {int64_t(parentId)});
        }))
        return false;
    // The flag is restored and not just cleared, since a caller may already be in the middle of
    // its own update.
    const bool wasBuilding = building_;
    building_ = true;
    for (const fb::Row &r : rows) {
        const int32_t id = static_cast<int32_t>(fb::asInt(r[0]));
        // A book is its own owner: at the top level the node's id doubles as the book id, and
        // deeper nodes inherit the id from their parent.
        makeNode(parent, -1, id, parent ? itemInt(parent, BookIdRole) : id,
                 QString::fromStdString(journaldb::textOf(r[1])), static_cast<int>(fb::asInt(r[2])), parent == nullptr);
    }
    building_ = wasBuilding;
    if (parent) {
        parent->setData(0, LoadedRole, true);
        // The count is set to what was really read, as folders may have been added or deleted
        // since the parent's own row was fetched. If none are left, nodeLost removes the arrow.
        parent->setData(0, CCountRole, parent->childCount());
        if (parent->childCount() == 0)
            nodeLost(parent);
    }
    return true;
}

// Throws away the nodes of a level and reads them again, typically after a write has failed.
// Pointers to items of that level are dangling afterwards, so callers return without touching
// their selected node.
void TfrmDirectories::rereadLevel(QTreeWidgetItem *parent) {
    building_ = true;
    if (parent) {
        qDeleteAll(parent->takeChildren());
        // Marking the level as not loaded lets a later expansion retry if the read below fails.
        parent->setData(0, LoadedRole, false);
    } else {
        ElTrDirFolders->clear();
    }
    building_ = false;
    LoadLevel(parent);
    if (parent && parent->childCount() > 0)
        parent->setExpanded(true);
    // The selected node may have been among those discarded. SelectFolder then receives null and
    // empties the record list; otherwise it reloads the list for the node still selected.
    SelectFolder(SelectedFolder());
}

// The long values belong to the rows and are dropped with them, or a later lookup could return
// text from the previous read.
void TfrmDirectories::clearRecords() {
    Records->Reset({});
    longValues_.clear();
}

// Brings the right side in line with the given node. Without a selected node it empties everything
// and resets shownBook_ to 0, which forces the columns to be rebuilt at the next selection.
void TfrmDirectories::SelectFolder(QTreeWidgetItem *item) {
    if (!item || !item->isSelected()) {
        building_ = true;
        CBoxPrintTmpls->clear();
        columnFields_.clear();
        Records->SetColumns({});
        longValues_.clear();
        shownBook_ = 0;
        building_ = false;
        updateCount();
        UpdateActions();
        return;
    }
    LoadTemplateList();
    const int32_t book = itemInt(item, BookIdRole);
    // Folders of one book share their fields, so moving between them keeps the columns and rereads
    // only the records.
    if (book != shownBook_)
        BuildColumns(book);
    // A failed BuildColumns leaves shownBook_ at 0, and there are then no columns to read records
    // into.
    if (shownBook_ == book)
        ReadRecords();
    UpdateActions();
}

// Reads the book's fields and creates one column and one field object for each. building_ stays
// set until the end, because sizing the sections emits the same signal as a user's drag and would
// write the widths back to the database.
bool TfrmDirectories::BuildColumns(int32_t bookId) {
    building_ = true;
    columnFields_.clear();
    longValues_.clear();
    // Stays 0 until the columns are complete, so a failure leaves no book marked as shown.
    shownBook_ = 0;
    std::vector<ziveredaze::DirRecordModel::Column> columns;
    ziveredaze::DirRecordModel::Column zero;
    zero.Width = 0;
    columns.push_back(zero);
    // The folder column keeps no field id. That lets SortFieldId 0 stand for it when the sort is
    // remembered.
    if (ShowNestedDirR) {
        ziveredaze::DirRecordModel::Column folder;
        folder.Caption = folder.Hint = "Папка";
        folder.Width = 100;
        columns.push_back(folder);
    }
    std::vector<fb::Row> rows;
    const bool ok = runDb("Ошибка при чтении полей справочника из БД:\n", true, [&](TDM::Work &w) {
        rows = w.query("SELECT ID, NAME, DATA_TYPE, WIDTH FROM DIR_FIELDS        WHERE FOLDER_ID = ? ORDER BY NUMBER;",
                       {int64_t(bookId)});
    });
    if (!ok) {
        Records->SetColumns({});
        building_ = false;
        return false;
    }
    for (const fb::Row &r : rows) {
        // A data type the factory does not know is skipped in both lists. They must stay parallel,
        // as the window finds field k by its column number.
        std::unique_ptr<TDspField> f = TDspFieldFactory(static_cast<int32_t>(fb::asInt(r[2])));
        if (!f)
            continue;
        f->Id = static_cast<int32_t>(fb::asInt(r[0]));
        f->Name = journaldb::textOf(r[1]);
        f->Width = static_cast<int32_t>(fb::asInt(r[3], 100));
        f->Access = 2;
        ziveredaze::DirRecordModel::Column c;
        c.Caption = QString::fromStdString(f->Name);
        c.Hint = QString::fromStdString("Поле: " + f->Name + "\nТип данных: " + f->TypeName);
        c.Kind = f->ColumnKind;
        c.FieldId = f->Id;
        c.DataType = f->DataType;
        c.Width = f->Width;
        columns.push_back(c);
        columnFields_.push_back(std::move(f));
    }
    Records->SetColumns(columns);
    // Sections exist only after the columns are set, so the widths can be applied no earlier than
    // here.
    for (size_t i = 0; i < columns.size(); ++i)
        ElTrDirectory->header()->resizeSection(static_cast<int>(i), columns[i].Width);
    ElTrDirectory->setColumnHidden(0, true);
    // The book's sort comes back.
    const TDirectory &d = dirs_[bookId];
    // The default is the first visible column without sorting, which leaves the records in the
    // order the database returned.
    sortColumn_ = 1;
    sortMode_ = 0;
    if (d.SortFieldId != 0 || !ShowNestedDirR) {
        // Finds the column of the remembered field; if that field is gone, the list stays
        // unsorted. With nested records and fields 7 and 9, SortFieldId 9 gives column 3, and
        // without the folder column it gives 2. The test for a non-zero id keeps the hidden column
        // from matching an unset sort.
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].FieldId != 0 && columns[i].FieldId == d.SortFieldId) {
                sortColumn_ = static_cast<int>(i);
                sortMode_ = d.SortMode;
            }
    } else {
        // With nested records an id of 0 means the folder column, which is column 1 as already
        // set, so only the direction is taken over.
        sortMode_ = d.SortMode;
    }
    shownBook_ = bookId;
    building_ = false;
    return true;
}

// Decodes one record's XML into the cells of its row. The shared field objects serve as scratch
// space: each loads its value from the parsed document and the result is copied out. Nothing is
// signalled to the view here, so callers that change a visible row follow up with RowChanged. A
// blank document leaves the row unchanged.
void TfrmDirectories::showRecordValues(int row, const std::string &blob) {
    auto &rows = Records->Rows();
    if (row < 0 || row >= static_cast<int>(rows.size()) || blob.empty())
        return;
    ziveredaze::DirRecordRow &r = rows[static_cast<size_t>(row)];
    r.Cells.resize(static_cast<size_t>(std::max(0, Records->columnCount() - 1)));
    nav_->ParseMS_(QByteArray::fromStdString(blob));
    const int first = fieldColumn0();
    for (size_t k = 0; k < columnFields_.size(); ++k) {
        TDspField &f = *columnFields_[k];
        f.LoadFromNav(r.RecordId, *nav_);
        // With nested records the first field starts at column 2, so field 0 goes to cell 1 and
        // the folder path in cell 0 is left alone.
        r.Cells[static_cast<size_t>(first - 1) + k] = QString::fromStdString(f.Value);
        // Text beyond what the cell shows is kept by record and field for hints, icons and
        // reports. An empty one erases the old entry, which matters after an edit that removed the
        // value.
        if (f.HasExtraText) {
            const std::string key = longKey(r.RecordId, f.Id);
            if (f.ExtraText.empty())
                longValues_.erase(key);
            else
                longValues_[key] = f.ExtraText;
        }
        // For this data type the extra text is read as a colour and becomes the background of the
        // whole row. With several such fields the last readable one wins.
        if (f.DataType == 130 && !f.ExtraText.empty())
            if (auto c = platform::color::stringToColor(QString::fromStdString(f.ExtraText)))
                r.Background = platform::color::toQColor(*c, palette());
    }
}

// Empties the list first, so after a failed query no stale rows remain. Returns false as well when
// no folder is selected or no columns are set up.
bool TfrmDirectories::ReadRecords() {
    clearRecords();
    QTreeWidgetItem *sel = SelectedFolder();
    if (!sel || shownBook_ == 0)
        return false;
    const int32_t folder = itemInt(sel, FolderIdRole);
    const bool nested = ShowNestedDirR;
    std::vector<fb::Row> rows;
    bool ok = runDb("Ошибка при чтении записей справочника из БД:\n", true, [&](TDM::Work &w) {
        // In nested mode the stored procedure also supplies each record's folder path, which fills
        // the folder column; otherwise only the records lying directly in the folder are read, in
        // their stored order.
        rows = nested ? w.query("SELECT ID, XML_FIELD, FOLDER_PATH FROM GET_DIR_RECORDS(?);", {int64_t(folder)})
                      : w.query("SELECT ID, XML_FIELD FROM DIR_RECORDS          WHERE FOLDER_ID = ? ORDER BY NUMBER;",
                                {int64_t(folder)});
    });
    if (ok) {
        std::vector<ziveredaze::DirRecordRow> list;
        list.reserve(rows.size());
        const size_t cells = static_cast<size_t>(std::max(0, Records->columnCount() - 1));
        // The rows are created with their ids first and handed to the model, because
        // showRecordValues works on the model's own rows.
        for (const fb::Row &r : rows) {
            ziveredaze::DirRecordRow row;
            row.RecordId = static_cast<int32_t>(fb::asInt(r[0]));
            row.Cells.assign(cells, QString());
            if (nested && !row.Cells.empty())
                row.Cells[0] = QString::fromStdString(journaldb::textOf(r[2]));
            list.push_back(std::move(row));
        }
        Records->Reset(std::move(list));
        // A record that cannot be parsed ends the loop: earlier rows are filled, the rest keep
        // blank field cells, and the result is false even though the rows stay in the list.
        try {
            for (size_t i = 0; i < rows.size(); ++i)
                showRecordValues(static_cast<int>(i), journaldb::bytesOf(rows[i][1]));
        } catch (const std::exception &e) {
            showError(std::string("Ошибка при чтении записей справочника из БД:\n") + e.what(), true);
            ok = false;
        }
        // The field objects still hold the last record's values; clearing them keeps those from
        // carrying over into later use.
        for (auto &f : columnFields_)
            f->Clear();
        applySort();
    }
    updateCount();
    return ok;
}

void TfrmDirectories::applySort() {
    QHeaderView *h = ElTrDirectory->header();
    // Sort mode 1 is ascending, 2 descending and 0 the order as read. Mode 0 only hides the arrow;
    // it does not restore an earlier order.
    if (sortColumn_ >= 1 && sortColumn_ < Records->columnCount() && sortMode_ != 0) {
        Records->SortBy(sortColumn_, sortMode_ == 2);
        h->setSortIndicatorShown(true);
        h->setSortIndicator(sortColumn_, sortMode_ == 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
    } else {
        h->setSortIndicatorShown(false);
    }
}

void TfrmDirectories::updateCount() {
    LblCntRecs->setText("Количество записей: " + QString::number(Records->rowCount()));
}

void TfrmDirectories::SortColumnClicked(int column) {
    if (column <= 0 || column >= Records->columnCount())
        return;
    // A click on a new column sorts it ascending, and further clicks on the same one alternate: 1,
    // 2, 1 and so on. Clicking never returns to the unsorted mode 0.
    sortMode_ = column == sortColumn_ && sortMode_ == 1 ? 2 : 1;
    sortColumn_ = column;
    // The record id is noted before the sort because row numbers mean something else afterwards.
    const int32_t selected = SelectedRow() >= 0 ? Records->Rows()[static_cast<size_t>(SelectedRow())].RecordId : 0;
    applySort();
    if (selected)
        SelectRow(Records->RowOfRecord(selected));
    // The choice is remembered per book and reaches the ini file when the window closes. A sort on
    // the folder column is stored with field id 0, which BuildColumns understands.
    if (shownBook_) {
        TDirectory &d = dirs_[shownBook_];
        d.SortFieldId = Records->Columns()[static_cast<size_t>(column)].FieldId;
        d.SortMode = sortMode_;
    }
}

void TfrmDirectories::ColumnResized(int column, int width) {
    // Widths set by BuildColumns came from the database and need no writing back.
    if (building_)
        return;
    // The hidden and folder columns lie before the first field and have no stored width, so a
    // negative k ends here.
    const int k = column - fieldColumn0();
    if (k < 0 || k >= static_cast<int>(columnFields_.size()))
        return;
    TDspField &f = *columnFields_[static_cast<size_t>(k)];
    // The field object takes the new width even when the database cannot be written.
    f.Width = width;
    if (!DM || !DM->CheckConnected(false))
        return;
    try {
        TDM::Work w = DM->IBTr();
        w.exec("UPDATE DIR_FIELDS SET WIDTH = ? WHERE ID = ?;", {int64_t(width), int64_t(f.Id)});
        w.commit();
    } catch (const std::exception &e) {
        // The header reports a resize repeatedly during one drag, so a failure is only noted as a
        // debug event and no message box appears.
        journaldb::debugEvent(std::string("Ошибка при записи ширины поля в БД:\n") + e.what());
    }
}

QString TfrmDirectories::cellHint(const QModelIndex &index) const {
    if (index.column() <= 0)
        return {};
    const QString text = index.data().toString();
    if (text.isEmpty())
        return {};
    const auto &col = Records->Columns()[static_cast<size_t>(index.column())];
    // Fields of this type show their full stored text, if there is any, even when the cell itself
    // fits.
    if (col.DataType == 38) {
        const std::string full = LongValue(Records->Rows()[static_cast<size_t>(index.row())].RecordId, col.FieldId);
        if (!full.empty())
            return QString::fromStdString(full);
    }
    // Other cells get a hint only when the text is cut off. The two added spaces roughly allow for
    // the cell's margins.
    if (ElTrDirectory->fontMetrics().horizontalAdvance(text + "  ") > ElTrDirectory->columnWidth(index.column()))
        return text;
    return {};
}

// Fills the template box for the selected book. Clearing comes first, so a failed read leaves it
// empty, which in turn disables preview and print.
void TfrmDirectories::LoadTemplateList() {
    building_ = true;
    CBoxPrintTmpls->clear();
    building_ = false;
    const int32_t book = SelectedBookId();
    if (!book)
        return;
    std::vector<fb::Row> rows;
    if (!runDb("Ошибка при чтении списка печатных форм справочника из БД:\n", true, [&](TDM::Work &w) {
            rows = w.query("SELECT ID, NAME FROM DIR_PRINT_TEMPLATES        WHERE ID_DIR_FOLDER = ? ORDER BY NUMBER;",
                           {int64_t(book)});
        }))
        return;
    // Adding the first item to an empty box selects it, and the change handler would overwrite the
    // remembered template before it is looked up below. As signals are blocked, callers run
    // UpdateActions themselves.
    const QSignalBlocker block(CBoxPrintTmpls);
    for (const fb::Row &r : rows)
        CBoxPrintTmpls->addItem(QString::fromStdString(journaldb::textOf(r[1])), static_cast<int>(fb::asInt(r[0])));
    if (CBoxPrintTmpls->count() > 0) {
        // The first template is the fallback when the remembered one is no longer in the list.
        CBoxPrintTmpls->setCurrentIndex(0);
        const int i = CBoxPrintTmpls->findData(dirs_[book].PrintTemplateId);
        if (i >= 0)
            CBoxPrintTmpls->setCurrentIndex(i);
    }
}

// ---- Ziveredaze.ini ----

void TfrmDirectories::readIniSettings() {
    const std::string &path = journaldb::dspIniPath();
    if (path.empty())
        return;
    platform::IniFile ini(path);
    if (!ini.load())
        return;
    // Settings are read per book, keyed by its id, so the top-level nodes must already exist.
    // Missing keys give 0: no template and no sort.
    for (int i = 0; i < ElTrDirFolders->topLevelItemCount(); ++i) {
        const int32_t id = itemInt(ElTrDirFolders->topLevelItem(i), FolderIdRole);
        const std::string key = std::to_string(id);
        TDirectory &d = dirs_[id];
        // The section names here and in writeIniSettings must match letter for letter, or the
        // stored values are no longer found.
        d.PrintTemplateId = static_cast<int32_t>(ini.readInteger("DirPrintTemlates", key, 0));
        d.SortFieldId = static_cast<int32_t>(ini.readInteger("DirSortFields", key, 0));
        d.SortMode = static_cast<int32_t>(ini.readInteger("DirSortModes", key, 0));
    }
}

void TfrmDirectories::writeIniSettings() {
    const std::string &path = journaldb::dspIniPath();
    if (path.empty())
        return;
    platform::IniFile ini(path);
    // Loading first keeps the other sections and keys of the file, since saving writes the whole
    // file again. The result is not checked, so a file that does not exist yet does not prevent
    // saving.
    ini.load();
    for (int i = 0; i < ElTrDirFolders->topLevelItemCount(); ++i) {
        const int32_t id = itemInt(ElTrDirFolders->topLevelItem(i), FolderIdRole);
        const auto it = dirs_.find(id);
        if (it == dirs_.end())
            continue;
        const std::string key = std::to_string(id);
        if (it->second.PrintTemplateId != 0)
            ini.writeInteger("DirPrintTemlates", key, it->second.PrintTemplateId);
        // The mode decides whether there is a sort to store, not the field id, because id 0 is a
        // valid choice: the folder column.
        if (it->second.SortMode != 0) {
            ini.writeInteger("DirSortFields", key, it->second.SortFieldId);
            ini.writeInteger("DirSortModes", key, it->second.SortMode);
        }
    }
    std::string error;
    // The window is closing at this point, so a failed save is logged and does not hold the user
    // up.
    if (!ini.save(&error))
        platform::log::warning("Ziveredaze.ini not written: " + error);
}

// ---- actions ----

void TfrmDirectories::UpdateActions() {
    // Derives the state of all actions from the current selection, the list and the template box.
    // It must run after any change to these that does not come with a signal of its own.
    QTreeWidgetItem *sel = SelectedFolder();
    const bool folder = sel != nullptr;
    const bool record = SelectedRow() >= 0;
    const QList<QTreeWidgetItem *> siblings = siblingsOf(sel);
    const int i = sel ? static_cast<int>(siblings.indexOf(sel)) : -1;
    actAdd->setEnabled(editable_);
    actAddDir->setEnabled(editable_);
    actAddFolder->setEnabled(editable_ && folder);
    actDel->setEnabled(editable_ && folder);
    actOptions->setEnabled(editable_ && folder);
    actPrintTempls->setEnabled(editable_ && folder);
    // Moving up needs a sibling before and moving down one after. Of three siblings, index 0
    // allows only down, 1 both, and 2 only up.
    actUp->setEnabled(editable_ && folder && i > 0);
    actDown->setEnabled(editable_ && folder && i >= 0 && i + 1 < siblings.size());
    // A record without fields would have nothing to enter, so the book needs at least one readable
    // field first.
    actAddRec->setEnabled(editable_ && folder && !columnFields_.empty());
    actDelRec->setEnabled(editable_ && folder && record);
    actEditRec->setEnabled(editable_ && folder && record);
    // Preview and print do not depend on editable_, so a read-only window can still print.
    actPreview->setEnabled(folder && CBoxPrintTmpls->currentIndex() >= 0);
    actPrint->setEnabled(actPreview->isEnabled());
    if (!sel) {
        actDel->setToolTip("Удалить");
        actOptions->setToolTip("Свойства");
    } else if (!sel->parent()) {
        actDel->setToolTip("Удалить справочник");
        actOptions->setToolTip("Свойства справочника");
    } else {
        actDel->setToolTip("Удалить папку");
        actOptions->setToolTip("Свойства папки");
    }
}

void TfrmDirectories::AddDir() {
    if (!editable_)
        return;
    // The new book goes right after the one the selection belongs to. With a folder selected deep
    // in the tree, its book is the anchor; without a selection the position is -1 and the book is
    // appended.
    QTreeWidgetItem *anchor = BookItem(SelectedFolder());
    const int anchorPos = anchor ? ElTrDirFolders->indexOfTopLevelItem(anchor) : -1;
    TfrmDirCfg dlg(true, anchorPos, 0, std::string(), this);
    // The dialog has already written the book to the database when it returns 1, so only the tree
    // remains to be updated here.
    if (dlg.exec() != 1)
        return;
    const int32_t id = dlg.BookId();
    dirs_[id] = TDirectory{};
    building_ = true;
    QTreeWidgetItem *node =
        makeNode(nullptr, anchorPos < 0 ? -1 : anchorPos + 1, id, id, QString::fromStdString(dlg.BookName()), 0, true);
    node->setData(0, LoadedRole, true);
    building_ = false;
    // Selecting happens after building_ is cleared, so that the signal loads the new book's
    // columns.
    ElTrDirFolders->setCurrentItem(node);
    node->setSelected(true);
    ElTrDirFolders->scrollToItem(node);
    adjustEvent("Добавлен справочник '" + dlg.BookName() + "'");
    UpdateActions();
}

void TfrmDirectories::AddFolder() {
    QTreeWidgetItem *sel = SelectedFolder();
    if (!editable_ || !sel)
        return;
    std::string name = "Новая папка";
    if (EditFolderName(name, true, this) != 1)
        return;
    // The existing children have to be loaded before the insert. Otherwise the node would count as
    // loaded with only the new folder beneath it. If that read fails, nothing is written.
    if (!sel->data(0, LoadedRole).toBool() && sel->childCount() == 0 && !LoadLevel(sel))
        return;
    const int32_t parentId = itemInt(sel, FolderIdRole);
    int32_t id = 0;
    if (!runDb("Ошибка при добавлении папки в БД:\n", false, [&](TDM::Work &w) {
            // The id is drawn beforehand because the new tree node needs it too.
            id = genId(w, "GEN_DIR_FOLDERS_ID");
            w.exec("INSERT INTO DIR_FOLDERS        (ID, PARENTID, NAME) VALUES (?, ?, ?);",
                   {int64_t(id), int64_t(parentId), journaldb::dbText(name)});
        }))
        return;
    building_ = true;
    QTreeWidgetItem *node = makeNode(sel, -1, id, itemInt(sel, BookIdRole), QString::fromStdString(name), 0, false);
    node->setData(0, LoadedRole, true);
    // The loaded flag is set before expanding, so that the expansion handler does not read the
    // level again.
    sel->setData(0, LoadedRole, true);
    sel->setData(0, CCountRole, sel->childCount());
    sel->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    sel->setExpanded(true);
    building_ = false;
    ElTrDirFolders->setCurrentItem(node);
    node->setSelected(true);
    ElTrDirFolders->scrollToItem(node);
}

void TfrmDirectories::Delete() {
    QTreeWidgetItem *sel = SelectedFolder();
    if (!editable_ || !sel)
        return;
    const bool book = !sel->parent();
    // The name is copied now, because the event text needs it after the question has been answered
    // and the row deleted.
    const std::string name = sel->text(0).toStdString();
    if (journaldb::showMessage((book ? "Удалить справочник '" : "Удалить папку '") + name + "'?",
                               "Подтвердите удаление", journaldb::MbQuestionYesNoCancelNoDefault) != journaldb::IdYes)
        return;
    const int32_t id = itemInt(sel, FolderIdRole);
    // No row count is checked here: a folder already deleted by someone else is gone as wanted,
    // and the node is removed just the same.
    if (!runDb("Ошибка при удалении из БД:\n", false,
               [&](TDM::Work &w) { w.exec("DELETE FROM DIR_FOLDERS WHERE ID = ?;", {int64_t(id)}); }))
        return;
    adjustEvent((book ? "Удалён справочник '" : "Удалена папка справочника '") + name + "'");
    // The parent has to be fetched while the node still exists; it is null for a book, which
    // nodeLost accepts.
    QTreeWidgetItem *parent = sel->parent();
    if (book)
        dirs_.erase(id);
    // Deleting the item takes it out of the tree together with its child nodes. The selection is
    // then evaluated anew, as the tree may have picked another node or none.
    delete sel;
    nodeLost(parent);
    SelectFolder(SelectedFolder());
}

void TfrmDirectories::Options() {
    QTreeWidgetItem *sel = SelectedFolder();
    if (!editable_ || !sel)
        return;
    // A top-level node opens the book's properties with its fields; any other node offers just the
    // folder name.
    if (!sel->parent()) {
        const int32_t id = itemInt(sel, FolderIdRole);
        const std::string oldName = sel->text(0).toStdString();
        TfrmDirCfg dlg(false, -1, id, oldName, this);
        // The loaded fields describe this book only if it is the one shown. The dialog takes
        // ownership of what it gets, so it receives copies, with the widths as they stand on
        // screen.
        if (shownBook_ == id)
            for (size_t k = 0; k < columnFields_.size(); ++k) {
                const TDspField &src = *columnFields_[k];
                std::unique_ptr<TDspField> copy = TDspFieldFactory(src.DataType);
                if (!copy)
                    continue;
                copy->Id = src.Id;
                copy->Name = src.Name;
                copy->Width = ElTrDirectory->columnWidth(fieldColumn0() + static_cast<int>(k));
                dlg.AddStoredField(std::move(copy));
            }
        if (dlg.exec() != 1) {
            // The book or one of its fields was deleted meanwhile: the tree shows what is left.
            if (dlg.FoundGone())
                rereadLevel(nullptr);
            return;
        }
        adjustEvent("Изменены настройки справочника '" + oldName + "'");
        sel->setText(0, QString::fromStdString(dlg.BookName()));
        // Called directly because SelectFolder would keep the old columns: the book is still the
        // same, but its fields may have changed.
        BuildColumns(id);
        ReadRecords();
        UpdateActions();
        return;
    }
    std::string name = sel->text(0).toStdString();
    // An unchanged name ends here without a database write.
    if (EditFolderName(name, false, this) != 1 || name == sel->text(0).toStdString())
        return;
    const int32_t id = itemInt(sel, FolderIdRole);
    if (!runDb("Ошибка при изменении свойств папки в БД:\n", false, [&](TDM::Work &w) {
            updateOne(w, "UPDATE DIR_FOLDERS SET NAME = ? WHERE ID = ?", {journaldb::dbText(name), int64_t(id)});
        })) {
        // The row was not found or the write failed, so the level is read again. The selected node
        // is deleted in the process and must not be used after this.
        rereadLevel(sel->parent());
        return;
    }
    sel->setText(0, QString::fromStdString(name));
}

// Swaps the node with its neighbour, -1 for up and 1 for down. Positions count from 0: moving C up
// in A, B, C writes 1 for C and 2 for B.
void TfrmDirectories::MoveFolder(int delta) {
    QTreeWidgetItem *sel = SelectedFolder();
    if (!editable_ || !sel)
        return;
    QList<QTreeWidgetItem *> siblings = siblingsOf(sel);
    const int i = static_cast<int>(siblings.indexOf(sel)), j = i + delta;
    if (i < 0 || j < 0 || j >= siblings.size())
        return;
    const int32_t id = itemInt(sel, FolderIdRole), other = itemInt(siblings[j], FolderIdRole);
    QTreeWidgetItem *parent = sel->parent();
    if (!runDb("Ошибка при записи новой последовательности папок в БД:\n", false, [&](TDM::Work &w) {
            // Both updates share one transaction, so if the neighbour's row is missing, the first
            // number is not stored either.
            updateOne(w, "UPDATE DIR_FOLDERS SET NUMBER = ? WHERE ID = ?;", {int64_t(j), int64_t(id)});
            updateOne(w, "UPDATE DIR_FOLDERS SET NUMBER = ? WHERE ID = ?;", {int64_t(i), int64_t(other)});
        })) {
        // The tree shows the order the database holds.
        rereadLevel(parent);
        return;
    }
    building_ = true;
    // Taking an item out of the tree loses its expanded state, so it is noted here and put back
    // after the insertion.
    const bool expanded = sel->isExpanded();
    if (parent) {
        parent->takeChild(i);
        parent->insertChild(j, sel);
    } else {
        ElTrDirFolders->takeTopLevelItem(i);
        ElTrDirFolders->insertTopLevelItem(j, sel);
    }
    sel->setExpanded(expanded);
    // The same folder stays selected and its records have not changed, so this happens while
    // building_ still suppresses the reload.
    ElTrDirFolders->setCurrentItem(sel);
    sel->setSelected(true);
    building_ = false;
    UpdateActions();
}

bool TfrmDirectories::CanDropFolder(QTreeWidgetItem *dragged, QTreeWidgetItem *target) const {
    if (!editable_ || !dragged || !target || !dragged->parent() || target == dragged)
        return false;
    // Both nodes must belong to the book shown, as a folder's records only fit the fields of their
    // own book.
    if (itemInt(target, BookIdRole) != shownBook_ || itemInt(dragged, BookIdRole) != shownBook_)
        return false;
    // Not into itself, and not onto the parent it already has.
    return !inSubtree(target, dragged) && target != dragged->parent();
}

void TfrmDirectories::DropFolder(QTreeWidgetItem *dragged, QTreeWidgetItem *target) {
    if (!CanDropFolder(dragged, target))
        return;
    const int32_t id = itemInt(dragged, FolderIdRole), to = itemInt(target, FolderIdRole);
    QTreeWidgetItem *oldParent = dragged->parent();
    if (!runDb("Ошибка при записи новой последовательности папок в БД:\n", false, [&](TDM::Work &w) {
            // Only the parent changes in the database; the position number is left as it was.
            updateOne(w, "UPDATE DIR_FOLDERS SET PARENTID = ? WHERE ID = ?;", {int64_t(to), int64_t(id)});
        })) {
        rereadLevel(oldParent);
        return;
    }
    // Asked before the node is removed, since removal changes the selection.
    const bool wasSelected = SelectedFolder() == dragged;
    building_ = true;
    oldParent->removeChild(dragged);
    nodeLost(oldParent);
    // A target whose children are loaded, or which has none, takes the node directly. Otherwise
    // the node is deleted, and expanding the target reads the whole level from the database,
    // including the moved folder. Inserting it there would make an unread level look complete.
    const bool loaded = target->data(0, LoadedRole).toBool() || itemInt(target, CCountRole) == 0;
    if (loaded) {
        target->insertChild(0, dragged);
        target->setData(0, LoadedRole, true);
    } else {
        delete dragged;
        dragged = nullptr;
    }
    // Count and arrow are updated before the expansion, which may start LoadLevel and replace the
    // count with the real one.
    target->setData(0, CCountRole, itemInt(target, CCountRole) + 1);
    target->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    building_ = false;
    target->setExpanded(true);
    // The selection returns to the moved folder or, if its node was dropped for the reread, to the
    // target. building_ is already cleared, so the records follow.
    if (wasSelected || !SelectedFolder()) {
        QTreeWidgetItem *select = dragged ? dragged : target;
        ElTrDirFolders->setCurrentItem(select);
        select->setSelected(true);
    }
    UpdateActions();
}

bool TfrmDirectories::CanDropRecord(QTreeWidgetItem *target) const {
    QTreeWidgetItem *sel = SelectedFolder();
    if (!editable_ || !target || !sel || SelectedRow() < 0 || itemInt(target, BookIdRole) != shownBook_)
        return false;
    // Without nested records a row already lies in the selected folder.
    return ShowNestedDirR || target != sel;
}

void TfrmDirectories::DropRecord(QTreeWidgetItem *target) {
    if (!CanDropRecord(target))
        return;
    const int row = SelectedRow();
    // The question comes before anything is written; any answer but Yes leaves the record where it
    // is.
    if (journaldb::showMessage("Перенести запись справочника в папку '" + target->text(0).toStdString() + "'?",
                               "Подтвердите перенос", journaldb::MbQuestionYesNoCancel) != journaldb::IdYes)
        return;
    const int32_t recordId = Records->Rows()[static_cast<size_t>(row)].RecordId;
    const int32_t folder = itemInt(target, FolderIdRole);
    if (!runDb("Ошибка при переносе записи в другую папку:\n", false, [&](TDM::Work &w) {
            updateOne(w, "UPDATE DIR_RECORDS SET FOLDER_ID = ? WHERE ID = ?;", {int64_t(folder), int64_t(recordId)});
        })) {
        ReadRecords();
        return;
    }
    // The row stays only while the folder it went to lies in the shown subtree.
    if (ShowNestedDirR && inSubtree(target, SelectedFolder())) {
        Records->Rows()[static_cast<size_t>(row)].Cells[0] = folderPath(target);
        Records->RowChanged(row);
    } else {
        Records->RemoveRow(row);
    }
    updateCount();
    UpdateActions();
}

bool TfrmDirectories::CanReorderRecords(int from, int to) const {
    QTreeWidgetItem *sel = SelectedFolder();
    if (!editable_ || !sel || from < 0 || to < 0 || from == to || from >= Records->rowCount() ||
        to >= Records->rowCount())
        return false;
    // Numbers order the records of a single folder. In nested mode a folder with subfolders shows
    // records of several folders mixed together, so reordering is allowed only when there are
    // none.
    return !ShowNestedDirR || (itemInt(sel, CCountRole) == 0 && sel->childCount() == 0);
}

void TfrmDirectories::ReorderRecords(int from, int to) {
    if (!CanReorderRecords(from, to))
        return;
    // The row moves first, so the loop below can read the new order straight from the list.
    Records->MoveRow(from, to);
    const int lo = std::min(from, to), hi = std::max(from, to);
    if (!runDb("Ошибка при записи новой последовательности в БД:\n", false, [&](TDM::Work &w) {
            // Only rows between the two positions have shifted, so only those are renumbered. From
            // 4 to 1 writes numbers 1 to 4 and leaves the others alone. If one row is missing,
            // none of the numbers is stored and the list is read again.
            for (int r = lo; r <= hi; ++r)
                updateOne(w, "UPDATE DIR_RECORDS SET NUMBER = ? WHERE ID = ?;",
                          {int64_t(r), int64_t(Records->Rows()[static_cast<size_t>(r)].RecordId)});
        })) {
        ReadRecords();
        return;
    }
    SelectRow(to);
}

void TfrmDirectories::AddRecord() {
    QTreeWidgetItem *sel = SelectedFolder();
    if (!editable_ || !sel || columnFields_.empty())
        return;
    // The selected row is the anchor: the new record goes after it, or to the top when nothing is
    // selected.
    const int anchor = SelectedRow();
    TfrmDirRecEdit dlg(true, shownBook_, itemInt(sel, FolderIdRole), 0, anchor, this);
    if (dlg.Loaded() && dlg.exec() == 1) {
        ziveredaze::DirRecordRow row;
        row.RecordId = dlg.RecordId();
        // The row needs its full set of cells even if decoding fails below, so it is created
        // blank, with the folder path where that column exists.
        row.Cells.assign(static_cast<size_t>(std::max(0, Records->columnCount() - 1)), QString());
        if (ShowNestedDirR && !row.Cells.empty())
            row.Cells[0] = folderPath(sel);
        const int at = anchor < 0 ? 0 : anchor + 1;
        Records->InsertRow(at, std::move(row));
        try {
            // The values come from the dialog's document, which saves a new read. The record is
            // already stored by then, so a decoding error is logged and the row stays with blank
            // cells.
            showRecordValues(at, journalcore::RecordBlobText(dlg.Document().document_element()));
        } catch (const std::exception &e) {
            platform::log::warning(std::string("reference book record not shown: ") + e.what());
        }
        Records->RowChanged(at);
        const int32_t id = dlg.RecordId();
        // Sorting may carry the new row elsewhere, so it is looked up by record id and not by its
        // insert position.
        if (sortMode_ != 0)
            applySort();
        SelectRow(Records->RowOfRecord(id));
        updateCount();
    }
    for (auto &f : columnFields_)
        f->Clear();
    UpdateActions();
}

void TfrmDirectories::EditRecord() {
    const int row = SelectedRow();
    QTreeWidgetItem *sel = SelectedFolder();
    if (!editable_ || !sel || row < 0)
        return;
    const int32_t id = Records->Rows()[static_cast<size_t>(row)].RecordId;
    TfrmDirRecEdit dlg(false, shownBook_, itemInt(sel, FolderIdRole), id, -1, this);
    // The editor could not read the record, so there is nothing to show; the list is refreshed
    // instead and the method ends.
    if (!dlg.Loaded()) {
        // Gone meanwhile, or unreadable: the list shows what the database holds now.
        ReadRecords();
        UpdateActions();
        return;
    }
    if (dlg.exec() == 1) {
        ziveredaze::DirRecordRow &r = Records->Rows()[static_cast<size_t>(row)];
        const int first = fieldColumn0();
        // Clearing from the first field cell keeps the folder path. Old values and the old colour
        // have to go first, because showRecordValues sets a background only when there is one and
        // changes nothing for a blank document.
        for (size_t c = static_cast<size_t>(first - 1); c < r.Cells.size(); ++c)
            r.Cells[c].clear();
        r.Background = QColor();
        try {
            showRecordValues(row, journalcore::RecordBlobText(dlg.Document().document_element()));
        } catch (const std::exception &e) {
            platform::log::warning(std::string("reference book record not shown: ") + e.what());
        }
        Records->RowChanged(row);
        if (sortMode_ != 0)
            applySort();
        SelectRow(Records->RowOfRecord(id));
    }
    for (auto &f : columnFields_)
        f->Clear();
    UpdateActions();
}

void TfrmDirectories::DeleteRecord() {
    const int row = SelectedRow();
    if (!editable_ || !SelectedFolder() || row < 0)
        return;
    if (journaldb::showMessage("Удалить выделенную запись из справочника?", "Подтвердите удаление",
                               journaldb::MbQuestionYesNoCancelNoDefault) != journaldb::IdYes)
        return;
    // The id is read after the question, while the row number is still valid, and the row leaves
    // the list only after the delete has been committed.
    const int32_t id = Records->Rows()[static_cast<size_t>(row)].RecordId;
    if (!runDb("Ошибка при удалении записи из справочника:\n", false,
               [&](TDM::Work &w) { w.exec("DELETE FROM DIR_RECORDS WHERE ID = ?;", {int64_t(id)}); }))
        return;
    Records->RemoveRow(row);
    updateCount();
    UpdateActions();
}

// ---- printing ----

int TfrmDirectories::BuildDirPrintData() {
    // Hands the list to the report as it stands on screen: same fields, same rows, same sort
    // order. Without a host it returns -1; printData takes 0 as success.
    if (!host_)
        return -1;
    journalsframe::ReportSource source;
    const int first = fieldColumn0();
    for (const auto &f : columnFields_)
        source.columns.push_back({f->Id, f->DataType, QString::fromStdString(f->Name)});
    for (const ziveredaze::DirRecordRow &r : Records->Rows()) {
        journalsframe::ReportRow row;
        row.recordId = r.RecordId;
        for (size_t k = 0; k < columnFields_.size(); ++k) {
            const size_t c = static_cast<size_t>(first - 1) + k;
            row.cells << (c < r.Cells.size() ? r.Cells[c] : QString());
        }
        source.rows.push_back(std::move(row));
    }
    // The callback returns a pointer into this variable, so the text holds only until the next
    // call. It lives outside the lambda so that the pointer remains valid after each return. Null
    // tells the report that there is no longer text.
    QString full;
    source.longValue = [this, &full](int32_t recordId, int32_t fieldId) -> const QString * {
        const std::string v = LongValue(recordId, fieldId);
        if (v.empty())
            return nullptr;
        full = QString::fromStdString(v);
        return &full;
    };
    return journalsframe::BuildReportData(*host_, source, kDirFieldSize);
}

bool TfrmDirectories::printData() {
    // The order counts: host, template object, selection and chosen template are checked first,
    // then the template is loaded, and only then is the data built. The first failure ends the
    // chain, so callers may use host_ without checking it after a true result.
    return host_ && host_->ReportTemplate() && SelectedFolder() && CBoxPrintTmpls->currentIndex() >= 0 &&
           journalsframe::LoadPrintTemplate(0, ChosenTemplateId(), *host_->ReportTemplate()) == 0 &&
           BuildDirPrintData() == 0;
}

void TfrmDirectories::Preview() {
    if (printData())
        host_->ShowReportPreview();
}

void TfrmDirectories::Print() {
    // The report is filled before the print setup is asked for, so the setup does not come up when
    // there is nothing to print. If the setup returns false, printing ends without a message.
    if (!printData() || !host_->ReportPrintEngine() || !host_->ReportWorkbook() || !host_->PrintSetup())
        return;
    QString error;
    if (!host_->ReportPrintEngine()->printWorkbook(*host_->ReportWorkbook(), &error))
        showError("Ошибка при печати отчёта:\n" + error.toStdString(), true);
}

void TfrmDirectories::adjustEvent(const std::string &text) {
    // With a host the change is recorded as a user event; without one it goes to the log.
    if (host_)
        host_->AddUserEvent(ziveredaze::DISPATCHER_ADJUST, text);
    else
        platform::log::info(text);
}

void TfrmDirectories::OpenTemplates() {
    QTreeWidgetItem *sel = SelectedFolder();
    if (!editable_ || !sel)
        return;
    PrintTemplatesOwner owner;
    owner.Kind = 0;
    owner.OwnerId = SelectedBookId();
    owner.OwnerName = SelectedBookName();
    owner.FieldCaptions = FieldCaptions();
    owner.ChosenTemplateId = ChosenTemplateId();
    // The book id is captured by value, so the callback keeps referring to this book whatever is
    // selected later. Deleting the remembered template resets it to 0.
    owner.TemplateDeleted = [this, book = owner.OwnerId](int32_t templateId) {
        if (dirs_[book].PrintTemplateId == templateId)
            dirs_[book].PrintTemplateId = 0;
    };
    owner.BuildPreviewData = [this] { return BuildDirPrintData(); };
    owner.Host = host_;
    OpenPrintTemplates(owner, this);
    // Templates may have been added, renamed or deleted in the meantime, so the box is filled
    // again before the actions are updated.
    LoadTemplateList();
    UpdateActions();
}

// ---- window ----

void TfrmDirectories::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // The setup below is needed once; hiding and showing the window again must not repeat it.
    if (shown_)
        return;
    shown_ = true;
    journaldialogs::ApplyToTree(journaldb::settings(), ElTrDirFolders);
    journaldialogs::ApplyToTree(journaldb::settings(), ElTrDirectory);
    // Drag and drop is switched on only in an editable window. The casts give the two different
    // view classes the common type that the braced list needs.
    for (QAbstractItemView *v :
         {static_cast<QAbstractItemView *>(ElTrDirFolders), static_cast<QAbstractItemView *>(ElTrDirectory)}) {
        v->setDragEnabled(editable_);
        v->setAcceptDrops(editable_);
        v->setDropIndicatorShown(editable_);
        v->setDragDropMode(editable_ ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
    }
    UpdateActions();
}

void TfrmDirectories::keyPressEvent(QKeyEvent *e) {
    // QDialog would turn Enter into a press of its default button. Here it opens the selected
    // record, and the key is consumed even when there is nothing to edit.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (editable_ && SelectedRow() >= 0)
            EditRecord();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The Close button, Esc and the window frame all end here, so settings and geometry are stored
// whichever way the window is closed. Writing comes before the base call, which hides the window.
void TfrmDirectories::done(int r) {
    writeIniSettings();
    platform::RegistryKey(kPlacementKey).write("Geometry", saveGeometry());
    QDialog::done(r);
}

// Runs the window modally and returns its result: 2 from the Close button, 0 from Esc or the
// window frame.
int OpenReferenceBooks(bool editable, JournalsHost *host, QWidget *parent) {
    TfrmDirectories form(editable, host, parent);
    return form.exec();
}

// ---- icon cells ----

void DirIconDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const auto &cols = form_->Records->Columns();
    // Only cells of the icon type are drawn here; all others, and any column outside the list, go
    // to the standard delegate.
    if (index.column() <= 0 || index.column() >= static_cast<int>(cols.size()) ||
        cols[static_cast<size_t>(index.column())].DataType != 100) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const auto &col = cols[static_cast<size_t>(index.column())];
    const int32_t recordId = form_->Records->Rows()[static_cast<size_t>(index.row())].RecordId;
    // The image is kept as hexadecimal text among the long values, while the cell itself holds the
    // caption drawn beside it.
    const std::string hex = form_->LongValue(recordId, col.FieldId);
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    int textLeft = 3;
    if (!hex.empty()) {
        // Painting happens often, so decoded images are cached by their hex text, and records with
        // the same icon share one entry. Text that gives no image is cached as a null image, which
        // spares another attempt at each repaint.
        auto it = images_.find(hex);
        if (it == images_.end()) {
            const std::vector<uint8_t> bytes = HexToBytes(hex);
            QImage img;
            img.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
            it = images_.emplace(hex, img).first;
        }
        if (!it->second.isNull()) {
            painter->drawImage(QRect(option.rect.left() + 3, option.rect.top(), 16, 16), it->second);
            // The caption starts after the icon: 3 pixels of margin, 16 of icon and 2 of gap make
            // 21. Without an icon it starts at 3.
            textLeft = 21;
        }
    }
    painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
    painter->drawText(option.rect.adjusted(textLeft, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, index.data().toString());
    painter->restore();
}
