// The standard objects package: its one export registers the nine classes on the palette page
// "Стандартные", each with an icon of its own, and takes the host's services first when a host is
// given.
#include "HxBar.h"
#include "HxButton.h"
#include "HxHistogram.h"
#include "HxHost.h"
#include "HxNavigator.h"
#include "HxParamValue.h"
#include "HxPicture.h"
#include "HxRegulator.h"
#include "HxText.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {

// The class icons: small drawings of their own, made without text so that every run draws them
// alike.
QIcon drawnIcon(const std::function<void(QPainter &)> &draw) {
    QPixmap pixmap(24, 24);
    // The pixels of a new pixmap are undefined, so they are cleared to transparent before anything
    // is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    draw(p);
    // The painter is ended by hand because the pixmap is copied into the icon while the painter
    // object still exists, and a pixmap should not be copied while it is being painted on.
    p.end();
    return QIcon(pixmap);
}

const QColor kInk(40, 40, 40);
const QColor kBlue(0, 90, 200);
const QColor kGreen(0, 170, 0);

QIcon paramValueIcon() {
    return drawnIcon([](QPainter &p) {
        p.fillRect(2, 6, 20, 12, Qt::white);
        p.setPen(kInk);
        // With a one pixel pen drawRect covers one pixel more than the size it gets, so 19 by 11
        // outlines the 20 by 12 fill exactly: columns 2 to 21, rows 6 to 17. The other outlines
        // follow the same rule.
        p.drawRect(2, 6, 19, 11);
        // "0.0" as blocks: two digits and a point.
        p.fillRect(6, 9, 4, 6, kBlue);
        p.fillRect(12, 14, 2, 1, kBlue);
        p.fillRect(15, 9, 4, 6, kBlue);
    });
}

QIcon textIcon() {
    return drawnIcon([](QPainter &p) {
        p.setPen(QPen(kInk, 2));
        p.drawLine(5, 5, 19, 5);
        p.drawLine(12, 5, 12, 20);
        p.drawLine(9, 20, 15, 20);
    });
}

QIcon pictureIcon() {
    return drawnIcon([](QPainter &p) {
        p.fillRect(2, 4, 20, 16, QColor(170, 215, 255));
        p.setPen(kInk);
        p.drawRect(2, 4, 19, 15);
        QPainterPath hill;
        hill.moveTo(3, 19);
        hill.lineTo(10, 10);
        hill.lineTo(15, 15);
        hill.lineTo(18, 12);
        hill.lineTo(21, 19);
        // Closing the path joins (21, 19) to (3, 19), which gives the shape its flat bottom just
        // above the frame line.
        hill.closeSubpath();
        p.fillPath(hill, kGreen);
        p.fillRect(16, 6, 3, 3, QColor(255, 200, 0));
    });
}

QIcon animationIcon() {
    return drawnIcon([](QPainter &p) {
        p.setPen(kInk);
        for (int i = 0; i < 3; ++i) {
            // The later frames cover the earlier ones. The third starts at 2 + 2 * 4 = 10 and is
            // 14 wide, so it ends at column 23, the last one of the pixmap.
            p.fillRect(2 + i * 4, 2 + i * 4, 14, 12, i == 2 ? QColor(255, 200, 0) : QColor(220, 220, 220));
            p.drawRect(2 + i * 4, 2 + i * 4, 13, 11);
        }
    });
}

QIcon barIcon() {
    return drawnIcon([](QPainter &p) {
        p.fillRect(8, 2, 8, 20, Qt::white);
        // The level fills 12 of the 20 rows from the bottom up, and the outline is drawn after it
        // so that the fill does not cover the edge.
        p.fillRect(8, 10, 8, 12, kGreen);
        p.setPen(kInk);
        p.drawRect(8, 2, 7, 19);
    });
}

QIcon histogramIcon() {
    return drawnIcon([](QPainter &p) {
        // Top plus height is 22 for the three columns (12 + 10, 5 + 17, 9 + 13), so they stand on
        // the base line drawn at row 22.
        p.fillRect(3, 12, 5, 10, kGreen);
        p.fillRect(10, 5, 5, 17, kBlue);
        p.fillRect(17, 9, 5, 13, QColor(220, 0, 0));
        p.setPen(kInk);
        p.drawLine(1, 22, 23, 22);
    });
}

