// Views painted from kept cell pictures: for every look of a table and a tree (check boxes, icons,
// colours, fonts, word wrap, grid, cells cut by the viewport's edge, hidden columns, right to left,
// selection and focus), and after each change of what a cell shows, the viewport's pixels are the
// ones the view draws itself, rendered and on the screen, on both image formats; and a cell shown
// again is copied, not drawn.
#include "JVViewCells.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The standard delegate, counting the cells it draws.
class CountingDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The count goes up before the standard drawing, so each cell the view hands to its delegate
    // adds one, while a cell shown without the delegate leaves the count as it was.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        ++drawn;
        QStyledItemDelegate::paint(painter, option, index);
    }
    // Mutable because paint() is const. It is never reset: a test takes its value between two
    // repaints and compares.
    mutable int drawn = 0;
};

// One icon per colour, the same for every view.
QIcon swatch(QColor c) {
    // Kept for the whole run and keyed by the colour with its alpha. Copies of a QIcon share their
    // data and cacheKey(), so two tables asking for Qt::darkGreen hold the same icon, not two
    // icons with equal pixels.
    static std::map<QRgb, QIcon> made;
    if (const auto it = made.find(c.rgba()); it != made.end())
        return it->second;
    QPixmap p(12, 12);
    p.fill(c);
    QPainter q(&p);
    q.drawLine(0, 0, 11, 11);
    // The painter has to end before the pixmap is copied into the icon, so that the icon gets a
    // finished picture.
    q.end();
    return made[c.rgba()] = QIcon(p);
}

class KeptCellsView : public ::testing::Test {
  protected:
    // The switch belongs to no view or window, so a value left off by one test would reach the
    // next one.
    void TearDown() override { JVMOI::SetViewCellsKept(true); }

