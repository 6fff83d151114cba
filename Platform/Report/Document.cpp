/*
 * Turns a workbook or template into XML text and back, and wraps that text in gzip for files.
 * Saving runs through saveDocument(), which has the write functions append to one Out buffer, then
 * gzipBytes() and a file replacement in saveGrw(). Loading inflates under a size cap, parses with
 * pugixml and fills a new workbook, which replaces the caller's only once the whole document was
 * accepted. The read functions report bad input by throwing Refused, and loadDocument() turns that
 * into false and a message. Element and attribute names must match between the write and read
 * functions.
 */
#include "Document.h"
#include "SheetData.h"
#include "Template.h"

#include "Platform/SafeFile.h"

#include <QFile>
#include <charconv>
#include <cmath>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <zlib.h>

namespace platform::report {

namespace {

// Compared as exact text on loading, so changing it makes the reader refuse documents saved
// before.
constexpr const char *kVersion = "1";
// These limits are checked on reading, not on saving. Those for styles, ranges, bands, pictures
// and cells count per worksheet.
constexpr std::size_t kMaxStyles = 1u << 20;
constexpr std::size_t kMaxRanges = 1u << 25;
constexpr std::size_t kMaxBands = 4096;
constexpr std::size_t kMaxPictures = 65536;
constexpr std::size_t kMaxWorksheets = 4096;
// Each large range is compared with every range of its sheet, so this number bounds that work in
// readRanges().
constexpr std::size_t kMaxBigRanges = 1024;
constexpr long long kMaxIndexedCells = 1LL << 26;
constexpr int kMaxSize = 10'000'000; // twips, tenths of a millimetre, pixels

// ---------------------------------------------------------------------------------------------
// Writing

class Out {
  public:
    // The reserved size is a starting capacity; the string still grows past it. The append methods
    // return the object so that calls can be chained.
    explicit Out(std::size_t reserve) { m_s.reserve(reserve); }
    // Appends without escaping, so it is for markup and for text that holds no markup characters;
    // other text goes through escaped().
    Out &raw(std::string_view s) {
        m_s.append(s);
        return *this;
    }
    Out &num(long long v) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        m_s.append(buf, r.ptr);
        return *this;
    }
    Out &real(double v) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        m_s.append(buf, r.ptr);
        return *this;
    }
    Out &escaped(const QString &text) {
        QByteArray u = text.toUtf8();
        for (char ch : u) {
            // Without the unsigned type, bytes of multi-byte UTF-8 characters could be negative
            // and would pass the test for control characters below.
            auto c = static_cast<unsigned char>(ch);
            switch (c) {
            case '&':
                m_s += "&amp;";
                break;
            case '<':
                m_s += "&lt;";
                break;
            case '>':
                m_s += "&gt;";
                break;
            case '"':
                m_s += "&quot;";
                break;
            default:
                // Control characters become numeric references, so a line feed is written as
                // &#10;. A raw one in an attribute could be changed to a space by an XML parser.
                if (c < 0x20) {
                    m_s += "&#";
                    num(c);
                    m_s += ';';
                } else {
                    m_s += ch;
                }
            }
        }
        return *this;
    }
    Out &attr(const char *name, const QString &value) {
        m_s += ' ';
        m_s += name;
        m_s += "=\"";
        escaped(value);
        m_s += '"';
        return *this;
    }
    Out &attr(const char *name, long long value) {
        m_s += ' ';
        m_s += name;
        m_s += "=\"";
        num(value);
        m_s += '"';
        return *this;
    }
    // Flags need this method: a bool given to attr() would be written as 1 or 0, which toBool()
    // refuses.
    Out &boolAttr(const char *name, bool value) {
        m_s += ' ';
        m_s += name;
        m_s += value ? "=\"True\"" : "=\"False\"";
        return *this;
    }
    std::string &str() { return m_s; }

  private:
    std::string m_s;
};

// Writes all seven parts, milliseconds included, because readValue() refuses a Date with fewer.
// When the number has no calendar form, ok is false and the text is empty.
QString isoDateTime(double v, bool &ok) {
    format::DateTimeParts p;
    ok = format::decodeDateTime(v, p);
    if (!ok)
        return {};
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03d", p.year, p.month, p.day, p.hour, p.minute, p.second,
                             p.millisecond);
}

// Writes style, width and colour with one space between: style 1, width 2 and colour 255 give "1 2
// 255". readBorder() splits at the spaces and needs exactly three parts.
void writeBorder(Out &o, const char *name, const Border &b) {
    o.raw(" ").raw(name).raw("=\"").num(b.style).raw(" ").num(b.width).raw(" ").num(b.color).raw("\"");
}

