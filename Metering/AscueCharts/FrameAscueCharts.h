#pragma once
// The working surface of the energy structure: the structure tree with its tool bar, context menu
// and status bar. Edits the structure in edit mode, links nodes to journal records, names nodes by a
// field of their record, gives them a class icon, opens the linked records in the host, polls a
// controller and opens load, balance and readings charts of a metering point.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ASCUEaddonUnit.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class TBackThread;
class TFrmViewData;
class TVTAscue;
struct TAscueNode;

// Captions of the built-in node classes, by class index.
extern const char *const kNodeClassCaptions[13];

struct TRectSearchDlg {
    QString Text;
    int X = -1, Y = -1;
    bool CaseSensitive = false;
};

class TFrameAscue : public QWidget {
    Q_OBJECT
  public:
    // bplVariant: the add-on's frame (actions of the category "FOR BPL" shown), else the analysis
    // program's (edit flag = ActStructEdit's check).
    explicit TFrameAscue(QWidget *owner = nullptr, bool bplVariant = true);
    ~TFrameAscue() override;

    void SetDispAPI(TASCUEAddonInit *api);
    TASCUEAddonInit *DispAPI() const { return FDispAPI; }
    bool Lookup(int32_t id);
    bool GetEditMode() const;
    void SetEditMode(bool v);
    void LoadTreeRoots();
    // Recomputes visibility and enabled state of the actions (also run by the update timer).
    void UpdateActions();
    // Rebuilds the class and lookup-field submenus for the focused node, as the context menu does.
    void PrepareMenus();
    // The text of the second status-bar panel for a node.
    QString NodeStatusText(const TAscueNode *n) const;
    // Reads the settings of the add-on window's key (number formats, chart direction, search).
    void ReadSettings(const QString &key);
    void WriteSettings(const QString &key) const;

    std::function<void(QObject *sender)> OnModeChanged;
    std::function<void(TVTAscue *sender)> OnTreeRebuilt;
    std::function<void()> OnCreate;
    // The window a chart action opened (tests and hosts); empty when it had no data.
    std::function<void(TFrmViewData *)> OnChartOpened;

    bool Peretoks() const { return FPeretoks; }
    void SetPeretoks(bool v) { FPeretoks = v; }
    bool StructEditConfirmation = true;
    int32_t LkpLink = 0;
    TRectSearchDlg RectSearchDlg;
    // Folder of "NodeClasses.img" and "NodeClasses.ini" (with '/'); the program folder when empty.
    std::string ClassFolder;

    TVTAscue *VTAscue1 = nullptr;
    TBackThread *BackThread() const { return FBackThread.get(); }
    QToolBar *ToolBar = nullptr;
    QMenu *PopupMenu = nullptr;
    QMenu *MnuLkpFld = nullptr;    // "Отображаемое поле"
    QMenu *MnuClasses = nullptr;   // "Класс объекта"
    QMenu *MnuRebuild = nullptr;   // "Перестроить от ..."
    QMenu *MnuRebuildBtn = nullptr; // drop-down of the rebuild button
    QMenu *MnuPeriod = nullptr;
    QToolButton *BtnLkpFldDefault = nullptr;
    QToolButton *BtnRebuild = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *EditImage = nullptr;
    QLabel *StatusIndicator = nullptr;
    QLabel *StatusText = nullptr;

    QAction *ActNodeIns, *ActNodeNew, *ActNodeDel, *ActNodeCopy, *ActNodeCut, *ActNodePaste, *ActRebuild, *ActRoots,
        *ActLkpFldDefault, *ActShowLinkTU, *ActShowLinkUSPD, *ActUnLink, *ActDir, *ActConnect, *ActSearch,
        *ActStructEdit, *ActPrf, *ActBal, *ActTbl, *ActPrd, *ActLookup;
    // The class actions, by class index (built-in, then the classes of the class files).
    std::vector<QAction *> ClassActions;
    std::vector<QString> ClassCaptions;
    int PeriodTag() const { return FPeriodTag; }
    void SetPeriod(int tag);
    // The chart request of a chart action (filled into ChartStruct), for a period tag.
    static double PeriodBeginDate(int tag, double today);

    // Steps of the work, public for the hosts and the tests.
    void AddNode(bool topLevel);
    void DeleteNodes();
    void RebuildFrom(int32_t historyTag, bool wholeStructure);
    void OpenChart(QAction *which);
    void ChooseClass(int tag);
    void ChooseLookupField(int fieldId);
    void SetStatusText(const QString &text);

  protected:
    bool eventFilter(QObject *o, QEvent *e) override;

  private:
    void createActions();
    void loadNodeClasses();
    void buildLookupMenu(QMenu *menu);
    void showRecord(bool ofController);
    void addHistoryItem(int32_t root, const QString &caption);
    void afterNodeSelect(TAscueNode *n);
    std::string userName() const;

    TASCUEAddonInit *FDispAPI = nullptr;
    bool FBpl = true;
    bool FPeretoks = false;
    int FPeriodTag = 0;
    int FBuiltInImages = 13;
    std::unique_ptr<TBackThread> FBackThread;
    QTimer *FUpdateTimer = nullptr;
    QActionGroup *FClassGroup = nullptr;
    Qt::KeyboardModifiers m_lastModifiers;
};

// The host's acting user: the rights library this process already loaded (the host initialised
// it), asked for its user; empty without one.
std::string HostUserName();
