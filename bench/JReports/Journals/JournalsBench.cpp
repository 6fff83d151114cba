// journals_bench: the journal report sources on one embedded journal database.
//  1. TDspValAlg over a journal of 100 000 records with 10 configured values, beside one plain read
//     of the same blobs through Platform/Firebird and the XML parse of them alone: the algorithm's
//     cost over the raw work (every value scans all records of its journal again).
//  2. TDspAlg with 1 000 chosen records and 5 archive-parameter fields (two one-sample reads each),
//     beside the same archive calls made alone.
// Every figure is printed per run with the median; the ratios follow.
#include "ArchiveStore.h"
#include "ArchiveTestProject.h"
#include "Rpglobals.h"
#include "Schema.h"
#include "Talgoritm.h"
#include "Tdspalg.h"
#include "Tdspalgdm.h"
#include "Tdspvalalg.h"
#include "Treport.h"

#include "CommonUnits/ScramblePassword.h"
#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"
#include "Platform/FirebirdEnv.h"
#include "Platform/Log.h"
#include "Platform/Report/DataSet.h"
#include "RatioRuns.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <memory>
#include <pugixml.hpp>

namespace {

using namespace jreports;
using namespace archivedb;

// Not constant because --quick lowers it before anything is built. It must stay at least as large
// as kChosen: the chosen record numbers are multiples of kRecords / kChosen, which is 100 in both
// modes.
int kRecords = 100000; // --quick: 5 000
// Value fields take the IDs from 10 up and archive fields those from 30 up, so more than 20 values
// would run into the archive fields.
constexpr int kValues = 10;
int kChosen = 1000; // --quick: 50
constexpr int kParamFields = 5;
constexpr int kRuns = 5;

// A whole day number means midnight; callers add a fraction for the time of day, so + 0.5 is noon.
double testDay() {
    return 46091; // 10.03.2026
}

// Turns a day number counted from 30.12.1899 into text: 46091.5 gives "10.03.2026 12:00:00".
std::string momentText(double t) {
    // Rounded, not cut, because a fraction such as 1/1440 is not exact in binary and cutting could
    // yield 00:00:59 for 00:01:00. The records pass whole minutes, so secs reaches at most 86 340,
    // which is 23:59:00.
    const int64_t secs = static_cast<int64_t>(std::llround((t - std::floor(t)) * 86400));
    const QDate d = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(t)));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", d.day(), d.month(), d.year(), int(secs / 3600),
                  int(secs / 60 % 60), int(secs % 60));
    return buf;
}

// The folder must end with a separator, since names are appended to it directly. The DataBase
// entry has to name the same file that main creates under Base.
void writeIni(const std::string &folder) {
    QDir().mkpath(QString::fromStdString(folder + "Ziveredaze"));
    QFile f(QString::fromStdString(folder + "Ziveredaze/Ziveredaze.ini"));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("[DspDataBase]\r\nDataBase=Base\\Ziveredaze.fdb\r\nUserName=SYSDBA\r\nPassword=\r\n");
}

