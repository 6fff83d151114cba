// The device view's tag list: the row cache, list and virtual mode, sorting, colouring, the row
// commands, copy and paste.
#include "DeviceView.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <algorithm>

namespace {

QString u(const char *text) {
    return QString::fromUtf8(text);
}

QString typeText(uint8_t type) {
    return type == MDD_TAG_DISCRETE ? u("Дискретный") : type == MDD_TAG_ANALOG ? u("Аналоговый") : QString();
}

} // namespace

// ---- model

TTagListModel::TTagListModel(TfrmDeviceView *view) : QAbstractTableModel(view), view_(view) {}

int TTagListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : view_->RowCount;
}

int TTagListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : 6;
}

QString TTagListModel::Text(int row, int column) const {
    if (row < 0 || row >= view_->RowCount || size_t(row) >= view_->Rows.size())
        return {};
    const TTagItem &item = view_->Rows[size_t(row)];
    if (item.TagIndex < 0 || size_t(item.TagIndex) >= view_->Module->Tags.size())
        return {};
    const TagTree &tag = view_->Module->Tags[size_t(item.TagIndex)];
    switch (column) {
    case 0:
        return QString::fromStdString(tag.name);
    case 1:
        return typeText(tag.type);
    case 2:
        return view_->Virtual() ? QString::fromStdString(tag.name) : item.Source;
    case 3:
        if (view_->Polling && item.ReadResult >= -1)
            return QString("%1").arg(item.Value.Status, 2, 16, QChar('0')).toUpper();
        return {};
    case 4:
        if (view_->Polling && item.ReadResult >= -1) {
            TTagValue v = item.Value;
            return QString::fromStdString(TagValueText(item.ReadResult, &v));
        }
        return {};
    case 5:
        return QString::fromStdString(tag.description);
    default:
        return {};
    }
}

QVariant TTagListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return Text(index.row(), index.column());
    case Qt::UserRole:
        return size_t(index.row()) < view_->Rows.size() ? view_->Rows[size_t(index.row())].TagIndex : -1;
    case Qt::ForegroundRole:
        if (view_->RowInserting)
            return {};
        if (index.column() == 3 || index.column() == 4)
            return TfrmDeviceView::StatusColour(Text(index.row(), 3));
        if (index.column() == 5)
            return QColor(Qt::black);
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == 3)
            return int(Qt::AlignCenter);
        if (index.column() == 4)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant TTagListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const captions[] = {"Имя", "Тип", "Источник", "Признак", "Значение", "Описание"};
    return section >= 0 && section < 6 ? u(captions[section]) : QVariant();
}

Qt::ItemFlags TTagListModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList TTagListModel::mimeTypes() const {
    return {QString::fromLatin1(kTagRowsMime)};
}

QMimeData *TTagListModel::mimeData(const QModelIndexList &) const {
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(kTagRowsMime), QByteArray("rows"));
    return data;
}

void TTagListModel::Reset() {
    beginResetModel();
    endResetModel();
}

void TTagListModel::RowsChanged(int first, int last) {
    if (first <= last)
        emit dataChanged(index(first, 0), index(last, 5));
}

// ---- the table widget

