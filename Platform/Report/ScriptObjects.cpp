/*
 * Builds the script library through which template scripts read and change worksheets, and
 * converts values between scripts and cells. A script starts from a ScriptWorksheet; its methods
 * hand out SheetPart objects that hold a sheet pointer and a rectangle or index, not cell data, so
 * each property access looks the range up again in the Worksheet. Writes pass through
 * ScriptWorksheet::edit(), which refuses sheets without an editable worksheet, and failures reach
 * the script as ScriptError. The library is built once, on the first call of
 * templateScriptLibrary(), and shared from then on.
 */
#include "ScriptObjects.h"

#include "Platform/Color.h"
#include "Platform/Report/Workbook.h"

#include <QPointer>

#include <algorithm>
#include <functional>

namespace platform::report {

namespace {

using script::CallContext;
using script::ClassInfo;
using script::ObjectRef;
using script::ScriptError;
using script::Value;
using LB = script::LibraryBuilder;
using Args = std::vector<Value>;

// A part of a worksheet a script holds: a range's rectangle, a border edge, a column or a row.
class SheetPart : public QObject {
  public:
    // Font, range and dimension parts leave index at 0 and use rect; column and row parts use
    // index and leave rect at its default; a border part needs both.
    SheetPart(ScriptWorksheet *sheet, const Rect &rect, int index = 0) : sheet(sheet), rect(rect), index(index) {}
    // Becomes null when the ScriptWorksheet is destroyed, so a part still held in a script
    // variable ends in the error of owner() and not in a dangling pointer.
    QPointer<ScriptWorksheet> sheet;
    Rect rect;
    int index; // the border edge, the column or the row

