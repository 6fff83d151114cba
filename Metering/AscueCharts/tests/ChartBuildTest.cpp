// Chart building over a real energy-structure tree (embedded journal database) with a scripted
// host: the requests' parameters, sets, units and captions, the ratio factors, drops on a chart,
// the alignment of two windows, chart files, and one chain through the real archive reader.
#include "LoadAnalyzerChart.h"

#include "ChartStream.h"
#include "DlgPalette.h"
#include "TreeFixture.h"

#include "ArchiveReaderBinding.h"
#include "ArchiveTestProject.h"

#include "Platform/Chart/Chart.h"
#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"
#include "Platform/ModuleLoader.h"

#include <QAction>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using platform::format::encodeDateTime;

namespace {

// What the scripted callbacks answer. They carry no context argument, so they find the current
// test's Script through g_script.
struct Script {
    std::map<int32_t, std::pair<int32_t, int32_t>> kt; // record -> ratios; absent: GetKT fails
    std::string guid = "{ARCHIVE}";
    int ktCalls = 0;
};
Script *g_script = nullptr;

// The pointer stays valid only while guid is unchanged; the archive test therefore assigns guid
// before building its chart.
const char *guidOf(int32_t) { return g_script->guid.c_str(); }
// Parameter ids: code * 10000 + point.
int32_t paramId(const char *, const TR_PasspAddr *a) { return a->GroupID * 10000 + a->PasspID; }
// For an unknown record it returns 0 and leaves both outputs unwritten.
uint8_t getKT(int32_t rec, int32_t *ktt, int32_t *ktn) {
    ++g_script->ktCalls;
    auto it = g_script->kt.find(rec);
    if (it == g_script->kt.end())
        return 0;
    *ktt = it->second.first;
    *ktn = it->second.second;
    return 1;
}
// Reports zero records and never calls the callback, so charts are built with their profiles but
// without samples.
int32_t noData(const char *, int32_t, const int32_t *, double, double, TPRDataCallback, void *) { return 0; }
// Local time and UTC coincide, which keeps the dates of a request unshifted.
double same(double d) { return d; }

class Build : public tree_test::Tree {
  protected:
    // The base SetUp comes first because it provides the api and tree used here. Units, palette,
    // DispAPI and ChartStruct are process-wide, so they are reset for every test; otherwise one
    // test's request would shape the next one's chart.
    void SetUp() override {
        tree_test::Tree::SetUp();
        g_script = &script;
        ClearPhysUnits();
        InitChartUnits();
        SetDefaultPalette();
        DispAPI = api;
        DispAPI.GetDBTPGUID = guidOf;
        DispAPI.GetDBParamID = paramId;
        DispAPI.GetKT = getKT;
        DispAPI.GetDBParamsDataUTC = noData;
        DispAPI.LocalTimeToUTC = same;
        DispAPI.UTCToLocalTime = same;
        VTAscue1 = tree.get();
        ChartStruct = TChartStruct{};
        ChartStruct.BeginDate = encodeDateTime(2026, 3, 5);
        ChartStruct.EndDate = ChartStruct.BeginDate;
        // Collects windows that the charting code creates itself, so that TearDown can delete
        // them.
        RegisterChart = [this](TFrmViewData *w) { windows.push_back(w); };
        // substation / point P (101) / points Q (102), R (103, reverted) / point S (104) below R
        const int32_t sub = insert(0, "ПС Демо", 0, 0, 0, true);
        const int32_t p = insert(sub, "P", 1, 101, 2);
        insert(p, "Q", 1, 102, 2);
        const int32_t r = insert(p, "R", 1, 103, -1);
        insert(r, "S", 1, 104, 2);
        insert(sub, "Секция", 0);
        tree->SetRootValue(0);
        // A std::function, because the lambda calls itself. Each node is initialised before its
        // children are walked, so the whole tree is loaded and find() can reach S at the bottom.
        std::function<void(TAscueNode *)> load = [&](TAscueNode *n) {
            tree->InitNode(n);
            for (auto &c : n->Children)
                load(c.get());
        };
        load(tree->Model()->root());
        // Only P and Q have ratios. R and S are left out, so GetKT fails for them.
        script.kt[101] = {100, 60};
        script.kt[102] = {5, 1};
    }
    // Windows are deleted first, while the tree, the callbacks and the script they may use still
    // exist. The hooks are cleared next, because RegisterChart captures this fixture.
    void TearDown() override {
        for (TFrmViewData *w : windows)
            delete w;
        VTAscue1 = nullptr;
        RegisterChart = nullptr;
        DoOnChartDragDrop = nullptr;
        DoOnChartDragOver = nullptr;
        DispAPI = TASCUEAddonInit{};
        g_script = nullptr;
        tree_test::Tree::TearDown();
        ClearPhysUnits();
    }
    // A failed ASSERT here leaves only this helper, and the calling test goes on. Names are added
    // to one selection, so several nodes can be selected together.
    void select(std::initializer_list<const char *> names) {
        tree->clearSelection();
        for (const char *n : names) {
            TAscueNode *node = find(n);
            ASSERT_NE(node, nullptr) << n;
            tree->selectionModel()->select(tree->Model()->indexOf(node),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    TFrmViewData *build() {
        TFrmViewData *w = NewChart();
        // RegisterChart may already have stored the window. Adding it again would make TearDown
        // delete it twice.
        if (w && std::find(windows.begin(), windows.end(), w) == windows.end())
            windows.push_back(w);
        return w;
    }
    // Keeps the order of the set, so comparisons check the sequence of profiles as well as their
    // ids.
    static std::vector<int32_t> pars(const TProfilsAlg *a, int set) {
        std::vector<int32_t> v;
        const size_t n = set == 1 ? a->Set1Count() : a->Set2Count();
        for (size_t i = 0; i < n; ++i)
            v.push_back((set == 1 ? a->ProfSet1(i) : a->ProfSet2(i))->Par1());
        return v;
    }
    Script script;
    std::vector<TFrmViewData *> windows;
};

TEST_F(Build, HalfHourActiveOfOnePointAndItsReversedTwin) {
    select({"P"});
    TFrmViewData *w = build();
    ASSERT_NE(w, nullptr);
    TProfilsAlg *a = w->ProfilsAlg;
    ASSERT_EQ(a->Set1Count(), 1u);
    const TProfil *p = a->ProfSet1(0);
    // paramId turns code 90 and point 101 into 900101. The opposite direction, code 91, becomes
    // Par2.
    EXPECT_EQ(p->Par1(), 90 * 10000 + 101);
    EXPECT_EQ(p->Par2(), 91 * 10000 + 101);
    EXPECT_EQ(p->Kind(), pkPwrHhr);
    EXPECT_TRUE(a->TimeStampInTail());
    EXPECT_EQ(p->Ktr(), 6000.0L); // ki x ku
    EXPECT_EQ(w->VPL->UnitsData()->Capt(), "кВт");
    EXPECT_EQ(w->VPL->UnitsGSum()->Capt(), "кВтч");
    // A power held for half an hour gives half as many kilowatt-hours, so a sum of 30-minute
    // values is multiplied by 0.5.
    EXPECT_DOUBLE_EQ(w->VPL->KGSum(), 0.5);
    EXPECT_EQ(w->FormCaption, "ПС Демо, P, 30-мин. срезы акт. мощности");
    EXPECT_EQ(w->pRefreshConfirmation, &GvRefreshConfirmation);
    EXPECT_TRUE(static_cast<bool>(DoOnChartDragDrop));
    // The reverted point takes its parameters the other way round; an unread ratio warns.
    select({"R"});
    w = build();
    ASSERT_NE(w, nullptr);
    p = w->ProfilsAlg->ProfSet1(0);
    EXPECT_EQ(p->Par1(), 91 * 10000 + 103);
    EXPECT_EQ(p->Par2(), 90 * 10000 + 103);
    // R is not in script.kt, so its ratio cannot be read: the factor falls back to 1 and the
    // caption carries the warning.
    EXPECT_EQ(p->Ktr(), 1.0L);
    EXPECT_NE(p->Caption().find("(Внимание! KTT="), std::string::npos) << p->Caption();
}

TEST_F(Build, PeriodsTariffsAndGroupings) {
    struct C {
        TArcPrd prd;
        TEnergyKind ek;
        TSubTarif tarif;
        TGrouping grp;
        const char *node;
        std::vector<int32_t> set1, set2;
        std::string caption;
    };
    const int Q = 102, R = 103, P = 101;
    // A tariff selects another parameter for daily energy, 317 for reactive tariff 2. For
    // half-hour power it changes only the caption and the code stays 90. In the group cases R
    // contributes code 91, because it is reverted.
    const std::vector<C> cases = {
        {ap1DAY, ekReactive, stTarif2, grOne, "P", {317 * 10000 + P}, {}, "ПС Демо, P, суточное потребление реакт. энергии (тариф №2)"},
        {ap30MIN, ekActive, stTarif2, grOne, "P", {90 * 10000 + P}, {}, "ПС Демо, P, 30-мин. срезы акт. мощности (тариф №2)"},
        {ap1MONTH, ekActive, stSumTarif, grOne, "P", {120 * 10000 + P}, {}, "ПС Демо, P, месячное потребление акт. энергии"},
        // the point in set 2, the two below it in set 1, the third level not used
        {ap30MIN, ekActive, stSumTarif, grGroup, "P", {90 * 10000 + Q, 91 * 10000 + R}, {90 * 10000 + P}, ""},
        // sub-groups from the substation: P in set 2, its points in set 1
        {ap30MIN, ekActive, stSumTarif, grSubGroups, "ПС Демо", {90 * 10000 + Q, 91 * 10000 + R}, {90 * 10000 + P}, ""},
    };
    for (const C &c : cases) {
        // All four request fields are set in every case, so nothing carries over from the previous
        // one.
        ChartStruct.DataPrd = c.prd;
        ChartStruct.Energy = c.ek;
        ChartStruct.Tarif = c.tarif;
        ChartStruct.Grouping = c.grp;
        select({c.node});
        TFrmViewData *w = build();
        ASSERT_NE(w, nullptr) << c.node;
        EXPECT_EQ(pars(w->ProfilsAlg, 1), c.set1) << c.caption;
        EXPECT_EQ(pars(w->ProfilsAlg, 2), c.set2) << c.caption;
        // An empty caption marks a case whose title is not checked.
        if (!c.caption.empty())
            EXPECT_EQ(w->FormCaption, c.caption);
    }
    // grAll of load profiles ends silently; a structural node of one point gives its message.
    ChartStruct.Grouping = grAll;
    // The period is still ap30MIN from the last case, so this request is for load profiles.
    select({"P"});
    EXPECT_EQ(build(), nullptr);
    ChartStruct.Grouping = grOne;
    ChartStruct.Tarif = stSumTarif;
    select({"Секция"});
    // Cleared so that back() below can only be a message from this build.
    boxes.clear();
    EXPECT_EQ(build(), nullptr);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("не является точкой учета электроэнергии"), std::string::npos);
}

TEST_F(Build, ValueChartsCodesUnitsCaptionsAndRatios) {
    ChartStruct.DataKind = dkValue;
    struct C {
        std::set<TValKind> values;
        std::set<TPhases> phases;
        std::vector<int32_t> codes;
        std::string units;
        // Current takes ki alone and voltage ku alone. Power takes both and is scaled to
        // thousands: 100 x 60 x 0.001 = 6. Cosine and frequency stay at 1.
        long double k; // the factor of the first profile (point P: ki 100, ku 60)
    };
    // phABC adds no voltage code: four phases give only 50, 51 and 52. Power does have a code for
    // the sum, 10 against 11 for phase A. As soon as S is among the values the units become "кВА".
    const std::vector<C> cases = {
        {{vkI}, {phA, phC}, {53, 55}, "А", 100},
        {{vkU}, {phA, phB, phC, phABC}, {50, 51, 52}, "В", 60},
        {{vkCos}, {phABC}, {70}, " ", 1},
        {{vkF}, {phABC}, {74}, "Гц", 1},
        {{vkP, vkQ}, {phABC}, {10, 14}, "кВт/кВАр", 6000 * 0.001L},
        {{vkP, vkS}, {phABC}, {10, 18}, "кВА", 6000 * 0.001L},
        {{vkQ, vkS}, {phABC}, {14, 18}, "кВА", 6000 * 0.001L},
        {{vkP, vkQ, vkS}, {phA}, {11, 15, 19}, "кВА", 6000 * 0.001L},
    };
    select({"P"});
    for (const C &c : cases) {
        ChartStruct.Values = c.values;
        ChartStruct.Phases = c.phases;
        TFrmViewData *w = build();
        ASSERT_NE(w, nullptr);
        std::vector<int32_t> codes;
        // Integer division drops the point from the id: 530101 / 10000 = 53.
        for (size_t i = 0; i < w->ProfilsAlg->Set1Count(); ++i)
            codes.push_back(w->ProfilsAlg->ProfSet1(i)->Par1() / 10000);
        EXPECT_EQ(codes, c.codes) << c.units;
        EXPECT_EQ(w->VPL->UnitsData()->Capt(), c.units);
        // Compared with a tolerance because 0.001 has no exact binary form.
        EXPECT_NEAR(static_cast<double>(w->ProfilsAlg->ProfSet1(0)->Ktr()), static_cast<double>(c.k), 1e-9) << c.units;
        // These charts have no opposite direction, and -1 stands for the absent second parameter.
        EXPECT_EQ(w->ProfilsAlg->ProfSet1(0)->Par2(), -1);
    }
    // Grouping by group with three phases: the first caption carries the point, the next two not;
    // the points below carry their own texts.
    ChartStruct.Values = {vkI};
    ChartStruct.Phases = {phA, phB, phC};
    ChartStruct.Grouping = grGroup;
    TFrmViewData *w = build();
    ASSERT_NE(w, nullptr);
    const TProfilsAlg *a = w->ProfilsAlg;
    // Three points by three phases. Profiles run point by point, so the index is point x 3 +
    // phase: 3 is Q in phase A, 5 is Q in phase C, 6 is R in phase A.
    ASSERT_EQ(a->Set1Count(), 9u); // P, Q, R; S is on level 2
    EXPECT_EQ(a->ProfSet1(0)->Caption(), CaptionOf(53) + " " + tree->NodeText(find("P"), ntFull));
    EXPECT_EQ(a->ProfSet1(1)->Caption(), CaptionOf(54));
    EXPECT_EQ(a->ProfSet1(3)->Caption(), CaptionOf(53) + " " + tree->NodeText(find("Q"), ntFull));
    EXPECT_EQ(a->ProfSet1(5)->Caption(), CaptionOf(55) + " " + tree->NodeText(find("Q"), ntFull));
    // R has no ratios: the warning, and the factor 1.
    EXPECT_NE(a->ProfSet1(6)->Caption().find("(Внимание! KTT=0)"), std::string::npos) << a->ProfSet1(6)->Caption();
    EXPECT_EQ(a->ProfSet1(6)->Ktr(), 1.0L);
    EXPECT_EQ(a->ProfSet1(3)->Ktr(), 5.0L);
    ChartStruct.Grouping = grSubGroups;
    // Value charts refuse sub-grouping, so no window is made.
    EXPECT_EQ(build(), nullptr);
}

TEST_F(Build, ReadingsCodesAndUnits) {
    ChartStruct.DataKind = dkTablo;
    ChartStruct.Tablo = {ekActiveDirect};
    ChartStruct.TabloPrd = {tpNoPrd, tpDay};
    select({"Q"});
    TFrmViewData *w = build();
    ASSERT_NE(w, nullptr);
    const TProfil *p = w->ProfilsAlg->ProfSet1(0);
    EXPECT_EQ(p->Par1(), 100 * 10000 + 102);
    // The reading without a period is the main parameter, and the daily one is attached to the
    // same profile as an additional parameter.
    EXPECT_EQ(p->AddPar1(), (std::vector<int32_t>{116 * 10000 + 102}));
    // Q has ratios 5 and 1 in the script, so a factor of 1 shows that they are not applied to
    // readings.
    EXPECT_EQ(p->Ktr(), 1.0L); // readings as the meter shows them
    EXPECT_EQ(w->VPL->Mode(), plmTablo);
    EXPECT_EQ(w->VPL->UnitsData()->Capt(), "кВтч");
    EXPECT_EQ(w->FormCaption, "ПС Демо, Q, показания счетчика");
    EXPECT_EQ(w->EdtSignDig->value(), GvTblSignificantDigits);
    // Active and reactive readings on one chart share the common unit "кВАч".
    ChartStruct.Tablo = {ekActiveDirect, ekReactiveBack};
    ChartStruct.Tarif = stTarif1;
    w = build();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->VPL->UnitsData()->Capt(), "кВАч");
    EXPECT_EQ(w->FormCaption, "ПС Демо, Q, показания счетчика, тариф №1");
}

TEST_F(Build, OpenedChartTakesTheFormatOfItsOwnKind) {
    QTemporaryDir dir;
    // Two different values, so that the digits shown by the opened chart tell which setting was
    // used.
    GvPrdSignificantDigits = 3;
    GvTblSignificantDigits = 7;
    select({"P"});
    TFrmViewData *w = build();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->SaveToFileName(dir.filePath("p.cla")));
    // A readings chart is the last request of the process.
    ChartStruct.DataKind = dkTablo;
    ChartStruct.Tablo = {ekActiveDirect};
    ChartStruct.TabloPrd = {tpDay};
    ASSERT_NE(build(), nullptr);
    // Cleared after the last build, so finding it set below proves that OpenChart installs the
    // handler itself.
    DoOnChartDragDrop = nullptr;
    TFrmViewData *o = OpenChart(dir.filePath("p.cla"));
    ASSERT_NE(o, nullptr); // the host's registration keeps it in windows
    // The file holds a half-hour chart, so it takes 3; the 7 of the readings chart requested last
    // must not leak in.
    EXPECT_EQ(o->EdtSignDig->value(), 3);
    EXPECT_EQ(o->pRefreshConfirmation, &GvRefreshConfirmation);
    EXPECT_TRUE(static_cast<bool>(DoOnChartDragDrop));
    EXPECT_EQ(o->ProfilsAlg->ProfSet1(0)->Par1(), 90 * 10000 + 101);
    // Two kinds of failure: a file that cannot be opened throws, while one with unusable content
    // gives a null window.
    EXPECT_THROW(OpenChart(dir.filePath("none.cla")), std::runtime_error);
    QFile bad(dir.filePath("bad.cla"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("short");
    // Closing flushes the text to disk before OpenChart reads the file.
    bad.close();
    EXPECT_EQ(OpenChart(bad.fileName()), nullptr);
    // These settings outlive the test, so later tests in the process see 4 and 9 and not the
    // values used here.
    GvPrdSignificantDigits = 4;
    GvTblSignificantDigits = 9;
}

TEST_F(Build, DropsOnAHalfHourChart) {
    select({"P"});
    TFrmViewData *w = build();
    ASSERT_NE(w, nullptr);
    w->resize(600, 400);
    w->show();
    // Lets the window paint, so that the legend has a real rectangle before its centre is taken
    // below.
    QTest::qWait(30);
    // A structural node: the message, nothing added.
    select({"Секция"});
    boxes.clear();
    EXPECT_FALSE(LoadAnalyzerChart::DropOnChart(w->Chart, tree.get(), {}));
    EXPECT_EQ(w->ProfilsAlg->Set1Count(), 1u);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("не является точкой учета электроэнергии"), std::string::npos);
    // A metering point is added (not the ones below another selected node).
    select({"Q", "S"});
    // S lies below R, which is not selected, so S is taken along with Q.
    EXPECT_TRUE(LoadAnalyzerChart::DropOnChart(w->Chart, tree.get(), {}));
    // Dropped points go after the existing P, in tree order.
    EXPECT_EQ(pars(w->ProfilsAlg, 1), (std::vector<int32_t>{90 * 10000 + 101, 90 * 10000 + 102, 90 * 10000 + 104}));
    // Over the legend from the tree only.
    const QPoint inLegend = w->Chart->legend()->rect().center();
    EXPECT_TRUE(LoadAnalyzerChart::DragOverChart(w->Chart, tree.get(), inLegend));
    EXPECT_FALSE(LoadAnalyzerChart::DragOverChart(w->Chart, w, inLegend));
    // A point near the top right corner, outside the legend, is refused even for the right source.
    EXPECT_FALSE(LoadAnalyzerChart::DragOverChart(w->Chart, tree.get(), {w->Chart->width() - 5, 5}));
    // A chart of daily energy takes no drops.
    ChartStruct.DataPrd = ap1DAY;
    select({"P"});
    TFrmViewData *d = build();
    ASSERT_NE(d, nullptr);
    select({"Q"});
    EXPECT_FALSE(LoadAnalyzerChart::DropOnChart(d->Chart, tree.get(), {}));
    EXPECT_EQ(d->ProfilsAlg->Set1Count(), 1u);
}

TEST_F(Build, AlignmentOfTwoWindows) {
    select({"P"});
    TFrmViewData *a = build();
    ASSERT_NE(a, nullptr);
    ChartStruct.DataKind = dkValue;
    ChartStruct.Values = {vkU};
    ChartStruct.Phases = {phA};
    TFrmViewData *b = build();
    ASSERT_NE(b, nullptr);
    for (TFrmViewData *w : {a, b})
        w->resize(600, 400);
    // Data of different magnitudes: different label widths.
    a->ProfilsAlg->RefreshData2();
    b->ProfilsAlg->ProfSet1(0)->ResetData(b->ProfilsAlg->Interval(), ap30MIN, pkTablo);
    a->Chart->legend()->setAlignment(platform::chart::LegendAlignment::Left);
    b->Chart->legend()->setAlignment(platform::chart::LegendAlignment::Right);
    // Drawing computes the axis label widths, which are read below as the state before alignment.
    a->Chart->toImage();
    b->Chart->toImage();
    std::map<TFrmViewData *, std::vector<std::pair<int, std::optional<int>>>> seen;
    for (TFrmViewData *w : {a, b})
        w->OnChartChanged = [w, &seen](TChart *c) {
            seen[w].push_back({c->leftAxis()->labelsSize(), c->legend()->forcedLeft()});
        };
    const int wa = a->Chart->leftAxis()->labelsSize(), wb = b->Chart->leftAxis()->labelsSize();
    // The tree is passed in as well, to show that a widget which is not a chart window does no
    // harm in the list.
    AllignHorz({a, b, tree.get()});
    const int widest = std::max(wa, wb);
    bool widened = false;
    for (TFrmViewData *w : {a, b})
        for (auto [width, left] : seen[w]) {
            // With one legend on the left and the other on the right there is no common position
            // to force.
            EXPECT_FALSE(left.has_value()); // mixed legends: no position forced
            if (width == widest && (w == a ? wa : wb) < widest)
                widened = true;
        }
    // The narrower chart must have been drawn at least once with the wider one's label width.
    // Equal widths leave nothing to widen, so that case passes too.
    EXPECT_TRUE(widened || wa == wb) << wa << " " << wb;
    // The forced width is back at 0 once the alignment ends.
    EXPECT_EQ(a->ForcedLeftAxisLabelsWidth, 0);
    EXPECT_EQ(GetActSave(a), a->ActSaveToFile);
    EXPECT_EQ(GetActPeretoks(b), b->ActBiDir);
    // A widget that is not a chart window gives null instead of an action.
    EXPECT_EQ(GetActSave(tree.get()), nullptr);
    EXPECT_EQ(GetVPL(a), a->VPL.get());
}

TEST_F(Build, NoConnectionGivesItsMessageAndNoWindow) {
    DispAPI.IBDBDisp = nullptr;
    select({"P"});
    boxes.clear();
    EXPECT_EQ(build(), nullptr);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("Отсутствует соединение с сервером базы данных."), std::string::npos);
}

// The whole chain: samples written under the metering address, read through TPR_access.so into
// the window's table.
TEST_F(Build, HalfHourChartFromTheRealArchive) {
    archivedb::ArchiveTestProject proj{std::vector<archivedb::TestParam>{}};
    platform::Module m;
    ASSERT_TRUE(m.load(testing_support::binDir() + "/TPR_access.so")) << m.error();
    auto init = m.function<int32_t (*)(const char *, void *)>("INITIALIZE");
    auto deinit = m.function<int32_t (*)()>("DEINITIALIZE");
    auto createGroup = m.function<int32_t (*)(const char *, int32_t, const char *, uint8_t)>("R_CREATEGROUP");
    auto addParam = m.function<TAscueAddParamFn>("R_ADDPARAM");
    ASSERT_EQ(init(proj.project.projectFile().c_str(), nullptr), 0);
    // guidOf now names the real archive, so the window's requests go to the project opened above.
    script.guid = proj.guid;
    const char *alias = proj.guid.c_str();
    const std::string group = platform::toCp1251("АСКУЭ");
    createGroup(alias, 0, group.c_str(), 1);
    const TR_PasspAddr fwd{0, ASCUE_PASSP_TYPE, tuVal_Adirect, 101};
    const int32_t id = addParam(alias, 0, &fwd);
    ASSERT_GT(id, 0);
    // Replaces the scripted parameter lookup, data reading and time conversion with the reader's
    // own. The archive name and the ratios still come from the script.
    ASSERT_TRUE(archive_reader::bind(m, DispAPI));
    ASSERT_TRUE(archive_reader::writeDay(m, DispAPI, alias, id, ChartStruct.BeginDate, [](int i) { return float(i); }));
    // Overrides the 100 and 60 from SetUp, so the factor is simply 2.
    script.kt[101] = {2, 1};
    select({"P"});
    TFrmViewData *w = build();
    ASSERT_NE(w, nullptr);
    // The id now comes from the archive's lookup by address and has to match the one addParam
    // returned.
    EXPECT_EQ(w->ProfilsAlg->ProfSet1(0)->Par1(), id);
    EXPECT_FALSE(w->NoData());
    // One table row for each half-hour of the day.
    ASSERT_EQ(w->Tree->Model()->rowCount(), 48);
    EXPECT_EQ(w->Tree->Model()->CellText(10, 1), w->Format(20)); // 10 x ki 2
    deinit();
}

} // namespace
