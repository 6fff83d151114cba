// The cell's property form driven as a person does: what it shows on opening, what reaches the
// preview and the element through "Применить", "Ok" and "Отмена", and its transparency.
#include "KRUnone.h"
#include "FormTestKit.h"

#include "Screenshot.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using swtest::Child;
using swtest::WhenModal;

namespace {

// Opens the real property form on an element and compares three things: the form's controls, the
// preview inside it, and the element itself, which may change only through "Применить" or "Ok".
class FormKRU : public swtest::MimicFixture {
  protected:
    // Values are given by property name, as text for the enumerations. Scale is left alone, so it
    // is the default 1.0 that a later test expects to find unchanged.
    TKRUnone *cell() {
        auto *c = make<TKRUnone>();
        c->setProperty("Direction", "ddAngle90");
        c->setProperty("Position", "pRepair");
        c->setProperty("ClassVoltageIndex", 8);
        return c;
    }
    // Opens the element's form, runs the person's steps in it and returns ShowEditWindow's answer.
    bool edit(TKRUnone *c, const std::function<void(QWidget *)> &steps) {
        // Must be set up before ShowEditWindow, which returns only when the form is closed. The
        // steps therefore have to end with "Ok" or "Отмена".
        WhenModal modal(steps);
        const bool ok = JVMOI::Supports<IMOAdjust>(c)->ShowEditWindow(false, 100, 100);
        // Without this check, steps that did not run would let a test pass with none of its
        // expectations tried.
        EXPECT_TRUE(modal.ran());
        return ok;
    }
    static QWidget *preview(QWidget *form) { return Child<QWidget>(form, "Preview"); }
};

TEST_F(FormKRU, OpensWithTheElementsValuesOnAPreviewOfTheSameClass) {
    TKRUnone *c = cell();
    c->setProperty("Scale", 1.5);
    c->setProperty("IsHideInPrint", true);
    c->setProperty("UseLink", true);
    edit(c, [&](QWidget *form) {
        EXPECT_EQ(form->windowTitle(), "Свойства ячейки КРУ без оборудования");
        EXPECT_FALSE(form->windowIcon().isNull());
        EXPECT_GE(form->width(), 285);
        EXPECT_GE(form->height(), 454);
        QWidget *p = preview(form);
        EXPECT_STREQ(p->metaObject()->className(), "TKRUnone");
        EXPECT_EQ(p->pos(), QPoint(4, 4));
        EXPECT_NE(p, c);
        // The buttons are not named after the angle they store: SBAngle270 stands for ddAngle90,
        // and SBAngle180 for ddAngle0. The other two are disabled for this cell.
        EXPECT_TRUE(Child<QAbstractButton>(form, "SBAngle270")->isChecked());
        EXPECT_FALSE(Child<QAbstractButton>(form, "SBAngle180")->isChecked());
        EXPECT_FALSE(Child<QAbstractButton>(form, "SBAngle0")->isEnabled());
        EXPECT_FALSE(Child<QAbstractButton>(form, "SBAngle90")->isEnabled());
        EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(form, "RxSEScale")->value(), 1.5);
        auto *link = Child<QCheckBox>(form, "CheckBoxUseLink");
        // The link is shown as set but cannot be changed here.
        EXPECT_TRUE(link->isChecked());
        EXPECT_FALSE(link->isEnabled());
        auto *pos = Child<QComboBox>(form, "CBPos");
        ASSERT_EQ(pos->count(), 3);
        EXPECT_EQ(pos->itemText(0), "Рабочее");
        EXPECT_EQ(pos->itemText(1), "Ремонтное");
        EXPECT_EQ(pos->itemText(2), "Испытуемое");
        EXPECT_EQ(pos->currentIndex(), 1);
        EXPECT_EQ(Child<QComboBox>(Child<QWidget>(form, "FrameElcProp1"), "CBVClass")->currentIndex(), 8);
        EXPECT_TRUE(Child<QCheckBox>(form, "ChBHideInPrint")->isChecked());
        // Filling the controls on opening must not count as a change by the user.
        EXPECT_FALSE(Child<QAbstractButton>(form, "ButtonApply")->isEnabled());
        // The passport page is there and bound to nothing.
        auto *tabs = Child<QTabBar>(form, "TabControl1");
        ASSERT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->tabText(0), "Запитана\\В резерве");
        EXPECT_EQ(tabs->tabText(1), "Неисправность");
        EXPECT_FALSE(Child<QWidget>(form, "TabPage")->isEnabled());
        EXPECT_FALSE(Child<QCheckBox>(form, "ChBUse")->isVisible());
        // Lets pending paint events run before the window is grabbed.
        QTest::qWait(20);
        testing_support::grabToPng(form, "SwitchTools_FormKRU");
        Child<QAbstractButton>(form, "ButtonCancel")->click();
    });
}

