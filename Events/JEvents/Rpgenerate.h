#pragma once
// The report of the main window's event list: a template built in code and adapted to the
// list's visible columns, two in-memory data sets filled from the list, and the engine's run into
// the main window's workbook, behind a small progress dialog.
#include "Jevstypes.h"

#include "Platform/Report/DataSet.h"
#include "Platform/Report/Template.h"

#include <QDialog>
#include <atomic>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace jev {

class TfrmJEvsMain;

class TfrmRpGenerate : public QDialog {
    Q_OBJECT
  public:
    TfrmRpGenerate(TfrmJEvsMain &main, bool allRows, QWidget *parent = nullptr);

    bool AllRows;
    bool Result = false;
    std::atomic<bool> Cancelled{false};
    // The report groups; position + 1 is a group's Number.
    std::vector<const evs::TEvsGroup *> Groups;

    platform::report::Template vgrReportTemplate;
    platform::report::DataSet DSGroups{"DSGroups"};
    platform::report::DataSet DSEvents{"DSEvents"};

    QLabel *LblWait;
    QProgressBar *ProgressBar;
    QPushButton *BtnCncl;
    QTimer *Timer;

    void PrepareReportTemplate();
    void FillReportData();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void fill();
    bool printGroups() const;

    TfrmJEvsMain &main_;
    std::vector<int> columns_; // list columns in the report, in visual order
    int firstEventColumn_ = 0;
};

// The report into the main window's workbook; true only when it was generated. Asks first
// whether only the selected rows go when some but not all are selected.
bool GenerateEventsReport(TfrmJEvsMain &main);

} // namespace jev
