// Answers the real archive cannot give (a per-parameter ResultCode of -1, a failing query), from
// the scripted stand-in of the archive reader; events through the events library's stand-in.
#include "AlgFixture.h"

#include "ReportEventsLog.h"
#include "Rpglobals.h"
#include "TArifm.h"
#include "Taveragetable.h"
#include "Tdataparam.h"
#include "Tderangestat.h"
#include "Tmomentvalue.h"
#include "Ttimestats.h"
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

struct StubCase {
    const char *name;
    const char *result;      // STUB_TPR_RESULT
    const char *recordCodes; // STUB_TPR_RECORD_CODES
    // The texts of "Сумма" of parameters 1..3, the reliability, whether one event is registered.
    const char *sums[3];
    double reliability;
    bool event;
};

const StubCase kArifmCases[] = {
    {"all computed", "0", "", {"10", "20", "30"}, (1.0 + 0.5 + 1.0 / 3) / 3, false},
    {"per-parameter -1", "0", "3=-1", {"10", "20", "Ош -1"}, 0.75, false},
    {"every parameter -1", "0", "1=-1,2=-1,3=-1", {"Ош -1", "Ош -1", "Ош -1"}, 1.0, false},
    {"failing query", "-3", "", {"Ош -1", "Ош -1", "Ош -1"}, 1.0, true},
    {"no data (-15)", "-15", "", {"Ош -1", "Ош -1", "Ош -1"}, 1.0, false},
};

QString text(const QVariant &v) {
    return v.typeId() == QMetaType::QString ? v.toString() : QString::number(v.toDouble());
}

// The interval of make(): a local day; the stand-in's UTC is local minus one hour.
constexpr double kHour = 1.0 / 24, kMin = 1.0 / 1440;
constexpr double kBeginUtc = 46091 - kHour;

// A STUB_TPR_SAMPLES item at kBeginUtc + minutes.
std::string sample(int id, double minutes, double value, int quality = 0, int type = vtAnalog) {
    return std::to_string(id) + "," + QString::number(kBeginUtc + minutes * kMin, 'g', 17).toStdString() + "," +
           QString::number(value, 'g', 9).toStdString() + "," + std::to_string(quality) + "," + std::to_string(type) +
           ";";
}

// The column of a data set as texts ("-" for null).
QStringList column(const rp::DataSet *d, int field) {
    QStringList out;
    for (int r = 0; r < d->recordCount(); ++r) {
        const rp::CellValue v = d->value(r, field);
        out << (v.isEmpty()                               ? QString("-")
                : v.kind() == rp::CellValue::Kind::String ? v.toStringRef()
                                                          : QString::number(v.toDouble()));
    }
    return out;
}

} // namespace

