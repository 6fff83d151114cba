// The reference books window and its dialogs against a journal database made by the creation
// script; rows checked with isql-fb.
#include "DirFixture.h"

#include "DirDialogs.h"
#include "Directories.h"

#include "BuildProfile.h"
#include "DspField.h"
#include "ModalWindow.h"
#include "PrintData.h"
#include "RecordEditors.h"
#include "Screenshot.h"

#include "CommonUnits/ScramblePassword.h"
#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"
#include "Platform/Report/Document.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <tuple>

using dir_test::Fixture;
using testing_support::WhenModal;

namespace {

// Searches depth first through the items present in the tree. A folder whose level has not been
// read yet is not found, so callers expand its parent first; after a deletion, nullptr is the
// expected answer.
QTreeWidgetItem *findFolder(QTreeWidget *tree, int32_t id) {
    // A std::function, because the lambda has to call itself by name.
    std::function<QTreeWidgetItem *(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *it) -> QTreeWidgetItem * {
        if (it->data(0, TfrmDirectories::FolderIdRole).toInt() == id)
            return it;
        for (int i = 0; i < it->childCount(); ++i)
            if (QTreeWidgetItem *f = walk(it->child(i)))
                return f;
        return nullptr;
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *f = walk(tree->topLevelItem(i)))
            return f;
    return nullptr;
}

// A click on a node, as a person selects it.
void clickFolder(TfrmDirectories &w, QTreeWidgetItem *it) {
    // Scrolling comes first: the click uses viewport coordinates, and the rectangle of an item out
    // of sight lies outside the viewport.
    w.ElTrDirFolders->scrollToItem(it);
    const QRect r = w.ElTrDirFolders->visualItemRect(it);
    QTest::mouseClick(w.ElTrDirFolders->viewport(), Qt::LeftButton, {}, r.center());
}

// The row is a position in the current order, so after a sort or a drop the same number can mean
// another record.
void clickRow(TfrmDirectories &w, int row) {
    // The last column is used because column 0 is hidden and has no area to click.
    const QModelIndex idx = w.Records->index(row, w.Records->columnCount() - 1);
    w.ElTrDirectory->scrollTo(idx);
    QTest::mouseClick(w.ElTrDirectory->viewport(), Qt::LeftButton, {}, w.ElTrDirectory->visualRect(idx).center());
}

// Enter, move and drop of a drag onto a point of a view's viewport; whether the move was accepted.
bool dropOn(QAbstractItemView *view, QPoint at, const char *mime, const QByteArray &payload = "1") {
    // The events are sent directly, without QDrag, which would start a loop of its own. The
    // payload is the same "1" for all callers, so what gets moved is decided by the item selected
    // before the call.
    QMimeData data;
    data.setData(mime, payload);
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &move);
    // A refused move ends without a drop, as in a real drag. A true result means that the move was
    // accepted, not that the drop changed anything: the failed reorder test gets true and an
    // unchanged order.
    if (!move.isAccepted())
        return false;
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &drop);
    return true;
}

// The scroll has to precede the rectangle, which is relative to the current scroll position.
QPoint centerOf(QTreeWidget *tree, QTreeWidgetItem *it) {
    tree->scrollToItem(it);
    return tree->visualItemRect(it).center();
}

// Names in shown order, direct children only; a level not read yet gives an empty list.
QStringList children(QTreeWidgetItem *it) {
    QStringList l;
    for (int i = 0; i < it->childCount(); ++i)
        l << it->child(i)->text(0);
    return l;
}

// Ids in the order the list shows them, so sorting and drops can be checked by one comparison.
std::vector<int32_t> rowIds(const TfrmDirectories &w) {
    std::vector<int32_t> ids;
    for (const auto &r : w.Records->Rows())
        ids.push_back(r.RecordId);
    return ids;
}

// Answers the name dialog: the text replaced, OK clicked.
WhenModal nameAnswer(const QString &name) {
    // Create the result before triggering the action, since the dialog blocks inside trigger().
    // The name is captured by value because the handler runs after this function has returned.
    return WhenModal([name](QWidget *d) {
        auto *edit = d->findChild<QLineEdit *>("EdName");
        edit->selectAll();
        dir_test::typeInto(edit, name);
        QTest::mouseClick(d->findChild<QPushButton *>("BtnOk"), Qt::LeftButton);
    });
}

} // namespace

