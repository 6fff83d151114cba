#include "Resdataparam.h"

#include "ArchiveCalls.h"
#include "Tdataparam.h"

#include "Platform/Report/DataSet.h"

#include <QAbstractTableModel>

namespace jreports {

namespace rp = platform::report;

namespace {
class TResDataParamModel : public QAbstractTableModel {
  public:
    TResDataParamModel(const TDataParam &a, QObject *owner) : QAbstractTableModel(owner), alg_(a) {
        for (rp::DataSet *d : a.DataSets) {
            total_ += d->recordCount();
            ends_.push_back(total_);
        }
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : total_; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 7; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        static const char *const names[] = {"DBAlias", "ParamID", "RecordTime", "Value", "TimeStamp", "TagQuality", "PasspQuality"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 7)
            return QString::fromLatin1(names[section]);
        return QAbstractTableModel::headerData(section, o, role);
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // The first data set the row falls in, after the counts of those before it.
        size_t set = std::upper_bound(ends_.begin(), ends_.end(), index.row()) - ends_.begin();
        if (set >= ends_.size())
            return {};
        const rp::DataSet *d = alg_.DataSets[set];
        const int record = index.row() - (set ? ends_[set - 1] : 0);
        const TAlgParam *p = nullptr;
        for (const TAlgParam &q : alg_.DBParams)
            if (q.Ident == d->tag()) {
                p = &q;
                break;
            }
        switch (index.column()) {
        case 0: return p ? p->DBAlias : QString();
        case 1: return p ? QString::number(p->ParamID) : QString();
        case 2:
        case 4: {
            const rp::CellValue v = d->value(record, index.column() == 2 ? 0 : 2);
            return v.isEmpty() ? QString() : ResultTimeText(v.toDouble());
        }
        case 3: {
            const rp::CellValue v = d->value(record, 1);
            return v.isEmpty() ? QString() : ShortestText(static_cast<float>(v.toDouble()));
        }
        default: return QString::number(d->value(record, index.column() == 5 ? 3 : 4).toInteger());
        }
    }

  private:
    const TDataParam &alg_;
    std::vector<int> ends_;
    int total_ = 0;
};
} // namespace

QAbstractItemModel *ResDataParamModel(const TDataParam &a, QObject *owner) {
    return new TResDataParamModel(a, owner);
}

} // namespace jreports
