// The package's record access exports: choose a record, read its fields, open it in its journal's
// edit form. Texts are windows-1251.
#include "PkgState.h"
#include "RecordApiBuild.h"
#include "SelJRec.h"

JVISION_EXPORT int32_t SELECTRECORD(int32_t *recordId) {
    try {
        return SelectRecordDialog(recordId, dsppkg::hmiWindow()) == 1 ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

JVISION_EXPORT int32_t GETRECORDINFO(int32_t recordId, TAscueTextList *names, TAscueTextList *values,
                                     TAscueIntList *fieldIds) {
    try {
        return journalcore::FillRecordFieldLists(recordId, names, values, fieldIds);
    } catch (...) {
        return -1;
    }
}

JVISION_EXPORT int32_t SHOWRECORDINFO(int32_t recordId, uint8_t viewOnly) {
    try {
        return journalcore::ShowRecordInfo(dsppkg::recordApiBuild(), recordId, viewOnly != 0);
    } catch (...) {
        return -1;
    }
}
