/*
 * Draws the icon of each series kind and runs a dialog in which one of four kinds is picked. Kinds
 * are numbered from 1 and 0 means nothing chosen, so the button at index i stands for kind i + 1
 * both when it is built and when Chosen reads it back. Each toggle runs update, which enables OK
 * once a button is checked, and a double click checks a button and accepts at once.
 * SelectSeriesType wraps the dialog and writes its argument only on success.
 */
#include "SeriesKinds.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

QIcon SeriesKindIcon(int kind) {
    QPixmap pm(32, 24);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // One set of points serves the four pictures, so they differ only in how it is drawn; it has
    // to fit the 32 by 24 pixmap.
    const QPointF pts[] = {{2, 20}, {9, 8}, {16, 14}, {23, 4}, {30, 10}};
    switch (kind) {
    case 1:
        p.setPen(QPen(Qt::blue, 2));
        p.drawPolyline(pts, 5);
        break;
    case 2:
        p.setPen(QPen(Qt::darkGreen, 1));
        p.drawPolyline(pts, 5);
        break;
    case 3: {
        QPolygonF poly(std::begin(pts), std::end(pts));
        // Two corners on the bottom row, y = 23, close the curve into a filled shape.
        poly << QPointF(30, 23) << QPointF(2, 23);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 200));
        p.drawPolygon(poly);
        break;
    }
    case 4:
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        for (const QPointF &q : pts)
            p.drawEllipse(q, 2.5, 2.5);
        break;
    // Any other number, 0 included, gives a plain white picture.
    default:
        break;
    }
    return QIcon(pm);
}

TSeriesKindsForm::TSeriesKindsForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SeriesKindsForm"));
    setWindowTitle(QStringLiteral("Выбор типа графика"));
    auto *v = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *group = new QButtonGroup(this);
    // In an exclusive group a click can't uncheck the checked button, so once a kind is chosen OK
    // stays enabled.
    group->setExclusive(true);
    const char *names[] = {"Линия", "Быстрая линия", "Область", "Точка"};
    for (int i = 0; i < 4; ++i) {
        Kinds[i] = new QToolButton(this);
        Kinds[i]->setText(QString::fromUtf8(names[i]));
        Kinds[i]->setIcon(SeriesKindIcon(i + 1));
        Kinds[i]->setIconSize(QSize(32, 24));
        Kinds[i]->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        Kinds[i]->setCheckable(true);
        Kinds[i]->setAutoRaise(true);
        // Mouse events go to the button and not to the dialog, so the double click has to be
        // caught by a filter.
        Kinds[i]->installEventFilter(this);
        group->addButton(Kinds[i], i + 1);
        row->addWidget(Kinds[i]);
        // The class's own update hides QWidget::update, so this call refreshes the OK button and
        // doesn't ask for a repaint.
        connect(Kinds[i], &QToolButton::toggled, this, [this] { update(); });
    }
    v->addLayout(row);
    auto *buttons = new QHBoxLayout;
    OkButton = new QPushButton(QStringLiteral("ОК"), this);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    v->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    update();
}

int TSeriesKindsForm::Chosen() const {
    for (int i = 0; i < 4; ++i)
        if (Kinds[i]->isChecked())
            return i + 1;
    return 0;
}

bool TSeriesKindsForm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonDblClick)
        for (QToolButton *b : Kinds)
            if (watched == b) {
                b->setChecked(true);
                accept();
                return true;
            }
    return QDialog::eventFilter(watched, event);
}

void TSeriesKindsForm::update() { OkButton->setEnabled(Chosen() != 0); }

bool SelectSeriesType(unsigned char &kind) {
    TSeriesKindsForm f;
    // On Cancel kind keeps the caller's value.
    if (f.exec() != QDialog::Accepted || f.Chosen() == 0)
        return false;
    kind = static_cast<unsigned char>(f.Chosen());
    return true;
}
