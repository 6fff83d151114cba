#pragma once
// The rows of the time statistics' test window.
class QAbstractItemModel;
class QObject;

namespace jreports {
class TTimeStats;
QAbstractItemModel *ResTimeStatsModel(const TTimeStats &algorithm, QObject *owner);
} // namespace jreports
