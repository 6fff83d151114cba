// Value profiles on small profile fixtures, checked in the chart layer's series data.
#include "ChartStream.h"
#include "DlgPalette.h"
#include "VProfile.h"

#include "Screenshot.h"

#include "Platform/Chart/Chart.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using platform::chart::Chart;
using platform::chart::ChartSeries;
using platform::format::encodeDateTime;

namespace {

// Feeds small profile sets through TVProfilList, or straight through the creators of TVProfil, and
// checks the resulting points, statistics, captions, units and events. Tests of profile sets call
// makeAlg first, then prof to fill the sets, and then a creator or a list call that rebuilds the
// items. The stream tests use TChartReader and TChartWriter without makeAlg. N marks a missing
// value in the lists of numbers, as opposed to a measured zero.
const double N = NULL_POINT;
// The result counts in days, so adding 1 gives the next day and 1 / 48.0 is half an hour.
double D(int y, int m, int d, int h = 0, int n = 0) { return encodeDateTime(y, m, d, h, n); }

// Owns the chart, the algorithm and the list, while the list works with the addresses of the
// chart, algPtr and baseLine. These members therefore have to outlive it.
class VP : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearPhysUnits();
        CreateDefaultMeasUnits();
        SetDefaultPalette();
        chart = std::make_unique<Chart>();
        chart->resize(640, 360);
    }
    void TearDown() override {
        // The list goes first because it refers to the algorithm and the chart.
        list.reset();
        alg.reset();
        chart.reset();
        ClearPhysUnits();
        // These two hold shared references of their own, so emptying the registry alone would keep
        // their units alive into the next test.
        DBMeasUnits.clear();
        MuRelBal.reset();
    }
    // Both dates belong to the interval: 1 to 3 March with ap1DAY gives three slots.
    void makeAlg(const TArcPrd &prd, double d1, double d2) {
        TInterval iv;
        iv.SetKind(pkAbsolute);
        iv.SetDate1(d1);
        iv.SetDate2(d2);
        alg = std::make_unique<TProfilsAlg>(nullptr, iv, prd, false);
        list = std::make_unique<TVProfilList>();
        list->SetChart(chart.get());
        // The list receives the address of the pointer, not the algorithm, so it follows whatever
        // algPtr holds at the time of use. The base line works the other way round: the list
        // stores the series it creates in baseLine.
        list->SetProfilsAlg(&algPtr);
        list->SetBaseLine(&baseLine);
        list->SetUnitsData(GetPhysUnits("кВт"));
        list->SetUnitsGSum(GetPhysUnits("кВтч"));
        list->SetUnitsTablo(GetPhysUnits("кВтч"));
        algPtr = alg.get();
    }
    // A profile whose grid holds the given values; an empty list leaves the series empty.
    TProfil *prof(int set, const std::string &caption, std::vector<double> y1, std::vector<double> y2 = {},
                  TProfilKind kind = pkPwrHhr) {
        // The pointer is handed to one of the sets of alg, so makeAlg must have run before.
        auto *p = new TProfil(1, 2, caption, kind, 1, "{A}", 10);
        if (set == 1)
            alg->AddToSet1(p);
        else
            alg->AddToSet2(p);
        // Lays out the time slots, which must exist before values go in because SetData1 and
        // SetData2 find a slot by its X. The value lists may be shorter than the grid but not
        // longer, as the loops index the grid directly.
        p->ResetData(alg->Interval(), alg->Period(), kind);
        for (size_t i = 0; i < y1.size(); ++i)
            p->SetData1(p->Data1()[i].X, y1[i]);
        for (size_t i = 0; i < y2.size(); ++i)
            p->SetData2(p->Data2()[i].X, y2[i]);
        return p;
    }
    std::unique_ptr<Chart> chart;
    std::unique_ptr<TProfilsAlg> alg;
    TProfilsAlg *algPtr = nullptr;
    ChartSeries *baseLine = nullptr;
    std::unique_ptr<TVProfilList> list;
};

// NULL_POINT is an ordinary number that equals itself, so expected vectors can simply contain N.
std::vector<double> ys(const TArrDataPoint &d) {
    std::vector<double> v;
    for (const auto &p : d)
        v.push_back(p.Y);
    return v;
}

