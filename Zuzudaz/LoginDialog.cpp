#include "LoginDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zuzudaz {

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
    password_ = new QLineEdit(this);
    password_->setObjectName("PasswordEdit");
    password_->setEchoMode(QLineEdit::Password);
    form->addRow("Пользователь:", name_);
    form->addRow("Пароль:", password_);
    layout->addLayout(form);
    error_ = new QLabel(this);
    error_->setObjectName("ErrorLabel");
    error_->setStyleSheet("color: #b00000");
    error_->hide();
    layout->addWidget(error_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("Buttons");
    buttons->button(QDialogButtonBox::Ok)->setText("Вход");
    buttons->button(QDialogButtonBox::Cancel)->setText("Отмена");
    connect(buttons, &QDialogButtonBox::accepted, this, &LoginDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LoginDialog::reject);
    layout->addWidget(buttons);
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
    if (userName().isEmpty()) {
        error = "Введите имя пользователя";
    } else if (verify_ && !verify_(userName(), password_->text(), &error)) {
        if (error.isEmpty())
            error = "Неверное имя пользователя или пароль";
    } else {
        password_->clear();
        QDialog::accept();
        return;
    }
    password_->clear();
    error_->setText(error);
    error_->show();
}

PasswordDialog::PasswordDialog(QWidget *parent, const QString &userName, bool askOld) : QDialog(parent) {
    setObjectName("PasswordDialog");
    setWindowTitle("Смена пароля");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Пользователь: " + userName, this));
    auto *form = new QFormLayout;
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    if (askOld) {
        old_ = edit("OldPasswordEdit");
        form->addRow("Старый пароль:", old_);
    }
    new1_ = edit("NewPasswordEdit");
    new2_ = edit("ConfirmPasswordEdit");
    form->addRow("Новый пароль:", new1_);
    form->addRow("Подтверждение:", new2_);
    layout->addLayout(form);
    error_ = new QLabel(this);
    error_->setObjectName("ErrorLabel");
    error_->setStyleSheet("color: #b00000");
    error_->hide();
    layout->addWidget(error_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("Buttons");
    buttons->button(QDialogButtonBox::Cancel)->setText("Отмена");
    connect(buttons, &QDialogButtonBox::accepted, this, &PasswordDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PasswordDialog::reject);
    layout->addWidget(buttons);
}

QString PasswordDialog::oldPassword() const {
    return old_ ? old_->text() : QString();
}
QString PasswordDialog::newPassword() const {
    return new1_->text();
}

void PasswordDialog::accept() {
    if (new1_->text() != new2_->text()) {
        error_->setText("Пароли не совпадают");
        error_->show();
        return;
    }
    QDialog::accept();
}

} // namespace zuzudaz
