#pragma once
// A message box when a GUI application runs (from any thread), a log line otherwise.
// Without a GUI, or with VERAN_NO_MESSAGE_BOXES set, no box is shown: the text becomes a log line
// "<caption>: <text>" and the box answers its default button. Tests may queue the answers of the
// next boxes; a queued answer is taken by the next box, shown or not.
#include <QString>

class QWidget;

namespace platform {

enum class MessageIcon { Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, AbortRetryIgnore, RetryCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No, Abort, Retry, Ignore };

// Shows the box and answers the button pressed (Esc or the close button: Cancel, No or Abort,
// whichever the set has). The default button is the first of the set unless one is given; it is
// also the answer when no box can be shown.
MessageAnswer askMessageBox(const QString &caption, const QString &text, MessageIcon icon, MessageButtons buttons,
                            QWidget *parent = nullptr, MessageAnswer defaultButton = MessageAnswer::Ok);
// The short form: 1 for Ok/Yes/Retry, 0 for any other answer.
int showMessageBox(const QString &caption, const QString &text, MessageIcon icon = MessageIcon::Error,
                   MessageButtons buttons = MessageButtons::Ok, QWidget *parent = nullptr);
// True when a QApplication (widgets) exists in this process.
bool guiAvailable();

// Tests: the answers of the next boxes, in order (and how many boxes were asked since the last
// clear).
void queueMessageAnswer(MessageAnswer answer);
void clearMessageAnswers();
int messageBoxesAsked();

} // namespace platform
