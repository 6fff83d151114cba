#pragma once
// The record access API as this package builds it: edited only with the HMI user's right
// "EditDispJRecFromJV", stored with that user's name, the journal's edit form checked first, and
// 0 for both answers of the form.
#include "RecordApi.h"

namespace dsppkg {

const journalcore::RecordApiBuild &recordApiBuild();

} // namespace dsppkg
