// The journals frame's record list on journals of 10 000 and 100 000 records with 20 fields:
// (1) opening a journal without filters and with three filters through the record test, each
//     phase apart (the procedure, the row filling through the field family, the reference texts,
//     the sort) and the whole load, beside a plain SELECT of the same blobs;
// (2) sorting 100 000 rows by an integer, a date and a text column, beside std::stable_sort of the
//     same values already read (integers, dates and collation keys made once);
// (3) GET_DIR_RECORDS over a deep reference-book tree (50 nested folders), beside a plain SELECT
//     of the same rows;
// (4) the duplicate search on the 10 000 rows (the rows whose text another row holds too kept, the
//     others removed from the list), beside counting the same texts in a hash;
// (5) expanding a reference book of 10 000 folders in the reference books window, beside a plain
//     SELECT of the same folder rows;
// (6) a report of the 10 000 rows: building DS and the aliases from the record list, generating it
//     through the template engine with the template script host, and printing it to PDF, beside
//     the report layer's bare generation of the same data.
// Five runs each; every figure is printed with its spread.
#include "BuildProfile.h"
#include "DataModule.h"
#include "JournalFilters.h"
#include "JournalsFrame.h"
#include "JournalsHost.h"
#include "PrintData.h"
#include "RatioRuns.h"

#include "Platform/Cp1251.h"
#include "RecordList.h"
#include "Schema.h"
#include "SettingsFiles.h"
#include "TempProject.h"
#include "Users.h"

#include "Ziveredaze/Ziveredaze/Directories.h"

#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/Engine.h"
#include "Platform/Report/PrintEngine.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/Workbook.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QCollator>
#include <QDir>
#include <QLocale>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>

using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Fields of the bench journal: 1 integer, 2 float, 3 date, 4 date and time, 5 reference, 6 memo,
// 7 record colour, 8..20 texts.
int typeOf(int f) {
    // recordXml writes its values to suit these types field by field, so a changed number here
    // needs a matching value there. fillJournal also looks for 102 to link the reference field.
    switch (f) {
    case 1: return 8;
    case 2: return 10;
    case 3: return 12;
    case 4: return 35;
    case 5: return 102;
    case 6: return 38;
    case 7: return 130;
    default: return 37;
    }
}

// Pads to two digits for dates and times: 7 gives 07 and 12 stays 12. Meant for values that are
// not negative.
std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string recordXml(int journal, int r) {
    // Days stop at 28, so each date exists in each month. Record 30 gets day 3 of month 2.
    const int day = 1 + r % 28, month = 1 + (r / 28) % 12;
    // Field ids are journal * 100 + field, so field 3 of journal 2 is F203; fillJournal and
    // filterSet build the same ids. The value scatters the records over -50000 to 50002: record 13
    // gives 102947 % 100003 - 50000 = -47056, so neighbouring records are far apart when sorted.
    // The product stays within an int for the 100 000 records used.
    std::string x = "<XML_ATTRIBUTES F" + std::to_string(journal * 100 + 1) + "=\"" + std::to_string((r * 7919) % 100003 - 50000) + "\"";
    auto attr = [&](int f, const std::string &v) { x += " F" + std::to_string(journal * 100 + f) + "=\"" + v + "\""; };
    // Written with a decimal comma: record 1234 gives 234,2.
    attr(2, std::to_string(r % 1000) + "," + std::to_string(r % 7));
    attr(3, two(day) + "." + two(month) + ".2025");
    attr(4, two(day) + "." + two(month) + ".2025 " + two(r % 24) + ":" + two(r % 60));
    // Runs from 1 to 100, the ids of the records main puts into the referenced journal, so no
    // reference points at nothing.
    attr(5, std::to_string(1 + r % 100));
    // The line break is written as a character reference because an XML parser turns a bare one
    // inside an attribute into a space.
    attr(6, "Запись " + std::to_string(r) + "&#10;вторая строка");
    static const char *words[] = {"Насос", "задвижка", "Клапан", "щит", "Трансформатор", "ячейка", "Фидер"};
    // Word and number repeat on different cycles, 7 and 977, so a text comes back after 7 * 977 =
    // 6839 records. Record 10 has "Трансформатор 80" in field 8.
    for (int f = 8; f <= 20; ++f)
        attr(f, std::string(words[(r + f) % 7]) + " " + std::to_string((r * f) % 977));
    // The colour field is a child element and not an attribute. Each fifth record, from record 0
    // on, has clWindow and the others clRed.
    x += "><F" + std::to_string(journal * 100 + 7) + " Color=\"" + (r % 5 ? "clRed" : "clWindow") +
         "\" Description=\"Цвет " + std::to_string(r % 5) + "\"/></XML_ATTRIBUTES>";
    return x;
}