    // The viewport rendered into an image, drawn by the view or from the kept pictures.
    static QImage rendered(QAbstractItemView *v, bool kept, QImage::Format format) {
        // The switch is on again before returning, so a caller finds kept pictures enabled
        // whatever it asked for here.
        JVMOI::SetViewCellsKept(kept);
        QImage img(v->viewport()->size(), format);
        // A new QImage holds undefined pixels. The fill makes the places that nobody paints equal
        // in both pictures, and a cell missing from one of them stands out in magenta.
        img.fill(Qt::magenta);
        // render() paints before it returns, so the whole drawing happens under the switch value
        // set above.
        v->viewport()->render(&img);
        JVMOI::SetViewCellsKept(true);
        return img;
    }
    // The viewport repainted on the screen.
    static QImage onScreen(QWidget *window, QAbstractItemView *v, bool kept) {
        JVMOI::SetViewCellsKept(kept);
        // repaint() paints at once, where update() would only queue the painting until after the
        // switch is back on.
        v->viewport()->repaint();
        JVMOI::SetViewCellsKept(true);
        // The grab shows the whole window, so the viewport's rectangle is taken in window
        // coordinates: layout margins, the view's frame and a visible header all shift it from the
        // corner.
        const QRect r(v->viewport()->mapTo(window, QPoint(0, 0)), v->viewport()->size());
        return window->screen()->grabWindow(window->winId()).toImage().copy(r);
    }
    // Kept pictures made and copied look as the view's own drawing.
    static void expectAsDrawn(QWidget *window, QAbstractItemView *v) {
        // One format has no alpha channel and the other has one. Within a format the reference
        // comes first with pictures off, then two passes with them on: the first may have to make
        // pictures, the second finds them made.
        for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            const QImage drawn = rendered(v, false, format);
            EXPECT_EQ(rendered(v, true, format), drawn) << "made, format " << format;
            EXPECT_EQ(rendered(v, true, format), drawn) << "copied, format " << format;
        }
        // The screen is compared apart from the images, because there the painting goes through
        // the window's own store and not into a QImage of a chosen format.
        const QImage drawn = onScreen(window, v, false);
        EXPECT_EQ(onScreen(window, v, true), drawn) << "made on the screen";
        EXPECT_EQ(onScreen(window, v, true), drawn) << "copied on the screen";
    }

    // Members are destroyed in reverse order: the model goes first, while the view still lives,
    // and then the window deletes the view as its child. That is why the view is a plain pointer
    // and needs no delete.
    struct Table {
        QWidget window;
        QStandardItemModel model{6, 3};
        JVMOI::TKeptCellsView<QTableView> *view;
        CountingDelegate *delegate;
        // Six rows of 34 need 204 pixels, and a height of 170 less the two margins of 3 leaves at
        // most 164, so the fifth row (136 to 170) is cut. With (230, 20) the rows need 5 * 34 + 20
        // = 190 of at most 224 and all fit.
        explicit Table(int height = 170, int lastRowHeight = 34) {
            auto *layout = new QVBoxLayout(&window);
            layout->setContentsMargins(3, 3, 3, 3);
            view = new JVMOI::TKeptCellsView<QTableView>(&window);
            layout->addWidget(view);
            view->setModel(&model);
            // setItemDelegate() does not take ownership, so the view is given as the parent to
            // delete the delegate.
            delegate = new CountingDelegate(view);
            view->setItemDelegate(delegate);
            view->setFocusPolicy(Qt::NoFocus); // a view taking the focus gets a current cell
            view->setWordWrap(true);
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
            view->verticalHeader()->hide();
            view->horizontalHeader()->hide();
            view->setColumnWidth(0, 40);
            view->setColumnWidth(1, 150);
            view->setColumnWidth(2, 60);
            for (int r = 0; r < 6; ++r) {
                model.setItem(r, 0, new QStandardItem(QString::number(r * 7)));
                model.item(r, 0)->setTextAlignment(Qt::AlignCenter);
                // Much longer than the 150 pixels of its column, so word wrap, eliding and the
                // column's width all change what this cell shows.
                model.setItem(r, 1, new QStandardItem(QStringLiteral("Длинное сообщение %1, перенесённое по словам").arg(r)));
                auto *check = new QStandardItem(QStringLiteral("%1.50").arg(r));
                check->setCheckable(true);
                check->setCheckState(r % 2 ? Qt::Checked : Qt::Unchecked);
                model.setItem(r, 2, check);
                view->setRowHeight(r, 34);
            }
            // Rows 1 to 5 each get one special look: background, foreground, icon, bold font,
            // disabled cell. Row 0 stays plain, and many of the test's steps change it.
            model.item(1, 0)->setBackground(QColor(255, 128, 128));
            model.item(2, 1)->setForeground(QColor(0, 0, 200));
            model.item(3, 0)->setIcon(swatch(Qt::darkGreen));
            QFont bold = view->font();
            bold.setBold(true);
            model.item(4, 1)->setFont(bold);
            model.item(5, 0)->setEnabled(false);
            view->setRowHeight(5, lastRowHeight);
            window.resize(300, height); // by default the last rows cut by the viewport's edge
            window.show();
            // A grab from the screen needs the window to be exposed. EXPECT is used because the
            // ASSERT macros return from the function and cannot stand in a constructor.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        }
    };

    struct Tree {
        QWidget window;
        JVMOI::TKeptCellsView<QTreeWidget> *view;
        CountingDelegate *delegate;
        Tree() {
            auto *layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            view = new JVMOI::TKeptCellsView<QTreeWidget>(&window);
            layout->addWidget(view);
            delegate = new CountingDelegate(view);
            view->setItemDelegate(delegate);
            view->setFocusPolicy(Qt::NoFocus);
            view->setRootIsDecorated(false);
            view->setColumnCount(5);
            view->setHeaderLabels({QString(), QString(), QStringLiteral("I"), QStringLiteral("U"), QStringLiteral("P")});
            // An invalid QColor means no tint, so rows 0 and 4 show the view's base colour and
            // rows 1 to 3 their own.
            const QColor tints[5] = {QColor(), QColor(255, 255, 128), QColor(128, 255, 128), QColor(255, 128, 128), QColor()};
            for (int r = 0; r < 5; ++r) {
                auto *item = new QTreeWidgetItem(view);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                item->setCheckState(0, r == 2 ? Qt::Unchecked : Qt::Checked);
                // The index wraps: row 3 shows the Greek letter and row 4 shows "A" again, the
                // same text as row 0.
                item->setText(1, QStringLiteral("ABCΣ").mid(r % 4, 1));
                for (int c = 1; c < 5; ++c) {
                    item->setTextAlignment(c, Qt::AlignCenter);
                    if (tints[r].isValid())
                        item->setBackground(c, tints[r]);
                }
                // The number is 220 + r + c, so equal texts meet different tints: row 0, column 3
                // and row 1, column 2 both show "223.00", one untinted and one yellow. A picture
                // chosen by the text alone would be wrong for one of them.
                for (int c = 2; c < 5; ++c)
                    item->setText(c, r == 3 && c == 4 ? QStringLiteral("5.00*") : QStringLiteral("%1.00").arg(220 + r + c));
                // The width of 0 leaves the columns to the header's section sizes; the hint
                // matters for the row's height.
                for (int c = 0; c < 5; ++c)
                    item->setSizeHint(c, QSize(0, 24));
            }
            view->setColumnWidth(0, 30);
            view->setColumnWidth(1, 30);
            // The header is a widget beside the viewport, so its icon is not among the compared
            // pixels.
            view->headerItem()->setIcon(2, swatch(Qt::red));
            window.resize(260, 150);
            window.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        }
    };
};

