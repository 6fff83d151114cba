// The arithmetic processing over embedded archive databases: the outputs against the reader's own
// statistics for the same ids and bounds, the trimming of the interval's end, the databases queried,
// failures, reliability, XML, and its dialog and test window driven as a person would.
#include "ArchiveAlgFixture.h"

#include "AlgDialogs.h"
#include "ArifmCfg.h"
#include "FrameParams.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "TArifm.h"

#include "CommonUnits/Tpracs.h"
#include "ModalWindow.h"
#include "Screenshot.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace alg_test {

namespace {
// The reader's record of one parameter for the bounds.
TIntegralRecord readerRecord(const QString &alias, int32_t id, double ub, double ue) {
    // Carries the wanted id in and the record out through the reader's untyped user pointer: the
    // callback below captures nothing, so it can reach local state only this way.
    struct Ctx {
        int32_t id;
        TIntegralRecord rec{};
        bool got = false;
    } ctx{id};
    // A zeroed record would read as success, because 0 is the code the callers assert. The seed
    // makes an answer without a record for this id show up as -100.
    ctx.rec.ResultCode = -100;
    TprAccess->GETDBPARAMSINTEGRALUTC(
        alias.toUtf8().constData(), 1, &id, ub, ue,
        [](void *u, const TIntegralRecord *r) -> uint8_t {
            auto *c = static_cast<Ctx *>(u);
            // Records of other ids are passed over, so the caller gets either the record it asked
            // for or the seeded one.
            if (r->ParamID == c->id) {
                c->rec = *r;
                c->got = true;
            }
            return 1;
        },
        &ctx);
    return ctx.rec;
}

QString text(const QVariant &v) {
    return v.toString();
}
} // namespace

// Two databases hold different samples under the same parameter id 1, and the algorithm under test
// is bound to the first of them with an interval of its own. Tests fill in DBParams and call
// Execute themselves; until then there are no results.
class ArifmTest : public ArchiveAlgTest {
  protected:
    void SetUp() override {
        ArchiveAlgTest::SetUp();
        // Samples are placed in UTC as day fractions, so d + 2.5 / 24 is half past two. The
        // interval set further down is the same stretch of time expressed as local time.
        const double d = testDayUtc();
        // Parameter 1: ramps with one unreliable sample and a gap; 2: a few values; 3: discrete states.
        write(0, 1,
              {analogAt(d + 1.0 / 24, 10), analogAt(d + 2.0 / 24, 14), analogAt(d + 2.5 / 24, 99, 43),
               analogAt(d + 3.0 / 24, 6), analogAt(d + 5.0 / 24, 12)});
        // Both values are exact in binary floating point, so their sum, 1.5 - 2.25 = -0.75, can be
        // compared without a tolerance.
        write(0, 2, {analogAt(d + 1.5 / 24, 1.5f), analogAt(d + 4.0 / 24, -2.25f)});
        write(0, 3, {discreteAt(d + 1.0 / 24, 0), discreteAt(d + 2.0 / 24, 1), discreteAt(d + 4.0 / 24, 0)});
        // Same id as in the first database but values of another magnitude, so a sum read from the
        // wrong database cannot be mistaken: 400 against 42.
        write(1, 1, {analogAt(d + 1.0 / 24, 100), analogAt(d + 4.0 / 24, 300)});
        alg = add(std::make_unique<TArifm>(), "Арифм1");
        alg->InheritDBAl = false;
        alg->DBAlias = alias(0);
        alg->InheritIntrv = false;
        // The bounds run from 0.5 h to 6 h and enclose every sample written above, the earliest at
        // 1 h and the latest at 5 h.
        localBegin = toLocal(d + 0.5 / 24);
        localEnd = toLocal(d + 6.0 / 24);
        alg->Interval = absolute(localBegin, localEnd);
    }
    TArifm *alg = nullptr;
    double localBegin = 0, localEnd = 0;
};

