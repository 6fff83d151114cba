#pragma once
// The metering dialogs of the record editors: the controller dialog, the metering-point dialog and
// the reading entry dialog.
#include "Jlogic.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The controller (USPD) dialog.
class TFormUSPD : public QDialog {
    Q_OBJECT
  public:
    explicit TFormUSPD(QWidget *parent = nullptr);

    // Set before Show, read back after OK.
    int32_t RecordId = 0;
    bool ReadOnly = false;
    int32_t TypeUSPD = 0;
    int32_t JLStID = -1;
    int32_t JLAddr = -1;
    int32_t Priority = 0;

    // Fills the controls from the values and shows the dialog modally: 1 OK, 2 cancelled.
    int Show();
    // The type-change step; byUser: started by a choice in the list.
    void TypeChanged(bool byUser);
    // "Выбрать": the maker's controller through the picker.
    void ChooseController();

    QGroupBox *USPDGroupBox;
    QComboBox *cbTypeUSPD;
    QLabel *LabelMercPLC;
    QLineEdit *EditAddrConcMercPLC;
    QLabel *JLogicLabel;
    QLineEdit *JLogicEdit;
    QPushButton *JLogicButton;
    QGroupBox *GSMGroupBox;
    QLineEdit *EditPhoneGSM;
    QGroupBox *PriorityGroupBox;
    QComboBox *PriorityComboBox;
    QPushButton *ButtonTestUSPD;
    QPushButton *ButtonOk;
    QPushButton *ButtonCancel;
};

// The metering-point (TU) dialog.
class TFormTU : public QDialog {
    Q_OBJECT
  public:
    explicit TFormTU(QWidget *parent = nullptr);

    bool ReadOnly = false;
    int32_t RecordId = 0;
    int32_t TypeTU = 0;
    JLOGIC_USPD Uspd{};

    int Show();
    void TypeChanged();
    void ChoosePoint();
    void TestArchive();

    QGroupBox *TUGroupBox;
    QComboBox *cbTypeTU;
    QGroupBox *GroupBoxMERC230;
    QLabel *AddrLabel;
    QLineEdit *EditMerc230addr;
    QLabel *PswLabel;
    QLineEdit *EditMerc230Passw;
    QLabel *ConstLabel;
    QComboBox *ComboBoxMerc230Const;
    QLineEdit *JLogicTUEdit;
    QPushButton *JLogicTUButton;
    QLabel *lblUM_31hint;
    QPushButton *TestDBASCUEButton;
    QPushButton *ButtonOk;
    QPushButton *ButtonCancel;

  private:
    void accept() override;
};

// The reading entry dialog.
class TFormAddEditInd : public QDialog {
    Q_OBJECT
  public:
    explicit TFormAddEditInd(QWidget *parent = nullptr);
    QDateEdit *DateInd;
    QLineEdit *ValueInd;
    QComboBox *ComboBoxTarif;
    QPushButton *ButtonOk;
    QPushButton *ButtonCancel;
    // "Добавить": the checks, then OK.
    void Add();
};
