// AlarmSetup: the configurator of the alarms and messages of every station of a project.
//
//   AlarmSetup [project file]
#include "AlarmSetupMain.h"

#include "CommonUnits/Veransplashform.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/QtTexts.h"
#include "Platform/TerminationSignals.h"

#include <QApplication>
#include <csignal>
#include <exception>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    platform::installQtTranslations();
    QApplication::setApplicationName("AlarmSetup");
    QApplication::setApplicationDisplayName(QString::fromUtf8("Настройка алармов и сообщений"));
    // SIGTERM and SIGINT close the window as a person would (the closing question included), the
    // database attachments still open.
    fb::settleClientSignalHandlers();
    platform::TerminationSignals stopSignals({SIGTERM, SIGINT});
    try {
        auto *splash = new TfrmVeranSplash(kSplashAlarmSetup);
        splash->show();
        splash->repaint();
        QStringList args = QApplication::arguments();
        args.removeFirst();
        alarmsetup::TAlarmSetupMainForm form(args, splash);
        splash->SetMainForm(&form);
        QObject::connect(&form, &alarmsetup::TAlarmSetupMainForm::StartAbandoned, &app,
                         [] { QCoreApplication::exit(1); });
        QObject::connect(&stopSignals, &platform::TerminationSignals::received, &form, [&form] { form.close(); });
        if (form.Terminating) {
            delete splash;
            return 0;
        }
        return app.exec();
    } catch (const std::exception &e) {
        platform::log::error(std::string("AlarmSetup: ") + e.what());
        platform::showMessageBox(QString::fromUtf8("Настройка алармов и сообщений"), QString::fromUtf8(e.what()));
        return 1;
    }
}