// Uses a bare TArifm instead of the fixture's configured one, since the defaults are the subject.
// With no results the reliability is 1.0, and a known parameter gives the empty-data mark, not an
// error text.
TEST_F(ArifmTest, NewAlgorithmShowsSumMeanAndIntegralAndNoResults) {
    TArifm a;
    EXPECT_EQ(a.VisOuts, (std::vector<bool>{true, true, false, false, true, false, false, false, false, false, false, false, false}));
    EXPECT_EQ(a.VisCommonOuts, (std::vector<bool>{false, false}));
    EXPECT_FALSE(a.TrimRightBorder);
    EXPECT_DOUBLE_EQ(a.GetReliability(), 1.0);
    EXPECT_EQ(a.GetOutValue("ДатаВремяНач").toDouble(), 0.0);
    a.DBParams.push_back(param(1));
    EXPECT_EQ(text(a.GetOutValue("П1.Сумма")), EmptyDataSymb);
}

// The expected figures come from a separate query to the reader with the same id and bounds, so
// this checks which record field feeds which output and how it is converted, not the statistics
// themselves.
TEST_F(ArifmTest, OutputsAreTheReadersStatisticsForTheSameBounds) {
    alg->DBParams = {param(1), param(2), param(3)};
    alg->Execute();
    ASSERT_EQ(alg->Results.size(), 3u);
    const double ub = toUtc(localBegin), ue = toUtc(localEnd);
    EXPECT_DOUBLE_EQ(alg->GetOutValue("ДатаВремяНач").toDouble(), localBegin);
    EXPECT_DOUBLE_EQ(alg->GetOutValue("ДатаВремяКон").toDouble(), localEnd);
    for (int id : {1, 2, 3}) {
        SCOPED_TRACE(id);
        const TIntegralRecord r = readerRecord(alias(0), id, ub, ue);
        ASSERT_EQ(r.ResultCode, 0);
        const QString p = "П" + QString::number(id) + ".";
        // Most outputs are a plain copy of a field. The exceptions are the two times, which the
        // record holds in UTC and the output gives in local time, and "ПроцВремВРазр", which is
        // one minus the record's share.
        const std::pair<const char *, double> doubles[] = {
            {"Сумма", r.Sum.toDouble()},
            {"Среднее", r.AverageExtra.toDouble()},
            {"СреднееБезЭкстр", r.Average.toDouble()},
            {"СреднееРазр", r.AverageChasm.toDouble()},
            {"Интеграл", r.IntegralExtra.toDouble()},
            {"ИнтегралБезЭкстр", r.Integral.toDouble()},
            {"ИнтегралРазр", r.IntegralChasm.toDouble()},
            {"МинВремя", toLocal(r.Min.RecordTime)},
            {"МаксВремя", toLocal(r.Max.RecordTime)},
            {"ПроцВремВРазр", 1.0 - r.PercentChasmTime.toDouble()},
            {"КД", r.Authenticity.toDouble()},
        };
        for (const auto &[out, expected] : doubles) {
            const QVariant v = alg->GetOutValue(p + QString::fromUtf8(out));
            EXPECT_EQ(v.typeId(), QMetaType::Double) << out;
            EXPECT_DOUBLE_EQ(v.toDouble(), expected) << out;
        }
        // Minimum and maximum stay out of the table since their type follows the kind of the
        // samples: an integer for the discrete parameter 3, a float for the analog ones.
        const QVariant mn = alg->GetOutValue(p + "МинЗнач"), mx = alg->GetOutValue(p + "МаксЗнач");
        if (id == 3) {
            EXPECT_EQ(mn.typeId(), QMetaType::Int);
            EXPECT_EQ(mn.toInt(), 0);
            EXPECT_EQ(mx.toInt(), 1);
        } else {
            EXPECT_EQ(mn.typeId(), QMetaType::Float);
            EXPECT_EQ(mn.toFloat(), r.Min.Value.AsFloat);
            EXPECT_EQ(mx.toFloat(), r.Max.Value.AsFloat);
        }
    }
    // The samples themselves: the unreliable 99 is neither maximum nor counted as reliable.
    EXPECT_EQ(alg->GetOutValue("П1.МаксЗнач").toFloat(), 14.0f);
    EXPECT_EQ(alg->GetOutValue("П1.МинЗнач").toFloat(), 6.0f);
    // The tolerance is in days: 1e-8 is a little under a millisecond.
    EXPECT_NEAR(alg->GetOutValue("П1.МаксВремя").toDouble(), toLocal(testDayUtc() + 2.0 / 24), 1e-8);
    EXPECT_DOUBLE_EQ(alg->GetOutValue("П2.Сумма").toDouble(), -0.75);
    EXPECT_EQ(text(alg->GetOutValue("П1.Нечто")), "Некорректный выход алгоритма");
    // For a reference that matches no parameter, the output's value is the very message
    // FindParamByRef produces.
    QString message;
    alg->FindParamByRef("П77", message);
    EXPECT_EQ(text(alg->GetOutValue("П77.Сумма")), message);
    EXPECT_FALSE(message.isEmpty());
}

