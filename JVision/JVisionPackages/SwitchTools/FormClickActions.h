#pragma once
// The choice offered after a click on a device that can both be controlled and acknowledged:
// write a value or acknowledge the alarm.
#include "JVMOI.h"

#include <QDialog>
#include <QToolButton>

class QGroupBox;
class QPushButton;
class QRadioButton;

// A small button that opens the host's passport information window for a head at the point of
// the screen where a mouse button went down on it.

namespace switchtools {

class TPasspInfoButton : public QToolButton {
    Q_OBJECT
  public:
    explicit TPasspInfoButton(QWidget *parent);
    const TPasspHead *Head = nullptr;

  protected:
    void mousePressEvent(QMouseEvent *event) override;
};

class TFormClickAction : public QDialog {
    Q_OBJECT
  public:
    explicit TFormClickAction(QWidget *parent = nullptr);

    QGroupBox *RadioGroup1 = nullptr;   // " Действие "
    QRadioButton *RadioWrite = nullptr; // item 0 "Записать значение"
    QRadioButton *RadioAck = nullptr;   // item 1 "Заквитировать звуковой сигнал"
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    TPasspInfoButton *SpeedButton1 = nullptr;

    // The head of the element's signal passport (for the information button).
    TPasspHead PasspHead{0, 0, 0, 0};

    // The chosen item: 0 write, 1 acknowledge.
    int ItemIndex() const;
};

} // namespace switchtools
