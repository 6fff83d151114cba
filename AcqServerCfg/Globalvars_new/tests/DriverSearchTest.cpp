// The driver search over the program folder's Drivers/ folder.
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

using namespace cfgtest;

namespace {

// Joins each record as "file|name" and sorts, so the comparison below does not depend on the order
// in which the search meets the folders.
std::vector<std::string> names(const std::vector<MDDInfo> &infos) {
    std::vector<std::string> out;
    for (const MDDInfo &i : infos)
        out.push_back(i.LibraryFile + "|" + i.LibraryName);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(DriverSearch, TheFirstCompleteDriverOfEachSubfolder) {
    ProgramFolder program;
    // One folder with an incomplete library beside a complete one, whatever the order.
    program.addDriver("SimDriverNoReadTag", "Drivers/Mixed/Incomplete.so");
    program.addDriver("SimDriverRequired", "Drivers/Mixed/Complete.so");
    program.addDriver("SimDriver", "Drivers/Simulator/SimDriver.so");
    program.addDriver("SimDriverBadName", "Drivers/BadName/SimDriverBadName.so");
    program.addDriver("SimDriver", "Drivers/Loose.so");               // not in a subfolder
    program.addDriver("SimDriver", "Drivers/Other/SimDriver.so.txt"); // no ".so" name
    TestHost host(program.path(), {});
    std::vector<std::string> status;
    SplashStatus = [&](const std::string &s) { status.push_back(s); };
    MODULE m(&host.host);
    EXPECT_TRUE(FindDriverLibraries(&m));
    // The callback holds a reference to the local status vector, so it is cleared before the
    // vector goes out of scope.
    SplashStatus = {};
    // Mixed gives one entry, Other and the loose library give none. BadName stays in the list: the
    // text about the failed GetNameLib call takes the place of its name.
    EXPECT_EQ(names(DriverInfos),
              (std::vector<std::string>{"Drivers\\BadName\\SimDriverBadName.so|ИСКЛЮЧЕНИЕ В ФУНКЦИИ 'GetNameLib'",
                                        "Drivers\\Mixed\\Complete.so|Имитатор устройств",
                                        "Drivers\\Simulator\\SimDriver.so|Имитатор устройств"}));
    // Mixed, Simulator, BadName and Other: a subfolder counts even if no driver was found in it,
    // while Loose.so adds nothing.
    EXPECT_EQ(DriverFolders.size(), 4u);
    EXPECT_FALSE(m.IsLoaded()) << "each library is unloaded again";
    EXPECT_FALSE(m.Initialised);
    bool shown = false;
    for (const std::string &s : status)
        shown = shown || s == "Модуль \"" + program.path() + "Drivers/Simulator/SimDriver.so\"";
    EXPECT_TRUE(shown);
}

TEST(DriverSearch, NoDriversFolderOrNoDriver) {
    ProgramFolder empty;
    TestHost host(empty.path(), {});
    MODULE m(&host.host);
    EXPECT_FALSE(FindDriverLibraries(&m));
    EXPECT_TRUE(DriverFolders.empty());
    EXPECT_TRUE(DriverInfos.empty());
    // The same module searches a second time. Sub is now counted as a folder, but its only library
    // is incomplete, so the result is still false.
    empty.addDriver("SimDriver", "Drivers/Loose.so");
    empty.addDriver("SimDriverNoReadTag", "Drivers/Sub/Incomplete.so");
    EXPECT_FALSE(FindDriverLibraries(&m));
    EXPECT_EQ(DriverFolders.size(), 1u);
}

} // namespace
