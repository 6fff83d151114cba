// The report and its template file, on files written by hand.
#include "JReportsFixture.h"
#include "Talgoritm.h"

#include "Platform/Report/Document.h"
#include "Platform/Report/Template.h"
#include "Platform/SafeFile.h"
#include "RunProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <pugixml.hpp>
#include <sstream>
#include <unistd.h>

namespace jreports_test {
namespace {

// Puts hand-written template files into the project, loads them through the reports tree or a bare
// TReport, saves them and examines the result as bytes, as a parsed document or with xmllint. Most
// tests write the files first, then call start() and open(), after which CurrentReport is the
// report being worked on. They set TemplateModified by hand in place of an edit, and queue the
// answer to a message before the call that raises it. An unreadable file reads as an empty text
// here, so a comparison with real content fails instead of stopping the run.
std::string fileText(const QString &path) {
    return platform::readFile(path.toStdString()).value_or("");
}

pugi::xml_document parse(const QString &path) {
    pugi::xml_document d;
    // An EXPECT, because ASSERT cannot be used in a function that returns a value. After a failed
    // load the lookups of pugixml give empty nodes and texts, so the caller's checks fail without
    // a crash.
    EXPECT_TRUE(d.load_file(path.toLocal8Bit().constData())) << path.toStdString();
    return d;
}

// Raw format adds no indents or line breaks, so the same element gives the same text at whatever
// depth it stands.
std::string nodeText(const pugi::xml_node &n) {
    std::ostringstream out;
    n.print(out, "", pugi::format_raw);
    return out.str();
}

// xmllint's verdict on a file: empty when it is well-formed.
std::string xmllint(const QString &path) {
    int code = -1;
    const QString out = testing_support::runProgram("xmllint", {"--noout", path}, &code);
    return code == 0 ? std::string() : out.toStdString();
}

// A folder nobody may write into, also for root (immutable), while the object lives.
class ReadOnlyFolder {
  public:
    // Taking away the write permission is enough for an ordinary account, but root is not bound by
    // it, so for root the folder is also made immutable.
    explicit ReadOnlyFolder(QString path) : path_(std::move(path)) {
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::ExeOwner);
        if (::geteuid() == 0) {
            int code = -1;
            testing_support::runProgram("chattr", {"+i", path_}, &code);
            immutable_ = code == 0;
        }
    }
    ~ReadOnlyFolder() {
        // The immutable flag has to go first: while it is set, the permissions of the folder
        // cannot be changed back.
        if (immutable_) {
            int code = -1;
            testing_support::runProgram("chattr", {"-i", path_}, &code);
        }
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

  private:
    QString path_;
    // Set only when chattr succeeded, so the destructor undoes just what was done.
    bool immutable_ = false;
};

// A class that RegisterTestClasses does not enter. It carries what a careless save could lose: an
// attribute with an escaped ampersand, nested elements, text and an element without content.
const QString kUnknown = QStringLiteral(
    "<Algoritm ClassName=\"TFutureAlg\" AlgName=\"Будущий1\" Mode=\"7\" Text=\"a &amp; b\">"
    "<Settings Level=\"2\"><Item Name=\"X\">текст</Item><Item Name=\"Y\"/></Settings></Algoritm>");

TEST_F(BuilderTest, AnEmptyDocumentLoadsWithOneWorksheetAndTheCommonInformation) {
    const auto g = writeReports({{"Пустой", "", ""}});
    // Replaces the file writeReports has just made with one of zero length, under the same GUID
    // name.
    project->writeText("JReports/Templates/" + GuidFileName(g[0]).toStdString() + ".xml", "", true);
    start();
    TReport *r = TfrmReportsTree::ItemReport(reportItem("Пустой"));
    // Times are fractions of a day, so 5.0 / 24 is five in the morning. It is set before opening,
    // so a load that put in a default interval would show.
    r->Interval.Beg.Time = 5.0 / 24;
    ASSERT_TRUE(open("Пустой"));
    EXPECT_EQ(CurrentReport, r);
    EXPECT_EQ(main->vgrReportTemplate.worksheetCount(), 1);
    EXPECT_EQ(main->vgrReportTemplate.worksheet(0).title(), "Лист1");
    EXPECT_EQ(main->vgrReportTemplate.scriptLanguage(), "VBScript");
    EXPECT_DOUBLE_EQ(r->Interval.Beg.Time, 5.0 / 24) << "the interval is unchanged";
    // The file held no algorithm, so this one was added by the load.
    ASSERT_EQ(r->Algoritms.size(), 1u);
    EXPECT_TRUE(r->Algoritms[0]->IsCommonInfo());
    EXPECT_EQ(r->Algoritms[0]->Interval, r->Interval) << "the common information takes the report's interval";
    // The next save writes it out.
    r->TemplateModified = true;
    // With false the save goes ahead without the question that TheSaveQuestion gets by passing
    // true.
    ASSERT_TRUE(r->SaveTemplate(false));
    const pugi::xml_document d = parse(r->TemplateFile);
    EXPECT_STREQ(d.document_element().child("Algoritms").child("Algoritm").attribute("ClassName").value(),
                 "TCommonInfo");
    EXPECT_EQ(xmllint(r->TemplateFile), "");
}

TEST_F(BuilderTest, AMissingLinkToPspReadsAsFalseAndBooleansReadInEveryForm) {
    // The words count in any of these letter cases, and -1 counts as true just as 1 does.
    struct Case {
        const char *value;
        bool expected;
    } cases[] = {{"True", true}, {"true", true}, {"TRUE", true}, {"1", true}, {"-1", true},
                 {"False", false}, {"false", false}, {"0", false}};
    for (const Case &c : cases) {
        HandMadeReport s{"Флаги"};
        s.extraAttributes.clear();
        const auto g = writeTemplate(s);
        // Attributes as a hand-made file has them: no LinkToPsp, NeedAffirmInt in the case's form.
        QString text = QString::fromStdString(fileText(templateFile(g)));
        // This must match the attributes writeTemplate puts out to the letter, as replace()
        // quietly changes nothing when the text is not found.
        text.replace(" LinkToPsp=\"True\" NeedAffirmInt=\"False\"",
                     QStringLiteral(" NeedAffirmInt=\"%1\"").arg(c.value));
        project->writeText("JReports/Templates/" + GuidFileName(g).toStdString() + ".xml", text.toStdString(), true);
        TReport r;
        r.GUID = g;
        // Derives TemplateFile from the GUID, so the GUID has to be set before it and the file
        // read after it.
        r.TemplatePath();
        EXPECT_TRUE(r.LinkToPsp) << "a new report starts bound to passports";
        // Starts from the opposite value, so a read that skipped the attribute would be noticed.
        // For "-1" the flag begins as false and has to turn true.
        r.NeedAffirmInt = !c.expected;
        r.ReadMainInfo();
        EXPECT_FALSE(r.LinkToPsp) << c.value;
        EXPECT_EQ(r.NeedAffirmInt, c.expected) << c.value;
        // Written back in one form.
        ASSERT_TRUE(r.SaveMainInfo());
        const pugi::xml_document d = parse(r.TemplateFile);
        // Whatever form was read, the file gets the words True or False: "-1" comes back as
        // "True". LinkToPsp, absent before, is now written too.
        EXPECT_STREQ(d.document_element().attribute("NeedAffirmInt").value(), c.expected ? "True" : "False");
        EXPECT_STREQ(d.document_element().attribute("LinkToPsp").value(), "False");
    }
}

TEST_F(BuilderTest, AnUnknownAlgorithmSurvivesEverySaveWithItsChildren) {
    // The unknown element stands once at the top level and once inside a branch, because both
    // places have to keep it.
    writeReports({{"Будущее", "<Algoritm ClassName=\"TArifm\" AlgName=\"Арифм1\" Setting=\"s\"/>" + kUnknown +
                                 "<AlgBranch Name=\"Ветвь\" InheritDBAl=\"True\" InheritIntrv=\"True\" "
                                 "Period=\"False\">" + kUnknown + "</AlgBranch>"}});
    start();
    ASSERT_TRUE(open("Будущее"));
    // The first top-level item stands for the report; its children follow the file, so index 1 is
    // the element behind TArifm.
    QTreeWidgetItem *u = main->ElTrReport->topLevelItem(0)->child(1);
    ASSERT_TRUE(ItemAlgorithm(u) && ItemAlgorithm(u)->IsUnknown());
    EXPECT_EQ(u->text(0), "Будущий1");
    EXPECT_EQ(u->text(1), "Неизвестный алгоритм (TFutureAlg)");
    // The first round saves what was read from the hand-written file, the second what was read
    // from the program's own output, so a loss on either way shows.
    for (int round = 0; round < 2; ++round) {
        CurrentReport->TemplateModified = true;
        ASSERT_TRUE(CurrentReport->SaveTemplate(false));
        const pugi::xml_document d = parse(CurrentReport->TemplateFile);
        const pugi::xml_node algs = d.document_element().child("Algoritms");
        // The expected text goes through the same parser and printer, so only the content is
        // compared and not the way it was typed.
        pugi::xml_document expected;
        expected.load_string(kUnknown.toUtf8().constData());
        // child() finds the first Algoritm, which is TArifm, and the unknown one is its next
        // sibling.
        EXPECT_EQ(nodeText(algs.child("Algoritm").next_sibling()), nodeText(expected.document_element()));
        EXPECT_EQ(nodeText(algs.child("AlgBranch").child("Algoritm")), nodeText(expected.document_element()));
        // Copied because the report is unloaded before the file is checked.
        const QString file = CurrentReport->TemplateFile;
        // Reloaded, it is still there for the next round.
        CurrentReport->UnloadReport();
        ASSERT_TRUE(open("Будущее"));
        EXPECT_EQ(xmllint(file), "");
    }
}

TEST_F(BuilderTest, MainInformationOfAMissingFileAndTheIntervalMovedBehind) {
    start();
    TReport r;
    r.GUID = platform::Guid::parse("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    r.Name = "Новый";
    // A report that belongs to no tree also gets its file name this way, before the file exists.
    r.TemplatePath();
    // The file name holds the GUID without braces, the ID attribute with them.
    EXPECT_EQ(QFileInfo(r.TemplateFile).fileName(), "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9.xml");
    ASSERT_FALSE(QFile::exists(r.TemplateFile));
    r.LinkToPsp = false;
    r.DBAlias = "{DB}";
    // The save has to create the file here, as there is none to update.
    ASSERT_TRUE(r.SaveMainInfo());
    pugi::xml_document d = parse(r.TemplateFile);
    pugi::xml_node root = d.document_element();
    EXPECT_STREQ(root.attribute("ID").value(), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    // Names are collected in file order, so the comparisons below fix the order as well as the
    // set.
    std::vector<std::string> attrs, children;
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute())
        attrs.push_back(a.name());
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
        children.push_back(c.name());
    EXPECT_EQ(attrs, (std::vector<std::string>{"ID", "Name", "Comments", "LinkToPsp", "DBAlias", "NeedAffirmInt"}));
    EXPECT_EQ(children, (std::vector<std::string>{"Interval"}));
    // rfind with start position 0 can match only at the very beginning, so this asks whether the
    // file starts with the declaration.
    EXPECT_EQ(fileText(r.TemplateFile).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);

    // A whole template: SaveMainInfo leaves Algoritms and Template and appends Interval behind them.
    writeReports({{"Полный", "<Algoritm ClassName=\"TArifm\" AlgName=\"Арифм1\"/>", templateOf({{{0, 0}, "x"}})}});
    // The files were written after start(), so the tree has to be loaded again to know the new
    // report.
    tree->LoadReportsTree();
    TReport *full = TfrmReportsTree::ItemReport(reportItem("Полный"));
    full->Comments = "Новый комментарий";
    ASSERT_TRUE(full->SaveMainInfo());
    d = parse(full->TemplateFile);
    children.clear();
    for (pugi::xml_node c = d.document_element().first_child(); c; c = c.next_sibling())
        children.push_back(c.name());
    // The interval is written anew as the last child, while the two big parts stay in place.
    EXPECT_EQ(children, (std::vector<std::string>{"Algoritms", "Template", "Interval"}));
    // Cutting three characters takes off "xml" and leaves the dot, so "A.xml" gives "A.~xml".
    EXPECT_TRUE(QFile::exists(full->TemplateFile.chopped(3) + "~xml")) << "the file before is kept";
    ASSERT_TRUE(open("Полный")) << "the interval is found by name all the same";
    EXPECT_EQ(main->vgrReportTemplate.worksheet(0).text(0), "x");
    EXPECT_EQ(xmllint(full->TemplateFile), "");
}

TEST_F(BuilderTest, TheSaveQuestion) {
    writeReports({{"Первый", "<Algoritm ClassName=\"TArifm\" AlgName=\"Арифм1\"/>"}, {"Второй", ""}});
    start();
    ASSERT_TRUE(open("Первый"));
    TReport *first = CurrentReport;
    // The hand-written bytes, kept to tell a save that ran from one that did not.
    const std::string before = fileText(first->TemplateFile);
    first->TemplateModified = true;
    // No: nothing written, the report stays modified, the caller goes on.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    // True means that the caller may go on, not that something was saved.
    EXPECT_TRUE(first->SaveTemplate(true));
    EXPECT_TRUE(boxed("JReports - Шаблон рапорта изменён: Шаблон рапорта 'Первый' был изменён. Сохранить изменения?"));
    EXPECT_TRUE(first->TemplateModified);
    EXPECT_EQ(fileText(first->TemplateFile), before);
    // Cancel stops the caller: the report stays current.
    platform::queueMessageAnswer(platform::MessageAnswer::Cancel);
    // Opening another report asks about the modified one first, and the queued Cancel makes the
    // open itself fail.
    EXPECT_FALSE(open("Второй"));
    EXPECT_EQ(CurrentReport, first);
    EXPECT_TRUE(first->TemplateModified);
    // Yes writes, then the other report becomes current.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    // The same switch as before, now with Yes: the report was still modified after the two earlier
    // answers, so the question comes again.
    EXPECT_TRUE(open("Второй"));
    EXPECT_NE(fileText(first->TemplateFile), before);
    EXPECT_FALSE(first->TemplateModified);
}

TEST_F(BuilderTest, ASaveThatFailsStopsTheCallerAndKeepsTheChanges) {
    writeReports({{"Защищённый", "<Algoritm ClassName=\"TArifm\" AlgName=\"Арифм1\"/>"}, {"Другой", ""}});
    start();
    ASSERT_TRUE(open("Защищённый"));
    TReport *r = CurrentReport;
    r->TemplateModified = true;
    {
        // The folder is locked only within this block; the destructor opens it again before the
        // test ends.
        ReadOnlyFolder readOnly(QString::fromStdString(templatesFolder()));
        platform::queueMessageAnswer(platform::MessageAnswer::Yes);
        // The answer is Yes, so it is the failed write and not the user that stops the switch.
        EXPECT_FALSE(open("Другой")) << "the switch stops";
        EXPECT_TRUE(boxed("JReports - Ошибка!: Ошибка при сохранении шаблона рапорта 'Защищённый':\n"));
        EXPECT_EQ(CurrentReport, r);
        EXPECT_TRUE(r->TemplateModified);
        // Closing the window stops as well.
        platform::queueMessageAnswer(platform::MessageAnswer::Yes);
        // Shown first, so that the visibility check after close() means something.
        main->show();
        EXPECT_FALSE(main->close());
        EXPECT_TRUE(main->isVisible());
    }
    // The refused saves left the flag set, and closing the window later would raise the question
    // again.
    r->TemplateModified = false;
}

TEST_F(BuilderTest, DeletingKeepsACopyEvenWhenAnOlderOneExists) {
    writeReports({{"Удаляемый", "<Algoritm ClassName=\"TArifm\" AlgName=\"Арифм1\"/>"}});
    start();
    TReport *r = TfrmReportsTree::ItemReport(reportItem("Удаляемый"));
    const QString backup = r->TemplateFile.chopped(3) + "~xml";
    // An older copy lies in the way. A delete that left it alone, or that failed because of it,
    // would be caught by the last two checks.
    project->writeText(QFileInfo(backup).fileName().prepend("JReports/Templates/").toStdString(), "старая копия", true);
    // Read before the delete, since afterwards the file is gone.
    const std::string current = fileText(r->TemplateFile);
    r->DeleteTemplate();
    EXPECT_FALSE(QFile::exists(r->TemplateFile));
    EXPECT_EQ(fileText(backup), current) << "the copy is the template just deleted";
}

TEST_F(BuilderTest, AComponentTextOrADamagedDocumentIsRefusedWithTheBuildersText) {
    // The first is the text form of a component and no XML at all; the second is XML that breaks
    // off inside a tag. Both have to end in the same message.
    const char *bad[] = {"object vgrReportTemplate: TvgrReportTemplate\n  Left = 0\nend",
                         "<Workbook Version=\"1\"><Worksheet"};
    for (const char *text : bad) {
        HandMadeReport s{"Старый", "", QString::fromUtf8(text)};
        writeReports({s});
        // The program is started again after each write, so the tree is built from the new file.
        stop();
        start();
        // Emptied so that the check can only find the message of this round.
        log->clear();
        EXPECT_FALSE(open("Старый"));
        EXPECT_TRUE(boxed("JReports - Ошибка!: Ошибка при загрузке шаблона рапорта 'Старый':\n"
                          "Неподдерживаемый формат шаблона"))
            << log->all();
        EXPECT_EQ(CurrentReport, nullptr);
    }
    // A missing file has its own message and no event.
    TReport *r = TfrmReportsTree::ItemReport(reportItem("Старый"));
    // The tree still holds the report, so opening it now runs into the missing file.
    QFile::remove(r->TemplateFile);
    log->clear();
    EXPECT_FALSE(open("Старый"));
    EXPECT_TRUE(boxed("Ошибка при загрузке шаблона рапорта 'Старый':\nне найден файл '" +
                      r->TemplateFile.toStdString() + "'"));
}

TEST_F(BuilderTest, WrittenTemplatesAreWellFormedAndRoundTripByteForByte) {
    // Covers escaped angle brackets and quotes, a branch with a period, one with an interval of
    // its own, algorithm parameters and two filled cells.
    writeReports({{"Круг", "<AlgBranch Name=\"Ветвь &lt;1&gt;\" InheritDBAl=\"False\" LinkToPsp=\"False\" "
                           "DBAlias=\"{A}\" InheritIntrv=\"True\" Period=\"True\"><Period PeriodValue=\"3\" "
                           "PeriodType=\"день\"/><Algoritm ClassName=\"TArifm\" AlgName=\"Арифм1\" Setting=\"&quot;q&quot;\">"
                           "<DBParams><DBParam PasFullName=\"Давление\"/></DBParams></Algoritm></AlgBranch>"
                           "<AlgBranch Name=\"Своя\" InheritDBAl=\"True\" InheritIntrv=\"False\">"
                           "<Interval><Beg TypeBorder=\"0\" AbsDate=\"01.02.2024\" CurTime=\"False\" Time=\"07:30:00\"/>"
                           "<End TypeBorder=\"2\" Monthes=\"0\" Days=\"1\" Hours=\"0\" Mins=\"0\" Secs=\"0\"/></Interval>"
                           "</AlgBranch>",
                   templateOf({{{0, 0}, "[Арифм1.Давление.Значение]"}, {{1, 2}, "Итого"}})}});
    start();
    ASSERT_TRUE(open("Круг"));
    CurrentReport->TemplateModified = true;
    ASSERT_TRUE(CurrentReport->SaveTemplate(false));
    // The comparison starts from the first saved file, because the hand-written one may be laid
    // out differently from what the program writes.
    const std::string first = fileText(CurrentReport->TemplateFile);
    EXPECT_EQ(xmllint(CurrentReport->TemplateFile), "");
    const pugi::xml_document d = parse(CurrentReport->TemplateFile);
    const pugi::xml_node branch = d.document_element().child("Algoritms").child("AlgBranch");
    // The parser has turned the escapes back into characters, so the name is compared in its plain
    // form.
    EXPECT_STREQ(branch.attribute("Name").value(), "Ветвь <1>");
    EXPECT_STREQ(branch.attribute("InheritIntrv").value(), "True");
    EXPECT_STREQ(branch.child("Period").attribute("PeriodType").value(), "день");
    // Unloading forces the next open to read the file just written, so the second save cannot rest
    // on what was in memory.
    CurrentReport->UnloadReport();
    ASSERT_TRUE(open("Круг"));
    TAlgBranch *own = ItemBranch(algItem("Своя"));
    ASSERT_TRUE(own);
    EXPECT_FALSE(own->InheritIntrv);
    EXPECT_EQ(own->Interval.End.TypeBorder, 2);
    EXPECT_EQ(own->Interval.End.Days, 1);
    EXPECT_EQ(main->vgrReportTemplate.worksheet(0).text(main->vgrReportTemplate.worksheet(0).rangeIndexAt(0, 0)),
              "[Арифм1.Давление.Значение]");
    CurrentReport->TemplateModified = true;
    ASSERT_TRUE(CurrentReport->SaveTemplate(false));
    // Equal bytes mean that the load lost nothing the save writes, and that the order of elements
    // and attributes is stable.
    EXPECT_EQ(fileText(CurrentReport->TemplateFile), first);
}

} // namespace
} // namespace jreports_test
