// The transformer's property form driven as a person would: the controls loaded from the element,
// the controls that follow the kind, the windings and the passport binding, the preview taking
// every change, and Apply, OK and Cancel.
#include "FormTemplayTrans.h"
#include "FormTestKit.h"
#include "FrameBottom.h"
#include "FrameChooseAction.h"
#include "FrameComboBoxClassVoltage.h"
#include "FrameElcProps.h"
#include "FrameSelectPassp.h"
#include "TU.h"

#include "Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace switchtools;

namespace {

using T = TTemplayTrans;

using swtest::ClickOn;
using swtest::PickItem;

// Holds one transformer on the mimic and a host that answers passport selection with a fixed head.
// Tests change the element through set(), open the form on it with open(), work its controls and
// compare form, preview and element.
class TransformerFormTest : public swtest::MimicFixture {
  protected:
    void SetUp() override {
        MimicFixture::SetUp();
        // The handler hands out the address of a member, so the list stays valid for as long as
        // the fixture lives, whenever a form asks for it.
        host_.handle<TPasspHeadPtrList *(int32_t, const TPasspHead *, uint8_t, uint8_t)>(
            "SelectPassp", [this](int32_t, const TPasspHead *, uint8_t, uint8_t) { return &chosen; });
        element = make<TTU>();
        // Gives the element its drawn size, which the preview geometry and the size checks compare
        // with.
        element->Redraw();
    }

    // Edits a copy of all properties and writes it back whole, so what f does not touch keeps its
    // value. The redraw then brings the size in line with the new properties.
    void set(const std::function<void(T::TBasicPropsInOut &)> &f) {
        T::TBasicPropsInOut p = element->Props();
        f(p);
        element->SetProps(p);
        element->Redraw();
    }
    // The form for the element, shown as ShowEditWindow shows it (without the modal loop).
    std::unique_ptr<TFormTemplOne> open() {
        // The caller owns the form, but the form works on the fixture's element, so the form must
        // be destroyed first. A local unique_ptr in the test sees to that.
        auto form = std::make_unique<TFormTemplOne>(element);
        form->show();
        QApplication::processEvents();
        return form;
    }

