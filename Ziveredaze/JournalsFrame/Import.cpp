/*
 * Turns a semicolon-separated text file into records of the open journal. ImportJournalRecords
 * asks for a path and hands it to ImportJournalFile, which reads the bytes, has ImportLines decode
 * and split them and passes the lines to ImportRecordLines. That one builds the attributes of each
 * line through ImportLineXml and inserts the rows in one transaction. It shows no message itself:
 * the result goes back in ImportOutcome, and ImportJournalFile tells the user and reloads the
 * list.
 */
#include "Import.h"

#include "JournalsFrame.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "DspField.h"

#include "Platform/Cp1251.h"

#include <QFile>
#include <QFileDialog>
#include <pugixml.hpp>

namespace journalsframe {

namespace {
// Fields of this data type get a decimal comma before the text is checked.
constexpr int32_t kFloatType = 10;

// The user as the rights library names them (not upper-cased).
std::string rightsUserName() {
    const auto &current = journaldb::buildProfile().currentUser;
    return current ? current() : std::string();
}
} // namespace

QString DecodeImportText(const QByteArray &bytes) {
    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    bool nonAscii = false;
    for (char c : view)
        if (static_cast<unsigned char>(c) >= 0x80) {
            nonAscii = true;
            break;
        }
    // Pure ASCII reads the same in both encodings, so it may take the windows-1251 path.
    if (nonAscii && platform::isValidUtf8(view))
        return QString::fromUtf8(bytes);
    return QString::fromStdString(platform::fromCp1251(view));
}

QStringList ImportLines(const QByteArray &bytes) {
    QString text = DecodeImportText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Text "a\n" splits into "a" and "", and the empty tail is dropped below; an empty file ends
    // as no lines at all.
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line end does not make one more line.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

std::string ImportLineXml(const QString &line, const std::vector<TDspField *> &fields) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("XML_ATTRIBUTES");
    bool any = false;
    int from = 0;
    size_t taken = 0;
    while (from < line.size() && taken < fields.size()) {
        int end = line.indexOf(QLatin1Char(';'), from);
        if (end < 0)
            end = int(line.size());
        QString value = line.mid(from, end - from);
        from = end + 1;
        // The field is consumed before any check, so values keep their positions: in "5;;x" the
        // empty value uses up the second field and x goes to the third.
        TDspField *field = fields[taken++];
        if (value.isEmpty() || !field || !field->Importable)
            continue;
        if (field->DataType == kFloatType) {
            // Just the first dot changes: 3.14 becomes 3,14, while 1.2.3 becomes 1,2.3 and is left
            // to IsValidText.
            const int dot = value.indexOf(QLatin1Char('.'));
            if (dot >= 0)
                value[dot] = QLatin1Char(',');
        }
        const std::string text = value.toStdString();
        // A refused value is left out and the rest of the line is still imported.
        if (!field->IsValidText(text))
            continue;
        root.append_attribute(field->AttrName().c_str()).set_value(text.c_str());
        any = true;
    }
    return any ? journalcore::RecordBlobText(root) : std::string();
}

ImportOutcome ImportRecordLines(const QStringList &lines, int32_t journalId, const std::vector<TDspField *> &fields,
                                const std::string &userName) {
    ImportOutcome out;
    if (!DM || !DM->CheckConnected(true)) {
        out.error = "нет соединения с БД";
        return out;
    }
    try {
        TDM::Work w = DM->IBTr();
        for (const QString &line : lines) {
            if (line.isEmpty())
                continue;
            const std::string xml = ImportLineXml(line, fields);
            // Generator values are outside the transaction, so a failed import leaves a gap in the
            // ids.
            const auto id = w.query("SELECT GEN_ID(GEN_DOC_RECORDS_ID,1)          FROM RDB$DATABASE;");
            // A line without a usable value still makes a record, with NULL attributes.
            w.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE,           USER_NAME, XML_ATTRIBUTES) VALUES (?, ?, ?, ?);",
                   {id.at(0).at(0), int64_t(journalId), journaldb::dbText(userName),
                    xml.empty() ? fb::Value(fb::Null{}) : fb::Value(xml)});
            ++out.count;
        }
        w.commit();
        out.ok = true;
    } catch (const std::exception &e) {
        out.count = 0;
        out.error = e.what();
    }
    return out;
}

void ImportJournalRecords(TfrmJournals &frame) {
    if (!DM || !DM->CheckConnected(true))
        return;
    const QString path = QFileDialog::getOpenFileName(&frame, QStringLiteral("Выберите текстовый файл"), QString(),
                                                      QStringLiteral("Текстовые файлы (*.txt *.csv)"));
    if (path.isEmpty())
        return;
    ImportJournalFile(frame, path);
}

bool ImportJournalFile(TfrmJournals &frame, const QString &path) {
    if (!DM || !DM->CheckConnected(true) || frame.CurrentJournalId() < 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        journaldb::showMessage("Ошибка при импорте записей в БД:\n" + file.errorString().toStdString(), "Ошибка!",
                               journaldb::MbError);
        return false;
    }
    const QStringList lines = ImportLines(file.readAll());
    ImportOutcome r;
    {
        // The scope ends the busy cursor before a message box opens.
        journaldb::BusyCursor busy;
        r = ImportRecordLines(lines, frame.CurrentJournalId(), frame.Fields().Fields, rightsUserName());
    }
    if (!r.ok) {
        journaldb::showMessage("Ошибка при импорте записей в БД:\n" + r.error, "Ошибка!", journaldb::MbError);
        return false;
    }
    if (frame.recordList())
        frame.recordList()->LoadJournalRecords();
    journaldb::showMessage("В журнал импортировано " + std::to_string(r.count) + " записей!", "Информация!",
                           journaldb::MbInformation);
    return true;
}

} // namespace journalsframe
