/*
 * Draws the voltage and current vectors of three phases. AddAllPasspsToGroups fetches the record
 * handles, PasspsChanged copies the records into fifteen slots, and Paint turns the slots, or the
 * external records in ext_, into vectors on a common scale. refresh_ marks the wait for first
 * data: while it is set, Paint leaves the vectors out, and the next PasspsChanged takes the copies
 * over even if they are unchanged. A click can open a values window that the diagrams share.
 */
#include "PhaseDiagram.h"

#include "EtMain.h"
#include "PhaseDiagramCfg.h"
#include "PhaseDiagramVals.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace gdi = platform::gdi;
using et::RoundCoord;

// The order must match Slots(): I, U, P, Q for each phase, then the angles. Index 6 is \Pb here
// and Phases[1].PasspP there, since 4 * 1 + 2 = 6.
const char *const TPhaseDiagram::kGroupSuffixes[15] = {"\\Ia", "\\Ua", "\\Pa", "\\Qa", "\\Ib",  "\\Ub",  "\\Pb", "\\Qb",
                                                       "\\Ic", "\\Uc", "\\Pc", "\\Qc", "\\Yab", "\\Yac", "\\Ybc"};

TPhaseDiagram::TPhaseDiagram(QWidget *owner) : TControl(owner) {
    Phases[0].Color = platform::color::clYellow;
    Phases[1].Color = platform::color::clGreen;
    Phases[2].Color = platform::color::clRed;
    PLblsFont.Style = fsBold;
    setAttribute(Qt::WA_NoSystemBackground);
    // Move events are needed without a pressed button, as PointerAt picks the tooltip from them.
    setMouseTracking(true);
    resize(200, 170);
}

TPhaseDiagram::~TPhaseDiagram() = default;

std::array<TETPassp *, 15> TPhaseDiagram::Slots() {
    std::array<TETPassp *, 15> s{};
    for (int k = 0; k < 3; ++k) {
        s[size_t(4 * k)] = &Phases[k].PasspI;
        s[size_t(4 * k + 1)] = &Phases[k].PasspU;
        s[size_t(4 * k + 2)] = &Phases[k].PasspP;
        s[size_t(4 * k + 3)] = &Phases[k].PasspQ;
    }
    s[12] = &AngleAB;
    s[13] = &AngleAC;
    s[14] = &AngleBC;
    return s;
}

// Sets sample values: equal voltages and currents, and P = 100 with Q = 25, which turns the
// current about 14 degrees from the voltage. Clearing refresh_ lets Paint draw them without host
// data; paintPhase still skips undefined slots.
void TPhaseDiagram::SetAdjustMode() {
    refresh_ = false;
    if (auto *w = et::PhaseDiagramVals(false))
        w->hide();
    for (TPhase &p : Phases) {
        for (TETPassp *s : {&p.PasspI, &p.PasspU, &p.PasspP, &p.PasspQ})
            s->Status = 0;
        p.PasspI.Value = 100;
        p.PasspU.Value = 100;
        p.PasspP.Value = 100;
        p.PasspQ.Value = 25;
    }
    for (TETPassp *a : {&AngleAB, &AngleAC, &AngleBC})
        a->Status = 0;
    AngleAB.Value = 120;
    AngleAC.Value = 240;
    AngleBC.Value = 120;
    update();
}

// Setting refresh_ hides the sample vectors until PasspsChanged has run.
void TPhaseDiagram::SetWorkMode() {
    refresh_ = true;
    update();
}

void TPhaseDiagram::AlphaBlendChanged(bool enabled, uint8_t value) {
    alphaBlend_ = enabled;
    alphaValue_ = value;
}

// The height follows the width, and the base height is ignored. Base width 200 at scale 1.5 gives
// a width of 300 and a height of 300 * 0.75 + 20 = 245. The lower axes end at three quarters of
// the width, so about 20 pixels stay free below them. The notifier runs only when the height had
// to be corrected.
void TPhaseDiagram::BaseSizeChanged(int32_t, int32_t baseWidth) {
    resize(int(baseWidth * scale_), height());
    const int wanted = int(width() * 0.75 + 20);
    if (wanted == height())
        return;
    resize(width(), wanted);
    if (onMoved_)
        onMoved_();
}

void TPhaseDiagram::ScaleChanged(double scale) { scale_ = scale; }

void TPhaseDiagram::MovingObject(const TCBMOMovedOrResized &notifier) { onMoved_ = notifier; }

