// The property frames driven as a person drives them, against the fake host: class choice,
// passport choice through the host's picker, the value buttons, the voltage class editor with the
// real file, the direction and scale controls, the fault action, the alarm display and one
// control set; each change reaches the owning form's callback.
#include "FrameAddsOpt.h"
#include "FrameBottom.h"
#include "FrameChooseAction.h"
#include "FrameCntrl.h"
#include "FrameComboBoxClassVoltage.h"
#include "FrameElcProps.h"
#include "FrameSelectPassp.h"
#include "SwitchToolsRegisterAllClasses.h"
#include "SwitchToolsTestSupport.h"
#include "VoltageClass.h"

#include "ModalWindow.h"
#include "Screenshot.h"

#include "Platform/Color.h"
#include "Platform/MessageBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Counts the callback's calls and remembers the last sender.
struct Changes {
    int count = 0;
    QObject *sender = nullptr;
    // The callback holds a pointer to this object, so the counter must stay where it is for as
    // long as a frame may call it.
    TFrameChangeEvent event() {
        return [this](QObject *s) {
            ++count;
            sender = s;
        };
    }
};

TPasspHead head(uint8_t station, uint8_t type, uint8_t group, uint16_t number) {
    return TPasspHead{station, type, group, number};
}

// Compares by value, field by field, since the heads are copied between the frame, the lists and
// the passport objects and their addresses mean nothing.
bool sameHead(const TPasspHead &a, const TPasspHead &b) {
    return a.StationID == b.StationID && a.PasspType == b.PasspType && a.GroupID == b.GroupID && a.PasspID == b.PasspID;
}

// A frame shown in a window of its own, as inside a form.
template <class F> std::unique_ptr<F> shown(int width = 0, int height = 0) {
    auto frame = std::make_unique<F>();
    // Without a width the frame keeps its own size, and a height given alone has no effect.
    if (width > 0)
        frame->resize(width, height);
    frame->show();
    // Clicks, focus and screenshots need a window that is really on screen. A timeout is recorded
    // as a failure, but the frame is still returned and the test goes on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    return frame;
}

void clickCheck(QAbstractButton *box) {
    // A check box reacts to its mark and label, not to its whole rectangle, so a click in the
    // centre of a wide box with a short text could miss. Six pixels from the left at half height
    // lands on the mark.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Picks an item of a combo box with the keyboard, as a person does.
void pickWithKeys(QComboBox *combo, int index) {
    combo->setFocus();
    // Home goes to item 0 and each Down moves on by one, so the combo passes through every item
    // before the wanted one. Picking 3 from 8 goes 0, 1, 2, 3 and may report at each stop, which
    // is why callers check for at least one change and not for an exact count.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
}

// Gives the frames a registered host whose answers the test controls. A test fills choice_ before
// clicking and afterwards reads presets_ and infoHeads_, which hold copies of the heads the frame
// passed to the host.
class Frames : public swtest::HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        registerHost();
        // The answer is the address of a member, so it stays valid after the handler returns, and
        // a test changes it simply by assigning to choice_.
        host_.handle<TPasspHeadPtrList *(int32_t, const TPasspHead *, uint8_t, uint8_t)>(
            "SelectPassp", [this](int32_t, const TPasspHead *preset, uint8_t, uint8_t) {
                // A missing preset is recorded as a head with every part at its maximum, so there
                // is still one entry per call and it cannot be taken for a head used in these
                // tests.
                presets_.push_back(preset ? *preset : TPasspHead{255, 255, 255, 65535});
                return &choice_;
            });
        host_.handle<void(const TPasspHead *, int32_t, int32_t)>(
            "ShowPasspInfo", [this](const TPasspHead *h, int32_t, int32_t) { infoHeads_.push_back(*h); });
        // The texts are built from the passport number, so a label proves which head was looked
        // up: number 17 gives "Q17" and "Выключатель 17".
        host_.handle<bool(const TPasspHead *, TPasspInfo *)>("GetPasspInfo", [](const TPasspHead *h, TPasspInfo *info) {
            info->StationName = QStringLiteral("Центральная");
            info->PasspTypeName = QStringLiteral("Дискретный");
            info->Cipher = QStringLiteral("Q%1").arg(h->PasspID);
            info->ParamName = QStringLiteral("Выключатель %1").arg(h->PasspID);
            return true;
        });
    }
    TPasspHeadPtrList choice_; // what the host's choice answers (empty: cancelled)
    // Kept as a member because choice_ stores pointers: the head has to live as long as the list
    // that names it.
    TPasspHead chosen_{0, 1, 2, 17};
    std::vector<TPasspHead> presets_;   // the heads the host's choice started at
    std::vector<TPasspHead> infoHeads_; // the heads of the information windows
};

