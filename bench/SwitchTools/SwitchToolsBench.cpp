// The switchgear package on a large mimic, in one run (offscreen): 2 000 elements, 200 of each of
// the ten classes, the 1 400 with a passport bound to one each.
//  - One polling pass: a tenth of the passports change, and every bound element gets PasspsChanged
//    (the main thread's work after a poll), beside a bare loop copying the same records out of the
//    host's records (the least a pass can do).
//  - One full repaint of the mimic at scales 1.0 and 1.5, beside issuing the primitives the
//    elements drew (recorded) straight to a QPainter into an image of the same size: the same
//    lines, rectangles, ellipses, arcs and texts without the elements, the widgets or the canvas's
//    pixel rules.
// Prints the medians of several runs with their spread (lowest .. highest), the ratios and the cost
// per element; the repaint should cost no more than twice the bare drawing. Run:
// build/bin/switchtools_bench.
#include "JVisionFakeHost.h"
#include "RecordingCanvas.h"

#include "BusLine.h"
#include "ConnectElmt.h"
#include "CutOff.h"
#include "Ground.h"
#include "KRUnone.h"
#include "KRUswitch.h"
#include "Protector.h"
#include "Switch.h"
#include "SwitchToolsRegisterAllClasses.h"
#include "TU.h"
#include "lPenUnit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

namespace gdi = platform::gdi;

// The two counts give 200 x 10 = 2000 elements, which fill the 40 x 50 grid in main exactly. A
// change here needs other grid figures there, or elements land outside the mimic.
constexpr int kPerClass = 200;
constexpr int kClasses = 10;
// An odd count gives the median a true middle value: with 15 sorted times, index 15 / 2 = 7 is the
// eighth.
constexpr int kRuns = 15;

// The steady clock does not jump when the system time is set, so a difference cannot come out
// negative.
double millis(const std::function<void()> &f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct Spread {
    double median, low, high;
};

// Hands each run its index, so that a pass can change other data each time. There must be at least
// one run, as the median, the front and the back are read from the sorted times without a check
// for an empty vector.
Spread measure(int runs, const std::function<void(int)> &pass) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i)
        t.push_back(millis([&] { pass(i); }));
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t.front(), t.back()};
}

// One element of the mimic, its host record, and how it draws on a canvas.
struct Element {
    // The mimic is the parent of the control and deletes it; this pointer does not own it.
    TControl *control = nullptr;
    // Null when the control does not offer the passport interface; such elements stay out of the
    // polling pass.
    IMOPassp *passp = nullptr;
    // Stands for the record a host keeps. change() alters it in place, and the elements get copies
    // of it through getState.
    TPassp record{};
    // Set from within AddAllPasspsToGroups, so it tells that the element really asked for a handle
    // and not merely that it has the interface.
    bool hasPassport = false;
    std::function<void(gdi::Canvas &)> draw;
};

// The angle of a point seen from the box's centre in sixteenths of a degree, counter-clockwise.
int angle16(QPointF centre, QPointF p) {
    // Screen y grows downwards, so the y difference is taken as centre minus point to make angles
    // grow counter-clockwise. A point straight above the centre gives 90 degrees, that is 1440;
    // one straight below gives -90, which becomes 270, that is 4320.
    const double a = std::atan2(centre.y() - p.y(), p.x() - centre.x()) * 180.0 / M_PI;
    return int(std::lround((a < 0 ? a + 360.0 : a) * 16.0));
}