// Every attribute is written, default or not, so the defaults in readStyle() matter only for
// documents that leave some out. Alignments, patterns and the format category are stored as
// numbers, so renumbering those constants changes the meaning of saved documents.
void writeStyle(Out &o, const Style &s) {
    o.raw("<Style");
    o.attr("FontName", s.font.name);
    o.raw(" FontSize=\"").real(s.font.size).raw("\"");
    o.boolAttr("Bold", s.font.bold).boolAttr("Italic", s.font.italic).boolAttr("Underline", s.font.underline);
    o.boolAttr("StrikeOut", s.font.strikeOut);
    o.attr("FontColor", s.font.color).attr("Charset", s.font.charset);
    o.attr("FillPattern", s.fill.pattern).attr("FillBackColor", s.fill.backColor).attr("FillForeColor", s.fill.foreColor);
    writeBorder(o, "BorderLeft", s.borders[EdgeLeft]);
    writeBorder(o, "BorderTop", s.borders[EdgeTop]);
    writeBorder(o, "BorderRight", s.borders[EdgeRight]);
    writeBorder(o, "BorderBottom", s.borders[EdgeBottom]);
    o.attr("HAlign", s.hAlign).attr("VAlign", s.vAlign).boolAttr("WordWrap", s.wordWrap);
    o.attr("FormatCategory", static_cast<int>(s.format.category)).attr("Format", s.format.mask);
    o.raw("/>\n");
}

// The attribute name carries the kind of the value, and at most one value attribute is written. An
// empty value writes none, and readValue() then gives an empty value back.
void writeValue(Out &o, const CellValue &v) {
    switch (v.kind()) {
    case CellValue::Kind::Empty:
        break;
    case CellValue::Kind::String:
        o.attr("Str", v.toStringRef());
        break;
    case CellValue::Kind::Integer:
        o.attr("Int", v.toInteger());
        break;
    case CellValue::Kind::Double:
        if (std::isfinite(v.toDouble()))
            o.raw(" Num=\"").real(v.toDouble()).raw("\"");
        break;
    // A date that cannot be decoded is kept as a plain number, so it loads as a Double and not as
    // a DateTime.
    case CellValue::Kind::DateTime: {
        bool ok = false;
        QString iso = isoDateTime(v.toDouble(), ok);
        if (ok)
            o.attr("Date", iso);
        else if (std::isfinite(v.toDouble()))
            o.raw(" Num=\"").real(v.toDouble()).raw("\"");
        break;
    }
    case CellValue::Kind::Boolean:
        o.boolAttr("Bool", v.toBool());
        break;
    }
    if (!v.formula().isEmpty())
        o.attr("Formula", v.formula());
}

// The index is written out because lines with default settings are left out of the list. The three
// flags are for rows; columns pass false for rowFlags.
void writeLine(Out &o, const char *element, int index, const LineRecord &r, bool rowFlags) {
    o.raw("<").raw(element).attr("Index", index).attr("Size", r.size);
    if (rowFlags)
        o.boolAttr("AutoHeight", r.autoHeight).boolAttr("KeepWithNext", r.keepWithNext).boolAttr("KeepWithPrevious",
                                                                                                  r.keepWithPrevious);
    o.raw("/>\n");
}

