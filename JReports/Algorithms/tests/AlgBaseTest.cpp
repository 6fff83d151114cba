// The algorithm base: its template XML, names, tree, references and their rewriting, drops on the
// template grid, the cell look-ups and the common information.
#include "AlgFixture.h"

#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Rpxml.h"
#include "TCommonInfo.h"

#include "ModalWindow.h"
#include "Screenshot.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QMimeData>
#include <QPushButton>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sstream>

namespace alg_test {

namespace {
// Turns an algorithm into the UTF-8 text of an Algoritm element. The class name and the
// algorithm's name are set here, before SaveToXml adds the settings. The round-trip test searches
// this text and compares it byte for byte.
std::string written(const TAlgoritm &a) {
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("Algoritm");
    n.append_attribute("ClassName") = a.ClassName().toUtf8().constData();
    n.append_attribute("AlgName") = a.AlgName.toUtf8().constData();
    a.SaveToXml(n);
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// The returned node is a handle into doc, which is why the caller supplies the document and must
// keep it alive. A parse error is recorded with the text, but the test goes on.
pugi::xml_node parsed(pugi::xml_document &doc, const std::string &text) {
    const pugi::xml_parse_result r = doc.load_string(text.c_str());
    EXPECT_TRUE(r) << text;
    return doc.document_element();
}

// The plain class's references "[Name.Ref.Знач]" and so on, by item.
QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &text) {
    // Looks at direct children and their first column; the text must match exactly and the first
    // match wins.
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}
} // namespace

// Template XML ---------------------------------------------------------------------------------------

TEST_F(AlgTest, TheCommonXmlReadsHandWrittenElements) {
    // The branch holds values opposite to the first case's XML, so a binding read from the element
    // by mistake would show.
    auto branch = std::make_unique<TAlgBranch>(report.get(), nullptr);
    branch->InheritDBAl = false;
    branch->LinkToPsp = false;
    branch->DBAlias = "BRANCH_DB";
    // A hand-written element and the checks to run on the algorithm loaded from it.
    struct Case {
        const char *name;
        const char *xml;
        std::function<void(TPlainAlg &)> check;
    };
    const Case cases[] = {
        {"inherited binding comes from the branch",
         R"(<Algoritm AlgName="А" InheritDBAl="True" LinkToPsp="True" DBAlias="IGNORED" InheritIntrv="True" Period="False">
              <DBParams><DBParam ParamID="7" PasFullName="Т"/></DBParams></Algoritm>)",
         [](TPlainAlg &a) {
             // The element says LinkToPsp="True" and DBAlias="IGNORED", yet the branch's false and
             // "BRANCH_DB" win, and the parameter takes over the alias too.
             EXPECT_FALSE(a.LinkToPsp);
             EXPECT_EQ(a.DBAlias, "BRANCH_DB");
             ASSERT_EQ(a.DBParams.size(), 1u);
             EXPECT_EQ(a.DBParams[0].DBAlias, "BRANCH_DB");
             EXPECT_EQ(a.DBParams[0].ParamID, 7);
         }},
        {"own passport binding reads the passport, PasType defaults to 1",
         R"(<Algoritm InheritDBAl="false" LinkToPsp="-1" InheritIntrv="1">
              <DBParams><DBParam StnId="3" GrpId="4" PspId="500" ParamID="99"/><Other/></DBParams></Algoritm>)",
         [](TPlainAlg &a) {
             // "-1" counts as true, and the Other element beside the DBParam is skipped, which
             // leaves one parameter.
             EXPECT_TRUE(a.LinkToPsp);
             ASSERT_EQ(a.DBParams.size(), 1u);
             const TAlgParam &p = a.DBParams[0];
             EXPECT_EQ(p.StnId, 3);
             EXPECT_EQ(p.GrpId, 4);
             EXPECT_EQ(p.PspId, 500);
             EXPECT_EQ(p.PasType, 1);
             EXPECT_EQ(p.ParamID, 0) << "the id is not read with passport binding";
         }},
        {"limits with a comma or a point",
         R"(<Algoritm InheritDBAl="FALSE" LinkToPsp="0" DBAlias="OWN"><DBParams>
              <DBParam ParamID="1" UpValue="1,5" DownValue="-2.25" UpDeadBand="1E3" DownDeadBand="0,001"/>
            </DBParams></Algoritm>)",
         [](TPlainAlg &a) {
             EXPECT_EQ(a.DBAlias, "OWN");
             ASSERT_EQ(a.DBParams.size(), 1u);
             // Comma and point are both accepted as decimal separator, and so is an exponent:
             // "1,5" is 1.5 and "1E3" is 1000.
             EXPECT_FLOAT_EQ(a.DBParams[0].UpValue, 1.5f);
             EXPECT_FLOAT_EQ(a.DBParams[0].DownValue, -2.25f);
             EXPECT_FLOAT_EQ(a.DBParams[0].UpDeadBand, 1000.f);
             EXPECT_FLOAT_EQ(a.DBParams[0].DownDeadBand, 0.001f);
         }},
        {"an empty VisOuts hides everything, VisCommonOuts matches exactly",
         R"(<Algoritm><VisOuts/><VisCommonOuts><CmnOut>итог</CmnOut><CmnOut>Счёт</CmnOut></VisCommonOuts></Algoritm>)",
         [](TPlainAlg &a) {
             // An element that is present but empty means that nothing is visible. For the common
             // outputs "итог" in lower case does not match "Итог", whereas "Счёт" does, hence
             // false and true.
             EXPECT_EQ(a.VisOuts, (std::vector<bool>{false, false}));
             EXPECT_EQ(a.VisCommonOuts, (std::vector<bool>{false, true}));
         }},
        {"no VisOuts keeps the class defaults, no DBParams leaves none",
         R"(<Algoritm InheritIntrv="False"><Interval><Beg TypeBorder="0" AbsDate="01.03.2006" CurTime="False" Time="07:00:00"/>
              <End TypeBorder="2" Monthes="0" Days="1" Hours="2" Mins="3" Secs="4"/></Interval></Algoritm>)",
         [](TPlainAlg &a) {
             // The counterpart of the case before: without the element the defaults stay, here
             // both outputs visible.
             EXPECT_EQ(a.VisOuts, (std::vector<bool>{true, true}));
             EXPECT_TRUE(a.DBParams.empty());
             EXPECT_FALSE(a.InheritIntrv);
             EXPECT_EQ(a.Interval.Beg.TypeBorder, 0);
             EXPECT_EQ(xml::dateText(a.Interval.Beg.AbsDate), "01.03.2006");
             EXPECT_EQ(a.Interval.End.TypeBorder, 2);
             EXPECT_EQ(a.Interval.End.Hours, 2);
             EXPECT_EQ(a.Interval.End.Secs, 4);
         }},
        {"a period with an unreadable value keeps the value and reads the type",
         R"(<Algoritm InheritIntrv="True" Period="True"><Period PeriodValue="два" PeriodType="декада"/></Algoritm>)",
         [](TPlainAlg &a) {
             // "два" is no number, but the period is lenient: the default 1 stays, nothing is
             // thrown and the type is still read.
             EXPECT_TRUE(a.Period.On);
             EXPECT_EQ(a.Period.PeriodValue, 1);
             EXPECT_EQ(a.Period.PeriodType, "декада");
         }},
        {"a period attribute that does not read leaves the period off",
         R"(<Algoritm InheritIntrv="True" Period="да"><Period PeriodValue="5" PeriodType="день"/></Algoritm>)",
         [](TPlainAlg &a) {
             // "да" is not a readable boolean, so the period stays off and its element is ignored:
             // the value remains 1 although the XML says 5.
             EXPECT_FALSE(a.Period.On);
             EXPECT_EQ(a.Period.PeriodValue, 1);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh algorithm for each case keeps one case's settings out of the next. Report and
        // Branch are set by hand because the inherited binding is looked up there.
        TPlainAlg a;
        a.Report = report.get();
        a.Branch = branch.get();
        pugi::xml_document doc;
        a.LoadFromXml(parsed(doc, c.xml), true);
        c.check(a);
        // The report was only borrowed for loading, so the link is cut before the algorithm is
        // destroyed at the end of the pass.
        a.Report = nullptr;
    }
    // The local pointer has kept the branch alive for the loop; from here the fixture owns it.
    branches.push_back(std::move(branch));
}

