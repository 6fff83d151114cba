// The print preview of the events report.
#include "Previewevs.h"

#include "Evscommon.h"
#include "Jevsmain.h"

#include "Platform/Log.h"
#include "Platform/Report/PageSetupDialog.h"
#include "Platform/Report/PrintEngine.h"
#include "Platform/Report/WorkbookPreview.h"
#include "Platform/Report/Writers.h"
#include "Platform/Settings.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace jev {

namespace rp = platform::report;

namespace {

// The members point to string literals, so nothing has to be freed. The error text ends with a
// line break, and the caller appends the details to it.
struct ExportText {
    const char *suffix, *filter, *title, *error;
};
// The text kind leaves the switch and shares the final return, so the function returns a value on
// every path.
ExportText exportText(TfrmPreviewEvs::ExportKind kind) {
    switch (kind) {
    case TfrmPreviewEvs::ExportKind::Xls:
        return {"xlsx", "Файлы Microsoft Excel (*.xlsx)", "Экспортировать в файл Microsoft Excel",
                "Ошибка при экспорте событий в файл Microsoft Excel:\n"};
    case TfrmPreviewEvs::ExportKind::Html:
        return {"htm", "Web страницы (*.htm)", "Экспортировать в формат HTML",
                "Ошибка при экспорте событий в формат HTML:\n"};
    case TfrmPreviewEvs::ExportKind::Txt:
        break;
    }
    return {"txt", "Текстовые файлы (*.txt)", "Экспортировать в текстовый файл",
            "Ошибка при экспорте событий в текстовый файл:\n"};
}

} // namespace

// The preview works on the main window's own workbook and print engine, not on copies, so the main
// window must outlive it. Its settings go under the subkey "PreviewForm" of the viewer's key.
TfrmPreviewEvs::TfrmPreviewEvs(TfrmJEvsMain &main, QWidget *parent)
    : rp::PreviewWindow(main.vgrWorkbook, main.vgrPrintEngine, QString(kRegistryKey) + "\\PreviewForm", parent),
      main_(main) {
    setObjectName("frmPreviewEvs");
    setWindowTitle("Предварительный просмотр событий");
    connect(actExpXls, &QAction::triggered, this, [this] { Export(ExportKind::Xls); });
    connect(actExpHtml, &QAction::triggered, this, [this] { Export(ExportKind::Html); });
    connect(actExpTxt, &QAction::triggered, this, [this] { Export(ExportKind::Txt); });
    // An empty result means that the user cancelled. The suffix is added to a name typed without
    // one: "Events" becomes "Events.xlsx" for the spreadsheet kind.
    ChooseFile = [this](ExportKind kind) {
        const ExportText t = exportText(kind);
        QFileDialog dlg(this, t.title, QString(), t.filter);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(t.suffix);
        dlg.selectFile("Events");
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first()
                                                                                : QString();
    };
}

void TfrmPreviewEvs::printFailed(const QString &error) {
    evs::EvsMessageBox("Ошибка при печати событий:\n" + error.toStdString(), "Ошибка!", evs::MB_ICONERROR);
}

// Unmerging changes the workbook itself, so a full copy is taken first and assigned back
// afterwards, whether the export succeeds, returns false or throws a std::exception. The text is
// separated by tabs.
bool TfrmPreviewEvs::SaveWorkbookAsText(rp::Workbook &wb, const QString &file, QString *error) {
    const rp::Workbook copy = wb;
    const int active = wb.activeWorksheet();
    bool ok = false;
    wb.beginUpdate();
    try {
        // A merged text stays only in its top-left cell.
        for (int s = 0; s < wb.worksheetCount(); ++s) {
            rp::Worksheet &ws = wb.worksheet(s);
            // A sheet whose last column or row is below 0 has no cells to unmerge and is skipped;
            // otherwise the rectangle spans from cell 0,0 to the last used one.
            if (ws.lastColumn() >= 0 && ws.lastRow() >= 0)
                ws.unmerge(rp::Rect{0, 0, ws.lastColumn(), ws.lastRow()});
        }
        ok = rp::exportText(wb, file, QStringLiteral("\t"), error);
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    // Reached after an exception too, which keeps beginUpdate and endUpdate paired. The active
    // sheet was noted before the changes and is selected again only if its index exists in the
    // restored workbook.
    wb = copy;
    if (active >= 0 && active < wb.worksheetCount())
        wb.setActiveWorksheet(active);
    wb.endUpdate();
    return ok;
}

// Asks for the file, writes it, then reports the result and offers to open it. A writer that
// returns false and one that throws a std::exception both end in the same error message, since ok
// stays false.
void TfrmPreviewEvs::Export(ExportKind kind) {
    const QString file = ChooseFile ? ChooseFile(kind) : QString();
    if (file.isEmpty())
        return;
    const ExportText t = exportText(kind);
    // Only the spreadsheet writer is given written and may put another name there. The later
    // messages and the opening use it instead of the chosen name.
    QString error, written = file;
    bool ok = false;
    {
        // The inner block ends the wait cursor before a message box can appear.
        rp::WaitCursor cursor;
        try {
            switch (kind) {
            case ExportKind::Xls:
                ok = rp::exportXlsx(main_.vgrWorkbook, file, &written, &error);
                break;
            case ExportKind::Html:
                ok = rp::exportHtml(main_.vgrWorkbook, file, &error);
                break;
            case ExportKind::Txt: {
                // The text export assigns the whole workbook anew, so the sheet shown in the
                // preview is noted before and selected again after.
                const int sheet = vgrWorkbookPreview->activeWorksheet();
                ok = SaveWorkbookAsText(main_.vgrWorkbook, file, &error);
                vgrWorkbookPreview->setActiveWorksheet(sheet);
                break;
            }
            }
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!ok) {
        platform::log::error("Просмотр событий: экспорт в " + file.toStdString() + " не выполнен: " + error.toStdString());
        evs::EvsMessageBox(t.error + error.toStdString(), "Ошибка!", evs::MB_ICONERROR);
        return;
    }
    if (evs::EvsMessageBox("Успешный экспорт событий в файл '" + written.toStdString() + "'.\nОткрыть полученный файл?",
                           "Внимание!", evs::MB_YESNO | evs::MB_ICONINFORMATION) == evs::IDYES) {
        // A missing opener and one that returns false are treated alike: the user gets a warning,
        // and the exported file stays on disk.
        if (!OpenFile || !OpenFile(written))
            evs::EvsMessageBox("Не удалось открыть файл:\n" + written.toStdString() +
                                   "\nНет программы для файлов этого типа; файл сохранён.",
                               "Внимание!", evs::MB_ICONWARNING);
    }
}

// The optional callback receives the fully built dialog before its modal loop starts, so whatever
// it replaces is in force from the first user action.
int ShowEventsPreview(TfrmJEvsMain &main, const std::function<void(TfrmPreviewEvs &)> &prepare) {
    TfrmPreviewEvs dlg(main, &main);
    if (prepare)
        prepare(dlg);
    return dlg.exec();
}

} // namespace jev
