#pragma once
// The passport frame of the settings dialogs: one passport by its type, number, code and name,
// chosen through the host's picker.
#include "JVMOI.h"

#include <QFrame>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;

namespace et {

class TFramePassp : public QFrame {
    Q_OBJECT
  public:
    explicit TFramePassp(const QString &caption, QWidget *parent = nullptr);
    ~TFramePassp() override;

    void ShowPassp(const TPasspHead &head);
    void GetPassp(TPasspHead &head) const { head = head_; }
    const TPasspHead &Passp() const { return head_; }
    void SetOnChange(std::function<void(QObject *sender)> notifier) { notifier_ = std::move(notifier); }

    uint8_t ChoiceFlag = 1;
    QGroupBox *GrpBoxPassp;
    QLabel *LblPasspType, *LblPasspId, *LblPasspCipher, *LblPasspName;
    QPushButton *BtnParamPicker, *BtnPasspInfo;

  private:
    void refresh();
    TPasspHead head_{0, 0, 0, 0};
    std::function<void(QObject *)> notifier_;
};

} // namespace et
