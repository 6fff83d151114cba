#pragma once
// The units of measure the charts use for nine quantities, and the dialog that chooses them.
#include "PhysUnits.h"

#include <QDialog>

#include <string>
#include <utility>
#include <vector>

class QPushButton;
class QTableWidget;

// "quantity=unit caption" with the unit, sorted by the whole text.
extern std::vector<std::pair<std::string, PPhysUnits>> MeasUnits;
// Rebuilds MeasUnits from the chart-unit variables.
void InitMeasUnitsStrings();

class TFrmMeasUnits : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmMeasUnits(QWidget *parent = nullptr);
    void done(int r) override;

    QTableWidget *ValueListEditor;
    QPushButton *BitBtn1, *BtnCancel, *BitBtn3, *BitBtn4;
    int SelfModalResult = 0;

    // The caption shown on a line.
    QString Shown(int row) const;

  private:
    void setLine(int row, const PPhysUnits &unit);
    void add();
    void remove();
    std::vector<PPhysUnits> lineUnits_;
};
