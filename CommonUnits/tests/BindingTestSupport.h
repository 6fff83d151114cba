#pragma once
// Helpers of the binding tests: stand-in library folders, environment knobs of the stand-ins,
// captured log lines and the stand-ins' call log.
#include <QFile>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Log.h"
#include "TempProject.h"

namespace bindings_test {

// Folder of one stand-in library case, with a trailing '/'.
inline std::string stubFolder(const std::string &name) {
    return std::string(VERAN_BIN_DIR) + "/testmods/" + name + "/";
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char *name, const std::string &value) : name_(name) { ::setenv(name, value.c_str(), 1); }
    ~ScopedEnv() { ::unsetenv(name_); }

  private:
    const char *name_;
};

// Collects the log lines written while it lives.
class LogCapture {
  public:
    LogCapture() {
        id_ = platform::log::addSink([this](platform::log::Level, const std::string &line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogCapture() { platform::log::removeSink(id_); }
    bool contains(const std::string &text) const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string &l : lines_)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }

  private:
    int id_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The stand-ins append every call to the file named by STUB_CALL_LOG.
class CallLog {
  public:
    CallLog() : env_("STUB_CALL_LOG", folder_.file("calls.log")) {}
    std::vector<std::string> lines() const {
        QFile f(QString::fromStdString(folder_.file("calls.log")));
        std::vector<std::string> out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &l : f.readAll().split('\n'))
            if (!l.isEmpty())
                out.push_back(l.toStdString());
        return out;
    }

  private:
    testing_support::TempFolder folder_;
    ScopedEnv env_;
};

} // namespace bindings_test
