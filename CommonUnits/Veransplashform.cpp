/*
 * Builds a fixed-size, frameless start-up window from one program row: a background picture with
 * three text labels over it, centred on the primary screen. Start-up code then calls SetProgress
 * between its steps to rewrite the bottom line. Once SetMainForm has named a form, an accepted
 * close of the splash is passed on to it.
 */
#include "Veransplashform.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {

QFont arial(int points) {
    QFont f("Arial");
    f.setPointSize(points);
    f.setBold(true);
    return f;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, const QFont &font) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128)); // navy
    l->setPalette(p);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setAutoFillBackground(false);
    return l;
}

} // namespace

TfrmVeranSplash::TfrmVeranSplash(const TVeranSplashProgram &program, const QPixmap &picture)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("frmVeranSplash");
    setWindowTitle(QString::fromUtf8(program.Caption));
    setCursor(Qt::WaitCursor);
    setFixedSize(program.Width, program.Height);

    // Created before the labels because Qt stacks later siblings on top; created after them, the
    // picture would cover the texts.
    SplashImage = new QLabel(this);
    SplashImage->setObjectName("SplashImage");
    SplashImage->setGeometry(0, 0, program.Width, program.Height);
    SplashImage->setScaledContents(true);
    SplashImage->setPixmap(picture.isNull() ? DefaultPicture(program.Width, program.Height) : picture);

    VeranLabel = label(this, "VeranLabel", QString::fromUtf8("SCADA-система \"ВЕРАН\""), arial(15));
    VeranLabel->setGeometry(24, 24, program.Width - 48, 30);

    NameLabel = label(this, "NameLabel", QString::fromUtf8(program.Name), arial(29));
    NameLabel->setWordWrap(true);
    NameLabel->setGeometry(24, 70, program.Width - 48, 120);
    NameLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    LblProgress = label(this, "LblProgress", QString::fromUtf8("Инициализация..."), arial(11));
    LblProgress->setWordWrap(true);
    LblProgress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Anchored to the bottom edge: at 500 x 382 the line starts at y 318, is 452 wide and ends 20
    // pixels above the edge.
    LblProgress->setGeometry(24, program.Height - 64, program.Width - 48, 44);

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmVeranSplash::SetProgress(const QString &text) {
    LblProgress->setText(text);
    // setText only schedules a paint that waits for the event loop; repaint draws at once, so the
    // step shows while the caller is still busy.
    LblProgress->repaint();
}

void TfrmVeranSplash::closeEvent(QCloseEvent *event) {
    QWidget::closeEvent(event);
    // The QPointer turns null when the form is destroyed, so a splash that outlives it closes
    // alone. Hiding the splash sends no close event and leaves the form open.
    if (event->isAccepted() && MainForm_)
        MainForm_->close();
}

QPixmap TfrmVeranSplash::DefaultPicture(int width, int height) {
    // A new pixmap has undefined content, so the gradient has to fill the whole of it first.
    QPixmap pm(width, height);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(236, 244, 252));
    sky.setColorAt(1, QColor(168, 198, 228));
    p.fillRect(pm.rect(), sky);
    // A network of lines and nodes: the system's field of work.
    p.setPen(QPen(QColor(255, 255, 255, 170), 2));
    // Positions are fractions of the size: at 500 x 382 the first node lands at (50, 297.96).
    const QPointF nodes[] = {{0.10, 0.78}, {0.28, 0.62}, {0.46, 0.72}, {0.62, 0.55}, {0.80, 0.66}, {0.94, 0.50}};
    for (size_t i = 1; i < std::size(nodes); ++i)
        p.drawLine(QPointF(nodes[i - 1].x() * width, nodes[i - 1].y() * height),
                   QPointF(nodes[i].x() * width, nodes[i].y() * height));
    p.setBrush(QColor(0, 0, 128, 120));
    p.setPen(Qt::NoPen);
    for (const QPointF &n : nodes)
        p.drawEllipse(QPointF(n.x() * width, n.y() * height), 6, 6);
    QPainterPath wave;
    wave.moveTo(0, height * 0.88);
    wave.cubicTo(width * 0.3, height * 0.80, width * 0.6, height * 0.96, width, height * 0.86);
    wave.lineTo(width, height);
    wave.lineTo(0, height);
    wave.closeSubpath();
    p.fillPath(wave, QColor(255, 255, 255, 110));
    p.setPen(QPen(QColor(0, 0, 128), 2));
    p.setBrush(Qt::NoBrush);
    // The 2-pixel pen is centred on the rectangle, so an inset of 1 keeps the whole frame inside
    // the pixmap.
    p.drawRect(QRectF(1, 1, width - 2, height - 2));
    return pm;
}
