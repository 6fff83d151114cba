// The global dialogs the host's dialog services show, driven as a person would: the font dialog
// with and without its effects, the colour dialog with the project's custom colours, the file
// and picture dialogs with their filters.
#include "JVisionTestSupport.h"

#include "GlobVars.h"
#include "ProjectOptions.h"

#include "Platform/Color.h"
#include "Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs f on the dialog that opens next, once it is up.
void onNextDialog(std::function<void(QDialog *)> f) {
    // The dialog calls below block in their own event loop, so f has to be queued before the call;
    // the zero timer then fires inside that loop.
    QTimer::singleShot(0, [f] {
        QDialog *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d) {
            // The timer is armed again until a modal dialog is active, so each use needs a dialog
            // that opens after it; a leftover one would act on the next test's dialog.
            onNextDialog(f);
            return;
        }
        f(d);
    });
}

} // namespace

// Each hook is set just before the call it drives, because GlobalSelectFont returns only after the
// hook has closed the dialog.
TEST(Dialogs, FontWithAndWithoutEffects) {
    TFont font;
    font.Name = QStringLiteral("DejaVu Sans");
    font.Size = 12;
    font.Charset = 204;
    font.Color = int32_t(0x80000008); // a system colour
    font.Style = fsStrikeOut;
    onNextDialog([](QDialog *d) {
        auto *effects = d->findChild<QGroupBox *>("Effects");
        ASSERT_NE(effects, nullptr);
        EXPECT_TRUE(effects->isVisible());
        EXPECT_TRUE(d->findChild<QCheckBox *>("StrikeOut")->isChecked());
        // The two clicks turn the style from strike-out alone into underline alone, which is why
        // the result is compared with exactly fsUnderline.
        d->findChild<QCheckBox *>("Underline")->click();
        d->findChild<QCheckBox *>("StrikeOut")->click();
        auto *fonts = d->findChild<QFontDialog *>("Fonts");
        // The current font is read, changed and set back, so the name stays and only the size goes
        // from 12 to 14.
        QFont f = fonts->currentFont();
        f.setPointSize(14);
        fonts->setCurrentFont(f);
        testing_support::grabToPng(d, "JVision-FontDialog");
        d->accept();
    });
    ASSERT_TRUE(GlobalSelectFont(font, true));
    EXPECT_EQ(font.Style, TFontStyles(fsUnderline));
    EXPECT_EQ(font.Name, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(font.Size, 14);
    // Nothing in the dialog was used to change the charset or the colour, so both must come back
    // bit for bit, the system colour not resolved to RGB.
    EXPECT_EQ(font.Charset, 204);
    EXPECT_EQ(font.Color.Value, int32_t(0x80000008));

    // Without effects the three stay as they were, whatever the hidden boxes say.
    onNextDialog([](QDialog *d) {
        EXPECT_FALSE(d->findChild<QGroupBox *>("Effects")->isVisible());
        // click() works on a hidden box too, so this would alter the style if the dialog read its
        // boxes without regard to the effects flag.
        d->findChild<QCheckBox *>("Underline")->click();
        d->accept();
    });
    ASSERT_TRUE(GlobalSelectFont(font, false));
    EXPECT_TRUE(font.Style.testFlag(fsUnderline));
    EXPECT_FALSE(font.Style.testFlag(fsStrikeOut));

    // Cancel changes nothing.
    const TFont before = font;
    onNextDialog([](QDialog *d) { d->reject(); });
    EXPECT_FALSE(GlobalSelectFont(font, true));
    EXPECT_EQ(font, before);
}

TEST(Dialogs, ColourWithTheProjectsCustomColours) {
    // The first and last of the dialog's sixteen custom slots are filled. With red in the low
    // byte, 0x0000FF becomes QColor(255, 0, 0) and 0xFF0000 becomes QColor(0, 0, 255).
    ProjectOptions().CustomColors[0] = 0x0000FF; // red, 0x00BBGGRR
    ProjectOptions().CustomColors[15] = 0xFF0000;
    TColor colour = int32_t(0x8000000F); // clBtnFace
    onNextDialog([](QDialog *d) {
        EXPECT_EQ(QColorDialog::customColor(0), QColor(255, 0, 0));
        EXPECT_EQ(QColorDialog::customColor(15), QColor(0, 0, 255));
        // Custom colours are kept even when the dialog is cancelled: green 128 lands in slot 3 as
        // 0x008000.
        QColorDialog::setCustomColor(3, QColor(0, 128, 0));
        testing_support::grabToPng(d, "JVision-ColorDialog");
        d->reject();
    });
    EXPECT_FALSE(GlobalSelectColor(colour));
    EXPECT_EQ(colour.Value, int32_t(0x8000000F)); // the system colour survives a cancel
    EXPECT_EQ(ProjectOptions().CustomColors[3], 0x008000u);

    onNextDialog([](QDialog *d) {
        static_cast<QColorDialog *>(d)->setCurrentColor(QColor(0x12, 0x34, 0x56));
        d->accept();
    });
    ASSERT_TRUE(GlobalSelectColor(colour));
    EXPECT_EQ(colour.Value, platform::color::fromRgb(0x12, 0x34, 0x56));
}

TEST(Dialogs, FilesAndPictures) {
    // A caption that already shows its pattern is left alone; otherwise the pattern is added in
    // brackets, with spaces in place of semicolons.
    EXPECT_EQ(ConvertFileFilter("All (*.*)|*.*"), QStringList{"All (*.*)"});
    EXPECT_EQ(ConvertFileFilter("Рисунки|*.bmp;*.png|Тексты (*.txt)|*.txt"),
              (QStringList{"Рисунки (*.bmp *.png)", "Тексты (*.txt)"}));
    testing_support::TempFolder dir;
    const QString file = QString::fromStdString(dir.file("fon.png"));
    QImage(4, 4, QImage::Format_RGB32).save(file);

    onNextDialog([file](QDialog *d) {
        auto *f = static_cast<QFileDialog *>(d);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Выберите изображение"));
        EXPECT_TRUE(f->nameFilters().value(0).startsWith("Все рисунки ("));
        EXPECT_TRUE(f->nameFilters().join(' ').contains("*.pcx"));
        f->selectFile(file);
        testing_support::grabToPng(d, "JVision-PictureDialog");
        // accept() is protected in QFileDialog but public in QDialog, so the call goes through the
        // base and still reaches the override.
        static_cast<QDialog *>(f)->accept();
    });
    QString chosen;
    ASSERT_TRUE(GlobalSelectFile(chosen, {}, {}, {}, true));
    EXPECT_EQ(chosen, file);
    // The folder of the accepted picture becomes the next starting folder, held without the
    // closing slash that dir.path() has.
    EXPECT_EQ(PicturesInitialDir() + "/", QString::fromStdString(dir.path()));

    onNextDialog([](QDialog *d) {
        auto *f = static_cast<QFileDialog *>(d);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Выберите файл"));
        EXPECT_EQ(f->nameFilters(), QStringList{"All (*.*)"});
        f->reject();
    });
    QString none = "kept";
    // With the last argument false the general title and filter are used, and a cancel must leave
    // the caller's string alone.
    EXPECT_FALSE(GlobalSelectFile(none, {}, {}, {}, false));
    EXPECT_EQ(none, QStringLiteral("kept"));
}
