// The click sequence of the switching devices: a control write or the acknowledgement of the
// standing alarm.
#include "Templay2Signals.h"

void TTemplay2Signals::ChangePasspValue(QObject *) {}
