#pragma once
// TIntInputForm: one whole number (0 to 9999) with a prompt.
#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;

class TIntInputForm : public QDialog {
    Q_OBJECT
  public:
    explicit TIntInputForm(QWidget *owner = nullptr);
    QLabel *Prompt;
    QSpinBox *Spin;
    QPushButton *OkButton, *CancelButton;

  protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// True and the new value when the dialog ends with OK.
bool InputInteger(const QString &caption, const QString &prompt, int &value, QWidget *owner = nullptr);
