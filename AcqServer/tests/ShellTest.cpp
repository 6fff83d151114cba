/*
 * Checks how the shell window shows the process-wide log and how its modules menu follows a
 * ServerCore. The log test clears the shared singleton before adding its own lines. The menu test
 * fills the menu before and after loading fake modules, then reads the triggered call back from
 * the file those fakes write.
 */
#include "ServerCore.h"
#include "ServerLog.h"
#include "TestHelpers.h"
#include "TfrmDASShell.h"

#include "Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace acqserver;

TEST(ShellWindow, ShowsTheLogWithColours) {
    ServerLog::instance().clear();
    // Logged before the window exists, while the TagCalc line comes after it: the view must hold
    // both.
    ServerLog::instance().add("AcqServer", "Сервер запущен");
    TfrmDASShell shell;
    EXPECT_EQ(shell.windowTitle(), QString::fromUtf8("Оболочка СДД - RunTime Mode."));
    EXPECT_STREQ(shell.metaObject()->className(), "acqserver::TfrmDASShell");
    ServerLog::instance().add("TagCalc", "^clr_0x0000FF|Каталог паспортов не прочитан");
    QApplication::processEvents();
    const QString text = shell.logView()->toPlainText();
    EXPECT_TRUE(text.contains(QString::fromUtf8("AcqServer: Сервер запущен")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("TagCalc: Каталог паспортов не прочитан")));
    EXPECT_FALSE(text.contains("^clr_"));

    // The log's tag has red in the lowest byte and HTML has it in the highest: 0x0000FF becomes
    // #ff0000, 0xFF0000 becomes #0000ff.
    const QString html = TfrmDASShell::lineToHtml("a ^clr_0x0000FF|red ^clr_0xFF0000|blue");
    EXPECT_TRUE(html.contains("color:#ff0000\">red")) << html.toStdString();
    EXPECT_TRUE(html.contains("color:#0000ff\">blue")) << html.toStdString();
    shell.resize(700, 300);
    shell.show();
    QApplication::processEvents();
    EXPECT_FALSE(testing_support::grabToPng(&shell, "AcqServer_shell").empty());
}

TEST(ShellWindow, ModulesMenuOpensTheChosenModulesWindow) {
    testing_support::TempProject project;
    acqtest::ProgramFolder program;
    acqtest::CallRecord calls;
    program.add("Full", "TagCalc.so");
    program.add("Full", "MODS/Kestrun/Kestrun.so");
    project.writeText("AcqServer/MODS.ini", "[Kestrun]\r\nFileName=Kestrun.dll\r\nDescription=Резервирование\r\n");
    ServerCore core;
    core.setProgramFolder(program.path());
    core.setProject(project.projectFile(), 0);
    TfrmDASShell shell;
    shell.setServer(&core);
    shell.fillModulesMenu();
    ASSERT_EQ(shell.modulesMenu()->actions().size(), 1);
    // With no module loaded the menu still has one entry, a disabled one.
    EXPECT_FALSE(shell.modulesMenu()->actions()[0]->isEnabled());

    core.loadModules();
    shell.fillModulesMenu();
    const auto actions = shell.modulesMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "1: TagCalc");
    EXPECT_EQ(actions[1]->text(), QString::fromUtf8("5: Kestrun - Резервирование"));
    actions[1]->trigger();
    // Equality with a one-element list also proves that the TagCalc fake got no such call.
    EXPECT_EQ(calls.modulesCalled("WINDOWINFOPROCESS"), std::vector<std::string>{"Kestrun"});
}
