#pragma once
// Forming the current report: the interval optionally confirmed, every algorithm's query, the
// common information's facts, the engine's generation over the template and the algorithms'
// values, the after-generate pass, and the formed workbook kept in the report. With progress the
// build runs in a modal window whose "Отмена" stops it; silent builds never process messages.
#include <QDialog>
#include <cstdint>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace jreports {

class TReport;
class TfrmInterval;

class TfrmRpIntAffirm : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmRpIntAffirm(QWidget *parent = nullptr);
    QLabel *LblRpFullName;
    TfrmInterval *Interv;
    QPushButton *BtnOk, *BtnCancel;
};

class TfrmWaitFormRep : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmWaitFormRep(QWidget *parent = nullptr);
    QLabel *LblRpFullName;
    QLabel *LblProgress;
    QProgressBar *PrBar;
    QPushButton *BtnCncl;
    QTimer *Timer;
    // Set by the caller before the window shows: the build the first tick runs.
    std::function<void()> Build;

    void FormShow();
    void TimerTimer();
    void BtnCnclClick();
    // Advances the bar and writes the progress text.
    void Step(const QString &text);

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    bool building_ = false;
};

bool GenerateReport(bool showProgress, bool withoutAffirm);
int AffirmReportInterval(TReport &report);
// The build itself (the wait window for its progress, none for a silent build).
void RunReportAlgorithms(TfrmWaitFormRep *wait, bool showProgress);
// The event text of a build that took elapsed milliseconds.
QString FormedEventText(const QString &name, uint32_t elapsed);
// Shortens a label that runs past its parent's width ("..." at its end, the full text as hint).
void FitLabelText(QLabel *label);

} // namespace jreports
