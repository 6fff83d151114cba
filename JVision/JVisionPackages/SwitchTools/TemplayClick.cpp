// The click sequence of the switching devices: write a control value through the control window
// or acknowledge the standing alarm of the signal passport, always through the host.
#include "FormAlarmConfirm.h"
#include "FormClickActions.h"
#include "FormControl.h"
#include "Templay2Signals.h"

#include "Platform/MessageBox.h"

#include <QPointer>

namespace {

// The host's alarm of the passport is there and active.
bool alarmActive(const TPasspHead &head) {
    if (!JVAlarms)
        return false;
    TAlarm alarm{0, 0};
    try {
        return JVAlarms->GetAlarm(head, alarm) && alarm.Active != 0;
    } catch (...) {
        return false;
    }
}

void acknowledge(const TPasspHead &head) {
    if (!JVAlarms)
        return;
    try {
        JVAlarms->CheckBackAlarm(head, true);
    } catch (...) {
    }
}

} // namespace

void TTemplay2Signals::ChangePasspValue(QObject * /*sender*/) {
    if (!props_.UseLink || !workMode_ || !(props_.C.Use || props_.IOAlarmCanFixit))
        return;
    QPointer<TTemplay2Signals> self(this);
    bool control = props_.C.Use;
    bool ack = alarmShown_ && props_.IOAlarmCanFixit;
    bool confirm = props_.NeedConfirm;
    const TPasspHead head = props_.IOPassport ? props_.IOPassport->PasspHead : TPasspHead{0, 0, 0, 0};

    if (control && ack) {
        switchtools::TFormClickAction choice;
        choice.PasspHead = head;
        CalcMessBoxPosition(&choice);
        if (choice.exec() != QDialog::Accepted || !self)
            return;
        control = choice.ItemIndex() == 0;
        ack = choice.ItemIndex() == 1;
        confirm = false;
    }
    if (confirm && control &&
        platform::askMessageBox(QStringLiteral("Подтвердите действие"), QStringLiteral("Изменить значение ?"),
                                platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel, nullptr,
                                platform::MessageAnswer::No) != platform::MessageAnswer::Yes)
        return;
    if (control) {
        switchtools::ShowControlDialog(this);
        if (!self)
            return;
    }
    if (!ack || !alarmShown_ || !alarmActive(head))
        return;
    if (props_.C.Use) {
        // The choice window was the question.
        acknowledge(head);
        return;
    }
    switchtools::TFormAlarmConfirm1 question;
    question.PasspHead = head;
    CalcMessBoxPosition(&question);
    if (question.exec() == QDialog::Accepted && self)
        acknowledge(head);
}
