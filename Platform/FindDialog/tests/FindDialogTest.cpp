// The find and replace dialogs driven as a person would: typing, ticking, clicking.
#include "Platform/FindDialog/FindDialog.h"

#include "Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

using platform::FindDialog;

// Sends one key press per UTF-16 unit with key code 0: the line edit inserts the event's text, so
// Cyrillic works whatever the keyboard layout, and textChanged fires for each character as in real
// typing.
void type(QWidget *w, const QString &text) {
    w->setFocus();
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// For keys that act by their code and carry no text, such as Return.
void pressKey(QWidget *w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

TEST(FindDialog, FindFormSignalsEachFindNextWithTheOptionsAsSet) {
    FindDialog dlg;
    int requests = 0;
    QObject::connect(&dlg, &FindDialog::findNext, [&] { ++requests; });
    // The set is 0x1 | 0x20 | 0x40 = 0x61; MatchCase and HideMatchCase are absent, so that box is
    // unticked and shown.
    dlg.setOptions(FindDialog::Down | FindDialog::HideWholeWord | FindDialog::HideUpDown);
    dlg.execute();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.isModal());
    EXPECT_EQ(dlg.EdReplace, nullptr);
    EXPECT_EQ(dlg.BtnReplace, nullptr);
    EXPECT_FALSE(dlg.BtnFindNext->isEnabled()); // nothing to find yet
    EXPECT_FALSE(dlg.ChBoxWholeWord->isVisible());
    EXPECT_FALSE(dlg.GrBoxDirection->isVisible());
    EXPECT_TRUE(dlg.ChBoxMatchCase->isVisible());
    EXPECT_EQ(dlg.windowTitle(), "Найти");
    EXPECT_FALSE(testing_support::grabToPng(&dlg, "find_dialog").empty());

    type(dlg.EdFind, "Авария");
    EXPECT_EQ(dlg.findText(), "Авария");
    ASSERT_TRUE(dlg.BtnFindNext->isEnabled());
    // The line edit leaves Return unaccepted, so it reaches the dialog, which clicks the default
    // button; with the click below that makes two requests.
    pressKey(dlg.EdFind, Qt::Key_Return); // the default button
    dlg.BtnFindNext->click();
    EXPECT_EQ(requests, 2);
    EXPECT_TRUE(dlg.isVisible()); // stays open for the next search
    EXPECT_FALSE(dlg.matchCase());
    dlg.ChBoxMatchCase->click();
    EXPECT_TRUE(dlg.matchCase());
    EXPECT_TRUE(dlg.searchDown());
    // The tick has added MatchCase, so the set is now 0x61 | 0x2 = 0x63; the hidden direction
    // group still reports Down.
    FindDialog::Options o = dlg.options();
    EXPECT_TRUE(o.testFlag(FindDialog::MatchCase));
    EXPECT_TRUE(o.testFlag(FindDialog::HideWholeWord));
    EXPECT_FALSE(o.testFlag(FindDialog::HideMatchCase));
    dlg.BtnCancel->click();
    EXPECT_FALSE(dlg.isVisible());
}

TEST(FindDialog, ReplaceFormSignalsReplaceAndReplaceAll) {
    FindDialog dlg(nullptr, FindDialog::Mode::Replace);
    std::vector<std::string> calls;
    QObject::connect(&dlg, &FindDialog::findNext, [&] { calls.push_back("find"); });
    // The slot runs inside click(), so replaceText() is read at the moment of the request, as an
    // owner would read it.
    QObject::connect(&dlg, &FindDialog::replace,
                     [&] { calls.push_back("replace:" + dlg.replaceText().toStdString()); });
    QObject::connect(&dlg, &FindDialog::replaceAll, [&] { calls.push_back("all"); });
    dlg.execute();
    EXPECT_EQ(dlg.windowTitle(), "Заменить");
    EXPECT_FALSE(dlg.BtnReplace->isEnabled());
    // This text enables all three request buttons; click() on a disabled button does nothing, so
    // without it the list of calls would stay empty.
    type(dlg.EdFind, "old");
    type(dlg.EdReplace, "new");
    // Checking Up unchecks Down through their shared parent, and searchDown() looks only at Down.
    dlg.RBtnUp->click();
    EXPECT_FALSE(dlg.searchDown());
    dlg.ChBoxWholeWord->click();
    EXPECT_TRUE(dlg.wholeWord());
    dlg.BtnFindNext->click();
    dlg.BtnReplace->click();
    dlg.BtnReplaceAll->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"find", "replace:new", "all"}));
    EXPECT_FALSE(testing_support::grabToPng(&dlg, "replace_dialog").empty());
}

} // namespace
