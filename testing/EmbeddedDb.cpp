#include "EmbeddedDb.h"

#include "Platform/Firebird/Firebird.h"
#include "Platform/FirebirdEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

EmbeddedDb::EmbeddedDb(std::string path, std::string_view charset) : path_(std::move(path)) {
    platform::ensureFirebirdEnvironment();
    QDir().mkpath(QFileInfo(QString::fromStdString(path_)).absolutePath());
    ::unlink(path_.c_str());
    try {
        fb::Attachment db;
        db.create({path_, "SYSDBA", {}, "NONE", {}}, 8192, std::string(charset));
    } catch (const fb::Error &e) {
        throw std::runtime_error(std::string("CREATE DATABASE failed: ") + e.what());
    }
}

EmbeddedDb::~EmbeddedDb() { ::unlink(path_.c_str()); }

std::string EmbeddedDb::isql(std::string_view script) const { return runIsql(path_, script); }

std::string runIsql(const std::string &database, std::string_view script) {
    platform::ensureFirebirdEnvironment();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("isql-fb", {"-q", "-ch", "UTF8", "-user", "SYSDBA", QString::fromStdString(database)});
    if (!p.waitForStarted(10000))
        throw std::runtime_error("isql-fb did not start");
    p.write(script.data(), static_cast<qint64>(script.size()));
    p.write("\nCOMMIT;\n");
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return p.readAll().toStdString();
}

std::string runIsqlFile(const std::string &database, const std::string &scriptFile, std::string_view charset,
                        int *exitCode) {
    platform::ensureFirebirdEnvironment();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("isql-fb", {"-q", "-bail", "-ch", QString::fromUtf8(charset.data(), static_cast<qsizetype>(charset.size())),
                        "-user", "SYSDBA", "-i", QString::fromStdString(scriptFile), QString::fromStdString(database)});
    const bool finished = p.waitForStarted(10000) && p.waitForFinished(120000);
    if (exitCode)
        *exitCode = finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAll().toStdString();
}

namespace {
std::string gfix(const QStringList &args) {
    platform::ensureFirebirdEnvironment();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("gfix", args);
    if (!p.waitForFinished(60000))
        return "gfix did not finish";
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return {};
    return p.readAll().toStdString() + " (exit " + std::to_string(p.exitCode()) + ")";
}
} // namespace

std::string shutDownDatabase(const std::string &database) {
    return gfix({"-shut", "full", "-force", "0", "-user", "SYSDBA", QString::fromStdString(database)});
}

std::string bringDatabaseOnline(const std::string &database) {
    return gfix({"-online", "normal", "-user", "SYSDBA", QString::fromStdString(database)});
}

} // namespace testing_support
