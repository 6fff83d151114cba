/*
 * Qt dialogs through which a user manages his own login and an administrator edits users, groups
 * and rights. The first works through the session, so a login or logout goes through its rules;
 * the administrator's dialog writes straight to the session's users database. There each slot asks
 * for input, runs the database call inside one wrapper that turns exceptions into a message box,
 * then refills the views from the database. The user form and the password dialogs only collect
 * input, and their caller does the writing.
 */
#include "SetupDialog.h"

#include "LoginDialog.h"
#include "Session.h"
#include "UserListIni.h"
#include "UsersDb.h"

#include "Platform/Log.h"
#include "Platform/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zuzudaz {
namespace {
// Strings of the library are UTF-8, which is what fromStdString expects; s() below is the way
// back.
QString q(const std::string &s) {
    return QString::fromStdString(s);
}
std::string s(const QString &q) {
    return q.toStdString();
}

// The object name stays fixed whatever the visible text says, so a widget can be looked up by it.
// The parent owns the button.
QPushButton *button(QWidget *parent, const char *objectName, const QString &text) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    return b;
}

// The limit counts characters of the edit field, not bytes: 39 Cyrillic letters fit although they
// take 78 bytes in UTF-8.
constexpr int kMaxUserNameChars = 39;
} // namespace

