#pragma once
// Export of the event list (all rows or the selected ones) into a new events database.
#include "WorkerTask.h"

#include <QDialog>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace fb {
class Attachment;
}
namespace evs {
class TDBObject;
class TEvsConfig;
struct TEvsEvent;
} // namespace evs

namespace jev {

class TfrmDBCfg;

// Writes the categories and groups of the configuration (renumbered from 1) and the rows into
// the new database in one transaction. False when cancelled (rolled back); errors are raised.
bool WriteExportDB(fb::Attachment &db, const evs::TEvsConfig &config, const std::vector<const evs::TEvsEvent *> &rows,
                   TWorkerState &state);

class TfrmExpBD : public QDialog {
    Q_OBJECT
  public:
    // rows: the list's rows in display order (only those to export).
    TfrmExpBD(evs::TEvsConfig &config, std::vector<const evs::TEvsEvent *> rows, QWidget *parent = nullptr);
    ~TfrmExpBD() override;

    TfrmDBCfg *fDBCfg;
    QProgressBar *ProgressBar;
    QLabel *LblWait;
    QPushButton *BtnOk, *BtnCncl;
    std::unique_ptr<evs::TDBObject> DB;
    TWorkerState State;

    void BtnOkClick();

  protected:
    void reject() override;

  private:
    void tick();
    void finish();
    evs::TEvsConfig &config_;
    std::vector<const evs::TEvsEvent *> rows_;
    QTimer *timer_;
    TWorkerTask task_;
    bool busy_ = false;
    bool done_ = false;
};

// Asks, when some but not all rows are selected, whether only those go; then shows the dialog.
int ShowExportToDBDialog(evs::TEvsConfig &config, const std::vector<const evs::TEvsEvent *> &rows,
                         const std::vector<char> &selected, QWidget *parent = nullptr,
                         const std::function<void(TfrmExpBD &)> &prepare = {});

} // namespace jev
