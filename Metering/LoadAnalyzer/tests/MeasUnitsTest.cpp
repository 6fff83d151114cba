// The units-of-measure dialog over the chart units: add, delete, a fixed unit refused, and what
// closing takes over.
#include "DlgMeasUnits.h"

#include "LoadAnalyzerChart.h"
#include "PhysUnitsEdit.h"
#include "Screenshot.h"
#include "VProfile.h"

#include "Platform/Log.h"
#include "Platform/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The fixture rebuilds the global units and caption strings for each test, then the tests drive a
// TFrmMeasUnits through its table and buttons. Two kinds of effect are kept apart: adding or
// deleting a unit acts on the global unit list at once, while the unit chosen for a row reaches
// the Mu pointers only when the dialog is accepted.
class MeasUnitsDlg : public ::testing::Test {
  protected:
    // The units are cleared first so that ones added by an earlier test in the same process do not
    // remain, and the strings come last because they are built from the units in force. Clearing
    // the answers keeps a queued Yes or No from reaching the next test's question.
    void SetUp() override {
        ClearPhysUnits();
        InitChartUnits();
        CreateDefaultMeasUnits();
        InitMeasUnitsStrings();
        platform::clearMessageAnswers();
        // Message texts are observed through the log. The sink captures this, so TearDown has to
        // remove it before the fixture is destroyed.
        sink = platform::log::addSink([this](platform::log::Level, const std::string &t) { boxes.push_back(t); });
    }
    void TearDown() override { platform::log::removeSink(sink); }
    int rowOf(TFrmMeasUnits &f, const QString &name) {
        for (int r = 0; r < f.ValueListEditor->rowCount(); ++r)
            if (f.ValueListEditor->item(r, 0)->text() == name)
                return r;
        return -1;
    }
    std::vector<std::string> boxes;
    int sink = 0;
};

TEST_F(MeasUnitsDlg, NineSortedLinesAndAFixedUnitIsRefused) {
    ASSERT_EQ(MeasUnits.size(), 9u);
    EXPECT_TRUE(std::is_sorted(MeasUnits.begin(), MeasUnits.end()));
    // Entries have the form "caption=unit"; rfind with position 0 tests for the prefix only.
    EXPECT_EQ(MeasUnits.front().first.rfind("мощность активная=", 0), 0u);
    TFrmMeasUnits f;
    f.show();
    EXPECT_EQ(f.size(), QSize(450, 230));
    const int r = rowOf(f, "мощность активная");
    ASSERT_GE(r, 0);
    EXPECT_EQ(f.Shown(r), "кВт");
    f.ValueListEditor->selectRow(r);
    testing_support::grabToPng(&f, "LoadAnalyzer_MeasUnits");
    QTest::mouseClick(f.BitBtn4, Qt::LeftButton);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("Единица измерения \"кВт\" не может быть удалена."), std::string::npos);
    EXPECT_TRUE(f.BtnCancel->isEnabled());
    EXPECT_EQ(f.SelfModalResult, 0);
}

TEST_F(MeasUnitsDlg, DeletingAUserUnitSwitchesEveryLineShowingIt) {
    // One unit is given to two quantities, so that deleting it from one row must also be seen in
    // the other.
    const PPhysUnits mw = TPhysUnits::Create(MuPwrA->BaseUnits(), "МВт_тест", 1000);
    ASSERT_TRUE(mw);
    MuPwrA = mw;
    MuPwrS = mw;
    InitMeasUnitsStrings();
    TFrmMeasUnits f;
    f.show();
    const int a = rowOf(f, "мощность активная"), s = rowOf(f, "мощность полная");
    EXPECT_EQ(f.Shown(a), "МВт_тест");
    EXPECT_EQ(f.Shown(s), "МВт_тест");
    f.ValueListEditor->selectRow(a);
    // Queued before the click, because the question is asked while the click is being handled.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    QTest::mouseClick(f.BitBtn4, Qt::LeftButton);
    EXPECT_EQ(f.Shown(a), "МВт_тест"); // declined: nothing changes
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    QTest::mouseClick(f.BitBtn4, Qt::LeftButton);
    const QString base = QString::fromStdString(mw->BaseUnits()->Capt());
    EXPECT_EQ(f.Shown(a), base);
    EXPECT_EQ(f.Shown(s), base);
    EXPECT_FALSE(GetPhysUnits("МВт_тест"));
    // The unit is already gone from the global list, so leaving by Cancel is no longer offered.
    EXPECT_FALSE(f.BtnCancel->isEnabled());
    // Closing by the border takes the choices over.
    f.close();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(MuPwrA->Capt(), base.toStdString());
    EXPECT_EQ(MuPwrS->Capt(), base.toStdString());
}

TEST_F(MeasUnitsDlg, AddingAUnitBlocksCancelAndChoosingTakesEffectOnlyWhenDone) {
    TFrmMeasUnits f;
    f.show();
    const int v = rowOf(f, "напряжение");
    f.ValueListEditor->selectRow(v);
    // The click on BitBtn3 does not return until the editor closes, so the timer is set beforehand
    // and fires inside the editor's own event loop.
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<TFrmPhysUnitsEdit *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Новая единица измерения");
        QTest::keyClicks(d->EdtUnits, "kV_test");
        d->EdtKoef->setText("1000");
        QTest::mouseClick(d->BtnOk, Qt::LeftButton);
    });
    QTest::mouseClick(f.BitBtn3, Qt::LeftButton);
    EXPECT_EQ(f.Shown(v), "kV_test");
    EXPECT_FALSE(f.BtnCancel->isEnabled());
    EXPECT_EQ(MuV->Capt(), "В"); // not before the dialog closes
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(MuV->Capt(), "kV_test");

    // A choice from the pick list without adding: cancelled, nothing changes.
    InitMeasUnitsStrings();
    TFrmMeasUnits g;
    g.show();
    auto *box = qobject_cast<QComboBox *>(g.ValueListEditor->cellWidget(rowOf(g, "напряжение"), 1));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isEditable());
    // Picks a unit other than the one in force; if Cancel took choices over, MuV would turn from
    // kV_test to "В".
    box->setCurrentText("В");
    QTest::mouseClick(g.BtnCancel, Qt::LeftButton);
    EXPECT_EQ(MuV->Capt(), "kV_test");
}

} // namespace