// One case each for a boolean, an id, a number with two separators and a date that does not exist,
// 31 February. Unlike the period values above, these must stop the loading with EXmlValue.
TEST_F(AlgTest, UnconvertibleValuesFailTheTemplate) {
    for (const char *xml : {R"(<Algoritm InheritDBAl="вроде"/>)",
                            R"(<Algoritm InheritDBAl="False" LinkToPsp="False"><DBParams><DBParam ParamID="x"/></DBParams></Algoritm>)",
                            R"(<Algoritm><DBParams><DBParam ParamID="1" UpValue="1,5,5"/></DBParams></Algoritm>)",
                            R"(<Algoritm InheritIntrv="False"><Interval><Beg TypeBorder="0" AbsDate="31.02.2006"/></Interval></Algoritm>)"}) {
        TPlainAlg a;
        pugi::xml_document doc;
        EXPECT_THROW(a.LoadFromXml(parsed(doc, xml), true), xml::EXmlValue) << xml;
    }
}

TEST_F(AlgTest, WritingGivesTheFormsAndReadsBackToTheSameBytes) {
    // set prepares the algorithm, present lists fragments the written text must contain, and
    // absent those it must not.
    struct Case {
        const char *name;
        std::function<void(TPlainAlg &)> set;
        std::vector<const char *> present, absent;
    };
    const Case cases[] = {
        {"inherited binding, period on",
         [](TPlainAlg &a) {
             // Inherited binding must leave LinkToPsp and DBAlias unwritten, and a running period
             // must leave out the interval.
             a.Period.On = true;
             a.Period.PeriodValue = 3;
             a.Period.PeriodType = "декада";
             // The angle brackets in the name check escaping: written raw they would break the
             // parsing below.
             a.DBParams = {MakeParam(125, 1, 2, 0, 17, "Давление <верх>"), MakeParam(12, 1, 2, 0, 5, "")};
             // Floats are written with seven significant digits and a comma: 1234.5678 becomes
             // "1234,568".
             a.DBParams[0].UpValue = 1234.5678f;
             a.DBParams[0].DownDeadBand = 1.5e-7f;
             // Only visible outputs are listed, so "Мин" must appear and "Знач" must not.
             a.VisOuts = {false, true};
         },
         {"InheritDBAl=\"True\"", "Period=\"True\"", "PeriodValue=\"3\"", "ParamID=\"125\"", "UpValue=\"1234,568\"",
          "DownDeadBand=\"1,5E-7\"", "<Out>Мин</Out>", "<CmnOut>Итог</CmnOut>"},
         {"LinkToPsp", "DBAlias=", "StnId", "<Out>Знач</Out>", "<Interval"}},
        {"own passport binding, own interval of every border kind",
         [](TPlainAlg &a) {
             a.InheritDBAl = false;
             a.LinkToPsp = true;
             a.InheritIntrv = false;
             a.Interval.Beg.TypeBorder = 0;
             a.Interval.Beg.AbsDate = platform::format::encodeDateTime(2006, 3, 1);
             // Times are fractions of a day: 7.5/24 must be written as "07:30:00".
             a.Interval.Beg.Time = 7.5 / 24;
             a.Interval.End.TypeBorder = 1;
             a.Interval.End.Displace = true;
             // Shift and TypeShift are set but the sign is not, so the expected SignShift="-1" is
             // its default.
             a.Interval.End.Shift = 2;
             a.Interval.End.TypeShift = 2;
             a.Interval.End.CurTime = true;
             // The parameter has the id 125, but passport binding writes the passport's numbers
             // and leaves ParamID out.
             a.DBParams = {MakeParam(125, 1, 2, 0, 17, "Давление")};
         },
         {"InheritDBAl=\"False\"", "LinkToPsp=\"True\"", "StnId=\"1\"", "PspId=\"17\"", "AbsDate=\"01.03.2006\"",
          "Time=\"07:30:00\"", "Displace=\"True\"", "SignShift=\"-1\"", "TypeShift=\"2\"", "CurTime=\"True\""},
         {"DBAlias=", "ParamID=", "Period="}},
        {"own database binding, offset border",
         [](TPlainAlg &a) {
             a.InheritDBAl = false;
             a.DBAlias = "ARCH";
             a.InheritIntrv = false;
             a.Interval.Beg.TypeBorder = 2;
             // Three days are set and the months stay 0; the zero must be written all the same.
             a.Interval.Beg.Days = 3;
         },
         {"LinkToPsp=\"False\"", "DBAlias=\"ARCH\"", "Monthes=\"0\"", "Days=\"3\""},
         {}},
    };
    QTemporaryDir dir;
    // The outside check is optional: where xmllint is not installed the path is empty and that
    // part is passed over.
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPlainAlg a;
        a.AlgName = "Арифм1";
        c.set(a);
        const std::string first = written(a);
        for (const char *p : c.present)
            EXPECT_NE(first.find(p), std::string::npos) << p << "\n" << first;
        for (const char *p : c.absent)
            EXPECT_EQ(first.find(p), std::string::npos) << p << "\n" << first;
        // Loading into a new object and writing again must give the same bytes. This shows that
        // what was written is also read, without comparing the fields one by one.
        TPlainAlg b;
        pugi::xml_document doc;
        b.LoadFromXml(parsed(doc, first), true);
        EXPECT_EQ(written(b), first);
        if (!xmllint.isEmpty()) {
            const QString path = dir.filePath("a.xml");
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::fromStdString(first));
            // Closing flushes the bytes to disk before the other process opens the file.
            f.close();
            EXPECT_EQ(QProcess::execute(xmllint, {"--noout", path}), 0);
        }
    }
}