// Every look and change of a table's cells.
TEST_F(KeptCellsView, TableLooksAsDrawn) {
    // The steps run in order on one table and their effects add up, so a step's place in the list
    // matters. "text back", for example, restores the "0" that row 0 was built with, after "new
    // text" has shown "12" in the same cell.
    const std::vector<std::pair<const char *, std::function<void(Table &)>>> steps = {
        {"as built", [](Table &) {}},
        {"new text", [](Table &t) { t.model.item(0, 0)->setText(QStringLiteral("12")); }},
        {"text back", [](Table &t) { t.model.item(0, 0)->setText(QStringLiteral("0")); }},
        {"check state", [](Table &t) { t.model.item(0, 2)->setCheckState(Qt::Checked); }},
        {"background", [](Table &t) { t.model.item(0, 1)->setBackground(QColor(255, 255, 128)); }},
        {"foreground", [](Table &t) { t.model.item(0, 1)->setForeground(QColor(200, 0, 0)); }},
        {"icon", [](Table &t) { t.model.item(3, 0)->setIcon(swatch(Qt::blue)); }},
        {"alignment", [](Table &t) { t.model.item(0, 0)->setTextAlignment(Qt::AlignRight | Qt::AlignBottom); }},
        {"item font", [](Table &t) {
             // Starting from the view's font, only the slant differs from the neighbouring cells,
             // while the text stays the same.
             QFont f = t.view->font();
             f.setItalic(true);
             t.model.item(2, 1)->setFont(f);
         }},
        {"disabled item", [](Table &t) { t.model.item(0, 0)->setEnabled(false); }},
        {"view font", [](Table &t) {
             QFont f = t.view->font();
             f.setPointSize(f.pointSize() + 2);
             t.view->setFont(f);
         }},
        {"palette", [](Table &t) {
             // Cells without brushes of their own depend on these two colours; cell (1, 0) keeps
             // its background and cell (2, 1) its text colour.
             QPalette p = t.view->palette();
             p.setColor(QPalette::Base, QColor(240, 240, 200));
             p.setColor(QPalette::Text, QColor(60, 0, 0));
             t.view->setPalette(p);
         }},
        {"grid colour", [](Table &t) { t.view->setStyleSheet(QStringLiteral("QTableView { gridline-color: #c04000; }")); }},
        {"no grid", [](Table &t) { t.view->setShowGrid(false); }},
        {"grid again", [](Table &t) { t.view->setShowGrid(true); }},
        {"no word wrap", [](Table &t) { t.view->setWordWrap(false); }},
        {"elided", [](Table &t) { t.view->setTextElideMode(Qt::ElideLeft); }},
        {"column width", [](Table &t) { t.view->setColumnWidth(1, 110); }},
        {"row height", [](Table &t) { t.view->setRowHeight(0, 20); }},
        {"hidden column", [](Table &t) { t.view->setColumnHidden(0, true); }},
        {"column shown", [](Table &t) { t.view->setColumnHidden(0, false); }},
        {"scrolled by pixels", [](Table &t) {
             // The scroll modes come before the values: per item, a bar's value counts rows or
             // columns and the first cell in sight starts at the viewport's edge, while per pixel
             // it can be cut there.
             t.view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
             t.view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
             t.view->setColumnWidth(1, 300);
             t.view->verticalScrollBar()->setValue(13);
             t.view->horizontalScrollBar()->setValue(7);
         }},
        {"right to left", [](Table &t) { t.view->setLayoutDirection(Qt::RightToLeft); }},
        {"left to right", [](Table &t) { t.view->setLayoutDirection(Qt::LeftToRight); }},
        {"window off", [](Table &t) { t.view->setEnabled(false); }},
        {"window on", [](Table &t) { t.view->setEnabled(true); }},
        {"row selected", [](Table &t) { t.view->selectRow(2); }},
        {"nothing selected", [](Table &t) { t.view->clearSelection(); }},
        {"current cell with focus", [](Table &t) {
             // Making a cell current selects its row as well. clearSelection() drops the selection
             // but keeps the current index, so the current cell is tested without the selected
             // look.
             t.view->setCurrentIndex(t.model.index(1, 1));
             t.view->clearSelection();
             t.view->setFocusPolicy(Qt::StrongFocus);
             t.view->setFocus();
         }},
    };
    Table t;
    for (const auto &[name, step] : steps) {
        SCOPED_TRACE(name);
        step(t);
        // Lets posted layout and paint events run first, so that all the pictures compared below
        // are taken of the same settled state.
        QCoreApplication::processEvents();
        expectAsDrawn(&t.window, t.view);
    }
}