TEST_F(Frames, VoltClassComboOffersTheTableAndReportsAUserChoiceOnly) {
    auto frame = shown<TFrameCBVoltClass>(220, 24);
    Changes changes;
    // The callback is attached before Init and SetItemIndex, so the zero count below covers both
    // of them.
    frame->SetOnChange(changes.event());
    frame->Init(5);
    ASSERT_EQ(frame->CBVClass->count(), 26);
    EXPECT_EQ(frame->CBVClass->itemText(0), arVoltageClass[0].Name);
    EXPECT_EQ(frame->CBVClass->itemText(25), arVoltageClass[25].Name);
    EXPECT_EQ(frame->GetItemIndex(), 5);
    frame->SetItemIndex(8);
    EXPECT_EQ(changes.count, 0) << "setting the class is not a change of the user";

    // The class stands at 8 before this, so the keys really change it.
    pickWithKeys(frame->CBVClass, 3);
    EXPECT_EQ(frame->GetItemIndex(), 3);
    EXPECT_GE(changes.count, 1);
    // The sender is the frame and not the combo box inside it, which lets a form with several such
    // frames tell them apart.
    EXPECT_EQ(changes.sender, frame.get());
    testing_support::grabToPng(frame.get(), "SwitchTools_FrameCBVoltClass");
    // The drop-down list draws every class as the closed box does.
    frame->CBVClass->showPopup();
    QAbstractItemView *list = frame->CBVClass->view();
    // The list opens in a window of its own; its row geometry and picture are taken once that
    // window is up.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    EXPECT_EQ(list->visualRect(list->model()->index(1, 0)).height(), 16);
    testing_support::grabToPng(list->window(), "SwitchTools_FrameCBVoltClass_List");
    frame->CBVClass->hidePopup();
}

TEST_F(Frames, VoltClassComboDisabledTurnsSilverButItemDisabledKeepsItsColour) {
    auto frame = shown<TFrameCBVoltClass>(220, 24);
    frame->Init(0);
    // The normal colour is read from the box instead of being written as a constant, so the test
    // does not depend on the palette it runs with.
    const QColor window = frame->CBVClass->BoxColor();
    // Two ways to switch the box off are compared: this one leaves the background alone, while
    // SetEnabled(false) below also turns it silver.
    frame->SetItemEnabled(false);
    EXPECT_FALSE(frame->CBVClass->isEnabled());
    EXPECT_EQ(frame->CBVClass->BoxColor(), window);
    frame->SetEnabled(true);
    EXPECT_TRUE(frame->CBVClass->isEnabled());
    frame->SetEnabled(false);
    EXPECT_FALSE(frame->CBVClass->isEnabled());
    EXPECT_EQ(frame->CBVClass->BoxColor(), QColor(192, 192, 192));
    // The closed box is painted in silver around the current item.
    const QImage image = frame->CBVClass->grab().toImage();
    int silver = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            silver += image.pixelColor(x, y) == QColor(192, 192, 192);
    // A loose limit: the style's border, the arrow and the item cover part of the box, so the
    // exact number of silver pixels is of no interest.
    EXPECT_GT(silver, 100);
    frame->SetEnabled(true);
    EXPECT_EQ(frame->CBVClass->BoxColor(), window);
}

TEST_F(Frames, VoltClassItemIsASwatchOfTheClassColourBeforeItsName) {
    // Class 8 is drawn in its colour from (left + 1, top + 1) to (15, bottom - 1), edges exclusive.
    QImage image(120, 16, QImage::Format_RGB32);
    // On a plain white ground, a pixel that is still white was not drawn on, which the edge checks
    // below rely on.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read, since an image should not
        // be examined while a painter is still active on it.
        QPainter painter(&image);
        const QPalette palette;
        platform::gdi::PainterCanvas canvas(painter, palette);
        TFrameCBVoltClass::CBVClassDrawItem(canvas, QRect(0, 0, 120, 16), 8, false, platform::color::clWhite);
    }
    const QColor classColor = platform::color::toQColor(arVoltageClass[8].Color);
    // The swatch covers 1 to 14 in both directions, its end at 15 being exclusive, so (1, 1) and
    // (14, 14) are opposite corners of the outline.
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::black)) << "outline";
    EXPECT_EQ(image.pixelColor(14, 14), QColor(Qt::black)) << "outline";
    EXPECT_EQ(image.pixelColor(7, 7), classColor);
    EXPECT_EQ(image.pixelColor(15, 7), QColor(Qt::white)) << "right edge exclusive";
    EXPECT_EQ(image.pixelColor(7, 15), QColor(Qt::white)) << "bottom edge exclusive";
    EXPECT_EQ(image.pixelColor(0, 7), QColor(Qt::white));
    bool text = false;
    // Any pixel that is not white counts as text, because the letter shapes depend on the font.
    // Both loops stop at the first hit; going on would let a later white pixel set the flag back
    // to false. The search starts at 17, to the right of the swatch.
    for (int x = 17; x < 120 && !text; ++x)
        for (int y = 0; y < 16 && !text; ++y)
            text = image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(text) << "the name is written after the swatch";
}

