/*
 * Writes a Workbook as an .xlsx file through libxlsxwriter. exportXlsx has a Writer build the book
 * in a temporary folder, then hands the finished bytes to writer::replace, so a failed build does
 * not reach the target path. Writer turns titles into valid sheet names, then for each source
 * sheet sets the page and the row and column sizes before it writes cells and pictures. Styles
 * become library formats on first use and are cached for the life of the open book, with the date
 * and number masks rewritten in spreadsheet syntax. Failures inside Writer travel as XlsxError and
 * end up as the error text of exportXlsx.
 */
#include "Workbook.h"
#include "WriterSupport.h"
#include "Writers.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <xlsxwriter.h>

namespace platform::report {

namespace {

constexpr int kMaxStringLength = 32767; // the spreadsheet's limit per cell

// A character that a number format shows as it stands, without a backslash.
bool plainLiteral(QChar c) { return QStringLiteral(" .,:-/()$+").contains(c); }

// The backslash makes a number format show the next character as it is: "x" becomes "\x", while
// "." stays ".".
QString escapeLiteral(QChar c) { return plainLiteral(c) ? QString(c) : QStringLiteral("\\") + c; }

// Expands the mask letters that stand for whole formats ("c", "ddddd", "t" ...).
QString expandDateMask(const QString &mask, const format::FormatSettings &fs) {
    auto q = [](const std::string &s) { return QString::fromStdString(s); };
    // An empty mask means short date plus long time; formatOf relies on this when it passes an
    // empty string for variant 2.
    if (mask.isEmpty())
        return q(fs.shortDateFormat) + QLatin1Char(' ') + q(fs.longTimeFormat);
    QString out;
    for (qsizetype i = 0; i < mask.size();) {
        QChar c = mask[i];
        // Quoted text is copied with its quotes, so that a "c" or "t" inside it is not expanded.
        // Without a closing quote the rest of the mask counts as quoted.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            qsizetype end = mask.indexOf(c, i + 1);
            if (end < 0)
                end = mask.size() - 1;
            out += mask.mid(i, end - i + 1);
            i = end + 1;
            continue;
        }
        // A run is counted without regard to case, so "DDddd" is a run of five and becomes the
        // short date format.
        qsizetype run = 1;
        while (i + run < mask.size() && mask[i + run].toLower() == c.toLower())
            ++run;
        QChar l = c.toLower();
        if (l == QLatin1Char('c') && run == 1) {
            out += q(fs.shortDateFormat) + QLatin1Char(' ') + q(fs.longTimeFormat);
        } else if (l == QLatin1Char('d') && run == 5) {
            out += q(fs.shortDateFormat);
        } else if (l == QLatin1Char('d') && run >= 6) {
            out += q(fs.longDateFormat);
        } else if (l == QLatin1Char('t') && run == 1) {
            out += q(fs.shortTimeFormat);
        } else if (l == QLatin1Char('t') && run >= 2) {
            out += q(fs.longTimeFormat);
        } else {
            // Other runs pass through for the caller to translate. With the short date
            // "dd.mm.yyyy", the mask "ddddd hh:nn" becomes "dd.mm.yyyy hh:nn". Expanded text is
            // not scanned again.
            out += mask.mid(i, run);
        }
        i += run;
    }
    return out;
}

} // namespace

// Copies the digit, separator, percent, exponent and sign characters, and turns everything else
// into literals: "#,##0.00 'kg'" becomes "#,##0.00 "kg"" with the unit in double quotes. An empty
// mask gives an empty result, and formatOf then sets no number format.
QString spreadsheetNumberFormat(const QString &mask) {
    QString out;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        QChar c = mask[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype end = mask.indexOf(c, i + 1);
            QString lit = mask.mid(i + 1, (end < 0 ? mask.size() : end) - i - 1);
            // A number format knows only double quotes for literals, so both quote kinds end up as
            // those. A double quote inside the text is dropped because it would close the literal
            // early.
            out += QLatin1Char('"') + lit.remove(QLatin1Char('"')) + QLatin1Char('"');
            // Stops on the closing quote, since the loop's own increment steps past it; the date
            // version below has no such increment and adds one itself.
            i = end < 0 ? mask.size() : end;
            continue;
        }
        if (QStringLiteral("0#.,;%Ee+-").contains(c))
            out += c;
        else
            out += escapeLiteral(c);
    }
    return out;
}

