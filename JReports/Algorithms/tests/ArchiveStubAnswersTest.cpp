// Answers the real archive cannot give (a per-parameter ResultCode of -1, a failing query), from
// the scripted stand-in of the archive reader; events through the events library's stand-in.
#include "AlgFixture.h"

#include "Rpglobals.h"
#include "TArifm.h"
#include "Ttimestats.h"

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

} // namespace

class ArchiveStubAnswersTest : public AlgTest {
  protected:
    void SetUp() override {
        AlgTest::SetUp();
        savedProject = ProjectFile;
        ProjectFile = folder.file("stub.zpr");
        log = folder.file("calls.log");
        setenv("STUB_CALL_LOG", log.c_str(), 1);
        const std::string mods = QCoreApplication::applicationDirPath().toStdString() + "/testmods/";
        Events = new TEvents(ProjectFile, TEventsVariant::ReportBuilder);
        Events->SetLibraryFolder(mods + "events_full/");
        Events->MessageMode = mmSilent;
        Events->GroupNames = {"JREPORTS_START_STOP", "JREPORTS_FORM", "JREPORTS_ADJUST", "JREPORTS_DEBUG"};
        Events->GroupDescriptions = {"a", "b", "c", "d"};
        ASSERT_TRUE(Events->Connect());
        TprAccess = new TPRACCESS(TPRACCESSVariant::ReportBuilder, ProjectFile, mmSilent, nullptr, mods + "tpr_full/");
        ASSERT_TRUE(TprAccess->Initialised) << TprAccess->LastError;
    }
    void TearDown() override {
        owned.clear();
        delete TprAccess;
        TprAccess = nullptr;
        delete Events;
        Events = nullptr;
        unsetenv("STUB_CALL_LOG");
        unsetenv("STUB_TPR_RESULT");
        unsetenv("STUB_TPR_RECORD_CODES");
        ProjectFile = savedProject;
        AlgTest::TearDown();
    }
    void script(const StubCase &c) {
        setenv("STUB_TPR_RESULT", c.result, 1);
        setenv("STUB_TPR_RECORD_CODES", c.recordCodes, 1);
        QFile::remove(QString::fromStdString(log));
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
    QStringList events() const {
        QStringList out;
        for (const QString &l : lines("ADDEVENT "))
            out << l.mid(9).section('|', 1, 1);
        return out;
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
        t.End.CurTime = false;
        a->Interval = t;
        for (int32_t id = 1; id <= 3; ++id)
            a->DBParams.push_back(MakeParam(id, 1, 1, 0, uint16_t(9 + id), QStringLiteral("Параметр %1").arg(id)));
        a->InvalidateParamIndex();
        return a;
    }
    testing_support::TempFolder folder;
    std::string log, savedProject;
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

} // namespace alg_test
