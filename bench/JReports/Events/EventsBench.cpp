// The report algorithms over metering points and events, in one run:
// - the interval powers' callback row search over a month in 30-minute steps (1440 rows) for 20
//   points of 4 channels of one-minute samples (3 456 000 samples): the indexed search beside the
//   search from the first row (the same rows found);
// - the marking pass of the switchings and the painting pass of the event list over a formed
//   workbook of 100 000 rows, beside a plain read of every cell's text;
// - the interval powers over a real archive (the same month, points and samples, found through
//   the real picker and read by the real archive reader): Execute beside GETDBPARAMSDATAUTC alone
//   over the same ids and bounds with an empty callback;
// - the event list over 500 000 events in two events databases (schema levels 2 and 1): the query
//   and sort (TListEvents::Load alone), the data-set fill, and the painting pass over the formed
//   workbook.
// Each figure is the fastest of five runs (three for the database parts); the spread (slowest /
// fastest) is printed with it. "--quick" leaves the database parts out.
#include "../BenchHost.h"

#include "ArchiveCalls.h"
#include "RowMarkers.h"
#include "Rpglobals.h"
#include "Talglistevents.h"
#include "Telectricintervals.h"
#include "Tenergy.h"

#include "ArchiveTestProject.h"
#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/Tpracs.h"
#include "EventsFixture.h"
#include "Evscommon.h"
#include "MeteringProject.h"
#include "Platform/Cp1251.h"
#include "Platform/FirebirdEnv.h"
#include "Platform/Report/Engine.h"
#include "Platform/Report/Workbook.h"

#include <QApplication>
#include <QDate>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace rp = platform::report;

// Both times are in milliseconds: best is the fastest run and worst the slowest. The ratios
// printed later divide one best by another, so a single disturbed run widens the spread without
// moving a ratio.
struct Figure {
    double best = 0, worst = 0;
};

// Runs prepare before the clock is read, so whatever it builds or clears stays out of the figure,
// then times body alone. Runs of 12, 10 and 15 ms give best 10 and worst 15, printed as spread
// 1.50.
Figure timeRuns(int runs, const std::function<void()> &prepare, const std::function<void()> &body) {
    // The start values give way to the first run's time in both fields. With runs at 0 the body
    // would never run and best would stay 1e300.
    Figure f{1e300, 0};
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto t0 = Clock::now();
        body();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        f.best = std::min(f.best, ms);
        f.worst = std::max(f.worst, ms);
    }
    return f;
}

void print(const char *what, const Figure &f) {
    // A best of 0 prints spread 0.0 instead of dividing by zero.
    std::printf("  %-58s %10.2f ms (spread %.2f)\n", what, f.best, f.best > 0 ? f.worst / f.best : 0.0);
}

// Builds a four-column sheet of row number, text, number and marker. Only odd rows get the marker
// and even rows get an empty string, so 100 000 rows hold 50 000 markers. The text in column 1
// also contains the words RowColor=12, so a marker pass meets them in every row besides the real
// markers in column 3.
rp::Workbook formedWorkbook(int rows, const QString &marker) {
    rp::Workbook wb;
    rp::Worksheet &ws = wb.addWorksheet();
    for (int r = 0; r < rows; ++r) {
        ws.setCellValue(0, r, rp::CellValue::integer(r + 1));
        ws.setCellValue(1, r, rp::CellValue::string(QStringLiteral("Насос включен RowColor=12")));
        ws.setCellValue(2, r, rp::CellValue::number(r * 0.5));
        ws.setCellValue(3, r, rp::CellValue::string(r % 2 ? marker : QString()));
    }
    return wb;
}

// Ignores both arguments, so the raw read is timed with next to no callback cost. That is also why
// nullptr will do as its context.
uint8_t noSample(void *, const TParamDataRecord *) {
    return 1;
}