void fillJournal(fb::Attachment &db, int journal, int count) {
    // One transaction holds the whole journal, so either the type, its fields and its records are
    // there or none of them.
    fb::Transaction tr(db);
    tr.execute("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (?, ?, ?)",
               {int64_t(journal), "Журнал " + std::to_string(count), int64_t(journal)});
    // The reference field links to field 901, which main must have committed before; the other
    // fields get NULL there.
    for (int f = 1; f <= 20; ++f) {
        const int id = journal * 100 + f;
        tr.execute("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD) VALUES (?, ?, ?, ?, ?, ?)",
                   {int64_t(id), int64_t(journal), "П" + std::to_string(f), int64_t(f), int64_t(typeOf(f)),
                    typeOf(f) == 102 ? fb::Value(int64_t(901)) : fb::Value(fb::Null{})});
        // The name BENCH must be the one main gives as the current user, as these settings are
        // stored under it.
        tr.execute("INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (?, ?, 'BENCH', 2, ?)",
                   {int64_t(journal), int64_t(id), journaldb::users::FieldAccessXml(2, 80)});
    }
    // Prepared once and run again with new values for each record, which spares preparing 100 000
    // statements.
    fb::Statement st(tr, "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (?, ?, ?, ?)");
    for (int r = 0; r < count; ++r) {
        // Journal 1 takes ids from 1000000 to 1009999 and journal 2 from 2000000 to 2099999, clear
        // of each other and of the referenced records 1 to 100.
        st.setInt(0, journal * 1000000 + r);
        st.setInt(1, journal);
        st.setInt(2, r);
        st.setBlob(3, recordXml(journal, r));
        st.execute();
    }
    tr.commit();
}

std::string filterSet(int journal) {
    // Builds one filter. The field number is turned into the journal's own id, so the same set
    // serves both journals.
    auto f = [&](int field, int type, int kind, const std::string &beg, const std::string &end) {
        return "<FILTER IdDocField=\"" + std::to_string(journal * 100 + field) + "\" DataType=\"" + std::to_string(type) +
               "\" FilterType=\"" + std::to_string(kind) + "\"><FILTER_XML Beg=\"" + beg + "\" End=\"" + end + "\"/></FILTER>";
    };
    // Three filters of different kinds: a range of integers, a word in a text field with no end
    // value, and a range of dates.
    return "<FILTERS_XML>" + f(1, 8, 7, "-40000", "40000") + f(8, 37, 10, "щит", "") +
           f(3, 12, 7, "01.01.2025", "30.09.2025") + "</FILTERS_XML>";
}

struct Phases {
    // Times in seconds; field() turns them into milliseconds. The whole is a load of its own and
    // not the sum of the phases before it.
    double procedure = 0, fill = 0, references = 0, sort = 0, whole = 0, plain = 0;
    size_t rows = 0;
};

// The blobs the procedure returns, fetched as the loader fetches them.
std::vector<std::pair<int32_t, std::string>> runProcedure(int journal, const std::string *filters) {
    std::vector<std::pair<int32_t, std::string>> out;
    // The work owns the transaction for the statement, and its commit comes after the last row has
    // been fetched.
    TDM::Work w = DM->IBTr();
    fb::Statement st(w.transaction(), "SELECT * FROM GET_DOC_RECORDS(?, ?);");
    st.setInt(0, journal);
    // Without filters the second argument has to be bound as NULL; it is not left unset.
    if (filters)
        st.setBlob(1, *filters);
    else
        st.setNull(1);
    st.execute();
    // A record whose blob is NULL stays in the result with an empty string, so the row count is
    // that of the procedure.
    while (st.fetch())
        out.emplace_back(int32_t(st.getInt(0)), st.isNull(1) ? std::string() : st.getBlob(1));
    w.commit();
    return out;
}

// Adds up the sizes of the blobs, which makes it fetch each one. A SELECT that merely stepped over
// the rows would leave the blobs unread and be too cheap a yardstick.
size_t plainSelect(int journal) {
    size_t n = 0;
    TDM::Work w = DM->IBTr();
    fb::Statement st(w.transaction(), "SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID_DOC_TYPE = ? ORDER BY NUMBER");
    st.setInt(0, journal);
    st.execute();
    while (st.fetch())
        n += st.getBlob(1).size();
    w.commit();
    return n;
}

