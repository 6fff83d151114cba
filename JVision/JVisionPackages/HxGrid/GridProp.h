#pragma once
// The table's property window THxGridPropForm: the template with its cells and terms, the table's
// appearance and menu, the default display of analog and discrete parameters, the alarm blink and
// the template's script. Apply writes everything into the table and forms it again.
#include "GridMain.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolBar;

namespace platform::report {
class ScriptEdit;
}
namespace platform {
class FindDialog;
}

class THxGridPropForm : public QDialog {
    Q_OBJECT
  public:
    explicit THxGridPropForm(QWidget *parent = nullptr);
    ~THxGridPropForm() override;

    void InitForm(int left, int top, bool isNew, THxGrid *grid);
    void Apply();
    // The term editor on the selected template cell.
    void TermActionExecute();
    // Terms of one or several passports from the selected cell on.
    void MultiTermActionExecute();
    // The selected rows' height or columns' width in pixels through the integer input.
    void RowHeightActionExecute();
    void ColumnWidthActionExecute();
    // The report layer's cell-properties dialog on the selected rectangles.
    void CellFormatActionExecute();
    // The style of the selection: bold, italic, underline (0, 1, 2) set to the action's new check
    // state; alignment 1 to 3.
    void ToggleFont(int which);
    void Align(int hAlign);
    // Merges the selection, or splits it when it is merged.
    void UnionActionExecute();
    // The template view's clipboard; false when nothing was done (a refused paste says why).
    bool CutActionExecute();
    bool CopyActionExecute();
    bool PasteActionExecute();
    // Find and replace on the template's active worksheet (searching down).
    void FindActionExecute(bool replace);
    bool FindNext();
    void ReplaceOne();
    int ReplaceAll();
    // Enables the template actions and sets the check actions from the selection.
    void UpdateActions();
    platform::FindDialog *Finder = nullptr;
    bool Applied() const { return applied_; }

    QToolBar *ToolBar;
    QTabWidget *PageControl;
    QWidget *TemplateTabSheet, *OptionsTabSheet, *ParamsOptionsTabSheet;
    platform::report::Template Template;
    platform::report::WorkbookGrid *TemplateGrid;
    // A table of its own holding the window's current parameter options: the term editor and the
    // term decoding start from them.
    THxGrid *TermTable;
    QCheckBox *BorderCheckBox, *NoScrollCheckBox, *ColsVisibleCheckBox, *RowsVisibleCheckBox, *MenuCheckBox,
        *InfoCheckBox, *WriteCheckBox, *PrintCheckBox, *ExcelCheckBox, *HtmlCheckBox, *UseScriptCheckBox;
    QLineEdit *Err43Edit, *ZeroTextEdit, *OneTextEdit;
    QRadioButton *AlarmBkRadio, *AlarmFontRadio, *NoAlarmRadio, *HorizRadio, *VertRadio, *BlinkBkRadio, *BlinkTextRadio;
    QCheckBox *HistogCheckBox, *HexCheckBox, *ShowAlarmCheckBox;
    QSpinBox *HexSpin;
    QLabel *HexLabel;
    platform::report::ScriptEdit *ScriptEditor;
    QPushButton *OKBitBtn, *CancelBitBtn, *ApplyBitBtn;

    QAction *TermAction, *MultiTermAction, *AddRowAction, *AddColumnAction, *DeleteRowsAction, *DeleteColumnsAction,
        *RowHeightAction, *ColumnWidthAction, *CellFormatAction, *BoldAction, *ItalicAction, *UnderlineAction,
        *LeftAction, *CenterAction, *RightAction, *UnionAction, *FindAction, *ReplaceAction, *PasteAction,
        *CopyAction, *CutAction;
    // The template view's pop-up menu.
    QMenu *AdjustMenu;

    // The colour buttons and panels by their tags (11 and 12 are the header fonts' panels, which
    // have no button of their own), each with its panel's colour.
    struct ColorSlot {
        int tag;
        QPushButton *button;
        QFrame *panel;
        int32_t color;
    };
    std::vector<ColorSlot> Colors;
    ColorSlot *slot(int tag);
    QPushButton *ColsFontButton, *RowsFontButton;
    TFont ColsFont, RowsFont;
    void ColorClick(int tag);
    void FontClick(bool columns);

  protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

  private:
    void changed();
    QAction *fontAction(int which) const;
    void setFontStyle(int which, bool on);
    void menuRules();
    void barRules();
    // The colours to the template view, the parameter options to the term table.
    void applyEditorColors();
    void applyViewOptions();
    void applyTermOptions(THxGrid &g);
    void cancel();
    THxGrid *grid_ = nullptr;
    bool new_ = false;
    bool applied_ = false;
    bool loading_ = false;
    // The template or its script was changed in the window.
    bool templateEdited_ = false;
    TPasspHead lastHead_{0, 0, 0, 0};
};
