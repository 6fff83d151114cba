// AcqServerCfg: the acquisition server configurator of a project's stations.
//
//   AcqServerCfg [project file] [nosplash] [?]
#include "FormDriversCfg.h"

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
    QApplication::setApplicationName("AcqServerCfg");
    QApplication::setApplicationDisplayName(QString::fromUtf8("Конфигуратор СДД"));
    // SIGTERM and SIGINT close the device view and the window as a person would (the closing
    // questions and the rights check included), the database attachments still open.
    fb::settleClientSignalHandlers();
    platform::TerminationSignals stopSignals({SIGTERM, SIGINT});
    try {
        QStringList args = QApplication::arguments();
        args.removeFirst();
        TFormDriversCfg form(args);
        if (form.Terminated)
            return 0;
        QObject::connect(&stopSignals, &platform::TerminationSignals::received, &form, [&form] { form.closeOnRequest(); });
        form.show();
        return app.exec();
    } catch (const std::exception &e) {
        platform::log::error(std::string("AcqServerCfg: ") + e.what());
        platform::showMessageBox(QString::fromUtf8("Конфигуратор СДД"), QString::fromUtf8(e.what()));
        return 1;
    }
}
