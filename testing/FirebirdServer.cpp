/*
 * Runs a private Firebird server for a test, with its files under a temporary folder. The
 * constructor only chooses the folder name, port and password; start() prepares the root on first
 * use, launches the process and polls the port. kill() ends the process but leaves the root, so a
 * later start() brings the same databases, port and password back. The destructor also goes
 * through kill().
 */
#include "FirebirdServer.h"

#include "FreePort.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/InstallSettings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QThread>
#include <sys/stat.h>

namespace testing_support {
namespace {
const char *kServer = "/usr/sbin/firebird";

bool writeFile(const std::string &path, const std::string &text) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

// Runs a helper program to its end, feeding it input. It succeeds only on a normal exit with code
// 0 within 60 seconds; out receives the merged output on failure too, so that callers can report
// it.
bool run(const QString &program, const QStringList &args, const QProcessEnvironment &env, const QByteArray &input,
         std::string *out) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return false;
    p.write(input);
    // Closing the channel gives the program end of input, without which isql-fb would go on
    // waiting for statements.
    p.closeWriteChannel();
    bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (out)
        *out = p.readAll().toStdString();
    return ok;
}
} // namespace

FirebirdServer::FirebirdServer() {
    root_ = dir_.path() + "root";
    port_ = freeTcpPort();
    // Base 36 yields only digits and lowercase letters, so the password can stand inside the
    // quoted SQL of start() without escaping.
    password_ = "t" + QString::number(QRandomGenerator::global()->generate(), 36).toStdString();
}

FirebirdServer::~FirebirdServer() {
    kill();
}

bool FirebirdServer::installed() {
    struct stat st {};
    return ::stat(kServer, &st) == 0;
}

std::string FirebirdServer::database(const std::string &file) const {
    return "127.0.0.1/" + std::to_string(port_) + ":" + file;
}

void FirebirdServer::addInstallationReader(const std::string &database) const {
    std::string password = install::readerPassword();
    // Doubles the quotes for the SQL literal: a'b becomes a''b. The search resumes at i + 2, past
    // both quotes; from i + 1 it would find the same quote again and never end.
    for (size_t i = password.find('\''); i != std::string::npos; i = password.find('\'', i + 2))
        password.insert(i, 1, '\'');
    fb::Attachment admin;
    admin.attach(database, "SYSDBA", password_);
    admin.execImmediate("CREATE OR ALTER USER " + install::readerUser() + " PASSWORD '" + password + "'");
}

std::string FirebirdServer::log() const {
    QFile f(QString::fromStdString(root_ + "/firebird.log"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

bool FirebirdServer::start(std::string *error) {
    // Returns false itself, so that an error exit is a single return statement; the caller may
    // pass no error string.
    auto fail = [&](const std::string &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!installed())
        return fail(std::string(kServer) + " is not installed");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The helpers and the server get this same environment, which directs them to the private root
    // instead of the system's.
    env.insert("FIREBIRD", QString::fromStdString(root_));
    env.insert("FIREBIRD_LOCK", QString::fromStdString(root_ + "/lock"));
    env.insert("FIREBIRD_TMP", QString::fromStdString(root_ + "/tmp"));
    // An existing root marks a restart: the setup is skipped, which keeps the SYSDBA account and
    // its password.
    if (!QDir(QString::fromStdString(root_)).exists()) {
        std::string out;
        if (!run("bash",
                 {QString::fromStdString(sourceDir() + "/setup/make-firebird-root.sh"), QString::fromStdString(root_)},
                 env, {}, &out))
            return fail("make-firebird-root.sh: " + out);
        QDir().mkpath(QString::fromStdString(root_ + "/lock"));
        QDir().mkpath(QString::fromStdString(root_ + "/tmp"));
        // The program folder's UDF folder holds the system's server functions.
        std::string conf = "ServerMode = Super\n"
                           "RemoteServicePort = " +
                           std::to_string(port_) +
                           "\n"
                           "RemoteBindAddress = 127.0.0.1\n"
                           "SecurityDatabase = " +
                           root_ +
                           "/security3.fdb\n"
                           "UdfAccess = Restrict " +
                           binDir() +
                           "/firebird/UDF\n"
                           "AuthServer = Srp\nUserManager = Srp\n";
        // Written before isql-fb runs, because that tool reads the same root's configuration,
        // including the Srp user manager.
        if (!writeFile(root_ + "/firebird.conf", conf))
            return fail("cannot write firebird.conf");
        std::string script = "CREATE USER SYSDBA PASSWORD '" + password_ + "';\nCOMMIT;\n";
        // The security database is opened by file path, with no host and no password, since the
        // server is not running yet and SYSDBA has still to be created.
        if (!run("isql-fb", {"-q", "-user", "SYSDBA", QString::fromStdString(root_ + "/security3.fdb")}, env,
                 QByteArray::fromStdString(script), &out))
            return fail("security database: " + out);
    }
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(kServer, {});
    if (!process_.waitForStarted(10000))
        return fail("the server did not start");
    // A started process is not yet listening, so the port is polled. With refused connections the
    // 200 rounds take about 10 seconds; if each attempt uses its full 100 ms, about 30.
    for (int i = 0; i < 200; ++i) {
        QTcpSocket s;
        s.connectToHost("127.0.0.1", port_);
        if (s.waitForConnected(100))
            return true;
        if (process_.state() == QProcess::NotRunning)
            return fail("the server ended: " + process_.readAll().toStdString() + log());
        QThread::msleep(50);
    }
    return fail("the server's port does not answer");
}

void FirebirdServer::kill() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    // Waits for the process to be gone, so that a following start() does not meet it still holding
    // the port or the files.
    process_.waitForFinished(10000);
}

bool FirebirdServer::running() const {
    return process_.state() != QProcess::NotRunning;
}

} // namespace testing_support
