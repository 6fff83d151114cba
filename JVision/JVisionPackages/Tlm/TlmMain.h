#pragma once
// The telemeasurement object TTlm, the package's registration and the host interfaces it keeps.
#include "JVMOI.h"
#include "TlmFrame.h"

#include <QIcon>

// The class ID of TTlm.
inline constexpr TGUID TlmGUID = TGUID::parse("{EEAF9E42-2A27-4F72-B738-E593FBDD20C0}");

// Host interfaces, empty until registration with a host.
extern IJVTransparency *JVTransparency;
extern IJVParamPicker2 *JVParamPicker2;
extern IJVParamPicker3 *JVParamPicker3;
extern IJVParamPicker4 *JVParamPicker4;
extern IJVColorDialog *JVColorDialog;
extern IJVFontDialog *JVFontDialog;
extern IJVTPR_access4 *JVTPR_access;
extern IJVProjectInfo *JVProjectInfo; // the project folder of the export (optional)

// Asks the host for the seven interfaces in order; false at the first one refused.
bool RegisterTlmClass(TRegisterMOClassProc registerProc, TJVControl *host);
void ReleaseTlmHost();
// The package icon "TLMICON".
QIcon TlmIcon();

class TTlm : public TTlm_Frame, public IMOMnemoShowHide, public IMOXMLSaveRestore, public IMOProperties, public IMOAdjust {
    Q_OBJECT
    Q_INTERFACES(IMOMnemoShowHide IMOXMLSaveRestore IMOProperties IMOAdjust)
    Q_PROPERTY(TDateTimeStep InitialHistoryDepth READ GetInitialHistoryDepth WRITE SetInitialHistoryDepth)
    Q_PROPERTY(TUserKind UserKind READ UserKind WRITE SetUserKind)
  public:
    // The chart layer's steps under the names the mimic file stores.
    enum TDateTimeStep {
        dtOneSecond, dtFiveSeconds, dtTenSeconds, dtFifteenSeconds, dtThirtySeconds, dtOneMinute, dtFiveMinutes,
        dtTenMinutes, dtFifteenMinutes, dtThirtyMinutes, dtOneHour, dtTwoHours, dtSixHours, dtTwelveHours,
        dtOneDay, dtTwoDays, dtThreeDays, dtOneWeek, dtHalfMonth, dtOneMonth, dtTwoMonths, dtThreeMonths,
        dtFourMonths, dtSixMonths, dtOneYear, dtNone
    };
    Q_ENUM(TDateTimeStep)

    Q_INVOKABLE explicit TTlm(QWidget *owner);
    ~TTlm() override;

    static double stepDays(TDateTimeStep step);

    TDateTimeStep GetInitialHistoryDepth() const { return initialHistoryDepth_; }
    void SetInitialHistoryDepth(TDateTimeStep step);
    TUserKind UserKind() const override { return userKind_; }
    void SetUserKind(TUserKind kind) { userKind_ = kind; }
    bool adjustMode() const { return adjust_; }

    void MnemoShow(bool visible) override;
    void SetAdjustMode() override;
    void SetWorkMode() override;
    bool ShowEditWindow(bool newObject, int32_t x, int32_t y) override;
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool) override {}
    void GetXMLControlData(pugi::xml_node node) override;
    void SetXMLControlData(pugi::xml_node node) override;
    // Called when the settings change (the property form): the element read last is dropped.
    void settingsChanged();

  protected:
    bool inAdjustMode() const override { return adjust_; }
    double initialDepthDays() const override { return stepDays(initialHistoryDepth_); }

  private:
    bool adjust_ = false;
    bool visible_ = false;
    TDateTimeStep initialHistoryDepth_ = dtFiveMinutes;
    TUserKind userKind_ = ukTelemech;
    // An element whose reading stopped early: written back as read until the settings change.
    std::string truncatedXml_;
};
