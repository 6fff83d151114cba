// The project open and close of the main window: every library and project-wide structure up in
// a fixed order (rights, events, picker, client, alarms, archive, classes, mimic tree, extensions,
// auto-loaded mimics), and down again.
#include "MainForm.h"

#include "AcqSrvClntDLL.h"
#include "AlarmClientDll.h"
#include "AutoLoadedBpl.h"
#include "GlobVars.h"
#include "Globals.h"
#include "InitDeinit.h"
#include "JVControlUnit.h"
#include "JVPaths.h"
#include "JVSettings.h"
#include "Log.h"
#include "MOClasses.h"
#include "Mnemo.h"
#include "MnemoList.h"
#include "PopUpMnemo.h"
#include "ProjectOptions.h"
#include "ProjectTree.h"
#include "Splash.h"
#include "TPR_access_DLL.h"
#include "XmlFiles.h"

#include "CommonUnits/Darivevode.h"
#include "CommonUnits/EventsDll.h"
#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/ZolvarProjectFile.h"
#include "Platform/SafeFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMenu>
#include <QProgressBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <stdexcept>

namespace {

// The address of the application object stands in for a window handle. The libraries get the same
// value when they are initialised and when they are released.
intptr_t appWindow() { return reinterpret_cast<intptr_t>(QCoreApplication::instance()); }

// Kept alive while the libraries hold the pointers.
struct TOpenStrings {
    std::string projectFile;
    std::string zuzudazFile;
    std::string clientFile;
    TSh_Init rights{};
    AcqSrvClnt::TAcqSrvClntInit client{};
};
// Built at first use and kept to the end of the program. The c_str() pointers in rights and client
// stay good only until the strings are assigned again, which happens at the next OpenProject.
TOpenStrings &strings() {
    static TOpenStrings s;
    return s;
}

// Returns the exception instead of throwing it, so that the caller's line reads "throw fail(...)".
// The text is stored as UTF-8, and the catch blocks read it back with fromUtf8.
std::runtime_error fail(const QString &text) { return std::runtime_error(text.toStdString()); }

// The rights library tells of a new user on its own thread: the name goes to the main thread.
void userChanged(const char *user) {
    // Copied here, on the library's thread, because the queued call runs later, when the caller's
    // buffer may be gone. A null name becomes an empty one.
    const QString name = QString::fromUtf8(user ? user : "");
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [name] {
            jv::Program().DisplayedUserName = name;
            // The call waits in the event queue, so the window may have been destroyed before it
            // runs.
            if (MainForm())
                MainForm()->UpdateCaption();
        },
        Qt::QueuedConnection);
}

// Ends with a slash, so callers append the bare file name.
QString settingsFolder() { return jv::ProjectFolder() + QStringLiteral("JVision/Extensions/"); }

} // namespace

namespace jv {

// Starts the events library and opens the program's six groups. It throws when the library can't
// start, which OpenProject turns into a failed open. Nothing may be logged to a group before this
// has run.
void InitEventsGroups(const QString &projectFile) {
    if (!EventsDLL::InitEvents(projectFile.toStdString(), &IBCriticalSection(), 0))
        throw fail(QStringLiteral("Не удалось инициализировать библиотеку регистрации событий '") +
                   QString::fromStdString(platform::platformFileName("Events.dll")) + QStringLiteral("'"));
    struct G {
        const char *name;
        const char *description;
        // A pointer to the member that receives the group's id, so the loop below can fill
        // different fields of the program state from one table.
        int32_t TProgramState::*id;
    };
    static const G groups[] = {
        {"Zolvar_Start_Stop", "Визуализация: Запуск/закрытие программы", &TProgramState::StartStopGroup},
        {"Zolvar_DControl", "Визуализация: Дискретное управление", &TProgramState::DControlGroup},
        {"Zolvar_AControl", "Визуализация: Аналоговое управление", &TProgramState::AControlGroup},
        {"Zolvar_Control", "Визуализация: Управление параметрами", &TProgramState::ControlGroup},
        {"Zolvar_Adjust", "Визуализация: Изменение настроек", &TProgramState::AdjustGroup},
        {"Zolvar_Debug", "Визуализация: Отладочные сообщения", &TProgramState::DebugGroup},
    };
    for (const G &g : groups)
        Program().*(g.id) = EventsDLL::OpenEventsGroup(g.name, "JVision", g.description);
    // A second copy of the debug group's id; CloseProject sets both back to -1.
    DebugEventsGroup = Program().DebugGroup;
}

} // namespace jv

