// Finding nodes, the background lookup of a journal record and the chart captions.
#include "TreeFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>

using namespace tree_test;

namespace {

// Processes events until the condition holds (or a generous limit passes).
template <class F> bool waitFor(F done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

class Finding : public Tree {
  protected:
    void SetUp() override {
        Tree::SetUp();
        DispAPI = api; // the lookup and the captions read the process-wide record
        host.journalTU = true;
        north = ids["ПС Север"] = insert(0, "ПС Север", 0, 0, 0, true);
        feeders = ids["Фидеры"] = insert(north, "Фидеры");
        ids["Ф-1"] = insert(feeders, "Ф-1", 1, 101, 2);
        ids["Ф-2"] = insert(feeders, "Ф-2", 1, 102, 2);
        const int32_t deep = insert(feeders, "Ячейки");
        ids["Ф-3"] = insert(deep, "Ф-3", 1, 103, 2);
        south = ids["ПС Юг"] = insert(0, "ПС Юг", 0, 0, 0, true);
        const int32_t s1 = insert(south, "Секция 1");
        const int32_t s2 = insert(s1, "Секция 1.1");
        insert(s2, "Ф-9", 1, 109, 2);
        ids["Ф-4"] = insert(south, "Ф-4", 1, 104, 2);
    }
    void TearDown() override {
        Tree::TearDown();
        DispAPI = TASCUEAddonInit{};
    }
    // A node found by id (every level on the way is read).
    TAscueNode *node(const std::string &cap) { return tree->NodeById(ids[cap]); }
    int32_t north = 0, feeders = 0, south = 0;
    std::map<std::string, int32_t> ids;
};

TEST_F(Finding, CaptionsOfPointsAndLevels) {
    tree->SetRootValue(0);
    TAscueNode *f1 = node("Ф-1"), *f2 = node("Ф-2"), *f4 = node("Ф-4");
    ASSERT_TRUE(f1 && f2 && f4);
    // Two points under one substation, at most one node selected.
    EXPECT_EQ(tree->MakeCaption(f1, ntCapt, ntNone, 2), "ПС Север, Фидеры=Ф-1");
    EXPECT_EQ(tree->MakeCaption({f2, f1}, ntCapt, ntNone, 2), "ПС Север, Фидеры, Ф-1 + Ф-2");
    // Two substations: a group each.
    EXPECT_EQ(tree->MakeCaption({f1, f4}, ntCapt, ntNone, 2), "ПС Север, Фидеры [Ф-1] + ПС Юг [Ф-4]");
    tree->selectionModel()->select(tree->Model()->indexOf(f1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    tree->selectionModel()->select(tree->Model()->indexOf(f4), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(tree->MakeCaption({f1, f4}, ntCapt, ntNone, 2), "ПС Север, Фидеры [Ф-1], ПС Юг [Ф-4]");
    // The linked record's name when asked for; depth 1 keeps the nearest level only.
    EXPECT_EQ(tree->MakeCaption(f1, ntLink, ntNone, 1), "Фидеры=Точка 101 / 7");
    EXPECT_EQ(tree->MakeCaption(f1, ntNone, ntNone, 1), "Фидеры=");

    TAscueNode *ps = node("ПС Север"), *fd = node("Фидеры");
    EXPECT_EQ(tree->CaptionsBetween(f1, ps, true), 1);
    EXPECT_EQ(tree->CaptionsBetween(f1, fd, true), 0);
    EXPECT_EQ(tree->CaptionsBetween(fd, fd, true), 0);
    EXPECT_EQ(tree->CaptionsBetween(f1, node("ПС Юг"), true), 0); // not an ancestor

    QStringList roots;
    tree->GetRoots(roots);
    EXPECT_EQ(roots, (QStringList{QString::number(north) + "=ПС Север", QString::number(south) + "=ПС Юг"}));
}

TEST_F(Finding, PointsUnderTheSelectionByDepth) {
    tree->SetRootValue(0);
    tree->FocuseNode(node("Фидеры"));
    QStringList ids;
    EXPECT_EQ(tree->GetTUs(ids, 1), 2);
    EXPECT_EQ(ids, (QStringList{"101", "102"}));
    EXPECT_EQ(tree->GetTUs(ids, 0), 3);
    EXPECT_EQ(ids, (QStringList{"101", "102", "103"}));
    EXPECT_EQ(tree->NodeById(feeders)->Data.ObjCapt, "Фидеры");
    EXPECT_EQ(tree->FindNodeByLink(103), node("Ф-3"));
    EXPECT_EQ(tree->FocusedNode(), node("Ф-3"));
}

TEST_F(Finding, LookupLoadsOnlyThePathAndANewerLookupWins) {
    tree->show();
    tree->SetRootValue(0);
    const int32_t before = tree->GetNodeCountOpen();
    std::vector<std::string> messages;
    tree->Lookup(109, [&](const std::string &m) { messages.push_back(m); });
    ASSERT_TRUE(waitFor([&] { return tree->FocusedNode() && tree->FocusedNode()->Data.ObjLink == 109; }));
    ASSERT_TRUE(waitFor([&] { return !tree->LookupBusy(); }));
    // Only the path to the point was read: the levels under "Фидеры" stay unread.
    TAscueNode *northNode = tree->Model()->root()->Children.front().get();
    ASSERT_EQ(northNode->Data.ObjCapt, "ПС Север");
    ASSERT_FALSE(northNode->Children.empty());
    EXPECT_FALSE(northNode->Children.front()->Initialized);
    EXPECT_EQ(tree->GetNodeCountOpen(), before + 2); // "Секция 1.1" and "Ф-9"
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), "идет поиск...");

    // Two lookups in a row: the second one ends on its own node.
    tree->Lookup(103, {});
    tree->Lookup(104, {});
    ASSERT_TRUE(waitFor([&] { return !tree->LookupBusy() && tree->FocusedNode() &&
                                     tree->FocusedNode()->Data.ObjLink == 104; }));
    // A record no node is linked to: nothing is focused anew.
    tree->Lookup(999, {});
    ASSERT_TRUE(waitFor([&] { return !tree->LookupBusy(); }));
    // The tree ends its lookup thread when it goes, also while a lookup runs.
    tree->Lookup(103, {});
    tree.reset();
}

} // namespace
