/*
 * Implements the trend's data model: numbers to and from text, the XML form of fonts, bounds and
 * zones, and the property object through which one series is edited. The XML readers throw on a
 * malformed element and, fonts aside, on a missing one, and leave catching to the caller. Numbers
 * in the XML do not depend on the regional settings, while text for the user does. SeriesProperty
 * holds no series data itself: it reaches the series through an array and an index, and asks the
 * host's interfaces for archive and passport data.
 */
#include "TrendTypes.h"

#include "History_Main.h"
#include "Platform/Cp1251.h"
#include "Platform/Format/Format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace fmt = platform::format;

// Zero and magnitudes strictly between 0.1 and 9999999999 get three fixed decimals. The rest take
// the exponent pattern, because 0.0004 would otherwise be shown as 0.000; exactly 0.1 falls on the
// exponent side.
QString FormatToStr(double x) {
    const double a = std::fabs(x);
    const bool plain = x == 0 || (a > 0.1 && a < 9999999999.0);
    return QString::fromStdString(fmt::formatFloat(plain ? "0.000" : "0.000e+0", x));
}

// Accepts the configured decimal separator as well as a point, and throws std::invalid_argument
// unless the whole trimmed text is a finite number, so "12 kg" is refused rather than read as 12.
float StrToFormat(const QString &text) {
    std::string s = text.trimmed().toStdString();
    const char sep = fmt::formatSettings().decimalSeparator;
    for (char &c : s)
        if (c == sep)
            c = '.';
    double v = 0;
    const char *b = s.data();
    // std::from_chars does not take a leading plus sign, so it is stepped over.
    if (!s.empty() && *b == '+')
        ++b;
    const auto r = std::from_chars(b, s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        throw std::invalid_argument("'" + text.toStdString() + "' is not a valid floating point value");
    // Rounds to three decimals: 1.23456 becomes 1235 / 1000 = 1.235, and 0.0004 becomes 0.
    return static_cast<float>(std::nearbyint(v * 1000.0) / 1000.0);
}

QString ArchiveText(const char *cp1251) {
    return cp1251 ? QString::fromStdString(platform::fromCp1251(cp1251)) : QString();
}

// The outputs are cleared first, so without an archive interface or after a failed lookup the
// caller gets 0 and empty texts, not values of an earlier alias.
void FillDBInformation(const QString &alias, int32_t &period, QString &name, QString &file) {
    period = 0;
    name.clear();
    file.clear();
    IJVTPR_access4 *a = HistoryHost().JVTPR_access;
    if (!a)
        return;
    TDBInfoRec info{};
    if (a->GetDBInfo(alias, info) != 0)
        return;
    // The forced period is taken as it is, while the ordinary one is divided by 1000 and rounded:
    // 2400 gives 2 and 1500 gives 2.
    period = info.WriteOnlyChanges ? info.ForcedWritePeriod
                                   : static_cast<int32_t>(std::lround(info.WritePeriod / 1000.0));
    name = ArchiveText(info.Name);
    file = ArchiveText(info.FileName);
}

namespace trendxml {

QString boolText(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

// Writes the shortest digits that read back to the same double, with a point whatever the locale:
// 0.25 stays "0.25" and 1e20 becomes "1e+20". Infinity and NaN are written as "0", since
// readReal() would refuse them.
QString realText(double v) {
    if (!std::isfinite(v))
        return QStringLiteral("0");
    char buf[64];
    const double a = std::fabs(v);
    const bool plain = a == 0 || (a >= 1e-5 && a < 1e15);
    const auto r = plain ? std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::scientific);
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

// An empty text still creates the element, because child() throws on a missing one when the file
// is read back.
pugi::xml_node add(pugi::xml_node parent, const char *name, const QString &text) {
    pugi::xml_node n = parent.append_child(name);
    if (!text.isEmpty())
        n.text().set(text.toStdString().c_str());
    return n;
}
pugi::xml_node addInt(pugi::xml_node parent, const char *name, long long v) {
    return add(parent, name, QString::number(v));
}
pugi::xml_node addBool(pugi::xml_node parent, const char *name, bool v) { return add(parent, name, boolText(v)); }
pugi::xml_node addReal(pugi::xml_node parent, const char *name, double v) { return add(parent, name, realText(v)); }

void writeFont(pugi::xml_node parent, const TFont &f) {
    pugi::xml_node n = parent.append_child("Font");
    add(n, "Name", f.Name);
    addInt(n, "Size", f.Size);
    addInt(n, "Color", static_cast<int32_t>(f.Color));
    addInt(n, "Style", static_cast<int>(f.Style.toInt()));
    addInt(n, "Charset", f.Charset);
}

// The scratch font of a load receives every "Font" element; missing children keep its values.
void readFont(pugi::xml_node parent, TFont &scratch, TFont &target) {
    // Without a "Font" element the target still gets the scratch font, that is, the values left by
    // the fonts read before it. A second font that gives only "Size" therefore keeps the first
    // one's name, colour, style and charset, and the order of reading matters.
    pugi::xml_node n = parent.child("Font");
    if (n) {
        if (pugi::xml_node c = n.child("Name"))
            scratch.Name = nodeText(c);
        if (n.child("Size"))
            scratch.Size = static_cast<int>(std::clamp<long long>(readInt(n, "Size"), -1000, 1000));
        if (n.child("Color"))
            scratch.Color = static_cast<int32_t>(readInt(n, "Color"));
        // Only the four low bits are kept, so stray higher bits in the file cannot reach the style
        // set.
        if (n.child("Style"))
            scratch.Style = TFontStyles::fromInt(static_cast<int>(readInt(n, "Style") & 0x0F));
        if (n.child("Charset"))
            scratch.Charset = static_cast<int>(std::clamp<long long>(readInt(n, "Charset"), 0, 255));
    }
    target = scratch;
}

// Access to a mandatory element: the exception names it, and a caller never receives an empty
// node.
pugi::xml_node child(pugi::xml_node parent, const char *name) {
    pugi::xml_node n = parent.child(name);
    if (!n)
        throw std::runtime_error(std::string("element \"") + name + "\" is missing");
    return n;
}
QString nodeText(pugi::xml_node node) { return QString::fromUtf8(node.text().get()); }
QString text(pugi::xml_node parent, const char *name) { return nodeText(child(parent, name)); }

// The whole trimmed text must be an integer that fits long long; "12.5", an empty element and an
// overflowing number all throw. Callers narrow the result themselves, by a clamp or a cast.
long long readInt(pugi::xml_node parent, const char *name) {
    const std::string s = text(parent, name).trimmed().toStdString();
    long long v = 0;
    const char *b = s.data();
    if (!s.empty() && *b == '+')
        ++b;
    const auto r = std::from_chars(b, s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        throw std::runtime_error(std::string("element \"") + name + "\" is no integer");
    return v;
}

// Takes True and False in any case, and also 1, -1 and 0. Anything else throws, so a damaged flag
// is not silently read as false.
bool readBool(pugi::xml_node parent, const char *name) {
    const QString t = text(parent, name).trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("-1") ||
        t == QLatin1String("1"))
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
        return false;
    throw std::runtime_error(std::string("element \"") + name + "\" is no Boolean");
}

// A decimal comma is accepted beside the point, so "1,5" reads as 1.5. With a thousands separator
// "1,234.5" turns into "1.234.5" and is refused.
double readReal(pugi::xml_node parent, const char *name) {
    std::string s = text(parent, name).trimmed().toStdString();
    for (char &c : s)
        if (c == ',')
            c = '.';
    double v = 0;
    const char *b = s.data();
    if (!s.empty() && *b == '+')
        ++b;
    const auto r = std::from_chars(b, s.data() + s.size(), v);
    // std::from_chars also parses "inf" and "nan", hence the separate finite test.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        throw std::runtime_error(std::string("element \"") + name + "\" is no number");
    return v;
}

} // namespace trendxml

using namespace trendxml;

namespace {

// Only the identifying head and the value type are stored; the passport's current value is not
// part of the XML.
void savePassport(pugi::xml_node node, const TPassp &p) {
    pugi::xml_node n = node.append_child("Passport");
    addInt(n, "StationID", p.Head.StationID);
    addInt(n, "PassportType", p.Head.PasspType);
    addInt(n, "GroupID", p.Head.GroupID);
    addInt(n, "PassportID", p.Head.PasspID);
    addInt(n, "ValueType", p.ValueType);
}

void readPassport(pugi::xml_node node, TPassp &p) {
    pugi::xml_node n = child(node, "Passport");
    // Works on a copy that is assigned at the end, so an exception halfway leaves p as it was. The
    // copy also carries over p's current value, which the XML does not hold.
    TPassp q = p;
    q.Head.StationID = static_cast<uint8_t>(readInt(n, "StationID"));
    q.Head.PasspType = static_cast<uint8_t>(readInt(n, "PassportType"));
    q.Head.GroupID = static_cast<uint8_t>(readInt(n, "GroupID"));
    q.Head.PasspID = static_cast<uint16_t>(readInt(n, "PassportID"));
    q.ValueType = static_cast<uint8_t>(readInt(n, "ValueType"));
    p = q;
}

} // namespace

// A bound is either a fixed number or follows its passport; in the second case the result is
// whatever value the passport structure holds at the time of the call.
double TExtAValue::GetValue() const { return ByPassport ? static_cast<double>(Passport.Value.AsFloat) : Value; }

QString TExtAValue::GetValueStr() const { return ByPassport ? QStringLiteral("(паспорт)") : FormatToStr(Value); }

void TExtAValue::AssignTo(TExtAValue &dest) const {
    dest.ByPassport = ByPassport;
    dest.Value = Value;
    dest.Passport = Passport;
}

// The fixed value and the passport are both written, whichever is in use, so switching ByPassport
// after a load finds the other one intact.
void TExtAValue::SaveToXML(pugi::xml_node node) const {
    pugi::xml_node n = node.append_child("ExtAValue");
    addReal(n, "Value", Value);
    addBool(n, "ByPassport", ByPassport);
    savePassport(n, Passport);
}

// Everything that can throw runs before the members are assigned, and readPassport() is itself all
// or nothing, so a failed read leaves the bound unchanged.
void TExtAValue::ReadFromXML(pugi::xml_node node) {
    pugi::xml_node n = child(node, "ExtAValue");
    const float v = static_cast<float>(readReal(n, "Value"));
    const bool by = readBool(n, "ByPassport");
    readPassport(n, Passport);
    Value = v;
    ByPassport = by;
}

TDateTime TExtDTValue::GetValue() const { return ByPassport ? static_cast<double>(Passport.Value.AsFloat) : Value; }

QString TExtDTValue::GetValueStr() const {
    if (ByPassport)
        return QStringLiteral("(паспорт)");
    // Only the long time pattern is applied, so the text follows the regional settings, unlike the
    // number saved to XML.
    return QString::fromStdString(fmt::formatDateTime(fmt::formatSettings().longTimeFormat, Value));
}

void TExtDTValue::AssignTo(TExtDTValue &dest) const {
    dest.ByPassport = ByPassport;
    dest.Value = Value;
    dest.Passport = Passport;
}

void TExtDTValue::SaveToXML(pugi::xml_node node) const {
    pugi::xml_node n = node.append_child("ExtDTValue");
    addReal(n, "Value", Value);
    addBool(n, "ByPassport", ByPassport);
    savePassport(n, Passport);
}

void TExtDTValue::ReadFromXML(pugi::xml_node node) {
    pugi::xml_node n = child(node, "ExtDTValue");
    // Kept as a double, unlike the analog bound: for a day count near 45000 neighbouring floats
    // lie 1/256 day apart, which is more than five minutes.
    const double v = readReal(n, "Value");
    const bool by = readBool(n, "ByPassport");
    readPassport(n, Passport);
    Value = v;
    ByPassport = by;
}

// Eight names, as many as the values 0 to 7 that the zone readers let through; a longer list needs
// their clamp changed too.
QStringList BrushStyleNames() {
    return {QStringLiteral("Сплошная"),       QStringLiteral("Без заливки"),    QStringLiteral("Горизонтальная"),
            QStringLiteral("Вертикальная"),   QStringLiteral("Диагональная 1"), QStringLiteral("Диагональная 2"),
            QStringLiteral("Решетка"),        QStringLiteral("Диагональная решетка")};
}

void TValueZone::AssignTo(TValueZone &dest) const {
    dest.ZoneName = ZoneName;
    dest.ZoneColor = ZoneColor;
    TopBound.AssignTo(dest.TopBound);
    BottomBound.AssignTo(dest.BottomBound);
    dest.BrushStyle = BrushStyle;
    dest.IsLine = IsLine;
    dest.LineWidth = LineWidth;
}

void TValueZone::SaveToXML(pugi::xml_node node) const {
    pugi::xml_node n = node.append_child("ValueZone");
    add(n, "ZoneName", ZoneName);
    addInt(n, "ZoneColor", static_cast<int32_t>(ZoneColor));
    addInt(n, "BrushStyle", BrushStyle);
    addBool(n, "IsLine", IsLine);
    addInt(n, "LineWidth", LineWidth);
    // Both bounds write an element of the same name, "ExtAValue", so each gets its own parent;
    // otherwise the reader would find the first one for both.
    TopBound.SaveToXML(n.append_child("TopBound"));
    BottomBound.SaveToXML(n.append_child("BottomBound"));
}

// Fields are assigned as they are read, so an exception further down leaves the zone partly
// loaded; a caller that catches it should drop the zone.
void TValueZone::ReadFromXML(pugi::xml_node node) {
    pugi::xml_node n = child(node, "ValueZone");
    ZoneName = nodeText(child(n, "ZoneName"));
    ZoneColor = static_cast<int32_t>(readInt(n, "ZoneColor"));
    // Clamped before narrowing: 300 becomes 7 here, whereas a bare cast to uint8_t would wrap it
    // to 44.
    BrushStyle = static_cast<uint8_t>(std::clamp<long long>(readInt(n, "BrushStyle"), 0, 7));
    IsLine = readBool(n, "IsLine");
    LineWidth = static_cast<uint8_t>(std::clamp<long long>(readInt(n, "LineWidth"), 0, 255));
    TopBound.ReadFromXML(child(n, "TopBound"));
    BottomBound.ReadFromXML(child(n, "BottomBound"));
}

void TTimeZone::AssignTo(TTimeZone &dest) const {
    dest.ZoneName = ZoneName;
    dest.ZoneColor = ZoneColor;
    LeftBound.AssignTo(dest.LeftBound);
    RightBound.AssignTo(dest.RightBound);
    dest.BrushStyle = BrushStyle;
    dest.IsLine = IsLine;
    dest.LineWidth = LineWidth;
}

void TTimeZone::SaveToXML(pugi::xml_node node) const {
    pugi::xml_node n = node.append_child("TimeZone");
    add(n, "ZoneName", ZoneName);
    addInt(n, "ZoneColor", static_cast<int32_t>(ZoneColor));
    addInt(n, "BrushStyle", BrushStyle);
    addBool(n, "IsLine", IsLine);
    addInt(n, "LineWidth", LineWidth);
    LeftBound.SaveToXML(n.append_child("LeftBound"));
    RightBound.SaveToXML(n.append_child("RightBound"));
}

// Follows the same pattern as the value zone, with date-time bounds on the left and right, and can
// be left partly loaded in the same way.
void TTimeZone::ReadFromXML(pugi::xml_node node) {
    pugi::xml_node n = child(node, "TimeZone");
    ZoneName = nodeText(child(n, "ZoneName"));
    ZoneColor = static_cast<int32_t>(readInt(n, "ZoneColor"));
    BrushStyle = static_cast<uint8_t>(std::clamp<long long>(readInt(n, "BrushStyle"), 0, 7));
    IsLine = readBool(n, "IsLine");
    LineWidth = static_cast<uint8_t>(std::clamp<long long>(readInt(n, "LineWidth"), 0, 255));
    LeftBound.ReadFromXML(child(n, "LeftBound"));
    RightBound.ReadFromXML(child(n, "RightBound"));
}

QStringList PointStyleNames() {
    return {QStringLiteral("Прямоугольник"), QStringLiteral("Круг"),
            QStringLiteral("Треугольник"),   QStringLiteral("Перевернутый треугольник"),
            QStringLiteral("Крест"),         QStringLiteral("Диагональный крест"),
            QStringLiteral("Звезда"),        QStringLiteral("Алмаз"),
            QStringLiteral("Маленькая точка")};
}

// Searched from the front, so the order decides which colours new series get first. The last two
// entries repeat earlier ones, which leaves 15 different colours.
const TColor kSeriesPalette[17] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                   0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                   0xFF0000, 0xFF00FF, 0xFFFF00, 0xC0C0C0, 0x808080};

// Returns the first palette colour no series uses: if 0x000000 and 0x000080 are taken, the next is
// 0x008000. A colour freed by a removed series is handed out again.
TColor NewSeriesColor(const TArrayOfSeries &series) {
    for (TColor c : kSeriesPalette) {
        bool used = false;
        for (const SeriesPoints &s : series)
            if (s.SeriesColor == c) {
                used = true;
                break;
            }
        if (!used)
            return c;
    }
    // Reached once all the palette colours are in use; from then on new series share this one.
    return 0xFF0000;
}

TFont TSerieLeftAxis::DefaultTrendFont() {
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.Size = 8;
    f.Charset = 204;
    return f;
}

// ---------------------------------------------------------------------------------------------

SeriesProperty::SeriesProperty(QWidget *owner) : TControl(owner) { hide(); }

// Keeps the array's address and an index instead of a pointer to the element, so the array may
// grow or reallocate in between. The array itself has to outlive this binding.
void SeriesProperty::SetSeriesPoint(TArrayOfSeries *array, int index) {
    array_ = array;
    index_ = index;
}

// Resolved anew at each access. A missing array or an index out of range, for example after series
// were removed, gives null, which the accessors below treat as "no series".
SeriesPoints *SeriesProperty::Series() const {
    if (!array_ || index_ < 0 || index_ >= static_cast<int>(array_->size()))
        return nullptr;
    return &(*array_)[static_cast<size_t>(index_)];
}

// Without a series the simple getters return 0 or false and the setters do nothing.
quint8 SeriesProperty::GetLineWidth() const { return Series() ? Series()->LineWidth : 0; }
void SeriesProperty::SetLineWidth(quint8 v) {
    if (SeriesPoints *s = Series())
        s->LineWidth = v;
}
quint8 SeriesProperty::GetPointSize() const { return Series() ? Series()->PointSize : 0; }
void SeriesProperty::SetPointSize(quint8 v) {
    if (SeriesPoints *s = Series())
        s->PointSize = v;
}
TColor SeriesProperty::GetSeriesColor() const { return Series() ? Series()->SeriesColor : TColor(0); }
void SeriesProperty::SetSeriesColor(TColor v) {
    if (SeriesPoints *s = Series())
        s->SeriesColor = v;
}
bool SeriesProperty::GetApproximate() const { return Series() && Series()->Approximate; }
void SeriesProperty::SetApproximate(bool v) {
    if (SeriesPoints *s = Series())
        s->Approximate = v;
}
bool SeriesProperty::GetInvertStairs() const { return Series() && Series()->InvertStairs; }
void SeriesProperty::SetInvertStairs(bool v) {
    if (SeriesPoints *s = Series())
        s->InvertStairs = v;
}
quint8 SeriesProperty::GetTypePoint() const { return Series() ? Series()->PointStyle : 0; }
void SeriesProperty::SetTypePoint(quint8 v) {
    if (SeriesPoints *s = Series())
        s->PointStyle = v;
}

// Returns the series' own object, not a copy, so a change made through the pointer is what
// SetApplySeriesPasport() later picks up. It may be null.
TPasspHeadObject *SeriesProperty::GetSeriesPasport() const {
    SeriesPoints *s = Series();
    if (!s)
        return nullptr;
    // For a series tied to an archive parameter the object is first refreshed from the series'
    // passport. Otherwise its head stays as it is, so a choice not yet applied is not overwritten.
    if (s->PasspObject && !s->DBName.isEmpty() && s->DBParamID != -1)
        s->PasspObject->PasspHead = s->Passport.Head;
    return s->PasspObject;
}

namespace {
void fillNamesFromPicker(SeriesPoints &s) {
    TPasspInfo info;
    IJVParamPicker *picker = HistoryHost().JVParamPicker;
    if (picker && picker->GetPasspInfo(&s.Passport.Head, &info)) {
        s.Name = info.Cipher;
        s.FullName = info.ParamName;
    } else {
        // An unknown passport clears both names, so the series does not go on showing those of its
        // previous parameter.
        s.Name.clear();
        s.FullName.clear();
    }
}
} // namespace

// Acts as a command: the argument is ignored, and any assignment applies the passport held in
// PasspObject to the series.
void SeriesProperty::SetApplySeriesPasport(bool) {
    SeriesPoints *s = Series();
    if (!s)
        return;
    // The head must be taken over first, because the name lookup and the archive lookup below both
    // go by it.
    if (s->PasspObject)
        s->Passport.Head = s->PasspObject->PasspHead;
    fillNamesFromPicker(*s);
    s->BindToPassport = true;
    IJVTPR_access4 *a = HistoryHost().JVTPR_access;
    TDBParamRef ref{};
    // If the archive has no parameter for this passport, the series keeps its previous archive
    // binding and only the head, the names and BindToPassport have changed.
    if (a && a->GetDBParamByPasspEx(&s->Passport.Head, ref) == 0) {
        s->DBAlias = ArchiveText(ref.DBName);
        s->DBParamID = ref.ParamID;
        FillDBInformation(s->DBAlias, s->DBSavePeriod, s->DBName, s->DBFileName);
        // The second archive belonged to the previous parameter, so it is dropped with it.
        s->DB2Alias.clear();
        s->DB2ParamID = -1;
        s->UseSecondDB = false;
    }
}

// Lets the user choose another parameter, from the archive's list if the series has an archive
// file and a parameter ID, otherwise from the passport picker if it is bound to a passport. The
// argument is ignored.
void SeriesProperty::ChangeParamExecute(bool) {
    SeriesPoints *s = Series();
    if (!s)
        return;
    THistoryHost &h = HistoryHost();
    bool chosen = false;
    if (!s->DBFileName.isEmpty() && s->DBParamID != -1) {
        if (h.JVTPR_access) {
            // cur holds a bare pointer into this string, so it has to live until the selection
            // returns.
            const std::string alias = s->DBAlias.toStdString();
            TDBParamRef cur{alias.c_str(), s->DBParamID};
            TDBParamInfoRec **list = nullptr;
            const bool blend = h.JVTransparency && h.JVTransparency->GetCurrentAlphaBlend();
            // Without the transparency interface the selection window is asked for with no
            // blending and full opacity.
            const uint8_t value = h.JVTransparency ? h.JVTransparency->GetCurrentAlphaBlendValue() : 255;
            if (h.JVTPR_access->SelectDBParams(false, 0, &cur, list, blend, value) >= 1 && list && list[0]) {
                const TDBParamInfoRec &p = *list[0];
                s->DBAlias = ArchiveText(p.Alias);
                s->DBParamID = p.ParamID;
                s->Passport.Head = {p.StationID, p.PasspType, p.GroupID, p.PasspID};
                s->Passport.ValueType = p.ValueType;
                chosen = true;
            }
        }
    } else if (s->BindToPassport && h.JVParamPicker) {
        TPasspInfo info;
        // The picker is opened only if it knows the current passport.
        if (h.JVParamPicker->GetPasspInfo(&s->Passport.Head, &info)) {
            TPasspHeadPtrList *list = h.JVParamPicker->SelectPassp(0, &s->Passport.Head, 1, 0);
            if (list && !list->empty() && (*list)[0]) {
                // The object is created on first use. The choice goes only into it; the series'
                // Passport takes it over when SetApplySeriesPasport() runs.
                if (!s->PasspObject)
                    s->PasspObject = new TPasspHeadObject;
                s->PasspObject->PasspHead = *(*list)[0];
                chosen = true;
            }
        }
    }
    // A cancelled or empty selection leaves the names untouched.
    if (chosen)
        fillNamesFromPicker(*s);
}

void SeriesProperty::GetPublishedMOPropList(TMOPropList &list) {
    list.AddProp(QStringLiteral("FSeriesPasport"), QStringLiteral("Параметр БД/ Паспорт"));
    list.AddProp(QStringLiteral("FSeriesColor"), QStringLiteral("Цвет"));
    list.AddProp(QStringLiteral("FLineWidth"), QStringLiteral("Толщина линии"));
    list.AddProp(QStringLiteral("FPointSize"), QStringLiteral("Размер точек"));
    list.AddProp(QStringLiteral("FApproximate"), QStringLiteral("Линейная апроксимация"));
    list.AddProp(QStringLiteral("FInvertStairs"), QStringLiteral("Инвертирование ступенек"));
    list.AddProp(QStringLiteral("FApplySeriesPasport"), QString());
    list.AddProp(QStringLiteral("FTypePoint"), QStringLiteral("Стиль точек"));
}

// Holds the published properties plus FChangeParam. The two lists are kept separately, so a new
// property has to be added to both if it is to be shown and stored.
void SeriesProperty::GetStoredMOPropList(TMOPropList &list) {
    list.AddProp(QStringLiteral("FSeriesPasport"), QStringLiteral("Параметр БД/ Паспорт"));
    list.AddProp(QStringLiteral("FSeriesColor"), QStringLiteral("Цвет"));
    list.AddProp(QStringLiteral("FLineWidth"), QStringLiteral("Толщина линии"));
    list.AddProp(QStringLiteral("FPointSize"), QStringLiteral("Размер точек"));
    list.AddProp(QStringLiteral("FApproximate"), QStringLiteral("Линейная апроксимация"));
    list.AddProp(QStringLiteral("FInvertStairs"), QStringLiteral("Инвертирование ступенек"));
    list.AddProp(QStringLiteral("FApplySeriesPasport"), QString());
    list.AddProp(QStringLiteral("FChangeParam"), QString());
    list.AddProp(QStringLiteral("FTypePoint"), QStringLiteral("Стиль точек"));
}

// Only the point style has named values. They are appended, so whatever the caller already has in
// the list stays in front, and false means the list was not touched.
bool SeriesProperty::GetNameValueEnum(const QString &propName, QStringList &values) {
    if (propName != QLatin1String("FTypePoint"))
        return false;
    values.append(PointStyleNames());
    return true;
}
