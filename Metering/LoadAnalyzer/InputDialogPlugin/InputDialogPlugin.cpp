// The manual-input library the metering add-on and the analysis program load by absolute path.
#include "InputDialog.h"

#include "Platform/Log.h"

#include <QApplication>

extern "C" {

// Shows the input dialog for the point on the calling thread; date in: the day offered, out: the
// day chosen (unchanged when the dialog is cancelled).
__attribute__((visibility("default"))) void Execute(TASCUEAddonInit *record, int32_t pointId, double *date) {
    try {
        if (!record || !date || !qApp)
            return;
        TInputDialog dlg(*record, pointId, *date, QApplication::activeWindow());
        if (dlg.exec() == QDialog::Accepted)
            *date = dlg.Date();
    } catch (const std::exception &e) {
        platform::log::error(std::string("InputDialogPlugin: ") + e.what());
    } catch (...) {
        platform::log::error("InputDialogPlugin: unknown error");
    }
}
}
