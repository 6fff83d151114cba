// The demo's export of the historical trend: the export dialog, driven as an operator would, writes
// the shown panel into <project>/History/Exported/ as .xlsx; the sheets written are printed.
#include "DemoTrendExport.h"

#include "Historytrend.h"
#include "JVisionFakeHost.h"
#include "Platform/MessageBox.h"
#include "Xlsexport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

int demoTrendExport(testing_support::FakeHost &host, THistoryTrendFrame *frame, const QString &projectFile) {
    const QString folder = QFileInfo(projectFile).absolutePath() + QLatin1Char('/');
    host.handle<void(QString &)>("GetProjectFolder", [folder](QString &f) { f = folder; });
    QString proposed;
    QTimer::singleShot(0, [&] {
        TExportForm *f = ActiveExportForm;
        if (!f)
            return;
        f->cbOpenAfterExport->setChecked(false);
        platform::queueMessageAnswer(platform::MessageAnswer::Ok);
        QTimer::singleShot(0, [&, f] {
            // The operator takes the proposed name.
            proposed = QFileInfo(f->SaveDialog1->selectedFiles().value(0)).fileName();
            static_cast<QDialog *>(f->SaveDialog1)->accept();
        });
        f->OkBtn->click();
        if (f->isVisible())
            f->reject();
    });
    QString written;
    QStringList sheets;
    if (!ExportSeriesToXLS(frame, &written, &sheets)) {
        std::fprintf(stderr, "  the export wrote nothing\n");
        return 1;
    }
    std::printf("  export (proposed name \"%s\"): %s\n", proposed.toUtf8().constData(), written.toUtf8().constData());
    std::printf("  its sheets: %s\n", sheets.join(QStringLiteral(", ")).toUtf8().constData());
    return 0;
}
