// The configuration, device, group and tag dialogs.
#include "CfgFixture.h"

#include "Screenshot.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace cfgp_test;
using platform::MessageAnswer;

// Checks the configurator's dialogs through their real widgets. Two dialogs are built and shown by
// the tests themselves; the others are opened by triggering a command. For those, a DialogAction
// naming the expected dialog must exist before the trigger, because its handler fills in and ends
// the dialog while the command is running. fired() afterwards proves that the dialog appeared, and
// the checks then compare rows, module data and texts with what was typed.
TEST_F(CfgTest, TheAddDialogListsTheDriversAndItsAboutButtonUnloadsTheLibrary) {
    programFolder = std::make_unique<ProgramFolder>();
    // A second driver without ABOUTLIB.
    QDir().mkpath(QString::fromStdString(programFolder->path() + "Drivers/Required"));
    QFile::copy(QString::fromStdString(std::string(VERAN_BIN_DIR) + "/testmods/SimDriver/SimDriverRequired.so"),
                QString::fromStdString(programFolder->path() + "Drivers/Required/SimDriverRequired.so"));
    ASSERT_TRUE(start());
    // This count also proves that the copy arrived and was accepted as a driver, since the result
    // of the copy is not tested.
    ASSERT_EQ(DriverInfos.size(), 2u);
    TfrmAddCFG dlg(DriverInfos, form.get());
    dlg.show();
    // The first row is selected on activation, so events must run before SelectedDriver() is read.
    processEvents(10);
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("Добавление конфигурации"));
    EXPECT_EQ(dlg.lvModules->topLevelItemCount(), 2);
    EXPECT_EQ(dlg.SelectedDriver(), 0) << "the first row is selected on activation";
    EXPECT_EQ(TopOwnerWindow(), &dlg);
    EXPECT_FALSE(testing_support::grabToPng(&dlg, "AcqServerCfg-addcfg").empty());
    // The order in which drivers are found is not assumed. The index found by library path is used
    // for the tree too, so rows must follow the order of DriverInfos.
    int required = -1;
    for (int i = 0; i < 2; ++i)
        if (DriverInfos[size_t(i)].LibraryFile.find("Required") != std::string::npos)
            required = i;
    ASSERT_GE(required, 0);
    dlg.lvModules->setCurrentItem(dlg.lvModules->topLevelItem(required));
    dlg.ShowAbout();
    // Either form of the message passes, with or without the caption in front.
    EXPECT_TRUE(log->contains("Сервер:  В этом модуле отсутствует функция ABOUT") ||
                log->contains("В этом модуле отсутствует функция ABOUT"))
        << log->all();
    EXPECT_FALSE(CurrentModule()->IsLoaded()) << "the library is unloaded again";
    dlg.close();
}

TEST_F(CfgTest, AnEmptyDriverListAddsNothing) {
    programFolder = std::make_unique<ProgramFolder>(false, false);
    ASSERT_TRUE(start());
    DialogAction ok("frmAddCFG", [](QDialog *d) {
        auto *dlg = static_cast<TfrmAddCFG *>(d);
        dlg->ShowAbout(); // nothing to show
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
    });
    form->actAddCFG->trigger();
    EXPECT_TRUE(ok.fired());
    EXPECT_EQ(form->lvConfigs->topLevelItemCount(), 0);
    // Pressing OK with no driver to choose must not mark the settings as changed.
    EXPECT_TRUE(form->Saved);
}

