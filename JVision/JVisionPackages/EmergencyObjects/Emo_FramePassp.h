#pragma once
// The passport frame: one passport shown by its type, number, code and name, with the buttons to
// choose it through the host's picker and to show its information window.
#include "JVMOI.h"

#include <QFrame>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;

namespace emo {

class TframePassp : public QFrame {
    Q_OBJECT
  public:
    explicit TframePassp(QWidget *parent = nullptr);

    // Shows a passport (no change event).
    void SetPasspHead(const TPasspHead &head);
    void GetPasspHead(TPasspHead &head) const { head = head_; }
    const TPasspHead &PasspHead() const { return head_; }
    void SetOnChange(std::function<void(QObject *sender)> handler) { onChange_ = std::move(handler); }
    void SetFrameEnabled(bool enabled);
    void RefreshInfo();
    void SetCaption(const QString &caption);

    int32_t ChoiceFlag = 1; // the first argument of the host's passport choice

    QGroupBox *GrpBoxPassp;
    QLabel *LblPasspTypeC, *LblPasspIdC, *LblPasspCipherC, *LblPasspNameC;
    QLabel *LblPasspType, *LblPasspId, *LblPasspCipher, *LblPasspName;
    QPushButton *BtnParamPicker, *BtnPasspInfo;

  private:
    void BtnParamPickerClick();
    void BtnPasspInfoClick();

    TPasspHead head_{0, 0, 0, 0};
    std::function<void(QObject *)> onChange_;
};

} // namespace emo