// Every look and change of a tree's cells (the metering-point table's kind).
TEST_F(KeptCellsView, TreeLooksAsDrawn) {
    // These steps add up on one tree as well: a hidden row, a moved column or a new font stays for
    // the steps after it.
    const std::vector<std::pair<const char *, std::function<void(Tree &)>>> steps = {
        {"as built", [](Tree &) {}},
        {"new values", [](Tree &t) {
             // Row 0 is left out and keeps "222.00", so changed and unchanged rows stand side by
             // side; row 3 becomes "3.25".
             for (int r = 1; r < 5; ++r)
                 t.view->topLevelItem(r)->setText(2, QStringLiteral("%1.25").arg(r));
         }},
        {"bad value mark", [](Tree &t) { t.view->topLevelItem(1)->setText(3, QStringLiteral("Ошибка")); }},
        {"row check", [](Tree &t) { t.view->topLevelItem(0)->setCheckState(0, Qt::Unchecked); }},
        {"row colour off", [](Tree &t) {
             // An empty brush takes the yellow tint off row 1, which falls back to the view's base
             // colour.
             for (int c = 0; c < 5; ++c)
                 t.view->topLevelItem(1)->setBackground(c, QBrush());
         }},
        {"column hidden", [](Tree &t) { t.view->setColumnHidden(0, true); }},
        {"column shown", [](Tree &t) { t.view->setColumnHidden(0, false); }},
        {"last column hidden", [](Tree &t) { t.view->setColumnHidden(4, true); }},
        {"row hidden", [](Tree &t) { t.view->topLevelItem(2)->setHidden(true); }},
        {"taller rows", [](Tree &t) {
             // The hint is raised for every column, as a row is as high as its tallest cell: 31 in
             // place of 24.
             for (int r = 0; r < 5; ++r)
                 for (int c = 0; c < 5; ++c)
                     t.view->topLevelItem(r)->setSizeHint(c, QSize(0, 31));
         }},
        {"font", [](Tree &t) {
             QFont f(QStringLiteral("Arial"));
             // A size in pixels does not depend on the screen's resolution, as one in points
             // would.
             f.setPixelSize(15);
             t.view->setFont(f);
         }},
        {"base colour", [](Tree &t) {
             // By now row 1 has lost its tint, so rows 0, 1 and 4 follow the new base colour and
             // row 3 keeps its own.
             QPalette p = t.view->palette();
             p.setColor(QPalette::Base, QColor(200, 230, 255));
             t.view->setPalette(p);
         }},
        {"header hidden", [](Tree &t) { t.view->setHeaderHidden(true); }},
        {"column moved", [](Tree &t) { t.view->header()->moveSection(3, 1); }},
        {"tree column moved", [](Tree &t) { t.view->header()->moveSection(0, 2); }},
        {"root decorated", [](Tree &t) { t.view->setRootIsDecorated(true); }},
        {"root plain, a child row", [](Tree &t) {
             // With the root undecorated, top-level rows have no indent, but the child row is
             // indented by one level, so the tree column's cells no longer start at the same place
             // in every row.
             t.view->setRootIsDecorated(false);
             auto *child = new QTreeWidgetItem(t.view->topLevelItem(1));
             child->setText(2, QStringLiteral("1.00"));
             t.view->topLevelItem(1)->setExpanded(true);
         }},
        {"collapsed", [](Tree &t) { t.view->topLevelItem(1)->setExpanded(false); }},
        {"cell selected", [](Tree &t) {
             t.view->setSelectionMode(QAbstractItemView::SingleSelection);
             t.view->topLevelItem(3)->setSelected(true);
         }},
    };
    Tree t;
    for (const auto &[name, step] : steps) {
        SCOPED_TRACE(name);
        step(t);
        QCoreApplication::processEvents();
        expectAsDrawn(&t.window, t.view);
    }
}

