#pragma once
// The settings dialog of the historical trend: it edits a working copy of the trend's whole
// settings model, shows the copy as a live preview and writes it back on "Применить" or "ОК".
// A tree on the left chooses the page: the panel list, one page per panel (series, time axis,
// value axes, titles, legend, zones), the data, appearance and colour pages and the preview.
#include "TrendTypes.h"

#include <QDialog>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTimeEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TTovHistoryTrend;
class TrendChartPages;
class TrendZonePages;

// Copies every field of an axis (the font by value).
void CopySerieAxis(const TSerieLeftAxis &source, TSerieLeftAxis &dest);
// Copies the whole settings model of one trend into another: dest's panels are rebuilt from
// source's (zone lists as deep copies); the view mode and the cursor width are dest's own, and the
// series' run-time objects are not copied.
void CopyTrendSettings(const TTovHistoryTrend &source, TTovHistoryTrend &dest);

// A colour and a font chosen through the host's dialogs (false when cancelled or none is there).
bool PickColor(TColor &color);
bool PickFont(TFont &font);
// A colour swatch (a framed label) that shows a colour and acts on a double click.
QFrame *MakeColorBox(QWidget *parent, const std::function<void()> &onDoubleClick);
void ShowColor(QFrame *box, TColor color);

class TOptionsHistoryForm : public QDialog {
    Q_OBJECT
  public:
    TOptionsHistoryForm(TTovHistoryTrend *edited, QWidget *parent = nullptr);
    ~TOptionsHistoryForm() override;

    TTovHistoryTrend *Edited;
    TTovHistoryTrend *Copy; // the working copy, on the preview page
    bool Applied = false;
    bool Ready = false;
    bool BindToPassports = false; // the multi-add's remembered choice

    // Frame.
    QTreeWidget *tvControl;
    QStackedWidget *OptionsPageControl;
    QWidget *PanelSheet, *ViewSheet, *StyleGeneralSheet, *ColorsGeneralSheet, *PreviewSheet, *SeriesSheet;
    QPushButton *OkButton, *CancelButton, *ApplyButton;
    QMenu *TreeMenu;
    QTimer *tAutoCreate, *tWatch;

    // "Группы".
    QTreeWidget *lvPanels;
    QComboBox *cbDefaultPanel;
    QPushButton *btnPanelAdd, *btnPanelDelete, *btnPanelProps, *btnPanelUp, *btnPanelDown, *btnPanelApply;

    // The panel page: its inner tabs, the first of them the series list.
    QTabWidget *PanelTabs;
    QWidget *SeriesTab;
    QTreeWidget *lvSeries;
    QPushButton *btnSeriesAdd, *btnSeriesDelete, *btnSeriesProps, *btnSeriesCopy, *btnSeriesUp, *btnSeriesDown,
        *btnShowAll, *btnHideAll;
    QMenu *AddMenu;
    QAction *AddFromDB, *AddFromPassports, *MultiAddAction, *DeleteAction, *PropsAction, *CopyAction;
    TrendChartPages *ChartPages;
    TrendZonePages *ZonePages;

    // "Данные".
    QDateEdit *BegDate, *EndDate;
    QTimeEdit *BegTime, *EndTime;
    QPushButton *NowButton;
    QComboBox *cbInterval;
    QCheckBox *cbWatchMode, *cbAddFalsePoints, *cbFixInterval, *cbFixMask;
    QRadioButton *rbTimeStamp, *rbRecordTime;
    QSpinBox *seBordersMargins;
    QLineEdit *edWatchPeriod, *edDateTimeMask;
    QSpinBox *seButtonsHeight, *seButtonsWidth;
    QLabel *lbButtonsHeight, *lbButtonsWidth;
    QCheckBox *cbButtonsAutoHeight, *cbButtonsAutoWidth, *cbTransparentPanelButton, *cbOneLine;
    QPushButton *btnGroupFont;
    QComboBox *cbGroupPanelPosition;

    // "Оформление".
    QComboBox *cbViewMode;
    QTreeWidget *lvColumns;
    QLineEdit *edListHeight;
    QLabel *lbListHeight;
    QCheckBox *cbListAuto, *cbFixedListHeight, *cbDetailedHint, *cbListTransparent;
    QFrame *boxListColor;
    QPushButton *btnListColor;
    QComboBox *cbListPosition;
    QLineEdit *edButtonCaption, *edButtonHint;
    QPushButton *btnButtonFont;
    QSpinBox *seMarginTop, *seMarginLeft, *seMarginRight, *seMarginBottom;

    // "Цвета и опции".
    QFrame *boxCursorColor, *boxBackColor, *boxDiscretColor, *boxGridColor;
    QPushButton *btnCursorColor, *btnBackColor, *btnDiscretColor, *btnGridColor;
    QCheckBox *cbPaintDiscret, *cbSeparateDiscret;
    QSpinBox *seDiscretArea;
    QCheckBox *cbShowTopPanel, *cbShowRightPanel, *cbShowTimePanel, *cbShowValuesPanel, *cbShowBorder,
        *cbShowPoints, *cbShowWatchButton, *cbTransparentToolButton, *cbAxisStyleBox, *cbScaleTrackBar,
        *cbAxisOnRight, *cbClipPoints, *cbExportEnable, *cbPrintingEnable;

    int GetActivePanelIndex() const;
    void SetActivePanelIndex(int i);
    TSeriesPanel *ActivePanel();

    void FillControlTreeView();
    void FillPanelsList(int defaultPanel);
    void FillCommonSettings();
    void FillPanelSettings(int i);
    void FillSeriesList();
    void UpdateActions();
    void ShowInterval();
    void IntervalChanged();
    void NowClick();

    // Panels.
    void PanelAdd();
    void PanelDelete();
    void PanelProperties();
    void PanelMove(int delta);
    void PanelApplyToAll();
    // Series.
    void MultiAdd();
    void SeriesDelete();
    bool DeleteSerie(int panel, int index);
    void SeriesProperties();
    void SeriesCopy();
    void SeriesMove(int delta);
    void SetAllVisible(bool on);

    void Apply();
    void AutoCreate();
    void TreeClick(QTreeWidgetItem *item);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void buildFrame();
    void buildPanelSheet();
    void buildSeriesSheet();
    void buildViewSheet();
    void buildStyleSheet();
    void buildColorsSheet();
    QList<int> selectedSeriesRows() const;
    void selectSeriesRow(int row);
    void refreshSeriesRow(int row);
    void applyListPositionLabels();
};

// Runs the dialog modally for the trend; true when its settings were applied at least once.
bool LaunchOptions(TTovHistoryTrend *trend, bool create, uint8_t page);
// The dialog LaunchOptions shows while it is open (tests drive it through this).
extern TOptionsHistoryForm *ActiveOptionsForm;
