// The main window: start, rights, configurations, stations, modules, save and close.
#include "CfgFixture.h"

#include "Platform/Cp1251.h"
#include "Screenshot.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <csignal>

using namespace cfgp_test;
using platform::MessageAnswer;

namespace {

// Adds a configuration through the dialog, accepting it with the first driver.
void addThroughDialog(TFormDriversCfg &form, const QString &name = {}) {
    // The name is captured by value. When it is empty the dialog keeps the name it proposed
    // itself.
    DialogAction accept("frmAddCFG", [name](QDialog *d) {
        auto *dlg = static_cast<TfrmAddCFG *>(d);
        if (!name.isEmpty())
            dlg->edName->setText(name);
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
    });
    form.actAddCFG->trigger();
    // Without this check a dialog that never opened would look like an addition that was refused.
    EXPECT_TRUE(accept.fired());
}

// The file is stored in windows-1251; it is converted so that it can be searched with the UTF-8
// literals of the tests.
std::string configXml(const CfgProject &p, int station = 0) {
    return platform::fromCp1251(readFile(p.server(station) + "AcqServer.xml"));
}

} // namespace

TEST_F(CfgTest, StartWithoutAProjectEndsSilently) {
    ::unsetenv("XDG_CONFIG_HOME"); // no default project either
    // The form is built by hand instead of through start(), so that its only argument is
    // "nosplash" and no project file is named.
    settings = std::make_unique<PrivateSettings>();
    form = std::make_unique<TFormDriversCfg>(QStringList{"nosplash"});
    EXPECT_TRUE(form->Terminated);
    // The end must be silent: the message used when the work cannot go on must not appear.
    EXPECT_FALSE(log->contains("Дальнейшая работа"));
}

TEST_F(CfgTest, IgnoredLocalSettingsWithoutStationsShowTheMessageAndEnd) {
    // The options have to be set before start(). With the local settings ignored and a count of
    // zero, no station is left from either source.
    options.stationsMain = "IgnoreLocalSettings=1\r\nQuanStations=0\r\n";
    options.stationSections.clear();
    EXPECT_FALSE(start());
    EXPECT_TRUE(log->contains("Конфигуратор сервера: Дальнейшая работа приложения невозможна, т.к. в проекте\nне "
                              "обнаружено ни одной станции!"))
        << log->all();
}

TEST_F(CfgTest, AGuestRefusedRunApplicationEnds) {
    options.user = "Guest";
    EXPECT_FALSE(start());
    // The refusal comes before the start is logged, so this line must be absent.
    EXPECT_FALSE(log->contains("Запуск приложения"));
}

TEST_F(CfgTest, AnEventsLibraryThatDoesNotInitialiseGivesTheBoxAndEnds) {
    options.events = false; // no events configuration: the library refuses to initialise
    EXPECT_FALSE(start());
    // The leading line break is part of the check: the sentence follows the reason on a line of
    // its own.
    EXPECT_TRUE(log->contains("\nДальнейшая работа приложения невозможна.")) << log->all();
    EXPECT_TRUE(log->contains("Сервер: ")) << "code 109 is a box captioned \"Сервер\"\n" << log->all();
}

TEST_F(CfgTest, SplashIsShownUnlessNoSplash) {
    // The empty argument list replaces the fixture's default, so this start goes through the
    // splash.
    ASSERT_TRUE(start({}));
    EXPECT_FALSE(IsSplashShown()) << "the start closes it";
    // The first form has to be taken down before the same test starts another.
    stop();
    // With "nosplash" the splash texts are skipped without error.
    ASSERT_TRUE(start({"NoSplash"}));
    EXPECT_FALSE(IsSplashShown());
    // Ready shows that the start ran to its end and did not merely leave the splash out.
    EXPECT_TRUE(form->Ready);
}