Phases openOnce(JournalRecordList &list, int journal, bool filtered) {
    Phases p;
    const std::string filters = filterSet(journal);
    QByteArray set = QByteArray::fromStdString(filters);
    RecordListLinks links;
    // The set is captured by value, since the list keeps using the links after this function has
    // returned. The return value tells whether filters apply; the text is handed out either way.
    links.buildFiltersXml = [set, filtered](QByteArray &out) {
        out = set;
        return filtered;
    };
    list.SetLinks(links);
    TWidgetFrame &frame = *list.WidgetFrame;

    auto t0 = Clock::now();
    // The yardstick takes all the journal's records even when filters are on, so a filtered ratio
    // compares the filtered load with an unfiltered SELECT.
    plainSelect(journal);
    auto t1 = Clock::now();
    p.plain = seconds(t0, t1);

    t0 = Clock::now();
    const auto blobs = runProcedure(journal, filtered ? &filters : nullptr);
    t1 = Clock::now();
    p.procedure = seconds(t0, t1);

    // Emptying the list lies outside the timing, so the filling time does not include the rows of
    // the load before.
    frame.ClearRows(true);
    frame.BeginUpdate();
    t0 = Clock::now();
    for (const auto &[id, blob] : blobs) {
        RecordRow &row = frame.AddRecordNode();
        row.recordId = id;
        // fromRawData does not copy the bytes. They stay valid here because blobs lives until the
        // function returns.
        list.ShowJournalRecordValues(row, QByteArray::fromRawData(blob.data(), qsizetype(blob.size())), true);
    }
    t1 = Clock::now();
    p.fill = seconds(t0, t1);
    // Every load reads the referenced texts anew.
    for (TDspField *f : list.Fields.Fields)
        if (f->DataType == 102)
            static_cast<TDspJRecRefField *>(f)->RefCache.clear();
    // The cached texts have just been dropped; left in place, they would make this phase cheaper
    // from the second run on. Opening and committing the transaction count as part of it.
    t0 = Clock::now();
    {
        TDM::Work w = DM->IBTr();
        list.ResolveReferenceTexts(0);
        w.commit();
    }
    t1 = Clock::now();
    p.references = seconds(t0, t1);
    frame.EndUpdate();
    t0 = Clock::now();
    // Sorts by the column main chose with SetSortColumn. The update is ended before the clock
    // starts, so its cost is in neither phase.
    frame.SortByHeader();
    t1 = Clock::now();
    p.sort = seconds(t0, t1);

    // The list's own load does the phases again in one call, with the links set above.
    t0 = Clock::now();
    list.LoadJournalRecords();
    t1 = Clock::now();
    p.whole = seconds(t0, t1);
    // Counted after the list's own load, so under filters this is the number of rows that passed
    // them.
    p.rows = size_t(frame.RowCount());
    return p;
}

// Picks one phase out of each run through a member pointer, so one function serves the six
// figures. The default scale makes milliseconds: 0.25 s gives 250.
bench::RatioRuns field(const std::vector<Phases> &runs, double Phases::*member, double scale = 1000) {
    bench::RatioRuns r;
    for (const Phases &p : runs)
        r.values.push_back(p.*member * scale);
    return r;
}

// The sort reference: the same values read once, sorted by std::stable_sort.
double referenceSort(TWidgetFrame &frame, int column, int kind, const QCollator &collator) {
    const auto &rows = frame.Rows();
    // Row numbers are sorted and not the rows, so the frame's order is left as it is.
    std::vector<size_t> idx(rows.size());
    std::iota(idx.begin(), idx.end(), 0);
    // The clock starts before the texts are read into values, so that reading is part of the
    // reference time.
    const auto t0 = Clock::now();
    if (kind == 0) {
        std::vector<int64_t> v(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            // Set anew for each row, so a text that leaves it untouched counts as 0 and not as the
            // value of the row before.
            int32_t x = 0;
            journalfilters::tryReadInt(rows[i]->text(column).toStdString(), x);
            v[i] = x;
        }
        std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return v[a] < v[b]; });
    } else if (kind == 1) {
        std::vector<double> v(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            journalfilters::tryReadDateTime(rows[i]->text(column).toStdString(), v[i]);
        std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return v[a] < v[b]; });
    } else {
        // QCollatorSortKey has no default constructor, so the vector is reserved and appended to
        // where the other two are sized at once. One key is made per row, and comparing keys is
        // much cheaper than collating two strings at each step.
        std::vector<QCollatorSortKey> v;
        v.reserve(rows.size());
        for (const RecordRow *r : rows)
            v.push_back(collator.sortKey(r->text(column)));
        std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return v[a].compare(v[b]) < 0; });
    }
    return seconds(t0, Clock::now());
}

