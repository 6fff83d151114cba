/*
 * Takes the server from its command line to its exit. start() settles the project and the
 * single-instance claim, then leaves startServer() to the event loop; that brings up events, the
 * control part, modules and users in this order, and shutdown() takes them down again. Restart
 * requests come from a second process through onMessage() or as SIGHUP, and both end in restart(),
 * which is shutdown() followed by startServer(). The flag running_ keeps a start or a stop from
 * being carried out twice, and commandLine_.projectFile holds the current project between these
 * steps.
 */
#include "AcqServerApp.h"

#include "ServerControl.h"
#include "ServerLog.h"

#include "CommonUnits/AcqServerInstance.h"
#include "CommonUnits/EventsDll.h"
#include "CommonUnits/StationServerFiles.h"
#include "CommonUnits/Stationid.h"
#include "CommonUnits/ZolvarProjectFile.h"
#include "Platform/SingleInstance.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace acqserver {

AcqServerApp::AcqServerApp(CommandLine commandLine, QObject *parent)
    : QObject(parent), commandLine_(std::move(commandLine)), control_(std::make_unique<ServerControl>(*this)) {}

// After an orderly stop running_ is already false, so this call does nothing more; it matters when
// the object is destroyed while modules are still running.
AcqServerApp::~AcqServerApp() {
    shutdown();
}

QString AcqServerApp::instanceName(const std::string &projectFile) {
    return AcqServerInstanceName(projectFile);
}

// A negative id, meaning that no station was found, becomes station 0, the same fallback that
// startServer() uses.
int AcqServerApp::localStationOf(const std::string &projectFile) {
    const int32_t id = GetLocalStationID(projectFile);
    return id < 0 ? 0 : id;
}

// A bad path on the command line is not fatal: it is logged, cleared and replaced by the default
// project. The default gets the same check, and there a failure ends the start. On success
// commandLine_.projectFile is overwritten with the path really used.
bool AcqServerApp::resolveProject() {
    std::string project = commandLine_.projectFile;
    if (!project.empty() && CheckProjectFile(project) != 0) {
        core_.log("^clr_0x0000FF|Файл \"" + project + "\" не найден или не является файлом проекта");
        core_.log("Используем файл проекта по-умолчанию");
        project.clear();
    }
    if (project.empty())
        project = GetDefaultProjectFile();
    if (project.empty()) {
        core_.log("^clr_0x0000FF|Не задан файл проекта");
        return false;
    }
    if (CheckProjectFile(project) != 0) {
        core_.log("^clr_0x0000FF|Файл \"" + project + "\" не найден или не является файлом проекта");
        return false;
    }
    // The absolute form matters later: restart() compares paths as plain strings, and the instance
    // name is built from this one, so a relative spelling would look like another project.
    commandLine_.projectFile = QFileInfo(QString::fromStdString(project)).absoluteFilePath().toStdString();
    return true;
}

int AcqServerApp::start() {
    if (!resolveProject())
        return 1;
    // With secondCopy set, single_ stays null: no instance is claimed and no hand-over messages
    // are received.
    if (!commandLine_.secondCopy) {
        single_ = std::make_unique<platform::SingleInstance>(instanceName(commandLine_.projectFile));
        if (!single_->acquire()) {
            // Hand-over stays within one account: another account's server is left alone.
            if (const QString other = single_->otherAccount(); !other.isEmpty()) {
                core_.log("^clr_0x0000FF|Сервер этого проекта уже запущен под учётной записью " + other.toStdString() +
                          ": второй сервер не запускается");
                return 1;
            }
            // The message is a command line followed by the project path, for example
            // "restart\n/srv/plant.zpr", and onMessage() in the running copy splits it at the line
            // break.
            QByteArray message = "restart\n" + QByteArray::fromStdString(commandLine_.projectFile);
            if (single_->sendToRunning(message)) {
                core_.log("Сервер уже запущен: запуск передан работающей копии");
                return 0;
            }
            core_.log("^clr_0x0000FF|Работающая копия сервера не отвечает");
            return 1;
        }
        connect(single_.get(), &platform::SingleInstance::messageReceived, this, &AcqServerApp::onMessage);
    }
    if (commandLine_.startDelay > 0) {
        core_.log("Задержка загрузки " + std::to_string(commandLine_.startDelay) + " с");
        delayTimer_ = new QTimer(this);
        delayTimer_->setSingleShot(true);
        connect(delayTimer_, &QTimer::timeout, this, &AcqServerApp::startServer);
        delayTimer_->start(commandLine_.startDelay * 1000);
    } else {
        // Even without a delay the work goes through the event loop, so start() has returned -1
        // before the first module is loaded.
        QTimer::singleShot(0, this, &AcqServerApp::startServer);
    }
    return -1;
}

