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
    if (!items_.empty())
        emit dataChanged(index(0), index(static_cast<int>(items_.size()) - 1));
}

int TLogListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant TLogListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(items_.size()))
        return {};
    const TLog::TLogItem &item = items_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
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
