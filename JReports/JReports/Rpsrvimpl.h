#pragma once
// The bodies of the server's thirteen calls: what each does with the main window, the reports tree
// and the current report of this process. Every body answers 0 or 1, shows no message of its own and
// lets nothing raised out (the server face wraps it once more).
#include "Rpserver.h"

#include <QObject>
#include <QString>

namespace jreports {

// The client's window, kept for the process's whole life (0: none yet). GetApplHandle sets it.
extern qint64 ClientWindow;

class TJReportsSrvImpl : public QObject, public TJReportsSrvBodies {
    Q_OBJECT
  public:
    TJReportsSrvImpl();
    ~TJReportsSrvImpl() override;

    int Init(const QString &ProjFName) override;
    int LoadReport(const QString &ReportID) override;
    int GenerateLoadedReport(int ShowProgress) override;
    int GetApplHandle(qint64 *ApplHandle) override;
    int LoadReportByString(const QString &ReportID) override;
    int LoadReportByName(const QString &ReportID) override;
    int ShowFormedReport() override;
    int PrintFormedReport() override;
    int SaveFormedRpToFile(const QString &FileName) override;
    int ExpFormedRpToXLS(const QString &FileName, int OpenDoc) override;
    int ExpFormedRpToHTML(const QString &FileName, int OpenDoc) override;
    int ExpFormedRpToTXT(const QString &FileName, int OpenDoc) override;
    int GenerateLoadedReportWoA(int ShowProgress) override;

  protected:
    // The server's windows shown for a client come to the front.
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    // vgrWorkbook from the current report's formed result; false when there is none.
    static bool reloadFormed();
    // The folder chain of a file name; false when it cannot be made.
    static bool makeFolder(const QString &fileName);
    // The desktop's program for the file just written.
    static void openWritten(const QString &path, int openDoc);
    // The client's window to the front, where the window system allows it.
    static void handBack();
};

} // namespace jreports
