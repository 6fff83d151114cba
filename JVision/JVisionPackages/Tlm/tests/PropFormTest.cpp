// The property form, driven as a person would.
#include "Platform/MessageBox.h"
#include "Screenshot.h"
#include "TlmProp.h"
#include "TlmTestSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using tlmtest::Host;

namespace {

// These tests operate the property form with clicks and selections and then check what reached the
// TTlm object. The helper struct keeps a host, an object and a form together, fills the object,
// and opens the form on it. Edits stay in the form until Apply or OK passes them to the object, so
// most tests compare the two sides before and after that step. Questions the form asks are
// answered from a queue that must be filled before the click.
struct Form {
    explicit Form(bool newObject, std::vector<TTlmItem> items = {}) : host(tlmtest::fixturePoints()) {
        tlm.Items = std::move(items);
        // Items is assigned directly, so the object's check list is brought in line before the
        // form reads the object.
        tlm.AssignList();
        form.InitForm(10, 10, &tlm, newObject);
        form.show();
    }
    // The entry is found by its visible text, and findText gives -1 when there is none. The
    // assertion then leaves this helper without touching the box.
    void choose(QComboBox *box, const QString &text) {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
    }
    void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Members are built in this order and destroyed in reverse, so the host is there before the
    // object and form and outlives both.
    Host host;
    TTlm tlm{nullptr};
    TTlmPropForm form{nullptr};
};

// This reads a property the form sets on the box, not the painted colour. A box without the
// property counts as not yellow.
bool yellow(QComboBox *b) { return b->property("emptyUnit").toBool(); }

} // namespace

TEST(TlmPropForm, NewObjectCaptionDefaultsAndOkWithoutChanges) {
    Form f(true);
    EXPECT_EQ(f.form.windowTitle(), QStringLiteral(" Новый тренд \"Телеизмерения\""));
    EXPECT_EQ(f.form.CBxInterval->currentText(), QStringLiteral("5 минут"));
    EXPECT_EQ(f.form.CBxUserKind->currentText(), QStringLiteral("телемеханик"));
    EXPECT_EQ(f.form.CBxInterval->count(), 21);
    // Two labels at known positions are checked as well as the count, so a reordered list would be
    // noticed too.
    EXPECT_EQ(f.form.CBxInterval->itemText(3), QStringLiteral("1 минута"));
    EXPECT_EQ(f.form.CBxInterval->itemText(20), QStringLiteral("1 год"));
    for (QComboBox *b : {f.form.CBxI, f.form.CBxU, f.form.CBxPQS, f.form.CBxF}) {
        EXPECT_TRUE(b->currentText().isEmpty());
        EXPECT_TRUE(yellow(b)) << b->objectName().toStdString();
    }
    EXPECT_FALSE(f.form.ApplyBitBtn->isEnabled());
    EXPECT_FALSE(testing_support::grabToPng(&f.form, "Tlm_property_form").empty());
    f.click(f.form.OKBitBtn);
    EXPECT_EQ(f.form.result(), QDialog::Accepted);
}

TEST(TlmPropForm, CloseWithoutApplyOnAnExistingObjectIsACancel) {
    Form f(false);
    EXPECT_EQ(f.form.windowTitle(), QStringLiteral(" Свойства объекта"));
    f.choose(f.form.CBxI, QStringLiteral("А"));
    EXPECT_TRUE(f.form.ApplyBitBtn->isEnabled());
    EXPECT_FALSE(yellow(f.form.CBxI));
    f.click(f.form.CancelBitBtn);
    EXPECT_EQ(f.form.result(), QDialog::Rejected);
    // The choice was made in the box but never applied, so the object's unit must still be empty.
    EXPECT_TRUE(f.tlm.UnitI.isEmpty());
}

