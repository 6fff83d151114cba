/*
 * Checks that Qt's own button labels come out in Russian once installQtTranslations has run, first
 * in the boxes of askMessageBox and then in a QColorDialog. askMessageBox returns only when its
 * box is closed, so each box is read by a timer callback that runs inside the box's own event
 * loop, copies the labels out and closes it.
 */
#include "Platform/MessageBox.h"
#include "Platform/QtTexts.h"
#include "Screenshot.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;

TEST(QtTexts, TheStandardButtonsOfAShownBoxReadInRussian) {
    ASSERT_TRUE(installQtTranslations()) << "qtbase_ru.qm of qt6-translations-l10n";
    EXPECT_TRUE(installQtTranslations()) << "a second call keeps the one installed";
    clearMessageAnswers();
    const char *saved = std::getenv("VERAN_NO_MESSAGE_BOXES");
    // Copied into a string, since the pointer from getenv need not stay valid once the environment
    // is changed.
    const std::string keep = saved ? saved : "";
    ::unsetenv("VERAN_NO_MESSAGE_BOXES");
    struct Case {
        MessageButtons set;
        std::vector<std::pair<QMessageBox::StandardButton, QString>> texts;
    } cases[] = {
        {MessageButtons::OkCancel, {{QMessageBox::Cancel, "Отмена"}}},
        {MessageButtons::YesNoCancel, {{QMessageBox::Yes, "Да"}, {QMessageBox::No, "Нет"}, {QMessageBox::Cancel, "Отмена"}}},
        {MessageButtons::AbortRetryIgnore,
         {{QMessageBox::Abort, "Прервать"}, {QMessageBox::Retry, "Повторить"}, {QMessageBox::Ignore, "Пропустить"}}},
    };
    for (const Case &c : cases) {
        std::vector<QString> shown;
        // Must be queued before askMessageBox is called; with a zero delay it fires as soon as the
        // box's event loop runs.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The '&' marks the shortcut letter and is stripped before comparing. A missing button
            // still adds an entry, so it shows up as a wrong text and not as a wrong count.
            for (const auto &[button, text] : c.texts)
                shown.push_back(box->button(button) ? box->button(button)->text().remove('&') : "<none>");
            if (c.set == MessageButtons::YesNoCancel)
                testing_support::grabToPng(box, "QtTexts_message_box");
            // Ends the box's event loop; without it askMessageBox would not return.
            box->reject();
        });
        askMessageBox("Вопрос", "Текст", MessageIcon::Question, c.set);
        ASSERT_EQ(shown.size(), c.texts.size()) << "the box was shown";
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], c.texts[i].second);
    }
    if (saved)
        ::setenv("VERAN_NO_MESSAGE_BOXES", keep.c_str(), 1);

    // Qt's own dialogs too: the colour dialog with its button box.
    QColorDialog colours;
    // A native dialog would hold no QDialogButtonBox for findChild to find.
    colours.setOption(QColorDialog::DontUseNativeDialog);
    colours.show();
    QApplication::processEvents();
    auto *buttons = colours.findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Cancel), nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().remove('&'), "Отмена");
    EXPECT_FALSE(testing_support::grabToPng(&colours, "QtTexts_colour_dialog").empty());
}
