#pragma once
// The settings dialog of the values curve.
#include "Emo_TValuesCurve.h"

#include <QDialog>
#include <QTreeWidget>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolBar;
class QTreeWidget;

namespace emo {

class ColorSquare;
class TframePassp;

// A list item owning its copy of a curve point.
class TCurvePointItem : public QTreeWidgetItem {
  public:
    explicit TCurvePointItem(std::unique_ptr<TCurvePoint> point) : Point(std::move(point)) {}
    std::unique_ptr<TCurvePoint> Point;
};

// The list of points. A drag within it moves the dragged item (the tree takes it out and puts it
// back, telling no move); Moved then learns which item moved.
class TCurvePointsTree : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;
    std::function<void()> BeforeMove;
    std::function<void(QTreeWidgetItem *)> Moved;
    std::vector<QTreeWidgetItem *> Order() const;
    // Moved, when the items no longer stand in the order given.
    void NotifyIfMoved(const std::vector<QTreeWidgetItem *> &before, QTreeWidgetItem *moving);

  protected:
    void dropEvent(QDropEvent *event) override;
};

class TfrmValuesCurveCfg : public QDialog {
    Q_OBJECT
  public:
    TfrmValuesCurveCfg(TValuesCurve *object, bool adding);
    ~TfrmValuesCurveCfg() override;

    void EnableApply();
    void UpdateControls();
    void UpdateSetsControls();
    void UpdateItemText(TCurvePointItem *item);
    bool ApplySettings();
    // After a drag moved an item: it stays selected, the tools follow its place.
    void PointMoved(QTreeWidgetItem *item);
    bool Applied() const { return applied_; }
    TCurvePointItem *Selected() const;
    int ItemCount() const;
    TCurvePointItem *Item(int row) const;

    QListWidget *ElTrTabs;
    QStackedWidget *PageControl;
    QPushButton *BtnOk, *BtnCncl, *BtnApply;
    // Passports
    QCheckBox *ChBoxShowSettings, *ChBoxAutoBottomAxisLabels;
    QToolBar *ToolBarPasspList;
    TCurvePointsTree *ElTrCurvePoints;
    QMenu *PpMenuPasspList;
    QAction *actAddCurvePoint, *actDelCurvePoint, *actUp, *actDown;
    TframePassp *framePsp, *framePspSet;
    QLabel *LblBottomAxisLabel;
    QLineEdit *EdBottomAxisLabel;
    // Axes
    QLineEdit *EdLeftAxisTitle, *EdBtmAxisTitle;
    QSpinBox *RxSpEdLeftAxisTitleAngle, *RxSpEdLeftAxisLabelsDec, *RxSpEdBtmAxisTitleAngle;
    QPushButton *BtnLeftAxisTitleFont, *BtnLeftAxisLabelsFont, *BtnBtmAxisTitleFont, *BtnBtmAxisLabels;
    QCheckBox *ChBoxLeftAxisScaleAuto;
    QLabel *LblLeftAxisMin, *LblLeftAxisMax;
    QDoubleSpinBox *RxSpEdLeftAxisMin, *RxSpEdLeftAxisMax, *RxSpEdLeftAxisStep;
    ColorSquare *ShpBackColor;
    QPushButton *BtnBackColor;
    // Graphs
    QGroupBox *GrpBoxLineVals, *GrpBoxLineSets, *GrpBoxVals, *GrpBoxSets;
    QCheckBox *ChBoxShowSetsGraph;
    QRadioButton *RdBtnLine, *RdBtnBar, *RdBtnLineSets, *RdBtnBarSets;
    ColorSquare *ShpLineColor, *ShpSetsColor;
    QPushButton *BtnLineColor, *BtnSetsColor, *BtnValsLabelsFont, *BtnSetsLabelsFont;
    QSpinBox *RxSpEdLineWidth, *RxSpEdSetsWidth, *RxSpEdValsLabelsDec, *RxSpEdSetsLabelsDec;
    QLabel *LblPointerStyle, *LblPointerStyleSets;
    QComboBox *CmbBoxPointerStyle, *CmbBoxPointerStyleSets;

  private:
    QWidget *buildPassps();
    QWidget *buildAxis();
    QWidget *buildGraph();
    void FormShow();
    void selectionChanged(TCurvePointItem *previous, TCurvePointItem *current);
    void storeItem(TCurvePointItem *item);
    void chooseColor(ColorSquare *square);
    void chooseFont(TFont &font);
    void actAddCurvePointExecute();
    void actDelCurvePointExecute();
    void move(int delta);

    TValuesCurve *object_;
    bool adding_;
    bool applied_ = false;
    bool showing_ = false;
    TFont leftTitleFont_, leftLabelsFont_, btmTitleFont_, btmLabelsFont_, valsFont_, setsFont_;
};

bool ShowValuesCurveCfg(TValuesCurve *object, bool adding, int x, int y);

} // namespace emo
