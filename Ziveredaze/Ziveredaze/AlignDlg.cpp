/*
 * Builds a small tool window whose buttons align the controls selected in the form designer. One
 * static table of rules drives it: the constructor walks the table and derives each button's name,
 * hint, icon and click action from an entry, so the table order is also the order on screen. A
 * click looks up the current designer at that moment and hands it the entry's two rules; without a
 * current designer nothing happens.
 */
#include "AlignDlg.h"

#include "EditDesigner.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>

namespace {

using platform::AlignRule;

// A small glyph of the rule: two blocks and the line they keep to.
QIcon glyphOf(AlignRule h, AlignRule v) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // A rule acts on one axis and leaves the other at NoChange. The picture is worked out for the
    // horizontal case and turned for the vertical one.
    const bool horizontal = h != AlignRule::NoChange;
    const AlignRule r = horizontal ? h : v;
    // Blocks along the cross axis: sizes 10 and 6 of the aligned axis.
    QRect a(0, 3, 10, 5), b(0, 12, 6, 5);
    switch (r) {
    case AlignRule::LeftTop: a.moveLeft(4); b.moveLeft(4); break;
    case AlignRule::RightBottom: a.moveRight(15); b.moveRight(15); break;
    // The blocks are 10 and 6 wide, so left edges at 5 and 7 put both middles at 10, where the
    // line is drawn.
    case AlignRule::Center: a.moveLeft(5); b.moveLeft(7); break;
    case AlignRule::CenterInWindow: a.moveLeft(5); b.moveLeft(7); break;
    case AlignRule::SpaceEqually: a = QRect(2, 7, 4, 6); b = QRect(14, 7, 4, 6); break;
    default: break;
    }
    // The matrix below swaps x and y: the line from (3,1) to (3,18) becomes one from (1,3) to
    // (18,3), so the mark of a left edge turns into that of a top edge.
    QTransform t;
    if (!horizontal)
        t = QTransform(0, 1, 1, 0, 0, 0); // the same picture mirrored onto the other axis
    p.setTransform(t);
    p.setPen(Qt::black);
    p.setBrush(QColor(0x40, 0x70, 0xC0));
    p.drawRect(a);
    p.drawRect(b);
    p.setPen(QPen(Qt::darkRed, 1));
    switch (r) {
    case AlignRule::LeftTop: p.drawLine(3, 1, 3, 18); break;
    case AlignRule::RightBottom: p.drawLine(16, 1, 16, 18); break;
    case AlignRule::Center: p.drawLine(10, 1, 10, 18); break;
    case AlignRule::CenterInWindow:
        p.drawLine(10, 1, 10, 18);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
        p.drawRect(0, 0, 19, 19);
        break;
    case AlignRule::SpaceEqually: p.drawLine(10, 4, 10, 16); break;
    default: break;
    }
    return QIcon(pm);
}

} // namespace

// Five horizontal rules come first, then their five vertical counterparts in the same order. The
// grid and the SpdBtn names depend on this order.
const QList<TfrmAlign::Rule> &TfrmAlign::Rules() {
    static const QList<Rule> rules = {
        {"Выровнять по левому краю", AlignRule::LeftTop, AlignRule::NoChange},
        {"Выровнять горизонтальные центры", AlignRule::Center, AlignRule::NoChange},
        {"Расположить в центре окна по горизонтали", AlignRule::CenterInWindow, AlignRule::NoChange},
        {"Расположить на равном расстоянии по горизонтали", AlignRule::SpaceEqually, AlignRule::NoChange},
        {"Выровнять по правому краю", AlignRule::RightBottom, AlignRule::NoChange},
        {"Выровнять по верхнему краю", AlignRule::NoChange, AlignRule::LeftTop},
        {"Выровнять вертикальные центры", AlignRule::NoChange, AlignRule::Center},
        {"Расположить в центре окна по вертикали", AlignRule::NoChange, AlignRule::CenterInWindow},
        {"Расположить на равном расстоянии по вертикали", AlignRule::NoChange, AlignRule::SpaceEqually},
        {"Выровнять по нижнему краю", AlignRule::NoChange, AlignRule::RightBottom},
    };
    return rules;
}

TfrmAlign::TfrmAlign(QWidget *parent) : QDialog(parent, Qt::Tool) {
    setObjectName("frmAlign");
    setWindowTitle("Выравнивание");
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    int i = 0;
    for (const Rule &r : Rules()) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString("SpdBtn%1").arg(i + 1));
        b->setToolTip(QString::fromUtf8(r.hint));
        b->setIcon(glyphOf(r.horizontal, r.vertical));
        b->setIconSize(QSize(20, 20));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        const Rule rule = r;
        connect(b, &QToolButton::clicked, this, [rule] {
            if (TfrmEditDesigner *d = CurrentEditDesigner())
                d->Designer.alignSelection(rule.horizontal, rule.vertical);
        });
        // Five to a row: entry 7, centring in the window vertically, lands in row 1, column 2,
        // right below entry 2, its horizontal counterpart.
        grid->addWidget(b, i / 5, i % 5);
        Buttons << b;
        ++i;
    }
    // Comes after the loop, because the size hint depends on the buttons already in the grid.
    setFixedSize(sizeHint());
}

void TfrmAlign::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}
