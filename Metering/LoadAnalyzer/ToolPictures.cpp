/*
 * Draws the toolbar icons in code instead of loading image files. ToolPicture looks a name up in a
 * table of drawing functions, runs the one found on a transparent 32 by 32 pixmap and adds a paled
 * copy for the disabled state. The functions work in pixel coordinates of that square with y
 * growing downwards, and later shapes cover earlier ones. The small helpers leave their pen, brush
 * or font set on the painter, so whatever is drawn next has to set what it needs.
 */
#include "ToolPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <map>

namespace {

// QColor needs no running application, unlike QPixmap, so these constants can be built before main
// starts.
const QColor kInk(40, 60, 90), kPaper(250, 250, 245), kBlue(40, 110, 200), kGreen(30, 140, 60),
    kRed(200, 50, 40), kYellow(240, 190, 40);

// A framed pane with a four-pixel title strip just inside the frame. For QRect(4, 3, 24, 12) the
// strip covers x 5 to 27 and y 4 to 7. The opaque fill hides whatever lies beneath, which the
// overlapping panes rely on.
void window(QPainter &p, const QRect &r) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.fillRect(QRect(r.left() + 1, r.top() + 1, r.width() - 1, 4), kBlue);
}

void lineChart(QPainter &p, QColor c) {
    p.setPen(QPen(kInk, 1.5));
    p.drawLine(5, 4, 5, 27);
    p.drawLine(5, 27, 28, 27);
    p.setPen(QPen(c, 2.5));
    // Small y is high on the picture, so the point at y 9 is the peak. The count passed to
    // drawPolyline must match this array.
    const QPointF pts[] = {{6, 22}, {11, 15}, {16, 19}, {21, 9}, {27, 12}};
    p.drawPolyline(pts, 5);
}

// Centres the text in the rectangle. The size is given in pixels, so the glyphs keep their
// proportion to the 32-pixel square whatever the screen's DPI.
void text(QPainter &p, const QRect &r, const QString &t, QColor c, int pixels, bool bold = true) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, t);
}

void calendar(QPainter &p, const QString &t) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawRect(5, 6, 22, 21);
    // The red band fills y 7 to 11, and the text rectangle starts at 12, so the number is centred
    // in the page below the band.
    p.fillRect(6, 7, 21, 5, kRed);
    text(p, QRect(5, 12, 22, 15), t, kInk, 11);
}

void arrow(QPainter &p, QPointF from, QPointF to, QColor c) {
    p.setPen(QPen(c, 2.5));
    p.drawLine(from, to);
    // The unit vector along the arrow. The divisor is at least 1, so equal end points give a zero
    // vector rather than a division by zero.
    const QPointF d = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
    // The direction turned by a right angle, used to spread the two rear corners of the head.
    const QPointF n(-d.y(), d.x());
    QPainterPath head;
    // The tip lies 2 beyond the end point and the base 5 before it, so the head covers the line's
    // end. From (4, 11) to (25, 11) the tip is (27, 11) and the rear corners are (20, 15) and (20,
    // 7).
    head.moveTo(to + d * 2);
    head.lineTo(to - d * 5 + n * 4);
    head.lineTo(to - d * 5 - n * 4);
    head.closeSubpath();
    p.fillPath(head, c);
}

using Painter = std::function<void(QPainter &)>;

