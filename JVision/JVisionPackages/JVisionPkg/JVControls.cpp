/*
 * Implements what mimic objects share: font conversion, meta-type registration, the cursor table
 * and joined repaints. For repaints, UpdateLater gathers widgets by parent and posts one queued
 * flush, which then gives each parent a single update for the region its widgets cover. Those
 * gathered lists have no lock and belong to the GUI thread, while the cursor table is guarded by a
 * mutex. A widget receives a copy of its cursor, so the table has to be filled before widgets ask
 * for theirs.
 */
#include "JVControls.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QRegion>
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

QFont TFont::toQFont() const {
    QFont f(Name);
    // -MulDiv(Size, 96, 72): the pixel height at 96 pixels per inch, rounded half away from zero.
    const int pixels = static_cast<int>(std::lround(std::abs(Size) * 96.0 / 72.0));
    // Size 8 gives 10.67 and so 11 pixels. A negative Size counts by its magnitude, and Size 0 is
    // raised to 1 because Qt rejects a pixel size of zero.
    f.setPixelSize(pixels > 0 ? pixels : 1);
    f.setBold(Style.testFlag(fsBold));
    f.setItalic(Style.testFlag(fsItalic));
    f.setUnderline(Style.testFlag(fsUnderline));
    f.setStrikeOut(Style.testFlag(fsStrikeOut));
    return f;
}

void TFont::assignQFont(const QFont &font) {
    Name = font.family();
    // A QFont is sized in points or in pixels and reports -1 for the other, so points are tried
    // first. 11 pixels give 8.25 and so Size 8, the value toQFont turns into 11. When neither is
    // positive, Size keeps its old value.
    if (font.pointSizeF() > 0)
        Size = static_cast<int>(std::lround(font.pointSizeF()));
    else if (font.pixelSize() > 0)
        Size = static_cast<int>(std::lround(font.pixelSize() * 72.0 / 96.0));
    TFontStyles s;
    s.setFlag(fsBold, font.bold());
    s.setFlag(fsItalic, font.italic());
    s.setFlag(fsUnderline, font.underline());
    s.setFlag(fsStrikeOut, font.strikeOut());
    Style = s;
}

TControl::TControl(QWidget *owner) : QWidget(owner) { JVMOI::RegisterTypes(); }
TControl::~TControl() = default;

