#pragma once
// The login dialog: a user name (offered from the project's list of recent names) and a password,
// checked by the caller's verifier before the dialog closes.
#include <QDialog>
#include <QStringList>
#include <functional>

class QBoxLayout;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace zuzudaz {

// Pieces the dialogs of this library share: a password line, the hidden red error line and the
// OK/Cancel buttons ("Отмена") wired to accept and reject, each added at the end of the layout.
QLineEdit *passwordEdit(QWidget *parent, const char *objectName);
QLabel *addErrorLine(QWidget *parent, QBoxLayout *layout);
QDialogButtonBox *addOkCancel(QDialog *dialog, QBoxLayout *layout);
void showError(QLabel *errorLine, const QString &text);

class LoginDialog : public QDialog {
    Q_OBJECT
  public:
    // verify(name, password, error text) -> true when the login is accepted.
    using Verifier = std::function<bool(const QString &, const QString &, QString *)>;
    LoginDialog(QWidget *parent, const QStringList &names, const QString &message, Verifier verify);

    QString userName() const;
    void setUserName(const QString &name);

    void accept() override;

  private:
    QComboBox *name_;
    QLineEdit *password_;
    QLabel *error_;
    Verifier verify_;
};

// Old password (when asked), new password twice.
class PasswordDialog : public QDialog {
    Q_OBJECT
  public:
    PasswordDialog(QWidget *parent, const QString &userName, bool askOld);
    QString oldPassword() const;
    QString newPassword() const;
    void accept() override;

  private:
    QLineEdit *old_ = nullptr;
    QLineEdit *new1_;
    QLineEdit *new2_;
    QLabel *error_;
};

} // namespace zuzudaz