// Writes one sheet from its internal data. AfterGenerate and the bands are written for templates
// only, and the reader refuses a Bands element in a plain workbook.
void writeWorksheet(Out &o, const Worksheet &ws, const StyleTable &styles, bool isTemplate) {
    const SheetData &d = SheetAccess::data(ws);
    o.raw("<Worksheet").attr("Name", d.name).attr("Title", d.title);
    o.attr("DefaultColumnWidth", d.defaultColumnWidth).attr("DefaultRowHeight", d.defaultRowHeight);
    if (isTemplate)
        o.attr("AfterGenerate", d.afterGenerate);
    o.raw(">\n");
    const PageProperties &p = d.page;
    o.raw("<Page").attr("Width", p.width).attr("Height", p.height).attr("MarginLeft", p.marginLeft);
    o.attr("MarginTop", p.marginTop).attr("MarginRight", p.marginRight).attr("MarginBottom", p.marginBottom);
    o.attr("Scale", p.scalePercent).boolAttr("FitToPageWidth", p.fitToPageWidth).raw("/>\n");

    // The count comes before the elements, so a first pass counts the lines that differ from the
    // default. If only rows 2 and 5 of six differ, Count is 2 and the rows between come back as
    // defaults in readLines().
    auto lines = [&](const char *list, const char *element, const std::vector<LineRecord> &records, bool rowFlags) {
        long long n = 0;
        for (const LineRecord &r : records)
            n += r != LineRecord{} ? 1 : 0;
        o.raw("<").raw(list).attr("Count", n).raw(">\n");
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i] != LineRecord{})
                writeLine(o, element, static_cast<int>(i), records[i], rowFlags);
        o.raw("</").raw(list).raw(">\n");
    };
    lines("Columns", "Column", d.columns, false);
    lines("Rows", "Row", d.rows, true);

    // The worksheet's own style table, in the order of first use.
    std::unordered_map<std::uint32_t, std::uint32_t> local;
    // Position in this list is the number written to the document. Ranges with workbook styles 7,
    // 3 and 7 give the list 7, 3, so style 7 is written as 0 and style 3 as 1.
    std::vector<std::uint32_t> order;
    for (const Range &r : d.ranges)
        if (local.emplace(r.style, static_cast<std::uint32_t>(order.size())).second)
            order.push_back(r.style);
    o.raw("<Styles").attr("Count", static_cast<long long>(order.size())).raw(">\n");
    for (std::uint32_t s : order)
        writeStyle(o, styles.at(s));
    o.raw("</Styles>\n");

    o.raw("<Ranges").attr("Count", static_cast<long long>(d.ranges.size())).raw(">\n");
    for (const Range &r : d.ranges) {
        // A merged area over columns 1 to 3 and rows 4 to 5 is written as At="1 4" and To="3 5"; a
        // single cell has no To.
        o.raw("<Range At=\"").num(r.rect.left).raw(" ").num(r.rect.top).raw("\"");
        if (!r.rect.isCell())
            o.raw(" To=\"").num(r.rect.right).raw(" ").num(r.rect.bottom).raw("\"");
        // The loop above entered the style of every range, so this lookup finds an entry and adds
        // none. Number 0 is not written because the reader takes it for a missing Style.
        std::uint32_t s = local[r.style];
        if (s != 0)
            o.attr("Style", s);
        writeValue(o, r.value);
        o.raw("/>\n");
    }
    o.raw("</Ranges>\n");

    if (isTemplate) {
        o.raw("<Bands").attr("Count", static_cast<long long>(d.bands.size())).raw(">\n");
        for (const Band &b : d.bands) {
            o.raw("<Band").attr("Class", b.className).attr("Name", b.name);
            o.attr("Orientation", b.orientation == BandOrientation::Horizontal ? QStringLiteral("Horizontal")
                                                                               : QStringLiteral("Vertical"));
            o.attr("Start", b.start).attr("End", b.end).attr("DataSet", b.dataSet).attr("GroupBy", b.groupBy);
            o.boolAttr("AutoSize", b.autoSize).raw("/>\n");
        }
        o.raw("</Bands>\n");
    }

    o.raw("<Pictures").attr("Count", static_cast<long long>(d.pictures.size())).raw(">\n");
    for (const Picture &p : d.pictures) {
        o.raw("<Picture").attr("Column", p.column).attr("Row", p.row).attr("Width", p.width).attr("Height", p.height);
        // Base64 text has no character that XML treats as markup, so it can go out unescaped.
        o.raw(">").raw(p.png.toBase64().toStdString()).raw("</Picture>\n");
    }
    o.raw("</Pictures>\n");
    o.raw("</Worksheet>\n");
}

// ---------------------------------------------------------------------------------------------
// Reading

struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Leaves the whole read at once, however deep the caller is. Being marked noreturn, it can also
// end a function such as toBool() that has no value to give.
[[noreturn]] void refuse(const std::string &why) { throw Refused(why); }

// The whole text must be a number between lo and hi, both included. Empty text, a leading plus
// sign and spaces are refused. The message quotes at most 40 characters of the text.
long long toInt(const char *text, long long lo, long long hi, const char *what) {
    std::string_view s(text);
    long long v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < lo || v > hi)
        refuse(std::string("bad ") + what + " \"" + std::string(s.substr(0, 40)) + "\"");
    return v;
}

// The default applies to a missing attribute and is not checked against the range. An attribute
// that is present but empty is refused.
long long intAttr(const pugi::xml_node &n, const char *name, long long lo, long long hi, long long def) {
    pugi::xml_attribute a = n.attribute(name);
    return a ? toInt(a.value(), lo, hi, name) : def;
}

