/*
 * Encodes row styles as the text of a cell, decodes them strictly, and applies them to a formed
 * workbook. The two builders write what the two parsers accept, so both sides of a pair must
 * change together. The two passes go sheet by sheet: they collect the marker cells, then empty
 * each one and restyle the columns of its rows. Both poll BuildCancelled and return at once, so a
 * cancelled pass can leave some markers handled and others still in place as text.
 */
#include "RowMarkers.h"

#include "Rpglobals.h"

#include "Platform/Report/Workbook.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace jreports {

namespace rp = platform::report;

namespace {
const QString kColorWord = QStringLiteral("RowColor=");
const QString kFontWord = QStringLiteral("RowFont=");
// The order is part of the format: builder and parser both pair these names with values by index,
// with the text at 0 and integers from 1 to 6.
const char *const kFontLines[7] = {"FontName", "FontSize", "FontBold", "FontItalic", "FontUnderline", "FontStrikeOut",
                                   "FontColor"};
} // namespace

// Eleven characters are enough for "-2147483648", the longest 32-bit value, and short enough that
// the 64-bit conversion cannot overflow. Empty text gives no value.
std::optional<int32_t> ParseMarkerInt(const QString &text) {
    if (text.isEmpty() || text.size() > 11)
        return std::nullopt;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // isDigit also accepts digits of other scripts, so the limit of 128 narrows it to ASCII. A
        // sign must come first and have something after it: "+5" gives 5, while "-" and "+-5" are
        // refused.
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == '-' || c == '+') && text.size() > 1))
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    // "2147483648" passes the character test with its ten digits but is one above INT32_MAX, so it
    // is refused here instead of wrapping in the cast.
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(v);
}

QString RowColorMarker(int32_t color) {
    return kColorWord + QString::number(color);
}

QString RowFontMarker(const TRowFontMarker &f) {
    const QString values[7] = {f.FontName,
                               QString::number(f.Size),
                               f.Bold ? "1" : "0",
                               f.Italic ? "1" : "0",
                               f.Underline ? "1" : "0",
                               f.StrikeOut ? "1" : "0",
                               QString::number(f.Color)};
    QString s = kFontWord;
    for (int i = 0; i < 7; ++i)
        s += QLatin1String(kFontLines[i]) + "=" + values[i] + "\r\n";
    return s;
}

// A colour marker has no line end: "RowColor=255" gives 255, but the same text with CR LF after it
// fails in ParseMarkerInt. The font form must end with CR LF.
std::optional<TRowMarker> ParseRowMarker(const QString &text) {
    TRowMarker m;
    if (text.startsWith(kColorWord)) {
        const auto v = ParseMarkerInt(text.mid(kColorWord.size()));
        if (!v)
            return std::nullopt;
        m.kind = TRowMarker::Kind::Color;
        m.Color = *v;
        return m;
    }
    if (!text.startsWith(kFontWord) || !text.endsWith("\r\n"))
        return std::nullopt;
    // The last CR LF is cut off first. Otherwise the split would yield an eighth, empty line and
    // the count of seven would fail.
    const QStringList lines = text.mid(kFontWord.size()).chopped(2).split("\r\n");
    if (lines.size() != 7)
        return std::nullopt;
    int32_t ints[7] = {};
    for (int i = 0; i < 7; ++i) {
        const QString prefix = QLatin1String(kFontLines[i]) + "=";
        if (!lines[i].startsWith(prefix))
            return std::nullopt;
        const QString value = lines[i].mid(prefix.size());
        if (i == 0) {
            // The split removed the CR LF pairs, but a lone CR or LF can still sit inside the
            // name. Such text is no marker. An empty name is accepted.
            if (value.contains('\r') || value.contains('\n'))
                return std::nullopt;
            m.Font.FontName = value;
            continue;
        }
        const auto v = ParseMarkerInt(value);
        if (!v)
            return std::nullopt;
        ints[i] = *v;
    }
    m.kind = TRowMarker::Kind::Font;
    m.Font.Size = ints[1];
    // Any non-zero integer switches the flag on.
    m.Font.Bold = ints[2] != 0;
    m.Font.Italic = ints[3] != 0;
    m.Font.Underline = ints[4] != 0;
    m.Font.StrikeOut = ints[5] != 0;
    m.Font.Color = ints[6];
    return m;
}

