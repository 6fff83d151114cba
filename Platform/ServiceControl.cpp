#include "ServiceControl.h"

#include "ModuleLoader.h"
#include "SafeFile.h"
#include "ServiceUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <unistd.h>

namespace platform {

namespace {

QString u(const char *text) {
    return QString::fromUtf8(text);
}

QString readText(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The value of VERAN_PROJECT in the environment file (its quoting undone).
QString projectOf(const QString &environment) {
    for (const QString &line : environment.split('\n')) {
        const QString l = line.trimmed();
        if (!l.startsWith("VERAN_PROJECT="))
            continue;
        QString v = l.mid(14);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
            const QChar q = v.front();
            v = v.mid(1, v.size() - 2);
            if (q == '"') {
                QString out;
                for (int i = 0; i < v.size(); ++i) {
                    if (v[i] == '\\' && i + 1 < v.size())
                        ++i;
                    out += v[i];
                }
                v = out;
            }
        }
        return v;
    }
    return {};
}

QString folderOf(const QString &program) {
    const int slash = program.lastIndexOf('/');
    return slash < 0 ? QString() : program.left(slash + 1);
}

// The first word of a desktop entry's Exec value with its quoting undone.
QString desktopProgram(const QString &exec) {
    // The string rules first (\\ is one backslash), then the quoting of the arguments.
    QString s;
    for (int i = 0; i < exec.size(); ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size())
            ++i;
        s += exec[i];
    }
    QString word;
    bool quoted = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (quoted) {
            if (c == '\\' && i + 1 < s.size())
                word += s[++i];
            else if (c == '"')
                quoted = false;
            else
                word += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ' ') {
            if (!word.isEmpty())
                break;
        } else {
            word += c;
        }
    }
    return word.replace("%%", "%");
}

} // namespace

ServiceControl::ServiceControl(ServiceSettings settings) : settings_(std::move(settings)) {
    if (settings_.helper.isEmpty())
        settings_.helper = QString::fromStdString(programFolder()) + "VeranServiceHelper";
    if (settings_.autostartFolder.isEmpty())
        settings_.autostartFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart";
}

QString ServiceControl::unitPath() const {
    return settings_.unitFolder + "/" + service::kUnitName;
}

int ServiceControl::run(const QString &program, const QStringList &args, QString *out, bool allowFailure) const {
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A helper run without pkexec (tests, root) writes where these settings say; pkexec gives it
    // a clean environment, so that it keeps its own fixed paths.
    env.insert("VERAN_SERVICE_UNIT_FOLDER", settings_.unitFolder);
    env.insert("VERAN_SERVICE_ENVIRONMENT_FILE", settings_.environmentFile);
    env.insert("VERAN_SERVICE_SYSTEMCTL", settings_.systemctl);
    env.insert("VERAN_SERVICE_TMPFILES", settings_.tmpfilesEntry);
    p.setProcessEnvironment(env);
    p.start();
    if (!p.waitForStarted(settings_.timeoutMs))
        throw ServiceError((u("Не удалось запустить программу ") + program + ": " + p.errorString()).toStdString());
    p.closeWriteChannel();
    if (!p.waitForFinished(settings_.timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        throw ServiceError((u("Программа не ответила: ") + program).toStdString());
    }
    const QString output = QString::fromLocal8Bit(p.readAllStandardOutput());
    if (out)
        *out = output;
    const int code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (code != 0 && !allowFailure) {
        QString error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        if (error.isEmpty())
            error = u("%1 %2: код завершения %3").arg(program, args.join(' ')).arg(code);
        throw ServiceError(error.toStdString());
    }
    return code;
}

void ServiceControl::helper(const QStringList &args) const {
    if (settings_.elevate == 0 || (settings_.elevate < 0 && ::geteuid() == 0))
        run(settings_.helper, args);
    else
        run(settings_.pkexec, QStringList{settings_.helper} + args);
}

bool ServiceControl::query(ServiceConfig *config) const {
    QString state;
    run(settings_.systemctl, {"show", "--property=LoadState", "--value", service::kUnitName}, &state, true);
    if (state.trimmed() != "loaded")
        return false;
    if (config) {
        *config = {};
        const std::string unit = readText(unitPath()).toStdString();
        const std::vector<std::string> words = service::execWords(unit);
        if (!words.empty())
            config->executableFolder = folderOf(QString::fromStdString(words.front()));
        for (const QString &after :
             QString::fromStdString(service::unitValue(unit, "After")).split(' ', Qt::SkipEmptyParts))
            if (after != "network-online.target" && after != "systemd-tmpfiles-setup.service") {
                config->dependency = after;
                break;
            }
        config->project = projectOf(readText(settings_.environmentFile));
        QString enabled;
        run(settings_.systemctl, {"is-enabled", service::kUnitName}, &enabled, true);
        config->autoStart = enabled.trimmed() == "enabled";
    }
    return true;
}

QString ServiceControl::defaultProject() const {
    return projectOf(readText(settings_.environmentFile));
}

void ServiceControl::install(const ServiceConfig &config) const {
    helper({"install", config.executableFolder, config.project, config.dependency,
            config.autoStart ? "enable" : "disable"});
}

void ServiceControl::remove() const {
    QString out;
    if (run(settings_.systemctl, {"is-active", service::kUnitName}, &out, true) == 0)
        run(settings_.systemctl, {"stop", service::kUnitName});
    helper({"remove"});
}

void ServiceControl::start() const {
    run(settings_.systemctl, {"start", service::kUnitName});
}

void ServiceControl::stop() const {
    run(settings_.systemctl, {"stop", service::kUnitName});
}

QString ServiceControl::autostartPath() const {
    return settings_.autostartFolder + "/" + service::kDesktopEntry;
}

bool ServiceControl::autostart(QString *folder) const {
    const QString text = readText(autostartPath());
    if (text.isEmpty())
        return false;
    if (folder) {
        folder->clear();
        for (const QString &line : text.split('\n'))
            if (line.startsWith("Exec="))
                *folder = folderOf(desktopProgram(line.mid(5)));
    }
    return true;
}

void ServiceControl::writeAutostart(const QString &executableFolder) const {
    std::string exec = service::desktopQuote(service::withSlash(executableFolder.toStdString()) + service::kServerProgram);
    for (const std::string &a : service::serverArguments(false))
        exec += " " + a;
    const std::string text = "[Desktop Entry]\nType=Application\nName=" + std::string("Сервер доступа к данным") +
                             "\nExec=" + exec + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
    QDir().mkpath(settings_.autostartFolder);
    std::string error;
    if (!replaceFile(autostartPath().toStdString(), text, {}, &error))
        throw ServiceError(u("Не удалось изменить параметры автозапуска сервера").toStdString());
}

void ServiceControl::removeAutostart() const {
    if (QFile::exists(autostartPath()) && !QFile::remove(autostartPath()))
        throw ServiceError(u("Не удалось изменить параметры автозапуска сервера").toStdString());
}

bool ServiceControl::startProgram(const QString &executableFolder, QString *error) {
    QStringList args;
    for (const std::string &a : service::serverArguments(false))
        args << QString::fromStdString(a);
    QProcess p;
    p.setProgram(QString::fromStdString(service::withSlash(executableFolder.toStdString())) + service::kServerProgram);
    p.setArguments(args);
    qint64 pid = 0;
    if (p.startDetached(&pid))
        return true;
    if (error)
        *error = p.errorString();
    return false;
}

} // namespace platform
