#pragma once
// The band dialog of the template designers (the journals program's print templates and the report
// builder's templates): the band's name, row auto-size and its first and last row or column.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace platform::report {
class Template;
}

class TfrmBandDlg : public QDialog {
    Q_OBJECT
  public:
    // The band of the template's worksheet that OK changes.
    TfrmBandDlg(platform::report::Template &templ, int worksheet, int band, QWidget *parent = nullptr);

    QLabel *LblName;
    QLineEdit *EdName;
    QCheckBox *ChBoxAutoSize;
    QGroupBox *GrBoxPosition;
    QLabel *LblFrom, *LblTo;
    QSpinBox *SpEdFrom, *SpEdTo;
    QPushButton *BtnOk, *BtnCancel;

    // The name first: a name the template refuses keeps the dialog open with the old name.
    void BtnOkClick();

  private:
    platform::report::Template &templ_;
    int worksheet_, band_;
};

// Runs the dialog on a band; 1 when OK changed it, 2 otherwise (also for a band that is not there).
int EditBandDialog(platform::report::Template &templ, int worksheet, int band, QWidget *parent = nullptr);
