#pragma once
// Helpers of the widget tests: sample folder, PDF read-back through poppler-utils.
#include <QString>
#include <QStringList>
#include <ostream>

namespace uitest {

// Sample outputs (PDF files, page images) stay under the build folder for a person to open.
QString sampleFolder();
// Runs a program to its end; its standard output and error.
QString run(const QString &program, const QStringList &args, int *exitCode = nullptr);
// Page count of a PDF file through pdfinfo (-1 when unreadable).
int pdfPageCount(const QString &pdf);
// A field of pdfinfo's answer ("Title", "Page size"), for the first page or page n.
QString pdfInfo(const QString &pdf, const QString &field, int page = 0);
// The text of one page (1-based) through pdftotext.
QString pdfPageText(const QString &pdf, int page);
// Page 'page' (1-based) rendered to PNG at 'dpi' through pdftoppm; the PNG's path.
QString pdfPageToPng(const QString &pdf, int page, int dpi, const QString &pngBase);

} // namespace uitest

// Readable QStrings in test failures.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}
