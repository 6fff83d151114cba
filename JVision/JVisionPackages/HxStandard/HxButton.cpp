/*
 * Wraps a QPushButton in a passport control and carries out the action set in Kind when it is
 * clicked. In set-up mode the inner button lets the mouse through, so the editor gets the presses,
 * and Clicked does nothing. Writing goes through WriteValue, which asks first if Confirm is set,
 * fills a copy of the passport's record and hands it to the host. Actions that wait or change
 * mimics may destroy this control, so the code after them must not rely on its members.
 */
#include "HxButton.h"

#include "AnUprFrm.h"
#include "DisUprFrm.h"
#include "HxHost.h"

#include "Platform/Log.h"
#include "Platform/MessageBox.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

THxButton::THxButton(QWidget *owner) : THxPasspControl(owner), button_(new QPushButton(this)) {
    button_->setObjectName(QStringLiteral("Button"));
    button_->setFocusPolicy(Qt::NoFocus);
    resize(90, 25);
    connect(this, &THxButton::PropertyChanged, this, &THxButton::PropertiesChanged);
    connect(button_, &QPushButton::clicked, this, &THxButton::Clicked);
    // No property has changed yet, so the inner button gets its initial text, font and colours by
    // a direct call.
    PropertiesChanged();
    UpdateInput();
}

std::vector<std::pair<const char *, QString>> THxButton::PropertyTable() const {
    return {{"Caption", QStringLiteral("Текст")},      {"Font", QStringLiteral("Шрифт")},
            {"Flat", QStringLiteral("Плоская")},       {"Kind", QStringLiteral("Действие")},
            {"MnemoID", QStringLiteral("Мнемосхема")}, {"Passp", QStringLiteral("Паспорт")},
            {"Value", QStringLiteral("Значение")},     {"Confirm", QStringLiteral("Подтверждение")}};
}

void THxButton::PropertiesChanged() {
    THxPasspControl::PropertiesChanged();
    button_->setText(Caption);
    button_->setFlat(Flat);
    button_->setFont(ScaledFont(Font));
    QPalette pal = button_->palette();
    pal.setColor(QPalette::ButtonText, ToQColor(Font.Color));
    button_->setPalette(pal);
    UpdateInput();
}

// In set-up mode the editor takes every press; the button stays inside the dotted frame.
void THxButton::UpdateInput() {
    const bool adjust = hx::AdjustMode();
    // With this attribute the mouse events land on the outer control, whose event handler passes
    // them on to the editor.
    button_->setAttribute(Qt::WA_TransparentForMouseEvents, adjust);
    button_->setGeometry(adjust ? rect().adjusted(1, 1, -1, -1) : rect());
    button_->setFont(ScaledFont(Font));
    update();
}

void THxButton::resizeEvent(QResizeEvent *) {
    UpdateInput();
}

void THxButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    DrawSetUpFrame(p);
}

void THxButton::SetAdjustMode() {
    UpdateInput();
}
void THxButton::SetWorkMode() {
    UpdateInput();
}

// Handles just the choice of a target mimic; for the other kinds, or when nothing is chosen, it
// returns false.
bool THxButton::ShowEditWindow(bool, int32_t, int32_t) {
    if (Kind != bkGoToMnemo || !hx::ChooseMnemo(MnemoID))
        return false;
    // MnemoID was changed directly, not through the property system, so no signal has announced
    // it.
    PropertiesChanged();
    return true;
}

void THxButton::Clicked() {
    if (hx::AdjustMode())
        return;
    IJVMnemoDialog *mnemos = HxHost().MnemoDialog;
    try {
        switch (Kind) {
        case bkGoToMnemo: {
            // An empty or malformed id that comes out null is treated like a missing mimic: a beep
            // and a line in the log.
            const TGUID id = hx::MnemoId(MnemoID);
            if (mnemos && !id.isNull() && mnemos->MnemoExists(id)) {
                mnemos->GoToMnemo(id); // may close the mimic this button stands on
                return;
            }
            QApplication::beep();
            platform::log::warning("Кнопка \"" + Caption.toStdString() + "\": мнемосхема " + MnemoID.toStdString() +
                                   " не найдена");
            return;
        }
        case bkClosePopUp: {
            if (!mnemos)
                return;
            TGUID id;
            // The id starts out null, so if the host doesn't fill it in, nothing is closed.
            mnemos->ParentMnemoID(this, id);
            if (!id.isNull() && mnemos->IsPopUpMnemo(id))
                mnemos->ClosePopUpMnemo(id);
            return;
        }
        case bkWriteValue:
            WriteValue();
            return;
        case bkControlDialog: {
            if (!Bound())
                return;
            // The dialog works from a copy, so new states arriving while it is open don't alter
            // its record.
            TPassp copy = WriteCopy();
            bool alphaBlend = false;
            uint8_t alphaValue = 255;
            hx::Transparency(alphaBlend, alphaValue);
            const QPoint at = QCursor::pos();
            // Any type other than discrete goes to the analog dialog, with two decimals and the
            // ordinary limits.
            if (copy.ValueType == vtDiscrete)
                DiscrUprav(&copy, alphaBlend, alphaValue, at.x(), at.y());
            else
                AnalogUprav(&copy, alphaBlend, alphaValue, 2, false, at.x(), at.y());
            return;
        }
        }
    } catch (...) {
    }
}

// Writes Value to the bound passport, or does nothing if the passport is undefined or the host has
// no writer. An exception from the write counts as a failed write.
void THxButton::WriteValue() {
    if (passp_->GetUndefined())
        return;
    TPassp copy = WriteCopy();
    const bool discrete = copy.ValueType == vtDiscrete;
    const QPointer<THxButton> self(this); // the mimic may close while a question or the write waits
    if (Confirm) {
        TPasspInfo info;
        hx::PasspInfo(passp_->PasspHead, info);
        const QString question = QStringLiteral("Записать значение ") + HxFormatGeneral(Value) +
                                 QStringLiteral(" в паспорт ") + info.Cipher + QStringLiteral("?");
        // Anything but Yes cancels, and No is the default, so a stray Enter writes nothing. The
        // pointer is tested after the answer because the control may be gone by then, and Value is
        // read next.
        if (platform::askMessageBox(QStringLiteral(" Подтверждение"), question, platform::MessageIcon::Question,
                                    platform::MessageButtons::YesNo, this,
                                    platform::MessageAnswer::No) != platform::MessageAnswer::Yes ||
            !self)
            return;
    }
    // Any nonzero Value means 1 for a discrete passport, so 0.5 also writes 255.
    if (discrete)
        copy.Value.AsByte = Value != 0 ? 255 : 0;
    else
        copy.Value.AsFloat = static_cast<float>(Value);
    // Stamped after the question, so the time spent waiting for an answer doesn't count.
    StampNow(copy);
    IJVWritePas *writer = HxHost().WritePas;
    if (!writer)
        return;
    QString errorText;
    bool ok = false;
    try {
        ok = writer->WritePas(&copy, errorText, discrete ? 0 : 1);
    } catch (...) {
        ok = false;
    }
    // From the write on, only locals are used. If the control was destroyed meanwhile, self is
    // null and the message has no owner.
    if (!ok)
        ShowUprFailure(self, errorText);
}