// The printing pieces of a host: the journals frame's report data built into them.
class PrintHost : public JournalsHost {
  public:
    platform::report::DataSet ds{QStringLiteral("DS")};
    platform::report::Template templ;
    platform::report::AliasManager aliases;
    platform::report::Workbook workbook;
    // The part of the build spent in the engine; printBench takes it from the whole to find the
    // time for the data and the aliases alone.
    double generateSeconds = 0;
    platform::report::DataSet *ReportDataSet() override { return &ds; }
    platform::report::Template *ReportTemplate() override { return &templ; }
    platform::report::AliasManager *ReportAliases() override { return &aliases; }
    platform::report::Workbook *ReportWorkbook() override { return &workbook; }
    bool GenerateReport(QString &error) override {
        // Emptied before the clock starts, so that clearing is not counted as generation.
        workbook.clear();
        const auto t0 = Clock::now();
        const bool ok = journalsframe::GenerateJournalReport(templ, workbook, ds, aliases, error);
        generateSeconds = seconds(t0, Clock::now());
        return ok;
    }
};

// Captions in the first row, the fields in the second under a detail and a data band.
void columnTemplate(platform::report::Template &t, const std::vector<journalsframe::ReportColumn> &columns) {
    using namespace platform::report;
    journalsframe::ResetTemplate(t);
    Worksheet &ws = t.worksheet(0);
    for (size_t c = 0; c < columns.size(); ++c) {
        ws.setCellValue(int(c), 0, CellValue::string(columns[c].caption));
        // Names the field of the data set directly, as in [DS.F101], so the bare generation in
        // printBench works without aliases. The data sets must name their fields F and the id.
        ws.setCellValue(int(c), 1, CellValue::string(QStringLiteral("[DS.F%1]").arg(columns[c].fieldId)));
    }
    // Both bands cover row 1, and the detail band is the one tied to DS; the captions in row 0
    // stay outside them.
    ws.setBandDataSet(t.addBand(0, kDetailBandClass, BandOrientation::Horizontal, 1, 1), "DS");
    t.addBand(0, kDataBandClass, BandOrientation::Horizontal, 1, 1);
}

void duplicatesBench(JournalRecordList &list) {
    TWidgetFrame &frame = *list.WidgetFrame;
    // As the texts repeat after 6839 records, records 0 to 3160 of the 10 000 have a partner
    // further on. That makes 3161 pairs, or 6322 rows to keep.
    const int column = 9; // texts "<word> <n>": many values held by several rows
    bench::RatioRuns search, remove, reference, ratio;
    size_t kept = 0, rows = 0;
    for (int i = 0; i < 5; ++i) {
        // The run before has removed rows, so the list is loaded again to give each run the same
        // input.
        list.LoadJournalRecords();
        rows = frame.Rows().size();
        const auto t0 = Clock::now();
        // The result holds the addresses of rows in the frame and not copies, so it must be used
        // before the list is loaded again.
        const QSet<const RecordRow *> keep =
            journalsframe::DuplicateRows(frame.Rows(), [column](const RecordRow &r) { return r.text(column); });
        const auto t1 = Clock::now();
        frame.BeginUpdate();
        // A row's address decides whether it stays, so two rows with the same text are still told
        // apart.
        frame.DeleteRows([&keep](const RecordRow &r) { return !keep.contains(&r); });
        frame.EndUpdate();
        const auto t2 = Clock::now();
        kept = keep.size();
        // The reference: the same texts, already in one list, counted in a hash.
        QStringList texts;
        // The rows without a partner are gone by now, and the reference has to count the full
        // list. Loading and collecting the texts stay outside its time.
        list.LoadJournalRecords();
        for (const RecordRow *r : frame.Rows())
            texts.push_back(r->text(column));
        const auto t3 = Clock::now();
        // Texts are counted with their case folded, so "Щит 5" and "щит 5" make one key with a
        // count of 2. Empty texts are left out and never count as duplicates.
        QHash<QString, int> count;
        for (const QString &t : texts)
            if (!t.isEmpty())
                ++count[t.toCaseFolded()];
        // A second pass is needed because the first of two equal texts cannot know of the other
        // while counting. Each row adds 1 when its text has a count above 1.
        size_t refKept = 0;
        for (const QString &t : texts)
            refKept += !t.isEmpty() && count.value(t.toCaseFolded()) > 1;
        const auto t4 = Clock::now();
        // A check of the two ways against each other; a difference is reported but does not stop
        // the measurement.
        if (refKept != kept)
            std::fprintf(stderr, "the duplicate search kept %zu rows, the reference %zu\n", kept, refKept);
        search.values.push_back(seconds(t0, t1) * 1000);
        remove.values.push_back(seconds(t1, t2) * 1000);
        reference.values.push_back(seconds(t3, t4) * 1000);
        ratio.values.push_back(seconds(t0, t1) / seconds(t3, t4));
    }
    std::printf("duplicate search on %zu rows (%zu kept), ms:\n", rows, kept);
    bench::printRuns("  DuplicateRows", search, "%.1f");
    bench::printRuns("  removing the other rows from the list", remove, "%.1f");
    bench::printRuns("  reference: counting the texts in a hash", reference, "%.1f");
    bench::printRuns("  ratio DuplicateRows / reference", ratio);
    // Leaves the list complete again, as main goes on to print from it.
    list.LoadJournalRecords();
}

