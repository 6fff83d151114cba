#include "TestEnv.h"

#include "Platform/Log.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <ctime>

namespace testing_support {

LogCapture::LogCapture(std::string prefix)
    : lines_(std::make_shared<std::pair<std::mutex, std::vector<std::string>>>()) {
    auto lines = lines_;
    id_ = platform::log::addSink([lines, prefix](platform::log::Level, const std::string &text) {
        if (!prefix.empty() && text.rfind(prefix, 0) != 0)
            return;
        std::lock_guard l(lines->first);
        lines->second.push_back(text);
    });
}

LogCapture::~LogCapture() {
    platform::log::removeSink(id_);
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard l(lines_->first);
    return lines_->second;
}

bool LogCapture::contains(const std::string &text) const {
    return count(text) > 0;
}

int LogCapture::count(const std::string &text) const {
    int n = 0;
    for (const std::string &l : lines())
        n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
}

size_t LogCapture::size() const {
    std::lock_guard l(lines_->first);
    return lines_->second.size();
}

void LogCapture::clear() {
    std::lock_guard l(lines_->first);
    lines_->second.clear();
}

std::string LogCapture::all() const {
    std::string out;
    for (const std::string &l : lines())
        out += l + "\n";
    return out;
}

PrivateSettings::PrivateSettings() {
    if (const char *v = std::getenv("XDG_CONFIG_HOME")) {
        had_ = true;
        old_ = v;
    }
    ::setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
}

PrivateSettings::~PrivateSettings() {
    if (had_)
        ::setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

ScopedZone::ScopedZone(const char *zone) {
    if (const char *v = std::getenv("TZ")) {
        had_ = true;
        old_ = v;
    }
    ::setenv("TZ", zone, 1);
    ::tzset();
}

ScopedZone::~ScopedZone() {
    if (had_)
        ::setenv("TZ", old_.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

void processEvents(int ms) {
    QElapsedTimer t;
    t.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (t.elapsed() < ms);
}

} // namespace testing_support
