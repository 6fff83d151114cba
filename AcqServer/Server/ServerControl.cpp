/*
 * Receives control commands from connected sessions and turns them into calls on the server
 * application, its module host, the reserving logic and the user checker. start() obtains the
 * certificate, configures reserving and opens the port; startUsers() follows separately. Each
 * request then enters handle(), which answers connection, status and login commands for anybody
 * and asks for the id issued by regUser() for the rest. The registration and the count of failed
 * logins live in the session, so they belong to one connection. stop() closes the port before the
 * parts its handler uses.
 */
#include "ServerControl.h"

#include "AcqServerApp.h"
#include "ServerLog.h"

#include "CommonUnits/ZolvarProjectFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>

namespace acqserver {

using acqctl::ControlMessage;

namespace {
// Failed logins after which a connection is closed.
constexpr int kMaxFailedLogins = 5;
// Log bytes in one answer: well inside a frame.
constexpr size_t kMaxLogBytes = 768 * 1024;

// Pads to 16 hex digits so that ids have one length: a drawn value of 255 becomes
// 00000000000000ff.
std::string newUserId() {
    quint64 v = QRandomGenerator::system()->generate64();
    return QString::number(v, 16).rightJustified(16, '0').toStdString();
}
} // namespace

// The log callback and the port handler both capture this, so neither may run after the object is
// gone; the destructor calls stop() while the members still exist.
ServerControl::ServerControl(AcqServerApp &app)
    : app_(app), reserving_([this](const std::string &text) { logLine(text); }) {
    port_.setHandler(
        [this](ControlSession &s, const ControlMessage &r, bool *closeAfter) { return handle(s, r, closeAfter); });
}

ServerControl::~ServerControl() {
    stop();
}

void ServerControl::logLine(const std::string &text) const {
    ServerLog::instance().add("AcqServer", text);
}

// A missing certificate does not end the start: reserving is still configured, with an empty
// certificate list, and only the port stays closed.
void ServerControl::start(const std::string &projectFile, int station) {
    startedUtc_ = QDateTime::currentSecsSinceEpoch();
    // The range is tested before the cast to 16 bits, because 70000 would otherwise wrap to port
    // 4464. Values outside 1 to 65535 give the default port.
    portNumber_ = app_.commandLine().port && *app_.commandLine().port > 0 && *app_.commandLine().port < 65536
                      ? static_cast<uint16_t>(*app_.commandLine().port)
                      : acqctl::kDefaultPort;
    std::string error;
    bool made = false;
    const bool identity = ensureControlIdentity(projectFile, &identity_, &error, &made);
    if (made)
        logLine("Создан сертификат управления сервером " + acqctl::certificateFile(projectFile));
    if (!identity)
        logLine("^clr_0x0000FF|Сертификат управления сервером недоступен: " + error);

    const ReservingKeys keys = readReservingKeys(projectFile, station);
    reserving_.configure(keys, portNumber_,
                         identity ? QList<QSslCertificate>{identity_.certificate} : QList<QSslCertificate>{},
                         &app_.core().proxy());
    reserving_.start();

    if (!identity)
        return;
    // Loopback only, unless the group's servers or remote control need the network.
    QHostAddress address(QHostAddress::LocalHost);
    if (keys.use || keys.remoteControl) {
        // Text that does not parse as an address gives a null QHostAddress, and the port then
        // listens on all IPv4 addresses.
        QHostAddress own(QString::fromStdString(keys.ownAddress));
        address = own.isNull() ? QHostAddress(QHostAddress::AnyIPv4) : own;
    }
    if (!port_.open(address, portNumber_, identity_.certificate, identity_.key, &error) &&
        address != QHostAddress(QHostAddress::AnyIPv4) && !address.isLoopback()) {
        // The address is not one of this computer's: every address then.
        address = QHostAddress(QHostAddress::AnyIPv4);
        port_.open(address, portNumber_, identity_.certificate, identity_.key, &error);
    }
    // Asks the port itself, which covers both attempts above; the error text is that of the last
    // one.
    if (port_.isListening())
        logLine("Порт управления " + address.toString().toStdString() + ":" + std::to_string(portNumber_));
    else
        logLine("^clr_0x0000FF|Порт управления " + address.toString().toStdString() + ":" +
                std::to_string(portNumber_) + " не открыт: " + error);
}

void ServerControl::startUsers(const std::string &projectFile) {
    if (!users_.start(projectFile))
        logLine("^clr_0x0080FF|Пользователи сервера недоступны: " + users_.error());
}

// The port goes first so that no request reaches reserving_ or users_ while they end. The
// destructor calls this again after an explicit stop, so the three calls must bear repetition.
void ServerControl::stop() {
    port_.closeAll(kCloseWaitMs);
    reserving_.stop();
    users_.stop();
}

// The order of the tests is the access rule: a command handled above the kKnown list needs no
// login, one handled below it does. closeAfter is only ever set to true here, so the caller
// supplies the initial false.
ControlMessage ServerControl::handle(ControlSession &session, const ControlMessage &req, bool *closeAfter) {
    const std::string &cmd = req.command;
    if (cmd == "CONNECT") {
        ControlMessage a = acqctl::answerTo(req, acqctl::resOk);
        a.set("Version", acqctl::kProtocolVersion);
        return a;
    }
    if (cmd == "DISCONNECT") {
        *closeAfter = true;
        return acqctl::answerTo(req, acqctl::resOk);
    }
    if (cmd == "GETSTATUS")
        return status(req);
    if (cmd == "GETCONTROL") {
        ControlMessage a = acqctl::answerTo(req, acqctl::resOk);
        a.set("Active", reserving_.active() ? 1 : 0);
        return a;
    }
    if (cmd == "REGUSER") {
        ControlMessage a = regUser(session, req);
        // The client still gets its answer to the fifth failure. A successful login does not reset
        // the count, so four failures, a success and one more failure also reach the limit.
        if (session.failedLogins >= kMaxFailedLogins)
            *closeAfter = true;
        return a;
    }
    if (cmd == "UNREGUSER") {
        // An empty userId is the mark of an unregistered session. The check further down tests for
        // it first, since a request with an empty UserId would otherwise match.
        session.userId.clear();
        session.userName.clear();
        return acqctl::answerTo(req, acqctl::resOk);
    }
    // A new command must be entered here as well as given a branch below. A name listed here
    // without a branch falls through to moduleCommand(), which treats whatever is not
    // ACTIVATEMODULE as RESUMEMODULE.
    static const char *const kKnown[] = {"RESTART",        "STOP",           "ACTIVATE",     "RESETPASSPS", "RESCAN",
                                         "GETMODULESTREE", "ACTIVATEMODULE", "RESUMEMODULE", "GETLOG"};
    bool known = false;
    for (const char *k : kKnown)
        known = known || cmd == k;
    if (!known)
        return acqctl::answerTo(req, acqctl::resUnknown, "Неизвестная команда " + cmd);
    // Everything else needs a registered user, named by the id REGUSER gave.
    if (session.userId.empty() || req.attr("UserId") != session.userId)
        return acqctl::answerTo(req, acqctl::resNotLoggedIn, "Пользователь не зарегистрирован на сервере");
    // Written before the command runs, so that even a STOP or RESTART leaves the name of its user
    // in the log.
    logLine("Управление: " + cmd + " от пользователя \"" + session.userName + "\" (" + session.peer.toStdString() +
            ")");

    if (cmd == "RESTART") {
        // An empty project is passed on to restart() as it is. A given one is checked now, while
        // the client can still be told of an error and the server keeps running.
        std::string project = req.attr("Project");
        if (!project.empty()) {
            if (!QFileInfo(QString::fromStdString(project)).isFile() || CheckProjectFile(project) != 0)
                return acqctl::answerTo(req, acqctl::resFailed, "Файл проекта не найден: " + project);
            project = QFileInfo(QString::fromStdString(project)).absoluteFilePath().toStdString();
        }
        *closeAfter = true;
        // The zero timer runs restart() from the event loop after this handler has returned its
        // answer. The path is captured by value because the local variable is gone by then.
        QTimer::singleShot(0, &app_, [app = &app_, project] { app->restart(project); });
        return acqctl::answerTo(req, acqctl::resOk);
    }
    if (cmd == "STOP") {
        *closeAfter = true;
        // Deferred for the same reason as RESTART; shutdown() comes before quit(), so it still
        // runs inside the event loop.
        QTimer::singleShot(0, &app_, [app = &app_] {
            app->shutdown();
            QCoreApplication::quit();
        });
        return acqctl::answerTo(req, acqctl::resOk);
    }
    if (cmd == "ACTIVATE") {
        std::string error;
        // A request without the Active attribute counts as Active=1; only an explicit 0 asks for
        // deactivation.
        if (!reserving_.force(req.number("Active", 1) != 0, &error))
            return acqctl::answerTo(req, acqctl::resFailed, error);
        return acqctl::answerTo(req, acqctl::resOk);
    }
    if (cmd == "RESETPASSPS") {
        app_.core().proxy().reset();
        return acqctl::answerTo(req, acqctl::resOk);
    }
    if (cmd == "RESCAN") {
        if (!app_.running())
            return acqctl::answerTo(req, acqctl::resFailed, "Сервер не запущен");
        ControlMessage a = acqctl::answerTo(req, acqctl::resOk);
        // Zero newly loaded modules is still a success.
        a.set("Loaded", app_.core().rescanModules());
        return a;
    }
    if (cmd == "GETMODULESTREE")
        return modulesTree(req);
    if (cmd == "GETLOG")
        return log(req);
    return moduleCommand(req);
}

// Drops the old registration before looking at the new data, so a failed attempt leaves the
// session unregistered even if it was registered before.
ControlMessage ServerControl::regUser(ControlSession &session, const ControlMessage &req) {
    session.userId.clear();
    session.userName.clear();
    const std::string user = req.attr("User"), password = req.attr("Password");
    if (user.empty() || password.empty()) {
        // Blank fields count towards the limit although users_ is not asked.
        ++session.failedLogins;
        return acqctl::answerTo(req, acqctl::resBadUser, "Не заданы имя пользователя или пароль");
    }
    switch (users_.check(user, password, kRight)) {
    case ServerUsers::Check::Granted: {
        session.userId = newUserId();
        session.userName = user;
        logLine("Управление: пользователь \"" + user + "\" зарегистрирован (" + session.peer.toStdString() + ")");
        ControlMessage a = acqctl::answerTo(req, acqctl::resOk);
        a.set("UserId", session.userId);
        return a;
    }
    // Not counted as a failed login: the outcome is a missing right, not a wrong name or password.
    // Unavailable is not counted either.
    case ServerUsers::Check::Refused:
        logLine("^clr_0x0080FF|Управление: пользователю \"" + user + "\" не разрешено управление сервером (" +
                session.peer.toStdString() + ")");
        return acqctl::answerTo(req, acqctl::resRefused,
                                "Пользователю \"" + user + "\" не разрешено управление сервером");
    case ServerUsers::Check::BadUser:
        ++session.failedLogins;
        logLine("^clr_0x0080FF|Управление: неверное имя пользователя или пароль (" + session.peer.toStdString() + ")");
        return acqctl::answerTo(req, acqctl::resBadUser, "Неверное имя пользователя или пароль");
    case ServerUsers::Check::Unavailable:
        break;
    }
    return acqctl::answerTo(req, acqctl::resFailed,
                            "Пользователи сервера недоступны" + (users_.error().empty() ? "" : ": " + users_.error()));
}

ControlMessage ServerControl::status(const ControlMessage &req) {
    ControlMessage a = acqctl::answerTo(req, acqctl::resOk);
    a.set("Running", app_.running() ? 1 : 0);
    a.set("Station", app_.core().localStation());
    a.set("Modules", static_cast<int64_t>(app_.core().modules().size()));
    const Reserving::Role role = reserving_.role();
    a.set("Role", role == Reserving::Role::Master ? "master" : role == Reserving::Role::Reserve ? "reserve" : "none");
    a.set("Active", reserving_.active() ? 1 : 0);
    a.set("Users", port_.userCount());
    // Seconds since the epoch, taken in start().
    a.set("Started", startedUtc_);
    a.set("Project", app_.core().projectFile());
    return a;
}

ControlMessage ServerControl::modulesTree(const ControlMessage &req) {
    ControlMessage a = acqctl::answerTo(req, acqctl::resOk);
    for (const LoadedModule &m : app_.core().modules()) {
        acqctl::ControlItem item;
        item.name = "Module";
        // This is the number that ACTIVATEMODULE and RESUMEMODULE expect back as Slot.
        item.attributes["Slot"] = std::to_string(m.slot);
        item.attributes["File"] = m.plugin->name();
        item.attributes["Path"] = m.plugin->relativePath();
        item.attributes["Description"] = m.description;
        item.attributes["Started"] = m.started ? "1" : "0";
        a.items.push_back(std::move(item));
    }
    return a;
}

ControlMessage ServerControl::log(const ControlMessage &req) {
    ControlMessage a = acqctl::answerTo(req, acqctl::resOk);
    // Works on a local copy, so the indices below stay valid while other code adds log lines.
    const std::vector<std::string> lines = ServerLog::instance().lines();
    int64_t want = req.number("Lines", 0);
    // Zero, a negative number or more lines than exist selects the whole log. With 1000 lines and
    // Lines=50, from is 950.
    size_t from = want > 0 && static_cast<size_t>(want) < lines.size() ? lines.size() - static_cast<size_t>(want) : 0;
    size_t bytes = 0;
    size_t first = lines.size();
    // Walks back from the newest line, so the size limit cuts off the oldest ones. The 16 bytes
    // allow for what surrounds each text: lines of 100 bytes cost 116 each, and 6779 of them fit
    // into 786432 bytes. A newest line that alone reaches the limit gives an empty answer.
    while (first > from && bytes + lines[first - 1].size() < kMaxLogBytes)
        bytes += lines[--first].size() + 16;
    for (size_t i = first; i < lines.size(); ++i)
        a.items.push_back({"Line", {}, lines[i]});
    return a;
}

ControlMessage ServerControl::moduleCommand(const ControlMessage &req) {
    // A request without Slot gets -1, which no module holds, and so ends in the failure answer.
    const int64_t slot = req.number("Slot", -1);
    if (!app_.core().moduleAt(static_cast<int>(slot)))
        return acqctl::answerTo(req, acqctl::resFailed, "Нет модуля в слоте " + std::to_string(slot));
    bool ok = false;
    if (req.command == "ACTIVATEMODULE") {
        ok = app_.core().setModuleStarted(static_cast<int>(slot), req.number("Active", 1) != 0);
    } else { // RESUMEMODULE
        // Stop, then start. For a module that is already stopped the first call changes nothing
        // and the second starts it.
        ok = app_.core().setModuleStarted(static_cast<int>(slot), false) &&
             app_.core().setModuleStarted(static_cast<int>(slot), true);
    }
    return ok ? acqctl::answerTo(req, acqctl::resOk)
              : acqctl::answerTo(req, acqctl::resFailed, "Модуль слота " + std::to_string(slot) + " не ответил");
}

} // namespace acqserver