// Names and the tree ---------------------------------------------------------------------------------

TEST_F(AlgTest, NamesTakeTheFirstFreeCounterAndTheCommonInformationKeepsItsName) {
    auto *a = add(std::make_unique<TPlainAlg>(), "");
    a->MakeUniqueName(report->Algoritms);
    auto *b = add(std::make_unique<TPlainAlg>(), "");
    b->MakeUniqueName(report->Algoritms);
    EXPECT_EQ(a->AlgName, "Арифм1");
    EXPECT_EQ(b->AlgName, "Арифм2");
    // Destroys the first algorithm, so a must not be used from here on. Its counter becomes free,
    // and the next one takes "Арифм1" again instead of going on to 3.
    owned.erase(owned.begin());
    auto *c = add(std::make_unique<TPlainAlg>(), "");
    c->MakeUniqueName(report->Algoritms);
    EXPECT_EQ(c->AlgName, "Арифм1");
    TCommonInfo info;
    info.MakeUniqueName(report->Algoritms);
    EXPECT_EQ(info.AlgName, "ОбщаяИнфо");
    // Even a name changed by hand is put back: this class has one fixed name and no counter.
    info.AlgName = "Другое";
    info.MakeUniqueName(report->Algoritms);
    EXPECT_EQ(info.AlgName, "ОбщаяИнфо");
}

