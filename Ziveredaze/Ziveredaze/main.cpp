// Ziveredaze: the dispatchers' journals and reference books of a project.
//
//   Ziveredaze [project file]
#include "DspGlobals.h"
#include "DspMain.h"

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
    QApplication::setApplicationName(ziveredaze::kAppName);
    // SIGTERM and SIGINT close the main window as a person would.
    fb::settleClientSignalHandlers();
    platform::TerminationSignals stopSignals({SIGTERM, SIGINT});
    try {
        TfrmVeranSplash *splash = nullptr;
        if (QGuiApplication::primaryScreen()) {
            splash = new TfrmVeranSplash(kSplashZiveredaze);
            splash->show();
            splash->repaint();
        }
        TfrmDspMain form(QApplication::arguments(), splash);
        if (splash)
            splash->SetMainForm(&form);
        if (form.Closing)
            return 0;
        QObject::connect(&stopSignals, &platform::TerminationSignals::received, &form, [&form] { form.close(); });
        return app.exec();
    } catch (const std::exception &e) {
        platform::log::error(std::string("Ziveredaze: ") + e.what());
        platform::showMessageBox(QString::fromUtf8(ziveredaze::kAppTitle), QString::fromUtf8(e.what()));
        return 1;
    }
}
