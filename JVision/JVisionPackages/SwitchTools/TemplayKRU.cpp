/*
 * Gives a switchgear cell its size, property lists, modes and edit form while painting nothing
 * itself. The restored properties land in one block, and Draw turns the block's scale and the
 * host's scale into the unit and the control's size. Painting and DrawOnce both go through Draw,
 * so a subclass that overrides it changes both.
 */
#include "TemplayKRU.h"

#include "FormKRU.h"
#include "SwitchToolsRegisterAllClasses.h"

#include <QImage>
#include <QPainter>

TTemplayKRU::TTemplayKRU(QWidget *owner) : TControl(owner) {
    resize(switchtools::Round(10 * u_), switchtools::Round(9 * u_));
}

TTemplayKRU::~TTemplayKRU() = default;

void TTemplayKRU::Draw(platform::gdi::Canvas &, const TBasicProps &props, bool) {
    // With Scale 1 and host scale 1 the unit is 3, so the control takes 30 by 27 pixels.
    u_ = props.Scale * 3 * hostScale_;
    const QSize size(switchtools::Round(10 * u_), switchtools::Round(9 * u_));
    // Draw also runs from paintEvent, where a resize brings another paint; the repeat finds equal
    // sizes and stops there.
    if (this->size() != size)
        resize(size);
}

void TTemplayKRU::DrawGlyph(platform::gdi::Canvas &, int) {}

void TTemplayKRU::paintEvent(QPaintEvent *) {
    QPainter p(this);
    platform::gdi::PainterCanvas canvas(p);
    Draw(canvas, props_, mode_);
}

void TTemplayKRU::DrawOnce() {
    // A side of zero would give a null image, on which QPainter cannot start.
    QImage image(qMax(1, width()), qMax(1, height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    platform::gdi::PainterCanvas canvas(p);
    Draw(canvas, props_, mode_);
}

void TTemplayKRU::BeforePrint() {
    setVisible(!props_.IsHideInPrint);
}

void TTemplayKRU::AfterPrint() {
    setVisible(true);
}

void TTemplayKRU::ScaleChanged(double scale) {
    hostScale_ = scale;
}

void TTemplayKRU::GetPublishedMOPropList(TMOPropList &list) {
    list.AddProp(QStringLiteral("Direction"), QStringLiteral("Направление"));
    list.AddProp(QStringLiteral("Scale"), QStringLiteral("Масштаб"));
    list.AddProp(QStringLiteral("UseLink"), QStringLiteral("Использовать привязку к паспорам"));
    // The first letter of the caption is a Latin "C", as the other elements of the package have it.
    list.AddProp(QStringLiteral("IsHideInPrint"), QStringLiteral("Cкрывать при печати"));
    list.AddProp(QStringLiteral("Position"), QStringLiteral("Положение тележки"));
    list.AddProp(QStringLiteral("ClassVoltageIndex"), QStringLiteral("Класс напряжения"));
}

void TTemplayKRU::GetStoredMOPropList(TMOPropList &list) {
    GetPublishedMOPropList(list);
}

// Folds opposite directions together, so 270 becomes 90, before the repaint uses them.
void TTemplayKRU::AfterRestoreProperties(bool) {
    // Only two directions are drawn: horizontal and vertical.
    if (props_.Direction == ddAngle180)
        props_.Direction = ddAngle0;
    else if (props_.Direction == ddAngle270)
        props_.Direction = ddAngle90;
    update();
}

void TTemplayKRU::SetAdjustMode() {
    mode_ = false;
    setVisible(true);
}

void TTemplayKRU::SetWorkMode() {
    mode_ = true;
    setVisible(true);
}

bool TTemplayKRU::ShowEditWindow(bool, int32_t, int32_t) {
    TFormKRU form(this);
    switchtools::ApplyHostTransparency(&form);
    return form.exec() == QDialog::Accepted;
}
