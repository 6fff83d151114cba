#pragma once
// Clearing events: all, before a day, from a day on, or within a range of local days, of one
// group or of all groups, in every checked events database (main and reserve file).
#include <QDate>
#include <QDialog>
#include <string>
#include <vector>

#include "Platform/Firebird/Firebird.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace evs {
class TEvsConfig;
struct TEvsGroup;
} // namespace evs

namespace jev {

enum class TClearChoice { All, Before, After, Interval };

// The delete statement for a choice over the local days first and second (groupId < 0: all
// groups), with its bound parameters. Ranges are half-open: before the start of first;
// from the start of the day after first on; from the start of first to the start of the day after second.
std::string ClearStatement(TClearChoice choice, const QDate &first, const QDate &second, int groupId,
                           std::vector<fb::Value> &params);

// Deletes in every checked entry in list order; stops at the first entry that fails (its message
// shown). group: the configured group, or null for all groups.
void ClearEvents(evs::TEvsConfig &config, const evs::TEvsGroup *group, TClearChoice choice, const QDate &first,
                 const QDate &second);

class TfrmClearGrp : public QDialog {
    Q_OBJECT
  public:
    TfrmClearGrp(evs::TEvsConfig &config, const evs::TEvsGroup *group, const QDate &today, QWidget *parent = nullptr);

    QGroupBox *GrpBox;
    QRadioButton *RdBtnAll, *RdBtnBefore, *RdBtnAfter, *RdBtnInterval;
    QDateEdit *DTPicker1, *DTPicker2;
    QLabel *LblDash;
    QPushButton *BtnOk, *BtnCncl;

    TClearChoice Choice() const;
    void UpdateControls();

  private:
    void ok();
    evs::TEvsConfig &config_;
    const evs::TEvsGroup *group_;
};

int ShowClearEventsDialog(evs::TEvsConfig &config, const evs::TEvsGroup *group, const QDate &today,
                          QWidget *parent = nullptr);

} // namespace jev