namespace JVMOI {

void RegisterTypes() {
    static std::once_flag once;
    // Qt refuses a second converter for the same pair of types, so the block has to run once
    // however many controls are created.
    std::call_once(once, [] {
        qRegisterMetaType<TColor>("TColor");
        qRegisterMetaType<TFont>("TFont");
        qRegisterMetaType<TFont::TFontStyles>("TFont::TFontStyles");
        QMetaType::registerConverter<TColor, int>([](TColor c) { return static_cast<int>(c.Value); });
        QMetaType::registerConverter<int, TColor>([](int v) { return TColor(v); });
        QMetaType::registerConverter<TColor, qlonglong>([](TColor c) { return static_cast<qlonglong>(c.Value); });
        // Keeps the low 32 bits, so a system colour written unsigned, 0x80000008 = 2147483656,
        // becomes the Value -2147483640 with the same bits.
        QMetaType::registerConverter<qlonglong, TColor>(
            [](qlonglong v) { return TColor(static_cast<int32_t>(v)); });
        QMetaType::registerConverter<TColor, QString>([](TColor c) { return QString::number(c.Value); });
    });
}

namespace {
std::mutex cursorLock;
// Indexed by the cursor number itself, hence the extra element; slot 0 stays unused. An empty
// optional marks a number that has not been set.
std::array<std::optional<QCursor>, kLastScreenCursor + 1> cursors;
} // namespace

void SetScreenCursor(int index, const QCursor &cursor) {
    if (index < kFirstScreenCursor || index > kLastScreenCursor)
        return;
    std::lock_guard<std::mutex> guard(cursorLock);
    cursors[static_cast<size_t>(index)] = cursor;
}

QCursor ScreenCursor(int index) {
    if (index < kFirstScreenCursor || index > kLastScreenCursor)
        return QCursor(Qt::ArrowCursor);
    std::lock_guard<std::mutex> guard(cursorLock);
    const auto &c = cursors[static_cast<size_t>(index)];
    return c ? *c : QCursor(Qt::ArrowCursor);
}

void SetControlCursor(QWidget *widget, int index) {
    if (widget)
        widget->setCursor(ScreenCursor(index));
}

void SetGlobalCursor(int index) {
    // Override cursors need a QApplication; without one the call does nothing. A number outside
    // the table still pushes an arrow on Qt's stack, so RestoreGlobalCursor must follow in that
    // case too.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(ScreenCursor(index));
}

void RestoreGlobalCursor() {
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------------------------
// Joined updates

namespace {

// The widgets waiting for their repaint, by parent, until the posted flush runs. GUI thread only.
struct PendingParent {
    // QPointer becomes null when its widget is destroyed, which lets flush skip parents and
    // widgets deleted since the request.
    QPointer<QWidget> parent;
    std::vector<QPointer<QWidget>> widgets;
};

struct PendingUpdates {
    std::vector<PendingParent> parents;
    static constexpr size_t kFewRects = 16;
    std::vector<QRect> rects, bands; // reused between flushes
    bool posted = false;

    // The reference points into the vector and holds only until another parent is added or a flush
    // swaps the list.
    PendingParent &of(QWidget *parent) {
        for (PendingParent &p : parents)
            if (p.parent == parent)
                return p;
        parents.push_back({parent, {}});
        return parents.back();
    }

    // The region to repaint for the rectangles: each one while they are few; else one rectangle
    // per horizontal band of overlapping ones, or their bounding rectangle when the bands cover
    // most of it. A region of thousands of rectangles would cost every child painted in it
    // more than painting the gaps between them.
    QRegion joined() {
        // The band pass compares each rectangle with the last band only, which works because the
        // tops come in ascending order.
        std::sort(rects.begin(), rects.end(), [](const QRect &a, const QRect &b) {
            return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
        });
        QRegion region;
        if (rects.size() <= kFewRects) {
            for (const QRect &r : rects)
                region += r;
            return region;
        }
        QRect bounding;
        qint64 bandArea = 0;
        bands.clear();
        for (const QRect &r : rects) {
            bounding |= r;
            // bottom() is inclusive: after a band covering rows 0 to 9, a rectangle with top 9
            // joins it and one with top 10 starts a new band.
            if (!bands.empty() && r.top() <= bands.back().bottom())
                bands.back() |= r;
            else
                bands.push_back(r);
        }
        for (const QRect &b : bands)
            bandArea += qint64(b.width()) * b.height();
        // The limit is three quarters. In a bounding rectangle of 100 × 100, bands adding up to
        // 7500 pixels or more are replaced by the whole rectangle.
        if (bandArea * 4 >= qint64(bounding.width()) * bounding.height() * 3)
            return QRegion(bounding);
        for (const QRect &b : bands)
            region += b;
        return region;
    }

    void flush() {
        // Reset before the work, so a request arriving during the loop posts a flush of its own.
        // Swapping the list out keeps such a request from changing the vector being walked.
        posted = false;
        std::vector<PendingParent> all;
        all.swap(parents);
        for (PendingParent &p : all) {
            if (!p.parent)
                continue;
            rects.clear();
            // Parent, visibility and geometry are read now, not at the request: a widget that has
            // moved is repainted at its present place, and one hidden or given another parent is
            // left out.
            for (const QPointer<QWidget> &w : p.widgets)
                if (w && w->parentWidget() == p.parent && w->isVisible())
                    rects.push_back(w->geometry());
            if (rects.empty())
                continue;
            p.parent->update(joined());
        }
        // Keep the capacity for the next cycle.
        all.clear();
        if (parents.empty())
            parents.swap(all);
        else
            for (PendingParent &p : all)
                parents.push_back(std::move(p));
    }
};

PendingUpdates &pendingUpdates() {
    static PendingUpdates pending;
    return pending;
}

} // namespace

void UpdateLater(QWidget *widget) {
    if (!widget)
        return;
    QWidget *parent = widget->parentWidget();
    // internalWinId only reports an existing native handle, whereas winId would create one and
    // turn the widget native.
    if (!parent || widget->isWindow() || widget->internalWinId() || !widget->isVisible()) {
        widget->update();
        return;
    }
    PendingUpdates &pending = pendingUpdates();
    PendingParent &p = pending.of(parent);
    // A widget asking again before the flush is found at the end when it is the last one; the
    // list is trimmed when the event loop does not run for long.
    if (p.widgets.empty() || p.widgets.back() != widget)
        p.widgets.emplace_back(widget);
    // With 10 children the list may hold 36 entries; the 37th triggers the trim. Sorting by
    // address brings duplicates together for unique, and entries of destroyed widgets, all null by
    // then, shrink to one.
    if (p.widgets.size() > 2 * static_cast<size_t>(parent->children().size()) + 16) {
        std::sort(p.widgets.begin(), p.widgets.end(),
                  [](const QPointer<QWidget> &a, const QPointer<QWidget> &b) { return a.data() < b.data(); });
        p.widgets.erase(std::unique(p.widgets.begin(), p.widgets.end()), p.widgets.end());
    }
    // One queued call serves all parents; flush clears the flag.
    if (!pending.posted) {
        pending.posted = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { pendingUpdates().flush(); }, Qt::QueuedConnection);
    }
}

void FlushUpdates() {
    PendingUpdates &pending = pendingUpdates();
    // A call already queued is not withdrawn. It runs later and flushes whatever has gathered by
    // then, perhaps nothing.
    if (!pending.parents.empty())
        pending.flush();
}

} // namespace JVMOI
