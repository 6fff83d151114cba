/*
 * Checks message boxes in two modes. Without a display of boxes, an answer comes from a queue
 * filled beforehand or, when that is empty, from the default button, and the text goes to the log.
 * With boxes shown, a timer presses a button in the real dialog. The answer queue and the count of
 * boxes asked are shared by the process, so each test clears them first.
 */
#include "Platform/Log.h"
#include "Platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Collects log lines for as long as it lives. The order of the members matters: the sink writes to
// lines, so lines must be constructed before the sink is registered. The destructor removes the
// sink before lines goes away.
struct Lines {
    std::vector<std::string> lines;
    int id = log::addSink([this](log::Level, const std::string &l) { lines.push_back(l); });
    ~Lines() { log::removeSink(id); }
};

} // namespace

TEST(MessageBox, WithoutBoxesTheDefaultButtonAnswersAndTheTextIsLogged) {
    clearMessageAnswers();
    Lines log;
    struct Case {
        MessageButtons set;
        MessageAnswer defaultButton;
        MessageAnswer expected;
        int shortForm;
    } cases[] = {
        {MessageButtons::Ok, MessageAnswer::Ok, MessageAnswer::Ok, 1},
        {MessageButtons::YesNo, MessageAnswer::Ok, MessageAnswer::Yes, 1}, // not in the set: the first
        {MessageButtons::YesNo, MessageAnswer::No, MessageAnswer::No, 0},
        {MessageButtons::YesNoCancel, MessageAnswer::Cancel, MessageAnswer::Cancel, 0},
        {MessageButtons::AbortRetryIgnore, MessageAnswer::Ignore, MessageAnswer::Ignore, 0},
        {MessageButtons::RetryCancel, MessageAnswer::Ok, MessageAnswer::Retry, 1},
    };
    // A default outside the button set falls back to the first button: YesNo with Ok answers Yes,
    // RetryCancel with Ok answers Retry.
    for (const Case &c : cases)
        EXPECT_EQ(askMessageBox("Заголовок", "текст", MessageIcon::Error, c.set, nullptr, c.defaultButton),
                  c.expected);
    EXPECT_EQ(showMessageBox("Заголовок", "текст", MessageIcon::Question, MessageButtons::RetryCancel), 1);
    // Six from the table and one from showMessageBox; the count started at zero after the clear.
    EXPECT_EQ(messageBoxesAsked(), 7);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), "Заголовок: текст");
}

TEST(MessageBox, QueuedAnswersGoToTheNextBoxesInOrder) {
    clearMessageAnswers();
    queueMessageAnswer(MessageAnswer::Cancel);
    queueMessageAnswer(MessageAnswer::Retry);
    EXPECT_EQ(askMessageBox("a", "b", MessageIcon::Error, MessageButtons::RetryCancel), MessageAnswer::Cancel);
    EXPECT_EQ(askMessageBox("a", "b", MessageIcon::Error, MessageButtons::RetryCancel), MessageAnswer::Retry);
    EXPECT_EQ(askMessageBox("a", "b", MessageIcon::Error, MessageButtons::RetryCancel), MessageAnswer::Retry)
        << "the queue is empty again: the default";
    clearMessageAnswers();
}

TEST(MessageBox, AShownBoxAnswersTheButtonPressed) {
    clearMessageAnswers();
    const char *saved = std::getenv("VERAN_NO_MESSAGE_BOXES");
    // Copied, because the pointer from getenv() may no longer be valid once the variable is
    // removed.
    std::string keep = saved ? saved : "";
    ::unsetenv("VERAN_NO_MESSAGE_BOXES");
    for (auto [press, expected] : {std::pair{QMessageBox::Retry, MessageAnswer::Retry},
                                   std::pair{QMessageBox::Cancel, MessageAnswer::Cancel}}) {
        QString caption;
        // Must be queued before the box is asked for: askMessageBox blocks in the dialog's own
        // event loop, and the timer fires inside that loop.
        QTimer::singleShot(0, [&, press = press] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            caption = box->windowTitle();
            // No default was passed, so the first button of the set is expected to be it.
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Retry));
            box->button(press)->click();
        });
        EXPECT_EQ(askMessageBox("Ошибка", "Файл x", MessageIcon::Error, MessageButtons::RetryCancel), expected);
        EXPECT_EQ(caption, "Ошибка");
    }
    // Put back only if it was set before; otherwise unset is already the former state.
    if (saved)
        ::setenv("VERAN_NO_MESSAGE_BOXES", keep.c_str(), 1);
}
