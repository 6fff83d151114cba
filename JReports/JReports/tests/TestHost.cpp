// JReports with the tests' algorithm classes and a bodies double of the server's thirteen calls,
// for the tests of the program as a process. Each call is appended to the file named by
// JREPORTS_TEST_JOURNAL ("Name arguments"); Init runs the start-up and opens the reports tree, the
// load and build calls use the tree and the build, the rest answer by their arguments.
// JREPORTS_TEST_SCENARIO=add-branch adds a branch to the reports tree once the window shows;
// JREPORTS_TEST_REJECT_DIALOGS=1 closes every modal dialog as a person pressing Cancel would, a
// list of object names ("frmRpPreview,frmRpIntAffirm") only those.
// JREPORTS_TEST_REAL_BODIES=1 serves the program's own bodies with its own algorithm classes; every
// dialog shown is then journalled ("shown <object name>"), printing goes to the PDF file named by
// JREPORTS_TEST_PRINT_PDF, and the desktop's handler of files appends the file's path to the file
// named by JREPORTS_TEST_OPEN_MARKER.
#include "Rpgenerate.h"
#include "Rpglobals.h"
#include "AlgorithmClasses.h"
#include "Jrpsparams.h"
#include "Rpmain.h"
#include "Rpserver.h"
#include "Rpsrvimpl.h"
#include "Rpstart.h"
#include "Rpstree.h"
#include "Rptreewidget.h"
#include "TestAlgorithms.h"

#include "Platform/Log.h"

#include <QApplication>
#include <QDesktopServices>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QUrl>
#include <QFile>
#include <QTimer>
#include <QTextStream>
#include <cstdlib>

namespace {

using namespace jreports;

void journal(const QString &line) {
    const char *path = std::getenv("JREPORTS_TEST_JOURNAL");
    if (!path)
        return;
    QFile f(QString::fromLocal8Bit(path));
    if (f.open(QIODevice::Append)) {
        f.write((line + "\n").toUtf8());
        f.flush();
    }
}

int load(const QString &id) {
    const auto g = platform::Guid::fromString(id);
    return g && ReportsTree && ReportsTree->FindReportByGUID(*g) ? 0 : 1;
}

class TRecordingBodies : public TJReportsSrvBodies {
  public:
    int Init(const QString &p) override {
        journal("Init " + p);
        return InitReportBuilder(p.toStdString()) && ReportsTree && ReportsTree->OpenProjectReports() ? 0 : 1;
    }
    int LoadReport(const QString &id) override {
        journal("LoadReport " + id);
        return load(id);
    }
    int GenerateLoadedReport(int s) override {
        journal(QStringLiteral("GenerateLoadedReport %1").arg(s));
        return GenerateReport(s == 1, false) ? 0 : 1;
    }
    int GetApplHandle(qint64 *h) override {
        journal(QStringLiteral("GetApplHandle %1").arg(*h));
        *h += 1;
        return 0;
    }
    int LoadReportByString(const QString &id) override {
        journal("LoadReportByString " + id);
        return load(id);
    }
    int LoadReportByName(const QString &n) override {
        journal("LoadReportByName " + n);
        return ReportsTree && ReportsTree->FindReportByName(n) ? 0 : 1;
    }
    int ShowFormedReport() override {
        journal("ShowFormedReport");
        return 1;
    }
    int PrintFormedReport() override {
        journal("PrintFormedReport");
        return 1;
    }
    int SaveFormedRpToFile(const QString &f) override {
        journal("SaveFormedRpToFile " + f);
        return f.isEmpty() ? 1 : 0;
    }
    int ExpFormedRpToXLS(const QString &f, int o) override {
        journal(QStringLiteral("ExpFormedRpToXLS %1 %2").arg(f).arg(o));
        return f.isEmpty() ? 1 : 0;
    }
    int ExpFormedRpToHTML(const QString &f, int o) override {
        journal(QStringLiteral("ExpFormedRpToHTML %1 %2").arg(f).arg(o));
        return f.isEmpty() ? 1 : 0;
    }
    int ExpFormedRpToTXT(const QString &f, int o) override {
        journal(QStringLiteral("ExpFormedRpToTXT %1 %2").arg(f).arg(o));
        throw std::runtime_error("the text body raised");
    }
    int GenerateLoadedReportWoA(int s) override {
        journal(QStringLiteral("GenerateLoadedReportWoA %1").arg(s));
        return GenerateReport(s == 1, true) ? 0 : 1;
    }
};

// The real bodies with the tests' printer and the journal of shown dialogs.
class TTestedBodies : public TJReportsSrvImpl {
  public:
    int PrintFormedReport() override {
        if (const char *pdf = std::getenv("JREPORTS_TEST_PRINT_PDF"); pdf && RpMain)
            RpMain->vgrPrintEngine.setOutputFileName(QString::fromLocal8Bit(pdf));
        return TJReportsSrvImpl::PrintFormedReport();
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show)
            if (auto *d = qobject_cast<QDialog *>(watched); d && d->isWindow())
                journal("shown " + d->objectName());
        return TJReportsSrvImpl::eventFilter(watched, event);
    }
};

