/*
 * Asks for one whole number in a modal dialog that InputInteger builds on the stack, fills, runs
 * and reads back only after OK, so cancelling leaves the caller's variable untouched.
 */
#include "IntInput.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWindow>

TIntInputForm::TIntInputForm(QWidget *owner) : QDialog(owner) {
    setObjectName("IntInputForm");
    setWindowTitle(QStringLiteral("Целочисленный ввод"));
    auto *main = new QVBoxLayout(this);
    Prompt = new QLabel(QStringLiteral("Введите число"), this);
    Spin = new QSpinBox(this);
    // A QSpinBox starts with the range 0 to 99, so without this line a start value of 250 would be
    // shown as 99.
    Spin->setRange(0, 9999);
    main->addWidget(Prompt);
    main->addWidget(Spin);
    auto *buttons = new QHBoxLayout;
    OkButton = new QPushButton(QStringLiteral("ОК"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    main->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Presses on the prompt or the bare form area arrive here; the buttons and the spin box handle
// their own.
void TIntInputForm::mousePressEvent(QMouseEvent *event) {
    // Dragged by any free point.
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QDialog::mousePressEvent(event);
}

bool InputInteger(const QString &caption, const QString &prompt, int &value, QWidget *owner) {
    TIntInputForm form(owner);
    form.setWindowTitle(caption);
    form.Prompt->setText(prompt);
    // setValue clamps to the spin's range: 12000 comes up as 9999, and OK then returns 9999.
    form.Spin->setValue(value);
    if (form.exec() != QDialog::Accepted)
        return false;
    value = form.Spin->value();
    return true;
}
