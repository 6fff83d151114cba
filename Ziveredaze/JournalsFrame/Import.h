#pragma once
// Import of journal records from a text file: one record per non-empty line, values separated by
// ";" in the order of the fields the user sees; the whole file in one transaction.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

class TDspField;
class TfrmJournals;

namespace journalsframe {

// The file's text: UTF-8 when its bytes are valid UTF-8 holding a character outside ASCII, else
// windows-1251. CR LF and LF end lines.
QString DecodeImportText(const QByteArray &bytes);
QStringList ImportLines(const QByteArray &bytes);

// The XML_ATTRIBUTES of one line over the fields in order; empty when no value was taken. A value
// is kept when it is not empty, its field's type takes imported text and the type accepts it (the
// first "." of a floating-point value read as ",").
std::string ImportLineXml(const QString &line, const std::vector<TDspField *> &fields);

struct ImportOutcome {
    bool ok = false;
    int count = 0;     // records written
    std::string error; // the database's message when not ok
};
// Inserts one record per non-empty line into the journal in one transaction; a failure rolls
// every line back.
ImportOutcome ImportRecordLines(const QStringList &lines, int32_t journalId, const std::vector<TDspField *> &fields,
                                const std::string &userName);

// "Импорт записей...": the open dialog, then ImportJournalFile.
void ImportJournalRecords(TfrmJournals &frame);
// The import of one file into the frame's open journal with its messages and the reload; true
// when the records were written.
bool ImportJournalFile(TfrmJournals &frame, const QString &path);

} // namespace journalsframe
