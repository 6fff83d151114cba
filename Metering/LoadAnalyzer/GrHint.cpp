/*
 * Handles the tool tips of the whole application through an event filter on qApp: a tip that
 * ParseGrHint can split goes to one shared TGrHint window, another non-empty tip goes to QToolTip.
 * InstallGrHint creates the window, the style with the delays and the filter, and needs an
 * existing QApplication. Picture hints also need a list from SetImagesForHints; without one
 * parsing fails and the tip shows as plain text. paintEvent draws from the fields that
 * CalcHintRect left behind.
 */
#include "GrHint.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>
#include <QToolTip>

namespace {

// Neither owned nor copied: the caller's list has to outlive its use here, or be cleared with
// nullptr first.
const std::vector<QPixmap> *g_images = nullptr;
QPointer<TGrHint> g_window;

constexpr int kHintPause = 200;
constexpr int kHintHidePause = 20000;

class HintStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *ret) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return kHintPause;
        if (hint == SH_ToolTip_FallAsleepDelay)
            return kHintHidePause;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// Picture hints instead of plain tool tips; every tool tip stays up to 20 s.
class HintFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::ToolTip && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            auto *he = static_cast<QHelpEvent *>(e);
            const QString tip = w->toolTip();
            int n = 0;
            QString text;
            if (!tip.isEmpty() && ParseGrHint(tip, n, text) && g_window) {
                QToolTip::hideText();
                g_window->ShowAt(he->globalPos() + QPoint(0, 20), tip);
                return true;
            }
            // An empty tip falls through to false, so the widget still receives the event and can
            // handle it itself.
            if (!tip.isEmpty()) {
                QToolTip::showText(he->globalPos(), tip, w, {}, kHintHidePause);
                return true;
            }
        } else if (g_window && g_window->isVisible() &&
                   (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress || e->type() == QEvent::Leave)) {
            g_window->hide();
        }
        return false;
    }
};

} // namespace

// Changes image and text only on success. "#3 Open" has its blank at 2, so the number is "3", the
// text " Open", and at least four images must be set; "# Open" has it at 1 and is refused.
bool ParseGrHint(const QString &hint, int &image, QString &text) {
    if (!hint.startsWith(QLatin1Char('#')))
        return false;
    const int blank = static_cast<int>(hint.indexOf(QLatin1Char(' ')));
    if (blank < 2)
        return false;
    bool ok = false;
    const int n = hint.mid(1, blank - 1).toInt(&ok);
    if (!ok || n < 0 || !g_images || n >= static_cast<int>(g_images->size()))
        return false;
    image = n;
    text = hint.mid(blank);
    return true;
}

void SetImagesForHints(const std::vector<QPixmap> *ImageList) { g_images = ImageList; }

TGrHint::TGrHint(QWidget *parent) : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("GrHint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setPalette(QToolTip::palette());
    setAutoFillBackground(true);
}

QRect TGrHint::CalcHintRect(int maxWidth, const QString &hint) {
    // One window serves all hints, so the previous picture must not linger into a plain text.
    m_image = QPixmap();
    m_imgFound = false;
    m_text = hint;
    const QFontMetrics fm(font());
    QRect r = fm.boundingRect(QRect(0, 0, maxWidth, 10000), Qt::TextWordWrap, hint).adjusted(0, 0, 8, 4);
    int n = 0;
    QString text;
    if (ParseGrHint(hint, n, text)) {
        m_image = (*g_images)[static_cast<size_t>(n)];
        m_text = text;
        m_imgFound = true;
        const QRect tr = fm.boundingRect(QRect(0, 0, maxWidth, 10000), Qt::TextWordWrap, text).adjusted(0, 0, 8, 4);
        // With a picture 16 wide and a text 100 wide the hint is 131 wide: the text starts at 26
        // and keeps its 100, which leaves 5 at the right edge.
        r = QRect(0, 0, tr.width() + m_image.width() + 15, std::max(tr.height(), m_image.height() + 4));
        m_textPart = QRect(m_image.width() + 10, 2, r.width() - (m_image.width() + 10) - 5, r.height() - 4);
    } else {
        m_textPart = r.adjusted(4, 2, -4, -2);
    }
    return r;
}

void TGrHint::ShowAt(const QPoint &globalPos, const QString &hint) {
    const QRect r = CalcHintRect(400, hint);
    resize(r.size());
    move(globalPos);
    show();
    raise();
    QTimer::singleShot(kHintHidePause, this, &QWidget::hide);
}

void TGrHint::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    p.setPen(palette().color(QPalette::ToolTipText));
    if (m_imgFound)
        p.drawPixmap(5, 2, m_image);
    p.drawText(m_textPart, Qt::TextWordWrap, m_text);
    // The frame: an etched flat edge.
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(rect().adjusted(1, 1, -2, -2));
}

void InstallGrHint() {
    if (g_window)
        return;
    g_window = new TGrHint();
    // The proxy takes ownership of its base and setStyle deletes the old application style, so the
    // base is a fresh style created by name, not the current one.
    qApp->setStyle(new HintStyle(QStyleFactory::create(qApp->style()->name())));
    qApp->installEventFilter(new HintFilter(qApp));
    // The window has no parent to delete it; g_window is a QPointer and turns null once it is
    // gone.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, g_window, &QObject::deleteLater);
}

TGrHint *GrHintWindow() { return g_window; }
