// The designer driven through the mouse and the keyboard on a real surface with real controls.
#include "Platform/Designer/Designer.h"

#include "Screenshot.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using platform::Designer;

// A control that counts the input it receives itself.
class Probe : public QWidget {
  public:
    using QWidget::QWidget;
    // Both counters stay at zero while the designer takes the input, so a rise shows that an event
    // reached the control itself.
    int presses = 0, keys = 0;

  protected:
    // Without a call to the base class the press stays accepted here, so it does not travel on to
    // the parent surface.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void keyPressEvent(QKeyEvent *) override { ++keys; }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x40, 0x80, 0xC0));
    }
};

// Gives each test a shown 400 x 300 surface with three controls and an active designer. The
// helpers send input straight to the surface, so positions in the tests are surface coordinates
// unless a test sends its event to a control.
class DesignerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        surface.resize(400, 300);
        surface.setObjectName(QStringLiteral("surface"));
        a = make(QRect(20, 20, 40, 30), "a");
        b = make(QRect(100, 20, 40, 30), "b");
        c = make(QRect(20, 120, 40, 30), "c");
        surface.show();
        // When the window is not exposed in time, the fatal failure ends SetUp here and the test
        // body is not run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
        designer.setSurface(&surface);
        // Attaching leaves the designer inactive, so without this call it would take none of the
        // input.
        designer.setActive(true);
    }
    // The surface owns the control as its parent. A control made after the surface is shown needs
    // its own show(), which the tests that add one call themselves.
    Probe *make(QRect r, const char *name) {
        auto *p = new Probe(&surface);
        p->setObjectName(QString::fromLatin1(name));
        p->setGeometry(r);
        return p;
    }
    // Runs a whole gesture by way of the midpoint, so the designer sees more than one move before
    // the release. The modifiers go with the press and the release only; mouseMove takes none.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(&surface, Qt::LeftButton, mods, from);
        QTest::mouseMove(&surface, (from + to) / 2);
        QTest::mouseMove(&surface, to);
        QTest::mouseRelease(&surface, Qt::LeftButton, mods, to);
    }
    // Sends only a key press, synchronously and straight to the surface, so the effect can be
    // checked on the next line and keyboard focus plays no part.
    void key(int k, Qt::KeyboardModifiers mods = {}) {
        QKeyEvent e(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(&surface, &e);
    }
    // Members are destroyed in reverse order: the designer goes first, while its surface still
    // exists, and the surface then deletes the controls that remain.
    QWidget surface;
    Designer designer;
    Probe *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(DesignerTest, ClickShiftClickAndFreeSurface) {
    QSignalSpy changed(&designer, &Designer::selectionChanged);
    QTest::mouseClick(&surface, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(designer.selection(), QList<QWidget *>{a});
    QTest::mouseClick(&surface, Qt::LeftButton, Qt::ShiftModifier, QPoint(110, 30));
    QTest::mouseClick(&surface, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 130));
    EXPECT_EQ(designer.selection(), (QList<QWidget *>{a, b, c}));
    // Shift toggles: a second Shift+click takes b out and leaves the order of the others as it
    // was.
    QTest::mouseClick(&surface, Qt::LeftButton, Qt::ShiftModifier, QPoint(110, 30));
    EXPECT_EQ(designer.selection(), (QList<QWidget *>{a, c}));
    // A plain click on a selected control keeps the selection (it may start a move).
    QTest::mouseClick(&surface, Qt::LeftButton, {}, QPoint(30, 130));
    EXPECT_EQ(designer.selection(), (QList<QWidget *>{a, c}));
    QTest::mouseClick(&surface, Qt::LeftButton, {}, QPoint(300, 250));
    // Free surface selects the surface itself, so the selection is not empty after such a click.
    EXPECT_EQ(designer.selection(), QList<QWidget *>{&surface});
    // Five of the six clicks alter the selection; the plain click on the already selected c does
    // not. The check is a lower bound, so extra signals are tolerated.
    EXPECT_GE(changed.count(), 5);
    EXPECT_EQ(a->presses + b->presses + c->presses, 0);
}

TEST_F(DesignerTest, RubberBandSelectsEveryControlItTouches) {
    // From free surface across the right edge of a and the top of c, not b.
    drag(QPoint(5, 5), QPoint(65, 125));
    // The band covers x 5 to 65 and y 5 to 125: a lies inside, c starts at y 120 and is only
    // touched, and b starts at x 100, out of reach.
    EXPECT_EQ(designer.selection(), (QList<QWidget *>{a, c}));
    EXPECT_FALSE(designer.isDragging());
    // With Shift the band adds to the selection.
    drag(QPoint(90, 5), QPoint(150, 25), Qt::ShiftModifier);
    EXPECT_EQ(designer.selection().size(), 3);
    // A band touching nothing selects the surface.
    drag(QPoint(300, 200), QPoint(350, 250));
    EXPECT_EQ(designer.selection(), QList<QWidget *>{&surface});
}

// One drag: whether the grid is on, how far the mouse travels, and where the top-left corners of a
// and b must end.
struct MoveCase {
    bool snap;
    QPoint by;
    QPoint aAt, bAt;
};

TEST_F(DesignerTest, DragMovesTheWholeSelectionOnRelease) {
    const MoveCase cases[] = {
        {false, {7, 3}, {27, 23}, {107, 23}},
        // Snapped: the dragged control's corner lands on the grid of 10 x 10, b moves by as much.
        {true, {7, 3}, {30, 20}, {110, 20}},
        {true, {-4, 14}, {20, 30}, {100, 30}},
    };
    // The snapped cases use one offset for the whole selection, taken from the dragged control a.
    // By (7, 3) its corner would reach (27, 23), which snaps to (30, 20); the offset is then (10,
    // 0) and b goes from 100 to 110. By (-4, 14) the corner (16, 34) snaps to (20, 30), so both
    // move by (0, 10).
    for (const MoveCase &mc : cases) {
        // The previous case really moved the controls, so each one starts again from the same
        // geometry.
        a->setGeometry(20, 20, 40, 30);
        b->setGeometry(100, 20, 40, 30);
        designer.SnapToGrid = mc.snap;
        designer.GridSizeX = designer.GridSizeY = 10;
        designer.setSelection({a, b});
        QSignalSpy modified(&designer, &Designer::modified);
        const QPoint from(30, 30);
        QTest::mousePress(&surface, Qt::LeftButton, {}, from);
        QTest::mouseMove(&surface, from + mc.by);
        // Outlines only while dragging.
        EXPECT_EQ(a->pos(), QPoint(20, 20));
        // One outline for each selected control, while the controls themselves have not moved yet.
        EXPECT_EQ(designer.dragRects().size(), 2);
        EXPECT_FALSE(designer.currentHint().isEmpty());
        QTest::mouseRelease(&surface, Qt::LeftButton, {}, from + mc.by);
        EXPECT_EQ(a->pos(), mc.aAt) << mc.snap << mc.by.x();
        EXPECT_EQ(b->pos(), mc.bAt) << mc.snap << mc.by.x();
        // One signal for the whole drag, not one for each control moved.
        EXPECT_EQ(modified.count(), 1);
        EXPECT_EQ(a->size(), QSize(40, 30));
    }
}

TEST_F(DesignerTest, EscapeCancelsADrag) {
    designer.setSelection({a});
    QSignalSpy modified(&designer, &Designer::modified);
    QTest::mousePress(&surface, Qt::LeftButton, {}, QPoint(30, 30));
    QTest::mouseMove(&surface, QPoint(80, 90));
    ASSERT_TRUE(designer.isDragging());
    key(Qt::Key_Escape);
    EXPECT_FALSE(designer.isDragging());
    // The button is still down when Escape ends the drag, so its release comes afterwards and must
    // neither move a nor report a change.
    QTest::mouseRelease(&surface, Qt::LeftButton, {}, QPoint(80, 90));
    EXPECT_EQ(a->pos(), QPoint(20, 20));
    EXPECT_EQ(modified.count(), 0);
}

// The handle point and the expected rectangle are in surface coordinates. QRect's last column is
// left + width - 1, so the right edge of a 40 wide control at 20 is column 59.
struct ResizeCase {
    QPoint handle; // a point on the handle
    QPoint by;
    bool snap;
    QRect expected;
};

TEST_F(DesignerTest, HandlesResizeASingleSelection) {
    // a spans 20..59 x 20..49; handles sit on its corners and edge middles.
    const ResizeCase cases[] = {
        {{59, 49}, {10, 5}, false, QRect(20, 20, 50, 35)},   // right-bottom
        {{20, 20}, {-5, -5}, false, QRect(15, 15, 45, 35)},  // left-top
        {{39, 20}, {13, 8}, false, QRect(20, 28, 40, 22)},   // centre-top: height only
        {{59, 34}, {-100, 0}, false, QRect(-40, 20, 60, 30)}, // right across the left edge: swapped
        {{59, 34}, {-40, 0}, false, QRect(20, 20, 1, 30)},   // down to zero width: 1
        {{59, 49}, {13, 4}, true, QRect(20, 20, 50, 30)},    // right edge snapped to 70, bottom to 50
    };
    // The edge opposite the handle stays put. Dragging the right edge by -100 takes it from 60 to
    // -40, past the left edge at 20, so the result starts at -40 and is 60 wide. With the grid on,
    // the dragged edges snap rather than the size: 60 + 13 = 73 goes to 70, and 50 + 4 = 54 goes
    // to 50.
    for (const ResizeCase &rc : cases) {
        a->setGeometry(20, 20, 40, 30);
        designer.SnapToGrid = rc.snap;
        designer.GridSizeX = designer.GridSizeY = 10;
        designer.setSelection({a});
        QSignalSpy modified(&designer, &Designer::modified);
        drag(rc.handle, rc.handle + rc.by);
        EXPECT_EQ(a->geometry(), rc.expected) << rc.handle.x() << "," << rc.handle.y();
        EXPECT_EQ(modified.count(), 1);
    }
}

TEST_F(DesignerTest, ArrowKeysMoveTheSelection) {
    designer.setSelection({a, b});
    QSignalSpy modified(&designer, &Designer::modified);
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    // Without the grid a key press moves the selection by one pixel.
    EXPECT_EQ(a->pos(), QPoint(21, 21));
    EXPECT_EQ(b->pos(), QPoint(101, 21));
    designer.SnapToGrid = true;
    designer.GridSizeX = 8;
    designer.GridSizeY = 4;
    key(Qt::Key_Left);
    key(Qt::Key_Up);
    // With the grid on, a key press moves by one grid step but does not align to the grid: 21 - 8
    // = 13 and 21 - 4 = 17.
    EXPECT_EQ(a->pos(), QPoint(13, 17));
    EXPECT_EQ(modified.count(), 4);
    // With a modifier the designer leaves the key to its owner: Shift+Right resizes nothing.
    designer.setSelection({a});
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(a->geometry(), QRect(13, 17, 40, 30));
    EXPECT_EQ(modified.count(), 4);
}

TEST_F(DesignerTest, TheOwnerSeesKeysFirstAndMayConsumeThem) {
    designer.setSelection({a});
    QList<int> seen;
    // The slot runs inside the emit, so the designer finds the flag already set when it decides
    // whether to act on the key.
    QObject::connect(&designer, &Designer::keyDown, [&](QKeyEvent *e, bool *handled) {
        seen << e->key();
        *handled = e->key() == Qt::Key_Left;
    });
    key(Qt::Key_Left);
    key(Qt::Key_Right);
    EXPECT_EQ(seen, (QList<int>{Qt::Key_Left, Qt::Key_Right}));
    EXPECT_EQ(a->pos(), QPoint(21, 20));
}

TEST_F(DesignerTest, ControlsGetNoInputWhileActive) {
    // The edit is a grandchild of the surface. Input on it must count for b, the direct child that
    // holds it.
    auto *edit = new QLineEdit(b);
    edit->setGeometry(2, 2, 30, 20);
    edit->show();
    // This control joins the surface after the designer was activated, so it shows that later
    // children are covered too.
    auto *late = make(QRect(200, 200, 30, 30), "late");
    late->show();
    // Pressed on the controls themselves, as the window system delivers them.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(designer.selection(), QList<QWidget *>{b});
    QTest::mouseClick(late, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClicks(edit, QStringLiteral("xyz"));
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(late->presses, 0);
    EXPECT_EQ(b->presses, 0);
    EXPECT_EQ(designer.selection(), QList<QWidget *>{late});
    // Deactivating clears the selection and gives the input back.
    designer.setActive(false);
    EXPECT_TRUE(designer.selection().isEmpty());
    QTest::mouseClick(late, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(late->presses, 1);
    QTest::keyClicks(edit, QStringLiteral("ok"));
    EXPECT_EQ(edit->text(), QStringLiteral("ok"));
    // A detached designer leaves nothing behind.
    designer.setSurface(nullptr);
    // The lookup follows the detach with no event loop turn between, so the overlay must have left
    // the surface's children by the time setSurface returns.
    EXPECT_EQ(surface.findChild<QWidget *>(QStringLiteral("DesignerOverlay")), nullptr);
}

TEST_F(DesignerTest, PassThroughWidgetsKeepTheirInput) {
    auto *handle = make(QRect(300, 10, 7, 7), "handle");
    // The property is set only after the widget has become a child of the active surface, so a
    // check made just once, on the child's arrival, would miss it.
    handle->setProperty(platform::kDesignerPassThrough, true);
    handle->show();
    QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(handle->presses, 1);
    EXPECT_FALSE(designer.controls().contains(handle));
}

TEST_F(DesignerTest, SignalsForDoubleClickContextMenuHintAndDrop) {
    // Starts as a value that neither double click should report, so a signal that never comes
    // fails the checks. The menu test below does the same.
    QWidget *clicked = &surface;
    QObject::connect(&designer, &Designer::doubleClicked, [&](QWidget *w, QPoint) { clicked = w; });
    QTest::mouseDClick(&surface, Qt::LeftButton, {}, QPoint(110, 30));
    EXPECT_EQ(clicked, b);
    QTest::mouseDClick(&surface, Qt::LeftButton, {}, QPoint(300, 250));
    EXPECT_EQ(clicked, nullptr);

    QWidget *menuFor = &surface;
    QPoint menuAt;
    QObject::connect(&designer, &Designer::contextMenu, [&](QWidget *w, QPoint p, QPoint) {
        menuFor = w;
        menuAt = p;
    });
    // The event carries c's own coordinates. With c at (20, 120), the local point (5, 5) must be
    // reported as (25, 125) on the surface.
    QContextMenuEvent cm(QContextMenuEvent::Mouse, QPoint(5, 5), surface.mapToGlobal(QPoint(25, 125)));
    QApplication::sendEvent(c, &cm);
    EXPECT_EQ(menuFor, c);
    EXPECT_EQ(menuAt, QPoint(25, 125));

    QObject::connect(&designer, &Designer::controlHint, [](QWidget *w, QString *text) {
        *text = QStringLiteral("Объект ") + w->objectName();
    });
    QHelpEvent tip(QEvent::ToolTip, QPoint(3, 3), a->mapToGlobal(QPoint(3, 3)));
    // The tooltip event makes the designer ask its owner through controlHint, and the answer is
    // kept as the current hint.
    QApplication::sendEvent(a, &tip);
    EXPECT_EQ(designer.currentHint(), QStringLiteral("Объект a"));

    QPoint droppedAt;
    QByteArray payload;
    QObject::connect(&designer, &Designer::dropped, [&](const QMimeData *m, QPoint p) {
        droppedAt = p;
        payload = m->data(QString::fromLatin1(platform::kDesignerClassMime));
    });
    QMimeData mime;
    mime.setData(QString::fromLatin1(platform::kDesignerClassMime), "{00000000-0000-0000-0000-000000000001}");
    QDragEnterEvent enter(QPoint(200, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&surface, &enter);
    // No slot is connected to dragOver here, so the format of the data alone decides: the class
    // format is accepted, and plain text below is refused.
    EXPECT_TRUE(enter.isAccepted());
    QMimeData other;
    other.setText(QStringLiteral("text"));
    QDragMoveEvent foreign(QPoint(200, 100), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&surface, &foreign);
    EXPECT_FALSE(foreign.isAccepted());
    QDropEvent drop(QPointF(15, 12), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c, &drop);
    // The drop is sent to c, so its local point (15, 12) is shifted by c's corner (20, 120).
    EXPECT_EQ(droppedAt, QPoint(35, 132));
    EXPECT_EQ(payload, QByteArray("{00000000-0000-0000-0000-000000000001}"));
}

TEST_F(DesignerTest, HeldUpdatesRaiseOneChange) {
    QSignalSpy changed(&designer, &Designer::selectionChanged);
    designer.holdUpdates();
    designer.select(a);
    designer.select(b);
    designer.unselect(a);
    EXPECT_EQ(changed.count(), 0);
    designer.releaseUpdates();
    // Three selection changes were held back and come out as a single signal.
    EXPECT_EQ(changed.count(), 1);
    designer.selectAll();
    EXPECT_EQ(designer.selection(), (QList<QWidget *>{a, b, c}));
    // A control that goes away leaves the selection.
    delete b;
    // Clears the fixture's pointer, which would otherwise dangle. The selection is read right
    // after the delete, so b must drop out without an event loop turn.
    b = nullptr;
    EXPECT_EQ(designer.selection(), (QList<QWidget *>{a, c}));
}

// Three controls of different sizes, aligned by every rule of one axis (the other unchanged).
TEST_F(DesignerTest, AlignRulesOnBothAxes) {
    using platform::AlignRule;
    struct Case {
        AlignRule h, v;
        QList<QPoint> at; // top-left corners of x1, x2, x3 afterwards
    };
    // The start rectangles span x 10 to 160 and y 10 to 140. Equal spacing across: widths 40, 60
    // and 20 leave 150 - 120 = 30, two gaps of 15, and the order is by position, so x3 goes to 65
    // and x2 stays at 100. Centring in the surface: the 150 wide box starts at (400 - 150) / 2 =
    // 125, so each control shifts by 115.
    const Case cases[] = {
        {AlignRule::LeftTop, AlignRule::NoChange, {{10, 10}, {10, 30}, {10, 100}}},
        {AlignRule::RightBottom, AlignRule::NoChange, {{120, 10}, {100, 30}, {140, 100}}},
        {AlignRule::Center, AlignRule::NoChange, {{65, 10}, {55, 30}, {75, 100}}},
        {AlignRule::SpaceEqually, AlignRule::NoChange, {{10, 10}, {100, 30}, {65, 100}}},
        {AlignRule::CenterInWindow, AlignRule::NoChange, {{125, 10}, {215, 30}, {145, 100}}},
        {AlignRule::NoChange, AlignRule::LeftTop, {{10, 10}, {100, 10}, {30, 10}}},
        {AlignRule::NoChange, AlignRule::RightBottom, {{10, 120}, {100, 110}, {30, 100}}},
        {AlignRule::NoChange, AlignRule::Center, {{10, 65}, {100, 60}, {30, 55}}},
        {AlignRule::NoChange, AlignRule::SpaceEqually, {{10, 10}, {100, 50}, {30, 100}}},
        {AlignRule::NoChange, AlignRule::CenterInWindow, {{10, 85}, {100, 105}, {30, 175}}},
        {AlignRule::LeftTop, AlignRule::RightBottom, {{10, 120}, {10, 110}, {10, 100}}},
    };
    for (const Case &k : cases) {
        const QRect r1(10, 10, 40, 20), r2(100, 30, 60, 30), r3(30, 100, 20, 40);
        a->setGeometry(r1);
        b->setGeometry(r2);
        c->setGeometry(r3);
        // The surface is selected on purpose. If it counted, the bounding box would grow to the
        // whole surface and the expected positions would not hold.
        designer.setSelection({&surface, a, b, c});
        QSignalSpy modified(&designer, &Designer::modified);
        designer.alignSelection(k.h, k.v);
        EXPECT_EQ((QList<QPoint>{a->pos(), b->pos(), c->pos()}), k.at) << int(k.h) << " " << int(k.v);
        EXPECT_EQ((QList<QSize>{a->size(), b->size(), c->size()}), (QList<QSize>{r1.size(), r2.size(), r3.size()}));
        EXPECT_EQ(modified.count(), 1);
        EXPECT_EQ(surface.pos(), QPoint(0, 0));
    }
    // The alignment dialog's choice codes drive the same call; an unknown code changes nothing.
    a->move(10, 10);
    b->move(100, 30);
    designer.setSelection({a, b});
    // Code 2 lines up the right edges at 160, so the 40 wide a moves to 120 while b already ends
    // there. Code 9 is unknown and leaves the vertical axis alone.
    designer.alignSelection(2, 9);
    EXPECT_EQ(a->pos(), QPoint(120, 10));
    EXPECT_EQ(b->pos(), QPoint(100, 30));
    // Nothing to move: no modification.
    QSignalSpy modified(&designer, &Designer::modified);
    // Both right edges are at 160 after the call above, so repeating it moves nothing and must
    // stay silent.
    designer.alignSelection(2, 0);
    designer.setSelection({&surface});
    designer.alignSelection(AlignRule::CenterInWindow, AlignRule::CenterInWindow);
    EXPECT_EQ(modified.count(), 0);
}

TEST_F(DesignerTest, DeleteSelectedControlsNeverTheSurface) {
    QPointer<Probe> pa = a, pb = b;
    designer.setSelection({&surface, a});
    QSignalSpy modified(&designer, &Designer::modified);
    QSignalSpy changed(&designer, &Designer::selectionChanged);
    designer.deleteSelection();
    // The control leaves the designer's list at once, although the object itself may live until
    // its deferred deletion is delivered.
    EXPECT_EQ(designer.controls(), (QList<QWidget *>{b, c}));
    EXPECT_TRUE(designer.selection().isEmpty());
    EXPECT_EQ(modified.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    // The test runs no event loop, so the deferred deletion has to be delivered by hand before the
    // pointer can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pa.isNull());
    a = nullptr;
    // Only the surface selected: nothing goes.
    designer.setSelection({&surface});
    designer.deleteSelection();
    EXPECT_EQ(modified.count(), 1);
    // The Delete key deletes only when the owner asks for it, and after the owner's keyDown.
    designer.setSelection({b});
    key(Qt::Key_Delete);
    EXPECT_EQ(designer.controls().size(), 2);
    designer.DeleteOnKey = true;
    bool consume = true;
    // The flag is captured by reference, so changing it later switches the owner between consuming
    // the key and letting it through.
    QObject::connect(&designer, &Designer::keyDown, [&](QKeyEvent *, bool *handled) { *handled = consume; });
    key(Qt::Key_Delete);
    EXPECT_EQ(designer.controls().size(), 2);
    consume = false;
    // Ctrl+Delete is not consumed here, yet it must delete nothing, since only the plain key does.
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(designer.controls().size(), 2);
    key(Qt::Key_Delete);
    EXPECT_EQ(designer.controls(), QList<QWidget *>{c});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pb.isNull());
    b = nullptr;
}

TEST_F(DesignerTest, Screenshots) {
    designer.setSelection({a});
    // Checks only that a picture was produced; its contents are compared with nothing.
    EXPECT_FALSE(testing_support::grabToPng(&surface, "designer-single").empty());
    designer.setSelection({a, b, c});
    EXPECT_FALSE(testing_support::grabToPng(&surface, "designer-multiple").empty());
}

} // namespace
