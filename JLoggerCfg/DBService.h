#pragma once
// The service dialogs on the contents of an archive database: the day statistics and the
// clearing. Their database work runs on a worker thread with its own attachments; the dialog
// waits with its inputs disabled.
#include "Archive/JLgCfgFrames/TDMIB.h"
#include "CommonUnits/JLgCfgTypes.h"

#include <QDialog>
#include <functional>
#include <string>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QWidget;

namespace jlgcfg {

// Runs work on a worker thread while the caller's event loop keeps running; answers the error
// text (empty on success).
std::string RunInWorker(const std::function<void()> &work);

// Where the dialogs find files and report.
struct TServiceContext {
    std::string ProjectFolder;
    int32_t LocalStation = 0;
    std::function<void(const std::string &)> WriteEvent;
};

class TfrmDBDaysStat : public QDialog {
    Q_OBJECT
  public:
    TfrmDBDaysStat(TJDB &db, TServiceContext context, QWidget *parent = nullptr);
    bool LoadStats(bool reserve);
    void FillStats(const TListIBDayStats &list);

    QTreeWidget *lvStats;
    QLabel *lblTotal, *lblWait;
    QWidget *pnlReserv;
    QRadioButton *rbMain, *rbReserv;
    QPushButton *btnGetStats, *btnOk;

  private:
    TJDB &DB_;
    TServiceContext Ctx_;
};

class TfrmClearDB : public QDialog {
    Q_OBJECT
  public:
    TfrmClearDB(TJDB &db, TServiceContext context, QWidget *parent = nullptr);
    // The bounds of the chosen mode as local TDateTime values (0: none).
    void Bounds(double &begin, double &end) const;
    // The "ОК" button: true when the data were deleted (the dialog is then accepted).
    bool Execute();

    QRadioButton *rbAll, *rbBefore, *rbAfter, *rbRange;
    QDateEdit *dtpFirst, *dtpSecond;
    QLabel *lblDash, *lblWait;
    QPushButton *btnOk, *btnCancel;

  private:
    void updateControls();
    void setBusy(bool busy);
    TJDB &DB_;
    TServiceContext Ctx_;
};

void ShowDBDaysStat(TJDB &db, const TServiceContext &context, QWidget *parent);
int ShowClearDB(TJDB &db, const TServiceContext &context, QWidget *parent);

} // namespace jlgcfg
