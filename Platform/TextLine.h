#pragma once
#include <QTextLayout>
#include <QTextOption>

namespace platform {

// Lays out the layout's text as one line the way QPainter::drawText lays out a plain text: in the
// given direction, left aligned, as wide as it needs, at the top, its glyphs kept for drawing again.
inline QTextLine layOutOneLine(QTextLayout &layout, Qt::LayoutDirection direction) {
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return line;
}

} // namespace platform
