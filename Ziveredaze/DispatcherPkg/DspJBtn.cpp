/*
 * Supplies the journal button's defaults, its list of stored properties and its two actions:
 * editing the settings and opening the journal given by journalId_.
 */
#include "DspJBtn.h"

#include "DspJBtnCfg.h"
#include "DspMainPkg.h"

TDspJBtn::TDspJBtn(QWidget *owner) : TDspButton(owner) {
    SetCaption(QStringLiteral("Журнал"));
    resize(75, 25);
}

// The first argument of each entry has to match a Q_PROPERTY name of this class or its base; the
// second is the display text.
void TDspJBtn::GetStoredMOPropList(TMOPropList &list) {
    list.AddProp(QStringLiteral("Caption"), QStringLiteral("Текст"));
    list.AddProp(QStringLiteral("ShowHint"), QStringLiteral("Показывать подсказку"));
    list.AddProp(QStringLiteral("Hint"), QStringLiteral("Подсказка"));
    list.AddProp(QStringLiteral("Font"), QStringLiteral("Шрифт"));
    list.AddProp(QStringLiteral("PBaseFontSize"), QStringLiteral("Размер шрифта"));
    list.AddProp(QStringLiteral("Flat"), QStringLiteral("Плоская"));
    list.AddProp(QStringLiteral("Transparent"), QStringLiteral("Прозрачная"));
    list.AddProp(QStringLiteral("PJournalId"), QStringLiteral("Идентификатор журнала"));
}

bool TDspJBtn::ShowEditWindow(bool, int32_t x, int32_t y) { return TfrmDspJBtnCfg::Edit(*this, x, y); }

void TDspJBtn::Click() {
    // Emits clicked() first, so directly connected slots run before the journal window opens.
    TDspButton::Click();
    dsppkg::OpenJournalWindow(journalId_);
}