const std::map<QString, Painter> &painters() {
    // Built on the first call and kept for the whole run, so iterators into it stay valid. Names
    // match exactly, including case; a new picture needs only a new entry here.
    static const std::map<QString, Painter> m = {
        {QStringLiteral("NewChart"),
         [](QPainter &p) {
             lineChart(p, kBlue);
             // The badge comes after the chart so that its filled circle covers the end of the
             // curve; the plus sign is then centred over it.
             p.setPen(QPen(kInk, 1));
             p.setBrush(kYellow);
             p.drawEllipse(QPointF(24, 7), 5, 5);
             text(p, QRect(19, 2, 11, 11), QStringLiteral("+"), kInk, 10);
         }},
        {QStringLiteral("Tree"),
         [](QPainter &p) {
             p.setPen(QPen(kInk, 1.5));
             // Lines go first so that the boxes cover their ends. The branches at y 16 and 24 meet
             // the green boxes at mid-height: 13 + 3 and 21 + 3.
             p.drawLine(9, 9, 9, 24);
             p.drawLine(9, 16, 17, 16);
             p.drawLine(9, 24, 17, 24);
             p.setBrush(kYellow);
             p.drawRect(4, 3, 10, 7);
             p.setBrush(kGreen);
             p.drawRect(17, 13, 10, 6);
             p.drawRect(17, 21, 10, 6);
         }},
        {QStringLiteral("Edit"),
         [](QPainter &p) {
             for (int i = 0; i < 3; ++i) {
                 // The three tracks lie at y 8, 16 and 24, with knobs starting at x 8, 15 and 22,
                 // so the knobs step to the right; the middle one is red.
                 const int y = 8 + i * 8;
                 p.setPen(QPen(kInk, 2));
                 p.drawLine(4, y, 28, y);
                 p.setPen(QPen(kInk, 1));
                 p.setBrush(i == 1 ? kRed : kBlue);
                 p.drawRect(QRect(8 + i * 7, y - 3, 5, 6));
             }
         }},
        {QStringLiteral("Open"),
         [](QPainter &p) {
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(kYellow);
             QPolygonF back({{3, 8}, {12, 8}, {14, 11}, {27, 11}, {27, 26}, {3, 26}});
             p.drawPolygon(back);
             // The lighter front flap is drawn last and overlaps the back of the folder.
             p.setBrush(QColor(250, 215, 100));
             p.drawPolygon(QPolygonF({{3, 26}, {8, 15}, {30, 15}, {27, 26}}));
         }},
        {QStringLiteral("Save"),
         [](QPainter &p) {
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(kBlue);
             p.drawRect(4, 4, 24, 24);
             p.setBrush(kPaper);
             p.drawRect(9, 5, 14, 9);
             p.setBrush(QColor(200, 200, 200));
             p.drawRect(9, 19, 14, 8);
         }},
        {QStringLiteral("Print"),
         [](QPainter &p) {
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(kPaper);
             p.drawRect(9, 3, 14, 9);
             p.setBrush(QColor(170, 175, 185));
             p.drawRect(3, 11, 26, 11);
             // The printed sheet is drawn over the body, so it seems to come out of it, while the
             // first sheet stays partly hidden behind.
             p.setBrush(kPaper);
             p.drawRect(9, 18, 14, 10);
             p.setPen(QPen(kInk, 1));
             p.drawLine(11, 22, 21, 22);
             p.drawLine(11, 25, 19, 25);
         }},
        {QStringLiteral("Excel"),
         [](QPainter &p) {
             p.setPen(QPen(kInk, 1));
             p.setBrush(kPaper);
             p.drawRect(10, 4, 18, 24);
             for (int y = 10; y < 28; y += 6)
                 p.drawLine(10, y, 28, y);
             p.drawLine(19, 4, 19, 28);
             // Without a pen the green square has no outline; it covers the left part of the table
             // drawn before it.
             p.setPen(Qt::NoPen);
             p.setBrush(kGreen);
             p.drawRect(3, 9, 14, 14);
             text(p, QRect(3, 9, 14, 14), QStringLiteral("X"), Qt::white, 11);
         }},
        {QStringLiteral("Refresh"),
         [](QPainter &p) {
             p.setPen(QPen(kGreen, 3));
             // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. The
             // arc starts at 60 degrees and sweeps 280 to end at 340, leaving an 80-degree gap on
             // the right.
             p.drawArc(QRectF(6, 6, 20, 20), 60 * 16, 280 * 16);
             QPainterPath head;
             // The triangle surrounds the arc's starting point, about (21, 7), and so points into
             // the gap.
             head.moveTo(21, 2);
             head.lineTo(27, 9);
             head.lineTo(18, 11);
             head.closeSubpath();
             p.fillPath(head, kGreen);
         }},
        {QStringLiteral("Chart"), [](QPainter &p) { lineChart(p, kRed); }},
        {QStringLiteral("Grid"),
         [](QPainter &p) {
             p.setPen(QPen(kInk, 1));
             p.setBrush(kPaper);
             p.drawRect(4, 5, 24, 22);
             p.fillRect(5, 6, 23, 5, QColor(190, 210, 235));
             for (int y = 11; y < 27; y += 5)
                 p.drawLine(4, y, 28, y);
             p.drawLine(12, 5, 12, 27);
             p.drawLine(20, 5, 20, 27);
         }},
        {QStringLiteral("ToHhr"),
         [](QPainter &p) {
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(kPaper);
             p.drawEllipse(QPointF(16, 16), 12, 12);
             p.setBrush(QColor(190, 210, 235));
             // Starts at twelve o'clock and, with a negative span, runs clockwise to six, shading
             // the right half of the dial. Its box, 4 to 28, is the same as that of the circle
             // above.
             p.drawPie(QRectF(4, 4, 24, 24), 90 * 16, -180 * 16);
             p.setPen(QPen(kInk, 2));
             p.drawLine(16, 16, 16, 7);
         }},
        {QStringLiteral("ToDay"), [](QPainter &p) { calendar(p, QStringLiteral("1")); }},
        {QStringLiteral("ToMon"), [](QPainter &p) { calendar(p, QStringLiteral("31")); }},
        {QStringLiteral("Prof"),
         [](QPainter &p) {
             p.setPen(QPen(kInk, 1.5));
             p.drawLine(4, 27, 28, 27);
             p.setPen(Qt::NoPen);
             p.setBrush(kBlue);
             // Bar heights above the base line at y 27. The bar with i = 3 starts at x 17 and y 7
             // and is 20 high. The loop bound must equal the number of heights.
             const int h[] = {6, 10, 16, 20, 14, 9};
             for (int i = 0; i < 6; ++i)
                 p.drawRect(5 + i * 4, 27 - h[i], 3, h[i]);
         }},
        {QStringLiteral("Bal"), [](QPainter &p) { text(p, QRect(0, 0, 32, 32), QStringLiteral("Σ"), kBlue, 24); }},
        {QStringLiteral("Dif"), [](QPainter &p) { text(p, QRect(0, 0, 32, 32), QStringLiteral("Δ"), kRed, 24); }},
        {QStringLiteral("Rel"), [](QPainter &p) { text(p, QRect(0, 0, 32, 32), QStringLiteral("%"), kRed, 22); }},
        {QStringLiteral("GrowSum"),
         [](QPainter &p) {
             p.setPen(QPen(kGreen, 2.5));
             // Each level run is followed by a vertical step, and y falls from 27 to 6, so the
             // staircase climbs to the right.
             const QPointF pts[] = {{4, 27}, {10, 27}, {10, 21}, {16, 21}, {16, 14}, {22, 14}, {22, 6}, {28, 6}};
             p.drawPolyline(pts, 8);
         }},
        {QStringLiteral("Peretoks"),
         [](QPainter &p) {
             arrow(p, {4, 11}, {25, 11}, kBlue);
             arrow(p, {28, 21}, {7, 21}, kRed);
         }},
        {QStringLiteral("Task"),
         [](QPainter &p) {
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(kPaper);
             p.drawRect(5, 3, 22, 26);
             for (int i = 0; i < 3; ++i) {
                 const int y = 10 + i * 7;
                 p.setPen(QPen(kGreen, 2));
                 // A tick in three points around the row's y: for the first row (8, 10), (10, 12),
                 // (13, 8).
                 p.drawPolyline(QPolygonF({{8, qreal(y)}, {10, qreal(y + 2)}, {13, qreal(y - 2)}}));
                 p.setPen(QPen(kInk, 1));
                 p.drawLine(15, y, 24, y);
             }
         }},
        {QStringLiteral("Input"),
         [](QPainter &p) {
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(QColor(60, 60, 60));
             p.drawRect(3, 9, 26, 13);
             text(p, QRect(3, 9, 26, 13), QStringLiteral("0172"), QColor(120, 240, 120), 10);
             p.setPen(QPen(kYellow, 3));
             p.drawLine(20, 29, 29, 20);
         }},
        {QStringLiteral("Cascade"),
         [](QPainter &p) {
             // Drawn from back to front; each later pane covers part of the one before it.
             window(p, QRect(3, 3, 17, 13));
             window(p, QRect(8, 9, 17, 13));
             window(p, QRect(13, 15, 16, 13));
         }},
        {QStringLiteral("Horz"),
         [](QPainter &p) {
             window(p, QRect(4, 3, 24, 12));
             window(p, QRect(4, 17, 24, 12));
         }},
        {QStringLiteral("Vert"),
         [](QPainter &p) {
             window(p, QRect(3, 4, 12, 24));
             window(p, QRect(17, 4, 12, 24));
         }},
        {QStringLiteral("Minimize"),
         [](QPainter &p) {
             window(p, QRect(5, 3, 22, 16));
             p.setPen(QPen(kInk, 3));
             p.drawLine(8, 26, 24, 26);
         }},
        {QStringLiteral("Close"),
         [](QPainter &p) {
             window(p, QRect(4, 4, 24, 22));
             p.setPen(QPen(kRed, 3));
             p.drawLine(11, 12, 21, 22);
             p.drawLine(21, 12, 11, 22);
         }},
    };
    return m;
}

} // namespace

QIcon ToolPicture(const QString &name) {
    // An unknown name gives a null icon, so the caller's button shows no picture and no error is
    // raised.
    const auto it = painters().find(name);
    if (it == painters().end())
        return {};
    QPixmap pm(32, 32);
    // A new pixmap has undefined contents, so it is cleared before drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    it->second(p);
    // The painter has to finish before the pixmap is copied into the icon and drawn from below.
    p.end();
    QIcon icon(pm);
    // The disabled look: the same picture, paled.
    QPixmap pale(32, 32);
    pale.fill(Qt::transparent);
    QPainter q(&pale);
    // Scales the alpha of everything drawn: a fully opaque pixel of 255 becomes about 89.
    q.setOpacity(0.35);
    q.drawPixmap(0, 0, pm);
    q.end();
    // With a pixmap registered for this mode, Qt uses it instead of generating its own greyed
    // version.
    icon.addPixmap(pale, QIcon::Disabled);
    return icon;
}
