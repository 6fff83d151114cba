// JLoggerCfg: the configurator of the archive databases of every station of a project.
//
//   JLoggerCfg [project file]
#include "JLgCfgMain.h"

#include "CommonUnits/Veransplashform.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/FirebirdEnv.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/QtTexts.h"
#include "Platform/TerminationSignals.h"

#include <QApplication>
#include <csignal>
#include <exception>

// Starts the configurator's main window behind a splash screen and returns the process exit code.
// Translations and the Firebird environment are set up before the form is built, and the stop
// signals are connected to the form's close. The code is 0 for a start the form aborted, 1 for an
// exception or an abandoned start, and otherwise whatever the event loop ends with.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    platform::installQtTranslations();
    QApplication::setApplicationName("JLoggerCfg");
    QApplication::setApplicationDisplayName(QString::fromUtf8("Настройка БД ТП"));
    platform::ensureFirebirdEnvironment();
    // SIGTERM and SIGINT close the window in its own order, the database attachments still open.
    fb::settleClientSignalHandlers();
    platform::TerminationSignals stopSignals({SIGTERM, SIGINT});
    try {
        auto *splash = new TfrmVeranSplash(kSplashJLoggerCfg);
        splash->show();
        splash->repaint();
        QStringList args = QApplication::arguments();
        // The first argument is the program itself, so the form gets just what follows it.
        args.removeFirst();
        jlgcfg::TfrmJLgCfgMain form(args, splash);
        splash->SetMainForm(&form);
        QObject::connect(&form, &jlgcfg::TfrmJLgCfgMain::StartAbandoned, &app, [] { QCoreApplication::exit(1); });
        QObject::connect(&stopSignals, &platform::TerminationSignals::received, &form, [&form] { form.close(); });
        // The event loop is not entered here, so the splash, made with new, is deleted by hand.
        if (form.Aborted) {
            delete splash;
            return 0;
        }
        return app.exec();
    } catch (const std::exception &e) {
        platform::log::error(std::string("JLoggerCfg: ") + e.what());
        platform::showMessageBox(QString::fromUtf8("Настройка БД ТП"), QString::fromUtf8(e.what()));
        return 1;
    }
}
