/*
 * Lets the user select, move, resize, align and delete the direct child widgets of one surface
 * widget. An event filter on the surface and the widgets below it takes their input while
 * designing is active, so a press on a control selects it instead of operating it. Mouse presses
 * choose a drag kind, moves only update the drag point, and finishDrag turns the result into
 * geometry; until then the overlay paints outlines from the same calculations. Selection edits end
 * in changed(), which repaints the handles and emits selectionChanged, or remembers it while
 * updates are held. A surface must be set before activation has any effect.
 */
#include "Designer.h"

#include <QApplication>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace platform {

// Transparent to the mouse, always above the controls.
class DesignerOverlay : public QWidget {
  public:
    // Being a child that covers the surface from its origin, it paints in the same coordinates as
    // the controls' geometry(), with no mapping.
    DesignerOverlay(Designer *d, QWidget *surface) : QWidget(surface), d_(d) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("DesignerOverlay"));
    }

  protected:
    void paintEvent(QPaintEvent *) override;

  private:
    Designer *d_;
};

namespace {

// An odd size is centred exactly: size 7 at x 10 covers 7 to 13. An even size reaches one pixel
// further left and up: size 6 covers 7 to 12.
QRect handleRect(QPoint centre, int size) { return QRect(centre.x() - size / 2, centre.y() - size / 2, size, size); }

// Indexes run clockwise from the top left corner, with corners even and edge middles odd;
// resizedRect depends on this numbering. Points lie on the last pixel inside the rectangle: left
// 10 and width 101 give a right handle at 110 and a middle at 60.
QPoint handlePoint(const QRect &r, int index) {
    const int l = r.left(), t = r.top(), rr = r.left() + r.width() - 1, b = r.top() + r.height() - 1;
    const int cx = l + (r.width() - 1) / 2, cy = t + (r.height() - 1) / 2;
    switch (index) {
    case 0: return {l, t};
    case 1: return {cx, t};
    case 2: return {rr, t};
    case 3: return {rr, cy};
    case 4: return {rr, b};
    case 5: return {cx, b};
    case 6: return {l, b};
    default: return {l, cy};
    }
}

// Rounds to the nearest multiple of step, halves away from zero: with step 8, 11 gives 8, 12 gives
// 16 and -12 gives -16. A step of 1 or less returns v unchanged, which also keeps zero out of the
// division.
int snap(int v, int step) {
    if (step <= 1)
        return v;
    return static_cast<int>(std::lround(static_cast<double>(v) / step)) * step;
}

bool isMouse(QEvent::Type t) {
    return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseMove ||
           t == QEvent::MouseButtonDblClick;
}

} // namespace

// Shows drag outlines, then selection handles. The surface can be selected too but gets no
// handles, so it is filtered out first.
void DesignerOverlay::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const auto sel = d_->selection();
    QList<QWidget *> controls;
    for (QWidget *w : sel)
        if (w != d_->surface())
            controls << w;
    const bool focused = d_->surface() && d_->surface()->window()->isActiveWindow();
    if (d_->drag_ == Designer::DragKind::Move || d_->drag_ == Designer::DragKind::Resize ||
        d_->drag_ == Designer::DragKind::Band) {
        QPen pen(Qt::black, 1, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the
        // shrinking by one.
        for (const QRect &r : d_->dragRects())
            p.drawRect(r.adjusted(0, 0, -1, -1));
        // During a move or resize the controls still stand at their old places, so handles are
        // left out; a band changes no geometry and keeps them.
        if (d_->drag_ != Designer::DragKind::Band)
            return;
    }
    const int s = d_->HandleSize;
    p.setPen(Qt::black);
    if (controls.size() == 1) {
        p.setBrush(focused ? d_->HandleColor : d_->InactiveColor);
        const QRect r = controls.front()->geometry();
        for (int i = 0; i < 8; ++i)
            p.drawRect(handleRect(handlePoint(r, i), s).adjusted(0, 0, -1, -1));
    } else {
        // Several controls get corner marks only, as handleAt offers resizing for a single one.
        // Without a pen the fill matches the rectangle, so no adjustment is needed here.
        p.setBrush(d_->MultiSelectColor);
        p.setPen(Qt::NoPen);
        const int m = std::max(2, s - 2);
        for (QWidget *w : controls) {
            const QRect r = w->geometry();
            for (int i : {0, 2, 4, 6})
                p.drawRect(handleRect(handlePoint(r, i), m));
        }
    }
}

