#pragma once
// The per-panel chart tabs of the historical trend's options dialog: time axis, value axes, titles
// and legend. Each control mirrors one field of the dialog's active panel.
#include "TrendTypes.h"

#include <QObject>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabBar;
class QTabWidget;
class TOptionsHistoryForm;

class TrendChartPages : public QObject {
    Q_OBJECT
  public:
    TrendChartPages(TOptionsHistoryForm *form, QTabWidget *tabs);

    // Fills every tab from the active panel.
    void Fill();
    // The axis division shown as the panel has it.
    void ShowAxisStyle();

    // "Ось времени".
    QCheckBox *cbBottomAxisVisible;
    QSpinBox *seLabelsAngle, *seLabelsSize;
    QPushButton *btnBottomFont;

    // "Ось значений".
    QComboBox *cbAxisStyle;
    QSpinBox *seMaxVertScale;
    QTabBar *tcAxis;
    QDoubleSpinBox *edMaximum, *edMinimum, *edIncrement;
    QCheckBox *cbAutomatic;
    QPushButton *btnAxisFont, *btnParamInfo;
    QSpinBox *seDigits;
    QFrame *boxAxisColor;
    QGroupBox *gbParam;
    QLabel *lbParamId, *lbParamCipher, *lbParamName;
    void FillAxisTabs();
    // The index in CustomAxises of the shown per-series tab; -1 for "Все графики" or none.
    int GetSerieAxisIndex() const;
    // The axis the shown tab edits (the common axis on "Все графики").
    TSerieLeftAxis *ShownAxis();
    void tcAxisChange();
    void AxisStyleClick(int index);

    // "Заголовки": the same controls for the title and the foot.
    struct TitleControls {
        QCheckBox *Visible;
        QComboBox *TextStyle, *Alignment;
        QPushButton *Font, *ColorButton, *FrameColorButton;
        QCheckBox *Transparent, *FrameVisible;
        QFrame *ColorBox, *FrameColorBox;
        QPlainTextEdit *Text;
    };
    TitleControls Top{}, Bottom{};

    // "Легенда".
    QCheckBox *cbLegendVisible, *cbResizeChart, *cbInverted, *cbLegendTransparent, *cbLegendFrame;
    QPushButton *btnLegendFont, *btnLegendColor, *btnFrameColor, *btnShadowColor;
    QLineEdit *edTopPos, *edColorWidth, *edMargin, *edShadowSize;
    QSpinBox *udTopPos, *udColorWidth, *udMargin, *udShadowSize;
    QSlider *tbTopPos, *tbColorWidth;
    QComboBox *cbLegendAlignment;
    QFrame *boxLegendColor, *boxFrameColor, *boxShadowColor;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    TSeriesPanel *panel() const;
    bool ready() const;
    void buildTimeAxis(QTabWidget *tabs);
    void buildValueAxes(QTabWidget *tabs);
    void buildTitles(QTabWidget *tabs);
    void buildLegend(QTabWidget *tabs);
    TitleControls buildTitleGroup(QWidget *page, const QString &caption, bool top);
    void fillTitle(const TitleControls &c, const TTitleGroup &g);
    void showTitleText(const TitleControls &c, const TTitleGroup &g);
    void fillAxisFields();
    void showMargin();

    TOptionsHistoryForm *form_;
    QWidget *dialog_;
};
