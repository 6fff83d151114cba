// JNetCfg: the editor of a project's station list.
//
//   JNetCfg [project file]
#include "JNetCfgMain.h"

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
    QApplication::setApplicationName("JNetCfg");
    QApplication::setApplicationDisplayName(QString::fromUtf8(jnetcfg::kAppTitle));
    platform::TerminationSignals stopSignals({SIGTERM, SIGINT});
    // The constructor is inside the block too, so an exception during start-up is logged, shown
    // and turned into exit code 1.
    try {
        jnetcfg::TfrmJNetCfgMain form(QApplication::arguments());
        // A start that was refused is not an error, hence exit code 0.
        if (form.Aborted)
            return 0;
        // Closing, rather than quitting the application, keeps the question about unsaved changes.
        // With form as the context object, the connection ends when the window is destroyed,
        // before stopSignals.
        QObject::connect(&stopSignals, &platform::TerminationSignals::received, &form, [&form] { form.close(); });
        form.show();
        return app.exec();
    } catch (const std::exception &e) {
        platform::log::error(std::string("JNetCfg: ") + e.what());
        platform::showMessageBox(QString::fromUtf8("JNetCfg - Ошибка!"), QString::fromUtf8(e.what()));
        return 1;
    }
}