TEST_F(AlgTest, TheTreeShowsCommonOutputsFirstThenParametersAsPlainText) {
    auto *a = add(std::make_unique<TPlainAlg>(), "Арифм1");
    // The markup in the first name has to appear literally in the tree. The second parameter has
    // an empty name and a different passport type, 11 instead of 2, to show the substitute text
    // and the missing image.
    a->DBParams = {MakeParam(125, 1, 2, 0, 17, "<b>Давление</b>"), MakeParam(12, 1, 11, 0, 5, "")};
    a->VisOuts = {true, false};
    a->VisCommonOuts = {false, true};
    a->ShowInTree();
    QTreeWidgetItem *t = a->TreeItem;
    EXPECT_EQ(t->text(0), "Арифм1");
    EXPECT_EQ(t->text(1), "Простой");
    EXPECT_TRUE(t->font(0).bold());
    EXPECT_EQ(ItemKind(t), ikAlgorithm);
    // One visible common output plus two parameters; the hidden common output gets no item.
    ASSERT_EQ(t->childCount(), 3);
    EXPECT_EQ(t->child(0)->text(0), "Счёт");
    EXPECT_EQ(ItemKind(t->child(0)), ikCommonOut);
    EXPECT_EQ(t->child(1)->text(0), "<b>Давление</b>");
    EXPECT_EQ(ItemKind(t->child(1)), ikParam);
    EXPECT_EQ(ItemImage(t->child(1)), 3);
    EXPECT_EQ(t->child(1)->foreground(0).color(), QColor(0, 0, 128));
    EXPECT_EQ(t->child(2)->text(0), "Ш12") << "an empty name shows the cipher";
    EXPECT_EQ(ItemImage(t->child(2)), -1);
    // Of the two outputs only the first is visible, so each parameter has a single leaf.
    ASSERT_EQ(t->child(1)->childCount(), 1);
    EXPECT_EQ(t->child(1)->child(0)->text(0), "Знач");
    EXPECT_EQ(t->child(1)->child(0)->text(1), "Значение");
    EXPECT_EQ(a->DBParams[0].Item, t->child(1));
    EXPECT_EQ(a->GetOutRefText(t->child(1)->child(0)), "[Арифм1.П125.Знач]");
    EXPECT_EQ(a->GetOutRefText(t->child(0)), "[Арифм1.Счёт]");
    // A parameter item is a group and has no reference of its own, so the text is empty.
    EXPECT_EQ(a->GetOutRefText(t->child(1)), "");
    // The tree is not rebuilt here: the reference is formed at the call from the current binding.
    // The numbers 1, 2, 0 and 17 are the ones given to MakeParam after the id.
    a->LinkToPsp = true;
    EXPECT_EQ(a->GetOutRefText(t->child(1)->child(0)), "[Арифм1.С1Т2Г0И17.Знач]");
}

// References -------------------------------------------------------------------------------------------

TEST_F(AlgTest, ReferencesSplitAtTheFirstPointAndFindParametersInEitherForm) {
    QString ref, out;
    SplitOutRef("П125.Среднее.X", ref, out);
    EXPECT_EQ(ref, "П125");
    EXPECT_EQ(out, "Среднее.X");
    // The strings are filled beforehand to show that a text without a point leaves both outputs
    // untouched.
    QString r2 = "x", o2 = "y";
    SplitOutRef("ДатаВремяНач", r2, o2);
    EXPECT_EQ(r2, "x");
    EXPECT_EQ(o2, "y");

    auto *a = add(std::make_unique<TPlainAlg>(), "Арифм1");
    // Two parameters share the id 125 but differ in their passports. The id form therefore finds
    // the earlier one, at index 1, while the passport form can reach the one at index 2.
    a->DBParams = {MakeParam(12, 1, 2, 0, 5, "A"), MakeParam(125, 1, 2, 0, 17, "B"), MakeParam(125, 2, 2, 0, 1, "dup")};
    struct Case {
        const char *ref;
        int index; // -1 none
    };
    // The misses matter as much as the hits: "П1250" begins with a known reference and "С1Т2Г0И1"
    // is the beginning of one, so neither may match by prefix.
    const Case cases[] = {{"П125", 1}, {"П12", 0}, {"С1Т2Г0И17", 1}, {"С2Т2Г0И1", 2}, {"П1250", -1},
                          {"P125", -1}, {"125", -1}, {"", -1},       {"С1Т2Г0И1", -1}};
    // Either form of reference has to be found whichever binding is in force, since a template may
    // still hold the other one.
    for (bool passports : {false, true}) {
        a->LinkToPsp = passports;
        for (const Case &c : cases) {
            QString message;
            TAlgParam *p = a->FindParamByRef(c.ref, message);
            if (c.index < 0) {
                EXPECT_EQ(p, nullptr) << c.ref;
                EXPECT_EQ(message, QString("Параметр %1 в алгоритме Арифм1 не найден").arg(c.ref));
            } else {
                EXPECT_EQ(p, &a->DBParams[static_cast<size_t>(c.index)]) << c.ref;
            }
        }
    }
    // The index follows the list's changes made through the algorithm.
    a->MoveParam(1, 0);
    QString message;
    // MoveParam has put the entry with passport 17 first, so the order is now 125, 12, 125 and the
    // id form finds index 0.
    EXPECT_EQ(a->FindParamByRef("П125", message), &a->DBParams[0]);
    a->DBParams[0].ParamID = 300;
    EXPECT_EQ(a->FindParamByRef("П300", message), nullptr) << "changed outside: the caller invalidates";
    // A direct change of ParamID goes past the look-up index, so whoever makes one has to call
    // this before the next look-up.
    a->InvalidateParamIndex();
    EXPECT_EQ(a->FindParamByRef("П300", message), &a->DBParams[0]);
    // Entry 0 now has the id 300, which leaves the duplicate at index 2 as the one match for 125.
    EXPECT_EQ(a->FindParamByRef("П125", message), &a->DBParams[2]);
}

TEST_F(AlgTest, ALocatedReferenceSelectsItsTreeItem) {
    auto *a = add(std::make_unique<TPlainAlg>(), "Арифм1");
    a->DBParams = {MakeParam(12, 1, 2, 0, 5, "A"), MakeParam(125, 1, 2, 0, 17, "B")};
    a->ShowInTree();
    struct Case {
        const char *rest;
        QTreeWidgetItem *expected;
    };
    // ShowInTree has stored the items in the parameters; without that call this pointer would be
    // of no use.
    QTreeWidgetItem *b = a->DBParams[1].Item;
    // A common output, both forms of a parameter reference, then two misses: a known parameter
    // with an unknown output, and an unknown parameter.
    const Case cases[] = {{"Итог", a->TreeItem->child(0)},
                          {"П125.Мин", childNamed(b, "Мин")},
                          {"С1Т2Г0И17.Знач", childNamed(b, "Знач")},
                          {"П125.Нет", nullptr},
                          {"П7.Знач", nullptr}};
    for (const Case &c : cases) {
        // Starts each case from the same item, so a reference that is not found shows itself by
        // leaving the selection there.
        host->tree->setCurrentItem(reportItem);
        a->FindParamItem(c.rest);
        EXPECT_EQ(host->tree->currentItem(), c.expected ? c.expected : reportItem) << c.rest;
    }
}

