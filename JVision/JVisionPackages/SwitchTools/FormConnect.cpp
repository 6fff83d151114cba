#include "FormConnect.h"

#include "FormButtons.h"
#include "FrameBottom.h"
#include "FrameComboBoxClassVoltage.h"
#include "SwitchToolsRegisterAllClasses.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A picture of the crossing in that direction for its button.
QIcon AnglePicture(TElcConnect::TDirection direction) {
    TElcConnect sample(nullptr);
    sample.Props.Direction = direction;
    sample.ScaleChanged(1.5);
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        const QSize s = sample.ElementSize();
        p.translate((24 - s.width()) / 2, (24 - s.height()) / 2);
        platform::gdi::PainterCanvas canvas(p);
        sample.Props.ClassVoltageIndex = 12; // black
        sample.DrawElement(canvas);
    }
    return QIcon(pixmap);
}

QRadioButton *Radio(const QString &text, const char *name, QWidget *parent) {
    auto *r = new QRadioButton(text, parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

} // namespace

TFormConnects::TFormConnects(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormConnects"));
    setWindowTitle(QStringLiteral("Свойства соединит. элементов"));
    setWindowIcon(SwitchToolsIcon(QStringLiteral("CONNECT")));

    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    root->addLayout(top);

    auto *left = new QVBoxLayout;
    top->addLayout(left);
    RGConnectType = new QGroupBox(QStringLiteral(" Тип соединения "), this);
    RGConnectType->setObjectName(QStringLiteral("RGConnectType"));
    auto *typeBox = new QVBoxLayout(RGConnectType);
    RBCrossing = Radio(QStringLiteral("Пересечение"), "RBCrossing", RGConnectType);
    RBPoint = Radio(QStringLiteral("Точка"), "RBPoint", RGConnectType);
    typeBox->addWidget(RBCrossing);
    typeBox->addWidget(RBPoint);
    left->addWidget(RGConnectType);

    GBDirection = new QGroupBox(QStringLiteral("Направление"), this);
    GBDirection->setObjectName(QStringLiteral("GBDirection"));
    auto *dirBox = new QHBoxLayout(GBDirection);
    angles_ = new QButtonGroup(this);
    angles_->setExclusive(true);
    const struct {
        QToolButton **button;
        const char *name;
        TElcConnect::TDirection direction;
    } kAngles[] = {{&SBAngle0, "SBAngle0", TElcConnect::ddAngle0},
                   {&SBAngle180, "SBAngle180", TElcConnect::ddAngle180},
                   {&SBAngle270, "SBAngle270", TElcConnect::ddAngle270},
                   {&SBAngle90, "SBAngle90", TElcConnect::ddAngle90}};
    for (const auto &a : kAngles) {
        auto *b = new QToolButton(GBDirection);
        b->setObjectName(QString::fromLatin1(a.name));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setIcon(AnglePicture(a.direction));
        b->setIconSize(QSize(24, 24));
        angles_->addButton(b, a.direction);
        dirBox->addWidget(b);
        *a.button = b;
        const TElcConnect::TDirection d = a.direction;
        connect(b, &QToolButton::clicked, this, [this, d] { SBAngleClick(d); });
    }
    left->addWidget(GBDirection);

    RGPointStyle = new QGroupBox(QStringLiteral("Тип  "), this);
    RGPointStyle->setObjectName(QStringLiteral("RGPointStyle"));
    auto *styleBox = new QVBoxLayout(RGPointStyle);
    RBContour = Radio(QStringLiteral("Контур"), "RBContour", RGPointStyle);
    RBSolid = Radio(QStringLiteral("Сплошной"), "RBSolid", RGPointStyle);
    styleBox->addWidget(RBContour);
    styleBox->addWidget(RBSolid);
    left->addWidget(RGPointStyle);
    left->addStretch(1);

    auto *right = new QVBoxLayout;
    top->addLayout(right);
    auto *classBox = new QGroupBox(QStringLiteral(" Класс напряжения "), this);
    auto *classLayout = new QVBoxLayout(classBox);
    FrameCBVoltClass1 = new TFrameCBVoltClass(classBox);
    FrameCBVoltClass1->setObjectName(QStringLiteral("FrameCBVoltClass1"));
    FrameCBVoltClass1->setMinimumWidth(220);
    classLayout->addWidget(FrameCBVoltClass1);
    right->addWidget(classBox);
    auto *scaleBox = new QGroupBox(QStringLiteral(" Масштаб "), this);
    auto *scaleLayout = new QVBoxLayout(scaleBox);
    RxSEScale = new QDoubleSpinBox(scaleBox);
    RxSEScale->setObjectName(QStringLiteral("RxSEScale"));
    RxSEScale->setRange(TElcConnect::kMinScale, 10.0);
    RxSEScale->setSingleStep(0.1);
    RxSEScale->setDecimals(1);
    scaleLayout->addWidget(RxSEScale);
    right->addWidget(scaleBox);
    right->addStretch(1);

    FrameBottom11 = new TFrameBottom1(this);
    FrameBottom11->setObjectName(QStringLiteral("FrameBottom11"));
    root->addWidget(FrameBottom11);

    const switchtools::TFormButtons buttons = switchtools::MakeFormButtons(this, QStringLiteral("Ok"));
    ButtonApply = buttons.Apply;
    ButtonOk = buttons.Ok;
    ButtonCancel = buttons.Cancel;
    root->addLayout(buttons.Row);
    root->setSizeConstraint(QLayout::SetFixedSize);

    for (QRadioButton *r : {RBCrossing, RBPoint, RBContour, RBSolid})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                SomethingChanged();
        });
    connect(RxSEScale, &QDoubleSpinBox::valueChanged, this, [this] { SomethingChanged(); });
    connect(ButtonApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] {
        if (ButtonApply->isEnabled())
            Apply();
        accept();
    });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormConnects::InitForm(int x, int y, TElcConnect *element) {
    element_ = element;
    props_ = element->Props;
    move(x, y);
    JVMOI::BringFormToDisplay(this);
}

