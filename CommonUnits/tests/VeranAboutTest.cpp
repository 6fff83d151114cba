// The about box: the program's version block, its texts and how it closes.
#include "VeranAbout.h"

#include "Screenshot.h"
#include "TempProject.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using testing_support::binDir;

TEST(VeranAbout, ShowsTheProgramsVersionBlock) {
    TVeranAboutForm form(nullptr);
    EXPECT_EQ(form.windowTitle(), " О программе \"CommonUnits_test\"");
    EXPECT_EQ(form.LblProgramName->text(), "Тесты общих модулей");
    EXPECT_EQ(form.LblVersion->text(), "Версия 3.0");
    EXPECT_TRUE(form.LblBuild->text().startsWith("Сборка ")) << form.LblBuild->text().toStdString();
    EXPECT_EQ(form.LblVeran->text(), "SCADA-система \"ВЕРАН\"");
    EXPECT_EQ(form.size(), QSize(500, 355));
    form.LblWeb->setAddress("veran.example.org");
    EXPECT_EQ(form.LblWeb->url(), "http://veran.example.org/");
    EXPECT_FALSE(testing_support::grabToPng(&form, "about_box").empty());

    // No block: the caption alone and an empty name.
    TVeranAboutForm plain(nullptr, binDir() + "/testmods/version/Plain.so");
    EXPECT_EQ(plain.windowTitle(), " О программе");
    EXPECT_EQ(plain.LblProgramName->text(), "");
    EXPECT_EQ(plain.LblVersion->text(), "Версия 3.0");
}

TEST(VeranAbout, SpaceEnterAndEscClose) {
    for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        TVeranAboutForm form(nullptr);
        form.show();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&form, &press);
        EXPECT_FALSE(form.isVisible()) << key;
        EXPECT_EQ(form.result(), QDialog::Accepted) << key;
    }
    // Through the function the programs call: modal, closed by a key, no error reaches the caller.
    bool shown = false;
    QTimer::singleShot(50, [&] {
        QWidget *w = QApplication::activeModalWidget();
        shown = w && w->windowTitle().startsWith(" О программе") && w->windowOpacity() < 1.0;
        if (w) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
            QApplication::sendEvent(w, &press);
        }
    });
    ShowAboutWindow(nullptr, 0, 0, 200, true);
    EXPECT_TRUE(shown);
}

} // namespace
