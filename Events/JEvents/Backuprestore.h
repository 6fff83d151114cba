#pragma once
// Backup of the main or the reserve database of an events database entry into a file on its
// server, and restore from such a file, through the server's services.
#include "WorkerTask.h"

#include <QDialog>
#include <QStringList>
#include <deque>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace evs {
class TDBEvents;
class TDBObject;
} // namespace evs

namespace jev {

class TfrmBackpRestr : public QDialog {
    Q_OBJECT
  public:
    TfrmBackpRestr(evs::TDBEvents &entry, bool backup, QWidget *parent = nullptr);
    ~TfrmBackpRestr() override;

    QGroupBox *RdGrpDBObj;
    QRadioButton *RdBtnMain, *RdBtnReserve;
    QLabel *LblBkFName, *LblProgress, *LblWait;
    QLineEdit *EdBkFName;
    QPushButton *BtnLoadBkFile, *BtnOk, *BtnCncl;
    // Every output line of the service shown in LblProgress, in order.
    QStringList ShownLines;
    bool LocalServer = false;
    evs::TDBObject *Chosen = nullptr;
    // Tests: the file dialog's answer (empty: cancelled).
    std::function<QString(const QString &start)> ChooseFile;

    void RdGrpDBObjClick();
    void BtnOkClick();
    void SetBusy(bool busy);
    bool Busy() const { return busy_; }

  protected:
    void reject() override;

  private:
    void startService(bool backup, const std::string &file);
    void drainLines();
    void tick();
    void finish();
    evs::TDBEvents &entry_;
    bool backup_;
    bool busy_ = false;
    std::string file_;
    std::string written_; // the file the service writes (beside file_ for a backup on this computer)
    QTimer *timer_;
    TWorkerTask task_;
    std::mutex linesLock_;
    std::deque<std::string> lines_;
};

int ShowBackupRestoreDialog(evs::TDBEvents &entry, bool backup, QWidget *parent = nullptr,
                            const std::function<void(TfrmBackpRestr &)> &prepare = {});

} // namespace jev