// Accepts the two words in any letter case and nothing else, so 1 and 0 are refused.
bool toBool(const char *text, const char *what) {
    if (QString::fromUtf8(text).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (QString::fromUtf8(text).compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    refuse(std::string("bad ") + what);
}

bool boolAttr(const pugi::xml_node &n, const char *name, bool def) {
    pugi::xml_attribute a = n.attribute(name);
    return a ? toBool(a.value(), name) : def;
}

double toDouble(const char *text, const char *what) {
    std::string_view s(text);
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also accepts words for infinity and NaN, so the finite test is what keeps them
    // out.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        refuse(std::string("bad ") + what);
    return v;
}

// A missing attribute and an empty one both give an empty string. Where the difference matters,
// the caller tests for the attribute first, as readStyle() does for FontName.
QString strAttr(const pugi::xml_node &n, const char *name) { return QString::fromUtf8(n.attribute(name).value()); }

// Two integers "a b".
std::pair<int, int> pairAttr(const char *text, int maxA, int maxB, const char *what) {
    std::string_view s(text);
    auto sp = s.find(' ');
    if (sp == std::string_view::npos)
        refuse(std::string("bad ") + what);
    std::string a(s.substr(0, sp)), b(s.substr(sp + 1));
    // maxA and maxB are counts, so the highest value accepted is one less. Only one space may
    // separate the numbers: a second one would begin the second part, and toInt() refuses it.
    return {static_cast<int>(toInt(a.c_str(), 0, maxA - 1, what)), static_cast<int>(toInt(b.c_str(), 0, maxB - 1, what))};
}

// A missing attribute gives the default border. A present one must have three parts, with the
// style no higher than LineClear and the width from 0 to 100.
Border readBorder(const pugi::xml_node &n, const char *name) {
    Border b;
    pugi::xml_attribute a = n.attribute(name);
    if (!a)
        return b;
    QStringList parts = QString::fromUtf8(a.value()).split(QLatin1Char(' '));
    if (parts.size() != 3)
        refuse(std::string("bad ") + name);
    b.style = static_cast<int>(toInt(parts[0].toUtf8().constData(), 0, LineClear, name));
    b.width = static_cast<int>(toInt(parts[1].toUtf8().constData(), 0, 100, name));
    b.color = static_cast<TColor>(toInt(parts[2].toUtf8().constData(), INT32_MIN, INT32_MAX, name));
    return b;
}

// Missing attributes fall back to the defaults given here, and a present value outside its range
// refuses the document. The casts to the narrower types rely on those ranges.
Style readStyle(const pugi::xml_node &n) {
    Style s;
    if (n.attribute("FontName"))
        s.font.name = strAttr(n, "FontName");
    if (pugi::xml_attribute a = n.attribute("FontSize")) {
        s.font.size = toDouble(a.value(), "FontSize");
        if (s.font.size < 0 || s.font.size > 1000)
            refuse("bad FontSize");
    }
    s.font.bold = boolAttr(n, "Bold", false);
    s.font.italic = boolAttr(n, "Italic", false);
    s.font.underline = boolAttr(n, "Underline", false);
    s.font.strikeOut = boolAttr(n, "StrikeOut", false);
    s.font.color = static_cast<TColor>(intAttr(n, "FontColor", INT32_MIN, INT32_MAX, color::clBlack));
    s.font.charset = static_cast<int>(intAttr(n, "Charset", 0, 255, 1));
    s.fill.pattern = static_cast<int>(intAttr(n, "FillPattern", 0, FillDiagCross, FillSolid));
    s.fill.backColor = static_cast<TColor>(intAttr(n, "FillBackColor", INT32_MIN, INT32_MAX, color::clNone));
    s.fill.foreColor = static_cast<TColor>(intAttr(n, "FillForeColor", INT32_MIN, INT32_MAX, color::clBlack));
    s.borders[EdgeLeft] = readBorder(n, "BorderLeft");
    s.borders[EdgeTop] = readBorder(n, "BorderTop");
    s.borders[EdgeRight] = readBorder(n, "BorderRight");
    s.borders[EdgeBottom] = readBorder(n, "BorderBottom");
    s.hAlign = static_cast<int>(intAttr(n, "HAlign", 0, 3, HAlignGeneral));
    s.vAlign = static_cast<int>(intAttr(n, "VAlign", 0, 2, VAlignBottom));
    s.wordWrap = boolAttr(n, "WordWrap", false);
    s.format.category =
        static_cast<FormatCategory>(intAttr(n, "FormatCategory", 0, kFormatCategoryCount - 1, 0));
    s.format.mask = strAttr(n, "Format");
    return s;
}

// Counts the value attributes it meets, so that two of them refuse the document instead of the
// later one winning. None at all gives an empty value.
CellValue readValue(const pugi::xml_node &n) {
    CellValue v;
    int kinds = 0;
    if (pugi::xml_attribute a = n.attribute("Str")) {
        v = CellValue::string(QString::fromUtf8(a.value()));
        ++kinds;
    }
    if (pugi::xml_attribute a = n.attribute("Int")) {
        v = CellValue::integer(toInt(a.value(), INT64_MIN, INT64_MAX, "Int"));
        ++kinds;
    }
    if (pugi::xml_attribute a = n.attribute("Num")) {
        v = CellValue::number(toDouble(a.value(), "Num"));
        ++kinds;
    }
    if (pugi::xml_attribute a = n.attribute("Bool")) {
        v = CellValue::boolean(toBool(a.value(), "Bool"));
        ++kinds;
    }
    if (pugi::xml_attribute a = n.attribute("Date")) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
        char tail = 0;
        // The trailing %c catches text after the milliseconds: it would make the result 8, and
        // only 7 passes. The lower bounds on the time parts are needed because a two-character
        // field can also read "-5".
        if (std::sscanf(a.value(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c", &y, &mo, &d, &h, &mi, &s, &ms, &tail) != 7 ||
            y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || ms > 999 ||
            h < 0 || mi < 0 || s < 0 || ms < 0)
            refuse("bad Date");
        v = CellValue::dateTime(format::encodeDateTime(y, mo, d, h, mi, s, ms));
        ++kinds;
    }
    if (kinds > 1)
        refuse("a range with two values");
    if (pugi::xml_attribute a = n.attribute("Formula")) {
        // A formula is stored beside its computed result, which must be a number, date or Boolean
        // here; a string or an empty value is refused.
        if (v.kind() == CellValue::Kind::String || v.isEmpty())
            refuse("a formula without a computed value");
        v.setFormula(QString::fromUtf8(a.value()));
    }
    return v;
}

// The children of a list element, checked against its Count.
std::vector<pugi::xml_node> children(const pugi::xml_node &list, const char *element, std::size_t max) {
    // A missing list counts as empty, but a list that is present must have a Count. Children with
    // another element name are passed over.
    std::vector<pugi::xml_node> out;
    if (!list)
        return out;
    // The count is held to max before the reserve below, so the document cannot ask for more
    // memory than the limit allows.
    long long count = toInt(list.attribute("Count").value(), 0, static_cast<long long>(max), "Count");
    out.reserve(static_cast<std::size_t>(count));
    for (pugi::xml_node c = list.child(element); c; c = c.next_sibling(element)) {
        if (out.size() >= static_cast<std::size_t>(count))
            refuse(std::string("more ") + element + " elements than counted");
        out.push_back(c);
    }
    if (out.size() != static_cast<std::size_t>(count))
        refuse(std::string("fewer ") + element + " elements than counted");
    return out;
}

// Rebuilds the full list from the lines that were written. Indices 2 and 5 give six records, with
// 0, 1, 3 and 4 left at their defaults.
void readLines(const pugi::xml_node &list, const char *element, int limit, bool rowFlags, std::vector<LineRecord> &out) {
    int last = -1;
    for (const pugi::xml_node &n : children(list, element, static_cast<std::size_t>(limit))) {
        int index = static_cast<int>(toInt(n.attribute("Index").value(), 0, limit - 1, "Index"));
        // Indices must rise strictly. This refuses repeats, and it means the resize below never
        // cuts off a line already read.
        if (index <= last)
            refuse(std::string(element) + " indices out of order");
        last = index;
        LineRecord r;
        r.size = static_cast<int>(intAttr(n, "Size", -1, kMaxSize, -1));
        if (rowFlags) {
            r.autoHeight = boolAttr(n, "AutoHeight", false);
            r.keepWithNext = boolAttr(n, "KeepWithNext", false);
            r.keepWithPrevious = boolAttr(n, "KeepWithPrevious", false);
        }
        out.resize(static_cast<std::size_t>(index) + 1);
        out[static_cast<std::size_t>(index)] = r;
    }
}

// Rebuilds the ranges together with the lookups over them. The cell index, d.merged and d.big all
// hold positions in d.ranges, so the order of the ranges must not change afterwards without
// rebuilding them.
void readRanges(const pugi::xml_node &list, const std::vector<std::uint32_t> &styleMap, SheetData &d) {
    std::vector<pugi::xml_node> nodes = children(list, "Range", kMaxRanges);
    d.ranges.reserve(nodes.size());
    d.index.clear();
    d.merged.clear();
    d.big.clear();
    d.lastColumn = d.lastRow = -1;
    long long indexed = 0;
    for (const pugi::xml_node &n : nodes) {
        Range r;
        auto [c, row] = pairAttr(n.attribute("At").value(), kMaxColumns, kMaxRows, "At");
        r.rect = Rect::cell(c, row);
        if (pugi::xml_attribute to = n.attribute("To")) {
            auto [c2, r2] = pairAttr(to.value(), kMaxColumns, kMaxRows, "To");
            r.rect.right = c2;
            r.rect.bottom = r2;
            if (c2 < c || r2 < row)
                refuse("a range ending before it begins");
        }
        long long style = intAttr(n, "Style", 0, static_cast<long long>(styleMap.size()) - 1, 0);
        // With no styles the upper bound above is -1, yet a missing Style still yields the default
        // 0. This test must therefore come before the table is indexed.
        if (styleMap.empty())
            refuse("a range without a style table");
        r.style = styleMap[static_cast<std::size_t>(style)];
        r.value = readValue(n);
        // No two ranges may share a cell.
        long long area = static_cast<long long>(r.rect.width()) * r.rect.height();
        // The position this range will have once it is pushed at the end of the loop body; nothing
        // may be added to d.ranges in between.
        auto i = static_cast<std::int32_t>(d.ranges.size());
        // Areas up to kBigArea are entered in the index cell by cell. Larger ones go to d.big
        // only, which avoids filling the index with every cell they cover.
        if (area > SheetData::kBigArea) {
            if (d.big.size() >= kMaxBigRanges)
                refuse("too many large merged areas");
            d.big.push_back(i);
        } else {
            indexed += area;
            // Tested before the cells are filled in, so an oversized document is refused before
            // that work is done.
            if (indexed > kMaxIndexedCells)
                refuse("too many cells");
            for (int y = r.rect.top; y <= r.rect.bottom; ++y)
                for (int x = r.rect.left; x <= r.rect.right; ++x) {
                    // A negative entry means that no range read so far holds the cell.
                    if (d.index.get(x, y) >= 0)
                        refuse("overlapping ranges");
                    d.index.set(x, y, i);
                }
        }
        if (!r.rect.isCell())
            d.merged.push_back(i);
        d.lastColumn = std::max(d.lastColumn, r.rect.right);
        d.lastRow = std::max(d.lastRow, r.rect.bottom);
        d.ranges.push_back(std::move(r));
    }
    // The cell index knows nothing of the large areas, so their overlaps, with small ranges or
    // with each other, are found here by comparing rectangles. A range is told apart from itself
    // by position.
    for (std::size_t a = 0; a < d.big.size(); ++a) {
        const Rect &big = d.ranges[static_cast<std::size_t>(d.big[a])].rect;
        for (std::size_t k = 0; k < d.ranges.size(); ++k)
            if (static_cast<std::int32_t>(k) != d.big[a] && d.ranges[k].rect.intersects(big))
                refuse("overlapping ranges");
    }
    d.indexValid = true;
}

// Fills a new worksheet. A refusal part way leaves it half filled, which does no harm because
// loadDocument() then discards the whole workbook. bandNames is shared by all sheets, so a band
// name may occur once in the document.
void readWorksheet(const pugi::xml_node &n, Worksheet &ws, bool isTemplate, std::unordered_set<QString> &bandNames) {
    SheetData &d = SheetAccess::edit(ws);
    d.name = strAttr(n, "Name");
    if (!isIdentifier(d.name))
        refuse("bad worksheet name");
    d.title = strAttr(n, "Title");
    // The sheet's present value serves as the default, so a missing attribute keeps what a new
    // worksheet starts with.
    d.defaultColumnWidth = static_cast<int>(intAttr(n, "DefaultColumnWidth", 0, kMaxSize, d.defaultColumnWidth));
    d.defaultRowHeight = static_cast<int>(intAttr(n, "DefaultRowHeight", 0, kMaxSize, d.defaultRowHeight));
    if (isTemplate)
        d.afterGenerate = strAttr(n, "AfterGenerate");
    if (pugi::xml_node p = n.child("Page")) {
        d.page.width = static_cast<int>(intAttr(p, "Width", 1, kMaxSize, d.page.width));
        d.page.height = static_cast<int>(intAttr(p, "Height", 1, kMaxSize, d.page.height));
        d.page.marginLeft = static_cast<int>(intAttr(p, "MarginLeft", 0, kMaxSize, d.page.marginLeft));
        d.page.marginTop = static_cast<int>(intAttr(p, "MarginTop", 0, kMaxSize, d.page.marginTop));
        d.page.marginRight = static_cast<int>(intAttr(p, "MarginRight", 0, kMaxSize, d.page.marginRight));
        d.page.marginBottom = static_cast<int>(intAttr(p, "MarginBottom", 0, kMaxSize, d.page.marginBottom));
        d.page.scalePercent = static_cast<int>(intAttr(p, "Scale", 1, 1000, d.page.scalePercent));
        d.page.fitToPageWidth = boolAttr(p, "FitToPageWidth", false);
    }
    readLines(n.child("Columns"), "Column", kMaxColumns, false, d.columns);
    readLines(n.child("Rows"), "Row", kMaxRows, true, d.rows);

    // Maps the sheet's own style numbers to those of the workbook's table: a range with Style 1
    // gets styleMap[1]. It must be complete before readRanges() uses it.
    std::vector<std::uint32_t> styleMap;
    for (const pugi::xml_node &s : children(n.child("Styles"), "Style", kMaxStyles))
        styleMap.push_back(ws.workbook().styles().intern(readStyle(s)));
    readRanges(n.child("Ranges"), styleMap, d);

    if (pugi::xml_node bands = n.child("Bands")) {
        if (!isTemplate)
            refuse("bands in a workbook");
        for (const pugi::xml_node &b : children(bands, "Band", kMaxBands)) {
            Band band;
            auto cls = BandClassRegistry::find(strAttr(b, "Class"));
            if (!cls)
                refuse("an unknown band class");
            band.className = *cls;
            band.name = strAttr(b, "Name");
            // Names are compared in lower case, so two that differ only in letter case count as
            // repeated.
            if (!isIdentifier(band.name) || !bandNames.insert(band.name.toLower()).second)
                refuse("a bad or repeated band name");
            QString o = strAttr(b, "Orientation");
            if (o == QLatin1String("Horizontal"))
                band.orientation = BandOrientation::Horizontal;
            else if (o == QLatin1String("Vertical"))
                band.orientation = BandOrientation::Vertical;
            else
                refuse("a bad band orientation");
            // Horizontal bands span rows and vertical ones span columns, so the orientation must
            // be known before Start and End are checked. End may equal Start but not lie before
            // it.
            int limit = band.orientation == BandOrientation::Horizontal ? kMaxRows : kMaxColumns;
            band.start = static_cast<int>(toInt(b.attribute("Start").value(), 0, limit - 1, "Start"));
            band.end = static_cast<int>(toInt(b.attribute("End").value(), band.start, limit - 1, "End"));
            band.dataSet = strAttr(b, "DataSet");
            band.groupBy = strAttr(b, "GroupBy");
            band.autoSize = boolAttr(b, "AutoSize", false);
            d.bands.push_back(std::move(band));
        }
    }

    for (const pugi::xml_node &p : children(n.child("Pictures"), "Picture", kMaxPictures)) {
        Picture pic;
        pic.column = static_cast<int>(toInt(p.attribute("Column").value(), 0, kMaxColumns - 1, "Column"));
        pic.row = static_cast<int>(toInt(p.attribute("Row").value(), 0, kMaxRows - 1, "Row"));
        pic.width = static_cast<int>(toInt(p.attribute("Width").value(), 1, kMaxSize, "Width"));
        pic.height = static_cast<int>(toInt(p.attribute("Height").value(), 1, kMaxSize, "Height"));
        // Decoding is strict, so a line break or another stray character in the Base64 text
        // refuses the picture. After that only the leading PNG signature is tested; the image
        // itself is not decoded here.
        auto decoded = QByteArray::fromBase64Encoding(QByteArray(p.child_value()),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || !decoded.decoded.startsWith("\x89PNG\r\n\x1a\n"))
            refuse("a picture that is not PNG");
        pic.png = decoded.decoded;
        d.pictures.push_back(std::move(pic));
    }
}

// Takes its own copy of the bytes because pugixml parses in place: it changes the buffer and its
// strings point into it. The buffer must outlive doc, and as a parameter it does.
void readDocument(QByteArray bytes, Workbook &wb) {
    if (bytes.startsWith("object "))
        refuse("a component text, not a document of the report layer");
    pugi::xml_document doc;
    // CDATA sections must be kept as nodes, since the script is stored in them. Escapes are needed
    // to undo what Out::escaped() wrote. The end-of-line flag turns CR LF in the script into a
    // single LF.
    const unsigned flags = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol;
    pugi::xml_parse_result pr = doc.load_buffer_inplace(bytes.data(), static_cast<std::size_t>(bytes.size()), flags,
                                                        pugi::encoding_utf8);
    if (!pr)
        refuse(std::string("not a well-formed document: ") + pr.description());
    pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "Workbook")
        refuse("not a workbook document");
    if (std::string_view(root.attribute("Version").value()) != kVersion)
        refuse("an unsupported document version");
    std::string_view kind = root.attribute("Kind").value();
    const bool isTemplate = wb.kind() == Workbook::Kind::Template;
    // The kind in the document must match the workbook being filled, so a template is not loaded
    // as a plain workbook or the reverse.
    if (kind != (isTemplate ? "Template" : "Workbook"))
        refuse("a document of another kind");

    auto *templ = dynamic_cast<Template *>(&wb);
    if (isTemplate && templ) {
        if (pugi::xml_node s = root.child("Script")) {
            QString lang = strAttr(s, "Language");
            // An absent or empty Language means VBScript.
            templ->setScriptLanguage(lang.isEmpty() ? QStringLiteral("VBScript") : lang);
            std::string text; // a "]]>" in the script splits it over several sections
            for (pugi::xml_node c = s.first_child(); c; c = c.next_sibling())
                if (c.type() == pugi::node_cdata || c.type() == pugi::node_pcdata)
                    text += c.value();
            templ->setScriptText(QString::fromStdString(text));
        }
    } else if (root.child("Script")) {
        refuse("a script in a workbook");
    }
    std::unordered_set<QString> sheetNames, bandNames;
    std::size_t count = 0;
    for (pugi::xml_node n = root.child("Worksheet"); n; n = n.next_sibling("Worksheet")) {
        if (++count > kMaxWorksheets)
            refuse("too many worksheets");
        Worksheet &ws = wb.addWorksheet();
        readWorksheet(n, ws, isTemplate, bandNames);
        // The name is known only after the sheet has been read, so the check for repeats comes
        // last. It ignores letter case.
        if (!sheetNames.insert(ws.name().toLower()).second)
            refuse("a repeated worksheet name");
    }
    // Read after the sheets because its range depends on their number. When missing it selects the
    // first sheet, or -1 if there are none.
    long long active = intAttr(root, "ActiveWorksheet", -1, static_cast<long long>(count) - 1, count ? 0 : -1);
    wb.setActiveWorksheet(static_cast<int>(active));
}

} // namespace

// The estimate only sets the starting capacity of the buffer: 1000 ranges on one sheet give 1024 +
// 48000 = 49024 bytes.
QByteArray saveDocument(const Workbook &wb, const SaveOptions &options) {
    std::size_t estimate = 1024;
    for (int i = 0; i < wb.worksheetCount(); ++i)
        estimate += static_cast<std::size_t>(wb.worksheet(i).rangeCount()) * 48;
    Out o(estimate);
    if (options.declaration)
        o.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    const bool isTemplate = wb.kind() == Workbook::Kind::Template;
    o.raw("<Workbook Version=\"").raw(kVersion).raw("\" Kind=\"").raw(isTemplate ? "Template" : "Workbook").raw("\"");
    o.attr("ActiveWorksheet", wb.activeWorksheet()).raw(">\n");
    if (const auto *t = dynamic_cast<const Template *>(&wb)) {
        o.raw("<Script").attr("Language", t->scriptLanguage()).raw("><![CDATA[");
        QByteArray text = t->scriptText().toUtf8();
        // The text "]]>" would end the CDATA section early, so it is split over two: the first
        // section ends with "]]" and the next begins with ">". readDocument() joins the sections
        // again.
        text.replace("]]>", "]]]]><![CDATA[>");
        o.raw(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
        o.raw("]]></Script>\n");
    }
    for (int i = 0; i < wb.worksheetCount(); ++i)
        writeWorksheet(o, wb.worksheet(i), wb.styles(), isTemplate);
    o.raw("</Workbook>\n");
    std::string &s = o.str();
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Reads into a new object and assigns it at the end, so a refused document leaves wb as it was.
// Format settings, and the alias manager of a template, are not in the document and are carried
// over from the target. The error text is optional.
bool loadDocument(const QByteArray &bytes, Workbook &wb, QString *error) {
    try {
        if (wb.kind() == Workbook::Kind::Template) {
            auto *target = dynamic_cast<Template *>(&wb);
            if (!target)
                refuse("a template without its type");
            Template loaded;
            loaded.setFormatSettings(target->formatSettings());
            loaded.setAliasManager(target->aliasManager());
            readDocument(bytes, loaded);
            *target = loaded;
        } else {
            Workbook loaded;
            loaded.setFormatSettings(wb.formatSettings());
            readDocument(bytes, loaded);
            wb = loaded;
        }
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    } catch (...) {
        if (error)
            *error = QStringLiteral("unknown error");
    }
    return false;
}

// Packs everything in one deflate call. An empty result means failure, since even empty input
// gives a gzip header and trailer.
QByteArray gzipBytes(const QByteArray &data, int level) {
    z_stream zs{};
    // Adding 16 to the window size of 15 makes zlib write a gzip wrapper instead of its own;
    // gunzipBytes() passes the same sum to expect one.
    if (deflateInit2(&zs, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    // deflateBound gives the most space the packed data can need, so a single call with Z_FINISH
    // can complete. The array is cut to the real length afterwards.
    out.resize(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(data.size())) + 64));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    out.resize(static_cast<qsizetype>(zs.total_out));
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? out : QByteArray();
}

// Inflates in steps of 64 KB and gives up once the output would pass cap. The contents of out
// count only when the result is true, because a damaged stream can leave a partial text there.
bool gunzipBytes(const QByteArray &data, QByteArray &out, std::int64_t cap, QString *error) {
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK) {
        if (error)
            *error = QStringLiteral("inflate failed");
        return false;
    }
    out.clear();
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = static_cast<uInt>(data.size());
    char buf[1 << 16];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef *>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            if (error)
                *error = QStringLiteral("not a gzip stream or a damaged one");
            return false;
        }
        std::size_t got = sizeof buf - zs.avail_out;
        // Tested before appending, so out never grows past cap. With a cap of 100000, 65536 bytes
        // held and 40000 more, the sum of 105536 is refused; exactly 100000 would pass.
        if (static_cast<std::int64_t>(out.size()) + static_cast<std::int64_t>(got) > cap) {
            inflateEnd(&zs);
            out.clear();
            if (error)
                *error = QStringLiteral("the document inflates beyond its limit");
            return false;
        }
        out.append(buf, static_cast<qsizetype>(got));
        // No input left and nothing produced means the stream stopped before its end, for instance
        // inside the gzip header.
        if (rc == Z_OK && zs.avail_in == 0 && got == 0) {
            inflateEnd(&zs);
            if (error)
                *error = QStringLiteral("a truncated gzip stream");
            return false;
        }
    }
    inflateEnd(&zs);
    return true;
}

