/*
 * Shows a modal dialog for entering an analog parameter's value and sends that value as a command.
 * AnalogUprav fills the form from a copy of the caller's record and runs it; OK checks the number
 * against one of two pairs of limits before the command goes out. A value outside them keeps the
 * dialog open. Whether the check applies depends on the check box, whose state is kept between
 * dialogs, and on the AlternativeLimits flag.
 */
#include "AnUprFrm.h"

#include "HxParamValueCheckBorders.h"

#include "Platform/Format/Format.h"
#include "Platform/MessageBox.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// A limit as the general number format shows it, from the float's own shortest digits (0.2, not
// 0.200000002980232).
QString limitText(float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    // Keeps the plain conversion as a fallback. Normally the digits are parsed again as a double,
    // so the float nearest 0.2 prints as 0.2.
    double shortest = v;
    std::from_chars(buf, r.ptr, shortest);
    return QString::fromStdString(platform::format::formatFloat("", shortest));
}

} // namespace

TAUprForm::TAUprForm()
    : TUprForm(QStringLiteral(" Управление аналоговым параметром"),
               QStringLiteral("Окно управления аналоговым параметром"), QStringLiteral("PasspInfoBtn")) {
    setObjectName(QStringLiteral("AUprForm"));
    GroupBox = new QGroupBox(this);
    GroupBox->setObjectName(QStringLiteral("GroupBox"));
    GroupBox->setGeometry(4, 2, 243, 62);
    RxSpinEdit = new QDoubleSpinBox(GroupBox);
    RxSpinEdit->setObjectName(QStringLiteral("RxSpinEdit"));
    RxSpinEdit->setGeometry(8, 16, 120, 21);
    // The HMI writes "." in every number.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    RxSpinEdit->setLocale(c);
    // The whole finite float range is accepted, so the field never cuts a number to the limits by
    // itself; OKBtnClick does the checking.
    RxSpinEdit->setRange(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    MeasureUnitLabel = new QLabel(GroupBox);
    MeasureUnitLabel->setObjectName(QStringLiteral("MeasureUnitLabel"));
    MeasureUnitLabel->setGeometry(134, 18, 104, 17);
    CheckBox = new QCheckBox(QStringLiteral("Проверять выход за границы измерения"), GroupBox);
    CheckBox->setObjectName(QStringLiteral("CheckBox"));
    CheckBox->setGeometry(8, 40, 232, 17);
    CheckBox->setChecked(HxParamValueCheckBorders::Read(true));
    connect(OKBtn, &QPushButton::clicked, this, &TAUprForm::OKBtnClick);
}

void TAUprForm::OKBtnClick() {
    const float upper = AlternativeLimits ? PasspInfo.UpAlarmBorder : PasspInfo.UpMeasuringBorder;
    const float lower = AlternativeLimits ? PasspInfo.DownAlarmBorder : PasspInfo.DownMeasuringBorder;
    // AlternativeLimits forces the check even with the box cleared or disabled.
    const bool check = (CheckBox->isEnabled() && CheckBox->isChecked()) || AlternativeLimits;
    // Narrowed before comparing, so both sides have float precision. The double 0.2 is slightly
    // below the float 0.2 and would be refused at a lower limit of 0.2.
    const float value = static_cast<float>(RxSpinEdit->value());
    if (check && (value < lower || value > upper)) {
        platform::showMessageBox(QStringLiteral(" Ошибка !"),
                                 QStringLiteral("Значение параметра должно быть в диапазоне от ") + limitText(lower) +
                                     QStringLiteral(" до ") + limitText(upper),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        // The nearer limit is only proposed: nothing is sent until OK is pressed again.
        RxSpinEdit->setValue(value < lower ? lower : upper);
        RxSpinEdit->setFocus();
        return;
    }
    BeginCommand(GroupBox);
    // The new value and the time stamp must be in the record before ExecuteCommand.
    Passp.Value.AsFloat = value;
    StampNow(Passp);
    ExecuteCommand(1);
}

void TAUprForm::Closing() {
    HxParamValueCheckBorders::Write(CheckBox->isChecked());
}

bool AnalogUprav(const TPassp *passp, bool alphaBlend, uint8_t alphaValue, int decimals, bool alternativeLimits, int x,
                 int y) {
    if (!passp)
        return false;
    try {
        TAUprForm form;
        form.Place(alphaBlend, alphaValue, x, y);
        form.AlternativeLimits = alternativeLimits;
        form.Passp = *passp;
        // Without passport data the limits mean nothing, so the box is disabled and the unit left
        // empty.
        const bool known = UprPasspInfo(form.Passp.Head, form.PasspInfo);
        form.CheckBox->setEnabled(known);
        form.GroupBox->setTitle(QLatin1Char(' ') + form.PasspInfo.Cipher + QLatin1Char(' '));
        form.MeasureUnitLabel->setText(known ? form.PasspInfo.Units : QString());
        // Must precede setValue, which rounds to the current number of decimals: at the default of
        // two, 1.234 would become 1.23.
        form.RxSpinEdit->setDecimals(std::clamp(decimals, 0, 15));
        const float v = form.Passp.Value.AsFloat;
        // A state above 4, a NaN or an infinity starts the field at 0.
        form.RxSpinEdit->setValue(form.Passp.State > 4 || !std::isfinite(v) ? 0.0 : double(v));
        return form.exec() == QDialog::Accepted;
    } catch (...) {
        // A failure looks to the caller the same as Cancel.
        return false;
    }
}
