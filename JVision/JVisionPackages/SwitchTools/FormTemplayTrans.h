#pragma once
// The transformer's property form: a preview element of the same class takes every change; Apply
// copies its block into the element.
#include "TemplayTrans.h"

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
class TFrameBottom1;
class TFrameCBVoltClass;
class TFrameElcProp;
class TSelectPasspFrame;

class TFormTemplOne : public QDialog {
    Q_OBJECT
  public:
    explicit TFormTemplOne(TTemplayTrans *element, QWidget *parent = nullptr);
    ~TFormTemplOne() override;

    TTemplayTrans *Preview() const { return preview_; }

    // "Применить": the preview's block into the element.
    void ButtonApplyClick();
    void ButtonOkClick();
    void ButtonCancelClick();

    TFrameElcProp *FrameElcProp1 = nullptr;
    QTabWidget *PageControl2 = nullptr;
    QWidget *TabSheetView = nullptr;
    QWidget *TabSheetPassp = nullptr;
    QComboBox *CBElementType = nullptr;
    QLabel *LabelWindings = nullptr;
    QRadioButton *RBW2 = nullptr;
    QRadioButton *RBW3 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QCheckBox *CBIndivProps = nullptr;
    QComboBox *CBWindings1 = nullptr;
    QComboBox *CBWindings2 = nullptr;
    QComboBox *CBWindings3 = nullptr;
    QLabel *LabelW1 = nullptr;
    QLabel *LabelW2 = nullptr;
    QLabel *LabelW3 = nullptr;
    TFrameCBVoltClass *FrameCBVoltClassW1 = nullptr;
    TFrameCBVoltClass *FrameCBVoltClassW2 = nullptr;
    TFrameCBVoltClass *FrameCBVoltClassW3 = nullptr;
    TSelectPasspFrame *FrameSignalPassp = nullptr;
    TFrameActions *FrameActions1 = nullptr;
    TFrameBottom1 *FrameBottom11 = nullptr;
    QPushButton *ButtonOk = nullptr;
    QPushButton *ButtonCancel = nullptr;
    QPushButton *ButtonApply = nullptr;

  protected:
    void showEvent(QShowEvent *event) override;
    // Escape is "Отмена".
    void reject() override { ButtonCancelClick(); }

  private:
    void LoadControls();
    void AttachHandlers();
    void ScaleDirectionChange();
    void SomethingChange();
    void UseLinkChange();
    // The enabled and visible controls that follow the kind, the winding count, the individual
    // colours and the passport binding.
    void SetDependentControls();
    void SetDirectionButtons();
    void Changed();

    TTemplayTrans *element_;
    TTemplayTrans *preview_ = nullptr;
    bool loaded_ = false;
};

// A direction button's glyph by its resource name ("I3R", "U2LEFT", ...): a small drawing of
// that transformer; a null icon for another name.
QIcon TransGlyph(const QString &name);

} // namespace switchtools
