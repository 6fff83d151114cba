/*
 * Declares a Qt dialog bound to one TDiagnCodes object, along with a function that takes the same
 * object, the adding flag and a position. The controls are public pointers, while the object, the
 * flag and the font stay private.
 */
#pragma once
// The settings form of the diagnostic codes.
#include "JVMOI.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDiagnCodes;

namespace emo {

class ColorSquare;
class TframePasspList;

class TfrmDiagnCodesCfg : public QDialog {
    Q_OBJECT
  public:
    TfrmDiagnCodesCfg(TDiagnCodes *object, bool adding);
    ~TfrmDiagnCodesCfg() override;

    void EnableApply();
    bool ApplySettings();
    // False until applied_ is set, since the field starts out as false.
    bool Applied() const { return applied_; }

    TframePasspList *framePasspList;
    QLineEdit *EdDCFileName, *EdNotDefCodeMess;
    QPushButton *BtnDCFileName;
    QGroupBox *GrpBoxNullCode, *GrpBoxGrid, *GrpBoxColWidth;
    QCheckBox *ChBoxOutError, *ChBoxOutNullVals, *ChBoxBorder, *ChBoxAutoLineHeight, *ChBoxHexCodeFormat;
    ColorSquare *ShpBackColor, *ShpGridColor;
    QPushButton *BtnBackColor, *BtnGridColor, *BtnGridFont;
    QSpinBox *RxSpEdColCodeWidth, *RxSpEdColMessWidth, *RxSpEdBaseLineHeight, *RxSpEdMinCntDigits;
    QLabel *LblMinCntDigits;
    QComboBox *CmbBoxTypeOut;
    QPushButton *BtnOk, *BtnCncl, *BtnApply;

  private:
    void FormShow();
    void ChooseColor(ColorSquare *square);

    TDiagnCodes *object_;
    bool adding_;
    bool applied_ = false;
    // Held as a field because a push button such as BtnGridFont has no place for a chosen font.
    TFont font_;
};

bool ShowDiagnCodesCfg(TDiagnCodes *object, bool adding, int x, int y);

} // namespace emo
