#pragma once
// The controller poll test: the controller's metering points polled through the meter-polling
// module of the acquisition server (a forced request in the controller's poll-state row) or
// directly on this computer's port, the values shown on a sheet that can be printed.
#include "Jlogic.h"

#include "ControllerConfig.h"

#include "Platform/Report/AliasManager.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/Workbook.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace platform::report {
class WorkbookGrid;
}

class TFormTestUSPD : public QDialog {
    Q_OBJECT
  public:
    explicit TFormTestUSPD(QWidget *parent = nullptr);
    ~TFormTestUSPD() override;

    // Set by the opener: the controller record and its descriptor (as on screen).
    int32_t UspdId = 0;
    JLOGIC_USPD Uspd{};

    // What showing does; Show runs it and the dialog modally.
    void FormShow();
    int Show();

    void BuildPointList();
    void WayChanged();
    void Poll();
    void DirectWatch();
    bool ShowPollState();
    bool LoadLastPollResults();
    // The stored results of a point: false when the document does not parse.
    bool ReadPollResults(int32_t pointId, JLOGIC_VALUES &values);
    void ShowSelectedPoint();
    void Print();

    // The log line, on the main thread (queued from any other).
    static void PollTestLog(const std::string &text);
    // Whether a poll test is open (the controller libraries' messages go to its log meanwhile).
    static bool IsOpen();

    dutyascue::USPD_REC UspdEntry;
    dutyascue::PointList Points;
    std::unique_ptr<TJlogicCntrl> Jlogic;
    uint32_t HhMask = 0;
    double ResultsTime = 1.0;
    std::string ResultsText;

    // The sheet's template, the formed sheet and its aliases.
    platform::report::Template Sheet;
    platform::report::Workbook Report;
    platform::report::AliasManager Aliases;

    QTabWidget *PageControl1;
    QWidget *TabOptions;
    QWidget *TabReport;
    QGroupBox *GroupBoxWay;
    QRadioButton *RadioServer;
    QRadioButton *RadioDirect;
    QGroupBox *GroupBoxWhat;
    QLabel *LabelServer;
    QCheckBox *CheckTI;
    QCheckBox *CheckEnergy;
    QLabel *LabelTarif;
    QComboBox *ComboTarif;
    QLabel *LabelDirection;
    QCheckBox *CheckDirect;
    QCheckBox *CheckBack;
    QCheckBox *CheckHH;
    QLabel *LabelFrom;
    QDateTimeEdit *DateFrom;
    QLabel *LabelTo;
    QDateTimeEdit *DateTo;
    QTreeWidget *TreeTU;
    QPlainTextEdit *Memo;
    QTabBar *TabPoints;
    platform::report::WorkbookGrid *Grid;
    QPushButton *ButtonPoll;
    QPushButton *ButtonPrint;
    QPushButton *ButtonClose;
    QTimer *TimerBuild;
    QTimer *TimerDirect;
    QTimer *TimerServer;

  protected:
    void done(int r) override;

  private:
    void pollServer();
    void pollDirect();
    void showReport(const QString &caption);
    void append(const QString &line);
};

namespace journalcore {
// The poll test of a controller record with the descriptor on screen, modal.
void TestUSPDDialog(int32_t recordId, const JLOGIC_USPD &uspd, QWidget *parent = nullptr);
} // namespace journalcore
