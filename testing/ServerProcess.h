#pragma once
// The real acquisition server started on a test project, with runtime and settings folders of its
// own; stopped (SIGTERM, then killed) when the object goes.
#include "TempProject.h"

#include <QProcess>
#include <QString>
#include <string>

namespace testing_support {

class ServerProcess {
public:
    explicit ServerProcess(const std::string &projectFile, const QStringList &extraArgs = {"nosplash"});
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    // Waits until the server's log says it has started; false after the time-out.
    bool waitStarted(int timeoutMs = 15000);
    // Everything the server printed so far.
    std::string output();
    QProcess &process() { return process_; }

private:
    TempFolder runtime_;
    QProcess process_;
    QByteArray output_; // UTF-8
};

} // namespace testing_support
