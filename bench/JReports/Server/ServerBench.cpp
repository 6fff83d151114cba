// The report builder's server face: one GetApplHandle round trip to a real "JReports /Automation"
// process beside a plain echo over a local socket of the same kind, in one run; then the whole
// client sequence (start, Init, LoadReport, GenerateLoadedReportWoA, ExpFormedRpToTXT) of a small
// report on a project of its own (users and events on the embedded engine). Prints the median and
// the spread of several repetitions and the ratios.
//   jreports_server_bench [JReports program]
#include "JReportsIpc.h"
#include "RightsProject.h"
#include "TempProject.h"
#include "rep_IJReportsSrv_merged.h"

#include "Platform/Guid.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/Template.h"

#include <QCoreApplication>
#include <QFile>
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

// The mean time of one of n calls made between a and b, in microseconds.
double microsPer(Clock::time_point a, Clock::time_point b, int n) {
    return std::chrono::duration<double, std::micro>(b - a).count() / n;
}

// A plain echo of 16 bytes over a Unix stream socket to another thread, blocking both ways.
double echoRoundTrip(int n) {
    int fds[2];
    // A negative result marks a failure, since an elapsed time on a steady clock cannot be below
    // zero.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return -1;
    // The thread takes its descriptor and the count by value and leaves closing to the caller,
    // which closes both ends after the join.
    std::thread peer([fd = fds[1], n] {
        char buf[16];
        for (int i = 0; i < n; ++i) {
            size_t got = 0;
            // A stream socket keeps no message boundaries and may deliver fewer bytes than asked,
            // so the read repeats until the 16 bytes are complete.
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
    // The end is taken before the join, so the thread's shut-down is not counted.
    const auto b = Clock::now();
    peer.join();
    ::close(fds[0]);
    ::close(fds[1]);
    return microsPer(a, b, n);
}

// The calls are made strictly one after another, each waiting up to 30 seconds for its reply. A
// timeout or a result other than 0 ends the run with -1 in place of an average.
double handleRoundTrip(IJReportsSrvReplica *s, int n) {
    const auto a = Clock::now();
    for (int i = 0; i < n; ++i) {
        auto reply = s->GetApplHandle(i);
        if (!reply.waitForFinished(30000) || reply.returnValue().Result() != 0)
            return -1;
    }
    return microsPer(a, Clock::now(), n);
}

// A report of two worksheet rows, the common information and a cell reference to it.
std::string smallReport(const std::string &guid) {
    namespace rp = platform::report;
    // The document is built through the report layer and then embedded as text in the report's own
    // XML. The cell reference uses the name ОбщаяИнфо, which must match the AlgName written below.
    rp::Template t;
    rp::Worksheet &ws = t.addWorksheet();
    ws.setTitle("Лист1");
    ws.setCellValue(0, 0, rp::CellValue::string("Сменный рапорт"));
    ws.setCellValue(0, 1, rp::CellValue::string("Пользователь"));
    ws.setCellValue(1, 1, rp::CellValue::string("[ОбщаяИнфо.ИмяПольз]"));
    QByteArray doc = rp::saveDocument(t);
    // The ampersand is replaced first. In the other order the "&lt;" made from "<" would have its
    // own ampersand escaped again and become "&amp;lt;".
    doc.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Report ID=\"" + guid +
           "\" Name=\"Сменный\" Comments=\"\" LinkToPsp=\"True\" NeedAffirmInt=\"True\"><Interval><Beg "
           "TypeBorder=\"1\" TypeRel=\"0\" Displace=\"False\" CurTime=\"False\" Time=\"07:00:00\"/><End "
           "TypeBorder=\"1\" TypeRel=\"0\" Displace=\"False\" CurTime=\"False\" Time=\"14:00:00\"/></Interval>"
           "<Algoritms><Algoritm ClassName=\"TCommonInfo\" AlgName=\"ОбщаяИнфо\"/></Algoritms><Template>" +
           doc.toStdString() + "</Template></Report>\n";
}

// Waits up to 60 seconds and writes value only when the reply has come. Callers therefore test the
// return first and the value after it, as a timeout leaves the value of the step before in place.
template <class R> bool answered(QRemoteObjectPendingReply<R> reply, R *value) {
    if (!reply.waitForFinished(60000))
        return false;
    *value = reply.returnValue();
    return true;
}

// One client sequence on a fresh server; the milliseconds of each step (start, Init, LoadReport,
// GenerateLoadedReportWoA, ExpFormedRpToTXT), empty when a step failed.
std::vector<double> sequence(const QString &program, const testing_support::TempProject &project,
                             const std::string &guid, const QString &txt) {
    std::vector<double> ms;
    // Appends the time since a. The steps are stored in the order in which they are made, and main
    // reads them back by position.
    auto step = [&ms](Clock::time_point a) {
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
    };
    // Each sequence has a client of its own, so the first step includes starting the process and
    // no loaded report carries over from the run before.
    jreports::JReportsClient client(program);
    QString error;
    auto a = Clock::now();
    if (!client.start(&error)) {
        std::fprintf(stderr, "the server did not start: %s\n", error.toUtf8().constData());
        return {};
    }
    step(a);
    IJReportsSrvReplica *s = client.server();
    int r = -1;
    a = Clock::now();
    if (!answered(s->Init(QString::fromStdString(project.projectFile())), &r) || r != 0)
        return {};
    step(a);
    a = Clock::now();
    if (!answered(s->LoadReport(QString::fromStdString(guid)), &r) || r != 0)
        return {};
    step(a);
    a = Clock::now();
    if (!answered(s->GenerateLoadedReportWoA(0), &r) || r != 0)
        return {};
    step(a);
    // The file of an earlier run is removed, so that the existence test after the call shows this
    // run's export. The clock is set only afterwards, which keeps the removal out of the step.
    QFile::remove(txt);
    a = Clock::now();
    if (!answered(s->ExpFormedRpToTXT(txt, 0), &r) || r != 0 || !QFileInfo::exists(txt))
        return {};
    step(a);
    // Closing comes after the last step has been recorded and is part of no figure.
    client.close();
    return ms;
}

// The vector is taken by value because it is sorted here; the callers go on to pair their runs by
// index for the ratios. It must not be empty. With an even count the upper of the two middle
// values is shown.
void print(const char *name, std::vector<double> v, const char *unit = "us") {
    std::sort(v.begin(), v.end());
    std::printf("%-34s median %8.2f %s  (min %.2f, max %.2f)\n", name, v[v.size() / 2], unit, v.front(), v.back());
}

} // namespace

int main(int argc, char **argv) {
    // Set before the application object is created; processes started later inherit it unless they
    // are given another environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const QString program =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QCoreApplication::applicationDirPath() + "/JReports";
    // A missing program ends with code 2, while a server or a sequence that fails ends with 1.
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
    // The result is dropped: these calls only take the cost of the first requests out of the
    // measured runs.
    handleRoundTrip(client.server(), 200); // warm-up
    for (int r = 0; r < kRuns; ++r) {
        // The two measurements alternate, so run r of one was taken next to run r of the other and
        // their ratio compares like conditions.
        handle.push_back(handleRoundTrip(client.server(), kCalls));
        echo.push_back(echoRoundTrip(kCalls));
    }
    // The server of the first part is closed before the sequences start servers of their own.
    client.close();
    std::printf("%d round trips per run, %d runs\n", kCalls, kRuns);
    print("GetApplHandle (server process)", handle);
    print("plain local-socket echo (thread)", echo);
    std::printf("ratios per run:");
    for (int r = 0; r < kRuns; ++r)
        std::printf(" %.1f", handle[static_cast<size_t>(r)] / echo[static_cast<size_t>(r)]);
    std::printf("\n");

    // The whole client sequence of a small report, each run on a new server process.
    testing_support::TempProject project("Рапортный проект");
    testing_support::RightsProject rights(project, "JReports", true, "ADMIN");
    project.writeStations("MyName=Центральная\r\nQuanStations=0\r\n");
    project.makeFolder("Base");
    project.makeFolder("JReports/Results");
    // One GUID ties the project together: it is the ID inside the report, the ID in the list, the
    // template's file name without braces and the argument of LoadReport.
    const std::string guid = platform::Guid::create().toString().toStdString();
    // The template file is named by the GUID without its braces.
    project.writeText("JReports/Templates/" + guid.substr(1, guid.size() - 2) + ".xml", smallReport(guid), true);
    project.writeText("JReports/Templates/ReportsList.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ReportsList><Report ID=\"" + guid +
                          "\" Name=\"Сменный\" Comments=\"\"/></ReportsList>\n",
                      true);
    const QString txt = QString::fromStdString(project.path("JReports/Results/рапорт.txt"));
    // The names follow the order in which sequence() records its steps. The sixth is not a step
    // but the sum worked out for each run.
    const char *steps[] = {
        "start (process and connection)", "Init", "LoadReport", "GenerateLoadedReportWoA(0)", "ExpFormedRpToTXT",
        "Init to ExpFormedRpToTXT"};
    std::vector<std::vector<double>> byStep(6);
    // A failure here is not tested; a lasting one shows up in the first counted run.
    sequence(program, project, guid, txt); // warm-up: the events database is created
    for (int r = 0; r < kRuns; ++r) {
        const std::vector<double> ms = sequence(program, project, guid, txt);
        // A failed step makes sequence() return an empty vector, so the count must be checked
        // before the values are read by index.
        if (ms.size() != 5) {
            std::fprintf(stderr, "the client sequence failed in run %d\n", r + 1);
            return 1;
        }
        for (size_t i = 0; i < 5; ++i)
            byStep[i].push_back(ms[i]);
        // The first entry, the start of the process, is left out: the sum covers only the four
        // calls to a running server.
        byStep[5].push_back(ms[1] + ms[2] + ms[3] + ms[4]);
    }
    std::printf("client sequence of a small report, %d runs, each on a new server:\n", kRuns);
    for (size_t i = 0; i < 6; ++i)
        print(steps[i], byStep[i], "ms");
    std::printf("Init..ExpFormedRpToTXT / GetApplHandle round trip per run:");
    // The sequence is in milliseconds and the round trip in microseconds, hence the factor: 50 ms
    // against 100 us gives 500 round trips.
    for (int r = 0; r < kRuns; ++r)
        std::printf(" %.0f", byStep[5][static_cast<size_t>(r)] * 1000 / handle[static_cast<size_t>(r)]);
    std::printf("\n");
    return 0;
}
