#pragma once
// The workbook model: worksheets of ranges (one cell or a merged area), row and column records,
// page properties, pictures and, on template worksheets, bands. Not thread-safe: one thread at a time.
#include "Platform/Format/Format.h"
#include "Platform/Report/ReportTypes.h"
#include "Platform/Report/Style.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::report {

class Workbook;
class CellIndex;

struct Range {
    Rect rect;
    std::uint32_t style = 0; // into the workbook's style table
    CellValue value;
};

// A row or column record. size -1 = the worksheet's default, 0 = hidden.
struct LineRecord {
    int size = -1; // twips
    bool autoHeight = false;       // rows: sized to their wrapped text by the engine
    bool keepWithNext = false;     // rows: printed with the next row
    bool keepWithPrevious = false; // rows: printed with the previous row
    bool operator==(const LineRecord &) const = default;
};

enum class Orientation { Portrait, Landscape };

struct PageProperties {
    int width = 2100, height = 2970; // tenths of a millimetre, as the page is printed
    int marginLeft = 100, marginTop = 100, marginRight = 100, marginBottom = 100;
    int scalePercent = 100;
    bool fitToPageWidth = false;
    Orientation orientation() const { return width > height ? Orientation::Landscape : Orientation::Portrait; }
    void setOrientation(Orientation o) {
        if (orientation() != o)
            std::swap(width, height);
    }
    bool operator==(const PageProperties &) const = default;
};

struct Picture {
    int column = 0, row = 0;  // anchor cell
    int width = 0, height = 0; // pixels
    QByteArray png;
    bool operator==(const Picture &) const = default;
};

enum class BandOrientation { Horizontal, Vertical };

struct Band {
    QString className; // "TvgrDetailBand" or "TvgrDataBand"
    QString name;      // identifier, unique in the template
    BandOrientation orientation = BandOrientation::Horizontal;
    int start = 0, end = 0; // rows (horizontal) or columns (vertical), 0-based, inclusive
    QString dataSet;        // detail bands
    QString groupBy;        // detail bands: "DataSet.Field" or "Field"; empty = one group
    bool autoSize = false;  // data bands: formed rows sized to their text
    bool operator==(const Band &) const = default;
};

inline const QString kDetailBandClass = QStringLiteral("TvgrDetailBand");
inline const QString kDataBandClass = QStringLiteral("TvgrDataBand");

// True for a name made of letters, digits and '_' that does not begin with a digit.
bool isIdentifier(const QString &name);

struct SheetData;

class Worksheet {
  public:
    Workbook &workbook() const { return *m_owner; }
    int index() const;

    // Component name (identifier, unique in the workbook) and title.
    const QString &name() const;
    bool setName(const QString &name); // false for a non-identifier or a duplicate
    const QString &title() const;
    void setTitle(const QString &title);

    int defaultColumnWidth() const; // twips
    int defaultRowHeight() const;
    void setDefaultColumnWidth(int twips);
    void setDefaultRowHeight(int twips);

    const PageProperties &page() const;
    void setPage(const PageProperties &page);

    // Templates: the script procedure called after this worksheet was formed.
    const QString &afterGenerate() const;
    void setAfterGenerate(const QString &procedure);

    // Row and column records.
    LineRecord row(int index) const;
    LineRecord column(int index) const;
    bool hasRowRecord(int index) const;
    bool hasColumnRecord(int index) const;
    int rowRecordCount() const; // one past the last row with a record
    int columnRecordCount() const;
    void setRow(int index, const LineRecord &record);
    void setColumn(int index, const LineRecord &record);
    void setRowHeight(int index, int twips);
    void setColumnWidth(int index, int twips);
    int rowHeight(int index) const; // own size or the default
    int columnWidth(int index) const;

    // Ranges, in one index-ordered list.
    int rangeCount() const;
    const Range &range(int index) const;
    int rangeIndexAt(int col, int row) const; // -1 when no range covers the cell
    const Range *rangeAt(int col, int row) const;
    int findRange(const Rect &rect) const; // exact rectangle, -1 when none
    // The range of exactly this rectangle, created on demand (a multi-cell rectangle is merged);
    // -1 when the rectangle cuts a merged area.
    int ensureRange(const Rect &rect);
    int ensureCell(int col, int row) { return ensureRange(Rect::cell(col, row)); }
    std::vector<int> mergedRangesMeeting(const Rect &rect) const;
    // Last used column and row (-1 when empty).
    int lastColumn() const;
    int lastRow() const;