void TPhaseDiagram::GetPublishedMOPropList(TMOPropList &list) {
    static const char *const rows[][2] = {
        {"PFromPasspGroup", "Привязка к группе паспортов"},
        {"PPasspAI", "Фаза A - паспорт тока"},
        {"PPasspAU", "Фаза A - паспорт напряжения"},
        {"PPasspAP", "Фаза A - паспорт акт. мощности"},
        {"PPasspAQ", "Фаза A - паспорт реакт. мощности"},
        {"PVectorAColor", "Фаза A - цвет вектора"},
        {"PPasspBI", "Фаза B - паспорт тока"},
        {"PPasspBU", "Фаза B - паспорт напряжения"},
        {"PPasspBP", "Фаза B - паспорт акт. мощности"},
        {"PPasspBQ", "Фаза B - паспорт реакт. мощности"},
        {"PVectorBColor", "Фаза B - цвет вектора"},
        {"PPasspCI", "Фаза C - паспорт тока"},
        {"PPasspCU", "Фаза C - паспорт напряжения"},
        {"PPasspCP", "Фаза C - паспорт акт. мощности"},
        {"PPasspCQ", "Фаза C - паспорт реакт. мощности"},
        {"PVectorCColor", "Фаза C - цвет вектора"},
        {"PPasspAngleUab", "Угол м/у напряжениями фаз A и B"},
        {"PPasspAngleUac", "Угол м/у напряжениями фаз A и C"},
        {"PPasspAngleUbc", "Угол м/у напряжениями фаз B и C"},
        {"PVectorsWidth", "Толщина векторов"},
        {"PLblsFont", "Шрифт для подписей"},
        {"PBackTransp", "Прозрачный фон"},
        {"PColorBack", "Цвет фона"},
        {"PShowAxis", "Отображать оси"},
        {"PShowFrmVals", "Отображать окошко знач-ий по клику"},
    };
    for (const auto &r : rows)
        list.AddProp(QString::fromLatin1(r[0]), QString::fromUtf8(r[1]));
}

void TPhaseDiagram::GetStoredMOPropList(TMOPropList &list) {
    auto add = [&](const char *n) { list.AddProp(QString::fromLatin1(n), QString::fromLatin1(n)); };
    // The fifteen passports are stored only without a group; with one, AfterRestoreProperties
    // finds them again from the group name.
    add("PFromPasspGroup");
    add("PPasspGroupName");
    if (!PFromPasspGroup)
        for (const char *n : {"PPasspAI", "PPasspAU", "PPasspAP", "PPasspAQ", "PPasspBI", "PPasspBU", "PPasspBP",
                              "PPasspBQ", "PPasspCI", "PPasspCU", "PPasspCP", "PPasspCQ", "PPasspAngleUab",
                              "PPasspAngleUac", "PPasspAngleUbc"})
            add(n);
    for (const char *n : {"PVectorAColor", "PVectorBColor", "PVectorCColor", "PVectorsWidth", "PLblsFont", "PBackTransp",
                          "PColorBack", "PShowAxis", "PShowFrmVals"})
        add(n);
}

void TPhaseDiagram::AfterRestoreProperties(bool) {
    if (PFromPasspGroup)
        FindPasspsInGroup();
    update();
}

void TPhaseDiagram::FindPasspsInGroup() {
    const auto all = Slots();
    // Zero heads go in first, so a name missing from the group does not leave an earlier passport
    // in its slot.
    for (TETPassp *s : all)
        s->SetHead(TPasspHead{0, 0, 0, 0});
    if (!et::HostPicker)
        return;
    for (size_t i = 0; i < all.size(); ++i) {
        TPasspHead head{0, 0, 0, 0};
        if (et::HostPicker->GetPasspByFullPath(PPasspGroupName + QString::fromLatin1(kGroupSuffixes[i]), &head))
            all[i]->SetHead(head);
    }
}

void TPhaseDiagram::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    if (!addProc)
        return;
    // TakeCopy later reads the record through the handle kept in State; without one the slot gets
    // no values.
    for (TETPassp *s : Slots())
        if (s->Defined())
            s->State = addProc(s->Head->PasspHead, pgNormal);
}