TEST(TlmPropForm, ApplySetsUnitsWindowAndKind) {
    Form f(false);
    f.tlm.SetColor(0x123456);
    // The constructor has already loaded the form, so it is initialised again to take up the
    // colour set just above. Apply must later hand that colour back unchanged.
    f.form.InitForm(10, 10, &f.tlm, false);
    // One entry covers three units: "кВт, кВАр, кВА" is split into P, Q and S in that order.
    f.choose(f.form.CBxPQS, QStringLiteral("кВт, кВАр, кВА"));
    f.choose(f.form.CBxU, QStringLiteral("кВ"));
    f.choose(f.form.CBxInterval, QStringLiteral("6 месяцев"));
    f.choose(f.form.CBxUserKind, QStringLiteral("аналитик"));
    f.click(f.form.ApplyBitBtn);
    EXPECT_EQ(f.tlm.UnitP, QStringLiteral("кВт"));
    EXPECT_EQ(f.tlm.UnitQ, QStringLiteral("кВАр"));
    EXPECT_EQ(f.tlm.UnitS, QStringLiteral("кВА"));
    EXPECT_EQ(f.tlm.UnitU, QStringLiteral("кВ"));
    EXPECT_TRUE(f.tlm.UnitI.isEmpty());
    EXPECT_EQ(f.tlm.GetInitialHistoryDepth(), TTlm::dtSixMonths);
    EXPECT_NEAR(f.tlm.GetInterval(), 182.0, 1e-9);
    EXPECT_EQ(f.tlm.timeShift(), TTlm_Frame::ttsMonth);
    EXPECT_EQ(f.tlm.UserKind(), TTlm_Frame::ukAnalit);
    EXPECT_EQ(f.tlm.GetColor(), TColor(0x123456));
    EXPECT_EQ(f.form.windowTitle(), QStringLiteral(" Свойства тренда \"Телеизмерения\""));
    EXPECT_FALSE(f.form.ApplyBitBtn->isEnabled());
    f.click(f.form.CancelBitBtn);
    // The same button gave Rejected in the test above. The earlier Apply is what turns closing
    // into Accepted.
    EXPECT_EQ(f.form.result(), QDialog::Accepted); // applied before closing
}

TEST(TlmPropForm, ApplyWithAStepTheListLacksKeepsIt) {
    Host host;
    TTlm tlm(nullptr);
    tlm.SetInitialHistoryDepth(TTlm::dtThreeMonths);
    TTlmPropForm form(nullptr);
    form.InitForm(0, 0, &tlm, false);
    // Three months has no entry in the list, so the box shows no selection. Apply must read -1 as
    // "leave the step alone", which keeps the 90-day width while the new current unit is still
    // taken.
    EXPECT_EQ(form.CBxInterval->currentIndex(), -1);
    form.CBxI->setCurrentIndex(1);
    QTest::mouseClick(form.ApplyBitBtn, Qt::LeftButton);
    EXPECT_EQ(tlm.GetInitialHistoryDepth(), TTlm::dtThreeMonths);
    EXPECT_NEAR(tlm.GetInterval(), 90.0, 1e-9);
    EXPECT_EQ(tlm.UnitI, QStringLiteral("А"));
}

