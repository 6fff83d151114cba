// The user settings dialog and the administration dialog, driven headless.
#include "ZuzudazFixture.h"

#include "LoginDialog.h"
#include "Screenshot.h"
#include "SetupDialog.h"
#include "Platform/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

using namespace zuzudaz_test;

namespace {
// GoogleTest builds a new fixture object for each test, so a grant, user or password changed in
// one test is not seen by the next. Member order matters: env is constructed before project and
// destroyed after it.
class Dialogs : public ::testing::Test {
  protected:
    PrivateEnvironment env;
    UsersProject project;
};

// Walks a two-level tree, applications on top and their actions below, comparing column 0 exactly
// and with case. The application must be given as the tree shows it, "TESTAPP" and not "TestApp".
// Gives nullptr when either level has no match, so check the result before using it.
QTreeWidgetItem *findAction(QTreeWidget *tree, const QString &app, const QString &action) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *a = tree->topLevelItem(i);
        if (a->text(0) != app)
            continue;
        for (int j = 0; j < a->childCount(); ++j)
            if (a->child(j)->text(0) == action)
                return a->child(j);
    }
    return nullptr;
}

// Matches the whole text; of several equal items the first is returned, and nullptr when there is
// none.
QListWidgetItem *findItem(QListWidget *list, const QString &text) {
    auto found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}
} // namespace

TEST_F(Dialogs, AdministratorGrantsAndRevokesAnAction) {
    zuzudaz::AdminDialog dlg(nullptr, project.db(), "ADMIN");
    auto *users = dlg.findChild<QTableWidget *>("UsersTable");
    ASSERT_TRUE(users);
    EXPECT_EQ(users->rowCount(), 5);
    auto *tree = dlg.findChild<QTreeWidget *>("ActionsTree");
    QTreeWidgetItem *ac = findAction(tree, "TESTAPP", "EditMode");
    ASSERT_TRUE(ac);
    // The items of the grant lists name only a user or a group; the current tree item decides
    // which action their check marks belong to. It is therefore selected before a mark is read or
    // changed.
    tree->setCurrentItem(ac);
    auto *grantUsers = dlg.findChild<QListWidget *>("GrantUsersList");
    auto *grantGroups = dlg.findChild<QListWidget *>("GrantGroupsList");
    QListWidgetItem *ivanov = findItem(grantUsers, "Ivanov");
    ASSERT_TRUE(ivanov);
    EXPECT_EQ(ivanov->checkState(), Qt::Unchecked);
    EXPECT_FALSE(project.db().isGranted("TestApp", "EditMode", "Ivanov"));
    // Changing the mark is enough: the row is expected in ALLOWS at once, with no button pressed
    // and the dialog still open.
    ivanov->setCheckState(Qt::Checked);
    EXPECT_EQ(countRows(project, "ALLOWS WHERE APPNAME = 'TESTAPP' AND ACTIONID = 23 AND USERNAME = 'IVANOV'"), 1);
    EXPECT_TRUE(project.db().isGranted("TestApp", "EditMode", "Ivanov"));

    // The user's own right and his group's add up. Ivanov belongs to Operators, so the marks go:
    // own and group, granted; group only, still granted; neither, refused. Clearing one mark must
    // not touch the other's row.
    QListWidgetItem *operators = findItem(grantGroups, "Operators");
    ASSERT_TRUE(operators);
    operators->setCheckState(Qt::Checked);
    EXPECT_TRUE(project.db().isGranted("TestApp", "EditMode", "Ivanov"));
    ivanov->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(project.db().isGranted("TestApp", "EditMode", "Ivanov")); // still through the group
    operators->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(project.db().isGranted("TestApp", "EditMode", "Ivanov"));

    // Tab indexes start at 0, so this is the third tab. These last steps only set the scene for
    // the picture, which is checked for being non-empty and not for its content.
    dlg.findChild<QTabWidget *>("Tabs")->setCurrentIndex(2);
    tree->setCurrentItem(findAction(tree, "TESTAPP", "DC"));
    EXPECT_FALSE(testing_support::grabToPng(&dlg, "Zuzudaz_AdminDialog").empty());
}

TEST_F(Dialogs, AdministratorAddsAUser) {
    zuzudaz::AdminDialog dlg(nullptr, project.db(), "ADMIN");
    // The driver has to exist before the button is clicked, because the new dialog opens and is
    // answered inside click(). By the time click() returns, fired() tells whether the dialog came
    // up at all.
    DialogDriver add([](QDialog *d) {
        d->findChild<QLineEdit *>("NameEdit")->setText("Кузнецов");
        d->findChild<QLineEdit *>("FullNameEdit")->setText("Кузьма Кузнецов");
        d->findChild<QComboBox *>("GroupCombo")->setCurrentText("Operators");
        d->findChild<QLineEdit *>("PasswordEdit")->setText("k1");
        d->findChild<QLineEdit *>("ConfirmPasswordEdit")->setText("k1");
        d->accept();
    });
    dlg.findChild<QPushButton *>("AddUserButton")->click();
    ASSERT_TRUE(add.fired());
    // The name typed as "Кузнецов" is looked up in upper case in USERNAME, while the group name
    // keeps its typed case.
    EXPECT_EQ(countRows(project, "USERLIST WHERE USERNAME = 'КУЗНЕЦОВ' AND GRPNAME = 'Operators' AND FLAGS = 2"), 1);
    EXPECT_TRUE(project.db().checkPassword("Кузнецов", "k1"));
    EXPECT_TRUE(project.db().isGranted("TestApp", "AC", "Кузнецов")); // the group's right
    // The open window must refresh its own table: five users at the start and the new one make
    // six.
    EXPECT_EQ(dlg.findChild<QTableWidget *>("UsersTable")->rowCount(), 6);
}