// Counts database reads through LevelReads(), so that expanding a folder costs one read when it
// has subfolders and none when it has not.
TEST(ReferenceBooks, LevelsAreReadWhenFirstExpanded) {
    Fixture fx;
    TfrmDirectories w(true, &fx.host);
    w.show();
    // The single read so far is the top level with the two books.
    EXPECT_EQ(w.LevelReads(), 1);
    ASSERT_EQ(w.ElTrDirFolders->topLevelItemCount(), 2);
    QTreeWidgetItem *book = w.ElTrDirFolders->topLevelItem(0);
    QTreeWidgetItem *empty = w.ElTrDirFolders->topLevelItem(1);
    EXPECT_EQ(book->text(0), "Персонал");
    // The indicator is forced on while there are no child items yet; without it the user would
    // have nothing to expand and the level would never be asked for.
    EXPECT_EQ(book->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(book->childCount(), 0);
    EXPECT_EQ(empty->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // A folder without subfolders asks nothing.
    empty->setExpanded(true);
    EXPECT_EQ(w.LevelReads(), 1);
    book->setExpanded(true);
    EXPECT_EQ(w.LevelReads(), 2);
    EXPECT_EQ(children(book), QStringList({"Смена 1", "Смена 2"}));
    EXPECT_EQ(book->child(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    // Folder 12 has no subfolders, so the count stays at 2.
    book->child(1)->setExpanded(true);
    EXPECT_EQ(w.LevelReads(), 2);
    clickFolder(w, book->child(0));
    EXPECT_EQ(w.SelectedFolderId(), 11);
    // Record 1301 lies one level deeper, in folder 13, and is left out because the fixture turned
    // nested records off.
    EXPECT_EQ(rowIds(w), std::vector<int32_t>({1101}));
    EXPECT_EQ(w.LblCntRecs->text(), "Количество записей: 1");
    // Nothing selected: no columns, no rows.
    w.ElTrDirFolders->clearSelection();
    // Qt keeps the current item apart from the selection, so both are cleared.
    w.ElTrDirFolders->setCurrentItem(nullptr);
    EXPECT_EQ(w.Records->columnCount(), 0);
    EXPECT_EQ(w.LblCntRecs->text(), "Количество записей: 0");
}

// Takes one folder through adding, renaming and deleting, comparing the stored rows with the tree
// after each step.
TEST(ReferenceBooks, FoldersAddedRenamedAndDeletedKeepPathsAndCounts) {
    Fixture fx;
    TfrmDirectories w(true, &fx.host);
    w.show();
    QTreeWidgetItem *book = w.ElTrDirFolders->topLevelItem(0);
    book->setExpanded(true);
    QTreeWidgetItem *second = findFolder(w.ElTrDirFolders, 12);
    // The new folder goes under the selected one, here folder 12.
    clickFolder(w, second);
    {
        // This handler runs inside trigger() below; ran() afterwards proves that the dialog did
        // open.
        WhenModal answer([](QWidget *d) {
            EXPECT_EQ(d->windowTitle(), "Добавление папки");
            EXPECT_EQ(d->findChild<QLineEdit *>("EdName")->text(), "Новая папка");
            QTest::mouseClick(d->findChild<QPushButton *>("BtnOk"), Qt::LeftButton);
        });
        w.actAddFolder->trigger();
        EXPECT_TRUE(answer.ran());
    }
    // The new path is the parent's path plus the own id: 10.12. and 100 give 10.12.100. The
    // parent's CCOUNT goes from 0 to 1, and the first child gets NUMBER 0.
    EXPECT_EQ(fx.isql("SELECT ID || '|' || PARENTID || '|' || FULL_PATH || '|' || CCOUNT || '|' || NUMBER || '|' || "
                      "NAME FROM DIR_FOLDERS WHERE ID IN (12, 100) ORDER BY ID"),
              std::vector<std::string>({"12|10|10.12.|1|1|Смена 2", "100|12|10.12.100.|0|0|Новая папка"}));
    // The rename below relies on this, as it acts on the selected folder.
    EXPECT_EQ(w.SelectedFolderId(), 100);
    EXPECT_EQ(children(second), QStringList({"Новая папка"}));
    {
        auto answer = nameAnswer("Архив");
        w.actOptions->trigger();
        EXPECT_TRUE(answer.ran());
    }
    EXPECT_EQ(fx.isql("SELECT NAME FROM DIR_FOLDERS WHERE ID = 100"), std::vector<std::string>({"Архив"}));
    EXPECT_EQ(findFolder(w.ElTrDirFolders, 100)->text(0), "Архив");
    // Adding and renaming a subfolder report no event, unlike the deletion further down.
    EXPECT_TRUE(fx.host.adjustEvents.empty());
    // A folder goes with its subfolders and the records below it.
    clickFolder(w, findFolder(w.ElTrDirFolders, 11));
    // Questions are answered from this field, which keeps its value until it is set again, so each
    // answer is put in place before its trigger.
    fx.project.answer = journaldb::IdNo;
    w.actDel->trigger();
    EXPECT_NE(findFolder(w.ElTrDirFolders, 11), nullptr);
    fx.project.answer = journaldb::IdYes;
    w.actDel->trigger();
    EXPECT_TRUE(fx.messaged("Подтвердите удаление: Удалить папку 'Смена 1'?"));
    EXPECT_EQ(findFolder(w.ElTrDirFolders, 11), nullptr);
    // Book 10 drops from two subfolders to one, and folder 12 closes the gap by moving from NUMBER
    // 1 to 0. Book 20 keeps its place.
    EXPECT_EQ(
        fx.isql("SELECT ID || '|' || CCOUNT || '|' || NUMBER FROM DIR_FOLDERS WHERE PARENTID = 0 OR PARENTID = 10 "
                "ORDER BY ID"),
        std::vector<std::string>({"10|1|0", "12|1|0", "20|0|1"}));
    // Records 1101 and 1301 are gone. Folder 13 was never loaded into the tree, as 11 was not
    // expanded, so the deletion has to follow the database and not the shown items.
    EXPECT_EQ(fx.isql("SELECT ID FROM DIR_RECORDS ORDER BY ID"), std::vector<std::string>({"1001", "1002"}));
    EXPECT_EQ(fx.host.adjustEvents, std::vector<std::string>({"Удалена папка справочника 'Смена 1'"}));
}

// The refused drops come first, while the tree is still as the fixture made it; the accepted ones
// then build on each other.
TEST(ReferenceBooks, FolderDropsMoveSubtreesAndRefuseLoops) {
    Fixture fx;
    TfrmDirectories w(true, &fx.host);
    w.show();
    QTreeWidgetItem *book = w.ElTrDirFolders->topLevelItem(0);
    book->setExpanded(true);
    QTreeWidgetItem *first = findFolder(w.ElTrDirFolders, 11);
    // Folder 13 becomes an item only after its parent is expanded.
    first->setExpanded(true);
    QTreeWidgetItem *group = findFolder(w.ElTrDirFolders, 13);
    QTreeWidgetItem *second = findFolder(w.ElTrDirFolders, 12);
    // Refused: into an own descendant, onto another book, a book itself.
    clickFolder(w, first);
    // Folder 13 lies inside 11, so the move would cut the subtree off from its book.
    EXPECT_FALSE(dropOn(w.ElTrDirFolders, centerOf(w.ElTrDirFolders, group), ziveredaze::kDirFolderMime));
    // Record values are keyed by the field ids of their book, such as F101 for book 10, and book
    // 20 has no such fields.
    EXPECT_FALSE(dropOn(w.ElTrDirFolders, centerOf(w.ElTrDirFolders, w.ElTrDirFolders->topLevelItem(1)),
                        ziveredaze::kDirFolderMime));
    clickFolder(w, book);
    EXPECT_FALSE(dropOn(w.ElTrDirFolders, centerOf(w.ElTrDirFolders, second), ziveredaze::kDirFolderMime));
    // "Группа" into "Смена 2": paths of the subtree follow, counts of both parents change.
    clickFolder(w, group);
    EXPECT_TRUE(dropOn(w.ElTrDirFolders, centerOf(w.ElTrDirFolders, second), ziveredaze::kDirFolderMime));
    // Folder 13 goes from 10.11.13. to 10.12.13., while the CCOUNT of 11 falls from 1 to 0 and
    // that of 12 rises from 0 to 1.
    EXPECT_EQ(fx.isql("SELECT ID || '|' || PARENTID || '|' || FULL_PATH || '|' || CCOUNT FROM DIR_FOLDERS WHERE ID IN "
                      "(11, 12, 13) ORDER BY ID"),
              std::vector<std::string>({"11|10|10.11.|0", "12|10|10.12.|1", "13|12|10.12.13.|0"}));
    EXPECT_EQ(children(second), QStringList({"Группа"}));
    EXPECT_TRUE(second->isExpanded());
    EXPECT_EQ(first->childCount(), 0);
    // The last child has left, so the forced indicator must go too, or the folder would look
    // expandable.
    EXPECT_EQ(first->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // Up and down among siblings.
    clickFolder(w, second);
    // Folder 12 is the last sibling, so there is nothing below it to change places with.
    EXPECT_FALSE(w.actDown->isEnabled());
    w.actUp->trigger();
    EXPECT_EQ(children(book), QStringList({"Смена 2", "Смена 1"}));
    // The two siblings exchange numbers: 12 goes from 1 to 0 and 11 from 0 to 1.
    EXPECT_EQ(fx.isql("SELECT ID || '|' || NUMBER FROM DIR_FOLDERS WHERE PARENTID = 10 ORDER BY NUMBER"),
              std::vector<std::string>({"12|0", "11|1"}));
    // The selection stays on the moved folder, so the user can press the button again.
    EXPECT_EQ(w.SelectedFolderId(), 12);
}

// Covers two kinds of failed write: one the database rejects with an exception, and one whose row
// no longer exists.
TEST(ReferenceBooks, FailedFolderWritesShowWhatTheDatabaseHolds) {
    Fixture fx;
    // The exception has to exist before the trigger that names it, which works because exec
    // commits each statement. The trigger stops a change of NUMBER on folder 12 and lets other
    // updates pass.
    fx.exec({"CREATE EXCEPTION E_TEST 'запрещено'",
             "CREATE TRIGGER T_TEST FOR DIR_FOLDERS ACTIVE BEFORE UPDATE POSITION 5 AS BEGIN "
             "IF (OLD.ID = 12 AND NEW.NUMBER <> OLD.NUMBER) THEN EXCEPTION E_TEST; END"});
    TfrmDirectories w(true, &fx.host);
    w.show();
    QTreeWidgetItem *book = w.ElTrDirFolders->topLevelItem(0);
    book->setExpanded(true);
    clickFolder(w, findFolder(w.ElTrDirFolders, 11));
    // Moving 11 down has to renumber both siblings, and the one for 12 is rejected.
    w.actDown->trigger();
    // Only the start of the message is compared; the database's own text follows the line break.
    EXPECT_TRUE(fx.messaged("Ошибка при записи новой последовательности папок в БД:\n"));
    EXPECT_EQ(children(book), QStringList({"Смена 1", "Смена 2"}));
    // Neither number changed, so no half of the exchange was left behind.
    EXPECT_EQ(fx.isql("SELECT ID || '|' || NUMBER FROM DIR_FOLDERS WHERE PARENTID = 10 ORDER BY ID"),
              std::vector<std::string>({"11|0", "12|1"}));
    // Renamed after another dispatcher deleted it: reported, and the tree read again.
    fx.exec({"DELETE FROM DIR_FOLDERS WHERE ID = 12"});
    // The row is already deleted, but the tree has not been read since and still offers the item.
    clickFolder(w, findFolder(w.ElTrDirFolders, 12));
    auto answer = nameAnswer("Другое");
    w.actOptions->trigger();
    EXPECT_TRUE(answer.ran());
    // An UPDATE that matches no row is not an SQL error, so this message shows that the missing
    // row is detected separately.
    EXPECT_TRUE(fx.messaged("Ошибка!: Ошибка при изменении свойств папки в БД:\nЗапись не найдена!"));
    EXPECT_EQ(findFolder(w.ElTrDirFolders, 12), nullptr);
    // book was taken before the tree was read again, so this line needs the book's own item to
    // survive that reading.
    EXPECT_EQ(children(book), QStringList({"Смена 1"}));
}

// Follows one book from the first display through sorting, hints, column widths and the editor,
// then opens a second window to see what was remembered.
TEST(ReferenceBooks, RecordsShowValuesLongTextsColoursAndKeepTheirSort) {
    Fixture fx;
    {
        // The window has its own block, so it is closed and destroyed before the settings are read
        // and the second window is made.
        TfrmDirectories w(true, &fx.host);
        w.show();
        clickFolder(w, w.ElTrDirFolders->topLevelItem(0));
        // Hidden column 0 plus five fields. A field's column is therefore one more than its index
        // in Cells: the memo is column 3 and Cells[2].
        ASSERT_EQ(w.Records->columnCount(), 6);
        EXPECT_TRUE(w.ElTrDirectory->isColumnHidden(0));
        EXPECT_EQ(w.Records->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Кол");
        EXPECT_EQ(w.Records->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(), "Поле: Кол\nТип данных: Целый");
        EXPECT_EQ(w.ElTrDirectory->columnWidth(1), 120);
        ASSERT_EQ(rowIds(w), std::vector<int32_t>({1001, 1002}));
        const auto &rows = w.Records->Rows();
        // A memo shows its first line followed by dots, and fields without a value show empty
        // text.
        EXPECT_EQ(rows[0].Cells, std::vector<QString>({"Петров", "5", "строка1...", "", ""}));
        EXPECT_EQ(w.LongValue(1001, 103), "строка1\nстрока2");
        EXPECT_EQ(rows[1].Cells[3], "Авария");
        // The colour field paints the whole row: clRed becomes 255, 0, 0, while the cell shows the
        // description and LongValue returns the stored colour name.
        EXPECT_EQ(rows[1].Background, QColor(255, 0, 0));
        EXPECT_FALSE(rows[0].Background.isValid());
        EXPECT_EQ(w.LongValue(1002, 104), "clRed");
        // Integer column: a click sorts ascending, the next descending.
        QHeaderView *h = w.ElTrDirectory->header();
        // The middle of the section is clicked, because near its edges a press would start a
        // resize.
        const int x = h->sectionViewportPosition(2) + h->sectionSize(2) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
        // Numbers are compared as numbers: 5 comes before 12, whereas as texts "12" would come
        // before "5" and put record 1002 first.
        EXPECT_EQ(rowIds(w), std::vector<int32_t>({1001, 1002}));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
        EXPECT_EQ(rowIds(w), std::vector<int32_t>({1002, 1001}));
        // The memo's hint is its whole text; a resized column keeps its width in the database.
        const int memoRow = w.Records->RowOfRecord(1001);
        // The descending sort has moved record 1001 to the second row, which is why its row was
        // looked up.
        const QRect memo = w.ElTrDirectory->visualRect(w.Records->index(memoRow, 3));
        QHelpEvent help(QEvent::ToolTip, memo.center(), w.ElTrDirectory->viewport()->mapToGlobal(memo.center()));
        QApplication::sendEvent(w.ElTrDirectory->viewport(), &help);
        EXPECT_EQ(QToolTip::text(), "строка1\nстрока2");
        // The width is stored at once, from 120 to 150, and not when the window closes.
        h->resizeSection(1, 150);
        EXPECT_EQ(fx.isql("SELECT WIDTH FROM DIR_FIELDS WHERE ID = 101"), std::vector<std::string>({"150"}));
        // Enter edits the selected record.
        clickRow(w, memoRow);
        // The editor gets the whole memo, not the shortened text of the cell. Cancel leaves the
        // record as it is for the checks that follow.
        WhenModal editor([](QWidget *d) {
            EXPECT_EQ(d->windowTitle().toStdString(), "Редактирование записи справочника");
            auto *edit = dynamic_cast<TfrmDirRecEdit *>(d);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->RowText(2), "строка1\nстрока2");
            QTest::mouseClick(edit->BtnCancel, Qt::LeftButton);
        });
        QTest::keyClick(w.ElTrDirectory, Qt::Key_Return);
        EXPECT_TRUE(editor.ran());
        testing_support::grabToPng(&w, "reference_books");
        QTest::mouseClick(w.BtnClose, Qt::LeftButton);
    }
    platform::IniFile ini(journaldb::dspIniPath());
    ASSERT_TRUE(ini.load());
    // The sort is kept per book, under the book's id, and names the field id 102 instead of a
    // column number. Mode 2 is what the second, descending click left.
    EXPECT_EQ(ini.readInteger("DirSortFields", "10", 0), 102);
    EXPECT_EQ(ini.readInteger("DirSortModes", "10", 0), 2);
    // Book 20 was never opened, so nothing is written for it.
    EXPECT_FALSE(ini.hasKey("DirSortModes", "20"));
    EXPECT_FALSE(ini.hasSection("DirPrintTemlates"));
    TfrmDirectories again(true, &fx.host);
    again.show();
    clickFolder(again, again.ElTrDirFolders->topLevelItem(0));
    // The new window applies the stored sort when the book is shown, without a click on the
    // header.
    EXPECT_EQ(rowIds(again), std::vector<int32_t>({1002, 1001}));
    EXPECT_EQ(again.ElTrDirectory->header()->sortIndicatorSection(), 2);
    EXPECT_EQ(again.ElTrDirectory->header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

// A drop onto the list changes the order within a folder, and a drop onto the tree changes the
// folder; the second part continues from the order the first one left.
TEST(ReferenceBooks, RecordsDraggedBetweenFoldersAndReordered) {
    Fixture fx;
    TfrmDirectories w(true, &fx.host);
    w.show();
    QTreeWidgetItem *book = w.ElTrDirFolders->topLevelItem(0);
    book->setExpanded(true);
    clickFolder(w, book);
    // Reordered by a drop of the first row onto the second.
    clickRow(w, 0);
    const QPoint second = w.ElTrDirectory->visualRect(w.Records->index(1, 1)).center();
    // The dragged row takes the place of the row it lands on, so 1001 moves behind 1002 and both
    // numbers are rewritten.
    EXPECT_TRUE(dropOn(w.ElTrDirectory, second, ziveredaze::kDirRecordMime));
    EXPECT_EQ(rowIds(w), std::vector<int32_t>({1002, 1001}));
    EXPECT_EQ(fx.isql("SELECT ID || '|' || NUMBER FROM DIR_RECORDS WHERE FOLDER_ID = 10 ORDER BY ID"),
              std::vector<std::string>({"1001|1", "1002|0"}));
    // Onto another folder: asked, moved, gone from the list.
    clickRow(w, 1);
    fx.project.answer = journaldb::IdYes;
    // After the reorder, the clicked second row is record 1001.
    EXPECT_TRUE(dropOn(w.ElTrDirFolders, centerOf(w.ElTrDirFolders, findFolder(w.ElTrDirFolders, 12)),
                       ziveredaze::kDirRecordMime));
    EXPECT_TRUE(fx.messaged("Подтвердите перенос: Перенести запись справочника в папку 'Смена 2'?"));
    EXPECT_EQ(rowIds(w), std::vector<int32_t>({1002}));
    // Folder 12 held no records, so the moved one starts at NUMBER 0.
    EXPECT_EQ(fx.isql("SELECT FOLDER_ID || '|' || NUMBER FROM DIR_RECORDS WHERE ID = 1001"),
              std::vector<std::string>({"12|0"}));
    EXPECT_EQ(w.LblCntRecs->text(), "Количество записей: 1");
    // Not onto the folder the record is in.
    clickRow(w, 0);
    // Record 1002 already lies in this book, so the move itself is refused and no question is
    // asked.
    EXPECT_FALSE(dropOn(w.ElTrDirFolders, centerOf(w.ElTrDirFolders, book), ziveredaze::kDirRecordMime));
}

// With nested records on, the list spans several folders, so a move to another folder may keep a
// row, change its path or remove it.
TEST(ReferenceBooks, NestedRecordsFollowTheirFolders) {
    Fixture fx;
    // This has to come after the fixture, whose constructor turns the switch off, and before the
    // folder is shown.
    ShowNestedDirR = true;
    TfrmDirectories w(true, &fx.host);
    w.show();
    QTreeWidgetItem *book = w.ElTrDirFolders->topLevelItem(0);
    book->setExpanded(true);
    // Folder 13 must be loaded into the tree to serve as a drop target later.
    findFolder(w.ElTrDirFolders, 11)->setExpanded(true);
    clickFolder(w, book);
    // The folder path takes the first visible column, so here Cells[0] is the path and the fields
    // start at Cells[1].
    EXPECT_EQ(w.Records->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Папка");
    // The folder's own records come first, then those of 11, then those of 13.
    ASSERT_EQ(rowIds(w), std::vector<int32_t>({1001, 1002, 1101, 1301}));
    EXPECT_EQ(w.Records->Rows()[3].Cells[0], "Персонал\\Смена 1\\Группа");
    // No reorder while the folder has subfolders.
    clickRow(w, 0);
    // NUMBER counts within one folder, so a list mixed from several folders has no single sequence
    // to store.
    EXPECT_FALSE(dropOn(w.ElTrDirectory, w.ElTrDirectory->visualRect(w.Records->index(1, 1)).center(),
                        ziveredaze::kDirRecordMime));
    // Into a folder below the shown one: the row stays with the new path.
    fx.project.answer = journaldb::IdYes;
    clickRow(w, 1);
    EXPECT_TRUE(dropOn(w.ElTrDirFolders, centerOf(w.ElTrDirFolders, findFolder(w.ElTrDirFolders, 13)),
                       ziveredaze::kDirRecordMime));
    // The row also keeps its position until the list is read again, although 1002 now belongs to
    // folder 13.
    EXPECT_EQ(rowIds(w), std::vector<int32_t>({1001, 1002, 1101, 1301}));
    EXPECT_EQ(w.Records->Rows()[1].Cells[0], "Персонал\\Смена 1\\Группа");
    EXPECT_EQ(fx.isql("SELECT FOLDER_ID FROM DIR_RECORDS WHERE ID = 1002"), std::vector<std::string>({"13"}));
    // Shown from "Смена 1": a record moved out of its subtree leaves the list.
    clickFolder(w, findFolder(w.ElTrDirFolders, 11));
    // A fresh read puts 1002 after 1301, at the end of its new folder.
    ASSERT_EQ(rowIds(w), std::vector<int32_t>({1101, 1301, 1002}));
    clickRow(w, 0);
    // Folder 12 is a sibling of the shown folder 11, hence outside its subtree.
    EXPECT_TRUE(dropOn(w.ElTrDirFolders, centerOf(w.ElTrDirFolders, findFolder(w.ElTrDirFolders, 12)),
                       ziveredaze::kDirRecordMime));
    EXPECT_EQ(rowIds(w), std::vector<int32_t>({1301, 1002}));
    EXPECT_EQ(fx.isql("SELECT FOLDER_ID FROM DIR_RECORDS WHERE ID = 1101"), std::vector<std::string>({"12"}));
}

// Adds a record through the real dialog, first with an invalid number and then with a corrected
// one, and follows it into the list and the database.
TEST(ReferenceBooks, RecordEditorValidatesAndWritesTheRecord) {
    Fixture fx;
    TfrmDirectories w(true, &fx.host);
    w.show();
    clickFolder(w, w.ElTrDirFolders->topLevelItem(0));
    // The selected row is the anchor: the new record is inserted right after it.
    clickRow(w, 0);
    int boxesBefore = 0;
    WhenModal answer([&](QWidget *d) {
        auto *edit = dynamic_cast<TfrmDirRecEdit *>(d);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(d->windowTitle(), "Добавление записи в справочник");
        // One row per field in the order of NUMBER, so row 1 is the integer, row 3 the colour and
        // row 4 the icon.
        ASSERT_EQ(edit->ValLstEditor->rowCount(), 5);
        dir_test::typeInto(edit->RowEditor(0), "Новиков");
        // Letters are filtered out of an integer as they are typed; a pasted text is not.
        QLineEdit *count = edit->RowEditor(1);
        // The x is dropped while typing, which leaves 12.
        QTest::keyClicks(count, "1x2");
        EXPECT_EQ(count->text(), "12");
        // setText bypasses the input filter as a paste would, so the wrong text reaches the check
        // behind the OK button.
        count->setText("1x2");
        EXPECT_TRUE(edit->RowReadOnly(4));
        EXPECT_TRUE(edit->RowHasEllipsis(3));
        boxesBefore = static_cast<int>(fx.project.messages.size());
        QTest::mouseClick(edit->BtnOk, Qt::LeftButton);
        // A failed check keeps the dialog open and puts the cursor on the row at fault, so the
        // input can be corrected in place.
        EXPECT_TRUE(edit->isVisible());
        EXPECT_TRUE(fx.messaged("Ошибка!: Некорректный ввод данных для поля 'Кол'"));
        EXPECT_EQ(edit->ValLstEditor->currentRow(), 1);
        EXPECT_EQ(edit->LblDataType->text(), "Тип данных: Целый");
        edit->RowEditor(1)->setText("7");
        testing_support::grabToPng(edit, "reference_book_record_editor");
        QTest::mouseClick(edit->BtnOk, Qt::LeftButton);
    });
    w.actAddRec->trigger();
    ASSERT_TRUE(answer.ran());
    // The count was taken before OK was pressed, so the growth comes from the validation message.
    EXPECT_GT(static_cast<int>(fx.project.messages.size()), boxesBefore);
    // The generator stood at 4999, so the new record is 5000, placed between the anchor 1001 and
    // 1002.
    EXPECT_EQ(rowIds(w), std::vector<int32_t>({1001, 5000, 1002}));
    EXPECT_EQ(w.Records->Rows()[1].Cells[0], "Новиков");
    // Record 1002 moves from NUMBER 1 to 2 to make room. COALESCE is needed because a NULL user
    // name would turn the whole joined line into NULL.
    EXPECT_EQ(fx.isql("SELECT ID || '|' || FOLDER_ID || '|' || NUMBER || '|' || COALESCE(USER_NAME, '') FROM "
                      "DIR_RECORDS WHERE FOLDER_ID = 10 "
                      "ORDER BY NUMBER"),
              std::vector<std::string>({"1001|10|0|", "5000|10|1|Иванов", "1002|10|2|"}));
    const std::string xml = fx.blob("SELECT XML_FIELD FROM DIR_RECORDS WHERE ID = 5000");
    // rfind with position 0 tests for a prefix, so whatever follows the first two fields is left
    // open.
    EXPECT_EQ(xml.rfind("<XML_FIELD F101=\"Новиков\" F102=\"7\"", 0), 0u) << xml;
}

// Opens the editor directly for the start values and the empty book, then through the window for a
// record deleted in the meantime.
TEST(ReferenceBooks, RecordEditorStartsDatesAndRefusesARecordThatIsGone) {
    Fixture fx;
    // Book 20 has no fields of its own, so it can take one of each kind: a date, a time, and both
    // together.
    fx.exec({"INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE) VALUES (201, 20, 'Дата', 0, 12)",
             "INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE) VALUES (202, 20, 'Время', 1, 13)",
             "INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE) VALUES (203, 20, 'Момент', 2, 35)"});
    // A copy, not a reference: the clock is shared by the whole program and is put back once the
    // start values are checked, so later code gets the real time again.
    const auto clock = journalcore::filterClock();
    journalcore::filterClock() = [] { return platform::format::encodeDateTime(2026, 12, 30, 14, 5); };
    {
        // The last argument is the anchor record, with -1 for none.
        TfrmDirRecEdit edit(true, 20, 20, 0, -1);
        edit.show();
        EXPECT_EQ(edit.RowText(0), "30.12.2026");
        EXPECT_EQ(edit.RowText(1), "14:05");
        // The combined field writes the year with two digits, the plain date with four.
        EXPECT_EQ(edit.RowText(2), "30.12.26 14:05");
    }
    journalcore::filterClock() = clock;
    // A book without fields stores an empty document; no anchor row puts it first.
    fx.exec({"DELETE FROM DIR_FIELDS WHERE FOLDER_ID = 20"});
    {
        TfrmDirRecEdit edit(true, 20, 20, 0, -1);
        edit.show();
        // The dialog was shown without exec(), so the handler is called directly and the outcome
        // is read from result().
        edit.BtnOkClick();
        EXPECT_EQ(edit.result(), 1);
    }
    // isql-fb prints a blob column as an id, so the document is cast to text for the comparison.
    EXPECT_EQ(fx.isql("SELECT NUMBER || '|' || CAST(XML_FIELD AS VARCHAR(100)) FROM DIR_RECORDS WHERE FOLDER_ID = 20"),
              std::vector<std::string>({"0|<XML_FIELD/>"}));
    // Edited after another dispatcher deleted it: reported, not opened, the list read again.
    TfrmDirectories w(true, &fx.host);
    w.show();
    clickFolder(w, w.ElTrDirFolders->topLevelItem(0));
    fx.exec({"DELETE FROM DIR_RECORDS WHERE ID = 1002"});
    // The list was read before the deletion, so its second row still shows record 1002.
    clickRow(w, 1);
    // Not expected to run; should an editor open after all, closing it keeps the test from
    // hanging.
    WhenModal never([](QWidget *d) { d->close(); });
    w.actEditRec->trigger();
    EXPECT_FALSE(never.ran());
    EXPECT_TRUE(fx.messaged("Ошибка при чтении записи с идентификатором 1002:\nЗапись не найдена!"));
    EXPECT_EQ(rowIds(w), std::vector<int32_t>({1001}));
}

// Creates a book with fields and then edits another one, each through the properties dialog with a
// field dialog opened on top of it.
TEST(ReferenceBooks, BookPropertiesWriteFieldsInOneTransaction) {
    Fixture fx;
    TfrmDirectories w(true, &fx.host);
    w.show();
    // A new book with fields, placed after the selected one; a second row colour refused.
    clickFolder(w, w.ElTrDirFolders->topLevelItem(0));
    WhenModal answer([&](QWidget *d) {
        auto *cfg = dynamic_cast<TfrmDirCfg *>(d);
        ASSERT_NE(cfg, nullptr);
        EXPECT_EQ(d->windowTitle(), "Добавление справочника");
        cfg->EdName->setText("Склад");
        // typeIndex is a position in the type list, not the stored type: 0, 11 and 5 end up as the
        // data types 37, 130 and 8 in the rows checked below.
        auto addField = [&](const QString &name, int typeIndex) {
            // A second handler is set up inside the first, because the field dialog opens while
            // the properties dialog is still running.
            WhenModal field([&](QWidget *f) {
                auto *fd = dynamic_cast<TfrmDirFieldCfg *>(f);
                fd->EdName->setText(name);
                fd->CBoxType->setCurrentIndex(typeIndex);
                QTest::mouseClick(fd->BtnOk, Qt::LeftButton);
            });
            cfg->actAddField->trigger();
        };
        addField("Товар", 0);
        addField("Цвет", 11);
        addField("Цвет 2", 11);
        EXPECT_TRUE(fx.messaged("Ошибка!: Возможно добавление только одного поля выбранного типа."));
        addField("Число", 5);
        // Of the four attempts three fields remain; the second colour was refused, since a row can
        // have only one.
        EXPECT_EQ(cfg->ElTrFields->topLevelItemCount(), 3);
        EXPECT_EQ(cfg->ElTrFields->topLevelItem(2)->text(1), "Целый");
        QTest::mouseClick(cfg->BtnOk, Qt::LeftButton);
    });
    w.actAddDir->trigger();
    ASSERT_TRUE(answer.ran());
    EXPECT_EQ(w.ElTrDirFolders->topLevelItem(1)->text(0), "Склад");
    // The new book follows the selected one at NUMBER 1, which pushes book 20 from 1 to 2. A
    // book's path is just its own id.
    EXPECT_EQ(
        fx.isql("SELECT ID || '|' || NUMBER || '|' || FULL_PATH FROM DIR_FOLDERS WHERE PARENTID = 0 ORDER BY NUMBER"),
        std::vector<std::string>({"10|0|10.", "100|1|100.", "20|2|20."}));
    EXPECT_EQ(
        fx.isql(
            "SELECT NAME || '|' || NUMBER || '|' || DATA_TYPE FROM DIR_FIELDS WHERE FOLDER_ID = 100 ORDER BY NUMBER"),
        std::vector<std::string>({"Товар|0|37", "Цвет|1|130", "Число|2|8"}));
    EXPECT_EQ(fx.host.adjustEvents, std::vector<std::string>({"Добавлен справочник 'Склад'"}));
    // Removing a field and adding one of the same name: a new row, the old values no longer shown.
    clickFolder(w, w.ElTrDirFolders->topLevelItem(0));
    // Set before the dialog opens, so a question about removing the field finds its answer.
    fx.project.answer = journaldb::IdYes;
    WhenModal edit([&](QWidget *d) {
        auto *cfg = dynamic_cast<TfrmDirCfg *>(d);
        ASSERT_NE(cfg, nullptr);
        ASSERT_EQ(cfg->ElTrFields->topLevelItemCount(), 5);
        cfg->ElTrFields->setCurrentItem(cfg->ElTrFields->topLevelItem(0));
        cfg->actDelField->trigger();
        WhenModal field([&](QWidget *f) {
            dynamic_cast<TfrmDirFieldCfg *>(f)->EdName->setText("Имя");
            QTest::mouseClick(dynamic_cast<TfrmDirFieldCfg *>(f)->BtnOk, Qt::LeftButton);
        });
        // With no field selected the new one goes to the end, which gives it NUMBER 4 below.
        cfg->ElTrFields->clearSelection();
        cfg->actAddField->trigger();
        cfg->EdName->setText("Люди");
        QTest::mouseClick(cfg->BtnOk, Qt::LeftButton);
    });
    w.actOptions->trigger();
    ASSERT_TRUE(edit.ran());
    // The remaining fields close up to 0 through 3. The new field is 503, because the first book's
    // three fields used 500 to 502.
    EXPECT_EQ(fx.isql("SELECT ID || '|' || NAME || '|' || NUMBER FROM DIR_FIELDS WHERE FOLDER_ID = 10 ORDER BY NUMBER"),
              std::vector<std::string>({"102|Кол|0", "103|Заметка|1", "104|Цвет|2", "105|Значок|3", "503|Имя|4"}));
    EXPECT_EQ(fx.isql("SELECT NAME FROM DIR_FOLDERS WHERE ID = 10"), std::vector<std::string>({"Люди"}));
    EXPECT_EQ(w.ElTrDirFolders->topLevelItem(0)->text(0), "Люди");
    // The records still hold their old value under F101, and the new field looks for F503, so its
    // cell is empty despite the same name.
    EXPECT_EQ(w.Records->Rows().at(0).Cells.back(), "");
    // The event names the book as it was called before the change.
    EXPECT_EQ(fx.host.adjustEvents.back(), "Изменены настройки справочника 'Персонал'");
}

// Stores a template, opens the window in view mode and prints, checking the generated cells as
// well as the text of the PDF.
TEST(ReferenceBooks, ViewModeOnlyBrowsesAndPrints) {
    Fixture fx;
    // 600 letters, to exceed the limit of 500 that printing applies to a string field.
    fx.exec({"UPDATE DIR_RECORDS SET XML_FIELD = '<XML_FIELD F101=\"" + QString(600, QChar(0x416)).toStdString() +
             "\" F102=\"5\" F103=\"строка1&#10;строка2\"/>' WHERE ID = 1001"});
    // A template over the book's fields: one detail band over the second row.
    platform::report::Template t;
    journalsframe::ResetTemplate(t);
    // Cells are addressed column first: 0, 0 is the heading and 0, 1 lies below it, in the row the
    // band covers.
    t.worksheet(0).setCellValue(0, 0, platform::report::CellValue::string("Имя"));
    t.worksheet(0).setCellValue(0, 1, platform::report::CellValue::string("[{Имя}]"));
    t.worksheet(0).setCellValue(1, 1, platform::report::CellValue::string("[{Заметка}]"));
    const int band =
        t.addBand(0, platform::report::kDetailBandClass, platform::report::BandOrientation::Horizontal, 1, 1);
    // The name has to match the host's data set, or the band would have no records to repeat over.
    t.worksheet(0).setBandDataSet(band, "DS");
    const std::string blob = platform::report::saveDocument(t).toStdString();
    {
        // A connection of its own instead of exec, because the template goes in as a parameter and
        // not as SQL text. It is committed before the window opens.
        fb::Attachment db;
        db.attach(fx.project.dbFile, "SYSDBA", {}, "WIN1251");
        fb::Transaction tr(db);
        tr.execute(
            platform::toCp1251("INSERT INTO DIR_PRINT_TEMPLATES (ID, ID_DIR_FOLDER, NAME, TEMPLATE) VALUES (7, 10, "
                               "'Список', ?)"),
            {blob});
        tr.commit();
    }
    TfrmDirectories w(false, &fx.host);
    w.show();
    clickFolder(w, w.ElTrDirFolders->topLevelItem(0));
    // The action's name is added to the failure text, as the loop would otherwise not tell which
    // one was enabled.
    for (QAction *a : {w.actAdd, w.actAddDir, w.actAddFolder, w.actDel, w.actOptions, w.actPrintTempls, w.actUp,
                       w.actDown, w.actAddRec, w.actDelRec, w.actEditRec})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_EQ(w.ElTrDirFolders->dragDropMode(), QAbstractItemView::NoDragDrop);
    clickRow(w, 0);
    EXPECT_FALSE(dropOn(w.ElTrDirFolders, centerOf(w.ElTrDirFolders, w.ElTrDirFolders->topLevelItem(1)),
                        ziveredaze::kDirRecordMime));
    ASSERT_EQ(w.CBoxPrintTmpls->count(), 1);
    EXPECT_EQ(w.CBoxPrintTmpls->currentText(), "Список");
    ASSERT_TRUE(w.actPrint->isEnabled());
    testing_support::TempFolder out;
    const QString pdf = QString::fromStdString(out.file("book.pdf"));
    // With an empty name PrintSetup would report a cancelled print.
    fx.host.pdf = pdf;
    w.actPrint->trigger();
    // Each message becomes a failure of its own, so the log shows the text of what went wrong.
    for (const std::string &m : fx.project.messages)
        ADD_FAILURE() << m;
    // The long string is cut at 500 characters, the memo printed whole.
    ASSERT_GE(fx.host.output.worksheetCount(), 1);
    const platform::report::Worksheet &ws = fx.host.output.worksheet(0);
    // The band's row repeats per record: row 0 is the heading, row 1 is record 1001 and row 2 is
    // record 1002.
    const platform::report::Range *cell = ws.rangeAt(0, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->value.toStringRef(), QString(500, QChar(0x416)));
    ASSERT_NE(ws.rangeAt(1, 1), nullptr);
    EXPECT_EQ(ws.rangeAt(1, 1)->value.toStringRef(), "строка1\nстрока2");
    EXPECT_EQ(ws.rangeAt(0, 2)->value.toStringRef(), "Иванов");
    const std::string text = dir_test::pdfText(pdf);
    EXPECT_NE(text.find("Иванов"), std::string::npos) << text;
    EXPECT_NE(text.find("строка1"), std::string::npos);
    // The pieces are left clean for the next print.
    EXPECT_EQ(fx.host.ds.fieldCount(), 0);
    EXPECT_EQ(fx.host.aliases.rootCount(), 0);
    EXPECT_EQ(fx.host.templ.worksheetCount(), 0);
    QTest::mouseClick(w.BtnClose, Qt::LeftButton);
    platform::IniFile ini(journaldb::dspIniPath());
    ini.load();
    EXPECT_EQ(ini.readInteger("DirPrintTemlates", "10", 0), 0);
}

// The counterpart of the failed folder move, for a drop within the record list.
TEST(ReferenceBooks, AFailedRecordReorderReadsTheStoredOrder) {
    Fixture fx;
    // The trigger rejects a new NUMBER for record 1002 alone, so swapping the two rows cannot
    // succeed as a whole.
    fx.exec({"CREATE EXCEPTION E_TEST 'запрещено'",
             "CREATE TRIGGER T_TEST FOR DIR_RECORDS ACTIVE BEFORE UPDATE POSITION 5 AS BEGIN "
             "IF (OLD.ID = 1002 AND NEW.NUMBER <> OLD.NUMBER) THEN EXCEPTION E_TEST; END"});
    TfrmDirectories w(true, &fx.host);
    w.show();
    clickFolder(w, w.ElTrDirFolders->topLevelItem(0));
    clickRow(w, 0);
    // Still true, because the move was accepted and the failure comes later, during the drop.
    EXPECT_TRUE(dropOn(w.ElTrDirectory, w.ElTrDirectory->visualRect(w.Records->index(1, 1)).center(),
                       ziveredaze::kDirRecordMime));
    EXPECT_TRUE(fx.messaged("Ошибка!: Ошибка при записи новой последовательности в БД:\n"));
    // The list returns to the stored order instead of keeping the one the drop asked for.
    EXPECT_EQ(rowIds(w), std::vector<int32_t>({1001, 1002}));
    EXPECT_EQ(fx.isql("SELECT ID || '|' || NUMBER FROM DIR_RECORDS WHERE FOLDER_ID = 10 ORDER BY ID"),
              std::vector<std::string>({"1001|0", "1002|1"}));
}

// Checks single pixels, as the swatch is painted and leaves no trace in the row's text.
TEST(ReferenceBooks, RecordEditorDrawsTheRowColourAsASwatch) {
    Fixture fx;
    // Opens the existing record 1002 for editing, without the main window around it.
    TfrmDirRecEdit edit(false, 10, 10, 1002, -1);
    ASSERT_TRUE(edit.Loaded());
    edit.show();
    EXPECT_EQ(edit.windowTitle(), "Редактирование записи справочника");
    EXPECT_EQ(edit.RowText(3), "Авария");
    // Moves the current cell to the first row, so that its highlight or editor does not cover the
    // colour row.
    edit.ValLstEditor->setCurrentCell(0, 1);
    const QRect cellRect = edit.ValLstEditor->visualRect(edit.ValLstEditor->model()->index(3, 1));
    const QImage shot = edit.ValLstEditor->viewport()->grab().toImage();
    // Nine pixels in lies inside the swatch, and two pixels in lies on its black frame.
    EXPECT_EQ(QColor(shot.pixel(cellRect.left() + 9, cellRect.center().y())), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(cellRect.left() + 2, cellRect.center().y())), QColor(0, 0, 0));
    testing_support::grabToPng(&edit, "reference_book_record_colour");
}

// Works on the dialog alone, with three fields handed over by hand.
TEST(ReferenceBooks, BookFieldsReorderedByKeysAndDrops) {
    Fixture fx;
    TfrmDirCfg cfg(false, -1, 10, "Персонал");
    for (const auto &[id, name, type] :
         std::vector<std::tuple<int, const char *, int>>{{101, "Имя", 37}, {102, "Кол", 8}, {103, "Заметка", 38}}) {
        std::unique_ptr<TDspField> f = TDspFieldFactory(type);
        f->Id = id;
        f->Name = name;
        // Ownership passes to the dialog, so f must not be used after this.
        cfg.AddStoredField(std::move(f));
    }
    cfg.show();
    cfg.ElTrFields->setCurrentItem(cfg.ElTrFields->topLevelItem(0));
    // The first field has nothing above it to change places with.
    EXPECT_FALSE(cfg.actUp->isEnabled());
    cfg.actDown->trigger();
    EXPECT_EQ(cfg.ElTrFields->topLevelItem(1)->text(0), "Имя");
    // "Заметка" dropped onto "Кол" takes its place.
    cfg.ElTrFields->setCurrentItem(cfg.ElTrFields->topLevelItem(2));
    // This is the type Qt's own item views give to a dragged row. The list now reads 102, 101,
    // 103, and the last one is dropped onto the first.
    EXPECT_TRUE(dropOn(cfg.ElTrFields, centerOf(cfg.ElTrFields, cfg.ElTrFields->topLevelItem(0)),
                       "application/x-qabstractitemmodeldatalist"));
    // The row must be moved and not copied, so the count stays at three.
    ASSERT_EQ(cfg.ElTrFields->topLevelItemCount(), 3);
    EXPECT_EQ(cfg.ElTrFields->topLevelItem(0)->text(0), "Заметка");
    cfg.BtnOkClick();
    EXPECT_EQ(cfg.result(), 1);
    // Fields 104 and 105 were never given to the dialog, so the query leaves them out.
    EXPECT_EQ(fx.isql("SELECT ID || '|' || NUMBER FROM DIR_FIELDS WHERE FOLDER_ID = 10 AND ID < 104 ORDER BY NUMBER"),
              std::vector<std::string>({"103|0", "102|1", "101|2"}));
}

// The book disappears after it was selected, so the properties dialog works on a row that no
// longer exists.
TEST(ReferenceBooks, PropertiesOfABookDeletedMeanwhileAreNotReportedAsSaved) {
    Fixture fx;
    TfrmDirectories w(true, &fx.host);
    w.show();
    clickFolder(w, w.ElTrDirFolders->topLevelItem(0));
    fx.exec({"DELETE FROM DIR_FOLDERS WHERE ID = 10"});
    WhenModal props([&](QWidget *d) {
        auto *cfg = dynamic_cast<TfrmDirCfg *>(d);
        ASSERT_NE(cfg, nullptr);
        cfg->EdName->setText("Другое имя");
        QTest::mouseClick(cfg->BtnOk, Qt::LeftButton);
        // The failed write leaves the dialog open, and Cancel below has to close it, as trigger()
        // returns only then.
        EXPECT_TRUE(cfg->isVisible());
        EXPECT_TRUE(fx.messaged("Ошибка!: Ошибка при записи изменений в БД:\nЗапись не найдена!"));
        QTest::mouseClick(cfg->BtnCancel, Qt::LeftButton);
    });
    w.actOptions->trigger();
    ASSERT_TRUE(props.ran());
    // The tree is read again even though the dialog was cancelled, so the deleted book is gone
    // from it.
    ASSERT_EQ(w.ElTrDirFolders->topLevelItemCount(), 1);
    EXPECT_EQ(w.ElTrDirFolders->topLevelItem(0)->text(0), "Оборудование");
    // A change that was not written must not be reported to the host.
    EXPECT_TRUE(fx.host.adjustEvents.empty());
}

// Builds its own icon, so that the expected pixel colour is known exactly.
TEST(ReferenceBooks, IconCellsShowTheirIconAndThePreviewOpens) {
    Fixture fx;
    QImage green(16, 16, QImage::Format_ARGB32);
    green.fill(QColor(0, 200, 0));
    QByteArray png;
    QBuffer buf(&png);
    // The buffer has to be open for writing before the image is saved into it.
    buf.open(QIODevice::WriteOnly);
    green.save(&buf, "PNG");
    // The icon is kept as hexadecimal text in an attribute, since raw PNG bytes cannot stand in
    // XML. The template row is inserted without a TEMPLATE value.
    fx.exec({"UPDATE DIR_RECORDS SET XML_FIELD = '<XML_FIELD F101=\"Петров\"><F105 Icon=\"" +
                 BytesToHex(std::string_view(png.constData(), static_cast<size_t>(png.size()))) +
                 "\" Description=\"Зелёный\"/></XML_FIELD>' WHERE ID = 1001",
             "INSERT INTO DIR_PRINT_TEMPLATES (ID, ID_DIR_FOLDER, NAME) VALUES (8, 10, 'Пустая')"});
    TfrmDirectories w(false, &fx.host);
    // Wide enough to bring the icon column into view, because grab() captures just the visible
    // part.
    w.resize(900, 400);
    w.show();
    clickFolder(w, w.ElTrDirFolders->topLevelItem(0));
    const int row = w.Records->RowOfRecord(1001);
    ASSERT_GE(row, 0);
    EXPECT_EQ(w.Records->Rows()[static_cast<size_t>(row)].Cells[4], "Зелёный");
    // Column 5 belongs to Cells[4], as column 0 is the hidden one.
    const QRect cellRect = w.ElTrDirectory->visualRect(w.Records->index(row, 5));
    const QImage shot = w.ElTrDirectory->viewport()->grab().toImage();
    // Ten pixels in and five down falls inside the icon, which is filled with one colour.
    EXPECT_EQ(QColor(shot.pixel(cellRect.left() + 10, cellRect.top() + 5)), QColor(0, 200, 0));
    // A template never saved previews as the fresh one, in view mode too.
    ASSERT_TRUE(w.actPreview->isEnabled());
    // The preview runs modally inside trigger(), so it has to be closed from here.
    WhenModal preview([](QWidget *d) { d->close(); });
    w.actPreview->trigger();
    EXPECT_TRUE(preview.ran());
    // The fresh template brings one sheet with its default title, which shows that the empty row
    // was not treated as an error.
    ASSERT_EQ(fx.host.output.worksheetCount(), 1);
    EXPECT_EQ(fx.host.output.worksheet(0).title(), "Лист1");
    EXPECT_TRUE(fx.project.messages.empty());
}
