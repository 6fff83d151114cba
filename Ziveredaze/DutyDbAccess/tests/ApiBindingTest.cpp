// The package's start and metering entries are exported by name from the program folder.
#include "TempProject.h"

#include "Platform/ModuleLoader.h"

#include <gtest/gtest.h>

TEST(DutyDbAccessApi, StartAndMeteringEntriesAreExportedByName) {
    platform::Module m;
    ASSERT_TRUE(m.load(testing_support::binDir() + "/DutyDbAccess.so")) << m.error();
    for (const char *name : {"INITIALIZE", "DEINITIALIZE", "INITIALIZEDUTYASCUE", "GETDUTYASCUEAPI"})
        EXPECT_NE(m.symbol(name), nullptr) << name;
    // The journal code inside stays private to the package.
    EXPECT_EQ(m.symbol("AscueShowDocRecord"), nullptr);
}
