#pragma once
// The rows of the value sampling's test window: a virtual list over the data sets' records.
class QAbstractItemModel;
class QObject;

namespace jreports {
class TDataParam;
QAbstractItemModel *ResDataParamModel(const TDataParam &algorithm, QObject *owner);
} // namespace jreports
