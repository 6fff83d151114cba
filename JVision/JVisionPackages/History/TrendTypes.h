#pragma once
// The data types the trend objects, their chart frames and their dialogs share: panels, series
// and value axes of a historical trend, value and time zones with borders that are constants or
// passports, the live trend's point record, the series adapter of the property inspector, the
// class IDs and the chart constants.
#include "IJHistory.h"
#include "JVControls.h"
#include "JVMOI.h"
#include "Platform/Chart/ChartTypes.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>
#include <vector>

// Chart constants (never changed at run time).
inline constexpr int32_t CursorMinIncrement = 1;
inline constexpr int32_t CursorMaxIncrement = 10;
inline constexpr int16_t ChartZoomFactor = 50;
inline constexpr uint8_t AnimatedZoomSteps = 2;
inline constexpr uint8_t ScreenOffset = 10;
inline constexpr int16_t DiscretSeriesShift = 50;
inline constexpr uint8_t HorizontalQuality = 3;
// The band step of discrete series: 1 + DiscretSeriesShift / 100.
inline constexpr double DiscretBandStep = 1.0 + DiscretSeriesShift / 100.0;

inline constexpr TGUID Trend_GUID = TGUID::parse("{0E6A59AE-F48C-4F32-9873-DA507CC18D4A}");
inline constexpr TGUID HistoryTrend_GUID = TGUID::parse("{6A67B8FF-5963-45BD-A05C-E8CC64CA87DE}");
inline constexpr TGUID HistoryLabel_GUID = TGUID::parse("{D9DE4662-DC38-4DC0-ADC6-7D9C440C03F9}");

// The text of a zone border number: "0.000", or its exponent form outside 0.1 < |x| < 9999999999.
QString FormatToStr(double x);
// A border number typed by the user, rounded to three decimals; throws std::invalid_argument
// for a text that is no number.
float StrToFormat(const QString &text);

// A text of the archive reader (windows-1251) in UTF-8; empty for none.
QString ArchiveText(const char *cp1251);
// The save period in seconds, the name and the file of an archive database through the host;
// 0 and empty texts when the database is unknown.
void FillDBInformation(const QString &alias, int32_t &period, QString &name, QString &file);

// Text forms of the values inside the trend's XML: integers decimal, Booleans True/False, reals in
// the shortest text that reads back equal, with ".". The readers throw std::runtime_error for a
// missing element or a text that does not convert.
namespace trendxml {
QString boolText(bool v);
QString realText(double v);
pugi::xml_node add(pugi::xml_node parent, const char *name, const QString &text);
pugi::xml_node addInt(pugi::xml_node parent, const char *name, long long v);
pugi::xml_node addBool(pugi::xml_node parent, const char *name, bool v);
pugi::xml_node addReal(pugi::xml_node parent, const char *name, double v);
// "Font" with Name, Size, Color, Style and Charset.
void writeFont(pugi::xml_node parent, const TFont &f);
// The scratch font of a load receives every "Font" element; missing children keep its values.
void readFont(pugi::xml_node parent, TFont &scratch, TFont &target);
pugi::xml_node child(pugi::xml_node parent, const char *name); // throws when missing
QString text(pugi::xml_node parent, const char *name);        // throws when missing
long long readInt(pugi::xml_node parent, const char *name);
bool readBool(pugi::xml_node parent, const char *name);
double readReal(pugi::xml_node parent, const char *name);
QString nodeText(pugi::xml_node node);
} // namespace trendxml

// An analog zone border: a constant or the current value of a passport.
class TExtAValue {
  public:
    bool ByPassport = false;
    float Value = 0;
    TPassp Passport{};
    TPasspHandle PasspHandle = nullptr; // run-time only

    double GetValue() const;
    QString GetValueStr() const;
    void AssignTo(TExtAValue &dest) const;
    void SaveToXML(pugi::xml_node node) const;
    void ReadFromXML(pugi::xml_node node);
};

