#pragma once
// TSelectPasspFrame: one passport with its type, number, code and name, and the buttons that choose
// another through the host's parameter picker and show the picker's information window.
#include "JVMOI.h"

#include <QGroupBox>
#include <functional>

class QLabel;
class QPushButton;

class TSelectPasspFrame : public QWidget {
    Q_OBJECT
  public:
    explicit TSelectPasspFrame(QWidget *parent = nullptr);
    ~TSelectPasspFrame() override;

    void SetPasspHead(const TPasspHead &head);
    void RefreshInfo();
    void SetOnPassportChange(std::function<void(TSelectPasspFrame *)> notifier) { notifier_ = std::move(notifier); }
    void ChoosePasspBitBtnClick();
    void PasspInfoBitBtnClick();

    TPasspHead PasspHead{0, 0, 0, 0};
    TPasspInfo PasspInfo;
    uint8_t ValueKind = 0;

    QGroupBox *PasspInfoGroupBox;
    QLabel *StationNameLabel_, *StationNameLabel, *PasspTypeNameLabel_, *PasspTypeNameLabel, *PasspIDLabel_,
        *PasspIDLabel, *ParametrIDLabel_, *ParametrIDLabel, *FullNameLabel_, *FullNameLabel;
    QPushButton *ChoosePasspBitBtn, *PasspInfoBitBtn;

  private:
    std::function<void(TSelectPasspFrame *)> notifier_;
};
