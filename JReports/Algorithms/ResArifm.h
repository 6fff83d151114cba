#pragma once
// The rows of the arithmetic processing's test window.
class QAbstractItemModel;
class QObject;

namespace jreports {
class TArifm;
// One row per result: "Ошибка <code>" alone, or the alias and the record's fields.
QAbstractItemModel *ResArifmModel(const TArifm &algorithm, QObject *owner);
} // namespace jreports