TEST_F(CfgTest, DeviceGroupAndTagDialogsAndTheTagInformation) {
    project = std::make_unique<CfgProject>(options);
    project->writeConfigList(0, CfgProject::simConfig(0, "Имитатор", true));
    ASSERT_TRUE(start());
    // A failed ASSERT inside this lambda leaves only the lambda, so the InfoText checks at the end
    // of the test still run.
    withDeviceView(0, [&](TfrmDeviceView &v) {
        v.actACDevs->trigger();
        QTreeWidgetItem *dev = v.TV->topLevelItem(0);
        ASSERT_NE(dev, nullptr);
        v.TV->setFocus();
        v.TV->setCurrentItem(dev);
        dev->setSelected(true);
        DialogAction device("frmCfgDevice", [](QDialog *d) {
            auto *dlg = static_cast<TfrmCfgDevice *>(d);
            EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("Конфигурирование устройства"));
            EXPECT_TRUE(dlg->btnConfig->isEnabled()) << "the simulator exports CONFIGDEVICE";
            EXPECT_EQ(TopOwnerWindow(), dlg);
            testing_support::grabToPng(dlg, "AcqServerCfg-devicedialog");
            dlg->edName->setText(QString::fromUtf8("Котёл 1"));
            dlg->edDescription->setText(QString::fromUtf8("Паровой"));
            QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
        });
        // The same command serves devices and groups: the selected node decides which dialog
        // opens, as the second trigger below shows.
        v.actCfgItem->trigger();
        ASSERT_TRUE(device.fired());
        // The row pointer was taken before the command, so the edit has to update the row in
        // place; rebuilding the tree would leave it dangling.
        EXPECT_EQ(dev->text(0), QString::fromUtf8("Котёл 1"));
        EXPECT_EQ(v.Module->Devices[size_t(v.NodeIndex(dev))].description, "Паровой");
        EXPECT_EQ(v.lblDescription->text(), QString::fromUtf8("Паровой"));
        EXPECT_EQ(TopOwnerWindow(), &v) << "the dialog's window is popped";

        QTreeWidgetItem *group = dev->child(0);
        v.TV->setCurrentItem(group);
        group->setSelected(true);
        DialogAction groupDialog("frmCfgGroup", [](QDialog *d) {
            auto *dlg = static_cast<TfrmCfgGroup *>(d);
            EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("Конфигурирование группы"));
            testing_support::grabToPng(dlg, "AcqServerCfg-groupdialog");
            dlg->edName->setText(QString::fromUtf8("Аналоговые входы"));
            QTest::mouseClick(dlg->btnCancel, Qt::LeftButton);
        });
        v.actCfgItem->trigger();
        ASSERT_TRUE(groupDialog.fired());
        EXPECT_EQ(group->text(0), QString::fromUtf8("Аналоговые")) << "Cancel changes nothing";

        // The information window of a tag: the driver's limits in general format.
        v.lvTagList->setFocus();
        v.SelectRows({0}, 0);
        v.UpdateTagActions();
        DialogAction info("frmTagInfo", [](QDialog *d) {
            auto *dlg = static_cast<TfrmTagInfo *>(d);
            const QString text = dlg->Memo->toPlainText();
            // Values start at column 14 after their labels: "TYPE_TAG:" is 9 characters plus 5
            // spaces, "ReadAccess:" is 11 plus 3, and "HistoryOneMay:" fills all 14.
            EXPECT_TRUE(text.startsWith("TYPE_TAG:     1\nReadAccess:   1\n")) << text.toStdString();
            EXPECT_TRUE(text.contains("HighLimit:    100\nLowLimit:     0\nHistoryOneMay:1")) << text.toStdString();
            EXPECT_TRUE(dlg->windowTitle().endsWith(QString::fromUtf8("\" - Информация")));
            testing_support::grabToPng(dlg, "AcqServerCfg-taginfo");
            // No button is clicked: the key press in the memo is what has to end this window.
            QTest::keyClick(dlg->Memo, Qt::Key_Space);
        });
        v.actTagInfo->trigger();
        EXPECT_TRUE(info.fired());
        v.actSaveCfg->setEnabled(false);
    });
    // Value initialisation zeroes the fields not set here. The limit 0.5 is exact in binary, so
    // the expected text has no rounding digits.
    TTagInfo half{};
    half.TYPE_TAG = 1;
    half.HighLimit = 100;
    half.LowLimit = 0.5f;
    EXPECT_TRUE(TfrmTagInfo::InfoText(half).contains("HighLimit:    100\nLowLimit:     0.5\n"));
}

TEST_F(CfgTest, TheRenameDialogScreenshot) {
    // The dialog needs neither a started form nor a project, so start() is not called.
    TfrmCFGCFG dlg;
    dlg.edName->setText(QString::fromUtf8("Конфигурация_0"));
    dlg.show();
    processEvents(10);
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("Настройка конфигурации"));
    EXPECT_FALSE(testing_support::grabToPng(&dlg, "AcqServerCfg-renamecfg").empty());
}
