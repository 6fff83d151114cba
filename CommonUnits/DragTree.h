#pragma once
// A tree view of the configurators whose drags carry a program's private type and whose drops the
// window decides while the cursor hovers: DragOver answers whether the drop is accepted, Drop
// performs it. The window changes the model itself; the view never moves rows on its own.
#include <QModelIndex>
#include <QString>
#include <QTreeView>
#include <functional>

class QMimeData;
class QKeyEvent;

// Where a drop lands relative to the node under the cursor.
enum class TDropMode { Nowhere, Above, On, Below };

// The source name a drag of the given private type carries, empty for any other drag.
QString DragSourceOf(const QMimeData *data, const char *mime);
QMimeData *MakeDragDataOf(const QString &source, const char *mime);

class TDragTree : public QTreeView {
    Q_OBJECT
  public:
    // How a drop is told apart from a drop above or below a row: the edge band is the row's
    // height divided by edgeDivisor, clamped to [2, edgeMax] pixels. The drop action reported
    // back to the drag's source is reportedAction.
    struct Options {
        const char *Mime = "";
        double EdgeDivisor = 4;
        int EdgeMax = 8;
        Qt::DropAction ReportedAction = Qt::CopyAction;
    };
    explicit TDragTree(const Options &options, QWidget *parent = nullptr);

    std::function<bool(const QString &source, const QModelIndex &target, TDropMode mode)> DragOver;
    std::function<void(const QString &source, const QModelIndex &target, TDropMode mode)> Drop;
    // Answers true when it handled the key.
    std::function<bool(QKeyEvent *)> KeyDown;

    // A flat list of rows: several selected at once, sorted by a click on the header, the first
    // column ascending at first. Called once the model is set.
    void SetUpAsSortedList();

    TDropMode DropModeAt(const QPoint &pos, QModelIndex *target) const;
    // The selected rows (column 0) in tree order.
    QModelIndexList SelectedRows() const;

  protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    bool accepts(QDropEvent *event, QString *source, QModelIndex *target, TDropMode *mode) const;
    Options Options_;
};
