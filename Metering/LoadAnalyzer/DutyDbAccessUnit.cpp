/*
 * Loads the DutyDbAccess package at run time and publishes its entry points as global function
 * pointers. LoadDutyDbAccess() comes first, then InitDutyDbAccess(), and FreeDutyDbAccess() ends
 * the use; all of them share one module object and the same pointers.
 */
#include "DutyDbAccessUnit.h"

#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"

#include <QFileInfo>

namespace DutyDbAccess {
// Null until LoadDutyDbAccess() binds them and null again after FreeDutyDbAccess(), so callers
// must test a pointer before using it.
TInitialize INITIALIZE = nullptr;
TSelectRecord SELECTRECORD = nullptr;
TGetRecordInfo GETRECORDINFO = nullptr;
TShowRecordInfo SHOWRECORDINFO = nullptr;
TDeinitialize DEINITIALIZE = nullptr;
TInitializeDutyAscue INITIALIZEDUTYASCUE = nullptr;
TGetDutyAscueAPI GETDUTYASCUEAPI = nullptr;
} // namespace DutyDbAccess

namespace {
// The one module object, constructed on the first call and shared by loading and unloading.
platform::Module &package() {
    static platform::Module m;
    return m;
}

void clearEntries() {
    using namespace DutyDbAccess;
    INITIALIZE = nullptr;
    SELECTRECORD = nullptr;
    GETRECORDINFO = nullptr;
    SHOWRECORDINFO = nullptr;
    DEINITIALIZE = nullptr;
    INITIALIZEDUTYASCUE = nullptr;
    GETDUTYASCUEAPI = nullptr;
}
} // namespace

// No separator is added between the folder and the file name here.
std::string DutyDbAccessPath() { return platform::programFolder() + platform::platformFileName("DutyDbAccess.bpl"); }

// Returns 0 when all seven entries are bound, -1 when no package is loaded and -2 when an entry is
// missing. A missing file or a failed load is also shown to the user; -2 comes without a message
// and leaves the package loaded.
int8_t LoadDutyDbAccess() {
    using namespace DutyDbAccess;
    const std::string path = DutyDbAccessPath();
    const QString qpath = QString::fromStdString(path);
    if (!QFileInfo(qpath).isFile()) {
        platform::showMessageBox(QStringLiteral("Ошибка"), QStringLiteral("Отсутствует файл \"") + qpath + QStringLiteral("\""),
                                 platform::MessageIcon::Error);
    } else if (!package().load(path)) {
        platform::showMessageBox(QStringLiteral("Ошибка"), QString::fromStdString(package().error()),
                                 platform::MessageIcon::Error);
    }
    if (!package().isLoaded())
        return -1;
    const auto missing = platform::bindAll(package(), {{"INITIALIZE", true, platform::slotOf(INITIALIZE)},
                                                        {"SELECTRECORD", true, platform::slotOf(SELECTRECORD)},
                                                        {"GETRECORDINFO", true, platform::slotOf(GETRECORDINFO)},
                                                        {"SHOWRECORDINFO", true, platform::slotOf(SHOWRECORDINFO)},
                                                        {"DEINITIALIZE", true, platform::slotOf(DEINITIALIZE)},
                                                        {"INITIALIZEDUTYASCUE", true, platform::slotOf(INITIALIZEDUTYASCUE)},
                                                        {"GETDUTYASCUEAPI", true, platform::slotOf(GETDUTYASCUEAPI)}});
    return missing.empty() ? 0 : -2;
}

// Any nonzero code from the first call is returned unchanged and the API is not requested. -666
// means that a needed pointer is null or that an exception was caught.
int32_t InitDutyDbAccess(const std::string &projectFile, TASCUEAddonInit *api) {
    using namespace DutyDbAccess;
    if (!INITIALIZEDUTYASCUE || !GETDUTYASCUEAPI)
        return -666;
    try {
        const int32_t r = INITIALIZEDUTYASCUE(projectFile.c_str());
        if (r != 0)
            return r;
        return GETDUTYASCUEAPI(api);
    } catch (...) {
        return -666;
    }
}

void FreeDutyDbAccess() {
    try {
        // Pointers are cleared before unloading, so none of them is left aimed at code that is
        // gone.
        clearEntries();
        package().unload();
    } catch (...) {
    }
}
