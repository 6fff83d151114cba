#pragma once
// The pointer indicator TStateLamp: a round dial with a needle over a scale arc of up to 360
// degrees, divided into five coloured zones (the whole scale, the lower alarm and warning zones
// at the minimum end, the upper alarm and warning zones at the maximum end).
#include "JVMOI.h"
#include "Platform/Gdi/Gdi.h"

#include <QPoint>
#include <QString>

// The host services the package took at its registration with a host (null before).
namespace statelamp {
extern IJVMnemoDialog *MnemoDialog;
extern IJVColorDialog *ColorDialog;
extern IJVFontDialog *FontDialog;
extern IJVParamPicker *ParamPicker;
extern IJVProjectInfo *ProjectInfo;
extern IJVWritePas *WritePas;
extern IJVOpenDialog *OpenDialog;
extern IJVEvents1 *Events;
extern IJVZuzudaz *Zuzudaz;
extern IJVMnemoLoadErrors *MnemoLoadErrors;
extern IJVTransparency *Transparency;
extern IJVMnemoObjectInformation *MnemoObjectInformation;
extern IJVExtensionsSettings *ExtensionsSettings;
extern IJVAlarms *Alarms;
extern IJVWinReboot *WinReboot;
extern IJVPasspErrors *PasspErrors;
extern IJVFloatForms *FloatForms;
extern int32_t DebugGroup;

void ReleaseHost();
// Nearest integer, halves to the even neighbour.
int N(double v);
} // namespace statelamp

class TStateLamp : public TControl, public IMOChangePassp, public IMOPassp, public IMOProperties, public IMOAdjust {
    Q_OBJECT
    Q_INTERFACES(IMOChangePassp IMOPassp IMOProperties IMOAdjust)
  public:
    enum TRasp { trmiddle, trleft, trright };
    Q_ENUM(TRasp)

  private:
    Q_PROPERTY(bool Connected MEMBER Connected)
    Q_PROPERTY(TPasspHeadObject *Passp READ GetPasspObject)
    Q_PROPERTY(TColor Color1zone MEMBER Color1zone)
    Q_PROPERTY(TColor Color2zone MEMBER Color2zone)
    Q_PROPERTY(TColor Color3zone MEMBER Color3zone)
    Q_PROPERTY(TColor Color4zone MEMBER Color4zone)
    Q_PROPERTY(TColor Color5zone MEMBER Color5zone)
    Q_PROPERTY(int Strelka MEMBER Strelka)
    Q_PROPERTY(int scale MEMBER scale)
    Q_PROPERTY(int center MEMBER center)
    Q_PROPERTY(int scale1zone MEMBER scale1zone)
    Q_PROPERTY(int scale2zone MEMBER scale2zone)
    Q_PROPERTY(int scale3zone MEMBER scale3zone)
    Q_PROPERTY(int scale4zone MEMBER scale4zone)
    Q_PROPERTY(int scale5zone MEMBER scale5zone)
    Q_PROPERTY(bool right MEMBER right)
    Q_PROPERTY(bool left MEMBER left)
    Q_PROPERTY(bool middle MEMBER middle)
    // The lists name these two "Rim" and "RimColor" (the names the mimic files carry).
    Q_PROPERTY(int rim MEMBER rim)
    Q_PROPERTY(int Rim MEMBER rim)
    Q_PROPERTY(TColor rimcolor MEMBER rimcolor)
    Q_PROPERTY(TColor RimColor MEMBER rimcolor)
    Q_PROPERTY(TColor StrelkaColor MEMBER StrelkaColor)
    Q_PROPERTY(TColor centerColor MEMBER centerColor)
    Q_PROPERTY(TColor fonColor MEMBER fonColor)
    Q_PROPERTY(bool ClearFon MEMBER ClearFon)
    Q_PROPERTY(bool AlarmColor MEMBER AlarmColor)
    Q_PROPERTY(bool PaspValue MEMBER PaspValue)
    Q_PROPERTY(int ScaleSize MEMBER ScaleSize)
    Q_PROPERTY(TRasp rasp MEMBER rasp)
    Q_PROPERTY(int UpPreBorder MEMBER UpPreBorder)
    Q_PROPERTY(int DownPreBorder MEMBER DownPreBorder)
    Q_PROPERTY(int UpBorder1 MEMBER UpBorder1)
    Q_PROPERTY(int DownBorder1 MEMBER DownBorder1)

  public:
    Q_INVOKABLE explicit TStateLamp(QWidget *owner);
    ~TStateLamp() override;

    bool Connected = false;
    TColor Color1zone = platform::color::clRed;
    TColor Color2zone = platform::color::clLime;
    TColor Color3zone = platform::color::clNavy;
    TColor Color4zone = platform::color::clSilver;
    TColor Color5zone = platform::color::clYellow;
    int Strelka = 3;
    int scale = 5;
    int center = 5;
    int scale1zone = 180;
    int scale2zone = 20;
    int scale3zone = 40;
    int scale4zone = 20;
    int scale5zone = 40;
    bool right = false;
    bool left = false;
    bool middle = true;
    int rim = 2;
    TColor rimcolor = platform::color::clBlack;
    TColor StrelkaColor = platform::color::clBlack;
    TColor centerColor = platform::color::clBlack;
    TColor fonColor = platform::color::clBtnFace;
    bool ClearFon = true;
    bool AlarmColor = true;
    bool PaspValue = false;
    int ScaleSize = 5;
    TRasp rasp = trmiddle;
    int UpPreBorder = 0;
    int DownPreBorder = 0;
    int UpBorder1 = 0;
    int DownBorder1 = 0;

    TPasspHeadObject *GetPasspObject() const { return passp_; }

    // IMOChangePassp
    TPasspHead *GetPassp() override;
    bool SetPassp(const TPasspHead *head, uint8_t valueKind) override;
    // IMOPassp
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorText) override;
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool fromEditor) override;
    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;

    // The whole dial on a canvas (the zones and colours of the passport are computed first).
    void PaintOn(platform::gdi::Canvas &canvas);

    // State the form and the tests read.
    int NeedleAngle() const { return needleAngle_; }
    uint8_t LastState() const { return lastState_; }
    float HighBorder() const { return highBorder_; }
    float LowBorder() const { return lowBorder_; }
    bool AdjustMode() const { return adjustMode_; }
    const QString &Hint() const { return hint_; }
    bool ShowHint() const { return showHint_; }
    const QString &ErrorText() const { return errorText_; }
    const QString &Text() const { return text_; }
    // The passport's borders (SetWorkMode takes them from the passport information).
    void SetBorders(float high, float low, float upWarn, float lowWarn, float upAlarm, float lowAlarm);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

  private:
    void setHint(const QString &text, bool show);
    QString goodHint(const TPassp &rec) const;

    TPasspHeadObject *passp_;
    TPasspHandle handle_ = nullptr;
    float lastValue_;
    uint8_t lastState_ = 254;
    bool adjustMode_ = false;
    int scaleAngle_ = 180;
    int needleAngle_ = 0;
    float highBorder_ = 100, lowBorder_ = 0;
    float upperWarning_ = 40, lowerWarning_ = 40, upperAlarm_ = 80, lowerAlarm_ = 80;
    QString errorText_;
    QString text_ = QStringLiteral("Аналоговый индикатор");
    QString hint_;
    bool showHint_ = false;
};
