/*
 * Keeps process-wide pointers to the rights object, the event object and the splash window, with
 * small text helpers beside them. setBindings stores the first two without taking ownership;
 * AddUserEvent and currentUserName read them at each call, so before binding they yield false and
 * an empty name.
 */
#include "DspGlobals.h"

#include "CommonUnits/EventsDll.h"
#include "CommonUnits/Veransplashform.h"
#include "CommonUnits/ZuzudazDll.h"
#include "Platform/Cp1251.h"
#include "Platform/InstallSettings.h"
#include "Platform/Log.h"

#include <QFileInfo>
#include <QPointer>

namespace ziveredaze {

const char *const kEventGroupNames[3] = {"DISPATCHER_START_STOP", "DISPATCHER_ADJUST", "DISPATCHER_DEBUG"};
const char *const kEventGroupDescriptions[3] = {"Диспетчер: Запуск/закрытие программы",
                                                "Диспетчер: Изменение настроек",
                                                "Диспетчер: Отладочные сообщения"};

namespace {
TZuzudaz *g_rights = nullptr;
TEvents *g_events = nullptr;
// Becomes null by itself when the window is destroyed, so a later SplashProgress does nothing.
QPointer<TfrmVeranSplash> g_splash;
} // namespace

void setBindings(TZuzudaz *r, TEvents *e) {
    g_rights = r;
    g_events = e;
}
TZuzudaz *rights() {
    return g_rights;
}
TEvents *events() {
    return g_events;
}

std::string currentUserName() {
    return g_rights ? g_rights->GetUserName(g_rights->WindowHandle()) : std::string();
}

bool AddUserEvent(int group, const std::string &text) {
    // Built before the check so that the log lines carry the user too.
    const std::string full = text + " [" + currentUserName() + "]";
    if (!g_events || !g_events->Initialised) {
        platform::log::info("Ziveredaze: event not registered: " + full);
        return false;
    }
    const int32_t r = g_events->AddEvent(group, full);
    if (r < 0)
        platform::log::warning("Ziveredaze: event not registered (" + std::to_string(r) + "): " + full);
    return r >= 0;
}

std::string eventsGroupPassword() {
    return install::text("Ziveredaze", "GroupPassword", "Ziveredaze");
}

void setSplash(TfrmVeranSplash *s) {
    g_splash = s;
}
TfrmVeranSplash *splash() {
    return g_splash.data();
}
void SplashProgress(const QString &text) {
    if (g_splash)
        g_splash->SetProgress(text);
}

QString singleCopyName(const std::string &projectFile) {
    const QFileInfo info(QString::fromStdString(projectFile));
    QString path = info.canonicalFilePath();
    // The canonical path, which resolves symbolic links, is empty for a file that does not exist.
    if (path.isEmpty())
        path = info.absoluteFilePath();
    // Keeps the tail, which holds the file name.
    if (path.size() > 250)
        path = path.right(250);
    return "Disp" + path;
}

std::string ShortText8(const std::string &text) {
    std::string bytes = platform::toCp1251(text);
    // Cp1251 has one byte per character, so the cut cannot split a letter.
    if (bytes.size() > 8)
        bytes.resize(8);
    // The length byte comes first: "Диспетчер" gives 8, then "Диспетче".
    return std::string(1, char(bytes.size())) + bytes;
}

std::string dbSizeText(int64_t bytes) {
    // Division drops the remainder: 1048575 gives "1023 КБ", 1048576 gives "1 МБ".
    if (bytes < 1048576)
        return std::to_string(bytes / 1024) + " КБ";
    return std::to_string(bytes / 1048576) + " МБ";
}

} // namespace ziveredaze