// Expands the mask first, then translates it run by run. With ":" as the time separator,
// "dd.mm.yyyy hh:nn" becomes "dd.mm.yyyy hh:mm".
QString spreadsheetDateFormat(const QString &source, const format::FormatSettings &fs) {
    const QString mask = expandDateMask(source, fs);
    QString out;
    for (qsizetype i = 0; i < mask.size();) {
        QChar c = mask[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            qsizetype end = mask.indexOf(c, i + 1);
            QString lit = mask.mid(i + 1, (end < 0 ? mask.size() : end) - i - 1);
            out += QLatin1Char('"') + lit.remove(QLatin1Char('"')) + QLatin1Char('"');
            i = end < 0 ? mask.size() : end + 1;
            continue;
        }
        // The half-day markers must be recognised before the general run scan, which would escape
        // the "a" and "p", take the "m" for a month and swap the slash for the date separator.
        if (mask.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += QLatin1String("AM/PM");
            i += 5;
            continue;
        }
        if (mask.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += QLatin1String("A/P");
            i += 3;
            continue;
        }
        qsizetype run = 1;
        while (i + run < mask.size() && mask[i + run].toLower() == c.toLower())
            ++run;
        const QChar l = c.toLower();
        // The spreadsheet uses "m" for months and minutes alike and tells them apart by the hours
        // or seconds next to it. The run is held to two letters because "mmm" would be a month
        // name.
        if (l == QLatin1Char('n')) {
            out += QString(run >= 2 ? 2 : 1, QLatin1Char('m')); // minutes
        } else if (l == QLatin1Char('z')) {
            // Fractions of a second are written as zeros after the seconds: "ss.zzz" becomes
            // "ss.000", and one or two letters give a single digit.
            out += run >= 3 ? QStringLiteral("000") : QStringLiteral("0");
        } else if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y') || l == QLatin1Char('h') ||
                   l == QLatin1Char('s')) {
            out += QString(run, l);
        } else if (c == QLatin1Char('/')) {
            // The slash stands for the configured date separator: with "." set, "dd/mm" becomes
            // "dd.mm". The separator may have several characters, and each is escaped where
            // needed.
            for (QChar d : QString::fromStdString(fs.dateSeparator))
                out += escapeLiteral(d);
        } else if (c == QLatin1Char(':')) {
            for (QChar d : QString::fromStdString(fs.timeSeparator))
                out += escapeLiteral(d);
        } else {
            for (qsizetype k = 0; k < run; ++k)
                out += escapeLiteral(c);
        }
        i += run;
    }
    return out;
}

// "report.xls" becomes "report.xlsx"; other names, including those without an extension, stay as
// they are.
QString xlsxFileName(const QString &path) {
    if (path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return path + QLatin1Char('x');
    return path;
}

// Gives one name per title in the same order, so Writer can use one index for both lists. The
// names hold at most 31 UTF-16 units and differ even when case is ignored, as the spreadsheet
// demands.
std::vector<QString> spreadsheetSheetNames(const std::vector<QString> &titles) {
    std::vector<QString> out;
    std::unordered_set<QString> used;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        QString base = titles[i];
        for (QChar &c : base)
            if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20)
                c = QLatin1Char('_');
        // The spreadsheet refuses a sheet name that begins or ends with an apostrophe.
        if (base.startsWith(QLatin1Char('\'')))
            base[0] = QLatin1Char('_');
        if (base.endsWith(QLatin1Char('\'')))
            base[base.size() - 1] = QLatin1Char('_');
        // A blank title takes its number from its place in the list, so the third sheet gets 3
        // even if the first two have titles.
        if (base.trimmed().isEmpty())
            base = QStringLiteral("Лист%1").arg(i + 1);
        // Shortens to n UTF-16 units. If the cut falls inside a surrogate pair, the orphaned first
        // half goes too, leaving n - 1 units, because half a pair has no valid UTF-8 form.
        auto cut = [](QString s, qsizetype n) {
            if (s.size() > n) {
                s.truncate(n);
                if (s.back().isHighSurrogate())
                    s.chop(1);
            }
            return s;
        };
        QString name = cut(base, 31);
        // Numbering starts at 2, and the suffix counts towards the 31 units: " (2)" takes four,
        // which leaves 27 for the title. "Total" followed by "total" gives "Total" and "total
        // (2)".
        for (int n = 2; used.contains(name.toLower()); ++n) {
            QString suffix = QStringLiteral(" (%1)").arg(n);
            name = cut(base, 31 - suffix.size()) + suffix;
        }
        used.insert(name.toLower());
        out.push_back(name);
    }
    return out;
}

