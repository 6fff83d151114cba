#pragma once
// The property form of the seven-segment indicator: the passport and the value's display on the
// page "Значение", the cells' sizes, colours and frame on "Оформление", and a sample indicator
// that shows the settings as they stand (hidden while they cannot be drawn).
#include "JVMOI.h"

#include <QDialog>
#include <QTimer>

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class TSegDisplay;

namespace segd {

// The body of TSegDisplay::ShowEditWindow: the form at (x + 2, y + 2); true when settings were
// applied at least once.
bool ShowConfigForm(TSegDisplay *indicator, bool adding, int x, int y);

class TfrmSegdCfg : public QDialog {
    Q_OBJECT
  public:
    TfrmSegdCfg(TSegDisplay *indicator, bool adding, QWidget *parent = nullptr);
    ~TfrmSegdCfg() override;

    TSegDisplay *FObject;
    bool FAdding;
    TSegDisplay *FExample = nullptr;
    TPasspHead FHead{0, 0, 0, 0};
    bool FReady = false;
    bool FApplied = false;

    QListWidget *TreeNav;
    QStackedWidget *Pages;
    QScrollArea *ScrollBoxExample;
    QPushButton *BtnOk, *BtnCancel, *BtnApply;
    QTimer TimerStart;

    // Page "Значение".
    QLabel *LblPasspType, *LblPasspID, *LblCipher, *LblParamName;
    QPushButton *BtnSelect, *BtnInfo;
    QRadioButton *RbShowValue, *RbShowPercent;
    QCheckBox *ChBoxOwnBorders;
    QLabel *LblUp, *LblDown;
    QDoubleSpinBox *SpEdUp, *SpEdDown;
    QSpinBox *SpEdBPoint, *SpEdAPoint;
    QCheckBox *ChBoxShowAlarms, *ChBoxAllowWrite;
    QLabel *LblShowAlarms, *LblAllowWrite;

    // Page "Оформление".
    QSpinBox *SpEdHeight, *SpEdWidth, *SpEdThickness, *SpEdSpace, *SpEdIndent;
    QRadioButton *RbVisAlarm, *RbVisUser, *RbNonVisTr, *RbNonVisUser;
    QRadioButton *RbBackTransp, *RbBackAlarm, *RbBackUser;
    QRadioButton *RbBorderNone, *RbBorderFlat, *RbBorderConvex, *RbBorderConcave;
    QFrame *ShpVis, *ShpNonVis, *ShpBack, *ShpBorder, *ShpBorder1, *ShpBorder2;
    QPushButton *BtnVis, *BtnNonVis, *BtnBack, *BtnBorder, *BtnBorder1, *BtnBorder2;
    QLabel *LblBorder, *LblBorder1, *LblBorder2;

    // Writes the form's values into the indicator; false (with a warning box when messages is
    // set) for sizes that cannot be drawn.
    bool ApplyToIndicator(TSegDisplay *indicator, bool messages);
    void RefreshPasspInfo();
    void UpdateExample();
    void FormShow();

    void BtnOkClick();
    void BtnApplyClick();
    void BtnSelectClick();

    static QString CaptionFor(bool adding);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void enableApplyIfReady();
    void colorGroupClicked(QRadioButton *user, QFrame *square, QPushButton *button);
    void borderClicked();
    void ownBordersClicked();
    void chooseColor(QFrame *square);
    void setSquareEnabled(QFrame *square, QPushButton *button, bool enabled);
    static TColor squareColor(const QFrame *square);
    static void setSquareColor(QFrame *square, TColor color);
};

} // namespace segd