TEST_F(VP, ModesItemsAndCaptions) {
    struct C {
        TVProfileListMode mode;
        bool set2;
        bool uniDir;
        std::vector<std::string> items;
        std::string caption;
        std::vector<int> progress;
    };
    // In the profile modes set 2 comes before set 1, hence "D" first. Progress is the rounded
    // share of items done plus a closing 100: three items give 33, 67, 100 and 100, four give 25,
    // 50, 75, 100 and 100.
    const std::vector<C> cases = {
        {plmProfs, false, true, {"A", "B", "C"}, "", {33, 67, 100, 100}},
        {plmProfs, true, true, {"D", "A", "B", "C"}, "", {25, 50, 75, 100, 100}},
        {plmSums, false, true, {"потребление", "потребление"}, "суммарное потребление", {50, 100}},
        {plmSums, true, true, {"прием", "отпуск"}, "баланс", {50, 100}},
        {plmDifs, true, false, {"небаланс отпуска", "небаланс приема"}, "небаланс", {33, 67, 100}},
        {plmDifs, false, false, {"небаланс"}, "небаланс", {33, 100}}, // one set: folded
        {plmRels, true, true, {"отн. небаланс"}, "отн. небаланс", {33, 100}},
        {plmTablo, false, true, {"", "", ""}, "", {33, 67, 100, 100}},
    };
    for (const C &c : cases) {
        makeAlg(ap1DAY, D(2024, 3, 1), D(2024, 3, 3));
        prof(1, "A", {1, 2, 3}, {1, 0, 0});
        prof(1, "B", {1, 2, 3});
        prof(1, "C", {1, 2, 3}, {0, 0, 1});
        if (c.set2)
            prof(2, "D", {5, 5, 5}, {1, 1, 1});
        list->SetUniDir(c.uniDir);
        std::vector<int> progress;
        // Attached after SetUniDir and before SetMode, so the vector receives the progress of the
        // rebuild that SetMode starts.
        list->OnVProfilRefreshed = [&](uint8_t pc, const std::string &) { progress.push_back(pc); };
        list->SetMode(c.mode);
        std::vector<std::string> items;
        for (size_t i = 0; i < list->Count(); ++i)
            items.push_back(list->Items(i)->Caption());
        EXPECT_EQ(items, c.items) << int(c.mode);
        EXPECT_EQ(list->Caption(), c.caption) << int(c.mode);
        EXPECT_EQ(progress, c.progress) << int(c.mode);
        // Colours follow the order of the items.
        EXPECT_EQ(list->Items(0)->Color(), Palette[0]);
        // The handler refers to this iteration's progress vector, so the list must not live past
        // it.
        list.reset();
    }
}

// A sum skips missing values: 1 + 10 = 11, then 20 alone, then 3 alone. A difference needs every
// profile of the slot: 100 - 11 = 89, while the other two slots stay missing. No chart is passed,
// since the data alone matters.
TEST_F(VP, LenientSumsAgainstStrictDifferences) {
    makeAlg(ap1DAY, D(2024, 3, 1), D(2024, 3, 3));
    prof(1, "A", {1, N, 3});
    prof(1, "B", {10, 20, N});
    prof(2, "C", {100, 100, 100});
    const auto sums = TVProfil::CreateSums(nullptr, *alg, edFrwd, hdmNone, ecBoth, false);
    EXPECT_EQ(ys(sums->Data1()), (std::vector<double>{11, 20, 3}));
    EXPECT_EQ(sums->Caption(), "Сумма(A, B)");
    const auto difs = TVProfil::CreateDifs(nullptr, *alg, edFrwd, hdmNone);
    EXPECT_EQ(ys(difs->Data1()), (std::vector<double>{89, N, N}));
    EXPECT_EQ(difs->ProfilKind(), vkDay);
}