void TFormConnects::showEvent(QShowEvent *event) {
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

void TFormConnects::FormShow() {
    loading_ = true;
    (props_.ConnectType == TElcConnect::ctPoint ? RBPoint : RBCrossing)->setChecked(true);
    if (QAbstractButton *b = angles_->button(props_.Direction))
        b->setChecked(true);
    (props_.PointStyle == TElcConnect::bsSolid ? RBSolid : RBContour)->setChecked(true);
    FrameCBVoltClass1->Init(props_.ClassVoltageIndex);
    RxSEScale->setValue(props_.Scale);
    FrameBottom11->SetHideInPrint(props_.IsHideInPrint);
    FrameCBVoltClass1->SetOnChange([this](QObject *) { SomethingChanged(); });
    FrameBottom11->SetOnChange([this](QObject *) { SomethingChanged(); });
    loading_ = false;
    SomethingChanged();
    ButtonApply->setEnabled(false);
}

void TFormConnects::SomethingChanged() {
    if (loading_)
        return;
    const bool crossing = RBCrossing->isChecked();
    GBDirection->setVisible(crossing);
    RGPointStyle->setVisible(!crossing);
    FrameCBVoltClass1->Repaint();
    ButtonApply->setEnabled(true);
}

void TFormConnects::SBAngleClick(TElcConnect::TDirection direction) {
    props_.Direction = direction;
    ButtonApply->setEnabled(true);
}

void TFormConnects::Apply() {
    props_.ConnectType = RBPoint->isChecked() ? TElcConnect::ctPoint : TElcConnect::ctNotCrossing;
    props_.ClassVoltageIndex = static_cast<uint8_t>(std::clamp(FrameCBVoltClass1->GetItemIndex(), 0, 25));
    props_.PointStyle = RBSolid->isChecked() ? TElcConnect::bsSolid : TElcConnect::bsClear;
    props_.IsHideInPrint = FrameBottom11->GetHideInPrint();
    props_.Scale = RxSEScale->value();
    if (element_) {
        element_->Props = props_;
        element_->resize(element_->ElementSize());
        element_->update();
    }
    ButtonApply->setEnabled(false);
}
