#pragma once
// The external references window TfrmEdExtRef ("Записи, ссылающиеся на данную запись"): a journals
// frame on the journal whose reference field refers to a record, listing the records of that
// journal that refer to it, with adding references to chosen records, removing them and creating a
// new referencing record. Opened by the external-reference field's edit through the hook that
// InstallExternalRefsWindow sets.
#include "JournalsHost.h"

#include <QDialog>
#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class TDspExtRefField;
class TfrmJournals;

class TfrmEdExtRef : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kHelpContext = 5;
    // viewOnly: the record was opened for viewing; nothing of the other journal may change then,
    // and its records open for viewing.
    TfrmEdExtRef(TDspExtRefField &field, bool viewOnly, QWidget *parent = nullptr);
    ~TfrmEdExtRef() override;

    TfrmJournals *Jrnls = nullptr;
    QLabel *LblCntRecs = nullptr;
    QPushButton *BtnClose = nullptr;
    QAction *MPCrtRef = nullptr;  // "Создать ссылку..." of the record menu
    QAction *actCrtRef = nullptr; // "Создать ссылку" of the tool button TlBtnDirs

    int32_t RefFieldId = 0;
    int32_t RecordId = 0;
    bool ViewOnly = false;
    int32_t RefJournalId = -1; // the referencing journal, -1 until found
    bool Multiple = false;     // its reference field holds several references

    void FormShow();
    // The referencing records into the list (every record of the journal read and tested).
    void LoadReferencingRecords();
    void JrnlsactAddJRecExecute();
    void JrnlsactDelJRecExecute();
    void MPCrtRefClick();
    // The selected record opened in its editor (for viewing with the view flag).
    void OpenRecord();
    // The record ids of every listed row, in list order.
    std::vector<int32_t> ListedIds() const;

  protected:
    void showEvent(QShowEvent *e) override;
    void reject() override;

  private:
    void updateCount();
    void updateOwnActions();
    bool printing() const;
    std::unique_ptr<JournalsHost> host_;
    bool wasEnabled_ = true;
    bool shown_ = false;
};

// The external references window of the field's record, modal.
void ShowExternalRefs(TDspExtRefField &field, bool viewOnly);

namespace journalsframe {
// The external-reference field's Edit opens TfrmEdExtRef from then on; every deliverable that
// carries the journals frame calls it at its start.
void InstallExternalRefsWindow();
} // namespace journalsframe
