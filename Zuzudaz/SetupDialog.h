#pragma once
// The library's user settings dialog (SETUP) and the administration of users, groups and rights.
#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace zuzudaz {

class Session;
class UsersDb;

// Log in, change user or password, default user, log out; administration for administrators.
class UserSetupDialog : public QDialog {
    Q_OBJECT
  public:
    UserSetupDialog(QWidget *parent, Session &session);

  private:
    void refresh();
    void changeUser();
    void changePassword();
    void logout();
    void administer();
    Session &session_;
    QLabel *current_;
    QCheckBox *default_;
    QPushButton *password_;
    QPushButton *admin_;
    QPushButton *logout_;
};

// Users, groups and rights of every application's actions.
class AdminDialog : public QDialog {
    Q_OBJECT
  public:
    AdminDialog(QWidget *parent, UsersDb &db, const std::string &currentUser = {});

    void reload();
    // Run once a user is gone (ZuzudazSetup sets it; the window reached from other programs runs
    // none): false with the reason, which is shown; the deletion stands either way.
    using AfterDeletionHook = std::function<bool(const std::string &user, std::string &error)>;
    void setAfterDeletionHook(AfterDeletionHook hook) { afterDeletion_ = std::move(hook); }

  private:
    void reloadUsers();
    void reloadGroups();
    void reloadActions();
    void showGrants();
    void addUser();
    void editUser();
    void setUserPassword();
    void deleteUser();
    void addGroup();
    void deleteGroup();
    void grantChanged(QListWidget *list, bool groups);
    QString selectedUser() const;
    bool run(const std::function<void()> &f);

    UsersDb &db_;
    std::string currentUser_;
    QTableWidget *users_;
    QListWidget *groups_;
    QTreeWidget *actions_;
    QListWidget *grantUsers_;
    QListWidget *grantGroups_;
    QLabel *actionLabel_;
    bool loading_ = false;
    AfterDeletionHook afterDeletion_;
};

// Adding or editing one user.
class UserEditDialog : public QDialog {
    Q_OBJECT
  public:
    UserEditDialog(QWidget *parent, const QStringList &groups, bool adding);
    void setValues(const QString &name, const QString &fullName, const QString &group, int flags);
    QString name() const;
    QString fullName() const;
    QString group() const;
    // Flags with the administrator and password bits set from the check boxes (others kept).
    int flags() const;
    QString password() const;
    void accept() override;

  private:
    bool adding_;
    int flags_ = 0;
    QLineEdit *name_;
    QLineEdit *fullName_;
    QComboBox *group_;
    QCheckBox *admin_;
    QCheckBox *mayChange_;
    QLineEdit *password1_ = nullptr;
    QLineEdit *password2_ = nullptr;
    QLabel *error_;
};

} // namespace zuzudaz
