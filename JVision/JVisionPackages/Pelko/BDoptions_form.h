#pragma once
// The settings dialog "Диаграмма" of a diagram: a tree of pages (type, view with the pie or bar page,
// points, title, 3-D). Every control acts on the diagram at once; closing reports whether anything
// changed (two text snapshots of its 36 controls, the handlers' own changes, a new object).
#include "Pelko_types.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QGroupBox;
class TColorPanel;
class TDiagram;

// Opens the settings of the diagram modally at (left, top); true when something changed or the
// diagram is new.
bool LaunchOptions(TDiagram *diagram, bool isNew, int left, int top);

class TDOptionsForm : public QDialog {
    Q_OBJECT
  public:
    TDOptionsForm(TDiagram *diagram, bool isNew, QWidget *parent = nullptr);

    // The texts of the 36 snapshot controls in their order.
    QString Snapshot() const;
    bool Changed() const { return changed_; }
    // "Закрыть" wrote its snapshot (closing by the title bar leaves it empty).
    const QString &WasSnapshot() const { return was_; }
    const QString &CurSnapshot() const { return cur_; }

    bool DeletePieOrBar(int index);
    void AddToListView(int index);
    void DelFromListView(int index);
    void ReplaceInListView(int index);
    void UpdateDiagramOptions();
    // The list's actions.
    void AddPoints();
    void DeletePoints();
    void PointProperties();

    QTreeWidget *Tree;
    QStackedWidget *Pages;
    QPushButton *CloseBtn;
    // "Тип"
    QRadioButton *TypeOperative, *TypeHistory;
    QGroupBox *StatGroup, *PeriodGroup;
    QRadioButton *Stat[6];
    QRadioButton *LastBtn, *FromBtn;
    QSpinBox *Minutes;
    QTimeEdit *StartTime;
    QLabel *MinutesLabel, *StartLabel, *RefreshLabel, *RefreshUnits;
    QSpinBox *Refresh;
    // "Вид"
    QRadioButton *PieBtn, *BarBtn;
    QCheckBox *MarksVisible;
    QComboBox *MarksStyle;
    QPushButton *MarksFontBtn;
    QCheckBox *LegendVisible;
    QComboBox *LegendText;
    QPushButton *LegendFontBtn;
    QComboBox *LegendAlign;
    TColorPanel *LegendColor, *LegendFrame, *LegendShadow, *BackColor;
    QCheckBox *Border;
    // "Круговая", "Столбиковая"
    QComboBox *PieType;
    QComboBox *BarOrientation;
    QComboBox *BarStyle;
    QCheckBox *ShowAxis;
    // "Параметры"
    QTreeWidget *List;
    QPushButton *AddBtn, *DeleteBtn, *PropsBtn;
    // "Заголовок"
    QCheckBox *TitleVisible;
    QPlainTextEdit *TitleMemo;
    QPushButton *TitleFontBtn;
    TColorPanel *TitleColor;
    QComboBox *TitleAlign;
    QCheckBox *TitleTransparent;
    // "3D"
    QCheckBox *View3D, *Orthogonal, *ZoomText;
    QScrollBar *Zoom, *Rotation, *Elevation, *Perspective;
    QLabel *ZoomLabel, *RotationLabel, *ElevationLabel, *PerspectiveLabel;
    QSpinBox *Percent3D;

    enum Page { pgType, pgView, pgPie, pgBar, pgPoints, pgTitle, pg3D };

  protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

  private:
    void fill();
    void typeChanged(bool byUser);
    void periodChanged();
    void viewButtons(bool byUser);
    void view3DChanged(bool byUser);
    void titleMemoChanged();
    void selectNode(QTreeWidgetItem *item);
    void nameViewNode();
    bool chooseColor(TColor &c);

    TDiagram *d_;
    bool isNew_;
    bool changed_ = false;
    bool filling_ = false;
    QString was_, cur_;
    QTreeWidgetItem *viewChild_ = nullptr;
};
