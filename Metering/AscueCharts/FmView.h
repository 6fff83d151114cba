#pragma once
// The chart and table view window: one profile algorithm shown through one value-profile list as
// a line chart or as a table with the statistics of the selected column, with its actions, the
// chart file and the spreadsheet export of the table.
#include <QAbstractTableModel>
#include <QMainWindow>
#include <QPointer>
#include <QTreeView>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Interval.h"
#include "Profile.h"
#include "VProfile.h"
#include "Platform/Format/Format.h"

class QAction;
class QComboBox;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QProgressBar;
class QSpinBox;
class QWidget;
class TChartReader;
class TChartWriter;

enum TActiveView { avChart, avGrid };

// The formatting context of the chart unit: short date "dd.mm.yy", long time "hh:nn" and the
// decimal separator of the program. The process-wide settings are never changed by the unit.
const platform::format::FormatSettings &ViewFormatSettings();
void SetViewDecimalSeparator(char separator);

// Forwarded drag procedures of every chart window (the chart-building unit sets them).
using TChartDragOverProc = std::function<void(QWidget *Sender, QDragMoveEvent *Event, bool &Accept)>;
using TChartDragDropProc = std::function<void(QWidget *Sender, QDropEvent *Event)>;
extern TChartDragOverProc DoOnChartDragOver;
extern TChartDragDropProc DoOnChartDragDrop;

class TFrmViewData;

// Number formatting of the table: significant digits and the fraction-digit bounds.
struct TValueFormat {
    int SignDig = 4;
    int FracMax = 4;
    int FracMin = 4;
};
std::string FormatValue(double x, const TValueFormat &f, const platform::format::FormatSettings &s);
// Whether a reading is in order against the nearest earlier non-empty value (single precision).
bool TabloOK(const std::vector<double> &column, int row);

// The table of the view window: column 0 the time, one column per series (tag i forward,
// -(i + 1) reverse), periodic rows by the base line or non-periodic rows merged by whole seconds.
class TViewTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TViewTableModel(TFrmViewData *form);

    struct Column {
        int Tag = 0; // unused for column 0
        QString Caption;
        QString Hint;
        int MinWidth = 50;
        int MaxWidth = 0; // 0: none
        TStatistics *Stat = nullptr;
    };
    struct Row {
        int Idx = 0;            // periodic
        double DT = 0;          // non-periodic
        std::vector<int> LST;   // non-periodic: point index per profile, -1 none
    };

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    void Clear();
    void BeginFill(bool periodic);
    void AddColumn(const Column &c) { m_columns.push_back(c); }
    void AddRow(const Row &r) { m_rows.push_back(r); }
    void EndFill();

    bool Periodic() const { return m_periodic; }
    const std::vector<Column> &Columns() const { return m_columns; }
    std::vector<Column> &Columns() { return m_columns; }
    const std::vector<Row> &Rows() const { return m_rows; }
    // Texts and values of the cells (the value is NaN for an empty cell).
    QString CellText(int row, int col) const;
    double CellValue(int row, int col) const;
    bool CellEmpty(int row, int col) const { return CellText(row, col).isEmpty(); }
    // Whether the cell's reading is in order (tablo mode colours).
    bool CellTabloOK(int row, int col) const;
    QColor CellColor(int row, int col) const;
    void SetFocus(int row, int col) { m_focusRow = row; m_focusCol = col; }

  private:
    TFrmViewData *m_form;
    bool m_periodic = true;
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    int m_focusRow = -1, m_focusCol = -1;
};

class TViewTable : public QTreeView {
    Q_OBJECT
  public:
    explicit TViewTable(TFrmViewData *form);
    TViewTableModel *Model() const { return m_model; }

  protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

  private:
    TFrmViewData *m_form;
    TViewTableModel *m_model;
};

class TFrmViewData : public QMainWindow {
    Q_OBJECT
  public:
    explicit TFrmViewData(QWidget *owner = nullptr);
    ~TFrmViewData() override;

    TLineSeries *BaseLine = nullptr;
    int LeftAxisLabelsWidth = 0;
    bool LAxisAutoMin = true;
    bool LAxisAutoMax = true;
    // The algorithm shown, owned by the window (the list reads this field).
    TProfilsAlg *ProfilsAlg = nullptr;
    std::unique_ptr<TVProfilList> VPL;
    std::unique_ptr<TInterval> Interval;
    std::string FormCaption;
    int ForcedLeftAxisLabelsWidth = 0;
    int ForcedLeftLegendPos = 0;
    int ForcedRightLegendPos = 0;
    const bool *pRefreshConfirmation = nullptr;
    TIntervalKind SavingIntervalKind = pkAbsolute;

