/*
 * Serves the value list's result table to a Qt view as a flat grid, with rows and columns mapped
 * one to one onto the data set. The model holds a reference to the set instead of a copy, so that
 * table has to outlive the model. The factory passes the owner on as QObject parent, which then
 * deletes the model.
 */
#include "Resvaluelist.h"

#include "ArchiveCalls.h"
#include "Rpglobals.h"
#include "Tvaluelist.h"

#include "Platform/Report/DataSet.h"

#include <QAbstractTableModel>

namespace jreports {

namespace rp = platform::report;

namespace {
class TResValueListModel : public QAbstractTableModel {
  public:
    // ResultSet is dereferenced at once, so the algorithm must already hold a table here.
    TResValueListModel(const TValueList &a, QObject *owner) : QAbstractTableModel(owner), set_(*a.ResultSet) {}
    // A valid parent is a cell, and cells of a flat table have no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : set_.recordCount(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : set_.fieldCount(); }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < set_.fieldCount()) {
            if (section == 0)
                return QStringLiteral("Номер строки");
            if (section == 1)
                return QStringLiteral("Момент времени");
            return set_.field(section).name;
        }
        return QAbstractTableModel::headerData(section, o, role);
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const rp::CellValue v = set_.value(index.row(), index.column());
        switch (index.column()) {
        case 0: return QString::number(v.toInteger());
        case 1: return ResultTimeText(v.toDouble());
        default: return v.isEmpty() ? EmptyDataSymb : ShortestText(v.toDouble());
        }
    }

  private:
    const rp::DataSet &set_;
};
} // namespace

QAbstractItemModel *ResValueListModel(const TValueList &a, QObject *owner) {
    return new TResValueListModel(a, owner);
}

} // namespace jreports
