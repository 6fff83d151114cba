#pragma once
// The dialog in which an operator picks an event group (or a category) of the project.
#include "Jevstypes.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace evl {

class TfrmSelGrpDlg : public QDialog {
    Q_OBJECT
  public:
    TfrmSelGrpDlg(const evs::TListEvsCategs &categs, const evs::TIconList &icons, const std::string &preselect,
                  QWidget *parent = nullptr);
    // Name of the chosen row's entry (group or category).
    std::string ChosenName() const;

    QTreeWidget *ElTrGrps;
    QPushButton *BtnOk;
    QPushButton *BtnCncl;
};

} // namespace evl
