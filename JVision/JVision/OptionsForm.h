#pragma once
// The options dialog "Параметры": the user's program settings and the project's settings on five
// pages, applied to the running program on "ОК" and "Применить".
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TSelectPassp_Frame;

class TOptionsForm : public QDialog {
    Q_OBJECT
  public:
    explicit TOptionsForm(QWidget *parent = nullptr);
    ~TOptionsForm() override;

    QTabWidget *PageControl = nullptr;
    // "Общие"
    QSpinBox *MagnifierStepEdit, *MaxScaleEdit, *MaxLoadedEdit, *GridXEdit, *GridYEdit, *UndoDepthEdit;
    QCheckBox *StoreScaleCheckBox, *DisplayGridCheckBox, *SnapToGridCheckBox;
    // "Настройки проекта"
    QSpinBox *PollingPeriodEdit, *ControlTimeOutEdit, *Height1Edit, *Height2Edit;
    QCheckBox *BestFitCheckBox, *LockBottomDockCheckBox, *FixedHeightsCheckBox, *PlugInsMenuCheckBox,
        *ShowMainMenuCheckBox, *DisableHotKeysCheckBox, *BkColorToPrintCheckBox;
    QPushButton *AlarmColorsButton;
    // "Подтверждения"
    QCheckBox *CloseConfirmCheckBox, *MnemoDeleteConfirmCheckBox, *MODeleteConfirmCheckBox;
    // "Дополнительно"
    QCheckBox *OneCopyCheckBox, *SplashCheckBox, *SoundCheckBox, *AlphaBlendCheckBox, *RemCheckBox, *AutoChangeCheckBox,
        *TaskbarCheckBox, *HidePasspInfoCheckBox, *DockTreeCheckBox, *LogCheckBox;
    QSpinBox *AlphaValueEdit, *AutoChangeEdit, *DockWidthEdit, *LogLimitEdit;
    // "Playback"
    QCheckBox *DisablePlaybackCheckBox;
    QGroupBox *NavigationGroup;
    QRadioButton *AnyRadioButton, *ByParamRadioButton;
    QSpinBox *DeltaSecEdit;
    TSelectPassp_Frame *PasspFrame;

    QPushButton *OkButton, *CancelButton, *ApplyButton;

    bool ProjectChanged = false;
    // 666 once "Применить" was pressed.
    int ApplyTag = 0;

    // ОК and Применить.
    void ApplySettings();

  protected:
    void done(int result) override;

  private:
    bool timeOutTouched_ = false;
    void load();
    void applyEnabling();
    void programChanged();
    void projectChanged();
};

// The modal dialog: true when closed with ОК or after "Применить".
bool ShowOptionsDialog();