void AcqServerApp::startServer() {
    // A restart may arrive before the queued first start has fired. The server is then already up,
    // and the late call must not load the modules again.
    if (running_)
        return;
    const std::string &project = commandLine_.projectFile;
    const int32_t found = GetLocalStationID(project);
    const int station = found < 0 ? 0 : found;
    if (found < 0)
        core_.log("^clr_0x0080FF|Станция этого компьютера не найдена в списке станций: станция 0");
    core_.setProject(project, station);
    // The events table is set before the first startStopEvent() below, so it is already in place
    // when the start is recorded.
    bindEvents();
    core_.startStopEvent("Запуск сервера, проект " + project);

    TStationServerFiles files(project, station);
    files.setLog([this](int code, const std::string &path) {
        core_.log("^clr_0x0000FF|" +
                  std::string(code == 1 ? "Файл конфигурации имеет неверный формат. "
                                        : "Ошибка при чтении файла конфигурации. ") +
                  path);
    });
    files.loadConfigList();
    int active = 0;
    // An entry counts as enabled only if it is active and its id is not negative. Of three entries
    // with ids 1, 2 and -1, all active, the log reports 3 configurations and 2 enabled. The count
    // serves the log line alone.
    for (const ServerConfig &c : files.configList)
        active += c.active && c.id >= 0 ? 1 : 0;
    core_.log("Станция " + std::to_string(station) + ", папка " + files.folder() + ": конфигураций " +
              std::to_string(files.configList.size()) + ", включено " + std::to_string(active));
    WatchdogSettings wdt = files.loadWatchdog();
    if (wdt.use)
        core_.log("^clr_0x0080FF|Сторожевой таймер включен в WDTCfg.ini, но библиотека WDT.so отсутствует");

    control_->start(project, station);
    core_.loadModules();
    core_.startModules();
    control_->startUsers(project);
    // Set only after modules and users have been started; until then shutdown() would skip the
    // teardown. READY=1 and started() follow, so listeners see a server that reports itself as
    // running.
    running_ = true;
    core_.startStopEvent("Сервер запущен: модулей " + std::to_string(core_.modules().size()));
    notifyService("READY=1");
    emit started();
}

// Can be called at any time. Before the delayed start it just cancels the timer; once running it
// stops the control part first and the modules after it, the reverse of startServer().
void AcqServerApp::shutdown() {
    if (delayTimer_)
        delayTimer_->stop();
    if (!running_)
        return;
    core_.startStopEvent("Останов сервера");
    control_->stop();
    core_.shutdown();
    core_.startStopEvent("Сервер остановлен");
    // Comes after the last startStopEvent(), which still needs the events table that is cleared
    // here.
    unbindEvents();
    running_ = false;
    emit stopped();
}

void AcqServerApp::restart(const std::string &projectFile) {
    core_.log("Перезапуск сервера");
    shutdown();
    // A path that is empty or names no existing file is ignored, and the server comes back on its
    // current project.
    if (!projectFile.empty() && QFileInfo(QString::fromStdString(projectFile)).isFile()) {
        const std::string next = QFileInfo(QString::fromStdString(projectFile)).absoluteFilePath().toStdString();
        // Staying on the same project skips moveInstance(), because this process already holds
        // that name and would be refused a second claim. If the move fails, commandLine_ is
        // unchanged and the restart uses the old project.
        if (next != commandLine_.projectFile && !moveInstance(next))
            core_.log("^clr_0x0000FF|На проекте " + next + " уже работает сервер: перезапуск на прежнем проекте");
        else
            commandLine_.projectFile = next;
    }
    startServer();
    emit restarted();
}

