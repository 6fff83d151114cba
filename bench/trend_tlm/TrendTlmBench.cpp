// The telemeasurement chart's figures, in one run (offscreen):
//  1. one loader cycle of 20 metering points with 3 phases (60 parameters) over a week of samples
//     every minute, beside the same GETDBPARAMSDATAUTC call made directly (collecting the samples
//     into plain vectors), five runs, target at least 0.7 of its speed;
//  2. the export of 100 000 points (4 series x 25 000 times) through the report layer, beside
//     libxlsxwriter writing the same cells with the same formats directly. Target: at least 0.8 of
//     its speed.
// Run: build/bin/trend_tlm. Prints milliseconds and ratios.
#include "ArchiveStore.h"
#include "ArchiveTestProject.h"
#include "FakeHostArchive.h"
#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"
#include "Platform/ModuleLoader.h"
#include "Archive/TPR_access/TPR_access.h"
#include "TlmMain.h"
#include "RatioRuns.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>

using namespace archivedb;

namespace {

// Runs f once on the calling thread and returns its wall time in fractional milliseconds. With the
// steady clock, a change of the system time during a run cannot shift the result.
double millis(const std::function<void()> &f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

constexpr int kPoints = 20;
// One second in the archive's time units; a minute's step below is 60 * kSec = 600,000,000 units.
constexpr int64_t kSec = 10000000LL;

struct Collect {
    std::map<int32_t, std::vector<std::pair<double, float>>> byParam;
};
// Called for each record of the direct read. The cast is unchecked, so user must be the Collect
// handed to getData.
uint8_t collect(void *user, const TParamDataRecord *r) {
    auto *c = static_cast<Collect *>(user);
    c->byParam[r->ParamID].emplace_back(static_cast<double>(r->TimeStamp), r->Value.AsFloat);
    return 1;
}

// Writes the archive, then sets up the fake host and registers the chart class, and last compares
// the two ways of reading. The time zone becomes UTC before any date is encoded, so the archive's
// first midnight is the same instant in local time and in UTC.
void loaderFigures() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    std::vector<TestParam> params;
    // Point p takes three consecutive numbers: p = 1 gives ids 1003 to 1005 and last fields 4 to
    // 6. The GetPassportsInGroup handler repeats p * 3 + ph + 1, so the two formulas must change
    // together.
    for (int p = 0; p < kPoints; ++p)
        for (int ph = 0; ph < 3; ++ph)
            params.push_back({1000 + p * 3 + ph, 0, 222, 5, static_cast<int>(p * 3 + ph + 1)});
    ArchiveTestProject proj(params);
    const int64_t start = platform::fileTimeFromDateTime(platform::format::encodeDateTime(2026, 3, 1));
    {
        ArchiveConnection c(proj.dbFile(), "SYSDBA", "");
        c.open();
        for (const TestParam &tp : params) {
            std::map<int, Chunk> days;
            for (int m = 0; m < 7 * 1440; ++m) {
                const int64_t t = start + m * 60 * kSec;
                // Minute 1439 still falls into chunk 0 and minute 1440 opens chunk 1. The map
                // keeps the days sorted, so each parameter is written as seven chunks of 1440
                // entries in time order.
                Chunk &ch = days[m / 1440];
                ch.paramId = tp.id;
                Entry e;
                e.recordTime = t;
                e.sample.TimeStamp = t;
                e.sample.TagQuality = 192;
                e.sample.ValueType = 1;
                e.sample.Value.AsFloat = static_cast<float>(m % 97);
                ch.entries.push_back(e);
            }
            std::vector<Chunk> chunks;
            for (auto &d : days)
                chunks.push_back(d.second);
            c.writeChunks(chunks, true);
        }
    }
    std::printf("archive: %d parameters x %d samples\n", static_cast<int>(params.size()), 7 * 1440);

    testing_support::FakeHost host;
    // The picker: point p holds the currents of phases a, b, c.
    std::vector<TPasspHead> heads;
    TPasspHeadPtrList list;
    host.handle<TPasspHeadPtrList *(const QString &)>("GetPassportsInGroup", [&](const QString &path) {
        // The path is one letter and the point's number: "T7" gives p = 7 and passports 22, 23 and
        // 24. The returned list holds only until the next call, which clears it and the heads.
        const int p = path.mid(1).toInt();
        heads.clear();
        list.clear();
        for (int ph = 0; ph < 3; ++ph)
            heads.push_back(TPasspHead{0, 222, 5, static_cast<uint16_t>(p * 3 + ph + 1)});
        // Addresses are taken once all the heads are in, because a push_back that reallocates the
        // vector would leave earlier pointers dangling.
        for (TPasspHead &h : heads)
            list.push_back(&h);
        return &list;
    });
    host.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [](const TPasspHead *h, TPasspInfo *info) {
        // Passport 22 gives (22 - 1) % 3 = 0, so "Ia"; passport 24 gives "Ic".
        info->Cipher = QStringLiteral("I") + QChar(QLatin1Char("abc"[(h->PasspID - 1) % 3]));
        return true;
    });
    testing_support::FakeHostArchive archive(host, proj.project.projectFile());
    if (!archive.ok()) {
        std::printf("archive reader: %s\n", archive.error().c_str());
        return;
    }
    RegisterTlmClass([](TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *,
                        const QString &) { return true; },
                     &host);
    platform::Module reader;
    reader.load(testing_support::binDir() + "/TPR_access.so");
    auto getData = reader.function<decltype(&::GETDBPARAMSDATAUTC)>("GETDBPARAMSDATAUTC");
    std::vector<int32_t> ids;
    for (const TestParam &tp : params)
        ids.push_back(tp.id);
    const double from = platform::format::encodeDateTime(2026, 3, 1), to = from + 7;
    // One run: a fresh frame's first loader cycle over the week, then the same read made directly.
    int loaded = 0, seriesCount = 0;
    std::size_t directCount = 0;
    double cycleMs = 0, directMs = 0;
    // Each run builds its own TTlm, so no loaded points carry over from the run before. Creating
    // the frame, filling its list and setting the limits stay outside the measured time. The
    // counters outside the lambda are overwritten, which is why the printout shows the last run.
    auto oneRun = [&] {
        TTlm tlm(nullptr);
        tlm.SetActive(false);
        tlm.SetLiveMode(false, false);
        tlm.SetUserKind(TTlm_Frame::ukAnalit);
        tlm.ChangeUserKind(TTlm_Frame::ukAnalit);
        for (int p = 0; p < kPoints; ++p)
            tlm.Items.push_back({QStringLiteral("Точка %1").arg(p), QStringLiteral("T%1").arg(p), std::nullopt});
        tlm.AssignList();
        tlm.ChangeChart();
        tlm.SetHistoryLimits(from, to);
        TVSL *set = tlm.series();
        // The cycle's progress shows up through the event loop, so the wait has to pump events.
        // Without WaitForMoreEvents the call returns at once when nothing is pending, and the end
        // of the cycle is noticed with little delay.
        cycleMs = millis([&] {
            set->Resume();
            while (set->CyclesDone() == 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        });
        loaded = 0;
        seriesCount = set->Count();
        for (int i = 0; i < set->Count(); ++i)
            loaded += set->Seria(i)->series()->count();
        Collect direct;
        // direct is declared outside the measured lambda: filling its map and vectors counts,
        // freeing them does not.
        directMs = millis([&] {
            getData(proj.guid.c_str(), static_cast<int32_t>(ids.size()), ids.data(), from, to, collect, &direct);
        });
        directCount = 0;
        for (auto &p : direct.byParam)
            directCount += p.second.size();
        // Speed is the inverse of time: 70 ms directly against 100 ms for the cycle gives 0.70,
        // which just reaches the target.
        return directMs / cycleMs;
    };
    const bench::RatioRuns ratio = bench::measure(5, oneRun);
    std::printf("loader cycle: %d series, %d points in %.1f ms; direct read: %zu samples in %.1f ms (last run)\n",
                seriesCount, loaded, cycleMs, directCount, directMs);
    bench::printRatio("loader speed / direct read", ratio, 0.7, bench::Goal::AtLeast);
    ReleaseTlmHost();
}

// Measures the report layer first, because the direct version takes its cells from the table built
// there.
void exportFigures() {
    constexpr int kSeries = 4, kTimes = 25000;
    QStringList headers;
    std::vector<TlmExportPoint> points;
    const double t0 = platform::format::encodeDateTime(2026, 3, 1);
    for (int s = 0; s < kSeries; ++s) {
        headers << QStringLiteral("Точка %1 Ia").arg(s);
        // Times are in days, so i / 86400.0 puts the points one second apart, at the same times in
        // every series. For s = 2 and i = 1001 the value is 1 * 0.5 + 2 = 2.5.
        for (int i = 0; i < kTimes; ++i)
            points.push_back({t0 + i / 86400.0, (i % 1000) * 0.5 + s, s});
    }
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("tlm.xlsx"));
    TlmExportTable table;
    const double tableMs = millis([&] { table = buildTlmExportTable(headers, points); });
    QString written, error;
    const double writeMs = millis([&] { writeTlmExport(table, ours, &written, &error); });
    const double oursMs = tableMs + writeMs;

