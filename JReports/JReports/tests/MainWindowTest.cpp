// The main window: its actions by mode and selection, the algorithm tree's edits and moves, the
// designer binding, the registry values and GridReport.ini.
#include "JReportsFixture.h"
#include "Rptreewidget.h"
#include "Talgbranch.h"

#include "CommonUnits/ZuzudazDll.h"
#include "Platform/IniFile.h"
#include "Platform/Report/WorkbookGrid.h"
#include "Platform/Settings.h"
#include "RightsProject.h"
#include "Screenshot.h"

#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QTreeWidgetItemIterator>

namespace jreports_test {
namespace {

namespace rp = platform::report;

// The tree built from this is ОбщаяИнфо1, then Ветвь with Арифм1 and Подветвь inside, then
// ИнфоПарам1. The tests lean on that order when they check where an item lands, and on the three
// parameters of Арифм1 when they check a move among them.
const QString kAlgorithms = QStringLiteral(
    "<Algoritm ClassName=\"TCommonInfo\" AlgName=\"ОбщаяИнфо1\"/>"
    "<AlgBranch Name=\"Ветвь\" InheritDBAl=\"True\" InheritIntrv=\"True\" Period=\"False\">"
    "<Algoritm ClassName=\"TArifm\" AlgName=\"Арифм1\"><DBParams><DBParam PasFullName=\"Давление\"/>"
    "<DBParam PasFullName=\"Температура\"/><DBParam PasFullName=\"Расход\"/></DBParams></Algoritm>"
    "<AlgBranch Name=\"Подветвь\" InheritDBAl=\"True\" InheritIntrv=\"True\" Period=\"False\"/></AlgBranch>"
    "<Algoritm ClassName=\"TParamInfo\" AlgName=\"ИнфоПарам1\"/>");

// Fixture with the report Сменный opened in the main window. Tests address tree items by their
// text, so a change of a name in kAlgorithms has to be followed in the tests.
class MainWindowTest : public BuilderTest {
  protected:
    void SetUp() override {
        BuilderTest::SetUp();
        // The guids come back in the order of the reports: guids[0] is Сменный and guids[1] is
        // Суточный, which the registry test relies on. The template cells are column first: A1 has
        // an exact reference, B1 one whose algorithm name differs in letter case, C1 plain text.
        guids = writeReports({{"Сменный", kAlgorithms, templateOf({{{0, 0}, "[Арифм1.Давление.Значение]"},
                                                                   {{1, 0}, "[арифм1.Итог]"},
                                                                   {{2, 0}, "Текст"}})},
                              {"Суточный", "<Algoritm ClassName=\"TArifm\" AlgName=\"Арифм1\"/>"}});
        // The order counts: the reports have to be written before the window starts and opens one
        // of them by name.
        start();
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so the tests can use
        // CurrentReport without checking it first.
        ASSERT_TRUE(open("Сменный"));
    }
    // Goes through the tree's current item, since the actions and hints under test follow that
    // item.
    void select(const QString &text) { main->ElTrReport->setCurrentItem(algItem(text)); }
    // Direct children in tree order, first column. They are std::string so that GoogleTest prints
    // readable names when a comparison fails.
    std::vector<std::string> children(QTreeWidgetItem *item) const {
        std::vector<std::string> out;
        for (int i = 0; i < item->childCount(); ++i)
            out.push_back(item->child(i)->text(0).toStdString());
        return out;
    }
    // The top-level item is the report itself, the same one that select("Сменный") finds.
    QTreeWidgetItem *root() const { return main->ElTrReport->topLevelItem(0); }
    std::vector<platform::Guid> guids;
};

TEST_F(MainWindowTest, TheActionTableByModeAndSelection) {
    struct Row {
        const char *item;
        bool setup;
        // The cut column is the expectation for copying too; both actions are compared with it
        // below.
        bool add, del, props, cut;
    } rows[] = {
        {"Сменный", false, false, false, false, false},    {"Сменный", true, true, false, true, false},
        {"Ветвь", true, true, true, true, true},            {"Арифм1", true, true, true, true, true},
        {"Давление", true, true, false, true, false},      {"ОбщаяИнфо1", true, true, false, false, false},
        {"ДатаВремяНач", true, true, false, false, false}, {"Арифм1", false, false, false, false, false},
    };
    // The mode is set before the selection in each round. The last row ends in work mode with
    // Арифм1 selected, and the checks after the loop run in that state. A parameter such as
    // Давление has properties but cannot be deleted or cut, and the common information leaves
    // adding alone enabled.
    for (const Row &r : rows) {
        main->SetSetupMode(r.setup);
        select(r.item);
        EXPECT_EQ(main->actAdd->isEnabled(), r.add) << r.item << " " << r.setup;
        EXPECT_EQ(main->actDel->isEnabled(), r.del) << r.item << " " << r.setup;
        EXPECT_EQ(main->actProps->isEnabled(), r.props) << r.item << " " << r.setup;
        EXPECT_EQ(main->actCut->isEnabled(), r.cut) << r.item << " " << r.setup;
        EXPECT_EQ(main->actCopy->isEnabled(), r.cut) << r.item << " " << r.setup;
        // From here to the end of the loop the expected value is the mode alone, whatever item is
        // selected.
        EXPECT_EQ(main->MEdit->menuAction()->isVisible(), r.setup);
        // isVisibleTo() gives the toolbar's state relative to the window; isVisible() would also
        // need the window to be on the screen.
        EXPECT_EQ(main->TlBarRpTreeEdit->isVisibleTo(main.get()), r.setup);
        EXPECT_EQ(main->vgrWorkbookGrid->isReadOnly(), !r.setup);
        EXPECT_EQ(main->TlBtnCollapse->isEnabled(), r.setup);
    }
    // Always, whatever the mode: the registered classes' add actions, forming, opening.
    EXPECT_TRUE(main->actAddT.value("TArifm")->isEnabled());
    // The map has to hold an action for this class as well, merely disabled. A missing entry would
    // make value() return a null pointer.
    EXPECT_FALSE(main->actAddT.value("TEnergy")->isEnabled()) << "a class that is not registered";
    EXPECT_TRUE(main->actAddAlgBr->isEnabled()) << "the branch dialog";
    EXPECT_TRUE(main->actFormReport->isEnabled());
    EXPECT_TRUE(main->actOpenSavedRp->isEnabled());
    EXPECT_FALSE(main->actSave->isEnabled());
    EXPECT_FALSE(main->MExport->isEnabled()) << "nothing formed yet";
    EXPECT_TRUE(main->MJRpsParams->isEnabled()) << "the settings dialog";
    // The hints follow the selection.
    main->SetSetupMode(true);
    select("Ветвь");
    EXPECT_EQ(main->actDel->statusTip(), "Удалить ветвь алгоритмов");
    EXPECT_EQ(main->actProps->statusTip(), "Свойства ветви алгоритмов");
    // A parameter gets the hints of an algorithm, not hints of its own, and the cut hint is set
    // although cutting is disabled for a parameter.
    select("Давление");
    EXPECT_EQ(main->actCut->statusTip(), "Вырезать алгоритм");
    EXPECT_EQ(main->actProps->statusTip(), "Свойства алгоритма");
    select("Сменный");
    EXPECT_EQ(main->actProps->statusTip(), "Свойства рапорта");
}

TEST_F(MainWindowTest, TheCommonInformationIsNeitherDeletedCutCopiedNorConfigured) {
    setup();
    // The size is taken before the loop so that the check does not depend on how many algorithms
    // the fixture writes.
    const size_t before = CurrentReport->Algoritms.size();
    for (const char *item : {"ОбщаяИнфо1", "ИмяПольз"}) {
        select(item);
        main->actDel->trigger();
        main->actCut->trigger();
        main->actCopy->trigger();
        main->actProps->trigger();
        // The direct calls go past the enabled state of the actions, so the refusal has to be in
        // the methods themselves as well.
        main->DeleteSelected();
        main->EditSelected();
        main->Cut();
    }
    EXPECT_EQ(CurrentReport->Algoritms.size(), before);
    EXPECT_TRUE(algItem("ОбщаяИнфо1"));
    EXPECT_FALSE(main->AlgBufferFilled());
    // The journal records calls made to the test algorithms, such as the RefreshDBAlias checked in
    // the drop test. Empty, it shows that none of the attempts got that far.
    EXPECT_TRUE(script().journal.empty()) << ::testing::PrintToString(script().journal);
}

TEST_F(MainWindowTest, CopyAndPasteRenamesCutAndPasteKeepsTheNamesAndAnotherReportEmptiesTheBuffer) {
    setup();
    select("Арифм1");
    main->actCopy->trigger();
    EXPECT_EQ(main->actPaste->statusTip(), "Вставить алгоритм из буфера обмена");
    select("Сменный");
    main->actPaste->trigger();
    // With the report selected the paste goes to the top, ahead of ОбщаяИнфо1. Арифм1 is still in
    // the report, so the copy takes the next free number and becomes Арифм2.
    EXPECT_EQ(children(root())[0], "Арифм2") << "the report's first child, with a new name";
    TAlgoritm *copy = alg("Арифм2");
    ASSERT_TRUE(copy);
    // The copy brings its parameters along in their order, but not its branch: the source lies in
    // Ветвь, the copy directly under the report, hence the null Branch below.
    EXPECT_EQ(static_cast<TTestAlg *>(copy)->Params, (std::vector<QString>{"Давление", "Температура", "Расход"}));
    EXPECT_EQ(copy->Branch, nullptr);
    // A branch cut keeps the names of its algorithms and pastes right after the selected algorithm.
    select("Ветвь");
    // Cutting takes Арифм1 out together with Ветвь. Its name is then free, which is why the paste
    // can keep it.
    main->actCut->trigger();
    EXPECT_FALSE(algItem("Ветвь"));
    EXPECT_FALSE(alg("Арифм1"));
    // The paste hint follows the content of the buffer: an algorithm after the copy above, a
    // branch now.
    EXPECT_EQ(main->actPaste->statusTip(), "Вставить ветвь алгоритмов из буфера обмена");
    select("ИнфоПарам1");
    main->actPaste->trigger();
    EXPECT_EQ(children(root()), (std::vector<std::string>{"Арифм2", "ОбщаяИнфо1", "ИнфоПарам1", "Ветвь"}));
    ASSERT_TRUE(alg("Арифм1"));
    // Branch has to point at the branch of the pasted item. Comparing pointers catches an
    // algorithm that still refers to the branch that was cut.
    EXPECT_EQ(alg("Арифм1")->Branch, ItemBranch(algItem("Ветвь")));
    EXPECT_TRUE(CurrentReport->TemplateModified);
    // Pasting does not use up the buffer, so the same content could be pasted again.
    EXPECT_TRUE(main->actPaste->isEnabled());
    // Another report empties the buffer.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    // The report was changed above, so the answer No is queued before the call: a question shown
    // while the report is left needs its answer ready.
    ASSERT_TRUE(open("Суточный"));
    EXPECT_FALSE(main->AlgBufferFilled());
    select("Суточный");
    EXPECT_FALSE(main->actPaste->isEnabled());
}

TEST_F(MainWindowTest, NewAlgorithmsAreNamedPlacedAndCancelled) {
    setup();
    select("Сменный");
    main->actAddT.value("TArifm")->trigger();
    // Арифм1 exists in Ветвь, so the new algorithm is Арифм2: the number has to be free in the
    // whole report and not just at the place of insertion.
    EXPECT_EQ(children(root())[0], "Арифм2");
    EXPECT_EQ(main->ElTrReport->currentItem(), algItem("Арифм2"));
    select("Арифм1");
    main->actAddT.value("TParamInfo")->trigger();
    // With an algorithm selected the new one goes right behind it, into the same branch. The name
    // is ИнфоПарам2 because ИнфоПарам1 stands outside the branch.
    EXPECT_EQ(children(algItem("Ветвь")), (std::vector<std::string>{"Арифм1", "ИнфоПарам2", "Подветвь"}));
    EXPECT_EQ(alg("ИнфоПарам2")->Branch, ItemBranch(algItem("Ветвь")));
    // Deleted, the counter comes free again.
    select("Арифм2");
    // Switches the confirmation off, so the deletion below needs no queued answer.
    AffirmDelAlg = false;
    main->actDel->trigger();
    select("Сменный");
    main->actAddT.value("TArifm")->trigger();
    // The number 2 was given back by the deletion and is taken again, instead of counting on to 3.
    EXPECT_TRUE(alg("Арифм2"));
    // A cancelled dialog takes the new algorithm away and selects the item before.
    select("ИнфоПарам1");
    // The answer has to be set before the trigger, because the new algorithm is configured within
    // that same call.
    script().configureAnswer = 2;
    main->actAddT.value("TArifm")->trigger();
    // Арифм1 and Арифм2 are taken, so the cancelled one would have been Арифм3. An algorithm has
    // both an object and a tree item, and cancelling has to remove the two of them.
    EXPECT_FALSE(alg("Арифм3"));
    EXPECT_FALSE(algItem("Арифм3"));
    EXPECT_EQ(main->ElTrReport->currentItem(), algItem("ИнфоПарам1"));
}

TEST_F(MainWindowTest, DeletingAsksAsTheSettingSays) {
    setup();
    select("Ветвь");
    // The answer is queued before the trigger, since the box opens and is answered inside that
    // call.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    main->actDel->trigger();
    EXPECT_TRUE(boxed("JReports - Подтвердите удаление: Вы действительно желаете удалить выделенную ветвь алгоритмов?"));
    // An ASSERT, because the last part of the test deletes this branch for real and needs it still
    // in the tree.
    ASSERT_TRUE(algItem("Ветвь"));
    select("ИнфоПарам1");
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    main->actDel->trigger();
    EXPECT_TRUE(boxed("Вы действительно желаете удалить выделенный алгоритм?"));
    EXPECT_FALSE(alg("ИнфоПарам1"));
    // A branch with its algorithms: every algorithm below it leaves the report's list.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    select("Ветвь");
    main->actDel->trigger();
    EXPECT_FALSE(alg("Арифм1"));
    // The fixture starts with three algorithms: ОбщаяИнфо1, Арифм1 and ИнфоПарам1. ИнфоПарам1 was
    // deleted alone and Арифм1 went with its branch, which leaves one.
    EXPECT_EQ(CurrentReport->Algoritms.size(), 1u);
    EXPECT_TRUE(CurrentReport->TemplateModified);
}

TEST_F(MainWindowTest, TheDropRulesOfTheAlgorithmTree) {
    TRpTreeWidget *t = main->ElTrReport;
    // beginDrag() fixes the source, acceptsDrop() asks about a target without moving anything, and
    // endDrag() drops the source again. The root would take this branch in setup mode, so the
    // refusal comes from the mode.
    t->beginDrag(algItem("Ветвь"));
    EXPECT_FALSE(t->acceptsDrop(root())) << "work mode";
    t->endDrag();
    setup();
    // The rows cover these rules: a branch goes neither into its own subtree nor onto something in
    // it, a parameter moves among the parameters of its algorithm, and the report and an output do
    // not move at all.
    struct Case {
        const char *source, *target;
        bool accepted;
    } cases[] = {
        {"Ветвь", "Подветвь", false}, {"Ветвь", "Арифм1", false},      {"Ветвь", "Давление", false},
        {"Подветвь", "Сменный", true}, {"Ветвь", "ИнфоПарам1", true},  {"ИнфоПарам1", "Подветвь", true},
        {"Давление", "Расход", true},  {"Давление", "ИнфоПарам1", false}, {"Давление", "Итог", false},
        {"Сменный", "Ветвь", false},   {"Итог", "Сменный", false},
    };
    for (const Case &c : cases) {
        t->beginDrag(algItem(c.source));
        EXPECT_EQ(t->acceptsDrop(algItem(c.target)), c.accepted) << c.source << " onto " << c.target;
        t->endDrag();
    }
    // A parameter moves with its record; an algorithm into another branch refreshes its alias.
    t->beginDrag(algItem("Давление"));
    // A parameter dropped on another lands behind it. In the tree Давление goes from child 1 to
    // child 3, because Итог is child 0; in Params it goes from index 0 to index 2. Tree and record
    // have to stay in step despite that shift of one.
    ASSERT_TRUE(t->dropOn(algItem("Расход")));
    EXPECT_EQ(children(algItem("Арифм1")), (std::vector<std::string>{"Итог", "Температура", "Расход", "Давление"}));
    EXPECT_EQ(static_cast<TTestAlg *>(alg("Арифм1"))->Params,
              (std::vector<QString>{"Температура", "Расход", "Давление"}));
    t->beginDrag(algItem("ИнфоПарам1"));
    ASSERT_TRUE(t->dropOn(algItem("Подветвь")));
    EXPECT_EQ(alg("ИнфоПарам1")->Branch, ItemBranch(algItem("Подветвь")));
    // Looks at the last entry alone, so the check has to come directly after the move that causes
    // it.
    EXPECT_EQ(script().journal.back(), "RefreshDBAlias ИнфоПарам1");
    t->beginDrag(algItem("Подветвь"));
    ASSERT_TRUE(t->dropOn(algItem("Сменный")));
    EXPECT_EQ(children(root())[0], "Подветвь");
    // A branch directly under the report has no parent branch; its Parent is null although its
    // tree item does have a parent, the report.
    EXPECT_EQ(ItemBranch(algItem("Подветвь"))->Parent, nullptr);
    t->beginDrag(algItem("ОбщаяИнфо1"));
    // An algorithm dropped on an algorithm joins that one's branch and goes before it, unlike a
    // parameter, which goes behind its target.
    ASSERT_TRUE(t->dropOn(algItem("Арифм1")));
    EXPECT_EQ(children(algItem("Ветвь"))[0], "ОбщаяИнфо1") << "before the target algorithm";
    EXPECT_TRUE(CurrentReport->TemplateModified);
    // dropOn() ends the drag by itself; no endDrag() was called after these moves.
    EXPECT_EQ(main->DragSource, nullptr);
}

TEST_F(MainWindowTest, TheDesignerBinding) {
    rp::WorkbookGrid *grid = main->vgrWorkbookGrid;
    // The window needs a real size and a finished layout, because the drop below takes its point
    // from cellRect().
    main->resize(1000, 640);
    main->show();
    processEvents(20);
    // Selecting a cell that refers to an output selects its item; another letter case nothing.
    grid->setSelection(rp::Rect::cell(0, 0));
    // A1 holds [Арифм1.Давление.Значение]: algorithm, parameter, output. The parent is checked
    // too, as it tells whose Значение was selected.
    EXPECT_EQ(main->ElTrReport->currentItem()->text(0), "Значение");
    EXPECT_EQ(main->ElTrReport->currentItem()->parent()->text(0), "Давление");
    select("Сменный");
    grid->setSelection(rp::Rect::cell(1, 0));
    // B1 says арифм1 with a small letter, so it matches no item, and the selection made just
    // before stays.
    EXPECT_EQ(main->ElTrReport->currentItem(), root());
    // In work mode changes are not counted; in setup mode they are.
    grid->activeSheet()->setCellValue(5, 5, rp::CellValue::string("x"));
    EXPECT_FALSE(CurrentReport->TemplateModified);
    setup();
    // The same kind of change as above in another cell, so the mode is the difference that counts.
    grid->activeSheet()->setCellValue(5, 6, rp::CellValue::string("y"));
    EXPECT_TRUE(CurrentReport->TemplateModified);
    EXPECT_TRUE(main->actSave->isEnabled());
    // Cleared so that the mark checked after the drop can come from the drop alone.
    CurrentReport->TemplateModified = false;
    // An output dragged from the tree onto a cell writes its reference there.
    QTreeWidgetItem *out = algItem("Итог");
    const QPoint at = grid->cellRect(rp::Rect::cell(3, 2)).center();
    QMimeData mime;
    // The data marks the drag as one from the tree but does not say what is dragged; the item is
    // known from beginDrag().
    mime.setData(kTreeItemMimeType, "1");
    main->ElTrReport->beginDrag(out);
    bool accept = false;
    main->GridvgrWorkbookGridDragOver(at, &mime, &accept);
    EXPECT_TRUE(accept);
    main->GridvgrWorkbookGridDragDrop(at, &mime);
    main->ElTrReport->endDrag();
    const rp::Worksheet &ws = *grid->activeSheet();
    EXPECT_EQ(ws.text(ws.rangeIndexAt(3, 2)), "[Арифм1.Итог]");
    EXPECT_TRUE(CurrentReport->TemplateModified);
    // Not from the tree: refused.
    QMimeData other;
    other.setText("[X.Y]");
    // accept still holds true from the drag before, so the handler has to write false itself.
    main->GridvgrWorkbookGridDragOver(at, &other, &accept);
    EXPECT_FALSE(accept);
    // A text typed in place with a line break wraps.
    main->GridvgrWorkbookGridSetInplaceEditValue(rp::Rect::cell(2, 0), "две\nстроки", true);
    EXPECT_TRUE(ws.style(ws.rangeIndexAt(2, 0)).wordWrap);
    // The script window starts from the skeleton; OK binds the procedures.
    QStringList offered;
    int caret = -1;
    // Stands in for the script window: it notes what is offered, puts an edited procedure in its
    // place and returns true, as after OK.
    EditScriptDialog = [&](QStringList &lines, int c, QWidget *) {
        offered = lines;
        caret = c;
        lines = QStringList{"sub " + main->vgrReportTemplate.worksheet(0).name() +
                                "_Events_AfterGenerate(ByVal TemplateWorksheet, ByVal WorkbookWorksheet)",
                            "  WorkbookWorksheet.Cells(1, 1).Value = 1", "end sub"};
        return true;
    };
    main->TlBtnScript->trigger();
    ASSERT_EQ(offered.size(), 3);
    EXPECT_TRUE(offered[0].startsWith("sub ") && offered[0].endsWith("_Events_AfterGenerate(ByVal TemplateWorksheet, "
                                                                     "ByVal WorkbookWorksheet)"));
    EXPECT_EQ(caret, 1);
    EXPECT_TRUE(main->vgrReportTemplate.scriptText().contains("WorkbookWorksheet.Cells(1, 1).Value = 1"));
    // The sheet is bound by the procedure's name, which is built from the sheet's name followed by
    // _Events_AfterGenerate. The replacement script above uses the same pattern so that the
    // procedure can be found.
    EXPECT_EQ(main->vgrReportTemplate.worksheet(0).afterGenerate(),
              main->vgrReportTemplate.worksheet(0).name() + "_Events_AfterGenerate");
    // Designer keys: Ctrl+C copies the cells, not while a cell is edited in place.
    grid->setFocus();
    grid->setSelection(rp::Rect::cell(2, 0));
    // Emptied first, so the cell format found afterwards can only come from the key press.
    QApplication::clipboard()->clear();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(rp::kRangesMimeType));
    main->resize(1000, 640);
    select("Давление");
    processEvents(50);
    EXPECT_FALSE(testing_support::grabToPng(main.get(), "JReports_main").empty());
    main->hide();
}

TEST_F(MainWindowTest, TheLastReportAndTheColumnWidthsComeBackAndGoAway) {
    platform::RegistryKey key("Software\\VERAN\\JReports");
    main->ElTrReport->setColumnWidth(0, 250);
    main->FormClose();
    EXPECT_EQ(key.readString("LastLoadedRpID"), guids[0].toString());
    EXPECT_EQ(platform::RegistryKey("Software\\VERAN\\JReports\\MainForm").readInteger("RpCol1Width", 0), 250);
    // Points the value at the second report. Without this the restart would show Сменный, which is
    // also the first of the tree, and would not prove that the value is read.
    key.writeString("LastLoadedRpID", guids[1].toString());
    stop();
    start();
    main->FormShow();
    ASSERT_TRUE(CurrentReport);
    EXPECT_EQ(CurrentReport->Name, "Суточный");
    EXPECT_EQ(main->ElTrReport->columnWidth(0), 250);
    // Closing without a loaded report has to remove the value; otherwise the next start would go
    // back to the report remembered earlier.
    CurrentReport->UnloadReport();
    main->FormClose();
    EXPECT_FALSE(key.contains("LastLoadedRpID"));
    stop();
    start();
    main->FormShow();
    ASSERT_TRUE(CurrentReport);
    EXPECT_EQ(CurrentReport->Name, "Сменный") << "the first report of the tree";
}

TEST_F(MainWindowTest, GridReportIniHoldsTheUserFormats) {
    const QString ini = main->GridReportIni();
    AddedFormats = {{1, "0.000"}, {2, "dd.mm.yy"}};
    main->WriteAddFormats();
    // Read through a separate IniFile, so what is checked is the file and not the list in memory.
    platform::IniFile f(ini.toStdString());
    ASSERT_TRUE(f.load());
    // Count gives the number of pairs, and the keys are numbered from 0: two formats give
    // Category0, Format0, Category1 and Format1. The default -1 makes a missing key fail the test.
    EXPECT_EQ(f.readInteger("AddFormats", "Count", -1), 2);
    EXPECT_EQ(f.readInteger("AddFormats", "Category0", -1), 1);
    EXPECT_EQ(f.readString("AddFormats", "Format0"), "0.000");
    EXPECT_EQ(f.readInteger("AddFormats", "Category1", -1), 2);
    EXPECT_EQ(f.readString("AddFormats", "Format1"), "dd.mm.yy");
    // Cleared so that the list compared below can only come from the file.
    AddedFormats.clear();
    main->ReadAddFormats();
    EXPECT_EQ(AddedFormats, (std::vector<TAddFormat>{{1, "0.000"}, {2, "dd.mm.yy"}}));
    // Reading does two things: it refills AddedFormats and also registers the formats, here 0.000
    // in the number category.
    const auto formats = rp::FormatRegistry::instance().formats(rp::FormatCategory::Number);
    EXPECT_NE(std::find(formats.begin(), formats.end(), "0.000"), formats.end()) << "registered with the dialog";
    AddedFormats.clear();
    // An empty list removes the file instead of writing a count of zero.
    main->WriteAddFormats();
    EXPECT_FALSE(QFile::exists(ini));
}

TEST_F(MainWindowTest, TheEventModelListsAreFreedWithTheWindowWhenTheyWereLoaded) {
    int freed = 0;
    // Setting the function is what marks the lists as loaded. It runs once and is then forgotten,
    // so a second FreeEventModelLists() does not free them again.
    SetEventModelListsFree([&freed] { ++freed; });
    stop();
    EXPECT_EQ(freed, 1);
    FreeEventModelLists();
    EXPECT_EQ(freed, 1) << "nothing is loaded any more";
    // A new window without a set function: its end must not run the one used before.
    start();
    stop();
    EXPECT_EQ(freed, 1) << "never loaded: nothing to free";
}

// The mode switch asks the real rights library for "EditMode".
TEST(MainWindowRights, TheSetupModeNeedsTheRightEditMode) {
    // Locals are destroyed in reverse order, so the rights project goes before the project it was
    // built on, and the settings go last.
    testing_support::PrivateSettings settings;
    // This test has no fixture, so it clears the process-wide state itself, before and after, to
    // keep other tests out of its way.
    ResetProcessState();
    TAlgClassRegistry::setInitialiser(RegisterTestClasses);
    testing_support::TempProject project("Права");
    testing_support::RightsProject rights(project, "JReports", false, "Operator");
    ProjectFile = project.projectFile();
    {
        // The inner block destroys the window while the class registry and the process state are
        // still set up; they are reset after it.
        TfrmRpMain main;
        main.FormCreate();
        // Stopped so that the work the timer would start later does not run in the middle of the
        // checks.
        main.StartTimer.stop();
        ASSERT_TRUE(BindRights(&main));
        EXPECT_TRUE(CheckReportAction("RunApplication", false));
        main.MReg->trigger();
        EXPECT_FALSE(main.SetupMode()) << "Operator may not";
        // The text names the mode the action leads to, not the current one: in work mode it offers
        // Режим настройки, in setup mode Рабочий режим.
        EXPECT_EQ(main.MReg->text(), "Режим настройки");
        rights.loginAs("ADMIN");
        // After another user logs in the rights are bound to the window again before the mode is
        // tried.
        ASSERT_TRUE(BindRights(&main));
        main.MReg->trigger();
        EXPECT_TRUE(main.SetupMode());
        EXPECT_EQ(main.MReg->text(), "Рабочий режим");
        EXPECT_EQ(main.MReg->statusTip(), "Перейти в режим работы");
        EXPECT_TRUE(main.windowTitle().contains(" (Режим настройки)"));
        main.MReg->trigger();
        EXPECT_FALSE(main.SetupMode());
    }
    TAlgClassRegistry::setInitialiser({});
    ResetProcessState();
}

} // namespace
} // namespace jreports_test