// The new name is claimed before the old one is given up, so a refusal leaves the present claim
// intact. Without single_ there is nothing to move and the answer is true.
bool AcqServerApp::moveInstance(const std::string &projectFile) {
    if (!single_)
        return true;
    auto next = std::make_unique<platform::SingleInstance>(instanceName(projectFile));
    if (!next->acquire())
        return false;
    connect(next.get(), &platform::SingleInstance::messageReceived, this, &AcqServerApp::onMessage);
    single_ = std::move(next);
    return true;
}

// A failed connection is only a warning: events_ is dropped, the core keeps a null table and the
// start goes on.
void AcqServerApp::bindEvents() {
    unbindEvents();
    events_ = std::make_unique<TEvents>(commandLine_.projectFile, TEventsVariant::Server);
    events_->MessageMode = mmSilent;
    events_->GroupNames = {"STARTSTOPGROUP", "ACQSERVERGROUP"};
    events_->GroupDescriptions = {"СДД - запуск/останов", "СДД - лог работы"};
    events_->CriticalSection = &core_.dbLock();
    if (events_->Connect()) {
        core_.setEventsTable(events_->FunctionTable());
        return;
    }
    core_.log("^clr_0x0080FF|Библиотека событий не подключена: " + events_->LastError);
    events_.reset();
}

void AcqServerApp::unbindEvents() {
    // The core must let go of the table before the TEvents object that supplied it is destroyed.
    core_.setEventsTable(nullptr);
    events_.reset();
}

void AcqServerApp::onMessage(const QByteArray &message) {
    const QList<QByteArray> parts = message.split('\n');
    // value(0) gives an empty array when there is no such part, so an empty message is rejected
    // like an unknown command. A bare "restart" is accepted and keeps the current project.
    if (parts.value(0).trimmed() != "restart") {
        core_.log("^clr_0x0000FF|Неизвестное сообщение работающей копии отклонено");
        return;
    }
    restart(parts.size() > 1 ? parts[1].trimmed().toStdString() : std::string());
}

void AcqServerApp::notifyService(const char *state) {
    // The service manager's notification socket (Type=notify units).
    const char *path = std::getenv("NOTIFY_SOCKET");
    if (!path || !*path || (path[0] != '/' && path[0] != '@'))
        return;
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const size_t len = std::min(std::strlen(path), sizeof(addr.sun_path) - 1);
    std::memcpy(addr.sun_path, path, len);
    // A leading '@' denotes a Linux abstract socket, whose name starts with a zero byte. The
    // address length passed to sendto() covers just the name, since in that namespace trailing
    // zeros would count as part of it. For "@ab" that is the offset of sun_path plus 3.
    if (addr.sun_path[0] == '@')
        addr.sun_path[0] = '\0';
    (void)!::sendto(fd, state, std::strlen(state), MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&addr),
                    static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + len));
    ::close(fd);
}

void AcqServerApp::handleTerminationSignals() {
    // A second call would otherwise install a second watcher and handle each signal twice.
    if (signals_)
        return;
    // The modules attach databases: the client library's own handlers go in first, as no-ops.
    fb::settleClientSignalHandlers();
    signals_ = new platform::TerminationSignals({SIGTERM, SIGINT, SIGHUP}, this);
    connect(signals_, &platform::TerminationSignals::received, this, [this](int sig) {
        if (sig == SIGHUP) {
            // restart() ends in startServer(), whose READY=1 closes the reload announced here.
            notifyService("RELOADING=1");
            restart();
            return;
        }
        core_.log("Получен сигнал " + std::to_string(sig) + ": останов");
        notifyService("STOPPING=1");
        // The modules are stopped before the event loop is told to end.
        shutdown();
        QCoreApplication::quit();
    });
}

} // namespace acqserver
