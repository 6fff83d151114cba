// Periods, the interval chain, and the inheritance of binding through branches.
#include "AlgFixture.h"

#include "Platform/Format/Format.h"

namespace alg_test {

namespace fmt = platform::format;

namespace {
double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return fmt::encodeDateTime(y, mo, d, h, mi, s, ms);
}
// Milliseconds are kept because the expected ends differ only there, .999 against .998. Comparing
// text also absorbs the tiny rounding errors of day fractions held in a double.
QString text(double t) {
    return QString::fromStdString(fmt::formatDateTime("dd.mm.yyyy hh:nn:ss.zzz", t));
}
TPeriod period(int n, const char *type) {
    TPeriod p;
    p.On = true;
    p.PeriodValue = n;
    p.PeriodType = QString::fromUtf8(type);
    return p;
}
} // namespace

// ApplyPeriod narrows both bounds in place. An inner end lies just before the next sub-period:
// .999 for days, weeks and hours, but .998 for the third decade and for month-based periods that
// start on the first of a month.
TEST(Periods, NarrowTheParentToItsNthSubPeriod) {
    // The parent interval, the sub-period's number counted from 1, its type, and the expected
    // bounds as text.
    struct Case {
        double begin, end;
        int n;
        const char *type;
        const char *from, *to;
    };
    const double mar1 = at(2006, 3, 1), apr1 = at(2006, 4, 1);
    // Numbering starts at the parent's begin, so week 2 of March runs from the 8th to the 14th
    // whatever the weekday. A sub-period that overruns the parent is cut at the parent's end: hour
    // 9 of 00:00 to 08:30 gives 08:00 to 08:30. One that starts past the end collapses both bounds
    // to the parent's begin, as hour 10 of an eight-hour parent does.
    const Case cases[] = {
        {mar1, apr1, 3, "день", "03.03.2006 00:00:00.000", "03.03.2006 23:59:59.999"},
        {mar1, apr1, 3, "декада", "21.03.2006 00:00:00.000", "31.03.2006 23:59:59.998"},
        {mar1, apr1, 2, "декада", "11.03.2006 00:00:00.000", "20.03.2006 23:59:59.999"},
        {mar1, apr1, 1, "месяц", "01.03.2006 00:00:00.000", "31.03.2006 23:59:59.998"},
        {mar1, at(2006, 3, 1, 8), 10, "час", "01.03.2006 00:00:00.000", "01.03.2006 00:00:00.000"},
        {mar1, at(2006, 3, 1, 8, 30), 9, "час", "01.03.2006 08:00:00.000", "01.03.2006 08:30:00.000"},
        {mar1, apr1, 2, "неделя", "08.03.2006 00:00:00.000", "14.03.2006 23:59:59.999"},
        {mar1, at(2006, 3, 1, 2), 3, "полчаса", "01.03.2006 01:00:00.000", "01.03.2006 01:29:59.999"},
        {mar1, at(2006, 3, 1, 1), 61, "минута", "01.03.2006 00:00:00.000", "01.03.2006 00:00:00.000"},
        // A sub-period starting exactly at the end is empty, not the whole parent.
        {mar1, at(2006, 3, 1, 8), 9, "час", "01.03.2006 00:00:00.000", "01.03.2006 00:00:00.000"},
        // From a begin that is not the first of a month the sub-period keeps its last day.
        {at(2006, 3, 15), at(2006, 6, 1), 1, "месяц", "15.03.2006 00:00:00.000", "14.04.2006 23:59:59.999"},
        {at(2006, 1, 31), at(2006, 6, 1), 2, "месяц", "28.02.2006 00:00:00.000", "27.03.2006 23:59:59.999"},
        {at(2006, 1, 1), at(2007, 1, 1), 2, "квартал", "01.04.2006 00:00:00.000", "30.06.2006 23:59:59.998"},
        {at(2006, 1, 1), at(2008, 1, 1), 2, "год", "01.01.2007 00:00:00.000", "31.12.2007 23:59:59.998"},
        {at(2006, 1, 1), at(2007, 1, 1), 2, "полугодие", "01.07.2006 00:00:00.000", "31.12.2006 23:59:59.998"},
        // Off or unknown: unchanged.
        {mar1, apr1, 0, "день", "01.03.2006 00:00:00.000", "01.04.2006 00:00:00.000"},
        {mar1, apr1, 2, "сутки", "01.03.2006 00:00:00.000", "01.04.2006 00:00:00.000"},
    };
    for (const Case &c : cases) {
        // Copies, because ApplyPeriod overwrites the bounds it is given.
        double b = c.begin, e = c.end;
        ApplyPeriod(period(c.n, c.type), b, e);
        EXPECT_EQ(text(b), c.from) << c.type << " " << c.n;
        EXPECT_EQ(text(e), c.to) << c.type << " " << c.n;
    }
    double b = mar1, e = apr1;
    TPeriod off = period(3, "день");
    // With On false even a valid number and type must change nothing. The doubles are compared
    // exactly, since no arithmetic should have touched them.
    off.On = false;
    ApplyPeriod(off, b, e);
    EXPECT_EQ(b, mar1);
    EXPECT_EQ(e, apr1);
}

