#pragma once
// The mimic selection dialog "Выберите мнемосхему": one mimic of the project picked by its place
// in a copy of the project tree.
#include "JVMOI.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TSelectMnemoDialogForm : public QDialog {
    Q_OBJECT
  public:
    explicit TSelectMnemoDialogForm(QWidget *parent = nullptr);

    QTreeWidget *TreeView = nullptr;
    QLabel *GuidPanel = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

    // The null GUID keeps the first mimic other than the current one selected.
    void Preset(const TGUID &id);
    TGUID ChosenID() const { return chosen_; }

  private:
    void selectionChanged(QTreeWidgetItem *item);
    TGUID chosen_{};
};

// The modal dialog preset to id; OK stores the chosen mimic's GUID into id and answers true.
bool SelectMnemoDialog(TGUID &id);
