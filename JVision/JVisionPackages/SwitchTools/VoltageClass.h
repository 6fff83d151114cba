#pragma once
// The editor of the voltage class table: the 26 names with their colours; only the names of the
// user classes may be changed, every colour may. Edits go into the table at once; "Отмена" reloads
// it from the project's file, OK leaves them for the caller to save.
#include "JVControls.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QWidget;

class TFormClassVoltage : public QDialog {
    Q_OBJECT
  public:
    explicit TFormClassVoltage(QWidget *parent = nullptr);

    QListWidget *ListBox1 = nullptr;
    QWidget *Shape1 = nullptr;
    QToolButton *RxSpeedButton1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;

    void ListBox1Click();
    void Edit1Change(const QString &text);
    void RxSpeedButton1Click();
    void ButtonCancelClick();
    // Escape and the close button cancel as "Отмена" does.
    void reject() override;

  private:
    void setShapeColor(TColor c);
    bool filling_ = false;
};
