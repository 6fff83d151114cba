#pragma once
// The table's property window THxGridPropForm: the template with its cells and terms, the table's
// appearance and menu, the default display of analog and discrete parameters, the alarm blink and
// the template's script. Apply writes everything into the table and forms it again.
#include "GridMain.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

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
    // The style of the selection: bold, italic, underline (0, 1, 2) toggled, alignment 1 to 3.
    void ToggleFont(int which);
    void Align(int hAlign);
    // Merges the selection, or splits it when it is merged.
    void UnionActionExecute();
    // Find and replace on the template's active worksheet (searching down).
    void FindActionExecute(bool replace);
    bool FindNext();
    void ReplaceOne();
    int ReplaceAll();
    platform::FindDialog *Finder = nullptr;
    bool Applied() const { return applied_; }

    QTabWidget *PageControl;
    platform::report::Template Template;
    platform::report::WorkbookGrid *TemplateGrid;
    QCheckBox *BorderCheckBox, *NoScrollCheckBox, *ColsVisibleCheckBox, *RowsVisibleCheckBox, *MenuCheckBox,
        *InfoCheckBox, *WriteCheckBox, *PrintCheckBox, *ExcelCheckBox, *HtmlCheckBox, *UseScriptCheckBox;
    QLineEdit *Err43Edit, *ZeroTextEdit, *OneTextEdit;
    QRadioButton *AlarmBkRadio, *AlarmFontRadio, *NoAlarmRadio, *HorizRadio, *VertRadio, *BlinkBkRadio, *BlinkTextRadio;
    QCheckBox *HistogCheckBox, *HexCheckBox, *ShowAlarmCheckBox;
    QSpinBox *HexSpin;
    platform::report::ScriptEdit *ScriptEditor;
    QPushButton *OKBitBtn, *CancelBitBtn, *ApplyBitBtn;

  protected:
    void mousePressEvent(QMouseEvent *event) override;

  public:
    // The colour buttons by their tags (1 to 14 but 11 and 12, which are the header fonts' colours),
    // each with its panel's colour.
    struct ColorSlot {
        int tag;
        QPushButton *button;
        QFrame *panel;
        int32_t color;
    };
    std::vector<ColorSlot> Colors;
    QPushButton *ColsFontButton, *RowsFontButton;
    TFont ColsFont, RowsFont;
    void ColorClick(int tag);
    void FontClick(bool columns);

  private:
    void changed();
    THxGrid *grid_ = nullptr;
    bool new_ = false;
    bool applied_ = false;
    TPasspHead lastHead_{0, 0, 0, 0};
};