// ---------------------------------------------------------------------------------------------
UserSetupDialog::UserSetupDialog(QWidget *parent, Session &session) : QDialog(parent), session_(session) {
    setObjectName("UserSetupDialog");
    setWindowTitle("Настройки пользователя");
    auto *layout = new QVBoxLayout(this);
    current_ = new QLabel(this);
    current_->setObjectName("CurrentUserLabel");
    layout->addWidget(current_);
    default_ = new QCheckBox("Входить автоматически под этим пользователем", this);
    default_->setObjectName("DefaultUserCheck");
    layout->addWidget(default_);
    auto *row = new QHBoxLayout;
    auto *change = button(this, "ChangeUserButton", "Сменить пользователя...");
    password_ = button(this, "ChangePasswordButton", "Сменить пароль...");
    logout_ = button(this, "LogoutButton", "Выйти");
    row->addWidget(change);
    row->addWidget(password_);
    row->addWidget(logout_);
    layout->addLayout(row);
    admin_ = button(this, "AdminButton", "Администрирование...");
    layout->addWidget(admin_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText("Закрыть");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The slots are connected before the first refresh(), so that call has to fill the check box
    // without setting off its toggled handler; it blocks the signals for this.
    connect(change, &QPushButton::clicked, this, &UserSetupDialog::changeUser);
    connect(password_, &QPushButton::clicked, this, &UserSetupDialog::changePassword);
    connect(logout_, &QPushButton::clicked, this, &UserSetupDialog::logout);
    connect(admin_, &QPushButton::clicked, this, &UserSetupDialog::administer);
    // Stores or removes the automatic login as soon as the box is clicked; there is no OK button
    // to confirm it. The exception is caught here because it must not travel through Qt's event
    // loop.
    connect(default_, &QCheckBox::toggled, this, [this](bool on) {
        try {
            session_.setDefaultUser(session_.baseUser(), on);
        } catch (const std::exception &e) {
            platform::showMessageBox("Ошибка!", e.what(), platform::MessageIcon::Error, platform::MessageButtons::Ok,
                                     this);
        }
    });
    refresh();
}

// Brings the label, check box and buttons in line with the session's current user. Each slot that
// may change the user or his record calls it at the end.
void UserSetupDialog::refresh() {
    std::string base = session_.baseUser();
    std::optional<UserRecord> u;
    // A failed lookup is only logged. The record then stays empty, which leaves the dialog open
    // with the buttons that need a user disabled.
    try {
        if (!base.empty())
            u = session_.db().findUser(base);
    } catch (const std::exception &e) {
        platform::log::error(std::string("Zuzudaz: ") + e.what());
    }
    // True only for a user who is found in the database and is not the public one. The tests below
    // rely on it: they read the record only after this has proved that there is one.
    bool real = u && u->userName != kPublicUser;
    current_->setText("Текущий пользователь: " + (base.empty() ? QString("нет") : q(base)));
    // setChecked emits toggled when the state changes, and the handler would then write the
    // setting that was just read. The blocker holds until the function returns.
    QSignalBlocker block(default_);
    default_->setEnabled(real);
    default_->setChecked(real && session_.isDefaultUser(base));
    // An administrator may change his password without the flag; others need it set in their
    // record.
    password_->setEnabled(real && (u->isAdmin() || (u->flags & kUserMayChangePassword)));
    logout_->setEnabled(real);
    admin_->setEnabled(real && u->isAdmin());
}

void UserSetupDialog::changeUser() {
    // The names offered come from the cached list of the project, not from a query to the users
    // database.
    QStringList names;
    for (const std::string &n : readCacheList(session_.projectFile()))
        names << q(n);
    // The dialog calls back with what was typed and the login happens inside that call, so the
    // result of exec() is not needed. refresh() shows the user in force, whether he changed or
    // not.
    LoginDialog dlg(this, names, {}, [this](const QString &name, const QString &password, QString *error) {
        return session_.loginAsBase(s(name), s(password), error);
    });
    dlg.exec();
    refresh();
}

void UserSetupDialog::changePassword() {
    std::string base = session_.baseUser();
    // The name is taken once, before the dialog opens, so the password is changed for the user
    // shown in it, even if the project's user changes meanwhile.
    PasswordDialog dlg(this, q(base), true);
    if (dlg.exec() != QDialog::Accepted)
        return;
    QString error;
    try {
        // The false means that the user acts for himself, so the old password goes along. A
        // refusal arrives as false with a text, a failure of the database as an exception; both
        // end in a message box.
        if (!session_.changePassword(base, s(dlg.oldPassword()), s(dlg.newPassword()), false, &error))
            platform::showMessageBox("Ошибка!", error, platform::MessageIcon::Error, platform::MessageButtons::Ok,
                                     this);
    } catch (const std::exception &e) {
        platform::showMessageBox("Ошибка!", e.what(), platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
    }
    refresh();
}

void UserSetupDialog::logout() {
    session_.dropUser();
    refresh();
}

void UserSetupDialog::administer() {
    // The administrator may have changed his own record here, so the buttons are worked out again
    // afterwards.
    AdminDialog dlg(this, session_.db(), session_.baseUser());
    dlg.exec();
    refresh();
}

// ---------------------------------------------------------------------------------------------
AdminDialog::AdminDialog(QWidget *parent, UsersDb &db, const std::string &currentUser)
    : QDialog(parent), db_(db), currentUser_(currentUser) {
    setObjectName("AdminDialog");
    setWindowTitle("Пользователи и права");
    resize(760, 480);
    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName("Tabs");
    layout->addWidget(tabs);

    // Users.
    auto *usersPage = new QWidget(tabs);
    auto *ul = new QVBoxLayout(usersPage);
    users_ = new QTableWidget(0, 6, usersPage);
    users_->setObjectName("UsersTable");
    // The order of these six titles must match the order of the cells built in reloadUsers().
    users_->setHorizontalHeaderLabels(
        {"Имя", "Полное имя", "Группа", "Администратор", "Может менять пароль", "Последний вход"});
    users_->setSelectionBehavior(QAbstractItemView::SelectRows);
    users_->setSelectionMode(QAbstractItemView::SingleSelection);
    // With editing in place switched off, a double click is free to open the edit dialog, and the
    // table changes only through the database.
    users_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    users_->horizontalHeader()->setStretchLastSection(true);
    users_->verticalHeader()->hide();
    ul->addWidget(users_);
    auto *ub = new QHBoxLayout;
    auto *addU = button(usersPage, "AddUserButton", "Добавить...");
    auto *editU = button(usersPage, "EditUserButton", "Изменить...");
    auto *pwU = button(usersPage, "SetPasswordButton", "Пароль...");
    auto *delU = button(usersPage, "DeleteUserButton", "Удалить");
    for (auto *b : {addU, editU, pwU, delU})
        ub->addWidget(b);
    ub->addStretch();
    ul->addLayout(ub);
    tabs->addTab(usersPage, "Пользователи");
    connect(addU, &QPushButton::clicked, this, &AdminDialog::addUser);
    connect(editU, &QPushButton::clicked, this, &AdminDialog::editUser);
    // The slot takes no arguments and works on the current row, which the double click has just
    // set.
    connect(users_, &QTableWidget::cellDoubleClicked, this, &AdminDialog::editUser);
    connect(pwU, &QPushButton::clicked, this, &AdminDialog::setUserPassword);
    connect(delU, &QPushButton::clicked, this, &AdminDialog::deleteUser);

    // Groups.
    auto *groupsPage = new QWidget(tabs);
    auto *gl = new QVBoxLayout(groupsPage);
    groups_ = new QListWidget(groupsPage);
    groups_->setObjectName("GroupsList");
    gl->addWidget(groups_);
    auto *gb = new QHBoxLayout;
    auto *addG = button(groupsPage, "AddGroupButton", "Добавить...");
    auto *delG = button(groupsPage, "DeleteGroupButton", "Удалить");
    gb->addWidget(addG);
    gb->addWidget(delG);
    gb->addStretch();
    gl->addLayout(gb);
    tabs->addTab(groupsPage, "Группы");
    connect(addG, &QPushButton::clicked, this, &AdminDialog::addGroup);
    connect(delG, &QPushButton::clicked, this, &AdminDialog::deleteGroup);

    // Rights.
    auto *rightsPage = new QWidget(tabs);
    auto *rl = new QHBoxLayout(rightsPage);
    actions_ = new QTreeWidget(rightsPage);
    actions_->setObjectName("ActionsTree");
    actions_->setHeaderLabels({"Приложение / действие", "Описание"});
    actions_->setColumnWidth(0, 220);
    // Stretch 3 here against 2 for the right column: about 60% of the width goes to the tree and
    // 40% to the grant lists.
    rl->addWidget(actions_, 3);
    auto *right = new QVBoxLayout;
    actionLabel_ = new QLabel("Выберите действие", rightsPage);
    actionLabel_->setObjectName("ActionLabel");
    actionLabel_->setWordWrap(true);
    right->addWidget(actionLabel_);
    right->addWidget(new QLabel("Разрешено пользователям:", rightsPage));
    grantUsers_ = new QListWidget(rightsPage);
    grantUsers_->setObjectName("GrantUsersList");
    right->addWidget(grantUsers_);
    right->addWidget(new QLabel("Разрешено группам:", rightsPage));
    grantGroups_ = new QListWidget(rightsPage);
    grantGroups_->setObjectName("GrantGroupsList");
    right->addWidget(grantGroups_);
    rl->addLayout(right, 2);
    tabs->addTab(rightsPage, "Права");
    connect(actions_, &QTreeWidget::currentItemChanged, this, &AdminDialog::showGrants);
    // itemChanged also fires when showGrants() fills the lists from code; loading_ is what tells
    // that apart from a click by the user.
    connect(grantUsers_, &QListWidget::itemChanged, this, [this] { grantChanged(grantUsers_, false); });
    connect(grantGroups_, &QListWidget::itemChanged, this, [this] { grantChanged(grantGroups_, true); });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText("Закрыть");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    reload();
}

// Runs one piece of database work and shows any standard exception to the user. True means that f
// ran to its end; on false, whatever it had filled before the throw stays as it was, so callers
// that need the result must check.
bool AdminDialog::run(const std::function<void()> &f) {
    try {
        f();
        return true;
    } catch (const std::exception &e) {
        platform::showMessageBox("Ошибка!", QString::fromStdString(e.what()), platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, this);
        return false;
    }
}

void AdminDialog::reload() {
    reloadUsers();
    reloadGroups();
    reloadActions();
}

void AdminDialog::reloadUsers() {
    run([&] {
        // The list is read before the table is touched, so if the query throws, the old rows stay
        // on screen.
        auto list = db_.users();
        users_->setRowCount(static_cast<int>(list.size()));
        int row = 0;
        for (const UserRecord &u : list) {
            QStringList cells{q(u.name),
                              q(u.fullName),
                              q(u.group),
                              u.isAdmin() ? "да" : "",
                              (u.flags & kUserMayChangePassword) ? "да" : "",
                              q(u.lastEnter)};
            for (int c = 0; c < cells.size(); ++c) {
                auto *item = new QTableWidgetItem(cells[c]);
                // The first column shows the name as typed but carries the database key in
                // UserRole. selectedUser() reads the key from there, so the shown text can differ
                // from it.
                if (c == 0)
                    item->setData(Qt::UserRole, q(u.userName));
                // The table takes ownership of the item and deletes the one that was in the cell
                // before.
                users_->setItem(row, c, item);
            }
            ++row;
        }
        users_->resizeColumnsToContents();
    });
}

void AdminDialog::reloadGroups() {
    run([&] {
        groups_->clear();
        for (const std::string &g : db_.groups())
            groups_->addItem(q(g));
    });
}

void AdminDialog::reloadActions() {
    run([&] {
        actions_->clear();
        // The tree has two levels: applications at the top, their actions below. showGrants() and
        // grantChanged() recognise an action by its having a parent, so another level would break
        // both.
        for (const ApplicationRecord &a : db_.applications()) {
            auto *app = new QTreeWidgetItem(actions_, {q(a.appName), q(a.description)});
            for (const ActionRecord &act : db_.actions(a.appName)) {
                auto *item = new QTreeWidgetItem(app, {q(act.name), q(act.description)});
                // Grants are looked up by application and action id together, so each action item
                // carries both. They sit in column 0, where the readers expect them.
                item->setData(0, Qt::UserRole, act.id);
                item->setData(0, Qt::UserRole + 1, q(a.appName));
            }
        }
        actions_->expandAll();
    });
    // Rebuilding the tree drops the selected action. This call empties and disables the grant
    // lists to match, and it runs even when the reading failed.
    showGrants();
}

// Shows who holds the selected action: every user and group is listed, with a tick where a grant
// exists. Without an action selected, or with an application selected, both lists are empty and
// disabled.
void AdminDialog::showGrants() {
    // While this is set, grantChanged() returns at once. Otherwise each setCheckState below would
    // write half-filled lists back to the database. Both ways out of the function must clear it;
    // run() catches the exceptions that would skip the last line.
    loading_ = true;
    grantUsers_->clear();
    grantGroups_->clear();
    QTreeWidgetItem *item = actions_->currentItem();
    bool isAction = item && item->parent();
    grantUsers_->setEnabled(isAction);
    grantGroups_->setEnabled(isAction);
    if (!isAction) {
        actionLabel_->setText("Выберите действие");
        loading_ = false;
        return;
    }
    std::string app = s(item->data(0, Qt::UserRole + 1).toString());
    int id = item->data(0, Qt::UserRole).toInt();
    actionLabel_->setText(q(app) + ": " + item->text(0));
    run([&] {
        auto users = db_.grantedUsers(app, id);
        for (const UserRecord &u : db_.users()) {
            auto *li = new QListWidgetItem(q(u.name), grantUsers_);
            li->setData(Qt::UserRole, q(u.userName));
            li->setFlags(li->flags() | Qt::ItemIsUserCheckable);
            // Granted users are matched by key, not by the displayed name; groups below have only
            // their name to match by.
            bool on = std::find(users.begin(), users.end(), u.userName) != users.end();
            li->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            // The tick shows the stored grant alone, so an administrator may appear unticked; the
            // tooltip explains that he is allowed anyway.
            if (u.isAdmin())
                li->setToolTip("Администратору разрешены все действия");
        }
        auto groups = db_.grantedGroups(app, id);
        for (const std::string &g : db_.groups()) {
            auto *li = new QListWidgetItem(q(g), grantGroups_);
            li->setFlags(li->flags() | Qt::ItemIsUserCheckable);
            bool on = std::find(groups.begin(), groups.end(), g) != groups.end();
            li->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    });
    loading_ = false;
}

// Saves a tick at once, without an OK button. The action comes from the tree's current item, the
// same one showGrants() filled the lists for.
void AdminDialog::grantChanged(QListWidget *list, bool groups) {
    if (loading_)
        return;
    QTreeWidgetItem *item = actions_->currentItem();
    if (!item || !item->parent())
        return;
    std::string app = s(item->data(0, Qt::UserRole + 1).toString());
    int id = item->data(0, Qt::UserRole).toInt();
    // The state of the whole list is written, not just the changed row: with 5 users listed, one
    // click makes 5 calls. Each has its own run(), so a failure is reported for that row and the
    // others are still written.
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *li = list->item(i);
        bool on = li->checkState() == Qt::Checked;
        run([&] {
            // A group is addressed by its visible text, a user by the key stored in the item,
            // since his text is the name as typed.
            if (groups)
                db_.setGroupGrant(app, id, s(li->text()), on);
            else
                db_.setUserGrant(app, id, s(li->data(Qt::UserRole).toString()), on);
        });
    }
}

// Returns the database key of the current row, or an empty string when there is none. Callers take
// the empty string as nothing to do.
QString AdminDialog::selectedUser() const {
    int row = users_->currentRow();
    if (row < 0 || !users_->item(row, 0))
        return {};
    return users_->item(row, 0)->data(Qt::UserRole).toString();
}

void AdminDialog::addUser() {
    QStringList groups;
    // If the groups cannot be read, the dialog still opens after the message, offering just the
    // blank group.
    run([&] {
        for (const std::string &g : db_.groups())
            groups << q(g);
    });
    UserEditDialog dlg(this, groups, true);
    if (dlg.exec() != QDialog::Accepted)
        return;
    run([&] {
        // False means that the name is taken; other failures come as exceptions and are shown by
        // run().
        if (!db_.addUser(s(dlg.name()), s(dlg.fullName()), s(dlg.group()), dlg.flags(), s(dlg.password())))
            platform::showMessageBox("Ошибка!", "Пользователь \"" + dlg.name() + "\" уже есть",
                                     platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
    });
    reloadUsers();
    // The grant lists contain every user, so the new one has to appear there too.
    showGrants();
}

void AdminDialog::editUser() {
    QString key = selectedUser();
    if (key.isEmpty())
        return;
    std::optional<UserRecord> u;
    QStringList groups;
    // The record is read afresh rather than taken from the table. The edit ends here if the
    // reading fails or if the user is no longer in the database.
    if (!run([&] {
            u = db_.findUser(s(key));
            for (const std::string &g : db_.groups())
                groups << q(g);
        }) ||
        !u)
        return;
    UserEditDialog dlg(this, groups, false);
    dlg.setValues(q(u->name), q(u->fullName), q(u->group), u->flags);
    if (dlg.exec() != QDialog::Accepted)
        return;
    int flags = dlg.flags();
    // Keeps an administrator from locking himself out. Names are compared upper-cased, so "Ivan"
    // and "IVAN" count as the same user. After the message only the administrator flag is put
    // back; the other edits are still saved.
    if (upperName(u->name) == upperName(currentUser_) && u->isAdmin() && !(flags & kUserAdmin)) {
        platform::showMessageBox("Ошибка!", "Нельзя снять права администратора с самого себя",
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        flags |= kUserAdmin;
    }
    // The key says which record to update. The name is not passed, which is why the form keeps
    // that field disabled when editing.
    run([&] { db_.updateUser(u->userName, s(dlg.fullName()), s(dlg.group()), flags); });
    reloadUsers();
}

void AdminDialog::setUserPassword() {
    QString key = selectedUser();
    if (key.isEmpty())
        return;
    // The false is for setting a password as administrator: only the new one is read, and the old
    // one plays no part.
    PasswordDialog dlg(this, key, false);
    if (dlg.exec() != QDialog::Accepted)
        return;
    run([&] { db_.setPassword(s(key), s(dlg.newPassword())); });
}

void AdminDialog::deleteUser() {
    QString key = selectedUser();
    if (key.isEmpty())
        return;
    // The public user and the administrator's own account are refused before any question is
    // asked. The key is already upper-cased, while the current user's name may be as typed, hence
    // upperName.
    if (s(key) == kPublicUser || upperName(s(key)) == upperName(currentUser_)) {
        platform::showMessageBox("Ошибка!", "Этого пользователя удалить нельзя", platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, this);
        return;
    }
    if (!platform::showMessageBox("Подтверждение", "Удалить пользователя \"" + key + "\"?",
                                  platform::MessageIcon::Question, platform::MessageButtons::YesNo, this))
        return;
    // The name as the user typed it (what the library reports for him); the key is upper-cased.
    std::string typed = s(key);
    // This has to come before the deletion, which takes the record away. If the lookup fails or
    // the name is empty, the key is used instead.
    run([&] {
        if (auto u = db_.findUser(s(key)); u && !u->name.empty())
            typed = u->name;
    });
    // The callback is optional and runs only once the deletion has succeeded. It gets the typed
    // name and explains a false result through error.
    if (run([&] { db_.deleteUser(s(key)); }) && afterDeletion_) {
        std::string error;
        if (!afterDeletion_(typed, error))
            platform::showMessageBox("Ошибка!", QString::fromStdString(error), platform::MessageIcon::Error,
                                     platform::MessageButtons::Ok, this);
    }
    reloadUsers();
    showGrants();
}

void AdminDialog::addGroup() {
    bool ok = false;
    QString name =
        QInputDialog::getText(this, "Новая группа", "Название группы:", QLineEdit::Normal, {}, &ok).trimmed();
    // Cancelling and entering nothing but spaces both end here silently, as the name is already
    // trimmed.
    if (!ok || name.isEmpty())
        return;
    run([&] {
        if (!db_.addGroup(s(name)))
            platform::showMessageBox("Ошибка!", "Группа \"" + name + "\" уже есть", platform::MessageIcon::Error,
                                     platform::MessageButtons::Ok, this);
    });
    reloadGroups();
    showGrants();
}

void AdminDialog::deleteGroup() {
    QListWidgetItem *item = groups_->currentItem();
    if (!item)
        return;
    QString name = item->text();
    if (!platform::showMessageBox("Подтверждение", "Удалить группу \"" + name + "\"?", platform::MessageIcon::Question,
                                  platform::MessageButtons::YesNo, this))
        return;
    run([&] { db_.deleteGroup(s(name)); });
    // Everything is reloaded because groups show up in the users table and in the grant lists as
    // well. The tree is rebuilt too, so the selected action has to be chosen again.
    reload();
}

// ---------------------------------------------------------------------------------------------
UserEditDialog::UserEditDialog(QWidget *parent, const QStringList &groups, bool adding)
    : QDialog(parent), adding_(adding) {
    setObjectName("UserEditDialog");
    setWindowTitle(adding ? "Новый пользователь" : "Пользователь");
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    name_ = new QLineEdit(this);
    name_->setObjectName("NameEdit");
    name_->setMaxLength(kMaxUserNameChars);
    // The name can be typed only for a new user; for an existing one it just shows whose record is
    // open.
    name_->setEnabled(adding);
    fullName_ = new QLineEdit(this);
    fullName_->setObjectName("FullNameEdit");
    fullName_->setMaxLength(255);
    group_ = new QComboBox(this);
    group_->setObjectName("GroupCombo");
    // The blank first entry stands for no group.
    group_->addItem(QString());
    group_->addItems(groups);
    admin_ = new QCheckBox("Администратор", this);
    admin_->setObjectName("AdminCheck");
    mayChange_ = new QCheckBox("Может менять свой пароль", this);
    mayChange_->setObjectName("MayChangePasswordCheck");
    // The default for a new user; when editing, setValues() replaces it with the stored flag.
    mayChange_->setChecked(true);
    form->addRow("Имя:", name_);
    form->addRow("Полное имя:", fullName_);
    form->addRow("Группа:", group_);
    form->addRow(admin_);
    form->addRow(mayChange_);
    // The password fields exist only when adding. password() and accept() depend on this and must
    // not touch them otherwise.
    if (adding) {
        password1_ = passwordEdit(this, "PasswordEdit");
        password2_ = passwordEdit(this, "ConfirmPasswordEdit");
        form->addRow("Пароль:", password1_);
        form->addRow("Подтверждение:", password2_);
    }
    layout->addLayout(form);
    error_ = addErrorLine(this, layout);
    addOkCancel(this, layout);
}

void UserEditDialog::setValues(const QString &name, const QString &fullName, const QString &group, int flags) {
    name_->setText(name);
    fullName_->setText(fullName);
    // A group missing from the list is added first. Without its entry, setCurrentText would leave
    // the combo box on the blank one, and pressing OK would take the user out of his group.
    if (group_->findText(group) < 0)
        group_->addItem(group);
    group_->setCurrentText(group);
    // The whole value is kept because the form shows only two of its flags; flags() needs the
    // rest.
    flags_ = flags;
    admin_->setChecked(flags & kUserAdmin);
    mayChange_->setChecked(flags & kUserMayChangePassword);
}

QString UserEditDialog::name() const {
    return name_->text().trimmed();
}
QString UserEditDialog::fullName() const {
    return fullName_->text().trimmed();
}
QString UserEditDialog::group() const {
    return group_->currentText();
}
QString UserEditDialog::password() const {
    return password1_ ? password1_->text() : QString();
}

int UserEditDialog::flags() const {
    // Starts from the stored value with the two visible flags cleared, then sets them from the
    // boxes, so bits the form does not show pass through an edit unchanged.
    int f = flags_ & ~(kUserAdmin | kUserMayChangePassword);
    if (admin_->isChecked())
        f |= kUserAdmin | kUserAdminMark;
    if (mayChange_->isChecked())
        f |= kUserMayChangePassword;
    return f;
}

void UserEditDialog::accept() {
    QString error;
    // Each check applies only when adding, so an edit goes straight to acceptance. Testing adding_
    // first also keeps the comparison of passwords away from fields that do not exist.
    if (adding_ && name().isEmpty())
        error = "Введите имя пользователя";
    else if (adding_ && upperName(s(name())) == kPublicUser)
        error = "Это имя занято";
    else if (adding_ && password1_->text() != password2_->text())
        error = "Пароли не совпадают";
    // Returning without calling QDialog::accept() keeps the dialog open with the input in place,
    // so exec() reports Accepted only for values that passed.
    if (!error.isEmpty()) {
        showError(error_, error);
        return;
    }
    QDialog::accept();
}

} // namespace zuzudaz
