#pragma once
// The archive copy of an events database made on demand through the archive-copy library.
#include "WorkerTask.h"

#include <QDialog>
#include <atomic>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QTimer;
class TTprArchiver;

namespace evs {
class TDBEvents;
class TEvsConfig;
} // namespace evs

namespace jev {

class TfrmMakeArchCopy : public QDialog {
    Q_OBJECT
  public:
    TfrmMakeArchCopy(evs::TEvsConfig &config, evs::TDBEvents &db, TTprArchiver &library, QWidget *parent = nullptr);
    ~TfrmMakeArchCopy() override;

    QGroupBox *GrpBoxArch, *GrpBoxRange;
    QCheckBox *ChBoxSrvDBArchIsStation, *ChBoxReadOnly;
    QComboBox *CmbBoxServerDBArch;
    QLineEdit *EdServerDBArch, *EdFileDBArch, *EdUser, *EdPassword;
    QPushButton *BtnSelectFile, *BtnOk, *BtnCncl;
    QDateEdit *DPickBegin, *DPickEnd;
    QTimeEdit *TPickBegin, *TPickEnd;
    QLabel *LblWait;
    std::atomic<bool> Cancelled{false};
    bool Working() const { return working_; }
    // The archive database of the last copy ("server:file").
    std::string ArchiveDatabase;

    void BtnOkClick();

  protected:
    void reject() override;

  private:
    void setWorking(bool working);
    void updateFileButton();
    void tick();
    evs::TEvsConfig &config_;
    evs::TDBEvents &db_;
    TTprArchiver &library_;
    bool working_ = false;
    QTimer *timer_;
    TWorkerTask task_;
    std::string answer_;
};

// Binds the library; shows its error, or the dialog for the database entry.
int MakeArchCopyDlg(evs::TEvsConfig &config, evs::TDBEvents &db, QWidget *parent = nullptr,
                    const std::function<void(TfrmMakeArchCopy &)> &prepare = {}, const std::string &libraryFolder = {});

} // namespace jev
