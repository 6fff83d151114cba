#include "Switch.h"

#include "DeviceCanvas.h"

#include <QPainter>

using namespace switchtools;

namespace {
const QString kDiagText = QStringLiteral("Изображать диагонали при НО состоянии");
} // namespace

TSwitch::TSwitch(QWidget *owner) : TTemplay2Signals(owner) {
    formProps_.Caption = QStringLiteral("Свойства выключателя");
    formProps_.IconName = QStringLiteral("SWITCH");
    formProps_.AllDirections = false;
    formProps_.ColorBoxVisible = true;
    formProps_.PasspTabCaption = QStringLiteral("Включен");
    props_.C.Info = QStringLiteral("Выключатель");
    props_.C.Txt1 = QStringLiteral("Включен");
    props_.C.Txt0 = QStringLiteral("Отключен");
    props_.C.Cmd1 = QStringLiteral("Включить");
    props_.C.Cmd0 = QStringLiteral("Отключить");
    resize(50, 50);
}

void TSwitch::Draw(QPainter &canvas, TBasicPropsInOut &props) {
    DrawPart(canvas, props);
    const double u = u_;
    auto r = [u](double units) { return Round(units * u); };
    const int hw = Div(props.ElWidth, 2);
    const uint8_t sost = props.Sost;
    const bool horizontal = props.Direction == ddAngle0 || props.Direction == ddAngle180;
    const bool vertical = props.Direction == ddAngle270 || props.Direction == ddAngle90;

    // The fill: the fault colour, else the on or off class.
    QColor fill = VoltageClassColor(props.IOVClassIndexOn);
    if (sost == 3) {
        if (props.OOAction == acChangeColor) {
            fill = VoltageClassColor(props.OOClrClassIndex);
        } else if (props.OOAction == acBlink) {
            InsTimer();
            fill = ToQColor(blinkColor_);
        }
    } else if (sost == 2) {
        fill = VoltageClassColor(props.IOVClassIndexOff);
    }
    const bool marked = sost == 4 || (sost == 3 && props.OOAction == acError) || (sost == 0 && props.UseLink);
    if (marked)
        fill = Qt::white;
    canvas.setBrush(fill);

    if (horizontal) {
        CanvasLine(canvas, hw, r(4), r(2) + hw, r(4));
        CanvasRectangle(canvas, r(2) + hw, hw, r(10) - hw, r(8) - hw);
        CanvasLine(canvas, r(10) - hw, r(4), r(12), r(4));
    } else if (vertical) {
        CanvasRectangle(canvas, hw, r(2) + hw, r(8) - hw, r(10) - hw);
        CanvasLine(canvas, r(4), hw, r(4), r(2) + hw);
        CanvasLine(canvas, r(4), r(10) - hw, r(4), r(12));
    }
    if (sost == 2 && props.UseDiagInNOffSost && workMode_) {
        if (horizontal) {
            CanvasLine(canvas, r(2) + hw, hw, r(10) - 2 * hw, r(8) - 2 * hw);
            CanvasLine(canvas, r(10) - 2 * hw, hw, r(2) + hw, r(8) - 2 * hw);
        } else if (vertical) {
            CanvasLine(canvas, hw, r(2) + hw, r(8) - 2 * hw, r(10) - 2 * hw);
            CanvasLine(canvas, r(8) - 2 * hw, r(2) + hw, hw, r(10) - 2 * hw);
        }
    }
    int w = width(), h = height();
    if (horizontal) {
        w = r(12);
        h = r(8);
    } else if (vertical) {
        w = r(8);
        h = r(12);
    }
    SetDrawnSize(w, h);

    if (sost < 3 && hover_)
        HoverFrame(canvas, w, h);
    if (marked)
        WriteError(canvas);
    if (sost < 3 && props.OOAction == acBlink)
        DelTimer();
}

void TSwitch::DrawGlyph(QPainter &canvas, TDirection direction) {
    BeginGlyph(canvas);
    if (direction == ddAngle0 || direction == ddAngle180) {
        CanvasLine(canvas, 0, 11, 4, 11);
        CanvasLine(canvas, 18, 11, 21, 11);
        CanvasRectangle(canvas, 4, 4, 18, 18);
    } else if (direction == ddAngle270 || direction == ddAngle90) {
        CanvasLine(canvas, 11, 0, 11, 4);
        CanvasLine(canvas, 11, 18, 11, 21);
        CanvasRectangle(canvas, 4, 4, 18, 18);
    }
}

void TSwitch::GetPublishedMOPropList(TMOPropList &list) {
    TTemplay2Signals::GetPublishedMOPropList(list);
    list.AddProp(QStringLiteral("UseDiagInNOffSost"), kDiagText);
}

void TSwitch::GetStoredMOPropList(TMOPropList &list) {
    TTemplay2Signals::GetStoredMOPropList(list);
    list.AddProp(QStringLiteral("UseDiagInNOffSost"), kDiagText);
}
