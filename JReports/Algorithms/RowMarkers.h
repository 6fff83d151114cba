#pragma once
// Marker cells of the formed workbook: a cell whose whole text is one well-formed marker carries
// the colour or font its row is to get. Any other text is not a marker and stays as it is.
#include "Platform/Report/Style.h"

#include <QString>
#include <optional>

namespace platform::report {
class Workbook;
}

namespace jreports {

// A colour the fill is not set with ("none").
inline constexpr int32_t kNoColor = 536870911;

struct TRowFontMarker {
    QString FontName;
    int Size = 10;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    int32_t Color = 0;
};

struct TRowMarker {
    enum class Kind { Color, Font } kind = Kind::Color;
    int32_t Color = 0;
    TRowFontMarker Font;
};

// "RowColor=" + decimal integer.
QString RowColorMarker(int32_t color);
// "RowFont=" + seven lines "FontName=", "FontSize=", "FontBold=", "FontItalic=", "FontUnderline=",
// "FontStrikeOut=", "FontColor=", each ended by CR LF.
QString RowFontMarker(const TRowFontMarker &font);
// The marker the whole text is, or none.
std::optional<TRowMarker> ParseRowMarker(const QString &text);
// A decimal integer of 32 bits (optional sign), nothing else.
std::optional<int32_t> ParseMarkerInt(const QString &text);

// The marking pass over a formed workbook: every cell whose text is a row marker is emptied and
// the marked columns of its rows get the colour or font. Marked columns: from 0 to each
// worksheet's last column with allRows, else begPos - 1 to endPos - 1. Stops when cancelled.
void MarkRowMarkers(platform::report::Workbook &formed, bool allRows, int begPos, int endPos);

// The event-list marker: "EvtFontColor=" and the lines "FI=1", "FB=1", "FU=1", "FS=1" (each when
// set), "FC=" + text colour, "BC=" + background colour, each ended by CR LF.
struct TEvtFontColor {
    bool Italic = false, Bold = false, Underline = false, StrikeOut = false;
    int32_t Color = 0, BkColor = 0;
};
QString EvtFontColorMarker(const TEvtFontColor &style);
std::optional<TEvtFontColor> ParseEvtFontColor(const QString &text);
// The painting pass of the event list: every cell whose text is that marker is emptied and the
// columns of its rows get the style (added to the font, text and fill colour).
void PaintEvtFontColors(platform::report::Workbook &formed, bool allRows, int begPos, int endPos);

} // namespace jreports
