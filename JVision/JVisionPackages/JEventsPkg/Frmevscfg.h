#pragma once
// The settings dialog of one event list frame: refresh period, kind of query, time format, sort
// order, header height, columns, the databases each station reads, and the groups, zones, event
// types and clients to show.
#include "Frameevslist.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace evf {
class TframeEvtDBs;
class TframeEvtCtgGrps;
class TframeZones;
class TframeEvtTypes;
class TframeEvtClntAliases;
} // namespace evf

class TfrmEvsCfg : public QDialog {
    Q_OBJECT
  public:
    TfrmEvsCfg(TFrameEvsList *frame, bool adding, QWidget *parent = nullptr);
    ~TfrmEvsCfg() override;

    QTabWidget *PageControl = nullptr;
    // "Общие"
    QSpinBox *RxSpEdRefreshT = nullptr;
    QRadioButton *RdBtnLastHours = nullptr, *RdBtnLastEvs = nullptr, *RdBtnByDays = nullptr;
    QSpinBox *RxSpEdCntHours = nullptr, *RxSpEdCntEvs = nullptr;
    QCheckBox *ChBoxMsec = nullptr;
    QRadioButton *RdBtnSortAsc = nullptr, *RdBtnSortDesc = nullptr;
    QSpinBox *RxSpEdHHeight = nullptr;
    QCheckBox *ChBoxHideHorzScrollBar = nullptr;
    // "Колонки"
    QTreeWidget *ElTrCols = nullptr;
    QToolButton *TlBtnUp = nullptr, *TlBtnDown = nullptr;
    QLabel *LblColWidth = nullptr;
    QSpinBox *RxSpEdColWidth = nullptr;
    // "Базы"
    QCheckBox *ChBoxDefaultSelDB = nullptr;
    QTreeWidget *ElTrStations = nullptr;
    evf::TframeEvtDBs *frameEvtDBs = nullptr;
    // "Группы" ... "Клиенты"
    QAction *actUpdateGrps = nullptr;
    evf::TframeEvtCtgGrps *frameEvtCtgGrps = nullptr;
    evf::TframeZones *frameZones = nullptr;
    evf::TframeEvtTypes *frameEvtTypes = nullptr;
    evf::TframeEvtClntAliases *frameEvtClntAliases = nullptr;
    QPushButton *BtnOK = nullptr, *BtnCancel = nullptr, *BtnApply = nullptr;

    // Settings were applied at least once.
    bool Applied = false;
    // The working copy of the frame's station matches.
    TListStMatchDBs Work;

    void FormShow();
    void ApplySettings();
    void BtnApplyClick();
    void ChBoxDefaultSelDBClick();
    void ElTrStationsItemSelectedChange(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void actUpdateGrpsUpdate();
    void actUpdateGrpsExecute();
    void UpdateMoveButtons();
    void MoveSelectedColumn(int delta);
    // The column list's item moves to the place of the target item.
    void DropColumn(QTreeWidgetItem *dragged, QTreeWidgetItem *target);

  private:
    void changed();
    void typeQueryClicked();
    TStMatchDB *workEntryOf(QTreeWidgetItem *stationItem) const;
    TFrameEvsList *frame_;
    bool adding_;
    bool filling_ = false;
};

// Shows the dialog for the frame (x or y 0 or less: centred on the HMI's window, else at
// (x + 2, y + 2) kept on the screen); true when settings were applied at least once.
bool ShowEvsCfg(TFrameEvsList *frame, const QString &caption, bool adding, int x, int y);