TEST_F(AlgTest, RewritingReferencesTouchesOnlyThisAlgorithmsOwnParameters) {
    auto *a = add(std::make_unique<TPlainAlg>(), "Арифм1");
    a->DBParams = {MakeParam(12, 1, 2, 0, 5, "A"), MakeParam(125, 1, 2, 0, 17, "B")};
    // Each pair holds a cell's text before and after the change to passport binding. The last four
    // must not change: two names that merely contain "Арифм1", an id that merely begins with 125,
    // and a common output without a parameter.
    const std::vector<std::pair<QString, QString>> cells = {
        {"[Арифм1.П12.Знач]", "[Арифм1.С1Т2Г0И5.Знач]"},
        {"[Арифм1.П125.Знач]", "[Арифм1.С1Т2Г0И17.Знач]"},
        {"[{Арифм1.П125.Мин}] и [Арифм1.П12.Мин]", "[{Арифм1.С1Т2Г0И17.Мин}] и [Арифм1.С1Т2Г0И5.Мин]"},
        {"[Арифм10.П12.Знач]", "[Арифм10.П12.Знач]"},
        {"[МоеАрифм1.П12.Знач]", "[МоеАрифм1.П12.Знач]"},
        {"[Арифм1.П1250.Знач]", "[Арифм1.П1250.Знач]"},
        {"[Арифм1.Итог]", "[Арифм1.Итог]"},
    };
    for (int i = 0; i < static_cast<int>(cells.size()); ++i)
        host->sheet().setCellValue(0, i, rp::CellValue::string(cells[static_cast<size_t>(i)].first));
    // A number among the texts: it must come through the rewriting as a number and not be turned
    // into a string.
    host->sheet().setCellValue(1, 0, rp::CellValue::number(12));
    // The binding is switched first, because UpdateCellRefs rewrites into the form that is in
    // force when it is called.
    a->LinkToPsp = true;
    a->UpdateCellRefs();
    for (int i = 0; i < static_cast<int>(cells.size()); ++i)
        EXPECT_EQ(host->text(0, i), cells[static_cast<size_t>(i)].second);
    EXPECT_EQ(host->sheet().rangeAt(1, 0)->value.kind(), rp::CellValue::Kind::Double);
    // The way back must restore the original texts exactly, so the rewriting loses nothing.
    a->LinkToPsp = false;
    a->UpdateCellRefs();
    for (int i = 0; i < static_cast<int>(cells.size()); ++i)
        EXPECT_EQ(host->text(0, i), cells[static_cast<size_t>(i)].first) << "and back";
}

// Look-ups and drops -----------------------------------------------------------------------------------

TEST_F(AlgTest, TheLookUpsFindCellsAndMergedAreasButNotHeaders) {
    // A known selection to begin with, so that a look-up over a header that moved it would be
    // noticed.
    host->grid->setSelection(rp::Rect::cell(5, 5));
    const QPoint header = host->headerPoint(2);
    EXPECT_FALSE(host->CellHasItemAt(header.x(), header.y()));
    EXPECT_EQ(host->CellItemAt(header.x(), header.y()), -1);
    EXPECT_EQ(host->grid->lastSelection(), rp::Rect::cell(5, 5));
    EXPECT_FALSE(host->CellHasItemAt(-5, -5));

    const QPoint empty = host->cellPoint(2, 3);
    // The cell has no range yet. CellHasItemAt still accepts and selects it, and CellItemAt then
    // creates the range and returns its index.
    EXPECT_EQ(host->sheet().rangeIndexAt(2, 3), -1);
    EXPECT_TRUE(host->CellHasItemAt(empty.x(), empty.y()));
    EXPECT_EQ(host->grid->lastSelection(), rp::Rect::cell(2, 3));
    const int made = host->CellItemAt(empty.x(), empty.y());
    ASSERT_GE(made, 0);
    EXPECT_EQ(host->sheet().range(made).rect, rp::Rect::cell(2, 3));

    // The area covers columns 4 to 6 and rows 1 to 2. The point tested lies at (5, 2), away from
    // the top left corner, and must still lead to the whole area.
    ASSERT_TRUE(host->sheet().merge(rp::Rect{4, 1, 6, 2}));
    host->grid->viewport()->update();
    const QPoint inside = host->cellPoint(5, 2);
    EXPECT_TRUE(host->CellHasItemAt(inside.x(), inside.y()));
    EXPECT_EQ(host->grid->lastSelection(), (rp::Rect{4, 1, 6, 2}));
    const int merged = host->CellItemAt(inside.x(), inside.y());
    ASSERT_GE(merged, 0);
    EXPECT_EQ(host->sheet().range(merged).rect, (rp::Rect{4, 1, 6, 2}));
}

