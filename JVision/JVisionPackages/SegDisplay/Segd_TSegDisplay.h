#pragma once
// The seven-segment indicator TSegDisplay: the value of one analog passport as a row of
// seven-segment cells, with an optional decimal point, frame and background, alarm colours and
// blinking while the passport's alarm is not acknowledged. It has no background of its own
// outside what it paints: the mimic shows through.
#include "JVMOI.h"
#include "Platform/Gdi/Gdi.h"

#include <QPoint>
#include <QString>
#include <QTimer>
#include <array>
#include <optional>
#include <vector>

// The host services the package took at its registration with a host (null before).
namespace segd {
extern IJVProjectInfo *ProjectInfo;
extern IJVParamPicker *ParamPicker;
extern IJVWritePassp *WritePassp;
extern IJVColorDialog *ColorDialog;
extern IJVAlarms *Alarms;
extern QString ProjectFolder;

// The registration's body: the class, then (with a host) the services in their order.
bool RegisterAllClasses(TRegisterMOClassProc registerProc, TJVControl *host);
void ReleaseHost();

// The value as the cells read it: fixed notation rounded to the decimals, "." as separator,
// an exponent text ("1.2345679E+10") when the integer part needs more than 8 digits, "NAN",
// "INF" and "-INF" for those values.
QString FormatFixed(double value, int decimals);
} // namespace segd

