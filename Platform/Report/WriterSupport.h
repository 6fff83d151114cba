#pragma once
// Shared pieces of the writers (internal to the report layer).
#include "Platform/Report/Workbook.h"

#include "Platform/SafeFile.h"

#include <QByteArray>
#include <QString>
#include <exception>

namespace platform::report::writer {

// The displayed text of the range whose top-left cell this is; empty for other cells.
inline QString topLeftText(const Worksheet &ws, int col, int row) {
    int i = ws.rangeIndexAt(col, row);
    if (i < 0)
        return {};
    const Rect &r = ws.range(i).rect;
    return r.left == col && r.top == row ? ws.displayText(i) : QString();
}

// Replaces the file through a temporary one beside it.
inline bool replace(const QString &path, const QByteArray &bytes, QString *error) {
    std::string err;
    if (platform::replaceFile(path.toStdString(),
                              std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), {}, &err))
        return true;
    if (error)
        *error = QString::fromStdString(err);
    return false;
}

// Runs a writer so that no exception leaves it.
template <class F> bool guarded(QString *error, F &&f) {
    try {
        return f();
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    } catch (...) {
        if (error)
            *error = QStringLiteral("unknown error");
    }
    return false;
}

} // namespace platform::report::writer
