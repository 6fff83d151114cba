#pragma once
// The control window of a switching device: the state of its signal passport (and, for a
// switchgear cell, of its truck passport), and the buttons that write 1 or 0 through a control set.
#include "Templay2Signals.h"

#include <QDialog>
#include <QPointer>

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

namespace switchtools {

class TControlForm : public QDialog {
    Q_OBJECT
  public:
    explicit TControlForm(QWidget *parent = nullptr);

    // The element (cleared when it is destroyed while the window is open).
    QPointer<TTemplay2Signals> Element;

    QGroupBox *GB1 = nullptr;
    QLabel *LabelValueS1 = nullptr;
    QLabel *LabelDT1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // writes 1
    QPushButton *BitBtn0 = nullptr; // writes 0
    QGroupBox *GB2 = nullptr;
    QLabel *LabelValueS2 = nullptr;
    QLabel *LabelDT2 = nullptr;
    QPushButton *BitBtn12 = nullptr;
    QPushButton *BitBtn02 = nullptr;
    QPushButton *CloseBitBtn = nullptr;
    QTimer *Timer = nullptr;

    // Writes value (1 or 0) through the set: to its own passport when it has one, else to
    // signalPassport; asks the set's confirmation, reports a failure, records the set's event.
    void Write(TCntrl &set, int value, const TPasspHeadObject *signalPassport);
    void ControlClick();  // BitBtn1, BitBtn0: set C, the signal passport
    void Control2Click(); // BitBtn12, BitBtn02: set C2, the truck passport
    void TimerTimer();    // the labels from the element's run-time state
};

// Opens the control window for the element, modally; it is freed when it closes.
void ShowControlDialog(TTemplay2Signals *element);

} // namespace switchtools
