/*
 * Turns asynchronous signals into Qt signals. The handler only writes the signal number as one
 * byte to a socket pair shared by the process; the notifier on the other end wakes the event loop,
 * which drains the bytes and emits them one by one. The pair is made before the handlers are
 * installed.
 */
#include "TerminationSignals.h"

#include "Log.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {
int g_pipe[2] = {-1, -1};

void onSignal(int sig) {
    // write() may change errno, and the interrupted code may be just about to read it.
    const int saved = errno;
    char c = static_cast<char>(sig);
    if (g_pipe[1] >= 0)
        (void)!::write(g_pipe[1], &c, 1);
    errno = saved;
}
} // namespace

TerminationSignals::TerminationSignals(std::initializer_list<int> signalNumbers, QObject *parent) : QObject(parent) {
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        log::error("Сигналы останова не перехватываются: socketpair");
        return;
    }
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char c = 0;
        std::vector<int> got;
        while (::read(g_pipe[0], &c, 1) == 1)
            got.push_back(static_cast<unsigned char>(c));
        for (int sig : got)
            emit received(sig);
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : signalNumbers)
        ::sigaction(sig, &sa, nullptr);
}

} // namespace platform