// Reads the time since the last start or restart without stopping the timer, so each measured
// section has to restart it first.
double ms(QElapsedTimer &t) {
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Must come before the records are written and the algorithms set up, as both counts shape the
    // data as well as the loops.
    if (app.arguments().contains(QStringLiteral("--quick")))
        kRecords = 5000, kChosen = 50;
    platform::log::setMinimumLevel(platform::log::Level::Error);
    platform::ensureFirebirdEnvironment();

    // Five analog archive parameters with a sample every 10 minutes over the test day.
    std::vector<TestParam> params;
    for (int i = 1; i <= kParamFields; ++i)
        params.push_back({i, 1, 1, 0, 10 + i, 1, "P" + std::to_string(i)});
    ArchiveTestProject proj(params);
    ProjectFile = proj.project.projectFile();
    const std::string folder = proj.project.folder();
    // The same alias goes into the DBAlias of each archive reference in the journal and into the
    // direct archive calls, so both sides read one database.
    const std::string alias = proj.guidOf(0);
    {
        // The samples are written and the connection is closed, by the end of this block, before
        // the reader is started on the project.
        ArchiveConnection c(proj.dbFile(0), "SYSDBA", "");
        c.open();
        std::vector<Chunk> chunks;
        for (int p = 1; p <= kParamFields; ++p) {
            Chunk ch{p, {}};
            for (int s = 0; s < 86400; s += 600) {
                Entry e;
                // Shifts the day number by 109 205 days and scales it to units of 100 ns, 864 000
                // 000 000 to a day. Midnight of the test day gives (46091 + 109205) * 864 000 000
                // 000 = 134 175 744 000 000 000, and each 10-minute step adds 6 000 000 000.
                e.recordTime = std::llround((testDay() - 0.0 + s / 86400.0 + 109205.0) * 864000000000.0);
                e.sample.TimeStamp = e.recordTime;
                e.sample.TagQuality = 192;
                e.sample.PasspQuality = 0;
                e.sample.ValueType = vtAnalog;
                // The value shows its parameter and time: parameter 2 at 01:00 has s = 3600 and
                // gives 200 + 6 = 206. A day has 144 samples per parameter, the last at 23:50.
                e.sample.Value.AsFloat = static_cast<float>(p * 100 + s / 600);
                ch.entries.push_back(e);
            }
            chunks.push_back(ch);
        }
        c.writeChunks(chunks, true);
    }
    TprAccess = new TPRACCESS(TPRACCESSVariant::ReportBuilder, ProjectFile, mmSilent);
    if (!TprAccess->Initialised) {
        std::fprintf(stderr, "the archive reader did not start: %s\n", TprAccess->LastError.c_str());
        return 1;
    }

    // The journal database: journal 1 of 100 000 records (moment, text, a number and 5 archive
    // references), 10 fields to read values of.
    writeIni(folder);
    QDir().mkpath(QString::fromStdString(folder + "Base"));
    const std::string dbFile = folder + "Base/Ziveredaze.fdb";
    std::printf("writing the journal of %d records...\n", kRecords);
    // Pushes the message out before the long write, so that it is not held in the buffer
    // meanwhile.
    std::fflush(stdout);
    {
        fb::Attachment db;
        journaldb::schema::createDatabase(db, {dbFile, "SYSDBA", {}, "WIN1251", {}});
        db.exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, ?, 0)", {platform::toCp1251("Оперативный журнал")});
        // A field's ID links the tables to the record XML: field 1 is attribute F1, field 10 is
        // F10, and archive field 30 is the element F30. The algorithms below are given the same
        // IDs.
        db.exec("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (1, 1, 'M', 0, 35)");
        for (int f = 0; f < kValues; ++f)
            db.exec("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (?, 1, ?, ?, 37)",
                    {int64_t(10 + f), "V" + std::to_string(f), int64_t(1 + f)});
        for (int f = 0; f < kParamFields; ++f)
            db.exec("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (?, 1, ?, ?, 101)",
                    {int64_t(30 + f), "P" + std::to_string(f), int64_t(20 + f)});
        auto tr = std::make_unique<fb::Transaction>(db);
        for (int r = 1; r <= kRecords; ++r) {
            if (r % 10000 == 0) { // in parts, so that no transaction grows without bound
                tr->commit();
                tr = std::make_unique<fb::Transaction>(db);
            }
            // The time is the record number modulo one day of minutes: record 1 is at 00:01,
            // record 1440 at 00:00 and record 100 000 at 10:40. Each minute thus has about 69
            // records, and record order is not time order.
            std::string xml = "<XML_ATTRIBUTES F1=\"" + momentText(testDay() + (r % 1440) / 1440.0) + "\"";
            for (int f = 0; f < kValues; ++f)
                xml += " F" + std::to_string(10 + f) + "=\"значение " + std::to_string(r * 10 + f) + "\"";
            xml += ">";
            for (int f = 0; f < kParamFields; ++f)
                xml += "<F" + std::to_string(30 + f) + " DBAlias=\"" + alias + "\" ParamID=\"" + std::to_string(f + 1) +
                       "\" Cipher=\"P" + std::to_string(f + 1) + "\"/>";
            xml += "</XML_ATTRIBUTES>";
            tr->execute("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (?, 1, ?, ?)",
                        {int64_t(r), int64_t(r), xml});
        }
        // The commit in the loop comes before the insert, so the last part is still open here.
        // With 100 000 records it holds record 100 000 alone.
        tr->commit();
    }

    // One attachment held for the whole run: the embedded engine then keeps its character-set module
    // loaded between the algorithms' own attachments (this engine has been seen to crash in that
    // module when it is unloaded and loaded again many times in one process).
    fb::Attachment holder;
    holder.attach(dbFile, "SYSDBA", "", "WIN1251");

    // Both algorithms keep a pointer to this report. It is declared before them and so outlives
    // them.
    TReport report;
    // 1. Values at a moment.
    TDspValAlg val;
    val.AlgName = "ЗначОперЖурн1";
    val.Report = &report;
    val.Moment.Abs = true;
    val.Moment.DateTime = testDay() + 0.5;
    // Ten parameters read ten different fields of the same journal at the same moment, so they
    // differ only in ValFieldId, 10 to 19.
    for (int f = 0; f < kValues; ++f) {
        TDspValParam v;
        v.JrnlId = 1;
        v.JrnlDescrp = "Ж";
        v.MomFieldId = 1;
        v.ValFieldId = 10 + f;
        v.ValFieldDescrp = QString::number(f);
        val.DspValParams.push_back(v);
    }
    bench::RatioRuns algRuns, readRuns, parseRuns, overRaw;
    int64_t bytes = 0;
    // The algorithm, the read and the parse are timed one after another in each run and the ratio
    // is taken within the run, so a slow spell of the machine tends to weigh on both sides.
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        val.Execute();
        const double a = ms(t);
        // The plain read of the same blobs, once, in a read-only transaction of its own.
        std::vector<std::string> blobs;
        // Reserved before the timer restarts, so the growth of the vector is not charged to the
        // read.
        blobs.reserve(kRecords);
        t.restart();
        {
            // The time includes attaching, the commit and, because the block ends before the timer
            // is read, detaching as well.
            fb::Attachment db;
            db.attach(dbFile, "SYSDBA", "", "WIN1251");
            fb::Transaction tr(db, fb::Access::ReadOnly);
            fb::Statement st(tr, "SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID_DOC_TYPE = ?;");
            st.setInt(0, 1);
            st.execute();
            while (st.fetch())
                blobs.push_back(st.getBlob(0));
            tr.commit();
        }
        const double r = ms(t);
        // Reset in each run, so the size printed below is that of one pass over the blobs and not
        // of five.
        bytes = 0;
        t.restart();
        pugi::xml_document doc;
        for (const std::string &b : blobs) {
            TDspAlgDM::LoadXmlInto(doc, b);
            bytes += static_cast<int64_t>(b.size());
        }
        const double p = ms(t);
        algRuns.values.push_back(a);
        readRuns.values.push_back(r);
        parseRuns.values.push_back(p);
        overRaw.values.push_back(a / (r + p));
    }
    std::printf("TDspValAlg, %d records (%.1f MB of XML), %d values; last value: %s\n", kRecords, bytes / 1e6, kValues,
                val.DspValParams.back().Value.toUtf8().constData());
    bench::printRuns("  TDspValAlg Execute, ms", algRuns, "%.0f");
    bench::printRuns("  one plain read of the blobs, ms", readRuns, "%.0f");
    bench::printRuns("  the XML parse alone, ms", parseRuns, "%.0f");
    bench::printRuns("  ratio algorithm / (read + parse)", overRaw);
    // The lambda is called on the spot to build a second set of runs. An overall ratio of 12
    // becomes 1.2 per value.
    bench::printRuns("  ratio per value (the scan is repeated for each of the 10)", [&] {
        bench::RatioRuns r;
        for (double v : overRaw.values)
            r.values.push_back(v / kValues);
        return r;
    }());

    // 2. Record values with archive fields.
    TDspAlg rec;
    rec.AlgName = "ОперЖурнал1";
    rec.Report = &report;
    rec.IdJrnl = 1;
    rec.Moment1.Abs = true;
    // The samples lie in UTC, while the algorithm takes its moments in local time. 0.4 and 0.6 of
    // the day are 09:36 and 14:24 UTC, both well inside the sampled day.
    rec.Moment1.DateTime = TprAccess->UTCTOLOCALTIME(testDay() + 0.4);
    rec.Moment2.Abs = true;
    rec.Moment2.DateTime = TprAccess->UTCTOLOCALTIME(testDay() + 0.6);
    for (int f = 0; f < kParamFields; ++f)
        rec.DspFields.push_back({30 + f, "P" + QString::number(f), 101});
    // Spreads the choice evenly over the journal: records 100, 200 and so on up to the last one,
    // all of which exist.
    for (int r = 1; r <= kChosen; ++r)
        rec.DspJRecs.push_back(r * (kRecords / kChosen));
    // Called once the fields are set and before the first Execute; the runs then reuse the data
    // set and only clear its rows.
    rec.RebuildDataSet();
    bench::RatioRuns recRuns, callRuns, recOver;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        rec.Execute();
        const double a = ms(t);
        // The row count is taken before ClearResults empties the set, and after the time has been
        // read, so neither step is timed.
        const int rows = rec.ResultSet->recordCount();
        rec.ClearResults();
        t.restart();
        int answered = 0;
        for (int r = 0; r < kChosen; ++r)
            for (int f = 0; f < kParamFields; ++f)
                for (double m : {rec.Moment1UTC, rec.Moment2UTC}) {
                    // Parameter IDs start at 1 while f starts at 0, the same shift as in the
                    // ParamID values written to the journal.
                    int32_t id = f + 1;
                    // Zeroed for each call, so nothing is left over from the previous read.
                    TSampleRecord answer{};
                    answered += TprAccess->GETDBPARAMSONESAMPLEEXUTC(alias.c_str(), 1, &id, m, 3, 1, 60, CopyOneSample,
                                                                     &answer) == 1;
                }
        const double c = ms(t);
        // Each run should give 1000 rows and 1000 * 5 * 2 = 10 000 answers, or 50 and 500 with
        // --quick. A mismatch prints the actual counts beside the timings, but the run goes on and
        // the exit code stays 0.
        if (rows != kChosen || answered != kChosen * kParamFields * 2)
            std::printf("  (rows %d, answers %d)\n", rows, answered);
        recRuns.values.push_back(a);
        callRuns.values.push_back(c);
        recOver.values.push_back(a / c);
    }
    std::printf("TDspAlg, %d chosen records, %d archive fields (%d one-sample reads per run)\n", kChosen, kParamFields,
                kChosen * kParamFields * 2);
    bench::printRuns("  TDspAlg Execute, ms", recRuns, "%.0f");
    bench::printRuns("  the same archive calls alone, ms", callRuns, "%.0f");
    bench::printRuns("  ratio algorithm / archive calls", recOver);
    // The reader is closed while the test project, a local of main, still exists with its files.
    delete TprAccess;
    TprAccess = nullptr;
    return 0;
}
