/*
 * Shows sampled values through the shared virtual list: the base class finds the data set and
 * record for a row, and the class here formats the fields, so no cell text is stored.
 */
#include "Resdataparam.h"

#include "ArchiveCalls.h"
#include "ParamSetsModel.h"
#include "Tdataparam.h"

#include "Platform/Report/DataSet.h"

namespace jreports {

namespace rp = platform::report;

namespace {
class TResDataParamModel : public TParamSetsModel {
  public:
    TResDataParamModel(const TDataParam &a, QObject *owner)
        : TParamSetsModel(a, {"DBAlias", "ParamID", "RecordTime", "Value", "TimeStamp", "TagQuality", "PasspQuality"},
                          owner) {}

  protected:
    // Gets columns 2 and up only, as the base answers the first two. Column 2 reads field 0, 3
    // reads 1, 4 reads 2, 5 reads 3 and 6 reads 4.
    QString cell(const rp::DataSet &d, int record, const TAlgParam *, int column) const override {
        switch (column) {
        case 2:
        case 4: {
            const rp::CellValue v = d.value(record, column == 2 ? 0 : 2);
            return v.isEmpty() ? QString() : ResultTimeText(v.toDouble());
        }
        case 3: {
            const rp::CellValue v = d.value(record, 1);
            // Narrowing to float drops digits beyond single precision before the text is made.
            return v.isEmpty() ? QString() : ShortestText(static_cast<float>(v.toDouble()));
        }
        default:
            return QString::number(d.value(record, column == 5 ? 3 : 4).toInteger());
        }
    }
};
} // namespace

QAbstractItemModel *ResDataParamModel(const TDataParam &a, QObject *owner) {
    return new TResDataParamModel(a, owner);
}

} // namespace jreports
