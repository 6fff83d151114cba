#include "Session.h"

#include "LoginDialog.h"
#include "Secrets.h"
#include "SetupDialog.h"
#include "UserListIni.h"

#include "Platform/Cp1251.h"
#include "Platform/InstallSettings.h"
#include "Platform/Log.h"
#include "Platform/MainThread.h"
#include "Platform/MessageBox.h"
#include "Platform/Settings.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QWidget>
#include <chrono>
#include <thread>

namespace zuzudaz {
namespace {
constexpr const char *kCaption = "Права пользователей";

std::string pathFromRecord(const char *text) {
    if (!text || !*text)
        return {};
    // Texts of the record are windows-1251; a path that exists as given is taken as it is.
    std::string raw = text;
    if (QFileInfo::exists(QFile::decodeName(raw.c_str())))
        return QFile::decodeName(raw.c_str()).toStdString();
    return platform::fromCp1251(raw);
}

} // namespace

Session &session() {
    static Session *s = new Session; // lives as long as the library is loaded
    return *s;
}

Session::Session() = default;
Session::~Session() = default;

QWidget *Session::parentFor(TZWindow window) {
    if (!platform::guiAvailable())
        return nullptr;
    if (window) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (reinterpret_cast<TZWindow>(w) == window ||
                (w->internalWinId() && static_cast<TZWindow>(w->internalWinId()) == window))
                return w;
        }
    }
    return QApplication::activeWindow();
}

bool Session::dialogsAllowed() const {
    return messageEnable_ != 0 && platform::guiAvailable();
}

int32_t Session::initialize(TZWindow window, const TSh_Init *init) {
    if (!init) {
        platform::log::error("Zuzudaz INITIALIZE: no init record");
        return -1;
    }
    if (init->OkValue < 0 || init->OkValue > kMaxOkValue) {
        platform::log::error("Zuzudaz INITIALIZE: OkValue " + std::to_string(init->OkValue) + " lies outside 0 to " +
                             std::to_string(kMaxOkValue));
        return -1;
    }
    if (initialised_)
        deinitialize();
    std::string appId = init->Appl_ID ? platform::fromCp1251(init->Appl_ID) : std::string();
    std::string project = pathFromRecord(init->ProjFile);
    if (appId.empty() || project.empty()) {
        platform::log::error("Zuzudaz INITIALIZE: the application name or the project file is missing");
        return -1;
    }
    {
        std::lock_guard lock(m_);
        window_ = window ? window : init->hApplication;
        projectFile_ = project;
        libFile_ = pathFromRecord(init->LibFile);
        appName_ = upperName(appId);
        messageEnable_ = init->MessageEnable;
        waitShow_ = init->WaitShow;
        callback_ = init->CB_UserChange;
        okValue_ = init->OkValue;
        code_ = projectRegistryCode(projectFile_);
        base_.clear();
        override_.clear();
        basePublic_ = false;
    }
    QString error;
    if (!connectDb(&error)) {
        platform::log::error("Zuzudaz: " + error.toStdString());
        if (messageEnable_)
            platform::showMessageBox("Ошибка!", "Не удалось подключиться к базе данных пользователей.\n" + error,
                                     platform::MessageIcon::Error, platform::MessageButtons::Ok, parentFor(window_));
        return -1;
    }
    registerOwnTable();
    shared_ = std::make_unique<SharedUser>(code_);
    if (QCoreApplication::instance()) {
        // The notices arrive on this thread, where the callback then runs.
        shared_->listen();
        QObject::connect(shared_.get(), &SharedUser::notified, shared_.get(), [this] { onNotified(); });
    }
    initialised_ = true;
    chooseUserAtStart();
    platform::log::info("Zuzudaz: " + appName_ + " initialised, user \"" + actingUser() + "\"");
    return 0;
}

bool Session::connectDb(QString *error) {
    UserListConfig config;
    std::string err;
    if (!readUserList(projectFile_, &config, &err)) {
        *error = QString::fromStdString(err);
        return false;
    }
    fb::ConnectParams params = connectParams(projectFile_, config);
    if (params.password.empty() && !install::available()) {
        *error = QString::fromStdString(install::missingText());
        return false;
    }
    int attempts = dbConnectsCount();
    for (int i = 0; i < attempts; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::seconds(5));
        try {
            db_.open(params);
            return true;
        } catch (const fb::Error &e) {
            *error = QString::fromStdString(errorText(e));
            platform::log::warning("Zuzudaz: users database not reached (attempt " + std::to_string(i + 1) + " of " +
                                   std::to_string(attempts) + "): " + error->toStdString());
        }
    }
    return false;
}

void Session::registerOwnTable() {
    // A program not registered yet brings its action table along (the one installed beside it).
    try {
        for (const ApplicationRecord &a : db_.applications())
            if (a.appName == appName_)
                return;
        std::string self = QFileInfo(QString::fromLocal8Bit("/proc/self/exe")).symLinkTarget().toStdString();
        ActionTable table = readActionTable(self);
        if (table.loaded && table.appName == appName_) {
            db_.registerApplication(table);
            platform::log::info("Zuzudaz: application " + appName_ + " registered from " + actionTablePath(self));
        }
    } catch (const std::exception &e) {
        platform::log::warning("Zuzudaz: application " + appName_ + " not registered: " + errorText(e));
    }
}

