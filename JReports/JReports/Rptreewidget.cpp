/*
 * Runs drag and drop inside one tree and shows hints for its items, leaving the decisions to
 * callbacks the owner sets. A drag lasts from beginDrag to endDrag; dragSource_ holds the dragged
 * item for that span and is null outside it, so it doubles as the sign that a drag is on. Mouse
 * events go through acceptsDrop and dropOn, which can also be called directly after beginDrag.
 */
#include "Rptreewidget.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QToolTip>

namespace jreports {

TRpTreeWidget::TRpTreeWidget(QWidget *parent) : QTreeWidget(parent) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TRpTreeWidget::beginDrag(QTreeWidgetItem *source) {
    dragSource_ = source;
    if (dragStarted)
        dragStarted(source);
}

void TRpTreeWidget::endDrag() {
    // A drop has already ended the drag when startDrag calls this after exec, so the second call
    // returns here and dragEnded fires once.
    if (!dragSource_)
        return;
    dragSource_ = nullptr;
    if (dragEnded)
        dragEnded();
}

bool TRpTreeWidget::acceptsDrop(QTreeWidgetItem *target) const {
    return dragSource_ && target && target != dragSource_ && canDrop && canDrop(dragSource_, target);
}

bool TRpTreeWidget::dropOn(QTreeWidgetItem *target) {
    if (!acceptsDrop(target)) {
        endDrag();
        return false;
    }
    QTreeWidgetItem *source = dragSource_;
    // The callback runs before endDrag, so dragSource() still names the item while the window
    // moves it.
    if (drop)
        drop(source, target);
    endDrag();
    return true;
}

void TRpTreeWidget::startDrag(Qt::DropActions) {
    QTreeWidgetItem *source = currentItem();
    if (!source || !dragsAllowed)
        return;
    beginDrag(source);
    auto *data = new QMimeData;
    // The item's address travels as decimal text, which has meaning just inside this process;
    // drops in this tree use dragSource_ instead.
    data->setData(kTreeItemMimeType, QByteArray::number(reinterpret_cast<quintptr>(source)));
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, Qt::MoveAction);
    endDrag();
}

void TRpTreeWidget::dragEnterEvent(QDragEnterEvent *event) {
    if (event->source() == this && event->mimeData()->hasFormat(kTreeItemMimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TRpTreeWidget::dragMoveEvent(QDragMoveEvent *event) {
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    if (event->source() == this && acceptsDrop(target))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TRpTreeWidget::dropEvent(QDropEvent *event) {
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    if (event->source() == this && dropOn(target)) {
        event->setDropAction(Qt::CopyAction); // the window moved the item itself
        event->accept();
    } else {
        event->ignore();
    }
}

bool TRpTreeWidget::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::ToolTip && lineHint) {
        auto *help = static_cast<QHelpEvent *>(event);
        QTreeWidgetItem *item = itemAt(help->pos());
        const int column = columnAt(help->pos().x());
        const QString hint = item ? lineHint(item, column) : QString();
        if (hint.isEmpty()) {
            QToolTip::hideText();
        } else {
            // Plain text: a name holding markup shows as written.
            const QRect r = visualItemRect(item);
            const QPoint at(columnViewportPosition(column), r.top());
            QToolTip::showText(viewport()->mapToGlobal(at), hint.toHtmlEscaped().prepend("<p style='white-space:pre'>") + "</p>", this);
        }
        // Handled even without a hint, so the base class does not show an item's own tooltip while
        // lineHint is set.
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

} // namespace jreports
