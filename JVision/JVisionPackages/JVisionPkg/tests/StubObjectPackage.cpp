/*
 * Implements a lamp widget that shows one parameter as text, and the exported function that hands
 * its class to a host. The host calls AddAllPasspsToGroups first, which trades the passport head
 * for a handle; PasspsChanged later uses that handle to fetch a copy of the state and turn it into
 * text.
 */
#include "StubObjectPackage.h"

#include "Platform/ModuleLoader.h"

TMOTestLamp::TMOTestLamp(QWidget *owner) : TControl(owner), passp_(new TPasspHeadObject(this)) {
    passp_->SetPasspType(1);
}

// The scale takes effect here, since ScaleChanged just stores it. With scale 2.0, a base of 30
// high and 80 wide resizes the widget to 160 by 60.
void TMOTestLamp::BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) {
    baseHeight_ = baseHeight;
    baseWidth_ = baseWidth;
    resize(qRound(baseWidth_ * scale_), qRound(baseHeight_ * scale_));
}

void TMOTestLamp::ScaleChanged(double scale) {
    scale_ = scale;
}

void TMOTestLamp::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    // An undefined passport resets the handle to null, which makes PasspsChanged return early.
    handle_ = passp_->GetUndefined() ? nullptr : addProc(passp_->PasspHead, pgFast);
}

void TMOTestLamp::PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                                const TCBGetPasspErrorString &getErrorText) {
    if (group != pgFast || !handle_)
        return;
    TPassp state{};
    // The failed copy is tested first because state then holds nothing to judge; the error text is
    // for records that were copied but are not good.
    if (!getState(handle_, state))
        valueText_ = QStringLiteral("?");
    else if (isGoodState(state))
        valueText_ = QString::number(analogValue(state));
    else
        valueText_ = getErrorText(handle_);
}

void TMOTestLamp::GetPublishedMOPropList(TMOPropList &list) {
    list.AddProp(QStringLiteral("Passp"), QStringLiteral("Паспорт"));
}

void TMOTestLamp::GetStoredMOPropList(TMOPropList &list) {
    list.AddProp(QStringLiteral("Passp"), QString());
}

void TMOTestLamp::AfterRestoreProperties(bool) {}

TPasspHead *TMOTestLamp::GetPassp() {
    return passp_->GetUndefined() ? nullptr : &passp_->PasspHead;
}

bool TMOTestLamp::SetPassp(const TPasspHead *head, uint8_t valueKind) {
    if (!head)
        return false;
    passp_->PasspHead = *head;
    passp_->ValueKind = valueKind;
    return true;
}

namespace {
const TGUID kLampClassId = TGUID::parse("{3C1D2E4F-5A6B-4C7D-8E9F-0A1B2C3D4E5F}");
}

extern "C" bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    return platform::guardedCall("REGISTERALLMNEMOCLASSES", "MOTestPkg", false, [&] {
        if (!registerProc)
            return false;
        // With a host the package takes what it needs; it needs the mode information.
        if (host && !host->GetInterface<IJVModeInfo>())
            return false;
        return registerProc(kLampClassId, &TMOTestLamp::staticMetaObject, QStringLiteral("Лампа"),
                            QStringLiteral("Лампа для проверки"), nullptr, QStringLiteral("Проверка"));
    });
}
