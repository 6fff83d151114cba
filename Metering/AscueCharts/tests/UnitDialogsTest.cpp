// The unit editor, the unit browser and the palette dialog, driven as a person would.
#include "Platform/Log.h"
#include "DlgPalette.h"
#include "PhysUnitsEdit.h"
#include "PhysUnitsView.h"

#include "ModalWindow.h"
#include "Screenshot.h"

#include "Platform/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs the dialogs against the process-wide state they work on: the unit registry, Palette,
// LocalOptions and the queue of message answers. SetUp puts these into a known state, so the tests
// can rely on literal rows, captions and counts. A modal dialog is answered by a WhenModal object
// that must exist before the click that opens it, and a question by an answer queued before the
// action that asks it. The checks then compare the widgets with the registry or palette behind
// them.
class Dialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        // Settings looked up through the XDG directories land in the temporary directory instead
        // of the configuration of the user running the tests.
        qputenv("XDG_CONFIG_HOME", QDir(dir.path()).absolutePath().toUtf8());
        ClearPhysUnits();
        CreateDefaultPhysUnits();
        SetDefaultPalette();
        // TearDown does not touch LocalOptions, so this line is what undoes the narrowing made at
        // the end of the browser test.
        LocalOptions = puoAll;
        // An answer left over from another test would otherwise be given to the first question
        // asked here.
        platform::clearMessageAnswers();
    }
    void TearDown() override {
        ClearPhysUnits();
        SetDefaultPalette();
        platform::clearMessageAnswers();
    }
    QTemporaryDir dir;
};

void type(QLineEdit *e, const QString &text) {
    // Cyrillic text goes in as an input method would put it.
    e->setFocus();
    e->selectAll();
    // For an empty text this key press does the whole job, because the insert that follows adds
    // nothing.
    QTest::keyClick(e, Qt::Key_Backspace);
    e->insert(text);
}

TEST_F(Dialogs, EditorEnablesReadyOnlyForAValidUnit) {
    TFrmPhysUnitsEdit dlg;
    EXPECT_EQ(dlg.windowTitle(), "единица измерения");
    dlg.EdtPhys->setText("электроэнергия");
    dlg.EdtBaseUnits->setText("кВтч");
    struct C {
        const char *name, *koef;
        bool ok;
    };
    // A decimal comma and an exponent both count as numbers. The rows go from valid to invalid on
    // one dialog, so the button must also switch off again.
    const C cases[] = {{"МВтч", "1000", true}, {"МВтч", "1000,5", true}, {"МВтч", "1e3", true},
                       {"МВтч", "abc", false}, {"", "1000", false},     {"МВтч", "", false}};
    for (const C &c : cases) {
        type(dlg.EdtUnits, c.name);
        type(dlg.EdtKoef, c.koef);
        EXPECT_EQ(dlg.BtnOk->isEnabled(), c.ok) << c.name << " " << c.koef;
    }
    // The last case left the name "МВтч", so a good factor makes the form valid again and the
    // cleared quantity below is the one reason for the button to be off.
    type(dlg.EdtKoef, "1000");
    dlg.EdtPhys->clear();
    EXPECT_FALSE(dlg.BtnOk->isEnabled());
}

// The steps build on each other: "МВтч" is added under "кВтч", a base unit is added, then "кВтч"
// is deleted from between "МВтч" and "кВАч".
TEST_F(Dialogs, BrowserCreatesEditsAndDeletesUnits) {
    TFrmPfysUnitsView view;
    view.show();
    EXPECT_EQ(view.windowTitle(), "система единиц измерения");
    EXPECT_EQ(view.LstUnits->currentRow(), 0);
    EXPECT_EQ(view.EdtName->text(), "кВАч");
    EXPECT_EQ(view.LblDependent->text(), "(имеет производные единицы)");

    // A dependent of "кВтч".
    view.LstUnits->setCurrentRow(1);
    EXPECT_EQ(view.EdtBase->text(), "кВАч");
    {
        // The click on BtnAdd does not return while the editor is open, so the answer is set up
        // first.
        testing_support::WhenModal answer([](QWidget *w) {
            auto *e = static_cast<TFrmPhysUnitsEdit *>(w);
            EXPECT_EQ(e->EdtPhys->text(), "электроэнергия");
            EXPECT_EQ(e->EdtBaseUnits->text(), "кВтч");
            EXPECT_EQ(e->EdtKoef->text(), "1");
            type(e->EdtUnits, "МВтч");
            type(e->EdtKoef, "1000");
            QTest::mouseClick(e->BtnOk, Qt::LeftButton);
        });
        QTest::mouseClick(view.BtnAdd, Qt::LeftButton);
        // The checks inside the callback prove nothing if no dialog appeared; this one catches
        // that.
        EXPECT_TRUE(answer.ran());
    }
    ASSERT_NE(GetPhysUnits("МВтч"), nullptr);
    EXPECT_EQ(view.EdtName->text(), "МВтч");
    EXPECT_EQ(view.EdtTopBase->text(), "кВАч");
    // The factor runs along the whole chain: 1000 to "кВтч" times 1 from there to "кВАч".
    EXPECT_EQ(view.EdtTopKoef->text(), "1000");

    // A new base unit: the factor is locked at 1.
    {
        testing_support::WhenModal answer([](QWidget *w) {
            auto *e = static_cast<TFrmPhysUnitsEdit *>(w);
            EXPECT_FALSE(e->EdtPhys->isReadOnly());
            EXPECT_TRUE(e->EdtKoef->isReadOnly());
            EXPECT_EQ(e->EdtBaseUnits->text(), "нет");
            type(e->EdtPhys, "давление");
            type(e->EdtUnits, "Па");
            QTest::mouseClick(e->BtnOk, Qt::LeftButton);
        });
        QTest::mouseClick(view.BtnAddBase, Qt::LeftButton);
        EXPECT_TRUE(answer.ran());
    }
    ASSERT_NE(GetPhysUnits("Па"), nullptr);
    EXPECT_EQ(view.EdtPhys->text(), "давление");

    // Deleting "кВтч" re-attaches "МВтч" to "кВАч"; the question says so.
    view.LstUnits->setCurrentRow(1);
    std::vector<std::string> asked;
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    // The question is also written to the log, so a sink can read its text. The lambda refers to
    // the local vector and must be removed before that goes out of scope.
    const int sink = platform::log::addSink([&](platform::log::Level, const std::string &t) { asked.push_back(t); });
    QTest::mouseClick(view.BtnDel, Qt::LeftButton);
    platform::log::removeSink(sink);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Подтвердите: Удалить единицу измерения \"кВтч\"?\n\rПроизводные единицы будет соотнесены с "
                        "единицей \"кВАч\".");
    EXPECT_EQ(GetPhysUnits("кВтч"), nullptr);
    EXPECT_EQ(GetPhysUnits("МВтч")->BaseUnits(), GetPhysUnits("кВАч"));
    EXPECT_EQ(view.LstUnits->currentRow(), 1); // the same position
    testing_support::grabToPng(&view, "AscueCharts_units_view");

    // Options switch the buttons.
    LocalOptions = (1u << puoAdd) | (1u << puoEdit);
    view.LstUnits->setCurrentRow(0);
    // Editing is allowed by the options here, yet row 0 holds a base unit, which keeps the button
    // off.
    EXPECT_FALSE(view.BtnEdit->isEnabled()); // a base unit
    EXPECT_FALSE(view.BtnDel->isEnabled());
    EXPECT_FALSE(view.BtnAddBase->isEnabled());
    view.LstUnits->setCurrentRow(1);
    EXPECT_TRUE(view.BtnEdit->isEnabled());
}

