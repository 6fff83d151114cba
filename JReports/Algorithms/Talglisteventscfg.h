/*
 * Declares the dialog that edits an event list's filters, sort order and row highlighting; its
 * constructor creates and wires the public controls, and OK passes through a check of the
 * highlight positions first.
 */
#pragma once
// The configuration dialog of the event list.
#include "AlgDialogs.h"

#include "EvtFilterFrames.h"

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QToolBar;

namespace jreports {

class TAlgListEvents;

class TfrmListEventsCfg : public TAlgDialog {
    Q_OBJECT
  public:
    TfrmListEventsCfg(TAlgListEvents &algorithm, bool adding, QWidget *parent = nullptr);
    QGroupBox *RdGrpSort;
    QButtonGroup *SortButtons;
    // PgCtrl becomes the parent of these pages and destroys them.
    QWidget *TabDBs, *TabGroups, *TabZones, *TabEvtTypes, *TabClients;
    evf::TframeEvtDBs *frameEvtDBs;
    QToolBar *TlBarGroups;
    QAction *actUpdateGrps;
    evf::TframeEvtCtgGrps *frameEvtCtgGrps;
    evf::TframeZones *frameZones;
    evf::TframeEvtTypes *frameEvtTypes;
    evf::TframeEvtClntAliases *frameEvtClntAliases;
    QRadioButton *RdBtnPaintAllRows, *RdBtnPaintPartRows;
    QLabel *LblBegPos, *LblEndPos;
    QSpinBox *RxSpEdBegPos, *RxSpEdEndPos;

    void actUpdateGrpsExecute();
    void UpdateGroupsAction();
    void RdBtnPaintAllRowsClick();

  private:
    void okClicked();
    // Held by reference, so the algorithm must outlive the dialog.
    TAlgListEvents &alg_;
};

} // namespace jreports
