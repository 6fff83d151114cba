#pragma once
// The term editor TEditTermForm: the passport, the kind of term and, for value terms, the term's own
// display settings of one template cell; EditTerm writes the new term back into the cell's text.
#include "GridMain.h"

#include <QDialog>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
namespace hxgrid {
class TSelectPasspFrame;
}

class TEditTermForm : public QDialog {
    Q_OBJECT
  public:
    explicit TEditTermForm(QWidget *owner = nullptr);
    ~TEditTermForm() override;

    hxgrid::TSelectPasspFrame *SelectPasspFrame;
    QComboBox *TypeComboBox;
    QCheckBox *OwnCheckBox;
    QGroupBox *AnalogGroup, *DiscreteGroup;
    QRadioButton *AlarmBkRadio, *AlarmFontRadio, *NoAlarmRadio, *HorizRadio, *VertRadio;
    QCheckBox *HistogCheckBox, *HexCheckBox;
    QPushButton *HistogColorButton;
    QFrame *HistogColorPanel;
    QSpinBox *HexSpin;
    QLabel *HexLabel;
    QPushButton *ZeroBkButton, *ZeroFontButton, *OneBkButton, *OneFontButton;
    QFrame *ZeroBkPanel, *ZeroFontPanel, *OneBkPanel, *OneFontPanel;
    QLineEdit *ZeroTextEdit, *OneTextEdit;
    QPushButton *OkButton, *CancelButton;
    QTimer StartTimer;

    THxPassp Entry;
    bool NewTerm = false;
    bool Analog = true;
    bool Changed = false;

    void PasspHandling();
    void KindHandling();
    void OwnHandling();
    void BarRules();
    void HexRule();

  private:
    void colorClick(QFrame *panel);
};

// Edits the term of a cell's whole text with the table's term functions; true when the dialog
// ended with OK (text then holds the new term when something changed).
bool EditTerm(THxGrid *grid, QString &text, QWidget *owner = nullptr);
