/*
 * Converts values between C++ types and the text of XML attributes. Each parse function trims its
 * input and returns an empty optional for text it cannot convert; the matching read function looks
 * the attribute up, returns false if it is absent, and turns a failed parse into EXmlValue. The
 * set functions format their value and end in setText. Dates and times are doubles counting days,
 * with the time of day as the fraction.
 */
#include "Rpxml.h"

#include "Platform/Format/Format.h"

#include <QLocale>
#include <QStringList>
#include <cmath>
#include <cstring>

namespace jreports::xml {

namespace fmt = platform::format;

const char *boolText(bool value) {
    return value ? "True" : "False";
}

std::optional<bool> parseBool(const char *text) {
    const QString t = QString::fromUtf8(text).trimmed().toLower();
    if (t == "true" || t == "1" || t == "-1")
        return true;
    if (t == "false" || t == "0")
        return false;
    return std::nullopt;
}

std::optional<int64_t> parseInteger(const char *text) {
    bool ok = false;
    // toLongLong refuses empty text, trailing letters and values past 64 bits, so ok covers
    // overflow too.
    const qlonglong v = QString::fromUtf8(text).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString timeText(double dayFraction) {
    // floor rather than truncation keeps the fraction from 0 up to 1 for negative values: -0.25
    // gives 0.75, written 18:00:00.
    double frac = dayFraction - std::floor(dayFraction);
    // Rounding can reach a full day: 0.999999 gives 86399.91, rounds to 86400, and the modulo
    // turns it into 00:00:00 instead of 24:00:00.
    const int64_t seconds = std::llround(frac * 86400.0) % 86400;
    return QString::asprintf("%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
}

std::optional<double> parseTime(const char *text) {
    const QStringList parts = QString::fromUtf8(text).trimmed().split(':');
    // Seconds may be left out and stay 0: "7:30" gives 27000 / 86400 = 0.3125. The size test also
    // keeps the loop inside v.
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int v[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok || v[i] < 0)
            return std::nullopt;
    }
    if (v[0] > 23 || v[1] > 59 || v[2] > 59)
        return std::nullopt;
    return (v[0] * 3600 + v[1] * 60 + v[2]) / 86400.0;
}

QString dateText(double dateTime) {
    fmt::DateTimeParts p;
    if (!fmt::decodeDateTime(std::floor(dateTime), p))
        return {};
    return QString::asprintf("%02d.%02d.%04d", p.day, p.month, p.year);
}

std::optional<double> parseDate(const char *text) {
    const QStringList parts = QString::fromUtf8(text).trimmed().split('.');
    if (parts.size() != 3)
        return std::nullopt;
    bool ok1 = false, ok2 = false, ok3 = false;
    const int d = parts[0].toInt(&ok1), m = parts[1].toInt(&ok2), y = parts[2].toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31)
        return std::nullopt;
    const double v = fmt::encodeDateTime(y, m, d);
    fmt::DateTimeParts p;
    // The range test above lets 31.02 through, so the date is decoded back and refused unless the
    // same day and month come out.
    if (!fmt::decodeDateTime(v, p) || p.day != d || p.month != m)
        return std::nullopt;
    return v;
}

QString text(const pugi::xml_attribute &a) {
    return QString::fromUtf8(a.value());
}

void setText(pugi::xml_node node, const char *name, const QString &value) {
    // Overwriting an existing attribute keeps a second call from adding a duplicate name to the
    // element.
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(value.toUtf8().constData());
}

void setBool(pugi::xml_node node, const char *name, bool value) {
    setText(node, name, QString::fromLatin1(boolText(value)));
}

void setInt(pugi::xml_node node, const char *name, int64_t value) {
    setText(node, name, QString::number(value));
}

namespace {
// Because this never returns, the readers may dereference the optional right after their check,
// and their output value is untouched when it throws.
[[noreturn]] void bad(const char *name, const char *value) {
    throw EXmlValue(std::string("'") + value + "' не является допустимым значением атрибута " + name);
}
} // namespace

bool readBool(const pugi::xml_node &node, const char *name, bool &value) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return false;
    const auto v = parseBool(a.value());
    if (!v)
        bad(name, a.value());
    value = *v;
    return true;
}

