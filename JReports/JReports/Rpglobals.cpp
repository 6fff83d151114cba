/*
 * Holds the state shared across the report builder and brings its libraries up and down.
 * InitReportBuilder sets the project, then connects rights, events, archive access and the
 * passport picker in that order, stopping at the first failure it cannot do without, and reads the
 * settings last. The helpers for messages, events, rights and the splash work on the same global
 * pointers and check them for null, so they can be called before start-up and after FreeBindings.
 * Rights, events and archive access share one lock, which therefore has to outlive them.
 */
#include "Rpglobals.h"

#include "Rpmain.h"

#include "CommonUnits/EventsDll.h"
#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/Projectwork.h"
#include "CommonUnits/Tpracs.h"
#include "CommonUnits/Veransplashform.h"
#include "CommonUnits/ZolvarProjectFile.h"
#include "CommonUnits/ZuzudazDll.h"
#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace jreports {

// ResetProcessState repeats the starting values of the settings and flags below; a default changed
// here has to be changed there as well.
bool AutomationMode = false;
std::string ProjectFile;
std::string ProjectName;
std::string UserName;
QString ModeText;
QString EmptyDataSymb;
QString ExpTxtDevider = QStringLiteral("\t");
bool AffirmDelAlg = true;
bool OneCopy = true;
QString EventsGroupPassword = QStringLiteral("JReports");
int MaxTableRows = 1000000;
std::atomic<bool> BuildCancelled{false};
bool BuildSucceeded = true;
TReport *CurrentReport = nullptr;
TfrmRpMain *RpMain = nullptr;
TfrmReportsTree *ReportsTree = nullptr;
TZuzudaz *Zuzudaz = nullptr;
TEvents *Events = nullptr;
TPRACCESS *TprAccess = nullptr;
TParamPicker *ParamPicker = nullptr;
TDBClientLock *DBClientLock = nullptr;
std::vector<TAddFormat> AddedFormats;
TfrmVeranSplash *Splash = nullptr;

namespace {

const char *const kAppName = "JReports";
const char *const kDescription = "Модуль формирования рапортов";

// Qt reads the masks from the parentheses in each text, so the part after each "|" is dropped: "A
// (*.a)|*.a|B (*.b)|*.b" becomes "A (*.a);;B (*.b)".
QString qtFilter(const QString &filter) {
    // "Text (*.ext)|*.ext" pairs: the texts before each "|".
    const QStringList parts = filter.split('|');
    QStringList out;
    for (int i = 0; i < parts.size(); i += 2)
        out << parts[i];
    return out.join(";;");
}

QString defaultFileDialog(QWidget *parent, const TFileDialogRequest &r) {
    QFileDialog dlg(parent, r.title, QString(), qtFilter(r.filter));
    dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(r.defaultSuffix);
    if (!r.fileName.isEmpty())
        dlg.selectFile(r.fileName);
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
}

// Counts from its own first call, which starts the timer. The value is cut to 32 bits and wraps
// after about 49.7 days, so use differences between two calls, not the number itself.
uint32_t systemTicks() {
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return static_cast<uint32_t>(t.elapsed());
}

} // namespace

std::function<QString(QWidget *, const TFileDialogRequest &)> RunFileDialog = defaultFileDialog;
std::function<bool(const QString &)> OpenDocument = [](const QString &file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
};
std::function<uint32_t()> TickCount = systemTicks;

// In automation mode the answer is IDYES whatever buttons the flags ask for, so a question put
// through here goes ahead as if the user had agreed.
int ReportMessageBox(const QString &text, const QString &caption, unsigned flags) {
    const QString full = QStringLiteral("JReports - ") + caption;
    if (AutomationMode) {
        platform::log::info((full + ": " + text).toStdString());
        return platform::IDYES;
    }
    return platform::messageBoxByFlags(full, text, flags, RpMain);
}

std::string CurrentUserName() {
    return Zuzudaz ? Zuzudaz->GetUserName(RpMain ? reinterpret_cast<intptr_t>(RpMain) : 0) : std::string();
}

// Without a connected events library the text is dropped silently, so callers need no check of
// their own, even during start-up.
void RegisterReportEvent(int level, const QString &text) {
    if (!Events || !Events->Initialised)
        return;
    Events->AddEvent(level, text.toStdString(), CurrentUserName());
}

// The event is registered first, because the box holds the caller until the user answers it.
void ReportError(const QString &text) {
    RegisterReportEvent(evDebug, text);
    ReportMessageBox(text, QStringLiteral("Ошибка!"), platform::MB_ICONERROR);
}

bool ShowStartSplash(const QStringList &arguments) {
    // value(1) yields an empty string when there is no such argument, so a start without arguments
    // counts as interactive.
    if (arguments.value(1) == QLatin1String("/Automation"))
        return false;
    try {
        Splash = new TfrmVeranSplash(kSplashJReports);
        Splash->show();
        // Draws the splash immediately; the start-up that follows may keep the event loop waiting.
        Splash->repaint();
        return true;
    } catch (...) {
        // A splash that cannot be made does not stop the program: with the pointer null,
        // SetSplashProgress and CloseStartSplash do nothing.
        Splash = nullptr;
        return false;
    }
}

