// (1) A project of 20 archive databases x 5 000 parameters loaded and linked to a catalogue of
//     50 000 passports, with the database tree filled, beside a plain pugixml parse of the same
//     files on one thread, five runs (target: at most 2 x in processor time of all threads, which
//     counts any thread the load may use; its wall time is printed beside).
// (2) The passport pane refreshed under the filter "Только неархивируемые" over 5 000 and 50 000
//     passports (the time should grow linearly).
// (3) Clearing a version-10 database of 365 day tables ("Все записи" and a range) beside dropping
//     the same tables through the client API in one transaction (target: at most 1.5 x).
#include "RatioRuns.h"
#include "Archive/ArchiveDb/ArchiveCreate.h"
#include "Archive/ArchiveDb/ArchiveStore.h"
#include "Archive/JLgCfgFrames/TDMIB.h"
#include "JLgCfgMain.h"
#include "JLgCfgTrees.h"

#include "CommonUnits/JLgCfgTypes.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/FirebirdEnv.h"
#include "Platform/InstallSettings.h"
#include "TempProject.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <pugixml.hpp>

using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Processor time of the whole process (all its threads), in seconds.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A catalogue of n passports in groups of 1000.
void makeCatalogue(int n) {
    FreePassportTree();
    PasspTree = new TPasspGroup();
    for (int g = 0; g * 1000 < n; ++g) {
        auto group = std::make_unique<TPasspGroup>();
        group->Name = "Группа " + std::to_string(g + 1);
        group->Parent = PasspTree;
        group->Kind = 4;
        for (int i = g * 1000; i < std::min(n, (g + 1) * 1000); ++i) {
            auto p = std::make_unique<TJLgPassport>();
            p->StId = 0;
            p->Type = 1;
            p->GrId = static_cast<uint8_t>(g + 1);
            p->PsId = static_cast<uint16_t>(i + 1);
            p->Cipher = "P" + std::to_string(i + 1);
            p->Parent = group.get();
            group->Passports.push_back(std::move(p));
        }
        PasspTree->Groups.push_back(std::move(group));
    }
    PasspTree->BuildIndex();
}

void benchLoad() {
    constexpr int kDBs = 20, kParams = 5000, kPassports = 50000;
    testing_support::TempProject project;
    makeCatalogue(kPassports);
    {
        TJStation st;
        st.Init(project.folder(), 0, "Станция");
        for (int d = 0; d < kDBs; ++d) {
            TJDB *db = st.AddDB();
            db->GUID = platform::Guid::create();
            db->Name = "БД " + std::to_string(d + 1);
            db->Loaded = db->Modified = true;
            auto g = std::make_unique<TDBGroup>(db, nullptr);
            g->Name = "Группа";
            for (int k = 0; k < kParams; ++k) {
                auto p = std::make_unique<TDBParam>();
                p->ParID = k + 1;
                p->Key = {0, 1, 0, static_cast<uint16_t>((d * kParams + k) % kPassports + 1)};
                p->Cipher = "P" + std::to_string(p->Key.PsId);
                p->Name = "Параметр " + std::to_string(k + 1);
                p->DB = db;
                p->Group = k % 2 ? g.get() : nullptr;
                (k % 2 ? g->Params : db->Params).push_back(std::move(p));
            }
            db->Groups.push_back(std::move(g));
        }
        st.Save();
    }
    const std::string folder = TJStation::StationFolder(project.folder(), 0);
    QStringList files = QDir(QString::fromStdString(folder)).entryList({"*.xml"}, QDir::Files);
    // Five runs, each the plain parse and then the load, their ratio kept run by run.
    double plain = 0, ours = 0, plainCpu = 0, oursCpu = 0;
    bench::RatioRuns ratios, cpuRatios;
    for (int run = 0; run < 5; ++run) {
        const double c0 = cpuSeconds();
        auto t0 = Clock::now();
        size_t nodes = 0;
        for (const QString &f : files) {
            pugi::xml_document doc;
            doc.load_file((folder + f.toStdString()).c_str());
            nodes += doc.first_child() ? 1 : 0;
        }
        auto t1 = Clock::now();
        const double c1 = cpuSeconds();
        plain = seconds(t0, t1);
        TJStation st;
        st.Init(project.folder(), 0, "Станция");
        st.Load();
        jlgcfg::TNodeModel tree("VTDBs");
        jlgcfg::TNode *sn = tree.AddNode(tree.Root(), jlgcfg::nkStation, &st);
        for (auto &db : st.DBs)
            jlgcfg::FillTree(tree, tree.AddNode(sn, jlgcfg::nkDB, db.get()), *db);
        auto t2 = Clock::now();
        const double c2 = cpuSeconds();
        ours = seconds(t1, t2);
        plainCpu = c1 - c0;
        oursCpu = c2 - c1;
        ratios.values.push_back(ours / plain);
        cpuRatios.values.push_back(oursCpu / plainCpu);
        if (run == 0) {
            int linked = 0;
            for (auto &db : st.DBs)
                for (auto &p : db->Params)
                    linked += p->Passport ? 1 : 0;
            std::printf("  loaded %zu databases, %d parameters each, directly in a database linked: %d\n", st.DBs.size(),
                        st.DBs.empty() ? 0 : st.DBs[0]->CountParams(), linked);
        }
        for (auto &db : st.DBs)
            db.reset(); // the parameters let their passports go
    }
    std::printf("(1) project load (files, linking, tree): %.3f s; plain pugixml parse: %.3f s (last run); processor "
                "time %.3f s and %.3f s\n",
                ours, plain, oursCpu, plainCpu);
    // The processor time of all threads is the target, so a load on more threads gains nothing from
    // them against the one-thread parse; the wall time is shown beside it.
    bench::printRatio("    processor time (all threads), project load / plain parse", cpuRatios, 2, bench::Goal::AtMost);
    bench::printRuns("    wall time, project load / plain parse", ratios);
}