TEST_F(AlgTest, DroppingAnAlgorithmVerticallyFillsAColumnPerRow) {
    auto *a = add(std::make_unique<TPlainAlg>(), "Арифм1");
    a->DBParams = {MakeParam(1, 1, 2, 0, 1, "Один"), MakeParam(2, 1, 2, 0, 2, "Два"), MakeParam(3, 1, 2, 0, 3, "")};
    a->ShowInTree();
    // Has to be set up before the drop: the dialog is modal and holds the drop until this function
    // has answered it.
    testing_support::WhenModal answer([](QWidget *w) {
        auto *d = qobject_cast<TfrmDropCfg *>(w);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->ChBoxPars->isEnabled());
        d->RBtnVert->setChecked(true);
        d->ChBoxPars->setChecked(true);
        d->BtnOk->click();
    });
    const QPoint at = host->cellPoint(1, 2);
    ASSERT_TRUE(a->CanDropOnCell(a->TreeItem, at));
    // Released over the grid: its drop signal at the client point.
    host->dragItem = a->TreeItem;
    // The mime data stays empty, since the dragged item is passed through host->dragItem.
    QMimeData mime;
    emit host->grid->dropped(at, &mime);
    ASSERT_TRUE(host->dropped);
    EXPECT_TRUE(answer.ran());
    // One inner list per column: the two common outputs, then each parameter headed by its name,
    // as ChBoxPars asks. The third parameter has no name and gets its cipher "Ш3".
    const std::vector<std::vector<QString>> columns = {
        {"[Арифм1.Итог]"},
        {"[Арифм1.Счёт]"},
        {"Один", "[Арифм1.П1.Знач]", "[Арифм1.П1.Мин]"},
        {"Два", "[Арифм1.П2.Знач]", "[Арифм1.П2.Мин]"},
        {"Ш3", "[Арифм1.П3.Знач]", "[Арифм1.П3.Мин]"},
    };
    // Four rows are checked although the longest column has three, so anything written below the
    // block would be found.
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 4; ++r) {
            const auto &col = columns[static_cast<size_t>(c)];
            EXPECT_EQ(host->text(1 + c, 2 + r), r < static_cast<int>(col.size()) ? col[static_cast<size_t>(r)] : QString())
                << c << "," << r;
        }
    // The selection spans the whole block from the drop point: columns 1 to 5, rows 2 to 4,
    // including the cells left empty under the shorter columns.
    EXPECT_EQ(host->grid->lastSelection(), (rp::Rect{1, 2, 5, 4}));

    // Cancelled: nothing written.
    testing_support::WhenModal cancel([](QWidget *w) { qobject_cast<TfrmDropCfg *>(w)->BtnCancel->click(); });
    const QPoint other = host->cellPoint(8, 8);
    EXPECT_FALSE(a->DropOnCell(a->DBParams[0].Item, other));
    EXPECT_EQ(host->text(8, 8), "");
    // An output goes straight into its cell; a header point takes nothing.
    EXPECT_TRUE(a->DropOnCell(a->DBParams[1].Item->child(1), other));
    EXPECT_EQ(host->text(8, 8), "[Арифм1.П2.Мин]");
    EXPECT_FALSE(a->CanDropOnCell(a->DBParams[1].Item->child(1), host->headerPoint(3)));
}

// Adds an algorithm with two parameters whose data sets and tree items already exist, so a test
// can drop an item at once.
class BandTest : public AlgTest {
  protected:
    void SetUp() override {
        // The base comes first: it provides the report and host that the lines below need.
        AlgTest::SetUp();
        band = add(std::make_unique<TBandAlg>(), "ВыборкаЗнач1");
        band->DBParams = {MakeParam(125, 1, 2, 0, 17, "Давление"), MakeParam(12, 1, 2, 0, 5, "Расход")};
        band->MakeDataSets();
        band->ShowInTree();
    }
    QTreeWidgetItem *paramItem(int i) { return band->DBParams[static_cast<size_t>(i)].Item; }
    // Looked up anew at each use, because adding a band may move the stored ones. The index must
    // exist, so tests that create bands check their number first.
    const rp::Band *bandOf(int i) { return &host->sheet().bands()[static_cast<size_t>(i)]; }
    TBandAlg *band = nullptr;
};

TEST_F(BandTest, AParameterDroppedIntoADetailBandRebindsItAndWritesAlongTheRow) {
    // A horizontal band over rows 3 and 4, not bound to a data set yet.
    const int detail = host->templ.addBand(0, rp::kDetailBandClass, rp::BandOrientation::Horizontal, 3, 4);
    ASSERT_GE(detail, 0);
    const QPoint at = host->cellPoint(2, 3);
    ASSERT_TRUE(band->CanDropOnCell(paramItem(0), at));
    ASSERT_TRUE(band->DropOnCell(paramItem(0), at));
    // The drop binds the free band to the parameter's data set. The three outputs then go side by
    // side from the drop cell: columns 2, 3 and 4 of row 3.
    EXPECT_EQ(bandOf(detail)->dataSet, "BandValues125");
    EXPECT_EQ(host->text(2, 3), "[{ВыборкаЗнач1.П125.Время}]");
    EXPECT_EQ(host->text(3, 3), "[{ВыборкаЗнач1.П125.Знач}]");
    EXPECT_EQ(host->text(4, 3), "[{ВыборкаЗнач1.П125.Итого}]");
    // The existing band was used, so no second one may appear.
    EXPECT_EQ(host->sheet().bands().size(), 1u);
    // Another parameter over the band bound to the first one's data set is refused.
    EXPECT_FALSE(band->CanDropOnCell(paramItem(1), host->cellPoint(2, 4)));
    // The band now belongs to this parameter's set, and the same parameter is still welcome.
    EXPECT_TRUE(band->CanDropOnCell(paramItem(0), host->cellPoint(2, 4)));
    // A common output can go anywhere.
    EXPECT_TRUE(band->CanDropOnCell(band->TreeItem->child(0), host->cellPoint(2, 4)));
}