Designer::Designer(QObject *parent) : QObject(parent) {}

// Removes the filters and deletes the overlay, which holds a plain pointer back to this object.
Designer::~Designer() { setSurface(nullptr); }

// Recurses because Qt delivers mouse events to the innermost widget, so a filter on the control
// alone would miss its inner parts. Watching an object twice is harmless: Qt keeps one entry per
// filter object.
void Designer::watch(QObject *o) {
    if (!o->isWidgetType() || o == overlay_.data())
        return;
    o->installEventFilter(this);
    for (QObject *c : o->children())
        watch(c);
}

void Designer::unwatch(QObject *o) {
    o->removeEventFilter(this);
    for (QObject *c : o->children())
        unwatch(c);
}

// The old surface is shut down while surface_ still points to it, since setActive needs it to
// cancel the drag, clear the selection and reset the widget. The new overlay is created before
// watch() runs, so that watch() can recognise and skip it.
void Designer::setSurface(QWidget *surface) {
    if (surface_ == surface)
        return;
    if (surface_) {
        setActive(false);
        unwatch(surface_);
        delete overlay_.data();
    }
    overlay_ = nullptr;
    surface_ = surface;
    selection_.clear();
    if (!surface_)
        return;
    overlay_ = new DesignerOverlay(this, surface_);
    overlay_->setGeometry(surface_->rect());
    overlay_->hide();
    watch(surface_);
}

// Does nothing without a surface or when the state is unchanged. Switching off cancels a drag
// without applying it and empties the selection, which may emit selectionChanged while active_ is
// still true.
void Designer::setActive(bool active) {
    if (!surface_ || active_ == active)
        return;
    if (!active) {
        finishDrag(false);
        clearSelection();
    }
    active_ = active;
    surface_->setAcceptDrops(active);
    surface_->setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
    if (active) {
        overlay_->setGeometry(surface_->rect());
        overlay_->raise();
        overlay_->show();
        // Takes the keyboard away from a control inside the surface; a pass-through control in
        // focus would otherwise go on receiving keys that the filter does not take.
        if (QWidget *f = QApplication::focusWidget(); f && surface_->isAncestorOf(f))
            surface_->setFocus();
    } else {
        overlay_->hide();
    }
    hint_.clear();
}

QWidget *Designer::overlay() const { return overlay_.data(); }

// The mark counts on the object itself or on an ancestor below the surface, so marking a container
// frees everything inside it. The surface's own property is not consulted.
bool Designer::passesThrough(const QObject *o) const {
    for (; o && o != surface_; o = o->parent())
        if (o->property(kDesignerPassThrough).toBool())
            return true;
    return false;
}

// Returns direct children in Qt's child order, which follows stacking from bottom to top.
// isHidden() is true only for explicitly hidden widgets, so controls on a surface not yet shown
// still count.
QList<QWidget *> Designer::controls() const {
    QList<QWidget *> out;
    if (!surface_)
        return out;
    for (QObject *o : surface_->children()) {
        if (!o->isWidgetType() || o == overlay_)
            continue;
        auto *w = static_cast<QWidget *>(o);
        if (w->isWindow() || w->isHidden() || w->property(kDesignerPassThrough).toBool())
            continue;
        out << w;
    }
    return out;
}

QWidget *Designer::controlAt(QPoint p) const {
    const auto list = controls();
    // Walks backwards so that the topmost of overlapping controls wins.
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if ((*it)->geometry().contains(p))
            return *it;
    return nullptr;
}

// Climbs from an inner widget to the ancestor placed directly on the surface. Gives null for the
// surface, the overlay and objects outside the surface.
QWidget *Designer::topControlOf(QObject *o) const {
    for (; o && o->parent() != surface_; o = o->parent())
        if (o == surface_)
            return nullptr;
    return o && o->isWidgetType() && o != overlay_ ? static_cast<QWidget *>(o) : nullptr;
}

QPoint Designer::toSurface(QObject *o, QPoint p) const {
    if (o == surface_ || !o->isWidgetType())
        return p;
    return static_cast<QWidget *>(o)->mapTo(surface_, p);
}