    const ScriptWorksheet &owner() const {
        if (!sheet)
            throw ScriptError(QStringLiteral("Лист больше недоступен"));
        return *sheet;
    }
    const Worksheet &read() const { return owner().sheet(); }
    // Throws for a template sheet, while read() works for both kinds. Setters also call
    // owner().edit() early just for this check.
    Worksheet &edit() const { return owner().edit(); }
};

// A null object and an object of another class both give a null cast result and end in the same
// error.
ScriptWorksheet *worksheetOf(ObjectRef &r) {
    auto *w = dynamic_cast<ScriptWorksheet *>(r.object.data());
    if (!w)
        throw ScriptError(QStringLiteral("Лист больше недоступен"));
    return w;
}

SheetPart *partOf(ObjectRef &r) {
    auto *p = dynamic_cast<SheetPart *>(r.object.data());
    if (!p)
        throw ScriptError(QStringLiteral("Объект больше недоступен"));
    return p;
}

// Script integers have 64 bits. Without the check a value such as 4294967296 would be cut to 0 and
// address a wrong cell.
int intArg(const Value &v) {
    const std::int64_t i = v.toInt();
    if (i < INT32_MIN || i > INT32_MAX)
        throw ScriptError(QStringLiteral("Число вне допустимого диапазона: %1").arg(i));
    return static_cast<int>(i);
}

// Takes four arguments in the order left, top, right, bottom, 0-based and inclusive: 0, 0, 2, 4
// means three columns by five rows. Swapped edges and cells beyond the sheet limits are refused
// here, so callers can use the result as it is.
Rect rectArgs(const Args &a, std::size_t first) {
    Rect r{intArg(a[first]), intArg(a[first + 1]), intArg(a[first + 2]), intArg(a[first + 3])};
    if (!r.isValid())
        throw ScriptError(
            QStringLiteral("Неверный диапазон ячеек: %1, %2, %3, %4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom));
    return r;
}

// Both bounds are allowed values. The last parameter is UTF-8 text that names the quantity in the
// error message.
int checked(const Value &v, int low, int high, const char *what) {
    const int i = intArg(v);
    if (i < low || i > high)
        throw ScriptError(QStringLiteral("Недопустимое значение %1: %2").arg(QString::fromUtf8(what)).arg(i));
    return i;
}

// The style a range shows: its own range, the range at its top-left cell, or the default.
const Style &styleOf(const SheetPart &p) {
    // For a rectangle of several cells without a range of its own, the answer is the style at the
    // top-left cell, even if the other cells differ. Style 0 of the workbook stands in where there
    // is no range.
    const Worksheet &w = p.read();
    int i = w.findRange(p.rect);
    if (i < 0)
        i = w.rangeIndexAt(p.rect.left, p.rect.top);
    return i >= 0 ? w.style(i) : w.workbook().styles().at(0);
}

// A style change: on the range of exactly this rectangle (a single cell is created), otherwise on
// every cell of the rectangle.
void changeStyle(const SheetPart &p, const std::function<void(Style &)> &change) {
    Worksheet &w = p.edit();
    // For a block of cells without its own range no range is created: modifyStyle() gets the
    // change instead. The change should therefore touch just its own attribute, as it may be
    // applied to styles that differ in everything else.
    int i = w.findRange(p.rect);
    if (i < 0 && p.rect.isCell())
        i = w.ensureRange(p.rect);
    if (i >= 0) {
        // Works on a copy and hands it back through setStyle(), so the worksheet learns of the new
        // style.
        Style s = w.style(i);
        change(s);
        w.setStyle(i, s);
    } else {
        w.modifyStyle(p.rect, change);
    }
}

// Finds or creates the range of exactly this rectangle. Value and Text need one range to hold the
// content, so unlike changeStyle() there is no fallback to single cells.
int rangeToWrite(const SheetPart &p) {
    const int i = p.edit().ensureRange(p.rect);
    if (i < 0)
        throw ScriptError(QStringLiteral("Диапазон пересекает объединённые ячейки"));
    return i;
}

// Uses the format settings of the running script, so numbers and dates turn into text by the
// script's own rules.
QString text(CallContext &c, const Value &v) { return v.toString(c.formatSettings()); }

// Read and write one style attribute of a range (or of its font, through the same part).
template <class Get, class Set>
void styleProperty(ClassInfo &cls, const char *name, const char *type, Get get, Set set) {
    // Get picks the attribute out of a Style. Set converts the script value and returns a function
    // that stores it, which splits the part that can throw from the part that changes the sheet.
    LB::property(
        cls, QString::fromLatin1(name), QString::fromLatin1(type),
        [get](CallContext &, ObjectRef &r) { return Value(get(styleOf(*partOf(r)))); },
        [set](CallContext &c, ObjectRef &r, const Value &v) {
            const SheetPart &p = *partOf(r);
            // Called for its check alone: a template sheet is reported as read-only before the
            // value is looked at.
            p.owner().edit();
            auto apply = set(c, v); // converted and checked before anything changes
            changeStyle(p, apply);
        });
}

// The smallest rectangle around all ranges, whether or not they hold a value: 1,1,2,1 and 0,3,0,5
// give 0,1,2,5. A sheet without ranges gives -1 four times, which can't be confused with the
// single cell 0,0,0,0.
Rect usedArea(const Worksheet &w) {
    if (w.rangeCount() == 0)
        return {-1, -1, -1, -1};
    Rect u = w.range(0).rect;
    for (int i = 1; i < w.rangeCount(); ++i) {
        const Rect &r = w.range(i).rect;
        u.left = std::min(u.left, r.left);
        u.top = std::min(u.top, r.top);
        u.right = std::max(u.right, r.right);
        u.bottom = std::max(u.bottom, r.bottom);
    }
    return u;
}

// Shared by TDimensions and TRange. No setters are given, and the numbers are those stored when
// the part was made: a TDimensions object kept in a variable does not grow with the sheet.
void rectProperties(ClassInfo &cls) {
    LB::property(cls, "Left", "Integer", [](CallContext &, ObjectRef &r) { return Value(partOf(r)->rect.left); });
    LB::property(cls, "Top", "Integer", [](CallContext &, ObjectRef &r) { return Value(partOf(r)->rect.top); });
    LB::property(cls, "Right", "Integer", [](CallContext &, ObjectRef &r) { return Value(partOf(r)->rect.right); });
    LB::property(cls, "Bottom", "Integer", [](CallContext &, ObjectRef &r) { return Value(partOf(r)->rect.bottom); });
}

void addColourConstants(LB &b) {
    for (const char *n :
         {"clBlack", "clMaroon", "clGreen", "clOlive", "clNavy", "clPurple", "clTeal", "clGray", "clSilver", "clRed",
          "clLime", "clYellow", "clBlue", "clFuchsia", "clAqua", "clWhite", "clMoneyGreen", "clSkyBlue", "clCream",
          "clMedGray", "clNone", "clDefault"}) {
        const QString name = QString::fromLatin1(n);
        // A name that stringToColor() does not know is left out of the library without an error.
        if (std::optional<color::TColor> c = color::stringToColor(name))
            b.addConstant(name, Value(static_cast<std::int64_t>(*c)));
    }
}

std::shared_ptr<const script::Library> buildLibrary() {
    LB b(QStringLiteral("Template"));
    script::addStandardLibrary(b, false);
    addColourConstants(b);

    ClassInfo &dims = b.addClass("TDimensions", "TObject");
    rectProperties(dims);

    ClassInfo &font = b.addClass("TRangeFont", "TObject");
    styleProperty(
        font, "Name", "String", [](const Style &s) { return s.font.name; },
        [](CallContext &c, const Value &v) {
            QString n = text(c, v);
            return [n](Style &s) { s.font.name = n; };
        });
    styleProperty(
        font, "Size", "Double", [](const Style &s) { return s.font.size; },
        [](CallContext &, const Value &v) {
            const double d = v.toDouble();
            // Written as a negated condition so that NaN, which fails both comparisons, is refused
            // too. 1638 passes, 0 does not.
            if (!(d > 0 && d <= 1638))
                throw ScriptError(QStringLiteral("Недопустимый размер шрифта: %1").arg(d));
            return [d](Style &s) { s.font.size = d; };
        });
    // The member pointer selects the flag, so one helper serves four properties. It is copied into
    // the lambdas because they run long after this function has returned.
    auto flag = [&font](const char *name, bool Font::*member) {
        styleProperty(
            font, name, "Boolean", [member](const Style &s) { return s.font.*member; },
            [member](CallContext &, const Value &v) {
                const bool on = v.toBool();
                return [member, on](Style &s) { s.font.*member = on; };
            });
    };
    flag("Bold", &Font::bold);
    flag("Italic", &Font::italic);
    flag("Underline", &Font::underline);
    flag("StrikeOut", &Font::strikeOut);
    styleProperty(
        font, "Color", "Integer", [](const Style &s) { return static_cast<std::int64_t>(s.font.color); },
        [](CallContext &, const Value &v) {
            const auto c = static_cast<color::TColor>(intArg(v));
            return [c](Style &s) { s.font.color = c; };
        });

    ClassInfo &border = b.addClass("TRangeBorder", "TObject");
    auto borderOf = [](const Style &s, const SheetPart &p) -> const Border & {
        // The index is an edge that Borders() has checked, so it can be used as a position in the
        // array.
        return s.borders[static_cast<std::size_t>(p.index)];
    };
    // Does the work of styleProperty() for borders, where getter and setter also need the edge of
    // the part and not just the style.
    auto borderProperty = [&border, borderOf](const char *name, std::function<Value(const Border &)> get,
                                              std::function<void(Border &, const Value &)> set) {
        LB::property(
            border, QString::fromLatin1(name), "Integer",
            [get, borderOf](CallContext &, ObjectRef &r) {
                const SheetPart &p = *partOf(r);
                return get(borderOf(styleOf(p), p));
            },
            [set](CallContext &, ObjectRef &r, const Value &v) {
                const SheetPart &p = *partOf(r);
                // The setter runs first on a throwaway border, so a bad value throws while the
                // sheet is untouched. The second run stores the same value in the real style. The
                // check for a template sheet comes after that, inside changeStyle().
                Border probe;
                set(probe, v); // checks the value before anything changes
                const auto edge = static_cast<std::size_t>(p.index);
                changeStyle(p, [&](Style &s) { set(s.borders[edge], v); });
            });
    };
    // A visible style or a colour on an edge without a line draws a line one pixel wide.
    borderProperty(
        "Style", [](const Border &x) { return Value(x.style); },
        [](Border &x, const Value &v) {
            x.style = checked(v, LineSolid, LineClear, "стиля линии");
            // Style solid on width 0 gives width 1, while a width of 3 stays 3. LineClear leaves
            // the width as it is.
            if (x.style != LineClear && x.width == 0)
                x.width = 1;
        });
    borderProperty(
        "Color", [](const Border &x) { return Value(static_cast<std::int64_t>(x.color)); },
        [](Border &x, const Value &v) {
            x.color = static_cast<color::TColor>(intArg(v));
            if (x.width == 0)
                x.width = 1;
        });
    // A width of 0 is stored as given, but setting Color, or a Style other than LineClear,
    // afterwards raises it to 1 again. The order of assignments in a script therefore matters.
    borderProperty(
        "Width", [](const Border &x) { return Value(x.width); },
        [](Border &x, const Value &v) { x.width = checked(v, 0, 100, "толщины линии"); });

    // The lambdas below capture these pointers by value and use them for as long as the library
    // lives. This relies on the builder keeping each ClassInfo at its address through later
    // addClass() calls and build().
    const ClassInfo *fontCls = &font;
    const ClassInfo *borderCls = &border;
    ClassInfo &range = b.addClass("TRange", "TObject");
    rectProperties(range);
    LB::property(
        range, "Value", "Variant",
        [](CallContext &, ObjectRef &r) {
            const SheetPart &p = *partOf(r);
            const Worksheet &w = p.read();
            // Looks for a range of exactly this rectangle. A block that merely contains or
            // overlaps filled cells reads as an empty value.
            const int i = w.findRange(p.rect);
            return i >= 0 ? fromCellValue(w.range(i).value) : Value();
        },
        [](CallContext &, ObjectRef &r, const Value &v) {
            const SheetPart &p = *partOf(r);
            p.owner().edit();
            // Converted before rangeToWrite(), which may create a range: a value that can't go
            // into a cell then leaves no new range behind.
            CellValue cv = toCellValue(v);
            p.edit().setValue(rangeToWrite(p), cv);
        });
    LB::property(
        range, "Text", "String",
        [](CallContext &, ObjectRef &r) {
            const SheetPart &p = *partOf(r);
            const Worksheet &w = p.read();
            const int i = w.findRange(p.rect);
            return Value(i >= 0 ? w.text(i) : QString());
        },
        [](CallContext &c, ObjectRef &r, const Value &v) {
            const SheetPart &p = *partOf(r);
            p.owner().edit();
            // Stores a string whatever the type of the value: 12 assigned to Text becomes the
            // string "12", while Value keeps it an integer.
            p.edit().setValue(rangeToWrite(p), CellValue::string(text(c, v)));
        });
    LB::property(range, "DisplayText", "String", [](CallContext &, ObjectRef &r) {
        const SheetPart &p = *partOf(r);
        const Worksheet &w = p.read();
        const int i = w.findRange(p.rect);
        return Value(i >= 0 ? w.displayText(i) : QString());
    });
    LB::property(range, "Font", "TRangeFont", [fontCls](CallContext &, ObjectRef &r) {
        const SheetPart &p = *partOf(r);
        // The font is a view of the same rectangle, so a change made through it goes to the
        // range's style. The sheet is not checked here; if it is gone, the error comes when a font
        // property is used.
        return Value::ownedObject(fontCls, new SheetPart(p.sheet, p.rect));
    });
    LB::method(range, "function Borders(Edge: Integer): TRangeBorder", [borderCls](CallContext &, ObjectRef &r, Args &a) {
        const SheetPart &p = *partOf(r);
        // This check is what lets the border properties index the borders array without one of
        // their own.
        const int edge = checked(a[0], EdgeLeft, EdgeBottom, "стороны рамки");
        return Value::ownedObject(borderCls, new SheetPart(p.sheet, p.rect, edge));
    });
    styleProperty(
        range, "FillColor", "Integer", [](const Style &s) { return static_cast<std::int64_t>(s.fill.backColor); },
        [](CallContext &, const Value &v) {
            const auto c = static_cast<color::TColor>(intArg(v));
            return [c](Style &s) { s.fill.backColor = c; };
        });
    styleProperty(
        range, "FillPattern", "Integer", [](const Style &s) { return s.fill.pattern; },
        [](CallContext &, const Value &v) {
            // Checked here and not inside the returned function, so a bad value throws before
            // changeStyle() starts.
            const int pattern = checked(v, FillSolid, FillDiagCross, "узора заливки");
            return [pattern](Style &s) { s.fill.pattern = pattern; };
        });
    styleProperty(
        range, "HorzAlign", "Integer", [](const Style &s) { return s.hAlign; },
        [](CallContext &, const Value &v) {
            const int a = checked(v, HAlignGeneral, HAlignRight, "выравнивания");
            return [a](Style &s) { s.hAlign = a; };
        });
    styleProperty(
        range, "VertAlign", "Integer", [](const Style &s) { return s.vAlign; },
        [](CallContext &, const Value &v) {
            const int a = checked(v, VAlignTop, VAlignBottom, "выравнивания");
            return [a](Style &s) { s.vAlign = a; };
        });
    styleProperty(
        range, "WordWrap", "Boolean", [](const Style &s) { return s.wordWrap; },
        [](CallContext &, const Value &v) {
            const bool on = v.toBool();
            return [on](Style &s) { s.wordWrap = on; };
        });
    // A mask of its own follows the value's kind (number or date); an empty one is the general form.
    styleProperty(
        range, "DisplayFormat", "String", [](const Style &s) { return s.format.mask; },
        [](CallContext &c, const Value &v) {
            const QString mask = text(c, v);
            return [mask](Style &s) {
                s.format = mask.isEmpty() ? ValueFormat{} : ValueFormat{FormatCategory::Custom, mask};
            };
        });

    const ClassInfo *rangeCls = &range;
    ClassInfo &col = b.addClass("TColumn", "TObject");
    LB::property(
        col, "Width", "Integer", [](CallContext &, ObjectRef &r) {
            const SheetPart &p = *partOf(r);
            return Value(p.read().columnWidth(p.index));
        },
        [](CallContext &, ObjectRef &r, const Value &v) {
            const SheetPart &p = *partOf(r);
            p.owner().edit();
            // The upper bound is 1048576 twips, or 69905 pixels at 15 twips each; 0 is accepted.
            // Row heights have the same limits.
            const int twips = checked(v, 0, 1 << 20, "ширины столбца");
            p.edit().setColumnWidth(p.index, twips);
        });
    ClassInfo &row = b.addClass("TRow", "TObject");
    LB::property(
        row, "Height", "Integer", [](CallContext &, ObjectRef &r) {
            const SheetPart &p = *partOf(r);
            return Value(p.read().rowHeight(p.index));
        },
        [](CallContext &, ObjectRef &r, const Value &v) {
            const SheetPart &p = *partOf(r);
            p.owner().edit();
            const int twips = checked(v, 0, 1 << 20, "высоты строки");
            p.edit().setRowHeight(p.index, twips);
        });
    const ClassInfo *colCls = &col;
    const ClassInfo *rowCls = &row;
    const ClassInfo *dimsCls = &dims;

    ClassInfo &ws = b.addClass("TWorksheet", "TObject");
    LB::property(
        ws, "Name", "String", [](CallContext &, ObjectRef &r) { return Value(worksheetOf(r)->sheet().name()); },
        [](CallContext &c, ObjectRef &r, const Value &v) {
            const QString name = text(c, v);
            // The worksheet decides which names it accepts; a refusal comes back as false and is
            // turned into a script error here.
            if (!worksheetOf(r)->edit().setName(name))
                throw ScriptError(QStringLiteral("Недопустимое имя листа: %1").arg(name));
        });
    LB::property(
        ws, "Title", "String", [](CallContext &, ObjectRef &r) { return Value(worksheetOf(r)->sheet().title()); },
        [](CallContext &c, ObjectRef &r, const Value &v) { worksheetOf(r)->edit().setTitle(text(c, v)); });
    LB::property(ws, "Dimensions", "TDimensions", [dimsCls](CallContext &, ObjectRef &r) {
        ScriptWorksheet *w = worksheetOf(r);
        // The area is computed once, at this access; a script must read Dimensions again to see
        // ranges added later.
        return Value::ownedObject(dimsCls, new SheetPart(w, usedArea(w->sheet())));
    });
    LB::method(ws, "function Cells(Col, Row: Integer): TRange", [rangeCls](CallContext &, ObjectRef &r, Args &a) {
        ScriptWorksheet *w = worksheetOf(r);
        const int c = intArg(a[0]), rw = intArg(a[1]);
        // The column comes first, then the row, both 0-based. isValid() also covers the upper
        // sheet limits.
        Rect rect = Rect::cell(c, rw);
        if (!rect.isValid())
            throw ScriptError(QStringLiteral("Неверные координаты ячейки: %1, %2").arg(c).arg(rw));
        // A cell inside a larger range stands for the whole range: with a range 1,1,3,2, Cells(2,
        // 2) returns 1,1,3,2. Otherwise the exact lookup of Value and Text would find nothing for
        // the inner cells.
        if (const Range *covering = w->sheet().rangeAt(c, rw))
            rect = covering->rect;
        return Value::ownedObject(rangeCls, new SheetPart(w, rect));
    });
    LB::method(ws, "function Ranges(Left, Top, Right, Bottom: Integer): TRange", [rangeCls](CallContext &, ObjectRef &r, Args &a) {
        // The rectangle is taken as given and not widened to a covering range, unlike in Cells().
        return Value::ownedObject(rangeCls, new SheetPart(worksheetOf(r), rectArgs(a, 0)));
    });
    LB::property(ws, "RangesCount", "Integer", [](CallContext &, ObjectRef &r) {
        return Value(worksheetOf(r)->sheet().rangeCount());
    });
    LB::method(ws, "function RangeByIndex(Index: Integer): TRange", [rangeCls](CallContext &, ObjectRef &r, Args &a) {
        ScriptWorksheet *w = worksheetOf(r);
        const int i = intArg(a[0]);
        if (i < 0 || i >= w->sheet().rangeCount())
            throw ScriptError(QStringLiteral("Индекс диапазона вне границ: %1").arg(i));
        // The part keeps the rectangle and not the index, so it still means the same cells if the
        // numbering of ranges changes later.
        return Value::ownedObject(rangeCls, new SheetPart(w, w->sheet().range(i).rect));
    });
    LB::method(ws, "function Cols(Index: Integer): TColumn", [colCls](CallContext &, ObjectRef &r, Args &a) {
        // Indexes are 0-based, so the last valid column is 16383 and the last valid row 1048575.
        const int i = checked(a[0], 0, kMaxColumns - 1, "номера столбца");
        return Value::ownedObject(colCls, new SheetPart(worksheetOf(r), {}, i));
    });
    LB::method(ws, "function Rows(Index: Integer): TRow", [rowCls](CallContext &, ObjectRef &r, Args &a) {
        const int i = checked(a[0], 0, kMaxRows - 1, "номера строки");
        return Value::ownedObject(rowCls, new SheetPart(worksheetOf(r), {}, i));
    });
    LB::method(ws, "procedure Merge(Left, Top, Right, Bottom: Integer)", [](CallContext &, ObjectRef &r, Args &a) {
        ScriptWorksheet *w = worksheetOf(r);
        // Reports a template sheet before the arguments are examined; Unmerge does the same.
        w->edit();
        const Rect rect = rectArgs(a, 0);
        if (!w->edit().merge(rect))
            throw ScriptError(QStringLiteral("Диапазон пересекает объединённые ячейки"));
        return Value();
    });
    LB::method(ws, "procedure Unmerge(Left, Top, Right, Bottom: Integer)", [](CallContext &, ObjectRef &r, Args &a) {
        ScriptWorksheet *w = worksheetOf(r);
        w->edit();
        w->edit().unmerge(rectArgs(a, 0));
        return Value();
    });
    return b.build();
}

} // namespace

// A wrapper without an editable worksheet is a read-only template sheet. The method is const
// because it changes the worksheet behind the pointer, not the wrapper.
Worksheet &ScriptWorksheet::edit() const {
    if (!m_editable)
        throw ScriptError(QStringLiteral("Лист шаблона нельзя изменить"));
    return *m_editable;
}

std::shared_ptr<const script::Library> templateScriptLibrary() {
    // A function-local static is initialised once, even when several threads make the first call
    // together. Callers share the one constant library.
    static const std::shared_ptr<const script::Library> library = buildLibrary();
    return library;
}

// Empty and Null both clear the cell, so a Null written to a cell reads back as Empty. Boolean,
// integer, double, date and string keep their type; anything else, such as an object, throws.
CellValue toCellValue(const Value &v) {
    switch (v.type()) {
    case script::ValueType::Empty:
    case script::ValueType::Null: return {};
    case script::ValueType::Boolean: return CellValue::boolean(v.rawBool());
    case script::ValueType::Integer: return CellValue::integer(v.rawInt());
    case script::ValueType::Double: return CellValue::number(v.rawDouble());
    case script::ValueType::Date: return CellValue::dateTime(v.rawDouble());
    case script::ValueType::String: return CellValue::string(v.rawString());
    default: break;
    }
    throw ScriptError(QStringLiteral("Значение типа %1 нельзя поместить в ячейку").arg(Value::typeName(v.type())));
}

// The reverse of toCellValue() for the six cell kinds. A date stays a date and does not turn into
// a plain number. A formula kept beside the value is not passed on.
Value fromCellValue(const CellValue &v) {
    switch (v.kind()) {
    case CellValue::Kind::Empty: return {};
    case CellValue::Kind::String: return Value(v.toStringRef());
    case CellValue::Kind::Integer: return Value(static_cast<std::int64_t>(v.toInteger()));
    case CellValue::Kind::Double: return Value(v.toDouble());
    case CellValue::Kind::DateTime: return Value::date(v.toDouble());
    case CellValue::Kind::Boolean: return Value(v.toBool());
    }
    return {};
}

} // namespace platform::report
