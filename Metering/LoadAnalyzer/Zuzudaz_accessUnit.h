#pragma once
// The analysis program's rights: the rights library loaded, the project found (the first
// parameter when it is a project file, else the default project), the library initialised for
// the application "LoadAnalyzer" and its "RunApplication" granted.
#include <QStringList>
#include <functional>
#include <string>

#include "ZuzudazDll.h"

extern std::string KPFN; // the project file
extern std::string KPN;  // the project's name, or its file when it has none
extern std::string USN;  // the user at start-up
extern TSh_Init Sherif;
// The main window's receiver of user changes; empty until the program block sets it.
extern std::function<void(const std::string &NewUser)> OnUserChanged;

// The granted value agreed with the rights library (inside 0..4194303).
constexpr int32_t LoadAnalyzerOkValue = 1951;

// The rights library's user change (windows-1251 text).
void Sh_CB_UserChange(const char *NewUser);

// The whole check; false after its message was shown (the program then ends).
bool InitZuzudazAccess(const QStringList &arguments);
// Deinitialises and unloads the rights library and forgets the project.
void FreeZuzudazAccess();
