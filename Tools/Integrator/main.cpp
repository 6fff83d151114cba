// Integrator: the launcher of the system's programs on a project.
//
//   Integrator [project file]
#include "IntegratorMain.h"

#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/QtTexts.h"
#include "Platform/TerminationSignals.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <csignal>
#include <exception>

// Shows a splash for about a second in a local event loop, then builds the main form, centres it
// and hands over to the application's loop, whose result is the exit code. A std::exception thrown
// on the way is logged, shown in a message box and turned into exit code 1.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    platform::installQtTranslations();
    QApplication::setApplicationName("Integrator");
    QApplication::setApplicationDisplayName(QStringLiteral("ВЕРАН интегратор "));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lives outside the try block, so it outlives the form that its signal closes.
    platform::TerminationSignals stopSignals({SIGTERM, SIGINT});
    try {
        // The splash: shown until its one-second timer fired once.
        QWidget splash(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
        splash.setObjectName("SplashForm");
        splash.setStyleSheet("#SplashForm { background: #1e3c78; } QLabel { color: white; }");
        auto *lay = new QVBoxLayout(&splash);
        auto *name = new QLabel(QStringLiteral("Интегратор"), &splash);
        QFont f = name->font();
        f.setPointSize(24);
        f.setBold(true);
        name->setFont(f);
        lay->addWidget(name, 0, Qt::AlignCenter);
        lay->addWidget(new QLabel(QStringLiteral("SCADA-система \"ВЕРАН\""), &splash), 0, Qt::AlignCenter);
        splash.resize(360, 180);
        splash.show();
        // The local loop lets the splash paint while the timer runs, before the form's constructor
        // takes the thread.
        QEventLoop wait;
        QTimer::singleShot(1000, &wait, &QEventLoop::quit);
        wait.exec();

        integrator::TMainForm form(QApplication::arguments());
        // The form is the connection's context object, so the lambda cannot run on a destroyed
        // form.
        QObject::connect(&stopSignals, &platform::TerminationSignals::received, &form, [&form] { form.close(); });
        // On a 1920x1080 area the centre is (959, 539); an 800x600 form has its own at (399, 299),
        // so it moves to (560, 240).
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            form.move(screen->availableGeometry().center() - form.rect().center());
        form.show();
        splash.hide();
        QApplication::restoreOverrideCursor();
        return app.exec();
    } catch (const std::exception &e) {
        platform::log::error(std::string("Integrator: ") + e.what());
        platform::showMessageBox(QString::fromUtf8(integrator::kCaption), QString::fromUtf8(e.what()));
        return 1;
    }
}
