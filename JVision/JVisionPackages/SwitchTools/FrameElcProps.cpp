/*
 * Builds the frame in which the user sets an element's direction, scale, line width, voltage class
 * and passport link beside a scrollable preview. Direction, scale and width edits share one
 * callback and the link box has another; both pass only the frame, so the owner reads the values
 * back through the getters. Setting values from code stays silent. The voltage combo is not wired
 * to either callback, so the owner has to subscribe to it directly. An event filter keeps the
 * preview area as large as the widgets placed in it.
 */
#include "FrameElcProps.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QChildEvent>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace switchtools {

TFrameElcProp::TFrameElcProp(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("FrameElcProp"));

    GroupBoxDirection = new QGroupBox(QStringLiteral(" Направление "), this);
    GroupBoxDirection->setObjectName(QStringLiteral("GroupBoxDirection"));
    auto makeButton = [this](const char *name) {
        auto *b = new QToolButton(GroupBoxDirection);
        b->setObjectName(QString::fromLatin1(name));
        b->setCheckable(true);
        b->setFixedSize(28, 28);
        b->setIconSize(QSize(22, 22));
        return b;
    };
    SBAngle0 = makeButton("SBAngle0");
    SBAngle180 = makeButton("SBAngle180");
    SBAngle270 = makeButton("SBAngle270");
    SBAngle90 = makeButton("SBAngle90");
    // The exclusive group allows one pressed button at most, and a click cannot release the
    // pressed one. None is pressed at first, so GetDirection returns -1 until a direction is set
    // or clicked.
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    auto *directions = new QHBoxLayout(GroupBoxDirection);
    for (QToolButton *b : {SBAngle0, SBAngle180, SBAngle270, SBAngle90}) {
        group->addButton(b);
        directions->addWidget(b);
    }
    directions->addStretch();

    LabelScale = new QLabel(QStringLiteral("Масштаб :"), this);
    RxSEScale = new QDoubleSpinBox(this);
    RxSEScale->setObjectName(QStringLiteral("RxSEScale"));
    // The spin box clamps and rounds what SetScale gives it: 20 becomes 10 and 1.26 becomes 1.3.
    // GetScale may therefore differ from the value that was set.
    RxSEScale->setRange(0.1, 10);
    RxSEScale->setSingleStep(0.1);
    RxSEScale->setDecimals(1);
    RxSEScale->setValue(1);
    LabelScale->setBuddy(RxSEScale);
    LabelWidth = new QLabel(QStringLiteral("Толщина :"), this);
    RxSEWidth = new QSpinBox(this);
    RxSEWidth->setObjectName(QStringLiteral("RxSEWidth"));
    // Widths outside the range are clamped as well, so 7 is kept as 5.
    RxSEWidth->setRange(1, 5);
    RxSEWidth->setValue(1);
    LabelWidth->setBuddy(RxSEWidth);
    LabelClass = new QLabel(QStringLiteral("Рабочее напряжение :"), this);
    FrameCBVoltClass1 = new TFrameCBVoltClass(this);
    FrameCBVoltClass1->setObjectName(QStringLiteral("FrameCBVoltClass1"));
    FrameCBVoltClass1->Init(0);
    LabelClass->setBuddy(FrameCBVoltClass1->CBVClass);
    CheckBoxUseLink = new QCheckBox(QStringLiteral("Использовать привязку к паспортам"), this);
    CheckBoxUseLink->setObjectName(QStringLiteral("CheckBoxUseLink"));

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setMinimumSize(100, 100);
    // The scroll area stretches the preview widget to its viewport and scrolls only when the
    // widget's minimum size is larger. That is why fitPreview sets a minimum size and not a size.
    ScrollBox1->setWidgetResizable(true);
    previewParent_ = new QWidget;
    previewParent_->setObjectName(QStringLiteral("PreviewParent"));
    previewParent_->setAutoFillBackground(true);
    QPalette white = previewParent_->palette();
    white.setColor(QPalette::Window, Qt::white);
    previewParent_->setPalette(white);
    // Has to be in place before a preview element is added, because elements are noticed only
    // through the ChildAdded event.
    previewParent_->installEventFilter(this);
    // The preview widget was created without a parent; setWidget hands its ownership to the scroll
    // area.
    ScrollBox1->setWidget(previewParent_);

    auto *values = new QGridLayout;
    values->addWidget(LabelScale, 0, 0);
    values->addWidget(RxSEScale, 0, 1);
    values->addWidget(LabelWidth, 1, 0);
    values->addWidget(RxSEWidth, 1, 1);
    values->setColumnStretch(2, 1);
    auto *left = new QVBoxLayout;
    left->addWidget(GroupBoxDirection);
    left->addLayout(values);
    left->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(ScrollBox1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top, 1);
    layout->addWidget(LabelClass);
    layout->addWidget(FrameCBVoltClass1);
    layout->addWidget(CheckBoxUseLink);

    // clicked is not emitted by setChecked, so SetDirection needs no signal blocker, unlike the
    // setters of the other controls.
    for (QToolButton *b : {SBAngle0, SBAngle180, SBAngle270, SBAngle90})
        connect(b, &QToolButton::clicked, this, &TFrameElcProp::SBAngleClick);
    connect(RxSEScale, &QDoubleSpinBox::valueChanged, this, &TFrameElcProp::RxSEScaleChange);
    connect(RxSEWidth, &QSpinBox::valueChanged, this, &TFrameElcProp::RxSEWidthChange);
    connect(CheckBoxUseLink, &QCheckBox::toggled, this, &TFrameElcProp::CheckBoxUseLinkClick);
}