// A QPointer turns null when its widget is destroyed but stays in the list. Editing methods drop
// such entries first, so that comparisons of size or content see live widgets only.
void Designer::prune() {
    selection_.removeIf([](const QPointer<QWidget> &w) { return w.isNull(); });
}

QList<QWidget *> Designer::selection() const {
    QList<QWidget *> out;
    for (const auto &w : selection_)
        if (w)
            out << w;
    return out;
}

bool Designer::isSelected(const QWidget *w) const {
    for (const auto &p : selection_)
        if (p == w)
            return true;
    return false;
}

// The handles are repainted even while updates are held; only the signal waits.
void Designer::changed() {
    updateOverlay();
    if (hold_ > 0) {
        pendingChange_ = true;
        return;
    }
    emit selectionChanged();
}

// Accepts the surface or a direct child of it; null, deeper widgets and widgets already selected
// are ignored.
void Designer::select(QWidget *w) {
    if (!w || isSelected(w) || (w != surface_ && w->parentWidget() != surface_))
        return;
    prune();
    selection_ << w;
    changed();
}

void Designer::unselect(QWidget *w) {
    prune();
    // Counted after pruning, so the loss of destroyed widgets alone does not announce a change.
    const auto n = selection_.size();
    selection_.removeIf([w](const QPointer<QWidget> &p) { return p == w; });
    if (selection_.size() != n)
        changed();
}

// Drops nulls, duplicates and widgets not placed directly on the surface. The comparison includes
// order, so the same widgets in another order count as a change.
void Designer::setSelection(const QList<QWidget *> &widgets) {
    QList<QPointer<QWidget>> next;
    for (QWidget *w : widgets)
        if (w && (w == surface_ || w->parentWidget() == surface_) &&
            std::none_of(next.begin(), next.end(), [w](const QPointer<QWidget> &p) { return p == w; }))
            next << w;
    prune();
    if (next == selection_)
        return;
    selection_ = next;
    changed();
}

void Designer::clearSelection() {
    prune();
    if (selection_.isEmpty())
        return;
    selection_.clear();
    changed();
}

void Designer::selectAll() { setSelection(controls()); }

void Designer::holdUpdates() { ++hold_; }

// Holds nest: the signal comes once, when the last one is released, however many changes were made
// meanwhile. A release without a hold is ignored.
void Designer::releaseUpdates() {
    if (hold_ > 0 && --hold_ == 0 && pendingChange_) {
        pendingChange_ = false;
        emit selectionChanged();
    }
}

// Codes 0 to 5 are cast straight to AlignRule, so the order of that enum is part of this
// interface; other codes leave the axis alone.
void Designer::alignSelection(int horizontal, int vertical) {
    auto rule = [](int code) {
        return code >= 0 && code <= 5 ? static_cast<AlignRule>(code) : AlignRule::NoChange;
    };
    alignSelection(rule(horizontal), rule(vertical));
}

