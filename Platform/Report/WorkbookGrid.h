#pragma once
// The spreadsheet view and editor of a workbook or a template: column and row headers, band header
// strips for templates, selection of several rectangles, point information, an in-place editor and
// a formula panel, row and column edits, merges, style setters and the layer's own clipboard format.
// Only the visible cells are drawn (no widget per cell), so the cost of a screen does not depend on
// where it is. The grid keeps rectangles, never range indexes, across edits made under it, and reads
// the ranges again after each update bracket of the workbook.
#include "Platform/Report/SheetGeometry.h"
#include "Platform/Report/Template.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <vector>

class QLineEdit;
class QMimeData;
class QPlainTextEdit;

namespace platform::report {

class WorksheetTabs;

// The layer's own clipboard format: a document of the copied ranges (at most 16 MiB when read).
inline const QString kRangesMimeType = QStringLiteral("application/x-veran-report-ranges");
inline constexpr qsizetype kMaxClipboardDocument = 16 * 1024 * 1024;

// The ranges of a rectangle as a document of one worksheet, their rectangles relative to its corner.
QByteArray rangesDocument(const Worksheet &ws, const Rect &rect);
// Writes a ranges document at (col, row), in one update bracket; the area written goes into
// 'written'. A damaged, foreign or oversized document, or one that would reach past the sheet's
// limits, is refused whole with the reason.
bool pasteRangesDocument(Worksheet &ws, int col, int row, const QByteArray &document, Rect *written = nullptr,
                         QString *error = nullptr);

class WorkbookGrid : public QAbstractScrollArea {
    Q_OBJECT
  public:
    enum class PointKind { None = 0, Cell = 1, SelectionBorder = 2, ColumnHeader = 3, RowHeader = 4, BandHeader = 5 };
    struct PointInfo {
        PointKind kind = PointKind::None;
        Rect rect{-1, -1, -1, -1}; // the cell, or the range covering it (cells and the selection border)
        int rangeIndex = -1;       // the range there, -1 for an empty cell
        int column = -1, row = -1; // headers and cells
        int band = -1;             // band headers: the band's index on the active worksheet
    };

    explicit WorkbookGrid(QWidget *parent = nullptr);
    ~WorkbookGrid() override;

    // Binding: a workbook, or a template (its bands are shown). Not owned: it must outlive the
    // binding or be unbound with nullptr.
    void setWorkbook(Workbook *workbook);
    Workbook *workbook() const { return m_workbook; }
    Template *templ() const;
    int activeWorksheet() const { return m_sheet; }
    void setActiveWorksheet(int index);
    Worksheet *activeSheet() const;

    // Look.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    bool columnHeadersVisible() const { return m_colHeaders; }
    void setColumnHeadersVisible(bool visible);
    bool rowHeadersVisible() const { return m_rowHeaders; }
    void setRowHeadersVisible(bool visible);
    TColor columnHeaderColor() const { return m_colHeaderColor; }
    void setColumnHeaderColor(TColor c);
    TColor columnHeaderGridColor() const { return m_colHeaderGrid; }
    void setColumnHeaderGridColor(TColor c);
    TColor rowHeaderColor() const { return m_rowHeaderColor; }
    void setRowHeaderColor(TColor c);
    TColor rowHeaderGridColor() const { return m_rowHeaderGrid; }
    void setRowHeaderGridColor(TColor c);
    const QFont &columnHeaderFont() const { return m_colFont; }
    void setColumnHeaderFont(const QFont &font);
    const QFont &rowHeaderFont() const { return m_rowFont; }
    void setRowHeaderFont(const QFont &font);
    TColor gridColor() const { return m_gridColor; }
    void setGridColor(TColor c);
    TColor backgroundColor() const { return m_background; }
    void setBackgroundColor(TColor c);
    bool hasBorder() const { return m_border; }
    void setBorder(bool on);
    bool scrollBarsVisible() const { return m_scrollBars; }
    void setScrollBarsVisible(bool visible);
    bool formulaPanelVisible() const { return m_formulaVisible; }
    void setFormulaPanelVisible(bool visible);
    bool usedAreaMarksVisible() const { return m_usedMarks; }
    void setUsedAreaMarksVisible(bool visible);
    bool worksheetTabsVisible() const { return m_tabsWanted; }
    void setWorksheetTabsVisible(bool visible);

    // Pixel geometry at 96 dpi. Positions are from the sheet's corner (column 0, row 0); the cells
    // start in the viewport after the band strips and the headers.
    int columnHeaderHeight() const;
    int rowHeaderWidth() const;
    int bandStripWidth() const;  // left of the row headers (horizontal bands)
    int bandStripHeight() const; // above the column headers (vertical bands)
    QPoint cellsOrigin() const;  // viewport position of the first visible cell's corner
    long long columnPosition(int col) const;
    long long rowPosition(int row) const;
    // Columns 0 to the last used column and rows 0 to the last used row.
    QSize usedAreaSize() const;
    // A rectangle of cells in viewport coordinates (empty when it lies outside the scroll position).
    QRect cellRect(const Rect &rect) const;
    int firstVisibleRow() const;
    int firstVisibleColumn() const;
    void scrollTo(int column, int row);

