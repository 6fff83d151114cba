/*
 * Builds a message dialog whose client area grows with its text. Both constructors follow one
 * sequence: build() creates the child widgets and fixes the window size from the measured message,
 * setupButton() gives a button its caption, glyph and modal result, and place() positions the
 * buttons from the final size. The order matters, because each step uses widgets or dimensions
 * left by the one before. The message has no label of its own: paintEvent() draws it into the
 * rectangle that build() stored. The frame behind the pictogram is drawn by eventFilter() on
 * behalf of PaintBox.
 */
#include "DlgDb.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

TDBDlg *DBDlg = nullptr;

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);

// The system's message texts join lines with LF CR.
QString displayText(const QString &message) {
    QString t = message;
    t.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    t.remove(QLatin1Char('\r'));
    return t;
}

// Gives the number exec() returns for a button kind. Abort, retry and ignore yield 3, 4 and 5,
// which have no name in TMsgResult. Kinds without a result of their own yield mrNone, which
// setupButton() replaces.
int modalResultOf(TDBDlg::TBitBtnKind kind) {
    switch (kind) {
    case TDBDlg::bkOK:
        return mrOk;
    case TDBDlg::bkYes:
        return mrYes;
    case TDBDlg::bkNo:
        return mrNo;
    case TDBDlg::bkCancel:
    case TDBDlg::bkClose:
        return mrCancel;
    case TDBDlg::bkAbort:
        return 3;
    case TDBDlg::bkRetry:
        return 4;
    case TDBDlg::bkIgnore:
        return 5;
    default:
        return mrNone;
    }
}

// Fallback caption for a button whose caller passed an empty one; bkCustom has no entry and stays
// blank.
QString kindCaption(TDBDlg::TBitBtnKind kind) {
    switch (kind) {
    case TDBDlg::bkOK:
        return QStringLiteral("OK");
    case TDBDlg::bkCancel:
        return QStringLiteral("Отмена");
    case TDBDlg::bkHelp:
        return QStringLiteral("&Справка");
    case TDBDlg::bkYes:
        return QStringLiteral("&Да");
    case TDBDlg::bkNo:
        return QStringLiteral("&Нет");
    case TDBDlg::bkClose:
        return QStringLiteral("&Закрыть");
    case TDBDlg::bkAbort:
        return QStringLiteral("Прервать");
    case TDBDlg::bkRetry:
        return QStringLiteral("&Повтор");
    case TDBDlg::bkIgnore:
        return QStringLiteral("&Пропустить");
    case TDBDlg::bkAll:
        return QStringLiteral("&Все");
    default:
        return {};
    }
}

} // namespace

TDBDlg::TDBDlg(QWidget *owner, const QString &message, TDBIcon icon, TBitBtnKind kind, const QString &buttonCaption,
               const QString &caption)
    : QDialog(owner) {
    build(message, icon, caption);
    setupButton(BitBtn1, kind, buttonCaption);
    BitBtn2->hide();
    place(false);
}

TDBDlg::TDBDlg(QWidget *owner, const QString &message, TDBIcon icon, TBitBtnKind kind1, TBitBtnKind kind2,
               const QString &button1Caption, const QString &button2Caption, const QString &caption)
    : QDialog(owner) {
    build(message, icon, caption);
    setupButton(BitBtn1, kind1, button1Caption);
    setupButton(BitBtn2, kind2, button2Caption);
    BitBtn2->show();
    place(true);
}

