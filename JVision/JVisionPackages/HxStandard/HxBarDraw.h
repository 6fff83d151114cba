#pragma once
// One bar of a bar indicator or histogram column: filled from the minimum to the value (clamped to
// the range), lines at borders, empty for a range whose maximum is not above its minimum, empty and
// hatched with the error mark for a bad state.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

class QPainter;

struct THxBarLook {
    struct Line {
        double value = 0;
        QColor color;
        friend bool operator==(const Line &, const Line &) = default;
    };
    bool vertical = true;
    double min = 0;
    double max = 100;
    std::optional<double> value; // none: a bad state
    QString mark;                // the error mark of a bad state
    QColor barColor;
    QColor backColor;
    QColor frameColor = Qt::gray;
    QString valueText; // drawn in the middle when not empty
    QFont font;
    QColor textColor = Qt::black;
    std::vector<Line> lines;
    int lineWidth = 1;
    friend bool operator==(const THxBarLook &, const THxBarLook &) = default;
};

void DrawHxBar(QPainter &p, const QRect &r, const THxBarLook &look);