QIcon buttonIcon() {
    return drawnIcon([](QPainter &p) {
        p.fillRect(2, 6, 20, 12, QColor(225, 225, 225));
        p.setPen(Qt::white);
        p.drawLine(2, 6, 21, 6);
        p.drawLine(2, 6, 2, 17);
        p.setPen(kInk);
        // Light edges at the top and left with dark ones at the bottom and right make the button
        // look raised. The dark lines come later and so take the corners they share with the light
        // ones.
        p.drawLine(2, 17, 21, 17);
        p.drawLine(21, 6, 21, 17);
        p.fillRect(8, 11, 8, 2, kInk);
    });
}

QIcon regulatorIcon() {
    return drawnIcon([](QPainter &p) {
        p.setPen(kInk);
        p.fillRect(2, 11, 20, 3, Qt::white);
        p.drawRect(2, 11, 19, 2);
        p.fillRect(12, 5, 5, 14, QColor(225, 225, 225));
        p.drawRect(12, 5, 4, 13);
    });
}

QIcon navigatorIcon() {
    return drawnIcon([](QPainter &p) {
        // Without a pen the shapes are only filled, so the rectangle below is exactly 4 by 6
        // pixels.
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawPolygon(QPolygon({QPoint(2, 12), QPoint(9, 6), QPoint(9, 18)}));
        p.drawPolygon(QPolygon({QPoint(22, 12), QPoint(15, 6), QPoint(15, 18)}));
        p.setBrush(kInk);
        p.drawRect(10, 9, 4, 6);
    });
}

// One row of the registration table. The icon is held as a function, so it is drawn only when the
// loop reaches the row; the lambda-free signature lets the icon functions above be stored as plain
// pointers.
struct ClassEntry {
    TGUID id;
    const QMetaObject *meta;
    const char *name;
    const char *comments;
    QIcon (*icon)();
};

} // namespace

// Returns true only when the whole table was accepted. The loop stops at the first refused class,
// and the classes registered before it are not withdrawn here.
JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        if (!registerProc)
            return false;
        // A null host is allowed: the classes are then registered without taking services. A host
        // that cannot be taken ends the call before the first registration.
        if (host && !TakeHxHost(host))
            return false;
        const ClassEntry classes[] = {
            {kHxParamValueId, &THxParamValue::staticMetaObject, "Значение параметра",
             "Значение аналогового или дискретного паспорта", paramValueIcon},
            {kHxTextId, &THxText::staticMetaObject, "Текст", "Надпись на мнемосхеме", textIcon},
            {kHxPictureId, &THxPicture::staticMetaObject, "Рисунок", "Рисунок из папки JVision/Images проекта",
             pictureIcon},
            {kHxAnimationId, &THxAnimation::staticMetaObject, "Анимация",
             "Анимированный рисунок, управляемый дискретным паспортом", animationIcon},
            {kHxBarId, &THxBar::staticMetaObject, "Столбик", "Столбиковый индикатор аналогового паспорта", barIcon},
            {kHxHistogramId, &THxHistogram::staticMetaObject, "Гистограмма", "Столбцы нескольких аналоговых паспортов",
             histogramIcon},
            {kHxButtonId, &THxButton::staticMetaObject, "Кнопка", "Переход на мнемосхему или команда", buttonIcon},
            {kHxRegulatorId, &THxRegulator::staticMetaObject, "Регулятор", "Задание аналогового значения ползунком",
             regulatorIcon},
            {kHxNavigatorId, &THxNavigator::staticMetaObject, "Навигатор", "Переходы по мнемосхемам проекта",
             navigatorIcon},
        };
        const QString page = QStringLiteral("Стандартные");
        for (const ClassEntry &c : classes) {
            // The icon lives for one pass of the loop and is handed over by address, so a receiver
            // that wants to keep it has to copy it during the call.
            const QIcon icon = c.icon();
            if (!registerProc(c.id, c.meta, QString::fromUtf8(c.name), QString::fromUtf8(c.comments), &icon, page))
                return false;
        }
        return true;
    } catch (...) {
        // An exception must not leave the exported function, so it is reported like a refusal.
        return false;
    }
}
