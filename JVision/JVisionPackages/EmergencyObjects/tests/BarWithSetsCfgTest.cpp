// The bar's settings form and its passport-list frame, driven through their controls.
#include "ColorSquare.h"
#include "EmoTestSupport.h"
#include "Emo_FramePassp.h"
#include "Emo_FramePasspList.h"
#include "Emo_TBarWithSets.h"
#include "Emo_TBarWithSetsCfg.h"
#include "Emo_main.h"
#include "ModalWindow.h"
#include "Screenshot.h"
#include "TestEnv.h"

#include "Platform/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

using emo_test::head;

namespace {

// Answers the host's dialogs and group requests from its own members, so a test decides the next
// answer by changing group, chosen or groupAnswer before it clicks. The lists are handed out by
// address and are read as they stand at the time of the call.
class BarCfgFixture : public emo_test::HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        // Keeps the name asked for, so a test can check which group the form requested.
        host.handle<TPasspHeadPtrList *(const QString &)>("GetPassportsInGroup", [this](const QString &g) {
            groupAsked = g;
            return &group;
        });
        // An empty list stands for a cancelled choice.
        host.handle<TPasspHeadPtrList *(int32_t, const TPasspHead *, uint8_t, uint8_t)>(
            "SelectPassp", [this](int32_t, const TPasspHead *, uint8_t, uint8_t) { return &chosen; });
        // The answer is written every time; an empty groupAnswer plays a dialog closed without a
        // group.
        host.handle<void(const QString &, QString &)>("SelectPassportsGroup",
                                                      [this](const QString &, QString &r) { r = groupAnswer; });
        host.handle<bool(TColor &)>("SelectColor", [](TColor &c) {
            c = 0x0000FF;
            return true;
        });
    }
    // Makes a bar with current passport 100. With its own list it gets set-points 201 and 202;
    // with a group it gets none, and the form must fetch 301 and 302 from the host.
    std::unique_ptr<TBarWithSets> bar(bool fromGroup) {
        auto b = std::make_unique<TBarWithSets>(&mimic);
        b->PSetsFromPasspGroup = fromGroup;
        b->PPasspGroupName = QStringLiteral("Паспорта\\Уставки");
        b->PPasspCurHeadObj()->PasspHead = head(100);
        if (!fromGroup)
            for (uint16_t n : {201, 202}) {
                auto e = std::make_unique<TBWSPassp>();
                e->Head->PasspHead = head(n);
                b->SetPoints().push_back(std::move(e));
            }
        return b;
    }
    TPasspHead g1 = head(301), g2 = head(302);
    TPasspHeadPtrList group{&g1, &g2};
    // The pointers in chosen may point into this vector, so chosen has to be refilled whenever the
    // vector is assigned.
    std::vector<TPasspHead> chosenHeads;
    TPasspHeadPtrList chosen;
    QString groupAsked, groupAnswer;
};

// Follows one edit from the bar into the form and back: the controls must show the values set
// here, and after Apply the bar must hold both the changed and the untouched ones.
TEST_F(BarCfgFixture, OpensWithTheBarsValuesAndAppliesThem) {
    auto b = bar(false);
    b->PBarSmooth = false;
    b->PBackColorType = TBarWithSets::bwsbcUser;
    b->SetPDec(4);
    emo::TfrmBarWithSetsCfg form(b.get(), false);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Свойства объекта \"Гистограмма с уставками\""));
    EXPECT_FALSE(form.BtnApply->isEnabled()) << "an existing bar starts without Apply";
    EXPECT_FALSE(form.framePasspList->ChBoxFromPasspGroup->isChecked());
    EXPECT_EQ(form.framePasspList->ItemCount(), 2);
    EXPECT_EQ(form.framePasspList->Item(0)->text(), QStringLiteral("T_WATER"));
    EXPECT_TRUE(form.RdBtnBarStepped->isChecked());
    EXPECT_TRUE(form.ShpBackColor->isEnabled());
    EXPECT_EQ(form.RxSpEdDec->value(), 4);
    EXPECT_EQ(form.framePasspCur->LblPasspCipher->text(), QStringLiteral("T_WATER"));
    // Passports 201 and 100 show the same cipher in this test, so only the number tells that the
    // current passport is the one shown.
    EXPECT_EQ(form.framePasspCur->LblPasspId->text(), QStringLiteral("100"));
    testing_support::grabToPng(&form, "EmergencyObjects_bar_cfg");

    // Choosing the transparent background must both switch off the colour square and count as an
    // edit that enables Apply.
    QTest::mouseClick(form.RdBtnBackColorTransp, Qt::LeftButton);
    EXPECT_FALSE(form.ShpBackColor->isEnabled());
    EXPECT_TRUE(form.BtnApply->isEnabled());
    // The mouse on the disabled square does nothing.
    host.clearCalls();
    QTest::mouseClick(form.ShpBackColor, Qt::LeftButton);
    EXPECT_TRUE(host.callsOf("SelectColor").empty());
    QTest::mouseClick(form.ShpBarColor, Qt::LeftButton);
    // One call after two clicks: the enabled square asked for a colour, the disabled one did not.
    EXPECT_EQ(host.callsOf("SelectColor").size(), 1u);
    form.RxSpEdDec->setValue(1);
    QTest::mouseClick(form.BtnApply, Qt::LeftButton);
    EXPECT_FALSE(form.BtnApply->isEnabled());
    EXPECT_TRUE(form.Applied());
    EXPECT_EQ(b->PBackColorType, TBarWithSets::bwsbcTransp);
    // The colour is the one the SelectColor handler wrote, so it went from the dialog through the
    // square to the bar.
    EXPECT_EQ(b->PBarColor, TColor(0x0000FF));
    EXPECT_EQ(b->PDec(), 1);
    // Not touched in the form, so Apply must write back the value it was opened with.
    EXPECT_FALSE(b->PBarSmooth);
    ASSERT_EQ(b->SetPoints().size(), 2u);
    // The set-points keep their order through Apply: 201, then 202.
    EXPECT_EQ(b->SetPoints()[1]->Head->PasspHead.PasspID, 202);
}

