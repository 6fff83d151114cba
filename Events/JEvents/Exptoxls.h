#pragma once
// Export of the main window's event list to a spreadsheet: a sheet of the exported groups and a
// sheet of the events, each cell in its group's colours and font, optionally with group icons.
#include "Jevstypes.h"

#include <QDialog>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace platform::report {
class Workbook;
class Worksheet;
} // namespace platform::report

namespace jev {

class TfrmJEvsMain;

class TfrmExpXls : public QDialog {
    Q_OBJECT
  public:
    TfrmExpXls(TfrmJEvsMain &main, bool allRows, QWidget *parent = nullptr);

    bool AllRows;
    bool Cancelled = false;
    // The exported groups; position + 1 is a group's running number.
    std::vector<const evs::TEvsGroup *> Groups;

    QLineEdit *EdFileName;
    QToolButton *BtnBrowse;
    QCheckBox *ChBoxIco;
    QCheckBox *ChBoxOpDoc;
    QProgressBar *ProgressBar;
    QLabel *LblWait;
    QPushButton *BtnOk;
    QPushButton *BtnCncl;

    // The save dialog (tests replace it): gets the start folder, gives the chosen path or empty.
    std::function<QString(const QString &folder)> ChooseFile;
    // Opens the written file (tests replace it); false when no program could open it.
    std::function<bool(const QString &file)> OpenFile;

    void BtnBrowseClick();
    void BtnOkClick();
    void BtnCnclClick();

    // Fills the two sheets into the workbook; false when cancelled on the way.
    bool BuildWorkbook(platform::report::Workbook &wb);
    void FillGroupsSheet(platform::report::Worksheet &ws);
    void FillEventsSheet(platform::report::Worksheet &ws);
    static void ApplyGroupStyle(platform::report::Worksheet &ws, int col, int row, const evs::TEvsGroup &group);

    // The file that the last export wrote.
    QString WrittenFile;

  private:
    void setBusy(bool busy);
    bool exported(int row) const;
    bool icons() const;
    int groupNumber(const evs::TEvsGroup *group) const;

    TfrmJEvsMain &main_;
    std::vector<char> selected_;
    bool busy_ = false;
};

// Asks whether only the selected rows go when some but not all are selected, then shows the
// dialog. Returns the dialog's result (QDialog::Rejected when the question was cancelled).
int ShowExportToXlsDialog(TfrmJEvsMain &main, const std::function<void(TfrmExpXls &)> &prepare = {});

} // namespace jev
