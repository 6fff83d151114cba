// The metering add-on as the program starts it from the frame's "АСКУЭ": a test AscueCharts.so in
// a program folder of the case's own, the record it receives (settings, data module, setup-mode
// flag, the program's journal tests), the record selection and the mode switch it is told.
#include "ProgramFixture.h"

#include "AscueAddonDouble.h"
#include "DspMain.h"

#include "Ascueaddon.h"
#include "DataModule.h"
#include "RecordListView.h"
#include "Screenshot.h"
#include "TestEnv.h"
#include "Ziveredaze/Metering/AscueAddon.h"

#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"

#include <QApplication>
#include <QFile>
#include <QTreeView>
#include <algorithm>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using testing_support::processEvents;

// A person clicks the row of the record in the record list.
void clickRecord(TfrmDspMain &form, int32_t recordId) {
    TWidgetFrame *frame = form.Jrnls->WidgetFrame;
    ASSERT_NE(frame, nullptr);
    const std::vector<RecordRow *> &rows = frame->Rows();
    int position = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->recordId == recordId)
            position = static_cast<int>(i);
    ASSERT_GE(position, 0) << "no row of record " << recordId;
    int column = 0;
    while (column < frame->ColumnCount() && frame->VTJRecs->isColumnHidden(column))
        ++column;
    const QRect rect = frame->VTJRecs->visualRect(frame->Model->index(position, column));
    ASSERT_TRUE(rect.isValid());
    QTest::mouseClick(frame->VTJRecs->viewport(), Qt::LeftButton, {}, rect.center());
    processEvents(10);
}

TEST(ProgramAscueAddon, TheActionStartsTheAddonWhichIsToldTheSelectionAndTheMode) {
    ziv_test::ProgramProject p;
    std::vector<std::string> sql{
        "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (5, 'Точки учета', 0)",
        "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (51, 5, 'Присоединение', 1, 37)",
        // ADMIN sees the field.
        "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (5, 51, 'ADMIN', 2, "
        "'<field><width>150</width><access>2</access></field>')"};
    for (int id : {11, 12, 13})
        sql.push_back("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (" +
                      std::to_string(id) + ", 5, " + std::to_string(id - 10) + ", '<XML_ATTRIBUTES F51=\"Ввод " +
                      std::to_string(id - 10) + "\"/>')");
    jdb_test::exec(p.dbFile, sql);
    p.project.writeText("Ziveredaze/ASCUE.ini", "[Main]\nIDJrnlUSPD=4\nIDFieldUSPD=41\nIDJrnlTU=5\nIDFieldTU=51\n"
                                                "IDFieldRefUSPD=52\nIDFieldKTT=53\nIDFieldKTN=54\n");
    auto form = ziv_test::startMainWindow(p);
    ASSERT_FALSE(form->Closing);
    ASSERT_EQ(form->Jrnls->CurrentJournalId(), 5);
    testing_support::TempFolder programFolder;
    TAscueChartsAddon addon(programFolder.path());
    form->AscueAddon = &addon;
    testing_support::LogCapture log;
    platform::clearMessageAnswers();

    QAction *action = form->Jrnls->actASCUE;
    EXPECT_TRUE(action->isVisible());
    EXPECT_TRUE(action->isEnabled());
    auto *button = form->Jrnls->findChild<QToolButton *>("TlBtnASCUE");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());

    // Not bound yet: the selection and the mode switch are not a reason to load.
    clickRecord(*form, 12);
    ASSERT_TRUE(form->SwitchMode());
    ASSERT_TRUE(form->SwitchMode());
    EXPECT_FALSE(form->AscueAddonLoaded());
    EXPECT_FALSE(addon.Loaded());

    // No file in the program folder: the message, then a second click finds the installed one.
    platform::queueMessageAnswer(platform::MessageAnswer::Ok);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(log.count("Не удалось загрузить библиотеку АСКУЭ\n!" + addon.Path()), 1) << log.all();
    EXPECT_FALSE(form->AscueAddonLoaded());
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(ASCUE_DOUBLE), QString::fromStdString(addon.Path())));
    log.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(log.empty()) << log.all();
    EXPECT_TRUE(form->AscueAddonLoaded());
    ascue_test::AddonDouble d(addon.Path());
    ASSERT_TRUE(d.loaded());
    ASSERT_EQ(d.runs(), 1);

    // The record: the data module's connection, the settings, the program's callbacks.
    TASCUEAddonInit r = d.record();
    EXPECT_EQ(r.EditMode, 0);
    EXPECT_EQ(r.IBDBDisp, &DM->IBDb);
    EXPECT_EQ(r.IDJrnlUSPD, 4);
    EXPECT_EQ(r.IDJrnlTU, 5);
    EXPECT_EQ(r.IDFieldNameUSPD, 41);
    EXPECT_EQ(r.IDFieldNameTU, 51);
    EXPECT_EQ(r.IDFieldRefUSPD, 52);
    EXPECT_EQ(r.IDFieldKTT, 53);
    EXPECT_EQ(r.IDFieldKTN, 54);
    EXPECT_EQ(r.IDJrnlPotr, -1);
    EXPECT_EQ(r.ShowDocRecord, &AscueShowDocRecord);
    EXPECT_EQ(r.AddTU, &AscueAddTU);
    ASSERT_NE(r.ActiveJournalIsTU, nullptr);
    ASSERT_NE(r.ActiveJournalIsUSPD, nullptr);
    EXPECT_EQ(r.ActiveJournalIsTU(), 1) << "the open journal is the metering points'";
    EXPECT_EQ(r.ActiveJournalIsUSPD(), 0);
    ASSERT_NE(d.window(), nullptr);
    EXPECT_TRUE(d.window()->isVisible());
    EXPECT_FALSE(testing_support::grabToPng(form.get(), "Ziveredaze_AscueAddon_MainWindow").empty());
    EXPECT_TRUE(d.events().empty());

    // Told while bound: the selected record, the mode switch both ways; the setup mode reaches the
    // next start's record.
    clickRecord(*form, 13);
    ASSERT_TRUE(form->SwitchMode());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(d.runs(), 2);
    EXPECT_EQ(d.record().EditMode, 1);
    ASSERT_TRUE(form->SwitchMode());
    // The frame reports a click's change of focus and of selection each: repeats are dropped here.
    std::vector<std::string> events = d.events();
    events.erase(std::unique(events.begin(), events.end()), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"1,13,null", "2,1,null", "2,0,null"}));
    action->trigger();
    EXPECT_EQ(d.runs(), 3);
    EXPECT_EQ(d.record().EditMode, 0);
    EXPECT_FALSE(testing_support::grabToPng(d.window(), "Ziveredaze_AscueAddon_TestAddon").empty());
    d.closeWindow();
}