// The window's deletion runs the hook once the user is gone and shows its failure.
TEST_F(Dialogs, DeletingAUserRunsTheAfterDeletionHook) {
    zuzudaz::AdminDialog dlg(nullptr, project.db(), "ADMIN");
    std::vector<std::string> hooked;
    dlg.setAfterDeletionHook([&](const std::string &user, std::string &error) {
        hooked.push_back(user);
        error = "БД журналов недоступна";
        return false;
    });
    auto *users = dlg.findChild<QTableWidget *>("UsersTable");
    // The row is found by the upper-case name kept under Qt::UserRole, so the test does not depend
    // on the order of the table; -1 means no such user.
    int row = -1;
    for (int r = 0; r < users->rowCount(); ++r)
        if (users->item(r, 0)->data(Qt::UserRole).toString() == "IVANOV")
            row = r;
    ASSERT_GE(row, 0);
    // The delete button takes no name and works on the table's current row, so the row is selected
    // first.
    users->setCurrentCell(row, 0);
    // Answers are kept outside the test objects, so leftovers are dropped first. The queued ones
    // are used in order: Yes for the question, then Ok for the failure.
    platform::clearMessageAnswers();
    platform::queueMessageAnswer(platform::MessageAnswer::Yes); // the question
    platform::queueMessageAnswer(platform::MessageAnswer::Ok);  // the hook's failure
    dlg.findChild<QPushButton *>("DeleteUserButton")->click();
    EXPECT_EQ(hooked, std::vector<std::string>{"Ivanov"}) << "the name as typed";
    EXPECT_EQ(platform::messageBoxesAsked(), 2);
    // The hook returned false, yet the user stays deleted: its failure is reported and does not
    // undo the deletion.
    EXPECT_EQ(countRows(project, "USERLIST WHERE USERNAME = 'IVANOV'"), 0);
}

TEST_F(Dialogs, LoginDialogLooks) {
    zuzudaz::LoginDialog dlg(nullptr, {"Public", "ADMIN"}, "Пользователю \"Ivanov\" доступ запрещен", {});
    // The grab has to come before the visibility checks: isVisible() is false for every child of a
    // window that is not shown, and nothing else here shows the dialog.
    EXPECT_FALSE(testing_support::grabToPng(&dlg, "Zuzudaz_LoginDialog").empty());
    // What the picture shows: the caption, the message, the cached names, a masked password, the
    // buttons, and no error line yet.
    EXPECT_EQ(dlg.windowTitle(), "Вход в систему");
    auto *message = dlg.findChild<QLabel *>("MessageLabel");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), "Пользователю \"Ivanov\" доступ запрещен");
    auto *names = dlg.findChild<QComboBox *>("UserNameEdit");
    ASSERT_NE(names, nullptr);
    EXPECT_TRUE(names->isEditable());
    ASSERT_EQ(names->count(), 2);
    EXPECT_EQ(names->itemText(0), "Public");
    EXPECT_EQ(names->itemText(1), "ADMIN");
    auto *password = dlg.findChild<QLineEdit *>("PasswordEdit");
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(password->text().isEmpty());
    auto *buttons = dlg.findChild<QDialogButtonBox *>("Buttons");
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Ok), nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), "Вход");
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "Отмена");
    auto *error = dlg.findChild<QLabel *>("ErrorLabel");
    ASSERT_NE(error, nullptr);
    // The window is on screen by now, so false means that the label itself is hidden.
    EXPECT_FALSE(error->isVisible());
    // An empty name is refused on the dialog itself, with its text.
    names->setCurrentText("");
    buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), "Введите имя пользователя");
}

