#pragma once
// Synchronisation of the main and the reserve events database: one database copied completely
// over the other (categories, groups, events and the three generators).
#include "WorkerTask.h"

#include "Platform/Firebird/Firebird.h"

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace evs {
class TDBObject;
}

namespace jev {

struct TSyncState : TWorkerState {
    // Tests: called after each copied event row with the number of rows so far.
    std::function<void(long long)> AfterEventRow;
};

// The copy itself, with attachments of its own. True when both transactions were committed;
// false when cancelled (both rolled back). Errors are raised (both rolled back). The target's
// generators are set only after its commit.
bool CopyAllTables(const fb::ConnectParams &source, const fb::ConnectParams &target, TSyncState &state);

class TfrmSynchro : public QDialog {
    Q_OBJECT
  public:
    TfrmSynchro(evs::TDBObject &source, evs::TDBObject &target, QWidget *parent = nullptr);
    ~TfrmSynchro() override;

    QLabel *LblProgress;
    QProgressBar *ProgressBar;
    QPushButton *BtnCncl;
    QTimer *Timer;
    TSyncState State;
    bool Done = false;

  protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

  private:
    void tick();
    evs::TDBObject &source_, &target_;
    TWorkerTask task_;
    bool started_ = false;
};

// Shows the dialog; true when the copy was committed. toReserve names the direction in the caption.
bool SynchronizeEventsDB(evs::TDBObject &source, evs::TDBObject &target, bool toReserve, QWidget *parent = nullptr,
                         const std::function<void(TfrmSynchro &)> &prepare = {});

} // namespace jev
