/*
 * Asks the operator for 1 or 0 and writes the answer to a discrete passport. DiscrUprav fills the
 * form from a copy of the caller's record, and OKBtnClick then puts the chosen byte into that
 * copy, stamps it and sends it through the base class.
 */
#include "DisUprFrm.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

TDUprForm::TDUprForm()
    : TUprForm(QStringLiteral(" Управление дискретным параметром"),
               QStringLiteral("Окно управления дискретным параметром"), QStringLiteral("PassportInfoBtn")) {
    setObjectName(QStringLiteral("DUprForm"));
    RadioGroup = new QGroupBox(this);
    RadioGroup->setObjectName(QStringLiteral("RadioGroup"));
    RadioGroup->setGeometry(4, 2, 243, 62);
    WriteOne = new QRadioButton(QStringLiteral("Записать в паспорт 1"), RadioGroup);
    WriteOne->setObjectName(QStringLiteral("WriteOne"));
    WriteOne->setGeometry(8, 16, 228, 17);
    WriteZero = new QRadioButton(QStringLiteral("Записать в паспорт 0"), RadioGroup);
    WriteZero->setObjectName(QStringLiteral("WriteZero"));
    WriteZero->setGeometry(8, 38, 228, 17);
    connect(OKBtn, &QPushButton::clicked, this, &TDUprForm::OKBtnClick);
}

void TDUprForm::OKBtnClick() {
    BeginCommand(RadioGroup);
    // The byte must be set before the stamp and the send, because ExecuteCommand gets no value of
    // its own and the choice travels in Passp.
    Passp.Value.AsByte = WriteOne->isChecked() ? 255 : 0;
    StampNow(Passp);
    ExecuteCommand(0);
}

bool DiscrUprav(const TPassp *passp, bool alphaBlend, uint8_t alphaValue, int x, int y) {
    if (!passp)
        return false;
    try {
        TDUprForm form;
        form.Place(alphaBlend, alphaValue, x, y);
        // The form works on its own copy, so the caller's record stays unchanged whatever is
        // chosen.
        form.Passp = *passp;
        TPasspInfo info; // asked as the dialog always did; only the cipher is shown
        UprPasspInfo(form.Passp.Head, info);
        form.RadioGroup->setTitle(QLatin1Char(' ') + info.Cipher + QLatin1Char(' '));
        (form.Passp.Value.AsByte != 0 ? form.WriteOne : form.WriteZero)->setChecked(true);
        return form.exec() == QDialog::Accepted;
    } catch (...) {
        return false;
    }
}
