#pragma once
// TKeldaRadar, the mimic object "Диаграмма-радар": three or more passports, one per axis of a radar
// chart over one common range and one common tolerance zone. The current values are a green line,
// the zone bounds two red ones; the axis captions carry each parameter's code and value with "<" or
// ">" marks outside the range or the zone; a zone exit turns the background to the alarm colour
// ("Контроль"), a value not inside the range turns the axes to it. It holds one radar chart that
// fills it.
#include "JVMOI.h"
#include "Pelko_types.h"
#include "QSpiderGraph.h"

#include <QMenu>

inline constexpr const char *KeldaRadarGUID = "{6D10E711-AD7F-1234-5678-8C5A595C7C11}";

// One axis's passport: its last state, the host's handle and the last value taken.
struct TRadarPassp {
    TPassp State{};
    TPasspHandle Handle = nullptr;
    float LastValue = PSEUDO_NULL;
};
using TPasspArr = std::vector<TRadarPassp>;

struct TRadarCfg {
    TPasspArr Passports = TPasspArr(3);
    float AxisMin = 0;
    float AxisMax = 100;
    float ZoneMin = 20;
    float ZoneMax = 80;
    TColor ColorInner;
    TColor ColorOuter;
    TColor ColorAxis;
    TColor ColorAlarm;
    uint8_t SignificantDigits = 3;
    uint8_t FractionalDigits = 6;
    bool ShowCipher = true;
    TFont Font;
    QString Caption = QStringLiteral("график-радар");
    TRadarCfg();
};

class TKeldaRadar : public TControl, public IMOXMLSaveRestore, public IMOPassp, public IMOAdjust {
    Q_OBJECT
    Q_INTERFACES(IMOXMLSaveRestore IMOPassp IMOAdjust)
  public:
    Q_INVOKABLE explicit TKeldaRadar(QWidget *owner);
    ~TKeldaRadar() override;

    void GetXMLControlData(pugi::xml_node node) override;
    void SetXMLControlData(pugi::xml_node node) override;
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorText) override;
    void SetAdjustMode() override {}
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;

    // Applies a configuration to the chart (the object's own, or the editor's working copy).
    void RadarRefresh(const TRadarCfg &c);
    static QString FormatValue(float v, const TRadarCfg &c);
    bool ZoneExists() const;
    bool ZoneOk() const;
    void AutoSetColor();
    bool DoPopup();
    void DoControl();
    void DoZoneReset();
    // The parameter code of a passport the picker knows (false when it does not).
    static bool Cipher(const TPasspHead &head, QString &code);

    TRadarCfg Cfg;
    TQSpiderGraph *Graph() const { return graph_; }
    QMenu *Popup() const { return menu_; }
    QAction *ControlItem() const { return control_; }
    QAction *ResetItem() const { return reset_; }
    QString Hint() const { return hint_; }
    const std::vector<float> &CurrentValues() const { return current_; }
    uint8_t CurrentLine() const { return lineCurrent_; }
    uint8_t ZoneMinLine() const { return lineZoneMin_; }
    uint8_t ZoneMaxLine() const { return lineZoneMax_; }

  protected:
    void resizeEvent(QResizeEvent *e) override;

  private:
    void setHint(const QString &text);

    TQSpiderGraph *graph_ = nullptr;
    std::vector<float> current_, zoneMaxValues_, zoneMinValues_;
    uint8_t lineCurrent_ = 255, lineZoneMin_ = 255, lineZoneMax_ = 255;
    QMenu *menu_ = nullptr;
    QAction *control_ = nullptr;
    QAction *reset_ = nullptr;
    QString hint_;
};
