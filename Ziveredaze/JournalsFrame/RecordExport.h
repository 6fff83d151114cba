#pragma once
// A journal record's XML_ATTRIBUTES saved to a file of the user's choice ("DispRecExport.xml"),
// written as UTF-8 with a declaration naming it.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace journalsframe {

// The file's bytes for a stored record blob (any of the blob encodings); false with the parser's
// reason for a blob that does not parse.
bool RecordExportDocument(const std::string &blob, QByteArray &document, std::string &error);

// The dialogs of the export; tests put their answers in place.
struct RecordExportDialogs {
    // The chosen file, empty when cancelled (proposed: "DispRecExport.xml").
    std::function<QString(QWidget *parent, const QString &proposed)> chooseFile;
    // "Open file <name> ?": true for Yes.
    std::function<bool(QWidget *parent, const QString &file)> askOpen;
    // Opens the written file with the desktop's program.
    std::function<void(const QString &file)> open;
};
RecordExportDialogs &recordExportDialogs();

enum class RecordExportResult { Saved, NotFound, NoValues, Cancelled, Failed };
// "Save record to XML" for one record: the blob read in a transaction, the save dialog, the file
// written whole (or an error box), then the question whether to open it.
RecordExportResult SaveRecordToXml(int32_t recordId, QWidget *parent);

} // namespace journalsframe