    // Values and styles.
    void setValue(int rangeIndex, const CellValue &value);
    void setCellValue(int col, int row, const CellValue &value);
    const Style &style(int rangeIndex) const;
    void setStyle(int rangeIndex, const Style &style);
    void setStyleIndex(int rangeIndex, std::uint32_t styleIndex);
    // Changes the style of every cell of the rectangle, creating ranges for empty cells.
    void modifyStyle(const Rect &rect, const std::function<void(Style &)> &change);
    // What the styles of the cells of the rectangles share (empty cells count with the default style).
    StyleSummary summarizeStyles(const std::vector<Rect> &rects) const;
    // The range's text (what was entered, or its formula) and its displayed text.
    QString text(int rangeIndex) const;
    QString displayText(int rangeIndex) const;

    // Structure.
    void insertRows(int at, int count);
    void deleteRows(int at, int count);
    void insertColumns(int at, int count);
    void deleteColumns(int at, int count);
    bool merge(const Rect &rect);   // false when the rectangle cuts a merged area
    void unmerge(const Rect &rect); // every merged area meeting the rectangle keeps its top-left cell
    void autoFitRows(int first, int last);
    void autoFitColumns(int first, int last);

    // Pictures (any image format Qt reads is stored as PNG).
    const std::vector<Picture> &pictures() const;
    bool addPicture(int col, int row, const QByteArray &imageBytes, int width = -1, int height = -1);
    void clearPictures();

    // Bands (template worksheets).
    const std::vector<Band> &bands() const;
    int horizontalBandCovering(int top, int bottom) const; // index, -1 when none
    int verticalBandCovering(int left, int right) const;
    // The horizontal band covering the rows, else the vertical band covering the columns.
    int bandCovering(const Rect &selection) const;
    void setBandDataSet(int bandIndex, const QString &dataSet);
    void setBandGroupBy(int bandIndex, const QString &groupBy);
    void setBandAutoSize(int bandIndex, bool autoSize);
    void setBandExtent(int bandIndex, int start, int end);
    void removeBand(int bandIndex);

    // Low-level access for the engine, documents and writers.
    const SheetData &data() const { return *m_data; }

  private:
    friend class Workbook;
    friend class Template;
    friend struct SheetAccess;
    Worksheet(Workbook *owner, std::shared_ptr<SheetData> data);
    SheetData &edit(); // detaches shared data
    void insertLines(bool rows, int at, int count);
    void deleteLines(bool rows, int at, int count);
    void changed();
    void detach();

    Workbook *m_owner;
    std::shared_ptr<SheetData> m_data;
};

// A workbook: an ordered list of worksheets, the active one, the style table and the formatting
// context. Copies are cheap: the data is shared until one side changes it.
class Workbook {
  public:
    enum class Kind { Workbook, Template };

    Workbook();
    explicit Workbook(Kind kind);
    Workbook(const Workbook &other);
    Workbook &operator=(const Workbook &other);
    virtual ~Workbook();

    Kind kind() const { return m_kind; }

    int worksheetCount() const { return static_cast<int>(m_sheets.size()); }
    Worksheet &worksheet(int index) { return *m_sheets.at(static_cast<std::size_t>(index)); }
    const Worksheet &worksheet(int index) const { return *m_sheets.at(static_cast<std::size_t>(index)); }
    Worksheet *findWorksheet(const QString &name);
    Worksheet &addWorksheet();
    Worksheet &insertWorksheet(int index);
    void removeWorksheet(int index);
    int activeWorksheet() const { return m_active; }
    void setActiveWorksheet(int index);
    virtual void clear();

    StyleTable &styles();
    const StyleTable &styles() const { return *m_styles; }

    const format::FormatSettings &formatSettings() const { return m_format; }
    void setFormatSettings(const format::FormatSettings &settings) { m_format = settings; }

    // Change notification: once per outermost update bracket, or at once outside a bracket.
    int addChangeListener(std::function<void()> listener);
    void removeChangeListener(int id);
    void beginUpdate();
    void endUpdate();
    bool updating() const { return m_updateDepth > 0; }

    class UpdateGuard {
      public:
        explicit UpdateGuard(Workbook &wb) : m_wb(wb) { m_wb.beginUpdate(); }
        ~UpdateGuard() { m_wb.endUpdate(); }
        UpdateGuard(const UpdateGuard &) = delete;
        UpdateGuard &operator=(const UpdateGuard &) = delete;

      private:
        Workbook &m_wb;
    };

    void noteChanged();

  protected:
    QString nextWorksheetName() const;
    void copyFrom(const Workbook &other);

  private:
    friend class Worksheet;
    friend struct SheetAccess;
    Kind m_kind = Kind::Workbook;
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    int m_active = -1;
    std::shared_ptr<StyleTable> m_styles;
    format::FormatSettings m_format;
    std::vector<std::pair<int, std::function<void()>>> m_listeners;
    int m_nextListener = 1;
    int m_updateDepth = 0;
    bool m_pending = false;
};

} // namespace platform::report
