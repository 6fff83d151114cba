#pragma once
// A list model over the configurator's log (TLog): the main window's log page and the device
// view's log pane show it. Rows are a snapshot taken by Refresh; colours and styles are drawn while
// colouring is on.
#include "CfgLog.h"

#include <QAbstractListModel>
#include <vector>

class TLogListModel : public QAbstractListModel {
  public:
    explicit TLogListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    // Takes the log's current lines.
    void Refresh();
    void SetColoured(bool on);
    bool Coloured() const { return coloured_; }
    const std::vector<TLog::TLogItem> &Items() const { return items_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

  private:
    std::vector<TLog::TLogItem> items_;
    bool coloured_ = true;
};
