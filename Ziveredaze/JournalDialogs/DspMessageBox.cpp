/*
 * Shows message boxes with the profile's caption prefix over the active window, and plugs that box
 * and a wait cursor into the build profile as callbacks.
 */
#include "DspMessageBox.h"

#include "BuildProfile.h"

#include "Platform/MessageBox.h"

#include <QApplication>
#include <QCursor>

int DspMessageBox(const std::string &text, const std::string &caption, int flags) {
    const std::string full = journaldb::buildProfile().captionPrefix + caption;
    return platform::messageBoxByFlags(QString::fromStdString(full), QString::fromStdString(text), unsigned(flags),
                                       QApplication::activeWindow());
}

namespace journaldialogs {

void installWidgetProfile() {
    journaldb::BuildProfile &p = journaldb::buildProfile();
    p.messageBox = [](const std::string &text, const std::string &caption, int flags) {
        return DspMessageBox(text, caption, flags);
    };
    p.busyCursor = [](bool busy) {
        // Override cursors need a QApplication; with no application object, or a plain
        // QCoreApplication, the call does nothing.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        // Qt keeps override cursors on a stack, so each call with true needs a matching one with
        // false.
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
}

} // namespace journaldialogs
