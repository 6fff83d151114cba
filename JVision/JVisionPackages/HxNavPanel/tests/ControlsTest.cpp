// The background picture and the navigation button: where the picture goes, tiling, the blink
// phase and the alarm frame, the group's down rule, driven and drawn on the recording canvas.
#include "HxNavControls.h"
#include "RecordingCanvas.h"
#include "Screenshot.h"

#include <QHBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::RecordingCanvas;

namespace {

// Tests THxProImage and THxRxSpeedButton by setting their properties and then comparing two views
// of the result: what the getters report and what PaintTo records on a RecordingCanvas. Recorded
// calls are compared as text, such as "image 35,15 30x20", so a change in call format or drawn
// coordinates fails here even if the result looks alike. The group test instead sends mouse events
// to buttons on a shown panel. Each test builds its own widgets, so the tests share no state and
// can run in any order.
QImage picture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    return img;
}

// Drops the pens, brushes and text recorded around a picture, so the picture tests don't depend on
// what else is painted.
QStringList imageCalls(const QStringList &calls) {
    QStringList out;
    for (const QString &c : calls)
        if (c.startsWith(QStringLiteral("image")))
            out << c;
    return out;
}

} // namespace

// Each row is checked through DestRect() and through the recorded call, so the calculation and the
// painting can't drift apart. Centring halves the free space: (100-30)/2 = 35 and (50-20)/2 = 15.
// With a 31 wide picture, 69/2 gives 34. A picture larger than the control gives (20-31)/2 = -5,
// where rounding down would give -6.
TEST(HxProImage, DestRectTable) {
    struct Case {
        bool stretch, center;
        QSize control, pic;
        QRect expected;
    } cases[] = {
        {false, false, {100, 50}, {30, 20}, {0, 0, 30, 20}},
        {true, false, {100, 50}, {30, 20}, {0, 0, 100, 50}},
        {false, true, {100, 50}, {30, 20}, {35, 15, 30, 20}},
        {false, true, {100, 51}, {31, 20}, {34, 15, 31, 20}},
        {false, true, {20, 10}, {31, 15}, {-5, -2, 31, 15}}, // truncated toward zero
        {true, true, {100, 50}, {30, 20}, {0, 0, 100, 50}},  // Stretch wins
    };
    for (const Case &c : cases) {
        THxProImage img;
        img.resize(c.control);
        img.SetPicture(picture(c.pic.width(), c.pic.height()));
        img.SetStretch(c.stretch);
        img.SetCenter(c.center);
        EXPECT_EQ(img.DestRect(), c.expected) << c.stretch << c.center << c.control.width();
        RecordingCanvas canvas;
        img.PaintTo(canvas);
        const QRect r = c.expected;
        EXPECT_EQ(imageCalls(canvas.Calls()),
                  QStringList{QStringLiteral("image %1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height())});
    }
}

// With a 10x5 tile on a 25x12 control the copies start at x 0, 10, 20 and y 0, 5, 10; the last
// column is cut to 5 pixels and the last row to 2.
TEST(HxProImage, TilingCoversTheControlAndStopsOnEmptyPictures) {
    THxProImage img;
    EXPECT_EQ(img.size(), QSize(105, 105));
    img.resize(25, 12);
    img.SetTiled(true);
    RecordingCanvas empty;
    img.PaintTo(empty); // no picture: nothing drawn
    EXPECT_TRUE(imageCalls(empty.Calls()).isEmpty());
    EXPECT_FALSE(img.Opaque());

    QImage tile(10, 5, QImage::Format_RGB32);
    tile.fill(Qt::red);
    // One blue pixel at the tile's origin marks where each copy starts; the rest of the tile is
    // red.
    tile.setPixel(0, 0, qRgb(0, 0, 255));
    img.SetPicture(tile);
    EXPECT_FALSE(img.Opaque()); // neither stretched nor as large as the control
    RecordingCanvas canvas;
    img.PaintTo(canvas);
    // The tiled area arrives as one image of the control's size, not one call per tile. The next
    // line relies on this image being the last recorded call.
    ASSERT_EQ(imageCalls(canvas.Calls()), QStringList{QStringLiteral("image 0,0 25x12")});
    const QImage drawn = canvas.recorded.back().image;
    // A copy at every multiple of the tile size.
    for (QPoint p : {QPoint(0, 0), QPoint(10, 0), QPoint(20, 0), QPoint(0, 5), QPoint(20, 10)})
        EXPECT_EQ(drawn.pixel(p) & 0xFFFFFF, 0x0000FFu) << p.x() << "," << p.y();
    EXPECT_EQ(drawn.pixel(5, 2) & 0xFFFFFF, 0xFF0000u);
    // The drawing flag must be down again once PaintTo returns.
    EXPECT_FALSE(img.Drawing());
}

TEST(HxProImage, AutoSizeTakesThePictureSize) {
    QWidget parent;
    THxProImage img(&parent);
    img.move(7, 9);
    // AutoSize is on before there is a picture, so it is the picture's arrival that must resize
    // the control; the position 7,9 stays.
    img.SetAutoSize(true);
    img.SetPicture(picture(40, 30));
    EXPECT_EQ(img.geometry(), QRect(7, 9, 40, 30));
    EXPECT_TRUE(img.Opaque());
    img.SetPicture(QImage());
    // Removing the picture keeps the last size instead of shrinking to nothing, but the control no
    // longer counts as opaque.
    EXPECT_EQ(img.size(), QSize(40, 30));
    EXPECT_FALSE(img.Opaque());
}

// Blink() is called by hand to step the phase. No events are processed before qWaitFor, so a Qt
// timer can't tick between the steps and upset the expected colours. TColor keeps red in the low
// byte: 255 is red and 16711680 (0xFF0000) is blue.
TEST(HxRxSpeedButton, BlinkPhase) {
    THxRxSpeedButton b;
    EXPECT_FALSE(b.Alarm());
    EXPECT_EQ(int32_t(b.AlarmColor1()), 255);
    EXPECT_EQ(int32_t(b.AlarmColor2()), 16711680);
    EXPECT_EQ(int32_t(b.FrameColor()), 255);
    b.SetAlarm(true);
    EXPECT_TRUE(b.Alarm());
    b.Blink();
    EXPECT_EQ(int32_t(b.FrameColor()), 16711680);
    // Off and on again: from the colour shown last.
    b.SetAlarm(false);
    b.SetAlarm(true);
    EXPECT_EQ(int32_t(b.FrameColor()), 16711680);
    b.Blink();
    EXPECT_EQ(int32_t(b.FrameColor()), 255);
    // AlarmColor1 set to the colour shown: the phase stays.
    b.SetAlarmColor1(255);
    EXPECT_EQ(int32_t(b.FrameColor()), 255);
    b.Blink();
    EXPECT_EQ(int32_t(b.FrameColor()), 16711680);
    // AlarmColor2 while the second colour shows: the frame takes it.
    b.SetAlarmColor2(0x00FF00);
    EXPECT_EQ(int32_t(b.FrameColor()), 0x00FF00);
    b.Blink();
    EXPECT_EQ(int32_t(b.FrameColor()), 255);
    // AlarmColor1 while the first colour shows: the frame takes it.
    b.SetAlarmColor1(0x00FFFF);
    EXPECT_EQ(int32_t(b.FrameColor()), 0x00FFFF);
    // The timer ticks by itself.
    const TColor before = b.FrameColor();
    // Returns as soon as the colour differs from the one saved above; the 5000 ms are just the
    // upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.FrameColor() != before; }, 5000));
    b.SetAlarm(false);
}

TEST(HxRxSpeedButton, AlarmFrameIsDrawnOnlyWhileBlinking) {
    THxRxSpeedButton b;
    b.resize(60, 25);
    b.SetCaption(QStringLiteral("Схема"));
    RecordingCanvas quiet;
    b.PaintTo(quiet);
    // For a 60x25 button the frame starts 3 pixels in and ends at 60-2 = 58 and 25-2 = 23.
    EXPECT_FALSE(quiet.Calls().join('\n').contains(QStringLiteral("rectangle 3,3 58,23")));
    b.SetAlarm(true);
    RecordingCanvas alarm;
    b.PaintTo(alarm);
    const QStringList calls = alarm.Calls();
    const int at = int(calls.indexOf(QStringLiteral("rectangle 3,3 58,23")));
    // Must stop the test when the rectangle is absent: with at = -1, mid(0, at) would return the
    // whole list and the pen check would prove nothing.
    ASSERT_GE(at, 0) << calls.join('\n').toStdString();
    // The pen has to be selected before the rectangle; its first number is the default
    // AlarmColor1.
    EXPECT_TRUE(calls.mid(0, at).contains(QStringLiteral("pen 255 2 0"))) << calls.join('\n').toStdString();
    EXPECT_TRUE(calls.contains(QStringLiteral("brush clear")));
    b.SetAlarm(false);
}

TEST(HxRxSpeedButton, GlyphLayoutsAndSpacing) {
    QImage glyph(16, 12, QImage::Format_RGB32);
    glyph.fill(Qt::blue);
    THxRxSpeedButton b;
    b.resize(120, 60);
    b.SetCaption(QStringLiteral("Abc"));
    b.SetGlyph(glyph);
    b.SetSpacing(5);
    // The text is measured at run time because its size depends on the fonts installed. The font
    // given here has to match the button's own, or every expected size is off.
    const QSize text = platform::gdi::TextExtentOf(
        platform::gdi::Font{QStringLiteral("MS Sans Serif"), -11, 0, platform::gdi::FontPitch::Default, 0},
        QStringLiteral("Abc"));
    for (int layout = 0; layout < 4; ++layout) {
        b.SetLayout(layout);
        const QSize c = b.ContentSize();
        // Layouts 0 and 1 put glyph and text side by side, so widths add up and the taller one
        // sets the height; 2 and 3 stack them, so the roles swap.
        if (layout < 2)
            EXPECT_EQ(c, QSize(text.width() + 16 + 5, std::max(text.height(), 12))) << layout;
        else
            EXPECT_EQ(c, QSize(std::max(text.width(), 16), text.height() + 12 + 5)) << layout;
        RecordingCanvas canvas;
        b.PaintTo(canvas);
        const QStringList img = imageCalls(canvas.Calls());
        ASSERT_EQ(img.size(), 1);
        int gx = 0, gy = 0, tx = 0, ty = 0;
        for (const auto &call : canvas.recorded) {
            if (call.kind == testing_support::RecordedCall::Draw) {
                gx = qRound(call.points.value(0).x());
                gy = qRound(call.points.value(0).y());
            } else if (call.kind == testing_support::RecordedCall::TextOut) {
                tx = qRound(call.points.value(0).x());
                ty = qRound(call.points.value(0).y());
            }
        }
        // Just the distance between the two origins is checked, so centring within the button
        // doesn't matter. In layout 0 the text starts 16 + 5 = 21 pixels right of the glyph; in
        // layout 1 the glyph follows the text, so the text's width counts instead.
        switch (layout) {
        case 0: EXPECT_EQ(tx - gx, 16 + 5); break;
        case 1: EXPECT_EQ(gx - tx, text.width() + 5); break;
        case 2: EXPECT_EQ(ty - gy, 12 + 5); break;
        case 3: EXPECT_EQ(gy - ty, text.height() + 5); break;
        }
    }
    // No caption: no spacing.
    b.SetCaption(QString());
    EXPECT_EQ(b.ContentSize(), QSize(16, 12));
}

TEST(HxRxSpeedButton, GroupDownRuleDrivenByClicks) {
    QWidget panel;
    auto *row = new QHBoxLayout(&panel);
    THxRxSpeedButton *b[3];
    int clicks = 0;
    for (auto &x : b) {
        x = new THxRxSpeedButton(&panel);
        x->setFixedSize(60, 25);
        // The buttons share one parent and one group number, which is what makes pressing one
        // release the others.
        x->SetGroupIndex(29);
        x->SetAllowAllUp(true);
        QObject::connect(x, &THxRxSpeedButton::Click, [&] { ++clicks; });
        row->addWidget(x);
    }
    b[0]->SetCaption(QStringLiteral("Схема 1"));
    b[1]->SetCaption(QStringLiteral("Схема 2"));
    b[2]->SetCaption(QStringLiteral("Выход"));
    panel.show();
    QTest::mouseClick(b[0], Qt::LeftButton);
    EXPECT_TRUE(b[0]->Down());
    QTest::mouseClick(b[1], Qt::LeftButton);
    EXPECT_FALSE(b[0]->Down());
    EXPECT_TRUE(b[1]->Down());
    // This click releases the button, yet it still counts, which makes three clicks in all.
    QTest::mouseClick(b[1], Qt::LeftButton); // all up allowed
    EXPECT_FALSE(b[1]->Down());
    EXPECT_EQ(clicks, 3);
    // A release outside the button is no click.
    QTest::mousePress(b[2], Qt::LeftButton);
    QTest::mouseRelease(b[2], Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(clicks, 3);
    // Sets up a mixed picture for the screenshot: one button down, one with the alarm frame in its
    // second colour. The check is just that a PNG comes out, not what it shows.
    b[0]->SetDown(true);
    b[2]->SetAlarm(true);
    b[2]->Blink();
    EXPECT_FALSE(testing_support::grabToPng(&panel, "HxNavPanel_buttons").empty());
    b[2]->SetAlarm(false);
}
