/*
 * Starts the program and runs it to its end, either as the interactive window or as a server for
 * one client. RunJReports reads the switches, answers registration requests at once, then runs
 * Construct, FormCreate, the reports tree and, for a client, the server, before it enters the
 * event loop. AutomationMode has to be set before Construct, since both start-up steps branch on
 * it. Construct refuses a start by setting Aborting and returning false, and the process then ends
 * with 0.
 */
#include "Rpstart.h"

#include "Rpglobals.h"
#include "Rpmain.h"
#include "Rpserver.h"
#include "Rpstree.h"
#include "Talgoritm.h"

#include "CommonUnits/Projectwork.h"
#include "JReportsIpc.h"
#include "Platform/ComRegistration.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"
#include "Platform/QtTexts.h"
#include "Platform/Settings.h"
#include "Platform/SingleInstance.h"
#include "Platform/TerminationSignals.h"

#include <QApplication>
#include <QDir>
#include <QSplitter>
#include <QTimer>
#include <QFileInfo>
#include <csignal>
#include <limits.h>
#include <stdlib.h>

namespace jreports {

TCommandLine ParseCommandLine(const QStringList &args) {
    TCommandLine c;
    // The server face needs exactly "/Automation" as the first argument. Elsewhere, or spelt
    // "-automation", it sets only automationSwitch, which keeps the start from registering the
    // program. A missing argument reads as an empty string.
    c.automationFace = args.value(1) == QLatin1String("/Automation");
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        // The value is consumed with ++i, so a path such as "/tmp/s" is not taken for a switch. A
        // trailing "--socket" without a value falls through, matches nothing and leaves socketPath
        // empty.
        if (a == QLatin1String("--socket") && i + 1 < args.size()) {
            c.socketPath = args[++i];
            continue;
        }
        if (!a.startsWith('/') && !a.startsWith('-'))
            continue;
        // One leading character is cut: "/RegServer" and "-regserver" match, while "--regserver"
        // becomes "-REGSERVER" and does not.
        const QString sw = a.mid(1).toUpper();
        if (sw == "REGSERVER")
            c.regServer = true;
        else if (sw == "UNREGSERVER")
            c.unregServer = true;
        else if (sw == "AUTOMATION")
            c.automationSwitch = true;
        else if (sw == "EMBEDDING")
            c.embedding = true;
    }
    return c;
}

// Copies of the program find each other by this name, so different routes to one file must give
// the same text: realpath resolves symbolic links, and the absolute path stands in when it fails.
// Of a 300-character path the last 250 are kept, because the end tells projects apart better than
// the shared beginning.
QString InstanceName(const std::string &projectFile) {
    char buf[PATH_MAX];
    QString path = ::realpath(projectFile.c_str(), buf) ? QString::fromLocal8Bit(buf)
                                                        : QFileInfo(QString::fromStdString(projectFile)).absoluteFilePath();
    if (path.size() > 250)
        path = path.right(250);
    return QStringLiteral("JRep") + path;
}

void TfrmRpMain::AbortStart() {
    Aborting = true;
    CloseStartSplash();
}

bool TfrmRpMain::Construct(const QStringList &arguments) {
    // From a program folder "/opt/app/bin" this gives "/opt/app/Help/JReports.chm".
    HelpFile = QDir::cleanPath(QString::fromStdString(platform::programFolder()) + "/../Help/JReports.chm");
    if (AutomationMode)
        setWindowFlag(Qt::Tool, true);
    if (!AutomationMode) {
        TZolvarProject project(arguments);
        project.Owner = this;
        ProjectFile = project.GetProjectFile();
        if (ProjectFile.empty()) {
            AbortStart();
            return false;
        }
        ReadOneCopy();
        if (OneCopy) {
            // Held in a member, so the claim on the project lasts beyond this method.
            Instance = std::make_unique<platform::SingleInstance>(InstanceName(ProjectFile));
            if (!Instance->acquire()) {
                // A copy of this account comes to the front; one of another account is left alone.
                if (const QString other = Instance->otherAccount(); other.isEmpty())
                    Instance->sendToRunning("show");
                else
                    platform::log::info("JReports: the project is open under the account " + other.toStdString());
                AbortStart();
                return false;
            }
            connect(Instance.get(), &platform::SingleInstance::messageReceived, this, [this] {
                if (AutomationMode)
                    return;
                platform::log::info("JReports: brought to the front by another start");
                // Raising a minimised window does not restore it, so showNormal() comes first.
                if (isMinimized())
                    showNormal();
                raise();
                activateWindow();
            });
        } else {
            // A copy started under the rule keeps it until that copy ends: this start defers to it.
            platform::SingleInstance running(InstanceName(ProjectFile));
            // This object only asks and does not acquire the name, so several copies may run side
            // by side while OneCopy is off.
            if (running.sendToRunning("show")) {
                platform::log::info("JReports: a copy started as the only one runs on this project");
                AbortStart();
                return false;
            }
        }
    }
    if (!DBClientLock)
        DBClientLock = new TDBClientLock;
    AddedFormats.clear();
    // In automation mode no project is known yet; TJReportsSrvImpl::Init starts the builder later.
    if (!AutomationMode && !InitReportBuilder(ProjectFile)) {
        AbortStart();
        return false;
    }
    return true;
}

