// "Перезапуск сервера": the local server restarts on its project after the user logged in to its
// control port with his password (over TLS; the password is neither logged nor kept).
#include "FormDriversCfg.h"
#include "LiveWindows.h"
#include "ServerDialogs.h"

#include "CommonUnits/SDDrc.h"
#include "CommonUnits/ZuzudazDll.h"
#include "Globalvars_new.h"
#include "Platform/Cp1251.h"
#include "Platform/MessageBox.h"

namespace {

QString u(const char *text) {
    return QString::fromUtf8(text);
}

} // namespace

// Returns true only when RESTART itself gives a non-negative result; a cancelled prompt, a refused
// login or an exception leaves it false. The calls build on one another: project, connection,
// login, restart.
bool TFormDriversCfg::RestartServer() {
    const std::string user = Rights && Rights->Initialised ? Rights->GetUserName(handle()) : std::string();
    QString password;
    if (!InputQuery(this, "PasswordBox", u("Перезапуск сервера"),
                    u("Пароль пользователя") + " \"" + QString::fromStdString(user) + "\":", password, true))
        return false;
    TSDDrc ctl;
    // Failures are expected as exceptions here, and the catch below shows them in one box.
    ctl.MessageMode = mmRaise;
    bool done = false;
    try {
        ctl.Connect();
        const intptr_t window = handle();
        if (ctl.SETPROJECT)
            ctl.SETPROJECT(window, CfgGlobals().ProjectFile.c_str());
        const std::string host = ControlHost;
        // An empty host goes to the library as null, not as an empty string.
        if (ctl.CONNECT(window, host.empty() ? nullptr : host.c_str(), nullptr) >= 0) {
            // The login takes code page 1251 text, while Qt delivers UTF-8, so both the name and
            // the password are converted.
            std::string secret = platform::toCp1251(password.toStdString());
            password.fill(QChar(0));
            const int32_t login = ctl.REGUSER(window, platform::toCp1251(user).c_str(), "", secret.c_str());
            std::fill(secret.begin(), secret.end(), '\0');
            if (login >= 0)
                done = ctl.RESTART(window, nullptr) >= 0;
        }
    } catch (const std::exception &e) {
        platform::showMessageBox(windowTitle(), QString::fromStdString(e.what()), platform::MessageIcon::Error,
                                 platform::MessageButtons::Ok, this);
    }
    // Reached after success, refusal and exception alike, so that the control session does not
    // outlive this call.
    if (ctl.Connected && ctl.DISCONNECT)
        ctl.DISCONNECT(handle());
    return done;
}

void TFormDriversCfg::ShowServiceProperties() {
    TfrmSvcCtrl::Options o;
    o.ProjectFile = CfgGlobals().ProjectFile;
    o.ProgramFolder = CfgGlobals().ProgramFolder;
    o.ControlHost = ControlHost;
    o.ControlLibraryFolder = ControlLibraryFolder;
    o.Service = ServiceSettings;
    // The dialog works on a copy of the settings and applies changes itself, so its result is not
    // needed.
    TfrmSvcCtrl dialog(o, this);
    dialog.exec();
}
