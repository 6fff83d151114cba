#pragma once
// The property form of the switching devices. It adapts itself to the element's class, edits a
// preview element of that class (shown in the common frame) and copies the preview into the
// element with "Применить"; "OK" applies and closes, "Отмена" discards.
#include "Templay2Signals.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace switchtools {

class TFrameActions;
class TFrameAddsOpt1;
class TFrameBottom1;
class TFrameCBVoltClass;
class TFrameControl;
class TFrameElcProp;
class TSelectPasspFrame;

class TFormTempl : public QDialog {
    Q_OBJECT
  public:
    explicit TFormTempl(QWidget *parent = nullptr);
    ~TFormTempl() override;

    // Takes the element, sets the form up for its class and makes the preview.
    void InitForm(int x, int y, TTemplay2Signals *element);

    TTemplay2Signals *Element() const { return element_; }
    TTemplay2Signals *Preview() const { return preview_; }

    // Every control into the preview (ignored while the form is set up).
    void SomethingChanged();
    // The use-link box.
    void LinkChanged();
    // Scale, width and the direction buttons.
    void ScaleDirectionChanged();
    // "Использовать" of the fault page.
    void ChBUseOutOrderClick();
    void ChBHideInPrintClick();
    void ButtonApplyClick();
    void ButtonOkClick();
    void ButtonCancelClick();

    TFrameElcProp *FrameElcProp1 = nullptr;
    QGroupBox *GroupBoxColors = nullptr;
    QLabel *LabelOn = nullptr;
    TFrameCBVoltClass *FrameCBVoltClassOn = nullptr;
    QLabel *LabelOff = nullptr;
    TFrameCBVoltClass *FrameCBVoltClassOff = nullptr;
    QCheckBox *CBDiag = nullptr;
    QGroupBox *RGPosition = nullptr;
    QRadioButton *RBClosed = nullptr;
    QRadioButton *RBOpen = nullptr;
    QLabel *LabelKRU = nullptr;
    QComboBox *CBKRU = nullptr;
    QTabWidget *PageControl = nullptr;
    QWidget *TabSheetPassp = nullptr;
    TSelectPasspFrame *SelectPasspFrameIO = nullptr;
    TFrameAddsOpt1 *FrameAddsOpt11 = nullptr;
    QWidget *TabSheetControl = nullptr;
    TFrameControl *FrameControl1 = nullptr;
    QWidget *TabSheetFault = nullptr;
    QCheckBox *ChBUseOutOrder = nullptr;
    TSelectPasspFrame *SelectPasspFrameOO = nullptr;
    TFrameActions *FrameActions1 = nullptr;
    QWidget *TabSheetControl2 = nullptr;
    TFrameControl *FrameControl2 = nullptr;
    TFrameBottom1 *FrameBottom11 = nullptr;
    QPushButton *ButtonOk = nullptr;
    QPushButton *ButtonCancel = nullptr;
    QPushButton *ButtonApply = nullptr;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void FormShow();
    // Enables the controls that depend on the use-link box.
    void ShowLinkState(bool link);
    void ShowPosition(bool link);
    void EnableApply();
    // Detaches and frees the preview.
    void FreePreview();

    bool initialising_ = false;
    bool shown_ = false;
    TTemplay2Signals *element_ = nullptr;
    TTemplay2Signals *preview_ = nullptr;
    bool cutOff_ = false;
    bool kru_ = false;
};

} // namespace switchtools
