#pragma once
// The one-unit editor: quantity, name, base and factor of a unit.
#include <QDialog>

#include "PhysUnits.h"

class QLineEdit;
class QPushButton;

class TFrmPhysUnitsEdit : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmPhysUnitsEdit(QWidget *owner = nullptr);
    ~TFrmPhysUnitsEdit() override;

    QLineEdit *EdtPhys = nullptr;
    QLineEdit *EdtBaseUnits = nullptr;
    QLineEdit *EdtUnits = nullptr;
    QLineEdit *EdtKoef = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

    // The factor as typed; false when it is no number.
    bool Koef(double &k) const;
    void EdtChange();
};

// Asks for a new unit dependent on base; nullptr when cancelled.
PPhysUnits DlgCreateDependent(const PPhysUnits &base, const std::string &Title, QWidget *owner = nullptr);

// Where a form's placement is kept: the application title and the form's suffix.
void RestoreFormPlacement(QWidget *form, const QString &suffix);
void SaveFormPlacement(QWidget *form, const QString &suffix);
