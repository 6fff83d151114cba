/*
 * Sets up, watches and reads back a poll that runs on its own thread. A test fills zeroed
 * descriptors, gives them to a controller with short timings and a log callback, starts it and
 * waits for its end before it looks at log lines and value cells. The log collector is shared with
 * the poll thread and guarded by a mutex. Tests that need an untouched process start this binary
 * again with a filter and judge it by its exit code and report.
 */
#pragma once
// Helpers of the poll thread's tests: descriptors, a log collector, waiting for the poll.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <cstdlib>

#include "Jlogic.h"
#include "TempProject.h"

namespace polltest {

inline JLOGIC_USPD uspd(int type, const std::string &phone = "", const std::string &conc = "", int station = 0,
                        int address = 0) {
    JLOGIC_USPD u{};
    u.TypeUSPD = type;
    // Copies at most one byte less than the field holds. The descriptor was zeroed, so the text
    // stays terminated and a longer one is cut.
    std::strncpy(u.PhoneGSM, phone.c_str(), sizeof u.PhoneGSM - 1);
    std::strncpy(u.AddrConcPLC, conc.c_str(), sizeof u.AddrConcPLC - 1);
    u.JLStID = station;
    u.JLAddr = address;
    return u;
}

inline JLOGIC_TU tu(int type, int addr, uint32_t mask, uint8_t tariffs = 0, const std::string &password = "") {
    JLOGIC_TU t{};
    t.TypeTU = type;
    t.Addr = addr;
    t.ValueMask = mask;
    t.TariffMask = tariffs;
    t.Word1 = 1;
    t.Word2 = 1;
    std::strncpy(t.Password, password.c_str(), sizeof t.Password - 1);
    return t;
}

// Log lines of one object (the poll thread writes them).
class LogLines {
  public:
    // The function keeps a pointer to this collector, which must stay alive and in place while the
    // poll can still log.
    TJlogicCntrl::TLogCallback callback() {
        return [this](const std::string &s) {
            std::lock_guard l(lock_);
            lines_.push_back(s);
        };
    }
    bool has(const std::string &part) const {
        std::lock_guard l(lock_);
        for (auto &s : lines_)
            if (s.find(part) != std::string::npos)
                return true;
        return false;
    }
    // Counts lines, not occurrences: a line with the text twice adds one.
    int count(const std::string &part) const {
        std::lock_guard l(lock_);
        int n = 0;
        for (auto &s : lines_)
            n += s.find(part) != std::string::npos;
        return n;
    }
    std::string all() const {
        std::lock_guard l(lock_);
        std::string r;
        for (auto &s : lines_)
            r += s + "\n";
        return r;
    }

  private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

// Waits for the end of the poll (a wait, not a measurement: the bound only keeps a broken poll
// from hanging the test).
inline bool waitFinished(const TJlogicCntrl &c, int boundMs = 120000) {
    // The steady clock keeps the bound right when the system time is changed during the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!c.Finished()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline JlogicTiming shortTiming() {
    JlogicTiming t;
    t.pauseMs = 20;
    t.dialMs = 3000;
    t.redialMs = 50;
    t.hangupMs = 20;
    t.readMs = 400;
    t.readIntervalMs = 50;
    t.destroyMs = 3000;
    return t;
}

// Copies the bytes instead of casting the pointer, which avoids alignment and aliasing trouble.
// Quality is not looked at, so the caller checks it where it matters.
inline float cellFloat(const JLOGIC_PARAM &c) {
    float f;
    std::memcpy(&f, c.Value, 4);
    return f;
}

inline void useBinFolder() {
    SetJlogicLibraryFolder(testing_support::binDir());
}

// Cases that need a fresh process (the library binding is process-wide and sticky): the parent
// runs this binary again with the child's filter; the child's tests skip elsewhere.
inline bool isChild() {
    return std::getenv("JLPOLL_CHILD") != nullptr;
}

// Gives an empty string when the log cannot be opened, the same as for an empty log.
inline std::string stubLog() {
    QFile f(QString::fromLocal8Bit(std::getenv("JLSTUB_LOG")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

// Counts the prefix only at the start of a line: "open" in "open\nreopen\nopen\n" is found at 0, 7
// and 12 but counted twice. The prefix must not be empty, or the position would never advance.
inline int countLines(const std::string &log, const std::string &prefix) {
    int n = 0;
    size_t p = 0;
    while ((p = log.find(prefix, p)) != std::string::npos) {
        if (p == 0 || log[p - 1] == '\n')
            ++n;
        p += prefix.size();
    }
    return n;
}

inline std::string stubFolder(bool whole = true) {
    return testing_support::binDir() + (whole ? "/jlogicstub" : "/jlogicstub-missing");
}

// name: "Suite.Test" of the child.
inline void runChild(const char *name, const QStringList &env = {}) {
    testing_support::TempFolder tmp;
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("JLPOLL_CHILD", "1");
    e.insert("JLSTUB_LOG", QString::fromStdString(tmp.file("stub.log")));
    // The value is everything after the first equals sign, so it may contain more of them.
    for (const QString &kv : env)
        e.insert(kv.section('=', 0, 0), kv.section('=', 1));
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QFile::symLinkTarget("/proc/self/exe"), {QString("--gtest_filter=") + name});
    ASSERT_TRUE(p.waitForStarted());
    // Twice the default bound of waitFinished(), so a hanging poll fails inside the child first
    // and its message is kept.
    p.waitForFinished(240000);
    const QByteArray out = p.readAll();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    // The exit code is also 0 when the filter matches nothing or the test is skipped; only this
    // line proves that one test really ran.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

// A macro, because the skip returns from the function it stands in. It belongs at the top of the
// test body, before anything touches the library.
#define CHILD_ONLY()                                                                                                   \
    if (!polltest::isChild())                                                                                          \
    GTEST_SKIP() << "runs in a process of its own"

} // namespace polltest
