// The rights binding of the HMI and the metering programs against the real library and stand-ins.
#include "Darivevode.h"

#include "BindingTestSupport.h"
#include "Platform/ModuleLoader.h"

#include <gtest/gtest.h>

using bindings_test::ScopedEnv;
using bindings_test::stubFolder;

namespace {
struct Unload {
    ~Unload() { FreeDarivevODE(); }
};
} // namespace

TEST(Darivevode, BindsTheRealLibraryAndRefusesIncompleteOnes) {
    Unload unload;
    ASSERT_TRUE(LoadDarivevODE()) << "Zuzudaz.so of the program folder";
    EXPECT_EQ(DLL_FileName, platform::programFolder() + "Zuzudaz.so");
    EXPECT_TRUE(DarivevODEBound());
    EXPECT_TRUE(FreeDarivevODE());
    EXPECT_EQ(DLL_FileName, "");

    for (const char *folder : {"zuzudaz_nochangeuser", "zuzudaz_nocheck"}) {
        SCOPED_TRACE(folder);
        EXPECT_FALSE(LoadDarivevODEFrom(stubFolder(folder) + "Zuzudaz.so"));
        EXPECT_FALSE(DarivevODEBound());
        // Nothing is called while unbound.
        EXPECT_FALSE(Sh_CheckAction("EditMode", 0, 255));
        EXPECT_EQ(Sh_GetUserName(), "");
        EXPECT_FALSE(Sh_ChangeUser());
        Sh_Setup();
        EXPECT_TRUE(FreeDarivevODE());
    }
    EXPECT_FALSE(LoadDarivevODEFrom(stubFolder("zuzudaz_none") + "Zuzudaz.so"));
    EXPECT_EQ(DLL_FileName, "");
}

TEST(Darivevode, GrantedOnlyForTheRecordsOkValue) {
    Unload unload;
    ASSERT_TRUE(LoadDarivevODEFrom(stubFolder("zuzudaz_full") + "Zuzudaz.so"));
    std::string project = "/tmp/project.vpr";
    TSh_Init init{};
    init.ProjFile = project.c_str();
    init.LibFile = DLL_FileName.c_str();
    init.OkValue = 4711;

    // Before initialisation nothing is granted, whatever the library says.
    {
        ScopedEnv answer("STUB_CHECK_ANSWER", "4711");
        EXPECT_FALSE(Sh_CheckAction("EditMode", 0, 255));
    }
    ASSERT_TRUE(Sh_Initialize(&init));
    std::string user;
    EXPECT_TRUE(Sh_CheckAction("EditMode", 0, 255, &user));
    EXPECT_EQ(user, "Оператор");
    EXPECT_EQ(LocalUserName(), "Оператор");
    EXPECT_FALSE(Sh_CheckAction("Unregistered", 0, 255)); // the library answers -1
    {
        ScopedEnv answer("STUB_CHECK_ANSWER", "4712");
        EXPECT_FALSE(Sh_CheckAction("EditMode", 0, 255));
    }
    EXPECT_EQ(Sh_GetBaseUserName(), "ADMIN");
    EXPECT_TRUE(Sh_RegisterAction("DC", "Дискретное управление", 0));
    EXPECT_FALSE(Sh_RegisterAction("DC", "Дискретное управление", 0)); // already registered
    EXPECT_TRUE(Sh_IsActionRegistered("DC"));
    EXPECT_FALSE(Sh_IsActionRegistered("AC"));
    EXPECT_FALSE(Sh_ChangeUser()); // the stand-in cancels

    EXPECT_TRUE(Sh_Deinitialize());
    {
        ScopedEnv answer("STUB_CHECK_ANSWER", "4711");
        EXPECT_FALSE(Sh_CheckAction("EditMode", 0, 255)); // the granted value was dropped
    }
    // Initialised again, as the HMI does for every project.
    ASSERT_TRUE(Sh_Initialize(&init));
    EXPECT_TRUE(Sh_CheckAction("EditMode", 0, 255));

    // Freeing de-initialises once more, unloads and forgets the path; a second free does nothing.
    bindings_test::CallLog calls;
    EXPECT_TRUE(FreeDarivevODE());
    EXPECT_EQ(calls.lines(), std::vector<std::string>{"DEINITIALIZE"});
    EXPECT_EQ(DLL_FileName, "");
    EXPECT_TRUE(FreeDarivevODE());
    EXPECT_EQ(calls.lines().size(), 1u);
}
