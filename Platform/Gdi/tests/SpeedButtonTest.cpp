// The speed button of the class library as the mimic objects draw it: the face, the raised,
// flat, hovered and sunken edges, and the caption centred, shifted while pressed.
#include "Platform/Gdi/SpeedButton.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

namespace gdi = platform::gdi;
namespace col = platform::color;

QImage button(const gdi::SpeedButtonLook &look, const QString &caption = {}) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    gdi::PainterCanvas c(p);
    gdi::Font f;
    f.Color = col::clBlack;
    gdi::DrawSpeedButton(c, 40, 20, look, f, caption);
    return image;
}

QColor colour(col::TColor c) {
    return gdi::ResolveColor(c);
}

QColor at(const QImage &i, int x, int y) {
    return i.pixelColor(x, y);
}

// The box of the pixels near the caption's colour (black; its glyphs' edges are smoothed).
QRect textBox(const QImage &i) {
    QRect box;
    for (int y = 0; y < i.height(); ++y)
        for (int x = 0; x < i.width(); ++x)
            if (qGray(i.pixel(x, y)) < 48)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

TEST(SpeedButton, EdgesByLook) {
    const QColor face = colour(col::clBtnFace), light = colour(col::systemColor(col::BtnHighlight)),
                 shadow = colour(col::clBtnShadow), dark = colour(col::systemColor(col::DkShadow3D));
    struct Case {
        const char *what;
        gdi::SpeedButtonLook look;
        QColor topLeft, bottomRight, inner, middle;
    };
    const Case cases[] = {
        {"raised", {false, false, false, false, true}, light, dark, shadow, face},
        {"flat", {true, false, false, false, true}, face, face, face, face},
        {"flat and transparent", {true, true, false, false, true}, Qt::white, Qt::white, Qt::white, Qt::white},
        {"flat under the mouse", {true, true, true, false, true}, light, shadow, Qt::white, Qt::white},
        {"pressed", {false, false, true, true, true}, shadow, light, face, face},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QImage i = button(c.look);
        EXPECT_EQ(at(i, 0, 0), c.topLeft);
        EXPECT_EQ(at(i, 39, 19), c.bottomRight);
        EXPECT_EQ(at(i, 38, 18), c.inner);
        EXPECT_EQ(at(i, 20, 10), c.middle);
    }
}

TEST(SpeedButton, CaptionCentredAndShiftedWhilePressed) {
    const QRect up = textBox(button({false, false, true, false, true}, "XX"));
    const QRect down = textBox(button({false, false, true, true, true}, "XX"));
    ASSERT_FALSE(up.isEmpty());
    EXPECT_LE(std::abs(up.center().x() - 20), 2);
    EXPECT_LE(std::abs(up.center().y() - 10), 3);
    EXPECT_EQ(down.topLeft(), up.topLeft() + QPoint(1, 1));
    // Disabled: embossed in the edge colours, no caption colour left.
    EXPECT_TRUE(textBox(button({false, false, false, false, false}, "XX")).isEmpty());
}

} // namespace