TEST(TlmPropForm, AddingAPointAlreadyListedAsksBeforeOverwriting) {
    Form f(false, {});
    // Added from the picker: the name is the last part of the path.
    f.host.chosenPoints = {{0, 5, 1}, {0, 5, 2}};
    // Each click takes the next point from chosenPoints, so the two clicks add 0/5/1 and then
    // 0/5/2.
    f.click(f.form.BtnAdd);
    f.click(f.form.BtnAdd);
    ASSERT_EQ(f.form.VLE->rowCount(), 2);
    EXPECT_EQ(f.form.VLE->item(0, 0)->text(), QStringLiteral("Ввод 1"));
    EXPECT_EQ(f.form.VLE->item(1, 1)->text(), f.host.points[1].path);
    EXPECT_EQ(f.form.VLE->currentRow(), 1);
    // The picker opens at the selected row's point.
    const auto calls = f.host.fake().callsOf("SelectTU");
    ASSERT_EQ(calls.size(), 2u);
    // Renamed, then chosen again: No keeps the list, Yes overwrites it in its place.
    f.form.VLE->item(0, 0)->setText(QStringLiteral("Мой ввод"));
    // The row now has another name but the same address, and it must still be recognised as the
    // same point.
    f.host.chosenPoints = {{0, 5, 1}};
    // Clearing also resets the number of boxes asked, so the count of one below belongs to this
    // click.
    platform::clearMessageAnswers();
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    f.click(f.form.BtnAdd);
    EXPECT_EQ(platform::messageBoxesAsked(), 1);
    ASSERT_EQ(f.form.VLE->rowCount(), 2);
    EXPECT_EQ(f.form.VLE->item(0, 0)->text(), QStringLiteral("Мой ввод"));
    f.host.chosenPoints = {{0, 5, 1}};
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    f.click(f.form.BtnAdd);
    ASSERT_EQ(f.form.VLE->rowCount(), 2);
    // Yes replaces the row with the picker's data, so the custom name is gone, while the row keeps
    // its place and becomes current.
    EXPECT_EQ(f.form.VLE->item(0, 0)->text(), QStringLiteral("Ввод 1"));
    EXPECT_EQ(f.form.VLE->currentRow(), 0);
    // A cancelled choice adds nothing.
    f.click(f.form.BtnAdd);
    // Both chosen points have been used up by now, so this last click stands for a cancelled
    // picker.
    EXPECT_EQ(f.form.VLE->rowCount(), 2);
    // Names cannot be emptied.
    f.form.VLE->item(1, 0)->setText(QString());
    EXPECT_EQ(f.form.VLE->item(1, 0)->text(), QStringLiteral("Ввод 2"));
    f.click(f.form.ApplyBitBtn);
    ASSERT_EQ(f.tlm.Items.size(), 2u);
    EXPECT_EQ(f.tlm.Items[1].addr->TUAddr, 2);
    EXPECT_EQ(f.tlm.checkList()->count(), 2);
}

TEST(TlmPropForm, AMovedRowDeletesTheSeriesAnAddedOneDoesNot) {
    // The points come from fixturePoints() directly, because the arguments are evaluated before
    // the struct's own host exists.
    Form f(false, {tlmtest::itemOf(tlmtest::fixturePoints()[0]), tlmtest::itemOf(tlmtest::fixturePoints()[1])});
    f.tlm.ChangeChart();
    ASSERT_EQ(f.tlm.series()->Count(), 2);
    f.host.chosenPoints = {{0, 5, 3}};
    f.click(f.form.BtnAdd);
    f.click(f.form.ApplyBitBtn);
    // Adding at the end leaves the positions of the first two points alone, so their series
    // survive. The third point has no series yet.
    EXPECT_EQ(f.tlm.series()->Count(), 2);
    f.form.VLE->selectRow(1);
    // The button states are refreshed by this call, made by hand here so that the check sees the
    // newly selected row.
    f.form.ActionList1Update();
    ASSERT_TRUE(f.form.BtnUp->isEnabled());
    f.click(f.form.BtnUp);
    EXPECT_EQ(f.form.VLE->currentRow(), 0);
    EXPECT_EQ(f.form.VLE->item(0, 0)->text(), QStringLiteral("Ввод 2"));
    EXPECT_TRUE(f.form.listReordered());
    f.click(f.form.ApplyBitBtn);
    // After the move, row 0 holds another point than the series were built for, and Apply drops
    // both of them.
    EXPECT_EQ(f.tlm.series()->Count(), 0);
    EXPECT_EQ(f.tlm.Items[0].name, QStringLiteral("Ввод 2"));
    // Clearing asks first.
    platform::clearMessageAnswers();
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    f.click(f.form.BtnClear);
    // The refusal leaves all three rows: the original two and the one added above.
    EXPECT_EQ(f.form.VLE->rowCount(), 3);
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    f.click(f.form.BtnClear);
    EXPECT_EQ(f.form.VLE->rowCount(), 0);
    f.form.ActionList1Update();
    // With no rows left there is nothing to delete or clear, so both buttons must be off after the
    // refresh.
    EXPECT_FALSE(f.form.BtnDel->isEnabled());
    EXPECT_FALSE(f.form.BtnClear->isEnabled());
}