// Apply is enabled before any edit when adding, and once used it turns the form into one for an
// existing object, which the caption shows. The second half checks what ShowEditWindow returns for
// Cancel and for OK.
TEST_F(BarCfgFixture, NewBarStartsWithApplyAndTheAddingCaption) {
    auto b = bar(true);
    emo::TfrmBarWithSetsCfg form(b.get(), true);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Добавление объекта \"Гистограмма с уставками\""));
    EXPECT_TRUE(form.BtnApply->isEnabled());
    // The form was never shown here, so the group is already requested while the form is being
    // built.
    EXPECT_EQ(groupAsked, QStringLiteral("Паспорта\\Уставки"));
    EXPECT_EQ(form.framePasspList->ItemCount(), 2);
    EXPECT_FALSE(form.framePasspList->actAddPassps->isEnabled()) << "group lists are not edited by hand";
    QTest::mouseClick(form.BtnApply, Qt::LeftButton);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Свойства объекта \"Гистограмма с уставками\""));

    // ShowEditWindow runs the form modally; Cancel after nothing applied answers false.
    testing_support::WhenModal cancel([](QWidget *w) {
        auto *f = qobject_cast<emo::TfrmBarWithSetsCfg *>(w);
        // ASSERT_TRUE leaves only this lambda, not the test; it keeps the click below from using a
        // null form.
        ASSERT_TRUE(f);
        QTest::mouseClick(f->BtnCncl, Qt::LeftButton);
    });
    EXPECT_FALSE(b->ShowEditWindow(false, 10, 10));
    EXPECT_TRUE(cancel.ran());
    // Has to be set up before ShowEditWindow, which does not return until the form is closed. OK
    // answers true although nothing was edited.
    testing_support::WhenModal ok([](QWidget *w) {
        QTest::mouseClick(qobject_cast<emo::TfrmBarWithSetsCfg *>(w)->BtnOk, Qt::LeftButton);
    });
    EXPECT_TRUE(b->ShowEditWindow(false, 10, 10));
}

