#pragma once
// The export of a historical trend's series: the dialog that picks the series of the active panel
// and the interval, reads the samples again from the archive and writes a workbook (a sheet with the
// chart picture and its legend, one sheet per series) as .xlsx or HTML through the report layer.
#include "DA_Types.h"
#include "Platform/Color.h"
#include "Platform/Report/ReportTypes.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <vector>

class QCheckBox;
class QDateEdit;
class QFileDialog;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimeEdit;
class QTreeWidget;
class THistoryTrendFrame;

namespace platform::report {
class Workbook;
}

namespace xlsexport {

using platform::color::TColor;

// One sample of an exported series. Error 0: a good value; 255: a break in the archive.
struct Sample {
    double Time = 0; // UTC
    double Value = 0;
    int32_t Error = 0;
};

struct SeriesSheet {
    QString Title; // the chart series' title
    QString Units;
    bool Discrete = false;
    int Digits = 0; // digits after the point of an analog value
    std::vector<Sample> Samples;
    // Why (some of) the series' data could not be read; every sheet of the series then starts
    // with a row that says so.
    QString ReadError;
};

struct LegendRow {
    QString Title;
    TColor Color = 0;
};

struct ChartPicture {
    QString PanelName;
    QImage Image;
    std::vector<LegendRow> Legend;
};

// Time order; of samples with equal times the first delivered stays.
void SortSamples(std::vector<Sample> &samples);

// Sheet names of a workbook: the picture sheet "График" when given, then per series its sheet and,
// for a series longer than a sheet holds, its continuation sheets; spreadsheet rules applied
// (31 characters, []:*?/\ replaced, repeats numbered). rowsPerSheet: sample rows a sheet takes.
std::vector<std::vector<QString>> SheetNames(bool picture, const std::vector<const SeriesSheet *> &series,
                                             int rowsPerSheet, QString *pictureName = nullptr);

// Builds the workbook. toLocal converts the UTC times shown in column B; maxRows is the row limit of
// one sheet (the layer's own, lower in tests). progress is called after each series.
void BuildWorkbook(platform::report::Workbook &wb, const ChartPicture *picture,
                   const std::vector<const SeriesSheet *> &series, const std::function<double(double)> &toLocal,
                   int maxRows = platform::report::kMaxRows, const std::function<void(int)> &progress = {});

// Writes the workbook: HTML, or .xlsx (a name ending in ".xls" becomes ".xlsx"). writtenPath gets
// the file really written.
bool SaveWorkbook(const platform::report::Workbook &wb, const QString &path, bool html, QString *writtenPath,
                  QString *error, int maxRows = platform::report::kMaxRows);

// The proposed file name: the panel name with / \ : * ? " < > | as "_", then the interval
// " (с dd-mm-yy_hh-nn по dd-mm-yy_hh-nn)" (local times) and ".xlsx".
QString ProposedFileName(const QString &panelName, double beginLocal, double endLocal);

// The row limit of one sheet the dialog uses (tests lower it).
extern int MaxSheetRows;
// Opens the written file: QDesktopServices with the file's URL (tests put a recorder in).
extern std::function<bool(const QUrl &)> OpenUrl;

} // namespace xlsexport

class TExportForm : public QDialog {
    Q_OBJECT
  public:
    explicit TExportForm(THistoryTrendFrame *frame, QWidget *parent = nullptr);
    ~TExportForm() override;

    QLabel *Label1;
    QTreeWidget *lvSeriesList;
    QMenu *PopupMenu1;
    QAction *MarkAll, *UnmarkAll;
    QGroupBox *GroupBox1;
    QDateEdit *BegDatePicker, *EndDatePicker;
    QTimeEdit *BegTimePicker, *EndTimePicker;
    QCheckBox *cbExportPicture, *cbOpenAfterExport;
    QProgressBar *pbGetData, *pbExportData;
    QPushButton *OkBtn, *CancelBtn;
    QFileDialog *SaveDialog1;

    int SeriesSelected() const;
    QString SeriesTitle(int chartIndex) const;
    void CheckOkBtn();
    void MarkAllClick();
    void UnmarkAllClick();
    void OkBtnClick();
    // The file the last export wrote and its sheets.
    QString WrittenFile() const { return written_; }
    QStringList WrittenSheets() const { return sheets_; }

    // Sample callback of the archive reader; userData is the form.
    static bool CB_GetDBParamsData(intptr_t userData, const TParamDataRecord *record);

  private:
    // One archive parameter an exported series reads: a series of two databases has two.
    struct TExportSerie {
        int ChartIndex = 0;
        int Sheet = 0; // the exported series it fills
        bool UseLocalTime = false;
        QString DBAlias;
        QString DBName;
        int32_t DBParamID = -1;
        bool Done = false;
    };
    void PrepareExportSeries();
    QString ExportFolder() const;
    bool onRecord(const TParamDataRecord *record);

    THistoryTrendFrame *frame_;
    std::vector<TExportSerie> items_;
    std::vector<xlsexport::SeriesSheet> series_; // one per checked row
    QString groupAlias_;
    std::vector<int> groupItems_;
    QString written_;
    QStringList sheets_;
};

// Shows the export dialog for the frame's active panel; true when it ended with an export (the
// written file and its sheets then in the optional outputs).
bool ExportSeriesToXLS(THistoryTrendFrame *frame, QString *writtenFile = nullptr, QStringList *sheets = nullptr);
// The dialog ExportSeriesToXLS shows while it is open (tests drive it through this).
extern TExportForm *ActiveExportForm;
