#include "TrendUnit.h"

#include "Platform/ModuleLoader.h"

namespace {
bool trendBound = false;
TShowTrendProc showTrend = nullptr;
} // namespace

void BindTrend(const platform::Module *module) {
    if (trendBound || !module)
        return;
    if (auto p = module->function<TShowTrendProc>("SHOWTREND")) {
        showTrend = p;
        trendBound = true;
    }
}

void UnbindTrend(const platform::Module *module) {
    if (trendBound && module && module->symbol("SHOWTREND")) {
        trendBound = false;
        showTrend = nullptr;
    }
}

bool TrendBound() { return trendBound; }

bool ShowTrendThroughExtension(const TPasspHead *heads, int32_t count, int32_t a, int32_t b, int32_t c) {
    if (!trendBound || !showTrend)
        return false;
    try {
        showTrend(heads, count, a, b, c);
        return true;
    } catch (...) {
        return false;
    }
}
