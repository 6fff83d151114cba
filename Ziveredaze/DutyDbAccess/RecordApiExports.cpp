// The package's record access exports: choose a record, read its fields, open it in its journal's
// edit form. Edited only with the right "EditJournalRecords" of the package's rights binding; the
// user name column is left as it was; 1 for "ОК", 0 for a cancelled form. Texts are windows-1251.
#include "DutyState.h"

#include "RecordApi.h"
#include "SelJRec.h"

#include <QApplication>

namespace {

const journalcore::RecordApiBuild &recordApiBuild() {
    static const journalcore::RecordApiBuild build = [] {
        journalcore::RecordApiBuild b;
        b.editRight = [] { return dutydb::granted("EditJournalRecords"); };
        b.checkJournalFirst = false;
        b.answerConfirmation = true;
        return b;
    }();
    return build;
}

} // namespace

DUTY_EXPORT int32_t SELECTRECORD(int32_t *recordId) {
    try {
        return SelectRecordDialog(recordId, QApplication::activeWindow()) == 1 ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

DUTY_EXPORT int32_t GETRECORDINFO(int32_t recordId, TAscueTextList *names, TAscueTextList *values) {
    try {
        return journalcore::FillRecordFieldLists(recordId, names, values, nullptr);
    } catch (...) {
        return -1;
    }
}

DUTY_EXPORT int32_t SHOWRECORDINFO(int32_t recordId, uint8_t viewOnly) {
    try {
        return journalcore::ShowRecordInfo(recordApiBuild(), recordId, viewOnly != 0);
    } catch (...) {
        return -1;
    }
}
