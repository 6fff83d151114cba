/*
 * Keeps at most one splash window in a QPointer, which turns null when the window is deleted;
 * ShowSplash pairs its creation and deletion with pushing and popping the owner window.
 */
#include "DASLogoVeran.h"

#include "MddModule.h"

#include <QPointer>

namespace {
QPointer<TfrmDASLogoVeran> g_splash;
}

void ShowSplash(bool show) {
    if (show) {
        if (g_splash)
            return;
        g_splash = new TfrmDASLogoVeran;
        g_splash->show();
        // Paints at once, without waiting for the event loop.
        g_splash->repaint();
        PushOwnerWindow(g_splash);
        return;
    }
    if (!g_splash)
        return;
    delete g_splash.data();
    PopOwnerWindow();
}

bool IsSplashShown() {
    return !g_splash.isNull();
}

void SetSplashText(const std::string &text) {
    if (g_splash)
        g_splash->SetProgress(QString::fromStdString(text));
}

TfrmDASLogoVeran *Splash() {
    return g_splash.data();
}
