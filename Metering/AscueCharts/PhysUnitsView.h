#pragma once
// The browser of the whole unit system.
#include <QDialog>

#include "PhysUnits.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TFrmPfysUnitsView : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmPfysUnitsView(QWidget *owner = nullptr);
    ~TFrmPfysUnitsView() override;

    QListWidget *LstUnits = nullptr;
    QLineEdit *EdtPhys = nullptr;
    QLineEdit *EdtName = nullptr;
    QLineEdit *EdtBase = nullptr;
    QLineEdit *EdtKoef = nullptr;
    QLineEdit *EdtTopBase = nullptr;
    QLineEdit *EdtTopKoef = nullptr;
    QLabel *LblDependent = nullptr;
    QPushButton *BtnAddBase = nullptr;
    QPushButton *BtnAdd = nullptr;
    QPushButton *BtnEdit = nullptr;
    QPushButton *BtnDel = nullptr;
    QPushButton *BtnClose = nullptr;

    // The list from AllPhysUnits, with the unit selected (or the row, or the last one).
    void Rebuild(const PPhysUnits &select, int row = -1);
    PPhysUnits Selected() const;

    void AddBase();
    void AddDependent();
    void Edit();
    void Delete();

  private:
    void showSelected();
};

// Shows the browser modally with LocalOptions = Options.
void Execute(QWidget *Form, TPhysUnitsOptions Options);
