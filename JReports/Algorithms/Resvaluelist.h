#pragma once
// The rows of the table of values' test window, read from its table as they are shown.
class QAbstractItemModel;
class QObject;

namespace jreports {

class TValueList;
QAbstractItemModel *ResValueListModel(const TValueList &algorithm, QObject *owner);

} // namespace jreports
