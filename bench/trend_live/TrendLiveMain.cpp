// The trend_live benchmark program: runs every registered part (see TrendLiveBench.h).
#include "TrendLiveBench.h"

#include <QApplication>
#include <cstdio>

namespace trendlive {
std::map<std::string, PartFn> &parts() {
    static std::map<std::string, PartFn> p;
    return p;
}
} // namespace trendlive

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rc = 0;
    for (const auto &[key, fn] : trendlive::parts()) {
        std::printf("== %s\n", key.c_str());
        std::fflush(stdout);
        const int r = fn(argc, argv);
        if (r != 0 && rc == 0)
            rc = r;
    }
    return rc;
}