// Works on copies of the rectangles, one axis after the other, and then applies only those that
// differ, so one call emits modified() at most once. The surface is never aligned.
void Designer::alignSelection(AlignRule horizontal, AlignRule vertical) {
    QList<QWidget *> controls = selection();
    controls.removeAll(surface_.data());
    if (!surface_ || controls.isEmpty())
        return;
    QList<QRect> rects;
    for (QWidget *w : controls)
        rects << w->geometry();
    // One axis over start and size accessors of a rectangle; the window size for centring.
    auto alignAxis = [&rects](AlignRule rule, auto start, auto size, int window, auto setStart) {
        if (rule == AlignRule::NoChange)
            return;
        // lo and hi bound the whole group, with hi just past the last pixel. Controls at 10 with
        // size 20 and at 50 with size 30 give 10 and 80; Center then puts them at 35 and 30, both
        // centred on 45.
        int lo = start(rects.front()), hi = lo + size(rects.front());
        for (const QRect &r : rects) {
            lo = std::min(lo, start(r));
            hi = std::max(hi, start(r) + size(r));
        }
        switch (rule) {
        case AlignRule::LeftTop:
            for (QRect &r : rects)
                setStart(r, lo);
            break;
        case AlignRule::RightBottom:
            for (QRect &r : rects)
                setStart(r, hi - size(r));
            break;
        case AlignRule::Center:
            for (QRect &r : rects)
                setStart(r, lo + (hi - lo - size(r)) / 2);
            break;
        // Keeps the outer bounds and evens out the gaps. Starts 0, 30 and 80 with size 20 each
        // span 100 and fill 60, so the gap is 20 and the starts become 0, 40 and 80. The gap is
        // negative, an equal overlap, when the sizes exceed the span.
        case AlignRule::SpaceEqually: {
            if (rects.size() < 2)
                break;
            // The selection is in the order of picking, so positions are handed out by current
            // start; equal starts keep their selection order.
            QList<int> order;
            for (int i = 0; i < rects.size(); ++i)
                order << i;
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return start(rects[a]) < start(rects[b]); });
            long long sum = 0;
            for (const QRect &r : rects)
                sum += size(r);
            const double gap = rects.size() < 2 ? 0.0 : double(hi - lo - sum) / double(rects.size() - 1);
            // Kept as a double and rounded for each control, so that fractions of a gap do not add
            // up to a drift.
            double pos = lo;
            for (int i : order) {
                setStart(rects[i], static_cast<int>(std::lround(pos)));
                pos += size(rects[i]) + gap;
            }
            break;
        }
        case AlignRule::CenterInWindow: {
            // Shifts the group as a whole, keeping its inner distances: bounds 10 to 80 in a
            // window of 200 give a shift of 55, so the group starts at 65.
            const int delta = (window - (hi - lo)) / 2 - lo;
            for (QRect &r : rects)
                setStart(r, start(r) + delta);
            break;
        }
        case AlignRule::NoChange:
            break;
        }
    };
    alignAxis(
        horizontal, [](const QRect &r) { return r.left(); }, [](const QRect &r) { return r.width(); },
        surface_->width(), [](QRect &r, int v) { r.moveLeft(v); });
    alignAxis(
        vertical, [](const QRect &r) { return r.top(); }, [](const QRect &r) { return r.height(); },
        surface_->height(), [](QRect &r, int v) { r.moveTop(v); });
    bool moved = false;
    for (int i = 0; i < controls.size(); ++i)
        if (controls[i]->geometry() != rects[i]) {
            controls[i]->setGeometry(rects[i]);
            moved = true;
        }
    if (moved) {
        updateOverlay();
        emit modified();
    }
}

// Removes the selected controls; a selected surface is only unselected. The hold folds the
// separate unselect calls into one selectionChanged, emitted while the controls are still on the
// surface.
void Designer::deleteSelection() {
    finishDrag(false);
    QList<QWidget *> doomed = selection();
    doomed.removeAll(surface_.data());
    holdUpdates();
    unselect(surface_);
    for (QWidget *w : doomed)
        unselect(w);
    releaseUpdates();
    if (doomed.isEmpty())
        return;
    // Off the surface at once; destroyed from the event loop, as the key that asked for it may
    // still be on its way through one of them.
    for (QWidget *w : doomed) {
        // Done for the whole subtree before leaving the surface, because the ChildRemoved branch
        // of eventFilter takes the filter off the removed child alone.
        unwatch(w);
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    }
    updateOverlay();
    emit modified();
}

void Designer::updateOverlay() {
    if (overlay_ && overlay_->isVisible())
        overlay_->update();
}

// Returns the handle index under p, or -1 unless exactly one control is selected. The hit area is
// a pixel larger than the painted handle on each side; on a tiny control, where handles overlap,
// the lowest index wins.
int Designer::handleAt(QPoint p) const {
    const auto sel = selection();
    if (sel.size() != 1 || sel.front() == surface_)
        return -1;
    const QRect r = sel.front()->geometry();
    for (int i = 0; i < 8; ++i)
        if (handleRect(handlePoint(r, i), HandleSize + 2).contains(p))
            return i;
    return -1;
}

// Snaps the place where the grabbed control would land, not the distance. With grid 8, left 13 and
// a mouse move of 6, the target 19 snaps to 16 and the delta is 3. The other selected controls
// move by the same delta, so the group keeps its shape.
QPoint Designer::snappedDelta(QPoint delta) const {
    if (!SnapToGrid)
        return delta;
    const QPoint target = startRect_.topLeft() + delta;
    return QPoint(snap(target.x(), GridSizeX), snap(target.y(), GridSizeY)) - startRect_.topLeft();
}

