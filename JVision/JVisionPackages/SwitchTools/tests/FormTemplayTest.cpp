// The switching devices' property form driven as a person does: how it sets itself up for each of
// the five classes (with a screenshot of every page), what the preview shows at once, and what
// "Применить", "OK" and "Отмена" leave in the element.
#include "CutOff.h"
#include "FormTemplay.h"
#include "FrameAddsOpt.h"
#include "FrameBottom.h"
#include "FrameChooseAction.h"
#include "FrameCntrl.h"
#include "FrameComboBoxClassVoltage.h"
#include "FrameElcProps.h"
#include "FrameSelectPassp.h"
#include "Ground.h"
#include "KRUswitch.h"
#include "FormTestKit.h"
#include "Protector.h"
#include "Switch.h"

#include "Screenshot.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace switchtools;

using swtest::WhenModal;

namespace {

// Runs a property form from start to finish inside one test call. ShowEditWindow is modal, so the
// steps passed to edit() work on the open form from within that call, and checks placed after
// edit() see what the closed form left in the element. The static helpers pass clicks, choices and
// typing on to the shared kit, while page() brings a sheet to the front before its controls are
// used. The elements are children of the inherited mimic window.
class FormTempl : public swtest::MimicFixture {
  protected:
    // Opens the element's form, runs the person's steps and returns ShowEditWindow's answer.
    bool edit(TTemplay2Signals *element, const std::function<void(TFormTempl *)> &steps) {
        // The driver has to exist before ShowEditWindow is called: that call returns only when the
        // form is closed, so nothing after it could reach the open form.
        WhenModal modal([&](QWidget *w) {
            auto *form = qobject_cast<TFormTempl *>(w);
            // The assertion leaves just this lambda, not edit() or the test, so the test goes on
            // to its later checks after a failure here.
            ASSERT_NE(form, nullptr);
            steps(form);
            // Steps that merely look at the form leave it open, and ShowEditWindow would then wait
            // on. Steps that clicked "OK" or "Отмена" have already hidden it, so no second button
            // is pressed.
            if (form->isVisible())
                form->ButtonCancel->click();
        });
        const bool ok = JVMOI::Supports<IMOAdjust>(element)->ShowEditWindow(false, 0, 0);
        // If no window came up, the expectations inside the steps would be skipped without a word
        // and the test could pass. This check turns that into a failure.
        EXPECT_TRUE(modal.ran());
        return ok;
    }
    static void click(QAbstractButton *b) { swtest::ClickOn(b); }
    static void choose(QComboBox *combo, int index) { swtest::PickItem(combo, index); }
    static void type(QLineEdit *edit, const QString &text) { swtest::TypeOver(edit, text); }
    // A click on a page's tab: the page is shown and laid out.
    static void page(TFormTempl *form, QWidget *sheet) {
        QTabWidget *pages = form->PageControl;
        QTabBar *bar = pages->tabBar();
        // The mouse goes to the middle of the tab instead of calling setCurrentIndex, so a
        // disabled tab bar would not switch the page and the next expectation would fail.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pages->indexOf(sheet)).center());
        EXPECT_EQ(pages->currentWidget(), sheet);
        QApplication::processEvents();
    }
};

// One row of the class table: how to create the element, the texts its form must show, and which
// optional controls appear. The flag truck stands for several things at once: the second control
// page, the CBKRU box and the absence of the fault action frame.
struct ClassCase {
    const QMetaObject *meta;
    // The rows are filled by position, so the order of these fields is the order of the strings in
    // the table. They are compared exactly, with spelling and trailing spaces included.
    QString caption, passTab, onLabel, offLabel, valueCaption, controlTab, faultTab;
    bool colorBox, diag, position, truck, allDirections;
};

TEST_F(FormTempl, EachClassSetsTheFormUpAndEveryPageIsShown) {
    const std::vector<ClassCase> cases = {
        {&TSwitch::staticMetaObject,
         "Свойства выключателя", "Включен", "Включен : ", "Откючен : ", "Включен при :", "Управление",
         "Неисправность", true, true, false, false, false},
        {&TCutOff::staticMetaObject,
         "Свойства разъединителя", "Замкнут\\разомкнут", "Замкнут : ", "Разомкнут : ", "Замкнут при :",
         "Управление", "Неисправность", true, false, true, false, true},
        {&TGround::staticMetaObject,
         "Свойства заземления", "Включено", "Включен : ", "Откючен : ", "Включен при :", "Управление",
         "Неисправность", true, false, false, false, true},
        {&TProtector::staticMetaObject,
         "Свойства предохранителя", "Установлен\\снят", "Включен : ", "Откючен : ", "Установлен при :",
         "Управление", "Неисправность", false, false, false, false, false},
        {&TKRUswitch::staticMetaObject,
         "Свойства ячейки КРУ c выключателем", "Включен", "Включен : ", "Откючен : ", "Включен при :",
         "Управление выключателем", "Положение тележки", true, true, false, true, false},
    };
    for (const ClassCase &k : cases) {
        const char *name = k.meta->className();
        SCOPED_TRACE(name);
        // newInstance finds only invokable constructors with matching argument types and otherwise
        // gives null, which the cast passes on to the assertion. The new element belongs to mimic_
        // and stays there while the next classes are tried.
        auto *element = qobject_cast<TTemplay2Signals *>(k.meta->newInstance(Q_ARG(QWidget *, &mimic_)));
        ASSERT_NE(element, nullptr);
        element->show();
        // Without the link the page control is disabled, as the disconnector test below shows, so
        // it is set before the form reads the properties.
        element->Props().UseLink = true;
        edit(element, [&](TFormTempl *form) {
            EXPECT_EQ(form->windowTitle(), k.caption);
            EXPECT_FALSE(form->windowIcon().isNull());
            QTabWidget *pages = form->PageControl;
            EXPECT_EQ(pages->currentWidget(), form->TabSheetPassp);
            EXPECT_EQ(pages->tabText(pages->indexOf(form->TabSheetPassp)), k.passTab);
            EXPECT_EQ(pages->tabText(pages->indexOf(form->TabSheetControl)), k.controlTab);
            EXPECT_EQ(pages->tabText(pages->indexOf(form->TabSheetFault)), k.faultTab);
            // A hidden tab keeps its index, so indexOf still finds the sheet and the visibility
            // can be asked for every class.
            EXPECT_EQ(pages->isTabVisible(pages->indexOf(form->TabSheetControl2)), k.truck);
            EXPECT_EQ(form->GroupBoxColors->isVisible(), k.colorBox);
            EXPECT_EQ(form->LabelOn->text(), k.onLabel);
            EXPECT_EQ(form->LabelOff->text(), k.offLabel);
            EXPECT_EQ(form->SelectPasspFrameIO->LabelValue->text(), k.valueCaption);
            EXPECT_EQ(form->CBDiag->isVisible(), k.diag);
            EXPECT_EQ(form->RGPosition->isVisible(), k.position);
            EXPECT_EQ(form->CBKRU->isVisible(), k.truck);
            // This frame is on the fault page, which is not in front now, so isVisible would be
            // false for every class. isHidden tells whether the frame itself was hidden: for
            // TKRUswitch it is, and both sides are false.
            EXPECT_EQ(!form->FrameActions1->isHidden(), !k.truck);
            if (k.truck)
                EXPECT_EQ(form->SelectPasspFrameOO->LabelValue->text(), "Вкачаен при :");
            // The preview: an element of the class, in the off state, without mouse handling.
            TTemplay2Signals *preview = form->Preview();
            ASSERT_NE(preview, nullptr);
            // className gives a char pointer, so the text is compared and not the address.
            EXPECT_STREQ(preview->metaObject()->className(), name);
            EXPECT_NE(preview, element);
            EXPECT_EQ(preview->DisplayState(), 2);
            EXPECT_EQ(preview->pos(), QPoint(4, 4));
            // Direction buttons: all four or only 180 and 270, each with the class's glyph.
            TFrameElcProp *f = form->FrameElcProp1;
            // The buttons for 0 and 90 follow one flag. For TSwitch it is false: both are
            // disabled, the 0 button has no icon, and 180 is the one pressed for a new element.
            EXPECT_EQ(f->SBAngle0->isEnabled(), k.allDirections);
            EXPECT_EQ(f->SBAngle90->isEnabled(), k.allDirections);
            // A new element points at 0 degrees: its own button, or the horizontal one.
            EXPECT_TRUE((k.allDirections ? f->SBAngle0 : f->SBAngle180)->isChecked());
            EXPECT_FALSE(f->SBAngle180->icon().isNull());
            EXPECT_FALSE(f->SBAngle270->icon().isNull());
            EXPECT_EQ(f->SBAngle0->icon().isNull(), !k.allDirections);
            // Filling the controls from the element must not count as an edit, otherwise
            // "Применить" would be offered as soon as the form opens.
            EXPECT_FALSE(form->ButtonApply->isEnabled());
            QTest::qWait(20);
            for (int i = 0; i < pages->count(); ++i) {
                // Four of the classes have no second control page, so its index is passed over and
                // their pictures have a gap in the numbering.
                if (!pages->isTabVisible(i))
                    continue;
                pages->setCurrentIndex(i);
                QTest::qWait(10);
                testing_support::grabToPng(form, std::string("SwitchTools_FormTempl_") + name + "_" +
                                                     std::to_string(i));
            }
            // Looking at the pages changes nothing.
            EXPECT_FALSE(form->ButtonApply->isEnabled());
        });
    }
}

// Three stages in one form: edits seen in the preview alone, "Применить" copying them to the
// element, then further edits dropped by "Отмена". A second opening covers "OK". Starting values
// differ from the chosen ones, so a missed copy shows up.
TEST_F(FormTempl, ChangesShowInThePreviewAndReachTheElementOnlyThroughApplyOrOk) {
    TSwitch *element = make<TSwitch>();
    element->Props().UseLink = true;
    element->Props().ClassVoltageIndex = 8;
    // Two decimals on purpose: the spin box would show one, so writing its value back would change
    // 1.25 even though nobody touched the scale.
    element->Props().Scale = 1.25;
    const bool ok = edit(element, [&](TFormTempl *form) {
        // The same preview object is read before and after "Применить", so the form has to keep it
        // for as long as it is open.
        TTemplay2Signals *preview = form->Preview();
        choose(form->FrameElcProp1->FrameCBVoltClass1->CBVClass, 5);
        choose(form->FrameCBVoltClassOn->CBVClass, 9);
        choose(form->FrameCBVoltClassOff->CBVClass, 2);
        // Button 0 stands for a passport value of 0, so IOValueSet becomes false. The element
        // starts with true, which the check before applying relies on.
        click(form->SelectPasspFrameIO->RadioButton0);
        click(form->FrameBottom11->ChBHideInPrint);
        click(form->CBDiag);
        EXPECT_EQ(preview->Props().ClassVoltageIndex, 5);
        EXPECT_EQ(preview->Props().IOVClassIndexOn, 9);
        EXPECT_EQ(preview->Props().IOVClassIndexOff, 2);
        EXPECT_FALSE(preview->Props().IOValueSet);
        EXPECT_TRUE(preview->Props().IsHideInPrint);
        EXPECT_TRUE(preview->Props().UseDiagInNOffSost);
        EXPECT_EQ(element->Props().ClassVoltageIndex, 8);
        EXPECT_TRUE(element->Props().IOValueSet);
        // With a disabled button the click below would do nothing and every later check would fail
        // for the same reason, so the steps stop here. edit() then closes the form.
        ASSERT_TRUE(form->ButtonApply->isEnabled());
        click(form->ButtonApply);
        EXPECT_FALSE(form->ButtonApply->isEnabled());
        EXPECT_EQ(element->Props().ClassVoltageIndex, 5);
        EXPECT_EQ(element->Props().IOVClassIndexOn, 9);
        EXPECT_EQ(element->Props().IOVClassIndexOff, 2);
        EXPECT_FALSE(element->Props().IOValueSet);
        EXPECT_TRUE(element->Props().IsHideInPrint);
        EXPECT_TRUE(element->Props().UseDiagInNOffSost);
        // The unchanged scale is not rounded to the spin box's one decimal.
        EXPECT_DOUBLE_EQ(element->Props().Scale, 1.25);
        // A later change then "Отмена": the element keeps what was applied.
        click(form->SelectPasspFrameIO->RadioButton1);
        // 270 is one of the two directions a switch offers. The change is made after applying, so
        // it is pending when the form is cancelled.
        QTest::mouseClick(form->FrameElcProp1->SBAngle270, Qt::LeftButton);
        EXPECT_EQ(preview->Props().Direction, TTemplay2Signals::ddAngle270);
        click(form->ButtonCancel);
    });
    // The answer tells how the form was closed, not whether anything was written: it is false
    // although "Применить" has already changed the element.
    EXPECT_FALSE(ok);
    // False is the applied value. The later click on button 1 reached the preview at most, and the
    // direction likewise stays at 0 degrees.
    EXPECT_FALSE(element->Props().IOValueSet);
    EXPECT_EQ(element->Props().Direction, TTemplay2Signals::ddAngle0);
    EXPECT_EQ(element->Props().ClassVoltageIndex, 5);

    // "OK" applies what is pending.
    EXPECT_TRUE(edit(element, [&](TFormTempl *form) {
        QTest::mouseClick(form->FrameElcProp1->SBAngle270, Qt::LeftButton);
        form->FrameElcProp1->RxSEWidth->setValue(3);
        click(form->ButtonOk);
    }));
    EXPECT_EQ(element->Props().Direction, TTemplay2Signals::ddAngle270);
    EXPECT_EQ(element->Props().ElWidth, 3);
}

// The stored values are ones that a careless write back would damage: a scale finer than the spin
// box, a position, a text and a passport head. "OK" still answers true when nothing was changed.
TEST_F(FormTempl, OkWithoutChangesLeavesTheElementUntouched) {
    TCutOff *element = make<TCutOff>();
    element->Props().Scale = 1.25;
    element->Props().Direction = TTemplay2Signals::ddAngle90;
    element->Props().DefaultSost = 2;
    element->Props().C.Txt1 = "Вкл";
    element->Props().IOPassport->PasspHead = swtest::Head(1, 1, 2, 77);
    EXPECT_TRUE(edit(element, [&](TFormTempl *form) {
        EXPECT_TRUE(form->FrameElcProp1->SBAngle90->isChecked());
        EXPECT_FALSE(form->ButtonApply->isEnabled());
        click(form->ButtonOk);
    }));
    EXPECT_DOUBLE_EQ(element->Props().Scale, 1.25);
    EXPECT_EQ(element->Props().Direction, TTemplay2Signals::ddAngle90);
    EXPECT_EQ(element->Props().DefaultSost, 2);
    EXPECT_EQ(element->Props().C.Txt1, "Вкл");
    // The head is written in hexadecimal, two digits for each of the first three parts and four
    // for the number: 77 is 4 * 16 + 13, hence 004D.
    EXPECT_EQ(element->Props().IOPassport->GetPasspHeadStr(), "$01$01$02$004D");
}

TEST_F(FormTempl, CutOffShowsItsDefaultPositionOnlyWithoutTheLink) {
    TCutOff *element = make<TCutOff>();
    element->Props().UseLink = true;
    element->Props().DefaultSost = 2;
    EXPECT_TRUE(edit(element, [&](TFormTempl *form) {
        QCheckBox *link = form->FrameElcProp1->CheckBoxUseLink;
        EXPECT_TRUE(link->isChecked());
        // While linked neither button is pressed, so the buttons say nothing about the stored
        // position.
        EXPECT_FALSE(form->RBClosed->isChecked());
        EXPECT_FALSE(form->RBOpen->isChecked());
        EXPECT_FALSE(form->RGPosition->isEnabled());
        // An edit while linked keeps the stored position.
        choose(form->FrameCBVoltClassOn->CBVClass, 3);
        // The edit above copies the form into the preview. Reading the position from two released
        // buttons would lose the stored 2, so it has to be left alone while linked.
        EXPECT_EQ(form->Preview()->Props().DefaultSost, 2);
        click(link);
        EXPECT_FALSE(form->Preview()->Props().UseLink);
        EXPECT_TRUE(form->RGPosition->isEnabled());
        // The kept value 2 comes back as the open position once the link is off; closed is 1, as
        // the click below shows.
        EXPECT_TRUE(form->RBOpen->isChecked());
        // Without the link the passport pages are out of use and the first one is shown.
        EXPECT_FALSE(form->PageControl->isEnabled());
        EXPECT_EQ(form->PageControl->currentWidget(), form->TabSheetPassp);
        click(form->RBClosed);
        EXPECT_EQ(form->Preview()->Props().DefaultSost, 1);
        click(form->ButtonOk);
    }));
    EXPECT_FALSE(element->Props().UseLink);
    EXPECT_EQ(element->Props().DefaultSost, 1);
    // The class chosen while still linked survives switching the link off, although its page is
    // disabled by then.
    EXPECT_EQ(element->Props().IOVClassIndexOn, 3);
    // Closed with OK: the element shows its default position (ShowEditWindow).
    EXPECT_EQ(element->DisplayState(), 1);
}

TEST_F(FormTempl, CellTruckPositionAndSecondControlSet) {
    TKRUswitch *element = make<TKRUswitch>();
    element->Props().State = 2;
    element->Props().UseLink = true;
    element->Props().C2.Use = true;
    element->Props().C2.Info = "Тележка";
    EXPECT_TRUE(edit(element, [&](TFormTempl *form) {
        EXPECT_EQ(form->CBKRU->currentText(), "Выкачено");
        // The truck position is set by hand only without the link.
        EXPECT_FALSE(form->CBKRU->isEnabled());
        // Dropping the link swaps what is usable: the truck box opens and the pages close. The
        // position is therefore chosen now, and the link restored before the control pages are
        // edited.
        click(form->FrameElcProp1->CheckBoxUseLink);
        EXPECT_TRUE(form->CBKRU->isEnabled());
        EXPECT_FALSE(form->PageControl->isEnabled());
        EXPECT_EQ(form->FrameControl2->ControlInfoEdit->text(), "Тележка");
        choose(form->CBKRU, 0);
        // The list counts from 0 and State from 1, so item 0 gives 1.
        EXPECT_EQ(form->Preview()->Props().State, 1);
        click(form->FrameElcProp1->CheckBoxUseLink);
        EXPECT_FALSE(form->CBKRU->isEnabled());
        // The edit must be on the page in front to take focus and typing. The two control sets are
        // filled on separate pages with different texts, so a mix-up between C and C2 would be
        // seen.
        page(form, form->TabSheetControl2);
        type(form->FrameControl2->ControlInfoEdit, "Привод тележки");
        page(form, form->TabSheetControl);
        type(form->FrameControl1->ControlInfoEdit, "Выключатель");
        click(form->ButtonOk);
    }));
    EXPECT_TRUE(element->Props().UseLink);
    EXPECT_EQ(element->Props().State, 1);
    EXPECT_EQ(element->Props().C2.Info, "Привод тележки");
    EXPECT_TRUE(element->Props().C2.Use);
    EXPECT_EQ(element->Props().C.Info, "Выключатель");
    // The element keeps its own passport objects.
    EXPECT_NE(element->Props().C2.Passport, nullptr);
    // The parent shows who owns the passport. An object handed over from the form would not have
    // the element as its parent, so the form has to copy the head into the existing one.
    EXPECT_EQ(element->Props().C2.Passport->parent(), element);
}

TEST_F(FormTempl, PassportsAlarmAndFaultPageReachTheElement) {
    const TPasspHead chosen = swtest::Head(2, 1, 3, 40);
    const TPasspHead fault = swtest::Head(2, 1, 3, 41);
    const TPasspHead control = swtest::Head(2, 1, 3, 42);
    // The host's answer is changed between clicks, giving numbers 40, 41 and 42 in turn, so each
    // of the three passports can be told from the others afterwards.
    TPasspHead answer = chosen;
    TPasspHeadPtrList list;
    host_.handle<TPasspHeadPtrList *(int32_t, const TPasspHead *, uint8_t, uint8_t)>(
        "SelectPassp", [&](int32_t kind, const TPasspHead *, uint8_t, uint8_t) {
            EXPECT_EQ(kind, 2);
            // The list holds a pointer to answer and is itself returned by address, so both are
            // declared in the test body, where they outlive the call.
            list = {&answer};
            return &list;
        });
    TSwitch *element = make<TSwitch>();
    element->Props().UseLink = true;
    EXPECT_TRUE(edit(element, [&](TFormTempl *form) {
        click(form->SelectPasspFrameIO->ChoosePasspBitBtn);
        EXPECT_EQ(form->Preview()->Props().IOPassport->PasspHead.PasspID, 40);
        click(form->FrameAddsOpt11->CBAlarmState);
        click(form->FrameAddsOpt11->CBCanFixit);

        page(form, form->TabSheetFault);
        EXPECT_FALSE(form->SelectPasspFrameOO->ChoosePasspBitBtn->isEnabled());
        EXPECT_FALSE(form->FrameActions1->CBActions->isEnabled());
        // This box opens the fault page's passport and action controls, so it comes before any of
        // the choices below.
        click(form->ChBUseOutOrder);
        EXPECT_TRUE(form->ChBUseOutOrder->isChecked());
        EXPECT_TRUE(form->SelectPasspFrameOO->ChoosePasspBitBtn->isEnabled());
        EXPECT_TRUE(form->FrameActions1->CBActions->isEnabled());
        answer = fault;
        click(form->SelectPasspFrameOO->ChoosePasspBitBtn);
        click(form->SelectPasspFrameOO->RadioButton0);
        choose(form->FrameActions1->CBActions, 2); // "Мерцание элемента"
        // A class can be chosen here because blinking uses a colour; the action has to be set
        // first.
        choose(form->FrameActions1->FrameCBVoltClass1->CBVClass, 13);

        page(form, form->TabSheetControl);
        click(form->FrameControl1->CBEnableControl);
        // The separate passport box is enabled by the control box above, and it enables the
        // passport button in turn, so the three clicks cannot change places.
        click(form->FrameControl1->CBUseControlPassp);
        answer = control;
        click(form->FrameControl1->FrameControlPassp->ChoosePasspBitBtn);
        click(form->ButtonOk);
    }));
    const TBasicPropsInOut &p = element->Props();
    EXPECT_EQ(p.IOPassport->PasspHead.PasspID, 40);
    EXPECT_TRUE(p.IOAlarmUse);
    EXPECT_TRUE(p.IOAlarmCanFixit);
    EXPECT_TRUE(p.UseOutOrder);
    EXPECT_EQ(p.OOPassport->PasspHead.PasspID, 41);
    EXPECT_FALSE(p.OOValueSet);
    EXPECT_EQ(p.OOAction, TTemplay2Signals::acBlink);
    EXPECT_EQ(p.OOClrClassIndex, 13);
    EXPECT_TRUE(p.C.Use);
    EXPECT_TRUE(p.C.UseSeparate);
    EXPECT_EQ(p.C.Passport->PasspHead.PasspID, 42);
    EXPECT_EQ(p.C.Passport->parent(), element);
}

TEST_F(FormTempl, PreviewIsFreedWithTheFormAndTheElementStaysUsable) {
    TGround *element = make<TGround>();
    // QPointer turns null when the widget is destroyed, so it can be looked at after the form has
    // gone, which a plain pointer would not allow.
    QPointer<QWidget> preview;
    edit(element, [&](TFormTempl *form) {
        preview = form->Preview();
        click(form->ButtonCancel);
    });
    EXPECT_TRUE(preview.isNull());
    // The repaint is only scheduled here and carried out during the wait, so the element draws
    // itself once after the preview is gone.
    element->update();
    QTest::qWait(10);
    EXPECT_EQ(element->Props().Sost, element->DisplayState());
}

} // namespace

