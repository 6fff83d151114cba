#include "Resderangestat.h"

#include "ArchiveCalls.h"
#include "Tderangestat.h"

#include "Platform/Report/DataSet.h"

#include <QAbstractTableModel>

namespace jreports {

namespace rp = platform::report;

namespace {
class TResDerangeStatModel : public QAbstractTableModel {
  public:
    TResDerangeStatModel(const TDerangeStat &a, QObject *owner) : QAbstractTableModel(owner), alg_(a) {
        for (rp::DataSet *d : a.DataSets) {
            total_ += d->recordCount();
            ends_.push_back(total_);
        }
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : total_; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 12; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        static const char *const names[] = {"DBAlias", "ParamID", "Code", "Text", "RecordTime", "Value", "TimeStamp",
                                            "TagQuality", "PasspQuality", "DerangeMin", "DerangeMax", "DerangeAverage"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 12)
            return QString::fromLatin1(names[section]);
        return QAbstractTableModel::headerData(section, o, role);
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const size_t set = std::upper_bound(ends_.begin(), ends_.end(), index.row()) - ends_.begin();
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
        const int c = index.column();
        if (c == 0)
            return p ? p->DBAlias : QString();
        if (c == 1)
            return p ? QString::number(p->ParamID) : QString();
        const rp::CellValue v = d->value(record, c - 2);
        if (v.isEmpty())
            return QString();
        switch (c) {
        case 2:
        case 7:
        case 8: return QString::number(v.toInteger());
        case 3: return v.toStringRef();
        case 4:
        case 6: return ResultTimeText(v.toDouble());
        default: return ShortestText(static_cast<float>(v.toDouble()));
        }
    }

  private:
    const TDerangeStat &alg_;
    std::vector<int> ends_;
    int total_ = 0;
};
} // namespace

QAbstractItemModel *ResDerangeStatModel(const TDerangeStat &a, QObject *owner) {
    return new TResDerangeStatModel(a, owner);
}

} // namespace jreports