void printBench(JournalRecordList &list) {
    journalsframe::ReportSource source;
    // Starts at 1, as column 0 is no field of the journal. The captions become the first row of
    // the report.
    for (int c = 1; c < list.WidgetFrame->ColumnCount(); ++c)
        if (const TDspField *f = list.WidgetFrame->FieldOfColumn(c))
            source.columns.push_back({f->Id, f->DataType, QString::fromStdString(f->Name)});
    for (const RecordRow *r : list.WidgetFrame->Rows()) {
        journalsframe::ReportRow row;
        row.recordId = r->recordId;
        for (int c = 1; c < list.WidgetFrame->ColumnCount(); ++c)
            row.cells.push_back(r->text(c));
        source.rows.push_back(std::move(row));
    }
    // Refers to the list and not to a copy of its long texts, so the list must stay loaded while
    // the source is in use.
    source.longValue = [&list](int32_t rec, int32_t field) { return list.LongValues.find(rec, field); };
    QTemporaryDir dir;
    bench::RatioRuns build, generate, print, bare, ratio;
    int pages = 0;
    for (int i = 0; i < 5; ++i) {
        // A new host for each run gives an empty data set and workbook, so no run works on the
        // rows of another.
        PrintHost host;
        columnTemplate(host.templ, source.columns);
        const auto t0 = Clock::now();
        // Ends the whole report part, since without a workbook there is nothing to print or
        // compare. A failed PDF below is merely reported.
        if (journalsframe::BuildReportData(host, source) != 0) {
            std::fprintf(stderr, "the report was not built\n");
            return;
        }
        // Covers filling, aliases and generation together; this is what the ratio sets against the
        // bare path.
        const double whole = seconds(t0, Clock::now());
        platform::report::PrintEngine engine(QStringLiteral("Оперативный журнал"));
        engine.setOutputFileName(dir.filePath(QStringLiteral("journal%1.pdf").arg(i)));
        QString error;
        const auto t1 = Clock::now();
        if (!engine.printWorkbook(host.workbook, &error))
            std::fprintf(stderr, "printing failed: %s\n", error.toUtf8().constData());
        const double printed = seconds(t1, Clock::now());
        pages = platform::report::workbookPageCount(host.workbook);

        // The same data straight into a data set and the bare engine.
        platform::report::DataSet ds(QStringLiteral("DS"));
        platform::report::Template t;
        columnTemplate(t, source.columns);
        platform::report::Workbook formed;
        // The clock starts before the fields are added, so this time also holds both the filling
        // and the generation.
        const auto t2 = Clock::now();
        for (const journalsframe::ReportColumn &c : source.columns)
            ds.addField(QStringLiteral("F%1").arg(c.fieldId), platform::report::FieldType::String, 1000);
        ds.createDataSet();
        for (const journalsframe::ReportRow &r : source.rows) {
            ds.append();
            for (int c = 0; c < r.cells.size(); ++c)
                ds.setValue(c, platform::report::CellValue::string(r.cells[c]));
            ds.post();
        }
        ds.first();
        platform::report::GenerateRequest request;
        request.templ = &t;
        request.target = &formed;
        request.dataSets = {&ds};
        if (!platform::report::generate(request).ok())
            std::fprintf(stderr, "bare generation failed\n");
        const double plain = seconds(t2, Clock::now());

        // If the whole took 900 ms and the engine 600, building gets the remaining 300.
        build.values.push_back((whole - host.generateSeconds) * 1000);
        generate.values.push_back(host.generateSeconds * 1000);
        print.values.push_back(printed * 1000);
        bare.values.push_back(plain * 1000);
        ratio.values.push_back(whole / plain);
    }
    std::printf("a report of %zu rows x %zu columns (%d pages), ms:\n", source.rows.size(), source.columns.size(), pages);
    bench::printRuns("  building DS and the aliases", build, "%.0f");
    bench::printRuns("  generating (engine with the template script host)", generate, "%.0f");
    bench::printRuns("  printing to PDF", print, "%.0f");
    bench::printRuns("  bare generation of the same data", bare, "%.0f");
    bench::printRuns("  ratio build and generate / bare generation", ratio);
}

} // namespace

