#pragma once
// The editor of the parametric chart: the two passports, the title, the zone (centre line as X = Y
// rows and the two tolerances), the tail, the three colours and the point's label.
#include "KeldaChart.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TColorPanel;

// Opens the editor at (left, top) on the chart's settings; true when accepted with something changed
// (always, for a new chart, when accepted).
bool KeldaChartEdt(TKeldaChart *chart, bool isNew, int left, int top, TDimaTrend &trend);

class TFmKeldaChartEdt : public QDialog {
    Q_OBJECT
  public:
    TFmKeldaChartEdt(TKeldaChart *chart, bool isNew, TDimaTrend &trend, QWidget *parent = nullptr);
    ~TFmKeldaChartEdt() override;

    // Writes the working copies back when accepted and something changed; the result of the editor.
    bool Finish(bool accepted);

    // A text as a number after removing blanks and taking "." or "," as the separator.
    static bool CleanNumber(const QString &text, double &v);
    // The grid's rows cleaned; a row that does not read (or repeats a key) is deleted with a beep.
    void CleanGrid();
    // The beep of a refused entry (tests count it).
    static std::function<void()> Beep;

    QPushButton *BtnX, *BtnY;
    QLabel *LblPaspX, *LblPaspY;
    QPlainTextEdit *EdtCapt;
    QTableWidget *Grid;
    QLineEdit *EdtZoneMax, *EdtZoneMin;
    QSpinBox *EdtTail;
    QPushButton *BtnInner, *BtnOuter, *BtnAlarm;
    TColorPanel *SwInner, *SwOuter, *SwAlarm;
    QComboBox *CmbMarkStyle;
    QPushButton *BtnOk, *BtnCancel;

    // The working copies.
    TPassp PaspX, PaspY;
    uint16_t Tail;
    QString Capt, Items;
    float ZoneMax, ZoneMin;
    bool PasspsChosen, Changed;

  private:
    void choosePassport(bool x);
    void gridChanged();
    void toleranceLeft(QLineEdit *edit, float &value);
    void chooseColor(TColorPanel *swatch);
    static QString fullName(const TPasspHead &head);

    TKeldaChart *chart_;
    TDimaTrend &trend_;
    bool filling_ = false;
    QMetaObject::Connection focus_;
};
