// The parameter information over an embedded archive database: the descriptions as the reader
// answers them, unknown ids and databases, the unsigned passport id, and its dialog and test window.
#include "ArchiveAlgFixture.h"

#include "AlgDialogs.h"
#include "ParamInfoCfg.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "TParamInfo.h"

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

// Holds one parameter information algorithm with its own database alias and no parameters. Each
// test assigns DBParams itself and then calls InvalidateParamIndex where it reads outputs by
// reference. The object belongs to the fixture through add; alg only points to it.
class ParamInfoTest : public ArchiveAlgTest {
  protected:
    void SetUp() override {
        ArchiveAlgTest::SetUp();
        alg = add(std::make_unique<TParamInfo>(), "ПарамИнфо1");
        alg->InheritDBAl = false;
        alg->DBAlias = alias(0);
    }
    TParamInfo *alg = nullptr;
};

TEST_F(ParamInfoTest, NewAlgorithmShowsTypeCipherNameAndUnitAndNothingBeforeARun) {
    EXPECT_EQ(alg->VisOuts, (std::vector<bool>{false, false, true, true, true, false, true, false, false, false, false, false, false}));
    // There are no common outputs, so each output is read under a parameter's prefix.
    EXPECT_TRUE(alg->GetCmnOuts().empty());
    alg->DBParams = {param(1)};
    alg->InvalidateParamIndex();
    EXPECT_EQ(alg->GetOutValue("П1.Шифр").toString(), EmptyDataSymb);
    EXPECT_EQ(alg->GetOutValue("П1.ИдПасп").toString(), EmptyDataSymb);
}

// The expected texts and numbers are asked from the reader directly and compared with what the
// algorithm passes on, so the test does not depend on the contents of the archive's descriptions.
// Two parameters that cannot be read stand beside two good ones to show that a failure stays with
// its own parameter.
TEST_F(ParamInfoTest, OutputsAreTheReadersDescriptionAndFailuresTheirCodes) {
    TAlgParam unknownId = param(2);
    // The database is right but holds no such id, which leads to code -10 below.
    unknownId.ParamID = 77;
    unknownId.StnId = 5;
    TAlgParam noArchive = param(3);
    noArchive.ParamID = 0;
    // With id 0 and a blank alias the failure comes from the database and not from the parameter.
    noArchive.DBAlias.clear();
    noArchive.StnId = 6;
    alg->LinkToPsp = true;
    alg->DBParams = {param(1), param(3), unknownId, noArchive};
    alg->InvalidateParamIndex();
    alg->Execute();
    // A parameter that cannot be read keeps its entry as well, so there are as many results as
    // parameters.
    ASSERT_EQ(alg->Results.size(), 4u);
    for (int i : {0, 1}) {
        const TAlgParam &p = alg->DBParams[i];
        TDBParamInfoRec info{};
        ASSERT_EQ(TprAccess->GETDBPARAMINFO(platform::qToCp1251(p.DBAlias).c_str(), p.ParamID, &info), 0);
        // The prefix is taken from ParamRef and not written out as П1, because LinkToPsp is
        // switched on for this run.
        const QString r = alg->ParamRef(p) + ".";
        // The reader hands out C strings in code page 1251; a null pointer counts as an empty
        // text.
        const auto lib = [](const char *t) { return platform::qFromCp1251(t ? t : ""); };
        EXPECT_EQ(alg->GetOutValue(r + "ИмяСтанц").toString(), lib(info.StationName));
        EXPECT_EQ(alg->GetOutValue(r + "Тип").toString(), lib(info.PasspTypeName));
        EXPECT_EQ(alg->GetOutValue(r + "Шифр").toString(), lib(info.Cipher));
        EXPECT_EQ(alg->GetOutValue(r + "Наименов").toString(), lib(info.FullName));
        EXPECT_EQ(alg->GetOutValue(r + "Группа").toString(), lib(info.GroupName));
        EXPECT_EQ(alg->GetOutValue(r + "ЕдИзм").toString(), lib(info.Unit));
        const QVariant id = alg->GetOutValue(r + "ИдПасп");
        // The type is checked besides the value, since the passport id is an unsigned 16-bit
        // number and must not turn into another integer type on the way.
        EXPECT_EQ(id.typeId(), QMetaType::UShort);
        EXPECT_EQ(id.toUInt(), info.PasspID);
        const std::pair<const char *, float> limits[] = {{"ВерхГранИзм", info.UpMeasuringBorder},
                                                         {"НижнГранИзм", info.DownMeasuringBorder},
                                                         {"ПМА", info.PMA}, {"ПМИ", info.PMI},
                                                         {"АМА", info.AMA}, {"АМИ", info.AMI}};
        for (const auto &[out, v] : limits) {
            const QVariant x = alg->GetOutValue(r + QString::fromUtf8(out));
            // The limits stay single precision, so the comparison below can be exact without a
            // tolerance.
            EXPECT_EQ(x.typeId(), QMetaType::Float) << out;
            EXPECT_EQ(x.toFloat(), v) << out;
        }
    }
    // Fixed texts besides the comparison above, which would also hold if both sides were empty.
    EXPECT_EQ(alg->GetOutValue(alg->ParamRef(alg->DBParams[0]) + ".Шифр").toString(), "T_W");
    EXPECT_EQ(alg->GetOutValue(alg->ParamRef(alg->DBParams[1]) + ".Шифр").toString(), "PUMP");
    EXPECT_EQ(alg->GetOutValue(alg->ParamRef(alg->DBParams[2]) + ".Шифр").toString(), "Ош -10");
    TDBParamInfoRec none{};
    // The code for an unknown database is asked from the reader; the test only requires it to be
    // negative and to appear after "Ош ".
    const int unknownDb = TprAccess->GETDBPARAMINFO("", 0, &none);
    EXPECT_LT(unknownDb, 0);
    EXPECT_EQ(alg->GetOutValue(alg->ParamRef(alg->DBParams[3]) + ".Тип").toString(), "Ош " + QString::number(unknownDb));
    EXPECT_EQ(alg->GetOutValue(alg->ParamRef(alg->DBParams[0]) + ".Нечто").toString(), "Некорректный выход алгоритма");
    // Stays at 1 although two of the four parameters failed.
    EXPECT_DOUBLE_EQ(alg->GetReliability(), 1.0);
}