// Cells shown again are copied: once every cell has its picture the delegate draws nothing, in
// another view of the same look too; a look that pictures cannot stand for is drawn each time.
TEST_F(KeptCellsView, CellsShownAgainAreCopied) {
    Table a(230, 20); // every row inside the viewport
    // The picture is not used: this repaint is there to make the pictures of all the cells in
    // sight.
    onScreen(&a.window, a.view, true);
    // Counts from the table's construction, including any drawing done when the window was shown;
    // the checks below look at the growth from here.
    const int first = a.delegate->drawn;
    EXPECT_GT(first, 0);
    // Kept as the reference for the two later comparisons, with the restored text and with the
    // second table.
    const QImage fromA = onScreen(&a.window, a.view, true);
    EXPECT_EQ(a.delegate->drawn, first);
    // A value comes back: the cell is copied again.
    a.model.item(0, 0)->setText(QStringLiteral("99"));
    onScreen(&a.window, a.view, true);
    const int changed = a.delegate->drawn;
    EXPECT_GT(changed, first);
    // "0" is the text the cell was built with, so its picture exists already: the pixels match
    // fromA and the count stays at `changed`, although the cell showed "99" in between.
    a.model.item(0, 0)->setText(QStringLiteral("0"));
    EXPECT_EQ(onScreen(&a.window, a.view, true), fromA);
    EXPECT_EQ(a.delegate->drawn, changed);
    // A selected row: the view draws each time.
    a.view->selectRow(1);
    onScreen(&a.window, a.view, true);
    const int selected = a.delegate->drawn;
    EXPECT_GT(selected, changed);
    // Nothing changes between this repaint and the last one, so a higher count can only come from
    // cells drawn again instead of copied.
    onScreen(&a.window, a.view, true);
    EXPECT_GT(a.delegate->drawn, selected);
    a.view->clearSelection();
    // Another view of the same look copies the cells the first one drew.
    a.window.hide();
    // Built with the same arguments, so its cells have the same sizes, texts, fonts and icons. Its
    // delegate is new, and a count of 0 covers the window's first showing as well as the repaint.
    Table b(230, 20);
    EXPECT_EQ(onScreen(&b.window, b.view, true), fromA);
    EXPECT_EQ(b.delegate->drawn, 0);
}

} // namespace

namespace {

// A window with a patterned background that shows through wherever nothing covers it.
class PatternedWindow : public QWidget {
  protected:
    // Squares of 8 pixels alternate by the parity of (x + y) / 8: at (0, 0) it is 0 and at (8, 0)
    // it is 1. Background pixels taken from one square aside would have the wrong colour.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        for (int y = 0; y < height(); y += 8)
            for (int x = 0; x < width(); x += 8)
                p.fillRect(x, y, 8, 8, ((x + y) / 8) % 2 ? QColor(200, 210, 255) : QColor(250, 240, 200));
    }
};

