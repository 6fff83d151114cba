/*
 * Builds a login form and a password-change form from the same small helpers, which create the
 * password line, the error line and the button row. The OK button reaches each dialog's own
 * accept(), which either closes the dialog or shows an error and leaves it open. The login form
 * passes name and password to the verifier while it is still open; the password form compares only
 * the two new entries and leaves the old password for its caller to read.
 */
#include "LoginDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zuzudaz {

QLineEdit *passwordEdit(QWidget *parent, const char *objectName) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

// A hidden widget takes no room in the layout, so the dialog shows no gap until showError is first
// called.
QLabel *addErrorLine(QWidget *parent, QBoxLayout *layout) {
    auto *error = new QLabel(parent);
    error->setObjectName("ErrorLabel");
    error->setStyleSheet("color: #b00000");
    error->hide();
    layout->addWidget(error);
    return error;
}

QDialogButtonBox *addOkCancel(QDialog *dialog, QBoxLayout *layout) {
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->setObjectName("Buttons");
    buttons->button(QDialogButtonBox::Cancel)->setText("Отмена");
    // accept and reject are virtual: the dialog's own accept() runs.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

void showError(QLabel *errorLine, const QString &text) {
    errorLine->setText(text);
    errorLine->show();
}

LoginDialog::LoginDialog(QWidget *parent, const QStringList &names, const QString &message, Verifier verify)
    : QDialog(parent), verify_(std::move(verify)) {
    setObjectName("LoginDialog");
    setWindowTitle("Вход в систему");
    auto *layout = new QVBoxLayout(this);
    if (!message.isEmpty()) {
        auto *msg = new QLabel(message, this);
        msg->setObjectName("MessageLabel");
        msg->setWordWrap(true);
        layout->addWidget(msg);
    }
    auto *form = new QFormLayout;
    name_ = new QComboBox(this);
    name_->setObjectName("UserNameEdit");
    name_->setEditable(true);
    name_->addItems(names);
    name_->setMinimumWidth(220);
    password_ = passwordEdit(this, "PasswordEdit");
    form->addRow("Пользователь:", name_);
    form->addRow("Пароль:", password_);
    layout->addLayout(form);
    error_ = addErrorLine(this, layout);
    addOkCancel(this, layout)->button(QDialogButtonBox::Ok)->setText("Вход");
    // The first of the added names is already current, so typing can start at the password; the
    // box stays editable for a name outside the list.
    if (names.isEmpty())
        name_->setFocus();
    else
        password_->setFocus();
}

QString LoginDialog::userName() const {
    return name_->currentText().trimmed();
}
void LoginDialog::setUserName(const QString &name) {
    name_->setCurrentText(name);
}

void LoginDialog::accept() {
    QString error;
    // The verifier is called only with a non-empty, trimmed name, and a missing verifier counts as
    // acceptance.
    if (userName().isEmpty()) {
        error = "Введите имя пользователя";
    } else if (verify_ && !verify_(userName(), password_->text(), &error)) {
        // The verifier may explain its refusal through error; this general text stands in when it
        // leaves it empty.
        if (error.isEmpty())
            error = "Неверное имя пользователя или пароль";
    } else {
        password_->clear();
        QDialog::accept();
        return;
    }
    // A retry starts with an empty password line, while the name stays as typed.
    password_->clear();
    showError(error_, error);
}

PasswordDialog::PasswordDialog(QWidget *parent, const QString &userName, bool askOld) : QDialog(parent) {
    setObjectName("PasswordDialog");
    setWindowTitle("Смена пароля");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Пользователь: " + userName, this));
    auto *form = new QFormLayout;
    // Without askOld the line is not created and old_ stays null, so oldPassword() returns an
    // empty string.
    if (askOld) {
        old_ = passwordEdit(this, "OldPasswordEdit");
        form->addRow("Старый пароль:", old_);
    }
    new1_ = passwordEdit(this, "NewPasswordEdit");
    new2_ = passwordEdit(this, "ConfirmPasswordEdit");
    form->addRow("Новый пароль:", new1_);
    form->addRow("Подтверждение:", new2_);
    layout->addLayout(form);
    error_ = addErrorLine(this, layout);
    addOkCancel(this, layout);
}

QString PasswordDialog::oldPassword() const {
    return old_ ? old_->text() : QString();
}
QString PasswordDialog::newPassword() const {
    return new1_->text();
}

// Equality is the only test here, so two empty entries pass. After a mismatch both entries stay
// for correction.
void PasswordDialog::accept() {
    if (new1_->text() != new2_->text()) {
        showError(error_, "Пароли не совпадают");
        return;
    }
    QDialog::accept();
}

} // namespace zuzudaz
