#pragma once
// The values window of the phase diagrams: the voltages, currents, powers and power angles of the
// three phases and the three angles between the voltages, as numbers. One window serves every
// diagram of the process.
#include <QDialog>
#include <QPointer>

class QPushButton;
class QTreeWidget;
class TPhaseDiagram;

namespace et {

class TfrmPhaseDiagramVals : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmPhaseDiagramVals(QWidget *parent = nullptr);

    // Shows the diagram's values from now on (all cells empty first).
    void SetDiagram(TPhaseDiagram *diagram);
    TPhaseDiagram *Diagram() const { return diagram_; }
    void FillValues();
    QString Cell(int row, int phase) const;

    QTreeWidget *ElTrPDVals, *ElTrPDY;
    QPushButton *BtnOk;

  private:
    QPointer<TPhaseDiagram> diagram_;
};

// The shared window, made on the first click.
TfrmPhaseDiagramVals *PhaseDiagramVals(bool create);
// Destroys the shared window when it exists (the next project starts without one).
void DestroyPhaseDiagramVals();

} // namespace et