// A sibling drawn over what lies under it: half-transparent bands and an outline (upright
// rectangles only: the edges of slanted or antialiased shapes change with the clip they are drawn in).
class Overlay : public QWidget {
  public:
    using QWidget::QWidget;
    // Half transparent on purpose: painted twice over the same pixels without what lies under it
    // being renewed, it would come out darker and show up as a difference. A step changes it, so
    // it is public.
    QColor colour{200, 0, 0, 120};

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // Bands of 7 pixels with gaps of 5, so the cells below are seen both through the colour
        // and directly. At a height of 90 the bands start at 4, 16 and so on up to 76.
        for (int y = 4; y < height() - 4; y += 12)
            p.fillRect(4, y, width() - 8, 7, colour);
        p.fillRect(width() / 2 - 2, 0, 5, height(), QColor(0, 0, 160, 160));
        p.setPen(QColor(0, 0, 160));
        // An outline one pixel wide reaches one pixel past the rectangle's width and height, so
        // both are reduced to keep it inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// The bounding rectangle of the pixels that differ (the whole picture for different sizes).
QRect differingPixels(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return a.rect() | b.rect();
    // One common format without alpha, so that only colours are compared, wherever the two
    // pictures come from.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    // Starts as a null rectangle, and uniting it with a pixel gives that pixel's rectangle. Equal
    // pictures therefore return QRect(), the value the test expects.
    QRect out;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c)
            if (x.pixel(c, r) != y.pixel(c, r))
                out |= QRect(c, r, 1, 1);
    return out;
}

// The window's pixels as the repaints left them (the window's own store), and the window drawn
// afresh into a picture of its own, every cell drawn by its view.
QImage storePixels(QWidget *window) { return window->screen()->grabWindow(window->winId()).toImage(); }
QImage drawnPixels(QWidget *window) {
    // Off for the grab alone: the window's own repaints between the steps have to run with
    // pictures on, or the test would compare the views' drawing with itself.
    JVMOI::SetViewCellsKept(false);
    const QImage drawn = window->grab().toImage();
    JVMOI::SetViewCellsKept(true);
    return drawn;
}