void MarkRowMarkers(rp::Workbook &formed, bool allRows, int begPos, int endPos) {
    for (int s = 0; s < formed.worksheetCount(); ++s) {
        rp::Worksheet &ws = formed.worksheet(s);
        // The positions count from 1 and the columns from 0: begPos 2 and endPos 5 mark columns 1
        // to 4.
        const int left = allRows ? 0 : begPos - 1;
        const int right = allRows ? ws.lastColumn() : endPos - 1;
        // The markers first: styling creates ranges and moves the indexes.
        std::vector<std::pair<rp::Rect, TRowMarker>> found;
        for (int r = 0; r < ws.rangeCount(); ++r) {
            if (BuildCancelled)
                return;
            const rp::Range &range = ws.range(r);
            if (range.value.kind() != rp::CellValue::Kind::String)
                continue;
            if (const auto marker = ParseRowMarker(range.value.toStringRef()))
                found.emplace_back(range.rect, *marker);
        }
        for (const auto &[cell, marker] : found) {
            if (BuildCancelled)
                return;
            // The cell is looked up by its rectangle, since an index stored during the scan may
            // have moved when an earlier marker was styled.
            const int index = ws.findRange(cell);
            if (index >= 0)
                ws.setValue(index, rp::CellValue::string(QString()));
            // With begPos 0, left is -1 and nothing can be styled. The test comes after the
            // emptying, so the marker text still disappears from the report.
            if (left < 0 || right < left)
                continue;
            // A marker cell that spans several rows styles all of them.
            const rp::Rect rows{left, cell.top, right, cell.bottom};
            if (marker.kind == TRowMarker::Kind::Color) {
                const int32_t color = marker.Color;
                ws.modifyStyle(rows, [color](rp::Style &st) {
                    st.fill.pattern = rp::FillSolid;
                    st.fill.backColor = static_cast<rp::TColor>(color);
                });
            } else {
                const TRowFontMarker &f = marker.Font;
                // The font is replaced as a whole, so where two markers cover the same rows the
                // one found later wins.
                ws.modifyStyle(rows, [&f](rp::Style &st) {
                    st.font.name = f.FontName;
                    st.font.size = f.Size;
                    st.font.bold = f.Bold;
                    st.font.italic = f.Italic;
                    st.font.underline = f.Underline;
                    st.font.strikeOut = f.StrikeOut;
                    st.font.color = static_cast<rp::TColor>(f.Color);
                });
            }
        }
    }
}

QString EvtFontColorMarker(const TEvtFontColor &e) {
    QString t = QStringLiteral("EvtFontColor=");
    if (e.Italic)
        t += "FI=1\r\n";
    if (e.Bold)
        t += "FB=1\r\n";
    if (e.Underline)
        t += "FU=1\r\n";
    if (e.StrikeOut)
        t += "FS=1\r\n";
    // Both colours are written even when 0, because the parser demands them. Bold with colours 255
    // and 0 gives "EvtFontColor=" and then the lines "FB=1", "FC=255" and "BC=0".
    t += "FC=" + QString::number(e.Color) + "\r\n";
    t += "BC=" + QString::number(e.BkColor) + "\r\n";
    return t;
}

// The lines may come in any order, but an unknown or repeated name rejects the whole text.
std::optional<TEvtFontColor> ParseEvtFontColor(const QString &text) {
    static const QString word = QStringLiteral("EvtFontColor=");
    if (!text.startsWith(word) || !text.endsWith("\r\n"))
        return std::nullopt;
    const QStringList lines = text.mid(word.size()).chopped(2).split("\r\n");
    TEvtFontColor e;
    // Zero is a valid colour, so these two flags, not the values, record whether the lines were
    // there.
    bool color = false, back = false;
    QStringList seen;
    for (const QString &line : lines) {
        const int eq = line.indexOf('=');
        // Names are exactly two characters long, which puts the sign at index 2 and the number
        // from index 3 on.
        if (eq != 2)
            return std::nullopt;
        const QString name = line.left(2);
        const auto v = ParseMarkerInt(line.mid(3));
        if (!v || seen.contains(name))
            return std::nullopt;
        seen << name;
        if (name == "FI")
            e.Italic = true;
        else if (name == "FB")
            e.Bold = true;
        else if (name == "FU")
            e.Underline = true;
        else if (name == "FS")
            e.StrikeOut = true;
        else if (name == "FC")
            e.Color = *v, color = true;
        else if (name == "BC")
            e.BkColor = *v, back = true;
        else
            return std::nullopt;
    }
    if (!color || !back)
        return std::nullopt;
    return e;
}

// Works in the same two steps as MarkRowMarkers and for the same reason: styling may renumber the
// ranges, so the scan has to be finished first.
void PaintEvtFontColors(rp::Workbook &formed, bool allRows, int begPos, int endPos) {
    for (int s = 0; s < formed.worksheetCount(); ++s) {
        rp::Worksheet &ws = formed.worksheet(s);
        const int left = allRows ? 0 : begPos - 1;
        const int right = allRows ? ws.lastColumn() : endPos - 1;
        std::vector<std::pair<rp::Rect, TEvtFontColor>> found;
        for (int r = 0; r < ws.rangeCount(); ++r) {
            if (BuildCancelled)
                return;
            const rp::Range &range = ws.range(r);
            if (range.value.kind() != rp::CellValue::Kind::String)
                continue;
            if (const auto marker = ParseEvtFontColor(range.value.toStringRef()))
                found.emplace_back(range.rect, *marker);
        }
        for (const auto &[cell, e] : found) {
            if (BuildCancelled)
                return;
            const int index = ws.findRange(cell);
            if (index >= 0)
                ws.setValue(index, rp::CellValue::string(QString()));
            if (left < 0 || right < left)
                continue;
            const TEvtFontColor style = e;
            ws.modifyStyle(rp::Rect{left, cell.top, right, cell.bottom}, [style](rp::Style &st) {
                // The font flags are combined with those already set: a marker can add bold to a
                // row but not take it away. The two colours below replace what was there.
                st.font.italic = st.font.italic || style.Italic;
                st.font.bold = st.font.bold || style.Bold;
                st.font.underline = st.font.underline || style.Underline;
                st.font.strikeOut = st.font.strikeOut || style.StrikeOut;
                st.font.color = static_cast<rp::TColor>(style.Color);
                st.fill.pattern = rp::FillSolid;
                st.fill.backColor = static_cast<rp::TColor>(style.BkColor);
            });
        }
    }
}

} // namespace jreports
