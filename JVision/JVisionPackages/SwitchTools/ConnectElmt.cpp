/*
 * Draws a line crossing or a connection point in a widget whose size follows from its settings and
 * the host's scale. Both ElementSize and DrawElement measure in a unit of Scale * 3 * hostScale_
 * pixels; if the two products ever differ, the figure no longer fits its widget. ScaleChanged and
 * AfterRestoreProperties resize as soon as one of the factors may have changed, and a paint
 * corrects the size once more if it is out of date.
 */
#include "ConnectElmt.h"

#include "FormConnect.h"
#include "SwitchToolsRegisterAllClasses.h"

#include <QPainter>

namespace {
using switchtools::Round;
} // namespace

TElcConnect::TElcConnect(QWidget *owner) : TControl(owner) {
    // hostScale_ is still 0 here, so side is 0 and the element has no area until ScaleChanged
    // brings a real scale.
    const int side = Round(3 * unit_ * hostScale_);
    resize(side, side);
    connect(this, &TElcConnect::PropertyChanged, this, qOverload<>(&QWidget::update));
}

void TElcConnect::BeforePrint() {
    if (Props.IsHideInPrint)
        setVisible(false);
}

// Shows the element whatever the flag says, so a flag changed since BeforePrint cannot leave it
// hidden.
void TElcConnect::AfterPrint() {
    setVisible(true);
}

bool TElcConnect::ShowEditWindow(bool, int32_t x, int32_t y) {
    TFormConnects form;
    form.InitForm(x, y, this);
    switchtools::ApplyHostTransparency(&form);
    return form.exec() == QDialog::Accepted;
}

void TElcConnect::ScaleChanged(double scale) {
    // Must come before the resize, since ElementSize reads it.
    hostScale_ = scale;
    // Sized here too: an element without size gets no paint that could size it.
    resize(ElementSize());
    update();
}

void TElcConnect::GetPublishedMOPropList(TMOPropList &list) {
    list.AddProp(QStringLiteral("ConnectType"), QStringLiteral("Тип соединения"));
    list.AddProp(QStringLiteral("Direction"), QStringLiteral("Направление"));
    list.AddProp(QStringLiteral("Scale"), QStringLiteral("Масштаб"));
    list.AddProp(QStringLiteral("ClassVoltageIndex"), QStringLiteral("Класс напряжения"));
    // The first letter of this caption is a Latin "C".
    list.AddProp(QStringLiteral("IsHideInPrint"), QStringLiteral("Cкрывать при печати"));
    list.AddProp(QStringLiteral("PointStyle"), QStringLiteral("Тип точки"));
}

void TElcConnect::GetStoredMOPropList(TMOPropList &list) {
    GetPublishedMOPropList(list);
}

void TElcConnect::AfterRestoreProperties(bool) {
    // The index is unsigned, so only its upper end needs a check: 200 becomes 25.
    if (Props.ClassVoltageIndex > kMaxClassIndex)
        Props.ClassVoltageIndex = kMaxClassIndex;
    if (!(Props.Scale >= kMinScale)) // also a value that is not a number
        Props.Scale = kMinScale;
    resize(ElementSize());
    update();
}

// With Scale 1 and host scale 1 the unit is 3: a point takes 9 x 9 pixels, a crossing at ddAngle0
// 15 x 7 and at ddAngle270 6 x 15.
QSize TElcConnect::ElementSize() const {
    const double u = Props.Scale * 3 * hostScale_;
    if (Props.ConnectType == ctPoint)
        return QSize(Round(3 * u), Round(3 * u));
    switch (Props.Direction) {
    case ddAngle0:
        // The straight ends lie at y = 2u, the last row, so the height needs one pixel more; at
        // ddAngle180 they lie at y = 0 and need none.
        return QSize(Round(5 * u), Round(2 * u) + 1);
    case ddAngle180:
        return QSize(Round(5 * u), Round(2 * u));
    case ddAngle270:
        return QSize(Round(2 * u), Round(5 * u));
    case ddAngle90:
        return QSize(Round(2 * u) + 1, Round(5 * u));
    }
    return size();
}

void TElcConnect::DrawElement(platform::gdi::Canvas &canvas) {
    const TColor color = VoltageClassTColor(Props.ClassVoltageIndex);
    unit_ = Props.Scale * 3 * hostScale_;
    const double u = unit_;
    auto P = [u](double x, double y) { return QPoint(Round(x * u), Round(y * u)); };
    const QSize s = ElementSize();
    if (s != size())
        resize(s);
    canvas.SetPen(platform::gdi::Pen{color, 1});
    if (Props.ConnectType == ctPoint) {
        canvas.SetBrush(platform::gdi::Brush{color, Props.PointStyle == bsSolid ? platform::gdi::BrushStyle::Solid
                                                                                : platform::gdi::BrushStyle::Clear});
        canvas.Ellipse(P(0, 0), P(3, 3));
        return;
    }
    canvas.SetBrush(platform::gdi::Brush{color, platform::gdi::BrushStyle::Clear});
    switch (Props.Direction) {
    case ddAngle0:
        canvas.Polyline({P(0, 2), P(1, 2)});
        canvas.Polyline({P(4, 2), P(5, 2)});
        // The start and end points only give directions from the centre of the box, here right and
        // left, so half of the outline is drawn. The box itself is 4u high and reaches below the
        // widget; the half that is drawn stays within 2u.
        canvas.Arc(P(1, 0), P(4, 4), P(4, 2), P(2, 2));
        break;
    case ddAngle180:
        canvas.Polyline({P(0, 0), P(1, 0)});
        canvas.Polyline({P(4, 0), P(5, 0)});
        canvas.Arc(P(1, -2), P(4, 2), P(2, 0), P(4, 0));
        break;
    case ddAngle270:
        canvas.Polyline({P(0, 0), P(0, 1)});
        canvas.Polyline({P(0, 4), P(0, 5)});
        canvas.Arc(P(-2, 1), P(2, 4), P(0, 4), P(0, 1));
        break;
    case ddAngle90:
        canvas.Polyline({P(2, 0), P(2, 1)});
        canvas.Polyline({P(2, 4), P(2, 5)});
        canvas.Arc(P(0, 1), P(4, 4), P(2, 2), P(2, 4));
        break;
    }
}

void TElcConnect::paintEvent(QPaintEvent *) {
    QPainter p(this);
    platform::gdi::PainterCanvas canvas(p);
    DrawElement(canvas);
}
