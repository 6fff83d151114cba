#pragma once
// The settings window of the metering point: the point chosen through the picker, its passports
// found by name, the table's row and column marks, the decimals, the font and the background.
#include "TUTableFrame.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class TetTU;

namespace et {

class TTUForm : public QDialog {
    Q_OBJECT
  public:
    explicit TTUForm(TetTU *object);

    void FillPassportList();
    void SomethingChange();
    void Apply();

    TTUTableFrame *TUTableFrame1;
    QLineEdit *EdPasspGroupName;
    QPushButton *BtnPasspGroupName, *BtnLblsFont, *BtnClr, *BtnOk, *BtnCncl, *BtnApply;
    QTreeWidget *ElTree1;
    QLabel *StaticText1;
    QSpinBox *RxSpEdDecimal;
    QCheckBox *CheckBox1;

  private:
    void addRow(int slot, bool tint);
    TetTU *object_;
    TTUSlots slots_;
    TFont sampleFont_;
};

bool ShowTUForm(TetTU *object, int x, int y);

} // namespace et