TEST_F(BandTest, WithoutABandTheBandFormCreatesAVerticalDetailAndDataBand) {
    // With no band under the cell the drop asks for a direction, using the same form with other
    // captions.
    testing_support::WhenModal answer([](QWidget *w) {
        auto *d = qobject_cast<TfrmDropCfg *>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->RdGrpDirect->title(), " Создать бэнды ");
        EXPECT_EQ(d->RBtnVert->text(), "Вертикальные");
        d->RBtnVert->setChecked(true);
        d->BtnOk->click();
    });
    const QPoint at = host->cellPoint(6, 1);
    ASSERT_TRUE(band->DropOnCell(paramItem(1), at));
    EXPECT_TRUE(answer.ran());
    // A detail band and a data band are created together. The detail band covers just column 6 and
    // is bound to the data set, while the data band stays unbound.
    ASSERT_EQ(host->sheet().bands().size(), 2u);
    EXPECT_EQ(bandOf(0)->className, rp::kDetailBandClass);
    EXPECT_EQ(bandOf(0)->orientation, rp::BandOrientation::Vertical);
    EXPECT_EQ(bandOf(0)->start, 6);
    EXPECT_EQ(bandOf(0)->end, 6);
    EXPECT_EQ(bandOf(0)->dataSet, "BandValues12");
    EXPECT_EQ(bandOf(1)->className, rp::kDataBandClass);
    EXPECT_EQ(bandOf(1)->orientation, rp::BandOrientation::Vertical);
    EXPECT_TRUE(bandOf(1)->dataSet.isEmpty());
    // With vertical bands the outputs run down column 6, so column 7 has to stay empty.
    EXPECT_EQ(host->text(6, 1), "[{ВыборкаЗнач1.П12.Время}]");
    EXPECT_EQ(host->text(6, 2), "[{ВыборкаЗнач1.П12.Знач}]");
    EXPECT_EQ(host->text(6, 3), "[{ВыборкаЗнач1.П12.Итого}]");
    EXPECT_EQ(host->text(7, 1), "");

    // A cancelled band form writes nothing.
    testing_support::WhenModal cancel([](QWidget *w) { qobject_cast<TfrmDropCfg *>(w)->BtnCancel->click(); });
    EXPECT_FALSE(band->DropOnCell(paramItem(0), host->cellPoint(1, 9)));
    EXPECT_EQ(host->text(1, 9), "");
    EXPECT_EQ(host->sheet().bands().size(), 2u);
}

TEST_F(BandTest, AnOutputBeyondTheBandOutputsWritesOnlyItsReference) {
    // This output is not tied to a band: a single reference is written, no band is made, and no
    // dialog answer is prepared because none is expected.
    QTreeWidgetItem *single = childNamed(paramItem(0), "Итого");
    ASSERT_TRUE(single);
    const QPoint at = host->cellPoint(3, 7);
    ASSERT_TRUE(band->DropOnCell(single, at));
    EXPECT_EQ(host->text(3, 7), "[{ВыборкаЗнач1.П125.Итого}]");
    EXPECT_TRUE(host->sheet().bands().empty());
    // A data band at the selection is no detail band: refused, and a drop leaves it unbound.
    host->templ.addBand(0, rp::kDataBandClass, rp::BandOrientation::Horizontal, 7, 7);
    // CanDropOnCell refuses here, yet DropOnCell called directly still writes the text, so the
    // caller has to ask first.
    EXPECT_FALSE(band->CanDropOnCell(childNamed(paramItem(0), "Время"), at));
    EXPECT_TRUE(band->DropOnCell(childNamed(paramItem(0), "Время"), at));
    EXPECT_TRUE(bandOf(0)->dataSet.isEmpty());
    EXPECT_EQ(host->text(3, 7), "[{ВыборкаЗнач1.П125.Время}]");
}

TEST_F(BandTest, DataSetNamesStayUniqueAndAreFreedWithTheAlgorithm) {
    auto *second = add(std::make_unique<TBandAlg>(), "ВыборкаЗнач2");
    // The same id as in the first algorithm, which makes the data-set names collide: the second
    // set gets the suffix "_2".
    second->DBParams = {MakeParam(125, 1, 2, 0, 17, "Давление")};
    second->MakeDataSets();
    ASSERT_EQ(second->DataSets.size(), 1u);
    EXPECT_EQ(second->DataSets[0]->name(), "BandValues125_2");
    // The tag carries the parameter's Ident, which leads from a data set back to its parameter.
    EXPECT_EQ(second->DataSets[0]->tag(), second->DBParams[0].Ident);
    ASSERT_EQ(host->aliases.rootCount(), 2);
    // The alias path runs from the algorithm through its parameter to the first output, and it
    // must use the suffixed name.
    EXPECT_EQ(host->aliases.root(1).child(0).child(0).dataReference(), "BandValues125_2.Время");
    // Clearing never-opened data sets does nothing; an open one is closed.
    band->ClearResults();
    // Creating the set and appending a row makes it active, so the second ClearResults has
    // something to close.
    band->DataSets[0]->createDataSet();
    band->DataSets[0]->append();
    band->ClearResults();
    EXPECT_FALSE(band->DataSets[0]->active());
    // Destroys the second algorithm, so second must not be used afterwards. Its data set and alias
    // root have to go with it, while the first algorithm's stay.
    owned.pop_back();
    EXPECT_EQ(host->sets.find("BandValues125_2"), nullptr);
    EXPECT_EQ(host->aliases.rootCount(), 1);
    EXPECT_NE(host->sets.find("BandValues125"), nullptr);
}

