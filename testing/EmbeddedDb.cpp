#include "EmbeddedDb.h"

#include "Platform/FirebirdEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <ibase.h>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

EmbeddedDb::EmbeddedDb(std::string path, std::string_view charset) : path_(std::move(path)) {
    platform::ensureFirebirdEnvironment();
    QDir().mkpath(QFileInfo(QString::fromStdString(path_)).absolutePath());
    ::unlink(path_.c_str());
    std::string sql = "CREATE DATABASE '" + path_ + "' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET " +
                      std::string(charset);
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr)) {
        char buf[512];
        const ISC_STATUS *p = status;
        std::string msg;
        while (fb_interpret(buf, sizeof(buf), &p))
            msg += std::string(buf) + "; ";
        throw std::runtime_error("CREATE DATABASE failed: " + msg);
    }
    isc_detach_database(status, &db);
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

} // namespace testing_support