QToolButton *TFrameElcProp::DirectionButton(int direction) const {
    switch (direction) {
    case 0:
        return SBAngle0;
    case 1:
        return SBAngle180;
    case 2:
        return SBAngle270;
    case 3:
        return SBAngle90;
    default:
        return nullptr;
    }
}

// Tries the buttons in the order of the direction numbers, so the mapping is kept in
// DirectionButton alone.
int TFrameElcProp::GetDirection() const {
    for (int d = 0; d < 4; ++d)
        if (DirectionButton(d)->isChecked())
            return d;
    return -1;
}

void TFrameElcProp::SetDirection(int direction) {
    if (QToolButton *b = DirectionButton(direction)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its pressed button, so exclusivity is lifted while all
    // four are released and then restored.
    auto *group = SBAngle0->group();
    group->setExclusive(false);
    for (int d = 0; d < 4; ++d)
        DirectionButton(d)->setChecked(false);
    group->setExclusive(true);
}

double TFrameElcProp::GetScale() const {
    return RxSEScale->value();
}

int TFrameElcProp::GetElWidth() const {
    return RxSEWidth->value();
}

bool TFrameElcProp::GetUseLink() const {
    return CheckBoxUseLink->isChecked();
}

void TFrameElcProp::SetScale(double scale) {
    // setValue emits valueChanged when the value differs, which would reach the scale and
    // direction callback as if the user had edited it.
    const QSignalBlocker block(RxSEScale);
    RxSEScale->setValue(scale);
}

void TFrameElcProp::SetElWidth(int width) {
    const QSignalBlocker block(RxSEWidth);
    RxSEWidth->setValue(width);
}

void TFrameElcProp::SetUseLink(bool useLink) {
    // The box is connected to toggled, which setChecked also emits, so the blocker is what keeps
    // this setter silent.
    const QSignalBlocker block(CheckBoxUseLink);
    CheckBoxUseLink->setChecked(useLink);
}

void TFrameElcProp::CheckBoxUseLinkClick() {
    if (onUseLink_)
        onUseLink_(this);
}

void TFrameElcProp::SBAngleClick() {
    if (onScaleDirection_)
        onScaleDirection_(this);
}

void TFrameElcProp::RxSEScaleChange() {
    if (onScaleDirection_)
        onScaleDirection_(this);
}

void TFrameElcProp::RxSEWidthChange() {
    if (onScaleDirection_)
        onScaleDirection_(this);
}

// Receives the events of the preview widget and of its direct child widgets, each of which gets
// the filter when it is added. A child's move or resize refits the area, while the preview
// widget's own resize is ignored, as fitPreview itself can cause it. Events go on to the base
// class and are not consumed.
bool TFrameElcProp::eventFilter(QObject *watched, QEvent *event) {
    if (watched == previewParent_) {
        if (event->type() == QEvent::ChildAdded)
            if (auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                w->installEventFilter(this);
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)
            fitPreview();
    } else if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        fitPreview();
    }
    return QFrame::eventFilter(watched, event);
}

void TFrameElcProp::fitPreview() {
    // The box scrolls to show the whole preview with the margin it was placed with.
    QRect bounds;
    // Only direct children count, since the geometry of deeper widgets is relative to their own
    // parents.
    for (QWidget *w : previewParent_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        bounds |= w->geometry();
    // right() is the last pixel inside, so + 5 leaves a margin of 4. An element of 50 by 50 at (4,
    // 4) has right 53, which gives 58 = 4 + 50 + 4. Without children the minimum falls back to
    // zero.
    previewParent_->setMinimumSize(bounds.isValid() ? QSize(bounds.right() + 5, bounds.bottom() + 5) : QSize(0, 0));
}

} // namespace switchtools
