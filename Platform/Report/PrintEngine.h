#pragma once
// Printing of workbooks through Qt Print Support: a document title, a printer (chosen in the print
// set-up dialog, or the system's default picked automatically), the print properties (copies,
// collate, all pages, the current page or a page range). Pages are laid out by the paginator and
// drawn by the page renderer at the printer's resolution; each worksheet prints on its own paper.
// A PDF file stands in for a printer when an output file is named.
#include "Platform/Report/Workbook.h"

#include <QPrintDialog>
#include <QString>
#include <memory>
#include <vector>

class QPrinter;

namespace platform::report {

enum class PrintRange { All, CurrentPage, PageRange };

struct PrintProperties {
    int copies = 1;
    bool collate = true;
    PrintRange range = PrintRange::All;
    int fromPage = 1, toPage = 1; // 1-based, over the pages of the whole workbook
};

class PrintEngine {
  public:
    explicit PrintEngine(const QString &documentTitle = {}) : m_title(documentTitle) {}

    const QString &documentTitle() const { return m_title; }
    void setDocumentTitle(const QString &title) { m_title = title; }

    // The printer by name; with the automatic choice on, the system's default printer is taken
    // whenever printing starts.
    const QString &printerName() const { return m_printer; }
    void setPrinterName(const QString &name) { m_printer = name; }
    bool autoDefaultPrinter() const { return m_autoDefault; }
    void setAutoDefaultPrinter(bool on) { m_autoDefault = on; }
    // A PDF file written instead of printing (empty: print).
    const QString &outputFileName() const { return m_outputFile; }
    void setOutputFileName(const QString &path) { m_outputFile = path; }

    PrintProperties &properties() { return m_properties; }
    const PrintProperties &properties() const { return m_properties; }

    // The workbook's pages: all of them, or the page range of the properties, with the copies
    // and collation asked for.
    bool printWorkbook(const Workbook &workbook, QString *error = nullptr) const;
    // One page of a worksheet (0-based), once per copy, as one document.
    bool printPage(const Workbook &workbook, int worksheet, int page, QString *error = nullptr) const;

    // Whether a printer is installed (print and page set-up open without one).
    static bool printerInstalled();

  private:
    struct Job {
        int worksheet;
        int page;
    };
    bool run(const Workbook &workbook, const std::vector<Job> &jobs, QString *error) const;
    QString m_title;
    QString m_printer;
    QString m_outputFile;
    bool m_autoDefault = true;
    PrintProperties m_properties;
};

// The pages of every worksheet of a workbook, in order (the print range counts over these).
int workbookPageCount(const Workbook &workbook);

// The print set-up dialog: QPrintDialog with copies, collation, ranges and the current-page option,
// on a printer of its own set up from the engine. On OK the chosen printer (or PDF file) and the
// print properties go into the engine, whose automatic choice of the default printer is then off.
class PrintSetupDialog {
  public:
    PrintSetupDialog(PrintEngine &engine, int pageCount, QWidget *parent = nullptr);
    ~PrintSetupDialog();
    PrintSetupDialog(const PrintSetupDialog &) = delete;
    PrintSetupDialog &operator=(const PrintSetupDialog &) = delete;

    QPrintDialog *dialog() const { return m_dialog.get(); }
    QPrinter *printer() const { return m_printer.get(); }
    // Runs the dialog modally; on OK the choices go into the engine.
    bool exec();
    // Takes the dialog's printer and properties into the engine (exec does it on OK).
    void apply();

  private:
    PrintEngine &m_engine;
    std::unique_ptr<QPrinter> m_printer; // outlives the dialog
    std::unique_ptr<QPrintDialog> m_dialog;
};

// Runs the print set-up dialog modally; true when confirmed.
bool execPrintSetup(PrintEngine &engine, int pageCount, QWidget *parent = nullptr);

} // namespace platform::report
