#pragma once
// A run-time form designer over Qt widgets. Attached to a design surface, whose direct child
// widgets are the designed controls, it takes every mouse and key event of the surface and its
// descendants while active: it selects, moves and resizes the controls, draws handles and
// outlines on a transparent overlay above them and tells its owner what happened. It keeps no
// undo of its own.
#include <QColor>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class QKeyEvent;
class QMimeData;
class QMouseEvent;


namespace platform {

// The drag format of a palette node: the class GUID as braced text.
inline constexpr const char *kDesignerClassMime = "application/x-veran-mnemo-class";

// Widgets carrying this dynamic property set to true (direct children of the surface) are not
// designed: they keep their own input (the owner's own handles, for instance).
inline constexpr const char *kDesignerPassThrough = "designerPassThrough";

class DesignerOverlay;

// How the selected controls are aligned along one axis. The numbers are the choice codes of the
// HMI's alignment dialog (0 to 4); centring in the surface follows them.
enum class AlignRule {
    NoChange = 0,
    LeftTop = 1,      // the smallest left (top) edge of the selection
    RightBottom = 2,  // the largest right (bottom) edge
    Center = 3,       // the centre of the selection's bounding box
    SpaceEqually = 4, // in their order, equal gaps from the smallest start to the largest end
    CenterInWindow = 5 // the selection's bounding box centred in the surface, moved as a whole
};

class Designer : public QObject {
    Q_OBJECT
  public:
    explicit Designer(QObject *parent = nullptr);
    ~Designer() override;

    // Attaches to a surface (nullptr detaches); the designer starts inactive.
    void setSurface(QWidget *surface);
    QWidget *surface() const { return surface_; }
    // Deactivating clears the selection and gives the controls their input back.
    void setActive(bool active);
    bool isActive() const { return active_; }

    // Grid snapping; the designer never draws a grid.
    bool SnapToGrid = false;
    int GridSizeX = 8;
    int GridSizeY = 8;
    // Handle colours: single selection, markers of a multiple selection, surface without focus.
    QColor HandleColor = Qt::white;
    QColor MultiSelectColor = QColor(0xC0, 0xC0, 0xC0);
    QColor InactiveColor = Qt::white;
    int HandleSize = 6;

    // The designed controls, back to front.
    QList<QWidget *> controls() const;
    // The control (direct child of the surface) at a surface point, or nullptr.
    QWidget *controlAt(QPoint surfacePoint) const;

    // Selection, in the order it was made; it may hold the surface itself.
    QList<QWidget *> selection() const;
    int selectionCount() const { return static_cast<int>(selection_.size()); }
    bool isSelected(const QWidget *w) const;
    void select(QWidget *w);
    void unselect(QWidget *w);
    void setSelection(const QList<QWidget *> &widgets);
    void clearSelection();
    void selectAll();
    // Selection changes between these two raise one change event at the end.
    void holdUpdates();
    void releaseUpdates();

    // Aligns the selected controls (never the surface); modified() when one moved.
    void alignSelection(AlignRule horizontal, AlignRule vertical);
    // The same with the choice codes of AlignRule; an unknown code changes nothing on its axis.
    void alignSelection(int horizontal, int vertical);
    // Deletes the selected controls (the surface is only unselected); modified() when one went.
    void deleteSelection();
    // Whether Delete (without modifiers) deletes the selection; the owner's keyDown comes first.
    bool DeleteOnKey = false;

    // The hint while pointing (what the owner gave for the control), moving or sizing.
    QString currentHint() const { return hint_; }
    // True while a move, resize or rubber band is under way.
    bool isDragging() const { return drag_ != DragKind::None; }
    // The rectangles of a drag under way, in surface coordinates (outlines or the band).
    QList<QRect> dragRects() const;

    // The outlines and handles drawn over the controls (for the owner's screenshots).
    QWidget *overlay() const;

  signals:
    // Controls were moved or resized by the designer.
    void modified();
    void selectionChanged();
    // The owner's text for the hint of a control.
    void controlHint(QWidget *control, QString *text);
    // A key, before the designer acts on it; setting *handled consumes it.
    void keyDown(QKeyEvent *event, bool *handled);
    // control is nullptr on free surface.
    void doubleClicked(QWidget *control, QPoint surfacePoint);
    void dragOver(const QMimeData *data, QPoint surfacePoint, bool *accept);
    void dropped(const QMimeData *data, QPoint surfacePoint);
    void contextMenu(QWidget *control, QPoint surfacePoint, QPoint globalPoint);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    enum class DragKind { None, Pending, Move, Resize, Band };
    friend class DesignerOverlay;

    void watch(QObject *o);
    void unwatch(QObject *o);
    bool passesThrough(const QObject *o) const;
    QWidget *topControlOf(QObject *o) const;
    QPoint toSurface(QObject *o, QPoint p) const;
    bool handleMouse(QObject *watched, QMouseEvent *e);
    void handleKey(QKeyEvent *e);
    int handleAt(QPoint p) const;
    QRect resizedRect(QPoint p) const;
    QPoint snappedDelta(QPoint delta) const;
    void finishDrag(bool apply);
    void changed();
    void updateOverlay();
    void prune();

    QPointer<QWidget> surface_;
    QPointer<DesignerOverlay> overlay_;
    bool active_ = false;
    QList<QPointer<QWidget>> selection_;
    int hold_ = 0;
    bool pendingChange_ = false;
    QString hint_;

    DragKind drag_ = DragKind::None;
    QPoint dragStart_;
    QPoint dragNow_;
    int handle_ = -1;
    QPointer<QWidget> anchor_;
    QRect startRect_;
    bool bandAdds_ = false;
};

} // namespace platform