bool readInt(const pugi::xml_node &node, const char *name, int32_t &value) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return false;
    const auto v = parseInteger(a.value());
    // The text is parsed as 64 bits first, so 3000000000 is refused here instead of wrapping in
    // the cast.
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
        bad(name, a.value());
    value = static_cast<int32_t>(*v);
    return true;
}

bool readByte(const pugi::xml_node &node, const char *name, uint8_t &value) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return false;
    const auto v = parseInteger(a.value());
    // 256 raises the error; the cast alone would make it 0.
    if (!v || *v < 0 || *v > 255)
        bad(name, a.value());
    value = static_cast<uint8_t>(*v);
    return true;
}

bool readText(const pugi::xml_node &node, const char *name, QString &value) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return false;
    value = text(a);
    return true;
}

bool readTime(const pugi::xml_node &node, const char *name, double &value) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return false;
    const auto v = parseTime(a.value());
    if (!v)
        bad(name, a.value());
    value = *v;
    return true;
}

bool readDate(const pugi::xml_node &node, const char *name, double &value) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return false;
    const auto v = parseDate(a.value());
    if (!v)
        bad(name, a.value());
    value = *v;
    return true;
}

QString dateTimeText(double dateTime) {
    // Rounding to whole milliseconds first absorbs floating-point error: 07:00 held a hair below
    // 7/24 would otherwise be floored to 06:59:59. Day and time then come from the same number, so
    // a carry past midnight moves the date too.
    const double ms = std::round(dateTime * 86400000.0);
    const double day = std::floor(ms / 86400000.0);
    const QString d = dateText(day);
    if (d.isEmpty())
        return {};
    // Leftover milliseconds are cut, unlike in timeText, which rounds to the nearest second.
    const int64_t seconds = static_cast<int64_t>(std::floor((ms - day * 86400000.0) / 1000.0));
    return d + QString::asprintf(" %02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
}

std::optional<double> parseDateTime(const char *text) {
    const QString t = QString::fromUtf8(text).trimmed();
    const int space = t.indexOf(' ');
    // The first space splits date from time. A date alone means midnight; a time alone fails in
    // parseDate.
    const QByteArray date = (space < 0 ? t : t.left(space)).toUtf8();
    const auto d = parseDate(date.constData());
    if (!d)
        return std::nullopt;
    if (space < 0)
        return d;
    const QByteArray time = t.mid(space + 1).trimmed().toUtf8();
    const auto tm = parseTime(time.constData());
    if (!tm)
        return std::nullopt;
    return *d + *tm;
}

QString singleText(float value) {
    fmt::FormatSettings fs;
    fs.decimalSeparator = ',';
    return QString::fromStdString(fmt::formatGeneral(value, 7, 0, fs));
}

std::optional<float> parseSingle(const char *text) {
    QString t = QString::fromUtf8(text).trimmed();
    t.replace(',', '.');
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // isfinite refuses "inf" and "nan", which the number parser accepts. A grouped number such as
    // "1.234,5" becomes "1.234.5" and fails as well.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return static_cast<float>(v);
}

bool readDateTime(const pugi::xml_node &node, const char *name, double &value) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return false;
    const auto v = parseDateTime(a.value());
    if (!v)
        bad(name, a.value());
    value = *v;
    return true;
}

bool readSingle(const pugi::xml_node &node, const char *name, float &value) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return false;
    const auto v = parseSingle(a.value());
    if (!v)
        bad(name, a.value());
    value = *v;
    return true;
}

void setSingle(pugi::xml_node node, const char *name, float value) {
    setText(node, name, singleText(value));
}

void setDateTime(pugi::xml_node node, const char *name, double value) {
    setText(node, name, dateTimeText(value));
}

} // namespace jreports::xml
