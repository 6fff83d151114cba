// The energy-structure tree on a journal database of the embedded engine, with a scripted host.
#include "TreeFixture.h"

#include "Screenshot.h"

#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace tree_test;

namespace {

// A root value of -1 shows nothing and writes nothing. With 0 an empty table is reported, then
// gets a first group whose caption is opened for editing.
TEST_F(Tree, RootValuesAndTheFirstGroupOfAnEmptyStructure) {
    tree->SetRootValue(-1);
    EXPECT_EQ(tree->RootValue(), -1);
    EXPECT_TRUE(rows().empty());
    tree->show();
    tree->SetRootValue(0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Внимание !: Структура не содержит ни одного объекта.");
    const auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    // The id comes from a generator, so the expected line is built from the id in the row itself.
    // SRC and REF are equal because the new group is a top-level node.
    const std::string src = r[0].substr(0, r[0].find('|'));
    EXPECT_EQ(r[0], src + "|" + src + "|0|0|<новая группа объектов>|0|0");
    EXPECT_NE(tree->findChild<QLineEdit *>("TVTMaskEditor"), nullptr); // the caption in editing
    ASSERT_NE(tree->EdittingNode, nullptr);

    // The current non-zero root does not reload; 0 always does.
    const int32_t a = insert(0, "ПС Север", 0, 0, 0, true);
    tree->SetRootValue(a);
    EXPECT_EQ(tree->Model()->root()->Children.size(), 1u);
    insert(a, "Ввод 1");
    tree->SetRootValue(a);
    EXPECT_EQ(tree->Model()->root()->Children.front()->Children.size(), 0u); // not reloaded, not read
    tree->SetRootValue(0);
    // The group made by the tree and "ПС Север", both top-level rows.
    EXPECT_EQ(tree->Model()->root()->Children.size(), 2u);
}

TEST_F(Tree, LevelsAreReadWhenNeededOnly) {
    const int32_t ps = insert(0, "ПС", 0, 0, 0, true);
    const int32_t f = insert(ps, "Фидеры");
    insert(f, "Фидер 1", 1, 101, 2);
    tree->SetRootValue(0);
    TAscueNode *root = tree->Model()->root()->Children.front().get();
    ASSERT_EQ(root->Data.ObjCapt, "ПС");
    // Reads one level: "Фидеры" becomes a child but its own children stay unread.
    tree->InitNode(root);
    TAscueNode *feeders = root->Children.front().get();
    EXPECT_FALSE(feeders->Initialized);
    tree->show();
    tree->expand(tree->Model()->indexOf(root));
    // Lets the view handle the events of the expansion, during which the newly shown node gets its
    // children.
    QTest::qWait(10);
    // Showing "Фидеры" reads its children, not a level deeper.
    ASSERT_TRUE(feeders->Initialized);
    EXPECT_FALSE(feeders->Children.front()->Initialized);
    // The linked record's name comes from the host callback: link 101 with the point name field 7.
    // The display text joins caption and name with " : ".
    EXPECT_EQ(feeders->Children.front()->Data.ObjName, "Точка 101 / 7");
    EXPECT_EQ(tree->Model()->displayText(feeders->Children.front().get(), 0), "Фидер 1 : Точка 101 / 7");
}

// After a deletion the focus goes to the next sibling, else to the previous one, else to the
// parent: Y gives Z, Z gives X, X gives R. Deleting the last top-level node leaves an empty
// structure, which is handled as in a first start, with the message and a new group.
TEST_F(Tree, DeletingCascadesAndFocusesTheNext) {
    const int32_t r = insert(0, "R", 0, 0, 0, true);
    const int32_t x = insert(r, "X");
    const int32_t y = insert(r, "Y");
    insert(y, "Y1");
    insert(r, "Z");
    (void)x;
    tree->SetRootValue(0);
    tree->DelNode(find("Y"));
    EXPECT_EQ(rows().size(), 3u); // R, X, Z: Y and Y1 gone
    EXPECT_EQ(tree->FocusedNode()->Data.ObjCapt, "Z");
    tree->DelNode(find("Z"));
    EXPECT_EQ(tree->FocusedNode()->Data.ObjCapt, "X");
    tree->DelNode(find("X"));
    EXPECT_EQ(tree->FocusedNode()->Data.ObjCapt, "R");
    tree->DelNode(find("R"));
    EXPECT_EQ(boxes.back(), "Внимание !: Структура не содержит ни одного объекта.");
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_NE(rows()[0].find("<новая группа объектов>"), std::string::npos);
}

TEST_F(Tree, CaptionsWithQuotesAndEmptyCaptions) {
    insert(0, "R", 0, 0, 0, true);
    tree->SetRootValue(0);
    TAscueNode *n = find("R");
    // Quotes, a semicolon and a comment mark would break the statement if the caption were pasted
    // into the SQL text, so they must come back unchanged.
    const QString caption = QStringLiteral("ПС \"Север\" 'к' ; --");
    tree->Model()->setData(tree->Model()->indexOf(n), caption, Qt::EditRole);
    // Reloads from the table, so the next check sees the stored caption and not the one held in
    // memory.
    tree->SetRootValue(0);
    EXPECT_EQ(QString::fromStdString(tree->Model()->root()->Children.front()->Data.ObjCapt), caption);
    EXPECT_NE(rows()[0].find("ПС \"Север\" 'к' ; --"), std::string::npos);
    tree->Model()->setData(tree->Model()->indexOf(tree->Model()->root()->Children.front().get()), QString(),
                           Qt::EditRole);
    // An empty caption is stored as this fixed text.
    EXPECT_NE(rows()[0].find("<без названия>"), std::string::npos);
}

TEST_F(Tree, DroppedControllerBringsItsPointsAndAsksAboutDuplicates) {
    insert(0, "R", 0, 0, 0, true);
    tree->SetRootValue(0);
    // The flags of the host tell the tree which journal is active, and so whether a dropped id is
    // a controller or a point.
    host.journalUSPD = true;
    host.pointsOf[50] = {101, 102};
    TAscueNode *r = find("R");
    // One dropped controller makes three rows: itself as type 2 with direction 0, and its two
    // points as type 1 with direction 2, whose REF is the controller's new id. With R that makes
    // 4.
    tree->DropRecords({50}, r, TVTAscue::amAddChildFirst, Qt::NoModifier);
    ASSERT_EQ(r->Children.size(), 1u);
    TAscueNode *u = r->Children.front().get();
    EXPECT_EQ(u->Data.ObjType, 2);
    EXPECT_EQ(u->Data.ObjDir, 0);
    ASSERT_EQ(u->Children.size(), 2u);
    for (const auto &p : u->Children) {
        EXPECT_EQ(p->Data.ObjType, 1);
        EXPECT_EQ(p->Data.ObjDir, 2);
        EXPECT_EQ(p->Data.ObjFld, -1);
        EXPECT_EQ(p->Data.ObjRef, u->Data.ObjSrc);
    }
    EXPECT_EQ(rows().size(), 4u);
    // The same controller again on the same level: the duplicate question, "no" adds nothing.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    tree->DropRecords({50}, r, TVTAscue::amAddChildFirst, Qt::NoModifier);
    ASSERT_FALSE(boxes.empty());
    // The name in the question is built from record 50 and field 8, the controller name field.
    EXPECT_EQ(boxes.back(), "Подтвердите: На данном уровне энергоструктуры объект с именем \"УСПД 50 / 8\" существует. "
                            "Произвести дублирование?");
    EXPECT_EQ(rows().size(), 4u);
    // Ctrl with one record links the drop target after the question.
    host.journalUSPD = false;
    host.journalTU = true;
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    // R itself becomes a point linked to record 105. No row is added, so the count is still 4 at
    // the end.
    tree->DropRecords({105}, r, TVTAscue::amAddChildFirst, Qt::ControlModifier);
    EXPECT_EQ(boxes.back(), "Подтвердите: Назначить узлу структуры объект справочника?");
    EXPECT_EQ(r->Data.ObjType, 1);
    EXPECT_EQ(r->Data.ObjLink, 105);
    // Outside the two journals nothing is dropped.
    host.journalTU = false;
    tree->DropRecords({106}, r, TVTAscue::amAddChildFirst, Qt::NoModifier);
    EXPECT_EQ(rows().size(), 4u);
}

// The direction goes from 2 to -1 and then to 1, and -1 is the state that IsTUReverted reports. A
// refused toggle returns false and leaves the value as it was.
TEST_F(Tree, DirectionTogglesInEditModeOnly) {
    const int32_t r = insert(0, "R", 0, 0, 0, true);
    insert(r, "P", 1, 101, 2);
    tree->SetRootValue(0);
    TAscueNode *p = find("P");
    ASSERT_TRUE(tree->ToggleDirection(p));
    EXPECT_EQ(p->Data.ObjDir, -1);
    EXPECT_TRUE(tree->IsTUReverted(p));
    ASSERT_TRUE(tree->ToggleDirection(p));
    EXPECT_EQ(p->Data.ObjDir, 1);
    EXPECT_NE(rows()[1].find("|1"), std::string::npos);
    // Takes effect at once, because the tree reads the record through the pointer it was given.
    api.EditMode = 0;
    EXPECT_FALSE(tree->ToggleDirection(p));
    EXPECT_EQ(p->Data.ObjDir, 1);
    EXPECT_FALSE(tree->ToggleDirection(find("R"))); // a structural node has no direction
}

// Copying X brings its whole branch, X, X1 and X11, so 5 rows become 8.
TEST_F(Tree, CopiesGetNewIdsAndMovesFollowTheParentRule) {
    const int32_t r = insert(0, "R", 0, 0, 0, true);
    const int32_t x = insert(r, "X");
    const int32_t x1 = insert(x, "X1");
    insert(x1, "X11");
    const int32_t y = insert(r, "Y");
    tree->SetRootValue(0);
    TAscueNode *nx = find("X"), *ny = find("Y");
    tree->DropNodes({nx}, ny, TVTAscue::amAddChildFirst, Qt::CopyAction);
    // The sources keep their rows; the copies have new ids, each REF the new id of its copied parent.
    auto all = rows();
    ASSERT_EQ(all.size(), 8u);
    // Caption to (SRC, REF) pairs. The query has no order, so either of the two pairs may be the
    // copy.
    std::map<std::string, std::vector<std::pair<int, int>>> byCap;
    for (const fb::Row &row : db.query("select SRC, REF, CAP from TREE"))
        byCap[platform::fromCp1251(fb::asText(row[2]))].emplace_back(int(fb::asInt(row[0])), int(fb::asInt(row[1])));
    ASSERT_EQ(byCap["X"].size(), 2u);
    // The pair whose id is not the known id of the source is the copy.
    const auto copyX = byCap["X"][0].first == x ? byCap["X"][1] : byCap["X"][0];
    EXPECT_EQ(copyX.second, y);
    const auto copyX1 = byCap["X1"][0].first == x1 ? byCap["X1"][1] : byCap["X1"][0];
    EXPECT_EQ(copyX1.second, copyX.first);
    // The id of X11 was not kept, so its original is told by its parent, the original X1.
    const auto copyX11 = byCap["X11"][0].second == x1 ? byCap["X11"][1] : byCap["X11"][0];
    EXPECT_EQ(copyX11.second, copyX1.first);
    EXPECT_EQ(nx->Data.ObjSrc, x);

    // Moving beside a top-level node: a root row with RootValue 0 ...
    tree->DropNodes({find("Y")}, find("R"), TVTAscue::amInsertAfter, Qt::MoveAction);
    // Beside a top-level node the moved row refers to itself.
    EXPECT_EQ(db.query("select REF from TREE where SRC = ?", {int64_t{y}}).front()[0], fb::Value{int64_t{y}});
    // ... and a child of the root row with another RootValue.
    tree->SetRootValue(r);
    // With RootValue r the top node is R, yet a node dropped beside it must stay reachable from r.
    // So X gets REF = r and not its own id.
    TAscueNode *top = tree->Model()->root()->Children.front().get();
    // The search starts at R, below which the original X is still found; its copy went away with
    // Y.
    tree->DropNodes({find("X", top)}, top, TVTAscue::amInsertBefore, Qt::MoveAction);
    EXPECT_EQ(db.query("select REF from TREE where SRC = ?", {int64_t{x}}).front()[0], fb::Value{int64_t{r}});
}

TEST_F(Tree, PastesAreWrittenToTheTable) {
    const int32_t r = insert(0, "R", 0, 0, 0, true);
    const int32_t a = insert(r, "A");
    insert(a, "A1");
    const int32_t b = insert(r, "B");
    tree->SetRootValue(0);
    // A copy pasted under B: new rows for A and A1.
    tree->FocuseNode(find("A"));
    tree->CopyToClipBoard();
    // The mark is set by a plain copy as well, not just by a cut.
    EXPECT_TRUE(find("A")->Cut);
    tree->FocuseNode(find("B"));
    tree->PasteFromClipboard();
    // The 4 rows plus copies of A and A1.
    EXPECT_EQ(rows().size(), 6u);
    // The caption is compared in windows-1251, as it is stored.
    EXPECT_EQ(db.query("select count(*) from TREE where REF = ? and CAP = ?", {int64_t{b}, platform::toCp1251("A")})
                  .front()[0],
              fb::Value{int64_t{1}});
    // A cut pasted under B moves A's row.
    tree->FocuseNode(find("A"));
    // Two nodes are now called A. find() returns the original, since it stands under R before B
    // and its copy.
    tree->CutToClipBoard();
    tree->FocuseNode(find("B"));
    tree->PasteFromClipboard();
    EXPECT_EQ(db.query("select REF from TREE where SRC = ?", {int64_t{a}}).front()[0], fb::Value{int64_t{b}});
    // A move changes REF in place, so the number of rows stays.
    EXPECT_EQ(rows().size(), 6u);

    // Images from another process: bounded parsing, new ids.
    TTreeData d;
    d.ObjSrc = 777;
    d.ObjCapt = "Чужой";
    std::string bytes;
    // Appends the four bytes in the machine's own order; two such values precede the node image.
    auto put32 = [&](int32_t v) { bytes.append(reinterpret_cast<const char *>(&v), 4); };
    put32(1);
    put32(0);
    bytes += SaveNodeImage(d);
    auto *mime = new QMimeData;
    mime->setData(kMimeTreeNodes, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
    tree->FocuseNode(find("R"));
    tree->PasteFromClipboard();
    EXPECT_EQ(rows().size(), 7u);
    // The id carried in the image is not used: the pasted row gets one of its own.
    EXPECT_EQ(db.query("select count(*) from TREE where SRC = 777").front()[0], fb::Value{int64_t{0}});
    // A damaged image pastes nothing.
    auto *bad = new QMimeData;
    // The first 100 bytes hold the two leading values and 92 bytes of the image, too few for a
    // whole node.
    bad->setData(kMimeTreeNodes, QByteArray(bytes.data(), 100));
    QApplication::clipboard()->setMimeData(bad);
    tree->PasteFromClipboard();
    EXPECT_EQ(rows().size(), 7u);
}

// Checks that a node image survives a round trip and that cut or altered images are refused, then
// the byte layout of record id lists.
TEST(TreeFormats, NodeImagesAndRecordIds) {
    TTreeData d;
    d.ObjSrc = 5;
    d.ObjRef = 3;
    d.ObjType = 1;
    d.ObjLink = 101;
    d.ObjCapt = "Фидер";
    d.ObjFld = -1;
    d.ObjDir = -1;
    d.ObjName = "Точка";
    d.ObjData = 42;
    d.ObjClass = 7;
    const std::string img = SaveNodeImage(d);
    ASSERT_EQ(img.size(), kNodeImageSize);
    // Five letters take five bytes in windows-1251, while the UTF-8 string holds ten.
    EXPECT_EQ(static_cast<uint8_t>(img[13]), 5); // caption length in windows-1251 bytes
    TTreeData back;
    ASSERT_TRUE(LoadNodeImage(img, back));
    EXPECT_EQ(back.ObjCapt, "Фидер");
    EXPECT_EQ(back.ObjName, "Точка");
    EXPECT_EQ(back.ObjDir, -1);
    EXPECT_EQ(back.ObjClass, 7);
    // A cut image is refused as a whole rather than loaded in part.
    EXPECT_FALSE(LoadNodeImage(std::string_view(img).substr(0, 538), back));
    std::string wrongType = img;
    // The type follows the two 32-bit ids, so it starts at byte 8. The value 9 is not accepted as
    // a type.
    wrongType[8] = 9;
    EXPECT_FALSE(LoadNodeImage(wrongType, back));
    const QByteArray ids = EncodeRecordIds({1, 258, -1});
    // Each id takes four bytes, lowest first: 258 is 0x0102 and gives 02 01 00 00. The length 12
    // must be given, since the literal contains zero bytes and would otherwise end at the first
    // one.
    EXPECT_EQ(ids, QByteArray("\x01\x00\x00\x00\x02\x01\x00\x00\xff\xff\xff\xff", 12));
    EXPECT_EQ(DecodeRecordIds(ids), (std::vector<int32_t>{1, 258, -1}));
    // Seven bytes hold one whole id; the three left over are dropped.
    EXPECT_EQ(DecodeRecordIds(ids.left(7)), (std::vector<int32_t>{1}));
}

// Sends the drag events a journal list would cause, then takes a picture of the tree with linked,
// reversed and captionless nodes, images and an open editor.
TEST_F(Tree, RecordsDroppedThroughTheViewAndAScreenshot) {
    const int32_t r = insert(0, "ПС 110 кВ Северная", 0, 0, 0, true);
    const int32_t f = insert(r, "Фидеры 10 кВ");
    insert(f, "Ф-1", 1, 101, 2);
    insert(f, "Ф-2", 1, 102, -1);
    insert(f, "", 2, 50, 0);
    insert(r, "Резерв", 1, 0, 1);
    // Direction images and class images of our own.
    for (QColor c : {QColor(0, 160, 0), QColor(160, 160, 160), QColor(200, 0, 0)}) {
        QPixmap p(16, 16);
        // A new pixmap has undefined content, so it is cleared before the circle is drawn.
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setBrush(c);
        g.drawEllipse(2, 2, 12, 12);
        tree->Images.push_back(p);
    }
    for (int i = 0; i < 4; ++i) {
        QPixmap p(32, 16);
        p.fill(QColor::fromHsv(i * 80, 120, 230));
        tree->StateImages.push_back(p);
    }
    tree->show();
    tree->SetRootValue(0);
    tree->expandAll();
    QTest::qWait(20);
    // A record dragged from the journal list, dropped on "Резерв".
    host.journalTU = true;
    TAscueNode *reserve = find("Резерв");
    // The rectangle is in viewport coordinates, so the events below go to the viewport and not to
    // the tree widget. The node must be laid out by then, hence the expanding and waiting above.
    const QRect cell = tree->visualRect(tree->Model()->indexOf(reserve));
    // The drag and drop events keep only a pointer to this object, so it must outlive all three.
    QMimeData mime;
    mime.setData(kMimeJournalRecords, EncodeRecordIds({103}));
    // A drag arrives as enter, move and drop, in that order, and the view is given the same
    // sequence.
    QDragEnterEvent enter(cell.center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(cell.center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &move);
    QDropEvent drop(QPointF(cell.center()), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &drop);
    // A drop on the middle of the cell makes the record a child of the node, with the link 103 and
    // direction 2 as for other dropped points.
    ASSERT_EQ(reserve->Children.size(), 1u);
    EXPECT_EQ(reserve->Children.front()->Data.ObjLink, 103);
    EXPECT_EQ(reserve->Children.front()->Data.ObjDir, 2);
    tree->expandAll();
    tree->FocuseNode(find("Ф-1"));
    tree->CopyToClipBoard();
    tree->FocuseNode(find("Ф-2"));
    tree->edit(tree->Model()->indexOf(find("Ф-2")));
    QTest::qWait(30);
    testing_support::grabToPng(tree.get(), "AscueTree_energy_structure");
}

} // namespace

namespace {

// Covers both ways an SQL error can surface, then the veto and the notice around a selection, and
// last the arrow keys in the caption editor.
TEST_F(Tree, SqlErrorsAsDialogsOrExceptionsAndTheSelectionEvents) {
    insert(0, "R", 0, 0, 0, true);
    tree->SetRootValue(0);
    // A connection that cannot be made: the tree reports it once and leaves edit mode.
    fb::Attachment dead;
    dead.setReattachPolicy({false});
    // Swaps the connection under the running tree. The object is local to this test, so the real
    // one must be put back before the tree is used again.
    api.IBDBDisp = &dead;
    // Starts with an entry to show that a failed call still empties the list.
    QStringList roots{"x"};
    // Drops earlier messages so that the count below covers this call only.
    boxes.clear();
    tree->GetRoots(roots);
    EXPECT_TRUE(roots.isEmpty());
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 tests whether the message starts with this text; the rest of it may
    // vary.
    EXPECT_EQ(boxes[0].rfind("Внимание !: Ошибка выполнения SQL-запроса:\n\rselect SRC, CAP from TREE where REF = SRC", 0),
              0u)
        << boxes[0];
    EXPECT_NE(boxes[0].find("(Режим редактирования недопустим.)"), std::string::npos);
    // The tree writes this into the shared record, so the test has to set EditMode to 1 again
    // before it can edit below.
    EXPECT_EQ(api.EditMode, 0);
    // With dialogs off (a worker thread) the error is raised instead.
    SetGVDialogOnException(false);
    EXPECT_THROW(tree->GetRoots(roots), EDBConnection);
    // Must be switched back, or later errors would be thrown instead of shown.
    SetGVDialogOnException(true);
    api.IBDBDisp = &db;

    // A veto of the selection keeps the old one; the after-event follows a real change.
    const int32_t r = static_cast<int32_t>(find("R")->Data.ObjSrc);
    insert(r, "A");
    insert(r, "B");
    tree->SetRootValue(0);
    tree->show();
    tree->expandAll();
    QTest::qWait(10);
    std::vector<std::string> after;
    // The handler decides through allow: a false for "B" keeps "A" selected.
    tree->OnBeforeNodeSelect = [](TVTAscue *, TAscueNode *n, bool &allow) { allow = n->Data.ObjCapt != "B"; };
    tree->OnAfterNodeSelect = [&](TVTAscue *, TAscueNode *n) { after.push_back(n->Data.ObjCapt); };
    auto click = [&](const char *cap) {
        // The position is worked out at each click, so the node has to be visible, which expandAll
        // and the wait above ensure.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->Model()->indexOf(find(cap))).center());
    };
    click("A");
    click("B");
    EXPECT_TRUE(tree->selectionModel()->isSelected(tree->Model()->indexOf(find("A"))));
    EXPECT_FALSE(tree->selectionModel()->isSelected(tree->Model()->indexOf(find("B"))));
    ASSERT_FALSE(after.empty());
    // The first notice is for A, the first selection that was let through.
    EXPECT_EQ(after.front(), "A");

    // Up and Down in the caption editor move in the tree.
    tree->OnBeforeNodeSelect = nullptr;
    // The handler that refused B is removed above, since it would also stop the move to B by key.
    api.EditMode = 1;
    tree->FocuseNode(find("A"));
    tree->edit(tree->Model()->indexOf(find("A")));
    QLineEdit *editor = tree->findChild<QLineEdit *>("TVTMaskEditor");
    ASSERT_NE(editor, nullptr);
    // The key goes to the editor and not to the tree, yet the focus has to move from A to its next
    // sibling B.
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::qWait(10);
    EXPECT_EQ(tree->FocusedNode()->Data.ObjCapt, "B");
}

} // namespace