class ArchiveStubAnswersTest : public AlgTest {
  protected:
    void SetUp() override {
        AlgTest::SetUp();
        savedProject = ProjectFile;
        ProjectFile = folder.file("stub.zpr");
        log = folder.file("calls.log");
        eventsLog = std::make_unique<ReportEventsLog>(ProjectFile, log);
        ASSERT_TRUE(eventsLog->connected);
        const std::string mods = QCoreApplication::applicationDirPath().toStdString() + "/testmods/";
        TprAccess = new TPRACCESS(TPRACCESSVariant::ReportBuilder, ProjectFile, mmSilent, nullptr, mods + "tpr_full/");
        ASSERT_TRUE(TprAccess->Initialised) << TprAccess->LastError;
    }
    void TearDown() override {
        owned.clear();
        delete TprAccess;
        TprAccess = nullptr;
        eventsLog.reset();
        unsetenv("STUB_TPR_RESULT");
        unsetenv("STUB_TPR_RECORD_CODES");
        unsetenv("STUB_TPR_SAMPLES");
        unsetenv("STUB_TPR_DERANGES");
        ProjectFile = savedProject;
        AlgTest::TearDown();
    }
    void script(const StubCase &c) { script(c.result, c.recordCodes); }
    void script(const char *result, const char *codes, const std::string &samples = {},
                const std::string &deranges = {}) {
        setenv("STUB_TPR_RESULT", result, 1);
        setenv("STUB_TPR_RECORD_CODES", codes, 1);
        setenv("STUB_TPR_SAMPLES", samples.c_str(), 1);
        setenv("STUB_TPR_DERANGES", deranges.c_str(), 1);
        QFile::remove(QString::fromStdString(log));
    }
    // The one event a failing call of 'function' registers for algorithm 'name'.
    static QStringList failure(const char *function, const QString &name, int code) {
        return {QStringLiteral("Ошибка при вызове функции %1 в алгоритме '%2': ").arg(function, name) +
                QString::fromStdString(TPRACCESS::ErrorText(code)) + "!"};
    }
    void fresh() {
        owned.clear();
        report->Algoritms.clear();
    }
    // Lines of the log starting with 'prefix'.
    QStringList lines(const QString &prefix) const {
        QFile f(QString::fromStdString(log));
        QStringList out;
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &l : f.readAll().split('\n'))
                if (l.startsWith(prefix.toLatin1()))
                    out << platform::qFromCp1251(l.toStdString());
        return out;
    }
    // The events registered, each checked to be filed at level 3.
    QStringList events() const {
        const QStringList texts = eventsLog->texts();
        EXPECT_EQ(eventsLog->levelThreeTexts(), texts);
        return texts;
    }
    template <class T> T *make(const QString &name) {
        T *a = add(std::make_unique<T>(), name);
        a->InheritDBAl = false;
        a->DBAlias = QStringLiteral("ARCH");
        a->InheritIntrv = false;
        TIntTmp t;
        InitIntervalSetting(t);
        t.Beg.TypeBorder = t.End.TypeBorder = 0;
        t.Beg.AbsDate = 46091;
        t.End.AbsDate = 46092;
        t.Beg.Time = t.End.Time = 0; // a whole local day
        t.End.CurTime = false;
        a->Interval = t;
        for (int32_t id = 1; id <= 3; ++id)
            a->DBParams.push_back(MakeParam(id, 1, 1, 0, uint16_t(9 + id), QStringLiteral("Параметр %1").arg(id)));
        a->InvalidateParamIndex();
        return a;
    }
    testing_support::TempFolder folder;
    std::string log, savedProject;
    std::unique_ptr<ReportEventsLog> eventsLog;
};

TEST_F(ArchiveStubAnswersTest, ArifmMapsEachScriptedAnswer) {
    for (const StubCase &c : kArifmCases) {
        SCOPED_TRACE(c.name);
        script(c);
        owned.clear();
        report->Algoritms.clear();
        auto *a = make<TArifm>("Арифм1");
        a->Execute();
        // One call for the database, the ids in parameter order.
        EXPECT_EQ(lines("GETDBPARAMSINTEGRALUTC "), QStringList{"GETDBPARAMSINTEGRALUTC ARCH 1 2 3"});
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(text(a->GetOutValue(QStringLiteral("П%1.Сумма").arg(i + 1))), c.sums[i]) << i;
        EXPECT_DOUBLE_EQ(a->GetReliability(), c.reliability);
        // A computed record: "ПроцВремВРазр" is 1 - PercentChasmTime (0.75 delivered).
        if (QString(c.sums[0]) == "10")
            EXPECT_DOUBLE_EQ(a->GetOutValue("П1.ПроцВремВРазр").toDouble(), 0.25);
        const QString why = QString::fromStdString(TPRACCESS::ErrorText(std::atoi(c.result)));
        const QStringList expected =
            c.event ? QStringList{"Ошибка при вызове функции GETDBPARAMSINTEGRALUTC в алгоритме 'Арифм1': " + why + "!"}
                    : QStringList{};
        EXPECT_EQ(events(), expected);
    }
}

TEST_F(ArchiveStubAnswersTest, TimeStatsGivesTheCodeOfItsFailingParameter) {
    const StubCase c{"third fails", "0", "3=-1", {}, 0, false};
    script(c);
    auto *a = make<TTimeStats>("ВремСтат1");
    a->Execute();
    EXPECT_EQ(lines("GETDBPARAMTIMESTATUTC ").size(), 3);
    EXPECT_EQ(a->GetOutValue("П1.ОбщКолТоч").toUInt(), 1u);
    EXPECT_EQ(a->GetOutValue("П2.КолДостТоч").toUInt(), 2u);
    EXPECT_EQ(a->GetOutValue("П2.КолТочВУсл").toUInt(), 1u);
    EXPECT_EQ(text(a->GetOutValue("П3.ОбщКолТоч")), "Ош -1");
    // Reliability over the answered parameters only: (1 + 0.5) / 2.
    EXPECT_DOUBLE_EQ(a->GetReliability(), 0.75);
}

