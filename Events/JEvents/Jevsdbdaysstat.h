#pragma once
// Per-day statistics of an events database entry (main and reserve database), and the
// confirmation dialog of removing a database from the configuration.
#include <QDialog>
#include <string>
#include <vector>

class QRadioButton;
class QTabWidget;
class QTreeWidget;

namespace fb {
class Attachment;
}
namespace evs {
class TDBEvents;
class TDBObject;
} // namespace evs

namespace jev {

struct TDayStatRow {
    int Day = 0;                // local day number
    double First = 0, Last = 0; // local times of the first and the last event
    long long Count = 0;
};

// The rows of one database: one per local day with events (each day [start, end) in UTC), in
// day order. queries counts the statements run. Raises fb::Error; rows holds what was read.
void ReadDaysStat(fb::Attachment &db, std::vector<TDayStatRow> &rows, int *queries = nullptr);

// Fills a list with the rows of one database and the total row; errors shown in a box.
void FillDaysStat(evs::TDBObject &connection, QTreeWidget *list);

class TfrmDBDaysStat : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmDBDaysStat(evs::TDBEvents &entry, QWidget *parent = nullptr);
    QTabWidget *PageControl;
    QTreeWidget *LstMain, *LstReserve;
};

void DBDaysStatDlg(evs::TDBEvents &entry, QWidget *parent = nullptr);

class TfrmDelDBDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmDelDBDlg(QWidget *parent = nullptr);
    QRadioButton *RdBtnConfigOnly, *RdBtnWithFiles;
};

// The dialog's result; on OK deleteFiles tells whether the files go too (untouched otherwise).
int DelDBDlg(bool &deleteFiles, QWidget *parent = nullptr);

} // namespace jev
