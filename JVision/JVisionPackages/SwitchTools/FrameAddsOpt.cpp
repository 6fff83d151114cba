/*
 * Builds and runs the panel where a user chooses how alarms are displayed and whether they can be
 * acknowledged. User input arrives through Qt signals, updates what is enabled, and leaves through
 * one stored callback. The setters load values without that callback, so a form can fill the panel
 * without looking edited. The widgets hold the state, except the colour, which is kept in color_
 * and only painted in the sample label.
 */
#include "FrameAddsOpt.h"

#include "SwitchToolsRegisterAllClasses.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace switchtools {

TFrameAddsOpt1::TFrameAddsOpt1(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("FrameAddsOpt1"));
    CBAlarmState = new QCheckBox(QStringLiteral("Отображать аварийные ситуации"), this);
    CBAlarmState->setObjectName(QStringLiteral("CBAlarmState"));
    CBCanFixit = new QCheckBox(QStringLiteral("Разрешить квитировать аварийный сигнал"), this);
    CBCanFixit->setObjectName(QStringLiteral("CBCanFixit"));
    GroupBoxView = new QGroupBox(QStringLiteral(" Вид "), this);
    GroupBoxView->setObjectName(QStringLiteral("GroupBoxView"));
    CBViewState = new QComboBox(GroupBoxView);
    CBViewState->setObjectName(QStringLiteral("CBViewState"));
    CBViewState->addItems(
        {QStringLiteral("Мерцающая рамка"), QStringLiteral("Изменение цвета"), QStringLiteral("Рамка")});
    CBViewState->setCurrentIndex(0);
    Shape1 = new QLabel(GroupBoxView);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFixedSize(40, 20);
    Shape1->setFrameShape(QFrame::Box);
    // The label paints its palette's Window colour only with auto-fill on; SetViewColor relies on
    // this to show the sample.
    Shape1->setAutoFillBackground(true);
    SpeedButton1 = new QToolButton(GroupBoxView);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("Задать цвет"));
    SpeedButton1->setAutoRaise(true);

    auto *view = new QHBoxLayout(GroupBoxView);
    view->addWidget(CBViewState, 1);
    view->addWidget(Shape1);
    view->addWidget(SpeedButton1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CBAlarmState);
    layout->addWidget(CBCanFixit);
    layout->addWidget(GroupBoxView);

    connect(CBAlarmState, &QCheckBox::toggled, this, &TFrameAddsOpt1::CBAlarmStateClick);
    // activated fires only for a user's choice, so SetViewState needs no signal blocker.
    connect(CBViewState, &QComboBox::activated, this, &TFrameAddsOpt1::changed);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrameAddsOpt1::SpeedButton1Click);
    SetViewColor(color_);
    CheckAll();
}

void TFrameAddsOpt1::SetOnSomethingChange(TFrameChangeEvent onChange) {
    onChange_ = std::move(onChange);
    // Dropping the earlier connection first keeps a second call from connecting the box twice,
    // which would report each toggle twice.
    disconnect(CBCanFixit, nullptr, this, nullptr);
    connect(CBCanFixit, &QCheckBox::toggled, this, &TFrameAddsOpt1::CBAlarmStateClick);
}

void TFrameAddsOpt1::changed() {
    if (onChange_)
        onChange_(this);
}

bool TFrameAddsOpt1::GetAlarmUse() const {
    return CBAlarmState->isChecked();
}

bool TFrameAddsOpt1::GetCanFixit() const {
    return CBCanFixit->isChecked();
}

int TFrameAddsOpt1::GetViewState() const {
    return CBViewState->currentIndex();
}

void TFrameAddsOpt1::SetAlarmUse(bool use) {
    // The blocker keeps toggled from reaching CBAlarmStateClick, so CheckAll has to be called
    // directly.
    const QSignalBlocker block(CBAlarmState);
    CBAlarmState->setChecked(use);
    CheckAll();
}

void TFrameAddsOpt1::SetCanFixit(bool canFixit) {
    const QSignalBlocker block(CBCanFixit);
    CBCanFixit->setChecked(canFixit);
}

void TFrameAddsOpt1::SetViewState(int state) {
    // An index outside the list clears the selection: with three items, 3 becomes -1, and
    // GetViewState then returns -1.
    CBViewState->setCurrentIndex(state >= 0 && state < CBViewState->count() ? state : -1);
}

void TFrameAddsOpt1::SetViewColor(TColor color) {
    color_ = color;
    QPalette p = Shape1->palette();
    p.setColor(QPalette::Window, ToQColor(color));
    Shape1->setPalette(p);
}

void TFrameAddsOpt1::CBAlarmStateClick() {
    CheckAll();
    changed();
}

void TFrameAddsOpt1::CheckAll() {
    const bool use = CBAlarmState->isChecked();
    CBCanFixit->setEnabled(use);
    // Disabling the group also disables the colour sample and its button, which are its children.
    GroupBoxView->setEnabled(use);
    CBViewState->setEnabled(use);
}

void TFrameAddsOpt1::SpeedButton1Click() {
    // The colour the host's dialog leaves: unchanged when it was cancelled.
    TColor color = color_;
    try {
        if (IJVColorDialog *dialog = JVColorDialog)
            dialog->SelectColor(color);
    } catch (...) {
        // The dialog works on the local copy and may have altered it before throwing, so the
        // stored colour is restored.
        color = color_;
    }
    SetViewColor(color);
    changed();
}

} // namespace switchtools