// Moves only the edges that belong to the handle and snaps only those, leaving the opposite ones
// where they were.
QRect Designer::resizedRect(QPoint p) const {
    const QPoint d = p - dragStart_;
    int l = startRect_.left(), t = startRect_.top();
    int r = startRect_.left() + startRect_.width(), b = startRect_.top() + startRect_.height();
    auto edge = [this](int v, int step) { return SnapToGrid ? snap(v, step) : v; };
    if (handle_ == 0 || handle_ == 6 || handle_ == 7)
        l = edge(l + d.x(), GridSizeX);
    if (handle_ == 2 || handle_ == 3 || handle_ == 4)
        r = edge(r + d.x(), GridSizeX);
    if (handle_ == 0 || handle_ == 1 || handle_ == 2)
        t = edge(t + d.y(), GridSizeY);
    if (handle_ == 4 || handle_ == 5 || handle_ == 6)
        b = edge(b + d.y(), GridSizeY);
    // An edge dragged past its opposite swaps with it. Edges 10 and 40, with the left one pulled
    // 50 to the right, become 40 and 60. Width and height never fall below 1.
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    return QRect(l, t, std::max(1, r - l), std::max(1, b - t));
}

// Uses the same calculations as finishDrag, so the outline shows where the controls will land. A
// pending press yields nothing.
QList<QRect> Designer::dragRects() const {
    QList<QRect> out;
    switch (drag_) {
    case DragKind::Move: {
        const QPoint d = snappedDelta(dragNow_ - dragStart_);
        for (QWidget *w : selection())
            if (w != surface_)
                out << w->geometry().translated(d);
        break;
    }
    case DragKind::Resize:
        out << resizedRect(dragNow_);
        break;
    case DragKind::Band:
        out << QRect(dragStart_, dragNow_).normalized();
        break;
    default:
        break;
    }
    return out;
}

// Ends a drag, applying it or dropping it. Dropping needs no restoring, as the controls have not
// moved yet.
void Designer::finishDrag(bool apply) {
    const DragKind kind = drag_;
    // Cleared before any signal goes out, so that a handler which calls back into the designer
    // finds no drag in progress.
    drag_ = DragKind::None;
    if (kind == DragKind::None)
        return;
    if (apply && kind == DragKind::Move) {
        const QPoint d = snappedDelta(dragNow_ - dragStart_);
        if (!d.isNull()) {
            for (QWidget *w : selection())
                if (w != surface_)
                    w->move(w->pos() + d);
            updateOverlay();
            emit modified();
        }
    } else if (apply && kind == DragKind::Resize) {
        const QRect r = resizedRect(dragNow_);
        if (anchor_ && r != anchor_->geometry()) {
            anchor_->setGeometry(r);
            updateOverlay();
            emit modified();
        }
    } else if (apply && kind == DragKind::Band) {
        const QRect band = QRect(dragStart_, dragNow_).normalized();
        // With Shift the band adds to the selected controls, otherwise it replaces them. A click
        // on empty surface is a band of one pixel that touches no control, and so without Shift
        // selects the surface itself.
        QList<QWidget *> next = bandAdds_ ? selection() : QList<QWidget *>{};
        next.removeAll(surface_.data());
        for (QWidget *w : controls())
            if (w->geometry().intersects(band) && !next.contains(w))
                next << w;
        if (next.isEmpty())
            next << surface_;
        setSelection(next);
    }
    QToolTip::hideText();
    hint_.clear();
    updateOverlay();
}