// Siblings created later lie above earlier ones, so the overlay and the cover, made last, are on
// top of both trees and the table.
struct Mimic {
    PatternedWindow window;
    JVMOI::TKeptCellsView<QTreeWidget> *tree;
    JVMOI::TKeptCellsView<QTreeWidget> *twin; // the same look beside it
    JVMOI::TKeptCellsView<QTableView> *table;
    QStandardItemModel model{40, 3};
    Overlay *overlay;
    QWidget *cover;
    // Shared by both trees so that they differ in nothing but their texts later on, their header
    // and their place.
    static void fill(QTreeWidget *t) {
        t->setFrameShape(QFrame::NoFrame);
        t->setRootIsDecorated(false);
        t->setFocusPolicy(Qt::NoFocus);
        t->setSelectionMode(QAbstractItemView::NoSelection);
        // Without scroll bars the viewport's size does not depend on the content, so hiding rows
        // or columns changes the cells and not the area they lie in.
        t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        t->setColumnCount(5);
        const QColor tints[4] = {QColor(), QColor(255, 255, 128), QColor(128, 255, 128), QColor(255, 128, 128)};
        for (int r = 0; r < 5; ++r) {
            auto *item = new QTreeWidgetItem(t);
            item->setText(0, QStringLiteral("ABCΣ-").mid(r, 1));
            for (int c = 0; c < 5; ++c) {
                item->setTextAlignment(c, Qt::AlignCenter);
                item->setSizeHint(c, QSize(0, 22));
                if (tints[r % 4].isValid())
                    item->setBackground(c, tints[r % 4]);
                // The numbers do not repeat within a tree: row 1, column 2 shows 200 + 5 + 2 =
                // "207.00". Column 0 keeps its letter.
                if (c > 0)
                    item->setText(c, QStringLiteral("%1.00").arg(200 + r * 5 + c));
            }
        }
        for (int c = 0; c < 5; ++c)
            t->setColumnWidth(c, 44);
    }
    Mimic() {
        window.resize(560, 330);
        tree = new JVMOI::TKeptCellsView<QTreeWidget>(&window);
        fill(tree);
        tree->setGeometry(10, 10, 230, 150);
        twin = new JVMOI::TKeptCellsView<QTreeWidget>(&window);
        fill(twin);
        twin->setHeaderHidden(true);
        twin->setGeometry(10, 170, 230, 130);
        table = new JVMOI::TKeptCellsView<QTableView>(&window);
        table->setModel(&model);
        table->setFocusPolicy(Qt::NoFocus);
        table->setSelectionMode(QAbstractItemView::NoSelection);
        table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < 3; ++c)
                model.setItem(r, c, new QStandardItem(QStringLiteral("%1:%2").arg(r).arg(c * 7)));
        table->setColumnWidth(1, 130);
        table->setGeometry(260, 10, 280, 300);
        // Over the tree and the table's edge: drawn over them; over the twin: an opaque cover.
        overlay = new Overlay(&window);
        // Spans x 150 to 299: the last 90 pixels of the tree, the patterned strip from 240 to 259
        // between the views, and the first 40 pixels of the table.
        overlay->setGeometry(150, 40, 150, 90);
        cover = new QWidget(&window);
        cover->setAutoFillBackground(true);
        QPalette p = cover->palette();
        p.setColor(QPalette::Window, QColor(30, 120, 30));
        cover->setPalette(p);
        // Spans x 180 to 269, so it hides 60 pixels of the twin's width and the table's first 10
        // as well.
        cover->setGeometry(180, 200, 90, 60);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // New values as a metering point gives them: texts set quietly, one change for the block.
    void values(QTreeWidget *t, int seed) {
        QAbstractItemModel *m = t->model();
        {
            // Each setText() would otherwise send its own dataChanged. The inner scope ends the
            // blocking before the emit below, which would be swallowed too if the blocker still
            // lived.
            const QSignalBlocker quiet(m);
            // For seed 1, cell (1, 1) gets 100 + (7 + 3 + 1) % 60 = "111.1". Cells (1, 4) and (2,
            // 1) both get "114.1" on different tints. The text depends on the seed and the place
            // alone, so the same seed gives both trees the same texts.
            for (int r = 1; r < 5; ++r)
                for (int c = 1; c < 5; ++c)
                    t->topLevelItem(r)->setText(c, QStringLiteral("%1.%2").arg(100 + (seed * 7 + r * 3 + c) % 60).arg(seed % 10));
        }
        // The one signal the view gets for all 16 texts; its range must cover every cell changed
        // above, or some would keep their old look on the window.
        emit m->dataChanged(m->index(1, 1), m->index(4, 4), {Qt::DisplayRole});
    }
};

} // namespace

