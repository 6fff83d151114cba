/*
 * Runs the program from the first log line to the exit code. RunJVision() brings up the parts in
 * order and records an end step for each, so that both a failed start and a normal exit undo what
 * was reached, last first. StartApplication() handles the command line, the single-copy lock, the
 * settings and the libraries, and reports failure by a code; FinishApplication() is its
 * counterpart. They share one state object with the lock, the current sound, the help path and the
 * end code.
 */
#include "InitDeinit.h"

#include "AcqSrvClntDLL.h"
#include "ChkIBX.h"
#include "CommandLine.h"
#include "GlobVars.h"
#include "Globals.h"
#include "JVControlUnit.h"
#include "JVSettings.h"
#include "Log.h"
#include "MOClasses.h"
#include "MainForm.h"
#include "Splash.h"
#include "TPR_access_DLL.h"

#include "CommonUnits/Darivevode.h"
#include "CommonUnits/EventsDll.h"
#include "CommonUnits/ParamPickerdll.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"
#include "Platform/QtTexts.h"
#include "Platform/SingleInstance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QSoundEffect>
#include <QThread>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <sys/resource.h>
#include <vector>

namespace jv {

namespace {

// Kept beyond StartApplication() because the lock must last for the whole run and a sound plays on
// after the call that started it.
struct TStartState {
    std::unique_ptr<platform::SingleInstance> singleCopy;
    std::unique_ptr<QSoundEffect> sound;
    QElapsedTimer finishSoundStarted;
    bool finishSoundPlaying = false;
    QString helpFile;
    int endCode = 0;
};

TStartState &state() {
    static TStartState s;
    return s;
}

// A library name in a text as the platform's file.
QString lib(const char *name) { return QString::fromStdString(platform::platformFileName(name)); }

// The effect is stored in the state since destroying it would stop the playback. A new sound
// therefore also cuts off the previous one.
void playSound(const char *resource) {
    auto &s = state();
    s.sound = std::make_unique<QSoundEffect>();
    s.sound->setSource(QUrl(QStringLiteral("qrc:/JVision/") + QLatin1String(resource)));
    s.sound->play();
}

// Changes a copy of the current settings, so the fields not named here keep their values. The
// month names are in the genitive, as in "5 марта".
void setFormatSettings() {
    platform::format::FormatSettings fs = platform::format::formatSettings();
    fs.decimalSeparator = '.';
    fs.longMonthNames = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                         "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    fs.longDayNames = {"понедельник", "вторник", "среда", "четверг", "пятница", "суббота", "воскресенье"};
    platform::format::setFormatSettings(fs);
}

} // namespace

QString HelpFile() { return state().helpFile; }
void SetHelpFile(const QString &path) { state().helpFile = path; }

// Both places are needed: the stored code is what RunJVision() looks at first, and exit() makes
// the event loop return.
void EndProgram(int code) {
    state().endCode = code;
    if (QCoreApplication::instance())
        QCoreApplication::exit(code);
}

int StartApplication() {
    auto &s = state();
    const CommandLine &line = commandLine();
    WriteLog(QStringLiteral("Запуск приложения 'JVision'..."));
    s.helpFile = QString::fromStdString(platform::programFolder()) + QStringLiteral("../Help/JVision.chm");
    // A negative nice value means higher priority and usually needs privileges, so a refusal is
    // logged and the start goes on.
    if (line.hasSwitch(QStringLiteral("HighPriority")) && ::setpriority(PRIO_PROCESS, 0, -10) != 0) {
        WriteLog(QStringLiteral("Не удалось повысить приоритет процесса"));
        platform::log::warning("JVision: the high priority was refused");
    }

    // Single copy: the lock of this copy identifier, machine-wide.
    const QString id = line.copyId();
    // Copies with different identifiers use different locks and do not count as second copies of
    // each other; those without an ID share one name.
    s.singleCopy = std::make_unique<platform::SingleInstance>(QStringLiteral("_JVision_Unique_Mutex_") + id);
    Program().FirstCopy = s.singleCopy->acquire();
    // Only the lock's holder listens. The message is the one a second copy sends below before it
    // gives up.
    if (Program().FirstCopy)
        QObject::connect(s.singleCopy.get(), &platform::SingleInstance::messageReceived,
                         [](const QByteArray &message) {
                             if (message == "29 29")
                                 RaiseRunningCopy();
                         });

    setFormatSettings();
    ReadUserSettings(JVSettings());

    // The switch or the setting alone is enough to forbid a second copy. With neither, the program
    // runs on with FirstCopy false. The check waits until here because the setting has just been
    // read.
    if ((line.hasSwitch(QStringLiteral("OneCopy")) || JVSettings().OneCopy) && !Program().FirstCopy) {
        // Only a copy of the same account can reach the running one.
        if (s.singleCopy->otherAccount().isEmpty())
            s.singleCopy->sendToRunning("29 29");
        return ecSecondCopy;
    }
    if (!line.hasSwitch(QStringLiteral("NoSound")) && JVSettings().Sound)
        playSound("StartSound.wav");
    // The splash was already set up by RunJVision(), before the settings could say whether it is
    // wanted.
    if (line.hasSwitch(QStringLiteral("NoSplash")) || !JVSettings().Splash)
        FreeSplashForm();

    {
        // Parses a trivial document to prove the XML parser works before anything depends on it.
        pugi::xml_document test;
        const pugi::xml_parse_result r = test.load_string("<Test/>");
        if (!r) {
            LogError(QStringLiteral("Ошибка при создании объекта XMLDocument (") + QString::fromUtf8(r.description()) +
                     QStringLiteral(")"));
            return ecXml;
        }
    }
    // From here each library has its own error code, and the first failure ends the start. Those
    // loaded before it are released by FinishApplication(), which RunJVision() has already
    // recorded.
    if (!LoadDarivevODE()) {
        LogError(QStringLiteral("Не удалось загрузить библиотеку администрирования '") + lib("Zuzudaz.dll") +
                 QStringLiteral("'"));
        return ecZuzudaz;
    }
    if (!EventsDLL::LoadEventsDLL()) {
        LogError(QStringLiteral("Не удалось загрузить библиотеку регистрации событий '") + lib("Events.dll") +
                 QStringLiteral("'"));
        return ecEvents;
    }
    if (!ParamPickerInstance().Loaded()) {
        LogError(lib("ParamPicker.dll") + QStringLiteral(": ") + QString::fromStdString(ParamPicker->LastError));
        return ecParamPicker;
    }
    if (!AcqSrvClntDLL::BindAcqSrvClnt()) {
        LogError(QStringLiteral("Не удалось загрузить клиентскую библиотеку сервера доступа к данным '") +
                 lib("AcqSrvClnt.dll") + QStringLiteral("'"));
        return ecAcqSrvClnt;
    }
    if (!TPR_access_DLL::BindTprAccess()) {
        LogError(QStringLiteral("Не удалось загрузить библиотеку доступа к БД технологических параметров '") +
                 lib("TPR_access.dll") + QStringLiteral("'"));
        return ecTprAccess;
    }
    return ecOk;
}

// Also runs after a StartApplication() that stopped halfway, so its steps can meet libraries that
// were never loaded.
void FinishApplication() {
    auto &s = state();
    const CommandLine &line = commandLine();
    if (!line.hasSwitch(QStringLiteral("NoSound")) && JVSettings().Sound) {
        playSound("FinishSound.wav");
        s.finishSoundStarted.start();
        s.finishSoundPlaying = true;
    }
    // Destroying the object also drops its message connection, so no request to raise the window
    // arrives during the unloading.
    s.singleCopy.reset();
    // One try covers the whole sequence: an exception skips the remaining unloads, but the
    // settings below are still written.
    try {
        FreeParamPicker();
        TPR_access_DLL::UnbindTprAccess();
        // The host's group goes while the client library is still there.
        if (T_JVControl *host = JVControl())
            host->DeleteHostGroup();
        AcqSrvClntDLL::UnbindAcqSrvClnt();
        EventsDLL::FreeEventsDLL();
        FreeDarivevODE();
    } catch (...) {
        LogErrorAt(QStringLiteral("Ошибка при выгрузке используемых библиотек"), QStringLiteral("InitDeinit"));
    }
    WriteUserSettings(JVSettings());
    // Gives the sound 457 ms counted from its start, not from here: if unloading took 300 ms,
    // about 157 ms are left to wait, and after 457 ms or more none. Events are processed meanwhile
    // so that playback can proceed.
    if (s.finishSoundPlaying) {
        while (s.finishSoundStarted.isValid() && s.finishSoundStarted.elapsed() < 457) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(10);
        }
    }
    // Released while the application object still exists, not at the destruction of the statics.
    s.sound.reset();
    WriteLog(QStringLiteral("Работа завершена"));
}

