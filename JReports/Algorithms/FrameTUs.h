#pragma once
// The metering-point frame of the energy algorithms' dialogs: the ordered points, on copies.
#include "FrameParams.h"

namespace jreports {

class TTURow : public QTreeWidgetItem {
  public:
    using QTreeWidgetItem::QTreeWidgetItem;
    TTU TU;
};

class TfrmTUs : public QWidget {
    Q_OBJECT
  public:
    explicit TfrmTUs(QWidget *parent = nullptr);
    QToolBar *TlBar;
    TReorderList *ElTrTUs;
    QAction *actAddTU, *actDelTUs, *actSelectAll;

    void LoadFromList(const TListTUs &list);
    void SaveToList(TListTUs &list) const;
    void UpdateActions();
    void actAddTUExecute();
    void actDelTUsExecute();
    int RowCount() const { return ElTrTUs->topLevelItemCount(); }
    TTURow *Row(int index) const;

  private:
    TTURow *appendRow(const TTU &tu);
};

} // namespace jreports
