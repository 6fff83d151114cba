#pragma once
// Cells of item views kept as pictures: a view showing a cell again, or another view the same
// cell, copies the cell's pixels instead of drawing it. For the tables of mimic objects, whose
// cells change with the values and take the same few texts again and again. GUI thread only.
#include <QEvent>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>

class QAbstractItemView;
class QPaintEvent;
class QPainter;

namespace JVMOI {

// Draws the cell through paint, or copies the picture kept of the same cell drawn before. A
// picture is used where the pixels under the cell are its view's plain background and the painter
// paints a 32-bit image at whole pixels; it is keyed by the option (size, state, features,
// alignment, font, colours, background brush), the painter's state and the view's style, and by
// what, which names whatever else the picture shows: the drawing's kind and the cell's text.
void PaintViewCell(QPainter *painter, const QStyleOptionViewItem &option, const QString &what,
                   const std::function<void(QPainter *)> &paint);
// Whether the pictures are kept (the default), or every cell is drawn each time.
void SetViewCellsKept(bool kept);

// The standard delegate, its cells drawn through PaintViewCell.
class TKeptCellsDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// What a view painted through PaintKeptCells keeps between its paints.
class TKeptCellsState {
  public:
    TKeptCellsState();
    ~TKeptCellsState();
    TKeptCellsState(const TKeptCellsState &) = delete;
    TKeptCellsState &operator=(const TKeptCellsState &) = delete;
    // The viewport was made opaque to Qt here (WA_OpaquePaintEvent), so that its plain background
    // is filled by PaintKeptCells, only where no cell's picture goes.
    bool ownFill = false;
    struct Cells;
    std::unique_ptr<Cells> cells;
};

// Paints a view's viewport from kept pictures of its whole cells (a cell with its grid lines): a
// cell shown before with the same data, size, place and look, in this view or another, is copied.
// The cells not kept yet the view draws itself through paint (given an event of their part, or the
// whole event where pictures cannot stand for its drawing), and they are kept from what it drew.
// Used where the viewport shows nothing but cells: a table without spans or dashed grid lines, or a
// tree of top-level rows without root decoration; nothing selected, no focus on a current cell, no
// alternating rows. The cells are keyed by the roles QStyledItemDelegate draws from (text, icon,
// check state, alignment, font, colours) and the flags, so the view's delegate must draw from those
// only; a cell's key is kept until the model signals a change of the cell (dataChanged) or of its
// rows, columns or layout, as every model does for its views. option is the view's item option;
// plain tells that the view is in no state (editing, dragging) and draws no cell as under the
// pointer. SetViewCellsKept(false) turns it off too.
void PaintKeptCells(QAbstractItemView *view, QPaintEvent *event, const QStyleOptionViewItem &option, bool plain,
                    TKeptCellsState &state, const std::function<void(QPaintEvent *)> &paint);
// Makes the viewport opaque to Qt where its background is a plain opaque colour that
// PaintKeptCells fills itself, or gives the filling back to Qt (state.ownFill).
void KeepViewportFill(QAbstractItemView *view, TKeptCellsState &state);

// A view whose viewport is painted through PaintKeptCells.
template <typename View>
class TKeptCellsView : public View {
  public:
    using View::View;

  protected:
    bool viewportEvent(QEvent *event) override {
        // The view marks the cell under a pointer that moved or pressed over it, until it leaves.
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::HoverEnter:
        case QEvent::HoverMove: pointed_ = true; break;
        case QEvent::Leave:
        case QEvent::HoverLeave: pointed_ = false; break;
        default: break;
        }
        const bool handled = View::viewportEvent(event);
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
            event->type() == QEvent::Polish)
            KeepViewportFill(this, state_);
        return handled;
    }
    void paintEvent(QPaintEvent *event) override {
        QStyleOptionViewItem option;
        this->initViewItemOption(&option);
        PaintKeptCells(this, event, option, this->state() == View::NoState && !pointed_, state_,
                       [this](QPaintEvent *e) { View::paintEvent(e); });
    }

  private:
    bool pointed_ = false;
    TKeptCellsState state_;
};

} // namespace JVMOI