TEST_F(Frames, PassportChosenThroughTheHostShowsItsInformationAndReports) {
    auto frame = shown<TSelectPasspFrame>(360, 200);
    Changes changes;
    frame->SetOnChange(changes.event());
    frame->SetPasspHead(head(0, 1, 2, 3));
    EXPECT_EQ(changes.count, 1) << "setting the head reports";
    EXPECT_EQ(frame->LabelCipher->text(), "Q3");

    choice_ = {&chosen_};
    // Setting the head may have called the host already; the log is emptied so that it shows what
    // the click alone causes.
    host_.clearCalls();
    QTest::mouseClick(frame->ChoosePasspBitBtn, Qt::LeftButton);
    const auto calls = host_.callsOf("SelectPassp");
    ASSERT_EQ(calls.size(), 1u);
    // The pointer argument is logged as "ptr", so this line cannot tell which head was passed. The
    // copy in presets_ does that.
    EXPECT_EQ(calls[0].args, (QStringList{"2", "ptr", "1", "0"}));
    ASSERT_EQ(presets_.size(), 1u);
    EXPECT_TRUE(sameHead(presets_[0], head(0, 1, 2, 3))) << "the choice starts at the frame's head";
    EXPECT_TRUE(sameHead(frame->GetPasspHead(), chosen_));
    // One report from SetPasspHead and one from the choice.
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(frame->LabelStation->text(), "Центральная");
    EXPECT_EQ(frame->LabelPasspType->text(), "Дискретный");
    EXPECT_EQ(frame->LabelID->text(), "17");
    EXPECT_EQ(frame->LabelCipher->text(), "Q17");
    EXPECT_EQ(frame->LabelName->text(), "Выключатель 17");
    frame->SetValueCaption(QStringLiteral("Включен при :"));
    QApplication::processEvents();
    testing_support::grabToPng(frame.get(), "SwitchTools_SelectPasspFrame");
}

TEST_F(Frames, CancelledPassportChoiceChangesNothing) {
    auto frame = shown<TSelectPasspFrame>(360, 200);
    // The head is set before the callback is attached, because setting it reports and would spoil
    // the zero counts below.
    frame->SetPasspHead(head(0, 1, 2, 3));
    Changes changes;
    frame->SetOnChange(changes.event());
    choice_.clear();
    QTest::mouseClick(frame->ChoosePasspBitBtn, Qt::LeftButton);
    // The host was asked, so the unchanged head comes from the empty answer and not from a click
    // that missed.
    EXPECT_EQ(host_.callsOf("SelectPassp").size(), 1u);
    EXPECT_TRUE(sameHead(frame->GetPasspHead(), head(0, 1, 2, 3)));
    EXPECT_EQ(frame->LabelID->text(), "3");
    EXPECT_EQ(frame->LabelCipher->text(), "Q3");
    EXPECT_EQ(changes.count, 0);
    // A list holding a null entry counts as no choice either.
    choice_ = {nullptr};
    QTest::mouseClick(frame->ChoosePasspBitBtn, Qt::LeftButton);
    EXPECT_TRUE(sameHead(frame->GetPasspHead(), head(0, 1, 2, 3)));
    EXPECT_EQ(changes.count, 0);
}

