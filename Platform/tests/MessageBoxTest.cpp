// Message boxes without anyone to answer them: the default button, scripted answers, the log line.
#include "MessageBox.h"

#include "Log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageResult;

TEST(MessageBox, DefaultButtonAndScriptedAnswers) {
    std::vector<std::string> lines;
    const int sink = platform::log::addSink([&](platform::log::Level, const std::string &l) { lines.push_back(l); });
    // No GUI here: the default button answers, the first of the set when none is named.
    EXPECT_EQ(platform::messageBox("C", "T", MessageIcon::Question, MessageButtons::YesNoCancel), MessageResult::Yes);
    EXPECT_EQ(platform::messageBox("C", "T", MessageIcon::Question, MessageButtons::YesNoCancel, MessageResult::Cancel),
              MessageResult::Cancel);
    EXPECT_EQ(platform::messageBox("C", "T", MessageIcon::Warning, MessageButtons::AbortRetryIgnore),
              MessageResult::Abort);
    EXPECT_EQ(platform::showMessageBox("C", "T"), 1);

    platform::queueMessageBoxAnswer(MessageResult::No);
    platform::queueMessageBoxAnswer(MessageResult::Retry);
    EXPECT_EQ(platform::messageBox("Вопрос", "Сохранить?", MessageIcon::Question, MessageButtons::YesNoCancel),
              MessageResult::No);
    EXPECT_EQ(platform::showMessageBox("C", "T", MessageIcon::Error, MessageButtons::AbortRetryIgnore), 0);
    EXPECT_EQ(platform::messageBox("C", "T", MessageIcon::Question, MessageButtons::YesNo), MessageResult::Yes);
    platform::queueMessageBoxAnswer(MessageResult::Ignore);
    platform::clearMessageBoxAnswers();
    EXPECT_EQ(platform::messageBox("C", "T", MessageIcon::Question, MessageButtons::OkCancel), MessageResult::Ok);
    platform::log::removeSink(sink);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Вопрос: Сохранить?"), lines.end());
}
