/*
 * Exports the XML of one journal record to a file. SaveRecordToXml reads the blob, has
 * RecordExportDocument turn it into UTF-8 bytes, asks for a file name, writes the file and offers
 * to open it. The questions go through the replaceable functions of recordExportDialogs, so the
 * flow itself does not depend on real dialogs. Problems inside the flow are thrown as exceptions
 * and end in one error box.
 */
#include "RecordExport.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "DspField.h"

#include "Platform/MessageBox.h"
#include "Platform/SafeFile.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>

namespace journalsframe {

namespace {

QString chooseFileDefault(QWidget *parent, const QString &proposed) {
    QFileDialog dlg(parent, QStringLiteral("Save record to file XML"), QString(), QStringLiteral("Файлы XML(*.xml)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // Qt adds this suffix to a name typed without one: "record" becomes "record.xml".
    dlg.setDefaultSuffix(QStringLiteral("xml"));
    dlg.selectFile(proposed);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().front();
}

bool askOpenDefault(QWidget *parent, const QString &file) {
    return platform::askMessageBox(QStringLiteral("Open"), QStringLiteral("Open file ") + file + QStringLiteral(" ?"),
                                   platform::MessageIcon::Question, platform::MessageButtons::YesNo,
                                   parent) == platform::MessageAnswer::Yes;
}

void openDefault(const QString &file) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

} // namespace

// One table for the whole program, returned by reference: a function replaced in it stays replaced
// for later exports.
RecordExportDialogs &recordExportDialogs() {
    static RecordExportDialogs dialogs{chooseFileDefault, askOpenDefault, openDefault};
    return dialogs;
}

bool RecordExportDocument(const std::string &blob, QByteArray &document, std::string &error) {
    pugi::xml_document doc;
    if (!journalcore::LoadRecordBlob(blob, doc, error))
        return false;
    // The declaration the blob may carry names its own encoding; the file gets one for UTF-8.
    for (pugi::xml_node n = doc.first_child(); n;) {
        // The next sibling is taken before the removal, since a removed node can no longer lead to
        // it.
        pugi::xml_node next = n.next_sibling();
        if (n.type() == pugi::node_declaration)
            doc.remove_child(n);
        n = next;
    }
    // Added after the loop, which would otherwise remove it too. With a declaration present,
    // pugixml writes none of its own when saving.
    pugi::xml_node decl = doc.prepend_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("UTF-8");
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    const std::string text = out.str();
    document = QByteArray(text.data(), qsizetype(text.size()));
    return true;
}

// Saved is returned once the file is written, whatever the answer to the opening question.
// NotFound and Failed come after a message from here, except when the connection check fails;
// NoValues and Cancelled are silent, so the caller decides what to tell the user.
RecordExportResult SaveRecordToXml(int32_t recordId, QWidget *parent) {
    if (!DM || !DM->CheckConnected(true))
        return RecordExportResult::Failed;
    RecordExportDialogs &dialogs = recordExportDialogs();
    QByteArray document;
    QString written;
    try {
        // The record is read in a transaction of its own, so no dialog waits inside one.
        {
            TDM::Work w = DM->IBTr();
            const auto rows = w.query("SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = ?;", {int64_t(recordId)});
            if (rows.empty()) {
                w.rollback();
                journaldb::showMessage("Запись не найдена!", "Ошибка", journaldb::MbError);
                return RecordExportResult::NotFound;
            }
            // Null is told apart from an empty blob: null ends the export as NoValues, while an
            // empty blob still goes to the parser.
            const bool null = fb::isNull(rows[0][0]);
            const std::string blob = null ? std::string() : journaldb::bytesOf(rows[0][0]);
            w.commit();
            if (null)
                return RecordExportResult::NoValues;
            std::string why;
            // The parser's reason is thrown so that it reaches the same error box as a database or
            // file failure.
            if (!RecordExportDocument(blob, document, why))
                throw std::runtime_error(why);
        }
        const QString file =
            dialogs.chooseFile ? dialogs.chooseFile(parent, QStringLiteral("DispRecExport.xml")) : QString();
        // An unset chooseFile also gives an empty name and so counts as cancelled.
        if (file.isEmpty())
            return RecordExportResult::Cancelled;
        std::string error;
        if (!platform::replaceFile(file.toStdString(), std::string_view(document.constData(), size_t(document.size())),
                                   {}, &error))
            throw std::runtime_error(error);
        // Set after the write has succeeded, so the question below names a file that exists.
        written = file;
    } catch (const std::exception &e) {
        journaldb::showError(std::string("Ошибка при сохранении записи:\n") + e.what(), true);
        return RecordExportResult::Failed;
    }
    if (dialogs.askOpen && dialogs.askOpen(parent, written) && dialogs.open)
        dialogs.open(written);
    return RecordExportResult::Saved;
}

} // namespace journalsframe
