/*
 * Wraps one trend frame in a stay-on-top window and turns key presses into the frame's actions.
 * Keys arrive by an application-wide event filter, with keyPressEvent as the second route, and
 * both end in HandleKey. Closing a window that is in the shared list stores its placement, drops
 * its record, shuts the frame down and schedules the window's deletion.
 */
#include "Historyform.h"

#include "History_Main.h"
#include "Historytrend.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

THistoryTrendForm::THistoryTrendForm(QWidget *owner) : QWidget(owner) {
    setObjectName(QStringLiteral("HistoryTrendForm"));
    setWindowTitle(QStringLiteral("Исторический тренд"));
    THistoryHost &h = HistoryHost();
    Qt::WindowFlags flags = Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Without the float-forms interface the window becomes a Qt::Tool, which normally has no
    // taskbar button.
    flags |= h.JVFloatForms && h.JVFloatForms->FloatFormHasTaskbarButton() ? Qt::Window : Qt::Tool;
    setWindowFlags(flags);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMinimumSize(200, 150);
    resize(600, 400);
    if (h.JVTransparency && h.JVTransparency->GetCurrentAlphaBlend())
        setWindowOpacity(h.JVTransparency->GetCurrentAlphaBlendValue() / 255.0);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    HistoryTrendFrame1 = new THistoryTrendFrame(this);
    HistoryTrendFrame1->setObjectName(QStringLiteral("HistoryTrendFrame1"));
    l->addWidget(HistoryTrendFrame1);
    qApp->installEventFilter(this);
}

THistoryTrendForm::~THistoryTrendForm() { qApp->removeEventFilter(this); }

bool THistoryTrendForm::eventFilter(QObject *watched, QEvent *event) {
    // Keys are seen by the window before its controls.
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto *w = qobject_cast<QWidget *>(watched);
        // The filter sees events of the whole application; this test leaves the keys of other
        // windows alone. Keys that HandleKey refuses go on to the focused control.
        if (w && w->window() == this) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (HandleKey(k->key(), k->modifiers()))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void THistoryTrendForm::keyPressEvent(QKeyEvent *event) {
    if (!HandleKey(event->key(), event->modifiers()))
        QWidget::keyPressEvent(event);
}

bool THistoryTrendForm::HandleKey(int key, Qt::KeyboardModifiers mods) {
    THistoryTrendFrame *f = HistoryTrendFrame1;
    const bool pad = mods & Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Space:
        f->WrapSelectedAExecute();
        return true;
    case Qt::Key_Left:
        if (ctrl) {
            // Ctrl alone takes the small step and Ctrl+Shift the large one; Shift without Ctrl is
            // ignored. The step is set before the move and stays in the frame afterwards.
            f->FVizirStep = shift ? CursorMaxIncrement : CursorMinIncrement;
            f->MoveVizirLeftAExecute();
        } else {
            f->MoveLeftAExecute();
        }
        return true;
    case Qt::Key_Right:
        if (ctrl) {
            f->FVizirStep = shift ? CursorMaxIncrement : CursorMinIncrement;
            f->MoveVizirRightAExecute();
        } else {
            f->MoveRightAExecute();
        }
        return true;
    case Qt::Key_Up:
        f->MoveUpAExecute();
        return true;
    case Qt::Key_Down:
        f->MoveDownAExecute();
        return true;
    default:
        break;
    }
    // Digits of the main row stop here. With Num Lock off, keypad 4 arrives as Key_Left and was
    // already handled above as an arrow.
    if (!pad)
        return false;
    switch (key) {
    case Qt::Key_2:
        f->ZoomOutVertAExecute();
        return true;
    case Qt::Key_4:
        f->ZoomOutHorizAExecute();
        return true;
    case Qt::Key_5:
        f->UndoZoomAExecute();
        return true;
    case Qt::Key_6:
        f->ZoomInHorizAExecute();
        return true;
    case Qt::Key_7:
        f->MovePageLeftAExecute();
        return true;
    case Qt::Key_8:
        f->ZoomInVertAExecute();
        return true;
    case Qt::Key_9:
        f->MovePageRightAExecute();
        return true;
    default:
        return false;
    }
}

void THistoryTrendForm::closeEvent(QCloseEvent *event) {
    const int i = GetListFormIndex(this);
    if (i >= 0) {
        // Must precede DeleteFormRecord, because the index and the GUID behind it are valid only
        // while the record exists.
        SetTrendFormSettings(i, x(), y(), width(), height());
        DeleteFormRecord(i);
        HistoryTrendFrame1->Deinitialize();
        // Deferred because the window is still inside its own event handler, possibly called from
        // HandleKey. A second close finds no record and skips this block, and an unlisted window
        // is only hidden.
        deleteLater();
    }
    event->accept();
}
