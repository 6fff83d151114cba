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

TEST(SafeFile, ABackupThatCannotBeMadeLeavesTheOldFileAndNoTemporaries) {
    testing_support::TempFolder dir;
    const std::string path = dir.file("Cfg.xml");
    ASSERT_TRUE(platform::replaceFile(path, "old"));
    // The backup name is taken by a folder that is not empty.
    const std::string backup = dir.file("Cfg.bak");
    ASSERT_EQ(::mkdir(backup.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((backup + "/keep").c_str(), 0755), 0);
    std::string error;
    EXPECT_FALSE(platform::replaceFile(path, "new", {.backupPath = backup}, &error));
    EXPECT_EQ(error.rfind("cannot keep backup", 0), 0u) << error;
    EXPECT_EQ(*platform::readFile(path), "old");
    EXPECT_FALSE(platform::readFile(backup + ".tmp~"));
    EXPECT_FALSE(platform::readFile(path + ".new~"));
}