// March is narrowed to day 2 and then to hour 5, giving 2 March 04:00 to 04:59:59.999. The reverse
// order would look for day 2 inside a single hour and end up empty.
TEST_F(AlgTest, TheChainAppliesTheOuterPeriodFirstAndAnOwnIntervalStopsIt) {
    report->Interval = AbsoluteInterval(at(2006, 3, 1), at(2006, 4, 1));
    report->Name = "Сменный";
    auto outer = std::make_unique<TAlgBranch>(report.get(), nullptr);
    outer->Name = "Сутки";
    outer->Period = period(2, "день");
    auto *a = add(std::make_unique<TPlainAlg>(), "Арифм1");
    a->Branch = outer.get();
    a->Period = period(5, "час");
    double b = 0, e = 0;
    a->GetIntervalBounds(b, e);
    EXPECT_EQ(text(b), "02.03.2006 04:00:00.000");
    EXPECT_EQ(text(e), "02.03.2006 04:59:59.999");
    TIntChain chain;
    a->BuildIntervalChain(true, chain);
    // The chain is listed from the algorithm outwards to the report. The report adds a name but no
    // period, hence three names and two periods, with the branch's day at index 1.
    EXPECT_EQ(chain.Names, QStringList({"Арифм1", "Сутки", "Сменный"}));
    ASSERT_EQ(chain.Periods.size(), 2u);
    EXPECT_EQ(chain.Periods[1].PeriodType, "день");

    // A branch with its own interval in the middle: the report and the periods above it are ignored.
    auto inner = std::make_unique<TAlgBranch>(report.get(), outer.get());
    inner->Name = "Своя";
    // Clearing InheritIntrv makes this branch the source of the interval, so the walk upwards ends
    // here.
    inner->InheritIntrv = false;
    inner->Interval = AbsoluteInterval(at(2010, 1, 1), at(2010, 1, 2));
    a->Branch = inner.get();
    a->GetIntervalBounds(b, e);
    // The algorithm's own hour 5 still applies, now within 1 January 2010. Had day 2 of the outer
    // branch been applied too, it would start at the end of this one-day interval and leave it
    // empty.
    EXPECT_EQ(text(b), "01.01.2010 04:00:00.000");
    EXPECT_EQ(text(e), "01.01.2010 04:59:59.999");
    // Its own interval: no period at all.
    a->InheritIntrv = false;
    // The algorithm still carries its period of hour 5. Applied to this one-hour interval it would
    // give an empty result at 01:00, so the full hour shows that the period is skipped.
    a->Interval = AbsoluteInterval(at(2012, 5, 5, 1), at(2012, 5, 5, 2));
    a->GetIntervalBounds(b, e);
    EXPECT_EQ(text(b), "05.05.2012 01:00:00.000");
    EXPECT_EQ(text(e), "05.05.2012 02:00:00.000");
    // The algorithm holds only a raw pointer to its branch, so the branches are handed to the
    // fixture instead of being destroyed at the end of the test body.
    branches.push_back(std::move(inner));
    branches.push_back(std::move(outer));
}

