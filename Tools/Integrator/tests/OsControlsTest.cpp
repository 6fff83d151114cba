// The launcher's tile, top-bar button and tick component, painted offscreen and driven by the mouse
// and the keyboard.
#include "OsControls.h"

#include "Screenshot.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The three colours differ enough for neighbouring states and rings to be told apart by single
// pixels.
const QColor kTile(240, 240, 240), kHot(0, 120, 240), kPressed(200, 40, 40);

// The hover events are sent straight to the widget, so the tests do not depend on where the real
// pointer is.
void enter(QWidget *w) {
    QEnterEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &e);
}
void leave(QWidget *w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// Builds a shown 160x120 tile on a plain background. The hand cursor is part of the setup because
// the tile clicks only while it has one.
std::unique_ptr<TOsGroupBox> makeTile(int blur, int round) {
    auto tile = std::make_unique<TOsGroupBox>();
    QPalette p = tile->palette();
    p.setColor(QPalette::Window, kTile);
    tile->setPalette(p);
    tile->setAutoFillBackground(true);
    tile->SetColorHot(kHot);
    tile->SetColorClicked(kPressed);
    tile->SetEdgeBlur(static_cast<qint16>(blur));
    tile->SetEdgeRound(static_cast<qint16>(round));
    tile->setCursor(Qt::PointingHandCursor);
    tile->resize(160, 120);
    tile->show();
    return tile;
}

// The ring colour i of n between the tile's and the state's colour.
QColor ring(const QColor &state, int i, int n) {
    // Multiplies before dividing, and integer division cuts towards zero. For the hot colour with
    // i = 5 and n = 11, red is 240 - 1200/11 = 131 and green 240 - 600/11 = 186, while blue stays
    // 240.
    return QColor(kTile.red() + (state.red() - kTile.red()) * i / n,
                  kTile.green() + (state.green() - kTile.green()) * i / n,
                  kTile.blue() + (state.blue() - kTile.blue()) * i / n);
}

TEST(OsGroupBox, PaintsASoftEdgeOfRingsInEachState) {
    struct Case {
        int blur, round;
    };
    for (const Case c : {Case{0, 0}, Case{10, 45}, Case{15, 30}}) {
        enum State { Plain, Hot, Pressed, Focused };
        for (State s : {Plain, Hot, Pressed, Focused}) {
            SCOPED_TRACE(testing::Message() << "blur " << c.blur << " round " << c.round << " state " << s);
            auto tile = makeTile(c.blur, c.round);
            leave(tile.get()); // the pointer may rest over the new window
            if (s == Hot || s == Pressed)
                enter(tile.get());
            if (s == Pressed)
                QTest::mousePress(tile.get(), Qt::LeftButton, {}, QPoint(80, 60));
            if (s == Focused) {
                tile->activateWindow();
                tile->setFocus(Qt::TabFocusReason);
                // Focus comes with the window's activation, which is not immediate, so it is
                // awaited.
                ASSERT_TRUE(QTest::qWaitFor([&] { return tile->Focused(); }, 2000));
                // Activation can bring a hover along; it is taken away so that only the focus
                // shapes the picture.
                leave(tile.get());
                ASSERT_FALSE(tile->Hot());
            }
            const QImage img = tile->grab().toImage();
            const int y = 60; // the middle row: the left side has no rounding there
            const QColor state = s == Pressed ? kPressed : s == Hot ? kHot : kTile;
            // A blur of 10 gives n = 11 steps: ring 0 still has the tile's colour and ring 11 the
            // full state colour. Ring i lies at x = 1 + i, so the samples are at 1, 6 and 12; with
            // no blur they are at 1 and 2.
            const int n = c.blur + 1;
            if (s == Plain) {
                // The stock group box's painting alone.
                QGroupBox stock;
                stock.setFlat(true);
                stock.setPalette(tile->palette());
                stock.setAutoFillBackground(true);
                stock.resize(tile->size());
                // The whole picture is compared, so a tile at rest may not differ from a flat
                // group box in a single pixel.
                EXPECT_EQ(img, stock.grab().toImage());
            } else if (s == Focused) {
                // The tile's own colour at both ends: a plain face (the focus frame on the outer ring).
                EXPECT_EQ(img.pixelColor(c.blur + 4, y), kTile);
                EXPECT_EQ(img.pixelColor(80, y), kTile);
            } else {
                // The outermost pixel column lies outside the rings and keeps the tile's colour.
                EXPECT_EQ(img.pixelColor(0, y), kTile);
                for (int i : {0, n / 2, n})
                    EXPECT_EQ(img.pixelColor(1 + i, y), ring(state, i, n)) << "ring " << i;
                EXPECT_EQ(img.pixelColor(80, y), state);
            }
            if (s == Hot || s == Pressed)
                testing_support::grabToPng(tile.get(), "Integrator-tile-" + std::to_string(c.blur) + "-" +
                                                           (s == Hot ? "hot" : "pressed"));
            if (s == Pressed)
                QTest::mouseRelease(tile.get(), Qt::LeftButton, {}, QPoint(80, 60));
        }
    }
}

TEST(OsGroupBox, ClicksOnlyWithTheHandCursorAndAReleaseInside) {
    auto tile = makeTile(10, 45);
    QSignalSpy clicks(tile.get(), &TOsGroupBox::OnClick);
    enter(tile.get());
    QTest::mouseClick(tile.get(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(tile->Pressed());

    // Pressed, the mouse leaves, released: the pressed look is gone and there is no click.
    QTest::mousePress(tile.get(), Qt::LeftButton, {}, QPoint(50, 50));
    // A press alone changes the look but does not click; the click waits for the release.
    EXPECT_TRUE(tile->Pressed());
    leave(tile.get());
    EXPECT_FALSE(tile->Pressed());
    EXPECT_FALSE(tile->Hot());
    // The release lands inside the tile, yet gives no click, because leaving has already cancelled
    // the press.
    QTest::mouseRelease(tile.get(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks.count(), 1);

    // Double clicks do nothing; Enter and Space click.
    enter(tile.get());
    QTest::mouseDClick(tile.get(), Qt::LeftButton, {}, QPoint(50, 50));
    // QTest's double click also sends an ordinary press and release, which may click, so the count
    // for the keys starts after it.
    const int afterDouble = clicks.count();
    QTest::keyClick(tile.get(), Qt::Key_Return);
    EXPECT_EQ(clicks.count(), afterDouble + 1);
    QTest::keyClick(tile.get(), Qt::Key_Space);
    EXPECT_EQ(clicks.count(), afterDouble + 2);

    // Without the hand cursor the tile never clicks.
    tile->setCursor(Qt::ArrowCursor);
    const int before = clicks.count();
    QTest::mouseClick(tile.get(), Qt::LeftButton, {}, QPoint(50, 50));
    // The cursor decides for the keyboard as well, not only for the mouse.
    QTest::keyClick(tile.get(), Qt::Key_Return);
    EXPECT_EQ(clicks.count(), before);
}

TEST(OsSpeedButton, EnabledOnlyWhileTheMouseIsOverIt) {
    TOsSpeedButton button;
    button.setText("Закрыть");
    button.resize(80, 40);
    button.show();
    QSignalSpy clicks(&button, &QToolButton::clicked);
    EXPECT_FALSE(button.isEnabled());
    // Qt does not pass mouse presses to a disabled widget, so this click is lost.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
    // Unlike presses, the enter event still reaches a disabled widget, and that is how the button
    // can wake up.
    enter(&button);
    EXPECT_TRUE(button.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    leave(&button);
    EXPECT_FALSE(button.isEnabled());
}

TEST(Rotation, TicksAtRunTimeAndHasNoTimerAtDesignTime) {
    // The second argument selects design time, where no timer is created at all, not merely a
    // stopped one.
    TRotation design(nullptr, true);
    EXPECT_EQ(design.Timer(), nullptr);
    EXPECT_EQ(design.findChild<QTimer *>(), nullptr);

    TRotation rotation;
    ASSERT_NE(rotation.Timer(), nullptr);
    EXPECT_TRUE(rotation.Timer()->isActive());
    EXPECT_EQ(rotation.Timer()->interval(), 1000);
    rotation.SetInterval(35);
    // The new interval goes to the timer already running, with no restart by the caller.
    EXPECT_EQ(rotation.Timer()->interval(), 35);
    QSignalSpy ticks(&rotation, &TRotation::OnTimer);
    // Waits for the first tick with a wide margin over the 35 ms, so a slow machine does not fail
    // the test.
    EXPECT_TRUE(ticks.wait(5000));
    // The signal carries the component itself, so one slot can serve several of them.
    EXPECT_EQ(ticks.first().first().value<TRotation *>(), &rotation);
}

} // namespace
