#pragma once
// The document form of workbooks and templates (version 1): UTF-8 XML with the root "Workbook",
// written in every place a workbook or template is stored, read back through a bounded parser.
// A ".grw" file holds the document gzip-compressed.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform::report {

class Workbook;

struct SaveOptions {
    bool declaration = false; // the UTF-8 declaration, for a file of its own
};

// The document of a workbook or a template (a Template also gives its bands and script).
QByteArray saveDocument(const Workbook &workbook, const SaveOptions &options = {});

// Reads a document into the workbook (of the same kind). A foreign, damaged or newer document is
// refused whole: the workbook stays as it was and error gets the reason.
bool loadDocument(const QByteArray &bytes, Workbook &workbook, QString *error = nullptr);

// ".grw" files: the document with its declaration, gzip-compressed. Written through a temporary
// file beside the target; reading counts the inflated bytes against a cap.
bool saveGrw(const Workbook &workbook, const QString &path, QString *error = nullptr);
bool loadGrw(const QString &path, Workbook &workbook, QString *error = nullptr);
QByteArray gzipBytes(const QByteArray &data, int level = 6);
bool gunzipBytes(const QByteArray &data, QByteArray &out, std::int64_t cap, QString *error = nullptr);

// The inflated size a ".grw" may reach (512 MiB).
inline constexpr std::int64_t kMaxInflatedSize = 512LL * 1024 * 1024;

} // namespace platform::report
