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
// Message-box flags by their stored values, and the answers of a box asked by flags.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100, // the second button is the default
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
// A box whose buttons, icon and default button the flags give (no icon flag: information);
// answers IDOK, IDCANCEL, IDYES or IDNO.
int messageBoxByFlags(const QString &caption, const QString &text, unsigned flags, QWidget *parent = nullptr);

// True when a QApplication (widgets) exists in this process.
bool guiAvailable();

// Tests: the answers of the next boxes, in order (and how many boxes were asked since the last
// clear).
void queueMessageAnswer(MessageAnswer answer);
void clearMessageAnswers();
int messageBoxesAsked();

} // namespace platform