TEST_F(ParamInfoTest, PassportIdAboveSignedRangeStaysUnsigned) {
    alg->DBParams = {param(1)};
    alg->InvalidateParamIndex();
    // The result is put in by hand instead of running the algorithm, which allows an id that the
    // archive does not hold. It carries the parameter's Ident so that it belongs to П1.
    TResParInfo r;
    r.Ident = alg->DBParams[0].Ident;
    r.ResultCode = 0;
    // Beyond 32767, the largest signed 16-bit value; read as signed, 40000 would become 40000 -
    // 65536 = -25536.
    r.PasID = 40000;
    alg->Results = {r};
    const QVariant v = alg->GetOutValue("П1.ИдПасп");
    EXPECT_EQ(v.typeId(), QMetaType::UShort);
    EXPECT_EQ(v.toInt(), 40000);
}

TEST_F(ParamInfoTest, DialogWritesParametersAndOutputsOnOkOnlyAndTestListsRows) {
    // Id 77 is unknown to the archive, so the test window gets one good row and one failed row.
    alg->DBParams = {param(1), param(77)};
    alg->InheritIntrv = true;
    // A copy of the flags, to show after Cancel that the box checked in the dialog had no effect.
    const std::vector<bool> before = alg->VisOuts;
    {
        // Opened with true, the dialog names itself as adding an algorithm, as the title check
        // shows.
        TfrmParInfoCfg dlg(*alg, true);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), "Добавление алгоритма 'ПарамИнфо1'");
        EXPECT_EQ(dlg.minimumSize(), QSize(388, 340));
        ASSERT_EQ(dlg.PgCtrl->count(), 2);
        EXPECT_EQ(dlg.PgCtrl->tabText(0), "Параметры");
        EXPECT_EQ(dlg.PgCtrl->tabText(1), "Выходы");
        EXPECT_EQ(dlg.PgCtrl->currentIndex(), 0);
        EXPECT_FALSE(testing_support::grabToPng(&dlg, "JReports_parinfo_params").empty());
        dlg.PgCtrl->setCurrentIndex(1);
        EXPECT_FALSE(testing_support::grabToPng(&dlg, "JReports_parinfo_outs").empty());
        // The first output is off by default, so this check is a real change: Cancel must drop it
        // here, and OK must store it in the second dialog.
        dlg.frmOuts->ElTrOuts->topLevelItem(0)->setCheckState(0, Qt::Checked);
        QStringList first;
        QString label;
        int rows = 0;
        // Has to exist before the click on BtnTest, which does not return until this handler
        // closes the modal window.
        testing_support::WhenModal answer([&](QWidget *w) {
            auto *grid = w->findChild<QTableView *>("Grid");
            rows = grid->model()->rowCount();
            for (int r = 0; r < rows; ++r)
                first << grid->model()->index(r, 0).data().toString() + "|" + grid->model()->index(r, 5).data().toString();
            label = w->findChild<QLabel *>("LblDuration")->text();
            EXPECT_EQ(w->windowTitle(), "Информация о параметрах");
            w->resize(900, 200);
            testing_support::grabToPng(w, "JReports_parinfo_result");
            w->findChild<QPushButton *>("BtnClose")->click();
        });
        ASSERT_TRUE(dlg.BtnTest->isEnabled());
        QTest::mouseClick(dlg.BtnTest, Qt::LeftButton);
        EXPECT_TRUE(answer.ran());
        // Stops the test here if the count is wrong, because the next lines index into the
        // collected rows.
        ASSERT_EQ(rows, 2);
        EXPECT_EQ(first[0], alias(0) + "|T_W");
        // A failed row shows the code and its message in the first column, where a good row has
        // the alias, and leaves the cipher column blank.
        EXPECT_EQ(first[1], "Ошибка -10: " + QString::fromStdString(TPRACCESS::ErrorText(-10)) + "|");
        EXPECT_TRUE(label.startsWith("Длительность запроса = ") && label.endsWith(" мс"));
        QTest::mouseClick(dlg.BtnCancel, Qt::LeftButton);
    }
    EXPECT_EQ(alg->VisOuts, before);
    {
        TfrmParInfoCfg dlg(*alg, false);
        dlg.show();
        dlg.frmOuts->ElTrOuts->topLevelItem(0)->setCheckState(0, Qt::Checked);
        QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
        EXPECT_EQ(dlg.result(), mrOk);
    }
    EXPECT_TRUE(alg->VisOuts[0]);
    // The dialog has no interval page, so OK leaves this flag as it was set.
    EXPECT_TRUE(alg->InheritIntrv);
    EXPECT_EQ(alg->DBParams.size(), 2u);
}

} // namespace alg_test
