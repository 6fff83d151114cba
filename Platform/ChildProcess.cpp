#include "ChildProcess.h"

#include "Log.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

pid_t startServerProcess(const QString &program, const QStringList &arguments) {
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString &a : arguments)
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    // The child tells a failed exec through this pipe (closed on a successful exec).
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        ::setsid();
        const int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) {
            ::dup2(devnull, STDIN_FILENO);
            if (devnull > STDERR_FILENO)
                ::close(devnull);
        }
        ::syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */);
        ::execv(argv[0], argv.data());
        const int err = errno;
        (void)!::write(status[1], &err, sizeof(err));
        ::_exit(127);
    }
    ::close(status[1]);
    if (pid < 0) {
        ::close(status[0]);
        return -1;
    }
    int err = 0;
    ssize_t n;
    while ((n = ::read(status[0], &err, sizeof(err))) < 0 && errno == EINTR) {
    }
    ::close(status[0]);
    // The reaper lives in this library, which stays loaded while the process runs.
    std::thread([pid] {
        int st = 0;
        while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    if (n > 0) {
        log::error("Программа не запущена: " + program.toStdString() + ": " + std::strerror(err));
        return -1;
    }
    return pid;
}

} // namespace platform