TEST_F(VP, RelativeImbalanceLeavesZeroEnergyMissing) {
    makeAlg(ap1DAY, D(2024, 3, 1), D(2024, 3, 3));
    prof(1, "Out", {9, 0, 5});
    prof(2, "In", {10, 0, N});
    auto r = TVProfil::CreateRelDisBal(chart.get(), *alg, hdmNone, true);
    ASSERT_FALSE(r->IsEmpty_1());
    ASSERT_EQ(r->Data1().size(), 3u);
    EXPECT_DOUBLE_EQ(r->Data1()[0].Y, 10.0); // (10 - 9) / 10 in percent
    EXPECT_EQ(r->Data1()[1].Y, N);           // energy 0
    EXPECT_EQ(r->Data1()[2].Y, N);           // energy missing
    // No slot with a ratio: the series is empty.
    makeAlg(ap1DAY, D(2024, 3, 1), D(2024, 3, 2));
    // Both outputs are present here; the zero energy of set 2 alone rules out the ratio.
    prof(1, "Out", {9, 1});
    prof(2, "In", {0, 0});
    auto none = TVProfil::CreateRelDisBal(chart.get(), *alg, hdmNone, true);
    EXPECT_TRUE(none->IsEmpty_1());
}

TEST_F(VP, FillSeriaHolesBreaksAndStatistics) {
    ChartSeries *s = chart->addSeries();
    TStatistics st;
    // Three values and one hole make six points. The zero of slot 11 is held up to 12, a null
    // point there breaks the line, and the last value is repeated at 13 + 1 = 14 so that its step
    // has full width. The result is the index of the last point.
    const TArrDataPoint data = {{10, 1}, {11, 0}, {12, N}, {13, 3}};
    const int last = TVProfil::FillSeria(s, data, st, ap1DAY, true);
    // (10,1) (11,0) (12,0) null@12 (13,3) (14,3)
    ASSERT_EQ(s->count(), 6);
    EXPECT_EQ(last, 5);
    EXPECT_EQ(s->data().x(2), 12);
    EXPECT_EQ(s->data().y(2), 0);
    EXPECT_TRUE(s->data().isNull(3));
    EXPECT_EQ(s->data().x(5), 14);
    EXPECT_EQ(s->data().y(5), 3);
    // The hole counts in neither Size nor Sum: 1 + 0 + 3 = 4 over three values. Dif is Max - Min,
    // 3 - 0.
    EXPECT_EQ(st.Size, 3u);
    EXPECT_EQ(st.Holes, 1u);
    EXPECT_EQ(st.Nulls, 1u); // zeros only
    EXPECT_EQ(st.Sum, 4);
    EXPECT_EQ(st.Min, 0);
    EXPECT_EQ(st.Max, 3);
    EXPECT_EQ(st.Dif, 3);
    EXPECT_TRUE(s->active());
    // The reverse series is drawn below zero; its statistics keep the values as they are.
    TVProfil::FillSeriaInvert(s, data, st, ap1DAY, true);
    EXPECT_EQ(s->data().y(0), -1);
    EXPECT_EQ(st.Max, 3);
    // Counters do not wrap after 65535 values.
    TArrDataPoint longSeries;
    // Every seventh value, starting with the first, is zero: 70000 / 7 = 10000. Without a series
    // the call fills the statistics alone, and it starts them afresh although st was used before.
    for (int i = 0; i < 70000; ++i)
        longSeries.push_back({D(2020, 1, 1) + i / 48.0, i % 7 == 0 ? 0.0 : 1.0});
    TVProfil::FillSeria(nullptr, longSeries, st, ap30MIN, true);
    EXPECT_EQ(st.Size, 70000u);
    EXPECT_EQ(st.Nulls, 10000u);
}

TEST_F(VP, GrowingSumOfHalfHoursShownByDays) {
    makeAlg(ap30MIN, D(2024, 3, 1), D(2024, 3, 2));
    // 96 values are two days of 48 half-hours.
    std::vector<double> hh(96, 2.0); // 2 kW every half-hour: 48 kWh a day
    prof(1, "A", hh);
    list->SetHhrDayMon(hdmDay);
    // With factor 1 each day is 48 * 2 * 0.5 = 48. The running total doubles that to 96 for the
    // first day and adds another 96 for the second, giving 192.
    list->SetKGSum(1);
    // Rebuilds the items by itself, so no Refresh is needed before reading them.
    list->SetGrowingSum(true);
    ASSERT_EQ(list->Count(), 1u);
    TVProfil *v = list->Items(0);
    EXPECT_EQ(v->ProfilKind(), vkDay);
    // Re-summed with 0.5, then the running total with the doubled factor.
    EXPECT_EQ(ys(v->Data1()), (std::vector<double>{96, 192}));
    EXPECT_EQ(list->Units(), GetPhysUnits("кВтч"));
    EXPECT_EQ(list->Caption(), "нарастающий итог");
    // Without the growing sum the re-summed half-hours are energies too.
    list->SetGrowingSum(false);
    EXPECT_EQ(ys(list->Items(0)->Data1()), (std::vector<double>{48, 48}));
    EXPECT_EQ(list->Units(), GetPhysUnits("кВтч"));
    list->SetHhrDayMon(hdmNone);
    list->Refresh();
    // Without summing by days the values are powers again, so the list goes back to the data unit.
    EXPECT_EQ(list->Units(), GetPhysUnits("кВт"));
}

