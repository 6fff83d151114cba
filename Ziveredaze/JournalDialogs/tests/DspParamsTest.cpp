// The look settings dialog and the skins on the item views.
#include "DspParams.h"

#include "ModalWindow.h"
#include "Screenshot.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using namespace journaldialogs;
using journaldb::TSettings;
using journaldb::TSkin;

// Checks that the look dialog works on its own copies of two skins and that a skin reaches the
// palette, font and header of a tree. The first test edits skin 1 through the colour frames and
// the font dialog, then copies the result out, resets it and cancels, comparing with the untouched
// settings on the way. The second applies skins directly to views, without the dialog. The helper
// stands in for a person choosing a colour from the list of a frame.
void pick(TfrmClr *f, int index) {
    f->CBColors->setCurrentIndex(index);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is emitted by
    // hand.
    emit f->CBColors->activated(index);
}

TEST(LookDialog, EditsCopiesOfBothSkins) {
    TSettings settings;
    // Colours are held as 0x00BBGGRR, so this is pure red.
    settings.skins[1].textColor = 0x000000FF;
    QColorDialog colors;
    TfrmDspParams dlg(nullptr, settings, &colors);
    EXPECT_EQ(dlg.windowTitle(), "Параметры приложения");
    EXPECT_EQ(dlg.PageControl->currentIndex(), 0);
    EXPECT_EQ(dlg.PageControl->tabText(0), "Общие");
    EXPECT_EQ(dlg.ComboBox1->currentIndex(), 0);
    ASSERT_EQ(dlg.ElTreeExample->topLevelItemCount(), 8);
    EXPECT_EQ(dlg.ElTreeExample->topLevelItem(0)->text(0), "00");
    EXPECT_EQ(dlg.ElTreeExample->topLevelItem(7)->text(1), "Название 7");
    EXPECT_EQ(dlg.ElTreeExample->currentItem()->text(1), "Выделенная");
    EXPECT_EQ(dlg.PanelFont->text(), "MS Sans Serif");
    EXPECT_EQ(dlg.frmClrFocusBk->GetColor(), journaldb::clBlue);
    EXPECT_EQ(dlg.frmClrBkHeader->GetColor(), journaldb::clBtnFace);

    // Skin 1 shows its own colours; a change goes to the chosen copy and the example only.
    dlg.ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(dlg.frmClrRecs->GetColor(), 0x000000FF);
    pick(dlg.frmClrFocusBk, 2); // green
    // The green byte is the middle one: 0x00008000 becomes QColor(0, 0x80, 0) in the example's
    // palette.
    EXPECT_EQ(dlg.skin(1).selectColor, 0x00008000);
    EXPECT_EQ(dlg.skin(0).selectColor, journaldb::clBlue);
    EXPECT_EQ(dlg.ElTreeExample->palette().color(QPalette::Highlight), QColor(0, 0x80, 0));
    EXPECT_EQ(settings.skins[1].selectColor, journaldb::clBlue);

    // A font chosen in the font dialog.
    testing_support::WhenModal font([](QWidget *w) {
        auto *d = qobject_cast<QFontDialog *>(w);
        ASSERT_TRUE(d);
        QFont f("DejaVu Sans", 12);
        f.setBold(true);
        f.setItalic(true);
        d->setCurrentFont(f);
        d->accept();
    });
    dlg.BtnFont->click();
    // Without this check a font dialog that did not open would skip the assertions inside the
    // handler unnoticed.
    EXPECT_TRUE(font.ran());
    EXPECT_EQ(dlg.skin(1).font.style, journaldb::fsBold | journaldb::fsItalic);
    EXPECT_EQ(dlg.skin(1).font.size, 12);
    EXPECT_EQ(dlg.skin(1).font.charset, 1) << "kept";
    EXPECT_TRUE(dlg.ElTreeExample->font().bold());
    dlg.PageControl->setCurrentIndex(1);
    dlg.show();
    EXPECT_FALSE(testing_support::grabToPng(&dlg, "JournalDialogs_TfrmDspParams_skin1").empty());
    dlg.ComboBox1->setCurrentIndex(0);
    EXPECT_FALSE(testing_support::grabToPng(&dlg, "JournalDialogs_TfrmDspParams_skin0").empty());

    TSettings out = settings;
    // Skin 1 arrives with its edits, while skin 0, never edited, still equals the source.
    dlg.CopyTo(out);
    EXPECT_EQ(out.skins[1].selectColor, 0x00008000);
    EXPECT_EQ(out.skins[0], settings.skins[0]);

    // Defaults for both skins; the settings stay as they were until copied.
    dlg.BtnSetDefault->click();
    // The reset covers both copies although the combo box stands on skin 0.
    EXPECT_EQ(dlg.skin(0), TSkin{});
    EXPECT_EQ(dlg.skin(1), TSkin{});
    EXPECT_EQ(dlg.frmClrRecs->GetColor(), 0);
    EXPECT_EQ(settings.skins[1].textColor, 0x000000FF);
    dlg.BtnCancel->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST(LookDialog, SkinsOnTheViews) {
    TSettings s;
    s.skins[1].selectColor = 0x000000FF;
    s.skins[1].headerBkColor = 0x00FFFF00;
    s.skins[1].font.size = 14;
    s.skins[0].font.size = 10;
    QTreeWidget tree;
    // The plain tree takes skins[1], hence size 14 here; the record view below takes skins[0],
    // hence size 10.
    ApplyToTree(s, &tree);
    // A null view must be accepted and ignored.
    ApplyToTree(s, nullptr);
    EXPECT_EQ(tree.palette().color(QPalette::Highlight), QColor(255, 0, 0));
    EXPECT_EQ(tree.font().pointSize(), 14);
    // 0x00FFFF00 has blue FF, green FF and red 00, which the style sheet writes in the order red,
    // green, blue as #00ffff.
    EXPECT_NE(tree.header()->styleSheet().indexOf("#00ffff"), -1) << tree.header()->styleSheet().toStdString();
    // A system colour takes the palette's.
    s.skins[1].selectTextColor = journaldb::clHighlightText;
    ApplyToTree(s, &tree);
    EXPECT_EQ(tree.palette().color(QPalette::HighlightedText), QPalette().color(QPalette::HighlightedText));

    QTreeWidget records;
    ApplyToVirtualTree(s, &records);
    EXPECT_EQ(records.font().pointSize(), 10);
    // The row height is left on the view as a dynamic property, calculated from the font of the
    // skin.
    EXPECT_EQ(records.property("recordRowHeight").toInt(), recordRowHeight(s.skins[0]));
    EXPECT_GT(recordRowHeight(s.skins[0]), 10);
    EXPECT_EQ(qfontOf(journaldb::TFontSpec{}).pointSize(), 8);
}

} // namespace
