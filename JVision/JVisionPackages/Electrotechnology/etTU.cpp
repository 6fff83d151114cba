/*
 * Runs one metering point's table through the calls of the host. AfterRestoreProperties builds the
 * table and binds its passports, AddAllPasspsToGroups registers the defined ones and keeps their
 * handles, and PasspsChanged takes over the changed values and redraws. A click opens the shared
 * values window, which is refreshed from here while this object owns it and is closed when adjust
 * mode starts.
 */
#include "etTU.h"

#include "EtMain.h"
#include "TUForm.h"
#include "TUValsForm.h"

#include <QCursor>

#include <QTreeWidget>

TetTU::TetTU(QWidget *owner) : TTUTableFrame(owner) {
    resize(250, 150);
    ElTree1->setCursor(Qt::PointingHandCursor);
    PFont.Color = int32_t(0x80000008); // clWindowText
    connect(ElTree1, &QTreeWidget::itemClicked, this, [this] { et::ShowTUValsFor(this, QCursor::pos()); });
}

TetTU::~TetTU() = default;

void TetTU::SetAdjustMode() {
    if (et::TTUValsForm *w = et::TUValsForm(false)) {
        w->hide();
        w->SetOwner(nullptr);
    }
    // A new object has no table built yet, so it gets no sample.
    if (!NewObject) {
        FitColumns();
        ShowSample();
    }
    WorkMode = false;
}

void TetTU::SetWorkMode() {
    Relayout();
    FitColumns();
    ShowLive();
    WorkMode = true;
}

bool TetTU::ShowEditWindow(bool, int32_t x, int32_t y) { return et::ShowTUForm(this, x, y); }

void TetTU::AlphaBlendChanged(bool, uint8_t) {}

void TetTU::BaseSizeChanged(int32_t, int32_t) { FitColumns(); }

// Scales from PFont, which keeps its own size, so repeated calls do not add up. The result is
// truncated: 10 at 1.25 gives 12. A scale of 0 leaves the font alone.
void TetTU::ScaleChanged(double scale) {
    if (scale != 0) {
        Scale = scale;
        TFont f = PFont;
        f.Size = int(scale * PFont.Size);
        ElTree1->setFont(f.toQFont());
    }
    Relayout();
    FitColumns();
}

void TetTU::GetPublishedMOPropList(TMOPropList &list) {
    list.AddProp(QStringLiteral("PDecimal"), QStringLiteral("Кол-во знаков после запятой"));
    list.AddProp(QStringLiteral("PFont"), QStringLiteral("Шрифт"));
    list.AddProp(QStringLiteral("PUseBkColor"), QStringLiteral("Использовать фон"));
    list.AddProp(QStringLiteral("PBkColor"), QStringLiteral("Цвет фона"));
}

void TetTU::GetStoredMOPropList(TMOPropList &list) {
    for (const char *n : {"PStationID", "PJLogicAddr", "PTUAddr", "PDecimal", "PCheckRows", "PCheckCols", "PFont",
                          "PUseBkColor", "PBkColor"})
        list.AddProp(QString::fromLatin1(n), QString::fromLatin1(n));
}

void TetTU::AfterRestoreProperties(bool) {
    NewObject = false;
    ClearTable();
    // The passports are looked up by name under the point, so the address comes before
    // BindPassports.
    SetAddress(PStationID, PJLogicAddr, PTUAddr);
    BindPassports(&slots_);
    Decimals = PDecimal;
    BuildTable(false);
    ApplyColumnMask(checkCols_);
    ApplyRowMask(checkRows_);
    SetTableFont(PFont);
    Relayout();
    FitColumns();
    if (!WorkMode)
        ShowSample();
}

void TetTU::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    if (!addProc)
        return;
    // The handle kept in State is what TakeCopy later fetches the value by.
    for (TETPassp &s : slots_)
        if (s.Defined())
            s.State = addProc(s.Head->PasspHead, pgNormal);
}

void TetTU::PasspsChanged(TPasGroup, const TCBGetPasspState &getState, const TCBGetPasspErrorString &getErrorText) {
    bool changed = false;
    for (size_t i = 0; i < slots_.size(); ++i) {
        TETPassp &s = slots_[i];
        TPassp copy{};
        // IsChanged compares with the slot's old value, so it has to run before Update.
        if (!s.TakeCopy(getState, copy) || !s.IsChanged(copy))
            continue;
        // Slot 7 is the line voltage, of which the table keeps a copy of its own.
        if (i == 7)
            SetLineVoltageCopy(copy);
        s.Update(copy);
        changed = true;
    }
    if (!changed)
        return;
    Waiting = false;
    Decimals = PDecimal;
    ShowLive();
    if (et::TTUValsForm *w = et::TUValsForm(false); w && w->isVisible() && w->Owner() == this)
        w->RefreshFromObject();
    if (HintSource && getErrorText) {
        hint_ = getErrorText(HintSource);
        setToolTip(hint_);
    }
}
