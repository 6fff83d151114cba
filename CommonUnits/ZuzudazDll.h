#pragma once
// Binding of the rights library Zuzudaz and its init record.
#include <cstdint>
#include <string>

#include "ModuleShell.h"

// User-change callback: the new user's name (windows-1251).
typedef void (*TCB_UserChange)(const char *newUser);

#pragma pack(push, 1)
// Init record handed to INITIALIZE. Texts are windows-1251 and stay owned by the caller while the
// library is initialised. Holds pointers: shared only between our own modules.
struct TSh_Init {
    intptr_t hApplication;
    const char *ProjFile;
    const char *LibFile;
    uint8_t MessageEnable;
    uint8_t WaitShow;
    const char *Appl_ID;
    void *pcsIB; // host's critical section for database access, or null
    TCB_UserChange CB_UserChange;
    int32_t OkValue;
};
#pragma pack(pop)

// The programs that carry the binding differ in the names they need.
enum class TZuzudazVariant {
    EventViewer,  // 11 required, LOGIN, CHANGEUSER, PERMISSIONS_SETUP optional
    Journals,     // 14 required (+ GETGROUPLIST, GETUSERLIST, FREEMEM), same 3 optional; registers InputIndicators
    JournalCode,  // as Journals, without the registration
    ServerConfig, // INITIALIZE, DEINITIALIZE, CHECKACTION, SETUP, GETUSERNAME, GETBASEUSERNAME, GETUSERPASSWORD,
                  // DROPUSER
    ReportBuilder // nine names, all required, texts of its own
};

class TZuzudaz : public TModuleShell {
  public:
    typedef int32_t (*TInitialize)(intptr_t window, TSh_Init *init);
    typedef int32_t (*TWindowProc)(intptr_t window);
    typedef int32_t (*TCheckAction)(intptr_t window, const char *action, uint8_t askLogin, uint8_t interactive);
    typedef const char *(*TGetText)(intptr_t window);
    typedef int32_t (*TRegisterAction)(intptr_t window, const char *name, const char *description, int32_t icon);
    typedef int32_t (*TActionProc)(intptr_t window, const char *name);
    typedef int32_t (*TGetGroupList)(char ***list);
    typedef int32_t (*TGetUserList)(const char *group, char ***list);
    typedef int32_t (*TFreeMem)(char ***list, int32_t count);
    // The entries for a named application of the process.
    typedef int32_t (*TWindowProcOf)(intptr_t window, const char *appId);
    typedef int32_t (*TCheckActionOf)(intptr_t window, const char *appId, const char *action, uint8_t askLogin,
                                      uint8_t interactive);
    typedef const char *(*TGetTextOf)(intptr_t window, const char *appId);
    typedef int32_t (*TRegisterActionOf)(intptr_t window, const char *appId, const char *name,
                                         const char *description, int32_t icon);
    typedef int32_t (*TActionProcOf)(intptr_t window, const char *appId, const char *name);

    explicit TZuzudaz(const std::string &projectFile, TZuzudazVariant variant = TZuzudazVariant::ServerConfig);
    ~TZuzudaz() override;

    // True when the library grants the action: the binding is initialised, CHECKACTION answers the
    // granted value and the library refuses a probe action that no program registers.
    bool CheckAction(intptr_t window, const std::string &action, bool interactive);
    // The acting user's name (empty before initialisation).
    std::string GetUserName(intptr_t window = 0);
    std::string GetBaseUserName(intptr_t window = 0);

    TZuzudazVariant Variant;
    // Prepared by the constructor; the owner sets MessageEnable, WaitShow, pcsIB, CB_UserChange and
    // OkValue before connecting. The text and window fields are filled from the binding at connect.
    TSh_Init ShInit{};

    TInitialize INITIALIZE = nullptr;
    TWindowProc DEINITIALIZE = nullptr;
    TCheckAction CHECKACTION = nullptr;
    TWindowProc SETUP = nullptr;
    TGetText GETUSERNAME = nullptr;
    TGetText GETBASEUSERNAME = nullptr;
    TGetText GETUSERPASSWORD = nullptr;
    TWindowProc DROPUSER = nullptr;
    TRegisterAction REGISTERACTION = nullptr;
    TActionProc DELETEACTION = nullptr;
    TActionProc ISACTREGISTERED = nullptr;
    TWindowProc LOGIN = nullptr;
    TWindowProc CHANGEUSER = nullptr;
    TWindowProc PERMISSIONS_SETUP = nullptr;
    TGetGroupList GETGROUPLIST = nullptr;
    TGetUserList GETUSERLIST = nullptr;
    TFreeMem FREEMEM = nullptr;
    // Optional in every variant: where the library has them, the binding's own checks, names,
    // registration and deinitialisation go to its own application (AppName), whichever other
    // application of the process initialised the library first.
    TWindowProcOf DEINITIALIZEOF = nullptr;
    TCheckActionOf CHECKACTIONOF = nullptr;
    TGetTextOf GETUSERNAMEOF = nullptr;
    TGetTextOf GETBASEUSERNAMEOF = nullptr;
    TRegisterActionOf REGISTERACTIONOF = nullptr;
    TActionProcOf ISACTREGISTEREDOF = nullptr;

  protected:
    bool BindFunctions() override;
    void InitModule() override;
    void DeinitModule() override;
    std::string FailureText(Failure failure) const override;
    bool FreeOnBindFailure() const override { return Variant == TZuzudazVariant::ReportBuilder; }
    // The report builder's list shows its entries in red.
    std::string ErrorListEntry(const std::string &text) const override {
        return Variant == TZuzudazVariant::ReportBuilder ? text + "^clr_255|" : text;
    }

  private:
    int32_t CallCheckAction(intptr_t window, const std::string &action, uint8_t interactive);
    std::string ProjFileLib, LibFileLib, ApplIdLib; // windows-1251 copies the record points at
    std::string ProbeAction;
};
