// The search dialog over the tree, driven as a person would.
#include "DlgSearch.h"
#include "TreeFixture.h"

#include "ModalWindow.h"
#include "Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tree_test;

namespace {

// Adds five nodes, two of which contain "abc", and a search dialog whose progress messages are
// turned into the list of prefixes tried.
class Searching : public Tree {
  protected:
    // The base SetUp makes the database and the tree, so it comes first, and the rows must be in
    // the table before SetRootValue(0) reads them.
    void SetUp() override {
        Tree::SetUp();
        const int32_t r = insert(0, "Подстанция", 0, 0, 0, true);
        const int32_t g = insert(r, "Группа");
        insert(g, "Фидер 1 abc");
        insert(g, "Фидер 2 абв");
        insert(r, "Ввод abcd");
        tree->show();
        tree->SetRootValue(0);
        dlg = std::make_unique<TFmSearch>(tree.get());
        dlg->Tree = tree.get();
        dlg->OnSearchMessage = [this](TVTAscue *, const std::string &m) {
            // Takes the text between the first two quotes. With no quote at all, a + 1 wraps to 0,
            // the second find fails too, and the message is ignored.
            const size_t a = m.find('"'), b = m.find('"', a + 1);
            if (a != std::string::npos && b != std::string::npos) {
                const std::string p = m.substr(a + 1, b - a - 1);
                // A prefix may be reported several times in a row; it is kept once.
                if (prefixes.empty() || prefixes.back() != p)
                    prefixes.push_back(p);
            }
        };
        dlg->show();
    }
    void TearDown() override {
        // The dialog holds a pointer to the tree, so it goes before the base class deletes the
        // tree.
        dlg.reset();
        Tree::TearDown();
    }
    // Works through the widgets so that the dialog's own handlers see the changes. The click
    // returns when the walk is over, which is why callers can check results at once.
    void search(const QString &text, bool caseSensitive = false) {
        dlg->Edt->setFocus();
        dlg->Edt->selectAll();
        QTest::keyClick(dlg->Edt, Qt::Key_Backspace);
        dlg->Edt->insert(text);
        // A click toggles the box, so it is made only when the state differs from the wanted one.
        if (dlg->CBxCase->isChecked() != caseSensitive)
            QTest::mouseClick(dlg->CBxCase, Qt::LeftButton);
        prefixes.clear();
        QTest::mouseClick(dlg->BtnDo, Qt::LeftButton);
    }
    std::string focused() { return tree->FocusedNode() ? tree->FocusedNode()->Data.ObjCapt : std::string(); }
    std::unique_ptr<TFmSearch> dlg;
    std::vector<std::string> prefixes;
};

// A search starts with the first three characters and adds one at a time: "abcde" tries "abc",
// "abcd" and "abcde". The last is found nowhere, so the match is partial and the focus stays on
// the node that matched "abcd". A text of three characters or fewer is tried whole.
TEST_F(Searching, PrefixesAndResults) {
    EXPECT_EQ(dlg->windowTitle(), "Поиск");
    EXPECT_EQ(dlg->width(), 240);
    EXPECT_EQ(dlg->BtnDo->text(), "искать");
    EXPECT_FALSE(dlg->BtnDo->isEnabled());
    struct C {
        QString text;
        bool caseSensitive;
        std::vector<std::string> prefixes;
        QString status;
        std::string focused;
    };
    const C cases[] = {
        {"аб", false, {"аб"}, "поиск завершен успешно", "Фидер 2 абв"},
        {"Фидер", false, {"Фид", "Фиде", "Фидер"}, "поиск завершен успешно", "Фидер 1 abc"},
        {"abcd", false, {"abc", "abcd"}, "поиск завершен успешно", "Ввод abcd"},
        {"abcde", false, {"abc", "abcd", "abcde"}, "частичное совпадение", "Ввод abcd"},
        {"АБВ", false, {"АБВ"}, "поиск завершен успешно", "Фидер 2 абв"},
        {"АБВ", true, {"АБВ"}, "искомый текст не найден", ""},
    };
    for (const C &c : cases) {
        search(c.text, c.caseSensitive);
        EXPECT_EQ(prefixes, c.prefixes) << c.text.toStdString();
        EXPECT_EQ(dlg->Lbl->text(), c.status) << c.text.toStdString();
        // An empty expectation means the focus is not checked, since the cases share one dialog
        // and tree and an earlier hit may still be focused.
        if (!c.focused.empty())
            EXPECT_EQ(focused(), c.focused) << c.text.toStdString();
        EXPECT_TRUE(dlg->Edt->isEnabled());
    }
    // "abcd" where only "abc" occurs: the node with "abc" stays focused.
    tree->DelNode(find("Ввод abcd"));
    search("abcd");
    EXPECT_EQ(dlg->Lbl->text(), "частичное совпадение");
    EXPECT_EQ(focused(), "Фидер 1 abc");
    EXPECT_EQ(dlg->BtnDo->text(), "искать далее");
    testing_support::grabToPng(dlg.get(), "AscueTree_search");
}

TEST_F(Searching, EscapeStopsThenCloses) {
    // Escape pressed while the walk runs.
    dlg->OnSearchProgress = [this](TVTAscue *, TAscueNode *) {
        // The guard matters: Escape closes the dialog when no walk is running, as the end of this
        // test shows.
        if (dlg->Searching())
            QTest::keyClick(dlg.get(), Qt::Key_Escape);
    };
    search("Ввод");
    EXPECT_FALSE(dlg->Searching());
    EXPECT_EQ(dlg->Lbl->text(), "поиск остановлен");
    EXPECT_TRUE(dlg->Edt->isEnabled());
    EXPECT_TRUE(dlg->isVisible());
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(Searching, CtrlFOpensTheSearchAndTheEventsSeeIt) {
    QString opened, closed;
    // The handler fills in the text by reference, so the search below can start without typing.
    tree->OnSearchOpen = [&](TVTAscue *, QString &text, QString &, int &, int &, bool &) {
        text = "Ввод";
        opened = text;
    };
    tree->OnSearchClose = [&](TVTAscue *, const QString &text, int, int, bool) { closed = text; };
    for (int key : {int(Qt::Key_F), 0x0410}) { // F, or the Cyrillic letter on the same key
        // Cleared in each pass so that the second key cannot succeed on the value left by the
        // first.
        closed.clear();
        // Armed before the key is sent, because sendEvent returns only when the modal dialog is
        // closed again. The handler must therefore end by closing it, here with Escape after the
        // finished search.
        testing_support::WhenModal answer([](QWidget *w) {
            auto *d = qobject_cast<TFmSearch *>(w);
            ASSERT_NE(d, nullptr);
            QTest::mouseClick(d->BtnDo, Qt::LeftButton);
            EXPECT_EQ(d->Lbl->text(), "поиск завершен успешно");
            QTest::keyClick(d, Qt::Key_Escape);
        });
        // sendEvent does not take ownership, so the event can live on the stack.
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
        QApplication::sendEvent(tree.get(), &press);
        EXPECT_TRUE(answer.ran());
        EXPECT_EQ(closed, "Ввод");
    }
    EXPECT_EQ(focused(), "Ввод abcd");
}

// With no Tree assigned, the dialog disables its input and turns the search button into a close
// button.
TEST_F(Searching, WithoutATreeOnlyClose) {
    TFmSearch lone;
    lone.show();
    EXPECT_EQ(lone.Lbl->text(), "не назначено дерево поиска");
    EXPECT_EQ(lone.BtnDo->text(), "закрыть");
    EXPECT_FALSE(lone.Edt->isEnabled());
    QTest::mouseClick(lone.BtnDo, Qt::LeftButton);
    EXPECT_FALSE(lone.isVisible());
}

} // namespace
