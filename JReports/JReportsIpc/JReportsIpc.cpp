/*
 * Finds the report server's program, launches a private instance of it and reaches its remote
 * object through a local socket. start builds the chain in order: socket path, process, connected
 * socket, node, replica. close takes it down from the replica back to the process, and a failed
 * start ends through it too, so both share one teardown.
 */
#include "JReportsIpc.h"

#include "rep_IJReportsSrv_merged.h"

#include "Platform/ModuleLoader.h"
#include "Platform/RuntimeFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QRemoteObjectNode>
#include <QThread>
#include <QUuid>

namespace jreports {

platform::LocalServerRecord jreportsServerRecord() {
    return {kJReportsClsid, kJReportsProgId, kJReportsDescription, kJReportsLibid};
}

QString jreportsServerProgram(const QString &fallbackFolder) {
    return platform::registeredLocalServer(jreportsServerRecord(), QDir(fallbackFolder).filePath("JReports"));
}

QString freshServerSocketPath() {
    const QString folder = platform::accountRuntimeFolder() + "/jreports";
    QDir().mkpath(folder);
    // Set on each call, so a folder that already existed with wider permissions is narrowed too.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder + "/srv-" + QUuid::createUuid().toString(QUuid::Id128) + ".sock";
}

JReportsClient::JReportsClient(QString program) : program_(std::move(program)) {
    if (program_.isEmpty())
        program_ = jreportsServerProgram(QString::fromStdString(platform::programFolder()));
}

JReportsClient::~JReportsClient() {
    close(10000);
}

bool JReportsClient::start(QString *error, int timeoutMs) {
    // The text is composed before close runs, so process_.errorString() still describes the failed
    // launch.
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        close(5000);
        return false;
    };
    socketPath_ = freshServerSocketPath();
    process_.setProgram(program_);
    process_.setArguments({"/Automation", "--socket", socketPath_});
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start();
    if (!process_.waitForStarted(timeoutMs))
        return fail("Не удалось запустить " + program_ + ": " + process_.errorString());
    QElapsedTimer t;
    t.start();
    socket_ = new QLocalSocket;
    // The process counts as started before its socket exists, so connecting is retried, up to 200
    // ms an attempt with 50 ms between, until it succeeds, the process ends or timeoutMs has
    // passed.
    while (true) {
        socket_->connectToServer(socketPath_);
        if (socket_->waitForConnected(200))
            break;
        socket_->abort();
        if (process_.state() == QProcess::NotRunning || t.elapsed() > timeoutMs)
            return fail("Сервер рапортов не отвечает на " + socketPath_);
        QThread::msleep(50);
    }
    node_ = std::make_unique<QRemoteObjectNode>();
    node_->addClientSideConnection(socket_);
    replica_.reset(node_->acquire<IJReportsSrvReplica>(kJReportsSrvObject));
    // The wait gets what is left of timeoutMs but at least a second: with 30000 given and 29500
    // spent connecting it is 1000, not 500.
    if (!replica_->waitForSource(static_cast<int>(std::max<qint64>(1000, timeoutMs - t.elapsed()))))
        return fail("Объект сервера рапортов не получен");
    return true;
}

bool JReportsClient::close(int timeoutMs) {
    // The replica goes before the node it was acquired from, and the node before the socket it
    // talks over.
    replica_.reset();
    node_.reset();
    if (socket_) {
        socket_->disconnectFromServer();
        delete socket_;
        socket_ = nullptr;
    }
    // Also true for a process that never started, so close may be called repeatedly or without a
    // start.
    if (process_.state() == QProcess::NotRunning)
        return true;
    if (process_.waitForFinished(timeoutMs))
        return true;
    process_.kill();
    process_.waitForFinished(5000);
    return false;
}

} // namespace jreports