TEST_F(VP, BaseLineHighlightAndVisibility) {
    makeAlg(ap1DAY, D(2024, 3, 1), D(2024, 3, 3));
    prof(1, "A", {1, 2, 3});
    prof(1, "B", {3, 2, 1});
    list->SetLineWidth(3);
    list->Refresh();
    ASSERT_NE(baseLine, nullptr);
    // Three daily slots have four edges, and the line needs the last one to span the final step.
    EXPECT_EQ(baseLine->count(), 4); // 1, 2, 3 and 4 March
    EXPECT_EQ(baseLine->data().x(0), D(2024, 3, 1));
    EXPECT_EQ(baseLine->data().x(3), D(2024, 3, 4));
    EXPECT_EQ(baseLine->color(), QColor(Qt::black));
    // The series is active but drawn without a pen: it takes part in the chart and stays unseen.
    EXPECT_FALSE(baseLine->penVisible());
    EXPECT_FALSE(baseLine->showInLegend());
    EXPECT_TRUE(baseLine->active());
    // One axis step is one day, the period of the profiles.
    EXPECT_EQ(chart->bottomAxis()->increment(), 1.0);

    std::vector<std::pair<int, bool>> highlighted;
    list->OnProfilHighlighted = [&](TVProfilList *, int i, bool on) { highlighted.emplace_back(i, on); };
    TVProfil *a = list->Items(0), *b = list->Items(1);
    EXPECT_EQ(a->Seria1()->penWidth(), 3);
    list->Highlight(1, true);
    // Highlighting adds 2 to the line width: 3 becomes 5 here, and 4 becomes 6 further down.
    EXPECT_EQ(b->Seria1()->penWidth(), 5);
    list->Highlight(a->Seria1()); // toggles A, un-highlights B
    EXPECT_TRUE(a->Highlighted());
    EXPECT_FALSE(b->Highlighted());
    EXPECT_EQ(b->Seria1()->penWidth(), 3);
    // The old highlight is switched off before the new one is switched on, so a listener does not
    // see two at once.
    EXPECT_EQ(highlighted, (std::vector<std::pair<int, bool>>{{1, true}, {1, false}, {0, true}}));
    list->SetLineWidth(4); // keeps the highlight
    EXPECT_EQ(a->Seria1()->penWidth(), 6);
    // Asked of the item itself while A is highlighted, this changes nothing: the list keeps item
    // 0.
    b->Highlight(true);
    EXPECT_EQ(list->Highlighted(), 0);
    EXPECT_FALSE(b->Highlighted());

    std::vector<std::pair<ChartSeries *, int>> changed;
    list->OnProfilChanged = [&](ChartSeries *s, int i) { changed.emplace_back(s, i); };
    // Hiding a series reports it once, together with the index of its item in the list.
    b->SetVisible1(false);
    EXPECT_FALSE(b->Visible_1());
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].first, b->Seria1());
    EXPECT_EQ(changed[0].second, 1);
}