    TPasspHead pick{3, 0, 1, 42};
    TPasspHeadPtrList chosen{&pick};
    TTU *element = nullptr;
};

TEST_F(TransformerFormTest, OpensWithTheElementsValues) {
    set([](T::TBasicPropsInOut &p) {
        p.ElementType = T::tpU;
        p.TransVariety = T::ttThree;
        p.Direction = T::ddAngle90;
        p.Scale = 1.5;
        p.PenWidth = 2;
        p.ClassVoltageIndex = 8;
        p.Winding3 = T::wTriangle;
        p.UseColorWindings = true;
        p.WindingVI2 = 9;
        p.SignalAction = T::acBlink;
        p.SignalClrClassIndex = 13;
        p.IsHideInPrint = true;
        p.UseLink = true;
        p.ValueSet = false;
    });
    element->Passport()->PasspHead = TPasspHead{1, 0, 2, 7};
    auto form = open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Свойства трансформатора"));
    EXPECT_EQ(form->size(), QSize(284, 441));
    // Loading the controls must not count as an edit, or Apply would be enabled before the user
    // has changed anything.
    EXPECT_FALSE(form->ButtonApply->isEnabled());
    EXPECT_TRUE(form->FrameElcProp1->SBAngle90->isChecked());
    EXPECT_DOUBLE_EQ(form->FrameElcProp1->RxSEScale->value(), 1.5);
    EXPECT_EQ(form->FrameElcProp1->RxSEWidth->value(), 2);
    EXPECT_EQ(form->FrameElcProp1->FrameCBVoltClass1->GetItemIndex(), 8);
    EXPECT_TRUE(form->FrameElcProp1->CheckBoxUseLink->isChecked());
    EXPECT_EQ(form->CBElementType->currentIndex(), 0);
    EXPECT_TRUE(form->RBW3->isChecked());
    // The list entries stand in the order of the enumeration, so an index can be compared with the
    // value directly. Inserting a winding kind in one place only would break this.
    EXPECT_EQ(form->CBWindings3->currentIndex(), int(T::wTriangle));
    EXPECT_TRUE(form->CBIndivProps->isChecked());
    EXPECT_EQ(form->FrameCBVoltClassW2->GetItemIndex(), 9);
    EXPECT_EQ(form->FrameActions1->GetAction(), int(T::acBlink));
    EXPECT_EQ(form->FrameActions1->GetClassIndex(), 13);
    EXPECT_EQ(form->FrameSignalPassp->GetPasspHead().PasspID, 7);
    EXPECT_FALSE(form->FrameSignalPassp->GetValue());
    EXPECT_TRUE(form->FrameBottom11->GetHideInPrint());
    // The preview: the same class, the element's size, at (4, 4).
    ASSERT_NE(form->Preview(), nullptr);
    EXPECT_STREQ(form->Preview()->metaObject()->className(), "TTU");
    // The preview is a second object with its own copy of the properties, which is what lets
    // Cancel drop edits.
    EXPECT_EQ(form->Preview()->geometry(), QRect(QPoint(4, 4), element->size()));
    EXPECT_EQ(form->Preview()->Props().WindingVI2, 9);
}

TEST_F(TransformerFormTest, ControlsFollowKindWindingsAndBinding) {
    // What the rows say: the winding group and the line width go with the voltage transformer, the
    // third list with three windings, the third class with three windings plus individual colours,
    // all four directions with three windings or the current transformer, and the passport page
    // with the link.
    struct Case {
        int type; // 0 voltage, 1 current
        bool three, indiv, link;
        bool windingGroup, thirdList, thirdClass, allDirections, passportPage;
    } cases[] = {
        // The individual colours change only while the winding group shows (voltage transformer).
        {0, false, false, false, true, false, false, false, false},
        {0, true, false, false, true, true, false, true, false},
        {0, true, true, true, true, true, true, true, true},
        {0, false, true, true, true, false, false, false, true},
        {1, false, true, false, false, false, false, true, false},
        {1, true, true, true, false, true, true, true, true},
    };
    auto form = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " three " << c.three << " indiv " << c.indiv << " link "
                                        << c.link);
        PickItem(form->CBElementType, c.type);
        ClickOn(c.three ? form->RBW3 : form->RBW2);
        // The form is kept from row to row and a click toggles the box, so it is clicked only when
        // it differs. The rows for the current transformer must therefore repeat the colour
        // setting of the row before, because the box is hidden there.
        if (form->CBIndivProps->isChecked() != c.indiv)
            ClickOn(form->CBIndivProps);
        if (form->FrameElcProp1->CheckBoxUseLink->isChecked() != c.link)
            ClickOn(form->FrameElcProp1->CheckBoxUseLink);
        EXPECT_EQ(form->GroupBox1->isVisibleTo(form.get()), c.windingGroup);
        EXPECT_EQ(form->FrameElcProp1->RxSEWidth->isEnabled(), c.windingGroup);
        EXPECT_EQ(form->CBWindings3->isEnabled(), c.thirdList);
        // Visibility is asked relative to the group box, so the answer holds even while the group
        // itself is hidden for a current transformer.
        EXPECT_EQ(form->FrameCBVoltClassW3->isVisibleTo(form->GroupBox1), c.thirdClass);
        EXPECT_EQ(form->FrameCBVoltClassW1->isVisibleTo(form->GroupBox1), c.indiv);
        EXPECT_EQ(form->FrameElcProp1->SBAngle0->isVisibleTo(form.get()), c.allDirections);
        EXPECT_EQ(form->FrameElcProp1->SBAngle90->isEnabled(), c.allDirections);
        EXPECT_EQ(form->PageControl2->isTabVisible(1), c.passportPage);
        EXPECT_FALSE(form->FrameElcProp1->SBAngle180->icon().isNull());
        // When the passport page disappears, the form must stand on the first page.
        if (!c.link)
            EXPECT_EQ(form->PageControl2->currentIndex(), 0);
    }
}

