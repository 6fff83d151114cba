#pragma once
// The settings dialog of the journal button: text, hint, look, font and the journal it opens.
#include "JVMOI.h"

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDspJBtn;

class TfrmDspJBtnCfg : public QDialog {
    Q_OBJECT
  public:
    // Lists the journals (under the lock, with the error shown when that fails).
    explicit TfrmDspJBtnCfg(TDspJBtn &button, QWidget *parent = nullptr);

    // The dialog at the screen point, modal; true when it was closed with "ОК" and changed something.
    static bool Edit(TDspJBtn &button, int32_t x, int32_t y);

    QLineEdit *EdText = nullptr;
    QCheckBox *ChBoxHint = nullptr;
    QLineEdit *EdHint = nullptr;
    QCheckBox *ChBoxFlat = nullptr;
    QCheckBox *ChBoxTransparent = nullptr;
    QPushButton *BtnFont = nullptr;
    QTreeWidget *ElTrJrnls = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

    // The font being edited (its size is the base size) and whether the dialog counts as changed.
    TFont WorkFont;
    bool Changed = false;

    // Fills the controls from the button and selects its journal.
    void FormShow();
    void BtnFontClick();
    void BtnOkClick();
    // The journal of the selected item; -1 when none.
    int32_t SelectedJournalId() const;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void loadJournals();
    void updateControls();
    TDspJBtn &button_;
    bool shown_ = false;
};
