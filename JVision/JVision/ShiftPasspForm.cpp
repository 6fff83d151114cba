/*
 * Asks for one whole number in a modal dialog. The variant sets the title, the question, the lower
 * limit and the starting value, while the widgets and buttons are common to all three. Ask builds
 * the form, runs it and turns the outcome into a plain int.
 */
#include "ShiftPasspForm.h"

#include "DialogUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TShiftPasspForm::TShiftPasspForm(Variant variant, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ShiftPasspForm"));
    Label = new QLabel(this);
    Label->setObjectName(QStringLiteral("Label1"));
    SpinEdit = new QSpinBox(this);
    SpinEdit->setObjectName(QStringLiteral("SpinEdit"));
    SpinEdit->setRange(-65000, 65000);
    // Six characters are just enough for the longest value, "-65000". The editor is found as a
    // child because QSpinBox keeps its lineEdit() protected.
    SpinEdit->findChild<QLineEdit *>()->setMaxLength(6);
    switch (variant) {
    case Variant::Shift:
        setWindowTitle(QStringLiteral("Смещение идентификаторов паспортов"));
        Label->setText(QStringLiteral("Сместить идентификаторы основных \r\nпаспортов всех выделенных обьектов на"));
        SpinEdit->setValue(1000);
        break;
    case Variant::Station:
        setWindowTitle(QStringLiteral("Изменение идентификаторов станций"));
        Label->setText(QStringLiteral("Изменить идентификатор станции\n\rосновного паспорта выбранных объектов на"));
        // Only the minimum moves, so the range becomes 0 to 65000 and no negative number can be
        // confirmed.
        SpinEdit->setMinimum(0);
        SpinEdit->setValue(0);
        break;
    case Variant::Group:
        setWindowTitle(QStringLiteral("Изменение идентификаторов групп"));
        Label->setText(QStringLiteral("Изменить идентификатор группы\n\rосновного паспорта выбранных объектов на"));
        SpinEdit->setMinimum(0);
        SpinEdit->setValue(0);
        break;
    }
    OkButton = new QPushButton(QStringLiteral("ОК"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label);
    layout->addWidget(SpinEdit);
    layout->addLayout(buttons);
    // The size hint is right only once the texts are set and the layout is filled, so this comes
    // after both.
    setFixedSize(sizeHint());
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    jv::applyTranslucency(this);
    jv::makeDraggable(this);
}

int TShiftPasspForm::Ask(Variant variant, QWidget *parent) {
    TShiftPasspForm form(variant, parent);
    if (form.exec() == QDialog::Accepted)
        return form.SpinEdit->value();
    // A shift of 0 moves nothing, so it can stand for cancel. For a station or group 0 is a valid
    // answer: OK on 0 returns 0, and only -1 tells the caller that the dialog was cancelled.
    return variant == Variant::Shift ? 0 : -1;
}
