#pragma once
// Cell styles, shared through one interned table per workbook, and value formats.
#include "Platform/Color.h"
#include "Platform/Format/Format.h"
#include "Platform/Report/ReportTypes.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform::report {

using color::TColor;

struct Font {
    QString name = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false, italic = false, underline = false, strikeOut = false;
    TColor color = color::clBlack;
    int charset = 1; // kept for round trips
    bool operator==(const Font &) const = default;
};

// Fill patterns numbered as the brush styles of the stored files.
enum FillPattern : int {
    FillSolid = 0, FillClear = 1, FillHorizontal = 2, FillVertical = 3, FillFDiagonal = 4,
    FillBDiagonal = 5, FillCross = 6, FillDiagCross = 7
};

struct Fill {
    int pattern = FillSolid;
    TColor backColor = color::clNone; // background; none = no fill
    TColor foreColor = color::clBlack; // hatch lines
    bool visible() const { return pattern != FillClear && backColor != color::clNone; }
    bool operator==(const Fill &) const = default;
};

// Line styles numbered as the pen styles of the stored files.
enum LineStyle : int { LineSolid = 0, LineDash = 1, LineDot = 2, LineDashDot = 3, LineDashDotDot = 4, LineClear = 5 };

struct Border {
    int style = LineSolid;
    int width = 0; // pixels; 0 = no line
    TColor color = color::clBlack;
    bool visible() const { return width > 0 && style != LineClear; }
    bool operator==(const Border &) const = default;
};

enum BorderEdge : int { EdgeLeft = 0, EdgeTop, EdgeRight, EdgeBottom };

// Horizontal alignment as the tool buttons' tags.
enum HAlign : int { HAlignGeneral = 0, HAlignLeft = 1, HAlignCenter = 2, HAlignRight = 3 };
enum VAlign : int { VAlignTop = 0, VAlignCenter = 1, VAlignBottom = 2 };

// Value-format categories.
enum class FormatCategory : std::uint8_t { General = 0, Number, Date, Time, DateTime, Percent, Text, Custom };
inline constexpr int kFormatCategoryCount = 8;

struct ValueFormat {
    FormatCategory category = FormatCategory::General;
    QString mask; // formatDateTime or formatFloat mask; empty = general
    bool operator==(const ValueFormat &) const = default;
};

struct Style {
    Font font;
    Fill fill;
    std::array<Border, 4> borders{};
    int hAlign = HAlignGeneral;
    int vAlign = VAlignBottom;
    bool wordWrap = false;
    ValueFormat format;
    bool operator==(const Style &) const = default;
};

std::size_t hashStyle(const Style &s);

// Interned styles: index 0 is the default style and always exists.
class StyleTable {
  public:
    StyleTable();
    std::uint32_t intern(const Style &style);
    const Style &at(std::uint32_t index) const { return m_styles[index < m_styles.size() ? index : 0]; }
    std::uint32_t size() const { return static_cast<std::uint32_t>(m_styles.size()); }

  private:
    std::vector<Style> m_styles;
    std::unordered_multimap<std::size_t, std::uint32_t> m_lookup;
};

// The attributes a selection of several ranges shares: each is defined only when all agree.
struct StyleSummary {
    std::optional<QString> fontName;
    std::optional<double> fontSize;
    std::optional<bool> bold, italic, underline, strikeOut;
    std::optional<TColor> fontColor, backColor;
    std::optional<int> hAlign, vAlign;
    std::optional<bool> wordWrap;
    std::optional<ValueFormat> format;
    void add(const Style &s, bool first);
};

// Built-in value formats per category and the user's formats (the callers persist those).
class FormatRegistry {
  public:
    static FormatRegistry &instance();
    std::vector<QString> formats(FormatCategory category) const;
    void registerFormat(FormatCategory category, const QString &mask);
    void unregisterFormat(FormatCategory category, const QString &mask);
    // Built-in formats cannot be unregistered; the user's can.
    bool isBuiltIn(FormatCategory category, const QString &mask) const;

  private:
    FormatRegistry();
    std::array<std::vector<QString>, kFormatCategoryCount> m_builtIn;
    std::array<std::vector<QString>, kFormatCategoryCount> m_user;
};

// What a value shows under a value format in a formatting context.
QString displayText(const CellValue &value, const ValueFormat &format, const format::FormatSettings &settings);
// The value as entered (a string as it stands, numbers in the general form with the context's separator).
QString entryText(const CellValue &value, const format::FormatSettings &settings);

} // namespace platform::report
