#pragma once
// TSelectPasspFrame of the parameter table: one passport with its type, number, code and name, the
// choice of another through the host's parameter picker and its information window.
#include "JVMOI.h"

#include <QGroupBox>
#include <functional>

class QLabel;
class QPushButton;

namespace hxgrid {

class TSelectPasspFrame : public QWidget {
    Q_OBJECT
  public:
    explicit TSelectPasspFrame(QWidget *parent = nullptr);
    ~TSelectPasspFrame() override;

    void SetPasspHead(const TPasspHead &head);
    void RefreshInfo();
    void SetOnPassportChange(std::function<void(TSelectPasspFrame *)> handler) { handler_ = std::move(handler); }
    void ChooseClick();
    void InfoClick();

    TPasspHead PasspHead{0, 0, 0, 0};
    TPasspInfo PasspInfo;
    uint8_t ValueKind = 0;
    QLabel *StationName, *TypeName, *PasspID, *Cipher, *FullName;
    QPushButton *ChooseButton, *InfoButton;

  private:
    std::function<void(TSelectPasspFrame *)> handler_;
};

} // namespace hxgrid
