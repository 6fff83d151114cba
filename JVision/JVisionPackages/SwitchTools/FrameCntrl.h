#pragma once
// One control set of a switching device: "Разрешить управление", "Отдельный управляющий паспорт ",
// its passport, the caption of the control window and the texts, colours, button captions,
// confirmations and events for 1 and 0. The frame edits a working copy of the set.
#include "FrameEvents.h"
#include "FrameSelectPassp.h"

#include "Templay2Signals.h"

#include <QFrame>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace switchtools {

class TFrameControl : public QFrame {
    Q_OBJECT
  public:
    explicit TFrameControl(QWidget *parent = nullptr);

    // The owning form's callback: every edit, the passport, the boxes and the colours report to it.
    void SetOnChange(TFrameChangeEvent onChange) { onChange_ = std::move(onChange); }
    // Loads the set into the controls: a working copy, with the passport's head copied into the
    // frame's own passport object. The callback is not called.
    void SetProps(const TCntrl &set);
    // Writes the controls' values into the set; its passport object (when it has one) takes the
    // chosen head, and keeps its owner.
    void GetProps(TCntrl &set) const;
    // The working copy with the controls' values; its passport object is the frame's own.
    TCntrl GetProps() const;

    void CBEnableControlClick();
    void CBUseControlPasspClick();
    // Tag 1 edits colour 1, tag 0 colour 0, through the host's colour dialog; only a confirmed
    // choice changes the panel.
    void ControlColorPanelClick(QLabel *panel);

    QCheckBox *CBEnableControl = nullptr;
    QCheckBox *CBUseControlPassp = nullptr;
    TSelectPasspFrame *FrameControlPassp = nullptr;
    QLabel *LabelInfo = nullptr;
    QLineEdit *ControlInfoEdit = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QLineEdit *ControlTxt1Edit = nullptr;
    QLabel *ControlColor1Panel = nullptr;
    QLineEdit *ControlTxt0Edit = nullptr;
    QLabel *ControlColor0Panel = nullptr;
    QLineEdit *ControlCmd1Edit = nullptr;
    QLineEdit *ControlCmd0Edit = nullptr;
    QLineEdit *ControlCnf1Edit = nullptr;
    QLineEdit *ControlCnf0Edit = nullptr;
    QLineEdit *ControlEvt1Edit = nullptr;
    QLineEdit *ControlEvt0Edit = nullptr;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void changed();
    void showColor(QLabel *panel, TColor color);

    TCntrl set_;
    mutable TPasspHeadObject passport_; // the working copy's passport
    TColor color1_ = 0x008000;          // clGreen
    TColor color0_ = 0x0000FF;          // clRed
    TFrameChangeEvent onChange_;
};

} // namespace switchtools
