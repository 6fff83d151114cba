/*
 * Brings the rights library up and takes it down again. InitZuzudazAccess loads the library,
 * settles the project file and its name, fills the Sherif record, initialises the library with it,
 * checks the right to run and reads the user, returning false at the first step that fails. Later
 * user changes arrive through Sh_CB_UserChange and go on to OnUserChanged, while USN keeps the
 * user read at start-up.
 */
#include "Zuzudaz_accessUnit.h"

#include "Darivevode.h"
#include "MyDiags.h"
#include "ZolvarProjectFile.h"

#include "Platform/Cp1251.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

std::string KPFN;
std::string KPN;
std::string USN;
TSh_Init Sherif{};
std::function<void(const std::string &NewUser)> OnUserChanged;

namespace {
// The texts the record points at live as long as the library is initialised.
std::string g_projectCp, g_libCp;
const char kApplId[] = "LoadAnalyzer";

void deliver(const std::string &user) {
    if (OnUserChanged)
        OnUserChanged(user);
}
} // namespace

void Sh_CB_UserChange(const char *NewUser) {
    // A null name becomes an empty user; the text is copied here, so nothing below depends on the
    // caller's buffer.
    const std::string user = NewUser ? platform::qFromCp1251(NewUser).toStdString() : std::string();
    QCoreApplication *app = QCoreApplication::instance();
    // On the application's thread, or with no application object, the receiver runs before this
    // returns. From another thread the call is queued to the application's event loop, so the
    // receiver still runs on the application's thread.
    if (!app || QThread::currentThread() == app->thread())
        deliver(user);
    else
        QMetaObject::invokeMethod(app, [user] { deliver(user); }, Qt::QueuedConnection);
}

bool InitZuzudazAccess(const QStringList &arguments) {
    // 1. The rights library.
    if (!LoadDarivevODE()) {
        MsgDbErr(QStringLiteral("Не удалось инициализировать подсистему администрирования."), dbiLock);
        return false;
    }
    // 2. The project: the first parameter when it is a project file, else the default project.
    KPFN.clear();
    if (!arguments.isEmpty() && CheckProjectFile(arguments.first().toStdString()) >= 0)
        KPFN = arguments.first().toStdString();
    // Reached with no argument or with one that CheckProjectFile rates below 0, so a bad argument
    // falls back to the default project without a message.
    if (KPFN.empty()) {
        QString failure;
        KPFN = GetDefaultProjectFile();
        if (KPFN.empty())
            failure = QStringLiteral("Не задан проект по умолчанию");
        else if (CheckProjectFile(KPFN) < 0)
            failure = QStringLiteral("Неверный файл проекта по умолчанию - '") + QString::fromStdString(KPFN) +
                      QStringLiteral("'");
        if (!failure.isEmpty()) {
            MsgDbErr(QStringLiteral("Ошибка доступа к проекту ВЕРАН.\n\r") + failure, dbiChart);
            return false;
        }
    }
    // 3.
    KPN = GetProjectName(KPFN);
    if (KPN.empty())
        KPN = KPFN;
    // 4.
    g_projectCp = platform::qToCp1251(QString::fromStdString(KPFN));
    g_libCp = platform::qToCp1251(QString::fromStdString(DLL_FileName));
    // The record takes raw c_str() pointers, so both strings must be filled before this point.
    Sherif = TSh_Init{reinterpret_cast<intptr_t>(QCoreApplication::instance()),
                      g_projectCp.c_str(),
                      g_libCp.c_str(),
                      255,
                      0,
                      kApplId,
                      nullptr,
                      &Sh_CB_UserChange,
                      LoadAnalyzerOkValue};
    if (!Sh_Initialize(&Sherif))
        return false;
    // 5.
    if (!Sh_CheckAction("RunApplication", 0, 255)) {
        MsgDbErr(QStringLiteral("Подсистема администрирования отказала в запуске модуля \"LoadAnalyzer\":\n\r"
                                "недостаточно прав пользователя."),
                 dbiLock);
        return false;
    }
    // 6.
    USN = Sh_GetUserName();
    return true;
}

void FreeZuzudazAccess() {
    // Deinitialising needs the library still loaded, so it comes before the unloading.
    Sh_Deinitialize();
    FreeDarivevODE();
    USN.clear();
    KPN.clear();
    KPFN.clear();
}
