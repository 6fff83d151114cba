#pragma once
// The trend extension: the first started extension that exports SHOWTREND.
#include "JVMOI.h"

namespace platform {
class Module;
}

void BindTrend(const platform::Module *module);
void UnbindTrend(const platform::Module *module);
bool TrendBound();
// SHOWTREND of the bound extension; false without one.
bool ShowTrendThroughExtension(const TPasspHead *heads, int32_t count, int32_t a, int32_t b, int32_t c);
