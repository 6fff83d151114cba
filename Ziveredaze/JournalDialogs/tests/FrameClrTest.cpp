// The colour choice frame as a person uses it: the named entries, the custom slot and the colour
// dialog behind "Выбрать...".
#include "DspMessageBox.h"
#include "FrameClr.h"

#include "ModalWindow.h"
#include "Screenshot.h"
#include "Platform/MessageBox.h"

#include <QColorDialog>
#include <QComboBox>
#include <gtest/gtest.h>

namespace {

using namespace journaldialogs;
using platform::color::clWindow;

// setCurrentIndex alone does not emit activated, which Qt keeps for a user's choice, so the signal
// is emitted by hand to reach the frame's handler as a real pick would.
void pick(TfrmClr &f, int index) {
    f.CBColors->setCurrentIndex(index);
    emit f.CBColors->activated(index);
}

// One frame goes through the whole test, so the steps depend on their order: the table leaves
// 0x00123456 in the custom slot, and the picks further down start from there.
TEST(ColourFrame, SelectsNamedEntriesAndKeepsOthersInTheCustomSlot) {
    TfrmClr f;
    QColorDialog dialog;
    const struct {
        // The byte order is blue, green, red from the top: 0x000000FF is red, and QColor(0x12,
        // 0x34, 0x56) further down comes back as 0x00563412.
        TColor color;
        int index;
        const char *name;
    } cases[] = {
        {clWindow, 0, "Прозрачный"},
        {0x00C0C0C0, 9, "Серебряный"},
        {0x000000FF, 3, "Красный"},
        {0x00FFFFFF, 17, "Белый"},
        {0x00123456, 18, "Выбрать..."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        f.Init(&dialog, c.color);
        EXPECT_EQ(f.CBColors->count(), kColorCount);
        EXPECT_EQ(f.CBColors->currentIndex(), c.index);
        EXPECT_EQ(f.CBColors->currentText().toStdString(), c.name);
        EXPECT_EQ(f.GetColor(), c.color);
    }
    EXPECT_EQ(f.GetCustomColor(), 0x00123456);
    f.show();
    EXPECT_FALSE(testing_support::grabToPng(&f, "JournalDialogs_TfrmClr_custom").empty());

    // "Светло-серый" settles on "Серебряный" with the same colour.
    TColor reported = -1;
    // The starting value -1 is none of the expected colours, so a signal that was not emitted
    // would show. The connection lasts for the rest of the test and serves the dialog steps too.
    QObject::connect(&f, &TfrmClr::colorChanged, [&](TColor c) { reported = c; });
    pick(f, 16);
    EXPECT_EQ(f.CBColors->currentIndex(), 9);
    EXPECT_EQ(f.GetColor(), 0x00C0C0C0);
    EXPECT_EQ(reported, 0x00C0C0C0);

    // "Выбрать..." confirmed with a named colour selects that entry.
    testing_support::WhenModal red([](QWidget *w) {
        // The helper has to exist before pick(f, 18), because the dialog is confirmed during that
        // call; ran() is checked straight after it.
        auto *d = qobject_cast<QColorDialog *>(w);
        ASSERT_TRUE(d);
        d->setCurrentColor(QColor(255, 0, 0));
        d->accept();
    });
    pick(f, 18);
    EXPECT_TRUE(red.ran());
    EXPECT_EQ(f.CBColors->currentIndex(), 3);
    EXPECT_EQ(reported, 0x000000FF);

    // Confirmed with another colour: the custom slot; cancelled: it keeps the colour it had.
    {
        testing_support::WhenModal other([](QWidget *w) {
            auto *d = qobject_cast<QColorDialog *>(w);
            d->setCurrentColor(QColor(0x12, 0x34, 0x56));
            d->accept();
        });
        pick(f, 18);
        EXPECT_TRUE(other.ran());
    }
    EXPECT_EQ(f.CBColors->currentIndex(), 18);
    EXPECT_EQ(f.GetColor(), 0x00563412);
    {
        testing_support::WhenModal cancel([](QWidget *w) {
            auto *d = qobject_cast<QColorDialog *>(w);
            // The dialog's colour is changed before it is rejected, so an unchanged GetColor()
            // shows that the frame takes the colour over on acceptance alone.
            d->setCurrentColor(QColor(1, 2, 3));
            d->reject();
        });
        pick(f, 18);
        EXPECT_TRUE(cancel.ran());
    }
    EXPECT_EQ(f.CBColors->currentIndex(), 18);
    EXPECT_EQ(f.GetColor(), 0x00563412);

    // Two frames keep their own custom colours.
    TfrmClr g;
    // Both frames are given the same dialog, so a colour kept there instead of in the frame would
    // show up here.
    g.Init(&dialog, 0x00010203);
    EXPECT_EQ(g.GetColor(), 0x00010203);
    EXPECT_EQ(f.GetColor(), 0x00563412);
}

TEST(MessageBox, FlagsGiveTheirButtonsAndDefaults) {
    // With the variable set and nothing queued, a call returns its default answer. 291 is 35 +
    // 256, and the added 256 moves the default from 6 to 7; a queued answer goes before the
    // default, so 35 then gives 2.
    qputenv("VERAN_NO_MESSAGE_BOXES", "1");
    EXPECT_EQ(DspMessageBox("t", "c", 16), 1);
    EXPECT_EQ(DspMessageBox("t", "c", 48), 1);
    EXPECT_EQ(DspMessageBox("t", "c", 64), 1);
    EXPECT_EQ(DspMessageBox("t", "c", 35), 6);
    EXPECT_EQ(DspMessageBox("t", "c", 291), 7);
    platform::queueMessageAnswer(platform::MessageAnswer::Cancel);
    EXPECT_EQ(DspMessageBox("t", "c", 35), 2);
    qunsetenv("VERAN_NO_MESSAGE_BOXES");
}

} // namespace