TEST_F(Dialogs, PaletteOfFiveAndItsButtons) {
    Palette = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0x000000};
    TFrmPalette dlg;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Набор красок");
    EXPECT_EQ(dlg.LstColors->count(), 5);
    EXPECT_EQ(dlg.LblNumber->text(), "  график №1");
    EXPECT_FALSE(dlg.ActOk->isEnabled()); // equal to the palette
    EXPECT_TRUE(dlg.ActRecover->isEnabled()); // differs from the 20 defaults
    EXPECT_FALSE(dlg.ActUp->isEnabled());
    EXPECT_TRUE(dlg.ActDn->isEnabled());
    // The colour moves one place down and the selection goes with it: 0x0000FF from row 0 to row
    // 1.
    dlg.ActDn->trigger();
    EXPECT_EQ(dlg.LstColors->currentRow(), 1);
    EXPECT_EQ(dlg.Colors()[1], 0x0000FFu);
    EXPECT_TRUE(dlg.ActOk->isEnabled());
    EXPECT_EQ(dlg.LblNumber->text(), "  график №2");
    // Adding a colour through the colour dialog.
    {
        testing_support::WhenModal answer([](QWidget *w) {
            auto *c = qobject_cast<QColorDialog *>(w);
            ASSERT_NE(c, nullptr);
            c->setCurrentColor(QColor(0x12, 0x34, 0x56));
            c->accept();
        });
        // Shortcuts depend on the active window and the focus, so both are set before the key is
        // sent.
        dlg.activateWindow();
        QApplication::setActiveWindow(&dlg);
        dlg.LstColors->setFocus();
        QTest::keyClick(dlg.LstColors, Qt::Key_Insert);
        EXPECT_TRUE(answer.ran());
    }
    ASSERT_EQ(dlg.LstColors->count(), 6);
    // Colours are stored with red in the lowest byte: red 0x12, green 0x34 and blue 0x56 give
    // 0x563412.
    EXPECT_EQ(dlg.Colors()[5], 0x563412u);
    EXPECT_EQ(dlg.LstColors->currentRow(), 5);
    EXPECT_FALSE(dlg.ActDn->isEnabled());
    testing_support::grabToPng(&dlg, "AscueCharts_palette");
    // Restoring the defaults after the question.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    dlg.ActRecover->trigger();
    EXPECT_EQ(dlg.LstColors->count(), 20);
    EXPECT_FALSE(dlg.ActRecover->isEnabled());
    // Deleting asks; "No" keeps the colour.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    dlg.ActDel->trigger();
    EXPECT_EQ(dlg.LstColors->count(), 20);
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    dlg.LstColors->setCurrentRow(19);
    dlg.ActDel->trigger();
    EXPECT_EQ(dlg.LstColors->count(), 19);
    // No row follows the deleted row 19, so the selection falls back to 18.
    EXPECT_EQ(dlg.LstColors->currentRow(), 18);
    // Closing without OK keeps the palette, unless SelfModalResult says otherwise.
    dlg.ActCancel->trigger();
    // Cancelling drops the move, the added colour, the restored defaults and the deletion
    // together.
    EXPECT_EQ(Palette.size(), 5u);
    TFrmPalette again;
    again.LstColors->setCurrentRow(0);
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    again.ActDel->trigger();
    // Must be set before reject(), which then stores the four remaining colours as an accepted
    // dialog would.
    again.SelfModalResult = 1;
    again.reject();
    EXPECT_EQ(Palette.size(), 4u);
    EXPECT_EQ(again.minimumHeight(), 230);
    EXPECT_EQ(again.maximumHeight(), 450);
    EXPECT_EQ(again.minimumWidth(), again.maximumWidth());
}

} // namespace
