/*
 * Turns a workbook into a list of page jobs and draws them on a printer or into a PDF file.
 * printWorkbook and printPage settle which pages print and in what order, copies included; run
 * then opens the device and renders one job per sheet of paper. PrintSetupDialog copies the
 * engine's choices into a QPrinter of its own, shows them, and writes them back when confirmed.
 * Failures come back as false with a text in the optional error argument.
 */
#include "PrintEngine.h"

#include "Platform/Report/PageRenderer.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <exception>
#include <map>

namespace platform::report {

namespace {

// The stored size is in tenths of a millimetre. QPageSize is given the short side first and the
// orientation turns it: 2970 x 2100 becomes 210 x 297 mm, landscape. A square page counts as
// portrait. ExactMatch keeps the size as given instead of snapping it to a nearby standard one.
QPageLayout pageLayoutOf(const PageProperties &page) {
    const double w = page.width / 10.0, h = page.height / 10.0;
    QPageSize size(QSizeF(std::min(w, h), std::max(w, h)), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, w > h ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Callers may pass no error string, so messages go through here and not through the pointer
// directly.
void setError(QString *error, const QString &text) {
    if (error)
        *error = text;
}

} // namespace

// Lays out each worksheet anew on every call, so the count is current but costs a full pagination.
// Sheets of 3 and 1 pages give 4.
int workbookPageCount(const Workbook &workbook) {
    int n = 0;
    for (int i = 0; i < workbook.worksheetCount(); ++i)
        n += paginate(workbook.worksheet(i)).pageCount();
    return n;
}

bool PrintEngine::printerInstalled() {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

// Builds a flat list of pages, cuts it to the range, then multiplies it by the copies. Sheets of 2
// and 3 pages with range 2 to 4 give the last page of the first sheet and the first two of the
// second. CurrentPage is not treated here; the caller uses printPage for it.
bool PrintEngine::printWorkbook(const Workbook &workbook, QString *error) const {
    std::vector<Job> pages;
    for (int s = 0; s < workbook.worksheetCount(); ++s) {
        const int n = paginate(workbook.worksheet(s)).pageCount();
        for (int p = 0; p < n; ++p)
            pages.push_back({s, p});
    }
    if (m_properties.range == PrintRange::PageRange) {
        // The range is cut to the pages that exist. If nothing remains, as with pages 7 to 9 of 5,
        // the list is empty and run reports that there is nothing to print.
        const int from = std::max(1, m_properties.fromPage);
        const int to = std::min(static_cast<int>(pages.size()), m_properties.toPage);
        std::vector<Job> chosen;
        for (int i = from; i <= to; ++i)
            chosen.push_back(pages[static_cast<std::size_t>(i - 1)]);
        pages = std::move(chosen);
    }
    const int copies = std::max(1, m_properties.copies);
    std::vector<Job> jobs;
    // For pages 1 and 2 in two copies, collated order is 1 2 1 2 and uncollated order is 1 1 2 2.
    if (m_properties.collate) {
        for (int c = 0; c < copies; ++c)
            jobs.insert(jobs.end(), pages.begin(), pages.end());
    } else {
        for (const Job &j : pages)
            jobs.insert(jobs.end(), static_cast<std::size_t>(copies), j);
    }
    return run(workbook, jobs, error);
}

bool PrintEngine::printPage(const Workbook &workbook, int worksheet, int page, QString *error) const {
    // The worksheet index is checked first, because the page check has to fetch that worksheet to
    // paginate it.
    if (worksheet < 0 || worksheet >= workbook.worksheetCount()) {
        setError(error, QStringLiteral("no such worksheet"));
        return false;
    }
    if (page < 0 || page >= paginate(workbook.worksheet(worksheet)).pageCount()) {
        setError(error, QStringLiteral("no such page"));
        return false;
    }
    std::vector<Job> jobs(static_cast<std::size_t>(std::max(1, m_properties.copies)), Job{worksheet, page});
    return run(workbook, jobs, error);
}

// The one place that touches the device. Exceptions are caught, so callers need to check just the
// result.
bool PrintEngine::run(const Workbook &workbook, const std::vector<Job> &jobs, QString *error) const {
    try {
        if (jobs.empty()) {
            setError(error, QStringLiteral("nothing to print"));
            return false;
        }
        QPrinter printer(QPrinter::HighResolution);
        if (!m_outputFile.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_outputFile);
        } else {
            // With the automatic choice on, a stored printer name is ignored; a blank name falls
            // back to the system default as well.
            QString name = m_autoDefault ? QString() : m_printer;
            if (name.isEmpty())
                name = QPrinterInfo::defaultPrinterName();
            if (name.isEmpty()) {
                setError(error, QStringLiteral("no printer is installed"));
                return false;
            }
            printer.setPrinterName(name);
            if (!printer.isValid()) {
                setError(error, QStringLiteral("the printer \"%1\" is not available").arg(name));
                return false;
            }
        }
        printer.setDocName(m_title);
        printer.setCreator(QStringLiteral("VERAN"));
        // Puts the origin at the corner of the paper, matching the zero margins of pageLayoutOf;
        // otherwise the drawing would shift by the printer's own margins.
        printer.setFullPage(true);
        printer.setCopyCount(1); // copies are laid out here, for every kind of printer

        struct Sheet {
            SheetGeometry geometry;
            PageLayout layout;
        };
        // Geometry and layout are kept per worksheet for this run, so further pages and copies do
        // not paginate again.
        std::map<int, Sheet> sheets;
        // Declared after the printer so that it is destroyed first, while its device still exists,
        // also when an exception leaves the loop.
        QPainter painter;
        bool begun = false;
        for (const Job &job : jobs) {
            const Worksheet &ws = workbook.worksheet(job.worksheet);
            auto it = sheets.find(job.worksheet);
            if (it == sheets.end()) {
                Sheet s;
                s.geometry.rebuild(ws);
                s.layout = paginate(ws, s.geometry);
                it = sheets.emplace(job.worksheet, std::move(s)).first;
            }
            // A page layout takes effect on the page started next, so it has to be set before
            // begin or newPage; this lets worksheets differ in paper and orientation.
            printer.setPageLayout(pageLayoutOf(ws.page()));
            // begin already opens the first page; calling newPage for it too would put a blank
            // page in front.
            if (!begun) {
                if (!painter.begin(&printer)) {
                    setError(error, QStringLiteral("the printer could not start the document"));
                    return false;
                }
                begun = true;
            } else if (!printer.newPage()) {
                setError(error, QStringLiteral("the printer could not start a page"));
                painter.end();
                return false;
            }
            painter.save();
            // Scales layout pixels to device dots: 1200 dpi over 96 pixels per inch gives 12.5.
            // The save and restore around it keep the factor from multiplying from page to page.
            const double k = printer.resolution() / double(units::kPixelsPerInch);
            painter.scale(k, k);
            renderPage(painter, ws, it->second.geometry, it->second.layout, job.page);
            painter.restore();
        }
        if (!painter.end()) {
            setError(error, QStringLiteral("the printer could not finish the document"));
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        setError(error, QString::fromUtf8(e.what()));
    } catch (...) {
        setError(error, QStringLiteral("unknown error"));
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

PrintSetupDialog::PrintSetupDialog(PrintEngine &engine, int pageCount, QWidget *parent)
    : m_engine(engine), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    // Same precedence as in run: an output file wins over a printer name. With neither, or with
    // the automatic choice on, QPrinter keeps its default.
    if (!engine.outputFileName().isEmpty()) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(engine.outputFileName());
    } else if (!engine.autoDefaultPrinter() && !engine.printerName().isEmpty()) {
        m_printer->setPrinterName(engine.printerName());
    }
    m_printer->setDocName(engine.documentTitle());
    const PrintProperties &p = engine.properties();
    m_printer->setCopyCount(std::max(1, p.copies));
    m_printer->setCollateCopies(p.collate);
    // At least 1, since std::clamp needs a lower bound no greater than the upper. With 5 pages, a
    // stored range of 3 to 12 opens as 3 to 5.
    pageCount = std::max(1, pageCount);
    switch (p.range) {
    case PrintRange::CurrentPage:
        m_printer->setPrintRange(QPrinter::CurrentPage);
        break;
    case PrintRange::PageRange:
        m_printer->setPrintRange(QPrinter::PageRange);
        m_printer->setFromTo(std::clamp(p.fromPage, 1, pageCount), std::clamp(p.toPage, 1, pageCount));
        break;
    default:
        m_printer->setPrintRange(QPrinter::AllPages);
        break;
    }
    // Created last, because the dialog takes its starting values from the printer it is given.
    m_dialog = std::make_unique<QPrintDialog>(m_printer.get(), parent);
    m_dialog->setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
                         QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintToFile |
                         QAbstractPrintDialog::PrintShowPageSize);
    m_dialog->setMinMax(1, pageCount);
}

// Defined here, where QPrinter is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
PrintSetupDialog::~PrintSetupDialog() = default;

bool PrintSetupDialog::exec() {
    // A cancelled dialog leaves the engine untouched.
    if (m_dialog->exec() != QDialog::Accepted)
        return false;
    apply();
    return true;
}

void PrintSetupDialog::apply() {
    // Left on, the automatic choice would make run ignore the printer name stored below.
    m_engine.setAutoDefaultPrinter(false);
    if (m_printer->outputFormat() == QPrinter::PdfFormat && !m_printer->outputFileName().isEmpty()) {
        m_engine.setOutputFileName(m_printer->outputFileName());
        m_engine.setPrinterName(QString());
    } else {
        // The file name must be cleared, or run would go on writing the PDF instead of using the
        // chosen printer.
        m_engine.setOutputFileName(QString());
        m_engine.setPrinterName(m_printer->printerName());
    }
    PrintProperties &p = m_engine.properties();
    p.copies = std::max(1, m_printer->copyCount());
    p.collate = m_printer->collateCopies();
    switch (m_dialog->printRange()) {
    case QAbstractPrintDialog::CurrentPage:
        p.range = PrintRange::CurrentPage;
        break;
    case QAbstractPrintDialog::PageRange:
        p.range = PrintRange::PageRange;
        // The numbers are stored for a page range only; the other choices leave the previous ones
        // in place.
        p.fromPage = m_dialog->fromPage();
        p.toPage = m_dialog->toPage();
        break;
    default:
        p.range = PrintRange::All;
        break;
    }
}

bool execPrintSetup(PrintEngine &engine, int pageCount, QWidget *parent) {
    PrintSetupDialog dialog(engine, pageCount, parent);
    return dialog.exec();
}

} // namespace platform::report