// The steps build on each other: the list goes from 2 items to 6 by adding, to 4 by deleting, and
// back to 2 from the group. A step added in the middle shifts the counts that follow.
TEST_F(BarCfgFixture, PasspListFrame) {
    emo::TframePasspList frame;
    frame.show();
    int changes = 0;
    frame.SetOnChange([&] { ++changes; });
    // Clearing the box keeps the group's passports as an editable list.
    frame.EdPasspGroupName->setText(QStringLiteral("Паспорта\\Уставки"));
    // The group name is set first because the frame asks the host for the group named in that
    // field.
    frame.FillFromGroup();
    QTest::mouseClick(frame.ChBoxFromPasspGroup, Qt::LeftButton);
    EXPECT_FALSE(frame.ChBoxFromPasspGroup->isChecked());
    EXPECT_EQ(frame.ItemCount(), 2);
    EXPECT_TRUE(frame.actAddPassps->isEnabled());
    EXPECT_FALSE(frame.EdPasspGroupName->isEnabled());
    // Filling the list and clearing the box make one report together.
    EXPECT_EQ(changes, 1);

    struct Case {
        const char *what;
        TPasspHead chosen;
        int count;      // items afterwards
        int selectedId; // the selected item's passport number
    };
    // Each row starts from the list the previous one left, so their order matters. Passport 301 is
    // found despite group 9, since the group counts only for controller types. Passport 400 is
    // added four times, as 222 in groups 2 and 3 and as 223 in groups 2 and 4, which takes the
    // list from 2 items to 6.
    const std::vector<Case> cases = {
        {"present passport, another group: selected, nothing added", head(301, 1, 9), 2, 301},
        {"controller passport in another group is new", head(400, 222, 2), 3, 400},
        {"the same controller passport and group is present", head(400, 222, 2), 3, 400},
        {"controller passport in a third group is new", head(400, 222, 3), 4, 400},
        {"the other controller type is another passport", head(400, 223, 2), 5, 400},
        {"its same group is present", head(400, 223, 2), 5, 400},
        {"its other group is new", head(400, 223, 4), 6, 400},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Assigning the vector may move its element, so the pointer is taken again afterwards.
        chosenHeads = {k.chosen};
        chosen = {&chosenHeads[0]};
        frame.actAddPassps->trigger();
        EXPECT_EQ(frame.ItemCount(), k.count);
        const auto sel = frame.ElTrPassps->selectedItems();
        // Exactly one item is selected whether the passport was added or was already there.
        ASSERT_EQ(sel.size(), 1);
        EXPECT_EQ(static_cast<emo::TPasspListItem *>(sel[0])->Entry->Head->PasspHead.PasspID, k.selectedId);
    }
    // One report from clearing the box and four from the additions; the three rows that only
    // select an item report nothing.
    EXPECT_EQ(changes, 5);
    // A cancelled choice changes nothing.
    chosen.clear();
    frame.actAddPassps->trigger();
    EXPECT_EQ(frame.ItemCount(), 6);

    // Deleting asks; No and Cancel keep the items, Yes removes the selected ones.
    testing_support::LogCapture log;
    frame.ElTrPassps->selectAll();
    for (auto answer : {platform::MessageAnswer::No, platform::MessageAnswer::Cancel}) {
        // Queued before the action is triggered, because the question is answered while trigger
        // runs.
        platform::queueMessageAnswer(answer);
        frame.actDelPassps->trigger();
        EXPECT_EQ(frame.ItemCount(), 6);
    }
    EXPECT_TRUE(log.contains("Гистограмма с уставками - Подтвердите удаление: Удалить выделенные уставки из списка?"));
    // Undoes selectAll above; otherwise Yes would remove all six items.
    frame.ElTrPassps->clearSelection();
    frame.ElTrPassps->item(0)->setSelected(true);
    frame.ElTrPassps->item(2)->setSelected(true);
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    frame.actDelPassps->trigger();
    ASSERT_EQ(frame.ItemCount(), 4);
    // Rows 0 and 2 were 301 and the first 400, so 302 moves up to the front.
    EXPECT_EQ(frame.Item(0)->Entry->Head->PasspHead.PasspID, 302);
    // Two items go in one deletion, which makes a single report, and the refused deletions made
    // none.
    EXPECT_EQ(changes, 6);
    testing_support::grabToPng(&frame, "EmergencyObjects_passp_list");

    // Checking the box replaces the list by the group at once; the group button takes a new group.
    QTest::mouseClick(frame.ChBoxFromPasspGroup, Qt::LeftButton);
    EXPECT_EQ(frame.ItemCount(), 2);
    // Passport 301 was deleted by hand above and is back, so the list comes from the group and not
    // from the items left over.
    EXPECT_EQ(frame.Item(0)->Entry->Head->PasspHead.PasspID, 301);
    groupAnswer.clear();
    QTest::mouseClick(frame.BtnPasspGroupName, Qt::LeftButton);
    // An empty answer keeps the old name.
    EXPECT_EQ(frame.EdPasspGroupName->text(), QStringLiteral("Паспорта\\Уставки"));
    groupAnswer = QStringLiteral("Паспорта\\Другие");
    QTest::mouseClick(frame.BtnPasspGroupName, Qt::LeftButton);
    // The frame has already asked the host for the passports of the new group, with no further
    // click.
    EXPECT_EQ(groupAsked, groupAnswer);
}

// The frame holds one passport, so a choice of two must leave 100 in place, and a choice of one
// replaces it.
TEST_F(BarCfgFixture, PasspFrameTakesOnlyASingleChoice) {
    emo::TframePassp frame;
    frame.SetPasspHead(head(100));
    int changes = 0;
    // Set after the first passport, so only the picker's choices can be counted.
    frame.SetOnChange([&](QObject *) { ++changes; });
    TPasspHead a = head(7), c = head(8);
    chosen = {&a, &c};
    QTest::mouseClick(frame.BtnParamPicker, Qt::LeftButton);
    EXPECT_EQ(frame.PasspHead().PasspID, 100);
    chosen = {&a};
    QTest::mouseClick(frame.BtnParamPicker, Qt::LeftButton);
    EXPECT_EQ(frame.PasspHead().PasspID, 7);
    // The refused double choice made no report.
    EXPECT_EQ(changes, 1);
    known = false;
    frame.RefreshInfo();
    // When the host no longer knows the passport, the old cipher must be cleared, not left on
    // display.
    EXPECT_TRUE(frame.LblPasspCipher->text().isEmpty());
}

} // namespace
