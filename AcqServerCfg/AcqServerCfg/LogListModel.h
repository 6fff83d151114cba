#pragma once
// A list model over the configurator's log (TLog): the main window's log page and the device
// view's log pane show it. Rows are a snapshot taken by Refresh; colours and styles are drawn while
// colouring is on.
#include "CfgLog.h"

#include <QAbstractTableModel>
#include <vector>

class TLogListModel : public QAbstractTableModel {
  public:
    explicit TLogListModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    // newestFirst with two columns: the library file name, then the text (the device view's pane).
    TLogListModel(bool newestFirst, QObject *parent) : QAbstractTableModel(parent), newestFirst_(newestFirst) {}

    // Takes the log's current lines.
    void Refresh();
    void SetColoured(bool on);
    bool Coloured() const { return coloured_; }
    const std::vector<TLog::TLogItem> &Items() const { return items_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override;
    // The entry a row shows.
    const TLog::TLogItem *ItemOfRow(int row) const;
    QVariant data(const QModelIndex &index, int role) const override;

  private:
    std::vector<TLog::TLogItem> items_;
    bool coloured_ = true;
    bool newestFirst_ = false;
};
