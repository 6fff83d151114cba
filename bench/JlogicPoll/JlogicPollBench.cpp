// The half-hour merge of the poll thread: one point, four channels, a manager history of 10^3,
// 10^4 and 10^5 records through the stub manager (bin/jlogicstub-mngr). Printed: the cost per
// record of the poll's half-hour read (the fastest of fifteen polls less the fastest of fifteen
// without records) beside copying the
// same records into a vector, five runs each, and the growth from the smallest to the largest
// size (target: at most 1.5).
#include "RatioRuns.h"

#include "Controllers/JLogicMngrD/JLogicMngr.h"
#include "Ziveredaze/JournalCore/Jlogic.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double pollSeconds(int records) {
    setenv("JLSTUB_HH_RECORDS", std::to_string(records).c_str(), 1);
    JLOGIC_USPD u{};
    u.TypeUSPD = 3;
    u.JLAddr = 5;
    JLOGIC_TU t{};
    t.TypeTU = 4;
    t.Addr = 1;
    t.ValueMask = 0x1E0 | 0x800;
    t.HhBegin = 46000.0;
    t.HhEnd = t.HhBegin + 1.0; // the interval stays the same at every size
    TJlogicCntrl c(&u, 1);
    JlogicTiming timing;
    timing.pauseMs = 0;
    c.SetTiming(timing);
    c.AddTU(&t, 1, "p");
    c.Build();
    c.InitController();
    const auto start = Clock::now();
    c.RunWithHistory();
    while (!c.Finished())
        std::this_thread::yield();
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    if (records > 0 && c.HalfHourList().size() != size_t(records / 4))
        std::fprintf(stderr, "unexpected slice count %zu\n", c.HalfHourList().size());
    return s;
}

double copySeconds(int records) {
    std::vector<jlogic::THistItem> src(static_cast<size_t>(records));
    for (int i = 0; i < records; ++i) {
        src[size_t(i)] = jlogic::THistItem{};
        src[size_t(i)].Sample.Time = int64_t(i / 4) * 18000000000LL;
        src[size_t(i)].Index = i % 4;
    }
    const auto start = Clock::now();
    std::vector<jlogic::THistItem> dst;
    for (const auto &r : src)
        dst.push_back(r);
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    if (dst.size() != src.size())
        std::fprintf(stderr, "copy lost records\n");
    return s;
}

} // namespace

int main() {
    SetJlogicLibraryFolder(platform::programFolder() + "jlogicstub-mngr");
    JlogicOwnerHooks hooks;
    hooks.tuName = [](int, int, int) { return std::string("ТУ"); };
    hooks.passportByPath = [](const std::string &path, TPasspState &st) {
        static const char *names[] = {"ТУ\\A+", "ТУ\\A-", "ТУ\\R+", "ТУ\\R-"};
        for (int i = 0; i < 4; ++i)
            if (path == names[i]) {
                st = TPasspState{};
                st.Head = {0, 222, 5, uint16_t(10 + i)};
                return true;
            }
        return false;
    };
    SetJlogicOwnerHooks(hooks);
    const int sizes[] = {1000, 10000, 100000};
    std::vector<double> perRecord;
    for (int n : sizes) {
        bench::RatioRuns merge, copy;
        for (int run = 0; run < 5; ++run) {
            // The fastest of fifteen polls each, without records and with them.
            double base = 1e9, full = 1e9;
            for (int k = 0; k < 15; ++k) {
                base = std::min(base, pollSeconds(0));
                full = std::min(full, pollSeconds(n));
            }
            merge.values.push_back(std::max(0.0, full - base) / n * 1e9);
            copy.values.push_back(copySeconds(n) / n * 1e9);
        }
        bench::printRuns("half-hour merge, ns per record, " + std::to_string(n) + " records", merge, "%.1f");
        bench::printRuns("copy into a vector, ns per record, " + std::to_string(n) + " records", copy, "%.1f");
        perRecord.push_back(merge.median());
    }
    const double growth = perRecord.front() > 0 ? perRecord.back() / perRecord.front() : 0;
    std::printf("growth of the cost per record from 10^3 to 10^5 records: %.2f; target <= 1.5: %s\n", growth,
                growth <= 1.5 ? "met" : "not met");
    return 0;
}
