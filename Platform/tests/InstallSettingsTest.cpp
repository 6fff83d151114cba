// The installation file the set-up made beside the programs.
#include "Platform/InstallSettings.h"
#include "TempProject.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// Works on the real file beside the test programs, so a set-up must have run. That is asserted
// first, with the loader's own message as the explanation.
TEST(InstallSettings, TheSetUpsFileBesideTheProgramsReadableByGroupVeranOnly) {
    ASSERT_TRUE(install::available()) << install::missingText();
    EXPECT_EQ(install::settingsFile(), testing_support::binDir() + "/installation.ini");
    EXPECT_TRUE(install::missingText().empty());
    for (const std::string &v : {install::adminUser(), install::adminPassword(), install::readerUser(),
                                 install::readerPassword(), install::usersDbUser(), install::usersDbPassword()})
        EXPECT_FALSE(v.empty());
    EXPECT_EQ(install::readerUser(), "TPR");
    struct stat st {};
    ASSERT_EQ(::stat(install::settingsFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0007, 0u); // nobody else reads it
    // Ownership is checked only where root made the file or the test runs as root; otherwise the
    // test ends here as skipped.
    if (::geteuid() != 0 && st.st_uid != 0)
        GTEST_SKIP() << "a set-up without root leaves the file to its account";
    // 0640: the owner reads and writes, the group only reads.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_uid, 0u);
    const group *g = ::getgrgid(st.st_gid);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->gr_name, "veran");
}
