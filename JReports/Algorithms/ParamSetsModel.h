#pragma once
// The rows of a test window over the per-parameter data sets of a band class: one virtual list
// running through the records of the data sets in their order, with the parameter each set
// belongs to.
#include "Texalgoritm.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace jreports {

class TParamSetsModel : public QAbstractTableModel {
  public:
    TParamSetsModel(const TExAlgoritm &algorithm, QStringList headers, QObject *owner);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex &index, int role) const override;

  protected:
    // The text of a column for a record of a set; 'param' is null for a set no parameter owns.
    virtual QString cell(const platform::report::DataSet &set, int record, const TAlgParam *param,
                         int column) const = 0;

  private:
    const TExAlgoritm &alg_;
    QStringList headers_;
    std::vector<int> ends_;
    int total_ = 0;
};

} // namespace jreports
