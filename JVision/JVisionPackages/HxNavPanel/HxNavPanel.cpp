// The navigation panel extension's entry points.
#include "HxNavPanelUnit.h"
#include "JVMOI.h"
#include "Log.h"

#include <QMenu>
#include <utility>

namespace {

// One instance serves the whole process. INITAUTOLOADEDBPL fills Window and Host and
// DEINITAUTOLOADEDBPL clears both, but neither resets FirstShow, so its value carries over to a
// window created later.
struct TPackageState {
    THxNavPanelForm *Window = nullptr;
    THxNavHost Host;
    bool FirstShow = true; // true when the package is loaded
};

TPackageState &State() {
    static TPackageState state;
    return state;
}

// e is null when the caught object does not derive from std::exception; the line then ends without
// a reason.
void logFailure(const char *where, const std::exception *e) {
    platform::log::error(std::string("HxNavPanel: ") + where + " failed" + (e ? std::string(": ") + e->what() : ""));
}

} // namespace

THxNavPanelForm *CurrentNavPanelWindow() { return State().Window; }

// Window is set to null before the destructor runs, so CurrentNavPanelWindow already returns null
// while the form is being destroyed. With no window the delete does nothing, so a repeated call is
// allowed. Exceptions are logged and stop here.
JVISION_EXPORT void DEINITAUTOLOADEDBPL() {
    try {
        TPackageState &s = State();
        delete std::exchange(s.Window, nullptr);
        s.Host = THxNavHost();
    } catch (const std::exception &e) {
        logFailure("DEINITAUTOLOADEDBPL", &e);
    } catch (...) {
        logFailure("DEINITAUTOLOADEDBPL", nullptr);
    }
}

JVISION_EXPORT bool INITAUTOLOADEDBPL(TJVControl *host, QMenu *plugInsMenu, QMenu *adjustMenu,
                                      unsigned char description[256]) {
    try {
        // A call without a host only asks for the description: nothing is created and the answer
        // is still true.
        if (!host) {
            if (description)
                JVMOI::SetDescription(description, QStringLiteral("Панель навигации по мнемосхемам"));
            return true;
        }
        TPackageState &s = State();
        // A second start replaces the running window instead of leaking it.
        if (s.Window)
            DEINITAUTOLOADEDBPL();
        THxNavHost h;
        if (!h.Take(host))
            return false;
        s.Host = h;
        s.Window = new THxNavPanelForm(h, &s.FirstShow);
        // Only a top-level window is pulled back on screen: a position of (-8, 40) becomes (0,
        // 40).
        if (s.Window->isWindow() && (s.Window->x() < 0 || s.Window->y() < 0))
            s.Window->move(std::max(0, s.Window->x()), std::max(0, s.Window->y()));
        if (plugInsMenu) {
            const auto actions = plugInsMenu->actions();
            // The item goes to the top of the menu; with a null "before" action Qt appends it,
            // which suits an empty menu.
            plugInsMenu->insertAction(actions.isEmpty() ? nullptr : actions.first(), s.Window->ViewItem);
        }
        if (adjustMenu)
            adjustMenu->addAction(s.Window->SettingsItem);
        if (description)
            JVMOI::SetDescription(description, QStringLiteral("Панель навигации по мнемосхемам"));
        return true;
    } catch (const std::exception &e) {
        logFailure("INITAUTOLOADEDBPL", &e);
    } catch (...) {
        logFailure("INITAUTOLOADEDBPL", nullptr);
    }
    // Reached only after one of the handlers above has logged an exception.
    return false;
}

JVISION_EXPORT void NOTIFYAUTOLOADEDBPL(int32_t code) {
    try {
        THxNavPanelForm *w = State().Window;
        if (!w)
            return;
        switch (code) {
        case nbWorkMode: w->ChangeWorkMode(false); break;
        case nbAdjustMode: w->ChangeWorkMode(true); break;
        case nbTransparencyChanged: w->ApplyTransparency(); break;
        case nbCurrentMnemoChanged: w->LoadedMnemoChanged(); break;
        case nbAlarmsChanged: w->SetAlarms(false); break;
        default: break;
        }
    } catch (const std::exception &e) {
        logFailure("NOTIFYAUTOLOADEDBPL", &e);
    } catch (...) {
        logFailure("NOTIFYAUTOLOADEDBPL", nullptr);
    }
}