TEST_F(Frames, PassportValueButtonsInformationWindowAndEnabling) {
    auto frame = shown<TSelectPasspFrame>(360, 200);
    frame->SetPasspHead(head(0, 1, 2, 9));
    Changes changes;
    frame->SetOnChange(changes.event());
    // Starts from false so that the click on button 1 is a real change. Unlike SetPasspHead, this
    // setter is silent.
    frame->SetValue(false);
    EXPECT_FALSE(frame->GetValue());
    EXPECT_EQ(changes.count, 0) << "setting the value is not a change of the user";
    // Aimed at the mark near the left edge, for the same reason as in clickCheck.
    QTest::mouseClick(frame->RadioButton1, Qt::LeftButton, {}, QPoint(6, frame->RadioButton1->height() / 2));
    EXPECT_TRUE(frame->GetValue());
    EXPECT_EQ(changes.count, 1);
    QTest::mouseClick(frame->RadioButton0, Qt::LeftButton, {}, QPoint(6, frame->RadioButton0->height() / 2));
    EXPECT_FALSE(frame->GetValue());
    EXPECT_EQ(changes.count, 2);

    // "Информация" opens the host's window for the head at the frame's top left corner.
    QTest::mouseClick(frame->PasspInfoBitBtn, Qt::LeftButton);
    const auto shows = host_.callsOf("ShowPasspInfo");
    ASSERT_EQ(shows.size(), 1u);
    const QPoint corner = frame->mapToGlobal(QPoint(0, 0));
    // The last two arguments are the window position in screen coordinates, hence the mapping from
    // the frame's own (0, 0).
    EXPECT_EQ(shows[0].args, (QStringList{"ptr", QString::number(corner.x()), QString::number(corner.y())}));
    ASSERT_EQ(infoHeads_.size(), 1u);
    EXPECT_TRUE(sameHead(infoHeads_[0], head(0, 1, 2, 9)));

    frame->SetEnabled(false);
    // The casts bring the different widget classes to one pointer type, which a braced list in a
    // range loop needs.
    for (QWidget *w : {static_cast<QWidget *>(frame->ChoosePasspBitBtn), static_cast<QWidget *>(frame->PasspInfoBitBtn),
                       static_cast<QWidget *>(frame->RadioButton1), static_cast<QWidget *>(frame->GroupBox1)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    frame->SetEnabled(true);
    EXPECT_TRUE(frame->ChoosePasspBitBtn->isEnabled());

    // The frame closes the host's information window when it goes.
    host_.clearCalls();
    // The frame is destroyed here and not at the end of the test, so that the call made by its
    // destructor can still be checked.
    frame.reset();
    EXPECT_EQ(host_.callsOf("ClosePasspInfo").size(), 1u);
}

TEST_F(Frames, PassportFrameWithoutHostKeepsItsHead) {
    // Undoes the registration made in SetUp. The log is cleared afterwards, so the final check
    // covers just what the frame does without a host.
    ReleaseSwitchToolsHost();
    host_.clearCalls();
    auto frame = shown<TSelectPasspFrame>(360, 200);
    frame->SetPasspHead(head(0, 1, 2, 4));
    QTest::mouseClick(frame->ChoosePasspBitBtn, Qt::LeftButton);
    QTest::mouseClick(frame->PasspInfoBitBtn, Qt::LeftButton);
    EXPECT_TRUE(sameHead(frame->GetPasspHead(), head(0, 1, 2, 4)));
    // The number is taken from the head itself and needs no answer from the host, so it is shown
    // all the same.
    EXPECT_EQ(frame->LabelID->text(), "4");
    EXPECT_TRUE(host_.calls().empty());
}

TEST_F(Frames, ElementFrameReportsDirectionScaleAndWidthApartFromTheLink) {
    auto frame = shown<TFrameElcProp>(420, 220);
    Changes scaleDirection, link;
    // The starting values are set before the callbacks are attached, so the counts below hold
    // nothing but user actions.
    frame->SetDirection(2);
    frame->SetScale(1.5);
    frame->SetElWidth(2);
    frame->SetUseLink(true);
    frame->SetOnScaleDirectionChange(scaleDirection.event());
    frame->SetOnUseLink(link.event());
    EXPECT_EQ(frame->GetDirection(), 2);
    EXPECT_TRUE(frame->SBAngle270->isChecked());
    EXPECT_DOUBLE_EQ(frame->GetScale(), 1.5);
    EXPECT_EQ(frame->GetElWidth(), 2);
    EXPECT_TRUE(frame->GetUseLink());

    // The buttons stand for 0, 180, 270 and 90 degrees: directions 0 to 3.
    const std::pair<QToolButton *, int> buttons[] = {
        {frame->SBAngle0, 0}, {frame->SBAngle180, 1}, {frame->SBAngle270, 2}, {frame->SBAngle90, 3}};
    // Here the counts are exact: one report per click or key press. The frame starts at direction
    // 2, so the first button already makes a change.
    int expected = 0;
    for (const auto &[button, direction] : buttons) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(frame->GetDirection(), direction);
        EXPECT_EQ(scaleDirection.count, ++expected);
    }
    frame->RxSEScale->setFocus();
    // One key press is one step: 1.5 + 0.1 gives 1.6, and for the width below 2 + 1 gives 3.
    QTest::keyClick(frame->RxSEScale, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(frame->GetScale(), 1.6);
    EXPECT_EQ(scaleDirection.count, ++expected);
    frame->RxSEWidth->setFocus();
    QTest::keyClick(frame->RxSEWidth, Qt::Key_Up);
    EXPECT_EQ(frame->GetElWidth(), 3);
    EXPECT_EQ(scaleDirection.count, ++expected);
    // Six changes have been reported by now, four directions, one scale and one width, and none of
    // them through the link's callback.
    EXPECT_EQ(link.count, 0);

    clickCheck(frame->CheckBoxUseLink);
    EXPECT_FALSE(frame->GetUseLink());
    EXPECT_EQ(link.count, 1);
    EXPECT_EQ(link.sender, frame.get());
    // The other way round, the link does not touch the first count, which stays at 6. A form can
    // therefore treat the two kinds of change differently.
    EXPECT_EQ(scaleDirection.count, expected);

    // The limits of the spin edits: scale 0.1 to 10 in steps of 0.1, width 1 to 5.
    EXPECT_DOUBLE_EQ(frame->RxSEScale->minimum(), 0.1);
    EXPECT_DOUBLE_EQ(frame->RxSEScale->maximum(), 10);
    EXPECT_EQ(frame->RxSEWidth->minimum(), 1);
    EXPECT_EQ(frame->RxSEWidth->maximum(), 5);
    testing_support::grabToPng(frame.get(), "SwitchTools_FrameElcProp");
}

TEST_F(Frames, ElementFramePreviewBoxScrollsToALargePreview) {
    auto frame = shown<TFrameElcProp>(420, 220);
    auto *preview = new QWidget(frame->PreviewParent());
    preview->setGeometry(4, 4, 400, 300);
    preview->show();
    QApplication::processEvents();
    // The box has to reach the far corner of the preview: 4 + 400 across and 4 + 300 down. A
    // minimum size larger than the view is what makes it scroll.
    EXPECT_GE(frame->PreviewParent()->minimumWidth(), 404);
    EXPECT_GE(frame->PreviewParent()->minimumHeight(), 304);
    delete preview;
    // The box follows its children through events, so they are processed before the size is read,
    // both after adding the preview and after deleting it.
    QApplication::processEvents();
    EXPECT_EQ(frame->PreviewParent()->minimumWidth(), 0);
}

TEST_F(Frames, ActionFrameEnablesTheClassOnlyForColourAndBlink) {
    auto frame = shown<TFrameActions>(360, 30);
    Changes changes;
    frame->SetOnChange(changes.event());
    struct Case {
        int action;
        bool classEnabled;
    };
    // The order crosses between enabled and disabled in both directions, so a rule that only ever
    // switches the class off, or only on, would fail.
    const Case cases[] = {{0, true}, {1, false}, {2, true}, {1, false}, {0, true}};
    int expected = 0;
    for (const Case &c : cases) {
        pickWithKeys(frame->CBActions, c.action);
        EXPECT_EQ(frame->GetAction(), c.action);
        EXPECT_EQ(frame->FrameCBVoltClass1->CBVClass->isEnabled(), c.classEnabled) << "action " << c.action;
        // The keys pass through the items in between and may report more than once, so at least
        // one new report is required and the expected number is then brought level with the real
        // one.
        EXPECT_GE(changes.count, ++expected);
        expected = changes.count;
    }
    // The class choice reports too.
    pickWithKeys(frame->CBActions, 2);
    const int before = changes.count;
    pickWithKeys(frame->FrameCBVoltClass1->CBVClass, 4);
    EXPECT_EQ(frame->GetClassIndex(), 4);
    EXPECT_GT(changes.count, before);
    // Setting the action is silent and applies the rule.
    const int silent = changes.count;
    frame->SetAction(1);
    EXPECT_FALSE(frame->FrameCBVoltClass1->CBVClass->isEnabled());
    EXPECT_EQ(changes.count, silent);
    testing_support::grabToPng(frame.get(), "SwitchTools_FrameActions");
}

TEST_F(Frames, AlarmFrameEnablesItsOptionsByTheAlarmBox) {
    auto frame = shown<TFrameAddsOpt1>(320, 120);
    Changes changes;
    // Set before the callback is attached, so the counting starts with the first click. With the
    // alarm off, the three dependent controls must be disabled.
    frame->SetAlarmUse(false);
    frame->SetOnSomethingChange(changes.event());
    EXPECT_FALSE(frame->CBCanFixit->isEnabled());
    EXPECT_FALSE(frame->GroupBoxView->isEnabled());
    EXPECT_FALSE(frame->CBViewState->isEnabled());

    clickCheck(frame->CBAlarmState);
    EXPECT_TRUE(frame->GetAlarmUse());
    EXPECT_TRUE(frame->CBCanFixit->isEnabled());
    EXPECT_TRUE(frame->GroupBoxView->isEnabled());
    EXPECT_TRUE(frame->CBViewState->isEnabled());
    // One click gives one report, even though three other controls change their state with it.
    EXPECT_EQ(changes.count, 1);

    clickCheck(frame->CBCanFixit);
    EXPECT_TRUE(frame->GetCanFixit());
    EXPECT_EQ(changes.count, 2);

    // The list takes keys because the alarm box above was checked first. It passes item 1 on the
    // way to 2, so the count is at least 3.
    pickWithKeys(frame->CBViewState, 2);
    EXPECT_EQ(frame->GetViewState(), 2);
    EXPECT_GE(changes.count, 3);
    testing_support::grabToPng(frame.get(), "SwitchTools_FrameAddsOpt1");
}

TEST_F(Frames, AlarmFrameColourIsWhatTheHostDialogLeaves) {
    auto frame = shown<TFrameAddsOpt1>(320, 120);
    frame->SetAlarmUse(true);
    frame->SetViewColor(platform::color::clRed);
    Changes changes;
    frame->SetOnSomethingChange(changes.event());
    // The host changes the colour through the reference and says by its result whether the choice
    // stands. Here it turns red into blue and confirms.
    host_.handle<bool(TColor &)>("SelectColor", [](TColor &c) {
        c = platform::color::clBlue;
        return true;
    });
    QTest::mouseClick(frame->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(frame->GetViewColor(), TColor(platform::color::clBlue));
    // Red and blue are the two channels that a wrong conversion from TColor would swap; the sample
    // would then be shown as (255, 0, 0).
    EXPECT_EQ(frame->Shape1->palette().color(QPalette::Window), QColor(0, 0, 255));
    EXPECT_EQ(changes.count, 1);
    // A cancelled dialog leaves the colour as it was.
    host_.handle<bool(TColor &)>("SelectColor", [](TColor &) { return false; });
    QTest::mouseClick(frame->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(frame->GetViewColor(), TColor(platform::color::clBlue));
}

TEST_F(Frames, BottomFrameReportsThePrintBox) {
    auto frame = shown<TFrameBottom1>(360, 30);
    Changes changes;
    // The box starts checked, so the click below has to clear it, and the change is reported with
    // the value already false.
    frame->SetHideInPrint(true);
    frame->SetOnChange(changes.event());
    EXPECT_EQ(changes.count, 0);
    clickCheck(frame->ChBHideInPrint);
    EXPECT_FALSE(frame->GetHideInPrint());
    EXPECT_EQ(changes.count, 1);
    testing_support::grabToPng(frame.get(), "SwitchTools_FrameBottom1");
}

TEST_F(Frames, ControlFrameLoadsAndGivesBackTheWholeSet) {
    auto frame = shown<TFrameControl>(380, 360);
    TPasspHeadObject passport;
    passport.PasspHead = head(1, 1, 3, 44);
    passport.ValueKind = pt_Discret;
    // All the texts differ from one another, and so do the two colours, so a field loaded into or
    // read from the wrong control cannot go unnoticed.
    TCntrl set;
    set.Use = true;
    set.UseSeparate = true;
    set.Passport = &passport;
    set.Info = QStringLiteral("Выключатель Q1");
    set.Txt1 = QStringLiteral("Включен");
    set.Clr1 = platform::color::clGreen;
    set.Txt0 = QStringLiteral("Отключен");
    set.Clr0 = platform::color::clMaroon;
    set.Cmd1 = QStringLiteral("Включить");
    set.Cmd0 = QStringLiteral("Отключить");
    set.Cnf1 = QStringLiteral("Включить выключатель?");
    set.Cnf0 = QStringLiteral("Отключить выключатель?");
    set.Evt1 = QStringLiteral("Включение Q1");
    set.Evt0 = QStringLiteral("Отключение Q1");
    Changes changes;
    // Attached before the load on purpose: filling the many controls must not reach the form as
    // edits, which the zero count confirms.
    frame->SetOnChange(changes.event());
    frame->SetProps(set);
    EXPECT_EQ(changes.count, 0) << "loading the set is not a change";
    EXPECT_EQ(frame->ControlInfoEdit->text(), set.Info);
    EXPECT_EQ(frame->FrameControlPassp->LabelCipher->text(), "Q44");
    EXPECT_FALSE(frame->FrameControlPassp->RadioButton1->isVisible()) << "the control passport has no value buttons";

    // Read back into another element's set: its own passport object takes the head.
    TPasspHeadObject otherPassport;
    TCntrl back;
    // The caller brings its own passport object. GetProps writes the head into it and leaves the
    // pointer as it was, so the two sets never come to share one object.
    back.Passport = &otherPassport;
    frame->GetProps(back);
    EXPECT_EQ(back.Passport, &otherPassport);
    EXPECT_EQ(back.Use, set.Use);
    EXPECT_EQ(back.UseSeparate, set.UseSeparate);
    EXPECT_TRUE(sameHead(otherPassport.PasspHead, passport.PasspHead));
    const std::pair<QString, QString> texts[] = {{back.Info, set.Info}, {back.Txt1, set.Txt1}, {back.Txt0, set.Txt0},
                                                 {back.Cmd1, set.Cmd1}, {back.Cmd0, set.Cmd0}, {back.Cnf1, set.Cnf1},
                                                 {back.Cnf0, set.Cnf0}, {back.Evt1, set.Evt1}, {back.Evt0, set.Evt0}};
    for (const auto &[got, want] : texts)
        EXPECT_EQ(got, want);
    EXPECT_EQ(back.Clr1, set.Clr1);
    EXPECT_EQ(back.Clr0, set.Clr0);

    // Typing in an edit, choosing the passport: the set follows and the form hears of it.
    frame->PageControl1->setCurrentIndex(1);
    frame->ControlCmd1Edit->setFocus();
    QTest::keyClicks(frame->ControlCmd1Edit, QStringLiteral(" Q1"));
    EXPECT_EQ(frame->GetProps().Cmd1, QStringLiteral("Включить Q1"));
    // The typed text has three characters, the space included, and each one reports. They are
    // added at the end of "Включить".
    EXPECT_EQ(changes.count, 3);
    choice_ = {&chosen_};
    QTest::mouseClick(frame->FrameControlPassp->ChoosePasspBitBtn, Qt::LeftButton);
    // Without an argument GetProps gives the frame's current set, whose passport already has the
    // chosen head, while the object the set was loaded from still has number 44.
    EXPECT_TRUE(sameHead(frame->GetProps().Passport->PasspHead, chosen_));
    EXPECT_EQ(changes.count, 4);
    EXPECT_TRUE(sameHead(passport.PasspHead, head(1, 1, 3, 44))) << "the element's passport waits for the form";
    frame->PageControl1->setCurrentIndex(0);
    testing_support::grabToPng(frame.get(), "SwitchTools_FrameControl");
}

TEST_F(Frames, ControlFrameEnablesThePassportOnlyWithBothBoxes) {
    auto frame = shown<TFrameControl>(380, 360);
    Changes changes;
    frame->SetOnChange(changes.event());
    TCntrl set;
    frame->SetProps(set);
    struct Case {
        // The first two fields are the state of the boxes, the other three what must then be
        // enabled. The passport needs both boxes; the separate box and the texts need the first
        // one alone.
        bool use, separate;
        bool passport, separateBox, texts;
    };
    const Case cases[] = {
        {false, false, false, false, false},
        {true, false, false, true, true},
        {true, true, true, true, true},
        // Unchecking "Разрешить управление" disables the passport while the separate box stays checked.
        {false, true, false, false, false},
    };
    for (const Case &c : cases) {
        // Clicked only when the state differs, since a click toggles. From one row to the next a
        // single box changes.
        if (frame->CBEnableControl->isChecked() != c.use)
            clickCheck(frame->CBEnableControl);
        if (frame->CBUseControlPassp->isChecked() != c.separate) {
            // Set directly because the box can be disabled at this point, and a click would then
            // do nothing.
            frame->CBUseControlPassp->setChecked(c.separate);
        }
        EXPECT_EQ(frame->FrameControlPassp->GroupBox1->isEnabled(), c.passport) << c.use << c.separate;
        EXPECT_EQ(frame->FrameControlPassp->ChoosePasspBitBtn->isEnabled(), c.passport) << c.use << c.separate;
        EXPECT_EQ(frame->FrameControlPassp->PasspInfoBitBtn->isEnabled(), c.passport) << c.use << c.separate;
        EXPECT_EQ(frame->CBUseControlPassp->isEnabled(), c.separateBox) << c.use << c.separate;
        EXPECT_EQ(frame->ControlInfoEdit->isEnabled(), c.texts) << c.use << c.separate;
        EXPECT_EQ(frame->ControlTxt1Edit->isEnabled(), c.texts) << c.use << c.separate;
        EXPECT_EQ(frame->ControlEvt0Edit->isEnabled(), c.texts) << c.use << c.separate;
    }
    // Rows two to four each switch one box, which makes at least three reports.
    EXPECT_GE(changes.count, 3);
}

TEST_F(Frames, ControlFrameColourPanelsChangeOnlyOnAConfirmedChoice) {
    auto frame = shown<TFrameControl>(380, 360);
    TCntrl set;
    set.Use = true;
    set.Clr1 = platform::color::clGreen;
    set.Clr0 = platform::color::clRed;
    Changes changes;
    frame->SetOnChange(changes.event());
    frame->SetProps(set);
    TColor offered = 0;
    host_.handle<bool(TColor &)>("SelectColor", [&offered](TColor &c) {
        // Remembers the colour the panel handed over before it is overwritten, so the test can see
        // where the dialog started.
        offered = c;
        c = platform::color::clYellow;
        return false; // cancelled, though the colour was touched
    });
    QTest::mouseClick(frame->ControlColor0Panel, Qt::LeftButton);
    EXPECT_EQ(offered, TColor(platform::color::clRed)) << "the dialog starts at the panel's colour";
    // The colour variable was changed to yellow, yet the panel keeps red: the result decides, not
    // the content of the variable.
    EXPECT_EQ(frame->GetProps().Clr0, TColor(platform::color::clRed));
    EXPECT_EQ(changes.count, 0);

    host_.handle<bool(TColor &)>("SelectColor", [&offered](TColor &c) {
        offered = c;
        c = platform::color::clYellow;
        return true;
    });
    QTest::mouseClick(frame->ControlColor1Panel, Qt::LeftButton);
    EXPECT_EQ(offered, TColor(platform::color::clGreen)) << "tag 1 edits colour 1";
    EXPECT_EQ(frame->GetProps().Clr1, TColor(platform::color::clYellow));
    // The other colour is checked as well, so a panel that wrote to both would be found.
    EXPECT_EQ(frame->GetProps().Clr0, TColor(platform::color::clRed));
    EXPECT_EQ(frame->ControlColor1Panel->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(changes.count, 1);
}

TEST_F(Frames, VoltageClassButtonSavesTheEditedTableOnOkOnly) {
    auto frame = shown<TFrameBottom1>(360, 30);
    Changes changes;
    frame->SetOnChange(changes.event());
    project_.makeFolder("JVision");
    const QString file = extensions() + QStringLiteral("/SwitchTools.xml");
    // No file exists yet, so what is read back below can only come from the save made in this
    // test.
    ASSERT_FALSE(QFile::exists(file));

    // OK: the renamed user class is saved with the whole table, then the form hears of it.
    testing_support::WhenModal ok([](QWidget *w) {
        auto *form = qobject_cast<TFormClassVoltage *>(w);
        ASSERT_NE(form, nullptr);
        form->ListBox1->setCurrentRow(18);
        // Selecting a row in code is not a click, so the handler that a click would run is called
        // by hand; it has to come before the name is edited.
        form->ListBox1Click();
        form->Edit1->selectAll();
        QTest::keyClicks(form->Edit1, QStringLiteral("User SN-1"));
        testing_support::grabToPng(form, "SwitchTools_FrameBottom1_Editor");
        QTest::mouseClick(form->ButtonOK, Qt::LeftButton);
    });
    // The click does not return until the editor is closed, so the driver is set up first and the
    // results are checked right after it.
    QTest::mouseClick(frame->SpeedButton1, Qt::LeftButton);
    ASSERT_TRUE(ok.ran());
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(changes.sender, frame.get());
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    saved.close();
    // One entry for each of the 26 classes, not just the renamed one.
    EXPECT_EQ(text.count(QStringLiteral("<Item")), 26);
    EXPECT_TRUE(text.contains(QStringLiteral("User SN-1")));

    // "Отмена": nothing is saved, the table comes back from the file, the form hears nothing.
    testing_support::WhenModal cancel([](QWidget *w) {
        auto *form = qobject_cast<TFormClassVoltage *>(w);
        ASSERT_NE(form, nullptr);
        // A different row from the one saved before, so the two names can be checked separately
        // afterwards.
        form->ListBox1->setCurrentRow(19);
        form->ListBox1Click();
        form->Edit1->selectAll();
        QTest::keyClicks(form->Edit1, QStringLiteral("Dropped"));
        QTest::mouseClick(form->ButtonCancel, Qt::LeftButton);
    });
    QTest::mouseClick(frame->SpeedButton1, Qt::LeftButton);
    ASSERT_TRUE(cancel.ran());
    EXPECT_EQ(changes.count, 1);
    EXPECT_FALSE(QFile::exists(extensions() + QStringLiteral("/SwitchTools.bak"))) << "no second save";
    EXPECT_NE(arVoltageClass[19].Name, QStringLiteral("Dropped"));
    // The saved name is still in the table after cancelling, so the table was restored to the last
    // save and not to the names it had before the test.
    EXPECT_EQ(arVoltageClass[18].Name, QStringLiteral("User SN-1"));
}

TEST_F(Frames, VoltageClassButtonShowsAFailedSaveAndDoesNotReport) {
    // The folder of the file cannot be made: a file stands in its place.
    project_.writeText("JVision/Extensions", "not a folder");
    auto frame = shown<TFrameBottom1>(360, 30);
    Changes changes;
    frame->SetOnChange(changes.event());
    platform::clearMessageAnswers();
    // The answer is queued beforehand, so the message box has a reply waiting and does not hold up
    // the test.
    platform::queueMessageAnswer(platform::MessageAnswer::Ok);
    // The counter runs on from earlier boxes, so the difference is checked and not the number
    // itself.
    const int asked = platform::messageBoxesAsked();
    testing_support::WhenModal ok([](QWidget *w) {
        auto *form = qobject_cast<TFormClassVoltage *>(w);
        ASSERT_NE(form, nullptr);
        // "OK" tries to save even though nothing was edited, which is enough to bring about the
        // failure.
        QTest::mouseClick(form->ButtonOK, Qt::LeftButton);
    });
    QTest::mouseClick(frame->SpeedButton1, Qt::LeftButton);
    ASSERT_TRUE(ok.ran());
    EXPECT_EQ(platform::messageBoxesAsked(), asked + 1) << "the failure is shown";
    EXPECT_EQ(changes.count, 0);
    // The queue is shared, so nothing is left in it for the tests that follow.
    platform::clearMessageAnswers();
}

} // namespace
