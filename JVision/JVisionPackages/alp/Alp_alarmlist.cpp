/*
 * Hosts one alarm table in a separate window that the user can close and reopen. Closing empties
 * the table, so the opener has to attach and rebuild it after showing the window, as
 * TAlarmBtn::ButtonClick does.
 */
#include "Alp_alarmlist.h"

#include "Alp_list_frm.h"
#include "Alp_view.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

TFrmAlmList::TFrmAlmList(TAlp *object)
    : QWidget(object->window(), Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint |
                                    Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Список активных алармов"));
    resize(710, 529);
    setMinimumSize(150, 100);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new TFrame1(this, &object->Columns, object);
    layout->addWidget(frame_);
    TFont f = object->tbl_font;
    frame_->ApplyFont(f, 1.0);
}

void TFrmAlmList::closeEvent(QCloseEvent *event) {
    frame_->ClearNodes();
    hide();
    event->ignore();
}

void TFrmAlmList::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        // Goes through close() so that Escape also empties the table in closeEvent.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
