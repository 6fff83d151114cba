// The message object and its dialog.
#include "AlpTestKit.h"
#include "Alp_txt.h"
#include "Alp_txt_frm.h"
#include "Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace alptest;

// Each row binds a label to one passport, delivers one record and compares the caption. Head()
// takes station, type, group and number, so the fifth row differs from its binding only in the
// group, 9 against 2.
TEST(AlpTxt, CaptionRules) {
    struct Case {
        const char *what;
        TPasspHead bound;
        uint8_t deliveredStation;
        TPasspHead recordHead;
        uint8_t state;
        bool shown;
    } cases[] = {
        {"its passport, active", Head(1, 1, 2, 3), 1, Head(1, 1, 2, 3), 1, true},
        {"another passport of the station", Head(1, 1, 2, 3), 1, Head(1, 1, 2, 4), 1, false},
        {"state 2 leaves the caption", Head(1, 1, 2, 3), 1, Head(1, 1, 2, 3), 2, false},
        {"state 0 leaves the caption", Head(1, 1, 2, 3), 1, Head(1, 1, 2, 3), 0, false},
        {"an ordinary passport needs the group too", Head(1, 1, 2, 3), 1, Head(1, 1, 9, 3), 1, false},
        {"a controller passport with its group", Head(2, 222, 5, 1), 2, Head(2, 222, 5, 1), 1, true},
        {"a controller passport, another group", Head(2, 222, 5, 1), 2, Head(2, 222, 6, 1), 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Env env;
        QWidget mimic;
        auto *o = new TAlpTxt(&mimic);
        // Set before the start, because the subscription is expected at this passport's station.
        o->GetPasspHead()->PasspHead = c.bound;
        o->SetWorkMode();
        // A refused record must leave this same "?", so the rows that are not shown check that
        // nothing changed.
        EXPECT_EQ(o->Caption(), "?");
        EXPECT_EQ(env.client.count(reinterpret_cast<intptr_t>(o), c.bound.StationID), 1);
        Record r(1, c.state, c.recordHead, 1, 3, 1.0, "Давление высокое");
        env.client.alarm(c.deliveredStation, *r);
        EXPECT_EQ(o->Caption(), c.shown ? QStringLiteral("Давление высокое") : QStringLiteral("?"));
        if (c.shown) {
            testing_support::grabToPng(o, "alp_message_label");
            // A connect must leave the caption empty, not back at "?". The record is then
            // delivered again so that the loss below has a text to clear.
            env.client.state(c.bound.StationID, true);
            EXPECT_TRUE(o->Caption().isEmpty()) << "a connect clears it";
            env.client.alarm(c.deliveredStation, *r);
            env.client.state(c.bound.StationID, false);
            EXPECT_TRUE(o->Caption().isEmpty()) << "and a loss";
        }
        o->SetWorkMode();
        EXPECT_EQ(env.client.count(reinterpret_cast<intptr_t>(o)), 1) << "one subscription after a second start";
        o->SetAdjustMode();
        EXPECT_EQ(o->Caption(), QStringLiteral("Сообщение"));
        EXPECT_EQ(env.client.count(reinterpret_cast<intptr_t>(o)), 0);
        // Started once more so that a subscription exists when the object is deleted; after
        // SetAdjustMode the map would be empty anyway and the last check would prove nothing.
        o->SetWorkMode();
        delete o;
        EXPECT_TRUE(env.client.subscriptions.empty()) << "destruction drops the subscription";
    }
}

TEST(AlpTxt, RescalingFromTheStoredFont) {
    Env env;
    QWidget mimic;
    auto *o = new TAlpTxt(&mimic);
    TFont f;
    f.Size = 10;
    o->SetFont(f);
    const int base = o->Label()->font().pixelSize();
    o->ScaleChanged(2.0);
    const int doubled = o->Label()->font().pixelSize();
    TFont twenty = f;
    twenty.Size = 20;
    // The expected size comes from TFont's own conversion of 10 * 2.0 = 20, so the test does not
    // depend on a particular pixel size.
    EXPECT_EQ(doubled, twenty.toQFont().pixelSize());
    // Scaling the font already shown would give size 40 here.
    o->ScaleChanged(2.0);
    EXPECT_EQ(o->Label()->font().pixelSize(), doubled) << "the same scale changes nothing";
    o->ScaleChanged(1.0);
    EXPECT_EQ(o->Label()->font().pixelSize(), base) << "from the stored font, not the shown one";
}

TEST(AlpTxt, DialogApplyThenCancelKeepsTheSettingsAndReportsNoChange) {
    Env env;
    QWidget mimic;
    auto *o = new TAlpTxt(&mimic);
    // Edit() blocks in the dialog's own event loop, so the user's part is queued beforehand and
    // runs once the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<TfrmAlrmTxt *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->ApplyButton->isEnabled());
        d->TxtEdit->setText(QStringLiteral("Насос"));
        // QLineEdit emits textEdited only for typing, not for setText(), so the signal is raised
        // by hand to reach the dialog's handler.
        emit d->TxtEdit->textEdited(QStringLiteral("Насос"));
        d->Transparent->click();
        EXPECT_TRUE(d->BkChange->isEnabled()) << "the background is chosen only when not transparent";
        testing_support::grabToPng(d, "alp_message_dialog");
        d->ApplyButton->click();
        d->CancelButton->click();
    });
    EXPECT_FALSE(TfrmAlrmTxt::Edit(o, false, 0, 0));
    EXPECT_EQ(o->GetTxt(), QStringLiteral("Насос"));
    EXPECT_FALSE(o->GetBkTransparent());
    // Nothing is edited in this run, so the true result can come only from the new-object
    // argument.
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<TfrmAlrmTxt *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->windowTitle().startsWith(QStringLiteral(" Новый объект ")));
        d->OkButton->click();
    });
    EXPECT_TRUE(TfrmAlrmTxt::Edit(o, true, 0, 0)) << "a new object always reports a change";
    // The host's call log covers both dialog runs.
    EXPECT_FALSE(env.host.callsOf("ClosePasspInfo").empty());
}
