#pragma once
// The class IDs of the package's objects: the identities under which mimic files store them.
#include "JVMOI.h"

namespace emo {
inline const TGUID CLSID_ValuesCurve = TGUID::parse("{B69C230E-0475-4500-9FD8-6F680EDFDE08}");
inline const TGUID CLSID_BarWithSets = TGUID::parse("{F45872C3-D17B-4144-922D-8926C22D6B5C}");
inline const TGUID CLSID_DiagnCodes = TGUID::parse("{C59410F8-7E14-4729-9628-C854BFEB3B4F}");
} // namespace emo
