// Serial ports of the process: COM<n> device paths, the port locks "ploxmutex<n>" (lock files of
// the machine-wide runtime folder, so that they exclude other processes of every account), and
// reads that end at a gap between bytes.
#include "Controller.h"

#include "Platform/RuntimeFolder.h"
#include "Platform/SerialPortName.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace jlogic::ports {

namespace {
struct Port {
    int fd = -1;
    int lockFd = -1;
    int interByteMs = 100;
};
std::mutex tableLock;
std::array<Port, kCount> table;

bool valid(int port) {
    return port >= 0 && port < kCount;
}

// The lock of COM<n> in the machine-wide runtime folder, shared by every account of the system.
QString lockPath(int port) {
    return platform::runtimeFolder() + "/ploxmutex" + QString::number(port) + ".lock";
}

} // namespace

std::string badSpeedText(int speed, int port) {
    return "Скорость " + std::to_string(speed) + " бод не поддерживается портом COM" + std::to_string(port);
}

std::string devicePath(int port) {
    return platform::serialPortDevice(port);
}

int LockPort(int port, int timeoutMs, StopEvent *stop) {
    if (!valid(port))
        return -1;
    int fd = platform::openSharedLockFile(lockPath(port));
    if (fd < 0)
        return -1;
    const int64_t until = monotonicMs() + timeoutMs;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::lock_guard l(tableLock);
            table[size_t(port)].lockFd = fd;
            return 0;
        }
        if (monotonicMs() >= until || (stop && stop->isSet())) {
            ::close(fd);
            return -1;
        }
        if (stop)
            stop->waitStop(10);
        else
            ::usleep(10000);
    }
}

void UnlockPort(int port) {
    if (!valid(port))
        return;
    int fd;
    {
        std::lock_guard l(tableLock);
        fd = table[size_t(port)].lockFd;
        table[size_t(port)].lockFd = -1;
    }
    if (fd >= 0) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
    }
}

int OpenPort(int port, int speed, int interByteMs) {
    if (!valid(port))
        return 2;
    unsigned lineSpeed = 0;
    if (!platform::lineSpeed(speed, lineSpeed))
        return kBadSpeed;
    int fd = ::open(devicePath(port).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 2;
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        ::close(fd);
        return 4;
    }
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(PARENB | CSTOPB | CSIZE);
    t.c_cflag |= CS8;
    t.c_iflag &= ~INPCK;
    ::cfsetispeed(&t, speed_t(lineSpeed));
    ::cfsetospeed(&t, speed_t(lineSpeed));
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        ::close(fd);
        return 5;
    }
    ::tcflush(fd, TCIOFLUSH);
    std::lock_guard l(tableLock);
    if (table[size_t(port)].fd >= 0)
        ::close(table[size_t(port)].fd);
    table[size_t(port)].fd = fd;
    table[size_t(port)].interByteMs = interByteMs > 0 ? interByteMs : 100;
    return 0;
}

void ClosePort(int port) {
    if (!valid(port))
        return;
    std::lock_guard l(tableLock);
    if (table[size_t(port)].fd >= 0)
        ::close(table[size_t(port)].fd);
    table[size_t(port)].fd = -1;
}

int fdOf(int port) {
    if (!valid(port))
        return -1;
    std::lock_guard l(tableLock);
    return table[size_t(port)].fd;
}

int PortWrite(int port, const uint8_t *data, int length) {
    int fd = fdOf(port);
    if (fd < 0)
        return -1;
    ::tcflush(fd, TCIFLUSH);
    int done = 0;
    while (done < length) {
        ssize_t n = ::write(fd, data + done, size_t(length - done));
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            return -1;
        }
        done += int(n);
    }
    return 0;
}

int PortRead(int port, uint8_t *buffer, int maxBytes, int &count, int timeoutMs, StopEvent *stop) {
    count = 0;
    int fd = fdOf(port);
    if (fd < 0)
        return 7;
    int gap;
    {
        std::lock_guard l(tableLock);
        gap = table[size_t(port)].interByteMs;
    }
    const int64_t until = monotonicMs() + timeoutMs;
    while (count < maxBytes) {
        if (stop && stop->isSet())
            return count > 0 ? 0 : 7;
        int wait = count == 0 ? int(std::max<int64_t>(0, until - monotonicMs())) : gap;
        if (count == 0 && wait == 0)
            return 7;
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, std::min(wait, 100));
        if (r < 0 && errno != EINTR)
            return count > 0 ? 0 : 7;
        if (r <= 0) {
            if (count > 0) {
                gap -= std::min(wait, 100);
                if (gap <= 0)
                    break;
            }
            continue;
        }
        ssize_t n = ::read(fd, buffer + count, size_t(maxBytes - count));
        if (n > 0) {
            count += int(n);
            std::lock_guard l(tableLock);
            gap = table[size_t(port)].interByteMs;
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;
        }
    }
    return count > 0 ? 0 : 7;
}

} // namespace jlogic::ports
