// The metering-point energy over the fixture project's points: registers read at the interval's
// borders through the picker's point passports and the archive, month starts derived, the
// differences, the transformer ratios and the consumption; the XML; the dialog.
#include "MeteringFixture.h"

#include "FrameTUs.h"
#include "Rpdialogs.h"
#include "Tenergy.h"
#include "Tenergycfg.h"

#include "ModalWindow.h"
#include "Platform/MessageBox.h"
#include "Screenshot.h"
#include "Tools/ParamPicker/tests/WindowDriver.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace alg_test {
namespace {

constexpr double kDay = 46086; // 5 March 2026, local
constexpr double kHour = 1.0 / 24;

class EnergyTest : public MeteringAlgTest {
  protected:
    void SetUp() override {
        MeteringAlgTest::SetUp();
        alg = add(std::make_unique<TEnergy>(), "Энергия1");
        alg->InheritIntrv = false;
        alg->Interval = absolute(kDay, kDay + 1);
        begin = toUtc(kDay);
        end = toUtc(kDay + 1);
    }
    QVariant value(const TTU &tu, const char *out) {
        return alg->GetOutValue(TURefText(tu) + "." + QString::fromUtf8(out));
    }
    TEnergy *alg = nullptr;
    double begin = 0, end = 0;
};

TEST_F(EnergyTest, WithoutPointsEveryPointIsUnknownAndTheBoundsStay) {
    alg->Execute();
    EXPECT_TRUE(alg->Results.empty());
    EXPECT_EQ(alg->GetOutValue("С0К5Т1.A0+СбросН").toString(), "ТУ С0К5Т1 не найдена");
    EXPECT_DOUBLE_EQ(alg->GetOutValue("ДатаВремяНач").toDouble(), kDay);
    EXPECT_DOUBLE_EQ(alg->GetOutValue("ДатаВремяКон").toDouble(), kDay + 1);
    EXPECT_EQ(alg->GetOutValue("ДатаВремяНач").typeId(), QMetaType::Double);
}

TEST_F(EnergyTest, RegistersDerivedValuesRatiosAndConsumption) {
    // Point 1: A0+ since reset and for the month at both borders (month start derived, the stored
    // one replaced); R0+ since reset only; a reliable reading after an unreliable one.
    write(1, {{begin + kHour, 1000}, {end + kHour, 1500}});
    write(3, {{begin + kHour, 200}, {end + kHour, 650}});
    write(5, {{begin + kHour, 999}, {end + kHour, 999}});
    write(2, {{begin + 2 * kHour, 50}, {end + 2 * kHour, 80.5f}});
    // Point 2: a reading 101 hours after the end is out of the search period.
    write(11, {{begin + kHour, 10}, {end + 101 * kHour, 20}});
    alg->TUs = {point(1), point(2)};
    ASSERT_EQ(alg->TUs[0].TUName, "Ввод 1");
    alg->Execute();
    ASSERT_EQ(alg->Results.size(), 2u);
    const TTU &p1 = alg->TUs[0], &p2 = alg->TUs[1];
    EXPECT_FLOAT_EQ(value(p1, "A0+СбросН").toFloat(), 1000);
    EXPECT_FLOAT_EQ(value(p1, "A0+СбросК").toFloat(), 1500);
    EXPECT_FLOAT_EQ(value(p1, "A0+НачМесН").toFloat(), 800); // 1000 - 200, not the stored 999
    EXPECT_FLOAT_EQ(value(p1, "A0+НачМесК").toFloat(), 850);
    EXPECT_FLOAT_EQ(value(p1, "A+Разн").toFloat(), 50); // from the month starts
    EXPECT_FLOAT_EQ(value(p1, "R+Разн").toFloat(), 30.5f); // since reset (no month values)
    EXPECT_FLOAT_EQ(value(p1, "КТ").toFloat(), 1);       // ratios hidden
    EXPECT_FLOAT_EQ(value(p1, "A+Потр").toFloat(), 50);
    EXPECT_EQ(value(p1, "A-Разн").toString(), EmptyDataSymb);
    EXPECT_EQ(value(p1, "Нет такого").toString(), EmptyDataSymb);
    EXPECT_FLOAT_EQ(value(p2, "A0+СбросН").toFloat(), 10);
    EXPECT_EQ(value(p2, "A0+СбросК").toString(), EmptyDataSymb); // 101 h after the end
    EXPECT_EQ(value(p2, "A+Разн").toString(), EmptyDataSymb);

    // Without a search limit the late reading counts.
    alg->SearchPeriod = 0;
    alg->Execute();
    EXPECT_FLOAT_EQ(value(alg->TUs[1], "A0+СбросК").toFloat(), 20);
    EXPECT_FLOAT_EQ(value(alg->TUs[1], "A+Разн").toFloat(), 10);

    // Ratios shown: the picker's 400 and 1100; the second point has none known (1).
    alg->SearchPeriod = 100;
    alg->VisOuts[24] = alg->VisOuts[25] = true;
    alg->Execute();
    EXPECT_FLOAT_EQ(value(alg->TUs[0], "Ктт").toFloat(), 400);
    EXPECT_FLOAT_EQ(value(alg->TUs[0], "Ктн").toFloat(), 1100);
    EXPECT_FLOAT_EQ(value(alg->TUs[0], "КТ").toFloat(), 440000);
    EXPECT_FLOAT_EQ(value(alg->TUs[0], "A+Потр").toFloat(), 50.0f * 440000.0f);
    EXPECT_FLOAT_EQ(value(alg->TUs[1], "КТ").toFloat(), 1);

    // With the month register hidden nothing is derived: the archive's month start stays.
    alg->VisOuts[4] = false;
    alg->Execute();
    EXPECT_FLOAT_EQ(value(alg->TUs[0], "A0+НачМесН").toFloat(), 999);
    EXPECT_FLOAT_EQ(value(alg->TUs[0], "A0+НачМесК").toFloat(), 850); // its end still derived
    EXPECT_FLOAT_EQ(value(alg->TUs[0], "A+Разн").toFloat(), -149);   // 850 - 999
}

TEST_F(EnergyTest, UnreliableReadingsAreSkippedAndAPointListedTwiceIsFilledOnce) {
    write(1, {{begin + kHour, 5}}, 5);
    write(1, {{begin + 2 * kHour, 1000}, {end + kHour, 1100}});
    alg->TUs = {point(1), point(1)};
    alg->Execute();
    ASSERT_EQ(alg->Results.size(), 2u);
    EXPECT_TRUE(alg->Results[0].Values[0].Valid);
    EXPECT_FLOAT_EQ(alg->Results[0].Values[0].Value, 1000);
    EXPECT_FALSE(alg->Results[1].Values[0].Valid);
    // A reference finds the first of the two.
    EXPECT_FLOAT_EQ(value(alg->TUs[1], "A0+СбросН").toFloat(), 1000);
}

TEST_F(EnergyTest, AFailingArchiveCallRegistersOneEventPerBuildAndLeavesTheCells) {
    ReportEventsLog events(ProjectFile, archive->project.path("calls.log"));
    ASSERT_TRUE(events.connected);
    write(1, {{begin + kHour, 1000}, {end + kHour, 1500}});
    alg->TUs = {point(1), point(2)};
    // The archive's file goes away before the reader first opens it: the channels still bind
    // (the reader's configuration is in memory), the reading fails.
    ASSERT_TRUE(QFile::rename(QString::fromStdString(archive->dbFile(0)),
                              QString::fromStdString(archive->dbFile(0) + ".away")));
    int32_t id = 1;
    TTUDBParam channel; // bound as the algorithm binds it
    ASSERT_TRUE(BindTUChannel(alg->TUs[0], QStringLiteral("A0+ со сброса"), channel));
    const QByteArray alias = channel.DBAlias.toLocal8Bit();
    id = channel.ParamID;
    const int32_t code = TprAccess->GETDBPARAMSONESAMPLEEXUTC(
        alias.constData(), 1, &id, begin, 2, 1, 0, [](void *, const TSampleRecord *) -> uint8_t { return 1; },
        nullptr);
    ASSERT_LT(code, 0);
    ASSERT_NE(code, -15);
    const QString why = QString::fromStdString(TPRACCESS::ErrorText(code));
    alg->Execute();
    const QString expected =
        "Ошибка при вызове функции GETDBPARAMSONESAMPLEEXUTC в алгоритме 'Энергия1': " + why + "!";
    EXPECT_EQ(events.texts().join(" / ").toStdString(), expected.toStdString()); // both borders failed: one event
    ASSERT_EQ(alg->Results.size(), 2u);
    EXPECT_EQ(value(alg->TUs[0], "A0+СбросН").toString(), EmptyDataSymb);
    EXPECT_FLOAT_EQ(value(alg->TUs[0], "КТ").toFloat(), 1);
    // The next build registers again.
    alg->Execute();
    EXPECT_EQ(events.texts().join(" / ").toStdString(), (expected + " / " + expected).toStdString());
    // The file back: the readings, no new event.
    ASSERT_TRUE(QFile::rename(QString::fromStdString(archive->dbFile(0) + ".away"),
                              QString::fromStdString(archive->dbFile(0))));
    alg->Execute();
    EXPECT_EQ(events.texts().size(), 2);
    EXPECT_EQ(events.levelThreeTexts(), events.texts()); // filed at level 3
    EXPECT_FLOAT_EQ(value(alg->TUs[0], "A0+СбросН").toFloat(), 1000);
}

TEST_F(EnergyTest, XmlKeepsTheIntervalPointsPeriodAndVisibilityOnly) {
    alg->TUs = {point(1), point(2)};
    alg->SearchPeriod = 7;
    alg->VisOuts.assign(alg->VisOuts.size(), false);
    alg->VisOuts[26] = true;
    alg->VisCommonOuts[1] = true;
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("Algoritm");
    alg->SaveToXml(e);
    EXPECT_FALSE(e.attribute("InheritDBAl"));
    EXPECT_FALSE(e.child("DBParams"));
    EXPECT_STREQ(e.attribute("SearchPeriod").value(), "7");
    e.append_attribute("AlgName") = "Энергия7";
    TEnergy back;
    back.LoadFromXml(e, true);
    EXPECT_EQ(back.AlgName, "Энергия7");
    EXPECT_EQ(back.SearchPeriod, 7);
    EXPECT_FALSE(back.InheritIntrv);
    ASSERT_EQ(back.TUs.size(), 2u);
    EXPECT_EQ(back.TUs[1].TUAddr, 2);
    EXPECT_EQ(back.TUs[1].TUName, "Ввод 2"); // names from the picker
    EXPECT_EQ(back.VisOuts, alg->VisOuts);
    EXPECT_EQ(back.VisCommonOuts, alg->VisCommonOuts);
    // References and the tree: the point under its name, its visible output.
    alg->VisOuts = back.VisOuts;
    alg->ShowInTree();
    ASSERT_EQ(alg->TreeItem->childCount(), 3); // one common output, two points
    QTreeWidgetItem *p1 = alg->TreeItem->child(1);
    EXPECT_EQ(p1->text(0), "Ввод 1");
    EXPECT_EQ(p1->text(1), "Контроллеры\\Станция 1\\УСПД\\Ввод 1");
    ASSERT_EQ(p1->childCount(), 1);
    EXPECT_EQ(alg->GetOutRefText(p1->child(0)), "[Энергия1.С0К5Т1.КТ]");
    EXPECT_EQ(alg->GetOutRefText(alg->TreeItem->child(0)), "[Энергия1.ДатаВремяКон]");
}

TEST_F(EnergyTest, DroppingTheAlgorithmAPointOrAnOutputWritesItsReferences) {
    alg->TUs = {point(1), point(2)};
    alg->VisOuts.assign(alg->VisOuts.size(), false);
    alg->VisOuts[0] = alg->VisOuts[26] = true; // A0+СбросН, КТ
    alg->VisCommonOuts.assign(alg->VisCommonOuts.size(), false);
    alg->VisCommonOuts[1] = true; // ДатаВремяКон
    alg->ShowInTree();
    ASSERT_EQ(alg->TreeItem->childCount(), 3);
    const QString end = "[Энергия1.ДатаВремяКон]";
    const QString a1 = "[Энергия1.С0К5Т1.A0+СбросН]", k1 = "[Энергия1.С0К5Т1.КТ]";
    const QString a2 = "[Энергия1.С0К5Т2.A0+СбросН]", k2 = "[Энергия1.С0К5Т2.КТ]";
    // The dropped item, the dialog's answer (none: no dialog), the cell, the texts by row then column.
    const struct {
        const char *name;
        QTreeWidgetItem *item;
        bool dialog, vertical, codes;
        int col, row;
        std::vector<std::vector<QString>> rows;
    } cases[] = {
        {"the algorithm across", alg->TreeItem, true, false, false, 1, 2, {{end}, {a1, k1}, {a2, k2}}},
        {"the algorithm down, with names", alg->TreeItem, true, true, true, 5, 2,
         {{end, "Ввод 1", "Ввод 2"}, {{}, a1, a2}, {{}, k1, k2}}},
        {"a point with its name", alg->TreeItem->child(2), true, false, true, 1, 8, {{"Ввод 2", a2, k2}}},
        {"an output straight into its cell", alg->TreeItem->child(1)->child(1), false, false, false, 9, 9, {{k1}}},
        {"a common output", alg->TreeItem->child(0), false, false, false, 10, 9, {{end}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<testing_support::WhenModal> answer;
        if (c.dialog)
            answer = std::make_unique<testing_support::WhenModal>([&c](QWidget *w) {
                auto *d = qobject_cast<TfrmDropCfg *>(w);
                ASSERT_TRUE(d);
                EXPECT_TRUE(d->ChBoxPars->isEnabled());
                (c.vertical ? d->RBtnVert : d->RBtnHorz)->setChecked(true);
                d->ChBoxPars->setChecked(c.codes);
                d->BtnOk->click();
            });
        ASSERT_TRUE(alg->DropOnCell(c.item, host->cellPoint(c.col, c.row)));
        if (answer)
            EXPECT_TRUE(answer->ran());
        const int width = static_cast<int>(std::max_element(c.rows.begin(), c.rows.end(), [](auto &x, auto &y) {
                                               return x.size() < y.size();
                                           })->size());
        for (int r = 0; r <= static_cast<int>(c.rows.size()); ++r)
            for (int k = 0; k <= width; ++k) {
                const auto *row = r < static_cast<int>(c.rows.size()) ? &c.rows[static_cast<size_t>(r)] : nullptr;
                const QString want =
                    row && k < static_cast<int>(row->size()) ? (*row)[static_cast<size_t>(k)] : QString();
                EXPECT_EQ(host->text(c.col + k, c.row + r), want) << r << "," << k;
            }
    }
    // Cancelled: nothing written.
    testing_support::WhenModal cancel([](QWidget *w) { qobject_cast<TfrmDropCfg *>(w)->BtnCancel->click(); });
    EXPECT_FALSE(alg->DropOnCell(alg->TreeItem, host->cellPoint(12, 12)));
    EXPECT_TRUE(cancel.ran());
    EXPECT_EQ(host->text(12, 12), QString());
}

TEST_F(EnergyTest, DialogWritesBackOnOkAndNothingOnCancel) {
    alg->TUs = {point(1)};
    {
        TfrmTEnergyCfg dialog(*alg, false);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Свойства алгоритма 'Энергия1'");
        EXPECT_EQ(dialog.PgCtrl->currentWidget()->objectName(), "TbSheetInt");
        EXPECT_EQ(dialog.RxSpEdPeriod->value(), 100);
        dialog.RxSpEdPeriod->selectAll();
        QTest::keyClicks(dialog.RxSpEdPeriod, "5");
        dialog.BtnCancel->click();
    }
    EXPECT_EQ(alg->SearchPeriod, 100);
    TfrmTEnergyCfg dialog(*alg, false);
    dialog.show();
    dialog.RxSpEdPeriod->selectAll();
    QTest::keyClicks(dialog.RxSpEdPeriod, "48");
    dialog.PgCtrl->setCurrentWidget(dialog.TabParams);
    ASSERT_EQ(dialog.frameTUs->RowCount(), 1);
    // A point added through the picker's window.
    picker_test::whenShown("PassportSelectDialog", [](QWidget *w) {
        auto *tree = w->findChild<QTreeWidget *>("tree");
        tree->setCurrentItem(picker_test::itemOf(tree, "Ввод 2"));
        w->findChild<QPushButton *>("btnOk")->click();
    });
    dialog.frameTUs->actAddTU->trigger();
    ASSERT_EQ(dialog.frameTUs->RowCount(), 2);
    EXPECT_FALSE(testing_support::grabToPng(&dialog, "JReports_energy_points").empty());
    dialog.PgCtrl->setCurrentWidget(dialog.TabOuts);
    QTreeWidgetItem *ktt = dialog.frmOuts->ElTrOuts->topLevelItem(24);
    ASSERT_EQ(ktt->text(0), "Ктт");
    ktt->setCheckState(0, Qt::Checked);
    EXPECT_FALSE(testing_support::grabToPng(&dialog, "JReports_energy_outs").empty());
    dialog.PgCtrl->setCurrentWidget(dialog.TabRange);
    EXPECT_FALSE(testing_support::grabToPng(&dialog, "JReports_energy_range").empty());
    dialog.BtnOk->click();
    EXPECT_EQ(dialog.result(), mrOk);
    EXPECT_EQ(alg->SearchPeriod, 48);
    ASSERT_EQ(alg->TUs.size(), 2u);
    EXPECT_EQ(alg->TUs[1].TUAddr, 2);
    EXPECT_TRUE(alg->VisOuts[24]);
    EXPECT_EQ(alg->TreeItem->childCount(), 2); // the tree shown again
}

} // namespace
} // namespace alg_test
