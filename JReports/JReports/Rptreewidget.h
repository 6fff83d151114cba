#pragma once
// The tree of the two tree windows: items moved by internal drag and drop under the window's own
// drop rules, drags onto other widgets (the template grid), and line hints for texts wider than
// their column. The hints are plain text.
#include <QTreeWidget>
#include <functional>

namespace jreports {

// The mime type of a drag that starts in one of the trees.
inline const QString kTreeItemMimeType = QStringLiteral("application/x-veran-jreports-item");

class TRpTreeWidget : public QTreeWidget {
    Q_OBJECT
  public:
    explicit TRpTreeWidget(QWidget *parent = nullptr);

    // The drag source (the item selected when the drag started) while a drag is on.
    QTreeWidgetItem *dragSource() const { return dragSource_; }
    bool dragsAllowed = true;
    // The window's drop rules and the drop itself; a drop onto another item of this tree only.
    std::function<bool(QTreeWidgetItem *source, QTreeWidgetItem *target)> canDrop;
    std::function<void(QTreeWidgetItem *source, QTreeWidgetItem *target)> drop;
    std::function<void(QTreeWidgetItem *source)> dragStarted;
    std::function<void()> dragEnded;
    // The hint of a point of an item (empty for none).
    std::function<QString(QTreeWidgetItem *item, int column)> lineHint;

    // The drag over and the drop onto an item as they come from a person's mouse (tests use them).
    bool acceptsDrop(QTreeWidgetItem *target) const;
    bool dropOn(QTreeWidgetItem *target);
    void beginDrag(QTreeWidgetItem *source);
    void endDrag();

  protected:
    void startDrag(Qt::DropActions supported) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool viewportEvent(QEvent *event) override;

  private:
    QTreeWidgetItem *dragSource_ = nullptr;
};

} // namespace jreports
