// The object palette and its set-up dialog over a catalogue of four classes, written to a real
// catalogue folder.
#include "JVisionTestSupport.h"

#include "JVPaths.h"
#include "JVSettings.h"
#include "MOClasses.h"
#include "ObjectPalette.h"
#include "Screenshot.h"
#include "XmlFiles.h"

#include "Platform/MessageBox.h"
#include "Platform/Settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <iostream>
#include <pugixml.hpp>

namespace {

// Each test starts from the same four classes in the process-wide class list, with the catalogue
// folder pointed at a temporary directory, so that a save writes a real file there. Tests then
// read the result three ways: from the palette's tree, from the class list and from the file
// itself. The list and the folder setting outlive a test, so TearDown resets both.
class PaletteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        jv::setCatalogueFolder(dir.path());
        LoadedMOClasses().Clear();
        // "Число" spells its page with a small letter and stands after "Кнопка", so grouping has
        // to ignore case and also gather classes that are not neighbours in the list.
        const struct {
            const char *name, *page, *comments;
        } classes[] = {{"Стрелка", "Основные", "Стрелочный прибор"},
                       {"Кнопка", "Кнопки", ""},
                       {"Число", "основные", ""},
                       {"Текст", "Прочие", ""}};
        int n = 1;
        for (const auto &c : classes) {
            auto cls = std::make_unique<TMOClass>();
            cls->ID = *jv::parseGuid(QString("{00000000-0000-0000-0000-%1}").arg(n++, 12, 10, QChar('0')));
            // n was already raised by the line above: the first class has an ID ending in 1 and
            // the name TMO2, the fourth an ID ending in 4 and the name TMO5.
            cls->ClassName = QString("TMO%1").arg(n);
            cls->Name = QString::fromUtf8(c.name);
            cls->PalettePage = QString::fromUtf8(c.page);
            cls->Comments = QString::fromUtf8(c.comments);
            cls->FileName = "HxTest.so";
            LoadedMOClasses().Add(std::move(cls));
        }
        platform::clearMessageAnswers();
    }
    void TearDown() override {
        LoadedMOClasses().Clear();
        // dir is deleted with the fixture, so the global setting must not go on pointing into it.
        jv::setCatalogueFolder({});
    }
    // Flattens the two levels into one list, with children indented by two spaces, so that a
    // single comparison checks grouping and order together.
    static QStringList tree(QTreeWidget *t) {
        QStringList out;
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            QTreeWidgetItem *p = t->topLevelItem(i);
            out << p->text(0);
            for (int k = 0; k < p->childCount(); ++k)
                out << "  " + p->child(k)->text(0);
        }
        return out;
    }
    // Gives "Name/Page" in list order, with a trailing "-" for a disabled class, for example
    // "Кнопка/Кнопки-". One comparison thus covers order, page and the enabled flag.
    static QStringList order() {
        QStringList out;
        for (int i = 0; i < LoadedMOClasses().Count(); ++i)
            out << LoadedMOClasses().Item(i)->Name + "/" + LoadedMOClasses().Item(i)->PalettePage +
                       (LoadedMOClasses().Item(i)->Enabled ? "" : "-");
        return out;
    }
    QString file() const { return MOClassListPath(); }
    // Runs f on the set-up dialog once it is up.
    static void onSetUp(std::function<void(TAdjustObjectPaletteForm *)> f) {
        // The call that opens the dialog blocks until it closes, so the handler is queued
        // beforehand and runs from the dialog's own event loop. If the dialog is not yet the
        // active modal window, the handler queues itself again. f has to close the dialog, or the
        // opening call does not return.
        QTimer::singleShot(0, [f] {
            auto *d = qobject_cast<TAdjustObjectPaletteForm *>(QApplication::activeModalWidget());
            if (!d) {
                onSetUp(f);
                return;
            }
            f(d);
        });
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PaletteTest, FillsPagesAndRemembersTheNode) {
    // Stored in capitals while the page is called "Кнопки": the remembered node must be found
    // ignoring case.
    platform::RegistryKey(QString::fromLatin1(kJVisionRegistryKey) + "\\ObjectPalette")
        .writeString("SelectedNode", "КНОПКИ");
    {
        // The enclosing block ends the palette's life before the stored node is read back below.
        TObjectPaletteForm palette;
        palette.Fill();
        // Pages matched ignoring case, in the order of their first class.
        EXPECT_EQ(tree(palette.TreeView),
                  (QStringList{"Основные", "  Стрелка", "  Число", "Кнопки", "  Кнопка", "Прочие", "  Текст"}));
        EXPECT_EQ(palette.TreeView->currentItem()->text(0), QStringLiteral("Кнопки"));
        // A page node shows its own name in the panel, a class node its comments.
        EXPECT_EQ(palette.CommentsPanel->text(), QStringLiteral("Кнопки"));
        palette.TreeView->setCurrentItem(palette.TreeView->topLevelItem(0)->child(0));
        EXPECT_EQ(palette.CommentsPanel->text(), QStringLiteral("Стрелочный прибор"));
        // Nothing is put on a mimic outside set-up mode or from a page node.
        int inserted = 0;
        PaletteInsertObject() = [&](TMOClass *, QPoint) { ++inserted; };
        palette.InsertFromNode(palette.TreeView->topLevelItem(0));
        palette.InsertFromNode(palette.TreeView->topLevelItem(0)->child(0));
        EXPECT_EQ(inserted, 0);
        // The hook is global and captures the local counter by reference, so it is emptied before
        // the counter goes out of scope.
        PaletteInsertObject() = {};
        palette.resize(220, 300);
        palette.show();
        std::cout << "screenshot: " << testing_support::grabToPng(&palette, "JVision_palette") << std::endl;
    }
    // The node selected last is written at the end.
    EXPECT_EQ(
        platform::RegistryKey(QString::fromLatin1(kJVisionRegistryKey) + "\\ObjectPalette").readString("SelectedNode"),
        QStringLiteral("Стрелка"));
}

