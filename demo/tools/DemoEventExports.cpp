// DemoEventExports: opens the event viewer's window on the demo project (without a display),
// writes today's events to a spreadsheet through the export dialog and prints the report of
// events to a PDF file, as the viewer's menu items do.
#include "Exptoxls.h"
#include "Jevsmain.h"
#include "Rpgenerate.h"

#include "Platform/Log.h"
#include "Platform/QtTexts.h"
#include "Platform/Report/PrintEngine.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    platform::installQtTranslations();
    if (argc < 4) {
        std::fprintf(stderr, "usage: DemoEventExports <project file> <spreadsheet> <pdf>\n");
        return 2;
    }
    platform::log::setMinimumLevel(platform::log::Level::Warning);
    jev::TJEvsStartOptions options;
    options.Args = QStringList{QString::fromLocal8Bit(argv[1])};
    jev::TfrmJEvsMain w(options);
    if (w.StartAborted) {
        std::fprintf(stderr, "the event viewer did not start on %s\n", argv[1]);
        return 1;
    }
    w.show();
    QApplication::processEvents();
    std::printf("event viewer: %d events of today in the list\n", w.ListModel->rowCount());

    jev::TfrmExpXls dlg(w, true, &w);
    dlg.EdFileName->setText(QString::fromLocal8Bit(argv[2]));
    dlg.ChBoxOpDoc->setChecked(false);
    dlg.BtnOkClick();
    if (dlg.result() != QDialog::Accepted) {
        std::fprintf(stderr, "the spreadsheet was not written\n");
        return 1;
    }
    std::printf("spreadsheet of the events: %s\n", dlg.WrittenFile.toLocal8Bit().constData());

    w.Settings.PrintGrps = true;
    if (!jev::GenerateEventsReport(w)) {
        std::fprintf(stderr, "the report was not generated\n");
        return 1;
    }
    w.vgrPrintEngine.setOutputFileName(QString::fromLocal8Bit(argv[3]));
    QString error;
    if (!w.vgrPrintEngine.printWorkbook(w.vgrWorkbook, &error)) {
        std::fprintf(stderr, "the report was not printed: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("report of the events (%d pages): %s\n", platform::report::workbookPageCount(w.vgrWorkbook), argv[3]);
    return 0;
}
