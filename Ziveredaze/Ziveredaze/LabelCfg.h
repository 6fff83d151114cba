#pragma once
// The text of a free label of the record form designer.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

class TfrmLabelCfg : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmLabelCfg(QWidget *parent = nullptr);
    QLineEdit *EdText;
    QPushButton *BtnOk, *BtnCancel;
};

// Shows the dialog at the screen point; adding: captioned "Добавить надпись" with the edit's
// preset text, otherwise with text. Answers the modal result; on OK text takes the edit's text.
int EditLabelText(int x, int y, bool adding, QString &text);
