/*
 * Carries a source name as UTF-8 under a private MIME type and turns the cursor position into a
 * target node and drop mode. Hover and drop both go through accepts(), so they follow one rule,
 * with the DragOver callback giving the verdict. The base class's drop handling is bypassed: Drop
 * does the change, and without a DragOver callback every drop is refused.
 */
#include "DragTree.h"

#include <QHeaderView>

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <algorithm>
#include <vector>

QString DragSourceOf(const QMimeData *data, const char *mime) {
    if (!data || !data->hasFormat(mime))
        return {};
    return QString::fromUtf8(data->data(mime));
}

// The caller owns the result until it hands it on, usually to QDrag::setMimeData.
QMimeData *MakeDragDataOf(const QString &source, const char *mime) {
    auto *d = new QMimeData;
    d->setData(mime, source.toUtf8());
    return d;
}

TDragTree::TDragTree(const Options &options, QWidget *parent) : QTreeView(parent), Options_(options) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

void TDragTree::SetUpAsSortedList() {
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(0, Qt::AscendingOrder);
    header()->setStretchLastSection(false);
}

TDropMode TDragTree::DropModeAt(const QPoint &pos, QModelIndex *target) const {
    const QModelIndex i = indexAt(pos);
    // Column 0 stands for the row whichever column is under the cursor; over empty space the
    // target is invalid.
    if (target)
        *target = i.sibling(i.row(), 0);
    if (!i.isValid())
        return TDropMode::Nowhere;
    const QRect r = visualRect(i);
    // A 20-pixel row with divisor 4 has 5-pixel bands: offsets 0-4 give Above, 5-14 On, 15-19
    // Below. A 40-pixel row would get 10, cut to EdgeMax 8. EdgeMax must not be below 2, or
    // std::clamp is undefined.
    const int margin = std::clamp(static_cast<int>(r.height() / Options_.EdgeDivisor), 2, Options_.EdgeMax);
    if (pos.y() - r.top() < margin)
        return TDropMode::Above;
    if (r.bottom() - pos.y() < margin)
        return TDropMode::Below;
    return TDropMode::On;
}

QModelIndexList TDragTree::SelectedRows() const {
    QModelIndexList rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &i : selectionModel()->selectedIndexes())
        if (i.column() == 0)
            rows.push_back(i);
    // The row numbers from the root down; compared lexicographically, {0} precedes {0, 2}, which
    // precedes {1}, so a parent comes before its children.
    auto path = [](QModelIndex i) {
        std::vector<int> p;
        for (; i.isValid(); i = i.parent())
            p.insert(p.begin(), i.row());
        return p;
    };
    std::sort(rows.begin(), rows.end(), [&](const QModelIndex &a, const QModelIndex &b) { return path(a) < path(b); });
    return rows;
}

bool TDragTree::accepts(QDropEvent *event, QString *source, QModelIndex *target, TDropMode *mode) const {
    *source = DragSourceOf(event->mimeData(), Options_.Mime);
    *mode = DropModeAt(event->position().toPoint(), target);
    return !source->isEmpty() && DragOver && DragOver(*source, *target, *mode);
}

void TDragTree::dragEnterEvent(QDragEnterEvent *event) {
    if (DragSourceOf(event->mimeData(), Options_.Mime).isEmpty()) {
        event->ignore();
        return;
    }
    QTreeView::dragEnterEvent(event);
    // Comes after the base call, which ignores the event when the model does not take this type.
    event->accept();
}

void TDragTree::dragMoveEvent(QDragMoveEvent *event) {
    // The base class scrolls, opens a collapsed node under the cursor and draws the indicator.
    QTreeView::dragMoveEvent(event);
    QString source;
    QModelIndex target;
    TDropMode mode;
    if (accepts(event, &source, &target, &mode)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TDragTree::dropEvent(QDropEvent *event) {
    QString source;
    QModelIndex target;
    TDropMode mode;
    const bool ok = accepts(event, &source, &target, &mode);
    // The drag's end: the indicator and the auto-expansion stop.
    setState(NoState);
    viewport()->update();
    if (!ok) {
        event->ignore();
        return;
    }
    // QAbstractItemView removes the dragged rows itself when a drag ends as MoveAction; the
    // default CopyAction prevents that.
    event->setDropAction(Options_.ReportedAction);
    event->accept();
    if (Drop)
        Drop(source, target, mode);
}

void TDragTree::keyPressEvent(QKeyEvent *event) {
    if (KeyDown && KeyDown(event))
        return;
    QTreeView::keyPressEvent(event);
}