namespace {

// Carries a failure from anywhere inside Writer to exportXlsx, which copies the message to its
// caller.
struct XlsxError {
    QString message;
};

// Turns a library error code into an exception. The text in what names the item being written and
// is put before the library's own message.
void check(lxw_error e, const char *what) {
    if (e != LXW_NO_ERROR)
        throw XlsxError{QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(lxw_strerror(e)))};
}

// The fallback serves colours for which toRgb gives no value.
lxw_color_t rgbOf(color::TColor c, lxw_color_t fallback) {
    auto rgb = color::toRgb(c);
    return rgb ? static_cast<lxw_color_t>(*rgb) : fallback;
}

// A width of 3 or more is thick whatever the line style, 2 picks the medium variants, and smaller
// visible widths the thin ones.
std::uint8_t borderStyle(const Border &b) {
    if (!b.visible())
        return LXW_BORDER_NONE;
    if (b.width >= 3)
        return LXW_BORDER_THICK;
    const bool medium = b.width == 2;
    switch (b.style) {
    case LineDash:
        return medium ? LXW_BORDER_MEDIUM_DASHED : LXW_BORDER_DASHED;
    case LineDot:
        // The spreadsheet has no medium dotted border, so medium dashed is the nearest.
        return medium ? LXW_BORDER_MEDIUM_DASHED : LXW_BORDER_DOTTED;
    case LineDashDot:
        return medium ? LXW_BORDER_MEDIUM_DASH_DOT : LXW_BORDER_DASH_DOT;
    case LineDashDotDot:
        return medium ? LXW_BORDER_MEDIUM_DASH_DOT_DOT : LXW_BORDER_DASH_DOT_DOT;
    default:
        return medium ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN;
    }
}

std::uint8_t patternOf(int fill) {
    switch (fill) {
    case FillHorizontal:
        return LXW_PATTERN_LIGHT_HORIZONTAL;
    case FillVertical:
        return LXW_PATTERN_LIGHT_VERTICAL;
    case FillFDiagonal:
        return LXW_PATTERN_LIGHT_DOWN;
    case FillBDiagonal:
        return LXW_PATTERN_LIGHT_UP;
    case FillCross:
        return LXW_PATTERN_LIGHT_GRID;
    case FillDiagCross:
        return LXW_PATTERN_LIGHT_TRELLIS;
    // A fill that is not one of the hatches is painted solid.
    default:
        return LXW_PATTERN_SOLID;
    }
}

// A TDateTime as a spreadsheet serial: equal from 1 March 1900; before it the spreadsheet counts
// a 29 February 1900 that never was.
double serialOf(double v) { return (v >= 1 && v < 61) ? v - 1 : v; }

// Serves one workbook and one call of write. The cached formats belong to the library's book and
// are freed with it, yet the cache is not emptied, so another book needs a new Writer.
class Writer {
  public:
    // The workbook is held by reference and must outlive the Writer; the options are copied.
    Writer(const Workbook &wb, const XlsxOptions &o) : m_wb(wb), m_options(o) {}

    void write(const QString &file, const QString &tmpdir) {
        QByteArray name = QFile::encodeName(file);
        QByteArray tmp = QFile::encodeName(tmpdir);
        lxw_workbook_options opts{};
        // The whole book stays in memory because cells are not written strictly row by row: a
        // merge fills its lower rows before writeValue goes back to the top-left cell. The
        // library's constant-memory mode cannot return to an earlier row.
        opts.constant_memory = LXW_FALSE;
        opts.tmpdir = tmp.data();
        // Lets the package pass the 4 GB limits of the plain zip format.
        opts.use_zip64 = LXW_TRUE;
        m_book = workbook_new_opt(name.constData(), &opts);
        if (!m_book)
            throw XlsxError{QStringLiteral("the spreadsheet cannot be created")};
        try {
            std::vector<QString> titles;
            for (int s = 0; s < m_wb.worksheetCount(); ++s)
                titles.push_back(m_wb.worksheet(s).title());
            // A book needs at least one sheet, so an empty workbook gets a blank one.
            if (titles.empty())
                titles.push_back(QStringLiteral("Лист1"));
            std::vector<QString> names = spreadsheetSheetNames(titles);
            for (std::size_t s = 0; s < names.size(); ++s) {
                QByteArray n = names[s].toUtf8();
                lxw_worksheet *sheet = workbook_add_worksheet(m_book, n.constData());
                if (!sheet)
                    throw XlsxError{QStringLiteral("the worksheet \"%1\" cannot be added").arg(names[s])};
                // The sheet added for an empty workbook has no source worksheet, hence the test.
                if (static_cast<int>(s) < m_wb.worksheetCount())
                    writeSheet(m_wb.worksheet(static_cast<int>(s)), sheet);
                if (static_cast<int>(s) == m_wb.activeWorksheet())
                    worksheet_activate(sheet);
            }
        } catch (...) {
            workbook_close(m_book); // frees it; the temporary file is thrown away
            m_book = nullptr;
            throw;
        }
        lxw_error e = workbook_close(m_book);
        // Closing frees the book even when it fails, so the pointer is cleared before check can
        // throw.
        m_book = nullptr;
        check(e, "the spreadsheet cannot be written");
    }

