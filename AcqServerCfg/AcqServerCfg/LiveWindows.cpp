/*
 * Runs one modal text prompt built on the stack; the caller's value changes only on acceptance, so
 * cancelling leaves it as it was, and an accepted empty text still returns true.
 */
#include "LiveWindows.h"

#include <QInputDialog>
#include <QLineEdit>

bool InputQuery(QWidget *parent, const char *objectName, const QString &caption, const QString &prompt, QString &value,
                bool masked) {
    QInputDialog box(parent);
    box.setObjectName(objectName);
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setInputMode(QInputDialog::TextInput);
    box.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    box.setTextValue(value);
    if (box.exec() != QDialog::Accepted)
        return false;
    value = box.textValue();
    return true;
}