void SetSplashProgress(const QString &text) {
    if (Splash)
        Splash->SetProgress(text);
}

void CloseStartSplash() {
    delete Splash;
    Splash = nullptr;
}

// Built from ProjectFile on each call, so the project must be set before any settings are read:
// "/data/p/a.prj" gives "/data/p/JReports/JReports.ini".
QString SettingsFile() {
    return QFileInfo(QString::fromStdString(ProjectFile)).absolutePath() + "/JReports/JReports.ini";
}

// Removes one outer pair and nothing more: 'a' gives a, ''a'' gives 'a', and two quotes alone give
// an empty text. The size check keeps a lone quote, which both starts and ends the text, as it is.
QString UnquotedIniText(const std::string &value) {
    QString v = QString::fromStdString(value);
    if (v.size() >= 2 && v.startsWith('\'') && v.endsWith('\''))
        v = v.mid(1, v.size() - 2);
    return v;
}

void ReadOneCopy() {
    platform::IniFile ini(SettingsFile().toStdString());
    if (ini.load())
        OneCopy = ini.readBool("JRpsParams", "OneCopy", OneCopy);
}

void ReadEventsPassword() {
    platform::IniFile ini(SettingsFile().toStdString());
    if (!ini.load())
        return;
    if (const auto v = ini.value("Events", "GroupPassword"))
        EventsGroupPassword = UnquotedIniText(*v);
}

// A file that does not load, or a key that is absent, leaves the current value standing, so a
// second start in one process inherits the values of the first.
void ReadSettings() {
    platform::IniFile ini(SettingsFile().toStdString());
    if (!ini.load())
        return;
    if (const auto v = ini.value("JRpsParams", "EmptyDataSymb"))
        EmptyDataSymb = UnquotedIniText(*v);
    if (const auto v = ini.value("JRpsParams", "ExpTxtDevider"))
        ExpTxtDevider = UnquotedIniText(*v);
    AffirmDelAlg = ini.readBool("JRpsParams", "AffirmDelAlg", AffirmDelAlg);
    const int64_t rows = ini.readInteger("Algorithms", "MaxTableRows", MaxTableRows);
    // Zero, negative numbers and anything above 2147483647 are ignored and the current limit
    // stays; 3000000000, for example, would not fit the int.
    if (rows > 0 && rows <= INT32_MAX)
        MaxTableRows = static_cast<int>(rows);
}

void OnRightsUserChanged(const char *newUser) {
    // The library passes the name as CP1251 bytes; null is taken as an empty name.
    UserName = platform::fromCp1251(newUser ? newUser : "");
    if (RpMain)
        RpMain->UpdateCaption();
}

// With no rights binding the answer is no, so actions stay refused until InitReportBuilder has
// connected it.
bool CheckReportAction(const std::string &action, bool interactive) {
    return Zuzudaz && Zuzudaz->CheckAction(RpMain ? reinterpret_cast<intptr_t>(RpMain) : 0, action, interactive);
}

// The lock goes last because the rights, events and archive bindings were given its address. Each
// pointer is set to null after its delete, so a repeated call finds nothing left to free.
void FreeBindings() {
    if (ParamPicker) {
        delete ParamPicker; // SPDEINITIALIZE with the main window's handle, then freed
        ParamPicker = nullptr;
    }
    delete TprAccess;
    TprAccess = nullptr;
    delete Events;
    Events = nullptr;
    delete Zuzudaz;
    Zuzudaz = nullptr;
    delete DBClientLock;
    DBClientLock = nullptr;
}

namespace {
void rightsUserChanged(const char *newUser) {
    OnRightsUserChanged(newUser);
}
} // namespace

