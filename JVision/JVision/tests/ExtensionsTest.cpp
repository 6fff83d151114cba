// Extension packages: the list file, its rebuild, the start, notification and end of each
// extension, and the alarm and trend hooks they offer.
#include "JVisionTestSupport.h"

#include "AlarmUnit.h"
#include "AutoLoadedBpl.h"
#include "CommandLine.h"
#include "Globals.h"
#include "JVisionFakeHost.h"
#include "TrendUnit.h"
#include "XmlFiles.h"

#include "Platform/SafeFile.h"

#include <QMenu>
#include <gtest/gtest.h>

namespace {

QString calls(TAutoLoadedBPL &e) {
    auto f = e.Module.function<const char *(*)()>("TESTEXTENSION_CALLS");
    return f ? QString::fromUtf8(f()) : QString();
}

void clearCalls(TAutoLoadedBPL &e) {
    if (auto f = e.Module.function<void (*)()>("TESTEXTENSION_CLEAR"))
        f();
}

std::string listFile(const jvtest::PackageFolder &folder) {
    return platform::readFile(QFile::encodeName(folder.catalogueFolder() + "AutoLoadedBplList.xml").toStdString())
        .value_or("");
}

} // namespace

TEST(Extensions, RegistrationRunAndTheList) {
    jvtest::PackageFolder folder({"TestExtension", "TestObjects", "BrokenNoExport"});
    jvtest::LogLines log;
    TAutoLoadedBPLList list;
    LoadAutoLoadedBplList(list, folder.packageFolder());
    // Object packages pass unnoticed; the extension comes with its Cyrillic description.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->FileName, QStringLiteral("TestExtension.so"));
    EXPECT_EQ(list[0]->Description, QStringLiteral("Тестовое расширение: журнал вызовов"));
    EXPECT_TRUE(list[0]->Enabled);
    EXPECT_FALSE(list[0]->Module.isLoaded());
    const std::string written = listFile(folder);
    EXPECT_NE(written.find("<AutoLoadedBpl FileName=\"TestExtension.so\">"), std::string::npos) << written;
    EXPECT_NE(written.find("<Description>Тестовое расширение: журнал вызовов</Description>"), std::string::npos);

    // An existing list is read as it is (no run); a root without children is a valid empty list.
    platform::replaceFile((folder.catalogueFolder() + "AutoLoadedBplList.xml").toStdString(),
                          "<AutoLoadedBplList/>");
    TAutoLoadedBPLList empty;
    LoadAutoLoadedBplList(empty, folder.packageFolder());
    EXPECT_TRUE(empty.empty());
    // RegAL rebuilds it.
    jv::setCommandLine(jv::CommandLine(QStringList{"/RegAL"}));
    TAutoLoadedBPLList rebuilt;
    LoadAutoLoadedBplList(rebuilt, folder.packageFolder());
    jv::setCommandLine(jv::CommandLine(QStringList{}));
    EXPECT_EQ(rebuilt.size(), 1u);
    EXPECT_EQ(listFile(folder), written);

    // Reading: any child name, missing values empty and false, file names that are not plain
    // skipped.
    platform::replaceFile((folder.catalogueFolder() + "AutoLoadedBplList.xml").toStdString(),
                          "<AutoLoadedBplList><X FileName=\"TestExtension.so\"/><AutoLoadedBpl FileName=\"../evil.so\">"
                          "<Enabled>True</Enabled></AutoLoadedBpl></AutoLoadedBplList>");
    TAutoLoadedBPLList read;
    LoadAutoLoadedBplList(read, folder.packageFolder());
    ASSERT_EQ(read.size(), 1u);
    EXPECT_FALSE(read[0]->Enabled);
    EXPECT_EQ(read[0]->Description, QString());
    EXPECT_TRUE(log.contains("../evil.so"));
}

TEST(Extensions, FalseAnswerNamedInTheWarning) {
    jvtest::PackageFolder folder({"TestExtension"});
    ::setenv("TESTEXTENSION_REFUSE", "1", 1);
    jvtest::LogLines log;
    TAutoLoadedBPLList list;
    LoadAutoLoadedBplList(list, folder.packageFolder());
    ::unsetenv("TESTEXTENSION_REFUSE");
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(log.contains("Ошибка при регистрации автозагружаемой библиотеки TestExtension.so : \n\rФункция "
                             "инициализации возвратила ошибку"));
}

