#pragma once
// The base of the package's three mimic objects: a speed button (flat or raised, transparent or
// filled, the caption centred in its font, hand cursor) with the look members they share, the
// mimic's scale and the host's transparency state. Each object class lists its own interfaces.
#include "JVMOI.h"
#include "JVSpeedButton.h"

#include <QString>

class TDspButton : public TSpeedButtonControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(TFont Font READ Font WRITE SetFont)
    Q_PROPERTY(int PBaseFontSize READ PBaseFontSize WRITE SetPBaseFontSize)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
  public:
    explicit TDspButton(QWidget *owner);

    QString Caption() const { return caption_; }
    void SetCaption(const QString &v);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v);
    QString Hint() const { return hint_; }
    void SetHint(const QString &v);
    // The font as drawn: its size is the integer part of PBaseFontSize times the scale.
    TFont Font() const { return font_; }
    void SetFont(const TFont &v);
    int PBaseFontSize() const { return baseFontSize_; }
    void SetPBaseFontSize(int v);
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);

    double Scale() const { return scale_; }
    void SetScale(double scale);
    bool AlphaBlend() const { return alphaBlend_; }
    uint8_t AlphaBlendValue() const { return alphaBlendValue_; }
    void SetAlphaBlend(bool on, uint8_t value);

    // The size the font is drawn at for a base size and a scale.
    static int ScaledFontSize(int baseSize, double scale);

  signals:
    // A left click released over the button.
    void clicked();

  protected:
    void paintEvent(QPaintEvent *event) override;
    // The click of the button; the base emits clicked().
    void Click() override;
    void applyFontSize();

  private:
    void updateHint();

    QString caption_;
    bool showHint_ = false;
    QString hint_;
    TFont font_;
    int baseFontSize_ = 8;
    bool flat_ = true;
    bool transparent_ = false;
    double scale_ = 1.0;
    bool alphaBlend_ = false;
    uint8_t alphaBlendValue_ = 222;
};