void benchRefresh() {
    jlgcfg::TfrmJLgCfgMain form(QStringList{"/nonexistent/none.vpr"});
    for (int n : {5000, 50000}) {
        makeCatalogue(n);
        PasspTreeFilter = 2;
        form.RefreshPassportTree();
        const int runs = 5;
        auto t0 = Clock::now();
        for (int i = 0; i < runs; ++i)
            form.RefreshPassportTree();
        const double per = seconds(t0, Clock::now()) / runs;
        std::printf("(2) RefreshPassportTree, filter 2, %d passports: %.2f ms per refresh\n", n, per * 1000);
    }
    PasspTreeFilter = 0;
    FreePassportTree();
}

void makeYear(const std::string &file) {
    archivedb::createArchiveFile(file, install::adminUser(), install::adminPassword(),
                                 "{11111111-2222-3333-4444-555555555555}", "bench", 10, 10);
    archivedb::ArchiveConnection c(file, install::adminUser(), install::adminPassword());
    c.open();
    std::vector<archivedb::Chunk> chunks;
    archivedb::Day d{2025, 1, 1};
    for (int i = 0; i < 365; ++i, d = archivedb::nextDay(d)) {
        const int64_t start = archivedb::dayStartFileTime(d);
        archivedb::Entry a, b;
        a.recordTime = start + 43200LL * 10000000;
        b.recordTime = start + 43260LL * 10000000;
        a.sample.TagQuality = b.sample.TagQuality = 192;
        a.sample.ValueType = b.sample.ValueType = 1;
        chunks.push_back({1, {a, b}});
    }
    c.writeChunks(chunks, true);
}

double clearOurs(const std::string &file, double begin, double end, int &statements) {
    TDBIBCfg cfg;
    cfg.FileName = file;
    cfg.UserName = install::adminUser();
    cfg.Password = install::adminPassword();
    TDMIB dm("/", 0);
    auto t0 = Clock::now();
    dm.ClearData(cfg, 10, begin, end, true);
    dm.Commit();
    statements = dm.StatementCount;
    return seconds(t0, Clock::now());
}

double dropDirect(const std::string &file, int &statements) {
    fb::Attachment db;
    db.attach(file, install::adminUser(), install::adminPassword());
    auto t0 = Clock::now();
    fb::Transaction tr(db);
    archivedb::Day d{2025, 1, 1};
    statements = 0;
    for (int i = 0; i < 365; ++i, d = archivedb::nextDay(d), ++statements)
        tr.execute("DROP TABLE " + archivedb::dayTableName(d));
    tr.commit();
    return seconds(t0, Clock::now());
}

void benchClear() {
    testing_support::TempFolder dir;
    const std::string model = dir.file("model.fdb");
    makeYear(model);
    auto copy = [&](const char *name) {
        const std::string f = dir.file(name);
        QFile::copy(QString::fromStdString(model), QString::fromStdString(f));
        return f;
    };
    int ourStatements = 0, refStatements = 0, rangeStatements = 0;
    const double all = clearOurs(copy("all.fdb"), 0, 0, ourStatements);
    const double ref = dropDirect(copy("ref.fdb"), refStatements);
    // A range across the year: from 1 March 12:00:30 (inside a chunk) to 1 September.
    const double mar1 = 45717 + 0.5 + 30.0 / 86400, sep1 = 45901;
    const double range = clearOurs(copy("range.fdb"), mar1, sep1, rangeStatements);
    const double ratio = all / ref;
    std::printf("(3) clearing 365 day tables, all: %.3f s, %d statements; direct drop in one transaction: %.3f s, %d "
                "statements; ratio %.2f x (target <= 1.5 x: %s)\n",
                all, ourStatements, ref, refStatements, ratio, ratio <= 1.5 ? "met" : "not met");
    std::printf("    a range (1 March 12:00:30 to 1 September): %.3f s, %d statements\n", range, rangeStatements);
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("VERAN_NO_MESSAGE_BOXES", "1");
    QApplication app(argc, argv);
    platform::ensureFirebirdEnvironment();
    // An argument "1", "2" or "3" runs only that part (for profiling).
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only.isEmpty() || only == "1")
        benchLoad();
    if (only.isEmpty() || only == "2")
        benchRefresh();
    if (only.isEmpty() || only == "3")
        benchClear();
    return 0;
}
