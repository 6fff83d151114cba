/*
 * Declares the metering point object that the host drives through five interfaces and configures
 * through Qt properties. Address, decimals and font are just stored when set and reach the table
 * in a later step such as AfterRestoreProperties, while the masks and the background colour are
 * applied at once. The slots belong to the object, and the values window reads them by reference.
 */
#pragma once
// The metering point TetTU: the table of one controller metering point, its passports found by
// name under the point through the host's picker.
#include "TUTableFrame.h"

class TetTU : public TTUTableFrame,
              public IMOAdjust,
              public IMOFormTransparency,
              public IMOResize,
              public IMOProperties,
              public IMOPassp {
    Q_OBJECT
    Q_INTERFACES(IMOAdjust IMOFormTransparency IMOResize IMOProperties IMOPassp)
    Q_PROPERTY(quint8 PStationID MEMBER PStationID)
    Q_PROPERTY(quint8 PJLogicAddr MEMBER PJLogicAddr)
    Q_PROPERTY(quint16 PTUAddr MEMBER PTUAddr)
    Q_PROPERTY(quint8 PDecimal MEMBER PDecimal)
    Q_PROPERTY(quint8 PCheckRows READ PCheckRows WRITE SetPCheckRows)
    Q_PROPERTY(quint8 PCheckCols READ PCheckCols WRITE SetPCheckCols)
    Q_PROPERTY(TFont PFont READ GetPFont WRITE SetPFont)
    Q_PROPERTY(bool PUseBkColor READ GetPUseBkColor WRITE SetPUseBkColor)
    Q_PROPERTY(TColor PBkColor READ GetPBkColor WRITE SetPBkColor)
    Q_PROPERTY(bool to_work_mode READ ToWorkMode WRITE SetToWorkMode)
    Q_PROPERTY(double scale READ GetScale WRITE SetScale)

  public:
    Q_INVOKABLE explicit TetTU(QWidget *owner);
    ~TetTU() override;

    quint8 PStationID = 0;
    quint8 PJLogicAddr = 0;
    quint16 PTUAddr = 0;
    quint8 PDecimal = 2;
    quint8 PCheckRows() const { return checkRows_; }
    // Bit n shows row n, so 254 hides the caption row. The mask is kept as well as applied,
    // because AfterRestoreProperties builds the table anew and needs it again.
    void SetPCheckRows(quint8 m) {
        checkRows_ = m;
        ApplyRowMask(m);
    }
    quint8 PCheckCols() const { return checkCols_; }
    // Works as the row mask does: clearing bit 4 hides column 4.
    void SetPCheckCols(quint8 m) {
        checkCols_ = m;
        ApplyColumnMask(m);
    }
    TFont GetPFont() const { return PFont; }
    // Stores the font; the table takes it in AfterRestoreProperties or at the next ScaleChanged.
    void SetPFont(const TFont &f) { PFont = f; }
    bool GetPUseBkColor() const { return PUseBkColor; }
    void SetPUseBkColor(bool v) { PUseBkColor = v; }
    TColor GetPBkColor() const { return PBkColor; }
    void SetPBkColor(TColor c) {
        PBkColor = c;
        ApplyRowColours();
    }
    bool ToWorkMode() const { return WorkMode; }
    // Changes what the cells show and leaves WorkMode as it is; that flag follows SetWorkMode and
    // SetAdjustMode.
    void SetToWorkMode(bool on) {
        if (on)
            ShowLive();
        else
            ShowSample();
    }
    double GetScale() const { return Scale; }
    void SetScale(double s) { ScaleChanged(s); }

    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;
    // IMOFormTransparency
    void AlphaBlendChanged(bool enabled, uint8_t value) override;
    // IMOResize
    void BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) override;
    void ScaleChanged(double scale) override;
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool fromEditor) override;
    // IMOPassp
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorText) override;

    // The caller gets the slots themselves, so the reference holds no longer than this object
    // lives.
    TTUSlots &OwnSlots() { return slots_; }
    // True until AfterRestoreProperties has run once.
    bool NewObject = true;
    bool WorkMode = false;
    const QString &HintText() const { return hint_; }

  private:
    TTUSlots slots_;
    // By default all rows show, and every column but the check-box column 0.
    quint8 checkRows_ = 255, checkCols_ = 254;
    QString hint_;
};
