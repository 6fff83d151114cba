// The report menu over real plug-in files: the test plug-in copied into a project's JReports
// folder and into a program folder, loaded as the program loads them.
#include "Rpt_Plugins.h"

#include "ASCUEaddonUnit.h"
#include "TempProject.h"

#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string testPlugin() { return testing_support::binDir() + "/rpt-test/RptTest.so"; }

void place(const fs::path &folder, const std::string &name, fs::perms folderPerms) {
    fs::create_directories(folder);
    fs::copy_file(testPlugin(), folder / name, fs::copy_options::overwrite_existing);
    fs::permissions(folder / name, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder, folderPerms);
}

QStringList texts(QMenu *m) {
    QStringList out;
    for (QAction *a : m->actions())
        out << (a->isSeparator() ? QString("-") : a->text());
    return out;
}

TEST(RptPlugins, MenuFromTheProjectFolderAndTheProgramFolder) {
    testing_support::TempProject project;
    testing_support::TempFolder program;
    std::vector<std::string> log;
    const int sink = platform::log::addSink([&](platform::log::Level, const std::string &t) { log.push_back(t); });
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    RptProgramFolder = program.path();
    TVTAscue *tree = nullptr;
    TVTAscue **treeRef = &tree;
    TASCUEAddonInit api{};

    // Nothing anywhere: the menu stays disabled.
    QMenu none("Отчеты");
    AddSubmenu(&none, treeRef, &api, project.projectFile());
    EXPECT_FALSE(none.menuAction()->isEnabled());
    EXPECT_FALSE(IfAnyReport());

    // A group-writable JReports folder: its plug-in is refused with a log line.
    const fs::path jreports = fs::path(project.folder()) / "JReports";
    place(jreports, "RptTest.so", open | fs::perms::group_write);
    QMenu menu("Отчеты");
    AddSubmenu(&menu, treeRef, &api, project.projectFile());
    EXPECT_TRUE(menu.menuAction()->isEnabled());
    EXPECT_EQ(FillDllList(), 0);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("пропущен"), std::string::npos) << log.back();
    DoSubMenu(&menu);
    EXPECT_EQ(texts(&menu), QStringList{"-"});

    // Safe folder, the same file name in the program folder and a library without the exports.
    fs::permissions(jreports, open);
    place(program.path(), "RptTest.so", open);
    fs::copy_file(testing_support::binDir() + "/InputDialogPlugin.so", fs::path(program.path()) / "RptNone.so");
    EXPECT_EQ(FillDllList(), 1);
    DoSubMenu(&menu);
    ASSERT_EQ(texts(&menu), (QStringList{"-", "Группа А", "Группа Б"}));
    QMenu *a = menu.actions()[1]->menu(), *b = menu.actions()[2]->menu();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(texts(a), QStringList{"Отчет: Группа А"});
    // The report list is not emptied between the groups of one plug-in.
    EXPECT_EQ(texts(b), (QStringList{"Отчет: Группа А", "Отчет: Группа Б"}));
    DoSubMenu(&menu); // filled once
    EXPECT_EQ(menu.actions().size(), 3);

    platform::Module self;
    ASSERT_TRUE(self.load((jreports / "RptTest.so").string())) << self.error();
    auto state = self.function<void (*)(int *, int *, void **, void **, const char **)>("RptTestState");
    ASSERT_TRUE(state);
    int getReports = 0, reports = 0;
    void *gotTree = nullptr, *gotApi = nullptr;
    const char *gotProject = nullptr;
    state(&getReports, &reports, &gotTree, &gotApi, &gotProject);
    EXPECT_EQ(getReports, 2);
    EXPECT_EQ(gotTree, treeRef);
    EXPECT_EQ(gotApi, &api);
    EXPECT_EQ(std::string(gotProject), project.projectFile());
    Allow = 1;
    b->actions()[1]->trigger();
    state(&getReports, &reports, &gotTree, &gotApi, &gotProject);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(Allow, 0); // the plug-in changed the host's flag
    Allow = 1;

    platform::log::removeSink(sink);
    RptProgramFolder.clear();
}

} // namespace
