#pragma once
// What a fault does: "Изменить цвет", "Выдавать ошибку" or "Мерцание элемента" (the order of the
// action enumerations), and the voltage class the first and the last of them use.
#include "FrameComboBoxClassVoltage.h"
#include "FrameEvents.h"

#include <QFrame>

class QComboBox;

namespace switchtools {

class TFrameActions : public QFrame {
    Q_OBJECT
  public:
    explicit TFrameActions(QWidget *parent = nullptr);

    // 0 change the colour, 1 show an error, 2 blink.
    int GetAction() const;
    // Chooses the action and applies ShowHideOpts; does not call the callback.
    void SetAction(int action);
    int GetClassIndex() const { return FrameCBVoltClass1->GetItemIndex(); }
    void SetClassIndex(int index) { FrameCBVoltClass1->SetItemIndex(index); }
    void SetOnChange(TFrameChangeEvent onChange) { onChange_ = std::move(onChange); }

    void CBActionsChange();
    // The class combo is enabled only for "Изменить цвет" and "Мерцание элемента".
    void ShowHideOpts();
    void CBVClassChange();

    QComboBox *CBActions = nullptr;
    TFrameCBVoltClass *FrameCBVoltClass1 = nullptr;

  private:
    TFrameChangeEvent onChange_;
};

} // namespace switchtools
