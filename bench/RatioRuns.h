#pragma once
// A ratio measured in several runs and the line that prints every run beside the target.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

enum class Goal { AtLeast, AtMost };

struct RatioRuns {
    std::vector<double> values;

    double median() const {
        if (values.empty())
            return 0;
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    int meeting(double target, Goal goal) const {
        return int(std::count_if(values.begin(), values.end(),
                                 [&](double r) { return goal == Goal::AtLeast ? r >= target : r <= target; }));
    }
    // "met" only when at least four runs in five (the same share of any other count) meet it.
    bool met(double target, Goal goal) const {
        return !values.empty() && meeting(target, goal) * 5 >= int(values.size()) * 4;
    }
};

// Runs `one` the given number of times and keeps every ratio it answers.
inline RatioRuns measure(int runs, const std::function<double()> &one) {
    RatioRuns r;
    for (int i = 0; i < runs; ++i)
        r.values.push_back(one());
    return r;
}

// "label: 0.91 0.93 0.95 0.90 0.92 (median 0.92)"
inline std::string runsText(const std::string &label, const RatioRuns &r, const char *format = "%.2f") {
    std::string line = label + ":";
    char buf[64];
    for (double v : r.values) {
        std::snprintf(buf, sizeof buf, format, v);
        line += " ";
        line += buf;
    }
    std::snprintf(buf, sizeof buf, format, r.median());
    return line + " (median " + buf + ")";
}

inline void printRuns(const std::string &label, const RatioRuns &r, const char *format = "%.2f") {
    std::printf("%s\n", runsText(label, r, format).c_str());
    std::fflush(stdout);
}

// "label: 0.91 0.93 0.95 0.90 0.92 (median 0.92); target >= 0.90: met (5 of 5 runs)"
inline void printRatio(const std::string &label, const RatioRuns &r, double target, Goal goal,
                       const char *format = "%.2f") {
    std::string line = runsText(label, r, format) + "; target ";
    char buf[64];
    line += goal == Goal::AtLeast ? ">= " : "<= ";
    std::snprintf(buf, sizeof buf, format, target);
    line += buf;
    std::snprintf(buf, sizeof buf, ": %s (%d of %zu runs)", r.met(target, goal) ? "met" : "not met",
                  r.meeting(target, goal), r.values.size());
    line += buf;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace bench
