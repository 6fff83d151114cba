// The viewer's spreadsheet export, report preview and print commands.
#include "Jevsmain.h"

#include "Evscommon.h"
#include "Exptoxls.h"
#include "Previewevs.h"
#include "Rpgenerate.h"

#include "Platform/Log.h"

#include <QApplication>

namespace jev {

void TfrmJEvsMain::MExpExcelClick() {
    ShowExportToXlsDialog(*this);
}

void TfrmJEvsMain::MPreviewClick() {
    // The preview opens only when GenerateEventsReport returns true, since both it and the print
    // command work on what that call has just produced.
    if (GenerateEventsReport(*this))
        ShowEventsPreview(*this);
}

void TfrmJEvsMain::MPrintClick() {
    if (!GenerateEventsReport(*this))
        return;
    // A PrintSetup hook, when set, replaces the platform's setup dialog; with either one, false
    // ends the command before anything is printed.
    const bool confirmed = PrintSetup ? PrintSetup()
                                      : platform::report::execPrintSetup(
                                            vgrPrintEngine, platform::report::workbookPageCount(vgrWorkbook), this);
    if (!confirmed)
        return;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = vgrPrintEngine.printWorkbook(vgrWorkbook, &error);
    // Restored before the result is looked at, so the error box does not appear under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        platform::log::error("Просмотр событий: печать не выполнена: " + error.toStdString());
        evs::EvsMessageBox("Ошибка при печати событий:\n" + error.toStdString(), "Ошибка!", evs::MB_ICONERROR);
    }
}

} // namespace jev
