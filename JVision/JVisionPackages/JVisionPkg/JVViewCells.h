#pragma once
// Cells of item views kept as pictures: a view showing a cell again, or another view the same
// cell, copies the cell's pixels instead of drawing it. For the tables of mimic objects, whose
// cells change with the values and take the same few texts again and again. GUI thread only.
#include <QString>
#include <QStyledItemDelegate>
#include <functional>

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

} // namespace JVMOI