  private:
    // Formats by (style, variant): variant 1 and 2 give a general date-time a date form.
    lxw_format *formatOf(std::uint32_t styleIndex, int variant) {
        // Variants run from 0 to 3 and fit in the two low bits: style 5 with variant 2 gives 5 * 4
        // + 2 = 22.
        auto key = (static_cast<std::uint64_t>(styleIndex) << 2) | static_cast<std::uint64_t>(variant);
        auto it = m_formats.find(key);
        if (it != m_formats.end())
            return it->second;
        const Style &s = m_wb.styles().at(styleIndex);
        lxw_format *f = workbook_add_format(m_book);
        QByteArray font = s.font.name.toUtf8();
        format_set_font_name(f, font.constData());
        format_set_font_size(f, s.font.size > 0 ? s.font.size : 10);
        if (s.font.bold)
            format_set_bold(f);
        if (s.font.italic)
            format_set_italic(f);
        if (s.font.underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (s.font.strikeOut)
            format_set_font_strikeout(f);
        // Black is the default text colour and needs no setting.
        if (auto rgb = color::toRgb(s.font.color); rgb && *rgb != 0)
            format_set_font_color(f, static_cast<lxw_color_t>(*rgb));
        if (s.fill.visible()) {
            std::uint8_t p = patternOf(s.fill.pattern);
            format_set_pattern(f, p);
            // For a solid fill the library paints with the background colour when no foreground is
            // set. A hatch needs both: foreground lines over the background.
            if (p == LXW_PATTERN_SOLID) {
                format_set_bg_color(f, rgbOf(s.fill.backColor, 0xFFFFFF));
            } else {
                format_set_bg_color(f, rgbOf(s.fill.backColor, 0xFFFFFF));
                format_set_fg_color(f, rgbOf(s.fill.foreColor, 0x000000));
            }
        }
        const Border &l = s.borders[EdgeLeft], &t = s.borders[EdgeTop], &r = s.borders[EdgeRight],
                     &b = s.borders[EdgeBottom];
        if (l.visible()) {
            format_set_left(f, borderStyle(l));
            format_set_left_color(f, rgbOf(l.color, 0));
        }
        if (t.visible()) {
            format_set_top(f, borderStyle(t));
            format_set_top_color(f, rgbOf(t.color, 0));
        }
        if (r.visible()) {
            format_set_right(f, borderStyle(r));
            format_set_right_color(f, rgbOf(r.color, 0));
        }
        if (b.visible()) {
            format_set_bottom(f, borderStyle(b));
            format_set_bottom_color(f, rgbOf(b.color, 0));
        }
        // Other values set nothing, which leaves the spreadsheet's own rule: text to the left,
        // numbers to the right.
        if (s.hAlign == HAlignLeft)
            format_set_align(f, LXW_ALIGN_LEFT);
        else if (s.hAlign == HAlignCenter)
            format_set_align(f, LXW_ALIGN_CENTER);
        else if (s.hAlign == HAlignRight)
            format_set_align(f, LXW_ALIGN_RIGHT);
        // The library keeps horizontal and vertical alignment apart, so this second call does not
        // undo the first.
        format_set_align(f, s.vAlign == VAlignTop      ? LXW_ALIGN_VERTICAL_TOP
                            : s.vAlign == VAlignCenter ? LXW_ALIGN_VERTICAL_CENTER
                                                       : LXW_ALIGN_VERTICAL_BOTTOM);
        if (s.wordWrap)
            format_set_text_wrap(f);
        QString numFormat;
        const format::FormatSettings &fs = m_wb.formatSettings();
        switch (s.format.category) {
        case FormatCategory::Date:
        case FormatCategory::Time:
        case FormatCategory::DateTime:
            numFormat = spreadsheetDateFormat(s.format.mask, fs);
            break;
        case FormatCategory::Text:
            // "@" makes the spreadsheet treat the cell as text, even if a user later types digits
            // into it.
            numFormat = QStringLiteral("@");
            break;
        case FormatCategory::Number:
        case FormatCategory::Percent:
            numFormat = spreadsheetNumberFormat(s.format.mask);
            break;
        case FormatCategory::Custom:
        case FormatCategory::General:
            // A custom mask does not say whether it is for dates or numbers; variant 3, chosen by
            // writeValue from the value's type, decides.
            if (!s.format.mask.isEmpty())
                numFormat = variant == 3 ? spreadsheetDateFormat(s.format.mask, fs) : spreadsheetNumberFormat(s.format.mask);
            break;
        }
        // Variants 1 and 2 are requested only for styles without a mask, so that a date does not
        // show as a bare serial number.
        if (numFormat.isEmpty() && variant == 1)
            numFormat = spreadsheetDateFormat(QString::fromStdString(fs.shortDateFormat), fs);
        if (numFormat.isEmpty() && variant == 2)
            numFormat = spreadsheetDateFormat(QString(), fs);
        if (!numFormat.isEmpty()) {
            QByteArray nf = numFormat.toUtf8();
            format_set_num_format(f, nf.constData());
        }
        m_formats.emplace(key, f);
        return f;
    }

    // Writes the value to the given cell with the range's style. For a merged range writeSheet
    // calls it after the merge, with the top-left cell.
    void writeValue(lxw_worksheet *sheet, int row, int col, const Range &r) {
        const CellValue &v = r.value;
        const Style &st = m_wb.styles().at(r.style);
        // Variants of a style for date-times: 1 a date, 2 a date and time (general formats),
        // 3 a custom mask read as a date mask.
        int variant = 0;
        if (v.kind() == CellValue::Kind::DateTime &&
            (st.format.category == FormatCategory::General || st.format.category == FormatCategory::Custom)) {
            const double d = v.toDouble();
            // A whole number has no time part: 45000 gives variant 1 and 45000.5 variant 2. A mask
            // takes precedence over both.
            variant = !st.format.mask.isEmpty() ? 3 : (d == std::floor(d) ? 1 : 2);
        }
        lxw_format *f = formatOf(r.style, variant);
        const auto rr = static_cast<lxw_row_t>(row);
        const auto cc = static_cast<lxw_col_t>(col);
        switch (v.kind()) {
        case CellValue::Kind::Empty:
            // An empty cell is written only for a style other than 0, so that its borders and fill
            // show; the rest are left out of the file.
            if (r.style != 0)
                check(worksheet_write_blank(sheet, rr, cc, f), "a blank cell");
            break;
        case CellValue::Kind::String: {
            // Strings are always strings: a text beginning with "=" never becomes a formula.
            QString s = v.toStringRef();
            // The library refuses longer text, and check would then fail the whole export, so the
            // text is cut instead.
            if (s.size() > kMaxStringLength)
                s.truncate(kMaxStringLength);
            if (s.isEmpty()) {
                check(worksheet_write_blank(sheet, rr, cc, f), "a blank cell");
                break;
            }
            QByteArray u = s.toUtf8();
            check(worksheet_write_string(sheet, rr, cc, u.constData(), f), "a text cell");
            break;
        }
        case CellValue::Kind::Integer:
        case CellValue::Kind::Double: {
            double d = v.toDouble();
            if (!v.formula().isEmpty()) {
                QString formula = v.formula();
                // COUNT in a spreadsheet counts only numbers, COUNTA every non-empty cell.
                // "Count(A1:A5)" becomes "COUNTA(A1:A5)", while "CountIf(" and "COUNTA(" do not
                // match because a bracket must follow the word, with at most spaces between.
                static const QRegularExpression count(QStringLiteral("\\bCount\\s*\\("),
                                                      QRegularExpression::CaseInsensitiveOption);
                formula.replace(count, QStringLiteral("COUNTA("));
                QByteArray u = formula.toUtf8();
                // The known result is stored with the formula, so programs that do not recalculate
                // still show a value.
                check(worksheet_write_formula_num(sheet, rr, cc, u.constData(), f, d), "a formula cell");
            } else if (std::isfinite(d)) {
                check(worksheet_write_number(sheet, rr, cc, d, f), "a number cell");
            }
            break;
        }
        case CellValue::Kind::DateTime:
            // Day 2, 1 January 1900, is written as serial 1, and day 61, 1 March 1900, stays 61.
            // Values below 1 are plain times and are not shifted. NaN and infinity have no form in
            // the file and are skipped.
            if (std::isfinite(v.toDouble()))
                check(worksheet_write_number(sheet, rr, cc, serialOf(v.toDouble()), f), "a date cell");
            break;
        case CellValue::Kind::Boolean:
            check(worksheet_write_boolean(sheet, rr, cc, v.toBool() ? 1 : 0, f), "a boolean cell");
            break;
        }
    }

    // Checks the limits before touching the sheet, then sets up the page and sizes, and writes
    // cells and pictures last. An XlsxError from here abandons the whole book, not just this
    // sheet.
    void writeSheet(const Worksheet &ws, lxw_worksheet *sheet) {
        const int lastRow = ws.lastRow(), lastCol = ws.lastColumn();
        // lastRow is a zero-based index and rowRecordCount a count, hence the different
        // comparisons: with maxRows 100, index 99 passes and 100 throws, while 100 records pass.
        // The columns follow the same rule.
        if (lastRow >= m_options.maxRows || ws.rowRecordCount() > m_options.maxRows)
            throw XlsxError{QStringLiteral("в листе \"%1\" больше %2 строк").arg(ws.title()).arg(m_options.maxRows)};
        if (lastCol >= m_options.maxColumns || ws.columnRecordCount() > m_options.maxColumns)
            throw XlsxError{
                QStringLiteral("в листе \"%1\" больше %2 столбцов").arg(ws.title()).arg(m_options.maxColumns)};

        // Page set-up.
        const PageProperties &p = ws.page();
        // Sorting the sides lets one table serve both orientations: a page of 2970 by 2100 gives
        // 2100 and 2970 and matches the first entry. Sides may differ by up to 10 units, 1 mm; a
        // size that matches nothing leaves the paper unset.
        const int shortSide = std::min(p.width, p.height), longSide = std::max(p.width, p.height);
        struct Paper {
            int index, shortSide, longSide;
        } papers[] = {{9, 2100, 2970}, {8, 2970, 4200}, {11, 1480, 2100}, {1, 2159, 2794}, {5, 2159, 3556}};
        for (const Paper &paper : papers)
            if (std::abs(shortSide - paper.shortSide) <= 10 && std::abs(longSide - paper.longSide) <= 10)
                worksheet_set_paper(sheet, static_cast<std::uint8_t>(paper.index));
        if (p.orientation() == Orientation::Landscape)
            worksheet_set_landscape(sheet);
        else
            worksheet_set_portrait(sheet);
        worksheet_set_margins(sheet, units::tenthsMmToInches(p.marginLeft), units::tenthsMmToInches(p.marginRight),
                              units::tenthsMmToInches(p.marginTop), units::tenthsMmToInches(p.marginBottom));
        // One page wide and 0 tall means as many pages down as needed. Fitting and a fixed scale
        // exclude each other, so the scale counts only without fitting, held to the 10 to 400
        // percent the library accepts.
        if (p.fitToPageWidth)
            worksheet_fit_to_pages(sheet, 1, 0);
        else if (p.scalePercent != 100)
            worksheet_set_print_scale(sheet, static_cast<std::uint16_t>(std::clamp(p.scalePercent, 10, 400)));

        // Sizes in pixels; hidden rows and columns.
        worksheet_set_default_row(sheet, units::twipsToPoints(ws.defaultRowHeight()), LXW_FALSE);
        lxw_row_col_options hidden{};
        hidden.hidden = 1;
        // Covers columns that hold cells but have no record of their own, and the reverse: last
        // column 4 with three records gives columns 0 to 4.
        for (int c = 0; c <= std::max(lastCol, ws.columnRecordCount() - 1); ++c) {
            int w = ws.columnWidth(c);
            if (w <= 0)
                check(worksheet_set_column_pixels_opt(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), 0,
                                                      nullptr, &hidden),
                      "a hidden column");
            else
                check(worksheet_set_column_pixels(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                                  static_cast<std::uint32_t>(units::twipsToPixels(w)), nullptr),
                      "a column width");
        }
        for (int r = 0; r < ws.rowRecordCount(); ++r) {
            LineRecord rec = ws.row(r);
            // A negative size means the row has no height of its own and keeps the default set
            // above; 0 hides it.
            if (rec.size < 0)
                continue;
            if (rec.size == 0)
                check(worksheet_set_row_pixels_opt(sheet, static_cast<lxw_row_t>(r), 0, nullptr, &hidden), "a hidden row");
            else
                check(worksheet_set_row_pixels(sheet, static_cast<lxw_row_t>(r),
                                               static_cast<std::uint32_t>(units::twipsToPixels(rec.size)), nullptr),
                      "a row height");
        }

        // Cells, merges first so that the value lands in the top-left cell.
        for (int i = 0; i < ws.rangeCount(); ++i) {
            const Range &r = ws.range(i);
            // The library refuses to merge a single cell, so only larger ranges come here. The
            // merge puts the format on the whole area with an empty text; writeValue then
            // overwrites the top-left cell, where a date may get another format variant.
            if (!r.rect.isCell()) {
                lxw_format *f = formatOf(r.style, 0);
                check(worksheet_merge_range(sheet, static_cast<lxw_row_t>(r.rect.top), static_cast<lxw_col_t>(r.rect.left),
                                            static_cast<lxw_row_t>(r.rect.bottom), static_cast<lxw_col_t>(r.rect.right),
                                            "", f),
                      "a merged area");
            }
            writeValue(sheet, r.rect.top, r.rect.left, r);
        }

        // Pictures at 100 %, as PNG.
        for (const Picture &pic : ws.pictures()) {
            // Decoded only to learn the pixel size and to skip data that is not an image; the
            // original bytes are what goes into the book.
            QImage img = QImage::fromData(pic.png);
            if (img.isNull())
                continue;
            lxw_image_options o{};
            // Scales from the image's own size to the wanted one: an image 200 pixels wide with a
            // picture width of 100 gets 0.5.
            o.x_scale = img.width() > 0 ? double(pic.width) / img.width() : 1.0;
            o.y_scale = img.height() > 0 ? double(pic.height) / img.height() : 1.0;
            // The picture moves with its cells but keeps its size when rows or columns are
            // resized.
            o.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
            check(worksheet_insert_image_buffer_opt(sheet, static_cast<lxw_row_t>(pic.row), static_cast<lxw_col_t>(pic.column),
                                                    reinterpret_cast<const unsigned char *>(pic.png.constData()),
                                                    static_cast<std::size_t>(pic.png.size()), &o),
                  "a picture");
        }
    }