// Runs the numbered steps in order. A step that can't be done without throws, and the catch block
// at the end logs the text, undoes what was done through CloseProject and returns false. A refused
// right takes a separate way out, with no exception and no log line here. Rights come up first,
// because the start itself needs one, and events follow, because later steps write to them.
bool TMainForm::OpenProject(const QString &projectFile) {
    auto &program = jv::Program();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // 1.
        program.Busy = true;
        // Name and file are set before any library starts: the caption and progress texts use the
        // name, and a non-empty ProjectFile makes CloseProject write the options, even after an
        // open that failed half-way.
        program.ProjectName = QString::fromStdString(GetProjectName(projectFile.toStdString()));
        program.ProjectFile = projectFile;
        UpdateCaption();
        ProgressBar->show();
        SetStatusGlyph(2);
        // 2.
        ReadProjectOptions();
        ApplyViewOptions();
        // 3.
        if (ProjectOptions().FullScreen) {
            // The option is off while the window changes and is set again when the change is done.
            ProjectOptions().FullScreen = false;
            ChangeScreenModeAction->setEnabled(true);
            // Read while the window still has its frame and normal size; after the next two calls
            // it would give the full-screen rectangle.
            normalPlacement_ = geometry();
            setWindowFlag(Qt::FramelessWindowHint, true);
            setWindowState(Qt::WindowMaximized);
            ProjectOptions().FullScreen = true;
            ChangeScreenModeAction->setText(QStringLiteral("Нормальный режим"));
            ChangeScreenModeAction->setToolTip(QStringLiteral("Нормальный режим"));
            ChangeScreenModeAction->setStatusTip(QStringLiteral("Перейти в нормальный режим"));
        }
        // 4.
        ShowProgress(QStringLiteral("Инициализация подсистемы администрирования..."));
        auto &s = strings();
        s.projectFile = projectFile.toStdString();
        s.zuzudazFile = DLL_FileName;
        // The structure and the strings it points to live in strings(), not on the stack, because
        // they must outlast this call. userChanged may be called from here on.
        s.rights = TSh_Init{appWindow(), s.projectFile.c_str(), s.zuzudazFile.c_str(), 255, 0, "JVision",
                            &jv::IBCriticalSection(), userChanged, 29};
        if (!Sh_Initialize(&s.rights))
            throw fail(QStringLiteral("Не удалось инициализировать библиотеку администрирования '") +
                       QString::fromStdString(platform::platformFileName("Zuzudaz.dll")) + QStringLiteral("'"));
        // 5.
        ShowProgress(QStringLiteral("Проверка прав пользователя..."));
        // The first copy needs the right "RunApplication", a further copy needs "RunCopy".
        if (!Sh_CheckAction(program.FirstCopy ? "RunApplication" : "RunCopy", 0, 1)) {
            // Takes back the wait cursor set at the start. CloseProject sets and restores its own,
            // so each set has one restore.
            QApplication::restoreOverrideCursor();
            CloseProject();
            return false;
        }
        program.DisplayedUserName = QString::fromStdString(Sh_GetBaseUserName());
        UpdateCaption();
        // 6.
        ShowProgress(QStringLiteral("Инициализация подсистемы регистрации событий..."));
        jv::InitEventsGroups(projectFile);
        // 7.
        ShowProgress(QStringLiteral("Инициализация паспортов..."));
        // The table and the function pointer are both tested before the call, so an absent library
        // ends in the same error text as a failed start.
        if (!ParamPicker || !ParamPicker->SPINITIALIZE ||
            !ParamPicker->SPINITIALIZE(appWindow(), appWindow(), s.projectFile.c_str()))
            throw fail(QStringLiteral("Не удалось инициализировать библиотеку работы с паспортами параметров '") +
                       QString::fromStdString(platform::platformFileName("ParamPicker.dll")) + QStringLiteral("'"));
        // 8.
        ShowProgress(QStringLiteral("Инициализация клиентской библиотеки СДД..."));
        s.clientFile = AcqSrvClntDLL::LibraryPath();
        s.client = AcqSrvClnt::TAcqSrvClntInit{appWindow(), s.projectFile.c_str(), s.clientFile.c_str()};
        // Bound() is tested first, so INITIALIZE isn't called on an unbound library. Here a
        // negative result means failure, while for the parameter database below any result but 0
        // does.
        if (!AcqSrvClntDLL::Bound() || AcqSrvClntDLL::INITIALIZE(appWindow(), &s.client) < 0)
            throw fail(QStringLiteral("Не удалось инициализировать клиентскую библиотеку сервера доступа к данным '") +
                       QString::fromStdString(platform::platformFileName("AcqSrvClnt.dll")) + QStringLiteral("'"));
        // 9.
        ShowProgress(QStringLiteral("Инициализация клиентской библиотеки алармов..."));
        // Alarms are optional: without a loaded client or its INITIALIZE the open goes on, and the
        // result of the call is not looked at.
        if (JVControl() && JVControl()->AlarmClient() && JVControl()->AlarmClient()->Loaded &&
            JVControl()->AlarmClient()->INITIALIZE)
            JVControl()->AlarmClient()->INITIALIZE(s.projectFile.c_str());
        // 10.
        ShowProgress(QStringLiteral("Инициализация подсистемы работы с БД технологических параметров..."));
        if (!TPR_access_DLL::Bound() || TPR_access_DLL::INITIALIZE(s.projectFile.c_str(), nullptr) != 0)
            throw fail(QStringLiteral("Не удалось инициализировать библиотеку работы с БД технологических параметров '") +
                       QString::fromStdString(platform::platformFileName("TPR_access.dll")) + QStringLiteral("'"));
        // 11.
        ShowProgress(QStringLiteral("Определение доступных объектов визуализации..."));
        QString classError;
        // On failure the list's own text becomes the error of the open.
        if (!LoadMOClassList(&classError))
            throw fail(classError);
        // 12.
        ShowProgress(QStringLiteral("Определение доступных мнемосхем и построение дерева проекта..."));
        TProjectTreeForm *tree = ProjectTreeForm();
        tree->LoadTree(projectFile, program.ProjectName);
        // 13.
        ShowProgress(QStringLiteral("Идёт инициализация проекта '") + program.ProjectName + QStringLiteral("'..."));
        tree->SetTreeMode(false);
        // 14. The extension settings; nothing here stops the open.
        try {
            QDir().mkpath(settingsFolder());
            pugi::xml_document &doc = ExtensionSettingsDocument();
            // The document starts as an empty Settings element, so there is something valid to
            // write when the file doesn't exist yet.
            doc.reset();
            doc.load_string("<Settings/>");
            SetExtensionSettingsActive(true);
            SetExtensionSettingsModified(false);
            const QString file = settingsFolder() + QStringLiteral("Settings.xml");
            if (!QFileInfo::exists(file))
                jv::saveXmlFile(file, doc);
            QString error;
            pugi::xml_document loaded;
            // Read into a separate document first. The live settings are replaced only when the
            // file parses and has a root element; otherwise the error is logged and the open goes
            // on with empty settings.
            if (jv::loadXmlFile(file, loaded, &error) && loaded.document_element()) {
                doc.reset(loaded);
            } else {
                LogError(QStringLiteral("Чтение файла Settings.xml: ") + error);
                doc.reset();
                doc.load_string("<Settings/>");
            }
            SetExtensionSettingsActive(true);
        } catch (...) {
        }
        // 15.
        LayoutBottomDock();
        // 16.
        ShowProgress(QStringLiteral("Определение автозагружаемых библиотек..."));
        LoadAutoLoadedBplList(AutoLoadedBPLs(), jv::packageFolder());
        // An entry that is switched off stays in the list but is neither loaded nor initialised.
        // The two notifications go only to an extension whose package loaded and whose
        // initialisation succeeded, so a failing one doesn't stop the others.
        for (auto &e : AutoLoadedBPLs()) {
            if (!e->Enabled)
                continue;
            ShowProgress(QStringLiteral("Инициализация автозагружаемой библиотеки ") + e->FileName + QStringLiteral("..."));
            if (e->LoadPackage() && e->InitExtension(JVControl(), PlugInsMenu, AdjustPlugInsMenu)) {
                e->Notify(nbWorkMode);
                e->Notify(nbTransparencyChanged);
            }
        }
        // 17.
        PlugInsMenu->menuAction()->setVisible(PlugInsMenu->actions().size() > 1);
        // Removing and adding the set-up submenu moves it to the end, below the entries the
        // extensions have just added. It stays hidden here, since the project opens in work mode.
        PlugInsMenu->removeAction(AdjustPlugInsMenu->menuAction());
        PlugInsMenu->addAction(AdjustPlugInsMenu->menuAction());
        AdjustPlugInsMenu->menuAction()->setVisible(false);
        // 18.
        if (BottomDockSite->count() > 0) {
            BottomDockSite->show();
            // The stored page may belong to an extension that is no longer there: with 2 pages a
            // stored 1 is taken, a stored 3 falls back to page 0.
            BottomDockSite->setCurrentIndex(JVSettings().BottomActivePage < BottomDockSite->count()
                                                ? JVSettings().BottomActivePage
                                                : 0);
        }
        // 19.
        SetWorkShortCuts(false);
        // 20.
        program.ProjectOpen = true;
        UpdateCaption();
        // From here the project counts as open and not busy. The auto-loaded mimics come after
        // this, with the normal cursor back and the progress bar hidden.
        program.Busy = false;
        ShowProgress(QString());
        SetStatusGlyph(3);
        ProgressBar->hide();
        tick();
        QApplication::restoreOverrideCursor();
        // 21.
        ShowProgress(QStringLiteral("Загрузка автозагружаемых мнемосхем..."));
        // The items are collected before the loop, so it doesn't walk the tree itself while mimics
        // load.
        const auto items = TreeItemsInOrder(tree->CompleteTree());
        for (QTreeWidgetItem *i : items)
            if (TMnemo *m = MnemoOfItem(i); m && m->AutoLoad && !m->IsLoaded()) {
                // The mimic gets its place in the mimic area before it loads, so its controls are
                // created under the final parent.
                if (MnemoHost)
                    m->setParent(MnemoHost);
                m->Load(true);
            }
        // 22.
        ShowProgress(QStringLiteral("Проект '") + program.ProjectName + QStringLiteral("' успешно открыт"));
        // 23.
        EventsDLL::AddEvent(program.StartStopGroup,
                            (QStringLiteral("JVision: Программа запущена (проект \"") + program.ProjectName +
                             QStringLiteral("\", файл проекта \"") + projectFile + QStringLiteral("\")"))
                                .toStdString(),
                            LocalUserName(), 0);
        // 24.
        QApplication::setApplicationDisplayName(QStringLiteral("Визуализация - ") + program.ProjectName);
        UpdateNavigation();
        return true;
    } catch (const std::exception &e) {
        // If the failure comes after the cursor was already restored, Qt ignores this call on an
        // empty cursor stack.
        QApplication::restoreOverrideCursor();
        SetStatusGlyph(5);
        LogError(QString::fromUtf8(e.what()));
        // Cleared before CloseProject, which then takes the project as never opened and writes no
        // "closed" event.
        program.ProjectOpen = false;
        CloseProject();
        // Set a second time because CloseProject changes the glyph to 2 on its way.
        SetStatusGlyph(5);
        return false;
    }
}

