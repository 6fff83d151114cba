/*
 * Asks which items to insert for a number of chosen passports and whether to lay them out
 * vertically or horizontally. SelectOutputView runs the form modally and copies its boxes and
 * radio buttons into the caller's TOutputView only after OK. While the form is open, each tick
 * goes through ticksChanged, which decides from the passport count and the number of ticked items
 * what may be used.
 */
#include "OutputView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWindow>

TOutputViewForm::TOutputViewForm(int count, QWidget *owner) : QDialog(owner), count_(count) {
    setObjectName("OutputViewForm");
    setWindowTitle(count == 1 ? QStringLiteral(" Вставка параметра") : QStringLiteral(" Вставка параметров"));
    auto *main = new QVBoxLayout(this);
    DirectionGroup = new QGroupBox(
        count > 1 ? QStringLiteral(" Выбрано параметров - ") + QString::number(count) + " " : QString(), this);
    auto *d = new QVBoxLayout(DirectionGroup);
    VerticalRadio = new QRadioButton(QStringLiteral("Расположить вертикально"), DirectionGroup);
    HorizontalRadio = new QRadioButton(QStringLiteral("Расположить горизонтально"), DirectionGroup);
    VerticalRadio->setChecked(true);
    d->addWidget(VerticalRadio);
    d->addWidget(HorizontalRadio);
    main->addWidget(DirectionGroup);
    auto *items = new QGroupBox(QStringLiteral(" Выводить "), this);
    auto *i = new QVBoxLayout(items);
    CipherBox = new QCheckBox(QStringLiteral("Шифр"), items);
    NameBox = new QCheckBox(QStringLiteral("Наименование"), items);
    ValueBox = new QCheckBox(QStringLiteral("Значение"), items);
    TimeBox = new QCheckBox(QStringLiteral("Временную метку"), items);
    UnitsBox = new QCheckBox(QStringLiteral("Единицы измерения"), items);
    ValueBox->setChecked(true);
    // The connections come after ValueBox has been ticked on purpose: ticksChanged touches
    // OkButton, which is created further down, so a signal during construction would go through an
    // unset pointer. The direct call near the end of the constructor sets the first state instead.
    for (QCheckBox *c : {CipherBox, NameBox, ValueBox, TimeBox, UnitsBox}) {
        i->addWidget(c);
        connect(c, &QCheckBox::toggled, this, &TOutputViewForm::ticksChanged);
    }
    main->addWidget(items);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkButton = new QPushButton(QStringLiteral("ОК"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    main->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    if (count == 1)
        ValueBox->setFocus();
    ticksChanged();
    DirectionGroup->setEnabled(count > 1 && DirectionGroup->isEnabled());
}

void TOutputViewForm::ticksChanged() {
    int n = 0;
    for (QCheckBox *c : {CipherBox, NameBox, ValueBox, TimeBox, UnitsBox})
        n += c->isChecked();
    // With three passports a single ticked item already gives three things to arrange, so the
    // direction counts; with nothing ticked there is nothing to arrange.
    const bool direction = (count_ > 1 && n > 0) || n > 1;
    VerticalRadio->setEnabled(direction);
    HorizontalRadio->setEnabled(direction);
    // With no item ticked OK is disabled, so an accepted form has at least one item chosen.
    OkButton->setEnabled(n > 0);
}

void TOutputViewForm::mousePressEvent(QMouseEvent *event) {
    // Dragged by any free point.
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QDialog::mousePressEvent(event);
}

// The values in view on entry are not shown: the form starts with vertical and the value item
// ticked. After OK all six fields are overwritten; after Cancel none is.
bool SelectOutputView(int count, TOutputView &view, QWidget *owner) {
    if (count < 1)
        return false;
    TOutputViewForm form(count, owner);
    if (form.exec() != QDialog::Accepted)
        return false;
    view.Horizontal = form.HorizontalRadio->isChecked();
    view.Cipher = form.CipherBox->isChecked();
    view.Name = form.NameBox->isChecked();
    view.Value = form.ValueBox->isChecked();
    view.TimeStamp = form.TimeBox->isChecked();
    view.Units = form.UnitsBox->isChecked();
    return true;
}
