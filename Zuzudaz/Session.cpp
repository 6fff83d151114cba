/*
 * Keeps the process's sessions by upper-case application name and decides which user an action is
 * checked for. Sessions of the same project share a UserContext holding the base user, while each
 * has its own override for a single elevated action. Initialising connects to the users database,
 * joins the context and, for the session that created it, chooses the starting user. Later changes
 * go to the context's SharedUser and to the callbacks; notices from it come back through
 * contextNotified. Where locks nest, they are taken in the order session, registry, context.
 */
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
#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

namespace zuzudaz {
namespace {
constexpr const char *kCaption = "Права пользователей";

// Null and empty both give an empty string, which initialize refuses for the project file but
// accepts for the library file.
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

// The project's current user, shared by the sessions of the process that use the project.
struct UserContext {
    std::mutex m; // guards base, basePublic and sessions
    std::unique_ptr<SharedUser> shared;
    std::string base;        // the project's user (shared), as typed
    bool basePublic = false; // the base user is the public user taken by default
    // The sessions attached now; when the last one leaves, detachContext removes the context from
    // the registry.
    std::vector<Session *> sessions;
};

namespace {
struct Registry {
    std::mutex m;
    // Sessions by application name; never freed while the library is loaded (other threads may
    // still be inside a check).
    std::vector<std::pair<std::string, Session *>> entries;
    // The session used when no application is named. It may be uninitialised for a while, until
    // session() finds another to take its place.
    Session *primary = nullptr;
    std::map<std::string, std::shared_ptr<UserContext>> contexts; // by project code
    // Counts successful initialisations; each session keeps its number, which tells which one is
    // oldest.
    uint64_t sequence = 0;
};

Registry &registry() {
    static Registry *r = new Registry; // lives as long as the library is loaded
    return *r;
}
} // namespace

// Returns the primary session while it is initialised, otherwise promotes the initialised session
// with the lowest sequence number. When none is initialised it still returns an object, the former
// primary or an empty session, so callers must test initialised() themselves.
Session &session() {
    Registry &r = registry();
    std::lock_guard lock(r.m);
    if (r.primary && r.primary->initialised())
        return *r.primary;
    Session *oldest = nullptr;
    for (auto &slot : r.entries)
        if (slot.second->initialised() && (!oldest || slot.second->sequence_ < oldest->sequence_))
            oldest = slot.second;
    if (oldest)
        r.primary = oldest;
    if (r.primary)
        return *r.primary;
    static Session *none = new Session; // never initialised
    return *none;
}

// There is no fallback as in session(): an unknown name and a session that is not initialised both
// give null.
Session *sessionOf(const std::string &appId) {
    const std::string name = upperName(appId);
    Registry &r = registry();
    std::lock_guard lock(r.m);
    for (auto &slot : r.entries)
        if (slot.first == name)
            return slot.second->initialised() ? slot.second : nullptr;
    return nullptr;
}

int32_t initializeSession(TZWindow window, const TSh_Init *init) {
    std::string appId = init && init->Appl_ID ? upperName(platform::fromCp1251(init->Appl_ID)) : std::string();
    if (appId.empty())
        return session().initialize(window, init); // refused there, as the record is incomplete
    Registry &r = registry();
    Session *s = nullptr;
    bool wasPrimary = false;
    {
        std::lock_guard lock(r.m);
        for (auto &slot : r.entries)
            if (slot.first == appId)
                s = slot.second;
        if (!s) {
            s = new Session;
            r.entries.emplace_back(appId, s);
        }
        // Noted before initialising, because session() on another thread may promote another
        // session while this one is down.
        wasPrimary = r.primary == s;
    }
    // The registry must be unlocked here: attachContext locks the same non-recursive mutex, and
    // connecting to the database can wait for seconds between attempts.
    int32_t result = s->initialize(window, init);
    if (result == 0) {
        std::lock_guard lock(r.m);
        // Each success gives a new number, so a session initialised again counts as the youngest.
        // If A has 1 and B has 2, A becomes 3 and B is now the oldest.
        s->sequence_ = ++r.sequence;
        if (wasPrimary) // initialised again: it stays the one the plain exports answer for
            r.primary = s;
    }
    return result;
}

// Hands out a counted reference, so the context object stays alive for the caller even if the
// session detaches meanwhile.
std::shared_ptr<UserContext> Session::context() {
    std::lock_guard lock(m_);
    return context_;
}

// Joins the context of the project code, creating it if needed. True means that it was created
// here, which tells initialize that no user has been chosen for the project yet.
bool Session::attachContext() {
    std::lock_guard lock(m_);
    Registry &r = registry();
    std::lock_guard rl(r.m);
    std::shared_ptr<UserContext> &c = r.contexts[code_];
    const bool fresh = !c;
    if (fresh) {
        c = std::make_shared<UserContext>();
        c->shared = std::make_unique<SharedUser>(code_);
        if (QCoreApplication::instance()) {
            // The notices arrive on this thread, where the callbacks then run.
            c->shared->listen();
            // A counted pointer in the lambda would make the context keep itself alive through its
            // own SharedUser. The raw one is enough, as the connection ends when that object is
            // destroyed.
            UserContext *raw = c.get();
            QObject::connect(c->shared.get(), &SharedUser::notified, c->shared.get(),
                             [raw] { contextNotified(raw); });
        }
    }
    {
        std::lock_guard cl(c->m);
        c->sessions.push_back(this);
    }
    context_ = c;
    return fresh;
}

void Session::detachContext() {
    std::lock_guard lock(m_);
    if (!context_)
        return;
    // The local reference keeps the context and its mutex alive after the member is released and
    // the registry entry erased.
    std::shared_ptr<UserContext> c = std::move(context_);
    context_.reset();
    Registry &r = registry();
    std::lock_guard rl(r.m);
    bool last;
    {
        std::lock_guard cl(c->m);
        c->sessions.erase(std::remove(c->sessions.begin(), c->sessions.end(), this), c->sessions.end());
        last = c->sessions.empty();
    }
    if (last) {
        // code_ must still be the code used on attaching, which is why initialize deinitialises
        // before it assigns a new one.
        auto it = r.contexts.find(code_);
        if (it != r.contexts.end() && it->second == c)
            r.contexts.erase(it);
        c->shared.reset();
    }
}

Session::Session() = default;
Session::~Session() = default;

// Finds the widget that a dialog should belong to. The handle is only compared, never
// dereferenced, so one that matches no top-level widget simply leads to the active window.
QWidget *Session::parentFor(TZWindow window) {
    if (!platform::guiAvailable())
        return nullptr;
    if (window) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // The handle may be a widget pointer or a native window number. internalWinId only
            // reads the number, whereas winId would create a native window.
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
    // A failure after this point leaves the session uninitialised, while the two checks above
    // leave a running session as it was.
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
        // The code depends on the project path alone, so applications initialised with the same
        // project file meet in one context.
        code_ = projectRegistryCode(projectFile_);
        override_.clear();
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
    // Another application of the process already working with the project brings its user along.
    const bool first = attachContext();
    initialised_ = true;
    // A session joining an existing context keeps the user already there, without another prompt.
    if (first)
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
    // Reported at once, before any connection attempt or pause.
    if (params.password.empty() && !install::available()) {
        *error = QString::fromStdString(install::missingText());
        return false;
    }
    int attempts = dbConnectsCount();
    for (int i = 0; i < attempts; ++i) {
        // The pause precedes every attempt but the first: three attempts wait twice, 10 seconds in
        // all, and nothing is waited for after the last failure.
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
        // This link names the running program's file, beside which the action table is looked for.
        std::string self = QFileInfo(QString::fromLocal8Bit("/proc/self/exe")).symLinkTarget().toStdString();
        ActionTable table = readActionTable(self);
        // The table must carry this session's application name, so a program does not register the
        // actions of another.
        if (table.loaded && table.appName == appName_) {
            db_.registerApplication(table);
            platform::log::info("Zuzudaz: application " + appName_ + " registered from " + actionTablePath(self));
        }
    } catch (const std::exception &e) {
        // The failure is only logged, and initialising goes on without the registration.
        platform::log::warning("Zuzudaz: application " + appName_ + " not registered: " + errorText(e));
    }
}

int32_t Session::deinitialize() {
    if (!initialised_)
        return -1;
    // Cleared before the database closes, so a check that starts from now on is refused at its
    // first test.
    initialised_ = false;
    std::lock_guard lock(m_);
    detachContext();
    db_.close();
    override_.clear();
    callback_ = nullptr;
    return 0;
}

std::string Session::defaultUserKey() const {
    return code_;
}

// Tries the sources in order and stops at the first that yields a user. A shared name that is not
// found in the database falls through to the next source.
void Session::chooseUserAtStart() {
    // 1. The user another program of this project already logged in.
    std::shared_ptr<UserContext> c = context();
    std::string name = c ? c->shared->read() : std::string();
    if (!name.empty()) {
        if (auto u = db_.findUser(name)) {
            // Not shared again, because the name was just read from there.
            setBase(u->name, false);
            return;
        }
    }
    // 2. The project's default user from the settings store, by his token (never by a password
    // form: whoever reads the users table must not become anybody).
    if (auto def = readDefaultUser(projectFile_)) {
        auto u = db_.userOfToken(def->token);
        // The token finds the user, and the name in the entry must agree with it, ignoring case;
        // otherwise the entry is not used.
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

// Sets the base itself rather than through setBase, so that basePublic is marked and the public
// name is not written to the SharedUser. If the public login fails, the base is empty and nobody
// is logged in.
bool Session::loginPublic() {
    UserRecord u;
    const bool ok = db_.checkPassword(kPublicUser, publicPassword(), &u);
    std::shared_ptr<UserContext> c = context();
    if (!c)
        return false;
    std::lock_guard lock(c->m);
    c->base = ok ? u.name : std::string();
    c->basePublic = ok;
    return ok;
}

// Makes name the base user for every session of the context and ends this session's override. The
// callbacks are not called here; callers that need them follow with announce().
void Session::setBase(const std::string &name, bool share) {
    {
        std::lock_guard lock(m_);
        override_.clear();
    }
    std::shared_ptr<UserContext> c = context();
    if (!c)
        return;
    {
        std::lock_guard lock(c->m);
        c->base = name;
        c->basePublic = false;
    }
    // The base is already set at this point, so a notice of this write finds the same name in
    // contextNotified and goes no further.
    if (share)
        c->shared->write(name);
}

// An override is cleared only by the next check or a user change, so after an elevated check this
// still names the elevated user.
std::string Session::actingUser() {
    {
        std::lock_guard lock(m_);
        if (!override_.empty())
            return override_;
    }
    return baseUser();
}

std::string Session::baseUser() {
    std::shared_ptr<UserContext> c = context();
    if (!c)
        return {};
    std::lock_guard lock(c->m);
    return c->base;
}

// Shows the login dialog on the main thread. The verifier fills *user while the dialog is open, so
// the record may be used only when this returns true. The login is then noted and the name joins
// the list offered next time; whether it becomes base or override is the caller's choice.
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

// Returns okValue_ when the acting user holds the action, kLoginFailed when a login was needed but
// not completed, and kRefused otherwise. Two kinds of login occur: one that askLogin allows
// becomes the base user for the whole project, while one made for this action sets only override_.
// So if the base user lacks the right and a colleague logs in for it, the next check asks about
// the base user again.
int32_t Session::checkAction(TZWindow window, const std::string &action, uint8_t askLogin, uint8_t interactive) {
    if (!initialised_)
        return kRefused;
    if (!window)
        window = window_;
    {
        std::lock_guard lock(m_);
        override_.clear(); // an elevation covers one action
    }
    // An action that is not registered is refused before any dialog opens, whoever the user is.
    if (!db_.isActionRegistered(appName_, action))
        return kRefused;
    const bool dialogs = dialogsAllowed();

    // Interactive 255: the user may log in for this action first.
    if (interactive == 255 && dialogs) {
        UserRecord u;
        // Cancelling ends the check, even if the current user holds the right.
        if (!promptLogin(window, QString::fromStdString("Действие \"" + action + "\""), actingUser(), &u))
            return kLoginFailed;
        std::lock_guard lock(m_);
        override_ = u.name;
    }
    // After a login for this action, this is the override just set; otherwise it is the base user.
    std::string user = actingUser();
    if (!user.empty() && db_.isGranted(appName_, action, user))
        return okValue_;

    // Nobody (or only the public user) is logged in: a login is required.
    bool nobody = user.empty() || upperName(user) == kPublicUser;
    // With interactive 255 and dialogs the login was already offered above, so it is not asked for
    // twice.
    if (askLogin && nobody && interactive != 255) {
        UserRecord u;
        if (!dialogs || !promptLogin(window, "Требуется вход в систему", {}, &u))
            return kLoginFailed;
        setBase(u.name, true);
        announce(u.name);
        if (db_.isGranted(appName_, action, u.name))
            return okValue_;
        // The new user lacks the right too: the refusal below names him, and a further login may
        // be offered.
        user = u.name;
    }
    // Interactive 0 refuses without a message; the login above depends on askLogin, not on this
    // value.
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
        // The message must name the user who was tried last, not the one refused before the
        // dialog.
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
    // The limit counts UTF-16 units, not UTF-8 bytes: 80 Cyrillic letters pass, though they take
    // 160 bytes.
    if (QString::fromStdString(action).size() > 80)
        return -1;
    return db_.registerAction(appName_, action, description);
}

int32_t Session::isActionRegistered(const std::string &action) {
    if (!initialised_)
        return -1;
    return db_.isActionRegistered(appName_, action) ? 1 : 0;
}

// Tells the applications of the project who the user is now. It copies the session list, then
// gathers each distinct callback once, so two applications sharing a function get one call. No
// context or session lock taken here is held while the callbacks run, so they may ask the library
// for the user.
void Session::announce(const std::string &name) {
    std::shared_ptr<UserContext> c = context();
    std::vector<Session *> sessions;
    if (c) {
        std::lock_guard lock(c->m);
        sessions = c->sessions;
    } else {
        sessions.push_back(this);
    }
    std::vector<TCB_UserChange> callbacks;
    for (Session *s : sessions) {
        std::lock_guard lock(s->m_);
        if (s->callback_ && std::find(callbacks.begin(), callbacks.end(), s->callback_) == callbacks.end())
            callbacks.push_back(s->callback_);
    }
    if (callbacks.empty())
        return;
    std::string text = platform::toCp1251(name);
    // The list and the text are captured by value, because a queued call runs after this method
    // has returned.
    auto call = [callbacks, text] {
        for (TCB_UserChange cb : callbacks) {
            try {
                cb(text.c_str());
            } catch (...) {
                platform::log::error("Zuzudaz: the user-change callback raised an exception");
            }
        }
    };
    SharedUser *target = c ? c->shared.get() : nullptr;
    // The callbacks run on the SharedUser's thread: directly when already there, otherwise queued
    // to it. Without a context or a Qt application there is nothing to queue to, so they run here.
    if (!target || target->thread() == QThread::currentThread() || !QCoreApplication::instance())
        call();
    else
        QMetaObject::invokeMethod(target, call, Qt::QueuedConnection);
}

// Follows a change of the shared user: takes over the new base, drops the overrides of all the
// context's sessions and announces the result.
void Session::contextNotified(UserContext *c) {
    std::string name = c->shared->read();
    std::vector<Session *> sessions;
    {
        std::lock_guard lock(c->m);
        // Nothing is new when the name equals the base, as after a write of our own, or when it is
        // empty and the public user is already the base.
        if (c->sessions.empty() || name == c->base || (name.empty() && c->basePublic))
            return;
        sessions = c->sessions;
        // An empty name means that the user was dropped; the base is then replaced by loginPublic
        // below.
        if (!name.empty()) {
            c->base = name;
            c->basePublic = false;
        }
    }
    for (Session *s : sessions) {
        std::lock_guard lock(s->m_);
        s->override_.clear();
    }
    // Base and callbacks belong to the whole context, so one session acts for all of them.
    Session *first = sessions.front();
    if (name.empty())
        first->loginPublic();
    // The base is read again, as loginPublic may have set it to the public user or to nobody.
    first->announce(first->baseUser());
}

int32_t Session::changeUser(TZWindow window) {
    if (!initialised_)
        return -2;
    UserRecord u;
    // An explicit request for a login needs only a graphical interface; messageEnable_ does not
    // suppress it.
    if (!platform::guiAvailable() || !promptLogin(window ? window : window_, {}, {}, &u))
        return -1;
    setBase(u.name, true);
    announce(u.name);
    return 0;
}

// Does what promptLogin and changeUser do together, but with a name and password already entered
// elsewhere. error may be null.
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
    // The empty name tells the project's other programs that nobody is logged in; the steps below
    // do the same for this process.
    if (std::shared_ptr<UserContext> c = context())
        c->shared->write("");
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
            // A failed revocation is only logged, so the entry can still be cleared or replaced.
            platform::log::warning("Zuzudaz: the default user's token not revoked: " + errorText(e));
        }
    }
    if (!enabled) {
        clearDefaultUser(projectFile_);
        return;
    }
    // The entry receives a fresh token, by which chooseUserAtStart finds the user at the next
    // start. An unknown name writes nothing.
    if (auto u = db_.findUser(name))
        writeDefaultUser(projectFile_, u->name, db_.issueToken(u->userName));
}

bool Session::isDefaultUser(const std::string &name) {
    auto def = readDefaultUser(projectFile_);
    return def && upperName(def->name) == upperName(name);
}

// Changes a password either for the user himself, who needs the permission flag or administrator
// status and his old password, or for an administrator, who skips both tests.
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
    // After an administrator's change the entry keeps its revoked token, so the next start no
    // longer logs the user in by it and goes on to the login dialog.
    if (wasDefault && !asAdministrator)
        setDefaultUser(name, true); // he changed it himself here: this entry gets a new token
    return true;
}

int32_t Session::groupList(std::vector<std::string> *names) {
    if (!initialised_)
        return -1;
    long count = 0;
    bool ok = db_.groupListCp1251(names, &count);
    // A false result is an error only when count is 0; otherwise the names already collected are
    // returned with their number.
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
