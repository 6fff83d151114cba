#pragma once
// The diagram package's shared types: the diagram's enumerations and point records, the archive
// grouping of a query, the "no value yet" mark, and the small text helpers of its ControlXML
// (fonts, reals, Booleans, colours) and of its comma lists.
#include "JVMOI.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <vector>

// The last value of the parametric chart and the radar while none has arrived; compared in single
// precision.
inline constexpr float PSEUDO_NULL = 1.122E33f;
inline bool IsPseudoNull(float v) {
    return v == PSEUDO_NULL;
}

enum TDiagType : uint8_t { dtOperative, dtHistory };
enum THistDiagQueryType : uint8_t {
    hdqtAverage,
    hdqtAverageExtra,
    hdqtAverageChasm,
    hdqtIntegral,
    hdqtIntegralExtra,
    hdqtIntegralChasm
};
enum THistDiagQueryGapType : uint8_t { hdqgtDynamicStart, hdqgtStaticStart };
enum TDiagView : uint8_t { dvPie, dvBar, dvHbar };

// One point of a diagram.
struct TParDiagramOptions {
    QString SeriesName;
    QString MeasureUnits;            // written to the mimic file, never read back
    TPasspHandle PasspID = nullptr;  // the host's handle while polled
    TPassp Passp{};                  // head and value kind; the last state in an operative diagram
    bool UseParameterIDAsSeriesName = false;
    QString DBAlias;                 // historical points only
    int32_t DBParamID = 0;
    TColor SeriesColor = 0;
};
using TArrayParDiagramOptions = std::vector<TParDiagramOptions>;

// One archive database of a query: the numbers of its points in point order.
struct TDBParList {
    QString DBAlias;
    std::vector<int32_t> ParamIDs;
    uint16_t Count = 0;
    uint16_t Filled = 0;
};

namespace pelko {

// A ControlXML element that is missing or does not convert: the reading stops there.
class TReadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reals in the general decimal form with "." (15 significant digits).
std::string FormatReal(double v);
// Reads "." or "," decimals and exponents; false when the text is no finite number.
bool ParseReal(const QString &text, double &v);
bool ParseBool(const QString &text, bool &v);
// Decimal integers, signed 32-bit (colours written unsigned are read too).
bool ParseInt(const QString &text, int64_t &v);

// Writing children of an element.
pugi::xml_node AddChild(pugi::xml_node parent, const char *name);
void WriteText(pugi::xml_node parent, const char *name, const QString &text);
void WriteInt(pugi::xml_node parent, const char *name, int64_t v);
void WriteBool(pugi::xml_node parent, const char *name, bool v);
void WriteReal(pugi::xml_node parent, const char *name, double v);
void WriteColor(pugi::xml_node parent, const char *name, TColor c);
// Name, Size, Color, Style (bold 1, italic 2, underline 4, strike-out 8), Charset.
void WriteFont(pugi::xml_node parent, const char *name, const TFont &font);

// Reading children; each throws TReadError for a missing child or a text that does not convert.
pugi::xml_node Child(pugi::xml_node parent, const char *name);
QString ReadText(pugi::xml_node parent, const char *name);
int64_t ReadInt(pugi::xml_node parent, const char *name, int64_t lo, int64_t hi);
bool ReadBool(pugi::xml_node parent, const char *name);
double ReadReal(pugi::xml_node parent, const char *name);
TColor ReadColor(pugi::xml_node parent, const char *name);
// The font element in its own guard: a missing or unreadable child ends it, what was read stays.
void ReadFont(pugi::xml_node parent, const char *name, TFont &font);

// A list as one comma text: a line with a blank, comma or quote is quoted, inner quotes doubled.
QString CommaText(const QStringList &lines);
// The reverse: quoted lines keep their blanks and commas, unquoted blanks and commas split.
QStringList FromCommaText(const QString &text);

// A colour for drawing; system colours through the fixed table.
QColor ToQColor(TColor c);

} // namespace pelko
