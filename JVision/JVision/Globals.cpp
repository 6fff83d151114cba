/*
 * Gives the program its shared state, its database lock and the hooks to the main window. Each
 * object is a function-local static created at first use, so callers need no set-up order. Status
 * texts, glyphs and scale texts go through replaceable functions and are dropped while none is
 * set.
 */
#include "Globals.h"

#include <QDateTime>
#include <QFileInfo>

#include "Platform/Format/Format.h"

namespace jv {

TProgramState &Program() {
    static TProgramState state;
    return state;
}

// Recursive, so a thread that already holds the lock can enter another function that takes it.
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

TMainWindowHooks &MainWindowHooks() {
    static TMainWindowHooks hooks;
    return hooks;
}

void SetStatusGlyph(int index) {
    if (MainWindowHooks().statusGlyph)
        MainWindowHooks().statusGlyph(index);
}

void ShowScaleText(const QString &text) {
    if (MainWindowHooks().scaleText)
        MainWindowHooks().scaleText(text);
}

double NowDateTime() {
    const QDateTime t = QDateTime::currentDateTime();
    return platform::format::encodeDateTime(t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                                            t.time().minute(), t.time().second(), t.time().msec());
}

// Reads the atomic mirror and not PlaybackMode, which is a plain bool that other threads must not
// read while it changes.
bool InPlayback() { return Program().PlaybackModeMirror.load(); }

} // namespace jv
