#pragma once
// The parts of the trend_live benchmark program: each part's source file registers a function
// with a static BenchPart; main runs them in the order of their keys and returns the first
// non-zero result.
#include <map>
#include <string>

namespace trendlive {
using PartFn = int (*)(int argc, char **argv);
std::map<std::string, PartFn> &parts();
struct BenchPart {
    BenchPart(const char *key, PartFn fn) { parts()[key] = fn; }
};
} // namespace trendlive