// Runs the selection and drag states. Positions are mapped to the surface first, because the
// events arrive in the coordinates of whichever widget was hit. Every mouse event is consumed.
bool Designer::handleMouse(QObject *watched, QMouseEvent *e) {
    const QPoint p = toSurface(watched, e->position().toPoint());
    QWidget *control = watched == surface_ ? nullptr : topControlOf(watched);
    if (watched == surface_)
        control = controlAt(p);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        surface_->setFocus(Qt::MouseFocusReason);
        if (e->button() == Qt::RightButton) {
            // Selects the control under the pointer before a context menu appears, but leaves a
            // group intact when the control belongs to it.
            if (control && !isSelected(control))
                setSelection({control});
            return true;
        }
        if (e->button() != Qt::LeftButton)
            return true;
        dragStart_ = dragNow_ = p;
        // Handles come before controls, since they reach past the edge of their control and may
        // lie over a neighbour.
        if (const int h = handleAt(p); h >= 0) {
            drag_ = DragKind::Resize;
            handle_ = h;
            anchor_ = selection().front();
            startRect_ = anchor_->geometry();
            return true;
        }
        if (!control) {
            drag_ = DragKind::Band;
            bandAdds_ = e->modifiers() & Qt::ShiftModifier;
            return true;
        }
        // Shift toggles one control and starts no drag. The surface is unselected when a control
        // is added, so this path does not mix the two.
        if (e->modifiers() & Qt::ShiftModifier) {
            if (isSelected(control))
                unselect(control);
            else {
                unselect(surface_);
                select(control);
            }
            return true;
        }
        // A control that is already selected keeps the whole selection, so that a group can be
        // dragged by any of its members.
        if (!isSelected(control))
            setSelection({control});
        // Becomes a move only once the pointer leaves the pressed point. Otherwise a plain click
        // would shift a control that stands off the grid, as snappedDelta gives a non-zero result
        // even for no movement.
        drag_ = DragKind::Pending;
        anchor_ = control;
        startRect_ = control->geometry();
        return true;
    }
    case QEvent::MouseMove:
        if (drag_ == DragKind::None)
            return true;
        dragNow_ = p;
        if (drag_ == DragKind::Pending && dragNow_ != dragStart_)
            drag_ = DragKind::Move;
        if (drag_ == DragKind::Move) {
            const QPoint d = snappedDelta(dragNow_ - dragStart_);
            // The hint shows the new position of the grabbed control, also when a group is moved.
            const QPoint at = startRect_.topLeft() + d;
            hint_ = QStringLiteral("%1, %2").arg(at.x()).arg(at.y());
        } else if (drag_ == DragKind::Resize) {
            const QRect r = resizedRect(dragNow_);
            hint_ = QStringLiteral("%1, %2, %3 x %4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
        }
        if (!hint_.isEmpty() && drag_ != DragKind::Band)
            QToolTip::showText(e->globalPosition().toPoint(), hint_, surface_);
        updateOverlay();
        return true;
    case QEvent::MouseButtonRelease:
        if (e->button() == Qt::LeftButton) {
            dragNow_ = p;
            if (drag_ == DragKind::Pending)
                drag_ = DragKind::None;
            finishDrag(true);
        }
        return true;
    case QEvent::MouseButtonDblClick:
        if (e->button() == Qt::LeftButton) {
            finishDrag(false);
            emit doubleClicked(control, p);
        }
        return true;
    default:
        return true;
    }
}

// The program sees the key first through keyDown and can claim it by setting handled. Escape drops
// a drag but keeps the selection.
void Designer::handleKey(QKeyEvent *e) {
    bool handled = false;
    emit keyDown(e, &handled);
    if (handled)
        return;
    if (e->key() == Qt::Key_Escape) {
        finishDrag(false);
        return;
    }
    // The keypad modifier is masked out because Qt sets it for keys on the numeric pad, and for
    // arrow keys on macOS; any other modifier blocks deleting and moving.
    if (DeleteOnKey && e->key() == Qt::Key_Delete && !(e->modifiers() & ~Qt::KeypadModifier)) {
        deleteSelection();
        return;
    }
    if (e->modifiers() & ~Qt::KeypadModifier)
        return;
    QPoint step;
    switch (e->key()) {
    case Qt::Key_Left: step = {-1, 0}; break;
    case Qt::Key_Right: step = {1, 0}; break;
    case Qt::Key_Up: step = {0, -1}; break;
    case Qt::Key_Down: step = {0, 1}; break;
    default: return;
    }
    // Steps by a whole grid cell without snapping to it: with grid 8, a control at 13 goes to 21.
    if (SnapToGrid)
        step = QPoint(step.x() * std::max(1, GridSizeX), step.y() * std::max(1, GridSizeY));
    bool moved = false;
    for (QWidget *w : selection())
        if (w != surface_) {
            w->move(w->pos() + step);
            moved = true;
        }
    if (moved) {
        updateOverlay();
        emit modified();
    }
}

