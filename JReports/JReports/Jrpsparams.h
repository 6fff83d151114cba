#pragma once
// TfrmJRpsParams: the four settings of JReports.ini ("Параметры"). OK puts the values in force at
// once and writes all four keys to the project's file; a file that cannot be written is reported.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace jreports {

class TfrmJRpsParams : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmJRpsParams(QWidget *parent = nullptr);
    static constexpr int kHelpContext = 54;

    QLabel *LblEmptyDataSymb, *LblExpTxtDevider;
    QLineEdit *EdEmptyDataSymb, *EdExpTxtDevider;
    QCheckBox *ChBoxAffirmDelAlg, *ChBoxOneCopy;
    QPushButton *BtnOk, *BtnCncl;

    void BtnOkClick();
};

// The values of JRpsParams to the project's JReports.ini (the other sections kept); false and the
// reason when the file is not written.
bool WriteJRpsParams(QString *error);
// Opens the dialog modally ("Параметры..." of the main window).
void RunJRpsParams(QWidget *parent);

} // namespace jreports