int32_t Session::deinitialize() {
    if (!initialised_)
        return -1;
    initialised_ = false;
    std::lock_guard lock(m_);
    shared_.reset();
    db_.close();
    base_.clear();
    override_.clear();
    callback_ = nullptr;
    return 0;
}

std::string Session::defaultUserKey() const {
    return code_;
}

void Session::chooseUserAtStart() {
    // 1. The user another program of this project already logged in.
    std::string name = shared_->read();
    if (!name.empty()) {
        if (auto u = db_.findUser(name)) {
            setBase(u->name, false);
            return;
        }
    }
    // 2. The project's default user from the settings store, by his token (never by a password
    // form: whoever reads the users table must not become anybody).
    if (auto def = readDefaultUser(projectFile_)) {
        auto u = db_.userOfToken(def->token);
        if (u && upperName(u->name) == upperName(def->name)) {
            db_.noteLogin(u->userName);
            setBase(u->name, true);
            return;
        }
        platform::log::warning("Zuzudaz: the default user's entry does not match the users database");
    }
    // 3. A login when dialogs are allowed.
    UserRecord user;
    if (dialogsAllowed() && promptLogin(window_, {}, {}, &user)) {
        setBase(user.name, true);
        return;
    }
    // 4. The public user.
    loginPublic();
}

bool Session::loginPublic() {
    UserRecord u;
    if (db_.checkPassword(kPublicUser, publicPassword(), &u)) {
        std::lock_guard lock(m_);
        base_ = u.name;
        basePublic_ = true;
        return true;
    }
    std::lock_guard lock(m_);
    base_.clear();
    basePublic_ = false;
    return false;
}

void Session::setBase(const std::string &name, bool share) {
    {
        std::lock_guard lock(m_);
        base_ = name;
        basePublic_ = false;
        override_.clear();
    }
    if (share && shared_)
        shared_->write(name);
}

std::string Session::actingUser() {
    std::lock_guard lock(m_);
    return override_.empty() ? base_ : override_;
}

std::string Session::baseUser() {
    std::lock_guard lock(m_);
    return base_;
}

bool Session::promptLogin(TZWindow window, const QString &message, const std::string &preset, UserRecord *user) {
    if (!platform::guiAvailable())
        return false;
    bool ok = false;
    QStringList names;
    for (const std::string &n : readCacheList(projectFile_))
        names << QString::fromStdString(n);
    platform::runOnMainThread([&] {
        LoginDialog dlg(parentFor(window), names, message,
                        [&](const QString &name, const QString &password, QString *) {
                            return db_.checkPassword(name.toStdString(), password.toStdString(), user);
                        });
        if (!preset.empty())
            dlg.setUserName(QString::fromStdString(preset));
        ok = dlg.exec() == QDialog::Accepted;
    });
    if (ok) {
        db_.noteLogin(user->userName);
        addToCacheList(projectFile_, user->name);
    }
    return ok;
}

int32_t Session::checkAction(TZWindow window, const std::string &action, uint8_t askLogin, uint8_t interactive) {
    if (!initialised_)
        return kRefused;
    if (!window)
        window = window_;
    {
        std::lock_guard lock(m_);
        override_.clear(); // an elevation covers one action
    }
    if (!db_.isActionRegistered(appName_, action))
        return kRefused;
    const bool dialogs = dialogsAllowed();

    // Interactive 255: the user may log in for this action first.
    if (interactive == 255 && dialogs) {
        UserRecord u;
        if (!promptLogin(window, QString::fromStdString("Действие \"" + action + "\""), actingUser(), &u))
            return kLoginFailed;
        std::lock_guard lock(m_);
        override_ = u.name;
    }
    std::string user = actingUser();
    if (!user.empty() && db_.isGranted(appName_, action, user))
        return okValue_;

    // Nobody (or only the public user) is logged in: a login is required.
    bool nobody = user.empty() || upperName(user) == kPublicUser;
    if (askLogin && nobody && interactive != 255) {
        UserRecord u;
        if (!dialogs || !promptLogin(window, "Требуется вход в систему", {}, &u))
            return kLoginFailed;
        setBase(u.name, true);
        announce(u.name);
        if (db_.isGranted(appName_, action, u.name))
            return okValue_;
        user = u.name;
    }
    if (!interactive)
        return kRefused;
    QString refusal = QString::fromStdString("Пользователю \"" + user + "\" доступ запрещен");
    if (dialogs && interactive != 255) {
        // Offer a login as another user for this action.
        UserRecord u;
        if (!promptLogin(window, refusal + ".\nВойдите под именем пользователя, которому это разрешено.", {}, &u))
            return kLoginFailed;
        {
            std::lock_guard lock(m_);
            override_ = u.name;
        }
        if (db_.isGranted(appName_, action, u.name))
            return okValue_;
        refusal = QString::fromStdString("Пользователю \"" + u.name + "\" доступ запрещен");
    }
    if (messageEnable_)
        platform::showMessageBox(kCaption, refusal, platform::MessageIcon::Warning, platform::MessageButtons::Ok,
                                 parentFor(window));
    return kRefused;
}

