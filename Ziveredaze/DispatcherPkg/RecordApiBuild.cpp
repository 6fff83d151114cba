/*
 * Supplies the record API's settings for this package, built once on first use; rights and user
 * name remain callbacks, so the current host is asked at call time.
 */
#include "RecordApiBuild.h"

#include "PkgState.h"

namespace dsppkg {

const journalcore::RecordApiBuild &recordApiBuild() {
    static const journalcore::RecordApiBuild build = [] {
        journalcore::RecordApiBuild b;
        b.editRight = [] { return CheckEditRight(false, false); };
        b.userName = [] { return GetHostUserName().toStdString(); };
        b.checkJournalFirst = true;
        b.answerConfirmation = false;
        return b;
    }();
    return build;
}

} // namespace dsppkg
