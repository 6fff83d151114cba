#pragma once
// The series properties dialog of both trend objects (archive mode for the historical trend,
// passport mode for the live trend), the defaults of a new series and the multiple addition.
#include "TrendTypes.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <vector>

namespace platform::chart {
class Chart;
}

// The defaults of a new series; its colour is the first palette colour unused in the array.
void InitializeSerie(SeriesPoints &series, const TArrayOfSeries &array);

class TPropertiesForm : public QDialog {
    Q_OBJECT
  public:
    TPropertiesForm(TArrayOfSeries *array, int index, bool adding, bool archiveMode, QWidget *parent = nullptr);

    // Controls.
    QLineEdit *NameEdit;
    QToolButton *TypeButton;
    platform::chart::Chart *ExampleChart;
    QLabel *ColorSwatch;
    QPushButton *ChangeColorButton;
    QCheckBox *ApproximateBox, *InvertStairsBox, *ForePaintBox, *NameFromCipherBox, *SecondDBBox, *BindBox;
    QSpinBox *LineWidthEdit, *PointSizeEdit;
    QTimeEdit *ForeTimeEdit;
    QTabWidget *Pages;
    std::vector<QRadioButton *> PointStyles;
    QLabel *Lines1[7], *Lines2[7]; // "База:", "Номер:", "Тип:", "Группа:", "Идентификатор:", "Шифр:", "Наименование:"
    QLabel *Captions1[7], *Captions2[7];
    QPushButton *ChooseButton1, *ChooseButton2, *InfoButton1, *InfoButton2, *OkButton, *CancelButton;

    // Working state.
    TArrayOfSeries *ArrayOfSeriesPtr;
    bool ArchiveMode, Adding;
    int SeriesIndex;
    TPassp WorkPassport{}, WorkPassport2{};
    QString WorkAlias, WorkAlias2;
    int32_t WorkParamID = -1, WorkParamID2 = -1;
    double WorkBorders[6] = {0, 0, 0, 0, 0, 0};
    QString WorkUnit;
    int WorkType = 1;
    TColor WorkColor = 0x00FFFF;

    void UpdateControls();
    void ShowReferPassportInfo();
    void ShowReferPassportInfo2();
    void ShowDBParamInfo();
    void ShowDBParamInfo2();
    void ChooseParameter(bool second);
    void ChangeType();
    void Accept();

    // Closing the dialog closes the picker's information window too.
    void done(int result) override;

  private:
    void fillFrom(const SeriesPoints &s);
    bool filling_ = false;
};

// Shows the dialog; true when the user confirmed with "ОК".
bool ChangeProperties(TArrayOfSeries *array, int index, bool adding, bool archiveMode);
// Adds several series chosen in one selection; returns how many were added.
int MultiAddSerie(TArrayOfSeries *array, bool archiveMode, bool fromPassports);
// The dialog ChangeProperties shows while it is open (tests drive it through this).
extern TPropertiesForm *ActivePropertiesForm;
// Names of the series types by SeriesType.
QString SeriesTypeName(int type);
