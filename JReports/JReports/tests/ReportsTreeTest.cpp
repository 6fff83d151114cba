// The reports tree: ReportsList.xml, templates taken back, the tree's edits and the choice of the
// current report.
#include "JReportsFixture.h"
#include "Rptreewidget.h"

#include "Platform/Cp1251.h"
#include "Platform/SafeFile.h"
#include "ReportsList.h"
#include "RunProgram.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItemIterator>
#include <pugixml.hpp>

#include "ModalWindow.h"

namespace jreports_test {
namespace {

// Walks the tree in display order and indents each text by two spaces per ancestor, so one flat
// list shows both order and nesting: the project's own item has depth 0 and no indent, a report
// inside a top-level branch has depth 2 and four spaces.
std::vector<std::string> treeTexts(QTreeWidget *tree) {
    std::vector<std::string> out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
            ++depth;
        out.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + (*it)->text(0).toStdString());
    }
    return out;
}

// A file that cannot be read gives an empty string, so a missing list shows up as a failed
// expectation on its text.
std::string fileText(const std::string &path) {
    return platform::readFile(path).value_or("");
}

// Answers the next modal dialog: a text into EdName, then OK.
testing_support::WhenModal nameDialog(const QString &name) {
    // The name is captured by value because the lambda runs after nameDialog has returned, when
    // the referenced string may be gone.
    return testing_support::WhenModal([name](QWidget *w) {
        // A dialog without EdName is simply confirmed, while BtnOk has to be there.
        if (auto *e = w->findChild<QLineEdit *>("EdName"))
            e->setText(name);
        w->findChild<QPushButton *>("BtnOk")->click();
    });
}

TEST_F(BuilderTest, TheListReadAndWrittenBackAndAWindows1251ListWithoutDeclaration) {
    const auto a = writeTemplate({"Суточный"}), b = writeTemplate({"Сменный"});
    writeList("<Branch Name=\"Цех №1\"><Report ID=\"" + a.toString() +
              "\" Name=\"Суточный\" Comments=\"за сутки\"/><Unknown/></Branch><Report ID=\"" + b.toString() +
              "\" Name=\"Сменный\" Comments=\"\"/>");
    start();
    // The Unknown element of the list gives no item, and the branch and reports around it keep
    // their places.
    EXPECT_EQ(treeTexts(tree->ElTrReports),
              (std::vector<std::string>{"Рапортный проект", "  Цех №1", "    Суточный", "  Сменный"}));
    EXPECT_EQ(TfrmReportsTree::ItemReport(reportItem("Суточный"))->Comments, "за сутки");
    // Nothing was edited in the tree, so the flag is raised by hand before the save.
    tree->Modified = true;
    tree->SaveReportList();
    const std::string written = fileText(templatesFolder() + "ReportsList.xml");
    // rfind with position 0 can match only at the very start, so this checks that the file begins
    // with the declaration.
    EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(written.find("<ReportsList ProjectName=\"Рапортный проект\">"), std::string::npos);
    // The list put in by the test has no space before the closing slash, so this form can only
    // come from the save.
    EXPECT_NE(written.find("<Report ID=\"" + a.toStdString() + "\" Name=\"Суточный\" Comments=\"за сутки\" />"),
              std::string::npos);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(templatesFolder()) + "ReportsList.~xml"));

    // The same list in windows-1251 without a declaration reads alike.
    const std::string cp = platform::toCp1251("<ReportsList><Branch Name=\"Цех №1\"><Report ID=\"" + a.toStdString() +
                                              "\" Name=\"Суточный\" Comments=\"за сутки\"/></Branch></ReportsList>");
    project->writeBytes("JReports/Templates/ReportsList.xml", cp);
    // The restart makes the tree read the replaced file instead of showing what it already holds.
    stop();
    start();
    // Index 2 is the report: the project's item is 0 and the branch is 1.
    EXPECT_EQ(treeTexts(tree->ElTrReports)[2], "    Суточный");
    EXPECT_EQ(TfrmReportsTree::ItemReport(reportItem("Суточный"))->Comments, "за сутки");
}

