#include "Log.h"

#include "CommandLine.h"

#include "CommonUnits/EventsDll.h"
#include "Platform/Format/Format.h"
#include "Platform/MessageBox.h"
#include "Platform/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <memory>

int32_t DebugEventsGroup = -1;
bool LogSetting = false;
int64_t LogLimitSetting = 102400;

namespace {

const QString kRegistryKey = QStringLiteral("Software\\VERAN\\JVision");
std::unique_ptr<QFile> logFile;

QString separatorLine() {
    QString s;
    for (int i = 0; i < 40; ++i)
        s += i ? QStringLiteral(" -") : QStringLiteral("-");
    return s;
}

bool writeLine(const QString &line) {
    if (!logFile)
        return false;
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    if (logFile->write(bytes) != bytes.size())
        return false;
    return logFile->flush();
}

QString now() {
    namespace fmt = platform::format;
    const fmt::FormatSettings fs = fmt::formatSettings();
    const QDateTime t = QDateTime::currentDateTime();
    const QDate d = t.date();
    const QTime tm = t.time();
    const double dt = fmt::encodeDateTime(d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second(), tm.msec());
    return QString::fromStdString(fmt::formatDateTime(fs.shortDateFormat + " " + fs.longTimeFormat, dt));
}

} // namespace

QString LogFilePath() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/VERAN/JVision.log");
}

bool LogActive() { return logFile != nullptr; }

void InitLogUnit() {
    logFile.reset();
    platform::RegistryKey key(kRegistryKey);
    if (key.contains(QStringLiteral("Log")))
        LogSetting = key.readBool(QStringLiteral("Log"), LogSetting);
    if (key.contains(QStringLiteral("LogLimit")))
        LogLimitSetting = key.readInteger(QStringLiteral("LogLimit"), LogLimitSetting);
    if (!jv::commandLine().hasSwitch(QStringLiteral("Log")) && !LogSetting)
        return;
    const QString path = LogFilePath();
    QDir().mkpath(QFileInfo(path).path());
    auto file = std::make_unique<QFile>(path);
    const QFileInfo fi(path);
    const bool startAnew = !fi.exists() || fi.size() > LogLimitSetting;
    if (!file->open(startAnew ? (QIODevice::WriteOnly | QIODevice::Truncate) : (QIODevice::WriteOnly | QIODevice::Append)))
        return; // "Не удалось открыть для записи файл ..." would go to the inactive log
    logFile = std::move(file);
    writeLine(separatorLine());
}

void FinishLogUnit() {
    if (logFile) {
        writeLine(separatorLine());
        writeLine(QString());
        writeLine(QString());
        logFile->close();
        logFile.reset();
    }
    platform::RegistryKey key(kRegistryKey);
    key.writeBool(QStringLiteral("Log"), LogSetting);
    key.writeInteger(QStringLiteral("LogLimit"), LogLimitSetting);
    key.sync();
}

bool WriteLog(const QString &text) {
    if (!logFile)
        return false;
    return writeLine(now() + QStringLiteral(" : ") + text);
}

void ShowError(const QString &text) {
    platform::askMessageBox(QStringLiteral("Визуализация: Ошибка!"), text, platform::MessageIcon::Error,
                         platform::MessageButtons::Ok);
}

void ShowWarning(const QString &text) {
    platform::askMessageBox(QStringLiteral("Визуализация: Предупреждение"), text, platform::MessageIcon::Warning,
                         platform::MessageButtons::Ok);
}

void LogError(const QString &text) {
    WriteLog(QStringLiteral("Ошибка! - ") + text);
    ShowError(text);
}

void LogErrorAt(const QString &text, const QString &place) {
    WriteLog(QStringLiteral("Ошибка! - ") + text + QStringLiteral(" (") + place + QStringLiteral(")"));
}

void DebugEventError(const QString &text) {
    EventsDLL::AddEventToGroup(DebugEventsGroup, text.toStdString());
    ShowError(text);
}