class TSegDisplay : public TControl,
                    public IMOAdjust,
                    public IMOProperties,
                    public IMOFormTransparency,
                    public IMOChangePassp,
                    public IMOPassp,
                    public IMOResize,
                    public IMOAlarms {
    Q_OBJECT
    Q_INTERFACES(IMOAdjust IMOProperties IMOFormTransparency IMOChangePassp IMOPassp IMOResize IMOAlarms)
  public:
    enum TSegRepresent { segrStandart, segrExponent, segrHex };
    Q_ENUM(TSegRepresent)
    enum TSegShowType { segtValue, segtPercent };
    Q_ENUM(TSegShowType)
    enum TSegColorBack { segcbTransp, segcbAlarm, segcbUser };
    Q_ENUM(TSegColorBack)
    enum TSegBorderType { segbdNone, segbdFlat, segbdConvex, segbdConcave };
    Q_ENUM(TSegBorderType)

    // Codes of a cell.
    static constexpr int kBlank = -5;
    static constexpr int kMinus = -2;
    static constexpr int kPoint = -1;

    struct TSegSegment {
        std::array<QPoint, 8> Points{};
        bool Lit = false;
    };
    struct TSegCipher {
        int Code = kBlank;
        std::array<TSegSegment, 7> Segments{};
    };

  private:
    Q_PROPERTY(TPasspHeadObject *PPasspHeadObj READ GetPasspHeadObj)
    Q_PROPERTY(bool PShowAlarms MEMBER PShowAlarms)
    Q_PROPERTY(bool PAllowWrite READ GetAllowWrite WRITE SetAllowWrite)
    Q_PROPERTY(TSegRepresent PRepresent MEMBER PRepresent)
    Q_PROPERTY(TSegShowType PShowType MEMBER PShowType)
    Q_PROPERTY(bool POwnParamBorders MEMBER POwnParamBorders)
    Q_PROPERTY(float POwnUpBorder MEMBER POwnUpBorder)
    Q_PROPERTY(float POwnDownBorder MEMBER POwnDownBorder)
    Q_PROPERTY(int PCntCiphersBPoint READ GetCntCiphersBPoint WRITE SetCntCiphersBPoint)
    Q_PROPERTY(int PCntCiphersAPoint READ GetCntCiphersAPoint WRITE SetCntCiphersAPoint)
    Q_PROPERTY(int PCipherH READ GetCipherH WRITE SetCipherH)
    Q_PROPERTY(int PCipherW READ GetCipherW WRITE SetCipherW)
    Q_PROPERTY(int PCipherT READ GetCipherT WRITE SetCipherT)
    Q_PROPERTY(int PSpace READ GetSpace WRITE SetSpace)
    Q_PROPERTY(int PIndent READ GetIndent WRITE SetIndent)
    Q_PROPERTY(bool PColorVisSgAlarm MEMBER PColorVisSgAlarm)
    Q_PROPERTY(TColor PColorVisSg MEMBER PColorVisSg)
    Q_PROPERTY(bool PColorNonVisSgTr MEMBER PColorNonVisSgTr)
    Q_PROPERTY(TColor PColorNonVisSg MEMBER PColorNonVisSg)
    Q_PROPERTY(TSegColorBack PColorBackType MEMBER PColorBackType)
    Q_PROPERTY(TColor PColorBack MEMBER PColorBack)
    Q_PROPERTY(TSegBorderType PBorderType READ GetBorderType WRITE SetBorderType)
    Q_PROPERTY(TColor PBorderColor MEMBER PBorderColor)
    Q_PROPERTY(TColor PBorderColor1 MEMBER PBorderColor1)
    Q_PROPERTY(TColor PBorderColor2 MEMBER PBorderColor2)

  public:
    Q_INVOKABLE explicit TSegDisplay(QWidget *owner);
    ~TSegDisplay() override;

    // Published settings (the form writes the fields straight, then RecalcSize ... ).
    bool PShowAlarms = false;
    bool PAllowWrite = false;
    TSegRepresent PRepresent = segrStandart;
    TSegShowType PShowType = segtValue;
    bool POwnParamBorders = false;
    float POwnUpBorder = 100;
    float POwnDownBorder = 0;
    int PCntCiphersBPoint = 3;
    int PCntCiphersAPoint = 2;
    int PCipherH = 20;
    int PCipherW = 10;
    int PCipherT = 3;
    int PSpace = 2;
    int PIndent = 2;
    bool PColorVisSgAlarm = true;
    TColor PColorVisSg = platform::color::clLime;
    bool PColorNonVisSgTr = false;
    TColor PColorNonVisSg = platform::color::fromRgb(72, 72, 72);
    TSegColorBack PColorBackType = segcbUser;
    TColor PColorBack = platform::color::clBlack;
    TSegBorderType PBorderType = segbdConvex;
    TColor PBorderColor = platform::color::systemColor(platform::color::BtnHighlight);
    TColor PBorderColor1 = platform::color::systemColor(platform::color::BtnShadow);
    TColor PBorderColor2 = platform::color::systemColor(platform::color::BtnHighlight);

    TPasspHeadObject *GetPasspHeadObj() const { return passp_; }
    bool GetAllowWrite() const { return PAllowWrite; }
    void SetAllowWrite(bool v);
    int GetCntCiphersBPoint() const { return PCntCiphersBPoint; }
    void SetCntCiphersBPoint(int v);
    int GetCntCiphersAPoint() const { return PCntCiphersAPoint; }
    void SetCntCiphersAPoint(int v);
    int GetCipherH() const { return PCipherH; }
    void SetCipherH(int v);
    int GetCipherW() const { return PCipherW; }
    void SetCipherW(int v);
    int GetCipherT() const { return PCipherT; }
    void SetCipherT(int v);
    int GetSpace() const { return PSpace; }
    void SetSpace(int v);
    int GetIndent() const { return PIndent; }
    void SetIndent(int v);
    TSegBorderType GetBorderType() const { return PBorderType; }
    void SetBorderType(TSegBorderType v);

    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool fromEditor) override;
    // IMOFormTransparency
    void AlphaBlendChanged(bool enabled, uint8_t value) override;
    // IMOChangePassp
    TPasspHead *GetPassp() override;
    bool SetPassp(const TPasspHead *head, uint8_t valueKind) override;
    // IMOPassp
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorText) override;
    // IMOResize
    void BaseSizeChanged(int32_t, int32_t) override;
    void ScaleChanged(double scale) override;
    // IMOAlarms
    void AlarmsChanged(TGetAlarmFunc getAlarm) override;

    void RecalcSize();
    void RebuildCiphers();
    void ResetCiphers();
    void FormatValue();
    // The drawing of the whole control on a canvas.
    void PaintOn(platform::gdi::Canvas &canvas);
    // The font fitted to the inner box for the error text.
    platform::gdi::Font FitErrorFont(const QString &text) const;
    // The points of a cell's segments for its top left corner (x, y).
    void SegmentGeometry(TSegCipher &cipher, int x, int y) const;
    static void SetSegmentsForCode(TSegCipher &cipher);

    std::optional<TColor> GetUnlitColor() const;
    std::optional<TColor> GetLitColor() const;
    std::optional<TColor> GetPointColor() const;

    // State the dialogs and the tests read.
    const std::vector<TSegCipher> &Ciphers() const { return ciphers_; }
    int SegLen() const { return segLen_; }
    int ScaledT() const { return scaledT_; }
    uint8_t LastState() const { return lastState_; }
    float LastValue() const { return lastValue_; }
    float PercentValue() const { return percentValue_; }
    float HighBorder() const { return highBorder_; }
    float LowBorder() const { return lowBorder_; }
    bool Blinking() const { return blinking_; }
    bool BlinkOff() const { return blinkOff_; }
    bool BlinkTimerActive() const { return blinkTimer_.isActive(); }
    bool BlankDigits() const { return blankDigits_; }
    bool AlphaBlend() const { return alphaBlend_; }
    uint8_t AlphaBlendValue() const { return alphaBlendValue_; }
    bool WorkMode() const { return workMode_; }
    const QString &Hint() const { return hint_; }
    bool ShowHint() const { return showHint_; }
    // How often the value update and the blinking asked for a repaint.
    int RepaintRequests() const { return repaintRequests_; }
    // The copy of the passport's record the last update read (the write dialog's record).
    const TPassp &LastRecord() const { return record_; }
    bool HasRecord() const { return handle_ != nullptr; }

    // The write dialog at a screen point (its top left corner 2 pixels right of and below it).
    void ShowWriteDialog(QPoint screen);
    void BlinkTimerTick();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

  private:
    int cellCount() const;
    void repaintNow();
    void setHint(const QString &text, bool show);
    QString formatShown(float value) const;

    TPasspHeadObject *passp_;
    float highBorder_ = 100, lowBorder_ = 0;
    float percentValue_ = 0;
    std::vector<TSegCipher> ciphers_;
    double scaleFactor_ = 1.0;
    bool forceRepaint_ = false;
    bool blankDigits_ = false;
    bool blinking_ = false;
    bool blinkOff_ = false;
    QTimer blinkTimer_;
    int scaledH_ = 0, scaledW_ = 0, scaledT_ = 0, scaledSpace_ = 0, scaledIndent_ = 0;
    int segLen_ = 0;
    TPasspHandle handle_ = nullptr;
    TPassp record_{};
    uint8_t lastState_ = 0;
    float lastValue_ = 0;
    bool alphaBlend_ = false;
    uint8_t alphaBlendValue_ = 255;
    bool workMode_ = false;
    QString hint_;
    bool showHint_ = false;
    int repaintRequests_ = 0;
};