    const Workbook &m_wb;
    XlsxOptions m_options;
    // Set only while write is running, and null before and after.
    lxw_workbook *m_book = nullptr;
    // Holds pointers owned by m_book, keyed by style and variant as formatOf packs them.
    std::unordered_map<std::uint64_t, lxw_format *> m_formats;
};

} // namespace

// Returns true only when writer::replace succeeds. writtenPath is set before any work starts, so
// it holds the adjusted name even after a failure.
bool exportXlsx(const Workbook &wb, const QString &path, QString *writtenPath, QString *error, const XlsxOptions &options) {
    const QString target = xlsxFileName(path);
    if (writtenPath)
        *writtenPath = target;
    return writer::guarded(error, [&] {
        // Holds both the book and the library's working files, and is deleted with its contents on
        // every way out of the lambda.
        QTemporaryDir tmp;
        if (!tmp.isValid()) {
            if (error)
                *error = QStringLiteral("no temporary folder: %1").arg(tmp.errorString());
            return false;
        }
        const QString file = tmp.filePath(QStringLiteral("out.xlsx"));
        // Only XlsxError is turned into a message here; other exceptions pass on to
        // writer::guarded.
        try {
            Writer(wb, options).write(file, tmp.path());
        } catch (const XlsxError &e) {
            if (error)
                *error = e.message;
            return false;
        }
        // Opened only after write has returned, since the library produces the file when the book
        // is closed. Being declared after tmp, f is closed before the folder is removed, which
        // matters on Windows, where an open file cannot be deleted.
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            if (error)
                *error = f.errorString();
            return false;
        }
        return writer::replace(target, f.readAll(), error);
    });
}

} // namespace platform::report
