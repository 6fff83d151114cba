#pragma once
// Binding of the rights library Zuzudaz for the programs that check actions themselves (the HMI,
// the analysis program, the alarm configurator). Nine exports, all required; every routine keeps
// exceptions in and shows nothing. Texts are UTF-8 here and windows-1251 at the library.
#include <cstdint>
#include <string>

#include "ZuzudazDll.h"

// Full path of the loaded library; empty while none is loaded. The caller puts it into
// TSh_Init::LibFile.
extern std::string DLL_FileName;
// The acting user as read after the last Sh_CheckAction that reached the library.
extern std::string LocalUserName;

// Loads the rights library Zuzudaz.so from the program folder and binds the nine exports. A missing
// export gives false and keeps the library loaded until FreeDarivevODE; a second call loads and
// binds again.
bool LoadDarivevODE();
// The same with the library file given (a test seam; the HMI loads from its program folder).
bool LoadDarivevODEFrom(const std::string &file);

// INITIALIZE with the caller's record, which must outlive the initialisation; on 0 the record's
// OkValue becomes the granted value.
bool Sh_Initialize(TSh_Init *init);
// True exactly when a granted value exists and CHECKACTION answers it; then LocalUserName is
// refreshed.
bool Sh_CheckAction(const std::string &action, uint8_t askLogin, uint8_t interactive);
bool Sh_RegisterAction(const std::string &action, const std::string &description, uint32_t icon);
bool Sh_IsActionRegistered(const std::string &action);
void Sh_Setup();
std::string Sh_GetUserName();
std::string Sh_GetBaseUserName();
bool Sh_ChangeUser();
// DEINITIALIZE; the granted value is dropped whatever the answer.
bool Sh_Deinitialize();
// Sh_Deinitialize when bound, then unloads; true when no library is left loaded.
bool FreeDarivevODE();
// Whether the nine exports are bound.
bool DarivevODEBound();