// 20 metering points of controller 5, channels "A+", "R+", "A-", "R-" each, one-minute samples
// over a month; TElectricIntervals in 30-minute steps beside the raw read of the same channels.
bool intervalsOverArchive() {
    const char *channels[] = {"A+", "R+", "A-", "R-"};
    std::vector<testing_support::MeteringPassport> passports;
    std::vector<archivedb::TestParam> params;
    for (int point = 1; point <= 20; ++point)
        for (int c = 0; c < 4; ++c) {
            // One running number ties the passport, the archive parameter and the samples of a
            // channel together. Point 1 gets 1 to 4, and the last channel of point 20 gets 19 * 4
            // + 3 + 1 = 80.
            const int number = (point - 1) * 4 + c + 1;
            passports.push_back({number, point, channels[c]});
            params.push_back({number, 0, 222, 5, number, 1, "E" + std::to_string(number)});
        }
    archivedb::ArchiveTestProject archive(params);
    testing_support::writeControllerConfig(archive.project, 5, "УСПД", passports);
    std::vector<testing_support::JournalRecord> records = {
        {10, 1, R"(<XML_ATTRIBUTES F1="УСПД"><ASCUE_USPD TypeUSPD="3" JLStID="0" JLAddr="5"/></XML_ATTRIBUTES>)"}};
    // Each point's record carries F2="10", the number of the controller record above, and its own
    // number in Addr. The same pair, controller address 5 and point address, is set on the TTU
    // objects when the channels are bound below.
    for (int point = 1; point <= 20; ++point)
        records.push_back({100 + point, 2,
                           "<XML_ATTRIBUTES F3=\"Ввод " + std::to_string(point) +
                               "\" F2=\"10\" F5=\"400\" F4=\"1100\"><ASCUE_TU TypeTU=\"4\" Addr=\"" +
                               std::to_string(point) + "\"/></XML_ATTRIBUTES>"});
    testing_support::writeMeteringDatabase(archive.project, records);
    // Counts days from 30.12.1899, so 1 March 2026 becomes 46082. Fractions of a day added to it
    // are times in UTC.
    const double firstUtc = QDate(1899, 12, 30).daysTo(QDate(2026, 3, 1));
    const auto w0 = Clock::now();
    for (const auto &p : passports) {
        std::vector<std::pair<double, float>> samples;
        samples.reserve(30 * 1440);
        // The quarter minute keeps each sample off the minute marks, and so off the borders of the
        // 30-minute steps, where rounding could move it to the neighbouring row. The values swing
        // between 5 and 15, with a phase that differs by channel.
        for (int m = 0; m < 30 * 1440; ++m)
            samples.push_back({firstUtc + (m + 0.25) / 1440.0, float(std::sin(m / 60.0 + p.number) * 5 + 10)});
        testing_support::writeArchiveSamples(archive, p.number, samples);
    }
    std::printf("interval powers over a real archive: 80 channels x 43 200 one-minute samples written in %.1f s\n",
                std::chrono::duration<double>(Clock::now() - w0).count());

    // The algorithm works through these globals, so they are set before it is created. The project
    // path comes first, because the reader and the picker are both started on it.
    jreports::ProjectFile = archive.project.projectFile();
    jreports::TprAccess = new TPRACCESS(TPRACCESSVariant::ReportBuilder, jreports::ProjectFile, mmSilent);
    jreports::ParamPicker = new TParamPicker();
    // The chain stops at the first failure, so the picker is initialised only after the reader has
    // started and the picker has loaded.
    bool ok = jreports::TprAccess->Initialised && jreports::ParamPicker->Loaded() &&
              jreports::ParamPicker->SPINITIALIZE(0, 0, jreports::ProjectFile.c_str()) == 1;
    // A failed start does not return here: control still reaches the end of the function, where
    // the picker and the reader are deleted.
    if (!ok) {
        std::fprintf(stderr, "the reader or the picker did not start: %s %s\n", jreports::TprAccess->LastError.c_str(),
                     jreports::ParamPicker->LastError.c_str());
    } else {
        // The host lives only in this branch, so it is unregistered at the end of the branch,
        // before the global could point to a destroyed object.
        bench::BenchHost host;
        jreports::SetAlgHost(&host);
        // The algorithm takes its interval in local time and the raw read takes UTC. Converting
        // the same two UTC bounds makes both cover the same 30 days.
        const double b = jreports::TprAccess->UTCTOLOCALTIME(firstUtc),
                     e = jreports::TprAccess->UTCTOLOCALTIME(firstUtc + 30);
        // The channels as the algorithm binds them, for the raw read.
        std::vector<int32_t> ids;
        std::string alias;
        jreports::TListTUs points;
        for (int point = 1; point <= 20; ++point) {
            jreports::TTU tu;
            tu.JLgAddr = 5;
            tu.TUAddr = static_cast<uint16_t>(point);
            jreports::TAlgoritm::RefreshTUNames(tu);
            points.push_back(tu);
            for (const char *c : channels) {
                jreports::TTUDBParam bound;
                // A channel that does not bind is left out without a message here; the count of 80
                // ids checked at the end catches it. The alias of the last bound channel serves
                // for all ids in the raw read, so the channels must share one database.
                if (jreports::BindTUChannel(tu, QString::fromUtf8(c), bound)) {
                    ids.push_back(bound.ParamID);
                    alias = platform::qToCp1251(bound.DBAlias);
                }
            }
        }
        std::printf("  %zu channels found through the picker\n", ids.size());
        int rows = 0;
        double filled = 0;
        const Figure algorithm = timeRuns(
            3, [] {},
            [&] {
                // A new object is made in each run, so no results carry over from the run before.
                // The time therefore includes its construction, RebuildDataSet and the look at the
                // result as well as Execute. The data set is built after the interval and the
                // points are set and before Execute fills it.
                jreports::TElectricIntervals a;
                a.AlgName = "Интервалы1";
                a.InheritIntrv = false;
                a.Interval = jreports::AbsoluteInterval(b, e);
                a.TUs = points;
                a.RebuildDataSet();
                a.Execute();
                rows = a.ResultSet->recordCount();
                filled = a.ResultSet->value(rows / 2, a.ResultSet->fieldIndex("EAP")).toDouble();
            });
        const Figure raw = timeRuns(
            3, [] {},
            [&] {
                jreports::TprAccess->GETDBPARAMSDATAUTC(alias.c_str(), int32_t(ids.size()), ids.data(), firstUtc,
                                                        firstUtc + 30, noSample, nullptr);
            });
        std::printf("  TElectricIntervals: %d rows, a middle row's total A+ %.1f\n", rows, filled);
        print("TElectricIntervals Execute, a month of 20 points", algorithm);
        print("GETDBPARAMSDATAUTC alone, same ids and bounds", raw);
        std::printf("  ratio Execute / raw read: %.2f\n", algorithm.best / raw.best);
        // 30 days of 48 half-hours make 1440 rows, and 20 points of 4 channels make 80 ids. Any
        // other count fails the bench, since the times would then describe a different amount of
        // work.
        ok = rows == 1440 && ids.size() == 80;
        jreports::SetAlgHost(nullptr);
    }
    // The picker is closed while its object still exists, and both pointers are reset because the
    // globals outlive this function. The archive project is a local declared earlier, so its files
    // are still there while the reader shuts down.
    if (jreports::ParamPicker->Loaded())
        jreports::ParamPicker->SPDEINITIALIZE(0);
    delete jreports::ParamPicker;
    jreports::ParamPicker = nullptr;
    delete jreports::TprAccess;
    jreports::TprAccess = nullptr;
    return ok;
}

