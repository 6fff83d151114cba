#pragma once
// The property form of the history label: it edits a preview copy shown inside the form and
// copies it to the label on "Применить" or "ОК".
#include <QDialog>
#include <QStringList>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QFrame;
class THistoryLabel;

// The statistic names by calculation type, the 24 interval texts by 3 · interval + type.
const QStringList &CalcValueNames();
const QStringList &IntervalTypeNames();

// The longest polling period in seconds: the period is kept in 32-bit milliseconds.
constexpr int kMaxLabelPollingSeconds = 2147483;

class THistLabelPropForm : public QDialog {
    Q_OBJECT
  public:
    THistLabelPropForm(THistoryLabel *edited, bool creating);
    ~THistLabelPropForm() override;

    THistoryLabel *Preview() const { return FPreview; }
    bool Applied() const { return FApplied; }

    // Controls, named as the tests and the screenshot find them.
    QLineEdit *BaseEdit, *NumberEdit, *TypeEdit, *GroupEdit, *IdEdit, *CipherEdit, *NameEdit;
    QPushButton *SelectButton, *InfoButton;
    QComboBox *CalcBox, *IntervalBox, *RangeBox;
    QSpinBox *PeriodSpin, *TotalSpin, *DecimalsSpin;
    QComboBox *HorzBox, *VertBox;
    QFrame *ColorSwatch;
    QPushButton *ColorButton, *FontButton, *FontColorButton;
    QCheckBox *TransparentBox, *StyleNamesBox, *StyleValueBox, *StyleUnitBox, *DetailedHintBox;
    QFrame *PreviewPanel;
    QLabel *BeginText, *EndText;
    QPushButton *ApplyButton, *OkButton, *CancelButton;

    // The wanted top-left corner; on showing, the form is pushed back on the screen.
    void PlaceAt(int x, int y);
    void SelectParameter(); // "Выбрать"
    void FillParamLines();
    void UpdateRequestExample();

  protected:
    void showEvent(QShowEvent *e) override;

  private:
    void FillControls();
    void FillRanges();
    void ShowSwatch();
    void Apply();

    THistoryLabel *FEdited;
    THistoryLabel *FPreview;
    bool FApplied = false;
    bool FFilling = false;
    QPoint FPlace;
    QTimer FExampleTimer;
};

// Shows the form modally at (x, y), kept on the screen; true when the settings were applied.
bool HistLabelOptions(THistoryLabel *label, bool creating, int x, int y);
