#include "VersionInfo.h"

#include "Platform/SafeFile.h"
#include "TempProject.h"

#include <gtest/gtest.h>

namespace {

std::string lib(const std::string &name) {
    return std::string(VERAN_BIN_DIR) + "/testmods/version/" + name + ".so";
}

TEST(VersionInfo, ReadsTheBlockTheBuildWroteIntoTheFile) {
    TVersionInfo v(lib("Versioned"));
    EXPECT_EQ(v.GetFileDescription(), "Модуль проверки версии");
    EXPECT_EQ(v.GetInternalName(), "Versioned");
    EXPECT_EQ(v.GetLocalValue("FileVersion"), "3.0.1.7");
    EXPECT_EQ(v.GetLocalValue("Comments"), "");
    EXPECT_EQ(v.TranslationKey(), "041904e3");
    std::string_view t;
    ASSERT_TRUE(v.GetValue("\\VarFileInfo\\Translation", t));
    EXPECT_EQ(t, std::string_view("\x19\x04\xe3\x04", 4));

    // Another file after a read: the next read loads that one.
    v.SetFileName(lib("Plain"));
    EXPECT_THROW(v.GetFileDescription(), EVersionInfo);
}

TEST(VersionInfo, FilesWithoutABlockRaiseTheTwoErrors) {
    testing_support::TempFolder dir;
    auto text = [](TVersionInfo &v) {
        try {
            v.Init();
        } catch (const EVersionInfo &e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    TVersionInfo plain(lib("Plain"));
    EXPECT_EQ(text(plain), "Error in detecting VersionInfo size!");
    TVersionInfo missing(dir.file("none.so"));
    EXPECT_EQ(text(missing), "Error in detecting VersionInfo size!");

    // A truncated copy: the section table lies beyond the end.
    const std::string whole = *platform::readFile(lib("Versioned"));
    ASSERT_TRUE(platform::replaceFile(dir.file("cut.so"), whole.substr(0, whole.size() / 2)));
    TVersionInfo cut(dir.file("cut.so"));
    EXPECT_EQ(text(cut), "Error in detecting VersionInfo size!");

    // A block whose size field lies: the second error.
    std::string bad = whole;
    const size_t at = bad.find("VVB1");
    ASSERT_NE(at, std::string::npos);
    bad[at + 4] = static_cast<char>(bad[at + 4] + 1);
    ASSERT_TRUE(platform::replaceFile(dir.file("bad.so"), bad));
    TVersionInfo broken(dir.file("bad.so"));
    EXPECT_EQ(text(broken), "Error in detecting VersionInfo!");
}

} // namespace
