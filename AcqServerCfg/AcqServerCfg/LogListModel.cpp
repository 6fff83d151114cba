/*
 * Serves a private copy of the log to Qt views, so lines logged later appear only after the next
 * Refresh. Cell data is found through ItemOfRow, which turns a view row into a stored position;
 * the newest-first flag sets that direction, the column count and what column 0 shows.
 */
#include "LogListModel.h"

#include "Platform/Color.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

void TLogListModel::Refresh() {
    beginResetModel();
    items_ = TLog::Instance().Items();
    endResetModel();
}

void TLogListModel::SetColoured(bool on) {
    coloured_ = on;
    // The rows stay the same, so a repaint signal is enough and the views keep their selection; an
    // empty list would make the last row -1.
    if (!items_.empty())
        emit dataChanged(index(0), index(static_cast<int>(items_.size()) - 1, columnCount() - 1));
}

int TLogListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : newestFirst_ ? 2 : 1;
}

QModelIndex TLogListModel::index(int row, int column, const QModelIndex &parent) const {
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

const TLog::TLogItem *TLogListModel::ItemOfRow(int row) const {
    const int n = static_cast<int>(items_.size());
    if (row < 0 || row >= n)
        return nullptr;
    // With three entries and newest first, row 0 gives 3 - 0 - 1 = 2, the last stored one. The
    // pointer is good only until the next Refresh.
    return &items_[static_cast<size_t>(newestFirst_ ? n - row - 1 : row)];
}

int TLogListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant TLogListModel::data(const QModelIndex &index, int role) const {
    const TLog::TLogItem *entry = index.isValid() ? ItemOfRow(index.row()) : nullptr;
    if (!entry)
        return {};
    const TLog::TLogItem &item = *entry;
    switch (role) {
    case Qt::DisplayRole:
        if (newestFirst_ && index.column() == 0)
            return QString::fromStdString(item.LibraryFile);
        return QString::fromStdString(item.Text);
    case Qt::ForegroundRole:
        if (coloured_)
            return platform::color::toQColor(item.Color, QApplication::palette());
        break;
    case Qt::BackgroundRole:
        if (coloured_)
            return platform::color::toQColor(item.BkColor, QApplication::palette());
        break;
    case Qt::FontRole:
        // Style is a bit set: 5 = 1 + 4 gives bold underlined text.
        if (coloured_ && item.Style) {
            QFont f = QApplication::font();
            f.setBold(item.Style & 1);
            f.setItalic(item.Style & 2);
            f.setUnderline(item.Style & 4);
            f.setStrikeOut(item.Style & 8);
            return f;
        }
        break;
    default:
        break;
    }
    return {};
}
