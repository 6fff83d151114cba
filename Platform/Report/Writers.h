#pragma once
// The writers of formed workbooks: spreadsheet (.xlsx), HTML and text. Each writes through a
// temporary file beside the target, so a failed export leaves an earlier file untouched, and none
// changes the workbook.
#include "Platform/Format/Format.h"
#include "Platform/Report/ReportTypes.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace platform::report {

class Workbook;

// Text: the displayed texts of every visible row and column, cells joined by the separator (empty
// cells only add separators before the next text), CR LF after each line, worksheets back to back,
// in windows-1251 ("?" for characters outside it). A text holding the separator, a double quote or
// a line break is quoted with its quotes doubled.
QByteArray textExportBytes(const Workbook &workbook, const QString &separator);
bool exportText(const Workbook &workbook, const QString &path, const QString &separator, QString *error = nullptr);

// HTML: one UTF-8 page, a table per worksheet with its title as caption, merges as spans, inline
// styles, escaped texts, pictures as data: URIs.
QByteArray htmlExportBytes(const Workbook &workbook);
bool exportHtml(const Workbook &workbook, const QString &path, QString *error = nullptr);

// Spreadsheet: ".xlsx" through libxlsxwriter. A name ending in ".xls" is written as ".xlsx".
struct XlsxOptions {
    int maxRows = kMaxRows; // test seam: a lower limit
    int maxColumns = kMaxColumns;
};
QString xlsxFileName(const QString &path);
// Worksheet names the spreadsheet accepts: at most 31 characters, []:*?/\ as "_", repeats numbered.
std::vector<QString> spreadsheetSheetNames(const std::vector<QString> &titles);
bool exportXlsx(const Workbook &workbook, const QString &path, QString *writtenPath = nullptr,
                QString *error = nullptr, const XlsxOptions &options = {});

// A formatFloat or formatDateTime mask in the spreadsheet's invariant number-format form.
QString spreadsheetNumberFormat(const QString &mask);
QString spreadsheetDateFormat(const QString &mask, const format::FormatSettings &settings);

} // namespace platform::report
