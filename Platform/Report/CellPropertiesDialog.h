#pragma once
// The cell-properties dialog: value format (categories, the registry's formats, adding and
// deleting the user's formats), alignment and wrap, font, borders and fill, applied to the
// selection rectangles of a worksheet. Only what the user changed is applied, in one update bracket;
// an attribute the selection does not share starts undefined and stays as each cell has it.
#include "Platform/Report/Workbook.h"

#include <QDialog>
#include <QPushButton>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace platform::report {

// A button showing a colour; a click offers the colour dialog. Colours are TColor values.
class ColorButton : public QPushButton {
    Q_OBJECT
  public:
    explicit ColorButton(QWidget *parent = nullptr);
    TColor color() const { return m_color; }
    void setColor(TColor c);

  signals:
    void colorChanged(platform::color::TColor c);

  private:
    void choose();
    TColor m_color = color::clBlack;
};

class CellPropertiesDialog : public QDialog {
    Q_OBJECT
  public:
    CellPropertiesDialog(Worksheet &worksheet, std::vector<Rect> rects, QWidget *parent = nullptr);

    // Writes what was changed to the rectangles (OK does it).
    void apply();
    void accept() override;

    // The value-format page.
    FormatCategory category() const;
    QString formatMask() const;
    // Registers the mask of the format edit as a user format of the chosen category.
    bool addUserFormat();
    // Unregisters the chosen user format (built-in formats stay).
    bool deleteUserFormat();

  signals:
    void formatAdded(platform::report::FormatCategory category, const QString &mask);
    void formatDeleted(platform::report::FormatCategory category, const QString &mask);

  private:
    QWidget *numberPage(const StyleSummary &s);
    QWidget *alignmentPage(const StyleSummary &s);
    QWidget *fontPage(const StyleSummary &s);
    QWidget *borderPage();
    QWidget *fillPage(const StyleSummary &s);
    void fillFormats(const QString &select);
    void updateSample();
    void updateFormatButtons();
    void borderPreset(int preset);

    Worksheet &m_ws;
    std::vector<Rect> m_rects;
    bool m_loading = true;
    // What the user touched.
    bool m_format = false, m_hAlign = false, m_vAlign = false, m_fontName = false, m_fontSize = false,
         m_fontColor = false, m_fillColor = false, m_fillPattern = false;

    QListWidget *m_categories, *m_formats;
    QLineEdit *m_mask;
    QLabel *m_sample;
    QPushButton *m_add, *m_delete;
    QComboBox *m_hAlignBox, *m_vAlignBox;
    QCheckBox *m_wrap;
    QComboBox *m_fontNameBox, *m_fontSizeBox;
    QCheckBox *m_bold, *m_italic, *m_underline, *m_strike;
    ColorButton *m_fontColorButton;
    QCheckBox *m_edges[6]; // left, top, right, bottom, inner vertical, inner horizontal
    QComboBox *m_lineStyle;
    QSpinBox *m_lineWidth;
    ColorButton *m_lineColor;
    QCheckBox *m_noFill;
    ColorButton *m_fillColorButton;
    QComboBox *m_patternBox;
};

// Runs the dialog modally on the worksheet's rectangles; true when applied.
bool editCellProperties(Worksheet &worksheet, const std::vector<Rect> &rects, QWidget *parent = nullptr);

} // namespace platform::report