TEST(Extensions, StartNotifyEnd) {
    jvtest::PackageFolder folder({"TestExtension", "TestExtensionB"});
    testing_support::FakeHost host;
    QMenu plugIns, adjust;
    TAutoLoadedBPLList &list = AutoLoadedBPLs();
    LoadAutoLoadedBplList(list, folder.packageFolder());
    ASSERT_EQ(list.size(), 2u);
    // B is disabled: neither loaded nor notified.
    list[1]->Enabled = false;
    for (auto &e : list)
        if (e->Enabled && e->LoadPackage())
            ASSERT_TRUE(e->InitExtension(&host, &plugIns, &adjust));
    EXPECT_FALSE(list[1]->Module.isLoaded());
    TAutoLoadedBPL &a = *list[0];
    EXPECT_TRUE(calls(a).contains("INIT host menu menu"));
    ASSERT_EQ(plugIns.actions().size(), 1);
    EXPECT_EQ(plugIns.actions()[0]->text(), QStringLiteral("Тестовое расширение"));
    // It offered the alarm hooks and the trend hook.
    EXPECT_TRUE(AlarmExtensionBound());
    EXPECT_TRUE(TrendBound());
    clearCalls(a);
    NotifyAutoLoadedBpls(nbWorkMode);
    NotifyAutoLoadedBpls(nbTransparencyChanged);
    EXPECT_EQ(calls(a), QStringLiteral("NOTIFY 0\nNOTIFY 2\n"));

    // The alarm extension: its records, acknowledgements, the change callback (code 4).
    TAlarm alarm{};
    EXPECT_TRUE(GetPasspAlarmState(TPasspHead{1, 1, 0, 7}, alarm));
    EXPECT_EQ(alarm.Active, 1);
    EXPECT_EQ(alarm.Acknowledged, 0);
    EXPECT_FALSE(GetPasspAlarmState(TPasspHead{1, 1, 0, 9}, alarm));
    EXPECT_TRUE(IsPasspAlarmActive(TParamAddr{1, 1, 0, 7}));
    EXPECT_FALSE(IsPasspAlarmActive(TParamAddr{1, 1, 0, 8})); // acknowledged
    EXPECT_EQ(CheckBackPassport(TPasspHead{1, 1, 0, 7}, true), 1);
    clearCalls(a);
    jv::Program().AdjustMode = true;
    bool refreshed = false;
    AlarmHooks().notifyVisibleMnemos = [&](int32_t) { refreshed = true; };
    RequestAllAlarms(); // the extension answers through the change callback
    EXPECT_FALSE(refreshed); // set-up mode refreshes no mimic
    EXPECT_TRUE(calls(a).contains("NOTIFY 4"));
    jv::Program().AdjustMode = false;
    RequestAllAlarms();
    EXPECT_TRUE(refreshed);
    jv::Program().PlaybackMode = true;
    EXPECT_TRUE(GetPasspAlarmState(TPasspHead{1, 1, 0, 7}, alarm));
    EXPECT_EQ(alarm.Active, 0);
    EXPECT_EQ(CheckBackPassport(TPasspHead{1, 1, 0, 7}, true), 0);
    jv::Program().PlaybackMode = false;
    AlarmHooks().notifyVisibleMnemos = nullptr;

    const TPasspHead heads[2] = {{1, 1, 0, 5}, {1, 1, 0, 6}};
    EXPECT_TRUE(ShowTrendThroughExtension(heads, 2, 1, 2, 3));
    EXPECT_TRUE(calls(a).contains("SHOWTREND 2 5 1 2 3"));

    // The end: DEINIT, no more notifications, the hooks released, the package still mapped.
    for (auto &e : list) {
        e->DeinitExtension();
        e->UnloadPackage();
    }
    EXPECT_FALSE(AlarmExtensionBound());
    EXPECT_FALSE(TrendBound());
    EXPECT_TRUE(jvtest::mappedInProcess("TestExtension.so"));
    list.clear();
}

TEST(Extensions, FirstAcceptingAlarmExtensionWins) {
    jvtest::PackageFolder folder({"TestExtension", "TestExtensionB"});
    testing_support::FakeHost host;
    TAutoLoadedBPL a, b;
    a.FileName = "TestExtension.so";
    b.FileName = "TestExtensionB.so";
    ASSERT_TRUE(a.LoadPackage() && b.LoadPackage());
    // The first refuses the role: the second takes it.
    ::setenv("TESTEXTENSION_NOALARM", "1", 1);
    ASSERT_TRUE(a.InitExtension(&host, nullptr, nullptr));
    ::unsetenv("TESTEXTENSION_NOALARM");
    EXPECT_FALSE(AlarmExtensionBound());
    ASSERT_TRUE(b.InitExtension(&host, nullptr, nullptr));
    EXPECT_TRUE(AlarmExtensionBound());
    a.DeinitExtension(); // not the bound one
    EXPECT_TRUE(AlarmExtensionBound());
    b.DeinitExtension();
    EXPECT_FALSE(AlarmExtensionBound());
}

TEST(Extensions, PackageOfBothKinds) {
    jvtest::PackageFolder folder({"TestExtension"});
    ASSERT_TRUE(LoadMOClassList());
    EXPECT_NE(LoadedMOClasses().FindByClassName("TTestExtObject"), nullptr);
    TAutoLoadedBPLList list;
    LoadAutoLoadedBplList(list, folder.packageFolder());
    EXPECT_EQ(list.size(), 1u);
}
