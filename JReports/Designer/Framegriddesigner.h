#pragma once
// TfrmGridDesigner: the editor of a template or a formed workbook. The grid with a two-row tool
// bar (rows and columns, sizes, bands, cell format; styles, merge, find and replace, page set-up,
// script), a context menu over the worksheet, the clipboard in plain text and the grid's own form,
// and the find and replace dialogs. The look-ups of the cell under a point serve the algorithms'
// drops.
#include "Platform/Report/ReportTypes.h"

#include <QWidget>
#include <functional>

class QAction;
class QActionGroup;
class QKeyEvent;
class QMenu;
class QToolBar;

namespace platform {
class FindDialog;
}
namespace platform::report {
class Workbook;
class Worksheet;
class WorkbookGrid;
enum class FormatCategory : std::uint8_t;
} // namespace platform::report

namespace jreports {

// True when the point lies inside a cell of the worksheet or on the selection's border; the
// selection then becomes that cell (or merged area). Otherwise false, the selection unchanged.
bool CellHasItemAt(platform::report::WorkbookGrid &grid, int x, int y);
// The range index of the cell (or merged area) at the point on the grid's worksheet, created on
// demand for an empty cell; -1 when no cell lies there.
int CellItemAt(platform::report::WorkbookGrid &grid, int x, int y);

// The detail-band dialog of the algorithms ("Вставить DetailBand"); the program sets it.
extern std::function<int()> DetailBandDialog;

// The plain text of a rectangle: TAB between columns, CR LF between rows; a merged area's text
// once, at its top-left cell, when it lies inside the rectangle.
QString SelectionPlainText(const platform::report::Worksheet &ws, const platform::report::Rect &rect);

// What writing a text into cells at (col, row) would cover: the number of lines and the highest
// field index (-1 when no field is written).
struct TextPasteExtent {
    int lines = 0;
    int lastField = -1;
};
TextPasteExtent MeasureTextPaste(const QString &text);
// Writes the lines (CR LF, CR or LF) and their TAB-separated fields as string values from
// (col, row), in one update bracket. False, with the reason and nothing written, when the text
// would reach past the worksheet's limits; 'written' gets the area the selection should take.
bool PasteTextIntoCells(platform::report::Worksheet &ws, int col, int row, const QString &text,
                        platform::report::Rect *written, QString *error);
// The text with every occurrence of 'find' replaced (letter case ignored unless matchCase).
QString ReplacedText(const QString &text, const QString &find, const QString &replacement, bool matchCase);
// The index of the first range after 'from' (all from the first when 'from' is -1) whose text
// holds the pattern; -1 when none.
int FindRangeText(const platform::report::Worksheet &ws, int from, const QString &pattern, bool matchCase);
// Every range's text with the replacements; the number of ranges changed.
int ReplaceAllText(platform::report::Worksheet &ws, const QString &find, const QString &replacement, bool matchCase);

class TfrmGridDesigner : public QWidget {
    Q_OBJECT
  public:
    explicit TfrmGridDesigner(QWidget *parent = nullptr);
    ~TfrmGridDesigner() override;

    // The frame allows changes; the host sets it and calls ApplyEditMode.
    bool EditMode = false;
    // The tool bar shown exactly in edit mode with a worksheet; the grid read-only outside it.
    void ApplyEditMode();
    void UpdateEditState() { ApplyEditMode(); }
    // Binds the grid (nullptr unbinds) and shows its first worksheet.
    void SetWorkbook(platform::report::Workbook *workbook);
    // The enabling rules of the actions.
    void UpdateActions();

    // The buttons follow the selection's styles and merge.
    void vgrWorkbookGridSelectionChange();
    // The user formats of the cell format dialog kept in AddedFormats.
    void vgrCellPropertiesDialogAddFormat(platform::report::FormatCategory category, const QString &format);
    void vgrCellPropertiesDialogDeleteFormat(platform::report::FormatCategory category, const QString &format);

    // The operations behind the buttons and actions.
    void InsertRow();
    void InsertColumn();
    void DeleteRows();
    void DeleteColumns();
    void RowHeight();
    void ColumnWidth();
    void AddDetailBand();
    void AddDataBand();
    void CellsFormat();
    void SetFontFlag(int flag, bool on); // 0 bold, 1 italic, 2 underline
    void AlignmentClick(QAction *button);
    void MergeClick();
    void Find();
    void Replace();
    void PageSetup();
    void AutoRowHeight();
    void AutoColumnWidth();
    void Cut();
    void Copy();
    void Paste();
    // The find-next command of both dialogs, the replace and replace-all commands.
    void FindNext(platform::FindDialog *dialog);
    void ReplaceOne();
    void ReplaceAll();

    // The designer's clipboard keys (Ctrl+X; Ctrl+C, Ctrl+Insert; Ctrl+V, Shift+Insert; Ctrl+1),
    // nothing while a cell is edited in place; true when the key was one of them (consumed).
    bool DesignerKey(QKeyEvent *key);

    // The context menu while the right button is pressed on the worksheet, else nullptr.
    QMenu *AttachedMenu() const { return menuAttached_ ? PpMenuGrid : nullptr; }

    platform::report::WorkbookGrid *vgrWorkbookGrid;
    QWidget *ToolBar; // both rows
    QToolBar *ToolBarRow1, *ToolBarRow2;
    QAction *TlBtnRowInsert, *TlBtnColInsert, *TlBtnRowHeight, *TlBtnColWidth, *TlBtnAddDetailBand, *TlBtnAddDataBand,
        *SepBands;
    QAction *TlBtnBold, *TlBtnItalic, *TlBtnUnderline, *TlBtnAlignLeft, *TlBtnAlignCenter, *TlBtnAlignRight,
        *TlBtnMerge, *TlBtnPageSetup, *TlBtnScript;
    QActionGroup *AlignGroup;
    QAction *actDelRow, *actDelCol, *actCellsFormat, *actFind, *actReplace, *actCut, *actCopy, *actPaste, *actAutoRowH,
        *actAutoColW;
    QMenu *PpMenuGrid;
    platform::FindDialog *FindDlg, *ReplaceDlg;

  signals:
    // After the frame's own handling of a selection change.
    void selectionChanged();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    platform::report::Worksheet *sheet() const;
    void popupMenu(const QPoint &viewportPos);
    bool menuAttached_ = false;
};

} // namespace jreports
