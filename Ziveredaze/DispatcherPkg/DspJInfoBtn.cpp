/*
 * Shows the text of one journal field in the shared information window, driven by the mouse. Mouse
 * events record the point where the window goes; entering the button in hint mode, or clicking it
 * in click mode, shows the window, and leaving hides it in both modes. The text is cached in
 * infoText_ and read again only while reload_ is set.
 */
#include "DspJInfoBtn.h"

#include "DspJInfo.h"
#include "DspJInfoBtnCfg.h"
#include "DspRecordInfo.h"
#include "PkgState.h"

#include "BuildProfile.h"
#include "Platform/Color.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <cmath>

const QString TDspJInfoBtn::kReadError = QStringLiteral("Ошибка при получении данных\nиз журнала диспетчера!");

TDspJInfoBtn::TDspJInfoBtn(QWidget *owner)
    : TDspButton(owner), backColor_(platform::color::clInfoBk) {
    resize(23, 22);
    SetFlat(true);
    SetTransparent(true);
    SetAlphaBlend(false, 0);
    infoFont_.Color = platform::color::systemColor(platform::color::InfoText);
}

TDspJInfoBtn::~TDspJInfoBtn() {
    // Gone under the pointer (its mimic closed): no leave follows, so its text goes now.
    if (hover_)
        hideInfoWindow();
}

void TDspJInfoBtn::GetPublishedMOPropList(TMOPropList &list) {
    list.AddProp(QStringLiteral("PInfoType"), QStringLiteral("Выводить подсказку"));
    list.AddProp(QStringLiteral("PBackColor"), QStringLiteral("Цвет фона"));
    list.AddProp(QStringLiteral("PInfoFont"), QStringLiteral("Шрифт"));
}

void TDspJInfoBtn::GetStoredMOPropList(TMOPropList &list) {
    for (const char *name : {"PIdRec", "PIdField", "PInfoType", "PBackColor", "PInfoFont"})
        list.AddProp(QString::fromLatin1(name), QString::fromLatin1(name));
}

void TDspJInfoBtn::hideInfoWindow() {
    if (TfrmDspJInfo *w = TfrmDspJInfo::Existing())
        w->hide();
}

void TDspJInfoBtn::SetAdjustMode() {
    hideInfoWindow();
}

// A failed read returns with reload_ still set, so the next showing tries again. A record without
// the field counts as read: the text stays empty and the window is hidden.
void TDspJInfoBtn::LoadInfoText() {
    infoText_.clear();
    const dsppkg::RecordInfo info = dsppkg::GetRecordInfo(recordId_);
    if (info.result != 0) {
        infoText_ = kReadError; // read again at the next showing
        return;
    }
    const int at = info.ids.indexOf(fieldId_);
    if (at >= 0)
        infoText_ = info.values.value(at);
    reload_ = false;
}

void TDspJInfoBtn::ShowInfoWindow() {
    TfrmDspJInfo *w = TfrmDspJInfo::Instance();
    if (reload_)
        LoadInfoText();
    if (infoText_.isEmpty()) {
        w->hide();
        return;
    }
    // The scaled size goes into a copy, so infoFont_ keeps its base size: 9 at scale 1.5 is shown
    // as 13, and the scale never accumulates.
    TFont font = infoFont_;
    font.Size = static_cast<int>(std::trunc(infoFont_.Size * Scale()));
    w->SetInfo(infoText_, backColor_, font);
    w->move(showPoint_);
    JVMOI::BringFormToDisplay(w);
    w->show();
    w->raise();
}

void TDspJInfoBtn::setShowPoint(QPoint local) {
    // The offset of 10 pixels right and down keeps the window's corner away from the pointer; a
    // window under it could cause a leave event and hide itself.
    showPoint_ = mapToGlobal(local + QPoint(10, 10));
}

void TDspJInfoBtn::mouseMoveEvent(QMouseEvent *e) {
    setShowPoint(e->position().toPoint());
    // In click mode the point is recorded, but a window already shown stays where it is.
    if (infoType_ == djiHint)
        if (TfrmDspJInfo *w = TfrmDspJInfo::Existing())
            w->move(showPoint_);
    TDspButton::mouseMoveEvent(e);
}

void TDspJInfoBtn::mousePressEvent(QMouseEvent *e) {
    setShowPoint(e->position().toPoint());
    TDspButton::mousePressEvent(e);
}

void TDspJInfoBtn::enterEvent(QEnterEvent *e) {
    // Set before ShowInfoWindow, which places the window at this point.
    setShowPoint(e->position().toPoint());
    if (infoType_ == djiHint)
        ShowInfoWindow();
    TDspButton::enterEvent(e);
}

void TDspJInfoBtn::leaveEvent(QEvent *e) {
    hideInfoWindow();
    TDspButton::leaveEvent(e);
}

// Replaces the base handling, so this button does not emit clicked(). Hiding first lets the window
// be refilled and moved while out of sight.
void TDspJInfoBtn::Click() {
    if (infoType_ != djiClick)
        return;
    hideInfoWindow();
    ShowInfoWindow();
}

bool TDspJInfoBtn::ShowEditWindow(bool adding, int32_t x, int32_t y) {
    try {
        TfrmDspJInfoBtnCfg dlg(this, adding, dsppkg::hmiWindow());
        dlg.move(x + 2, y + 2);
        JVMOI::BringFormToDisplay(&dlg);
        dlg.exec();
        // The result of exec() is not used: settings applied with the Apply button count even if
        // the dialog is then cancelled.
        return dlg.Applied();
    } catch (const std::exception &e) {
        journaldb::showMessage(std::string("Ошибка при настройке объекта:\n") + e.what(),
                               "Информация из журнала - Ошибка!", journaldb::MbError);
        return false;
    }
}
