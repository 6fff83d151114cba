#pragma once
// The value forms of the template file, one for the whole file: booleans written "True" and
// "False" and read in any letter case and as "1", "0" and "-1"; integers in decimal; times of day
// "hh:nn:ss"; dates "dd.mm.yyyy", whatever the user's locale.
#include <QString>
#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <stdexcept>

namespace jreports::xml {

const char *boolText(bool value);
std::optional<bool> parseBool(const char *text);
std::optional<int64_t> parseInteger(const char *text);
// A time of day (the fraction of a day) and back; "hh:nn:ss".
QString timeText(double dayFraction);
std::optional<double> parseTime(const char *text);
// The date of a TDateTime and back; "dd.mm.yyyy".
QString dateText(double dateTime);
std::optional<double> parseDate(const char *text);

// A date and time "dd.mm.yyyy hh:nn:ss" and back.
QString dateTimeText(double dateTime);
std::optional<double> parseDateTime(const char *text);
// A single-precision value in the general form with 7 significant digits and the decimal comma;
// read with a comma or a point.
QString singleText(float value);
std::optional<float> parseSingle(const char *text);

QString text(const pugi::xml_attribute &a);
void setText(pugi::xml_node node, const char *name, const QString &value);
void setBool(pugi::xml_node node, const char *name, bool value);
void setInt(pugi::xml_node node, const char *name, int64_t value);

// Readers that leave the value as it was when the attribute is absent; a present attribute that
// does not convert raises EXmlValue.
class EXmlValue : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
bool readBool(const pugi::xml_node &node, const char *name, bool &value);
bool readInt(const pugi::xml_node &node, const char *name, int32_t &value);
bool readByte(const pugi::xml_node &node, const char *name, uint8_t &value);
bool readText(const pugi::xml_node &node, const char *name, QString &value);
bool readTime(const pugi::xml_node &node, const char *name, double &value);
bool readDate(const pugi::xml_node &node, const char *name, double &value);
bool readDateTime(const pugi::xml_node &node, const char *name, double &value);
bool readSingle(const pugi::xml_node &node, const char *name, float &value);
void setSingle(pugi::xml_node node, const char *name, float value);
void setDateTime(pugi::xml_node node, const char *name, double value);

} // namespace jreports::xml
