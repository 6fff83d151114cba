#pragma once
// "Список алармов": the alarm list mimic object. It subscribes to the stations its zone selection
// names, keeps the alarms that pass its filter and shows them as a blinking button, a transparent
// button or an alarm table; the extension window embeds one in table view.
#include "JVMOI.h"

#include <QByteArray>
#include <QPointer>
#include <array>
#include <memory>
#include <vector>

class TAlarmBtn;
class TFrame1;

struct TAlpImage {
    QString FileName;
    int32_t Spacing = 0;
    int32_t Layout = 0; // 0 left, 1 right, 2 top, 3 bottom
};

struct TAlpColumn {
    bool Visible = true;
    int32_t Width = 100;
    uint8_t Content = 0; // 0 priority ... 8 text
};
using TAlpColumns = std::array<TAlpColumn, 9>;
TAlpColumns DefaultColumns();

struct TAlpZone {
    int32_t StationID = 0;
    bool IsJLogic = false;
    bool AllZones = false;
    std::vector<int32_t> GroupIDs;
};

// One alarm as the client library delivered it, texts owned.
struct TAlpAlarm {
    int32_t Id = 0;
    uint8_t Kind = 0;
    uint8_t State = 0;
    uint8_t Code = 0;
    TPassp Passp{};
    uint8_t Prior = 0;
    double Time = 0;
    QString ValueText;
    QString Message;
};

struct TAlpStation {
    int32_t StationID = 0;
    int32_t SubscriptionID = -1;
    bool Connected = false;
    bool Subscribed = false;
    TAlpZone *JLogicZone = nullptr;
    TAlpZone *PasspZone = nullptr;
    int Kinds = 0; // bit 0 under the controller root, bit 1 under the passport root
};

// Same passport: station, type and number, and the group for the controller types 222 and 223.
bool SamePassport(const TPasspHead &a, const TPasspHead &b);
TAlpAlarm AlarmFromRecord(const TAlrmStr &record);

class TAlp : public TControl,
             public IMOAdjust,
             public IMOProperties,
             public IMOFormTransparency,
             public IMOXMLSaveRestore,
             public IMOResize {
    Q_OBJECT
    Q_INTERFACES(IMOAdjust IMOProperties IMOFormTransparency IMOXMLSaveRestore IMOResize)
  public:
    enum TObjType { otBtn, otFlatBtn, otTbl, otNone };
    Q_ENUM(TObjType)
    enum TSoundType { sttNone, sttEvery, sttCycly };
    Q_ENUM(TSoundType)

  private:
    Q_PROPERTY(TObjType objtype MEMBER objtype)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString AlarmText MEMBER AlarmText)
    Q_PROPERTY(TFont font1 MEMBER font1)
    Q_PROPERTY(TFont font2 MEMBER font2)
    Q_PROPERTY(TSoundType SoundType MEMBER SoundType)
    Q_PROPERTY(QString SoundName MEMBER SoundName)
    Q_PROPERTY(int DecPlace MEMBER DecPlace)
    Q_PROPERTY(int wind_width MEMBER wind_width)
    Q_PROPERTY(int wind_height MEMBER wind_height)
    Q_PROPERTY(TFont tbl_font MEMBER tbl_font)
    Q_PROPERTY(bool active_alrm_only MEMBER active_alrm_only)

  public:
    Q_INVOKABLE explicit TAlp(QWidget *owner);
    ~TAlp() override;

    // Published properties.
    TObjType objtype = otNone;
    QString text = QStringLiteral("Кнопка");
    QString AlarmText = QStringLiteral("Аларм");
    TFont font1;
    TFont font2;
    TSoundType SoundType = sttNone;
    QString SoundName;
    int DecPlace = 2;
    int wind_width = 520;
    int wind_height = 380;
    TFont tbl_font = [] {
        TFont f;
        f.Name = QStringLiteral("Arial");
        f.Size = 12;
        return f;
    }();
    bool active_alrm_only = false;

    // ControlXML settings.
    std::array<TAlpImage, 2> Images;
    TAlpColumns Columns = DefaultColumns();
    int32_t AllGrAlarms = 3;
    std::vector<std::unique_ptr<TAlpZone>> Zones;
    bool JumpOnAlarm = false;
    TGUID JumpMnemo{};
    bool BtnJump = false;
    TGUID BtnJumpMnemo{};
    int32_t ToolBar = 1;
    bool StatusBar = true;
    bool DblClick = false;

    // Runtime state.
    std::vector<std::unique_ptr<TAlpAlarm>> Alarms;
    std::vector<TAlpStation> Stations;
    QByteArray SoundData;
    int BaseWidth = 0;
    int BaseHeight = 0;
    double Scale = 1.0;
    bool Embedded = false;
    bool WorkMode = false;
    bool AlphaBlend = false;
    uint8_t AlphaValue = 255;

    TAlarmBtn *Button() const;
    TFrame1 *Table() const;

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
    // IMOXMLSaveRestore: the root element "Alp".
    void GetXMLControlData(pugi::xml_node node) override;
    void SetXMLControlData(pugi::xml_node node) override;
    // IMOResize
    void BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) override;
    void ScaleChanged(double scale) override;

    void BuildView();
    void ApplySize();
    void SetDefaultBaseSize();
    // full: with the attributes SoundType, SoundName, DecPlace.
    void WriteSettings(pugi::xml_node node, bool full) const;
    void ReadSettings(pugi::xml_node node, bool full);
    void WriteImages(pugi::xml_node node) const;
    void ReadImages(pugi::xml_node node);

    // The client library's callbacks (user data: the object).
    static void AlarmObjAlarmProc(uint8_t station, const TAlrmStr *record, intptr_t object);
    static void AlarmObjStateProc(uint8_t station, uint8_t connected, intptr_t object);
    void OnAlarm(uint8_t station, const TAlrmStr &record);
    void OnState(uint8_t station, bool connected);
    // True when the record passes the station and zone filter.
    bool Accepts(uint8_t station, const TAlrmStr &record) const;

    void RemoveAlarm(size_t index);
    void RemoveStationAlarms(int32_t station);
    void ClearAlarms();
    void UnsubscribeAll();
    void UpdateStatus();
    void BuildStationList(int kind);
    int SubscriptionCount() const;

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void StopCyclicSound();

    QPointer<TAlarmBtn> button_;
    QPointer<TFrame1> table_;
    int workModeCalls_ = 0;
};
Q_DECLARE_METATYPE(TAlp::TObjType)
Q_DECLARE_METATYPE(TAlp::TSoundType)

inline constexpr TGUID kAlpId = TGUID::parse("{FAC85A7D-F813-8FA0-81CE-961C665D5399}");