TEST_F(BuilderTest, AFolderWithoutAListGivesOneReportPerTemplate) {
    writeTemplate({"Первый"});
    writeTemplate({"Второй"});
    // The element inside is a well-formed report, so only the ~xml extension can keep "Старый" out
    // of the tree.
    project->writeText("JReports/Templates/old.~xml", "<Report ID=\"{00000000-0000-0000-0000-000000000001}\" Name=\"Старый\"/>");
    start();
    std::vector<std::string> names = treeTexts(tree->ElTrReports);
    // The order in which the templates are taken back is left open, so everything after the
    // project's item is sorted. By their UTF-8 bytes "Второй" comes before "Первый".
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Рапортный проект", "  Второй", "  Первый"}));
    // Taken back, the list is written at once.
    ASSERT_TRUE(QFile::exists(QString::fromStdString(templatesFolder()) + "ReportsList.xml"));
    jreports::ReportsList list;
    // Reading the file back with the list's own reader shows that it is valid as well as present.
    ASSERT_TRUE(readReportsList(QString::fromStdString(templatesFolder()) + "ReportsList.xml", list));
    EXPECT_EQ(list.items.size(), 2u);
}

TEST_F(BuilderTest, ATemplateWithALowerCaseNameBelongsToItsReport) {
    const auto g = writeTemplate({"Строчный", "<Algoritm ClassName=\"TArifm\" AlgName=\"Арифм7\"/>"});
    const QString upper = templateFile(g);
    const QString lower = QString::fromStdString(templatesFolder()) + GuidFileName(g).toLower() + ".xml";
    // The rename happens before the start, so the lower-case file is the only template the tree
    // can find for this GUID.
    ASSERT_TRUE(QFile::rename(upper, lower));
    writeList("<Report ID=\"" + g.toString() + "\" Name=\"Строчный\" Comments=\"\"/>");
    start();
    // Two lines are the project and the one report. A third would mean that the file was also
    // taken for a template missing from the list.
    EXPECT_EQ(treeTexts(tree->ElTrReports).size(), 2u) << "taken in once, not a second time";
    TReport *r = TfrmReportsTree::ItemReport(reportItem("Строчный"));
    // The report keeps the name as it is on disk, not the one built from its GUID, which would not
    // open on a case-sensitive file system.
    EXPECT_EQ(r->TemplateFile, lower);
    EXPECT_FALSE(reportItem("Строчный")->font(0).italic());
    ASSERT_TRUE(open("Строчный"));
    // The algorithm exists only in the template, so finding it proves that the lower-case file was
    // really read.
    EXPECT_TRUE(alg("Арифм7"));
}

TEST_F(BuilderTest, DeletingABranchDeletesEveryTemplateBelowItAndReleasesTheCurrentReport) {
    const auto a = writeTemplate({"Внутри"}), b = writeTemplate({"Глубже"}), c = writeTemplate({"Снаружи"});
    writeList("<Branch Name=\"Ветвь\"><Report ID=\"" + a.toString() + "\" Name=\"Внутри\" Comments=\"\"/>"
              "<Branch Name=\"Вложенная\"><Report ID=\"" + b.toString() + "\" Name=\"Глубже\" Comments=\"\"/></Branch>"
              "</Branch><Report ID=\"" + c.toString() + "\" Name=\"Снаружи\" Comments=\"\"/>");
    start();
    setup();
    // The current report sits in the nested branch, so deleting the outer one must release it
    // although it is not a direct child.
    ASSERT_TRUE(open("Глубже"));
    tree->ElTrReports->setCurrentItem(reportItem("Ветвь"));
    // The answer is queued before the action is triggered, because the question is asked and
    // answered inside that call.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    tree->actDel->trigger();
    EXPECT_TRUE(boxed("JReports - Подтвердите удаление: Вы действительно желаете удалить ветвь 'Ветвь'?"));
    EXPECT_EQ(CurrentReport, nullptr);
    EXPECT_FALSE(QFile::exists(templateFile(a)));
    EXPECT_FALSE(QFile::exists(templateFile(b)));
    // chopped(3) drops "xml" and keeps the dot, so the name becomes the same one ending in
    // ".~xml": the deleted template stays as a backup.
    EXPECT_TRUE(QFile::exists(templateFile(b).chopped(3) + "~xml"));
    EXPECT_TRUE(QFile::exists(templateFile(c)));
    EXPECT_EQ(treeTexts(tree->ElTrReports), (std::vector<std::string>{"Рапортный проект", "  Снаружи"}));
    // isVisibleTo asks whether the grid would be shown if the main window were, so the check does
    // not depend on the window being on screen.
    EXPECT_FALSE(main->Grid->isVisibleTo(main.get()));
}

