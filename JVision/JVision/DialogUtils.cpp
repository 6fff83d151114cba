/*
 * Small window helpers that the dialogs call while they are built or shown. Translucency is read
 * from the settings at each call, so a later change of the options needs another call. Dragging
 * works through an event filter owned by the window itself, and hints are split at the first bar.
 */
#include "DialogUtils.h"

#include "JVSettings.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QObject>
#include <QPushButton>
#include <QWidget>

namespace jv {

namespace {

// A child of the window it moves, so it is deleted with it and window_ stays valid for the
// filter's life.
class DragFilter : public QObject {
  public:
    explicit DragFilter(QWidget *window) : QObject(window), window_(window) {}

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() == Qt::LeftButton) {
                dragging_ = true;
                // The grip point relative to the frame: a press at (510, 320) on a frame at (500,
                // 300) keeps (10, 20), and a move to (610, 420) puts the frame at (600, 400).
                offset_ = e->globalPosition().toPoint() - window_->frameGeometry().topLeft();
            }
            break;
        }
        case QEvent::MouseMove:
            if (dragging_)
                window_->move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - offset_);
            break;
        case QEvent::MouseButtonRelease: dragging_ = false; break;
        default: break;
        }
        // Events are only watched, never consumed, so the window still handles its own mouse
        // input.
        return false;
    }

  private:
    QWidget *window_;
    bool dragging_ = false;
    QPoint offset_;
};

} // namespace

bool layeredWindowsOffered() {
    const QString p = QGuiApplication::platformName();
    return p == QLatin1String("xcb") || p.startsWith(QLatin1String("wayland"));
}

void applyTranslucency(QWidget *window, bool on, int value) {
    if (!window)
        return;
    // 255 is opaque and 128 gives about 0.5. The other branch sets 1.0 explicitly, which undoes an
    // earlier translucency.
    if (on && layeredWindowsOffered())
        window->setWindowOpacity(value / 255.0);
    else
        window->setWindowOpacity(1.0);
}

void applyTranslucency(QWidget *window) {
    applyTranslucency(window, JVSettings().AlphaBlend, JVSettings().AlphaBlendValue);
}

void makeDraggable(QWidget *window) {
    if (window)
        window->installEventFilter(new DragFilter(window));
}

void setHint(QAction *action, const QString &hint) {
    if (!action)
        return;
    // "Open|Opens a project" gives the tip "Open" and the status text "Opens a project"; without a
    // bar both get the whole text.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

void setHint(QWidget *widget, const QString &hint) {
    if (!widget)
        return;
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    widget->setToolTip(bar < 0 ? hint : hint.left(bar));
    widget->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

void addDialogButtons(QBoxLayout *outer, QWidget *dialog, QPushButton *&ok, QPushButton *&cancel,
                      QPushButton **apply) {
    auto *buttons = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("ОК"), dialog);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Отмена"), dialog);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // The caller's pointer is written only when one was passed, so a dialog without this button
    // needs no variable for it.
    if (apply) {
        *apply = new QPushButton(QStringLiteral("Применить"), dialog);
        (*apply)->setObjectName(QStringLiteral("ApplyButton"));
        buttons->addWidget(*apply);
    }
    outer->addLayout(buttons);
}

} // namespace jv