bool InitReportBuilder(const std::string &projectFile) {
    // A second start-up in one process begins without the bindings of the first.
    if (Zuzudaz || Events || TprAccess || ParamPicker) {
        // Hides the lock from FreeBindings, which would delete it, and puts it back so that the
        // new bindings get the same one. The condition above looks at each binding, so a start
        // that broke off halfway is cleaned up here too.
        auto *lock = DBClientLock;
        DBClientLock = nullptr;
        FreeBindings();
        DBClientLock = lock;
    }
    if (!DBClientLock)
        DBClientLock = new TDBClientLock;
    ProjectFile = projectFile;
    ProjectName = ::GetProjectName(projectFile);
    if (ProjectName.empty())
        ProjectName = "EmptyProject";
    const QString title = QStringLiteral("JReports - ") + QString::fromStdString(ProjectName);
    QApplication::setApplicationDisplayName(title);
    // May be null when no main window exists; the bindings then get a null window and the picker a
    // zero handle.
    QWidget *window = RpMain;
    const uint8_t silentOrBox = AutomationMode ? mmSilent : mmMessageBox;

    SetSplashProgress(QStringLiteral("Инициализация подсистемы аутентификации..."));
    Zuzudaz = new TZuzudaz(projectFile, TZuzudazVariant::ReportBuilder);
    Zuzudaz->Window = window;
    Zuzudaz->AppName = kAppName;
    Zuzudaz->AppTitle = title.toStdString();
    Zuzudaz->MessageMode = silentOrBox;
    // Connect takes no arguments, so the lock, the callback and the expected answer have to be in
    // place before it is called.
    Zuzudaz->ShInit.pcsIB = DBClientLock;
    Zuzudaz->ShInit.CB_UserChange = rightsUserChanged;
    Zuzudaz->ShInit.OkValue = kOkValue;
    Zuzudaz->ShInit.MessageEnable = AutomationMode ? 0 : 1;
    Zuzudaz->Connect();
    // Nothing else is connected unless this right is granted. The returns below leave the bindings
    // made so far in place, to be freed by FreeBindings or by the next call.
    if (!Zuzudaz->Initialised || !CheckReportAction("RunApplication", !AutomationMode)) {
        platform::log::warning("JReports: the right RunApplication is not granted");
        return false;
    }
    UserName = CurrentUserName();
    ModeText.clear();
    if (RpMain)
        RpMain->UpdateCaption();

    SetSplashProgress(QStringLiteral("Инициализация подсистемы регистрации событий..."));
    ReadEventsPassword();
    Events = new TEvents(projectFile, TEventsVariant::ReportBuilder);
    Events->Window = window;
    Events->AppName = kAppName;
    Events->AppTitle = title.toStdString();
    Events->GroupPassword = EventsGroupPassword.toStdString();
    // The position in the list is the event level: evForm is 1 and belongs to JREPORTS_FORM. Names
    // and descriptions must keep the order of the ev constants.
    Events->GroupNames = {"JREPORTS_START_STOP", "JREPORTS_FORM", "JREPORTS_ADJUST", "JREPORTS_DEBUG"};
    Events->GroupDescriptions = {"Рапорта: Запуск/закрытие программы", "Рапорта: Формирование рапортов",
                                 "Рапорта: Изменение настроек", "Рапорта: Отладочные сообщения"};
    Events->MessageMode = silentOrBox;
    Events->CriticalSection = DBClientLock;
    Events->Connect();
    // In automation mode the start goes on without the journal, and RegisterReportEvent then drops
    // its texts. Archive access below is required in both modes.
    if (!Events->Initialised && !AutomationMode)
        return false;

    SetSplashProgress(QStringLiteral("Инициализация библиотеки доступа к БД ТП..."));
    TprAccess = new TPRACCESS(TPRACCESSVariant::ReportBuilder, projectFile, silentOrBox, DBClientLock, {}, window,
                              title.toStdString());
    if (!TprAccess->Initialised)
        return false;

    SetSplashProgress(QStringLiteral("Инициализация библиотеки выбора паспортов..."));
    ParamPicker = new TParamPicker();
    ParamPicker->Window = window;
    if (!ParamPicker->Loaded()) {
        ReportMessageBox(QStringLiteral("Ошибка при загрузке библиотеки выбора паспортов:\n") +
                             QString::fromStdString(ParamPicker->LastError),
                         QStringLiteral("Ошибка!"), platform::MB_ICONERROR);
        return false;
    }
    const intptr_t handle = reinterpret_cast<intptr_t>(window);
    // A zero answer counts as failure. The window handle is passed twice and may be 0.
    if (!platform::guardedCall("SPINITIALIZE", "ParamPicker", uint8_t(0),
                               [&] { return ParamPicker->SPINITIALIZE(handle, handle, projectFile.c_str()); })) {
        ReportMessageBox(QStringLiteral("Ошибка при инициализации библиотеки выбора паспортов!"),
                         QStringLiteral("Ошибка!"), platform::MB_ICONERROR);
        return false;
    }

    SetSplashProgress(QStringLiteral("Чтение настроек..."));
    ReadSettings();
    return true;
}

// Resets values and the replaceable functions, but not the pointers: the bindings, the lock, the
// splash, the windows and the current report stay as they are and must be released separately.
void ResetProcessState() {
    AutomationMode = false;
    ProjectFile.clear();
    ProjectName.clear();
    UserName.clear();
    ModeText.clear();
    EmptyDataSymb.clear();
    ExpTxtDevider = QStringLiteral("\t");
    AffirmDelAlg = true;
    OneCopy = true;
    EventsGroupPassword = QStringLiteral("JReports");
    MaxTableRows = 1000000;
    BuildCancelled = false;
    BuildSucceeded = true;
    AddedFormats.clear();
    RunFileDialog = defaultFileDialog;
    OpenDocument = [](const QString &file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
    TickCount = systemTicks;
}

} // namespace jreports
