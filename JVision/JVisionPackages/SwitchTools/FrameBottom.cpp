/*
 * Runs the bottom row of a property form, passing changes of the print check box and of the
 * voltage class table to one callback. The callback is optional, and an edit of the table is
 * reported only after a successful save.
 */
#include "FrameBottom.h"

#include "SwitchToolsRegisterAllClasses.h"
#include "VoltageClass.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace switchtools {

TFrameBottom1::TFrameBottom1(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("FrameBottom1"));
    ChBHideInPrint = new QCheckBox(QStringLiteral("Скрывать при печати"), this);
    ChBHideInPrint->setObjectName(QStringLiteral("ChBHideInPrint"));
    SpeedButton1 = new QPushButton(QStringLiteral("Классы напряжения"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    // Inside a dialog a push button is auto-default, so Enter could open the editor instead of
    // pressing the form's own button.
    SpeedButton1->setAutoDefault(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ChBHideInPrint);
    layout->addStretch();
    layout->addWidget(SpeedButton1);
    connect(ChBHideInPrint, &QCheckBox::toggled, this, &TFrameBottom1::ChBHideInPrintClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFrameBottom1::SpeedButton1Click);
}

bool TFrameBottom1::GetHideInPrint() const {
    return ChBHideInPrint->isChecked();
}

void TFrameBottom1::SetHideInPrint(bool hide) {
    // Without the blocker, loading a value would run ChBHideInPrintClick and report it as a user's
    // change.
    const QSignalBlocker block(ChBHideInPrint);
    ChBHideInPrint->setChecked(hide);
}

void TFrameBottom1::SpeedButton1Click() {
    TFormClassVoltage form(window());
    if (form.exec() != QDialog::Accepted)
        return;
    if (!SaveFileReporting(window()))
        return;
    if (onChange_)
        onChange_(this);
}

void TFrameBottom1::ChBHideInPrintClick() {
    if (onChange_)
        onChange_(this);
}

} // namespace switchtools
