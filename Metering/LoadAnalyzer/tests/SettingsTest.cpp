// The user settings dialog: values in and out, the minimum digits raising the maximum, and the
// tree font restored on cancel.
#include "DlgSettings.h"

#include "LoadAnalyzerChart.h"
#include "Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// On the box itself: a click beyond the label does not toggle it.
void clickBox(QCheckBox *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }

TEST(Settings, ValuesGoToTheirOwnersOnlyOnSave) {
    bool quit = true, structEdit = false;
    GvRefreshConfirmation = false;
    GvSavingIntervalKind = pkAbsolute;
    GvPrdPrecisionDigitsMin = 0;
    GvPrdPrecisionDigitsMax = 3;
    GvTblPrecisionDigitsMin = 2;
    GvTblPrecisionDigitsMax = 2;
    QTreeView tree;
    tree.setFont(QFont("DejaVu Sans", 9));
    {
        TFrmSettings f(quit, structEdit, &tree, "энергетической структуры");
        f.show();
        EXPECT_TRUE(f.CBxCfmQuit->isChecked());
        EXPECT_FALSE(f.CBxCfmStructEdit->isChecked());
        EXPECT_EQ(f.CBxCfmStructEdit->text(), "редактирование энергетической структуры");
        EXPECT_EQ(f.EdtFont->text(), "DejaVu Sans, 9");
        clickBox(f.CBxCfmStructEdit);
        clickBox(f.CBxCfmChartRefresh);
        f.CBxInterval->setCurrentIndex(1);
        testing_support::grabToPng(&f, "LoadAnalyzer_Settings_general");
        f.Pages->setCurrentIndex(1);
        // Minimum 5 of load profiles raises its maximum 3 to 5; the other rows are left.
        f.EdtFracMinPrf->setFocus();
        f.EdtFracMinPrf->selectAll();
        QTest::keyClicks(f.EdtFracMinPrf, "5");
        EXPECT_EQ(f.EdtFracMaxPrf->value(), 5);
        EXPECT_EQ(f.EdtFracMaxTbl->value(), 2);
        // Lowering a maximum below its minimum is not corrected.
        f.EdtFracMaxTbl->setValue(1);
        EXPECT_EQ(f.EdtFracMaxTbl->value(), 1);
        // Significant digits change by their arrows only.
        f.EdtSignDigPrf->setValue(3);
        QTest::keyClicks(f.EdtSignDigPrf, "7");
        EXPECT_EQ(f.EdtSignDigPrf->value(), 3);
        QTest::keyClick(f.EdtSignDigPrf, Qt::Key_Up);
        EXPECT_EQ(f.EdtSignDigPrf->value(), 4);
        testing_support::grabToPng(&f, "LoadAnalyzer_Settings_numbers");
        QTest::mouseClick(f.BtnOk, Qt::LeftButton);
    }
    EXPECT_TRUE(structEdit);
    EXPECT_TRUE(GvRefreshConfirmation);
    EXPECT_EQ(GvSavingIntervalKind, pkRelative);
    EXPECT_EQ(GvPrdPrecisionDigitsMin, 5);
    EXPECT_EQ(GvPrdPrecisionDigitsMax, 5);
    EXPECT_EQ(GvTblPrecisionDigitsMax, 1);
    EXPECT_EQ(GvPrdSignificantDigits, 4);

    // Cancel: nothing is written and the tree's font comes back.
    {
        TFrmSettings f(quit, structEdit, &tree, "энергетической структуры");
        f.show();
        clickBox(f.CBxCfmQuit);
        QFont big("DejaVu Serif", 14);
        big.setBold(true);
        f.ApplyFont(big);
        EXPECT_EQ(tree.font().pointSize(), 14);
        EXPECT_EQ(f.EdtFont->text(), "DejaVu Serif, 14");
        EXPECT_TRUE(f.EdtFont->font().bold());
        QTest::mouseClick(f.BtnCancel, Qt::LeftButton);
    }
    EXPECT_TRUE(quit);
    EXPECT_EQ(tree.font().pointSize(), 9);
    EXPECT_EQ(tree.font().family(), "DejaVu Sans");
}

} // namespace