TEST_F(CfgTest, NoDriverGivesTheRedLine) {
    // This program folder is made without drivers; the start must still succeed and only report it
    // in the log.
    programFolder = std::make_unique<ProgramFolder>(false, false);
    ASSERT_TRUE(start());
    EXPECT_EQ(form->lvDrivers->topLevelItemCount(), 0);
    // Text and colour are tested on the same item, so another red line or the same text in another
    // colour does not pass.
    bool red = false;
    for (const TLog::TLogItem &i : TLog::Instance().Items())
        red = red || (i.Text.find("Не найдены модули доступа к данным.") != std::string::npos && i.Color == 255);
    EXPECT_TRUE(red);
}

TEST_F(CfgTest, PagesAndScreenshots) {
    // The project is made by hand because its configuration list must be on disk before the form
    // loads it.
    project = std::make_unique<CfgProject>(options);
    project->writeConfigList(0, CfgProject::simConfig(0, "Имитатор", true) + CfgProject::simConfig(1, "Резерв"));
    ASSERT_TRUE(start());
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Проект \"Test project\" - Настройка сервера доступа к данным"));
    ASSERT_EQ(form->lvConfigs->topLevelItemCount(), 2);
    EXPECT_EQ(configRow(0)->text(1), QString::fromUtf8("Имитатор"));
    // No device file was written for this configuration, so it is shown as empty.
    EXPECT_EQ(configRow(0)->text(2), QString::fromUtf8("Пустая"));
    EXPECT_EQ(configRow(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(form->lvDrivers->topLevelItemCount(), 1);
    // The driver's path is shown relative to the program folder and with backslashes, the form in
    // which the configuration lists store it.
    EXPECT_EQ(form->lvDrivers->topLevelItem(0)->text(2), QString::fromUtf8("Drivers\\Simulator\\SimDriver.so"));
    ASSERT_EQ(form->lvModules->topLevelItemCount(), 2) << "the empty folder gives no row";
    EXPECT_EQ(form->cbStation->count(), 2);
    EXPECT_EQ(form->cbStation->itemText(1), QString::fromUtf8("Котельная"));
    // Loading fills rows and check boxes, and none of that may count as a change to save.
    EXPECT_FALSE(form->actSaveSetting->isEnabled());
    for (QAction *a : {form->actRestartServer, form->actSetupWDT, form->actSvc})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    selectConfig(0);
    // The first argument decides the colour checked below: 10 gives a black line and 0 a red one.
    AddLogLine(10, "строка журнала");
    AddLogLine(0, "красная строка журнала");
    // New lines reach the log page only through a timer, so the test waits long enough for it to
    // fire.
    processEvents(1200);
    form->resize(720, 400);
    // The names stand in page order, since the loop index selects both the page and the name.
    const char *names[] = {"AcqServerCfg-configs", "AcqServerCfg-modules", "AcqServerCfg-log", "AcqServerCfg-drivers"};
    for (int page = 0; page < 4; ++page) {
        form->PageControl1->setCurrentIndex(page);
        processEvents(20);
        EXPECT_FALSE(testing_support::grabToPng(form.get(), names[page]).empty());
    }
    // The log page shows the log's lines (moved in by the timer); selecting a row clears the
    // selection.
    form->PageControl1->setCurrentIndex(2);
    ASSERT_GT(form->LogModel->rowCount(), 0);
    // This model keeps the newest line last, unlike the log pane of the device view, so the two
    // lines added above are at rows - 2 and rows - 1.
    const int rows = form->LogModel->rowCount();
    EXPECT_NE(form->LogModel->Items()[size_t(rows - 2)].Text.find("строка журнала"), std::string::npos);
    EXPECT_EQ(form->LogModel->data(form->LogModel->index(rows - 2), Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::black));
    EXPECT_EQ(form->LogModel->data(form->LogModel->index(rows - 1), Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::red));
    form->miColorLog->setChecked(false);
    // An invalid value leaves the colour to the view, which is how the lines lose their colours.
    EXPECT_FALSE(form->LogModel->data(form->LogModel->index(rows - 1), Qt::ForegroundRole).isValid());
    form->lvLog->selectionModel()->select(form->LogModel->index(0), QItemSelectionModel::Select);
    EXPECT_FALSE(form->lvLog->selectionModel()->hasSelection());
    // The rename command becomes the module set-up on page 1.
    form->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(form->actCFGCFG->statusTip(), QString::fromUtf8("Свойства выделенного модуля обработки данных"));
    // Adding applies to configurations only, so the command is off on the modules page.
    EXPECT_FALSE(form->actAddCFG->isEnabled());
}

TEST_F(CfgTest, AddProposesTheLowestIdAndDeleteThenAddReusesSlotAndId) {
    project = std::make_unique<CfgProject>(options);
    project->writeConfigList(0, CfgProject::simConfig(0, "A") + CfgProject::simConfig(1, "B") +
                                    CfgProject::simConfig(2, "C"));
    // B has devices on disk.
    project->project.writeBytes("AcqServer/DevLibCfg1", std::string("\x0A\0\0\0", 4) + std::string(10 + 292, 'x'));
    project->project.writeText("AcqServer/DevLibCfg1.xml", "<x/>");
    ASSERT_TRUE(start());
    EXPECT_EQ(configRow(1)->text(2), QString()) << "a file longer than its header holds tags";
    selectConfig(1);
    // The answer is queued before the trigger, because the message box takes it while the command
    // is running.
    platform::queueMessageAnswer(MessageAnswer::Ok);
    form->actDeleteCFG->trigger();
    EXPECT_EQ(form->lvConfigs->topLevelItemCount(), 2);
    // Deleting renames the device files instead of erasing them, so that they can be brought back
    // if the settings are not saved.
    EXPECT_FALSE(fileExists(project->server() + "DevLibCfg1"));
    EXPECT_TRUE(fileExists(project->server() + "DevLibCfg1.bak"));
    EXPECT_TRUE(fileExists(project->server() + "DevLibCfg1.xmlbak"));

    // Captured by reference and filled while the command runs, so it can be read as soon as the
    // trigger returns.
    QString proposed;
    DialogAction accept("frmAddCFG", [&proposed](QDialog *d) {
        auto *dlg = static_cast<TfrmAddCFG *>(d);
        proposed = dlg->edName->text();
        EXPECT_EQ(dlg->SelectedDriver(), 0) << "the first driver row is selected";
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
    });
    form->actAddCFG->trigger();
    // Ids 0 and 2 are in use, so the lowest free one is 1 and the proposed name is built from it.
    EXPECT_EQ(proposed, QString::fromUtf8("Конфигурация_1"));
    // The tree lost its row at once, but the slot stayed in ConfigList. Filling it keeps the size
    // at 3 and puts the new entry between A and C.
    ASSERT_EQ(ConfigList().size(), 3u) << "the freed slot is reused";
    EXPECT_EQ(ConfigList()[1].id, 1);
    EXPECT_EQ(ConfigList()[1].name, "Конфигурация_1");
    EXPECT_EQ(ConfigList()[1].description, "Имитатор устройств - Drivers\\Simulator\\SimDriver.so");
    // The new configuration has B's old id. If DevLibCfg1 had stayed in place, it would have taken
    // over B's devices.
    EXPECT_EQ(configRow(1)->text(2), QString::fromUtf8("Пустая")) << "the new configuration has no devices";
    EXPECT_TRUE(form->actSaveSetting->isEnabled());
    ASSERT_TRUE(form->SaveSettings());
    const std::string xml = configXml(*project);
    // The entries are written in slot order. If the new name were missing, the next comparison
    // would fail, because npos is the largest value.
    EXPECT_LT(xml.find("name=\"A\""), xml.find("name=\"Конфигурация_1\""));
    EXPECT_LT(xml.find("name=\"Конфигурация_1\""), xml.find("name=\"C\""));
    EXPECT_EQ(xml.find("name=\"B\""), std::string::npos);
    // A successful save turns the command off again.
    EXPECT_FALSE(form->actSaveSetting->isEnabled());
}

TEST_F(CfgTest, DeleteThenNoAtCloseBringsTheFilesBack) {
    project = std::make_unique<CfgProject>(options);
    project->writeConfigList(0, CfgProject::simConfig(0, "A") + CfgProject::simConfig(3, "D"));
    project->project.writeBytes("AcqServer/DevLibCfg3", "binary");
    // A backup from earlier is already there. The deletion has to keep it aside when it makes its
    // own, or it could not be restored.
    project->project.writeBytes("AcqServer/DevLibCfg3.bak", "older");
    project->project.writeText("AcqServer/DevLibCfg3.xml", "<x/>");
    ASSERT_TRUE(start());
    // The argument is the row, while the files are named by id: row 1 is the configuration with id
    // 3.
    selectConfig(1);
    platform::queueMessageAnswer(MessageAnswer::Ok);
    form->actDeleteCFG->trigger();
    // During the session the deleted file takes the place of the older backup.
    EXPECT_EQ(readFile(project->server() + "DevLibCfg3.bak"), "binary");
    platform::queueMessageAnswer(MessageAnswer::No); // "Сохранить настройки?"
    form->close();
    EXPECT_TRUE(form->isHidden());
    // After the answer No the files are as they were before the deletion: data, older backup and
    // XML under their first names.
    EXPECT_EQ(readFile(project->server() + "DevLibCfg3"), "binary");
    EXPECT_EQ(readFile(project->server() + "DevLibCfg3.bak"), "older");
    EXPECT_TRUE(fileExists(project->server() + "DevLibCfg3.xml"));
    EXPECT_FALSE(fileExists(project->server() + "DevLibCfg3.xmlbak"));
    EXPECT_NE(configXml(*project).find("name=\"D\""), std::string::npos) << "the list was not saved";
    form.reset();
}

TEST_F(CfgTest, CheckingASecondConfigurationOfTheSameDriverUnchecksTheFirst) {
    project = std::make_unique<CfgProject>(options);
    project->writeConfigList(0, CfgProject::simConfig(0, "A", true) + CfgProject::simConfig(1, "B"));
    ASSERT_TRUE(start());
    // The tree reports a change made in code just as it does a click, so this runs the form's own
    // handler.
    configRow(1)->setCheckState(0, Qt::Checked);
    // Both entries use the same driver, and only one configuration of a driver may be active. Rows
    // and ConfigList have to change together.
    EXPECT_EQ(configRow(0)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(ConfigList()[0].active);
    EXPECT_TRUE(ConfigList()[1].active);
    EXPECT_TRUE(form->actSaveSetting->isEnabled());
    EXPECT_FALSE(form->Saved);
}

TEST_F(CfgTest, RenameChangesRowAndEntry) {
    project = std::make_unique<CfgProject>(options);
    project->writeConfigList(0, CfgProject::simConfig(0, "A"));
    ASSERT_TRUE(start());
    selectConfig(0);
    DialogAction rename("frmCFGCFG", [](QDialog *d) {
        auto *dlg = static_cast<TfrmCFGCFG *>(d);
        EXPECT_EQ(dlg->edName->text(), QString("A"));
        dlg->edName->setText(QString::fromUtf8("Котёл <1> & \"2\""));
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
    });
    // The key goes to the list, so the shortcut is tested along with the command. The row has to
    // be selected first.
    QTest::keyClick(form->lvConfigs, Qt::Key_F4);
    ASSERT_TRUE(rename.fired());
    EXPECT_EQ(configRow(0)->text(1), QString::fromUtf8("Котёл <1> & \"2\""));
    ASSERT_TRUE(form->SaveSettings());
    // The characters "<", "&" and the quotation mark are escaped inside the attribute, while ">"
    // is written as it stands.
    EXPECT_NE(configXml(*project).find("name=\"Котёл &lt;1> &amp; &quot;2&quot;\""), std::string::npos)
        << configXml(*project);
}

TEST_F(CfgTest, WithoutEditModeTheCommandsDoNothingAndCloseAsksTwice) {
    // This user may start the program but has no right to edit.
    options.user = "Operator";
    project = std::make_unique<CfgProject>(options);
    project->writeConfigList(0, CfgProject::simConfig(0, "A", true) + CfgProject::simConfig(1, "B"));
    ASSERT_TRUE(start());
    selectConfig(0);
    // No dialog action or message answer is prepared for these four commands, because none of them
    // may get as far as asking.
    form->actDeleteCFG->trigger();
    form->actCFGCFG->trigger();
    form->actShowDevView->trigger();
    form->actAddCFG->trigger();
    EXPECT_EQ(form->lvConfigs->topLevelItemCount(), 2);
    EXPECT_EQ(ConfigList().size(), 2u);
    EXPECT_GE(logins->refused(), 1) << "the library offered a login as another user";
    // The check box still works without the edit right, so there can be an unsaved change that
    // this user is not able to save.
    configRow(1)->setCheckState(0, Qt::Checked); // a change to be asked about
    // The counter runs on across tests, so only the difference counts.
    const int asked = platform::messageBoxesAsked();
    // Answers are used in the order they are queued: the Yes leads to the refused save, and the No
    // answers the question that follows it.
    platform::queueMessageAnswer(MessageAnswer::Yes); // save: refused
    platform::queueMessageAnswer(MessageAnswer::No);  // "Конфигурация не была сохранена. Выходить?"
    form->close();
    // Answering No to leaving must cancel the close, or the change would be lost.
    EXPECT_TRUE(form->isVisible()) << "the window stays";
    EXPECT_EQ(platform::messageBoxesAsked() - asked, 2);
    EXPECT_TRUE(log->contains("Конфигурация не была сохранена. Выходить?"));
}

TEST_F(CfgTest, AStationChangeWithYesSavesThePreviousStationFirst) {
    project = std::make_unique<CfgProject>(options);
    project->writeConfigList(0, CfgProject::simConfig(0, "Местная"));
    // The second station has number 5 but stands at index 1 of the box; position and station
    // number must not be mixed up.
    project->writeConfigList(5, CfgProject::simConfig(0, "Котельная-1"));
    ASSERT_TRUE(start());
    ASSERT_EQ(form->ChosenStation(), 0);
    configRow(0)->setCheckState(0, Qt::Checked);
    // Queued before the index changes, because the question is asked from within that change.
    platform::queueMessageAnswer(MessageAnswer::Yes);
    form->cbStation->setCurrentIndex(1);
    EXPECT_EQ(form->ChosenStation(), 5);
    // The raw bytes are kept because the XML declaration is plain ASCII; the checks with Cyrillic
    // text convert them first.
    const std::string xml0 = readFile(project->server(0) + "AcqServer.xml");
    // rfind with position 0 can match only at the very start, so nothing may stand before the
    // declaration.
    EXPECT_EQ(xml0.rfind("<?xml version=\"1.0\" encoding=\"windows-1251\"?>", 0), 0u) << xml0;
    EXPECT_NE(platform::fromCp1251(xml0).find("name=\"Местная\" ModuleName"), std::string::npos);
    // The box ticked just before the switch must be in the saved file, not only in memory.
    EXPECT_NE(platform::fromCp1251(xml0).find("Active=\"True\""), std::string::npos);
    EXPECT_TRUE(fileExists(project->server(0) + "MODS.ini"));
    // The set-up has already written this station's AcqServer.xml, so that file would prove
    // nothing; AcqServer.cfg appears only through a save.
    EXPECT_FALSE(fileExists(project->server(5) + "AcqServer.cfg")) << "station 5 was not saved";
    ASSERT_EQ(form->lvConfigs->topLevelItemCount(), 1);
    EXPECT_EQ(configRow(0)->text(1), QString::fromUtf8("Котельная-1"));
    // The shared server folder must follow the chosen station, or later work would go to the
    // previous one.
    EXPECT_EQ(CfgGlobals().ServerFolder, project->server(5));
}

TEST_F(CfgTest, ALegacyListOpensChangedWithTheWarningAndKeepsTheBadXml) {
    project = std::make_unique<CfgProject>(options);
    // A legacy list with one configuration and an AcqServer.xml that cannot be read.
    TStationServerFiles files(project->file(), 0);
    // Id 4 and a name of its own tell this entry apart from the one in the XML below.
    files.configList.push_back({true, 4, "Старая", "Drivers\\Simulator\\SimDriver.so", "Имитатор"});
    ASSERT_TRUE(files.saveLegacyListAndMods({}, nullptr));
    // The text is well-formed XML, so it is the contents that must be refused. A save writes
    // "True" for an active entry, not "yes".
    const std::string bad = "<SDD_Base_cfg><cfg id=\"1\" name=\"Новая\" ModuleName=\"x\" Description=\"y\" "
                            "Active=\"yes\"/></SDD_Base_cfg>";
    project->project.writeBytes("AcqServer/AcqServer.xml", bad);
    ASSERT_TRUE(start());
    ASSERT_EQ(form->lvConfigs->topLevelItemCount(), 1);
    EXPECT_EQ(configRow(0)->text(1), QString::fromUtf8("Старая"));
    // The list came from the old file and has not been written in the new format yet, so the
    // window opens with something to save.
    EXPECT_TRUE(form->actSaveSetting->isEnabled());
    EXPECT_FALSE(form->Saved);
    EXPECT_TRUE(log->contains("AcqServer.xml\" не прочитан")) << log->all();
    EXPECT_TRUE(log->contains("AcqServer.cfg")) << log->all();
    ASSERT_TRUE(form->SaveSettings());
    // The refused file is kept byte for byte before the new list takes its name.
    EXPECT_EQ(readFile(project->server() + "AcqServer.xml.bad"), bad);
    EXPECT_NE(configXml(*project).find("name=\"Старая\""), std::string::npos);
    // A later save does not replace the kept file with the new list.
    configRow(0)->setCheckState(0, Qt::Unchecked);
    ASSERT_TRUE(form->SaveSettings());
    // If the second save made the copy again, this file would now hold the list written by the
    // first one.
    EXPECT_EQ(readFile(project->server() + "AcqServer.xml.bad"), bad);
}

TEST_F(CfgTest, AFailedSaveLeavesTheWindowChanged) {
    project = std::make_unique<CfgProject>(options);
    project->writeConfigList(0, CfgProject::simConfig(0, "A"));
    ASSERT_TRUE(start());
    // A change is made first, so that there is an unsaved state for the failed save to keep.
    configRow(0)->setCheckState(0, Qt::Checked);
    // MODS.ini cannot be written: a folder stands in its place; Cancel at the retry box.
    QDir().mkpath(QString::fromStdString(project->server() + "MODS.ini/x"));
    // Cancel ends the retrying. The box appears during SaveSettings, so the answer is queued
    // before it.
    platform::queueMessageAnswer(MessageAnswer::Cancel);
    EXPECT_FALSE(form->SaveSettings());
    // The command stays on and Saved stays false, so the user can save again once the cause is
    // gone.
    EXPECT_TRUE(form->actSaveSetting->isEnabled());
    EXPECT_FALSE(form->Saved);
    EXPECT_TRUE(log->contains("Ошибка")) << log->all();
}

TEST_F(CfgTest, ModuleOrderChecksAndForeignSectionsInModsIni) {
    project = std::make_unique<CfgProject>(options);
    // Kestrun and DutyAscue have no module in the program folder. Plain has one, but its section
    // names another file.
    project->project.writeText("AcqServer/MODS.ini", "[Kestrun]\r\nFileName=Kestrun.so\r\nDescription=Резерв\r\n"
                                                     "Tag=5\r\n[Plain]\r\nFileName=old.so\r\n"
                                                     "[DutyAscue]\r\nFileName=Duty.so\r\nPort=3\r\n");
    ASSERT_TRUE(start());
    form->PageControl1->setCurrentIndex(1);
    // Rows move during this test, so a row is looked up by name each time it is needed. A missing
    // name gives -1, which the checks below catch before an item is used.
    auto row = [this](const QString &sub) {
        for (int i = 0; i < form->lvModules->topLevelItemCount(); ++i)
            if (form->lvModules->topLevelItem(i)->text(0) == sub)
                return i;
        return -1;
    };
    ASSERT_GE(row("Config"), 0);
    ASSERT_GE(row("Plain"), 0);
    // A module is matched by its section name: Plain is checked although the file name in its
    // section differs.
    EXPECT_EQ(form->lvModules->topLevelItem(row("Plain"))->checkState(0), Qt::Checked);
    EXPECT_EQ(form->lvModules->topLevelItem(row("Config"))->checkState(0), Qt::Unchecked);
    EXPECT_EQ(form->lvModules->topLevelItem(row("Config"))->text(1), QString::fromUtf8("Тестовый модуль Config"));
    form->lvModules->topLevelItem(row("Config"))->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(form->actSaveSetting->isEnabled());
    // Put Config first, Plain second; save.
    if (row("Config") > row("Plain"))
        form->MoveModuleRow(row("Config"), row("Plain"));
    // The order is checked again because the comparison of the saved sections depends on it.
    ASSERT_LT(row("Config"), row("Plain"));
    ASSERT_TRUE(form->SaveSettings());
    std::string mods = platform::fromCp1251(readFile(project->server() + "MODS.ini"));
    EXPECT_LT(mods.find("[Config]"), mods.find("[Plain]")) << mods;
    // The section of a listed module is rewritten from the module found: the old file name is gone
    // and the module's description is added.
    EXPECT_NE(mods.find("[Plain]\r\nFileName=CfgTestModulePlain.so\r\nDescription=Тестовый модуль Plain"),
              std::string::npos)
        << mods;
    // Sections without a listed module come through a save with their keys, including ones such as
    // Tag and Port.
    EXPECT_NE(mods.find("[Kestrun]\r\nFileName=Kestrun.so\r\nDescription=Резерв\r\nTag=5"), std::string::npos) << mods;
    EXPECT_NE(mods.find("[DutyAscue]\r\nFileName=Duty.so\r\nPort=3"), std::string::npos) << mods;
    EXPECT_GT(mods.find("[Kestrun]"), mods.find("[Plain]")) << "kept sections follow the listed ones";
    // Drag the checked Config row below Plain: the order changes.
    form->MoveModuleRow(row("Config"), row("Plain"));
    ASSERT_GT(row("Config"), row("Plain"));
    // Moving a checked row changes the file's order, so it counts as a change.
    EXPECT_TRUE(form->actSaveSetting->isEnabled());
    ASSERT_TRUE(form->SaveSettings());
    mods = platform::fromCp1251(readFile(project->server() + "MODS.ini"));
    EXPECT_LT(mods.find("[Plain]"), mods.find("[Config]")) << mods;
    // An unchecked row's move changes nothing saved; an unchecked listed module is removed.
    form->lvModules->topLevelItem(row("Config"))->setCheckState(0, Qt::Unchecked);
    ASSERT_TRUE(form->SaveSettings());
    // The bytes are taken after Config has been removed, as the base for the comparison after the
    // move.
    const std::string before = readFile(project->server() + "MODS.ini");
    EXPECT_EQ(platform::fromCp1251(before).find("[Config]"), std::string::npos);
    form->MoveModuleRow(row("Config"), row("Plain"));
    ASSERT_TRUE(form->SaveSettings());
    // The whole file is compared, so a move of an unchecked row may not alter kept sections or
    // spacing either.
    EXPECT_EQ(readFile(project->server() + "MODS.ini"), before);

    // A moved row still configures; a module without CONFIGMOD gives its message.
    const std::string record = project->project.path("configmod.log");
    ::setenv("CFG_TEST_MODULE_RECORD", record.c_str(), 1);
    // Earlier selections are cleared so that the command has exactly one row to work on.
    form->lvModules->clearSelection();
    form->lvModules->setCurrentItem(form->lvModules->topLevelItem(row("Config")));
    form->lvModules->topLevelItem(row("Config"))->setSelected(true);
    // With the modules page showing, the command that renames configurations sets up the selected
    // module instead.
    form->actCFGCFG->trigger();
    ::unsetenv("CFG_TEST_MODULE_RECORD");
    const std::string calls = readFile(record);
    // The module itself writes this line, so it shows what arrived in the library. The path proves
    // that a row still leads to its own module after being moved.
    EXPECT_NE(calls.find("CONFIGMOD size=56 window=1 app=1 module=" + programFolder->moduleFile("Config")),
              std::string::npos)
        << calls;
    EXPECT_NE(calls.find("events=1 lock=1"), std::string::npos) << calls;
    // The module's line reaches the log through the same delayed transfer, so the test waits
    // before looking for it.
    processEvents(1200);
    bool logged = false;
    for (const TLog::TLogItem &i : TLog::Instance().Items())
        logged = logged || i.Text == "module set-up done";
    EXPECT_TRUE(logged) << "the module's log line reaches the log";
    form->lvModules->clearSelection();
    form->lvModules->setCurrentItem(form->lvModules->topLevelItem(row("Plain")));
    form->lvModules->topLevelItem(row("Plain"))->setSelected(true);
    form->actCFGCFG->trigger();
    // Plain exports no CONFIGMOD. The command must notice this and give a message instead of
    // calling it.
    EXPECT_TRUE(log->contains("Конфигуратор сервера: Данный модуль не поддерживает конфигурирование"));
}

// The program stopped with SIGTERM closes in its own order: its rights library stays attached to
// the users database for the closing check of the right CloseApplication.
TEST(CfgProgram, SigtermClosesTheProgramWithItsDatabasesStillAttached) {
    // The program runs here as a process of its own, so the fixture with its form in the test
    // process is not used.
    CfgProject project;
    project.writeConfigList(0, CfgProject::simConfig(0, "A"));
    QProcess program;
    // Both output channels are read as one, so the texts are found whichever channel they are
    // written to.
    program.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(QString::fromStdString(testing_support::binDir() + "/AcqServerCfg"),
                  {QString::fromStdString(project.file()), "nosplash"});
    ASSERT_TRUE(program.waitForStarted(10000));
    QByteArray output;
    QElapsedTimer t;
    t.start();
    // The wait ends when the text appears, after 60 seconds, or when the program has ended, so a
    // failed start does not use up the full minute.
    while (!output.contains("initialised, user \"ADMIN\"") && t.elapsed() < 60000 &&
           program.state() == QProcess::Running) {
        program.waitForReadyRead(200);
        // The output is collected because the awaited text may arrive split over two reads.
        output += program.readAll();
    }
    ASSERT_TRUE(output.contains("initialised, user \"ADMIN\"")) << output.toStdString();
    QTest::qWait(1000); // the window shows
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    const bool ended = program.waitForFinished(30000);
    // What was written during closing is collected as well, since the last check searches it.
    output += program.readAll();
    if (!ended) {
        // A program that ignored the signal is killed before the failing check, so that it is not
        // left running.
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the program did not close on SIGTERM\n" << output.toStdString();
    // SIGTERM left to its default action would end the process by signal, which Qt reports as
    // CrashExit. A normal exit with code 0 shows that the program closed itself.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // This text would show that a database connection was already closed when the rights library
    // still needed it.
    EXPECT_FALSE(output.contains("connection shutdown")) << output.toStdString();
}

// A stop request (SIGTERM) while the device view is open closes the view, then the program.
TEST_F(CfgTest, AStopRequestClosesTheDeviceViewAndThenTheWindow) {
    project = std::make_unique<CfgProject>(options);
    project->writeConfigList(0, CfgProject::simConfig(0, "A"));
    ASSERT_TRUE(start());
    // Starts as false, so the test also fails if the view never opened and the lambda did not run.
    bool viewClosed = false;
    withDeviceView(0, [&](TfrmDeviceView &v) {
        // The request is made by a direct call, without a signal. The view has to be closed by the
        // time it returns.
        form->closeOnRequest();
        viewClosed = !v.isVisible();
    });
    EXPECT_TRUE(viewClosed);
    // The main window closes only once the view is gone and events run again.
    processEvents(50);
    EXPECT_TRUE(form->isHidden()) << "the window stayed after the view closed\n" << log->all();
    form.reset();
}
