/*
 * Starts the AcqServer program, or runs ZuzudazSetup once, with the runtime and config folders
 * placed under a home the test gives. ServerProcess starts its program in the constructor and
 * stops it in the destructor; in between, waitFor() and output() drain the process into one
 * growing text that is never cut back. zuzudazSetup() hands over its whole input at once and waits
 * for the end.
 */
#pragma once
// An AcqServer process for the tests: its own settings and runtime folders, its output kept.
#include "FreePort.h"
#include "TempProject.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <string>

namespace ctltest {

class ServerProcess {
  public:
    ServerProcess(const std::string &projectFile, const std::string &home, const QStringList &extra) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Joined without a separator, so home must end in a slash: /tmp/t/ gives /tmp/t/run, while
        // /tmp/t would give /tmp/trun.
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home) + "run");
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(home) + "config");
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QString::fromStdString(testing_support::binDir() + "/AcqServer"),
                       QStringList{QString::fromStdString(projectFile), "nosplash"} + extra);
    }
    ~ServerProcess() { stop(); }
    void stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        // The server gets 15 s to close by itself before it is killed; the last wait returns at
        // once if it had already finished.
        if (!process_.waitForFinished(15000))
            process_.kill();
        process_.waitForFinished(2000);
    }
    void kill() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    // Waits until the output holds the text count times.
    bool waitFor(const QString &text, int count = 1, int timeoutMs = 20000) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            // Read before the state is checked, so text printed just before the process ended is
            // still found. The count covers the whole output since the start: waiting for a second
            // occurrence needs count 2.
            output_ += QString::fromUtf8(process_.readAll());
            if (output_.count(text) >= count)
                return true;
            if (t.elapsed() > timeoutMs || process_.state() == QProcess::NotRunning)
                return false;
            process_.waitForReadyRead(100);
        }
    }
    bool waitStarted(int count = 1) { return waitFor(QString::fromUtf8("Сервер запущен"), count); }
    bool waitFinished(int timeoutMs) { return process_.waitForFinished(timeoutMs); }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    std::string output() {
        QElapsedTimer t;
        t.start();
        // Ends at the first 50 ms without output or after about 500 ms, so a server that prints
        // steadily cannot hold the test here.
        while (process_.state() != QProcess::NotRunning && process_.waitForReadyRead(50) && t.elapsed() < 500)
            output_ += QString::fromUtf8(process_.readAll());
        output_ += QString::fromUtf8(process_.readAll());
        return output_.toStdString();
    }

  private:
    QProcess process_;
    QString output_;
};

// ZuzudazSetup on a project with the given lines on its input; the exit code.
inline int zuzudazSetup(const std::string &projectFile, const QStringList &args, const QString &input,
                        const std::string &home, std::string *out = nullptr) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home) + "run");
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home) + "config");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QString::fromStdString(testing_support::binDir() + "/ZuzudazSetup"),
            QStringList{QString::fromStdString(projectFile)} + args);
    p.write(input.toUtf8());
    // Ends the input once the text is written, so a program that reads to the end of its input
    // does not wait for more.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        p.kill();
    if (out)
        *out = QString::fromUtf8(p.readAll()).toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace ctltest
