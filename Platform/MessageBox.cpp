/*
 * Puts a question to the user and turns the button pressed into an answer. The short form and the
 * flags form both translate their arguments and end in askMessageBox, which first counts the
 * question and takes a queued answer if there is one. It then either logs the text and returns at
 * once, or builds the box on the main thread and blocks the calling thread until it is closed. The
 * queue and the counter are shared by all threads under one mutex, which is released before
 * logging or showing anything.
 */
#include "MessageBox.h"

#include "Log.h"
#include "MainThread.h"

#include <QApplication>
#include <QMessageBox>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

namespace {

// The counter goes up with each askMessageBox call, whether a box is shown, logged or answered
// from the queue. Both fields are touched only with the mutex held.
struct Answers {
    std::mutex mutex;
    std::deque<MessageAnswer> queued;
    int asked = 0;
};

Answers &answers() {
    static Answers a;
    return a;
}

// The order inside a set matters: the first entry is the fallback for an unsuitable default button
// and for Esc. No list is empty, so callers may use front() without a check.
const std::vector<MessageAnswer> &buttonsOf(MessageButtons set) {
    using A = MessageAnswer;
    static const std::vector<MessageAnswer> ok{A::Ok}, okCancel{A::Ok, A::Cancel}, yesNo{A::Yes, A::No},
        yesNoCancel{A::Yes, A::No, A::Cancel}, abortRetryIgnore{A::Abort, A::Retry, A::Ignore},
        retryCancel{A::Retry, A::Cancel};
    switch (set) {
    case MessageButtons::Ok: return ok;
    case MessageButtons::OkCancel: return okCancel;
    case MessageButtons::YesNo: return yesNo;
    case MessageButtons::YesNoCancel: return yesNoCancel;
    case MessageButtons::AbortRetryIgnore: return abortRetryIgnore;
    case MessageButtons::RetryCancel: return retryCancel;
    }
    // Reached only by a value outside the enumerators, for example a number cast to the enum; it
    // is treated as a plain Ok box.
    return ok;
}

bool inSet(MessageButtons set, MessageAnswer a) {
    for (MessageAnswer b : buttonsOf(set))
        if (b == a)
            return true;
    return false;
}

QMessageBox::StandardButton standardOf(MessageAnswer a) {
    switch (a) {
    case MessageAnswer::Ok: return QMessageBox::Ok;
    case MessageAnswer::Cancel: return QMessageBox::Cancel;
    case MessageAnswer::Yes: return QMessageBox::Yes;
    case MessageAnswer::No: return QMessageBox::No;
    case MessageAnswer::Abort: return QMessageBox::Abort;
    case MessageAnswer::Retry: return QMessageBox::Retry;
    case MessageAnswer::Ignore: return QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

// Esc and the close button.
MessageAnswer escapeOf(MessageButtons set) {
    // The order of the candidates decides: YesNoCancel holds both Cancel and No and gives Cancel,
    // YesNo gives No, AbortRetryIgnore gives Abort. A set with none of them, the lone Ok, falls
    // through to its first button.
    for (MessageAnswer a : {MessageAnswer::Cancel, MessageAnswer::No, MessageAnswer::Abort})
        if (inSet(set, a))
            return a;
    return buttonsOf(set).front();
}

} // namespace

// The flags split into three independent parts: the low four bits choose the buttons, the next
// four the icon, and 0x100 the default button. For example 0x124 is 0x100 + 0x20 + 0x4: a question
// with Yes and No where No is the default.
int messageBoxByFlags(const QString &caption, const QString &text, unsigned flags, QWidget *parent) {
    MessageIcon icon = MessageIcon::Information;
    switch (flags & 0xF0) {
    case MB_ICONERROR: icon = MessageIcon::Error; break;
    case MB_ICONQUESTION: icon = MessageIcon::Question; break;
    case MB_ICONWARNING: icon = MessageIcon::Warning; break;
    default: break;
    }
    const bool second = flags & MB_DEFBUTTON2;
    using A = MessageAnswer;
    A answer;
    switch (flags & 0x0F) {
    case MB_YESNOCANCEL:
        answer = askMessageBox(caption, text, icon, MessageButtons::YesNoCancel, parent, second ? A::No : A::Yes);
        break;
    case MB_YESNO:
        answer = askMessageBox(caption, text, icon, MessageButtons::YesNo, parent, second ? A::No : A::Yes);
        break;
    case MB_OKCANCEL:
        answer = askMessageBox(caption, text, icon, MessageButtons::OkCancel, parent, second ? A::Cancel : A::Ok);
        break;
    // MB_OK and button values without a case of their own end here. The answer is dropped, so the
    // result is IDOK even when a different answer was queued.
    default:
        askMessageBox(caption, text, icon, MessageButtons::Ok, parent);
        return IDOK;
    }
    switch (answer) {
    case A::Yes: return IDYES;
    case A::No: return IDNO;
    case A::Ok: return IDOK;
    // Takes Cancel, and also a queued answer such as Retry that has no counterpart among the
    // results.
    default: return IDCANCEL;
    }
}

// The cast yields null both without an application object and with a plain QCoreApplication, which
// cannot show widgets.
bool guiAvailable() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }

MessageAnswer askMessageBox(const QString &caption, const QString &text, MessageIcon icon, MessageButtons buttons,
                            QWidget *parent, MessageAnswer defaultButton) {
    // The parameter defaults to Ok, which several sets lack. A YesNo box asked without a default
    // therefore gets Yes here, so the value used below is a button of the set.
    if (!inSet(buttons, defaultButton))
        defaultButton = buttonsOf(buttons).front();
    std::optional<MessageAnswer> scripted;
    {
        // The inner block ends the lock before the box opens; held during exec(), it would block
        // other threads that ask or queue answers.
        Answers &a = answers();
        std::lock_guard lock(a.mutex);
        ++a.asked;
        if (!a.queued.empty()) {
            scripted = a.queued.front();
            a.queued.pop_front();
        }
    }
    const std::string line = caption.toStdString() + ": " + text.toStdString();
    if (scripted || !guiAvailable() || qEnvironmentVariableIsSet("VERAN_NO_MESSAGE_BOXES")) {
        if (icon == MessageIcon::Error)
            log::error(line);
        else if (icon == MessageIcon::Warning)
            log::warning(line);
        else
            log::info(line);
        // A queued answer is returned as it is, without a check that the set contains it.
        return scripted ? *scripted : defaultButton;
    }
    MessageAnswer result = defaultButton;
    // The lambda captures locals by reference and writes result, which is valid because
    // runOnMainThread waits by default. Passing wait = false would let it run after these locals
    // are gone.
    runOnMainThread([&] {
        QMessageBox box(parent);
        box.setWindowTitle(caption);
        box.setText(text);
        switch (icon) {
        case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
        case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
        }
        QMessageBox::StandardButtons set;
        for (MessageAnswer a : buttonsOf(buttons))
            set |= standardOf(a);
        box.setStandardButtons(set);
        box.setDefaultButton(standardOf(defaultButton));
        // Set explicitly so that Esc and the close button work for sets without a Cancel button
        // too.
        box.setEscapeButton(standardOf(escapeOf(buttons)));
        const int r = box.exec();
        // exec() returns the value of the standard button pressed. The escape answer is put in
        // first and stays if that value matches no button of the set.
        result = escapeOf(buttons);
        for (MessageAnswer a : buttonsOf(buttons))
            if (r == standardOf(a))
                result = a;
    });
    return result;
}

int showMessageBox(const QString &caption, const QString &text, MessageIcon icon, MessageButtons buttons,
                   QWidget *parent) {
    const MessageAnswer a = askMessageBox(caption, text, icon, buttons, parent);
    // When no box can be shown, the default decides the result: OkCancel gives 1 through Ok,
    // AbortRetryIgnore gives 0 through Abort.
    return a == MessageAnswer::Ok || a == MessageAnswer::Yes || a == MessageAnswer::Retry ? 1 : 0;
}

void queueMessageAnswer(MessageAnswer answer) {
    Answers &a = answers();
    std::lock_guard lock(a.mutex);
    a.queued.push_back(answer);
}

void clearMessageAnswers() {
    Answers &a = answers();
    std::lock_guard lock(a.mutex);
    a.queued.clear();
    a.asked = 0;
}

int messageBoxesAsked() {
    Answers &a = answers();
    std::lock_guard lock(a.mutex);
    return a.asked;
}

} // namespace platform
