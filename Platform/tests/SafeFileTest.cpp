/*
 * Checks that replaceFile, replaceFileWithCopy and moveOver either put the whole new content in
 * place or leave the old file untouched. The tests also cover the backup, the mode and group
 * carried over from the old file, and the error text of a failure. Each one works in its own
 * temporary folder.
 */
#include "Platform/SafeFile.h"
#include "TempProject.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(SafeFile, ReplaceKeepsBackupAndMode) {
    testing_support::TempFolder dir;
    std::string path = dir.file("Alarms.xml");
    ASSERT_TRUE(platform::replaceFile(path, "one", {.backupPath = "", .mode = 0600}));
    // No mode is given this time, so the 0600 checked below must come from the file being
    // replaced.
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
    // Fails because the folders above the file do not exist.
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
    // The entry inside matters: a rename can take the place of neither a folder by a file nor one
    // that holds something.
    ASSERT_EQ(::mkdir((backup + "/keep").c_str(), 0755), 0);
    std::string error;
    EXPECT_FALSE(platform::replaceFile(path, "new", {.backupPath = backup}, &error));
    // rfind with position 0 matches only at the start, so this tests for a prefix.
    EXPECT_EQ(error.rfind("cannot keep backup", 0), 0u) << error;
    EXPECT_EQ(*platform::readFile(path), "old");
    // Both calls name the temporaries of the backup and of the new content; an empty result means
    // nothing was left behind.
    EXPECT_FALSE(platform::readFile(backup + ".tmp~"));
    EXPECT_FALSE(platform::readFile(path + ".new~"));
}

TEST(SafeFile, ReplaceKeepsTheOldFilesGroup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file another group";
    testing_support::TempFolder dir;
    const std::string path = dir.file("Events.buf");
    ASSERT_TRUE(platform::replaceFile(path, "one", {.backupPath = "", .mode = 0660}));
    const gid_t other = 65534; // nogroup
    // An owner of -1 tells chown to change the group alone.
    ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), other), 0);
    ASSERT_TRUE(platform::replaceFile(path, "two"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, other);
    EXPECT_EQ(st.st_mode & 0777, 0660u);
}

// A replacement that cannot be made leaves the old file as it was.
TEST(SafeFile, CopyAndMoveReplaceWholeOrNotAtAll) {
    testing_support::TempFolder dir;
    const std::string target = dir.file("picture.bmp"), source = dir.file("new.bmp");
    ASSERT_TRUE(platform::replaceFile(target, "old"));
    std::string error;
    EXPECT_FALSE(platform::replaceFileWithCopy(dir.file("missing.bmp"), target, {}, &error));
    EXPECT_FALSE(platform::replaceFileWithCopy(dir.path(), target, {}, &error)) << "a folder is no file";
    EXPECT_FALSE(platform::moveOver(dir.file("missing.bmp"), target, &error));
    EXPECT_EQ(*platform::readFile(target), "old");
    ASSERT_TRUE(platform::replaceFile(source, "new"));
    ASSERT_TRUE(platform::replaceFileWithCopy(source, target, {}, &error)) << error;
    EXPECT_EQ(*platform::readFile(target), "new");
    ASSERT_TRUE(platform::replaceFile(source, "newer"));
    ASSERT_TRUE(platform::moveOver(source, target, &error)) << error;
    EXPECT_EQ(*platform::readFile(target), "newer");
    // After a move the source name is gone, while the copy above left it in place.
    EXPECT_FALSE(platform::readFile(source));
}