TEST_F(AlgTest, BindingResolvesThroughThreeLevels) {
    report->LinkToPsp = false;
    report->DBAlias = "REPORT_DB";
    auto top = std::make_unique<TAlgBranch>(report.get(), nullptr);
    auto mid = std::make_unique<TAlgBranch>(report.get(), top.get());
    auto *a = add(std::make_unique<TPlainAlg>(), "Арифм1");
    a->Branch = mid.get();
    // Both branches and the algorithm inherit at this point, so the answers come from the report
    // itself.
    EXPECT_FALSE(a->ResolveLinkToPsp(true));
    EXPECT_EQ(a->ResolveDBAlias(true), "REPORT_DB");
    // This one flag governs the alias and the passport link together: once it is cleared, both are
    // read from this branch and no longer from the report.
    top->InheritDBAl = false;
    top->DBAlias = "TOP_DB";
    EXPECT_EQ(a->ResolveDBAlias(true), "TOP_DB");
    top->LinkToPsp = true;
    EXPECT_TRUE(a->ResolveLinkToPsp(true));
    // The nearest branch that does not inherit wins, so the values of the top branch are now
    // hidden.
    mid->InheritDBAl = false;
    mid->LinkToPsp = false;
    mid->DBAlias = "MID_DB";
    EXPECT_FALSE(a->ResolveLinkToPsp(true));
    EXPECT_EQ(a->ResolveDBAlias(true), "MID_DB");
    a->DBAlias = "OWN";
    // The argument says whether the algorithm inherits. With false its own alias is returned,
    // although the branch above it has one.
    EXPECT_EQ(a->ResolveDBAlias(false), "OWN");
    branches.push_back(std::move(mid));
    branches.push_back(std::move(top));
}

TEST_F(AlgTest, ABranchSwitchedToPassportsRewritesTheReferencesOfEveryAlgorithmBelowIt) {
    auto top = std::make_unique<TAlgBranch>(report.get(), nullptr);
    auto mid = std::make_unique<TAlgBranch>(report.get(), top.get());
    auto *inside = add(std::make_unique<TPlainAlg>(), "Арифм1");
    inside->Branch = mid.get();
    inside->DBParams = {MakeParam(125, 1, 2, 0, 17, "Давление")};
    auto *outside = add(std::make_unique<TPlainAlg>(), "Арифм2");
    outside->DBParams = {MakeParam(125, 1, 2, 0, 17, "Давление")};
    for (TAlgoritm *a : {static_cast<TAlgoritm *>(inside), static_cast<TAlgoritm *>(outside)})
        a->RefreshDBAlias();
    host->sheet().setCellValue(0, 0, rp::CellValue::string("[Арифм1.П125.Знач]"));
    host->sheet().setCellValue(0, 1, rp::CellValue::string("[Арифм2.П125.Знач]"));
    top->InheritDBAl = false;
    top->LinkToPsp = true;
    // The algorithm sits two levels down, below a branch that itself inherits, so the change has
    // to pass through the middle branch. The new reference is built from the parameter's numbers
    // 1, 2, 0 and 17 in place of its id 125.
    top->ApplyInheritance();
    EXPECT_TRUE(inside->LinkToPsp);
    // This algorithm has no branch, so its flag and its cell must stay as they were, though its
    // parameter is identical.
    EXPECT_FALSE(outside->LinkToPsp);
    EXPECT_EQ(host->text(0, 0), "[Арифм1.С1Т2Г0И17.Знач]");
    EXPECT_EQ(host->text(0, 1), "[Арифм2.П125.Знач]");
    EXPECT_EQ(host->detachedNow, 0) << "the selection handler is attached again";
    // A peak above zero proves that the handler really was detached during the rewriting; the zero
    // count alone would also hold if it had never been.
    EXPECT_GT(host->detachedMost, 0);
    EXPECT_FALSE(host->templ.updating());
    branches.push_back(std::move(mid));
    branches.push_back(std::move(top));
}

} // namespace alg_test
