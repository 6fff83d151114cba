#pragma once
// The passport choice of the property forms: the chosen passport with the host's information
// about it, the buttons "Выбрать" (the host's passport choice) and "Информация" (the host's
// information window), and the value buttons "1" and "0".
#include "FrameEvents.h"

#include "JVMOI.h"

#include <QFrame>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace switchtools {

class TSelectPasspFrame : public QFrame {
    Q_OBJECT
  public:
    explicit TSelectPasspFrame(QWidget *parent = nullptr);
    // Closes the host's passport information window.
    ~TSelectPasspFrame() override;

    // The value kind offered by the host's choice (every form uses pt_Discret).
    TParamType Kind = pt_Discret;

    // Stores the head, refreshes the labels and calls the callback.
    void SetPasspHead(const TPasspHead &head);
    const TPasspHead &GetPasspHead() const { return head_; }
    // The host's information about the passport, as last taken.
    const TPasspInfo &GetPasspInfo() const { return info_; }
    // Takes the host's information and shows it.
    void RefreshInfo();

    // The value buttons: true when "1" is chosen. Setting them does not call the callback.
    bool GetValue() const;
    void SetValue(bool one);
    void SetValueButtonsVisible(bool visible);
    // The label before the value buttons ("Включен при :", ...).
    void SetValueCaption(const QString &text);

    // Enables or disables every control of the group box and the box.
    void SetEnabled(bool enabled);
    void SetOnChange(TFrameChangeEvent onChange) { onChange_ = std::move(onChange); }

    // "Выбрать": the host's choice at the current head; its first head when it gives one.
    void ChoosePasspBitBtnClick();
    // "Информация": the host's information window at the frame's top left corner.
    void PasspInfoBitBtnClick();
    // A value button was chosen.
    void ShowRadioButtonClick();

    QGroupBox *GroupBox1 = nullptr;
    QLabel *LabelStation = nullptr;
    QLabel *LabelPasspType = nullptr;
    QLabel *LabelID = nullptr;
    QLabel *LabelCipher = nullptr;
    QLabel *LabelName = nullptr;
    QPushButton *ChoosePasspBitBtn = nullptr;
    QPushButton *PasspInfoBitBtn = nullptr;
    QLabel *LabelValue = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton0 = nullptr;

  private:
    void changed();

    TPasspHead head_{0, 0, 0, 0};
    TPasspInfo info_;
    TFrameChangeEvent onChange_;
};

} // namespace switchtools