TEST_F(BuilderTest, CuttingTheCurrentReportWithUnsavedChangesAsksFirst) {
    writeReports({{"Текущий", "<Algoritm ClassName=\"TArifm\" AlgName=\"Арифм1\"/>"}});
    start();
    setup();
    ASSERT_TRUE(open("Текущий"));
    // Stands in for an unsaved edit and brings up the second question about saving.
    CurrentReport->TemplateModified = true;
    tree->ElTrReports->setCurrentItem(reportItem("Текущий"));
    // Yes to cutting, Cancel to saving: nothing happens.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    // The answers are used in the order they are queued: the first goes to the question about
    // cutting, the second to the one about saving.
    platform::queueMessageAnswer(platform::MessageAnswer::Cancel);
    tree->actCut->trigger();
    EXPECT_TRUE(boxed("JReports - Подтвердите удаление: Вы действительно желаете вырезать рапорт'Текущий'"));
    EXPECT_TRUE(boxed("Шаблон рапорта 'Текущий' был изменён. Сохранить изменения?"));
    ASSERT_TRUE(reportItem("Текущий"));
    EXPECT_TRUE(CurrentReport);
    // A cancelled cut must not touch the buffer either, or a later paste would insert a report
    // that never left the tree.
    EXPECT_TRUE(tree->RpBuffer.isEmpty());
    // Yes and Yes: saved, cut into the buffer, the template kept as its copy.
    TReport *r = CurrentReport;
    // The path is copied before the cut, since afterwards there is no current report to ask for
    // it.
    const QString file = r->TemplateFile;
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    tree->actCut->trigger();
    EXPECT_EQ(CurrentReport, nullptr);
    EXPECT_FALSE(reportItem("Текущий"));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_NE(tree->RpBuffer.indexOf("Арифм1"), -1) << "the saved template is in the buffer";
    EXPECT_TRUE(tree->actPaste->isEnabled());
}

TEST_F(BuilderTest, PastingTwiceGivesTwoCopiesWithTheirOwnGuids) {
    const auto g = writeReports({{"Образец", "<Algoritm ClassName=\"TArifm\" AlgName=\"Арифм1\"/>"}});
    start();
    setup();
    tree->ElTrReports->setCurrentItem(reportItem("Образец"));
    tree->actCopy->trigger();
    tree->actPaste->trigger();
    // The original is selected again so that the second paste starts from the same item as the
    // first.
    tree->ElTrReports->setCurrentItem(reportItem("Образец"));
    tree->actPaste->trigger();
    std::vector<TReport *> copies;
    for (QTreeWidgetItemIterator it(tree->ElTrReports); *it; ++it)
        if ((*it)->text(0) == "Копия Образец")
            copies.push_back(TfrmReportsTree::ItemReport(*it));
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0]->GUID, copies[1]->GUID);
    for (TReport *c : copies) {
        // Each copy must be independent of the original in three places: the GUID in the tree, the
        // template file named after it, and the ID and name inside that file. A file copied
        // unchanged would still carry the original's ID.
        EXPECT_NE(c->GUID, g[0]);
        EXPECT_EQ(c->TemplateFile, templateFile(c->GUID));
        pugi::xml_document d;
        ASSERT_TRUE(d.load_file(c->TemplateFile.toLocal8Bit().constData()));
        EXPECT_EQ(QString::fromUtf8(d.document_element().attribute("ID").value()), c->GUID.toString());
        EXPECT_STREQ(d.document_element().attribute("Name").value(), "Копия Образец");
        // The rest of the template goes over untouched, shown by the algorithm's name.
        EXPECT_STREQ(d.document_element().child("Algoritms").child("Algoritm").attribute("AlgName").value(), "Арифм1");
    }
}

