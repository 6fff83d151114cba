/*
 * Runs the outside processes that the tests talk to, and collects the runtime's messages. PtyPair
 * and PythonPeer start a process in the constructor, wait a limited time for it to become usable
 * and stop it in the destructor. A failed start shows only in ok(), so a test checks that before
 * using the peer.
 */
#include "TestPeers.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include "Platform/Cp1251.h"

namespace jltest {

PtyPair::PtyPair() {
    const QString a = dir_.path() + "/a", b = dir_.path() + "/b";
    socat_.start("socat", {"-d", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
    QDeadlineTimer deadline(5000);
    // A started socat has not necessarily made its links yet, so both paths are polled for up to
    // five seconds.
    while (!deadline.hasExpired()) {
        if (QFileInfo::exists(a) && QFileInfo::exists(b)) {
            ok_ = true;
            break;
        }
        QThread::msleep(10);
    }
    a_ = a.toStdString();
    b_ = b.toStdString();
}

PtyPair::~PtyPair() {
    // The process is ended here, before the members go, since the links lie in the temporary
    // directory dir_.
    socat_.terminate();
    if (!socat_.waitForFinished(2000))
        socat_.kill();
    socat_.waitForFinished(1000);
}

PythonPeer::PythonPeer(const std::string &script, const QStringList &args) {
    QStringList all{QString::fromStdString(testsDir() + "/" + script)};
    all << args;
    proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc_.start("/usr/bin/python3", all);
    QDeadlineTimer deadline(10000);
    QByteArray seen;
    while (!deadline.hasExpired() && proc_.state() != QProcess::NotRunning) {
        proc_.waitForReadyRead(50);
        seen += proc_.readAllStandardOutput();
        const int nl = seen.indexOf('\n');
        // READY must be the first thing the script prints, and it counts only once its line is
        // complete. The loop also stops early if the script exits.
        if (nl >= 0 && seen.startsWith("READY")) {
            ready_ = seen.left(nl).toStdString();
            ok_ = true;
            break;
        }
    }
}

bool PythonPeer::send(const std::string &line, int timeoutMs) {
    proc_.write(line.data(), qint64(line.size()));
    proc_.waitForBytesWritten(timeoutMs);
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Lines already buffered raise no new read signal, so they are checked before waiting.
        if (proc_.canReadLine() || proc_.waitForReadyRead(50)) {
            while (proc_.canReadLine()) {
                const QByteArray l = proc_.readLine();
                // Lines read while waiting for OK are kept, so that finish() can still return them
                // in order.
                early_ += l.toStdString();
                if (l.startsWith("OK"))
                    return true;
            }
        }
    }
    return false;
}

std::string PythonPeer::finish(int timeoutMs) {
    // Closing the input gives the script an end of file, its cue to finish.
    proc_.closeWriteChannel();
    proc_.waitForFinished(timeoutMs);
    return early_ + proc_.readAllStandardOutput().toStdString();
}

PythonPeer::~PythonPeer() {
    if (proc_.state() != QProcess::NotRunning) {
        proc_.terminate();
        if (!proc_.waitForFinished(2000))
            proc_.kill();
        proc_.waitForFinished(1000);
    }
}

std::vector<std::string> &Messages::lines() {
    // One list serves the whole test program and grows until a test clears it.
    static std::vector<std::string> l;
    return l;
}
void Messages::callback(uint32_t, const char *text) {
    lines().push_back(platform::fromCp1251(text));
}
bool Messages::contains(const std::string &needle) {
    for (auto &l : lines())
        if (l.find(needle) != std::string::npos)
            return true;
    return false;
}
std::string Messages::all() {
    std::string s;
    for (auto &l : lines())
        s += l + "\n";
    return s;
}

std::string testsDir() {
    return JLOGIC_TESTS_DIR;
}

} // namespace jltest
