#pragma once
// The rows of the moment values' test window.
class QAbstractItemModel;
class QObject;

namespace jreports {
class TMomentValue;
QAbstractItemModel *ResMomValueModel(const TMomentValue &algorithm, QObject *owner);
} // namespace jreports
