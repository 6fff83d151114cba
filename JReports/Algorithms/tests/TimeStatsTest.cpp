// The time statistics over an embedded archive database: the answers against the reader's own for
// the same ids, bounds and limits, inverted limits, a zero-length interval, the cell types,
// reliability, and the dialog with its test window.
#include "ArchiveAlgFixture.h"

#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Ttimestats.h"
#include "Ttimestatscfg.h"

#include "CommonUnits/Tpracs.h"
#include "ModalWindow.h"
#include "Platform/Cp1251.h"
#include "Screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace alg_test {

// Archive 0 holds five samples of parameter 1, at hours 1 to 5 UTC, and two of parameter 2. The
// algorithm gets its own alias and interval instead of inherited ones, so the tests start from
// known data and mostly vary the parameters and limits.
class TimeStatsTest : public ArchiveAlgTest {
  protected:
    void SetUp() override {
        ArchiveAlgTest::SetUp();
        const double d = testDayUtc();
        write(0, 1,
              {analogAt(d + 1.0 / 24, 5), analogAt(d + 2.0 / 24, 15), analogAt(d + 3.0 / 24, 25, 43),
               analogAt(d + 4.0 / 24, 12), analogAt(d + 5.0 / 24, 30)});
        write(0, 2, {analogAt(d + 1.0 / 24, 1), analogAt(d + 3.0 / 24, 2)});
        alg = add(std::make_unique<TTimeStats>(), "ВремСтат1");
        alg->InheritDBAl = false;
        alg->DBAlias = alias(0);
        alg->InheritIntrv = false;
        // Samples are written in UTC but the interval is given in local time, hence the
        // conversion. The bounds 00:30 and 06:00 UTC lie clear of the samples, so no count depends
        // on whether a bound is inclusive.
        localBegin = toLocal(d + 0.5 / 24);
        localEnd = toLocal(d + 6.0 / 24);
        alg->Interval = absolute(localBegin, localEnd);
    }
    TTimeStats *alg = nullptr;
    double localBegin = 0, localEnd = 0;
};

TEST_F(TimeStatsTest, AnswersAreTheReadersForTheSameLimitsAndInvertedLimitsArePutRight) {
    TAlgParam a = param(1), b = param(2);
    a.UpValue = 10; // inverted: queried as 20 and 10
    a.DownValue = 20;
    b.UpValue = 1.5f;
    b.DownValue = 0;
    alg->DBParams = {a, b};
    alg->InvalidateParamIndex();
    EXPECT_EQ(alg->VisOuts, (std::vector<bool>{true, false, true, false, true, false}));
    alg->Execute();
    // Execute writes the swapped limits back into DBParams. The loop below therefore reads limits
    // that are already in order and can hand them straight to the reader.
    EXPECT_EQ(alg->DBParams[0].UpValue, 20.0f);
    EXPECT_EQ(alg->DBParams[0].DownValue, 10.0f);
    const double ub = toUtc(localBegin), ue = toUtc(localEnd);
    for (int i : {0, 1}) {
        const TAlgParam &p = alg->DBParams[i];
        TTimeStatRecord expected{};
        // The reader is asked directly with the same UTC bounds and stored limits; code 0 means it
        // answered. This checks the algorithm's conversions and the mapping of its outputs, not
        // the statistics themselves.
        ASSERT_EQ(TprAccess->GETDBPARAMTIMESTATUTC(platform::qToCp1251(p.DBAlias).c_str(), p.ParamID, ub, ue, p.UpValue,
                                                   p.DownValue, &expected),
                  0);
        const QString r = alg->ParamRef(p) + ".";
        const std::pair<const char *, uint32_t> counts[] = {{"ОбщКолТоч", uint32_t(expected.Quantity)},
                                                           {"КолДостТоч", uint32_t(expected.GoodQuantity)},
                                                           {"КолТочВУсл", uint32_t(expected.GoodInCondQuantity)}};
        for (const auto &[out, v] : counts) {
            const QVariant x = alg->GetOutValue(r + QString::fromUtf8(out));
            // toUInt would also convert a double or a text, so the stored type is checked apart
            // from the value.
            EXPECT_EQ(x.typeId(), QMetaType::UInt) << out;
            EXPECT_EQ(x.toUInt(), v) << out;
        }
        const std::pair<const char *, double> shares[] = {{"ПроцВремДост", expected.PercentTimeInGood.toDouble()},
                                                         {"ПроцВремВУсл", expected.PercentTimeInCond.toDouble()},
                                                         {"КД", expected.Reliability.toDouble()}};
        for (const auto &[out, v] : shares) {
            const QVariant x = alg->GetOutValue(r + QString::fromUtf8(out));
            EXPECT_EQ(x.typeId(), QMetaType::Double) << out;
            EXPECT_DOUBLE_EQ(x.toDouble(), v) << out;
        }
    }
    // 5 samples, 4 reliable, of which 15 and 12 lie between 10 and 20.
    EXPECT_EQ(alg->GetOutValue("П1.ОбщКолТоч").toUInt(), 5u);
    // The 25 at 03:00, written with 43, is the unreliable sample. That leaves 5, 15, 12 and 30,
    // and the first and last of these fall outside the limits.
    EXPECT_EQ(alg->GetOutValue("П1.КолДостТоч").toUInt(), 4u);
    EXPECT_EQ(alg->GetOutValue("П1.КолТочВУсл").toUInt(), 2u);
    EXPECT_EQ(alg->GetOutValue("П1.Нечто").toString(), "Некорректный выход алгоритма");
    EXPECT_DOUBLE_EQ(alg->GetOutValue("ДатаВремяНач").toDouble(), localBegin);
}

