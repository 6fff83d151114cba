/*
 * Shows violation records through the shared virtual list: the base class locates the record and
 * fills the first two columns, and cell formats the rest on demand by column type.
 */
#include "Resderangestat.h"

#include "ArchiveCalls.h"
#include "ParamSetsModel.h"
#include "Tderangestat.h"

#include "Platform/Report/DataSet.h"

namespace jreports {

namespace rp = platform::report;

namespace {
class TResDerangeStatModel : public TParamSetsModel {
  public:
    TResDerangeStatModel(const TDerangeStat &a, QObject *owner)
        : TParamSetsModel(a,
                          {"DBAlias", "ParamID", "Code", "Text", "RecordTime", "Value", "TimeStamp", "TagQuality",
                           "PasspQuality", "DerangeMin", "DerangeMax", "DerangeAverage"},
                          owner) {}

  protected:
    QString cell(const rp::DataSet &d, int record, const TAlgParam *, int c) const override {
        // Fields follow the column order with a shift of two: column 2 is field 0 and column 11 is
        // field 9. The base never passes columns 0 and 1, so the index cannot go negative.
        const rp::CellValue v = d.value(record, c - 2);
        if (v.isEmpty())
            return QString();
        switch (c) {
        case 2:
        case 7:
        case 8: return QString::number(v.toInteger());
        case 3: return v.toStringRef();
        case 4:
        case 6: return ResultTimeText(v.toDouble());
        // Columns 5, 9, 10 and 11 end here, as numbers cut to single precision.
        default: return ShortestText(static_cast<float>(v.toDouble()));
        }
    }
};
} // namespace

QAbstractItemModel *ResDerangeStatModel(const TDerangeStat &a, QObject *owner) {
    return new TResDerangeStatModel(a, owner);
}

} // namespace jreports
