// The events server program: registration switches, the confirmation window and, when started
// for its clients ("/Automation"), the project writers behind the project's local socket.
#include "EventsIpc.h"
#include "JEventsServer.h"
#include "JEventsSrvImpl.h"
#include "Tdbclrthread.h"

#include "Platform/Log.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/TerminationSignals.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <csignal>
#include <memory>

namespace {

// How long a SIGTERM lets the connected clients end: well within the time the service manager
// gives a unit to stop (TimeoutStopSec=30).
constexpr int kStopGraceMs = 20000;

class TfrmJECMain : public QDialog {
  public:
    TfrmJECMain() {
        setObjectName("frmJECMain");
        setWindowTitle("COM-сервер регистрации событий");
        auto *layout = new QVBoxLayout(this);
        auto *label = new QLabel("COM-сервер зарегистрирован!", this);
        label->setAlignment(Qt::AlignCenter);
        auto *ok = new QPushButton("ОК", this);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        layout->addWidget(label);
        layout->addWidget(ok, 0, Qt::AlignCenter);
        setFixedSize(sizeHint().expandedTo(QSize(300, 100)));
    }
};

} // namespace

int main(int argc, char **argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    bool automation = false, regOnly = false, unreg = false;
    QString socketPath;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == "--socket" && i + 1 < args.size()) {
            socketPath = args[++i];
            continue;
        }
        if (!a.startsWith('/') && !a.startsWith('-'))
            continue;
        QString sw = a.mid(1).toUpper();
        if (sw == "REGSERVER")
            regOnly = true;
        else if (sw == "UNREGSERVER")
            unreg = true;
        else if (sw == "AUTOMATION" || sw == "EMBEDDING")
            automation = true;
    }
    // Started for its clients the server shows nothing and needs no display.
    std::unique_ptr<QCoreApplication> application;
    if (automation || regOnly || unreg)
        application = std::make_unique<QCoreApplication>(argc, argv);
    else
        application = std::make_unique<QApplication>(argc, argv);
    QCoreApplication &app = *application;
    app.setApplicationName(evs::kJEventsDescription);
    QString program = QCoreApplication::applicationFilePath();
    if (unreg) {
        evs::unregisterServer();
        return 0;
    }
    if (regOnly) {
        evs::registerServer(program);
        return 0;
    }
    if (!automation) {
        evs::registerServer(program);
        if (socketPath.isEmpty()) {
            TfrmJECMain form;
            form.show();
            return form.exec() == QDialog::Accepted ? 0 : 0;
        }
    }
    if (socketPath.isEmpty()) {
        platform::log::error("JEventsCom: не задан сокет (--socket)");
        return 2;
    }

    // The standard error the server got from the client that started it may be closed later.
    std::signal(SIGPIPE, SIG_IGN);
    // SIGTERM and SIGINT end the server the ordinary way: the writers finish their queues while
    // their database connections still work. SIGTERM (a service's stop, which reaches the
    // clients at the same time) first lets the connected clients end.
    fb::settleClientSignalHandlers();
    platform::TerminationSignals stopSignals({SIGTERM, SIGINT});

    jec::ProjectList::instance().ClientIdentity = jec::determineClientIdentity();
    jec::JEventsServer server(socketPath);
    QObject::connect(&stopSignals, &platform::TerminationSignals::received, &app, [&server](int sig) {
        if (sig == SIGTERM)
            server.endWhenIdle(kStopGraceMs);
        else
            QCoreApplication::quit();
    });
    server.setQuitWhenIdle(automation);
    QObject::connect(&server, &jec::JEventsServer::idle, &app, [&server] {
        server.shutdown();
        QCoreApplication::quit();
    });
    QString error;
    if (!server.listen(&error)) {
        platform::log::error("JEventsCom: " + error.toStdString());
        return 1;
    }
    std::unique_ptr<TfrmJECMain> form;
    if (!automation) {
        form = std::make_unique<TfrmJECMain>();
        QObject::connect(form.get(), &QDialog::finished, &app, [] { QCoreApplication::quit(); });
        form->show();
    }
    int rc = app.exec();
    server.shutdown();
    jec::TDBClrThread::WaitAll(10000);
    return rc;
}
