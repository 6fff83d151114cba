// AcqServer: the data acquisition server. With a display it shows its shell window and a tray
// icon; without one (or with "Service") it runs as a daemon.
#include "AcqServerApp.h"
#include "ServerLog.h"
#include "TfrmDASShell.h"

#include "Platform/FirebirdEnv.h"
#include "Platform/MessageBox.h"
#include "Platform/QtTexts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QSplashScreen>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Tells whether to build a GUI application, before any Qt application object exists. The service
// switch wins, then QT_QPA_PLATFORM, then the X11 and Wayland variables. The platforms "offscreen"
// and "minimal" show nothing to a user, so they count as no display.
bool displayAvailable(bool service) {
    if (service)
        return false;
    const char *qpa = std::getenv("QT_QPA_PLATFORM");
    if (qpa && (std::string(qpa) == "offscreen" || std::string(qpa) == "minimal"))
        return false;
    // Another platform named explicitly is accepted even when DISPLAY is not set.
    if (qpa && *qpa)
        return true;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char **argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Parsed ahead of the application object, because the service flag helps to choose its class.
    acqserver::CommandLine cmd = acqserver::CommandLine::parse(args);
    const bool gui = displayAvailable(cmd.service);

    // Declared before the server and the widgets, so it is destroyed after them, as Qt widgets
    // require.
    std::unique_ptr<QCoreApplication> app;
    if (gui) {
        app = std::make_unique<QApplication>(argc, argv);
        platform::installQtTranslations();
    } else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName("AcqServer");

    if (cmd.help) {
        if (gui)
            platform::showMessageBox(QString::fromUtf8("СДД - параметры командной строки"),
                                     acqserver::commandLineHelp(), platform::MessageIcon::Information);
        else
            std::fprintf(stdout, "%s\n", acqserver::commandLineHelp().toUtf8().constData());
        return 0;
    }

    platform::ensureFirebirdEnvironment();
    // Done before the server object is built, so that messages from its construction are kept too.
    acqserver::ServerLog::instance().capturePlatformLog();
    acqserver::AcqServerApp server(cmd);
    server.handleTerminationSignals();

    // Declared after the server, so the shell goes first and its pointer to the core does not
    // outlive the core.
    std::unique_ptr<acqserver::TfrmDASShell> shell;
    std::unique_ptr<QSplashScreen> splash;
    if (gui) {
        shell = std::make_unique<acqserver::TfrmDASShell>();
        shell->setServer(&server.core());
        shell->show();
        if (!cmd.noSplash) {
            // The loading window, shown until the modules are started.
            QPixmap pixmap(420, 120);
            pixmap.fill(QColor(32, 64, 112));
            QPainter p(&pixmap);
            p.setPen(Qt::white);
            QFont f = p.font();
            f.setPointSize(14);
            p.setFont(f);
            p.drawText(pixmap.rect(), Qt::AlignCenter, QString::fromUtf8("Сервер доступа к данным"));
            // Painting must be finished before the pixmap is handed to the splash screen.
            p.end();
            splash = std::make_unique<QSplashScreen>(pixmap);
            splash->showMessage(QString::fromUtf8("Загрузка..."), Qt::AlignBottom | Qt::AlignHCenter, Qt::white);
            splash->show();
            // Connected before start(), so a signal sent during the start still closes the splash.
            QObject::connect(&server, &acqserver::AcqServerApp::started, splash.get(), &QSplashScreen::close);
        }
    }
    int rc = server.start();
    // A negative result means carry on into the event loop; zero or more is the exit code, as when
    // start() returns 0 and the process ends at once.
    if (rc >= 0)
        return rc;
    rc = app->exec();
    server.shutdown();
    return rc;
}