    // Selection: rectangles in order, the last one current. (-1, -1, -1, -1) clears it.
    const std::vector<Rect> &selection() const { return m_selection; }
    Rect lastSelection() const;
    void setSelection(const Rect &rect);
    void setSelection(const std::vector<Rect> &rects);
    void addSelection(const Rect &rect);
    void clearSelection() { setSelection(Rect{-1, -1, -1, -1}); }
    // The text of the range at the last selection's corner (what the formula panel shows).
    QString selectedText() const;
    StyleSummary selectionStyle() const;

    PointInfo pointInfo(QPoint viewportPos) const;

    // In-place editing: the typed text is stored as the cell's string value.
    bool isEditing() const { return m_editing; }
    QString editorText() const;
    void setEditorText(const QString &text);
    QPlainTextEdit *editor() const { return m_editor; }
    QLineEdit *formulaPanel() const { return m_formula; }
    bool beginEdit(const QString &initial = QString(), bool replace = false);
    void endEdit(bool keep);

    // Rows and columns (each in one update bracket).
    void insertRow();
    void insertColumn();
    void deleteRows();
    void deleteColumns();
    // Heights and widths in twips of the selected rows and columns; -1 when they differ or nothing is selected.
    int selectedRowsHeight() const;
    void setSelectedRowsHeight(int twips);
    int selectedColumnsWidth() const;
    void setSelectedColumnsWidth(int twips);
    void autoFitRows();
    void autoFitColumns();

    // Merges and styles of the selection.
    bool mergeSelection();
    void unmergeSelection();
    bool isSelectionMerged() const;
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setHorizontalAlignment(int hAlign);
    // Any change of the selection's styles, in one bracket.
    void modifySelectionStyle(const std::function<void(Style &)> &change);

    // The layer's own clipboard format.
    bool canCut() const;
    bool canCopy() const;
    bool canPaste() const;
    bool copy();
    bool cut();
    bool paste(QString *error = nullptr);
    // Empties the ranges lying wholly inside the area (values and styles; merged areas inside it
    // are split first), in one update bracket: what cut leaves behind.
    void clearCells(const Rect &area);

  signals:
    void selectionChanged();
    void activeWorksheetChanged(int index);
    // A text typed in place (or in the formula panel) was stored; the host decides word wrap.
    void inplaceEditValueSet(const platform::report::Rect &rect, const QString &text, bool askWordWrap);
    void bandDoubleClicked(int worksheet, int band);
    void cellPropertiesRequested();
    // Drag and drop over the cells, with viewport coordinates; set *accept to take the drag.
    void dragMoved(const QPoint &pos, const QMimeData *data, bool *accept);
    void dropped(const QPoint &pos, const QMimeData *data);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

  private:
    struct BandStrip {
        int band;
        int level;
    };
    void workbookChanged();
    void refresh(); // geometry, scroll ranges, tabs, formula panel, repaint
    void layoutChrome();
    void updateScrollRanges();
    void updateFormulaPanel();
    void rebuildTabs();
    const SheetGeometry &geometry() const;
    void computeBands() const;
    int levels(BandOrientation o) const;
    Rect expandToMerges(const Rect &r) const;
    Rect cellAt(QPoint viewportPos, bool *inCells) const;
    Rect clampToUsed(const Rect &r) const;
    void selectFromMouse(QPoint pos, Qt::KeyboardModifiers mods, bool extend);
    void moveCursor(int dc, int dr, bool extend);
    void storeText(const Rect &rect, const QString &text);
    void placeEditor();
    void paintHeaders(QPainter &p);
    void paintBands(QPainter &p);
    void shiftSelection(bool rows, int at, int count, bool inserted);
    void emitSelection();

    Workbook *m_workbook = nullptr;
    int m_listener = 0;
    int m_sheet = -1;
    bool m_readOnly = false;
    bool m_colHeaders = true, m_rowHeaders = true;
    TColor m_colHeaderColor, m_colHeaderGrid, m_rowHeaderColor, m_rowHeaderGrid;
    QFont m_colFont, m_rowFont;
    TColor m_gridColor, m_background;
    bool m_border = true, m_scrollBars = true, m_formulaVisible = false, m_usedMarks = true, m_tabsWanted = true;
    mutable SheetGeometry m_geometry;
    mutable bool m_geometryValid = false;
    mutable std::vector<BandStrip> m_hBands, m_vBands;
    mutable bool m_bandsValid = false;
    std::vector<Rect> m_selection;
    int m_anchorCol = 0, m_anchorRow = 0;
    enum class Drag { None, Cells, Columns, Rows } m_drag = Drag::None;
    bool m_editing = false;
    Rect m_editRect{-1, -1, -1, -1};
    int m_editSheet = -1;
    QPlainTextEdit *m_editor;
    QLineEdit *m_formula;
    WorksheetTabs *m_tabs;
    bool m_inBracket = false;
};

} // namespace platform::report
