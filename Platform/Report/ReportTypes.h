#pragma once
// Small value types of the report layer: cell rectangles, typed cell values, units.
#include <QString>
#include <cmath>
#include <cstdint>

namespace platform::report {

// Spreadsheet limits; documents and writers refuse anything beyond them.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

// A rectangle of cells, 0-based and inclusive.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;

    static Rect cell(int col, int row) { return {col, row, col, row}; }
    bool isCell() const { return left == right && top == bottom; }
    bool contains(int col, int row) const { return col >= left && col <= right && row >= top && row <= bottom; }
    bool contains(const Rect &r) const {
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }
    bool intersects(const Rect &r) const {
        return r.left <= right && r.right >= left && r.top <= bottom && r.bottom >= top;
    }
    bool isValid() const {
        return left >= 0 && top >= 0 && left <= right && top <= bottom && right < kMaxColumns && bottom < kMaxRows;
    }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    bool operator==(const Rect &) const = default;
};

// A typed cell value. Date-times are TDateTime values (days since 1899-12-30) marked as dates.
class CellValue {
  public:
    enum class Kind : std::uint8_t { Empty, String, Integer, Double, DateTime, Boolean };

    CellValue() = default;
    static CellValue string(const QString &s) {
        CellValue v;
        v.m_kind = Kind::String;
        v.m_text = s;
        return v;
    }
    static CellValue integer(std::int64_t i) {
        CellValue v;
        v.m_kind = Kind::Integer;
        v.m_int = i;
        return v;
    }
    static CellValue number(double d) {
        CellValue v;
        v.m_kind = Kind::Double;
        v.m_double = d;
        return v;
    }
    static CellValue dateTime(double d) {
        CellValue v;
        v.m_kind = Kind::DateTime;
        v.m_double = d;
        return v;
    }
    static CellValue boolean(bool b) {
        CellValue v;
        v.m_kind = Kind::Boolean;
        v.m_int = b ? 1 : 0;
        return v;
    }

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }
    // Empty, or an empty string: what counting and the exports take for "no content".
    bool isBlank() const { return m_kind == Kind::Empty || (m_kind == Kind::String && m_text.isEmpty()); }
    bool isNumeric() const { return m_kind == Kind::Integer || m_kind == Kind::Double || m_kind == Kind::DateTime; }

    const QString &toStringRef() const { return m_text; } // the string of a String value
    std::int64_t toInteger() const {
        return (m_kind == Kind::Double || m_kind == Kind::DateTime) ? static_cast<std::int64_t>(m_double) : m_int;
    }
    double toDouble() const {
        return (m_kind == Kind::Double || m_kind == Kind::DateTime) ? m_double : static_cast<double>(m_int);
    }
    bool toBool() const { return m_kind == Kind::String ? !m_text.isEmpty() : toDouble() != 0; }

    // The formula kept beside a computed value (a formed Count cell); empty for none.
    const QString &formula() const { return m_kind == Kind::String ? emptyString() : m_text; }
    void setFormula(const QString &f) {
        if (m_kind != Kind::String)
            m_text = f;
    }

    bool operator==(const CellValue &o) const {
        if (m_kind != o.m_kind || m_text != o.m_text)
            return false;
        switch (m_kind) {
        case Kind::Integer:
        case Kind::Boolean:
            return m_int == o.m_int;
        case Kind::Double:
        case Kind::DateTime:
            return m_double == o.m_double || (std::isnan(m_double) && std::isnan(o.m_double));
        default:
            return true;
        }
    }

  private:
    static const QString &emptyString() {
        static const QString s;
        return s;
    }
    Kind m_kind = Kind::Empty;
    union {
        std::int64_t m_int = 0;
        double m_double;
    };
    QString m_text; // the string, or the formula of a computed value
};

// Units: twips (1440 per inch), pixels at a fixed 96 dpi, tenths of a millimetre for paper.
namespace units {
inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kPixelsPerInch = 96;
inline constexpr int kTwipsPerPixel = kTwipsPerInch / kPixelsPerInch; // 15
inline int twipsToPixels(int twips) { return static_cast<int>(std::lround(twips / double(kTwipsPerPixel))); }
inline int pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }
inline double twipsToPoints(int twips) { return twips / 20.0; }
inline double tenthsMmToInches(int tenths) { return tenths / 254.0; }
// A spreadsheet column width in 1/256 of a character, at 7 pixels per character.
inline int charWidth256ToPixels(int w) { return static_cast<int>(std::lround(w * 7 / 256.0)); }
} // namespace units

} // namespace platform::report
