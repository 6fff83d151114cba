/*
 * Presents the records of several data sets as one flat table. The constructor stores running
 * record totals, and data uses them to turn a table row into a set and a record within it. The
 * first two columns are answered here from the owning parameter; later ones go to the subclass's
 * cell.
 */
#include "ParamSetsModel.h"

#include "Platform/Report/DataSet.h"

#include <algorithm>

namespace jreports {

TParamSetsModel::TParamSetsModel(const TExAlgoritm &a, QStringList headers, QObject *owner)
    : QAbstractTableModel(owner), alg_(a), headers_(std::move(headers)) {
    // Counts of 3, 0 and 2 give ends_ of 3, 3 and 5. They are taken once, and alg_ is a reference,
    // so the algorithm must outlive the model with its data sets unchanged.
    for (const platform::report::DataSet *d : a.DataSets) {
        total_ += d->recordCount();
        ends_.push_back(total_);
    }
}

int TParamSetsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : total_;
}

int TParamSetsModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant TParamSetsModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
        return headers_[section];
    return QAbstractTableModel::headerData(section, o, role);
}

QVariant TParamSetsModel::data(const QModelIndex &index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // The first data set the row falls in, after the counts of those before it.
    const size_t set = std::upper_bound(ends_.begin(), ends_.end(), index.row()) - ends_.begin();
    if (set >= ends_.size())
        return {};
    const platform::report::DataSet *d = alg_.DataSets[set];
    // With ends of 3, 3 and 5, row 3 skips the empty set and becomes record 0 of the third.
    const int record = index.row() - (set ? ends_[set - 1] : 0);
    const TAlgParam *p = nullptr;
    // The first parameter whose Ident equals the set's tag wins; with no match p stays null and
    // the first two columns are blank.
    for (const TAlgParam &q : alg_.DBParams)
        if (q.Ident == d->tag()) {
            p = &q;
            break;
        }
    switch (index.column()) {
    case 0:
        return p ? p->DBAlias : QString();
    case 1:
        return p ? QString::number(p->ParamID) : QString();
    default:
        return cell(*d, record, p, index.column());
    }
}

} // namespace jreports
