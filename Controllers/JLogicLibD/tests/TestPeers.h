#pragma once
// Peers of the runtime's tests: socat pseudo-terminal pairs and peer scripts run by python3.
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "RtTypes.h"

namespace jltest {

// Two connected pseudo-terminals made by socat.
class PtyPair {
  public:
    PtyPair();
    ~PtyPair();
    bool ok() const { return ok_; }
    std::string a() const { return a_; }
    std::string b() const { return b_; }

  private:
    QTemporaryDir dir_;
    QProcess socat_;
    std::string a_, b_;
    bool ok_ = false;
};

// A peer script of this folder run by the system's python3; it prints "READY ..." when it
// serves. Stopped when the object goes.
class PythonPeer {
  public:
    PythonPeer(const std::string &script, const QStringList &args);
    ~PythonPeer();
    bool ok() const { return ok_; }
    std::string readyLine() const { return ready_; }
    // Writes a line to the peer's standard input and waits until the peer echoes "OK".
    bool send(const std::string &line, int timeoutMs = 5000);
    // Everything the peer wrote to stdout after READY (waits until it ends or the time-out).
    std::string finish(int timeoutMs = 5000);

  private:
    QProcess proc_;
    bool ok_ = false;
    std::string ready_;
    std::string early_;
};

// Messages of the runtime's callback.
struct Messages {
    static std::vector<std::string> &lines();
    static void callback(uint32_t value, const char *text);
    static bool contains(const std::string &needle);
    static std::string all();
};

std::string testsDir();

} // namespace jltest
