#pragma once
// The journal information object TDspJInfoBtn: a flat, transparent hot zone on a mimic that shows
// the display text of one field of one journal record in the package's information window, while
// the mouse rests over it or after a click on it. The text is read the first time it is needed and
// again after every change of the settings.
#include "DspButton.h"

#include <QPoint>
#include <cstdint>

inline constexpr TGUID kDspJInfoBtnClassId = TGUID::parse("{B487028F-194D-446E-9D1F-9F3665EF270E}");

class TDspJInfoBtn : public TDspButton,
                     public IMOAdjust,
                     public IMOFormTransparency,
                     public IMOProperties,
                     public IMOResize {
    Q_OBJECT
    Q_INTERFACES(IMOAdjust IMOFormTransparency IMOProperties IMOResize)

  public:
    enum TDspJInfoType { djiHint, djiClick };
    Q_ENUM(TDspJInfoType)

  private:
    Q_PROPERTY(int PIdRec READ PIdRec WRITE SetPIdRec)
    Q_PROPERTY(int PIdField READ PIdField WRITE SetPIdField)
    Q_PROPERTY(TDspJInfoType PInfoType READ PInfoType WRITE SetPInfoType)
    Q_PROPERTY(TColor PBackColor READ PBackColor WRITE SetPBackColor)
    Q_PROPERTY(TFont PInfoFont READ PInfoFont WRITE SetPInfoFont)

  public:
    // The text shown when the record cannot be read.
    static const QString kReadError;

    Q_INVOKABLE explicit TDspJInfoBtn(QWidget *owner);
    ~TDspJInfoBtn() override;

    int PIdRec() const { return recordId_; }
    void SetPIdRec(int v) { recordId_ = v; }
    int PIdField() const { return fieldId_; }
    void SetPIdField(int v) { fieldId_ = v; }
    TDspJInfoType PInfoType() const { return infoType_; }
    void SetPInfoType(TDspJInfoType v) { infoType_ = v; }
    TColor PBackColor() const { return backColor_; }
    void SetPBackColor(TColor v) { backColor_ = v; }
    TFont PInfoFont() const { return infoFont_; }
    void SetPInfoFont(const TFont &v) { infoFont_ = v; }

    // The text last read, and whether it is read again before the next showing.
    const QString &InfoText() const { return infoText_; }
    bool ReloadMark() const { return reload_; }
    void SetReloadMark() { reload_ = true; }
    // Where the window's top left corner goes (screen).
    QPoint ShowPoint() const { return showPoint_; }

    // Shows the text in the information window (hidden for an empty text).
    void ShowInfoWindow();
    // Reads the text of the field from the record.
    void LoadInfoText();
    void Click() override;

    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override {}
    // IMOFormTransparency
    void AlphaBlendChanged(bool enabled, uint8_t value) override { SetAlphaBlend(enabled, value); }
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool) override {}
    // IMOResize
    void BaseSizeChanged(int32_t, int32_t) override {}
    void ScaleChanged(double scale) override { SetScale(scale); }

  protected:
    void mouseMoveEvent(QMouseEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

  private:
    void setShowPoint(QPoint local);
    static void hideInfoWindow();

    int recordId_ = 0;
    int fieldId_ = 0;
    TDspJInfoType infoType_ = djiHint;
    TColor backColor_;
    TFont infoFont_;
    QString infoText_;
    bool reload_ = true;
    QPoint showPoint_;
};
