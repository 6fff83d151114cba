/*
 * Paints the picker's icons in code, so no image files are needed. Each helper starts from the
 * same blank 16 x 16 canvas, draws one symbol on it and returns it as a QIcon. pickerImages() puts
 * the results at their kImage positions in one list, which is built on the first call and then
 * shared by later calls. Qt needs a running GUI application before a QPixmap can be painted, so
 * that first call must come after the application object exists.
 */
#include "PickerImages.h"

#include <QPainter>
#include <QPixmap>

#include "PickerCatalogue.h"

namespace parampicker {

namespace {

QPixmap canvas() {
    QPixmap pm(16, 16);
    // A new QPixmap has undefined contents, so without this fill the unpainted corners could show
    // garbage.
    pm.fill(Qt::transparent);
    return pm;
}

QIcon letterIcon(QColor fill, const QString &letter, bool round) {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(fill.darker(150));
    p.setBrush(fill);
    if (round)
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    else
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
    return QIcon(pm);
}

QIcon folderIcon(QColor fill) {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(fill.darker(160));
    p.setBrush(fill);
    QPolygonF tab{{1.5, 4.5}, {6, 4.5}, {7.5, 2.5}, {1.5, 2.5}};
    p.drawPolygon(tab);
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    return QIcon(pm);
}

QIcon stationIcon() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(QColor(90, 140, 210));
    p.drawRect(1, 2, 13, 9);
    p.setBrush(QColor(40, 40, 40));
    p.drawRect(6, 12, 3, 1);
    p.drawRect(3, 14, 9, 1);
    return QIcon(pm);
}

QIcon stackIcon() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setPen(QColor(70, 70, 70));
    p.setBrush(QColor(200, 200, 200));
    // Each bar sits 1 pixel further right and 4 pixels lower than the last: (2, 2), (3, 6), (4,
    // 10).
    for (int i = 0; i < 3; ++i)
        p.drawRect(2 + i, 2 + 4 * i, 11, 3);
    return QIcon(pm);
}

QIcon chipIcon(QColor fill) {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setPen(QColor(50, 50, 50));
    for (int i = 0; i < 4; ++i) {
        p.drawLine(4 + 3 * i, 0, 4 + 3 * i, 2);
        p.drawLine(4 + 3 * i, 13, 4 + 3 * i, 15);
    }
    p.setBrush(fill);
    p.drawRect(2, 3, 11, 9);
    return QIcon(pm);
}

} // namespace

const QList<QIcon> &pickerImages() {
    static const QList<QIcon> images = [] {
        // The list gets its full length first, so the icons can be assigned by index in any order.
        // A position left unassigned would hold a null icon.
        QList<QIcon> list(kImageCount);
        list[kImageAnalog] = letterIcon(QColor(40, 110, 200), "A", true);
        list[kImageDiscrete] = letterIcon(QColor(40, 150, 70), "D", false);
        list[kImageText] = letterIcon(QColor(150, 90, 170), "T", false);
        list[kImageMeteringPoint] = letterIcon(QColor(200, 120, 30), "W", true);
        list[kImageStation] = stationIcon();
        list[kImageGroup] = folderIcon(QColor(240, 200, 80));
        list[kImagePasspType] = stackIcon();
        list[kImagePasspRoot] = folderIcon(QColor(120, 170, 230));
        list[kImageJLogicRoot] = folderIcon(QColor(230, 150, 110));
        list[kImageController] = chipIcon(QColor(110, 110, 110));
        return list;
    }();
    return images;
}

} // namespace parampicker
