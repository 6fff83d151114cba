#pragma once
// Input dialogs for one number and for one date and time.
#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

class TDlgAskValue : public QDialog {
    Q_OBJECT
  public:
    explicit TDlgAskValue(QWidget *parent = nullptr);
    QLabel *Comment;
    QLineEdit *Value;
    QPushButton *OKBtn, *CancelBtn;
};

class TDlgAskDateTime : public QDialog {
    Q_OBJECT
  public:
    explicit TDlgAskDateTime(QWidget *parent = nullptr);
    QLabel *Comment;
    QDateEdit *DtValue;
    QTimeEdit *TmValue;
    QPushButton *OKBtn, *CancelBtn;
};

// The open dialog, nullptr otherwise.
extern TDlgAskValue *DlgAskValue;
extern TDlgAskDateTime *DlgAskDateTime;

// 1 when the user accepted (val takes the input), else 0 (val unchanged). Text that is no number
// raises std::invalid_argument after the dialog is closed.
int AskRealValue(double &val, const QString &capt, const QString &comment);
int AskDateTimeValue(double &val, const QString &capt, const QString &comment);