TEST_F(Dialogs, SetupDialogOfTheLibrary) {
    // The shared user is set before INITIALIZE, which takes the project's current user from there.
    project.shareUser("ADMIN");
    InitRecord rec(project.projectFile(), "TestApp", 1, 1);
    ASSERT_EQ(lib().INITIALIZE(0, &rec.rec), 0);
    // The values are copied out while the dialog is open, since its widgets cannot be relied on
    // after SETUP returns.
    bool adminEnabled = false, defaultEnabled = false;
    QString current;
    DialogDriver look([&](QDialog *d) {
        adminEnabled = d->findChild<QPushButton *>("AdminButton")->isEnabled();
        defaultEnabled = d->findChild<QCheckBox *>("DefaultUserCheck")->isEnabled();
        current = d->findChild<QLabel *>("CurrentUserLabel")->text();
        testing_support::grabToPng(d, "Zuzudaz_SetupDialog");
        d->reject();
    });
    // SETUP answers 0 although the dialog was rejected; -1 is kept for a library that is not
    // initialised, as the last check shows.
    EXPECT_EQ(lib().SETUP(0), 0);
    EXPECT_TRUE(look.fired());
    EXPECT_TRUE(adminEnabled);
    EXPECT_TRUE(defaultEnabled);
    EXPECT_EQ(current, "Текущий пользователь: ADMIN");
    lib().DEINITIALIZE(0);
    EXPECT_EQ(lib().SETUP(0), -1);
}

TEST_F(Dialogs, UserChangesHisPasswordAndBecomesTheDefaultUser) {
    project.shareUser("Petrov");
    InitRecord rec(project.projectFile(), "TestApp", 1, 1);
    ASSERT_EQ(lib().INITIALIZE(0, &rec.rec), 0);
    auto changePassword = [](QDialog *setup, const QString &oldPw, const QString &newPw) {
        // A second driver nested in the one for the settings dialog: the password dialog opens on
        // top of it during the click. The confirmation repeats the new password, so a mismatch of
        // the two is never what refuses the change.
        DialogDriver pw([&](QDialog *d) {
            d->findChild<QLineEdit *>("OldPasswordEdit")->setText(oldPw);
            d->findChild<QLineEdit *>("NewPasswordEdit")->setText(newPw);
            d->findChild<QLineEdit *>("ConfirmPasswordEdit")->setText(newPw);
            d->accept();
        });
        setup->findChild<QPushButton *>("ChangePasswordButton")->click();
        EXPECT_TRUE(pw.fired());
    };
    DialogDriver setup([&](QDialog *d) {
        EXPECT_FALSE(d->findChild<QPushButton *>("AdminButton")->isEnabled()); // not an administrator
        changePassword(d, "wrong", "first");                                   // refused
        changePassword(d, UsersProject::kPassword, "n3w-пароль");
        d->findChild<QCheckBox *>("DefaultUserCheck")->setChecked(true);
        // Rejecting does not take back the check mark or the password change: both took effect
        // when made, as the checks after SETUP show.
        d->reject();
    });
    EXPECT_EQ(lib().SETUP(0), 0);
    ASSERT_TRUE(setup.fired());
    EXPECT_FALSE(project.db().checkPassword("Petrov", "first"));
    EXPECT_TRUE(project.db().checkPassword("Petrov", "n3w-пароль"));
    lib().DEINITIALIZE(0);
    // The default user logs in by himself next time, by a token of his own.
    auto def = zuzudaz::readDefaultUser(project.projectFile());
    ASSERT_TRUE(def);
    EXPECT_EQ(def->token.size(), 64u);
    // The entry must not be a copy of the stored password hash, or reading it would disclose that
    // hash.
    EXPECT_NE(def->token, project.db().findUser("Petrov")->passwordHash);
    // With the shared user emptied, nobody is logged in to the project, so the name "Petrov" below
    // can only come from the default user entry.
    project.shareUser("");
    ASSERT_EQ(lib().INITIALIZE(0, &rec.rec), 0);
    EXPECT_STREQ(lib().GETBASEUSERNAME(0), "Petrov");

    // He stops being the default user: his token is revoked, and put back it logs nobody in.
    DialogDriver off([&](QDialog *d) {
        d->findChild<QCheckBox *>("DefaultUserCheck")->setChecked(false);
        d->reject();
    });
    EXPECT_EQ(lib().SETUP(0), 0);
    ASSERT_TRUE(off.fired());
    lib().DEINITIALIZE(0);
    EXPECT_FALSE(zuzudaz::readDefaultUser(project.projectFile()));
    // Clearing the mark has two effects, checked apart: the project's entry is gone, and the
    // database no longer knows the token.
    EXPECT_FALSE(project.db().userOfToken(def->token));
    // The old token, still held in def, is written back under the right name. Only the revocation
    // in the database can now stop the login, not a missing entry.
    ASSERT_TRUE(zuzudaz::writeDefaultUser(project.projectFile(), "Petrov", def->token));
    project.shareUser("");
    // The record enables dialogs, so INITIALIZE offers a login when no user is found. The driver
    // must be ready before that call; rejecting the dialog leaves the public user.
    DialogDriver login([](QDialog *d) { d->reject(); }); // asked to log in: nobody came in by himself
    ASSERT_EQ(lib().INITIALIZE(0, &rec.rec), 0);
    EXPECT_TRUE(login.fired());
    EXPECT_STREQ(lib().GETBASEUSERNAME(0), "Public");
    lib().DEINITIALIZE(0);
}
