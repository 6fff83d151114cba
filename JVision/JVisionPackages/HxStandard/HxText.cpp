/*
 * Paints a caption over an optional background and frame, with sizes taken through the scaling
 * helpers. Writing a property through Qt's property system emits PropertyChanged, which the
 * constructor connects to PropertiesChanged, and that renews the accessible name and asks for a
 * repaint. Assigning a field directly emits nothing, so such a change needs its own update.
 */
#include "HxText.h"

#include <QPainter>

THxText::THxText(QWidget *owner) : THxControl(owner) {
    resize(80, 20);
    connect(this, &THxText::PropertyChanged, this, &THxText::PropertiesChanged);
    // The initial caption causes no signal, so its accessible name is set here.
    setAccessibleName(Caption);
}

std::vector<std::pair<const char *, QString>> THxText::PropertyTable() const {
    return {{"Caption", QStringLiteral("Текст")},          {"Font", QStringLiteral("Шрифт")},
            {"Color", QStringLiteral("Цвет фона")},        {"Transparent", QStringLiteral("Прозрачный фон")},
            {"Alignment", QStringLiteral("Выравнивание")}, {"Layout", QStringLiteral("Вертикальное выравнивание")},
            {"WordWrap", QStringLiteral("Перенос слов")},  {"FrameVisible", QStringLiteral("Рамка")},
            {"FrameColor", QStringLiteral("Цвет рамки")}};
}

void THxText::PropertiesChanged() {
    setAccessibleName(Caption);
    update();
}

void THxText::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (!Transparent)
        p.fillRect(rect(), ToQColor(Color));
    const int frame = FrameVisible ? Scaled(1) : 0;
    if (FrameVisible) {
        p.setPen(QPen(ToQColor(FrameColor), frame, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        // The pen is centred on its line, so half its width is kept inside: a frame of 2 on a
        // width of 80 runs from 1 to 79 and is not clipped.
        const qreal half = frame / 2.0;
        p.drawRect(QRectF(half, half, width() - frame, height() - frame));
    }
    const Qt::Alignment h = Alignment == taCenter         ? Qt::AlignHCenter
                            : Alignment == taRightJustify ? Qt::AlignRight
                                                          : Qt::AlignLeft;
    const Qt::Alignment v = Layout == tlTop ? Qt::AlignTop : Layout == tlBottom ? Qt::AlignBottom : Qt::AlignVCenter;
    int flags = int(h | v);
    flags |= WordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    p.setFont(ScaledFont(Font));
    p.setPen(ToQColor(Font.Color));
    const int margin = frame + Scaled(1);
    p.drawText(rect().adjusted(margin, margin, -margin, -margin), flags, Caption);
    DrawSetUpFrame(p);
}