// Takes the project down, after a full open as well as after one that stopped at any step; that is
// why the libraries are tested before they are released. Windows, extensions and mimics go first,
// while the libraries they use are still up, and the libraries last.
void TMainForm::CloseProject() {
    auto &program = jv::Program();
    // Remembered now, because ProjectOpen is cleared further down, and both the tree's mode and
    // the closing event depend on whether the project had really been open.
    const bool wasOpen = program.ProjectOpen;
    program.Busy = true;
    ProgressBar->show();
    SetStatusGlyph(2);
    ShowProgress(QStringLiteral("Закрытие проекта '") + program.ProjectName + QStringLiteral("'..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        TProjectTreeForm *tree = ProjectTreeForm();
        // The flag goes down before the mimics change mode, so code that asks the program state
        // during the change already sees work mode.
        if (program.AdjustMode) {
            program.AdjustMode = false;
            for (int i = 0; i < MnemoList().Count(); ++i)
                MnemoList().Item(i)->SetMode(false);
        }
        if (tree && wasOpen)
            tree->SetTreeMode(false);
        // Read before the extensions are unloaded, since the dock site holds their windows. An
        // empty tab widget answers -1, which is stored as 0.
        JVSettings().BottomActivePage = std::max(0, BottomDockSite->currentIndex());
        // Polling groups of every loaded mimic.
        for (int i = 0; i < MnemoList().Count(); ++i)
            MnemoList().Item(i)->Hide();
        for (auto &e : AutoLoadedBPLs()) {
            e->DeinitExtension();
            e->UnloadPackage();
        }
        AutoLoadedBPLs().clear();
        // The current mimic is forgotten before the mimics are unloaded and the list cleared, so
        // nothing reaches it through CurrentMnemo() afterwards.
        SetCurrentMnemo(nullptr);
        if (tree)
            tree->ClearTrees();
        CloseAllPopUpMnemos();
        for (int i = 0; i < MnemoList().Count(); ++i)
            MnemoList().Item(i)->Unload();
        MnemoList().Clear();
        // Only after the mimics have let go of their objects, because these are made from the
        // class packages.
        DeinitAllMOBPLs();
        // Extension settings: Settings.~xml, then the file replaced.
        try {
            // Settings that nobody changed are not written, so the file keeps its contents. An
            // exception here is swallowed and doesn't hold up the rest of the close.
            if (ExtensionSettingsActive() && ExtensionSettingsModified()) {
                const QString file = settingsFolder() + QStringLiteral("Settings.xml");
                jv::saveXmlFile(file, ExtensionSettingsDocument(), settingsFolder() + QStringLiteral("Settings.~xml"));
            }
            ExtensionSettingsDocument().reset();
            SetExtensionSettingsActive(false);
            SetExtensionSettingsModified(false);
        } catch (...) {
        }
        // Has to come before ProjectFile is cleared below. The test skips the write when no
        // project was ever begun.
        if (!program.ProjectFile.isEmpty())
            WriteProjectOptions(true);
        // Written while the events library and its groups are still up; DeinitEvents follows
        // below.
        if (wasOpen)
            EventsDLL::AddEvent(program.StartStopGroup,
                                (QStringLiteral("JVision: Программа закрыта (проект \"") + program.ProjectName +
                                 QStringLiteral("\")"))
                                    .toStdString(),
                                LocalUserName(), 0);
        program.ProjectOpen = false;
        UpdateCaption();
        QApplication::setApplicationDisplayName(QStringLiteral("Визуализация"));
        program.ProjectFile.clear();
        program.ProjectName.clear();
        if (JVControl())
            JVControl()->DeleteHostGroup();
        if (AcqSrvClntDLL::Bound())
            AcqSrvClntDLL::DEINITIALIZE(appWindow());
        if (TPR_access_DLL::Bound() && TPR_access_DLL::DEINITIALIZE)
            TPR_access_DLL::DEINITIALIZE();
        if (ParamPicker && ParamPicker->SPDEINITIALIZE)
            ParamPicker->SPDEINITIALIZE(appWindow());
        // Events and rights were the first two up and are the last two down.
        EventsDLL::DeinitEvents();
        Sh_Deinitialize();
        // The ids mean nothing once the library is down; -1 marks them as not open until
        // InitEventsGroups fills them again.
        for (int32_t *g : {&program.StartStopGroup, &program.DControlGroup, &program.AControlGroup,
                           &program.ControlGroup, &program.AdjustGroup, &program.DebugGroup})
            *g = -1;
        DebugEventsGroup = -1;
    } catch (const std::exception &e) {
        LogErrorAt(QString::fromUtf8(e.what()), QStringLiteral("CloseProject"));
    }
    // Reached after a complete close and after a logged exception alike, so the window doesn't
    // stay busy with a wait cursor.
    program.Busy = false;
    ProgressBar->hide();
    QApplication::restoreOverrideCursor();
}
