#include "Globals.h"

#include <QFileInfo>

namespace jv {

TProgramState &Program() {
    static TProgramState state;
    return state;
}

std::recursive_mutex &IBCriticalSection() {
    static std::recursive_mutex lock;
    return lock;
}

namespace {
std::function<void(const QString &)> &statusHandler() {
    static std::function<void(const QString &)> handler;
    return handler;
}
} // namespace

void ShowStatus(const QString &text) {
    if (statusHandler())
        statusHandler()(text);
}

void setStatusHandler(std::function<void(const QString &)> handler) { statusHandler() = std::move(handler); }

QString ProjectFolder() {
    const QString file = Program().ProjectFile;
    if (file.isEmpty())
        return {};
    return QFileInfo(file).absolutePath() + QLatin1Char('/');
}

} // namespace jv
