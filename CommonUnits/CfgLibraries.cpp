#include "CfgLibraries.h"

#include "Darivevode.h"
#include "EventsDll.h"

bool TCfgLibraries::LoadRights() {
    return LoadDarivevODE();
}
bool TCfgLibraries::InitRights(TSh_Init *init) {
    return Sh_Initialize(init);
}
bool TCfgLibraries::CheckAction(const std::string &action, uint8_t askLogin, uint8_t interactive) {
    return Sh_CheckAction(action, askLogin, interactive);
}
std::string TCfgLibraries::UserName() {
    return Sh_GetUserName();
}
void TCfgLibraries::FreeRights() {
    if (DarivevODEBound())
        Sh_Deinitialize();
    FreeDarivevODE();
}
bool TCfgLibraries::LoadEvents() {
    return EventsDLL::LoadEventsDLL();
}
bool TCfgLibraries::InitEvents(const std::string &projectFile) {
    return EventsDLL::InitEvents(projectFile, nullptr, 0);
}
int32_t TCfgLibraries::OpenEventsGroup(const std::string &name, const std::string &password,
                                       const std::string &description) {
    return EventsDLL::OpenEventsGroup(name, password, description);
}
void TCfgLibraries::AddEvent(int32_t group, const std::string &text, const std::string &user) {
    EventsDLL::AddEvent(group, text, user, 0);
}
void TCfgLibraries::FreeEvents() {
    EventsDLL::DeinitEvents();
    EventsDLL::FreeEventsDLL();
}
