#include "MessageBox.h"

#include "Log.h"
#include "MainThread.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

bool guiAvailable() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }

int showMessageBox(const QString &caption, const QString &text, MessageIcon icon, MessageButtons buttons,
                   QWidget *parent) {
    std::string line = caption.toStdString() + ": " + text.toStdString();
    if (!guiAvailable() || qEnvironmentVariableIsSet("VERAN_NO_MESSAGE_BOXES")) {
        if (icon == MessageIcon::Error)
            log::error(line);
        else if (icon == MessageIcon::Warning)
            log::warning(line);
        else
            log::info(line);
        return 1;
    }
    int result = 1;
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
        }
        int r = box.exec();
        result = (r == QMessageBox::Ok || r == QMessageBox::Yes) ? 1 : 0;
    });
    return result;
}

} // namespace platform
