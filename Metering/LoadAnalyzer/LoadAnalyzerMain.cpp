// The energy-consumption analysis program: the rights check and the project, the journal-database
// package and its metering API record, then the main window and its message loop.
#include "ASCUEaddonUnit.h"
#include "DlgMeasUnits.h"
#include "DlgNewChart.h"
#include "DutyDbAccessUnit.h"
#include "FmMain.h"
#include "LoadAnalyzerChart.h"
#include "MyDiags.h"
#include "Splash.h"
#include "Zuzudaz_accessUnit.h"

#include "Platform/Firebird/Firebird.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/TerminationSignals.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <csignal>

namespace {
bool noSplash(const QStringList &args) {
    for (const QString &a : args)
        if ((a.startsWith(QLatin1Char('-')) || a.startsWith(QLatin1Char('/'))) &&
            a.mid(1).compare(QLatin1String("NoSplash"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Shared exit for startup failures, releasing in the same order as the normal end of main. It also
// runs before DutyDbAccess is loaded, so the Free functions have to cope with parts that were not
// set up.
int fail() {
    FreeSplashForm();
    FreeDutyDbAccess();
    FreeZuzudazAccess();
    return 1;
}
} // namespace

int main(int argc, char **argv) {
    fb::settleClientSignalHandlers();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LoadAnalyzer"));
    // The decimal separator of the user's locale, taken once.
    QLocale::setDefault(QLocale::system());
    const QStringList args = QApplication::arguments().mid(1);

    InitSplashUnit();
    // The splash window may be absent, so every use of SplashForm in main is guarded.
    if (SplashForm)
        SplashForm->ProgramLabel->setText(QStringLiteral("Анализ энергопотребления"));
    if (!InitZuzudazAccess(args))
        return fail();
    if (LoadDutyDbAccess() < 0) {
        platform::showMessageBox(QStringLiteral(" Ошибка!"), QStringLiteral("Не удалось загрузить DutyDbAccess.so"),
                                 platform::MessageIcon::Error);
        return fail();
    }
    // The analysis units.
    SetVeranProjectFile(KPFN);
    InitChartUnits();
    // The program block.
    if (InitDutyDbAccess(KPFN, &DispAPI) < 0) {
        MsgDbErr(QStringLiteral("Не удалось инициализировать DutyDbAccess.so ."), dbiLock);
        return fail();
    }
    const QString projectName = QString::fromStdString(KPN);
    if (SplashForm) {
        SplashForm->ProjectNameLabel->setText(QStringLiteral("Проект \"") + projectName + QStringLiteral("\""));
        // The event loop is not running yet, so the label is painted at once instead of waiting
        // for a paint event.
        SplashForm->ProjectNameLabel->repaint();
    }
    // An empty display name keeps Qt from appending the application name to window titles.
    QApplication::setApplicationDisplayName(QString());

    int code = 0;
    {
        // The block bounds the life of the window and of the signal object: both are gone before
        // the database packages are freed below.
        auto *main = new TFrmMain();
        auto *newChart = new TFrmNewChart(main);
        FrmNewChart = newChart;
        InitMeasUnitsStrings();
        main->FCaption = main->windowTitle() + QStringLiteral(" - ") + projectName;
        main->FCurrentUser = QString::fromStdString(USN);
        main->BindChartHooks(newChart);
        DispAPI.EditMode = 0;
        // Captures nothing, so it converts to the plain function pointer in the record. EditMode
        // is read at each call: 0 is passed while editing is on, 1 otherwise, and the result is 0
        // when the package has no such function.
        DispAPI.ShowDocRecord = [](int32_t id) -> int32_t {
            return DutyDbAccess::SHOWRECORDINFO ? DutyDbAccess::SHOWRECORDINFO(id, DispAPI.EditMode ? 0 : 1) : 0;
        };
        main->RestoreSettings();
        main->DrawCaption();

        platform::TerminationSignals stop({SIGTERM, SIGINT});
        // The window is the connection's context, so deleting it also drops the connection.
        QObject::connect(&stop, &platform::TerminationSignals::received, main, [main] {
            // Also while the splash window still holds the main window back.
            main->CloseWithoutQuestion();
            QApplication::quit();
        });
        platform::log::info("LoadAnalyzer: проект \"" + KPFN + "\", окно \"" + main->windowTitle().toStdString() + "\"");
        main->setAttribute(Qt::WA_QuitOnClose, true);
        if (SplashForm) {
            SplashForm->MainWindow = main;
            // The timer fires only once exec() runs, so the window is shown from the event loop
            // and the splash goes after it is up. RestoreSettings and DrawCaption have finished by
            // then.
            QTimer::singleShot(1, main, [main] {
                main->showMaximized();
                FreeSplashForm();
            });
        } else {
            main->showMaximized();
        }
        code = QApplication::exec();
        // Hooks go before the window they reach.
        TFrmMain::UnbindChartHooks();
        // The window was created without a parent, so nothing else deletes it.
        delete main;
    }
    FreeSplashForm();
    FreeDutyDbAccess();
    FreeZuzudazAccess();
    return code;
}