// Returning true keeps the event from the widget. Child, stacking and geometry events come first
// and are passed on, so the bookkeeping also works while designing is off; input is taken only
// when active and outside pass-through widgets.
bool Designer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == overlay_ || !surface_)
        return false;
    const QEvent::Type t = event->type();
    if (t == QEvent::ChildAdded) {
        QObject *c = static_cast<QChildEvent *>(event)->child();
        // The child may still be under construction here. Children it gains later are reported
        // through the filter installed now.
        if (c != overlay_)
            watch(c);
        if (watched == surface_ && overlay_ && c != overlay_)
            overlay_->raise();
        return false;
    }
    if (t == QEvent::ChildRemoved) {
        QObject *c = static_cast<QChildEvent *>(event)->child();
        c->removeEventFilter(this);
        // Covers controls taken off the surface by other code, keeping the selection limited to
        // direct children.
        if (watched == surface_ && c->isWidgetType() && isSelected(static_cast<QWidget *>(c)))
            unselect(static_cast<QWidget *>(c));
        return false;
    }
    if (watched == surface_ && t == QEvent::Resize && overlay_) {
        overlay_->setGeometry(surface_->rect());
        return false;
    }
    // A control that was raised would otherwise cover the handles.
    if (t == QEvent::ZOrderChange && watched != surface_ && watched->parent() == surface_ && overlay_ && active_) {
        overlay_->raise();
        return false;
    }
    // Lets the handles follow a control that the program itself moves or resizes.
    if ((t == QEvent::Move || t == QEvent::Resize) && watched->parent() == surface_) {
        updateOverlay();
        return false;
    }
    if (!active_ || passesThrough(watched))
        return false;
    if (isMouse(t))
        return handleMouse(watched, static_cast<QMouseEvent *>(event));
    switch (t) {
    case QEvent::KeyPress:
        handleKey(static_cast<QKeyEvent *>(event));
        return true;
    case QEvent::KeyRelease:
        return true;
    case QEvent::ShortcutOverride:
        // Not accepted: the program's shortcuts still fire, the controls' own do not.
        event->ignore();
        return true;
    case QEvent::Wheel:
        // Controls do not see the wheel, so their values cannot scroll by accident, while the
        // surface still handles its own.
        return watched != surface_;
    case QEvent::ToolTip: {
        QWidget *control = topControlOf(watched);
        if (watched == surface_)
            control = controlAt(static_cast<QHelpEvent *>(event)->pos());
        QString text;
        if (control)
            emit controlHint(control, &text);
        // A running drag keeps its own position text in hint_.
        if (drag_ == DragKind::None)
            hint_ = text;
        if (!text.isEmpty())
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text, surface_);
        else
            QToolTip::hideText();
        return true;
    }
    case QEvent::ContextMenu: {
        auto *ce = static_cast<QContextMenuEvent *>(event);
        const QPoint p = toSurface(watched, ce->pos());
        QWidget *control = controlAt(p);
        emit contextMenu(control, p, ce->globalPos());
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Qt derives the enter event from the move event, so one cast serves both. Data in the
        // designer's class format is accepted by default, and a dragOver handler may change the
        // answer either way.
        auto *de = static_cast<QDragMoveEvent *>(event);
        const QPoint p = toSurface(watched, de->position().toPoint());
        bool accept = de->mimeData()->hasFormat(QString::fromLatin1(kDesignerClassMime));
        emit dragOver(de->mimeData(), p, &accept);
        if (accept)
            de->acceptProposedAction();
        else
            de->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *de = static_cast<QDropEvent *>(event);
        const QPoint p = toSurface(watched, de->position().toPoint());
        de->acceptProposedAction();
        // Only data and position are handed over; creating a control is left to the receiver of
        // the signal.
        emit dropped(de->mimeData(), p);
        return true;
    }
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::Enter:
    case QEvent::Leave:
        // Kept from the controls so that they do not react to the pointer passing over them.
        return watched != surface_;
    default:
        return false;
    }
}

} // namespace platform
