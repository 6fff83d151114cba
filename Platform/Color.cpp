/*
 * Converts stored TColor values to screen colours and to text, and back. Both toQColor forms rest
 * on toRgb, which resolves a system index through kSystemRgb or swaps the byte order of a plain
 * colour; the palette form first tries a Qt role for system colours. colorToString and
 * stringToColor search the same kNames table before falling back to numbers, so names and values
 * stay paired in one place. The tables are constant and no call changes shared state.
 */
#include "Color.h"

#include <QPalette>
#include <array>
#include <string_view>

namespace platform::color {

namespace {

// The classic system scheme as 0xRRGGBB, by index.
constexpr std::array<std::uint32_t, SystemIndexCount> kSystemRgb{
    0xD4D0C8, // ScrollBar
    0x3A6EA5, // Background
    0x0A246A, // ActiveCaption
    0x808080, // InactiveCaption
    0xD4D0C8, // Menu
    0xFFFFFF, // Window
    0x000000, // WindowFrame
    0x000000, // MenuText
    0x000000, // WindowText
    0xFFFFFF, // CaptionText
    0xD4D0C8, // ActiveBorder
    0xD4D0C8, // InactiveBorder
    0x808080, // AppWorkSpace
    0x0A246A, // Highlight
    0xFFFFFF, // HighlightText
    0xD4D0C8, // BtnFace
    0x808080, // BtnShadow
    0x808080, // GrayText
    0x000000, // BtnText
    0xD4D0C8, // InactiveCaptionText
    0xFFFFFF, // BtnHighlight
    0x404040, // 3DDkShadow
    0xD4D0C8, // 3DLight
    0x000000, // InfoText
    0xFFFFE1, // InfoBk
    0x000000, // (unused)
    0x000080, // HotLight
    0xA6CAF0, // GradientActiveCaption
    0xC0C0C0, // GradientInactiveCaption
    0x316AC5, // MenuHighlight
    0xD4D0C8, // MenuBar
};

// One name/value pair; the name views a string literal, so it stays valid for the whole run.
struct Named {
    TColor value;
    std::string_view name;
};

// Searched from the top in both directions, so with a repeated value or name the first entry would
// win. Index 25 has no entry and is written as "$80000019".
constexpr Named kNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {systemColor(ScrollBar), "clScrollBar"},
    {systemColor(Background), "clBackground"},
    {systemColor(ActiveCaption), "clActiveCaption"},
    {systemColor(InactiveCaption), "clInactiveCaption"},
    {systemColor(Menu), "clMenu"},
    {systemColor(Window), "clWindow"},
    {systemColor(WindowFrame), "clWindowFrame"},
    {systemColor(MenuText), "clMenuText"},
    {systemColor(WindowText), "clWindowText"},
    {systemColor(CaptionText), "clCaptionText"},
    {systemColor(ActiveBorder), "clActiveBorder"},
    {systemColor(InactiveBorder), "clInactiveBorder"},
    {systemColor(AppWorkSpace), "clAppWorkSpace"},
    {systemColor(Highlight), "clHighlight"},
    {systemColor(HighlightText), "clHighlightText"},
    {systemColor(BtnFace), "clBtnFace"},
    {systemColor(BtnShadow), "clBtnShadow"},
    {systemColor(GrayText), "clGrayText"},
    {systemColor(BtnText), "clBtnText"},
    {systemColor(InactiveCaptionText), "clInactiveCaptionText"},
    {systemColor(BtnHighlight), "clBtnHighlight"},
    {systemColor(DkShadow3D), "cl3DDkShadow"},
    {systemColor(Light3D), "cl3DLight"},
    {systemColor(InfoText), "clInfoText"},
    {systemColor(InfoBk), "clInfoBk"},
    {systemColor(HotLight), "clHotLight"},
    {systemColor(GradientActiveCaption), "clGradientActiveCaption"},
    {systemColor(GradientInactiveCaption), "clGradientInactiveCaption"},
    {systemColor(MenuHighlight), "clMenuHighlight"},
    {systemColor(MenuBar), "clMenuBar"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};

// Takes 0xRRGGBB, the order toRgb returns; a raw TColor passed here would come out with red and
// blue exchanged.
QColor qcolorOf(std::uint32_t rgb) { return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

} // namespace

std::optional<std::uint32_t> toRgb(TColor c) {
    // Both special values are positive, so isSystem does not catch them.
    if (c == clNone || c == clDefault)
        return std::nullopt;
    if (isSystem(c)) {
        // Just the low byte counts: 0x80000005 and 0xFF000005 both give index 5, Window.
        int index = systemIndexOf(c);
        // The index can be as high as 255 while the table has 31 entries, so this test must come
        // before the lookup.
        if (index >= SystemIndexCount)
            return std::nullopt;
        return kSystemRgb[static_cast<std::size_t>(index)];
    }
    auto v = static_cast<std::uint32_t>(c);
    // A positive value with anything in its top byte names no plain colour.
    if (v > 0xFFFFFF)
        return std::nullopt;
    // Swaps the outer bytes and keeps green: clSkyBlue 0xF0CAA6 becomes 0xA6CAF0.
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

QColor toQColor(TColor c) {
    auto rgb = toRgb(c);
    return rgb ? qcolorOf(*rgb) : QColor();
}

// The qualified QPalette names matter here: the unqualified Window is the system index, shown with
// the Base role, while Menu takes QPalette::Window.
QColor toQColor(TColor c, const QPalette &p) {
    if (!isSystem(c))
        return toQColor(c);
    switch (systemIndexOf(c)) {
    case Window:
        return p.color(QPalette::Base);
    case WindowText:
        return p.color(QPalette::Text);
    case Menu:
    case MenuBar:
        return p.color(QPalette::Window);
    case MenuText:
        return p.color(QPalette::WindowText);
    case BtnFace:
    case ScrollBar:
        return p.color(QPalette::Button);
    case BtnText:
        return p.color(QPalette::ButtonText);
    case BtnShadow:
        return p.color(QPalette::Dark);
    case BtnHighlight:
        return p.color(QPalette::Light);
    case DkShadow3D:
        return p.color(QPalette::Shadow);
    case Light3D:
        return p.color(QPalette::Midlight);
    case Highlight:
    case MenuHighlight:
        return p.color(QPalette::Highlight);
    case HighlightText:
        return p.color(QPalette::HighlightedText);
    case InfoBk:
        return p.color(QPalette::ToolTipBase);
    case InfoText:
        return p.color(QPalette::ToolTipText);
    case GrayText:
        // Grey text is read from the Disabled group, whatever group the palette currently has.
        return p.color(QPalette::Disabled, QPalette::Text);
    case HotLight:
        return p.color(QPalette::Link);
    // Indices without a matching role, such as ActiveCaption, keep their fixed colour; an index
    // outside the set ends as an invalid QColor.
    default:
        return toQColor(c);
    }
}

// The result is a plain colour even if the QColor came from a system one. A default-constructed,
// invalid QColor has zero components and so becomes clBlack.
TColor fromQColor(const QColor &c) { return fromRgb(c.red(), c.green(), c.blue()); }

// Names are matched on the exact value: 0x80000005 gives "clWindow", but its alias 0xFF000005
// gives "$FF000005", which stringToColor reads back unchanged.
QString colorToString(TColor c) {
    for (const Named &n : kNames)
        if (n.value == c)
            return QString::fromLatin1(n.name.data(), static_cast<qsizetype>(n.name.size()));
    // The unsigned cast makes a negative value print as its 32-bit pattern instead of with a minus
    // sign.
    return QStringLiteral("$%1").arg(static_cast<std::uint32_t>(c), 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<TColor> stringToColor(const QString &text) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const Named &n : kNames)
        if (t.compare(QLatin1String(n.name.data(), static_cast<qsizetype>(n.name.size())), Qt::CaseInsensitive) ==
            0)
            return n.value;
    bool ok = false;
    // 64 bits hold both spellings of a system colour: "$80000005" and "-2147483643" pass the range
    // test and end as the same TColor.
    qint64 v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // Accepts the signed and the unsigned 32-bit ranges together; anything wider is refused rather
    // than cut.
    if (!ok || v < INT32_MIN || v > 0xFFFFFFFFLL)
        return std::nullopt;
    return static_cast<TColor>(static_cast<std::uint32_t>(v));
}

} // namespace platform::color
