#pragma once
// The window TfrmAddExtRef ("Добавить ссылки"): a journals frame on one journal with its filters, in
// which the user chooses the records that are to refer to a record; records given as excluded (those
// that refer to it already) are never offered.
#include "JournalsHost.h"

#include <QDialog>
#include <QList>
#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class TfrmJournals;

namespace journalsframe {
// Every action of the frame but the kept ones switched off and hidden for good, their handlers
// never run; the forced poll item of the record menu with them.
void HideFrameActionsExcept(TfrmJournals &frame, const QList<QAction *> &kept);
// The print-template choice hidden, and emptied (so that editors offer no printing through the
// frame), when no program host that prints is open.
void DropPrintingUnlessHosted(TfrmJournals &frame);
} // namespace journalsframe

class TfrmAddExtRef : public QDialog {
    Q_OBJECT
  public:
    TfrmAddExtRef(int32_t journalId, const std::vector<int32_t> &excluded, QWidget *parent = nullptr);
    ~TfrmAddExtRef() override;

    TfrmJournals *Jrnls = nullptr;
    QLabel *LblCntRecs = nullptr;
    QPushButton *BtnOk = nullptr, *BtnCancl = nullptr;

    int32_t JournalId = 0;
    // In: the records not to offer; after "ОК": the selected records in list order.
    std::vector<int32_t> Ids;

    void FormShow();
    // Removes the excluded rows and shows the count.
    void Exclude();
    void JrnlsVTJRecsChange();
    void JrnlsactSearchFilterExecute();
    void JrnlsactResetSearchExecute();
    void BtnOkClick();

  protected:
    void showEvent(QShowEvent *e) override;
    void reject() override;

  private:
    std::unique_ptr<JournalsHost> host_;
    bool shown_ = false;
};

// The records of the journal to add references to: the in-array lists those not to offer; on 1 it
// holds the ids of the records the user selected.
int SelectRecordsToAdd(int32_t journalId, std::vector<int32_t> &ids, QWidget *parent = nullptr);