void TPhaseDiagram::PasspsChanged(TPasGroup, const TCBGetPasspState &getState,
                                  const TCBGetPasspErrorString &getErrorText) {
    const auto all = Slots();
    std::array<TPassp, 15> copies{};
    std::array<bool, 15> has{};
    // A pending refresh counts as a change. The copies are gathered and compared before a slot is
    // updated, so one changed record brings the whole set over together.
    bool changed = refresh_;
    for (size_t i = 0; i < all.size(); ++i) {
        has[i] = all[i]->TakeCopy(getState, copies[i]);
        changed = changed || (has[i] && all[i]->IsChanged(copies[i]));
    }
    refresh_ = false;
    if (!changed)
        return;
    for (size_t i = 0; i < all.size(); ++i)
        if (has[i])
            all[i]->Update(copies[i]);
    // The window is shared, so it is refilled only while it shows this diagram, and after the
    // slots hold the new values.
    if (PShowFrmVals)
        if (auto *w = et::PhaseDiagramVals(false); w && w->isVisible() && w->Diagram() == this)
            w->FillValues();
    auto text = [&](TETPassp &s) { return getErrorText ? getErrorText(s.State) : QString(); };
    // The hint must explain the code that paintPhase draws, so the tests run in the same order:
    // the voltage, then I, P and Q, and the first status above 4 wins.
    for (TPhase &p : Phases) {
        p.Hint.clear();
        if (!p.PasspU.Defined())
            continue;
        if (p.PasspU.Status > 4) {
            p.Hint = text(p.PasspU);
        } else if (p.PasspI.Defined() && p.PasspP.Defined() && p.PasspQ.Defined()) {
            for (TETPassp *s : {&p.PasspI, &p.PasspP, &p.PasspQ})
                if (s->Status > 4) {
                    p.Hint = text(*s);
                    break;
                }
        }
    }
    update();
}

// Centres the code on the middle of the axis and keeps its rectangle for PointerAt. On an axis
// from (100, 100) to (100, 0), a text 30 wide and 14 high starts at x = 85, y = 43.
void TPhaseDiagram::writeCode(gdi::Canvas &canvas, TPhase &phase, uint8_t status) {
    const QString code = et::ErrorMark(status);
    const int tw = canvas.TextWidth(code), th = canvas.TextHeight(code);
    const QPoint s = phase.AxisStart, e = phase.AxisEnd;
    const int x = int((e.x() - s.x() - tw) * 0.5 + s.x());
    const int y = int((e.y() - s.y() - th) * 0.5 + s.y());
    canvas.TextOut(x, y, code);
    phase.LabelRect = QRect(QPoint(x, y), QPoint(x + tw, y + th));
}

TPhaseDiagram::Values TPhaseDiagram::valuesOf(const TPhase &phase) {
    auto v = [](const TETPassp &s) { return Value{s.Defined(), s.Status, s.Value}; };
    return Values{v(phase.PasspI), v(phase.PasspU), v(phase.PasspP), v(phase.PasspQ)};
}

// Angles run clockwise from straight up. alpha is the voltage's direction, kU and kI are pixels
// per unit, h is the length of an arrow barb and beta its angle to the shaft. Without a defined
// voltage the phase stays empty, because the current is placed relative to it. A bad voltage
// status replaces both vectors with a code; a bad I, P or Q leaves the voltage vector in place.
void TPhaseDiagram::paintPhase(gdi::Canvas &canvas, TPhase &phase, const Values &v, double alpha, double kU, double kI,
                               double h, double beta) {
    const int x0 = phase.AxisStart.x(), y0 = phase.AxisStart.y();
    // Cleared on each pass, so a code that is no longer drawn stops giving a hint.
    phase.LabelRect = QRect();
    if (!v.u.defined)
        return;
    if (v.u.status > 4) {
        writeCode(canvas, phase, v.u.status);
        return;
    }
    gdi::Pen pen = canvas.GetPen();
    pen.Color = phase.Color;
    canvas.SetPen(pen);
    if (v.u.value != 0.0f) {
        const double L = kU * v.u.value;
        // Screen y grows downward, hence the minus before the cosine: alpha 0 points up, 90
        // degrees to the right.
        const QPoint tip(x0 + RoundCoord(L * std::sin(alpha)), y0 - RoundCoord(L * std::cos(alpha)));
        // The barbs run back from the tip by h, turned by beta to either side of the shaft.
        const QPoint e1(tip.x() - RoundCoord(h * std::sin(alpha + beta)), tip.y() + RoundCoord(h * std::cos(alpha + beta)));
        const QPoint e2(tip.x() - RoundCoord(h * std::sin(alpha - beta)), tip.y() + RoundCoord(h * std::cos(alpha - beta)));
        canvas.MoveTo(x0, y0);
        canvas.LineTo(tip.x(), tip.y());
        canvas.LineTo(e1.x(), e1.y());
        canvas.MoveTo(tip.x(), tip.y());
        canvas.LineTo(e2.x(), e2.y());
        phase.UPoints = {QPoint(x0, y0), tip, e1, e2};
    }
    // The current needs P and Q as well, since they supply its angle to the voltage.
    if (!v.i.defined || !v.p.defined || !v.q.defined)
        return;
    for (const Value *s : {&v.i, &v.p, &v.q})
        if (s->status > 4) {
            writeCode(canvas, phase, s->status);
            return;
        }
    if (v.p.value == 0.0f || v.i.value == 0.0f)
        return;
    const double phi = std::atan2(double(v.q.value), double(v.p.value));
    const double L = kI * v.i.value;
    // With this supplement the current points alpha + phi clockwise from up. For alpha 0, P 100
    // and Q 25, phi is about 14 degrees and g about 166, so the tip lies up and slightly right.
    const double g = M_PI - alpha - phi;
    const QPoint tip(x0 + RoundCoord(L * std::sin(g)), y0 + RoundCoord(L * std::cos(g)));
    const QPoint e1(tip.x() - RoundCoord(h * std::sin(g - beta)), tip.y() - RoundCoord(h * std::cos(g - beta)));
    const QPoint e2(tip.x() - RoundCoord(h * std::sin(g + beta)), tip.y() - RoundCoord(h * std::cos(g + beta)));
    canvas.MoveTo(x0, y0);
    canvas.LineTo(tip.x(), tip.y());
    canvas.LineTo(e1.x(), e1.y());
    canvas.MoveTo(tip.x(), tip.y());
    canvas.LineTo(e2.x(), e2.y());
    phase.IPoints = {QPoint(x0, y0), tip, e1, e2};
}