void TDBDlg::build(const QString &message, TDBIcon icon, const QString &caption) {
    setObjectName(QStringLiteral("DBDlg"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(caption.isEmpty() ? QApplication::applicationDisplayName() : caption);
    QPalette pal = palette();
    // eventFilter() reads this same palette colour as the outermost shade of the pictogram frame,
    // so the frame blends into the form.
    pal.setColor(QPalette::Window, kSilver);
    setPalette(pal);
    setAutoFillBackground(true);
    // Must precede the QFontMetrics below: paintEvent() draws with font(), and text measured in
    // another font would not fit its rectangle.
    setFont(QApplication::font("QMessageBox"));
    FMessage = displayText(message);

    PaintBox = new QWidget(this);
    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    PaintBox->setGeometry(8, 14, 68, 68);
    PaintBox->installEventFilter(this);
    // Created after PaintBox, so it stacks above it. It is inset by 10 pixels on each side: 8 + 10
    // = 18, 14 + 10 = 24, and 68 - 20 = 48.
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setGeometry(18, 24, 48, 48);
    // The enum value becomes a two-digit file number: dbiError is 2 and loads dbicon02.png.
    // Reordering TDBIcon would therefore change the pictures.
    Image->setPixmap(QPixmap(QStringLiteral(":/AscueTree/images/dbicon%1.png").arg(int(icon), 2, 10, QLatin1Char('0'))));
    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {BitBtn1, BitBtn2})
        b->resize(89, 25);

    // The text rectangle and the client size follow the message.
    int clientW = 358, clientH = 95;
    const int left = 88, top = 8;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Text wraps at half the primary screen's width; 512 stands in when there is no screen.
    const int half = screen ? screen->geometry().width() / 2 : 512;
    // Tested on the raw message, because displayText() has already turned each LF CR pair in
    // FMessage into a plain LF.
    FSingleLine = !message.contains(QStringLiteral("\n\r"));
    const QFontMetrics fm(font());
    QRect r;
    if (FSingleLine) {
        r = fm.boundingRect(QRect(left, top, half, 0), Qt::TextSingleLine | Qt::TextExpandTabs, FMessage);
        FTextFlags = Qt::TextSingleLine | Qt::TextExpandTabs | Qt::AlignHCenter | Qt::AlignVCenter;
    } else {
        r = fm.boundingRect(QRect(left, top, half, 0), Qt::TextWordWrap | Qt::TextExpandTabs, FMessage);
        FTextFlags = Qt::TextWordWrap | Qt::TextExpandTabs;
    }
    r.moveTopLeft(QPoint(left, top));
    // The text area is at least 265 wide, which the default client width of 358 already covers.
    // Wider text pushes the window edge to 10 pixels beyond it.
    if (r.right() < left + 265)
        r.setRight(left + 265);
    else
        clientW = r.right() + 10;
    // Same rule for height. A text bottom of 100 gives a client height of 141, and place() then
    // puts the buttons at 141 - 31 = 110, clear of the text.
    if (r.bottom() < top + 49)
        r.setBottom(top + 49);
    else
        clientH = r.bottom() + 41;
    FTextRect = r;
    setFixedSize(clientW, clientH);
}

void TDBDlg::setupButton(QPushButton *b, TBitBtnKind kind, const QString &caption) {
    b->setText(caption.isEmpty() ? kindCaption(kind) : caption);
    b->setFont(font());
    if (kind == bkOK || kind == bkYes)
        b->setIcon(QIcon(QStringLiteral(":/AscueTree/images/glyph_ok.png")));
    else if (kind == bkCancel || kind == bkNo || kind == bkClose)
        b->setIcon(QIcon(QStringLiteral(":/AscueTree/images/glyph_cancel.png")));
    const int result = modalResultOf(kind);
    // A kind without a result still closes the dialog, as mrCancel. Closing by the title bar goes
    // through QDialog::reject() and returns 0, so callers should compare with the answer they
    // want.
    connect(b, &QPushButton::clicked, this, [this, result] { done(result == mrNone ? mrCancel : result); });
}

// Reads the fixed size set by build(). At the minimum width of 358 a single button starts at 179 +
// 68 + 8 - 89 = 166.
void TDBDlg::place(bool twoButtons) {
    const int h = height(), w = width();
    BitBtn1->move(BitBtn1->x(), h - 31);
    BitBtn2->move(BitBtn2->x(), h - 31);
    if (!twoButtons) {
        BitBtn1->move(w / 2 + PaintBox->width() + PaintBox->x() - BitBtn1->width(), h - 31);
        BitBtn1->setDefault(true);
    } else {
        // Middle of the area right of the pictogram: (358 + 76) / 2 = 217, so the buttons start at
        // 118 and 227 with a 20 pixel gap.
        const int m = (w + PaintBox->width() + PaintBox->x()) / 2;
        BitBtn1->move(m - BitBtn1->width() - 10, h - 31);
        BitBtn2->move(m + 10, h - 31);
        BitBtn1->setDefault(true);
    }
    // Centred over the owner's top-level window; without an owner the position is left to Qt and
    // the window system.
    if (parentWidget()) {
        const QRect pr = parentWidget()->window()->geometry();
        move(pr.center() - QPoint(w / 2, h / 2));
    }
}

void TDBDlg::paintEvent(QPaintEvent *e) {
    QDialog::paintEvent(e);
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(FTextRect, FTextFlags, FMessage);
}

bool TDBDlg::eventFilter(QObject *o, QEvent *e) {
    if (o == PaintBox && e->type() == QEvent::Paint) {
        // Rounded frames fading from the form colour at the edge to white in the middle.
        QPainter p(PaintBox);
        p.setRenderHint(QPainter::Antialiasing, false);
        const QColor c = palette().color(QPalette::Window);
        const int w = PaintBox->width(), h = PaintBox->height();
        for (int d = 0; d <= 10; ++d) {
            // Each channel moves a tenth of the way to 255 per step: 192 becomes 192 + 63 * 5 / 10
            // = 223 at d = 5 and 255 at d = 10.
            const QColor f(c.red() + (255 - c.red()) * d / 10, c.green() + (255 - c.green()) * d / 10,
                           c.blue() + (255 - c.blue()) * d / 10);
            p.setPen(f);
            p.setBrush(f);
            p.drawRoundedRect(QRect(d, d, w - 2 * d - 1, h - 2 * d - 1), 5, 5);
        }
        // Ends the event here, so PaintBox's own paint handler does not run.
        return true;
    }
    return QDialog::eventFilter(o, e);
}
