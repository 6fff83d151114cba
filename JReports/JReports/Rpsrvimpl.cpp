/*
 * Carries out a client's calls on the process-wide main window, reports tree and CurrentReport.
 * The calls build on one another: Init opens the project, a load call looks a report up in the
 * tree, a generate call works on CurrentReport, and the output calls need its FormedReport.
 * Printing, saving and exporting first put that result into RpMain->vgrWorkbook. A missing
 * prerequisite answers 1, and the reason for a failure goes at most to the log.
 */
#include "Rpsrvimpl.h"

#include "Rpgenerate.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Rpstree.h"
#include "Treport.h"

#include "Platform/Guid.h"
#include "Platform/Log.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/Writers.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <exception>

namespace jreports {

namespace rp = platform::report;

qint64 ClientWindow = 0;

namespace {

void logFailure(const char *method, const QString &reason) {
    platform::log::warning(std::string("JReports: IJReportsSrv::") + method + ": " + reason.toStdString());
}

int result(bool ok) {
    return ok ? 0 : 1;
}

} // namespace

// A filter on the application sees the events of all its widgets, so a dialog needs no code of its
// own to come forward for a client.
TJReportsSrvImpl::TJReportsSrvImpl() {
    if (qApp)
        qApp->installEventFilter(this);
}

TJReportsSrvImpl::~TJReportsSrvImpl() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TJReportsSrvImpl::eventFilter(QObject *watched, QEvent *event) {
    // This runs for each event of the application, so the cheap type test comes first.
    // isWidgetType() is what makes the static_cast below valid.
    if (event->type() == QEvent::Show && ClientWindow != 0 && watched->isWidgetType() &&
        QGuiApplication::platformName() != QLatin1String("offscreen")) {
        auto *w = static_cast<QWidget *>(watched);
        if (w->isWindow() && w != RpMain && qobject_cast<QDialog *>(w)) {
            w->raise();
            w->activateWindow();
        }
    }
    // The event still reaches its receiver; the filter only watches.
    return QObject::eventFilter(watched, event);
}

// TfrmRpMain::Construct leaves InitReportBuilder out in automation mode, because the project is
// known only when the client names it here. The builder has to succeed before the formats and the
// reports list are read.
int TJReportsSrvImpl::Init(const QString &ProjFName) {
    if (!RpMain || !ReportsTree)
        return 1;
    if (!InitReportBuilder(ProjFName.toStdString())) {
        logFailure("Init", QStringLiteral("the start-up on ") + ProjFName + QStringLiteral(" failed"));
        return 1;
    }
    // The user formats of the project, as the interactive face reads them when its window shows;
    // without them the end of the session would write the project's list away.
    AddedFormats.clear();
    RpMain->ReadAddFormats();
    if (!ReportsTree->OpenProjectReports()) {
        logFailure("Init", QStringLiteral("the reports list is not read"));
        return 1;
    }
    return 0;
}

int TJReportsSrvImpl::LoadReport(const QString &ReportID) {
    const auto guid = platform::Guid::fromString(ReportID);
    if (!guid) {
        logFailure("LoadReport", QStringLiteral("not a GUID: ") + ReportID);
        return 1;
    }
    return result(ReportsTree && ReportsTree->FindReportByGUID(*guid));
}

int TJReportsSrvImpl::LoadReportByString(const QString &ReportID) {
    // A text that is not a GUID answers 1 like any other failure.
    return LoadReport(ReportID);
}

// ReportID carries a report's name here, so no GUID check is made.
int TJReportsSrvImpl::LoadReportByName(const QString &ReportID) {
    return result(ReportsTree && ReportsTree->FindReportByName(ReportID));
}

// The client's window is brought back on success, on failure and on an exception, which then goes
// on to the server face to be logged and answered with 1. Only ShowProgress 1 asks for progress; 2
// or -1 counts as no.
int TJReportsSrvImpl::GenerateLoadedReport(int ShowProgress) {
    if (!CurrentReport)
        return 1;
    bool ok = false;
    try {
        ok = GenerateReport(ShowProgress == 1, false);
    } catch (...) {
        handBack();
        throw;
    }
    handBack();
    return result(ok);
}

// Differs in the second argument to GenerateReport and in leaving the client's window alone.
int TJReportsSrvImpl::GenerateLoadedReportWoA(int ShowProgress) {
    if (!CurrentReport)
        return 1;
    return result(GenerateReport(ShowProgress == 1, true));
}

// The incoming value has to be stored before the same variable is overwritten. A client that
// passes 0 switches off both the raising of dialogs and handBack. winId() creates the native
// window if there is none yet.
int TJReportsSrvImpl::GetApplHandle(qint64 *ApplHandle) {
    if (!ApplHandle || !RpMain)
        return 1;
    ClientWindow = *ApplHandle;
    *ApplHandle = static_cast<qint64>(RpMain->winId());
    return 0;
}

void TJReportsSrvImpl::handBack() {
    // The number is used as an X11 window id, which means something only on the xcb platform.
    if (ClientWindow == 0 || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // A foreign window of the client's id: restored, raised and activated as far as the window
    // manager lets another process do it.
    std::unique_ptr<QWindow> client(QWindow::fromWinId(static_cast<WId>(ClientWindow)));
    if (!client)
        return;
    if (client->windowState() == Qt::WindowMinimized)
        client->setWindowState(Qt::WindowNoState);
    client->raise();
    client->requestActivate();
}

// Assigning afresh for each output call replaces whatever an earlier call left in the main
// window's workbook.
bool TJReportsSrvImpl::reloadFormed() {
    if (!RpMain || !CurrentReport || !CurrentReport->FormedReport)
        return false;
    RpMain->vgrWorkbook = *CurrentReport->FormedReport;
    return true;
}

// For "/tmp/a/b.html" this makes "/tmp/a"; a relative name counts from the process's working
// folder. mkpath also answers true when the folder already exists.
bool TJReportsSrvImpl::makeFolder(const QString &fileName) {
    const QString folder = QFileInfo(fileName).absolutePath();
    return QDir().mkpath(folder);
}

void TJReportsSrvImpl::openWritten(const QString &path, int openDoc) {
    if (openDoc != 1)
        return;
    // The desktop's handler of the file's type; its answer does not change the result.
    if (!OpenDocument || !OpenDocument(path))
        platform::log::info("JReports: the desktop did not open " + path.toStdString());
}

int TJReportsSrvImpl::ShowFormedReport() {
    if (!RpMain || !CurrentReport || !CurrentReport->FormedReport)
        return 1;
    return result(RpMain->ShowFormedReport());
}

int TJReportsSrvImpl::PrintFormedReport() {
    if (!reloadFormed())
        return 1;
    // The setting is not switched back here after printing.
    RpMain->vgrPrintEngine.setAutoDefaultPrinter(true);
    QString error;
    if (!RpMain->vgrPrintEngine.printWorkbook(RpMain->vgrWorkbook, &error)) {
        logFailure("PrintFormedReport", error);
        return 1;
    }
    return 0;
}

int TJReportsSrvImpl::SaveFormedRpToFile(const QString &FileName) {
    if (FileName.isEmpty() || !reloadFormed())
        return 1;
    if (!makeFolder(FileName)) {
        logFailure("SaveFormedRpToFile", QStringLiteral("the folder of ") + FileName + QStringLiteral(" is not made"));
        return 1;
    }
    QString error;
    if (!rp::saveGrw(RpMain->vgrWorkbook, FileName, &error)) {
        logFailure("SaveFormedRpToFile", error);
        return 1;
    }
    return 0;
}

int TJReportsSrvImpl::ExpFormedRpToXLS(const QString &FileName, int OpenDoc) {
    if (FileName.isEmpty() || !reloadFormed())
        return 1;
    if (!makeFolder(FileName))
        return 1;
    QString written, error;
    if (!rp::exportXlsx(RpMain->vgrWorkbook, FileName, &written, &error)) {
        logFailure("ExpFormedRpToXLS", error);
        return 1;
    }
    // The file opened must be the one written: a request for "a.xls" produces "a.xlsx". If the
    // writer reports no name, it is derived from the requested one.
    openWritten(written.isEmpty() ? rp::xlsxFileName(FileName) : written, OpenDoc);
    return 0;
}

int TJReportsSrvImpl::ExpFormedRpToHTML(const QString &FileName, int OpenDoc) {
    if (FileName.isEmpty() || !reloadFormed())
        return 1;
    if (!makeFolder(FileName))
        return 1;
    QString error;
    if (!rp::exportHtml(RpMain->vgrWorkbook, FileName, &error)) {
        logFailure("ExpFormedRpToHTML", error);
        return 1;
    }
    openWritten(FileName, OpenDoc);
    return 0;
}

int TJReportsSrvImpl::ExpFormedRpToTXT(const QString &FileName, int OpenDoc) {
    if (FileName.isEmpty() || !reloadFormed())
        return 1;
    if (!makeFolder(FileName))
        return 1;
    QString error;
    // The export gets no workbook argument; reloadFormed has just filled the one in RpMain.
    if (!RpMain->ExportFormedToText(FileName, &error)) {
        logFailure("ExpFormedRpToTXT", error);
        return 1;
    }
    openWritten(FileName, OpenDoc);
    return 0;
}

} // namespace jreports