// After each change, what the repaints of changed cells left in the window's pixels (cells copied
// inside the region Qt repaints, kept keys dropped by the model's changes) is what the views draw
// themselves: over a patterned background, under a sibling drawn over them, partly covered by an
// opaque one, scrolled, with another view of the same look beside.
TEST_F(KeptCellsView, WindowPixelsAsDrawnAfterChanges) {
    Mimic m;
    // The seeds make the difference between new and known pictures: "values back" repeats seed 1
    // in the tree, the twin then takes seed 1 after the tree has shown it, and seed 2 returns two
    // steps after that of the twin's seed 3.
    const std::vector<std::pair<const char *, std::function<void(Mimic &)>>> steps = {
        {"as built", [](Mimic &) {}},
        {"new values", [](Mimic &x) { x.values(x.tree, 1); }},
        {"new values again", [](Mimic &x) { x.values(x.tree, 2); }},
        {"values back", [](Mimic &x) { x.values(x.tree, 1); }},
        {"twin's values under the cover", [](Mimic &x) { x.values(x.twin, 3); }},
        {"twin's values from kept pictures, under the cover", [](Mimic &x) { x.values(x.twin, 1); }},
        {"values from kept pictures, under the overlay", [](Mimic &x) { x.values(x.tree, 2); }},
        {"both, same texts", [](Mimic &x) {
             // Both changes are made before events run, so the two views can be repainted together
             // with equal texts.
             x.values(x.tree, 4);
             x.values(x.twin, 4);
         }},
        {"one cell, signalled", [](Mimic &x) { x.tree->topLevelItem(2)->setText(3, QStringLiteral("Ош254")); }},
        {"row colour", [](Mimic &x) { x.tree->topLevelItem(3)->setBackground(2, QColor(180, 180, 255)); }},
        {"row hidden", [](Mimic &x) { x.tree->topLevelItem(1)->setHidden(true); }},
        {"row shown, values", [](Mimic &x) {
             // The row is shown and given values in one go, so the change of data arrives while
             // the tree's new layout may still be pending.
             x.tree->topLevelItem(1)->setHidden(false);
             x.values(x.tree, 5);
         }},
        {"column hidden", [](Mimic &x) { x.tree->setColumnHidden(2, true); }},
        {"overlay moves", [](Mimic &x) {
             // The move uncovers parts of the tree and the table and covers others. The colour is
             // a plain field, so update() is needed to have it painted.
             x.overlay->move(120, 60);
             x.overlay->colour = QColor(0, 160, 0, 90);
             x.overlay->update();
         }},
        {"table texts", [](Mimic &x) {
             // Each setText() sends its own signal here, twelve in a row, unlike the single one
             // from values().
             for (int r = 0; r < 12; ++r)
                 x.model.item(r, 1)->setText(QStringLiteral("значение %1").arg(r * 11));
         }},
        {"table scrolled", [](Mimic &x) {
             x.table->verticalScrollBar()->setValue(37);
             x.table->horizontalScrollBar()->setValue(9);
         }},
        {"table texts in sight", [](Mimic &x) {
             // The table is still scrolled from the step before, so changed cells have to be
             // repainted at their shifted places.
             for (int r = 0; r < 20; ++r)
                 x.model.item(r, 0)->setText(QString::number(r * 3));
         }},
        {"table rows removed", [](Mimic &x) { x.model.removeRows(2, 3); }},
        {"table row inserted", [](Mimic &x) {
             x.model.insertRow(4, {new QStandardItem(QStringLiteral("new")), new QStandardItem(QStringLiteral("row")),
                                   new QStandardItem(QStringLiteral("!"))});
         }},
        {"table sorted", [](Mimic &x) { x.model.sort(1); }},
        {"table scrolled back", [](Mimic &x) {
             x.table->verticalScrollBar()->setValue(0);
             x.table->horizontalScrollBar()->setValue(0);
         }},
        {"table's model replaced", [](Mimic &x) {
             // The table is the new model's parent, as a view does not own its model. The texts
             // follow the first model's formula, "1:7" for example, while rows from 5 on and the
             // third column disappear. It has to be the last step: the earlier ones change
             // x.model, which the table no longer shows.
             auto *other = new QStandardItemModel(5, 2, x.table);
             for (int r = 0; r < 5; ++r)
                 for (int c = 0; c < 2; ++c)
                     other->setItem(r, c, new QStandardItem(QStringLiteral("%1:%2").arg(r).arg(c * 7)));
             x.table->setModel(other);
         }},
    };
    for (const auto &[name, step] : steps) {
        SCOPED_TRACE(name);
        step(m);
        QTest::qWait(20); // the views' delayed layouts, then their repaints
        // Taken without asking for a repaint, unlike onScreen(), so pixels that a change should
        // have renewed but did not are still there to be found.
        const QImage left = storePixels(&m.window);
        const QImage drawn = drawnPixels(&m.window);
        // On failure the message gives the rectangle around the differing pixels, which tells
        // which view or cell to look at.
        EXPECT_EQ(differingPixels(left, drawn), QRect());
        // Files are written only with KEEP_SHOTS set in the environment, whatever its value. The
        // step's name goes into the file name with underscores for spaces, "table_texts" for
        // example.
        if (getenv("KEEP_SHOTS") && left != drawn) {
            left.save(QStringLiteral("/tmp/i50f-left-%1.png").arg(QString::fromUtf8(name).replace(' ', '_')));
            drawn.save(QStringLiteral("/tmp/i50f-drawn-%1.png").arg(QString::fromUtf8(name).replace(' ', '_')));
        }
    }
}