TEST_F(PaletteTest, SetUpWritesTheCatalogueAndRefills) {
    TObjectPaletteForm palette;
    palette.Fill();
    // OK without changes stores nothing.
    onSetUp([](TAdjustObjectPaletteForm *d) {
        QTest::mouseClick(d->findChild<QPushButton *>("OkButton"), Qt::LeftButton);
    });
    // The queued handler runs inside this call. SetUp fills the list in memory only, so a file
    // found afterwards could come only from this OK.
    EXPECT_FALSE(AdjustObjectPalette());
    EXPECT_FALSE(QFileInfo::exists(file()));

    // Every class of a page unchecked: the page leaves the palette but stays in the set-up; a class
    // moved to another page goes there; both are written to the catalogue.
    onSetUp([](TAdjustObjectPaletteForm *d) {
        EXPECT_EQ(d->PagesList->topLevelItemCount(), 3);
        EXPECT_EQ(d->SelectedPage(), QStringLiteral("Основные"));
        EXPECT_EQ(d->ObjectsList->topLevelItemCount(), 2);
        d->SelectPage(1);
        ASSERT_EQ(d->ObjectsList->topLevelItemCount(), 1);
        d->ObjectsList->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        d->SelectPage(2);
        d->DropObjectOnPage(0, 0); // "Текст" onto "Основные"
        // The selection follows the dropped class to its new page, which now holds its own two
        // classes and "Текст".
        EXPECT_EQ(d->SelectedPage(), QStringLiteral("Основные"));
        EXPECT_EQ(d->ObjectsList->topLevelItemCount(), 3);
        d->DropPageOnPage(1, 0); // "Кнопки" before "Основные"
        std::cout << "screenshot: " << testing_support::grabToPng(d, "JVision_palette_setup") << std::endl;
        QTest::mouseClick(d->findChild<QPushButton *>("OkButton"), Qt::LeftButton);
    });
    EXPECT_TRUE(AdjustObjectPalette());
    palette.Fill();
    EXPECT_EQ(tree(palette.TreeView), (QStringList{"Основные", "  Стрелка", "  Число", "  Текст"}));
    // Page order into class order counts enabled classes only: "Кнопки" has none and stays put.
    EXPECT_EQ(order(), (QStringList{"Стрелка/Основные", "Число/основные", "Кнопка/Кнопки-", "Текст/Основные"}));
    pugi::xml_document doc;
    // The file is parsed independently of the program's own reader, so the check covers what is on
    // disk and not what is in memory.
    ASSERT_TRUE(doc.load_file(QFile::encodeName(file()).constData()));
    QStringList written;
    for (pugi::xml_node c : doc.child("MOClassList").children("MOClass"))
        written << QString::fromUtf8(c.child_value("Name")) + "/" + QString::fromUtf8(c.child_value("PalettePage")) +
                       "/" + QString::fromUtf8(c.child_value("Enabled"));
    EXPECT_EQ(written, (QStringList{"Стрелка/Основные/True", "Число/основные/True", "Кнопка/Кнопки/False",
                                    "Текст/Основные/True"}));
    onSetUp([](TAdjustObjectPaletteForm *d) {
        // "Прочие" lost its last class to the move and is gone, while "Кнопки" remains through its
        // disabled class.
        EXPECT_EQ(d->PagesList->topLevelItemCount(), 2); // "Кнопки" from the class list
        d->reject();
    });
    EXPECT_FALSE(AdjustObjectPalette());
}

TEST_F(PaletteTest, AFailedSaveLeavesTheClassListAsItWas) {
    // The catalogue folder's path is taken by a plain file.
    const QString blocked = dir.path() + "/blocked";
    QFile f(blocked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    jv::setCatalogueFolder(blocked);
    const QStringList before = order();
    // The dialog is built but not run, so the edits and Save can be called directly, without an
    // event loop.
    TAdjustObjectPaletteForm d;
    d.SelectPage(0);
    d.ObjectsList->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    d.DropObjectOnObject(1, 0);
    // Guards the test itself: an unchanged dialog has nothing to store, and the failure below
    // would not be reached.
    ASSERT_TRUE(d.Changed);
    // The counter runs on through the process, so the difference is compared.
    const int boxes = platform::messageBoxesAsked();
    EXPECT_FALSE(d.Save());
    EXPECT_EQ(platform::messageBoxesAsked(), boxes + 1);
    // One class was unchecked and another moved, so equality here shows that both the flags and
    // the order are back.
    EXPECT_EQ(order(), before);
    EXPECT_TRUE(QFileInfo(blocked).isFile());
}