// Both entries have parameter id 1 but belong to different databases. LinkToPsp decides whether
// the second is answered from its own database or ends with -1.
TEST_F(ArifmTest, DatabasesQueriedFollowTheBinding) {
    // Parameter 1 of the second database holds 100 and 300; of the first 10, 14, 6, 12.
    struct Case {
        bool linkToPsp;
        QString second;
    } cases[] = {{true, "400"}, {false, "Ош -1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.linkToPsp);
        alg->LinkToPsp = c.linkToPsp;
        TAlgParam a = param(1, 0), b = param(1, 1);
        b.StnId = 2; // another passport, so the references differ
        alg->DBParams = {a, b};
        // The algorithm is reused from the previous pass with a new parameter list, so the index
        // over the old list has to be dropped before references are looked up.
        alg->InvalidateParamIndex();
        alg->Execute();
        const QString ra = alg->ParamRef(alg->DBParams[0]), rb = alg->ParamRef(alg->DBParams[1]);
        if (c.linkToPsp) {
            // 10 + 14 + 6 + 12 = 42; the unreliable 99 is left out.
            EXPECT_DOUBLE_EQ(alg->GetOutValue(ra + ".Сумма").toDouble(), 42.0);
            EXPECT_EQ(alg->GetOutValue(rb + ".Сумма").toString(), c.second);
        } else {
            // Both are "П1": the first one decides; the second database's entry shows -1.
            EXPECT_DOUBLE_EQ(alg->GetOutValue(ra + ".Сумма").toDouble(), 42.0);
            // Read by position, because the shared reference leads to the first entry and could
            // not show this one.
            EXPECT_EQ(alg->Results[1].Rec.ResultCode, -1);
        }
    }
}

// One parameter that cannot be answered must not spoil the other: its outputs all turn into the
// error text, whatever their usual type, while the second is computed as usual.
TEST_F(ArifmTest, UnknownDatabaseLeavesMinusOneAndCountsNotForReliability) {
    TAlgParam gone = param(1);
    gone.DBAlias = "{00000000-0000-0000-0000-000000000000}";
    alg->LinkToPsp = true;
    alg->DBParams = {gone, param(2)};
    alg->DBParams[1].StnId = 2;
    alg->Execute();
    for (const char *out : {"Сумма", "КД", "МинЗнач", "МаксВремя"})
        EXPECT_EQ(text(alg->GetOutValue(alg->ParamRef(alg->DBParams[0]) + "." + out)), "Ош -1") << out;
    EXPECT_DOUBLE_EQ(alg->GetOutValue(alg->ParamRef(alg->DBParams[1]) + ".Сумма").toDouble(), -0.75);
    // Only the parameters with results count for the reliability.
    EXPECT_DOUBLE_EQ(alg->GetReliability(), alg->Results[1].Rec.Authenticity.toDouble());
}

TEST_F(ArifmTest, TrimRightBorderCutsOnlyAnIntervalAroundNow) {
    // Noon of the test day, which puts now - 1.5 and now + 0.5 on midnights. The lambda below
    // copies the value, so the clock never refers to a local of this test.
    const double now = std::floor(testDayUtc()) + 0.5;
    SetIntervalClock([now] { return now; });
    struct Case {
        double begin, end;
        bool trim;
        double expectedEnd;
    } cases[] = {
        {now - 1.5, now + 0.5, true, now},      // yesterday to tomorrow
        {now - 1.5, now + 0.5, false, now + 0.5},
        {now - 3, now - 2, true, now - 2},      // wholly past
        {now + 1, now + 2, true, now + 2},      // wholly future
    };
    alg->DBParams = {param(1)};
    for (const Case &c : cases) {
        alg->Interval = absolute(c.begin, c.end);
        alg->TrimRightBorder = c.trim;
        alg->Execute();
        EXPECT_NEAR(alg->End, c.expectedEnd, 1e-9);
        EXPECT_NEAR(alg->GetOutValue("ДатаВремяКон").toDouble(), c.expectedEnd, 1e-9);
        EXPECT_NEAR(alg->Begin, c.begin, 1e-9);
    }
}

// Results are filled in by hand and Execute is never called, so the outputs can be checked for
// values the archive samples do not produce.
TEST_F(ArifmTest, ReliabilityChasmComplementAndDiscreteMinimumFromRecords) {
    alg->DBParams = {param(1), param(2), param(3)};
    alg->InvalidateParamIndex();
    alg->Results.clear();
    const double rel[] = {1.0, 0.5, 0.0};
    for (int i = 0; i < 3; ++i) {
        TResArifm r;
        r.Ident = alg->DBParams[i].Ident;
        r.DBAlias = alg->DBParams[i].DBAlias;
        r.Rec.ParamID = alg->DBParams[i].ParamID;
        // The third record fails, so the reliability is (1.0 + 0.5) / 2 = 0.75; counting its 0.0
        // as well would give 0.5.
        r.Rec.ResultCode = i == 2 ? -1 : 0;
        r.Rec.Authenticity = TExtended80::fromDouble(rel[i]);
        r.Rec.PercentChasmTime = TExtended80::fromDouble(0.25);
        r.Rec.Min.ValueType = vtDiscrete;
        r.Rec.Min.Value.AsByte = 5;
        alg->Results.push_back(r);
    }
    EXPECT_DOUBLE_EQ(alg->GetReliability(), 0.75);
    EXPECT_DOUBLE_EQ(alg->GetOutValue("П1.ПроцВремВРазр").toDouble(), 0.75);
    // The stored discrete byte is 5, yet the output is 1.
    EXPECT_EQ(alg->GetOutValue("П1.МинЗнач"), QVariant::fromValue<qint32>(1));
    EXPECT_EQ(text(alg->GetOutValue("П3.Сумма")), "Ош -1");
}

TEST_F(ArifmTest, TrimRightBorderInXml) {
    // The flag starts opposite to the expected value where the attribute is present, proving that
    // it was read. Without the attribute the earlier value stays.
    struct Case {
        const char *xml;
        bool start, expected;
    } cases[] = {{"<Algoritm TrimRightBorder=\"True\"/>", false, true},
                 {"<Algoritm TrimRightBorder=\"False\"/>", true, false},
                 {"<Algoritm/>", true, true}};
    for (const Case &c : cases) {
        pugi::xml_document d;
        ASSERT_TRUE(d.load_string(c.xml));
        TArifm a;
        a.TrimRightBorder = c.start;
        a.LoadFromXml(d.first_child(), true);
        EXPECT_EQ(a.TrimRightBorder, c.expected) << c.xml;
    }
    pugi::xml_document out;
    TArifm a;
    a.TrimRightBorder = true;
    a.SaveToXml(out.append_child("Algoritm"));
    EXPECT_STREQ(out.first_child().attribute("TrimRightBorder").value(), "True");
}

// Two passes over the same algorithm: the first ticks the box, runs the test and cancels, the
// second ticks it and confirms. Each dialog is destroyed at the end of its block, before the
// algorithm is checked.
TEST_F(ArifmTest, DialogWritesBackOnOkOnlyAndTestFillsItsWindow) {
    alg->DBParams = {param(1), param(3)};
    alg->TrimRightBorder = false;
    {
        TfrmArifmCfg dlg(*alg, false);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), "Свойства алгоритма 'Арифм1'");
        EXPECT_EQ(dlg.minimumSize(), QSize(424, 334));
        ASSERT_EQ(dlg.PgCtrl->count(), 4);
        EXPECT_EQ(dlg.PgCtrl->tabText(0), "Диапазон");
        EXPECT_EQ(dlg.PgCtrl->tabText(1), "Параметры");
        EXPECT_EQ(dlg.PgCtrl->tabText(2), "Выходы");
        EXPECT_EQ(dlg.PgCtrl->tabText(3), "Общие выходы");
        EXPECT_TRUE(dlg.BtnTest->isEnabled());
        EXPECT_EQ(dlg.ChBoxTrimRightBorder->text(), "Ограничивать конец диапазона текущим моментом времени");
        EXPECT_FALSE(testing_support::grabToPng(&dlg, "JReports_arifm_range").empty());
        dlg.PgCtrl->setCurrentIndex(2);
        EXPECT_FALSE(testing_support::grabToPng(&dlg, "JReports_arifm_outs").empty());
        // Clicks near the left edge, on the box itself, since the middle of a wide check box may
        // lie beyond its clickable area.
        QTest::mouseClick(dlg.ChBoxTrimRightBorder, Qt::LeftButton, {}, QPoint(5, dlg.ChBoxTrimRightBorder->height() / 2));
        ASSERT_TRUE(dlg.ChBoxTrimRightBorder->isChecked());
        // The test run uses the dialog's settings and shows one row per parameter.
        int rows = 0;
        QString label, caption, discreteMax;
        // Has to be set up before the click on BtnTest, which does not return while the modal
        // result window is open. The handler therefore collects everything needed and closes the
        // window itself.
        testing_support::WhenModal answer([&](QWidget *w) {
            auto *grid = w->findChild<QTableView *>("Grid");
            rows = grid->model()->rowCount();
            caption = w->windowTitle();
            label = w->findChild<QLabel *>("LblDuration")->text();
            const auto *m = grid->model();
            // The column is found by its header, so the check does not depend on column order. Row
            // 1 is the second parameter, id 3, whose states 0, 1, 0 give a maximum of 1.
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->headerData(c, Qt::Horizontal).toString() == "Max_Value")
                    discreteMax = m->index(1, c).data().toString();
            w->resize(900, 240);
            testing_support::grabToPng(w, "JReports_arifm_result");
            w->findChild<QPushButton *>("BtnClose")->click();
        });
        QTest::mouseClick(dlg.BtnTest, Qt::LeftButton);
        // Without this check a result window that never opened would only show up indirectly,
        // through the untouched locals.
        EXPECT_TRUE(answer.ran());
        EXPECT_EQ(rows, 2);
        EXPECT_EQ(caption, "Результаты арифметической обработки");
        EXPECT_TRUE(label.startsWith("Длительность обработки = ") && label.endsWith(" мс")) << label.toStdString();
        EXPECT_EQ(discreteMax, "1");
        EXPECT_TRUE(alg->Results.empty()); // the edited algorithm did not run
        QTest::mouseClick(dlg.BtnCancel, Qt::LeftButton);
    }
    // The box was ticked when the dialog was cancelled, so a false here means the edit stayed in
    // the dialog.
    EXPECT_FALSE(alg->TrimRightBorder);
    {
        TfrmArifmCfg dlg(*alg, false);
        dlg.show();
        dlg.ChBoxTrimRightBorder->setChecked(true);
        QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
        EXPECT_EQ(dlg.result(), mrOk);
    }
    EXPECT_TRUE(alg->TrimRightBorder);
    // Confirming must also leave the settings nobody touched as they were.
    EXPECT_FALSE(alg->InheritIntrv);
    EXPECT_EQ(alg->DBParams.size(), 2u);
}

} // namespace alg_test
