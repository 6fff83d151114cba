/*
 * Turns stored print templates into report templates, runs the report engine over the pieces of
 * the printing window, and empties those pieces afterwards. LoadPrintTemplate puts a fresh
 * template in place before it reads the database, so a caller still has a printable template when
 * nothing can be read. GenerateReport and ClearReportData share the objects ReportPieces refers
 * to. Clearing must come second, because it empties the data set, the template and the aliases
 * that the generation reads.
 */
#include "PrintTemplateStore.h"

#include "BuildProfile.h"
#include "DataModule.h"

#include "Platform/Log.h"
#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/Engine.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/TemplateScript.h"

namespace journalsframe {

void MakeFreshTemplate(platform::report::Template &templ) {
    platform::report::Workbook::UpdateGuard guard(templ);
    templ.clear();
    templ.setScriptLanguage(QStringLiteral("VBScript"));
    templ.addWorksheet().setTitle(QStringLiteral("Лист1"));
    templ.setActiveWorksheet(0);
}

QByteArray TemplateBlob(const platform::report::Template &templ) { return platform::report::saveDocument(templ); }

QString GenerateReport(const ReportPieces &pieces) {
    try {
        platform::report::TemplateScript script;
        platform::report::GenerateRequest request;
        request.templ = &pieces.templ;
        request.target = &pieces.workbook;
        request.dataSets = {&pieces.DS};
        request.aliases = &pieces.aliases;
        request.script = &script;
        const platform::report::GenerateResult result = platform::report::generate(request);
        // An empty string tells the caller that it worked, so a failure that brings no message is
        // returned as "?" instead.
        return result.ok() ? QString() : (result.message.isEmpty() ? QStringLiteral("?") : result.message);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

void ClearReportData(const ReportPieces &pieces) {
    // Pending changes are cancelled while the set is still open; the fields are dropped after it
    // is closed.
    if (pieces.DS.active()) {
        pieces.DS.cancelUpdates();
        pieces.DS.close();
    }
    pieces.DS.clearFields();
    pieces.templ.clear();
    pieces.aliases.clear();
}

} // namespace journalsframe

int LoadPrintTemplate(int kind, int32_t templateId, platform::report::Template &templ) {
    journalsframe::MakeFreshTemplate(templ);
    if (!DM || !DM->CheckConnected(true))
        return -1;
    journaldb::BusyCursor busy;
    std::string error;
    try {
        TDM::Work w = DM->IBTr();
        // A kind other than 1 reads the reference book table.
        const auto rows = w.query(kind == 1 ? "SELECT TEMPLATE FROM DOC_PRINT_TEMPLATES WHERE ID = ?;"
                                            : "SELECT TEMPLATE FROM DIR_PRINT_TEMPLATES WHERE ID = ?;",
                                  {int64_t(templateId)});
        // A missing row gives an empty string, which skips the parse, so the result is 0 with the
        // fresh template.
        const std::string blob = rows.empty() ? std::string() : journaldb::bytesOf(rows[0][0]);
        w.commit();
        if (!blob.empty()) {
            QString why;
            if (!platform::report::loadDocument(QByteArray::fromStdString(blob), templ, &why)) {
                // One written by another installation, or damaged: the fresh template stays and
                // the row keeps its blob until an edit is saved.
                platform::log::warning("print template " + std::to_string(templateId) +
                                       " not read: " + why.toStdString());
                error = "Неподдерживаемый формат шаблона";
                // Reset once more, so nothing that a failed read has put into templ remains.
                journalsframe::MakeFreshTemplate(templ);
            }
        }
    } catch (const std::exception &e) {
        error = e.what();
    }
    if (error.empty())
        return 0;
    journaldb::showError("Ошибка при чтении шаблона печатной формы из БД:\n" + error, true);
    return -1;
}
