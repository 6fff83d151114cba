#pragma once
// The new-chart dialog: the kind of chart, the metering points of the tree's selection, the data
// period and interval of days, energy or power, tariff, values and phases and the combination of
// profiles; its choices and the linked intervals persist in the settings store.
#include <QActionGroup>
#include <QDialog>
#include <vector>

#include "DatePicker.h"
#include "LoadAnalyzerChart.h"

class QLabel;
class QToolButton;
class QGroupBox;
class QMenu;
class QPushButton;
class TDragDateEdit;
class TVTAscue;

// An action list: its actions in list order and the current choice.
class TActionList : public QActionGroup {
    Q_OBJECT
  public:
    TActionList(const QString &caption, QObject *parent);
    QString Caption;
    int Tag = -1;
    int IndexOf(const QAction *a) const { return static_cast<int>(actions().indexOf(const_cast<QAction *>(a))); }
};

struct TPrdCfg {
    bool Hhr = false, Day = false, Mon = false, Val = false;
};
extern TPrdCfg PrdCfgProf;
extern TPrdCfg PrdCfgTabl;

class TFrmNewChart : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmNewChart(QWidget *owner = nullptr);
    ~TFrmNewChart() override;

    TVTAscue *VTAscue = nullptr; // not owned
    TDragDateEdit *DTP1 = nullptr;
    TDragDateEdit *DTP2 = nullptr;
    double DateNoPrd1 = 0, DateNoPrd2 = 0, DateHhr1 = 0, DateHhr2 = 0, DateDay1 = 0, DateDay2 = 0, DateMon1 = 0,
           DateMon2 = 0, DateTbl1 = 0, DateTbl2 = 0;

    TActionList *ActLstDataKind, *ActLstDataGrp, *ActLstDataPrd, *ActLstEnergyKind, *ActLstTarif, *ActListNoPrd, *ActLstPrf;
    QAction *ActPrf, *ActVal, *ActTbl;
    QAction *ActOne, *ActGrp, *ActSub, *ActAll;
    QAction *ActHhr, *ActDay, *ActMon, *ActMnt;
    QAction *ActAplus, *ActAminus, *ActRplus, *ActRminus, *ActA, *ActR;
    QAction *ActTarif[9];
    QAction *ActPhA, *ActPhB, *ActPhC, *ActPhABC, *ActI, *ActU, *ActCos, *ActF, *ActP, *ActQ, *ActS;
    QAction *ActPrfPrf, *ActPrfBal, *ActPrfDif, *ActPrfRel, *ActPrfGrow, *ActPrfDir;

    QLabel *LblDataKind, *LblDataGrp, *LblDataPrd, *LblEnergy, *LblTarif, *LblValue, *LblPhase, *LblPrf, *LblDuration;
    QGroupBox *PnlPrf, *PnlEnergyPrf, *PnlEnergyTbl, *PnlTarif, *PnlValue, *PnlPhase;
    QToolButton *BtnTarif, *BtnGrp3, *BtnOk;
    QPushButton *BtnIntervals, *BtnCancel;
    QMenu *MenuTarif;
    // The tariff in force (the tariff button's picture index).
    int TarifIndex = 0;
    // Beeps of refused clicks (for the tests).
    int Beeps = 0;

    void SetDTPs();
    void SetDTLabel();
    bool AreTUs() const;
    bool AreParents() const;
    void SavePrdCfg();
    void CalcBtnNoPrdHint();
    // Re-evaluates every panel, as the idle update does.
    void UpdateAll();
    // A click on an action as a person makes it.
    void Click(QAction *a);
    void ChooseTarif(int n);
    void LoadSettings();
    void SaveSettings();
    // The result as the analysis program reads it.
    void FillChartStruct(TChartStruct &cs) const;

  protected:
    void done(int r) override;
    void keyPressEvent(QKeyEvent *e) override;

  private:
    void beep();
    void onKind(QAction *a, bool wasChecked);
    void onGroup(QAction *a, bool wasChecked);
    void onPeriod(QAction *a, bool wasChecked);
    void onEnergy(QAction *a, bool wasChecked);
    void onValue(QAction *a, bool wasChecked);
    void onCombination(QAction *a, bool wasChecked);
    void restorePrdCfg(const TPrdCfg &c);
    void updatePeriods();
    void updateGrouping();
    void updateEnergy();
    void updateValues();
    void updateCombination();
    std::vector<TActionList *> lists() const;
    std::vector<QPixmap> m_hintImages;
    int m_lastPrdTag = -2;
    bool m_busy = false;
};

extern TDatePickers *DatePickers;
extern TFrmNewChart *FrmNewChart;
// The chart cursor of the dialog (our own image).
QCursor ChartCursor();
