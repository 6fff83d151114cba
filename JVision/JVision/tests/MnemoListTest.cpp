// The mimic list MnemoList.xml: read into the mimic list and the project tree, rebuilt from the
// mimic files when missing or unusable, completed with files it does not name.
#include "JVisionTestSupport.h"

#include "Mnemo.h"
#include "MnemoList.h"
#include "XmlFiles.h"

#include "Platform/SafeFile.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Kept without braces because each string is also the base name of a mimic file; head() adds the
// braces for the ID inside the file.
const char *kA = "A0000001-0000-4000-8000-00000000000A";
const char *kB = "A0000001-0000-4000-8000-00000000000B";
const char *kC = "A0000001-0000-4000-8000-00000000000C";

// The single JLPar entry is what the first test counts as ParamList.Count() == 1. The two flags
// decide the image index expected on the tree node: 17 for popUp, 12 for engineering.
std::string head(const char *id, const char *name, bool popUp = false, bool engineering = false) {
    return std::string("<Mnemo ID=\"{") + id + "}\"><Name>" + name + "</Name><BkColor>1</BkColor><Engineering>" +
           (engineering ? "True" : "False") + "</Engineering><Width>1</Width><Height>1</Height><PopUp>" +
           (popUp ? "True" : "False") + "</PopUp><ParamList><JLPar>$01$DE$02$00A0</JLPar></ParamList></Mnemo>";
}

// gtest builds a fresh fixture for each test, so no test sees another's project, list or tree. A
// test puts files into the mimic folder with mimic() and list(), calls load() to fill list_ and
// tree_, then compares the tree through children() and the list file through listText().
class MnemoListFile : public ::testing::Test {
  protected:
    QString folder() const { return MnemosFolder(QString::fromStdString(project_.projectFile())); }
    void mimic(const char *id, const std::string &text) {
        QDir().mkpath(folder());
        platform::replaceFile(QFile::encodeName(folder() + id + ".xml").toStdString(), text);
    }
    void list(const std::string &text) {
        QDir().mkpath(folder());
        platform::replaceFile(QFile::encodeName(folder() + "MnemoList.xml").toStdString(), text);
    }
    std::string listText() const {
        return platform::readFile(QFile::encodeName(folder() + "MnemoList.xml").toStdString()).value_or("");
    }
    QStringList children(QTreeWidgetItem *item) const {
        QStringList out;
        for (int i = 0; i < item->childCount(); ++i)
            out.append(item->child(i)->text(0));
        return out;
    }
    void load() {
        ASSERT_TRUE(LoadMnemoList(QString::fromStdString(project_.projectFile()), "Проект", list_, &tree_));
    }

    testing_support::TempProject project_;
    TMnemoList list_;
    QTreeWidget tree_;
};

} // namespace

TEST_F(MnemoListFile, MissingListIsAFlatListWrittenAtOnce) {
    // Бэ goes to disk before А, so the expected order А, Бэ cannot come from the order of writing.
    mimic(kB, head(kB, "Бэ"));
    mimic(kA, head(kA, "А", true));
    // This element has neither an ID nor a Name; it must give no node and not be counted, hence 2
    // mimics from 3 files.
    mimic(kC, "<Mnemo>not a mimic head</Mnemo>");
    load();
    QTreeWidgetItem *root = tree_.topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("Проект"));
    EXPECT_EQ(children(root), (QStringList{"А", "Бэ"}));
    EXPECT_EQ(list_.Count(), 2);
    EXPECT_EQ(root->child(0)->data(0, ptrImageIndex).toInt(), 17); // a pop-up mimic
    TMnemo *a = MnemoOfItem(root->child(0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->FileName, folder() + kA + ".xml");
    EXPECT_EQ(a->ParamList.Count(), 1);
    const std::string written = listText();
    EXPECT_NE(written.find(std::string("<Mnemo ID=\"") + kA + "\">"), std::string::npos);
    EXPECT_EQ(written.find("Branch"), std::string::npos);
}

TEST_F(MnemoListFile, BranchesRepeatsUnlistedFilesAndUnsafeIds) {
    mimic(kA, head(kA, "А"));
    mimic(kB, head(kB, "Бэ"));
    mimic(kC, head(kC, "Цэ", false, true));
    // kA stands in Цех 1 without braces and again at the top level with them: both spellings are
    // one ID, and the first place wins. kB has an element but no Name, so it counts as not listed
    // and comes back from its own file as Бэ, beside kC. Other is not a known element and leaves
    // no node.
    list(std::string("<MnemoList ProjectName=\"x\"><Branch Name=\"Цех 1\"><Mnemo ID=\"") + kA +
         "\"><Name>А из списка</Name><Engineering>False</Engineering><PopUp>False</PopUp><AutoLoad>maybe</AutoLoad>"
         "</Mnemo><Branch Name=\"Участок\"/></Branch><Mnemo ID=\"{" +
         kA + "}\"><Name>Повтор</Name></Mnemo><Mnemo ID=\"../x\"><Name>Чужой</Name></Mnemo><Mnemo ID=\"" + kB +
         "\"><Comments>без имени</Comments></Mnemo><Other/></MnemoList>");
    load();
    QTreeWidgetItem *root = tree_.topLevelItem(0);
    // The repeated ID is shown once, "../x" skipped, the element without a Name adds nothing,
    // and the files the list does not name come last.
    EXPECT_EQ(children(root), (QStringList{"Цех 1", "Бэ", "Цэ"}));
    EXPECT_EQ(children(root->child(0)), (QStringList{"А из списка", "Участок"}));
    EXPECT_EQ(root->child(0)->data(0, ptrImageIndex).toInt(), 2);
    EXPECT_EQ(root->child(2)->data(0, ptrImageIndex).toInt(), 12); // engineering
    // The list says "maybe", which is no boolean and must read as false.
    EXPECT_FALSE(MnemoOfItem(root->child(0)->child(0))->AutoLoad);
    // Only mimics count, here kA, kB and kC; the two branches are tree nodes alone.
    EXPECT_EQ(list_.Count(), 3);
    for (int i = 0; i < list_.Count(); ++i)
        EXPECT_TRUE(list_.Item(i)->FileName.startsWith(folder())) << list_.Item(i)->FileName.toStdString();
    // A list read as it is is not written.
    EXPECT_EQ(listText().find("Повтор") != std::string::npos, true);
}

TEST_F(MnemoListFile, EmptyOrForeignListsAreRebuiltKeepingTheOldOne) {
    struct Case {
        const char *name;
        std::string text;
    } cases[] = {{"root without children", "<MnemoList/>"},
                 {"another root", "<Mnemos><Mnemo ID=\"x\"/></Mnemos>"},
                 {"empty file", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The passes share one folder: this overwrites the list rebuilt by the pass before, and
        // the backup must then hold the text of this pass.
        list(c.text);
        mimic(kA, head(kA, "А"));
        load();
        EXPECT_EQ(children(tree_.topLevelItem(0)), (QStringList{"А"}));
        const std::string backup =
            platform::readFile(QFile::encodeName(folder() + "MnemoList.~xml").toStdString()).value_or("<none>");
        EXPECT_EQ(backup, c.text);
        EXPECT_NE(listText().find("<Name>А</Name>"), std::string::npos);
    }
    // An empty folder gives an empty list again.
    testing_support::TempProject empty;
    QTreeWidget tree;
    TMnemoList list;
    ASSERT_TRUE(LoadMnemoList(QString::fromStdString(empty.projectFile()), "Пусто", list, &tree));
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(list.Count(), 0);
}
