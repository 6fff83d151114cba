#pragma once
// What a template script reaches: the two worksheet objects the engine passes and the pure
// built-ins of the template library. Cells, columns and rows are counted from 0, as in the model;
// sizes are twips; colours are TColor values.
//
//   Worksheet: Name, Title, Dimensions (Left, Top, Right, Bottom of the used cells, -1 when none),
//              Cells(Col, Row), Ranges(Left, Top, Right, Bottom), RangesCount, RangeByIndex(I),
//              Cols(I).Width, Rows(I).Height (0 hides), Merge(L, T, R, B), Unmerge(L, T, R, B)
//   Range:     Value, Text, DisplayText, Left, Top, Right, Bottom, Font (Name, Size, Bold, Italic,
//              Underline, StrikeOut, Color), FillColor, FillPattern, HorzAlign, VertAlign, WordWrap,
//              DisplayFormat, Borders(Edge) (Style, Color, Width)
//
// A template worksheet reads only: every change through it is an error the script sees.
#include "Platform/Report/ReportTypes.h"
#include "Platform/Script/Library.h"
#include "Platform/Script/Value.h"

#include <QObject>
#include <memory>

namespace platform::report {

class Worksheet;

// The template library: the standard functions of the template profile, the colour constants and
// the worksheet classes. Built once, read only, shared by every interpreter on every thread.
std::shared_ptr<const script::Library> templateScriptLibrary();

// A worksheet as a script object; the host deletes it when its call ends, and objects the script
// kept from it then read as freed.
class ScriptWorksheet : public QObject {
  public:
    ScriptWorksheet(const Worksheet *readOnly, Worksheet *editable)
        : m_sheet(editable ? editable : readOnly), m_editable(editable) {}
    const Worksheet &sheet() const { return *m_sheet; }
    // The worksheet to change; a script error for a template worksheet.
    Worksheet &edit() const;
    bool readOnly() const { return m_editable == nullptr; }

  private:
    const Worksheet *m_sheet;
    Worksheet *m_editable;
};

// The value of a script for a cell, and back. Objects and arrays do not go into cells.
CellValue toCellValue(const script::Value &value);
script::Value fromCellValue(const CellValue &value);

} // namespace platform::report
