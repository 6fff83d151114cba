#pragma once
// The readings list of a metering point and the analysis dialogs of the journal window.
#include <QDialog>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTreeWidget;

// The meter readings of one metering-point record: adding by hand and deleting need the right
// "InputIndicators".
class TFormIndicator : public QDialog {
    Q_OBJECT
  public:
    explicit TFormIndicator(QWidget *parent = nullptr);

    int32_t RecordId = 0;
    bool ViewOnly = false;
    bool ReadOnly = true; // decided when shown

    // Asks for the right, fills the list and shows the window modally.
    int Show();
    void LoadReadings();
    void AddReading();
    void DeleteReading();

    QLabel *Label1;
    QTreeWidget *ListView1;
    QCheckBox *CheckBoxFirstDay;
    QPushButton *ButtonAdd;
    QPushButton *ButtonDelete;
    QPushButton *ButtonClose;
};

// What the readings columns show (the analysis state of the readings fields).
class TFormProcessIndicators : public QDialog {
    Q_OBJECT
  public:
    explicit TFormProcessIndicators(QWidget *parent = nullptr);
    // The choice rule of a mode.
    void ModeChosen(int mode);

    QComboBox *cbTypeIndProcess;
    QLabel *LabelDate1;
    QDateEdit *Date1;
    QLabel *LabelDate2;
    QDateEdit *Date2;
    QPushButton *ButtonOk;
    QPushButton *ButtonCancel;

  private:
    void accept() override;
};

// The consumer analyses: offered, never applied.
class TFormProcessConsumers : public QDialog {
    Q_OBJECT
  public:
    explicit TFormProcessConsumers(QWidget *parent = nullptr);
    QComboBox *cbTypeConsProcess;
    QPushButton *ButtonApply;
    QPushButton *ButtonCancel;
};

// The readings column's title in an analysis mode ("" for mode 0: the field's own); second: the
// column of the second readings.
std::string IndColumnTitle(int mode, bool second);
