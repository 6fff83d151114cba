#pragma once
// A message box when a GUI application runs (from any thread), a log line otherwise.
#include <QString>

class QWidget;

namespace platform {

enum class MessageIcon { Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, AbortRetryIgnore };
// The button pressed (the numbers of the Windows message box).
enum class MessageResult { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// Result: 1 Ok/Yes, 0 any other button (1 without a GUI).
int showMessageBox(const QString &caption, const QString &text, MessageIcon icon = MessageIcon::Error,
                   MessageButtons buttons = MessageButtons::Ok, QWidget *parent = nullptr);

// The box with its buttons; defaultButton (None: the first button of the set) has the focus and is
// the answer when no box can be shown: no GUI, or VERAN_NO_MESSAGE_BOXES set (the text then goes to
// the log).
MessageResult messageBox(const QString &caption, const QString &text, MessageIcon icon, MessageButtons buttons,
                         MessageResult defaultButton = MessageResult::None, QWidget *parent = nullptr);

// For tests only: the next boxes take these answers in order instead of asking anyone (their texts
// still go to the log).
void queueMessageBoxAnswer(MessageResult answer);
void clearMessageBoxAnswers();

// True when a QApplication (widgets) exists in this process.
bool guiAvailable();

} // namespace platform
