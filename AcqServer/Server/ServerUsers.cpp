/*
 * Binds the rights library for the server and asks its CHECKUSERACTION whether a user may perform
 * an action. start() prepares the binding in a local object and moves it into the member after
 * both the connection and the function lookup succeed. Until then check() answers Unavailable.
 * Names, passwords and actions are passed as CP1251, and the library's integer answer is mapped to
 * Check.
 */
#include "ServerUsers.h"

#include "CommonUnits/ZuzudazDll.h"
#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"

namespace acqserver {

ServerUsers::ServerUsers() = default;
ServerUsers::~ServerUsers() {
    stop();
}

bool ServerUsers::start(const std::string &projectFile) {
    stop();
    // An early return destroys this local binding; the members stay as stop() left them, and
    // error_ holds the reason.
    auto rights = std::make_unique<TZuzudaz>(projectFile, TZuzudazVariant::ServerConfig);
    rights->AppName = "AcqServer";
    rights->MessageMode = mmSilent;
    rights->ShInit.MessageEnable = 0; // a daemon never waits on a dialog
    rights->ShInit.WaitShow = 0;
    rights->ShInit.OkValue = 1;
    if (!rights->Connect()) {
        error_ = rights->LastError.empty() ? std::string("библиотека прав не подключена") : rights->LastError;
        return false;
    }
    checkUserAction_ = rights->Library.function<CheckUserAction>("CHECKUSERACTION");
    if (!checkUserAction_) {
        error_ = "в библиотеке прав нет функции CHECKUSERACTION";
        return false;
    }
    // Its Qt objects may outlive a restart's unbinding: the library stays loaded.
    rights->Library.keepLoaded();
    rights_ = std::move(rights);
    error_.clear();
    return true;
}

void ServerUsers::stop() {
    // The pointer leads into the library, so it is dropped before the binding that provides it.
    checkUserAction_ = nullptr;
    rights_.reset();
}

bool ServerUsers::available() const {
    return rights_ && checkUserAction_;
}

ServerUsers::Check ServerUsers::check(const std::string &user, const std::string &password, const std::string &action) {
    if (!available())
        return Check::Unavailable;
    // These copies must live through the call, which gets raw pointers into them.
    const std::string u = platform::toCp1251(user), p = platform::toCp1251(password), a = platform::toCp1251(action);
    // The value -3 matches no case below, so it reads as Unavailable and never as a refusal by the
    // library.
    int32_t r = platform::guardedCall("CHECKUSERACTION", "Zuzudaz", int32_t(-3),
                                      [&] { return checkUserAction_(0, u.c_str(), p.c_str(), a.c_str()); });
    switch (r) {
    case 0:
        return Check::Granted;
    case -2:
        return Check::BadUser;
    case -1:
        return Check::Refused;
    default:
        return Check::Unavailable;
    }
}

} // namespace acqserver