// The canvas belongs to the caller, so pen, brush and font are put back at the end. Background,
// axes, labels and vectors are drawn in that order, later ones over earlier ones.
void TPhaseDiagram::Paint(gdi::Canvas &canvas) {
    const gdi::Pen savedPen = canvas.GetPen();
    const gdi::Brush savedBrush = canvas.GetBrush();
    const gdi::Font savedFont = canvas.GetFont();
    const int W = width(), H = height();
    const double s = scale_;
    if (!PBackTransp) {
        canvas.SetBrushColor(PColorBack);
        canvas.FillRect(0, 0, W, H);
    }
    // The centre lies at (R, R), not at half the height. For a width of 200 the axes end at (100,
    // 0), (187, 150) and (13, 150).
    const int R = W / 2;
    const double theta = M_PI / 3;
    const QPoint centre(R, R);
    Phases[0].AxisEnd = QPoint(R, 0);
    Phases[1].AxisEnd = QPoint(RoundCoord(R + R * std::sin(theta)), RoundCoord(R + R * std::cos(theta)));
    Phases[2].AxisEnd = QPoint(RoundCoord(R - R * std::sin(theta)), RoundCoord(R + R * std::cos(theta)));
    for (TPhase &p : Phases)
        p.AxisStart = centre;
    if (PShowAxis) {
        canvas.SetPen(gdi::Pen{platform::color::clBlack, int(s)});
        for (TPhase &p : Phases) {
            canvas.MoveTo(centre.x(), centre.y());
            canvas.LineTo(p.AxisEnd.x(), p.AxisEnd.y());
        }
    }
    // The arrow head is four times as long as its half-width. Vector width 2 at scale 1 gives b =
    // 2, a = 8, h about 8.25 and beta about 14 degrees.
    const int b = int(vectorsWidth_ * s), a = int(4 * vectorsWidth_ * s);
    const double h = std::sqrt(double(a) * a + double(b) * b);
    const double beta = std::atan2(double(b), double(a));

    canvas.SetBrushClear();
    gdi::Font font = et::GdiFont(PLblsFont, s);
    auto label = [&](const TPhase &p, const QString &text, int x, int y) {
        font.Color = p.Color;
        canvas.SetFont(font);
        canvas.TextOut(x, y, text);
    };
    label(Phases[0], QStringLiteral("Ua"), R + b + 3, 0);
    // The text sizes below are measured as arguments, before label sets its font, so the font must
    // already be in the canvas.
    canvas.SetFont(font);
    label(Phases[1], QStringLiteral("Ub"), W - canvas.TextWidth(QStringLiteral("Ub")) - 3,
          H - canvas.TextHeight(QStringLiteral("Ub")) - 3);
    label(Phases[2], QStringLiteral("Uc"), 3, H - canvas.TextHeight(QStringLiteral("Uc")) - 3);

    if (!refresh_) {
        canvas.SetPen(gdi::Pen{platform::color::clBlack, int(vectorsWidth_ * s)});
        // 120 and 240 degrees stand in where an angle slot is undefined or has a bad status.
        // AngleBC takes no part in the drawing.
        double aB = 2 * theta, aC = 4 * theta;
        Values v[3];
        if (ext_) {
            // The records of the values window: defined means "has a passport", no state is tested.
            auto rec = [this](int i) { return Value{ext_[i].Undefined == 0, 0, ext_[i].Value}; };
            aB = M_PI * ext_[32].Value / 180;
            aC = M_PI * ext_[33].Value / 180;
            // Phase B (k = 1) reads records 1, 5, 13 and 17: current, voltage, active and reactive
            // power.
            for (int k = 0; k < 3; ++k)
                v[k] = Values{rec(k), rec(4 + k), rec(12 + k), rec(16 + k)};
        } else {
            if (AngleAB.Defined() && AngleAB.Status <= 4)
                aB = M_PI * AngleAB.Value / 180;
            if (AngleAC.Defined() && AngleAC.Status <= 4)
                aC = M_PI * AngleAC.Value / 180;
            for (int k = 0; k < 3; ++k)
                v[k] = valuesOf(Phases[k]);
        }
        // The search starts at 0, so negative values do not set the scale; undefined and bad slots
        // are left out.
        auto maxOf = [&](auto member) {
            double m = 0;
            for (const Values &p : v) {
                const Value &slot = p.*member;
                if (slot.defined && slot.status <= 4 && slot.value > m)
                    m = slot.value;
            }
            return m;
        };
        const double Umax = maxOf(&Values::u), Imax = maxOf(&Values::i);
        // One scale for the three phases keeps their proportions: the largest voltage reaches the
        // radius, the largest current half of it. With R = 100 and a maximum of 230, a voltage of
        // 115 is 50 pixels long. A zero maximum gives factor 0 instead of a division by zero.
        const double kU = Umax != 0 ? R / Umax : 0, kI = Imax != 0 ? R * 0.5 / Imax : 0;
        canvas.SetBrushColor(platform::color::clWhite);
        gdi::Font codes = font;
        codes.Color = platform::color::clRed;
        codes.Style = 0;
        canvas.SetFont(codes);
        paintPhase(canvas, Phases[0], v[0], 0, kU, kI, h, beta);
        paintPhase(canvas, Phases[1], v[1], aB, kU, kI, h, beta);
        paintPhase(canvas, Phases[2], v[2], aC, kU, kI, h, beta);
    } else {
        for (TPhase &p : Phases)
            p.LabelRect = QRect();
    }
    canvas.SetPen(savedPen);
    canvas.SetBrush(savedBrush);
    canvas.SetFont(savedFont);
}