    const QByteArray theirs = dir.filePath(QStringLiteral("direct.xlsx")).toUtf8();
    const double directMs = millis([&] {
        lxw_workbook *book = workbook_new(theirs.constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, "данные телеизмерений");
        // The formats belong to the workbook, which frees them when it is closed.
        auto format = [&](uint32_t fill, const char *num) {
            lxw_format *f = workbook_add_format(book);
            format_set_bg_color(f, fill);
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_border(f, LXW_BORDER_THIN);
            format_set_num_format(f, num);
            return f;
        };
        lxw_format *head = format(0xCCCCFF, "#,###.00");
        lxw_format *timeCol = format(0xCCFFCC, "dd.mm.yy hh:mm:ss");
        lxw_format *value = format(0xFFFFCC, "#,###.00");
        worksheet_write_string(sheet, 0, 0, "время", head);
        for (int c = 0; c < kSeries; ++c)
            worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c + 1), headers[c].toUtf8().constData(), head);
        // Row 0 holds the headings and column 0 the time, hence the + 1 on both indexes.
        for (std::size_t r = 0; r < table.times.size(); ++r) {
            worksheet_write_number(sheet, static_cast<lxw_row_t>(r + 1), 0, table.times[r], timeCol);
            for (int c = 0; c < kSeries; ++c) {
                const auto &v = table.values[r][static_cast<std::size_t>(c)];
                // A series without a value at this time still gets a formatted blank cell, so that
                // its fill and border appear.
                if (v)
                    worksheet_write_number(sheet, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c + 1), *v, value);
                else
                    worksheet_write_blank(sheet, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c + 1), value);
            }
        }
        worksheet_set_column(sheet, 0, 0, 17, nullptr);
        worksheet_set_column(sheet, 1, kSeries, 12, nullptr);
        // Closing is part of the measured work: only here does libxlsxwriter assemble the file and
        // write it out.
        workbook_close(book);
    });
    // The report layer's time includes building the table, while the direct version gets it
    // ready-made. With 400 ms directly and 500 ms here, the speed is 0.80 and the target is met.
    const double speed = directMs / oursMs;
    std::printf("export of %zu points (%zu rows x %d columns): %.1f ms (table %.1f, workbook and file %.1f); "
                "libxlsxwriter directly %.1f ms; speed %.2f of it (target 0.80: %s)\n",
                points.size(), table.times.size(), kSeries + 1, oursMs, tableMs, writeMs, directMs, speed,
                speed >= 0.8 ? "met" : "not met");
}

} // namespace

int main(int argc, char **argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("VERAN_NO_MESSAGE_BOXES", "1", 0);
    // The environment is set before this line because Qt chooses its platform plugin while the
    // application object is constructed. The zero passed to setenv leaves a value from the caller
    // in force.
    QApplication app(argc, argv);
    loaderFigures();
    exportFigures();
    // The targets are only printed; a missed one does not change the exit code.
    return 0;
}