namespace {

// The forms as the HMI opens them: from the loaded package, through the object's interface.
TEST_F(FormTempl, TheLoadedPackagesElementsOpenTheirForms) {
    testing_support::PackageUnderTest package(SWITCHTOOLS_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    ASSERT_TRUE(package.registerWithHost(&host_));
    struct Case {
        const char *className, *caption;
    };
    for (const Case k : {Case{"TSwitch", "Свойства выключателя"}, Case{"TCutOff", "Свойства разъединителя"},
                         Case{"TKRUswitch", "Свойства ячейки КРУ c выключателем"},
                         Case{"TKRUnone", "Свойства ячейки КРУ без оборудования"}}) {
        SCOPED_TRACE(k.className);
        TControl *element = package.create(QString::fromLatin1(k.className), &mimic_);
        ASSERT_NE(element, nullptr);
        element->show();
        QString title;
        // The form comes out of the loaded package, so it is handled as a plain QWidget and its
        // button is found by object name, without a cast to the form's class.
        WhenModal modal([&](QWidget *form) {
            title = form->windowTitle();
            EXPECT_FALSE(form->windowIcon().isNull());
            swtest::ClickOn(swtest::Child<QPushButton>(form, "ButtonOk"));
        });
        EXPECT_TRUE(JVMOI::Supports<IMOAdjust>(element)->ShowEditWindow(false, 0, 0));
        EXPECT_TRUE(modal.ran());
        EXPECT_EQ(title, k.caption);
        // The element goes before the package is shut down. Left to mimic_, which outlives the
        // test body, its destructor would run after deinit.
        delete element;
    }
    package.deinit();
}

} // namespace
