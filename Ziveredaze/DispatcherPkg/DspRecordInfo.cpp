/*
 * Wraps the record API for the package's objects and dialogs, turning its standard strings into Qt
 * ones. An exception from reading or opening a record is logged and becomes -1, so callers need to
 * look only at the result.
 */
#include "DspRecordInfo.h"

#include "RecordApi.h"
#include "RecordApiBuild.h"
#include "SelJRec.h"

#include "Platform/Log.h"

#include <exception>
#include <string>
#include <vector>

namespace dsppkg {

RecordInfo GetRecordInfo(int32_t recordId) {
    RecordInfo info;
    std::vector<std::string> names, values;
    std::vector<int32_t> ids;
    bool hasValues = false;
    try {
        info.result = journalcore::ReadRecordFields(recordId, names, values, ids, hasValues);
    } catch (const std::exception &e) {
        platform::log::error(std::string("DispatcherPkg: reading a record failed: ") + e.what());
        info.result = -1;
    }
    if (info.result != 0)
        return info;
    for (size_t i = 0; i < names.size(); ++i) {
        info.names << QString::fromStdString(names[i]);
        // The lists stay equally long: three names with two values give an empty third value, and
        // a missing id becomes 0.
        info.values << QString::fromStdString(i < values.size() ? values[i] : std::string());
        info.ids << (i < ids.size() ? ids[i] : 0);
    }
    return info;
}

bool SelectRecord(int32_t &recordId, QWidget *parent) {
    // The chooser writes to a copy, so a cancelled choice leaves the caller's id alone.
    int32_t id = recordId;
    if (SelectRecordDialog(&id, parent) != 1)
        return false;
    recordId = id;
    return true;
}

int32_t ShowRecord(int32_t recordId, bool viewOnly) {
    try {
        return journalcore::ShowRecordInfo(recordApiBuild(), recordId, viewOnly);
    } catch (const std::exception &e) {
        platform::log::error(std::string("DispatcherPkg: opening a record failed: ") + e.what());
        return -1;
    }
}

} // namespace dsppkg
