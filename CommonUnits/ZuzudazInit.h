#pragma once
// The rights init record handed to the rights library's INITIALIZE, and the C signatures of the
// library's exports. Shared only between our own modules, so the pointers (and the window handle)
// take the platform's pointer size; texts are zero-terminated windows-1251.
#include <cstddef>
#include <cstdint>

extern "C" {

// Window handle passed first to every export: the caller's QWidget address or its native window id
// (0 when there is none); the library only uses it to find a parent for its dialogs.
typedef uintptr_t TZWindow;

// Called with the new user's name after the current user changed, on the thread that initialised
// the library.
typedef void (*TCB_UserChange)(const char *userName);

#pragma pack(push, 1)
struct TSh_Init {
    TZWindow hApplication;         // the calling program's application window
    const char *ProjFile;          // full name of the project file
    const char *LibFile;           // full path of the rights library
    uint8_t MessageEnable;         // non-zero: the library may show its own dialogs and messages
    uint8_t WaitShow;              // passed through
    const char *Appl_ID;           // application name under which the program's actions are registered
    void *pcsIB;                   // the host's database lock, or null (the library does not need it)
    TCB_UserChange CB_UserChange;  // or null
    int32_t OkValue;               // what CHECKACTION answers for a granted action (0 to 4194303)
};
#pragma pack(pop)
static_assert(sizeof(TSh_Init) == 6 * sizeof(void *) + 2 + 4, "TSh_Init is packed");
static_assert(offsetof(TSh_Init, MessageEnable) == 3 * sizeof(void *), "TSh_Init layout");
static_assert(offsetof(TSh_Init, OkValue) == 6 * sizeof(void *) + 2, "TSh_Init layout");

// Exports of Zuzudaz.so.
typedef int32_t (*TZuzudazInitialize)(TZWindow, const TSh_Init *);
typedef int32_t (*TZuzudazDeinitialize)(TZWindow);
typedef int32_t (*TZuzudazCheckAction)(TZWindow, const char *action, uint8_t askLogin, uint8_t interactive);
typedef const char *(*TZuzudazGetUserName)(TZWindow);      // GETUSERNAME, GETBASEUSERNAME, GETUSERPASSWORD
typedef int32_t (*TZuzudazWindowFunc)(TZWindow);           // SETUP, CHANGEUSER, DROPUSER, LOGIN, PERMISSIONS_SETUP
typedef int32_t (*TZuzudazRegisterAction)(TZWindow, const char *action, const char *description, uint32_t icon);
typedef int32_t (*TZuzudazActionFunc)(TZWindow, const char *action);  // ISACTREGISTERED, DELETEACTION
typedef int32_t (*TZuzudazGetGroupList)(char ***list);
typedef int32_t (*TZuzudazGetUserList)(const char *group, char ***list);
typedef int32_t (*TZuzudazFreeMem)(char ***list, int32_t count);

} // extern "C"

namespace zuzudaz {
// The largest OkValue the library accepts.
constexpr int32_t kMaxOkValue = 4194303;
// CHECKACTION answers other than OkValue.
constexpr int32_t kRefused = -1;
constexpr int32_t kLoginFailed = -2;
constexpr int32_t kException = -3;
} // namespace zuzudaz
