#include "SerialPorts.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "CommonUnits/ZolvarProjectFile.h"
#include "Platform/RuntimeFolder.h"
#include "Platform/SerialPortName.h"
#include "Runtime.h"

namespace rt {
namespace {

PortSlot g_ports[kMaxPort + 1];

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Line settings: data bits, parity by the driver's codes (0 none, 1 odd, 2 even, 3 mark, 4 space),
// stop bits by code (0 one, 1 one and a half, 2 two); raw binary, no parity checking.
bool applyLine(int fd, int port, const PortSlot &s, int &failCode) {
    unsigned speed = 0;
    if (!platform::lineSpeed(long(s.baud), speed)) {
        msgLine("Unsupported Baud !  Baud=%lu, Port=COM%d", (unsigned long)s.baud, port);
        failCode = 5;
        return false;
    }
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        failCode = 4;
        return false;
    }
    cfmakeraw(&tio);
    cfsetispeed(&tio, speed_t(speed));
    cfsetospeed(&tio, speed_t(speed));
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | (s.dataBits == 7 ? CS7 : s.dataBits == 6 ? CS6 : s.dataBits == 5 ? CS5 : CS8);
    switch (s.parity) {
    case 1:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case 2:
        tio.c_cflag |= PARENB;
        break;
    case 3:
        tio.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case 4:
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    if (s.stopBits != 0)
        tio.c_cflag |= CSTOPB;
    tio.c_iflag &= ~(INPCK | IXON | IXOFF);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        failCode = 5;
        return false;
    }
    return true;
}

// The slot's named mutex: a lock file of the machine-wide runtime folder (never waited on).
intptr_t openMutex(int n) {
    return platform::openSharedLockFile(platform::runtimeFolder() + "/ploxmutexCom" + QString::number(n));
}

bool validPort(int port) {
    return port >= 0 && port <= kMaxPort;
}

} // namespace

PortSlot *portSlot(int port) {
    return validPort(port) ? &g_ports[port] : nullptr;
}

void portsSetUp() {
    for (int n = 0; n <= kMaxPort; ++n) {
        PortSlot &s = g_ports[n];
        if (s.fd >= 0 && s.ownFd)
            ::close(s.fd);
        if (s.mutex >= 0 && s.ownMutex)
            ::close(int(s.mutex));
        s = PortSlot{};
        s.mutex = openMutex(n);
        s.ownMutex = s.mutex >= 0;
    }
}

void portsReleaseMutexes() {
    for (PortSlot &s : g_ports) {
        if (s.mutex >= 0 && s.ownMutex)
            ::close(int(s.mutex));
        s.mutex = -1;
        s.ownMutex = false;
    }
}

int portOpen(int port, uint32_t baud, uint32_t dataBits, uint32_t parity, uint32_t stopBits, uint32_t readInterval) {
    PortSlot *s = portSlot(port);
    if (!s)
        return 2;
    s->baud = baud;
    s->dataBits = dataBits;
    s->parity = parity;
    s->stopBits = stopBits;
    s->readInterval = readInterval;
    if (s->fd >= 0 && s->ownFd) {
        ::close(s->fd);
        s->fd = -1;
    }
    // COM<n> maps to a device through the process's project also where no manager has set one.
    if (!platform::serialPortProjectSet())
        if (const std::string project = ProcessProjectFile(); !project.empty())
            platform::setSerialPortProject(project);
    const std::string dev = platform::serialPortDevice(port);
    if (dev.empty())
        return 2;
    const int fd = ::open(dev.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 2;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return 2;
    }
    int code = 0;
    if (!applyLine(fd, port, *s, code)) {
        ::close(fd);
        return code;
    }
    tcflush(fd, TCIOFLUSH);
    std::memset(s->writeBlock, 0, sizeof s->writeBlock);
    std::memset(s->readBlock, 0, sizeof s->readBlock);
    s->fd = fd;
    s->ownFd = true;
    return 0;
}

int portClose(int port) {
    PortSlot *s = portSlot(port);
    if (!s || s->fd < 0)
        return 0;
    const int rc = s->ownFd ? ::close(s->fd) : 0;
    s->fd = -1;
    s->ownFd = false;
    return rc == 0 ? 1 : 0;
}

