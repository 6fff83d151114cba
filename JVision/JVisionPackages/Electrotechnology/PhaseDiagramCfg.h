#pragma once
// The settings dialog of the per-phase vector diagram.
#include "JVMOI.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class TPhaseDiagram;

namespace et {

class TColorSwatch;
class TFramePassp;

class TfrmPhaseDiagramCfg : public QDialog {
    Q_OBJECT
  public:
    TfrmPhaseDiagramCfg(TPhaseDiagram *diagram, bool adding);

    void TakeOver();
    bool TakenOver() const { return takenOver_; }
    void FillFromGroup();

    QListWidget *ElTrTabs;
    QStackedWidget *PageControl;
    QCheckBox *ChBoxFromPasspGroup, *ChBoxShowAxis, *ChBoxShowFrmVals;
    QLineEdit *EdPasspGroupName;
    QPushButton *BtnPasspGroupName, *BtnLblsFont, *BtnColorBack;
    QSpinBox *RxSpEdVectorsWidth;
    QRadioButton *RdBtnBackTransp, *RdBtnColorBack;
    TColorSwatch *ShpColorBack;
    std::array<TColorSwatch *, 3> ShpVectorColor{};
    // I, U, P, Q of phases A, B, C, then the angles A-B, A-C, B-C.
    std::array<TFramePassp *, 15> Frames{};
    QPushButton *BtnOk, *BtnCncl, *BtnApply;

  private:
    void enableApply();
    void groupClick();
    void chooseColor(TColorSwatch *swatch);

    TPhaseDiagram *diagram_;
    bool adding_;
    bool takenOver_ = false;
    TFont font_;
};

bool ShowPhaseDiagramCfg(TPhaseDiagram *diagram, bool adding, int x, int y);

} // namespace et
