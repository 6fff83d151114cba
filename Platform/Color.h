#pragma once
// Colours as the stored files write them: a TColor value, 0x00BBGGRR for a plain colour, a negative
// value (0x80000000 | index, 0xFF000000 | index alike) for a system colour, two special values.
#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>

class QPalette;

namespace platform::color {

using TColor = std::int32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;

// System colour indices (the classic set).
enum SystemIndex : int {
    ScrollBar = 0, Background, ActiveCaption, InactiveCaption, Menu, Window, WindowFrame, MenuText,
    WindowText, CaptionText, ActiveBorder, InactiveBorder, AppWorkSpace, Highlight, HighlightText,
    BtnFace, BtnShadow, GrayText, BtnText, InactiveCaptionText, BtnHighlight, DkShadow3D, Light3D,
    InfoText, InfoBk, Reserved25, HotLight, GradientActiveCaption, GradientInactiveCaption,
    MenuHighlight, MenuBar, SystemIndexCount
};

constexpr TColor systemColor(int index) { return static_cast<TColor>(0x80000000u | static_cast<unsigned>(index)); }
inline constexpr TColor clWindow = systemColor(Window);         // -2147483643
inline constexpr TColor clWindowText = systemColor(WindowText); // -2147483640
inline constexpr TColor clBtnFace = systemColor(BtnFace);
inline constexpr TColor clBtnShadow = systemColor(BtnShadow);
inline constexpr TColor clBtnText = systemColor(BtnText);
inline constexpr TColor clHighlight = systemColor(Highlight);
inline constexpr TColor clHighlightText = systemColor(HighlightText);
inline constexpr TColor clInfoBk = systemColor(InfoBk);

constexpr bool isSystem(TColor c) { return c < 0; }
constexpr int systemIndexOf(TColor c) { return static_cast<int>(static_cast<unsigned>(c) & 0xFFu); }
constexpr TColor fromRgb(int r, int g, int b) {
    return static_cast<TColor>((static_cast<unsigned>(b & 0xFF) << 16) | (static_cast<unsigned>(g & 0xFF) << 8) |
                               static_cast<unsigned>(r & 0xFF));
}

// The colour as 0xRRGGBB through the fixed system table; none for clNone, clDefault and values
// that name no colour. The same on screen, in files, on paper and in PDF.
std::optional<std::uint32_t> toRgb(TColor c);
// As a QColor through the fixed table; an invalid QColor where toRgb gives none.
QColor toQColor(TColor c);
// As a QColor, system colours taken from the palette (views may use it instead of the fixed table).
QColor toQColor(TColor c, const QPalette &palette);
// A plain TColor from a QColor (alpha dropped).
TColor fromQColor(const QColor &c);

// "clWhite" for a standard or system colour, otherwise "$" and eight hex digits.
QString colorToString(TColor c);
// The standard names (any letter case), "$hex", "0xhex" or a signed decimal integer.
std::optional<TColor> stringToColor(const QString &text);

} // namespace platform::color
