#pragma once
// What the configuration dialogs of the algorithm classes share: the caption, the range page, the
// parameter or metering-point page, the two output pages, OK, Cancel and Test with their rules;
// and the test run of a temporary algorithm with its read-only result window.
#include "Talgoritm.h"

#include <QDialog>
#include <memory>

class QAbstractItemModel;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace jreports {

class TfrmInterval;
class TfrmInhInt;
class TfrmParams;
class TfrmTUs;
class TframeOuts;

class TAlgDialog : public QDialog {
    Q_OBJECT
  public:
    enum class Binding { None, Params, TUs };
    // The pages are made here; a class adds its own controls and pages, then calls ShowAlgorithm.
    TAlgDialog(TAlgoritm &algorithm, bool adding, Binding binding, QWidget *parent = nullptr);
    ~TAlgDialog() override;

    TAlgoritm &Algorithm;
    QTabWidget *PgCtrl;
    QWidget *TabRange, *TabParams, *TabOuts, *TabCmnOuts;
    QCheckBox *ChBoxInheritInt;
    TfrmInterval *Interv;
    TfrmInhInt *InhInterv;
    TfrmParams *frameParams = nullptr;
    TfrmTUs *frameTUs = nullptr;
    TframeOuts *frmOuts, *frmCmnOuts;
    QPushButton *BtnOk, *BtnCancel, *BtnTest;
    int HelpContext = 0;
    // "Тест" regardless of the parameters (a class whose test runs without them).
    bool TestAlwaysEnabled = false;
    // The label of the test window's duration ("Длительность обработки = " for the arithmetic).
    QString DurationCaption = QStringLiteral("Длительность запроса = ");
    QString ResultCaption;
    // The metering-point list of an algorithm of the class (a TUs dialog copies it in and out).
    std::function<TListTUs *(TAlgoritm &)> TUsOf;

    // Fills every page from the algorithm (showing).
    void ShowAlgorithm();
    // OK when the binding is complete, Test besides with at least one row.
    void UpdateButtons();
    // The dialog's settings into an algorithm of the class: the edited one (OK) or a temporary one.
    void Apply(TAlgoritm &target);
    void BtnOkClick();
    void BtnTestClick();

    // The class's own part.
    std::function<void(TAlgoritm &target)> ApplyClassSettings;
    // The temporary algorithm of the test (the registry's factory of the class by default).
    std::function<std::unique_ptr<TAlgoritm>()> CreateTemporary;
    // The rows of a test's results (the class's model of its results).
    std::function<QAbstractItemModel *(TAlgoritm &executed, QObject *parent)> ResultModel;

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;
};

// The read-only result window of a test: the rows, the duration and "Закрыть".
class TfrmAlgResult : public QDialog {
    Q_OBJECT
  public:
    TfrmAlgResult(const QString &caption, QAbstractItemModel *model, const QString &duration, QWidget *parent = nullptr);
    QTableView *Grid;
    QLabel *LblDuration;
    QPushButton *BtnClose;
};

// The test run: a temporary algorithm with the dialog's settings and the edited algorithm's report
// and branch, BuildCancelled cleared, Execute timed in milliseconds under the hourglass, the result
// window, then ClearResults and the temporary algorithm freed on every path. The duration in ms.
int64_t RunAlgorithmTest(TAlgDialog &dialog);

} // namespace jreports
