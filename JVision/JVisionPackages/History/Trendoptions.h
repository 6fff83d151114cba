#pragma once
// The settings dialog of the live trend: every control acts on the trend at once ("Закрыть" only
// closes); series are added, copied, changed and deleted through the series properties dialog.
#include <QDialog>
#include <map>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TTovTrend;

// In a namespace of its own: the HMI has a dialog class of the same name.
namespace trendoptions {

class TOptionsForm : public QDialog {
    Q_OBJECT
  public:
    explicit TOptionsForm(TTovTrend *trend, QWidget *parent = nullptr);

    TTovTrend *Trend;
    QTabWidget *Pages;
    QPushButton *CloseButton;
    // "Графики"
    QTreeWidget *SeriesList;
    QPushButton *AddButton, *DeleteButton, *PropertiesButton, *CopyButton, *ShowAllButton, *HideAllButton;
    QAction *MenuAdd, *MenuDelete, *MenuProperties, *MenuCopy;
    // "Вид"
    QCheckBox *DiscretBackgroundBox, *ShowPointsBox, *ShowBorderBox, *AxisVisibleBox;
    QLabel *DiscretColorSwatch, *BackColorSwatch;
    QPushButton *DiscretColorButton, *BackColorButton;
    QSpinBox *PrecisionSpin, *MarginTopSpin, *MarginLeftSpin, *MarginRightSpin, *MarginBottomSpin;
    // "Оси"
    QCheckBox *AutoAllBox, *AutoMaxBox, *AutoMinBox, *LogarithmicBox, *InvertedBox, *BottomVisibleBox;
    QLabel *MaxLabel, *MinLabel, *StepLabel;
    QPushButton *MaxButton, *MinButton, *StepButton, *LeftFontButton, *BottomFontButton;
    QTimeEdit *DepthEdit;
    QSpinBox *LabelsSizeSpin, *LabelsAngleSpin;
    // "Легенда"
    QCheckBox *LegendVisibleBox, *LegendResizeBox, *LegendInvertedBox, *LegendTransparentBox, *LegendFrameBox;
    QSpinBox *LegendTopSpin, *LegendColorWidthSpin, *LegendMarginSpin, *LegendShadowSizeSpin;
    QSlider *LegendTopSlider, *LegendColorWidthSlider;
    QPushButton *LegendFontButton, *LegendColorButton, *LegendFrameColorButton, *LegendShadowColorButton;
    QLabel *LegendColorSwatch, *LegendFrameColorSwatch, *LegendShadowColorSwatch;
    QRadioButton *LegendPosition[4];
    QRadioButton *LegendShow[3];

    // Actions of the series page.
    void MultiAdd();
    void AddOne(bool copy);
    void ChangeSelected();
    void DeleteSelected();
    void ShowAll(bool on);
    void UpdateActions();
    // The dialogs of the value axis' "..." buttons (0 minimum, 1 maximum, 2 step).
    void AskAxisValue(int which);

  protected:
    // Swatches and their labels open the colour dialog of their button; a double click on the series
    // list changes the selected row or, elsewhere, adds series.
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void fill();
    void addRow(int index);
    void refreshRow(int index);
    void refreshAxisValues();
    void giveChartSeries(int from);
    QList<int> selectedRows() const;
    void setLegendMarginFromPosition();
    bool filling_ = false;
    std::map<QObject *, QPushButton *> clickTargets_;
};

// Shows the dialog on a page, modal; without a trend only frees a dialog left over.
void LaunchOptions(TTovTrend *trend, int pageIndex);
// The dialog while it is shown (tests drive it through this).
extern TOptionsForm *OptionsForm;

} // namespace trendoptions
