/*
 * Declares the form that edits the look of one bar, and the function that runs it. The form is
 * given the bar and a flag for adding, keeps its own working fonts, and reports through Applied()
 * whether settings were applied.
 */
#pragma once
// The settings form of the bar with set-points.
#include "JVMOI.h"

#include <QDialog>

// Forward declarations are enough while the form holds only pointers; code that uses these widgets
// must include their full headers.
class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TBarWithSets;

namespace emo {

class ColorSquare;
class TframePassp;
class TframePasspList;

class TfrmBarWithSetsCfg : public QDialog {
    Q_OBJECT
  public:
    TfrmBarWithSetsCfg(TBarWithSets *bar, bool adding);
    ~TfrmBarWithSetsCfg() override;

    void EnableApply();
    bool ApplySettings();
    bool Applied() const { return applied_; }
    // Both font getters return references into the form, so a font needed after the form is
    // destroyed must be copied.
    const TFont &GridFont() const { return gridFont_; }
    const TFont &CurValFont() const { return curValFont_; }

    TframePassp *framePasspCur;
    TframePasspList *framePasspList;
    QGroupBox *GrpBoxBar;
    QRadioButton *RdBtnBarSmooth, *RdBtnBarStepped;
    QRadioButton *RdBtnBackColorTransp, *RdBtnBackColorUsr;
    ColorSquare *ShpBackColor, *ShpBarColor, *ShpGridColor;
    QPushButton *BtnBackColor, *BtnBarColor, *BtnGridColor;
    QSpinBox *RxSpEdGridWidth, *RxSpEdDec;
    QPushButton *BtnGridFont, *BtnCurValFont;
    QPushButton *BtnOk, *BtnCncl, *BtnApply;

  private:
    void FormShow();
    void BackColorTypeClick();
    void ChooseColor(ColorSquare *square);
    void ChooseFont(TFont &font);

    TBarWithSets *bar_;
    bool adding_;
    bool applied_ = false;
    TFont gridFont_, curValFont_;
};

// Runs the form for the bar; true when settings were applied.
bool ShowBarWithSetsCfg(TBarWithSets *bar, bool adding, int x, int y);

} // namespace emo