// Tests the rectangles left by the last Paint, edges included, and clears the tooltip when the
// pointer is on none of them.
void TPhaseDiagram::PointerAt(QPoint at) {
    for (const TPhase &p : Phases)
        if (!p.LabelRect.isNull() && at.x() >= p.LabelRect.left() && at.x() <= p.LabelRect.right() &&
            at.y() >= p.LabelRect.top() && at.y() <= p.LabelRect.bottom()) {
            hint_ = p.Hint;
            hintShown_ = true;
            setToolTip(hint_);
            return;
        }
    hint_.clear();
    hintShown_ = false;
    setToolTip(QString());
}

void TPhaseDiagram::Clicked(QPoint screen) {
    if (ext_)
        return; // the metering point's values window gives its diagram no click
    // The shared window may be showing another diagram, so it is hidden first, even when this one
    // has the window switched off.
    if (auto *w = et::PhaseDiagramVals(false))
        w->hide();
    if (!PShowFrmVals)
        return;
    et::TfrmPhaseDiagramVals *w = et::PhaseDiagramVals(true);
    w->move(screen - QPoint(5, 5));
    JVMOI::BringFormToDisplay(w);
    // PasspsChanged uses this link to decide whether to refill the window. While refresh_ is set,
    // the window opens without being filled here and waits for that call.
    w->SetDiagram(this);
    w->show();
    if (!refresh_)
        w->FillValues();
}

void TPhaseDiagram::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    gdi::PainterCanvas canvas(painter);
    Paint(canvas);
}

void TPhaseDiagram::mouseMoveEvent(QMouseEvent *event) {
    PointerAt(event->position().toPoint());
    TControl::mouseMoveEvent(event);
}

void TPhaseDiagram::mouseReleaseEvent(QMouseEvent *event) {
    // A release after dragging off the control is not a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Clicked(event->globalPosition().toPoint());
    TControl::mouseReleaseEvent(event);
}

bool TPhaseDiagram::ShowEditWindow(bool adding, int32_t x, int32_t y) { return et::ShowPhaseDiagramCfg(this, adding, x, y); }
