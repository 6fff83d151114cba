/*
 * Records drawing calls instead of painting them, so that a test can compare them as text or
 * repeat them on another canvas. The change and Do hooks append to one ordered list through add,
 * which also copies the current pen, brush and font. Calls and Shapes format that list, and Replay
 * walks it in the same order. The meaning of each entry's points depends on its kind, so a hook,
 * its case in line and its case in Replay must agree on their number and order.
 */
#include "RecordingCanvas.h"

#include <charconv>

namespace testing_support {

namespace gdi = platform::gdi;

namespace {

QString real(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

// Whole coordinates are printed as integers, because the shortest form of 100000.0 is 1e+05. Both
// must be whole for this: (3, 4.5) takes the other path and gives 3,4.5. Coordinates have to fit
// an int.
QString point(QPointF p) {
    if (p.x() == double(int(p.x())) && p.y() == double(int(p.y())))
        return QStringLiteral("%1,%2").arg(int(p.x())).arg(int(p.y()));
    return real(p.x()) + QLatin1Char(',') + real(p.y());
}

// Each point gets a leading space, so the result can follow a keyword directly. A negative count
// means up to the end, and a larger one is cut at the list's size.
QString points(const QVector<QPointF> &pts, qsizetype from = 0, qsizetype count = -1) {
    QString s;
    const qsizetype end = count < 0 ? pts.size() : std::min(pts.size(), from + count);
    for (qsizetype i = from; i < end; ++i)
        s += QLatin1Char(' ') + point(pts[i]);
    return s;
}

QVector<QPointF> toF(const QVector<QPoint> &pts) {
    QVector<QPointF> out;
    out.reserve(pts.size());
    for (const QPoint &p : pts)
        out << QPointF(p);
    return out;
}

// toPoint rounds to the nearest integer. Entries of the integer hooks come back exactly, since
// they were widened from QPoint.
QVector<QPoint> toI(const QVector<QPointF> &pts) {
    QVector<QPoint> out;
    out.reserve(pts.size());
    for (const QPointF &p : pts)
        out << p.toPoint();
    return out;
}

QString gpPen(const gdi::GpPen &pen) {
    return QStringLiteral(" %1 %2").arg(pen.Color).arg(real(pen.Width));
}

// Turns one entry into one line of text, a keyword followed by its values; a changed word or order
// here breaks the texts that tests compare against.
QString line(const RecordedCall &c) {
    using K = RecordedCall::Kind;
    switch (c.kind) {
    case K::SetPen:
        return QStringLiteral("pen %1 %2 %3").arg(c.pen.Color).arg(c.pen.Width).arg(int(c.pen.Style)) +
               (c.pen.Mode == gdi::PenMode::Xor ? QStringLiteral(" xor") : QString());
    case K::SetBrush:
        // The colour is printed for a solid brush only, so clear brushes of different colours read
        // the same.
        return c.brush.Style == gdi::BrushStyle::Solid ? QStringLiteral("brush solid %1").arg(c.brush.Color)
                                                       : QStringLiteral("brush clear");
    case K::SetFont:
        return QStringLiteral("font %1 %2 %3 %4")
            .arg(c.font.Name)
            .arg(c.font.Height)
            .arg(c.font.Style)
            .arg(c.font.Color);
    case K::MoveTo:
        return QStringLiteral("moveto") + points(c.points);
    case K::LineTo:
        // Starts at index 1: a line from 10,20 to 30,40 reads "lineto 30,40", and its start is
        // left to Replay.
        return QStringLiteral("lineto") + points(c.points, 1);
    case K::Polyline:
        return QStringLiteral("polyline") + points(c.points);
    case K::Polygon:
        return QStringLiteral("polygon") + points(c.points);
    case K::Rectangle:
        return QStringLiteral("rectangle") + points(c.points);
    case K::Ellipse:
        return QStringLiteral("ellipse") + points(c.points);
    case K::Arc:
        return QStringLiteral("arc") + points(c.points);
    case K::FillRect:
        return QStringLiteral("fillrect") + points(c.points);
    case K::TextOut:
        return QStringLiteral("text") + points(c.points) + QLatin1Char(' ') + c.text;
    case K::TextRect:
        return QStringLiteral("textrect") + points(c.points) + QLatin1Char(' ') + c.text;
    case K::Draw:
        // Only position and size are printed, so two different images of equal size give the same
        // line.
        return QStringLiteral("image") + points(c.points) +
               QStringLiteral(" %1x%2").arg(c.image.width()).arg(c.image.height());
    case K::GpLine:
        return QStringLiteral("gp line") + gpPen(c.gpPen) + points(c.points);
    case K::GpRectangle:
        return QStringLiteral("gp rectangle") + gpPen(c.gpPen) + points(c.points);
    case K::GpEllipse:
        return QStringLiteral("gp ellipse") + gpPen(c.gpPen) + points(c.points);
    case K::GpArc:
        return QStringLiteral("gp arc") + gpPen(c.gpPen) + points(c.points) + QLatin1Char(' ') + real(c.startAngle) +
               QLatin1Char(' ') + real(c.sweepAngle);
    case K::GpPolygon:
        return QStringLiteral("gp polygon") + gpPen(c.gpPen) + points(c.points);
    case K::GpFillRectangle:
        return QStringLiteral("gp fill rectangle %1").arg(c.fillColor) + points(c.points);
    case K::GpFillEllipse:
        return QStringLiteral("gp fill ellipse %1").arg(c.fillColor) + points(c.points);
    case K::GpFillPolygon:
        return QStringLiteral("gp fill polygon %1").arg(c.fillColor) + points(c.points);
    }
    return QString();
}

// The second point is the size, not the opposite corner: a 30 by 40 rectangle at 10,20 is kept as
// 10,20 and 30,40. Rectangle, Ellipse and FillRect entries keep two corners instead, so the two
// forms must not be mixed.
QVector<QPointF> box(const QRectF &r) {
    return {r.topLeft(), QPointF(r.width(), r.height())};
}
// Reverses box and needs both points to be there.
QRectF unbox(const QVector<QPointF> &p) {
    return QRectF(p[0], QSizeF(p[1].x(), p[1].y()));
}

} // namespace

// Takes the pen, brush and font as they are now, so the change hooks rely on the new value being
// in place already. The reference is valid only until the next add, which may move the list's
// storage; callers fill it at once.
RecordedCall &RecordingCanvas::add(RecordedCall::Kind kind) {
    RecordedCall c;
    c.kind = kind;
    c.pen = GetPen();
    c.brush = GetBrush();
    c.font = GetFont();
    recorded.push_back(c);
    return recorded.back();
}

QStringList RecordingCanvas::Calls() const {
    QStringList out;
    for (const RecordedCall &c : recorded)
        out << line(c);
    return out;
}

QStringList RecordingCanvas::Shapes() const {
    QStringList out;
    // Pen, brush and font changes are left out, while moveto entries stay although they draw
    // nothing.
    for (const RecordedCall &c : recorded)
        if (c.kind != RecordedCall::SetPen && c.kind != RecordedCall::SetBrush && c.kind != RecordedCall::SetFont)
            out << line(c);
    return out;
}

// Colours and fonts come from the recorded changes alone, not from the copies kept with each
// shape. A shape recorded before the first pen change is therefore drawn with whatever pen t
// already holds.
void RecordingCanvas::Replay(gdi::Canvas &t) const {
    using K = RecordedCall::Kind;
    for (const RecordedCall &c : recorded) {
        // Rounded points serve the integer calls only; the Gp cases read c.points, so their
        // fractions survive.
        const QVector<QPoint> p = toI(c.points);
        switch (c.kind) {
        case K::SetPen:
            t.SetPen(c.pen);
            break;
        case K::SetBrush:
            t.SetBrush(c.brush);
            break;
        case K::SetFont:
            t.SetFont(c.font);
            break;
        case K::MoveTo:
            t.MoveTo(p[0].x(), p[0].y());
            break;
        case K::LineTo:
            // Moves to the recorded start first, so the line does not depend on where the previous
            // call left the target's position.
            t.MoveTo(p[0].x(), p[0].y());
            t.LineTo(p[1].x(), p[1].y());
            break;
        case K::Polyline:
            t.Polyline(p);
            break;
        case K::Polygon:
            t.Polygon(p);
            break;
        case K::Rectangle:
            t.Rectangle(p[0].x(), p[0].y(), p[1].x(), p[1].y());
            break;
        case K::Ellipse:
            t.Ellipse(p[0].x(), p[0].y(), p[1].x(), p[1].y());
            break;
        case K::Arc:
            // The points are the two corners of the bounding box, then the start and end points.
            t.Arc(p[0].x(), p[0].y(), p[1].x(), p[1].y(), p[2].x(), p[2].y(), p[3].x(), p[3].y());
            break;
        case K::FillRect:
            t.FillRect(p[0].x(), p[0].y(), p[1].x(), p[1].y());
            break;
        case K::TextOut:
            t.TextOut(p[0].x(), p[0].y(), c.text);
            break;
        case K::TextRect:
            // The first two points bound the rectangle and the third is where the text goes.
            t.TextRect(p[0].x(), p[0].y(), p[1].x(), p[1].y(), p[2].x(), p[2].y(), c.text);
            break;
        case K::Draw:
            t.Draw(p[0].x(), p[0].y(), c.image);
            break;
        case K::GpLine:
            t.DrawLine(c.gpPen, c.points[0], c.points[1]);
            break;
        case K::GpRectangle:
            // Gp rectangles were stored as origin and size, so they go back through unbox rather
            // than as two corners.
            t.DrawRectangle(c.gpPen, unbox(c.points));
            break;
        case K::GpEllipse:
            t.DrawEllipse(c.gpPen, unbox(c.points));
            break;
        case K::GpArc:
            t.DrawArc(c.gpPen, unbox(c.points), c.startAngle, c.sweepAngle);
            break;
        case K::GpPolygon:
            t.DrawPolygon(c.gpPen, c.points);
            break;
        case K::GpFillRectangle:
            t.FillRectangle(c.fillColor, unbox(c.points));
            break;
        case K::GpFillEllipse:
            t.FillEllipse(c.fillColor, unbox(c.points));
            break;
        case K::GpFillPolygon:
            t.FillPolygon(c.fillColor, c.points);
            break;
        }
    }
}

void RecordingCanvas::PenChanged() {
    add(RecordedCall::SetPen);
}
void RecordingCanvas::BrushChanged() {
    add(RecordedCall::SetBrush);
}
void RecordingCanvas::FontChanged() {
    add(RecordedCall::SetFont);
}
void RecordingCanvas::DoMoveTo(QPoint at) {
    add(RecordedCall::MoveTo).points = {QPointF(at)};
}
void RecordingCanvas::DoLineTo(QPoint from, QPoint to) {
    // Keeps the start as well, because Replay needs it although the text form omits it.
    add(RecordedCall::LineTo).points = {QPointF(from), QPointF(to)};
}
void RecordingCanvas::DoPolyline(const QVector<QPoint> &p) {
    add(RecordedCall::Polyline).points = toF(p);
}
void RecordingCanvas::DoPolygon(const QVector<QPoint> &p) {
    add(RecordedCall::Polygon).points = toF(p);
}
void RecordingCanvas::DoRectangle(QPoint a, QPoint b) {
    add(RecordedCall::Rectangle).points = {QPointF(a), QPointF(b)};
}
void RecordingCanvas::DoEllipse(QPoint a, QPoint b) {
    add(RecordedCall::Ellipse).points = {QPointF(a), QPointF(b)};
}
void RecordingCanvas::DoArc(QPoint a, QPoint b, QPoint s, QPoint e) {
    add(RecordedCall::Arc).points = {QPointF(a), QPointF(b), QPointF(s), QPointF(e)};
}
void RecordingCanvas::DoFillRect(QPoint a, QPoint b) {
    add(RecordedCall::FillRect).points = {QPointF(a), QPointF(b)};
}
void RecordingCanvas::DoTextOut(QPoint at, const QString &text) {
    RecordedCall &c = add(RecordedCall::TextOut);
    c.points = {QPointF(at)};
    c.text = text;
}
void RecordingCanvas::DoTextRect(QPoint a, QPoint b, QPoint at, const QString &text) {
    RecordedCall &c = add(RecordedCall::TextRect);
    // The text position comes last here, whereas DoTextOut has it as its only point.
    c.points = {QPointF(a), QPointF(b), QPointF(at)};
    c.text = text;
}
void RecordingCanvas::DoDraw(QPoint at, const QImage &image) {
    RecordedCall &c = add(RecordedCall::Draw);
    c.points = {QPointF(at)};
    // QImage shares its pixels until one side is modified, so keeping the image makes no immediate
    // copy of them.
    c.image = image;
}
void RecordingCanvas::DoGpLine(const gdi::GpPen &pen, QPointF a, QPointF b) {
    RecordedCall &c = add(RecordedCall::GpLine);
    c.gpPen = pen;
    c.points = {a, b};
}
void RecordingCanvas::DoGpRectangle(const gdi::GpPen &pen, const QRectF &r) {
    RecordedCall &c = add(RecordedCall::GpRectangle);
    c.gpPen = pen;
    c.points = box(r);
}
void RecordingCanvas::DoGpEllipse(const gdi::GpPen &pen, const QRectF &r) {
    RecordedCall &c = add(RecordedCall::GpEllipse);
    c.gpPen = pen;
    c.points = box(r);
}
void RecordingCanvas::DoGpArc(const gdi::GpPen &pen, const QRectF &r, double start, double sweep) {
    RecordedCall &c = add(RecordedCall::GpArc);
    c.gpPen = pen;
    c.points = box(r);
    // The angles have fields of their own; points holds only the box, unlike DoArc, which
    // describes its ends by points.
    c.startAngle = start;
    c.sweepAngle = sweep;
}
void RecordingCanvas::DoGpPolygon(const gdi::GpPen &pen, const QVector<QPointF> &p) {
    RecordedCall &c = add(RecordedCall::GpPolygon);
    c.gpPen = pen;
    c.points = p;
}
void RecordingCanvas::DoGpFillRectangle(gdi::TColor color, const QRectF &r) {
    RecordedCall &c = add(RecordedCall::GpFillRectangle);
    // Fills carry their colour here and not in brush, which still holds the canvas's current
    // brush.
    c.fillColor = color;
    c.points = box(r);
}
void RecordingCanvas::DoGpFillEllipse(gdi::TColor color, const QRectF &r) {
    RecordedCall &c = add(RecordedCall::GpFillEllipse);
    c.fillColor = color;
    c.points = box(r);
}
void RecordingCanvas::DoGpFillPolygon(gdi::TColor color, const QVector<QPointF> &p) {
    RecordedCall &c = add(RecordedCall::GpFillPolygon);
    c.fillColor = color;
    // Kept unrounded and of any length, as Replay passes the list on whole.
    c.points = p;
}

} // namespace testing_support
