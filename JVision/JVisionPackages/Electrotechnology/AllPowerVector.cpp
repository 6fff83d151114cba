#include "AllPowerVector.h"

#include "AllPowerVectorCfg.h"
#include "EtMain.h"

#include <QPainter>
#include <cmath>

namespace gdi = platform::gdi;
using et::RoundCoord;

TAllPowerVector::TAllPowerVector(QWidget *owner) : TControl(owner) {
    PAxisFont.Color = platform::color::clBlue;
    setAttribute(Qt::WA_NoSystemBackground);
    resize(100, 100);
}

TAllPowerVector::~TAllPowerVector() = default;

void TAllPowerVector::SetAdjustMode() {
    refresh_ = false;
    adjust_ = true;
    for (TETPassp *p : {&passpP_, &passpQ_})
        if (p->Defined())
            p->Status = 0;
    update();
}

void TAllPowerVector::SetWorkMode() {
    refresh_ = true;
    adjust_ = false;
    update();
}

void TAllPowerVector::AlphaBlendChanged(bool enabled, uint8_t value) {
    alphaBlend_ = enabled;
    alphaValue_ = value;
}

void TAllPowerVector::BaseSizeChanged(int32_t, int32_t) {
    if (height() == width())
        return;
    resize(width(), width());
    if (onMoved_)
        onMoved_();
}

void TAllPowerVector::ScaleChanged(double scale) { scale_ = scale; }

void TAllPowerVector::MovingObject(const TCBMOMovedOrResized &notifier) { onMoved_ = notifier; }

void TAllPowerVector::GetPublishedMOPropList(TMOPropList &list) {
    static const char *const rows[][2] = {
        {"PPasspActivePower", "Паспорт акт. мощности"},   {"PPasspReactivePower", "Паспорт реакт. мощности"},
        {"PAxisWidth", "Толщина окружности и осей"},        {"PAxisColor", "Цвет окружности и осей"},
        {"PAxisFont", "Шрифт для подписей"},               {"PVectorWidth", "Толщина вектора"},
        {"PVectorColor", "Цвет вектора"},                  {"PBackTransp", "Прозрачный фон"},
        {"PColorBack", "Цвет фона"},
    };
    for (const auto &r : rows)
        list.AddProp(QString::fromLatin1(r[0]), QString::fromUtf8(r[1]));
}

void TAllPowerVector::GetStoredMOPropList(TMOPropList &list) {
    static const char *const rows[][2] = {
        {"PPasspActivePower", "PPasspActivePower"}, {"PPasspReactivePower", "PPasspReactivePower"},
        {"PAxisWidth", "AxisWidth"},                {"PAxisColor", "AxisColor"},
        {"PAxisFont", "AxisFont"},                  {"PVectorWidth", "VectorWidth"},
        {"PVectorColor", "VectorColor"},            {"PBackTransp", "PBackTransp"},
        {"PColorBack", "PColorBack"},
    };
    for (const auto &r : rows)
        list.AddProp(QString::fromLatin1(r[0]), QString::fromLatin1(r[1]));
}

void TAllPowerVector::AfterRestoreProperties(bool) { update(); }

void TAllPowerVector::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    if (!addProc)
        return;
    for (TETPassp *p : {&passpP_, &passpQ_})
        if (p->Defined())
            p->State = addProc(p->Head->PasspHead, pgNormal);
}

void TAllPowerVector::PasspsChanged(TPasGroup, const TCBGetPasspState &getState,
                                    const TCBGetPasspErrorString &getErrorText) {
    TPassp cp{}, cq{};
    const bool hasP = passpP_.TakeCopy(getState, cp);
    const bool hasQ = passpQ_.TakeCopy(getState, cq);
    const bool changed = refresh_ || (hasP && passpP_.IsChanged(cp)) || (hasQ && passpQ_.IsChanged(cq));
    refresh_ = false;
    if (changed) {
        if (hasP)
            passpP_.Update(cp);
        if (hasQ)
            passpQ_.Update(cq);
        update();
    }
    hint_.clear();
    hintShown_ = false;
    const uint8_t sp = passpP_.Status, sq = passpQ_.Status;
    if (sp > 4 || sq > 4) {
        hintShown_ = true;
        auto text = [&](TETPassp &p) { return getErrorText ? getErrorText(p.State) : QString(); };
        if (sp > 4) {
            hint_ += text(passpP_);
            if (sq > 4 && sq != sp)
                hint_ += QLatin1Char('\n');
        }
        if (sq > 4 && sq != sp)
            hint_ += text(passpQ_);
    }
    setToolTip(hintShown_ ? hint_ : QString());
}