int portSend(int port, const uint8_t *data, uint32_t length) {
    PortSlot *s = portSlot(port);
    if (!s || s->fd < 0)
        return -1;
    // Writes complete before this returns, so no earlier write is pending here; bytes of an
    // earlier frame still in the output queue must not be thrown away.
    const int64_t deadline = nowMs() + kSendWaitMs;
    uint32_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(s->fd, data + done, length - done);
        if (n > 0) {
            done += uint32_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return -1;
        const int64_t left = deadline - nowMs();
        if (left <= 0)
            return kWaitTimeout;
        pollfd p{s->fd, POLLOUT, 0};
        ::poll(&p, 1, int(left));
    }
    // The write completes when the bytes have left the output queue.
    for (;;) {
        int queued = 0;
        if (::ioctl(s->fd, TIOCOUTQ, &queued) != 0 || queued <= 0)
            return 0;
        if (nowMs() >= deadline)
            return kWaitTimeout;
        ::usleep(1000);
    }
}

int portRecv(int port, uint8_t *buffer, uint32_t *length, uint32_t timeoutMs) {
    PortSlot *s = portSlot(port);
    if (!length)
        return -1;
    const uint32_t wanted = *length ? *length : (s ? s->answerCapacity : 0);
    *length = 0;
    if (!s || s->fd < 0)
        return -1;
    if (wanted == 0)
        return 0;
    // A read completes with every byte wanted, or when the line stays quiet for the read-interval
    // time-out after a byte; the whole wait is bounded by the time-out.
    const int64_t deadline = nowMs() + timeoutMs;
    uint32_t got = 0;
    bool quiet = false;
    while (got < wanted) {
        int64_t wait = deadline - nowMs();
        const bool interval = got > 0 && s->readInterval > 0 && int64_t(s->readInterval) < wait;
        if (interval)
            wait = s->readInterval;
        if (wait <= 0)
            break;
        pollfd p{s->fd, POLLIN, 0};
        const int pr = ::poll(&p, 1, int(wait));
        if (pr < 0 && errno == EINTR)
            continue;
        if (pr <= 0) {
            quiet = interval;
            break;
        }
        const ssize_t n = ::read(s->fd, buffer + got, wanted - got);
        if (n > 0)
            got += uint32_t(n);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break; // the line is gone
    }
    if (got == wanted || (got > 0 && quiet)) {
        *length = got;
        return 0;
    }
    return 7;
}

int portExchange(int port, const uint8_t *request, uint32_t requestLength, uint8_t *answer, uint32_t *answerLength,
                 uint32_t timeoutMs) {
    if (answerLength)
        *answerLength = 0;
    if (const int rc = portSend(port, request, requestLength))
        return rc;
    if (!answerLength)
        return -1;
    *answerLength = 0;
    return portRecv(port, answer, answerLength, timeoutMs);
}

int portPurge(int port) {
    PortSlot *s = portSlot(port);
    if (!s || s->fd < 0)
        return 0;
    tcflush(s->fd, TCIOFLUSH);
    return 1;
}

int portPurgeOutput(int port) {
    // Every write has completed when portSend returns: there is nothing pending to abort, and
    // the frames already written (a confirm) must still reach the peer.
    PortSlot *s = portSlot(port);
    return s && s->fd >= 0 ? 1 : 0;
}

int portHandOver(int port, intptr_t handle, intptr_t mutex, const void *writeBlock, const void *readBlock,
                 uint32_t readInterval) {
    PortSlot *s = portSlot(port);
    if (!s)
        return 0;
    if (s->mutex >= 0 && s->ownMutex)
        ::close(int(s->mutex));
    s->fd = int(handle);
    s->ownFd = false;
    s->mutex = mutex;
    s->ownMutex = false;
    if (writeBlock)
        std::memcpy(s->writeBlock, writeBlock, sizeof s->writeBlock);
    if (readBlock)
        std::memcpy(s->readBlock, readBlock, sizeof s->readBlock);
    s->readInterval = readInterval;
    return 0;
}

int portTakeBack(int port) {
    PortSlot *s = portSlot(port);
    if (!s)
        return 0;
    s->fd = -1;
    s->ownFd = false;
    s->mutex = -1;
    s->ownMutex = false;
    return 0;
}

} // namespace rt