int32_t Session::registerAction(const std::string &action, const std::string &description) {
    if (!initialised_ || action.empty())
        return -1;
    if (QString::fromStdString(action).size() > 80)
        return -1;
    return db_.registerAction(appName_, action, description);
}

int32_t Session::isActionRegistered(const std::string &action) {
    if (!initialised_)
        return -1;
    return db_.isActionRegistered(appName_, action) ? 1 : 0;
}

void Session::announce(const std::string &name) {
    TCB_UserChange cb;
    {
        std::lock_guard lock(m_);
        cb = callback_;
    }
    if (!cb)
        return;
    std::string text = platform::toCp1251(name);
    auto call = [cb, text] {
        try {
            cb(text.c_str());
        } catch (...) {
            platform::log::error("Zuzudaz: the user-change callback raised an exception");
        }
    };
    SharedUser *context = shared_.get();
    if (!context || context->thread() == QThread::currentThread() || !QCoreApplication::instance())
        call();
    else
        QMetaObject::invokeMethod(context, call, Qt::QueuedConnection);
}

void Session::onNotified() {
    if (!initialised_ || !shared_)
        return;
    std::string name = shared_->read();
    std::string now;
    {
        std::lock_guard lock(m_);
        if (name == base_ || (name.empty() && basePublic_))
            return;
        override_.clear();
    }
    if (name.empty()) {
        loginPublic();
    } else {
        std::lock_guard lock(m_);
        base_ = name;
        basePublic_ = false;
    }
    announce(baseUser());
}

int32_t Session::changeUser(TZWindow window) {
    if (!initialised_)
        return -2;
    UserRecord u;
    if (!platform::guiAvailable() || !promptLogin(window ? window : window_, {}, {}, &u))
        return -1;
    setBase(u.name, true);
    announce(u.name);
    return 0;
}

bool Session::loginAsBase(const std::string &name, const std::string &password, QString *error) {
    UserRecord u;
    if (!db_.checkPassword(name, password, &u)) {
        if (error)
            *error = "Неверное имя пользователя или пароль";
        return false;
    }
    db_.noteLogin(u.userName);
    addToCacheList(projectFile_, u.name);
    setBase(u.name, true);
    announce(u.name);
    return true;
}

int32_t Session::dropUser() {
    if (!initialised_)
        return -1;
    if (shared_)
        shared_->write("");
    {
        std::lock_guard lock(m_);
        override_.clear();
    }
    loginPublic();
    announce(baseUser());
    return 0;
}

int32_t Session::setup(TZWindow window) {
    if (!initialised_ || !platform::guiAvailable())
        return -1;
    platform::runOnMainThread([&] {
        UserSetupDialog dlg(parentFor(window ? window : window_), *this);
        dlg.exec();
    });
    return 0;
}

void Session::setDefaultUser(const std::string &name, bool enabled) {
    // The token of the entry there was goes with it.
    if (auto old = readDefaultUser(projectFile_)) {
        try {
            db_.revokeToken(old->token);
        } catch (const std::exception &e) {
            platform::log::warning("Zuzudaz: the default user's token not revoked: " + errorText(e));
        }
    }
    if (!enabled) {
        clearDefaultUser(projectFile_);
        return;
    }
    if (auto u = db_.findUser(name))
        writeDefaultUser(projectFile_, u->name, db_.issueToken(u->userName));
}

bool Session::isDefaultUser(const std::string &name) {
    auto def = readDefaultUser(projectFile_);
    return def && upperName(def->name) == upperName(name);
}

bool Session::changePassword(const std::string &name, const std::string &oldPassword, const std::string &newPassword,
                             bool asAdministrator, QString *error) {
    auto u = db_.findUser(name);
    if (!u) {
        *error = "Пользователь не найден";
        return false;
    }
    if (!asAdministrator) {
        if (!(u->flags & kUserMayChangePassword) && !u->isAdmin()) {
            *error = "Пользователю не разрешено менять пароль";
            return false;
        }
        if (!db_.checkPassword(name, oldPassword)) {
            *error = "Неверный старый пароль";
            return false;
        }
    }
    bool wasDefault = isDefaultUser(name);
    db_.setPassword(name, newPassword); // revokes his tokens
    if (wasDefault && !asAdministrator)
        setDefaultUser(name, true); // he changed it himself here: this entry gets a new token
    return true;
}

int32_t Session::groupList(std::vector<std::string> *names) {
    if (!initialised_)
        return -1;
    long count = 0;
    bool ok = db_.groupListCp1251(names, &count);
    if (!ok && count == 0)
        return -1;
    return static_cast<int32_t>(names->size());
}

int32_t Session::userList(const std::string &groupCp1251, std::vector<std::string> *names) {
    if (!initialised_)
        return -1;
    long count = 0;
    bool ok = db_.userListCp1251(groupCp1251, names, &count);
    if (!ok && count == 0)
        return -1;
    return static_cast<int32_t>(names->size());
}

} // namespace zuzudaz
