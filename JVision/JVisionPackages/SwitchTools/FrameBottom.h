#pragma once
// The bottom row of the property forms: "Скрывать при печати" and the button "Классы напряжения",
// which opens the voltage class editor and saves the table when it closes with OK.
#include "FrameEvents.h"

#include <QFrame>

class QCheckBox;
class QPushButton;

namespace switchtools {

class TFrameBottom1 : public QFrame {
    Q_OBJECT
  public:
    explicit TFrameBottom1(QWidget *parent = nullptr);

    bool GetHideInPrint() const;
    // Does not call the callback.
    void SetHideInPrint(bool hide);
    void SetOnChange(TFrameChangeEvent onChange) { onChange_ = std::move(onChange); }

    // "Классы напряжения": the editor, modally; on OK the table is saved (an error box when that
    // fails), then the callback.
    void SpeedButton1Click();
    void ChBHideInPrintClick();

    QCheckBox *ChBHideInPrint = nullptr;
    QPushButton *SpeedButton1 = nullptr;

  private:
    TFrameChangeEvent onChange_;
};

} // namespace switchtools
