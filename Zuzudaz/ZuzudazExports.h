#pragma once
// C signatures of the exports of Zuzudaz.so and its result codes. The init record TSh_Init and the
// callback type come with the library's binding.
#include "CommonUnits/ZuzudazDll.h"

#include <cstdint>

extern "C" {
// Window handle passed first to every export: the caller's QWidget address or its native window id
// (0 when there is none); the library only uses it to find a parent for its dialogs.
typedef intptr_t TZWindow;

typedef int32_t (*TZuzudazInitialize)(TZWindow, const TSh_Init *);
typedef int32_t (*TZuzudazDeinitialize)(TZWindow);
typedef int32_t (*TZuzudazCheckAction)(TZWindow, const char *action, uint8_t askLogin, uint8_t interactive);
typedef const char *(*TZuzudazGetUserName)(TZWindow); // GETUSERNAME, GETBASEUSERNAME, GETUSERPASSWORD
typedef int32_t (*TZuzudazWindowFunc)(TZWindow);      // SETUP, CHANGEUSER, DROPUSER, LOGIN, PERMISSIONS_SETUP
typedef int32_t (*TZuzudazRegisterAction)(TZWindow, const char *action, const char *description, int32_t icon);
typedef int32_t (*TZuzudazActionFunc)(TZWindow, const char *action); // ISACTREGISTERED, DELETEACTION
typedef int32_t (*TZuzudazGetGroupList)(char ***list);
typedef int32_t (*TZuzudazGetUserList)(const char *group, char ***list);
typedef int32_t (*TZuzudazFreeMem)(char ***list, int32_t count);
// The same for a named application of the process (INITIALIZE of another application keeps the
// sessions there are; the exports above answer for the first one initialised).
typedef int32_t (*TZuzudazDeinitializeOf)(TZWindow, const char *appId);
typedef int32_t (*TZuzudazCheckActionOf)(TZWindow, const char *appId, const char *action, uint8_t askLogin,
                                         uint8_t interactive);
typedef const char *(*TZuzudazGetUserNameOf)(TZWindow, const char *appId); // GETUSERNAMEOF, GETBASEUSERNAMEOF
typedef int32_t (*TZuzudazRegisterActionOf)(TZWindow, const char *appId, const char *action,
                                            const char *description, int32_t icon);
typedef int32_t (*TZuzudazActionFuncOf)(TZWindow, const char *appId, const char *action); // ISACTREGISTEREDOF
} // extern "C"

namespace zuzudaz {
// The largest OkValue the library accepts.
constexpr int32_t kMaxOkValue = 4194303;
// CHECKACTION answers other than OkValue.
constexpr int32_t kRefused = -1;
constexpr int32_t kLoginFailed = -2;
constexpr int32_t kException = -3;
} // namespace zuzudaz
