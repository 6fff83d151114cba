#pragma once
// The property form of the switchgear cell: direction, scale, voltage class, truck position and
// the hide-in-print box, edited on a preview element; "Применить" copies the preview into the
// element, "Ok" applies and closes, "Отмена" discards.
#include "TemplayKRU.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabBar;

namespace switchtools {

class TFrameBottom1;
class TFrameCBVoltClass;
class TFrameElcProp;
class TSelectPasspFrame;

class TFormKRU : public QDialog {
    Q_OBJECT
  public:
    explicit TFormKRU(TTemplayKRU *element, QWidget *parent = nullptr);
    ~TFormKRU() override;

    TTemplayKRU *Element() const { return element_; }
    TTemplayKRU *Preview() const { return preview_; }

    // A control changed: the preview takes the form's values.
    void SomethingChanged();
    void HideInPrintChanged();
    void ButtonApplyClick();
    void ButtonOkClick();
    void ButtonCancelClick();

    TFrameElcProp *FrameElcProp1 = nullptr;
    QLabel *LabelPos = nullptr;
    QComboBox *CBPos = nullptr;
    QTabBar *TabControl1 = nullptr;
    QWidget *TabPage = nullptr;
    TSelectPasspFrame *SelectPasspFrame1 = nullptr;
    QCheckBox *ChBUse = nullptr;
    QGroupBox *GroupBoxAdds = nullptr;
    TFrameCBVoltClass *FrameCBVoltClass2 = nullptr;
    QComboBox *CBLineType = nullptr;
    TFrameBottom1 *FrameBottom11 = nullptr;
    QPushButton *ButtonOk = nullptr;
    QPushButton *ButtonCancel = nullptr;
    QPushButton *ButtonApply = nullptr;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void FormShow();

    TTemplayKRU *element_;
    TTemplayKRU *preview_ = nullptr;
    bool initialising_ = true;
};

} // namespace switchtools