// The primitives of a recording issued straight to a QPainter, as a package drawing on it directly
// would: one call each, no pixel rules.
void issueStraight(QPainter &p, const testing_support::RecordingCanvas &rec) {
    using K = testing_support::RecordedCall::Kind;
    // Kept beside the painter's font and renewed at each SetFont, so that a text does not pay for
    // a font metrics lookup of its own.
    int ascent = QFontMetrics(p.font()).ascent();
    for (const testing_support::RecordedCall &c : rec.recorded) {
        const auto &pt = c.points;
        // Turns the corners at i and i + 1 into a QRect. A QRect made from two points includes
        // both, hence the - 1: corners (0, 0) and (10, 10) give pixels 0 to 9, a width of 10.
        auto box = [&](int i) {
            return QRect(QPoint(int(pt[i].x()), int(pt[i].y())),
                         QPoint(int(pt[i + 1].x()) - 1, int(pt[i + 1].y()) - 1));
        };
        switch (c.kind) {
        // Widths 0 and 1 both become 0, Qt's cosmetic one-pixel pen. Qt numbers NoPen 0 and
        // SolidLine 1, so the cast with + 1 relies on the canvas's styles standing in Qt's order
        // from solid at 0; Clear is picked out before it.
        case K::SetPen: {
            QPen pen(gdi::ResolveColor(c.pen.Color), c.pen.Width > 1 ? c.pen.Width : 0);
            pen.setStyle(c.pen.Style == gdi::PenStyle::Clear ? Qt::NoPen : Qt::PenStyle(int(c.pen.Style) + 1));
            p.setPen(pen);
            break;
        }
        case K::SetBrush:
            if (c.brush.Style == gdi::BrushStyle::Solid)
                p.setBrush(gdi::ResolveColor(c.brush.Color));
            else
                p.setBrush(Qt::NoBrush);
            break;
        case K::SetFont:
            p.setFont(gdi::ToQFont(c.font));
            ascent = QFontMetrics(p.font()).ascent();
            break;
        // Nothing to issue: a LineTo is drawn from its own two points, start and end, and needs no
        // current position.
        case K::MoveTo:
            break;
        case K::LineTo:
            p.drawLine(pt[0], pt[1]);
            break;
        case K::Polyline:
            p.drawPolyline(pt.data(), int(pt.size()));
            break;
        case K::Polygon:
            p.drawPolygon(pt.data(), int(pt.size()));
            break;
        case K::Rectangle:
            p.drawRect(box(0));
            break;
        case K::Ellipse:
            p.drawEllipse(box(0));
            break;
        // Points 0 and 1 are the corners of the ellipse's box, 2 and 3 the points towards which
        // the arc starts and ends.
        case K::Arc: {
            const QPointF centre = (pt[0] + pt[1]) / 2;
            const int from = angle16(centre, pt[2]);
            // drawArc takes a start and a signed length, and the arc must run counter-clockwise.
            // From 4320 to 1440 the difference is -2880; a full turn of 5760 added makes it 2880,
            // a half circle. Equal start and end give 0 and so the whole ellipse.
            int span = angle16(centre, pt[3]) - from;
            p.drawArc(box(0), from, span <= 0 ? span + 360 * 16 : span);
            break;
        }
        case K::FillRect:
            p.fillRect(box(0), p.brush());
            break;
        // The recorded point is the top of the text, while drawText at a point takes the baseline,
        // so the ascent is added to y.
        case K::TextOut:
            p.setPen(gdi::ResolveColor(c.font.Color));
            p.drawText(pt[0] + QPointF(0, ascent), c.text);
            break;
        case K::TextRect:
            p.drawText(box(0), c.text);
            break;
        case K::Draw:
            p.drawImage(pt[0], c.image);
            break;
        case K::GpLine:
            p.setPen(QPen(gdi::ResolveColor(c.gpPen.Color), c.gpPen.Width));
            p.drawLine(pt[0], pt[1]);
            break;
        // For these three kinds the second point holds the width and height and not a corner, so
        // no pixel is taken off as box() does. The recorded angles are in degrees with the
        // opposite turning sense to Qt's, hence the minus and the factor 16: a start of 90 becomes
        // -1440, the bottom of the ellipse.
        case K::GpRectangle:
        case K::GpEllipse:
        case K::GpArc:
            p.setPen(QPen(gdi::ResolveColor(c.gpPen.Color), c.gpPen.Width));
            if (c.kind == K::GpArc)
                p.drawArc(QRectF(pt[0], QSizeF(pt[1].x(), pt[1].y())), int(-c.startAngle * 16),
                          int(-c.sweepAngle * 16));
            else if (c.kind == K::GpEllipse)
                p.drawEllipse(QRectF(pt[0], QSizeF(pt[1].x(), pt[1].y())));
            else
                p.drawRect(QRectF(pt[0], QSizeF(pt[1].x(), pt[1].y())));
            break;
        case K::GpPolygon:
        case K::GpFillPolygon:
            p.drawPolygon(pt.data(), int(pt.size()));
            break;
        case K::GpFillRectangle:
            p.fillRect(QRectF(pt[0], QSizeF(pt[1].x(), pt[1].y())), gdi::ResolveColor(c.fillColor));
            break;
        case K::GpFillEllipse:
            p.setBrush(gdi::ResolveColor(c.fillColor));
            p.drawEllipse(QRectF(pt[0], QSizeF(pt[1].x(), pt[1].y())));
            break;
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    // Must come before the QApplication, whose constructor picks the platform plugin. It replaces
    // any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing_support::FakeHost host;
    host.answer("IsAdjustMode", false);
    // The callback stands for the host's class registration and accepts each class by returning
    // true.
    if (!RegisterAllHxStandardClasses([](TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *,
                                         const QString &) { return true; },
                                      &host)) {
        std::printf("the package did not register with the host\n");
        return 1;
    }

    // A 40 x 50 grid of 44 x 44 cells, the classes one after the other.
    QWidget mimic;
    // 1760 x 2200 pixels, the size the image is given later.
    mimic.resize(40 * 44, 50 * 44);
    mimic.setAutoFillBackground(false);
    std::vector<Element> elements;
    elements.reserve(kPerClass * kClasses);
    for (int i = 0; i < kPerClass * kClasses; ++i) {
        // The remainder picks the class, while i / kClasses counts the elements within a class and
        // varies their options below. Element 90 is of class 0 and number 9 there, so its
        // direction is 9 % 8 = 1.
        const int kind = i % kClasses;
        // Each cell leaves a margin of 4 and so 40 pixels for the element. Element 57 stands in
        // column 17, row 1, at (752, 48).
        const QPoint at(4 + (i % 40) * 44, 4 + (i / 40) * 44);
        Element e;
        // The last part is i + 1, from 1 to 2000, so no two elements share a passport head and the
        // value fits 16 bits.
        const TPasspHead head{0, 1, 1, static_cast<uint16_t>(i + 1)};
        // The setup shared by the device classes. It fills e of the current turn through the
        // reference, but the draw function must take d by value, since the parameter is gone when
        // the lambda returns. Returning d lets the caller store it as the control in the same
        // statement.
        auto bindDevice = [&](TTemplay2Signals *d) {
            d->SetUseLink(true);
            d->Props().IOPassport->PasspHead = head;
            d->SetIOVClassIndexOn(4);
            d->SetIOVClassIndexOff(9);
            e.draw = [d](gdi::Canvas &c) { d->Draw(c, d->Props()); };
            return d;
        };
        switch (kind) {
        case 0: {
            auto *l = new TLLines(&mimic);
            l->Option.Direction = TLLines::TDirection(i / kClasses % 8);
            l->Option.LeftArrowType = TLLines::atTriangularArrow;
            l->Option.RightArrowType = TLLines::atEllipticArrow;
            l->resize(40, 40);
            e.control = l;
            e.draw = [l](gdi::Canvas &c) { DrawLine(c, l->width(), l->height(), l->Option, 1.0); };
            break;
        }
        case 1: {
            auto *b = new TBusLine(&mimic);
            // The settings are changed in a copy and handed back as a whole through SetSettings.
            TBusLineSettings s = b->Settings();
            s.UseLink = true;
            s.BusWidth = 3;
            s.BasicLineType = i / kClasses % 2 ? TBusLine::ltDash : TBusLine::ltSolid;
            s.Passport1 = head;
            b->SetSettings(s);
            b->resize(40, 3);
            e.control = b;
            e.draw = [b](gdi::Canvas &c) { b->Draw(c); };
            break;
        }
        case 2: {
            auto *c = new TElcConnect(&mimic);
            c->Props.Direction = TElcConnect::TDirection(i / kClasses % 4);
            e.control = c;
            e.draw = [c](gdi::Canvas &canvas) { c->DrawElement(canvas); };
            break;
        }
        case 3:
            e.control = bindDevice(new TCutOff(&mimic));
            break;
        case 4:
            e.control = bindDevice(new TProtector(&mimic));
            break;
        case 5:
            e.control = bindDevice(new TGround(&mimic));
            break;
        case 6:
            e.control = bindDevice(new TSwitch(&mimic));
            break;
        case 7: {
            auto *t = new TTU(&mimic);
            auto props = t->Props();
            // Linked, so that the element takes part in polling. Its two variants alternate:
            // elements with an even number within the class get two windings, the others three.
            props.UseLink = true;
            props.TransVariety = i / kClasses % 2 ? TTemplayTrans::ttThree : TTemplayTrans::ttTwo;
            props.Winding1 = TTemplayTrans::wWye;
            props.Winding2 = TTemplayTrans::wTriangle;
            props.Winding3 = TTemplayTrans::w3SinglePhase;
            t->SetProps(props);
            t->Passport()->PasspHead = head;
            e.control = t;
            e.draw = [t](gdi::Canvas &c) { t->Draw(c, t->Props(), t->WorkMode()); };
            break;
        }
        case 8: {
            auto *k = new TKRUnone(&mimic);
            e.control = k;
            e.draw = [k](gdi::Canvas &c) { k->Draw(c, k->Props(), true); };
            break;
        }
        case 9:
            e.control = bindDevice(new TKRUswitch(&mimic));
            break;
        }
        e.control->move(at);
        e.passp = JVMOI::Supports<IMOPassp>(e.control);
        e.record.Head = head;
        e.record.ValueType = vtDiscrete;
        // The element may be moved into the vector because its draw function holds the control's
        // pointer and not the address of e.
        elements.push_back(std::move(e));
    }
    // Every element with the passport interface gets PasspsChanged; those with a passport bound
    // read it.
    std::vector<Element *> polled;
    // From here on the addresses of these elements are kept, in polled and as passport handles, so
    // the vector must not grow or be reordered any more.
    for (Element &e : elements) {
        if (auto *adjust = JVMOI::Supports<IMOAdjust>(e.control))
            adjust->SetWorkMode();
        if (!e.passp)
            continue;
        // The element calls back for a passport it is bound to and gets its own Element's address
        // as the handle. It hands that back in PasspsChanged, where getState finds the record with
        // a plain cast and no search.
        e.passp->AddAllPasspsToGroups([&e](const TPasspHead &, TPasGroup) {
            e.hasPassport = true;
            return reinterpret_cast<TPasspHandle>(&e);
        });
        polled.push_back(&e);
    }
    mimic.show();
    // Handles the events that showing the mimic has queued, so that they do not fall into the
    // first measured pass.
    QCoreApplication::processEvents();

    const TCBGetPasspState getState = [](TPasspHandle h, TPassp &out) {
        out = reinterpret_cast<const Element *>(h)->record;
        return true;
    };
    const TCBGetPasspErrorString noText = [](TPasspHandle) { return QString(); };
    std::vector<Element *> withPassport;
    for (Element *e : polled)
        if (e->hasPassport)
            withPassport.push_back(e);
    // A tenth of the passports change per cycle: another tenth each time.
    auto change = [&](int n) {
        // Cycle n starts at n % 10 and goes in steps of ten: cycle 13 changes records 3, 13, 23
        // and so on. Ten cycles in a row change each record once.
        for (size_t i = size_t(n % 10); i < withPassport.size(); i += 10) {
            TPassp &r = withPassport[i]->record;
            // Flips between 0 and 1, so that the new value always differs from the one before; the
            // time moves on with it.
            r.Value.Bytes[0] = r.Value.Bytes[0] ? 0 : 1;
            r.Time += 5000000;
        }
    };
    auto pass = [&](int n) {
        change(n);
        for (Element *e : polled)
            e->passp->PasspsChanged(pgNormal, getState, noText);
    };
    // Ten unmeasured passes change each record once, so that the measured ones do not include an
    // element's first update.
    for (int n = 0; n < 10; ++n)
        pass(n);
    const Spread passMs = measure(kRuns, pass);
    // Being volatile, it forces the compiler to keep the copies, whose results are otherwise
    // unused.
    volatile uint32_t sink = 0;
    auto copy = [&](int n) {
        // The records are changed here too, so that both measurements carry the same cost for it.
        change(n);
        for (Element *e : withPassport) {
            TPassp s{};
            getState(reinterpret_cast<TPasspHandle>(e), s);
            sink = sink + s.Value.Bytes[0];
        }
    };
    const Spread copyMs = measure(kRuns, copy);

    std::printf("%zu elements of %d classes, %zu with a passport, a tenth of the records changed per pass\n",
                elements.size(), kClasses, withPassport.size());
    std::printf("PasspsChanged pass over the %zu polled elements: %.3f ms (%.3f .. %.3f), %.2f us per element\n",
                polled.size(), passMs.median, passMs.low, passMs.high, passMs.median * 1000 / double(polled.size()));
    std::printf("bare loop copying the same records: %.4f ms (%.4f .. %.4f); ratio %.0f\n", copyMs.median, copyMs.low,
                copyMs.high, passMs.median / copyMs.median);

    QImage image(mimic.size(), QImage::Format_ARGB32_Premultiplied);
    for (double scale : {1.0, 1.5}) {
        for (Element &e : elements)
            if (auto *resize = JVMOI::Supports<IMOResize>(e.control))
                resize->ScaleChanged(scale);
        // The first paint gives every element its size at this scale.
        image.fill(Qt::white);
        mimic.render(&image);
        // Clearing the image is inside the timing here and in the two measurements below, so it
        // weighs on each of them alike.
        const Spread repaint = measure(kRuns, [&](int) {
            image.fill(Qt::white);
            mimic.render(&image);
        });
        // What each element drew, recorded once, then issued straight to a painter.
        std::vector<std::pair<QPoint, testing_support::RecordingCanvas>> recorded(elements.size());
        size_t calls = 0;
        // Recorded after the repaints, when the elements have their sizes for this scale; a
        // recording from the other scale would not match what the widgets painted.
        for (size_t i = 0; i < elements.size(); ++i) {
            recorded[i].first = elements[i].control->pos();
            elements[i].draw(recorded[i].second);
            calls += recorded[i].second.recorded.size();
        }
        // The recorded coordinates are relative to the element, so the painter is moved to its
        // position and back again. Recording lies outside the timing.
        const Spread bare = measure(kRuns, [&](int) {
            image.fill(Qt::white);
            QPainter p(&image);
            for (const auto &[at, rec] : recorded) {
                p.translate(at);
                issueStraight(p, rec);
                p.translate(-at);
            }
        });
        // The same recordings through the canvas. The gap to the bare drawing is the cost of the
        // pixel rules, and the gap to the repaint that of the elements and widgets.
        const Spread canvas = measure(kRuns, [&](int) {
            image.fill(Qt::white);
            QPainter p(&image);
            for (const auto &[at, rec] : recorded) {
                p.translate(at);
                gdi::PainterCanvas c(p);
                rec.Replay(c);
                p.translate(-at);
            }
        });
        std::printf("  (the recorded calls through the canvas alone, without the elements: %.2f ms (%.2f .. %.2f))\n",
                    canvas.median, canvas.low, canvas.high);
        // Milliseconds times 1000 over the element count give microseconds each: 10 ms over 2000
        // elements are 5 us. The target is judged on the medians and does not change the exit
        // code.
        std::printf("repaint at scale %.1f: %.2f ms (%.2f .. %.2f), %.2f us per element; the %zu primitives straight "
                    "to QPainter: %.2f ms (%.2f .. %.2f); ratio %.2f (target at most 2: %s)\n",
                    scale, repaint.median, repaint.low, repaint.high, repaint.median * 1000 / double(elements.size()),
                    calls, bare.median, bare.low, bare.high, repaint.median / bare.median,
                    repaint.median <= 2 * bare.median ? "met" : "not met");
    }
    return 0;
}
