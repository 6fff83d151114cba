#include "DspMainPkg.h"

#include "PkgState.h"

namespace dsppkg {

bool OpenJournalWindow(int32_t journalId) {
    (void)journalId;
    return checkConnected() && false;
}

} // namespace dsppkg
