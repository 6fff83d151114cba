/*
 * Writes a workbook's worksheets one after another as separated text in Windows-1251, with no
 * divider between sheets. Rows and columns of zero size are left out, and each row written ends
 * with CR LF even when it has no text.
 */
#include "Writers.h"
#include "Workbook.h"
#include "WriterSupport.h"

#include "Platform/Cp1251.h"

namespace platform::report {

namespace {

// Inner quotes are doubled: a"b becomes "a""b". An empty separator is not searched for, since any
// text contains it and all would be quoted.
QString quoted(const QString &text, const QString &separator) {
    const bool needs = (!separator.isEmpty() && text.contains(separator)) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!needs)
        return text;
    QString q = text;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

QByteArray textExportBytes(const Workbook &wb, const QString &separator) {
    QString out;
    for (int s = 0; s < wb.worksheetCount(); ++s) {
        const Worksheet &ws = wb.worksheet(s);
        const int lastRow = ws.lastRow(), lastCol = ws.lastColumn();
        std::vector<int> columns;
        for (int c = 0; c <= lastCol; ++c)
            if (ws.columnWidth(c) > 0)
                columns.push_back(c);
        for (int r = 0; r <= lastRow; ++r) {
            if (ws.rowHeight(r) <= 0)
                continue;
            // Counts the separators owed before the next text, so empty cells at a row's end leave
            // none. With ";" the cells A, empty, B give A;;B: the count goes from 1 to 2 before B
            // is written.
            int pending = 0;
            for (int c : columns) {
                // A merged area's text stands once, at its first visible cell.
                QString text = writer::shownText(ws, c, r);
                if (text.isEmpty()) {
                    ++pending;
                    continue;
                }
                for (int k = 0; k < pending; ++k)
                    out += separator;
                out += quoted(text, separator);
                pending = 1;
            }
            out += QLatin1String("\r\n");
        }
    }
    return QByteArray::fromStdString(platform::qToCp1251(out));
}

bool exportText(const Workbook &wb, const QString &path, const QString &separator, QString *error) {
    return writer::guarded(error, [&] { return writer::replace(path, textExportBytes(wb, separator), error); });
}

} // namespace platform::report
