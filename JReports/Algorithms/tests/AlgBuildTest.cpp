// The real common information through the report builder's build: the mean reliability, the
// duration of the queries, a cancelled build, two of them in one report; and loaded by the template
// loader.
#include "JReports/JReports/tests/JReportsFixture.h"
#include "Rpgenerate.h"
#include "TCommonInfo.h"

#include "Platform/Report/Workbook.h"

namespace jreports_test {
namespace {

namespace rp = platform::report;

// Reads the first sheet of RpMain's workbook, so it is only meaningful after GenerateReport has
// filled it; a cell that no range covers gives a default CellValue, not a crash.
rp::CellValue formed(int col, int row) {
    const rp::Range *r = RpMain->vgrWorkbook.worksheet(0).rangeAt(col, row);
    return r ? r->value : rp::CellValue();
}

class CommonInfoBuild : public BuilderTest {
  protected:
    // ASSERT_TRUE in a void helper only returns from the helper, so a failed open does not stop
    // the calling test. The callers therefore assert the number of algorithms before they use
    // them.
    void openReport(const QString &algorithms, const QString &document) {
        writeReports({{"Сменный", algorithms, document}});
        start();
        // The real class in place of the tests' stand-in.
        TAlgClassRegistry::instance().registerClass(TCommonInfo::Info(), [] { return std::make_unique<TCommonInfo>(); });
        ASSERT_TRUE(open("Сменный"));
    }
    // Filters the report's flat algorithm list with dynamic_cast, keeping list order. The pointers
    // are borrowed from CurrentReport and must not be used once that report is gone.
    std::vector<TCommonInfo *> infos() const {
        std::vector<TCommonInfo *> out;
        for (TAlgoritm *a : CurrentReport->Algoritms)
            if (auto *c = dynamic_cast<TCommonInfo *>(a))
                out.push_back(c);
        return out;
    }
};

// Four algorithms, two of them TCommonInfo: one at the top level and one inside the branch, whose
// file name "x" must give way to the class's own name.
const QString kAlgorithms = QStringLiteral("<Algoritm ClassName=\"TCommonInfo\" AlgName=\"ОбщаяИнфо\"/>"
                                           "<Algoritm ClassName=\"TArifm\" AlgName=\"А1\"/>"
                                           "<Algoritm ClassName=\"TParamInfo\" AlgName=\"А2\"/>"
                                           "<AlgBranch Name=\"Ветвь\" InheritDBAl=\"True\" InheritIntrv=\"True\" "
                                           "Period=\"False\"><Algoritm ClassName=\"TCommonInfo\" AlgName=\"x\"/></AlgBranch>");

TEST_F(CommonInfoBuild, EveryCommonInformationShowsTheBuildsFacts) {
    // Set before the report opens, so that an output without a value can be recognised by this
    // symbol below.
    EmptyDataSymb = "—";
    openReport(kAlgorithms, templateOf({{{0, 0}, "[ОбщаяИнфо.ОбщийКД]"},
                                        {{1, 0}, "[ОбщаяИнфо.ДлитФорм(мсек)]"},
                                        {{2, 0}, "[ОбщаяИнфо.ДатаВремяФорм]"},
                                        {{3, 0}, "[ОбщаяИнфо.ДатаВремяНач]"}}));
    const std::vector<TCommonInfo *> both = infos();
    ASSERT_EQ(both.size(), 2u);
    for (TCommonInfo *c : both) {
        EXPECT_EQ(c->AlgName, "ОбщаяИнфо") << "the name is the class's whatever the file says";
        EXPECT_EQ(c->GetOutValue("ОбщийКД"), QVariant(QString("—"))) << "nothing before a build";
    }
    // Only А1 gets a scripted reliability; the other three enter the mean as 1.0.
    script().reliability["А1"] = 0.7;
    uint32_t ticks = 1000;
    // The test owns the clock: ticks moves only where a scripted step adds to it, which makes the
    // measured duration exact.
    TickCount = [&ticks] { return ticks; };
    SetIntervalClock([] { return fixedNow(); });
    // Moves the clock from 1000 to 1250 while А1 executes, so the expected duration is 250; the
    // later 5000 would make it 5250 if it were counted.
    script().execute["А1"] = [&] { ticks += 250; };
    // After the queries: the generation and what follows it do not count.
    script().afterGenerate = [&](const QString &) { ticks += 5000; };
    EXPECT_TRUE(GenerateReport(false, true));
    // (0.7 + 1.0 + 1.0 + 1.0) / 4 with the second common information counted as an algorithm.
    const double expected = (0.7 + 1.0 + 1.0 + 1.0) / 4;
    // The sum is 3.7 over four algorithms, so the cell must hold 0.925.
    EXPECT_DOUBLE_EQ(formed(0, 0).toDouble(), expected);
    // The kind is checked apart from the number, so a duration stored as a float or as text fails
    // here.
    EXPECT_EQ(formed(1, 0).kind(), rp::CellValue::Kind::Integer);
    EXPECT_EQ(formed(1, 0).toInteger(), 250);
    EXPECT_DOUBLE_EQ(formed(2, 0).toDouble(), fixedNow());
    // The expected start is recomputed from the report's own interval while the clock still
    // returns fixedNow(), so both sides use the same moment.
    double b = 0, e = 0;
    CalcIntervalBounds(CurrentReport->Interval, b, e);
    EXPECT_DOUBLE_EQ(formed(3, 0).toDouble(), b);
    for (TCommonInfo *c : both) {
        EXPECT_EQ(c->GetOutValue("ДлитФорм(мсек)"), QVariant::fromValue<qint32>(250));
        EXPECT_DOUBLE_EQ(c->GetOutValue("ОбщийКД").toDouble(), expected);
    }
    // A cancelled build leaves the previous values.
    SetIntervalClock([] { return fixedNow() + 1; });
    script().execute["А1"] = [&] {
        ticks += 999;
        BuildCancelled = true;
    };
    GenerateReport(false, true);
    for (TCommonInfo *c : both) {
        EXPECT_EQ(c->GetOutValue("ДлитФорм(мсек)"), QVariant::fromValue<qint32>(250));
        EXPECT_DOUBLE_EQ(c->GetOutValue("ДатаВремяФорм").toDouble(), fixedNow());
    }
    // The flag lives outside this test, so it is cleared to keep the cancellation from reaching
    // later builds.
    BuildCancelled = false;
}

TEST_F(CommonInfoBuild, AReportWithoutAlgorithmsGetsOneAndItIsNotWritten) {
    // Neither algorithms nor cells are given, so the single instance found below was added while
    // the report was being opened.
    openReport(QString(), QString());
    const std::vector<TCommonInfo *> one = infos();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->AlgName, "ОбщаяИнфо");
    EXPECT_EQ(one[0]->TreeItem->childCount(), 6);
    // The serialised template is expected to hold the added instance's element; either spacing
    // before the closing slash is accepted.
    const QByteArray doc = CurrentReport->TemplateDocument();
    EXPECT_TRUE(doc.contains("<Algoritm ClassName=\"TCommonInfo\" AlgName=\"ОбщаяИнфо\" />") ||
                doc.contains("<Algoritm ClassName=\"TCommonInfo\" AlgName=\"ОбщаяИнфо\"/>"))
        << doc.toStdString();
}

} // namespace
} // namespace jreports_test