TEST_F(BuilderTest, NewItemsLandAfterAReportOrFirstInTheirBranch) {
    const auto a = writeTemplate({"А"}), b = writeTemplate({"Б"});
    writeList("<Report ID=\"" + a.toString() + "\" Name=\"А\" Comments=\"\"/><Branch Name=\"Ветвь\"><Report ID=\"" +
              b.toString() + "\" Name=\"Б\" Comments=\"\"/></Branch>");
    start();
    setup();
    {
        tree->ElTrReports->setCurrentItem(reportItem("А"));
        // The answer has to exist before the trigger, which does not return until the dialog is
        // closed. The block ends its life before the next dialog gets its own.
        auto answer = nameDialog("После А");
        tree->actAddGroup->trigger();
        EXPECT_TRUE(answer.ran());
    }
    {
        // With a branch selected the new item becomes its first child, so it lands ahead of "Б".
        tree->ElTrReports->setCurrentItem(reportItem("Ветвь"));
        auto answer = nameDialog("Первый в ветви");
        tree->actAddRep->trigger();
        EXPECT_TRUE(answer.ran());
    }
    {
        // The project's own item acts like a branch here: the new group becomes the first of the
        // top level, ahead of "А".
        tree->ElTrReports->setCurrentItem(tree->ElTrReports->topLevelItem(0));
        auto answer = nameDialog("Первая");
        tree->actAddGroup->trigger();
    }
    EXPECT_EQ(treeTexts(tree->ElTrReports),
              (std::vector<std::string>{"Рапортный проект", "  Первая", "  А", "  После А", "  Ветвь",
                                        "    Первый в ветви", "    Б"}));
    // The new report has its template with its main information.
    TReport *n = TfrmReportsTree::ItemReport(reportItem("Первый в ветви"));
    EXPECT_TRUE(QFile::exists(n->TemplateFile));
    // A cancelled new report leaves nothing behind.
    tree->ElTrReports->setCurrentItem(reportItem("А"));
    testing_support::WhenModal cancel([](QWidget *w) { w->findChild<QPushButton *>("BtnCancel")->click(); });
    tree->actAddRep->trigger();
    EXPECT_FALSE(reportItem("Новый рапорт"));
    // After the cancel the selection is back on the item that was current before the dialog.
    EXPECT_EQ(tree->ElTrReports->currentItem(), reportItem("А"));
}

TEST_F(BuilderTest, FindReportByNameOrByPath) {
    const auto a = writeTemplate({"Суточный"}), b = writeTemplate({"Суточный"}), c = writeTemplate({"Месячный"});
    writeList("<Branch Name=\"Цех\"><Branch Name=\"Линия\"><Report ID=\"" + a.toString() +
              "\" Name=\"Суточный\" Comments=\"\"/></Branch></Branch><Report ID=\"" + b.toString() +
              "\" Name=\"Суточный\" Comments=\"\"/><Report ID=\"" + c.toString() + "\" Name=\"Месячный\" Comments=\"\"/>");
    start();
    // Two reports share this name. The one inside "Цех\Линия" stands above the top-level one, so
    // it is found first, and a successful search also makes it the current report.
    EXPECT_TRUE(tree->FindReportByName("Суточный"));
    EXPECT_EQ(CurrentReport->GUID, a) << "the first in tree order";
    EXPECT_TRUE(tree->FindReportByName("Месячный"));
    EXPECT_EQ(CurrentReport->GUID, c);
    EXPECT_TRUE(tree->FindReportByName("Цех\\Линия\\Суточный"));
    EXPECT_EQ(CurrentReport->GUID, a);
    // GetFullName gives the same form that the search accepts as a path, branches joined by
    // backslashes and without the project's name.
    EXPECT_EQ(CurrentReport->GetFullName(), "Цех\\Линия\\Суточный");
    // A path has to begin at the top level; its tail alone matches nothing.
    EXPECT_FALSE(tree->FindReportByName("Линия\\Суточный"));
    EXPECT_FALSE(tree->FindReportByName("суточный")) << "names are compared exactly";
    EXPECT_TRUE(tree->FindReportByGUID(b));
    EXPECT_FALSE(tree->FindReportByGUID(platform::Guid::create()));
}

