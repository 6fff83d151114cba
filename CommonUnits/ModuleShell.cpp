/*
 * Takes a library through three stages, load, bind and initialise, with derived classes supplying
 * the export table and optional hooks. Connect tracks the stage it has reached, and a failure at
 * that stage picks the text and mode handed to ReportError. BindTable remembers the address of
 * each function pointer it is given, which lets FreeLibrary null them all before the code behind
 * them is unloaded.
 */
#include "ModuleShell.h"

#include <QCoreApplication>
#include <QString>

#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"

const char *const TModuleShell::TextLoadFailed = "Не удалось загрузить модуль.";
const char *const TModuleShell::TextMissingFunctions = "Отсутствуют необходимые функции.";
const char *const TModuleShell::TextInitFailed = "Не удалось инициализировать модуль";

TModuleShell::TModuleShell(const std::string &libraryFileName, const std::string &projectFile,
                           const std::string &appTitle, QWidget *window, const std::string &appName)
    : LibraryFileName(libraryFileName),
      LibraryPath(platform::programFolder() + platform::platformFileName(libraryFileName)), ProjectFile(projectFile),
      AppTitle(appTitle), Window(window), AppName(appName) {
    if (AppTitle.empty() && QCoreApplication::instance())
        AppTitle = QCoreApplication::applicationName().toStdString();
}

TModuleShell::~TModuleShell() {
    // Overrides in derived classes can no longer be reached from here. A binding that must call
    // its library to shut down has to do so in its own destructor, which runs before FreeLibrary
    // unloads it.
    TModuleShell::DeinitModule();
    FreeLibrary();
}

// Changes only the path, so it has to come before the Connect that loads the library; one already
// loaded stays in use.
void TModuleShell::SetLibraryFolder(const std::string &folder) {
    std::string f = folder.empty() ? platform::programFolder() : folder;
    if (f.back() != '/')
        f += '/';
    LibraryPath = f + platform::platformFileName(LibraryFileName);
}

void TModuleShell::DeinitModule() {
    Initialised = false;
}

void TModuleShell::InitModule() {
    Initialised = true;
}

std::string TModuleShell::FailureText(Failure failure) const {
    switch (failure) {
    case Failure::Load:
        return TextLoadFailed;
    case Failure::Bind:
        return TextMissingFunctions;
    case Failure::Init:
        return TextInitFailed;
    }
    return {};
}

uint8_t TModuleShell::FailureMode(Failure) const {
    return MessageMode;
}

bool TModuleShell::Connect() {
    if (Connected)
        return true;
    // Moved forward before each step, so an exception is also attributed to the step that threw
    // it.
    Failure stage = Failure::Load;
    std::string text;
    bool failed = true;
    try {
        // A library still loaded from an earlier failed attempt is not loaded again; the attempt
        // goes straight to binding.
        if (!Library.isLoaded() && !Library.load(LibraryPath)) {
            platform::log::warning("Library " + LibraryPath + " not loaded: " + Library.error());
        } else {
            stage = Failure::Bind;
            if (!BindFunctions()) {
                if (FreeOnBindFailure())
                    FreeLibrary();
            } else {
                stage = Failure::Init;
                InitModule();
                // An InitModule override reports failure by leaving Initialised false or by
                // throwing.
                failed = !Initialised;
            }
        }
    } catch (const std::exception &e) {
        text = e.what();
    } catch (...) {
    }
    if (!failed) {
        Connected = true;
        LastError.clear();
        return true;
    }
    if (stage == Failure::Init)
        Initialised = false;
    // An exception's own text wins over the stage's standard text. This call is outside the try
    // block, so in mmRaise the EModuleShell reaches the caller and the return below is not
    // executed.
    ReportError(text.empty() ? FailureText(stage) : text, FailureMode(stage));
    return false;
}

bool TModuleShell::BindTable(const std::vector<TModuleExport> &table) {
    std::vector<platform::Binding> bindings;
    bindings.reserve(table.size());
    for (const TModuleExport &e : table) {
        bindings.push_back({e.Name, e.Required, e.Slot});
        // Recorded before the lookup and whether or not the name is found, so a partial bind can
        // be undone completely. Binding again without FreeLibrary adds the same slots twice, which
        // only means they are nulled twice.
        BoundSlots.push_back(e.Slot);
    }
    Missing = platform::bindAll(Library, bindings);
    for (const std::string &name : Missing)
        platform::log::warning("Library " + LibraryPath + " lacks " + name);
    return Missing.empty();
}

void TModuleShell::FreeLibrary() {
    for (void **slot : BoundSlots)
        if (slot)
            *slot = nullptr;
    BoundSlots.clear();
    Library.unload();
    Connected = false;
    Initialised = false;
}

void TModuleShell::ReportError(const std::string &text, uint8_t mode) {
    // Stored before the switch because mmRaise leaves by exception.
    LastError = text;
    switch (mode) {
    case mmMessageBox:
        platform::showMessageBox(QString::fromStdString(AppTitle), QString::fromStdString(text),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, Window);
        break;
    case mmErrorList:
        ErrorList.push_back(ErrorListEntry(text));
        break;
    case mmRaise:
        throw EModuleShell(text);
    // Besides mmSilent, this takes any mode value not listed above; the text then goes only to the
    // debug log and LastError.
    default:
        platform::log::debug("Library " + LibraryPath + ": " + text);
        break;
    }
}

std::string TModuleShell::ToLib(const std::string &utf8) {
    return platform::toCp1251(utf8);
}

std::string TModuleShell::FromLib(const char *cp1251) {
    return cp1251 ? platform::fromCp1251(cp1251) : std::string();
}