TEST_F(VP, ChartWithAGapAndReverseFlow) {
    makeAlg(ap1DAY, D(2024, 3, 1), D(2024, 3, 10));
    prof(1, "Фидер 1", {5, 6, 7, N, N, 6, 5, 4, 6, 7}, {1, 1, 2, N, N, 0, 3, 2, 1, 1});
    prof(1, "Фидер 2", {2, 3, 2, 3, 4, 3, 2, 3, 2, 3}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Both directions are drawn, so each profile gets a forward series and a reverse one below
    // zero.
    list->SetUniDir(false);
    list->Refresh();
    ASSERT_EQ(list->Count(), 2u);
    TVProfil *v = list->Items(1); // set 1 profiles in order: Фидер 1 is item 0 (no set 2)
    v = list->Items(0);
    EXPECT_EQ(v->Seria1()->title(), "Фидер 1 -->");
    EXPECT_EQ(v->Seria2()->title(), "Фидер 1 <--");
    EXPECT_TRUE(v->Seria1()->stairs());
    EXPECT_LT(v->Seria2()->minY(), 0);
    // The two missing days are adjacent, yet each counts as a hole and puts its own null point
    // into the series.
    EXPECT_EQ(v->Stat1().Holes, 2u);
    int nulls = 0;
    for (int i = 0; i < v->Seria1()->count(); ++i)
        nulls += v->Seria1()->data().isNull(i) ? 1 : 0;
    EXPECT_EQ(nulls, 2);
    chart->legend()->setVisible(true);
    chart->show();
    // Lets the event loop show and paint the chart before the picture is taken.
    QTest::qWait(30);
    testing_support::grabToPng(chart.get(), "AscueCharts_value_profiles_gap_reverse");
}

// Opened without text translation, because the round trip compares bytes. A file that cannot be
// opened is reported here and yields an empty string.
std::string fixture(const char *name) {
    QFile f(QStringLiteral(ASCUECHARTS_FIXTURES "/") + QString::fromUtf8(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll().toStdString();
}

TEST_F(VP, WholeChartFileRoundTrip) {
    const std::string bytes = fixture("chart.cla");
    TChartReader r(bytes);
    EXPECT_EQ(r.shortString(), "График потребления");
    const uint32_t colour = r.u32();
    EXPECT_EQ(colour, 0x00FFFFFFu);
    // The parts follow each other without a directory: caption, colour, algorithm, list. Reading
    // in another order would take the wrong bytes, and the writer below repeats the same order.
    TProfilsAlg a(nullptr, r);
    TVProfilList l;
    l.LoadFromStream(r);
    // Nothing left over means the readers took exactly what the file holds.
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_EQ(l.Mode(), plmSums);
    EXPECT_FALSE(l.GrowingSum());
    EXPECT_TRUE(l.UniDir());
    EXPECT_EQ(l.LineWidth(), 3);
    EXPECT_EQ(l.UnitsData(), GetPhysUnits("кВт"));
    // A unit that is not set is a valid state and has to survive the round trip as well.
    EXPECT_EQ(l.UnitsGSum(), nullptr);
    EXPECT_EQ(l.UnitsTablo(), GetPhysUnits("кВтч"));
    EXPECT_EQ(l.KGSum(), 1.5);
    TChartWriter w;
    w.shortString("График потребления");
    w.u32(colour);
    a.SaveToStream(w);
    l.SaveToStream(w);
    EXPECT_EQ(w.bytes(), bytes);
}

TEST_F(VP, UnknownUnitStopsLoadingWithItsMessage) {
    TPhysUnits::Create("кВт", "МВт", 1000);
    TVProfilList l;
    l.SetUnitsData(GetPhysUnits("МВт"));
    TChartWriter w;
    // The unit is written with its name, base and factor, which is how the message below can name
    // a unit the registry no longer has.
    l.SaveToStream(w);
    // The list l still holds the unit; it is the lookup by the loading list that must fail.
    GetPhysUnits("МВт")->Remove();
    std::vector<std::string> lines;
    const int sink = platform::log::addSink([&](platform::log::Level, const std::string &t) { lines.push_back(t); });
    TChartReader r(w.bytes());
    TVProfilList back;
    // The message goes out first, and EAbort then ends the load without carrying the text itself.
    EXPECT_THROW(back.LoadFromStream(r), EAbort);
    platform::log::removeSink(sink);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Внимание !: Неизвестная единица измерения \"МВт\", производная от \"кВт\" с коэффициентом 1000.");
    // A short list fails like a short file.
    TChartReader shortOne(std::string_view(w.bytes()).substr(0, 300));
    // The different exception type shows that the end of the data is met before the missing unit
    // is looked up.
    EXPECT_THROW(back.LoadFromStream(shortOne), EChartStream);
}

} // namespace