void TfrmRpMain::FormCreate() {
    if (Aborting)
        return;
    SetSplashProgress(QStringLiteral("Инициализация классов..."));
    ClearAlgBuffer();
    DragSource = nullptr;
    // Only the decimal separator changes, so 1.5 is written as 1,5. The template and the workbook
    // are given the settings separately from the global ones.
    platform::format::FormatSettings fs = platform::format::formatSettings();
    fs.decimalSeparator = ',';
    platform::format::setFormatSettings(fs);
    vgrReportTemplate.setFormatSettings(fs);
    vgrWorkbook.setFormatSettings(fs);
    if (!AutomationMode) {
        platform::RegistryKey form(QStringLiteral("Software\\VERAN\\JReports\\MainForm"));
        if (form.contains("Placement"))
            restoreGeometry(form.read("Placement").toByteArray());
        if (form.contains("MShowRpsTree.Checked"))
            MShowRpsTree->setChecked(form.readBool("MShowRpsTree.Checked", true));
        if (form.contains("MShowComents.Checked"))
            MShowComents->setChecked(form.readBool("MShowComents.Checked", true));
        const int w = static_cast<int>(form.readInteger("PnlLeft.Width", -1));
        // The saved geometry is restored earlier because width() is used here. With a width of
        // 1000, a saved 250 gives 250 and 750; a saved 900 asks for 900 and the minimum 200, which
        // the splitter then fits to its size. The default -1 means nothing was saved.
        if (w > 0)
            Splitter->setSizes({w, std::max(200, width() - w)});
    }
    TAlgClassRegistry::instance().initialise();
    if (!AutomationMode)
        RegisterReportEvent(evStartStop, QStringLiteral("JReports - запуск "));
    SetSplashProgress(QString());
    UpdateCaption();
    UpdateActions();
    // The timer needs a running event loop to fire, so RunJReports can still build the tree and
    // connect afterShow after this start.
    StartTimer.start();
}

// Answers 0 for a registration request or a refused start, 2 when the server face has no socket, 1
// when listening fails or an exception arrives, and otherwise the event loop's code.
int RunJReports(int argc, char **argv, const std::function<void()> &afterShow) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("JReports");
    platform::installQtTranslations();
    const QStringList args = QApplication::arguments();
    const TCommandLine cl = ParseCommandLine(args);
    const QString program = QApplication::applicationFilePath();
    if (cl.regServer) {
        platform::registerLocalServer(jreportsServerRecord(), program);
        return 0;
    }
    if (cl.unregServer) {
        platform::unregisterLocalServer(jreportsServerRecord());
        return 0;
    }
    // An ordinary start registers the program again, so the record follows its present path.
    if (!cl.automationSwitch && !cl.embedding)
        platform::registerLocalServer(jreportsServerRecord(), program);
    AutomationMode = cl.automationFace;
    QApplication::setApplicationDisplayName(QStringLiteral("Модуль формирования рапортов"));
    if (AutomationMode && cl.socketPath.isEmpty()) {
        platform::log::error("JReports: no socket (--socket) for the server");
        return 2;
    }
    // The windows a client asks for open and close without ending the server.
    QApplication::setQuitOnLastWindowClosed(!AutomationMode);
    platform::TerminationSignals stopSignals({SIGTERM, SIGINT});
    try {
        ShowStartSplash(args);
        TfrmRpMain main;
        if (!main.Construct(args))
            return 0;
        main.FormCreate();
        TfrmReportsTree tree;
        // Queued, so afterShow runs after the slots connected directly to the same timeout.
        if (afterShow && !AutomationMode)
            QObject::connect(&main.StartTimer, &QTimer::timeout, &main, afterShow, Qt::QueuedConnection);
        std::unique_ptr<TJReportsServer> server;
        if (AutomationMode) {
            server = std::make_unique<TJReportsServer>(cl.socketPath);
            QObject::connect(server.get(), &TJReportsServer::finished, &app, [] { QCoreApplication::quit(); });
            QString error;
            if (!server->listen(&error)) {
                platform::log::error("JReports: " + error.toStdString());
                return 1;
            }
            QObject::connect(&stopSignals, &platform::TerminationSignals::received, &app,
                             [] { QCoreApplication::quit(); });
        } else {
            // A stop signal closes the window instead of quitting, so the window can decline and
            // the program then goes on. The server face above quits directly.
            QObject::connect(&stopSignals, &platform::TerminationSignals::received, &main, [&main] {
                if (!main.close())
                    platform::log::info("JReports: closing declined");
            });
        }
        const int rc = app.exec();
        // The bodies work on the main window, so the server and its client connection go before
        // FormClose and before main is destroyed.
        server.reset();
        // The server's window never closes: what closing writes is written at the end.
        if (AutomationMode)
            main.FormClose();
        return rc;
    } catch (const std::exception &e) {
        // By now the server, tree and main window are destroyed, but app lies outside the try
        // block, so a message box can still be shown.
        platform::log::error(std::string("JReports: ") + e.what());
        platform::showMessageBox(QStringLiteral("Модуль формирования рапортов"), QString::fromUtf8(e.what()));
        return 1;
    }
}

} // namespace jreports
