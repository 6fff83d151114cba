#pragma once
// The dialog that edits one diagnostic code and its message.
#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace emo {

class TfrmEditDiagnCode : public QDialog {
    Q_OBJECT
  public:
    TfrmEditDiagnCode(bool isNew, bool hex, QWidget *parent = nullptr);

    // The code field as a code: hexadecimal (32 bits, above 7FFFFFFF negative) or decimal; false
    // for 0 or a text that does not read.
    bool ReadCode(int32_t &code) const;
    // The memo's lines, each followed by CR LF.
    QString MessageText() const;
    void SetMessageText(const QString &text);

    QLineEdit *EdCode;
    QPlainTextEdit *MemoMessage;
    QPushButton *BtnOk, *BtnCncl;

  private:
    void BtnOkClick();
    bool isNew_, hex_;
};

// Runs the dialog; true with the code and text when something was confirmed and changed.
bool EditDiagnCode(bool isNew, int32_t &code, QString &text, bool hex, int digits, QWidget *parent = nullptr);

} // namespace emo