TTagTable::TTagTable(TfrmDeviceView *view) : QTableView(view), view_(view) {
    setObjectName("lvTagList");
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setShowGrid(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsClickable(false);
}

void TTagTable::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        view_->ConfigureTag();
        view_->ShowItemInfo();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        view_->close();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TTagTable::focusInEvent(QFocusEvent *event) {
    QTableView::focusInEvent(event);
    if (view_->SelectedRows().empty() && view_->RowCount > 0)
        view_->SelectRows({0}, 0);
    view_->UpdateTagActions();
    view_->ShowItemInfo();
}

// ---- rows

void TfrmDeviceView::AddTagRow(int tagIndex) {
    if (size_t(RowCount) >= Rows.size())
        Rows.resize(Rows.size() + 100);
    TTagItem item;
    item.TagIndex = tagIndex;
    const bool wasVirtual = Virtual();
    ++RowCount;
    if (RowCount > kListModeRows && miSort->isEnabled()) {
        miSort->blockSignals(true);
        miSort->setChecked(false);
        miSort->blockSignals(false);
        miSort->setEnabled(false);
        lvTagList->horizontalHeader()->setSortIndicatorShown(false);
        lvTagList->horizontalHeader()->setSectionsClickable(false);
    } else if (RowCount <= kListModeRows && !miSort->isEnabled()) {
        miSort->setEnabled(true);
    }
    if (Virtual()) {
        Rows[size_t(RowCount - 1)] = item;
        if (!Refilling) {
            if (!wasVirtual)
                TagModel->Reset();
            else {
                TagModel->BeginInsert({}, RowCount - 1, RowCount - 1);
                TagModel->EndInsert();
            }
        }
        return;
    }
    const TagTree &tag = Module->Tags[size_t(tagIndex)];
    if (Bulk || !Module->F.GETNAMETAG)
        item.Source = QString::fromStdString(Bulk ? tag.name : tag.source);
    else
        item.Source = QString::fromStdString(FromDriverText(Module->F.GETNAMETAG(window(), tag.deviceHandle, tag.handle)));
    int position = RowCount - 1;
    if (!Refilling) {
        for (int r = 0; r < RowCount - 1; ++r)
            if (Rows[size_t(r)].TagIndex > tagIndex) {
                position = r;
                break;
            }
    }
    RowInserting = true;
    if (Refilling) {
        Rows[size_t(position)] = item;
    } else {
        TagModel->BeginInsert({}, position, position);
        Rows.insert(Rows.begin() + position, item);
        Rows.pop_back();
        TagModel->EndInsert();
    }
    RowInserting = false;
    if (!Refilling) {
        if (miSort->isChecked()) {
            SortByColumn(-1);
            for (int r = 0; r < RowCount; ++r)
                if (Rows[size_t(r)].TagIndex == tagIndex)
                    position = r;
        }
        SelectRows({position}, position);
        lvTagList->scrollTo(TagModel->index(position, 0));
    }
}

void TfrmDeviceView::FillTagList() {
    Refilling = true;
    Rows.clear();
    RowCount = 0;
    for (size_t i = 0; i < Module->Tags.size(); ++i)
        if (Module->Tags[i].id >= 0 && Module->Tags[i].groupId == CurGrpId && CurGrpId >= 0)
            AddTagRow(int(i));
    if (RowCount <= kListModeRows)
        miSort->setEnabled(true);
    Refilling = false;
    if (miSort->isChecked() && !Virtual())
        SortByColumn(-1);
    TagModel->Reset();
    lastIdleTag_ = -2;
}

void TfrmDeviceView::RefreshTagRow(int row) {
    if (row < 0 || row >= RowCount)
        return;
    TTagItem &item = Rows[size_t(row)];
    const TagTree &tag = Module->Tags[size_t(item.TagIndex)];
    if (!Virtual() && Module->F.GETNAMETAG)
        item.Source = QString::fromStdString(FromDriverText(Module->F.GETNAMETAG(window(), tag.deviceHandle, tag.handle)));
    TagModel->RowsChanged(row, row);
}

std::vector<int> TfrmDeviceView::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex &i : lvTagList->selectionModel()->selectedRows())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TfrmDeviceView::FocusedRow() const {
    const QModelIndex i = lvTagList->currentIndex();
    return i.isValid() && i.row() < RowCount ? i.row() : -1;
}