TEST_F(BuilderTest, MovesFollowTheDropRules) {
    const auto a = writeTemplate({"А"}), b = writeTemplate({"Б"});
    writeList("<Branch Name=\"Верх\"><Branch Name=\"Низ\"/><Report ID=\"" + a.toString() +
              "\" Name=\"А\" Comments=\"\"/></Branch><Report ID=\"" + b.toString() + "\" Name=\"Б\" Comments=\"\"/>");
    start();
    TRpTreeWidget *t = tree->ElTrReports;
    // This runs before setup(), so even a drag that has properly begun is refused every target
    // tried here.
    t->beginDrag(reportItem("Верх"));
    EXPECT_FALSE(t->acceptsDrop(reportItem("Низ"))) << "work mode";
    t->endDrag();
    setup();
    // Refused are a branch dropped into its own descendant or onto itself, and the project's item
    // as a source. Accepted are a branch onto a report, a report into an empty branch, and a
    // report onto the project.
    struct Case {
        const char *source, *target;
        bool accepted;
    } cases[] = {{"Верх", "Низ", false},  {"Верх", "Верх", false}, {"Рапортный проект", "Б", false},
                 {"Верх", "Б", true},     {"Б", "Низ", true},       {"А", "Рапортный проект", true}};
    for (const Case &c : cases) {
        t->beginDrag(reportItem(c.source));
        EXPECT_EQ(t->acceptsDrop(reportItem(c.target)), c.accepted) << c.source << " onto " << c.target;
        // Ends the drag so that the next case starts with its own source.
        t->endDrag();
    }
    t->beginDrag(reportItem("Б"));
    ASSERT_TRUE(t->dropOn(reportItem("Низ")));
    // "А" already belongs to "Верх", after "Низ". Dropping it on its own branch moves it to the
    // first place there.
    t->beginDrag(reportItem("А"));
    ASSERT_TRUE(t->dropOn(reportItem("Верх")));
    EXPECT_EQ(treeTexts(t), (std::vector<std::string>{"Рапортный проект", "  Верх", "    А", "    Низ", "      Б"}));
    jreports::ReportsList list;
    ASSERT_TRUE(readReportsList(tree->ListPath, list)) << "written at once";
    // The path is "Верх", then its second child "Низ" behind "А", then "Б".
    EXPECT_EQ(list.items[0].children[1].children[0].name, "Б");
}

TEST_F(BuilderTest, ChangesOfTheServerFaceDoNotReachTheFile) {
    const auto g = writeReports({{"Авто"}});
    // The mode is set before the start so that the tree is created and loaded under it.
    AutomationMode = true;
    start();
    EXPECT_TRUE(tree->OpenProjectReports());
    // Taken after the loading, so the comparison at the end covers just the edits that follow.
    const std::string before = fileText(templatesFolder() + "ReportsList.xml");
    setup();
    tree->ElTrReports->setCurrentItem(reportItem("Авто"));
    tree->actCopy->trigger();
    tree->actPaste->trigger();
    EXPECT_TRUE(reportItem("Копия Авто"));
    // The tree knows that it was changed, yet neither the paste nor stop() may write the list.
    EXPECT_TRUE(tree->Modified);
    stop();
    EXPECT_EQ(fileText(templatesFolder() + "ReportsList.xml"), before);
}

TEST_F(BuilderTest, AnIdThatIsNoGuidEndsTheLoading) {
    const auto a = writeTemplate({"Хороший"});
    // The bad ID stands between two good ones, so the test can tell what was read before it from
    // what would come after it.
    writeList("<Report ID=\"" + a.toString() + "\" Name=\"Хороший\" Comments=\"\"/><Report ID=\"не-guid\" "
              "Name=\"Плохой\" Comments=\"\"/><Report ID=\"" + platform::Guid::create().toString() +
              "\" Name=\"После\" Comments=\"\"/>");
    start();
    EXPECT_TRUE(boxed("JReports - Ошибка!: Ошибка при чтении дерева рапортов:\n'не-guid' не является допустимым GUID"));
    EXPECT_TRUE(reportItem("Хороший")) << "what was read stays";
    EXPECT_FALSE(reportItem("После"));
    // The failure is also reported to the caller, not only in the message box.
    EXPECT_FALSE(tree->OpenProjectReports());
}

} // namespace
} // namespace jreports_test
