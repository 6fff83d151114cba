// JWizard: the project wizard. Arguments are ignored.
#include "JWzMain.h"

#include "Platform/FirebirdEnv.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/QtTexts.h"
#include "Platform/TerminationSignals.h"

#include <QApplication>
#include <QScreen>
#include <csignal>
#include <exception>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    platform::installQtTranslations();
    QApplication::setApplicationName("JWizard");
    QApplication::setApplicationDisplayName(QStringLiteral("ВЕРАН - Мастер создания проектов"));
    platform::ensureFirebirdEnvironment();
    // SIGTERM and SIGINT close the window: an unfinished project is rolled back.
    platform::TerminationSignals stopSignals({SIGTERM, SIGINT});
    try {
        // Built inside the try, so an exception from the form's constructor is logged and shown
        // before the program ends with 1.
        jwizard::TfrmJWzMain form;
        // Going through close() lets the form's closeEvent run, which quitting the event loop
        // directly would not ensure.
        QObject::connect(&stopSignals, &platform::TerminationSignals::received, &form, [&form] { form.close(); });
        // Without a screen the window system places the window. Otherwise the centres are matched:
        // an 800x600 form in a 1920x1040 area at the origin moves to (560, 220).
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            form.move(screen->availableGeometry().center() - form.rect().center());
        form.show();
        return app.exec();
    } catch (const std::exception &e) {
        platform::log::error(std::string("JWizard: ") + e.what());
        platform::showMessageBox(QStringLiteral("JWizard - Ошибка!"), QString::fromUtf8(e.what()));
        return 1;
    }
}
