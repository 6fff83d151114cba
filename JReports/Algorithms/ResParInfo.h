#pragma once
// The rows of the parameter information's test window.
class QAbstractItemModel;
class QObject;

namespace jreports {
class TParamInfo;
// One row per result: "Ошибка <code>: <text>" alone, or the alias and the description.
QAbstractItemModel *ResParInfoModel(const TParamInfo &algorithm, QObject *owner);
} // namespace jreports
