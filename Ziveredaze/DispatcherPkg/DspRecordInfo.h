#pragma once
// The package's objects and their settings dialogs reach journal records through the record
// access API of the package: a record's field names, value texts and ids, the record chooser and
// the record opened in its edit form.
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

class QWidget;

namespace dsppkg {

struct RecordInfo {
    int32_t result = -1; // GETRECORDINFO's answer: 0, or -1 (the lists then empty)
    QStringList names, values;
    QVector<int32_t> ids;
};
// GETRECORDINFO of the record.
RecordInfo GetRecordInfo(int32_t recordId);

// The record chooser over the window with the record preselected (0: none): true after "ОК",
// with the choice in recordId.
bool SelectRecord(int32_t &recordId, QWidget *parent);

// SHOWRECORDINFO of the record.
int32_t ShowRecord(int32_t recordId, bool viewOnly);

} // namespace dsppkg
