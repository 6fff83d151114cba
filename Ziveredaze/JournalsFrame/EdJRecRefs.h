#pragma once
// References to several records of another journal: the frame TfrmEdJRecRefs (a tool bar with
// "Добавить", "Удалить", "Просмотреть" and a one-column list of the referenced records), placed on
// designed record forms, and the dialog TFormEdJRecRefs around it that the field's edit opens.
#include "RecordEditors.h"

#include <QDialog>
#include <cstdint>

class QAction;
class QPushButton;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TDspJRecRefField;

class TfrmEdJRecRefs : public journalcore::RecordRefsFrame {
    Q_OBJECT
  public:
    explicit TfrmEdJRecRefs(QWidget *parent = nullptr);

    QToolBar *TB = nullptr;
    QTreeWidget *LV = nullptr;
    QAction *actAdd = nullptr, *actDel = nullptr, *actView = nullptr;
    bool ReadOnly = false;
    int TabOrder = -1;
    bool ParentFont = true;

    void ReadLayout(const TVTDXML &nav) override;
    void SetReadOnly(bool readOnly) override;
    void LoadRefs(TDspJRecRefField &field) override;
    void StoreRefs(TDspJRecRefField &field) override;

    // The record ids of the rows, in row order.
    std::vector<int32_t> Ids() const;
    void actAddExecute();
    void actDelExecute();
    void actViewExecute();
    void UpdateActions();

  private:
    QTreeWidgetItem *rowOf(int32_t id) const;
    void selectRow(QTreeWidgetItem *item);
};

class TFormEdJRecRefs : public QDialog {
    Q_OBJECT
  public:
    explicit TFormEdJRecRefs(QWidget *parent = nullptr);
    TfrmEdJRecRefs *Frame = nullptr;
    QPushButton *BtnOk = nullptr, *BtnCancel = nullptr;
};

// The several-references dialog on the field: 2 without a window when the journal of its
// referenced field cannot be found; on 1 the field holds the list as edited.
int EditJRecRefs(TDspJRecRefField &field, QWidget *parent = nullptr);