// A time border of a daily time zone (Value: the time of day as a fraction of a day).
class TExtDTValue {
  public:
    bool ByPassport = false;
    TDateTime Value = 0;
    TPassp Passport{};
    TPasspHandle PasspHandle = nullptr;

    TDateTime GetValue() const;
    QString GetValueStr() const;
    void AssignTo(TExtDTValue &dest) const;
    void SaveToXML(pugi::xml_node node) const;
    void ReadFromXML(pugi::xml_node node);
};

// Fill patterns of zones (BrushStyle): the chart layer's FillStyle ordinals.
QStringList BrushStyleNames();

class TValueZone {
  public:
    QString ZoneName;
    TColor ZoneColor = 0x0000FF;
    TExtAValue TopBound;
    TExtAValue BottomBound;
    uint8_t BrushStyle = 4;
    bool IsLine = false;
    uint8_t LineWidth = 1;

    void AssignTo(TValueZone &dest) const;
    void SaveToXML(pugi::xml_node node) const;
    void ReadFromXML(pugi::xml_node node);
};

class TTimeZone {
  public:
    QString ZoneName;
    TColor ZoneColor = 0x0000FF;
    TExtDTValue LeftBound;
    TExtDTValue RightBound;
    uint8_t BrushStyle = 4;
    bool IsLine = false;
    uint8_t LineWidth = 1;

    void AssignTo(TTimeZone &dest) const;
    void SaveToXML(pugi::xml_node node) const;
    void ReadFromXML(pugi::xml_node node);
};

// An ordered list that owns its zones.
template <class Z> class TZoneList {
  public:
    TZoneList() = default;
    TZoneList(const TZoneList &) = delete;
    TZoneList &operator=(const TZoneList &) = delete;

    // zone null: a new default zone; index below 0 (or past the end): appended; else inserted.
    Z *AddZone(Z *zone, int index) {
        std::unique_ptr<Z> z(zone ? zone : new Z);
        Z *raw = z.get();
        if (index < 0 || index >= GetCount())
            items_.push_back(std::move(z));
        else
            items_.insert(items_.begin() + index, std::move(z));
        return raw;
    }
    Z *Add() { return AddZone(nullptr, -1); }
    Z *Insert(int index) { return AddZone(nullptr, index < 0 ? 0 : index); }
    void AssignTo(TZoneList &dest) const {
        if (&dest == this)
            return;
        dest.Clear();
        for (const auto &z : items_) {
            Z *copy = dest.Add();
            z->AssignTo(*copy);
        }
    }
    void DeleteItem(int index) {
        if (index >= 0 && index < GetCount())
            items_.erase(items_.begin() + index);
    }
    void Clear() {
        while (!items_.empty())
            items_.pop_back();
    }
    Z *GetItem(int index) const { return index >= 0 && index < GetCount() ? items_[index].get() : nullptr; }
    int GetCount() const { return static_cast<int>(items_.size()); }
    void Swap(int cur, int to) {
        if (cur < 0 || cur >= GetCount() || to < 0 || to >= GetCount() || cur == to)
            return;
        auto z = std::move(items_[cur]);
        items_.erase(items_.begin() + cur);
        items_.insert(items_.begin() + to, std::move(z));
    }
    void SetCount(int n) {
        n = std::max(0, n);
        while (GetCount() > n)
            items_.pop_back();
        while (GetCount() < n)
            Add();
    }

  private:
    std::vector<std::unique_ptr<Z>> items_;
};

class TValueZones : public TZoneList<TValueZone> {
  public:
    TValueZone *AddValueZone(TValueZone *zone, int index) { return AddZone(zone, index); }
};
class TTimeZones : public TZoneList<TTimeZone> {
  public:
    TTimeZone *AddTimeZone(TTimeZone *zone, int index) { return AddZone(zone, index); }
};

class SeriesProperty;

// Point styles of series (the chart layer's PointerStyle ordinals) and the names the inspector
// offers for them.
QStringList PointStyleNames();

