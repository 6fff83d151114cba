#pragma once
// The row height / column width dialog of the template designers (the report builder's and the
// journals program's print templates).
#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;

class TfrmRowColSize : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmRowColSize(bool row, QWidget *parent = nullptr);
    QLabel *LblSize;
    QSpinBox *RxSpEdSize;
    QPushButton *BtnOk, *BtnCancel;
    int HelpContext;
};

// Shows the dialog with the size (0 to 32767); on OK (result 1) size takes the entered value.
// The modal result: 1 for OK, 2 otherwise.
int AskRowColSize(bool row, int &size, QWidget *parent = nullptr);