TEST_F(FormKRU, ApplyCopiesThePreviewAndCancelKeepsWhatWasApplied) {
    TKRUnone *c = cell();
    const bool ok = edit(c, [&](QWidget *form) {
        QWidget *p = preview(form);
        QTest::mouseClick(Child<QAbstractButton>(form, "SBAngle180"), Qt::LeftButton);
        // Index 2 is "Испытуемое", stored as pTest.
        swtest::PickItem(Child<QComboBox>(form, "CBPos"), 2);
        // The preview shows it at once, the element not yet.
        EXPECT_EQ(p->property("Direction").toString(), "ddAngle0");
        EXPECT_EQ(p->property("Position").toString(), "pTest");
        EXPECT_EQ(c->property("Direction").toString(), "ddAngle90");
        EXPECT_EQ(c->property("Position").toString(), "pRepair");
        auto *apply = Child<QAbstractButton>(form, "ButtonApply");
        ASSERT_TRUE(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        // Applying leaves nothing pending, so the button goes off until the next change, which the
        // scale below makes.
        EXPECT_FALSE(apply->isEnabled());
        EXPECT_EQ(c->property("Direction").toString(), "ddAngle0");
        EXPECT_EQ(c->property("Position").toString(), "pTest");
        // Drawn once at once: the horizontal size.
        EXPECT_EQ(c->size(), QSize(60, 21));
        // A later change that is cancelled does not reach the element.
        auto *scale = Child<QDoubleSpinBox>(form, "RxSEScale");
        // The preview follows without Enter or a change of focus.
        swtest::TypeInto(scale, "2");
        EXPECT_DOUBLE_EQ(p->property("Scale").toDouble(), 2.0);
        EXPECT_TRUE(apply->isEnabled());
        QTest::mouseClick(Child<QAbstractButton>(form, "ButtonCancel"), Qt::LeftButton);
    });
    // The answer tells how the form was closed, not whether the element changed: it is false
    // although "Применить" has already copied two values.
    EXPECT_FALSE(ok);
    EXPECT_EQ(c->property("Direction").toString(), "ddAngle0");
    EXPECT_EQ(c->property("Position").toString(), "pTest");
    EXPECT_DOUBLE_EQ(c->property("Scale").toDouble(), 1.0);
}

TEST_F(FormKRU, OkAppliesPendingChangesAndWithoutChangesLeavesTheElementAlone) {
    TKRUnone *c = cell();
    bool ok = edit(c, [&](QWidget *form) {
        auto *combo = Child<QComboBox>(Child<QWidget>(form, "FrameElcProp1"), "CBVClass");
        // Index 5 differs from the 8 that cell() sets, so the change is a real one.
        swtest::PickItem(combo, 5);
        // The combo's change goes through the frame's callback.
        EXPECT_EQ(preview(form)->property("ClassVoltageIndex").toInt(), 5);
        swtest::ClickOn(Child<QCheckBox>(form, "ChBHideInPrint"));
        EXPECT_TRUE(preview(form)->property("IsHideInPrint").toBool());
        QTest::mouseClick(Child<QAbstractButton>(form, "ButtonOk"), Qt::LeftButton);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(c->property("ClassVoltageIndex").toInt(), 5);
    EXPECT_TRUE(c->property("IsHideInPrint").toBool());
    // A property not touched in the form keeps its value when the others are applied.
    EXPECT_EQ(c->property("Position").toString(), "pRepair");

    // Unchanged: "Ok" answers true and touches nothing, not even a value the form would write
    // back differently (a stored angle of 270 the form shows as its vertical button).
    c->setProperty("Direction", "ddAngle270");
    // Set directly on the element after the first form has closed, so the second one opens with
    // these values.
    c->setProperty("Scale", 1.25);
    ok = edit(c, [&](QWidget *form) { QTest::mouseClick(Child<QAbstractButton>(form, "ButtonOk"), Qt::LeftButton); });
    EXPECT_TRUE(ok);
    // Had "Ok" copied the preview regardless, the vertical button's ddAngle90 could have replaced
    // this.
    EXPECT_EQ(c->property("Direction").toString(), "ddAngle270");
    EXPECT_DOUBLE_EQ(c->property("Scale").toDouble(), 1.25);
    EXPECT_EQ(c->property("ClassVoltageIndex").toInt(), 5);
}

TEST_F(FormKRU, TakesTheHostsTransparency) {
    TKRUnone *c = cell();
    host_.answer("GetCurrentAlphaBlend", true);
    host_.answer("GetCurrentAlphaBlendValue", uint8_t(128));
    edit(c, [&](QWidget *form) {
        // 128 of 255 is about 0.502. The tolerance takes in a rounding to 8 bits, whose step is
        // about 0.004.
        EXPECT_NEAR(form->windowOpacity(), 128 / 255.0, 0.01);
        Child<QAbstractButton>(form, "ButtonCancel")->click();
    });
    // The value 128 is still on offer; the flag alone must make the window opaque again.
    host_.answer("GetCurrentAlphaBlend", false);
    edit(c, [&](QWidget *form) {
        EXPECT_DOUBLE_EQ(form->windowOpacity(), 1.0);
        Child<QAbstractButton>(form, "ButtonCancel")->click();
    });
}

} // namespace
