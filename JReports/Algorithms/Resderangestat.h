#pragma once
// The rows of the violation sampling's test window: a virtual list over the data sets' records.
class QAbstractItemModel;
class QObject;

namespace jreports {
class TDerangeStat;
QAbstractItemModel *ResDerangeStatModel(const TDerangeStat &algorithm, QObject *owner);
} // namespace jreports
