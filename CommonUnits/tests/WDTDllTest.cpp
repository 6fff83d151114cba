#include "WDTDll.h"

#include "BindingTestSupport.h"
#include "ScramblePassword.h"

#include <gtest/gtest.h>

using namespace bindings_test;

namespace {

TEST(WDTBinding, InitialisesWithPathConfigurationAndFlagAndCallsTheDialogEntries) {
    CallLog calls;
    {
        TWDT w;
        w.SetLibraryFolder(stubFolder("wdt_full"));
        w.MessageMode = mmSilent;
        w.Config = "0A1B";
        ASSERT_TRUE(w.Connect());
        EXPECT_TRUE(w.Initialised);
        ASSERT_NE(w.GETSTATUS, nullptr);
        EXPECT_NE(w.SETTIMEOUT(25), 0);
        EXPECT_NE(w.START(), 0);
        const void *data = nullptr;
        int32_t size = 0;
        w.GETCONFIG(&data, &size);
        ASSERT_EQ(size, 4);
        EXPECT_EQ(BytesToHex(data, size), "01AB007F");
        EXPECT_NE(w.STOP(), 0);
    }
    EXPECT_EQ(calls.lines(), (std::vector<std::string>{"INITIALIZE WDT.so|0A1B|1", "SETTIMEOUT 25", "START",
                                                       "GETCONFIG", "STOP", "DEINITIALIZE"}));
}

TEST(WDTBinding, GetStatusIsOptionalTheOthersRequired) {
    struct Case {
        const char *folder;
        bool connects;
    } cases[] = {{"wdt_nostatus", true}, {"wdt_nostop", false}, {"wdt_none", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        TWDT w;
        w.SetLibraryFolder(stubFolder(c.folder));
        w.MessageMode = mmSilent;
        EXPECT_EQ(w.Connect(), c.connects);
        if (c.connects)
            EXPECT_EQ(w.GETSTATUS, nullptr);
    }
    // An INITIALIZE that fails leaves the binding unconnected.
    ScopedEnv result("STUB_INIT_RESULT", "-1");
    TWDT w;
    w.SetLibraryFolder(stubFolder("wdt_full"));
    w.MessageMode = mmErrorList;
    EXPECT_FALSE(w.Connect());
    EXPECT_FALSE(w.Initialised);
    EXPECT_EQ(w.ErrorList, std::vector<std::string>{TModuleShell::TextInitFailed});
}

} // namespace
