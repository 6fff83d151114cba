#include "MessageBox.h"

#include "Log.h"
#include "MainThread.h"

#include <QApplication>
#include <QMessageBox>
#include <deque>
#include <mutex>

namespace platform {

namespace {

std::mutex answersLock;
std::deque<MessageResult> scriptedAnswers;

MessageResult firstButton(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel: return MessageResult::Ok;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel: return MessageResult::Yes;
    case MessageButtons::AbortRetryIgnore: return MessageResult::Abort;
    }
    return MessageResult::Ok;
}

void logLine(MessageIcon icon, const QString &caption, const QString &text) {
    std::string line = caption.toStdString() + ": " + text.toStdString();
    if (icon == MessageIcon::Error)
        log::error(line);
    else if (icon == MessageIcon::Warning)
        log::warning(line);
    else
        log::info(line);
}

QMessageBox::StandardButton standardButton(MessageResult r) {
    switch (r) {
    case MessageResult::Ok: return QMessageBox::Ok;
    case MessageResult::Cancel: return QMessageBox::Cancel;
    case MessageResult::Abort: return QMessageBox::Abort;
    case MessageResult::Retry: return QMessageBox::Retry;
    case MessageResult::Ignore: return QMessageBox::Ignore;
    case MessageResult::Yes: return QMessageBox::Yes;
    case MessageResult::No: return QMessageBox::No;
    case MessageResult::None: break;
    }
    return QMessageBox::NoButton;
}

MessageResult resultOf(int button) {
    switch (button) {
    case QMessageBox::Ok: return MessageResult::Ok;
    case QMessageBox::Cancel: return MessageResult::Cancel;
    case QMessageBox::Abort: return MessageResult::Abort;
    case QMessageBox::Retry: return MessageResult::Retry;
    case QMessageBox::Ignore: return MessageResult::Ignore;
    case QMessageBox::Yes: return MessageResult::Yes;
    case QMessageBox::No: return MessageResult::No;
    default: return MessageResult::Cancel; // closed by Escape or the window's close button
    }
}

} // namespace

bool guiAvailable() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }

void queueMessageBoxAnswer(MessageResult answer) {
    std::lock_guard<std::mutex> guard(answersLock);
    scriptedAnswers.push_back(answer);
}

void clearMessageBoxAnswers() {
    std::lock_guard<std::mutex> guard(answersLock);
    scriptedAnswers.clear();
}

MessageResult messageBox(const QString &caption, const QString &text, MessageIcon icon, MessageButtons buttons,
                         MessageResult defaultButton, QWidget *parent) {
    if (defaultButton == MessageResult::None)
        defaultButton = firstButton(buttons);
    {
        std::lock_guard<std::mutex> guard(answersLock);
        if (!scriptedAnswers.empty()) {
            MessageResult answer = scriptedAnswers.front();
            scriptedAnswers.pop_front();
            logLine(icon, caption, text);
            return answer;
        }
    }
    if (!guiAvailable() || qEnvironmentVariableIsSet("VERAN_NO_MESSAGE_BOXES")) {
        logLine(icon, caption, text);
        return defaultButton;
    }
    MessageResult result = defaultButton;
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
        switch (buttons) {
        case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case MessageButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case MessageButtons::AbortRetryIgnore:
            box.setStandardButtons(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
            break;
        }
        box.setDefaultButton(standardButton(defaultButton));
        result = resultOf(box.exec());
    });
    return result;
}

int showMessageBox(const QString &caption, const QString &text, MessageIcon icon, MessageButtons buttons,
                   QWidget *parent) {
    MessageResult r = messageBox(caption, text, icon, buttons, MessageResult::None, parent);
    return (r == MessageResult::Ok || r == MessageResult::Yes) ? 1 : 0;
}

} // namespace platform