int RunJVision(QApplication &app) {
    std::vector<std::function<void()>> ends;
    // Runs the recorded steps from last to first and passes the code through, so every exit can be
    // written as one return.
    auto finish = [&](int code) {
        while (!ends.empty()) {
            ends.back()();
            ends.pop_back();
        }
        return code;
    };
    app.setApplicationName(QStringLiteral("JVision"));
    app.setApplicationDisplayName(QStringLiteral("Визуализация"));
    app.setWindowIcon(QIcon(QStringLiteral(":/JVision/MainIcon.png")));
    platform::installQtTranslations();
    // Set explicitly before anything asks for it, which also replaces a list cached earlier.
    setCommandLine(CommandLine(app.arguments().mid(1)));

    // 1. The log.
    InitLogUnit();
    ends.push_back([] { FinishLogUnit(); });
    // 2. The host and the error marks.
    ReadErrStr();
    CreateJVControl();
    SetMOPackageHost(JVControl());
    // The package lets go of the host before the host is freed; the other way round it would hold
    // a dead pointer.
    ends.push_back([] {
        SetMOPackageHost(nullptr);
        FreeJVControl();
    });
    // 3. The global objects.
    JVMOI::RegisterTypes();
    CreateGlobVars();
    ends.push_back([] { FreeGlobVars(); });
    // 4. The splash, the database client, the start-up.
    InitSplashUnit();
    ends.push_back([] { FreeSplashForm(); });
    // Leaves before FinishApplication() is recorded, so no finish sound is played and no settings
    // are written that were never read.
    if (!CheckFirebirdClient())
        return finish(ecFirebird);
    // Recorded before the start is tried, so that a failure partway through still unloads what was
    // loaded.
    ends.push_back([] { FinishApplication(); });
    // Any nonzero code ends the run, so ecOk has to be zero.
    if (const int code = StartApplication())
        return finish(code);

    // 6. The forms, then the event loop.
    std::unique_ptr<TMainForm> main;
    try {
        main = std::make_unique<TMainForm>();
    } catch (const std::exception &e) {
        LogError(QString::fromUtf8(e.what()));
        return finish(ecProjectOpen);
    }
    if (SplashForm)
        SplashForm->MainWindow = main.get();
    // Cleared so that only a code given to EndProgram() during the event loop counts.
    state().endCode = 0;
    const int code = app.exec();
    // Read before the form is destroyed, since the flag lives in it.
    const bool reboot = main->RebootRequested;
    // The window goes before the end steps, which free the host, the global objects and the
    // libraries behind it.
    main.reset();
    // A stored end code wins over the event loop's own. It is read before finish() runs, so the
    // shut-down steps cannot change it.
    const int result = finish(state().endCode ? state().endCode : code);
    // After the whole shut-down: logind restarts the machine when polkit allows it.
    if (reboot)
        RebootSystem();
    return result;
}

} // namespace jv