// One curve of a panel.
struct SeriesPoints {
    SeriesProperty *PropertyObject = nullptr; // run-time, made and freed by the trend
    TPasspHeadObject *PasspObject = nullptr;  // run-time, made and freed by the trend
    uint8_t SeriesType = 1;                   // 1 line, 2 fast line, 3 area, 4 points
    QString Name = QStringLiteral("График");
    QString FullName;
    bool UseParameterIDAsSeriesName = true;
    TPassp Passport{};
    TPassp Passport2{};
    uint8_t LineWidth = 2;
    bool Approximate = true;
    bool InvertStairs = false;
    QString MeasureUnits;
    uint8_t PointSize = 3;
    uint8_t PointStyle = 1;
    int32_t CursorPointIndex = 0; // run-time
    TPasspHandle PasspHandle = nullptr;
    QString DBAlias;
    int32_t DBParamID = -1;
    double UpValueBorder = 100;
    double DownValueBorder = 0;
    double UpPrecrashBorder = 100;
    double DownPrecrashBorder = 0;
    double UpCrashBorder = 100;
    double DownCrashBorder = 0;
    int32_t DBSavePeriod = 0;
    QString DBName;
    QString DBFileName;
    bool UseSecondDB = false;
    QString DB2Alias;
    int32_t DB2ParamID = 0;
    int32_t DB2SavePeriod = 0;
    QString DB2Name;
    QString DB2FileName;
    bool Visible = true;
    TColor SeriesColor = 0;
    bool ForePaint = true;
    TDateTime ForeTime = 1.0 / 24;
    bool BindToPassport = false;

    // Value kind of the passport: 1 analog, 2 discrete.
    uint8_t ValueKind() const { return Passport.ValueType; }
};
using TArrayOfSeries = std::vector<SeriesPoints>;

// The palette of new series, in order.
extern const TColor kSeriesPalette[17];
// The first palette colour no series of the array uses, blue (0xFF0000) when all are used.
TColor NewSeriesColor(const TArrayOfSeries &series);

// The settings of one value axis.
struct TSerieLeftAxis {
    double Maximum = 100;
    double Minimum = 0;
    bool Automatic = true;
    double Increment = 1;
    TFont Font = DefaultTrendFont();
    bool Logarithmic = false;
    bool Inverted = false;
    int32_t DigitsAfterPoint = 2;

    // Arial, 8 pt, no style, character set 204.
    static TFont DefaultTrendFont();
};
using TSerieLeftAxises = std::vector<TSerieLeftAxis>;

enum TLeftAxisesStyle : uint8_t { lasHorizontal = 0, lasVertical = 1, lasFloating = 2, lasCommon = 3 };

struct TTitleGroup {
    bool Visible = false;
    uint8_t Alignment = 2; // 0 left, 1 right, 2 centre
    TColor Color = 0xFFFFFF;
    bool TransparentBackGround = false;
    bool FrameVisible = true;
    TColor FrameColor = 0;
    TFont Font = TSerieLeftAxis::DefaultTrendFont();
    QStringList Lines;
    uint8_t TitleTextStyle = 0; // 0 the text, 1 current time short, 2 current time in full
};

struct TLegendGroup {
    bool Visible = false;
    TFont Font = TSerieLeftAxis::DefaultTrendFont();
    int32_t TopPos = 0;
    int32_t ColorWidth = 10;
    uint8_t Alignment = 2; // 0 left, 1 right, 2 top, 3 bottom
    bool ResizeChart = true;
    bool Inverted = false;
    int32_t HorizMargin = 0;
    int32_t VertMargin = 0;
    TColor LegendColor = 0xFFFFFF;
    bool Transparent = false;
    bool FrameVisible = true;
    TColor FrameColor = 0;
    TColor ShadowColor = 0x808080;
    int32_t ShadowSize = 3;
    int32_t WhatShowInLegend = 0;
};

struct TBottomAxisGroup {
    bool AxisVisible = true;
    TFont Font = TSerieLeftAxis::DefaultTrendFont();
    int32_t LabelsSize = 0;
    int32_t LabelsAngle = 0;
};

