// The metering add-on's entry points: the add-on window, the host's events, manual meter input
// through the input plug-in, and the project-file routines. C calling convention; everything runs
// on the host's GUI thread and no exception leaves an export.
#include "AscueFrame.h"
#include "FrmTask.h"
#include "MyDiags.h"
#include "VTAscue.h"

#include "ZolvarProjectFile.h"

#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"

#include <QApplication>
#include <cstring>

#define ASCUE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

typedef void (*TInputExecute)(TASCUEAddonInit *record, int32_t pointId, double *date);

platform::Module &inputPlugin() {
    static platform::Module m;
    return m;
}
TInputExecute g_inputExecute = nullptr;

// The add-on window goes with the package.
struct FormOwner {
    ~FormOwner() {
        if (AscueForm && qApp)
            delete AscueForm;
        AscueForm = nullptr;
    }
} g_formOwner;

template <class R, class F> R guarded(const char *name, R onError, F &&f) {
    return platform::guardedCall(name, "AscueCharts.so", onError, std::forward<F>(f));
}

thread_local std::string t_text;

} // namespace

ASCUE_EXPORT int32_t RunAscueChartsAddon(TASCUEAddonInit *record) {
    return guarded("RunAscueChartsAddon", int32_t{0}, [&] {
        if (record)
            std::memcpy(&DispAPI, record, sizeof(TASCUEAddonInit));
        if (!TryDispConnect())
            MsgDbErr(QStringLiteral("Отсутствует соединение с сервером БД."), dbiWarning);
        if (!AscueForm)
            AscueForm = new TAscueForm(QApplication::activeWindow(), &DispAPI);
        AscueForm->FrameAscue1->SetEditMode(DispAPI.EditMode != 0);
        AscueForm->show();
        AscueForm->raise();
        return int32_t{0};
    });
}

ASCUE_EXPORT int32_t EventAscueChartsAddon(uint8_t code, int32_t value, void *) {
    return guarded("EventAscueChartsAddon", int32_t{-1}, [&]() -> int32_t {
        switch (code) {
        case 1:
            if (AscueForm && DispAPI.ActiveJournalIsTU && DispAPI.ActiveJournalIsTU() && AscueForm->isVisible() &&
                !AscueForm->isMinimized())
                AscueForm->FrameAscue1->Lookup(value);
            return -1;
        case 2:
            if (AscueForm)
                AscueForm->FrameAscue1->SetEditMode(value != 0);
            return -1;
        case 0:
            return -1;
        default:
            return -static_cast<int32_t>(code);
        }
    });
}

ASCUE_EXPORT int32_t RunAscueChartsInput(TASCUEAddonInit *record, int32_t pointId, double *date) {
    return guarded("RunAscueChartsInput", int32_t{-1}, [&]() -> int32_t {
        platform::Module &m = inputPlugin();
        if (!m.isLoaded()) {
            // By its absolute path in the program folder, never through the search order.
            if (!m.load(platform::programFolder() + "InputDialogPlugin.so")) {
                MsgErr(QStringLiteral("Не установлен модуль ручного ввода показаний счетчиков."));
            } else {
                m.keepLoaded();
                g_inputExecute = m.function<TInputExecute>("Execute");
            }
        }
        if (!record || !record->ActiveJournalIsTU || !record->ActiveJournalIsTU()) {
            MsgErr(QStringLiteral("Модуль ручного ввода показаний счетчиков должен вызываться из журнала точек учета "
                                  "электроэнергии."));
            return -1;
        }
        if (!g_inputExecute)
            return -1;
        g_inputExecute(record, pointId, date);
        return 0;
    });
}

// A new hidden poll task window for the points; the host shows it. 0 without a connection.
ASCUE_EXPORT intptr_t RunAscueChartsTask(TASCUEAddonInit *record, const char *ids) {
    return guarded("RunAscueChartsTask", intptr_t{0}, [&] {
        if (record)
            std::memcpy(&DispAPI, record, sizeof(TASCUEAddonInit));
        return reinterpret_cast<intptr_t>(FrmTask::Execute(ids ? ids : ""));
    });
}

// The project-file routines, with C types (UTF-8 texts, results valid until the next call on the
// thread). The C names are the routines' own names.
extern "C" {
const char *AscueGetDefaultProjectFile() __asm__("GetDefaultProjectFile");
uint8_t AscueSetDefaultProjectFile(const char *fileName) __asm__("SetDefaultProjectFile");
uint8_t AscueChooseProjectFile(void *owner, char *fileName, int32_t size) __asm__("ChooseProjectFile");
int32_t AscueCheckProjectFile(const char *fileName) __asm__("CheckProjectFile");
const char *AscueGetProjectName(const char *fileName) __asm__("GetProjectName");
uint8_t AscueSetProjectName(const char *fileName, const char *name) __asm__("SetProjectName");
}

ASCUE_EXPORT const char *AscueGetDefaultProjectFile() {
    t_text = guarded("GetDefaultProjectFile", std::string(), [] { return GetDefaultProjectFile(); });
    return t_text.c_str();
}
ASCUE_EXPORT uint8_t AscueSetDefaultProjectFile(const char *fileName) {
    return guarded("SetDefaultProjectFile", uint8_t{0},
                   [&] { return static_cast<uint8_t>(SetDefaultProjectFile(fileName ? fileName : "")); });
}
// fileName: in the preset, out the chosen file (a buffer of size bytes); false when cancelled or
// the choice does not fit.
ASCUE_EXPORT uint8_t AscueChooseProjectFile(void *owner, char *fileName, int32_t size) {
    return guarded("ChooseProjectFile", uint8_t{0}, [&]() -> uint8_t {
        if (!fileName || size <= 0)
            return 0;
        std::string name(fileName, strnlen(fileName, static_cast<size_t>(size)));
        if (!ChooseProjectFile(static_cast<QWidget *>(owner), name))
            return 0;
        if (name.size() + 1 > static_cast<size_t>(size)) {
            platform::log::error("ChooseProjectFile: имя файла длиннее буфера: " + name);
            return 0;
        }
        std::memcpy(fileName, name.c_str(), name.size() + 1);
        return 1;
    });
}
ASCUE_EXPORT int32_t AscueCheckProjectFile(const char *fileName) {
    return guarded("CheckProjectFile", int32_t{-4}, [&] { return CheckProjectFile(fileName ? fileName : ""); });
}
ASCUE_EXPORT const char *AscueGetProjectName(const char *fileName) {
    t_text = guarded("GetProjectName", std::string(), [&] { return GetProjectName(fileName ? fileName : ""); });
    return t_text.c_str();
}
ASCUE_EXPORT uint8_t AscueSetProjectName(const char *fileName, const char *name) {
    return guarded("SetProjectName", uint8_t{0}, [&] {
        return static_cast<uint8_t>(SetProjectName(fileName ? fileName : "", name ? name : ""));
    });
}
