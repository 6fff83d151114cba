/*
 * Gives the metering windows blocking message and question calls. Plain boxes go straight to
 * platform::askMessageBox(), while the database variants show a TDBDlg when a person can see it
 * and otherwise fall back to the same platform call. Each path first clears any wait cursor.
 */
#include "MyDiags.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWidget>

#include "DlgDb.h"
#include "Platform/MessageBox.h"

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

namespace {

const QString kLfCr = QStringLiteral("\n\r");

// Pops the whole stack of override cursors, so a box opened during a long operation shows a normal
// pointer. A later restore by the interrupted code finds an empty stack, which Qt ignores.
void defaultCursor() {
    if (platform::guiAvailable())
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
}

// Climbs from any QObject to the first widget and takes its top-level window; without one, the
// active window serves as parent, which may be null.
QWidget *ownerWidget(QObject *owner) {
    for (QObject *o = owner; o; o = o->parent())
        if (auto *w = qobject_cast<QWidget *>(o))
            return w->window();
    return QApplication::activeWindow();
}

} // namespace

bool MyDiagsInteractive() { return platform::guiAvailable() && !qEnvironmentVariableIsSet("VERAN_NO_MESSAGE_BOXES"); }

void MsgError(const QString &text) {
    defaultCursor();
    platform::askMessageBox(QStringLiteral("Ошибка"), text, MessageIcon::Warning, MessageButtons::Ok);
}

void MsgErr(const QString &text) { MsgError(text); }

// The LF CR between the text and the exception message is the line break the database dialog also
// recognises.
void MsgErr(const std::exception &e, const QString &text) {
    MsgError(text + kLfCr + QString::fromUtf8(e.what()));
}

bool MsgYesNo(const QString &text) {
    defaultCursor();
    return platform::askMessageBox(QStringLiteral("Подтвердите"), text, MessageIcon::Question,
                                   MessageButtons::YesNo) == MessageAnswer::Yes;
}

// The position arguments are ignored.
bool MsgYesNo(const QString &text, int, int) { return MsgYesNo(text); }

int MsgYesNoCancel(const QString &text) {
    defaultCursor();
    switch (platform::askMessageBox(QStringLiteral("Подтвердите"), text, MessageIcon::Question,
                                    MessageButtons::YesNoCancel)) {
    case MessageAnswer::Yes:
        return mrYes;
    case MessageAnswer::No:
        return mrNo;
    // Any answer other than yes or no counts as cancel.
    default:
        return mrCancel;
    }
}

void MsgInfo(const QString &text) {
    defaultCursor();
    platform::askMessageBox(QStringLiteral("Внимание !"), text, MessageIcon::Information, MessageButtons::Ok);
}

void MsgInfo(const QStringList &lines) { MsgInfo(lines.join(kLfCr)); }

void MsgDbErr(const QString &text, TDBIcon icon, QObject *owner) {
    defaultCursor();
    if (!MyDiagsInteractive()) {
        platform::askMessageBox(QStringLiteral("Внимание !"), text, MessageIcon::Error, MessageButtons::Ok);
        return;
    }
    TDBDlg dlg(ownerWidget(owner), text, icon, TDBDlg::bkClose, QStringLiteral("Закрыть"),
               QStringLiteral("Внимание !"));
    dlg.exec();
}

bool MsgDbYesNo(const QString &text, TDBIcon icon, QObject *owner) {
    defaultCursor();
    if (!MyDiagsInteractive())
        return platform::askMessageBox(QStringLiteral("Подтвердите"), text, MessageIcon::Question,
                                       MessageButtons::YesNo) == MessageAnswer::Yes;
    TDBDlg dlg(ownerWidget(owner), text, icon, TDBDlg::bkYes, TDBDlg::bkNo, QStringLiteral("Да"),
               QStringLiteral("Нет"), QStringLiteral("Подтвердите"));
    // Closing the window returns 0 and the second button returns mrNo, so both mean no.
    return dlg.exec() == mrYes;
}
