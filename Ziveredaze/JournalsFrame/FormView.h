#pragma once
// " Настройка формы представления": which fields of a journal the calendar views take, stored in
// the journal's DOC_TYPES.PLANNER.
#include "CalendarSettings.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
struct fieldlist_t;

class TFormView : public QDialog {
    Q_OBJECT
  public:
    TFormView(int32_t journalId, QWidget *parent = nullptr);
    ~TFormView() override;

    // The fields (per-user list), the lists by data type and the stored settings; done once at the
    // first show.
    void LoadSettings();
    // What OK writes.
    planner_view_t CollectSettings() const;

    QCheckBox *CBUse;
    QGroupBox *GBFields;
    QComboBox *CmbStart;
    QCheckBox *CBEnd;
    QComboBox *CmbEnd;
    QCheckBox *CBCaption;
    QComboBox *CmbCaption;
    QCheckBox *CBCaption2;
    QComboBox *CmbCaption2;
    QComboBox *CmbText;
    QCheckBox *CBText2;
    QComboBox *CmbText2;
    QCheckBox *CBProgress;
    QComboBox *CmbProgress;
    QCheckBox *CBProject;
    QComboBox *CmbProject;
    QLabel *LblPeriod;
    QSpinBox *SpinPeriod;
    QLabel *LblStep;
    QSpinBox *SpinStep;
    QLabel *LblDirection;
    QRadioButton *RBHorizontal;
    QRadioButton *RBVertical;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

  protected:
    void showEvent(QShowEvent *e) override;

  private:
    void updateEnabled();
    void okClicked();
    int32_t journalId_;
    std::unique_ptr<fieldlist_t> fields_;
    bool loaded_ = false;
};