// A table of values over the hours of the day, from records the real reader would not give in
// this shape: out of time order, of an id not asked for, unreliable, and a failure after part of
// the data. What came stays in the table; the failure is one event.
TEST_F(ArchiveStubAnswersTest, ValueListTakesOddRecordsAndKeepsWhatCameBeforeAFailure) {
    const struct {
        const char *name, *result;
        QStringList events;
    } cases[] = {{"answered", "0", {}},
                 {"failing after the data", "-3", failure("GETDBPARAMSDATAUTC", "ТаблицаЗнач1", -3)},
                 {"no data (-15)", "-15", {}}};
    const std::string samples = sample(1, 121, 3) + sample(1, 1, 1) + sample(1, 61, 2) + sample(7, 0, 99) +
                                sample(2, 0, 5, 5) + sample(2, 60, 6) + sample(3, 0, 2, 0, vtDiscrete);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        script(c.result, "", samples);
        fresh();
        auto *a = make<TValueList>("ТаблицаЗнач1");
        a->SimplePeriod = 1;
        a->TypeSimplPeriod = QStringLiteral("часов");
        a->RebuildDataSet();
        a->Execute();
        EXPECT_EQ(lines("GETDBPARAMSDATAUTC "), QStringList{"GETDBPARAMSDATAUTC ARCH 1 2 3"});
        rp::DataSet *d = a->ResultSet;
        ASSERT_EQ(d->recordCount(), 25);
        EXPECT_EQ(column(d, d->fieldIndex("P1")).mid(0, 4), (QStringList{"1", "2", "3", "-"}));
        EXPECT_EQ(column(d, d->fieldIndex("P2")).mid(0, 3), (QStringList{"-", "6", "-"}));
        EXPECT_EQ(column(d, d->fieldIndex("P3")).mid(0, 2), (QStringList{"1", "-"}));
        EXPECT_EQ(events(), c.events);
    }
}

