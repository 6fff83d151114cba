#pragma once
// The question before an alarm of a device is acknowledged.
#include "FormClickActions.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace switchtools {

class TFormAlarmConfirm1 : public QDialog {
    Q_OBJECT
  public:
    explicit TFormAlarmConfirm1(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr; // "Заквитировать сигнал сигнализации?"
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    TPasspInfoButton *SpeedButton1 = nullptr;

    TPasspHead PasspHead{0, 0, 0, 0};
};

} // namespace switchtools