// The desktop's handler of local files in the tests: it writes where the file was opened.
class TOpenMarker : public QObject {
    Q_OBJECT
  public slots:
    void open(const QUrl &url) {
        QFile f(QString::fromLocal8Bit(std::getenv("JREPORTS_TEST_OPEN_MARKER")));
        if (f.open(QIODevice::Append))
            f.write((url.toLocalFile() + "\n").toUtf8());
    }
};

bool rejected(const QDialog *d) {
    const QString list = QString::fromLocal8Bit(std::getenv("JREPORTS_TEST_REJECT_DIALOGS"));
    return list == "1" || list.split(',').contains(d->objectName());
}

void rejectDialogs() {
    if (std::getenv("JREPORTS_TEST_OPEN_MARKER"))
        QDesktopServices::setUrlHandler("file", new TOpenMarker, "open");
    if (!std::getenv("JREPORTS_TEST_REJECT_DIALOGS"))
        return;
    auto *t = new QTimer(QCoreApplication::instance());
    QObject::connect(t, &QTimer::timeout, [] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()); d && rejected(d)) {
            platform::log::info("JReports test host: cancelled " + d->objectName().toStdString());
            d->reject();
        }
    });
    t->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(rejectDialogs)

int main(int argc, char **argv) {
    if (std::getenv("JREPORTS_TEST_REAL_BODIES")) {
        TAlgClassRegistry::setInitialiser(RegisterAlgorithmClasses);
        SetServerBodies([] { return std::make_unique<TTestedBodies>(); });
    } else {
        TAlgClassRegistry::setInitialiser(jreports_test::RegisterTestClasses);
        SetServerBodies([] { return std::make_unique<TRecordingBodies>(); });
    }
    std::function<void()> afterShow = [] { platform::log::info("JReports test host: the window is shown"); };
    if (const char *s = std::getenv("JREPORTS_TEST_SCENARIO"); s && std::string(s) == "add-branch")
        afterShow = [] {
            ReportsTree->ElTrReports->setCurrentItem(ReportsTree->ElTrReports->topLevelItem(0));
            ReportsTree->AddTreeItem(rkBranch, QStringLiteral("Добавлена"));
            ReportsTree->MarkModified();
            platform::log::info("JReports test host: the branch is added");
        };
    if (const char *s = std::getenv("JREPORTS_TEST_SCENARIO"); s && std::string(s) == "clear-one-copy")
        afterShow = [] {
            // The settings dialog with "Запрещать запуск второй копии приложения" cleared and OK.
            TfrmJRpsParams dlg(RpMain);
            dlg.show();
            if (dlg.ChBoxOneCopy->isChecked())
                dlg.ChBoxOneCopy->click();
            dlg.BtnOk->click();
            platform::log::info(std::string("JReports test host: the settings are written, OneCopy ") +
                                (OneCopy ? "on" : "off"));
            platform::log::info("JReports test host: the window is shown");
        };
    return RunJReports(argc, argv, afterShow);
}

#include "TestHost.moc"
