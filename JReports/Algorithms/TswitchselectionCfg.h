#pragma once
// The configuration dialog of the switch-state sampling: the common pages, one settings panel per
// parameter row (which changes give rows, their texts, marking colour and font, group text) and
// the columns the marking covers; and the colour button it uses.
#include "AlgDialogs.h"
#include "Tswitchselection.h"

#include <QToolButton>
#include <memory>
#include <vector>

class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace jreports {

// A colour button with the sixteen standard colours, "Другой..." and "Прозрачный" (none).
class TColorToolButton : public QToolButton {
    Q_OBJECT
  public:
    explicit TColorToolButton(QWidget *parent = nullptr);
    int32_t SelectedColor() const { return color_; }
    void SetSelectedColor(int32_t color);
    // The menu's choices: the sixteen colours, then "Другой...", then "Прозрачный".
    void Choose(int32_t color);
  signals:
    void ColorSelected(int32_t color);

  private:
    void chooseOther();
    int32_t color_ = kNoColor;
};

class TfrmSwitchSelectionCfg : public TAlgDialog {
    Q_OBJECT
  public:
    TfrmSwitchSelectionCfg(TSwitchSelection &algorithm, bool adding, QWidget *parent = nullptr);

    TSwitchSelection &Alg;
    QGroupBox *GrpBoxParamCfg, *GrpBoxText, *GrpBoxMarkRowsCfg;
    QCheckBox *ChBoxIgnoreErrors, *ChBoxOutOnLeadingEdge, *ChBoxOutOnFallingEdge, *ChBoxOutOnFromError,
        *ChBoxOutOnToError, *ChBoxMarkColor, *ChBoxMarkFont;
    QLineEdit *EdTxtLeadingEdge, *EdTxtFallingEdge, *EdTxtFromError, *EdTxtToError, *EdGrpText;
    TColorToolButton *vgrColorBtn;
    QPushButton *BtnFont;
    QLabel *StTxtExample, *LblGrpText, *LblBegPos, *LblEndPos;
    QRadioButton *RdBtnMarkAllRows, *RdBtnMarkPartRows;
    QSpinBox *RxSpEdBegPos, *RxSpEdEndPos;
    // The font dialog of BtnFont (tests answer it): the font chosen, or none for Cancel.
    std::function<std::optional<TRowFontMarker>(const TRowFontMarker &)> FontDlg;

    void FormShow();
    void BtnOkClick();
    // The settings of a row (null for a row without).
    TSSCfgParam *RowSettings(QTreeWidgetItem *row) const;
    TSSCfgParam *SelectedSettings() const;
    void ShowParamSettings(const TSSCfgParam &s);
    void StoreParamSettings(TSSCfgParam &s);
    void UpdateExample(const TSSCfgParam &s);
    void ChBoxIgnoreErrorsClick();
    void BtnFontClick();

  private:
    void attachSettings(QTreeWidgetItem *row, const TSSCfgParam *from);
    void currentRowChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void storeSelected();
    std::vector<std::unique_ptr<TSSCfgParam>> pool_;
    bool showing_ = false;
};

} // namespace jreports