int main(int argc, char **argv) {
    // Keeps a platform set from outside and falls back to offscreen, so the bench runs without a
    // display. It has to be done before the QApplication is made.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    testing_support::TempProject project;
    const std::string file = project.path("Base/Ziveredaze.fdb");
    // The folder must exist before the database file is created in it.
    QDir().mkpath(QString::fromStdString(project.path("Base")));
    {
        // The attachment lives for this block alone, so it is closed before the data module
        // connects to the same file.
        fb::Attachment db;
        journaldb::schema::createDatabase(db, {file, "SYSDBA", {}, "WIN1251", {}});
        // The referenced journal: 100 records.
        fb::Transaction tr(db);
        // Field 901 of this journal is the target of field 5 in both bench journals, whose values
        // are the record ids 1 to 100 made here.
        tr.execute("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (9, 'Подстанции', 9)");
        tr.execute("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (901, 9, 'Название', 1, 37)");
        for (int r = 1; r <= 100; ++r)
            tr.execute("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (?, 9, ?, ?)",
                       {int64_t(r), int64_t(r), "<XML_ATTRIBUTES F901=\"ПС " + std::to_string(r) + "\"/>"});
        // A deep reference book: a chain of 50 folders (as deep as the folder path allows), 200
        // records in each.
        for (int d = 1; d <= 50; ++d) {
            // Each folder hangs under the one before it, the first under 0. The last value is the
            // count of subfolders: 1 for folders 1 to 49 and 0 for folder 50.
            tr.execute("INSERT INTO DIR_FOLDERS (ID, PARENTID, FULL_PATH, NAME, NUMBER, CCOUNT) VALUES (?, ?, ?, ?, 1, ?)",
                       {int64_t(d), int64_t(d - 1), "d" + std::to_string(d), "d" + std::to_string(d), int64_t(d < 50)});
            // The book has one field, kept at its top folder; its id 1 is the F1 in the records of
            // all 50 folders.
            if (d == 1)
                tr.execute("INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE) VALUES (1, 1, 'Имя', 1, 37)");
            // Record ids are folder * 1000 + r, so folder 50 has 50000 to 50199. With 200 records
            // per folder no two ranges meet.
            for (int r = 0; r < 200; ++r)
                tr.execute("INSERT INTO DIR_RECORDS (ID, FOLDER_ID, NUMBER, XML_FIELD) VALUES (?, ?, ?, ?)",
                           {int64_t(d * 1000 + r), int64_t(d), int64_t(r),
                            "<XML_FIELD F1=\"Запись " + std::to_string(r) + "\"/>"});
        }
        // A wide reference book: 10 000 folders below one.
        tr.execute("INSERT INTO DIR_FOLDERS (ID, PARENTID, FULL_PATH, NAME, NUMBER, CCOUNT) VALUES (500, 0, 'Широкий', "
                   "'Широкий', 2, 10000)");
        {
            fb::Statement st(tr, "INSERT INTO DIR_FOLDERS (ID, PARENTID, FULL_PATH, NAME, NUMBER, CCOUNT) VALUES (?, 500, ?, ?, ?, 0)");
            for (int d = 0; d < 10000; ++d) {
                const std::string name = "Папка " + std::to_string(d);
                // Ids 1000 to 10999 stay clear of the chain's 1 to 50 and of the book's own 500.
                st.setInt(0, 1000 + d);
                // The texts bound here are given as Windows-1251 bytes, the character set the
                // database was created with, and the source text is UTF-8.
                st.setText(1, platform::toCp1251("Широкий\\" + name));
                st.setText(2, platform::toCp1251(name));
                st.setInt(3, d);
                st.execute();
            }
        }
        // Must come before fillJournal, which works in transactions of its own and refers to field
        // 901.
        tr.commit();
        fillJournal(db, 1, 10000);
        fillJournal(db, 2, 100000);
    }
    project.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base/Ziveredaze.fdb\r\nUserName=SYSDBA\r\n");
    journaldb::setProjectFile(project.projectFile());
    // The same name as in the USER_SETTINGS rows, so the field settings stored by fillJournal
    // belong to this user.
    journaldb::buildProfile().currentUser = [] { return std::string("BENCH"); };
    TDM dm;
    // runProcedure, plainSelect and openOnce reach the database through this global, so it is set
    // before any of them runs.
    DM = &dm;
    dm.ReadDBSettings();
    if (!dm.Connect(false)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }

    QWidget host;
    JournalRecordList list(&host);
    // In the order of the journals filled above: entry k belongs to journal k + 1.
    const int sizes[] = {10000, 100000};
    for (int k = 0; k < 2; ++k) {
        // Done on entering the second turn, before journal 1 is closed, so the duplicate search
        // and the report work on its 10 000 rows.
        if (k == 1) {
            // Journal 1 is open: all its 10 000 rows.
            list.SetLinks({});
            list.LoadJournalRecords();
            duplicatesBench(list);
            printBench(list);
        }
        const int journal = k + 1;
        // The columns of the last journal are closed before the list is switched, and the new ones
        // are loaded before any sort column is set on them.
        list.CloseJournalColumns();
        list.SetJournal(journal, "bench");
        if (list.LoadJournalColumns() != 0)
            return 1;
        // Sorted by the text column 8, as a user's stored sort would.
        list.WidgetFrame->SetSortColumn(8, false);
        for (bool filtered : {false, true}) {
            // One opening whose figures are dropped, for each journal and each filter setting.
            openOnce(list, journal, filtered); // warm
            std::vector<Phases> runs;
            for (int i = 0; i < 5; ++i)
                runs.push_back(openOnce(list, journal, filtered));
            std::printf("opening %d records, %s (%zu rows listed), ms:\n", sizes[k],
                        filtered ? "three filters through the record test" : "no filters", runs[0].rows);
            bench::printRuns("  plain SELECT of the blobs", field(runs, &Phases::plain), "%.0f");
            bench::printRuns("  GET_DOC_RECORDS", field(runs, &Phases::procedure), "%.0f");
            bench::printRuns("  row filling through the fields", field(runs, &Phases::fill), "%.0f");
            bench::printRuns("  reference texts", field(runs, &Phases::references), "%.0f");
            bench::printRuns("  sort by a text column", field(runs, &Phases::sort), "%.0f");
            bench::printRuns("  whole load (LoadJournalRecords)", field(runs, &Phases::whole), "%.0f");
            bench::RatioRuns procRatio, wholeRatio;
            for (const Phases &p : runs) {
                // Each ratio sets two times of the same run against each other, so a slow spell of
                // the machine touches both sides.
                procRatio.values.push_back(p.procedure / p.plain);
                wholeRatio.values.push_back(p.whole / p.plain);
            }
            bench::printRuns("  ratio GET_DOC_RECORDS / plain SELECT", procRatio);
            bench::printRuns("  ratio whole load / plain SELECT", wholeRatio);
        }
    }

    // Sorting 100 000 rows (journal 2 is open: all its rows).
    list.SetLinks({});
    list.LoadJournalRecords();
    {
        TWidgetFrame &frame = *list.WidgetFrame;
        // Under the plain C locale the collator would go by character codes, so Russian rules are
        // used there; any other system locale is taken as it is.
        QCollator collator(QLocale::system().language() == QLocale::C ? QLocale(QLocale::Russian, QLocale::Russia)
                                                                      : QLocale::system());
        collator.setCaseSensitivity(Qt::CaseSensitive);
        // The last number picks the branch in referenceSort: 0 reads integers, 1 dates, 2 makes
        // collation keys. It must suit the type of the column beside it.
        const struct {
            const char *what;
            int column, kind;
        } sorts[] = {{"integer", 1, 0}, {"date", 3, 1}, {"text", 9, 2}};
        std::printf("sorting %d rows, ms (the frame's sort | std::stable_sort of the values read once):\n",
                    frame.RowCount());
        for (const auto &s : sorts) {
            bench::RatioRuns ours, ref, ratio;
            for (int i = 0; i < 5; ++i) {
                // Takes back the sort of the run before, outside the timing, so that each click
                // begins from the same state.
                frame.UndoSort();
                const auto t0 = Clock::now();
                frame.HeaderClick(s.column, Qt::NoModifier);
                const double a = seconds(t0, Clock::now());
                const double b = referenceSort(frame, s.column, s.kind, collator);
                ours.values.push_back(a * 1000);
                ref.values.push_back(b * 1000);
                ratio.values.push_back(a / b);
            }
            bench::printRuns(std::string("  ") + s.what + ", the frame", ours, "%.0f");
            bench::printRuns(std::string("  ") + s.what + ", reference", ref, "%.0f");
            bench::printRuns(std::string("  ") + s.what + ", ratio", ratio);
        }
    }

    // GET_DIR_RECORDS over the chain of 50 folders (10 000 records).
    {
        bench::RatioRuns proc, plain, ratio;
        for (int i = 0; i < 5; ++i) {
            // Both queries run in one transaction and their results are fetched whole, as the row
            // counts are taken from them.
            TDM::Work w = dm.IBTr();
            auto t0 = Clock::now();
            const size_t a = w.query("SELECT FOLDER_PATH, ID, XML_FIELD FROM GET_DIR_RECORDS(1)").size();
            auto t1 = Clock::now();
            // Reads the table without a condition. That matches the tree below folder 1, since the
            // chain holds all the records there are, 50 * 200 = 10 000, and the wide book has
            // none.
            const size_t b = w.query("SELECT FOLDER_ID, ID, XML_FIELD FROM DIR_RECORDS ORDER BY FOLDER_ID, NUMBER").size();
            auto t2 = Clock::now();
            w.commit();
            // Equal counts show that both sides read the same number of rows; a difference is
            // reported and the run goes on.
            if (a != b)
                std::fprintf(stderr, "GET_DIR_RECORDS gave %zu rows, the select %zu\n", a, b);
            proc.values.push_back(seconds(t0, t1) * 1000);
            plain.values.push_back(seconds(t1, t2) * 1000);
            ratio.values.push_back(seconds(t0, t1) / seconds(t1, t2));
        }
        std::printf("GET_DIR_RECORDS over 50 nested folders (10 000 records), ms:\n");
        bench::printRuns("  GET_DIR_RECORDS", proc, "%.0f");
        bench::printRuns("  plain SELECT", plain, "%.0f");
        bench::printRuns("  ratio", ratio);
    }
    // Expanding the book of 10 000 folders, as a click on its node does.
    {
        bench::RatioRuns window, plain, ratio;
        size_t folders = 0;
        for (int i = 0; i < 5; ++i) {
            // A new window for each run, because a book already expanded once would have its
            // folders in the tree.
            TfrmDirectories w(false, nullptr);
            w.show();
            QApplication::processEvents();
            // Found by the folder id 500 stored at the node, so its place in the tree and its
            // caption do not matter.
            QTreeWidgetItem *book = nullptr;
            for (int k = 0; k < w.ElTrDirFolders->topLevelItemCount(); ++k)
                if (w.ElTrDirFolders->topLevelItem(k)->data(0, TfrmDirectories::FolderIdRole).toInt() == 500)
                    book = w.ElTrDirFolders->topLevelItem(k);
            if (!book) {
                std::fprintf(stderr, "the wide book is not listed\n");
                break;
            }
            auto t0 = Clock::now();
            book->setExpanded(true);
            // Work and painting queued by the expansion are handled inside the timing, as a user
            // would wait for them too.
            QApplication::processEvents();
            auto t1 = Clock::now();
            folders = size_t(book->childCount());
            {
                TDM::Work wk = dm.IBTr();
                // The same folders under 500, in order of their number, read without building any
                // tree items.
                wk.query("SELECT ID, NAME, CCOUNT FROM DIR_FOLDERS WHERE PARENTID = ? ORDER BY NUMBER", {int64_t(500)});
                wk.commit();
            }
            auto t2 = Clock::now();
            window.values.push_back(seconds(t0, t1) * 1000);
            plain.values.push_back(seconds(t1, t2) * 1000);
            ratio.values.push_back(seconds(t0, t1) / seconds(t1, t2));
        }
        std::printf("expanding a reference book of %zu folders, ms:\n", folders);
        bench::printRuns("  the reference books window", window, "%.0f");
        bench::printRuns("  plain SELECT of the folders", plain, "%.0f");
        bench::printRuns("  ratio", ratio);
    }
    // The list is closed while the connection still stands; the global is reset last, before dm
    // itself goes out of scope.
    list.CloseJournalColumns();
    dm.Disconnect();
    DM = nullptr;
    return 0;
}