TEST_F(TransformerFormTest, ChangesGoToThePreviewUntilApplied) {
    auto form = open();
    ClickOn(form->RBW3);
    QTest::mouseClick(form->FrameElcProp1->SBAngle270, Qt::LeftButton);
    form->FrameElcProp1->RxSEScale->setValue(2);
    form->FrameElcProp1->RxSEWidth->setValue(3);
    PickItem(form->CBWindings1, int(T::wWyeNull));
    // The link comes before the page change, because the passport page is hidden without it.
    ClickOn(form->FrameElcProp1->CheckBoxUseLink);
    form->PageControl2->setCurrentIndex(1);
    // The button asks the host through SelectPassp, and the fixture answers with the head numbered
    // 42.
    QTest::mouseClick(form->FrameSignalPassp->ChoosePasspBitBtn, Qt::LeftButton);
    ClickOn(form->FrameSignalPassp->RadioButton0);

    EXPECT_TRUE(form->ButtonApply->isEnabled());
    const auto &preview = form->Preview()->Props();
    EXPECT_EQ(preview.TransVariety, T::ttThree);
    EXPECT_EQ(preview.Direction, T::ddAngle270);
    EXPECT_DOUBLE_EQ(preview.Scale, 2);
    EXPECT_EQ(preview.PenWidth, 3);
    EXPECT_EQ(preview.Winding1, T::wWyeNull);
    EXPECT_FALSE(preview.ValueSet);
    EXPECT_EQ(form->Preview()->Passport()->PasspHead.PasspID, 42);
    // The preview took its new size: three windings downwards, u = 6, F = 3.
    EXPECT_EQ(form->Preview()->size(), QSize(84 + 7, 90 + 7));
    // The element is untouched until Apply.
    EXPECT_EQ(element->Props().TransVariety, T::ttTwo);
    // The element still has its size from SetUp. Together with the winding kind and the empty
    // passport number this shows that the edits reached the preview only.
    EXPECT_EQ(element->size(), QSize(49, 27));
    EXPECT_EQ(element->Passport()->PasspHead.PasspID, 0);

    QTest::mouseClick(form->ButtonApply, Qt::LeftButton);
    // Apply disables itself once everything is taken over. The element then has the same 91 x 97
    // size as the preview had.
    EXPECT_FALSE(form->ButtonApply->isEnabled());
    EXPECT_EQ(element->Props().TransVariety, T::ttThree);
    EXPECT_TRUE(element->UseLink());
    EXPECT_FALSE(element->ValueSet());
    EXPECT_EQ(element->Passport()->PasspHead.StationID, 3);
    EXPECT_EQ(element->Passport()->PasspHead.PasspID, 42);
    EXPECT_EQ(element->size(), QSize(91, 97));
}

TEST_F(TransformerFormTest, OkAppliesAndCancelDiscards) {
    // ShowEditWindow with the real modal loop, answered by a click.
    auto answer = [&](const char *button, const std::function<void(TFormTemplOne *)> &edit) {
        // Has to be set up before ShowEditWindow, which does not return until its window is
        // closed. The edit and the click run inside that modal loop.
        swtest::WhenModal modal([&](QWidget *w) {
            auto *form = qobject_cast<TFormTemplOne *>(w);
            ASSERT_NE(form, nullptr);
            edit(form);
            ClickOn(swtest::Child<QPushButton>(form, button));
        });
        const bool accepted = element->ShowEditWindow(false, 10, 10);
        // Makes sure the window really opened; a false result alone would look just like Cancel.
        EXPECT_TRUE(modal.ran());
        return accepted;
    };
    auto toCurrent = [](TFormTemplOne *f) { PickItem(f->CBElementType, 1); };
    EXPECT_FALSE(answer("ButtonCancel", toCurrent));
    EXPECT_EQ(element->ElementType(), T::tpU);
    // Apply, then Cancel: what was applied stays, the result is false.
    EXPECT_FALSE(answer("ButtonCancel", [](TFormTemplOne *f) {
        // The kind is changed before Apply and the winding after it, so the element ends as a
        // current transformer with its first winding still wNone.
        PickItem(f->CBElementType, 1);
        QTest::mouseClick(f->ButtonApply, Qt::LeftButton);
        PickItem(f->CBWindings1, 2);
    }));
    EXPECT_EQ(element->ElementType(), T::tpI);
    EXPECT_EQ(element->Winding1(), T::wNone);
    // Builds on the run before: the element is already a current transformer, so OK only adds the
    // third winding, and the size is that of the current kind.
    EXPECT_TRUE(answer("ButtonOk", [](TFormTemplOne *f) { ClickOn(f->RBW3); }));
    EXPECT_EQ(element->TransVariety(), T::ttThree);
    EXPECT_EQ(element->size(), QSize(9, 37));
}

// The windings and their voltage classes are all different, so a mix-up of two of them can be seen
// in the pictures. The link is on because the second picture needs the passport page.
TEST_F(TransformerFormTest, ScreenshotsOfBothPages) {
    set([](T::TBasicPropsInOut &p) {
        p.TransVariety = T::ttThree;
        p.Winding1 = T::wWye;
        p.Winding2 = T::wTriangle;
        p.Winding3 = T::w3SinglePhase;
        p.UseColorWindings = true;
        p.WindingVI1 = 8;
        p.WindingVI2 = 9;
        p.WindingVI3 = 13;
        p.UseLink = true;
        p.Scale = 1.5;
    });
    auto form = open();
    EXPECT_FALSE(testing_support::grabToPng(form.get(), "SwitchTools-FormTemplOne-view").empty());
    form->PageControl2->setCurrentIndex(1);
    // Lets the page change be laid out and painted before the picture is taken.
    QApplication::processEvents();
    EXPECT_FALSE(testing_support::grabToPng(form.get(), "SwitchTools-FormTemplOne-passport").empty());
    PickItem(form->CBElementType, 1);
    form->PageControl2->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_FALSE(testing_support::grabToPng(form.get(), "SwitchTools-FormTemplOne-current").empty());
}

} // namespace
