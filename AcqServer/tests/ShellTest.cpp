#include "ServerLog.h"
#include "TfrmDASShell.h"

#include "Screenshot.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace acqserver;

TEST(ShellWindow, ShowsTheLogWithColours) {
    ServerLog::instance().clear();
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

    const QString html = TfrmDASShell::lineToHtml("a ^clr_0x0000FF|red ^clr_0xFF0000|blue");
    EXPECT_TRUE(html.contains("color:#ff0000\">red")) << html.toStdString();
    EXPECT_TRUE(html.contains("color:#0000ff\">blue")) << html.toStdString();
    shell.resize(700, 300);
    shell.show();
    QApplication::processEvents();
    EXPECT_FALSE(testing_support::grabToPng(&shell, "AcqServer_shell").empty());
}
