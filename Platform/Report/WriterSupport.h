#pragma once
// Shared pieces of the writers (internal to the report layer).
#include "Platform/Report/Workbook.h"

#include "Platform/SafeFile.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <utility>

namespace platform::report::writer {

// The cell where a range shows on a page: its first visible column and its first visible row
// (-1 where all of them are hidden), so that hiding its top-left column or row loses no text.
inline std::pair<int, int> shownCell(const Worksheet &ws, const Rect &r) {
    int col = -1, row = -1;
    for (int c = r.left; c <= r.right && col < 0; ++c)
        if (ws.columnWidth(c) > 0)
            col = c;
    for (int k = r.top; k <= r.bottom && row < 0; ++k)
        if (ws.rowHeight(k) > 0)
            row = k;
    return {col, row};
}

// The range's text at the cell where it shows; empty at its other cells.
inline QString shownText(const Worksheet &ws, int col, int row) {
    int i = ws.rangeIndexAt(col, row);
    if (i < 0)
        return {};
    return shownCell(ws, ws.range(i).rect) == std::pair<int, int>(col, row) ? ws.displayText(i) : QString();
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
