/*
 * Turns a folder into the absolute path of the add-on file, loads that file on demand and passes
 * calls on to the two functions found in it. The calls share one loaded module and two function
 * pointers: the first successful load also binds, and later requests go straight to the pointer
 * check. Events pass the same check, so those sent before binding are dropped without a message.
 */
#include "AscueAddon.h"

#include "CommonUnits/ASCUEaddonUnit.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"

#include <QGuiApplication>

namespace {

const char *const kAddonFile = "AscueCharts.so";

void inform(const QString &text, QWidget *parent) {
    platform::showMessageBox(QGuiApplication::applicationDisplayName(), text, platform::MessageIcon::Information,
                             platform::MessageButtons::Ok, parent);
}

} // namespace

TAscueChartsAddon::TAscueChartsAddon(const std::string &folder) {
    std::string dir = folder.empty() ? platform::programFolder() : folder;
    if (dir[0] != '/')
        dir = platform::programFolder() + dir;
    // "/opt/duty" and "/opt/duty/" both end up as "/opt/duty/AscueCharts.so".
    if (dir.back() != '/')
        dir += '/';
    path_ = dir + kAddonFile;
}

bool TAscueChartsAddon::OpenAscueChartsAddon(const Filler &fill, QWidget *parent) {
    if (!module_.isLoaded()) {
        if (!module_.load(path_)) {
            platform::log::warning("Ziveredaze: metering add-on " + path_ + " not loaded: " + module_.error());
            inform(QString::fromUtf8("Не удалось загрузить библиотеку АСКУЭ\n!") + QString::fromStdString(module_.error()),
                   parent);
            return false;
        }
        // Classes and windows of the add-on live until the process ends.
        module_.keepLoaded();
        const std::vector<std::string> missing =
            platform::bindAll(module_, {{"RunAscueChartsAddon", true, platform::slotOf(run_)},
                                        {"EventAscueChartsAddon", true, platform::slotOf(event_)}});
        for (const std::string &name : missing)
            platform::log::warning("Ziveredaze: metering add-on " + path_ + " lacks " + name);
    }
    if (!Bound()) {
        inform(QString::fromUtf8("Ошибка при инициализации библиотеки АСКУЭ !"), parent);
        return false;
    }
    // Value-initialised, so plain fields do not hold leftover stack contents when the filler is
    // empty or skips some of them. The record lives only until this function returns.
    TASCUEAddonInit record{};
    if (fill)
        fill(record);
    if (run_(&record) != 0) {
        inform(QString::fromUtf8("Ошибка при запуске библиотеки АСКУЭ !"), parent);
        return false;
    }
    return true;
}

void TAscueChartsAddon::EventAscueChartsAddon(uint8_t code, int32_t value, void *reserved) {
    if (Bound())
        event_(code, value, reserved);
}

TAscueChartsAddon &ProgramAscueChartsAddon() {
    static TAscueChartsAddon addon(platform::programFolder());
    return addon;
}