void TAllPowerVector::Paint(gdi::Canvas &canvas) {
    const gdi::Pen savedPen = canvas.GetPen();
    const gdi::Brush savedBrush = canvas.GetBrush();
    const gdi::Font savedFont = canvas.GetFont();
    const int W = width(), H = height();
    const double s = scale_;
    if (!PBackTransp) {
        canvas.SetBrushColor(PColorBack);
        canvas.FillRect(0, 0, W, H);
    }
    const int d = int(axisWidth_ * s);
    const int cx = (W - d) / 2, cy = (H - d) / 2;
    canvas.SetBrushColor(PAxisColor);
    canvas.SetPen(gdi::Pen{PAxisColor, 1});
    canvas.FillRect(0, cy, W, cy + d);
    canvas.FillRect(cx, 0, cx + d, H);
    canvas.Polygon({QPoint(W - 4 * d, cy - d), QPoint(W - 1, cy), QPoint(W - 1, cy + d - 1),
                    QPoint(W - 4 * d, cy + 2 * d - 1)});
    canvas.Polygon({QPoint(cx - d, 4 * d - 1), QPoint(cx, 0), QPoint(cx + d - 1, 0), QPoint(cx + 2 * d - 1, 4 * d - 1)});

    canvas.SetBrushClear();
    canvas.SetFont(et::GdiFont(PAxisFont, s));
    const QString p = QStringLiteral("P"), q = QStringLiteral("Q");
    canvas.TextOut(W - canvas.TextWidth(p) - 1, cy - d - canvas.TextHeight(p), p);
    canvas.TextOut(cx + 2 * d + 1, 0, q);

    canvas.SetPen(gdi::Pen{PAxisColor, d});
    const int r = std::max({4 * d, canvas.TextHeight(q), canvas.TextWidth(p)});
    canvas.Ellipse(r, r, W - r - 1, H - r - 1);

    auto drawVector = [&](double phi) {
        canvas.SetPen(gdi::Pen{PVectorColor, int(vectorWidth_ * s)});
        const double L = (W - 2 * r - 3 * d) * 0.5;
        const double xc = cx + d * 0.5, yc = cy + d * 0.5;
        canvas.MoveTo(int(xc), int(yc));
        const int x1 = RoundCoord(xc + L * std::cos(phi)), y1 = RoundCoord(yc - L * std::sin(phi));
        canvas.LineTo(x1, y1);
        const int a = int(4 * vectorWidth_ * s), b = int(vectorWidth_ * s);
        const double h = std::sqrt(double(a) * a + double(b) * b);
        const double beta = std::atan2(double(b), double(a));
        canvas.LineTo(RoundCoord(x1 - h * std::cos(phi - beta)), RoundCoord(y1 + h * std::sin(phi - beta)));
        canvas.MoveTo(x1, y1);
        canvas.LineTo(RoundCoord(x1 - h * std::cos(phi + beta)), RoundCoord(y1 + h * std::sin(phi + beta)));
    };
    if (extP_ && extQ_) {
        if (!refresh_ && !extP_->Undefined && !extQ_->Undefined && extP_->Value != 0.0f)
            drawVector(std::atan2(double(extQ_->Value), double(extP_->Value)));
    } else if (!refresh_ && passpP_.Defined() && passpQ_.Defined()) {
        const uint8_t sp = passpP_.Status, sq = passpQ_.Status;
        if (sp > 4 || sq > 4) {
            gdi::Font f = canvas.GetFont();
            f.Color = platform::color::clRed;
            canvas.SetFont(f);
            canvas.SetBrushColor(platform::color::clWhite);
            const QString first = sp > 4 ? et::ErrorMark(sp) : QString();
            if (sp > 4)
                canvas.TextOut(cx, cy, first);
            if (sq > 4 && sq != sp)
                canvas.TextOut(cx, cy + (first.isEmpty() ? 0 : canvas.TextHeight(first)), et::ErrorMark(sq));
        } else {
            bool draw = true;
            double phi = 0.125;
            if (!adjust_) {
                if (passpP_.Value == 0.0f)
                    draw = false;
                else
                    phi = std::atan2(double(passpQ_.Value), double(passpP_.Value));
            }
            if (draw)
                drawVector(phi);
        }
    }
    canvas.SetPen(savedPen);
    canvas.SetBrush(savedBrush);
    canvas.SetFont(savedFont);
}

void TAllPowerVector::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    gdi::PainterCanvas canvas(painter);
    Paint(canvas);
}

bool TAllPowerVector::ShowEditWindow(bool adding, int32_t x, int32_t y) {
    return et::ShowAllPowerVectorCfg(this, adding, x, y);
}
