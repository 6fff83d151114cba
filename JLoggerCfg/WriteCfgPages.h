#pragma once
// The pages "Настройки" and "Условия": when and how the values of a database, or of one of its
// groups, are written; and the passport frame of those settings.
#include "CommonUnits/Framepassp.h"
#include "CommonUnits/JLgCfgTypes.h"

#include <QObject>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace jlgcfg {

class TframeShedule;

// The passport frame over a passport key of the write settings.
class TframePassp : public TPasspFrame {
    Q_OBJECT
  public:
    explicit TframePassp(QWidget *parent = nullptr);
    void SetChangeHandler(std::function<void()> handler);
    void SetPassp(const TPasspKey &key);
    TPasspKey GetPassp() const;
    void EnablePassp(bool on) { Enable(on); }
    void RefreshLabels() { ShowPassport(); }
};

class TWriteCfgPages : public QObject {
    Q_OBJECT
  public:
    explicit TWriteCfgPages(QObject *parent = nullptr);

    // The two pages; the main window places them as tabs.
    QWidget *tsWriteCfg, *tsConditions;

    // Shows the record of the database, or the record in force for the group.
    void Load(const TJDB &db, const TDBGroup *group);
    // Writes the pages back: the group's name, and the group's own record or the database's.
    void Store(TJDB &db, TDBGroup *group) const;
    // Which sections the database type shows.
    void Arrange(uint8_t type, bool group);

    void EnableReadCfg(bool on);
    void EnableWrOnPeriodCfg(bool on);
    void EnableWrOnScheduleCfg(bool on);
    void EnableWrOnEdgeCfg(bool on);
    void EnableWrOnChangesCfg(bool on);
    void EnableWrOnDiscrCfg(bool on);
    void EnableDerCfg(bool on);

    // The numbers offered for an interval unit (0 seconds .. 5 months): the divisors of its span.
    static std::vector<int> IntervalNumbers(int unit);
    // The number shown by the interval list.
    int HandlingInterval() const;

    // A control changed (SetModified).
    std::function<void()> OnChange;
    // The group name was edited (the name is in the edit).
    std::function<void()> OnGroupNameEdited;
    // The own-settings box or the not-write box was clicked, with the new state.
    std::function<void(bool)> OnOwnCfgClicked, OnNotWriteClicked;

    // Heading and group.
    QLabel *LblDBCfgHeader, *LblGroupName;
    QLineEdit *EdGroupName;
    QCheckBox *ChBoxOwnDBGroupCfg;
    // Back-loading.
    QWidget *PnlReadCfg;
    QCheckBox *ChBoxGroupRead, *ChBoxUseStepRead;
    QSpinBox *RxSpEdMaxDepthMonths, *RxSpEdMaxDepthDays, *RxSpEdMinDepthHours;
    QSpinBox *RxSpEdStepMonths, *RxSpEdStepDays, *RxSpEdStepHours;
    // Periodic.
    QGroupBox *GrpBoxWrOnPeriod;
    QCheckBox *ChBoxWrOnPeriod;
    QWidget *PnlPeriodOperative, *PnlPeriodReading;
    QSpinBox *RxSpEdPeriod, *RxSpEdMaxPeriod, *RxSpEdDelayMins, *RxSpEdRdPeriodMins;
    QCheckBox *ChBoxWrOnlyChanges, *ChBoxCompareTime, *ChBoxUseMaxPeriod, *ChBoxUseDelay;
    QDoubleSpinBox *RxSpEdSensitivity;
    // Schedule.
    QGroupBox *GrpBoxWrOnSchedule;
    QCheckBox *ChBoxWrOnSchedule;
    TframeShedule *FrameShedule;
    // On initiative.
    QGroupBox *GrpBoxWrOnEdge;
    QCheckBox *ChBoxWrOnEdge, *ChBoxOnLeadingEdge, *ChBoxOnFallingEdge, *ChBoxOnToError, *ChBoxOnFromError;
    TframePassp *FramePasspEdge;
    // On change.
    QGroupBox *GrpBoxWrOnChanges;
    QCheckBox *ChBoxWrOnChanges, *ChBoxIgnrSmTm;
    QDoubleSpinBox *RxSpEdSensitivityChanges;
    // Derived processing.
    QGroupBox *GrpBoxDerCfg;
    QSpinBox *RxSpEdPeriodDerCfg, *RxSpEdDelayDerCfg;
    QComboBox *CmbBoxPeriodTypeDerCfg, *CmbBoxHandlTypeDerCfg, *CmbBoxHandlIntDerCfg, *CmbBoxHandlIntTypeDerCfg;
    QCheckBox *ChBoxUseDelayDerCfg, *ChBoxHandlingDerCfg, *ChBoxScalingDerCfg, *ChBoxShiftDerCfg;
    QGroupBox *RdGrpTimeForBegDerCfg;
    QRadioButton *RdBtnTimeBegDerCfg, *RdBtnTimeEndDerCfg;
    QDoubleSpinBox *RxSpEdScalingXDerCfg, *RxSpEdShiftXDerCfg;
    // Page "Условия".
    QGroupBox *GrpBoxWrOnDiscr;
    QCheckBox *ChBoxWrOnDiscr, *ChBoxNotWrite;
    TframePassp *FramePasspDiscr;
    QRadioButton *RdBtnWrUnderOne, *RdBtnWrUnderZero;

  private:
    void BuildSettings();
    void BuildConditions();
    void changed();
    bool own() const;
    void depthRule();
    void stepRule();
    void handlingTypeRule();
    void intervalUnitRule();

    bool Loading_ = false;
    uint8_t Type_ = 0;
    // Controls enabled together, by the rows of the enabling table.
    std::vector<QWidget *> readStep_, perOperative_, perSensitivity_, perMaxPeriod_, perReading_, perDelay_,
        changesRow_, edgeRow_, discrRow_, derBase_, derDelay_, derHandling_;
    QLabel *LblDelayDerUnit_ = nullptr;
};

} // namespace jlgcfg
