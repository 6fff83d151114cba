#pragma once
// The bar with set-points TBarWithSets: the current value of one passport as a horizontal bar
// against set-point passports, smooth (marks at the set-point values) or stepped (one column per
// set-point, filled when the value reached it), with a value field at the right.
#include "Emo_common.h"
#include "JVMOI.h"
#include "Platform/Color.h"
#include "Platform/Gdi/Gdi.h"

#include <QRect>
#include <memory>
#include <vector>

class TBWSPassp : public TEmoPassp {
  public:
    QRect TextRect; // where the value text was last drawn, all zeros when it was not
    // The hint of the last notification: the error text, or the time stamp of the record then
    // taken (made into a text only when the pointer asks for it).
    QString HintText;
    bool HintIsStamp = false;
    TPassp HintState{};
    QString Hint() const;
};

class TBarWithSets : public TControl,
                     public IMOAdjust,
                     public IMOFormTransparency,
                     public IMOXMLSaveRestore,
                     public IMOProperties,
                     public IMOChangePassp,
                     public IMOPassp,
                     public IMOResize {
    Q_OBJECT
    Q_INTERFACES(IMOAdjust IMOFormTransparency IMOXMLSaveRestore IMOProperties IMOChangePassp IMOPassp IMOResize)
  public:
    enum TBWSBackColor { bwsbcTransp, bwsbcUser };
    Q_ENUM(TBWSBackColor)

  private:
    Q_PROPERTY(TPasspHeadObject *PPasspCurHeadObj READ PPasspCurHeadObj)
    Q_PROPERTY(bool PSetsFromPasspGroup MEMBER PSetsFromPasspGroup)
    Q_PROPERTY(QString PPasspGroupName MEMBER PPasspGroupName)
    Q_PROPERTY(bool PBarSmooth MEMBER PBarSmooth)
    Q_PROPERTY(TBWSBackColor PBackColorType MEMBER PBackColorType)
    Q_PROPERTY(TColor PBackColor MEMBER PBackColor)
    Q_PROPERTY(TColor PBarColor MEMBER PBarColor)
    Q_PROPERTY(TColor PGridColor MEMBER PGridColor)
    Q_PROPERTY(int PGridWidth READ PGridWidth WRITE SetPGridWidth)
    Q_PROPERTY(TFont PGridFont MEMBER PGridFont)
    Q_PROPERTY(TFont PCurValFont MEMBER PCurValFont)
    Q_PROPERTY(int PDec READ PDec WRITE SetPDec)

  public:
    Q_INVOKABLE explicit TBarWithSets(QWidget *owner);
    ~TBarWithSets() override;

    bool PSetsFromPasspGroup = true;
    QString PPasspGroupName;
    bool PBarSmooth = true;
    TBWSBackColor PBackColorType = bwsbcTransp;
    TColor PBackColor = platform::color::clWindow;
    TColor PBarColor = platform::color::clLime;
    TColor PGridColor = platform::color::clBlack;
    TFont PGridFont;
    TFont PCurValFont;

    TPasspHeadObject *PPasspCurHeadObj() const { return current_->Head.get(); }
    int PGridWidth() const { return gridWidth_; }
    void SetPGridWidth(int v) { gridWidth_ = v <= 0 ? 1 : v; }
    int PDec() const { return dec_; }
    void SetPDec(int v) { dec_ = std::clamp(v, 0, 8); }

    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;
    // IMOFormTransparency
    void AlphaBlendChanged(bool enabled, uint8_t value) override;
    // IMOXMLSaveRestore
    void GetXMLControlData(pugi::xml_node node) override;
    void SetXMLControlData(pugi::xml_node node) override;
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool fromEditor) override;
    // IMOChangePassp
    TPasspHead *GetPassp() override;
    bool SetPassp(const TPasspHead *head, uint8_t valueKind) override;
    // IMOPassp
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorText) override;
    // IMOResize
    void BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) override;
    void ScaleChanged(double scale) override;

    // The whole bar on a canvas.
    void PaintBar(platform::gdi::Canvas &canvas);
    void LoadSetsFromGroup();
    void ReadScale();
    void MakeDemoValues();
    void UpdateValueFormat();

    // State the settings form and the tests reach.
    TBWSPassp &Current() { return *current_; }
    std::vector<std::unique_ptr<TBWSPassp>> &SetPoints() { return sets_; }
    float ScaleTop() const { return top_; }
    float ScaleBottom() const { return bottom_; }
    void SetScale(float top, float bottom) {
        top_ = top;
        bottom_ = bottom;
    }
    bool NoData() const { return noData_; }
    bool AdjustMode() const { return adjustMode_; }
    double ScaleFactor() const { return scale_; }
    bool AlphaBlend() const { return alphaBlend_; }
    uint8_t AlphaBlendValue() const { return alphaValue_; }
    // The entry whose value text holds the point (the current one first), or none.
    TBWSPassp *FindEntryAt(QPoint at);
    // The hint as the pointer left it: the text, and whether it is shown.
    const QString &HintText() const { return hint_; }
    bool HintShown() const { return hintShown_; }
    // The pointer over a point of the object, as a mouse move gives it.
    void PointerAt(QPoint at);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

  private:
    void paintSmoothMarks(platform::gdi::Canvas &canvas, const emo::ValueFormatter &format, int b, int upperTop,
                          int lowerTop);
    void paintSteppedColumns(platform::gdi::Canvas &canvas, const emo::ValueFormatter &format, int b, int upperTop,
                             int lowerTop);
    QString entryText(const TEmoPassp &e, const emo::ValueFormatter &format) const;
    // The entry's text (given, or made from its value) at x, y.
    void drawEntryText(platform::gdi::Canvas &canvas, TBWSPassp &e, int x, int y, const QString &text);
    // The scale's ends as texts, made again only when the ends or the format change.
    struct ScaleTexts {
        QString format;
        double top = 0, bottom = 0;
        QString topText, bottomText;
    };
    const ScaleTexts &scaleTexts();

    std::unique_ptr<TBWSPassp> current_;
    std::vector<std::unique_ptr<TBWSPassp>> sets_;
    int gridWidth_ = 1;
    int dec_ = 2;
    float top_ = 100, bottom_ = 0;
    bool noData_ = true;
    bool refresh_ = false;
    bool adjustMode_ = false;
    static constexpr int kTextMargin = 3;
    double scale_ = 1.0;
    QString format_ = QStringLiteral("0.00");
    ScaleTexts scaleTexts_;
    bool alphaBlend_ = false;
    uint8_t alphaValue_ = 0;
    QString hint_;
    bool hintShown_ = false;
};
