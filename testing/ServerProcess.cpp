#include "ServerProcess.h"

#include "FreePort.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace testing_support {

ServerProcess::ServerProcess(const std::string &projectFile, const QStringList &extraArgs) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime_.path()));
    env.insert("VERAN_RUNTIME_DIR", QString::fromStdString(runtime_.path()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(runtime_.path()) + "config");
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args = QStringList{QString::fromStdString(projectFile)} + extraArgs;
    // A control port of its own: the default one may be held by a running system or another test.
    if (args.filter(QRegularExpression("^port=", QRegularExpression::CaseInsensitiveOption)).isEmpty())
        args << "port=" + QString::number(freeTcpPort());
    process_.start(QString::fromStdString(binDir() + "/AcqServer"), args);
}

ServerProcess::~ServerProcess() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

bool ServerProcess::waitStarted(int timeoutMs) {
    // Bytes are kept as read: a read may end inside a UTF-8 sequence.
    const QByteArray started("Сервер запущен");
    QElapsedTimer t;
    t.start();
    while (!output_.contains(started) && t.elapsed() < timeoutMs && process_.state() != QProcess::NotRunning) {
        process_.waitForReadyRead(100);
        output_ += process_.readAll();
    }
    output_ += process_.readAll();
    return output_.contains(started);
}

std::string ServerProcess::output() {
    output_ += process_.readAll();
    return output_.toStdString();
}

} // namespace testing_support
