#pragma once
// The poll task window: metering points with their controllers, poll requests written into the
// controllers' USPDS rows, the rows read back every second to show each controller's state,
// automatic repeats of failed polls, a timed start and the list exported to a spreadsheet.
#include <QDateTime>
#include <QTreeWidget>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ASCUEaddonUnit.h"

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QSpinBox;
class QTimeEdit;
class QTimer;
class QToolBar;
class QWidget;
struct TTreeData;
class TVTAscue;
namespace fb {
class Attachment;
}

enum TStatus : uint8_t { tsPolling, tsOK, tsError, tsWait, tsWaitHhr, tsNone };

// One listed metering point.
struct TTaskNode {
    int32_t PointId = 0;
    int32_t RecId = 0; // the controller
    QString TU, USPD;
    TStatus Status = tsNone;
    double ReqTime = 0, ResTime = 0;
};

class TFmTask : public QWidget {
    Q_OBJECT
  public:
    explicit TFmTask(QWidget *owner = nullptr);
    ~TFmTask() override;

    TASCUEAddonInit *FDispAPI = nullptr;
    // Controllers of the task, each once, in the order they came.
    std::vector<int32_t> Controllers;
    std::string FParam() const;
    bool FDBConnected = false;
    bool FActive = false;
    QString FCaption;
    int Tag = 0;

    // Ids as decimal text separated by commas; anything that is not an integer is skipped.
    int AddTUs(const std::string &ids);
    // The structure node linked to the record; false when there is none.
    bool GetStructData(int32_t record, TTreeData &out);
    void GetPollData();
    void RefreshTree();
    void SetPoll(bool selectedOnly, bool request);
    void SetReq(const std::vector<int32_t> &controllers, bool request);
    // Raises EAbort after the connection question.
    void TestDBConnection();
    void CommaListUSPDs();
    bool IfTaskActive() const { return FActive; }
    void TimerTimer();
    void UpdateActions();
    // Writes the list as an .xlsx file.
    bool ExportTable(const QString &path, QString *error) const;

    // The metering points of the tree's selection added, the window brought to the front.
    int DropFromTree(TVTAscue *source);
    std::vector<const TTaskNode *> Nodes() const;
    static QString StatusText(TStatus s);
    // The auto-start moment; setting it applies the day rule.
    QDateTime Moment() const { return FMoment; }
    void SetMoment(const QDateTime &m);
    bool Deferred() const;
    // The clock of the window (tests replace it).
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // Opens an exported file (the desktop's program by default).
    std::function<bool(const QString &)> OpenExportedFile;
    QString LastExportFile;

    QTreeWidget *Tree = nullptr;
    QToolBar *ToolBar = nullptr;
    QAction *ActPoll, *ActPollAll, *ActUnPoll, *ActUnPollAll, *ActExcel, *ActDel, *ActHhr, *ActTimer, *ActClose;
    QSpinBox *UpDown = nullptr;
    QLabel *LblRepeat = nullptr;
    QWidget *PanelHhr = nullptr, *PanelTimer = nullptr;
    QDateEdit *DateFrom = nullptr, *DateTo = nullptr;
    QTimeEdit *TimeStart = nullptr;
    QLabel *LblDay = nullptr;
    QLabel *Panels[5] = {};
    QTimer *Timer = nullptr;

  protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

  private:
    TTaskNode *nodeOf(QTreeWidgetItem *it) const;
    void paintNode(QTreeWidgetItem *it);
    fb::Attachment *db() const;
    void dbError(const char *proc, const std::exception &e, bool withCaption);
    void deleteSelected();
    void exportToExcel();
    QString pointName(int32_t point);
    QString controllerName(int32_t controller);

    struct TPollRow {
        int64_t PollState = 0, Request = 0;
        double Start = 0, Good = 0, Bad = 0;
    };
    std::map<int32_t, TPollRow> m_rows; // by controller, as last read
    std::vector<std::unique_ptr<TTaskNode>> m_nodes;
    QDateTime FMoment;
    bool FSQLActive = false;
    bool m_closeAsked = false;
    bool m_noQueueQuestion = false;
    int m_prevQueued = 0;
};

namespace FrmTask {
// A new hidden window with the points added; nullptr after the no-connection message.
TFmTask *Execute(const std::string &ids);
// The integers of a comma-separated text, in order (other items skipped).
std::vector<int32_t> ParseIds(const std::string &ids);
} // namespace FrmTask