void TfrmDeviceView::SelectRows(const std::vector<int> &rows, int focused) {
    QItemSelectionModel *sel = lvTagList->selectionModel();
    sel->clearSelection();
    for (int r : rows)
        sel->select(TagModel->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (focused >= 0)
        sel->setCurrentIndex(TagModel->index(focused, 0), QItemSelectionModel::NoUpdate);
}

void TfrmDeviceView::UpdateTagActions() {
    const int row = FocusedRow();
    HistoryAvailable = History2Available = WriteAvailable = false;
    if (row < 0) {
        actCfgItem->setEnabled(currentNode() != nullptr && !listFocused());
        for (QAction *a : {actTagInfo, actViewHistory, actViewHistory2, actWriteTag, actMultiAccessTags})
            a->setEnabled(false);
        CurTagIndex = -1;
        return;
    }
    actCfgItem->setEnabled(true);
    actTagInfo->setEnabled(true);
    CurTagIndex = Rows[size_t(row)].TagIndex;
    const TagTree &tag = Module->Tags[size_t(CurTagIndex)];
    TTagInfo info{};
    try {
        GuardedCall("GetInfoTag", [&] { return Module->F.GETINFOTAG(window(), CurDevHandle, tag.handle, &info); });
    } catch (const std::exception &e) {
        AddLogLine(126, e.what());
        info = TTagInfo{};
    }
    HistoryAvailable = Module->F.READHISTORYTAG && info.HistoryOneMay;
    History2Available = Module->F.READHISTORYTAG2 && info.HistoryOneMay;
    WriteAvailable = Module->F.WRITETAG && info.WriteAccess;
    actViewHistory->setEnabled(HistoryAvailable);
    actViewHistory2->setEnabled(History2Available);
    actWriteTag->setEnabled(WriteAvailable);
    actMultiAccessTags->setEnabled(true);
    ShowItemInfo();
    if (!lvTagList->selectionModel()->isRowSelected(row, {}))
        lvTagList->selectionModel()->select(TagModel->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// ---- sorting and colouring

QColor TfrmDeviceView::StatusColour(const QString &status) {
    bool ok = false;
    const int value = status.toInt(&ok, 10);
    return (ok ? value : 1) != 0 ? QColor(Qt::red) : QColor(Qt::blue);
}

int TfrmDeviceView::CompareValueTexts(const QString &a, const QString &b) {
    bool okA = false, okB = false;
    const double x = a.trimmed().toDouble(&okA), y = b.trimmed().toDouble(&okB);
    if (okA && okB)
        return x < y ? -1 : x > y ? 1 : 0;
    if (okA != okB)
        return okA ? -1 : 1;
    return QString::compare(a, b, Qt::CaseInsensitive);
}

void TfrmDeviceView::SetSorted(bool on) {
    QHeaderView *h = lvTagList->horizontalHeader();
    h->setSectionsClickable(on);
    h->setSortIndicatorShown(on);
    if (on) {
        h->setSortIndicator(SortColumn, SortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
        SortByColumn(-1);
    } else {
        FillTagList();
    }
}

void TfrmDeviceView::SortByColumn(int column) {
    if (!miSort->isChecked() || Virtual())
        return;
    if (column >= 0) {
        if (column == SortColumn)
            SortAscending = !SortAscending;
        else {
            SortColumn = column;
            SortAscending = true;
        }
        lvTagList->horizontalHeader()->setSortIndicator(SortColumn,
                                                        SortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    const int direction = SortAscending ? 1 : -1;
    const int col = SortColumn;
    std::vector<int> selectedTags;
    for (int r : SelectedRows())
        selectedTags.push_back(Rows[size_t(r)].TagIndex);
    const int focusedRow = FocusedRow();
    const int focusedTag = focusedRow >= 0 ? Rows[size_t(focusedRow)].TagIndex : -1;
    std::vector<std::pair<QString, TTagItem>> keyed;
    for (int r = 0; r < RowCount; ++r)
        keyed.emplace_back(TagModel->Text(r, col), Rows[size_t(r)]);
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto &x, const auto &y) {
        const int c = col == 4 ? CompareValueTexts(x.first, y.first)
                               : QString::compare(x.first, y.first, Qt::CaseInsensitive);
        return c * direction < 0;
    });
    for (int r = 0; r < RowCount; ++r)
        Rows[size_t(r)] = keyed[size_t(r)].second;
    TagModel->Reset();
    std::vector<int> rows;
    int focused = -1;
    for (int r = 0; r < RowCount; ++r) {
        if (std::find(selectedTags.begin(), selectedTags.end(), Rows[size_t(r)].TagIndex) != selectedTags.end())
            rows.push_back(r);
        if (Rows[size_t(r)].TagIndex == focusedTag)
            focused = r;
    }
    SelectRows(rows, focused);
}

// ---- copy and paste

void TfrmDeviceView::CopyRows() {
    copyList_.clear();
    QString text;
    for (int r : SelectedRows()) {
        const std::string line = TagModel->Text(r, 0).toStdString() + "\t" + TagModel->Text(r, 5).toStdString();
        copyList_.push_back(line);
        text += QString::fromStdString(line) + "\r\n";
    }
    QGuiApplication::clipboard()->setText(text);
    if (!copyList_.empty())
        actPaste->setEnabled(true);
}

void TfrmDeviceView::PasteRows() {
    const QClipboard *clip = QGuiApplication::clipboard();
    if (!clip->mimeData() || !clip->mimeData()->hasText())
        return;
    // Every TAB starts a new line; a line without TAB gets an empty line after it: pairs of
    // name and description. Empty lines at the end of the text are no lines.
    QStringList items;
    for (const QString &line : clip->text().split(QRegularExpression("\r?\n"))) {
        if (line.contains('\t'))
            items << line.split('\t');
        else
            items << line << QString();
    }
    while (!items.isEmpty() && items.back().isEmpty())
        items.removeLast();
    if (items.isEmpty() || CurTagIndex == -1)
        return;
    qsizetype p = 0;
    for (int r : SelectedRows()) {
        if (p >= items.size())
            break;
        TagTree &tag = Module->Tags[size_t(Rows[size_t(r)].TagIndex)];
        std::unique_lock lock(ArrayLock());
        tag.name = items[p].toStdString();
        if (p + 1 >= items.size()) {
            lock.unlock();
            TagModel->RowsChanged(r, r);
            break;
        }
        tag.description = items[p + 1].toStdString();
        lock.unlock();
        TagModel->RowsChanged(r, r);
        p += 2;
    }
    SetModified();
}
