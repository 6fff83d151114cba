#pragma once
// The journal and filter trees of the journals frame: a flat QTreeWidget whose rows are reordered
// by dragging one onto another inside the tree. The tree never moves a row itself: it asks the
// frame whether the drop is allowed and hands it the two positions, and the frame moves the row
// once the database holds the new order.
#include <QTreeWidget>
#include <functional>

class OrderTree : public QTreeWidget {
    Q_OBJECT
  public:
    explicit OrderTree(QWidget *parent = nullptr);

    // Whether the row at 'from' may be dropped onto the row at 'to' (positions from 0).
    std::function<bool(int from, int to)> DragOver;
    std::function<void(int from, int to)> Drop;
    // Answers true when it handled the key (the key is then consumed).
    std::function<bool(QKeyEvent *)> KeyDown;
    // Dragging inside the tree on or off.
    void SetDragEnabled(bool enabled);

  protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    // The positions of the dragged row and of the row under pos; false when the drag is not ours.
    bool positions(const QPoint &pos, QObject *source, int &from, int &to) const;
};
