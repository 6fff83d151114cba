#pragma once
// What the window hosting a journals frame offers it: what printing needs, the windows only the
// journals program has, the setup-mode flag, the event writer, the start-up progress text and the
// metering tools. Every member has a default that offers nothing, so a host overrides what it has
// (the journals program all of it; the journal packages what they carry).
#include <QString>
#include <cstdint>
#include <string>

namespace platform::report {
class AliasManager;
class DataSet;
class PrintEngine;
class Template;
class Workbook;
} // namespace platform::report

class JournalsHost {
  public:
    virtual ~JournalsHost() = default;

    // ---- printing: the data set DS, the template, the alias manager, the output workbook and the
    // print engine of the host; null when the host does not print ----
    virtual platform::report::DataSet *ReportDataSet() { return nullptr; }
    virtual platform::report::Template *ReportTemplate() { return nullptr; }
    virtual platform::report::AliasManager *ReportAliases() { return nullptr; }
    virtual platform::report::Workbook *ReportWorkbook() { return nullptr; }
    virtual platform::report::PrintEngine *ReportPrintEngine() { return nullptr; }
    // The report engine: the workbook formed from the template, DS and the aliases, the template's
    // script run in the template profile. False with the reason.
    virtual bool GenerateReport(QString &error) {
        error = QStringLiteral("Печать недоступна");
        return false;
    }
    // The print set-up dialog over the print engine and the workbook; true on OK.
    virtual bool PrintSetup() { return false; }
    // The preview window over the workbook; its modal result.
    virtual int ShowReportPreview() { return 2; }

    // ---- windows of the journals program ----
    virtual bool OffersReferenceBooks() const { return false; }
    // The reference books window, editable only when asked.
    virtual void OpenReferenceBooks(bool editable) { (void)editable; }
    virtual bool OffersPrintTemplates() const { return false; }
    // The print templates window: kind 1 journal templates, 0 reference-book templates.
    virtual void OpenPrintTemplates(int kind) { (void)kind; }
    virtual bool OffersFormDesigner() const { return false; }
    // The designer of a journal's record edit form.
    virtual void OpenFormDesigner(int32_t journalId) { (void)journalId; }
    virtual bool OffersImport() const { return false; }

    // ---- mode, events, progress ----
    virtual bool SetupMode() const { return false; }
    // An event of the program's group: 0 start and stop, 1 configuration changes, 2 errors. The host
    // appends the user.
    virtual void AddUserEvent(int group, const std::string &text) {
        (void)group;
        (void)text;
    }
    // The start-up progress text (the splash); nothing once the program runs.
    virtual void ProgressText(const QString &text) { (void)text; }

    // ---- metering tools ----
    // The metering add-on is loaded (its event entry bound).
    virtual bool AscueAddonLoaded() const { return false; }
    virtual void EventAscueChartsAddon(int code, int value, void *data) {
        (void)code;
        (void)value;
        (void)data;
    }
    virtual void OpenAscueAddon() {}
    // Shows the readings collection window, or hides it when it is visible.
    virtual void ToggleRunIndicators() {}
    // The readings collection window's "Опросить выделенные объекты" follows "Опросить ВСЕ объекты"
    // for the controllers journal and is off for any other.
    virtual void UpdateRunSelected(bool journalIsControllers) { (void)journalIsControllers; }
};
