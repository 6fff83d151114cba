#pragma once
// The record selection dialog TfrmEdJRecRef ("Выберите запись из журнала"): a whole journals frame
// fixed on the journal of a display field, in which the user filters, searches, sorts, views and
// adds records and confirms one record, or several. The choosers of the reference fields.
#include "JournalsHost.h"

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QPushButton;
class TfrmJournals;

namespace journalsframe {

// The host of the journals program, through which frames embedded in dialogs print and report; set
// by the program at its start (none: nothing offered).
JournalsHost *&programHost();

// The host of a frame embedded in a dialog: the program's printing and events, never its setup
// mode or windows.
class ProgramBoundHost : public JournalsHost {
  public:
    JournalsHost *base() const;
    platform::report::DataSet *ReportDataSet() override;
    platform::report::Template *ReportTemplate() override;
    platform::report::AliasManager *ReportAliases() override;
    platform::report::Workbook *ReportWorkbook() override;
    platform::report::PrintEngine *ReportPrintEngine() override;
    bool GenerateReport(QString &error) override;
    bool PrintSetup() override;
    int ShowReportPreview() override;
    void AddUserEvent(int group, const std::string &text) override;
};
// Whether a frame embedded in a dialog can print now (a program host that prints is open).
bool EmbeddedFramePrints();

} // namespace journalsframe

class TfrmEdJRecRef : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kHelpContext = 5;
    // The dialog on the journal of the display field (found by the caller); several: a selection
    // of records is confirmed.
    TfrmEdJRecRef(int32_t journalId, int32_t displayFieldId, int32_t recordId, bool several, QWidget *parent = nullptr);
    ~TfrmEdJRecRef() override;

    TfrmJournals *Jrnls = nullptr;
    QPushButton *BtnOk = nullptr, *BtnCancel = nullptr;

    int32_t JournalId = 0;
    int32_t DisplayFieldId = 0;
    int32_t RecordId = 0;    // in: the record to show selected; out: the chosen record
    std::string RecordText;  // out: its text in the display field's column

    // The confirmed records as (text, id), in list order.
    std::vector<std::pair<std::string, int32_t>> Chosen;

    void FormShow();
    void BtnOkClick();
    void VTJRecsChange();
    void JrnlsElTrFiltersItemChange();

  protected:
    void showEvent(QShowEvent *e) override;

  private:
    void preselect();
    // The text of a row in the display field's column (empty when it is no column).
    std::string displayTextOf(const struct RecordRow &row) const;
    std::unique_ptr<JournalsHost> host_;
    bool several_ = false;
    bool shown_ = false;
};

// One record of the journal of the display field: 1 when confirmed (record id and text set), 2 when
// that journal cannot be found, else the dialog's result (nothing changed).
int SelectJournalRecord(int32_t displayFieldId, int32_t &recordId, std::string &recordText, QWidget *parent = nullptr);
// Several records: the list is emptied first; on 1 it holds (text, record id) per selected row.
int SelectJournalRecords(int32_t displayFieldId, std::vector<std::pair<std::string, int32_t>> &list,
                         QWidget *parent = nullptr);

namespace journalsframe {
// The record choosers and the several-records frame of the field family, filled by the programs
// that carry the journals frame.
void InstallRecordChoosers();
} // namespace journalsframe