    std::function<void(TChart *)> OnChartChanged;
    std::function<void(TVProfilList *)> OnVPLChanged;
    std::function<void(TVProfilList *, int Index, bool Highlighted)> OnSeriesHighLighted;
    std::function<void(int32_t ProfilRecId)> OnProfilInfo;

    // Replaces the algorithm (the old one is freed).
    void SetProfilsAlg(TProfilsAlg *alg);
    bool NoData() const { return !ProfilsAlg || ProfilsAlg->NoData(); }

    void InitView();
    void RefreshData();
    void RefreshView();
    void SetProgressBarValue(uint8_t percent, const std::string &msg);
    void SaveToStream(TChartWriter &s) const;
    // Fails with EChartStream on a damaged file and EAbort after the message of an unknown unit.
    void LoadFromStream(TChartReader &s);
    void SaveToFile();
    // The file part of saving, after the name was chosen (false when the user keeps the old file).
    bool SaveToFileName(QString name);
    QString ProposedFileName() const;
    void CheckLeftAxisZeroBased2();
    void ConnectToChartEditor();
    TActiveView ActiveView() const;
    void SetActiveView(TActiveView v);
    void UpdateActions();

    // The legend item's profile and direction by the numbering rule (-1 when none).
    int ProfileOfLegendItem(int item, bool *reverse = nullptr) const;
    void LegendClicked(int item, Qt::KeyboardModifiers mods);
    void SeriesClicked(TLineSeries *series, Qt::KeyboardModifiers mods);

    // Table and statistics (the right-hand panel).
    void FillTree();
    void FillTreeNoPrd();
    void ClearStatistics();
    void SelectStatistics(int entry);
    void ApplyValueFormat();
    void HeaderClicked(int column, Qt::KeyboardModifiers mods);
    void TableFocusChanged(int row, int column);
    void ProfilHighlighted(int index, bool highlighted);
    void SeriesShownOrHidden(TLineSeries *series, int index);
    QString StatLabelText(int label) const;
    // Writes the table as a spreadsheet file; false (with the reason) when it cannot be written.
    bool ExportTable(const QString &path, QString *error = nullptr) const;
    // The export action: a new file in the temporary folder, opened by the desktop's program.
    void ChartToExcel();
    std::function<bool(const QString &file)> OpenExportedFile;
    QString LastExportFile;

    TValueFormat ValueFormat() const { return m_format; }
    QString Format(double x) const;
    QString TimeText(int row) const;

    TChart *Chart = nullptr;
    QWidget *PnlChart = nullptr;
    QWidget *PnlGrid = nullptr;
    QWidget *PnlProgress = nullptr;
    QLabel *LblProgress = nullptr;
    QLabel *LblDB = nullptr;
    QProgressBar *ProgressBar = nullptr;
    TViewTable *Tree = nullptr;
    QWidget *PnlStat = nullptr;
    QComboBox *CBxCaption = nullptr;
    QSpinBox *EdtSignDig = nullptr;
    QSpinBox *EdtFracMax = nullptr;
    QSpinBox *EdtFracMin = nullptr;
    QLabel *LblStat[7] = {};
    QMenu *MenuData = nullptr;

    QAction *ActViewRefresh = nullptr, *ActChartPreview = nullptr, *ActChartToExcel = nullptr,
            *ActViewChart = nullptr, *ActViewGrid = nullptr, *ActViewHhr = nullptr, *ActViewDay = nullptr,
            *ActViewMon = nullptr, *ActBiDir = nullptr, *ActSum = nullptr, *ActProf = nullptr, *ActBal = nullptr,
            *ActDif = nullptr, *ActRel = nullptr, *ActSaveToFile = nullptr, *ActViewChartSecret = nullptr;
    QMenu *MenuConsumption = nullptr;
    QAction *MenuBiDir = nullptr, *MenuSum = nullptr;
    bool ChartEnabled() const { return m_chartEnabled; }
    // The dialog's initial folder of the next save.
    QString SaveDir;
    // Tests: the name the save dialog answers (empty: the dialog is shown).
    std::function<QString(const QString &proposed)> AskFileName;

  protected:
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

  private:
    void createActions();
    void buildStatPanel();
    void doVPLChanged();
    void afterChartDraw();
    void modeAction(TVProfileListMode m);
    void notifyAfterAction();
    void positionProgress();

    bool m_chartEnabled = true;
    bool m_chartSecretHidden = false;
    TValueFormat m_format;
    TStatistics *m_stat = nullptr;
    bool m_statSelected = false;
    bool m_inAfterDraw = false;
};