// The whole document is built and packed in memory before the file is touched, so a failure in
// either step leaves an existing file alone. Exceptions do not leave this function; they end as
// false.
bool saveGrw(const Workbook &wb, const QString &path, QString *error) {
    try {
        QByteArray packed = gzipBytes(saveDocument(wb, SaveOptions{true}));
        if (packed.isEmpty()) {
            if (error)
                *error = QStringLiteral("compression failed");
            return false;
        }
        std::string err;
        if (!platform::replaceFile(path.toStdString(), std::string_view(packed.constData(), static_cast<std::size_t>(packed.size())),
                                   {}, &err)) {
            if (error)
                *error = QString::fromStdString(err);
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    } catch (...) {
    }
    return false;
}

// Reads the whole file, inflates it up to kMaxInflatedSize and hands the text to loadDocument().
// wb changes only if that last step succeeds. Each step fills error itself, so its message is
// passed on as it is.
bool loadGrw(const QString &path, Workbook &wb, QString *error) {
    try {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            if (error)
                *error = f.errorString();
            return false;
        }
        QByteArray packed = f.readAll();
        QByteArray doc;
        if (!gunzipBytes(packed, doc, kMaxInflatedSize, error))
            return false;
        return loadDocument(doc, wb, error);
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    } catch (...) {
    }
    return false;
}

} // namespace platform::report
