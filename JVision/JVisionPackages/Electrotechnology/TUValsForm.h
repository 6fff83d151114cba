#pragma once
// The values window of the metering points: the table, a per-phase vector diagram, the full power
// vector, the eight energy totals and the time of the data, for one metering-point object or for
// an outside caller that writes the value records. One window serves the whole process.
#include "TUTableFrame.h"
#include "etTU.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QTreeWidget;
class TAllPowerVector;
class TPhaseDiagram;

namespace et {

class TTUValsForm : public QDialog {
    Q_OBJECT
  public:
    explicit TTUValsForm(QWidget *parent = nullptr);
    ~TTUValsForm() override;

    // Shows an object's values from now on; none: the records of an outside caller.
    void SetOwner(TetTU *owner);
    TetTU *Owner() const { return owner_; }
    void RefreshFromObject();
    void RefreshFromRecords(platform::FILETIME time);
    void ResetRecords();
    void Print();
    QString EnergyCell(int row, int column) const;

    TTUValueRec Records[35];
    QLineEdit *TUEdit;
    TTUTableFrame *TUTableFrame1;
    QTreeWidget *ElTree1;
    QLabel *LabelDT;
    QPushButton *PrintButton, *OkButton;
    TPhaseDiagram *Diagram = nullptr;
    TAllPowerVector *Vector = nullptr;

    // Tests: the printer the print dialog would give (null: the real dialog).
    static std::function<QPrinter *()> PrinterForTests;

  protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

  private:
    void ownerGone();
    QPointer<TetTU> owner_;
    QMetaObject::Connection ownerConnection_;
};

// The shared window (made on the first click or CREATETU) and its release.
TTUValsForm *TUValsForm(bool create);
void ForgetTUValsForm();
// The window exports' bodies (their C wrappers are the package's exports).
int32_t CreateTU(unsigned long parentWindow, int32_t decimals, const char *tuText, TTUValueRec **records);
int32_t UpdateTU(uint64_t fileTime);
int32_t FreeTU();
// A click on a metering-point object.
void ShowTUValsFor(TetTU *object, QPoint screen);

} // namespace et