TEST_F(TimeStatsTest, ZeroLengthIntervalGivesTheCodeForEveryOutputAndNoParametersStillTheBounds) {
    alg->Interval = absolute(localBegin, localBegin);
    alg->DBParams = {param(1)};
    alg->InvalidateParamIndex();
    alg->Execute();
    ASSERT_EQ(alg->Results.size(), 1u);
    const int code = alg->Results[0].ResultCode;
    // The exact code is left open. It must be negative, and the loop then expects it after the
    // prefix in the outputs.
    EXPECT_LT(code, 0);
    for (const auto &o : alg->GetOuts())
        EXPECT_EQ(alg->GetOutValue("П1." + o.ShortName).toString(), "Ош " + QString::number(code));
    // The only parameter failed, so there is nothing to average; the result is then 1, not 0.
    EXPECT_DOUBLE_EQ(alg->GetReliability(), 1.0);
    // With no parameters Execute must still set the interval bounds, which belong to the algorithm
    // and not to a parameter.
    alg->DBParams.clear();
    alg->InvalidateParamIndex();
    alg->Interval = absolute(localBegin, localEnd);
    alg->Execute();
    EXPECT_DOUBLE_EQ(alg->GetOutValue("ДатаВремяКон").toDouble(), localEnd);
}

TEST_F(TimeStatsTest, ReliabilityIsTheMeanOfTheAnsweredParameters) {
    alg->DBParams = {param(1), param(2), param(3)};
    alg->InvalidateParamIndex();
    const double rel[] = {1.0, 0.5, 0};
    for (int i = 0; i < 3; ++i) {
        // Results are filled by hand, without Execute, to fix the reliabilities. Ident ties a
        // result to its parameter, and the negative code marks the third one as failed.
        TResTimeStats r;
        r.Ident = alg->DBParams[i].Ident;
        r.ResultCode = i == 2 ? -11 : 0;
        r.Stats.Reliability = TExtended80::fromDouble(rel[i]);
        alg->Results.push_back(r);
    }
    // (1.0 + 0.5) / 2 = 0.75. Counting the failed third parameter as 0 would give 0.5.
    EXPECT_DOUBLE_EQ(alg->GetReliability(), 0.75);
    EXPECT_EQ(alg->GetOutValue("П3.КД").toString(), "Ош -11");
    EXPECT_EQ(alg->GetOutValue("П1.КД").toDouble(), 1.0);
}

TEST_F(TimeStatsTest, DialogAndTestWindow) {
    TAlgParam a = param(1);
    a.UpValue = 20;
    a.DownValue = 10;
    // The fixture writes nothing for parameter 77, so its row shows how a failed query appears
    // beside a good one.
    alg->DBParams = {a, param(77)};
    TfrmTimeStatsCfg dlg(*alg, true);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Добавление алгоритма 'ВремСтат1'");
    ASSERT_EQ(dlg.PgCtrl->count(), 4);
    EXPECT_EQ(dlg.PgCtrl->currentIndex(), 0);
    EXPECT_FALSE(testing_support::grabToPng(&dlg, "JReports_timestats_range").empty());
    dlg.PgCtrl->setCurrentIndex(1);
    EXPECT_FALSE(testing_support::grabToPng(&dlg, "JReports_timestats_params").empty());
    QStringList cells;
    QString label;
    // The handler is set up before the click because the test window is modal and the click does
    // not return until it closes. It copies the texts into locals and presses BtnClose itself.
    testing_support::WhenModal answer([&](QWidget *w) {
        auto *m = w->findChild<QTableView *>("Grid")->model();
        for (int r = 0; r < m->rowCount(); ++r)
            cells << m->index(r, 0).data().toString() + "|" + m->index(r, 2).data().toString() + "|" +
                         m->index(r, 4).data().toString();
        label = w->findChild<QLabel *>("LblDuration")->text();
        EXPECT_EQ(w->windowTitle(), "Временная статистика");
        w->resize(800, 200);
        testing_support::grabToPng(w, "JReports_timestats_result");
        w->findChild<QPushButton *>("BtnClose")->click();
    });
    ASSERT_TRUE(dlg.BtnTest->isEnabled());
    QTest::mouseClick(dlg.BtnTest, Qt::LeftButton);
    ASSERT_TRUE(answer.ran());
    ASSERT_EQ(cells.size(), 2);
    // The joined columns are the alias, the total count and the count within 10 to 20, the same 5
    // and 2 as in the first test.
    EXPECT_EQ(cells[0], alias(0) + "|5|2");
    EXPECT_TRUE(cells[1].startsWith("Ошибка -")) << cells[1].toStdString();
    EXPECT_TRUE(label.startsWith("Длительность запроса = "));
    EXPECT_TRUE(alg->Results.empty());
    QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), mrOk);
}

} // namespace alg_test