TEST_F(BandTest, TheDetailBandDialogListsOnlyBandClassesAndBindsTheChosenParameter) {
    // An algorithm without bands in the same report; the dialog must leave it out of its list.
    auto *plain = add(std::make_unique<TPlainAlg>(), "Арифм1");
    plain->DBParams = {MakeParam(1, 1, 2, 0, 1, "Один")};
    // AskDetailBand takes no arguments and finds the report through this global. It is reset after
    // the call so that no later test meets a report that is gone.
    CurrentReport = report.get();
    // Rows 4 to 6 of this selection become the start and end of the new band.
    host->grid->setSelection(rp::Rect{0, 4, 2, 6});
    testing_support::WhenModal answer([&](QWidget *w) {
        auto *d = qobject_cast<TfrmAddDetailBand *>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), "Добавить DetailBand");
        ASSERT_EQ(d->ElTrAlgs->topLevelItemCount(), 1);
        QTreeWidgetItem *root = d->ElTrAlgs->topLevelItem(0);
        EXPECT_EQ(root->text(0), "ВыборкаЗнач1");
        ASSERT_EQ(root->childCount(), 2);
        EXPECT_EQ(root->child(1)->text(0), "Расход");
        // The button stays disabled until a parameter is chosen, so a band cannot be confirmed
        // without a data set.
        EXPECT_FALSE(d->BtnOk->isEnabled());
        d->ElTrAlgs->setCurrentItem(root->child(1));
        EXPECT_TRUE(d->BtnOk->isEnabled());
        EXPECT_FALSE(testing_support::grabToPng(d, "JReports_add_detail_band").empty());
        d->BtnOk->click();
    });
    EXPECT_EQ(AskDetailBand(), mrOk);
    CurrentReport = nullptr;
    ASSERT_EQ(host->sheet().bands().size(), 1u);
    EXPECT_EQ(bandOf(0)->orientation, rp::BandOrientation::Horizontal);
    EXPECT_EQ(bandOf(0)->start, 4);
    EXPECT_EQ(bandOf(0)->end, 6);
    EXPECT_EQ(bandOf(0)->dataSet, "BandValues12");
}

// The common information ---------------------------------------------------------------------------------

TEST_F(AlgTest, TheCommonInformationAnswersNothingBeforeABuildAndDropsItsOutputs) {
    EmptyDataSymb = "—";
    TCommonInfo *c = add(std::make_unique<TCommonInfo>(), "ОбщаяИнфо");
    c->ShowInTree();
    EXPECT_TRUE(c->TreeItem->font(0).italic());
    ASSERT_EQ(c->TreeItem->childCount(), 6);
    EXPECT_EQ(ItemKind(c->TreeItem->child(0)), ikOut);
    // Before the facts of a build are set, each output answers with the symbol for empty data.
    for (const TAlgOut &o : c->GetOuts())
        EXPECT_EQ(c->GetOutValue(o.ShortName), QVariant(QString("—"))) << o.ShortName.toStdString();
    TBuildFacts facts;
    facts.Begin = 45000.25;
    facts.End = 45001;
    facts.Reliability = 0.9;
    facts.FormationTime = 45002.5;
    facts.Duration = 1234;
    facts.UserName = "Оператор";
    c->SetBuildFacts(facts);
    EXPECT_EQ(c->GetOutValue("ДатаВремяНач"), QVariant(45000.25));
    EXPECT_EQ(c->GetOutValue("ОбщийКД"), QVariant(0.9));
    EXPECT_EQ(c->GetOutValue("ДлитФорм(мсек)"), QVariant::fromValue<qint32>(1234));
    // QVariant compares numbers across numeric types, so the comparison above would not notice a
    // wrong type; it is checked separately.
    EXPECT_EQ(c->GetOutValue("ДлитФорм(мсек)").typeId(), QMetaType::Int);
    EXPECT_EQ(c->GetOutValue("ИмяПольз"), QVariant(QString("Оператор")));
    EXPECT_EQ(c->GetOutValue("Нет"), QVariant(QString("Некорректный выход алгоритма")));
    EXPECT_EQ(c->FormedBegin(), std::optional<double>(45000.25));
    // Execute throws the facts away, so they have to be set after it to be seen in the outputs.
    c->Execute();
    EXPECT_EQ(c->GetOutValue("ОбщийКД"), QVariant(QString("—")));

    testing_support::WhenModal answer([](QWidget *w) {
        auto *d = qobject_cast<TfrmDropCfg *>(w);
        // The box concerns parameter names, and this algorithm has no parameters.
        EXPECT_FALSE(d->ChBoxPars->isEnabled());
        d->RBtnVert->setChecked(true);
        d->BtnOk->click();
    });
    ASSERT_TRUE(c->DropOnCell(c->TreeItem, host->cellPoint(0, 1)));
    // The six outputs go down column 0 from row 1, in the order of GetOuts.
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(host->text(0, 1 + r), "[ОбщаяИнфо." + c->GetOuts()[static_cast<size_t>(r)].ShortName + "]");
    EXPECT_EQ(host->grid->lastSelection(), (rp::Rect{0, 1, 0, 6}));
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("Algoritm");
    c->SaveToXml(n);
    // The common information has no settings to keep, so SaveToXml adds neither elements nor
    // attributes.
    EXPECT_FALSE(n.first_child());
    EXPECT_FALSE(n.first_attribute());
}

} // namespace alg_test
