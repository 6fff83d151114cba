#pragma once
// The signal tree's two windows: the settings window TfrmSignalTreeCfg and the write dialog
// TfrmPasspWrite (namespace signaltree: other packages have write dialogs of that name).
#include "SignalTreeUnit.h"

#include <QDialog>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace signaltree {

// The body of the tree's ShowEditWindow: true when settings were applied at least once.
bool ShowSettings(TSignalTree *tree, bool adding, int x, int y);
// The write dialog for a passport of the tree at a screen point, shown modally.
void ShowWriteDialog(TSignalTree *tree, const TPTPassport &passport, QPoint at);

class TfrmSignalTreeCfg : public QDialog {
    Q_OBJECT
  public:
    TfrmSignalTreeCfg(TSignalTree *tree, bool adding, QWidget *parent = nullptr);
    static QString CaptionFor(bool adding);

    TSignalTree *Tree;
    bool Adding;
    bool Applied = false;
    TFont TreeFont;
    QTimer TimerStart;

    QLineEdit *EdPasspGroupName;
    QPushButton *BtnPasspGroupName;
    QSpinBox *RxSpEdPollingPeriod;
    QCheckBox *ChBoxAutoExpand, *ChBoxAllowWritePassp;
    QSpinBox *RxSpEdDigitsAfterPoint;
    QCheckBox *ChBoxMarkDiscrParams;
    QComboBox *CmbBoxTrueText, *CmbBoxFalseText;
    QPushButton *BtnTrueFontColor, *BtnFalseFontColor, *BtnBackColor, *BtnTreeFont, *BtnGridLineColor;
    QFrame *ShpTrueFontColor, *ShpFalseFontColor, *ShpBackColor, *ShpGridLineColor;
    QCheckBox *ChBoxShowTreeLines, *ChBoxShowBorder, *ChBoxShowHorzGridLines, *ChBoxShowVertGridLines;
    QSpinBox *RxSpEdColParamWidth, *RxSpEdColValWidth, *RxSpEdColMsrUnitsWidth;
    QCheckBox *ChBoxShowColMsrUnits;
    QPushButton *BtnOk, *BtnCncl, *BtnApply;

    void FormShow();
    void ApplySettings();
    void BtnApplyClick();
    void BtnPasspGroupNameClick();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void changed();
    void chooseColor(QFrame *swatch);
    void markClicked();
    void gridClicked();
    void unitsClicked();
    bool filling_ = false;
};

class TfrmPasspWrite : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmPasspWrite(QWidget *parent = nullptr);

    TPassp State{}; // a copy of the tree's record: the dialog writes the copy, never the record
    QGroupBox *GrpBox;
    QDoubleSpinBox *RxSpEdVal;
    QLabel *LblMeasure;
    QRadioButton *RdBtnTrue, *RdBtnFalse;
    QCheckBox *ChBoxCheckBorders;
    QLabel *LblWait;
    QPushButton *BtnOk, *BtnCncl;

    void FormShow();
    void BtnOkClick();

  private:
    bool cursorSet_ = false;
};

} // namespace signaltree
