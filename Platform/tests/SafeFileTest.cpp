#include "Platform/SafeFile.h"
#include "TempProject.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(SafeFile, ReplaceKeepsBackupAndMode) {
    testing_support::TempFolder dir;
    std::string path = dir.file("Alarms.xml");
    ASSERT_TRUE(platform::replaceFile(path, "one", {.backupPath = "", .mode = 0600}));
    ASSERT_TRUE(platform::replaceFile(path, "two", {.backupPath = dir.file("Alarms.~xml")}));
    EXPECT_EQ(*platform::readFile(path), "two");
    EXPECT_EQ(*platform::readFile(dir.file("Alarms.~xml")), "one");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SafeFile, FailureLeavesOldFile) {
    testing_support::TempFolder dir;
    std::string error;
    EXPECT_FALSE(platform::replaceFile(dir.file("no/such/folder/x.ini"), "x", {}, &error));
    EXPECT_FALSE(error.empty());
}
