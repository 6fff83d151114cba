#pragma once
// The record chooser TfrmSelJRec ("Выберите запись оперативного журнала"): the journals frame with
// every editing action off, in which the user opens any journal he may see and picks one record.
// The journal packages' SELECTRECORD and the record button's settings dialog use it.
#include "JournalsHost.h"

#include <QDialog>
#include <cstdint>
#include <memory>

class QLabel;
class QPushButton;
class TfrmJournals;

class TfrmSelJRec : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmSelJRec(QWidget *parent = nullptr);
    ~TfrmSelJRec() override;

    TfrmJournals *Jrnls = nullptr;
    QLabel *LblIdJRec = nullptr;
    QPushButton *BtnOk = nullptr, *BtnCancel = nullptr;

    // In: the record shown selected when the form opens (0: none).
    int32_t InitialRecordId = 0;
    // The first selected record, 0 when none is selected.
    int32_t SelectedRecordId() const;

    void FormShow();
    void VTJRecsChange();

  protected:
    void showEvent(QShowEvent *e) override;

  private:
    void preselect();
    std::unique_ptr<JournalsHost> host_;
    bool shown_ = false;
};

// The chooser with *recordId preselected; on 1 ("ОК") *recordId holds the chosen record. Answers
// the modal result (1 or 2).
int SelectRecordDialog(int32_t *recordId, QWidget *parent = nullptr);
