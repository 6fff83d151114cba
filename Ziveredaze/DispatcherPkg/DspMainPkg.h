#pragma once
// The package's journal window TfrmDspMain: a dialog embedding the journals frame in work mode on
// one journal, with the report pieces the frame prints with, and the journal button's click that
// opens it.
#include "JournalsHost.h"

#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/PrintEngine.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/Workbook.h"

#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QPushButton;
class QTimer;
class TfrmJournals;

class TfrmDspMain : public QDialog, public JournalsHost {
    Q_OBJECT
  public:
    // Where the placement is kept (sub-key of the package's key).
    static QString PlacementKey();

    explicit TfrmDspMain(int32_t journalId, QWidget *parent = nullptr);
    ~TfrmDspMain() override;

    int32_t JournalId = 0;
    TfrmJournals *Jrnls = nullptr;
    QLabel *LblCntRecs = nullptr;
    QPushButton *BtnClose = nullptr;
    // The idle work: the record count label, every 200 ms while the window is shown.
    QTimer *IdleTimer = nullptr;

    // ---- the report pieces ----
    platform::report::DataSet DS{QStringLiteral("DS")};
    platform::report::AliasManager vgrAliasManager;
    platform::report::Template vgrRpTemplate;
    platform::report::Workbook vgrWorkbook;
    platform::report::PrintEngine vgrPrintEngine{QStringLiteral("Оперативный журнал")};

    // The journal's item selected and the caption set; false (with the message) when the user's
    // tree has no such journal.
    bool FormShow();
    void ApplicationEventsIdle();
    void SavePlacement();
    void RestorePlacement();

    // ---- JournalsHost: printing ----
    platform::report::DataSet *ReportDataSet() override { return &DS; }
    platform::report::Template *ReportTemplate() override { return &vgrRpTemplate; }
    platform::report::AliasManager *ReportAliases() override { return &vgrAliasManager; }
    platform::report::Workbook *ReportWorkbook() override { return &vgrWorkbook; }
    platform::report::PrintEngine *ReportPrintEngine() override { return &vgrPrintEngine; }
    bool GenerateReport(QString &error) override;
    bool PrintSetup() override;
    int ShowReportPreview() override;

  protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void done(int result) override;

  private:
    bool shown_ = false;
    bool closed_ = false;
    JournalsHost *previousProgramHost_ = nullptr;
};

namespace dsppkg {
// The journal button's click: the journal looked up under the lock (with the error shown when it
// is missing), then the journal window on it, modal. False when no window was opened.
bool OpenJournalWindow(int32_t journalId);
} // namespace dsppkg
