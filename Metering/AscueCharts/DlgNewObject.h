#pragma once
// The dialog that asks what kind of object to add to the energy-structure tree under the focused
// node: a structural object, a controller, a metering point in a controller or a copy of the
// selected metering point.
#include <QDialog>
#include <cstdint>

class QRadioButton;
class QPushButton;
class QLabel;
class TVTAscue;

enum TNewObjectsKinds : uint8_t { nokNothing, nokUnlinked, nokUSPD, nokTU, nokTUclone };

class TDlgNewObj : public QDialog {
    Q_OBJECT
  public:
    explicit TDlgNewObj(QWidget *owner = nullptr);
    QLabel *Label1 = nullptr;
    QRadioButton *RBtnUnlinked = nullptr, *RBtnUSPD = nullptr, *RBtnTU = nullptr, *RBtnTUclone = nullptr;
    QPushButton *BitBtn4 = nullptr; // OK
    QPushButton *BitBtn3 = nullptr; // Cancel
};

extern TDlgNewObj *DlgNewObj;

// The kind chosen, or nokNothing.
TNewObjectsKinds AddNewObj(TVTAscue *VTAscue, bool AllowUSPD, bool AllowTU);