// A table of averages over three hours whose second step fails and whose second parameter is
// never computed: the other rows and parameters are filled, and one event names the failure.
TEST_F(ArchiveStubAnswersTest, AverageTableFillsTheStepsThatAnswered) {
    const struct {
        const char *name, *result;
        QStringList sums1, events;
    } cases[] = {
        {"second step fails", "0,-3,0", {"10", "-", "10"}, failure("GETDBPARAMSINTEGRALUTC", "ТаблСредн1", -3)},
        {"every step fails", "-3", {"-", "-", "-"}, failure("GETDBPARAMSINTEGRALUTC", "ТаблСредн1", -3)},
        {"no data in the second step (-15)", "0,-15,0", {"10", "-", "10"}, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        script(c.result, "2=-1");
        fresh();
        auto *a = make<TAverageTable>("ТаблСредн1");
        a->Interval.End.AbsDate = 46091;
        a->Interval.End.Time = 3 * kHour;
        a->Step = 1;
        a->TypeStep = 2;
        a->RebuildDataSet();
        a->Execute();
        EXPECT_EQ(lines("GETDBPARAMSINTEGRALUTC ").size(), 3);
        rp::DataSet *d = a->ResultSet;
        ASSERT_EQ(d->recordCount(), 3);
        EXPECT_EQ(column(d, d->fieldIndex("P1_Sum")), c.sums1);
        EXPECT_EQ(column(d, d->fieldIndex("P2_Sum")), (QStringList{"-", "-", "-"}));
        EXPECT_EQ(column(d, d->fieldIndex("P3_Sum"))[0], c.sums1[0] == "10" ? "30" : "-");
        EXPECT_EQ(events(), c.events);
    }
}

// Moment values from a database without the newer one-sample procedure: an unreliable left
// sample is not taken, a record whose code says nothing found gives nothing, and a failing query
// leaves every output empty with one event.
TEST_F(ArchiveStubAnswersTest, MomentValueRefusesWhatTheOldQueryDelivers) {
    const std::string samples = sample(1, -10, 4, 5) + sample(1, 20, 8) + sample(2, -5, 3) + sample(3, -30, 1);
    script("0", "2=0", samples);
    auto *a = make<TMomentValue>("МгнЗнач1");
    a->Execute();
    EXPECT_EQ(lines("GETDBPARAMSONESAMPLEEXUTC "), QStringList{"GETDBPARAMSONESAMPLEEXUTC ARCH 1 2 3"});
    EXPECT_EQ(text(a->GetOutValue("П1.БлижЗнач")), "8");
    EXPECT_EQ(text(a->GetOutValue("П1.БлижЗначСлева")), EmptyDataSymb);
    EXPECT_EQ(text(a->GetOutValue("П1.ИнтерпЗнач")), "8");
    EXPECT_EQ(text(a->GetOutValue("П2.БлижЗнач")), EmptyDataSymb);
    EXPECT_EQ(text(a->GetOutValue("П3.БлижЗнач")), "1");
    EXPECT_EQ(events(), QStringList{});

    script("-3", "", samples);
    fresh();
    a = make<TMomentValue>("МгнЗнач1");
    a->Execute();
    for (const char *out : {"П1.БлижЗнач", "П2.БлижЗначСлева", "П3.ИнтерпЗнач"})
        EXPECT_EQ(text(a->GetOutValue(out)), EmptyDataSymb) << out;
    EXPECT_EQ(events(), failure("GETDBPARAMSONESAMPLEEXUTC", "МгнЗнач1", -3));
}

// Value sampling: rows of the parameters asked for, none of a foreign id, an unreliable sample
// counted but not written; the rows that came before a failure stay and the failure is one event.
TEST_F(ArchiveStubAnswersTest, DataParamKeepsTheRowsBeforeAFailure) {
    const std::string samples = sample(1, 1, 10) + sample(9, 1, 99) + sample(1, 2, 11) + sample(2, 3, 5, 5);
    for (const char *result : {"0", "-3"}) {
        SCOPED_TRACE(result);
        script(result, "", samples);
        fresh();
        auto *a = make<TDataParam>("ВыборкаЗнач1");
        a->UpdateBandAliases();
        a->Execute();
        rp::DataSet *d1 = a->DataSetOf(a->DBParams[0]), *d2 = a->DataSetOf(a->DBParams[1]);
        ASSERT_TRUE(d1 && d2);
        EXPECT_EQ(column(d1, 1), (QStringList{"10", "11"}));
        EXPECT_EQ(d2->recordCount(), 0);
        EXPECT_EQ(a->GetOutValue("П1.ОбщКолТоч").toUInt(), 2u);
        EXPECT_EQ(a->GetOutValue("П2.ОбщКолТоч").toUInt(), 1u);
        EXPECT_EQ(a->GetOutValue("П2.КолДостТоч").toUInt(), 0u);
        EXPECT_EQ(a->GetOutValue("П3.ОбщКолТоч").toUInt(), 0u);
        EXPECT_EQ(events(),
                  std::string(result) == "0" ? QStringList{} : failure("GETDBPARAMSDATAUTC", "ВыборкаЗнач1", -3));
    }
}

// Violation sampling: one query per parameter; two of them fail (one event for both), the
// violations delivered before a failure stay, and a violation without a text has an empty one.
TEST_F(ArchiveStubAnswersTest, DerangeStatGivesOneEventForSeveralFailingParameters) {
    auto at = [](int id, int code, double minutes, double value, const char *what) {
        return std::to_string(id) + "," + std::to_string(code) + "," +
               QString::number(kBeginUtc + minutes * kMin, 'g', 17).toStdString() + "," + std::to_string(value) + "," +
               what + ";";
    };
    script("0", "2=-3,3=-3", {}, at(1, 5, 10, 50, "above") + at(1, 7, 20, 1, "-") + at(2, 6, 30, 2, "below"));
    auto *a = make<TDerangeStat>("ВыборкаНарушен1");
    a->UpdateBandAliases();
    a->Execute();
    EXPECT_EQ(lines("GETDBPARAMDERANGESTATUTC ").size(), 3);
    rp::DataSet *d1 = a->DataSetOf(a->DBParams[0]), *d2 = a->DataSetOf(a->DBParams[1]);
    ASSERT_TRUE(d1 && d2);
    EXPECT_EQ(column(d1, 0), (QStringList{"5", "7"}));
    EXPECT_EQ(column(d1, 1), (QStringList{"above", ""}));
    EXPECT_EQ(column(d2, 0), QStringList{"6"});
    EXPECT_EQ(a->GetOutValue("П1.Количество").toUInt(), 2u);
    EXPECT_EQ(a->GetOutValue("П3.Количество").toUInt(), 0u);
    EXPECT_EQ(events(), failure("GETDBPARAMDERANGESTATUTC", "ВыборкаНарушен1", -3));
}

} // namespace alg_test