// The add-on the program really binds: AscueCharts.so of the program folder, started with the
// program's record over its journal database, told the mode switch.
TEST(ProgramAscueAddon, TheProgramFolderAddonShowsTheProgramsStructure) {
    ziv_test::ProgramProject p;
    jdb_test::exec(p.dbFile, {"INSERT INTO TREE (SRC, REF, TYP, LNK, CAP, FLD, DIR, CLS) VALUES "
                              "(GEN_ID(GEN_TREE_ID, 1), GEN_ID(GEN_TREE_ID, 0), 0, 0, 'ПС Северная', -1, 1, -1)"});
    auto form = ziv_test::startMainWindow(p);
    ASSERT_FALSE(form->Closing);
    ASSERT_EQ(form->AscueAddon, &ProgramAscueChartsAddon());
    ASSERT_EQ(form->AscueAddon->Path(), platform::programFolder() + "AscueCharts.so");
    testing_support::LogCapture log;
    auto *button = form->Jrnls->findChild<QToolButton *>("TlBtnASCUE");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(form->AscueAddonLoaded()) << log.all();
    QWidget *addon = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("LoadAnalyzer") && w->findChild<QTreeView *>("VTAscue1"))
            addon = w;
    ASSERT_NE(addon, nullptr) << log.all();
    auto *tree = addon->findChild<QTreeView *>("VTAscue1");
    QTRY_COMPARE_WITH_TIMEOUT(tree->model()->rowCount(), 1, 30000);
    EXPECT_EQ(tree->model()->index(0, 0).data().toString(), QStringLiteral("ПС Северная"));
    QAction *structEdit = addon->findChild<QAction *>("ActStructEdit");
    ASSERT_NE(structEdit, nullptr);
    EXPECT_FALSE(structEdit->isChecked());
    ASSERT_TRUE(form->SwitchMode());
    EXPECT_TRUE(structEdit->isChecked()) << "the mode switch reaches the add-on";
    EXPECT_EQ(log.count("Отсутствует соединение"), 0) << log.all();
    EXPECT_FALSE(testing_support::grabToPng(addon, "Ziveredaze_AscueAddon_RealAddon").empty());
    ASSERT_TRUE(form->SwitchMode());
    EXPECT_FALSE(structEdit->isChecked());
    // The add-on's window stays with the package, which is never unloaded.
    addon->hide();
}

} // namespace
