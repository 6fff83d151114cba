// A failing archive call leaves the cells as they are and registers one level-3 event per
// algorithm, function and execution, through the events library of the report builder (its
// stand-in here, which writes every call into a log).
#include "ArchiveAlgFixture.h"

#include "ReportEventsLog.h"
#include "Rpglobals.h"
#include "TArifm.h"
#include "Taveragetable.h"
#include "Tdataparam.h"
#include "Tderangestat.h"
#include "Tmomentvalue.h"
#include "Tvaluelist.h"

#include "CommonUnits/EventsDll.h"
#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"
#include "TempProject.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdlib>

namespace alg_test {

namespace {
constexpr double kHour = 1.0 / 24;
}

class ArchiveFailureEventsTest : public ArchiveAlgTest {
  protected:
    void SetUp() override {
        ArchiveAlgTest::SetUp();
        events = std::make_unique<ReportEventsLog>(ProjectFile, folder.file("calls.log"));
        ASSERT_TRUE(events->connected);
    }
    void TearDown() override {
        events.reset();
        ArchiveAlgTest::TearDown();
    }
    template <class T> T *make(const QString &name) {
        T *a = add(std::make_unique<T>(), name);
        a->InheritDBAl = false;
        a->DBAlias = QStringLiteral("NO_SUCH_DB");
        a->InheritIntrv = false;
        const double d0 = testDayUtc();
        a->Interval = absolute(toLocal(d0), toLocal(d0 + 3 * kHour));
        a->DBParams = {param(1)};
        a->DBParams[0].DBAlias = QStringLiteral("NO_SUCH_DB");
        a->InvalidateParamIndex();
        return a;
    }
    testing_support::TempFolder folder;
    std::unique_ptr<ReportEventsLog> events;
};

TEST_F(ArchiveFailureEventsTest, AnUnknownDatabaseGivesOneEventPerAlgorithmAndFunction) {
    auto *arifm = make<TArifm>("Арифм1");
    auto *moment = make<TMomentValue>("МгновЗнач1");
    auto *data = make<TDataParam>("ВыборкаЗнач1");
    data->UpdateBandAliases();
    auto *derange = make<TDerangeStat>("ВыборкаНарушен1");
    derange->UpdateBandAliases();
    auto *values = make<TValueList>("ТаблицаЗнач1");
    values->SimplePeriod = 30;
    values->RebuildDataSet();
    auto *averages = make<TAverageTable>("ТаблицаСредн1");
    averages->TypeStep = 2; // three steps, three calls, one event
    averages->RebuildDataSet();

    // The reader's answer to the unknown database, for the texts.
    int32_t id = 1;
    const int32_t code = TprAccess->GETDBPARAMSDATAUTC("NO_SUCH_DB", 1, &id, 0, 1, nullptr, nullptr);
    ASSERT_LT(code, 0);
    ASSERT_NE(code, -15);
    const QString why = QString::fromStdString(TPRACCESS::ErrorText(code));

    for (TAlgoritm *a : report->Algoritms)
        a->Execute();
    const QStringList expected = {
        "Ошибка при вызове функции GETDBPARAMSINTEGRALUTC в алгоритме 'Арифм1': " + why + "!",
        "Ошибка при вызове функции GETDBPARAMSONESAMPLEEXUTC в алгоритме 'МгновЗнач1': " + why + "!",
        "Ошибка при вызове функции GETDBPARAMSDATAUTC в алгоритме 'ВыборкаЗнач1': " + why + "!",
        "Ошибка при вызове функции GETDBPARAMDERANGESTATUTC в алгоритме 'ВыборкаНарушен1': " + why + "!",
        "Ошибка при вызове функции GETDBPARAMSDATAUTC в алгоритме 'ТаблицаЗнач1': " + why + "!",
        "Ошибка при вызове функции GETDBPARAMSINTEGRALUTC в алгоритме 'ТаблицаСредн1': " + why + "!",
    };
    EXPECT_EQ(events->texts(), expected);
    EXPECT_EQ(events->levelThreeTexts(), expected);
    // The cells stay as they are: the error code, empty columns, rows all the same.
    EXPECT_EQ(arifm->GetOutValue("П1.Сумма").toString(), "Ош -1");
    EXPECT_EQ(moment->GetOutValue("П1.ИнтерпЗнач").toString(), EmptyDataSymb);
    EXPECT_EQ(data->DataSetOf(data->DBParams[0])->recordCount(), 0);
    EXPECT_EQ(values->ResultSet->recordCount(), 7);
    EXPECT_TRUE(values->ResultSet->value(0, 2).isEmpty());
    EXPECT_EQ(averages->ResultSet->recordCount(), 3);
    EXPECT_TRUE(averages->ResultSet->value(0, 3).isEmpty());
    // The next execution (the next build) registers again.
    for (TAlgoritm *a : report->Algoritms)
        a->ClearResults();
    arifm->Execute();
    EXPECT_EQ(events->texts().size(), expected.size() + 1);
}

} // namespace alg_test
