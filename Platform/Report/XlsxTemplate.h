#pragma once
// Fills an .xlsx template in place of spreadsheet automation: the template's first sheet is copied
// once per report sheet with sheet-scoped copies of its defined names, the cells those names
// address are written, and the new book holds the report sheets only.
#include <memory>
#include <string>
#include <variant>

namespace platform::report {

using XlsxCellValue = std::variant<double, std::string>; // text in UTF-8

class XlsxTemplate {
  public:
    XlsxTemplate();
    ~XlsxTemplate();
    XlsxTemplate(const XlsxTemplate &) = delete;
    XlsxTemplate &operator=(const XlsxTemplate &) = delete;

    // Reads the template package; false with the reason in error.
    bool open(const std::string &path, std::string &error);
    // A copy of the template's first sheet at the end of the report sheets; its index.
    int addSheetFromFirst(const std::string &name);
    // Removes a report sheet (later sheets move up by one).
    void removeSheet(int index);
    int sheetCount() const;
    // Writes cell (row, col), 1-based, relative to the first cell of a defined name of the first
    // sheet; false when the sheet has no such name. A formula in the cell is replaced.
    bool setCell(int sheet, const std::string &rangeName, int row, int col, const XlsxCellValue &value);
    // Writes the book of report sheets (at least one); false with the reason in error.
    bool save(const std::string &path, std::string &error) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace platform::report