// One panel (a group button of the trend). The zone lists are shared between the trend and the
// copies its frames make.
struct TSeriesPanel {
    TArrayOfSeries Series;
    QString PanelName = QStringLiteral("Панель");
    QString Comment;
    bool AxisVisible = true;
    TSerieLeftAxis LeftAxisCommon;
    TSerieLeftAxises CustomAxises;
    uint8_t LeftAxisesStyle = lasCommon;
    TBottomAxisGroup BottomAxis;
    TTitleGroup Title;
    TTitleGroup Foot = footDefaults();
    TLegendGroup Legend;
    int32_t MaxVertScale = 10;
    bool NormalizeSeries = false;
    bool UseValueZones = false;
    bool UseTimeZones = false;
    bool UseCrashZones = false;
    std::shared_ptr<TTimeZones> TimeZones = std::make_shared<TTimeZones>();
    std::shared_ptr<TValueZones> ValueZones = std::make_shared<TValueZones>();
    TPassp CrashZonePassport{};
    double CrashBorders[6] = {0, 0, 0, 0, 0, 0};
    bool ColorizeSingleAlarm = false;

    static TTitleGroup footDefaults() {
        TTitleGroup f;
        f.Visible = true;
        f.TitleTextStyle = 2;
        return f;
    }
};
using TSeriesPanels = std::vector<TSeriesPanel>;

// The point the live trend prepares for one series at each poll.
struct TPointForOut {
    int32_t SeriesIndex = 0;
    TDateTime Time = 0;
    double Value = 0;
    uint16_t Status = 0;
    int32_t ErrorCode = 0;
    TColor Color = 0;
    bool GoodValue = false;
    bool AddPoint = false;
    int32_t PointCount = 0;
    int32_t Reserved = 0;
};

// Presents one series to the host's multi-object property inspector.
class SeriesProperty : public TControl, public IMOProperties, public IMOProperties3 {
    Q_OBJECT
    Q_INTERFACES(IMOProperties IMOProperties3)
    Q_PROPERTY(quint8 FLineWidth READ GetLineWidth WRITE SetLineWidth)
    Q_PROPERTY(quint8 FPointSize READ GetPointSize WRITE SetPointSize)
    Q_PROPERTY(TColor FSeriesColor READ GetSeriesColor WRITE SetSeriesColor)
    Q_PROPERTY(bool FApproximate READ GetApproximate WRITE SetApproximate)
    Q_PROPERTY(bool FInvertStairs READ GetInvertStairs WRITE SetInvertStairs)
    Q_PROPERTY(TPasspHeadObject *FSeriesPasport READ GetSeriesPasport)
    Q_PROPERTY(bool FApplySeriesPasport READ GetFalse WRITE SetApplySeriesPasport)
    Q_PROPERTY(bool FChangeParam READ GetFalse WRITE ChangeParamExecute)
    Q_PROPERTY(quint8 FTypePoint READ GetTypePoint WRITE SetTypePoint)
  public:
    explicit SeriesProperty(QWidget *owner = nullptr);

    // The series array and index it shows (the record may move when the array changes).
    void SetSeriesPoint(TArrayOfSeries *array, int index);
    SeriesPoints *Series() const;

    quint8 GetLineWidth() const;
    void SetLineWidth(quint8 v);
    quint8 GetPointSize() const;
    void SetPointSize(quint8 v);
    TColor GetSeriesColor() const;
    void SetSeriesColor(TColor v);
    bool GetApproximate() const;
    void SetApproximate(bool v);
    bool GetInvertStairs() const;
    void SetInvertStairs(bool v);
    TPasspHeadObject *GetSeriesPasport() const;
    bool GetFalse() const { return false; }
    void SetApplySeriesPasport(bool);
    void ChangeParamExecute(bool);
    quint8 GetTypePoint() const;
    void SetTypePoint(quint8 v);

    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool) override {}
    // The point style names for "FTypePoint"; other names add nothing.
    bool GetNameValueEnum(const QString &propName, QStringList &values) override;

  private:
    TArrayOfSeries *array_ = nullptr;
    int index_ = -1;
};