// 250 000 events in each of two events databases over a month, the group ALARMS in both.
bool eventListOverTwoDatabases() {
    using testing_support::EventsDbFixture;
    testing_support::TempProject project;
    project.writeStations("LocalStationID=0\r\nMyName=Станция 1");
    // The same group name has number 1 in the first database and 7 in the second. Events must
    // carry the number of their own database, while the group is looked up by name.
    EventsDbFixture a(project.path("Base/A.fdb"), 2), b(project.path("Base/B.fdb"), 1);
    a.addGroup(1, "ALARMS", "Алармы", std::nullopt, 1);
    b.addGroup(7, "ALARMS", "Алармы", std::nullopt, 1);
    const double first = testing_support::utc(2026, 3, 1);
    const int perDb = 250000;
    const auto w0 = Clock::now();
    for (EventsDbFixture *f : {&a, &b}) {
        std::vector<testing_support::FixtureEvent> events(perDb);
        for (int i = 0; i < perDb; ++i) {
            events[i].groupId = f == &a ? 1 : 7;
            events[i].client = i % 2 ? "10.0.0.1" : "10.0.0.2";
            // Events of one database are 30 / 250 000 of a day apart, that is 10.368 s. The
            // offsets put the first database's event 0 at 2.592 s and the second's at 7.776 s, so
            // in time order the rows alternate between the databases and the sort has to
            // interleave them.
            events[i].time = first + (i + (f == &a ? 0.25 : 0.75)) * 30.0 / perDb;
            events[i].text = "Событие " + std::to_string(i);
            events[i].type = 3;
        }
        f->addEvents(events.data(), events.size());
    }
    std::printf("event list: 2 x %d events written in %.1f s\n", perDb,
                std::chrono::duration<double>(Clock::now() - w0).count());
    const std::string error = testing_support::writeEventsDatabasesConfig(
        project.projectFile(), {{&a, "БД А"}, {&b, "БД Б"}}, [](evs::TEvsConfig &cfg) {
            if (evs::TEvsGroup *alarms = cfg.Categs.FindGroupByName("ALARMS")) {
                alarms->Italic = alarms->Bold = true;
                alarms->Color = 255;
            }
        });
    // This return comes before the host is registered and the event model is used, so there is
    // nothing to undo.
    if (!error.empty()) {
        std::fprintf(stderr, "JEvents.xml not written: %s\n", error.c_str());
        return false;
    }
    jreports::ProjectFile = project.projectFile();
    bench::BenchHost host;
    jreports::SetAlgHost(&host);
    bool ok = false;
    {
        // The algorithm is given pointers to the model's databases and groups. The inner block
        // destroys it before the model's lists are freed and the host is unregistered.
        auto alg = std::make_unique<jreports::TAlgListEvents>();
        alg->AlgName = "СписокСобытий1";
        alg->InheritIntrv = false;
        // The interval is local time while the events were written in UTC. It runs from 28
        // February to 2 April, at least a day wider than the events on either side, so no time
        // zone offset can push an event out.
        const double localFirst = QDate(1899, 12, 30).daysTo(QDate(2026, 2, 28));
        alg->Interval = jreports::AbsoluteInterval(localFirst, localFirst + 33);
        alg->BuildResultSet();
        evs::TEvsConfig *model = jreports::TAlgListEvents::Model();
        // Without both databases the measurements are skipped and ok stays false, but the clean-up
        // below still runs.
        if (!model || model->DBs.Count() != 2) {
            std::fprintf(stderr, "the event model did not load\n");
        } else {
            alg->DBs = {model->DBs[0], model->DBs[1]};
            alg->Groups = {model->Categs.FindGroupByName("ALARMS")};
            // This untimed run must come before the timed Load, which goes to the model directly
            // and is handed neither the databases nor the groups.
            alg->Execute(); // sets the model's checks as the algorithm does
            const int rows = alg->EventsSet->recordCount();
            double begin = 0, end = 0;
            alg->GetIntervalBounds(begin, end);
            const double ub = jreports::ArchLocalToUtc(begin), ue = jreports::ArchLocalToUtc(end);
            // The list is emptied outside the timing, so each run loads into an empty list. The
            // bounds are those the algorithm reports, converted to UTC.
            const Figure load = timeRuns(
                3, [&] { model->Events.Clear(); },
                [&] { model->Events.Load(ub, ue, true, true, nullptr, nullptr, nullptr, 0, alg->EvtTypes); });
            // Results are cleared before a run, not after it, so the last Execute leaves the data
            // set filled for the template below.
            const Figure execute = timeRuns(
                3, [&] { alg->ClearResults(); }, [&] { alg->Execute(); });
            // The formed workbook of the rows: number, time, text and the marker of each.
            rp::Template t;
            rp::Worksheet &ws = t.addWorksheet();
            // The references are resolved by algorithm name, so they must match the AlgName set
            // above. The fourth column brings in the marker text that the painting pass looks for.
            const char *refs[] = {"[{СписокСобытий1.НомерСтр}]", "[{СписокСобытий1.Время}]", "[{СписокСобытий1.Текст}]",
                                  "[{СписокСобытий1.ЦветШрифт}]"};
            for (int c = 0; c < 4; ++c)
                ws.setCellValue(c, 0, rp::CellValue::string(QString::fromUtf8(refs[c])));
            ws.setBandDataSet(t.addBand(0, rp::kDetailBandClass, rp::BandOrientation::Horizontal, 0, 0),
                              alg->EventsSet->name());
            rp::Workbook formed;
            const Figure paint = timeRuns(
                3,
                [&] {
                    // The workbook is generated anew before each run, outside the timing, so that
                    // a pass never starts on cells that the previous run has already painted.
                    formed = rp::Workbook();
                    rp::GenerateRequest request;
                    request.templ = &t;
                    request.target = &formed;
                    request.dataSets = host.sets.sets();
                    request.aliases = &host.aliases;
                    rp::generate(request);
                },
                [&] { alg->AfterGenerate(formed); });
            std::printf("  %d rows of both databases\n", rows);
            print("TListEvents::Load alone (query and sort)", load);
            print("TAlgListEvents Execute (query, sort and data-set fill)", execute);
            // The two minimums come from separate runs, so with little between them the difference
            // can fall below zero. Execute at 900 ms and Load at 950 ms would print 0.00.
            std::printf("    of which the data-set fill (fastest Execute - fastest Load)  %10.2f ms\n",
                        std::max(0.0, execute.best - load.best));
            print("painting pass over the formed workbook", paint);
            std::printf("  ratio Execute / Load alone: %.2f, painting / Load alone: %.2f\n", execute.best / load.best,
                        paint.best / load.best);
            ok = rows == 2 * perDb;
        }
        alg->ClearResults();
    }
    jreports::FreeEventModelLists();
    jreports::SetAlgHost(nullptr);
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    // Qt picks its platform plugin when the application object is built, so this has to be set
    // first. With the offscreen plugin no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::ensureFirebirdEnvironment();
    // Only the first argument is looked at; the option has no effect in a later place.
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    std::printf("jreports_events_bench\n");
    // Rows of a month in UTC, 30-minute steps.
    const double begin = 46081.0, step = 30.0 / 1440, half = step / 2;
    std::vector<double> rows;
    for (int k = 0; k < 1440; ++k)
        rows.push_back(begin + k * step);
    std::vector<double> samples;
    samples.reserve(20 * 4 * 43200);
    for (int point = 0; point < 20 * 4; ++point)
        for (int m = 0; m < 43200; ++m)
            samples.push_back(begin + (m + 0.25) / 1440.0);
    // The sums give the searches a result to compare. They need 64 bits: 3 456 000 row numbers
    // averaging about 720 add up to some 2.5 thousand million, beyond a 32-bit int. Each is reset
    // before a run, so it ends up holding one run and not the total of several.
    long long sumIndexed = 0, sumLinear = 0;
    const Figure indexed = timeRuns(5, [&] { sumIndexed = 0; }, [&] {
        for (double t : samples)
            sumIndexed += jreports::TElectricIntervals::RowOfSample(rows, begin, step, half, t);
    });
    // The search from the first row over a twentieth of the samples (one point's channel of
    // four), scaled: the whole set would run for minutes.
    const size_t part = samples.size() / 20;
    const Figure linearPart = timeRuns(3, [&] { sumLinear = 0; }, [&] {
        for (size_t i = 0; i < part; ++i)
            sumLinear += jreports::TElectricIntervals::RowOfSampleLinear(rows, half, samples[i]);
    });
    // sumIndexed covers all samples and cannot be set against the linear sum. The indexed search
    // is therefore repeated, untimed, over the same first 172 800 samples.
    long long checkIndexed = 0;
    for (size_t i = 0; i < part; ++i)
        checkIndexed += jreports::TElectricIntervals::RowOfSample(rows, begin, step, half, samples[i]);
    std::printf("interval powers, 1440 rows, %zu samples:\n", samples.size());
    print("indexed row search, all samples", indexed);
    // Both ends are scaled by the same 20, so the spread stays that of the measured part.
    Figure linear{linearPart.best * 20, linearPart.worst * 20};
    print("search from the first row, all samples (1/20 measured x 20)", linear);
    std::printf("  same rows found on the measured part: %s\n", checkIndexed == sumLinear ? "yes" : "NO");
    std::printf("  ratio search from the first row / indexed: %.1f\n", linear.best / indexed.best);

    const int n = 100000;
    std::printf("formed workbook of %d rows, a marker in every second row:\n", n);
    rp::Workbook wb;
    int readCount = 0;
    const Figure read = timeRuns(5, [&] { wb = formedWorkbook(n, jreports::RowColorMarker(255)); }, [&] {
        rp::Worksheet &ws = wb.worksheet(0);
        // Walks the stored ranges by index rather than by column and row. The kind is tested
        // first, so the text is asked for only from string cells.
        for (int r = 0; r < ws.rangeCount(); ++r)
            readCount += ws.range(r).value.kind() == rp::CellValue::Kind::String && !ws.range(r).value.toStringRef().isEmpty();
    });
    print("plain read of every cell's text (reference)", read);
    // The workbook is formed again before each run because the pass works on it in place; later
    // runs would otherwise start from cells that are already marked.
    const Figure mark = timeRuns(5, [&] { wb = formedWorkbook(n, jreports::RowColorMarker(255)); },
                                 [&] { jreports::MarkRowMarkers(wb, true, 1, 1); });
    print("switchings' marking pass (RowColor)", mark);
    // The style is turned into marker text by EvtFontColorMarker and lands in column 3 of the odd
    // rows, so this pass has as many markers to handle as the one above.
    jreports::TEvtFontColor style;
    style.Italic = style.Bold = true;
    style.Color = 255;
    style.BkColor = -2147483643;
    const Figure paint = timeRuns(5, [&] { wb = formedWorkbook(n, jreports::EvtFontColorMarker(style)); },
                                  [&] { jreports::PaintEvtFontColors(wb, true, 1, 1); });
    print("event list's painting pass (EvtFontColor)", paint);
    std::printf("  ratio marking / plain read: %.1f, painting / plain read: %.1f\n", mark.best / read.best,
                paint.best / read.best);
    bool ok = checkIndexed == sumLinear;
    if (!quick) {
        // The call stands on the left of && so that it runs whatever ok holds. Written the other
        // way round, a failure in one part would skip the next one.
        ok = intervalsOverArchive() && ok;
        ok = eventListOverTwoDatabases() && ok;
    }
    // The exit code reports wrong results only, never slow ones. With --quick it rests on the row
    // search comparison alone.
    return ok ? 0 : 1;
}
