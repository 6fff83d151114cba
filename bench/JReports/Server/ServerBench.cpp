// The report builder's server face: one GetApplHandle round trip to a real "JReports /Automation"
// process beside a plain echo over a local socket of the same kind, in one run. Prints the median
// and the spread of several repetitions and the ratio.
//   jreports_server_bench [JReports program]
#include "JReportsIpc.h"
#include "rep_IJReportsSrv_merged.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double microsPer(Clock::time_point a, Clock::time_point b, int n) {
    return std::chrono::duration<double, std::micro>(b - a).count() / n;
}

// A plain echo of 16 bytes over a Unix stream socket to another thread, blocking both ways.
double echoRoundTrip(int n) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return -1;
    std::thread peer([fd = fds[1], n] {
        char buf[16];
        for (int i = 0; i < n; ++i) {
            size_t got = 0;
            while (got < sizeof buf) {
                const ssize_t r = ::read(fd, buf + got, sizeof buf - got);
                if (r <= 0)
                    return;
                got += static_cast<size_t>(r);
            }
            if (::write(fd, buf, sizeof buf) != static_cast<ssize_t>(sizeof buf))
                return;
        }
    });
    char buf[16] = "round trip";
    const auto a = Clock::now();
    for (int i = 0; i < n; ++i) {
        if (::write(fds[0], buf, sizeof buf) != static_cast<ssize_t>(sizeof buf))
            break;
        size_t got = 0;
        while (got < sizeof buf) {
            const ssize_t r = ::read(fds[0], buf + got, sizeof buf - got);
            if (r <= 0)
                break;
            got += static_cast<size_t>(r);
        }
    }
    const auto b = Clock::now();
    peer.join();
    ::close(fds[0]);
    ::close(fds[1]);
    return microsPer(a, b, n);
}

double handleRoundTrip(IJReportsSrvReplica *s, int n) {
    const auto a = Clock::now();
    for (int i = 0; i < n; ++i) {
        auto reply = s->GetApplHandle(i);
        if (!reply.waitForFinished(30000) || reply.returnValue().Result() != 0)
            return -1;
    }
    return microsPer(a, Clock::now(), n);
}

void print(const char *name, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-34s median %8.2f us  (min %.2f, max %.2f)\n", name, v[v.size() / 2], v.front(), v.back());
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const QString program = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                     : QCoreApplication::applicationDirPath() + "/JReports";
    if (!QFileInfo::exists(program)) {
        std::fprintf(stderr, "no server program %s\n", program.toUtf8().constData());
        return 2;
    }
    jreports::JReportsClient client(program);
    QString error;
    if (!client.start(&error)) {
        std::fprintf(stderr, "the server did not start: %s\n", error.toUtf8().constData());
        return 1;
    }
    constexpr int kCalls = 2000, kRuns = 5;
    std::vector<double> handle, echo;
    handleRoundTrip(client.server(), 200); // warm-up
    for (int r = 0; r < kRuns; ++r) {
        handle.push_back(handleRoundTrip(client.server(), kCalls));
        echo.push_back(echoRoundTrip(kCalls));
    }
    client.close();
    std::printf("%d round trips per run, %d runs\n", kCalls, kRuns);
    print("GetApplHandle (server process)", handle);
    print("plain local-socket echo (thread)", echo);
    std::printf("ratios per run:");
    for (int r = 0; r < kRuns; ++r)
        std::printf(" %.1f", handle[static_cast<size_t>(r)] / echo[static_cast<size_t>(r)]);
    std::printf("\n");
    return 0;
}
