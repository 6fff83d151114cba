#pragma once
// TfrmDeviceView: the modal window in which one configuration of one driver is edited: the device
// tree (devices and their groups), the tag list of the current group, the editing commands, the
// driver's callbacks during automatic creation, copying and moving tags, copying devices, saving.
// The records live in the library object's arrays (MODULE::Devices, Groups, Tags); the view edits
// them in place. A removed record keeps its slot with id -1.
#include "Globalvars_new.h"
#include "LogListModel.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <shared_mutex>
#include <string>
#include <vector>

class TfrmDeviceView;

// One row of the tag list.
struct TTagItem {
    int32_t TagIndex = -1;
    int32_t ReadResult = -2; // -2 until the row has been read
    TTagValue Value{};
    QString Source; // the driver's name of the tag, read when the row was added in list mode
};

class TTagListModel : public QAbstractTableModel {
  public:
    explicit TTagListModel(TfrmDeviceView *view);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    void Reset();
    void BeginInsert(const QModelIndex &parent, int first, int last) { beginInsertRows(parent, first, last); }
    void EndInsert() { endInsertRows(); }
    void RowsChanged(int first, int last);
    // The text of a cell as the list shows it.
    QString Text(int row, int column) const;

  private:
    TfrmDeviceView *view_;
};

// The device tree: drops of its own nodes reorder, drops of tag rows copy or move.
class TDeviceTree : public QTreeWidget {
  public:
    explicit TDeviceTree(TfrmDeviceView *view);

  protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

  private:
    TfrmDeviceView *view_;
};

class TTagTable : public QTableView {
  public:
    explicit TTagTable(TfrmDeviceView *view);

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

  private:
    TfrmDeviceView *view_;
};

inline constexpr const char *kTagRowsMime = "application/x-veran-cfg-tag-rows";
inline constexpr const char *kDeviceViewCaption = "Конфигурирование устройств и тегов";
// Rows above this count: no sorting, the source column shows the tag's name.
inline constexpr int kListModeRows = 1200;

class TfrmDeviceView : public QDialog {
  public:
    enum NodeKind { nkDevice = 1, nkGroup = 2 };
    enum { RoleIndex = Qt::UserRole, RoleKind = Qt::UserRole + 1 };

    // The view of the configuration with the given id; module holds its loaded driver and records.
    TfrmDeviceView(MODULE *module, const ServerConfig &config, QWidget *parent = nullptr);
    ~TfrmDeviceView() override;

    // The open view (the driver callbacks act on it), or null.
    static TfrmDeviceView *Current();

    MODULE *Module;
    ServerConfig Config;
    QString BaseCaption;

    int32_t CurDevHandle = -1;
    int32_t CurDevId = -1;
    int32_t CurGrpId = -1;
    int CurTagIndex = -1;
    int DeviceCount = 0, GroupCount = 0, TagCount = 0;
    bool Live = false;
    bool Bulk = false;
    bool Refilling = false;
    bool RowInserting = false;
    bool Polling = false; // the driver process polls (live values)
    int32_t NextTagIdHint = 0;
    size_t FreeTagSlotHint = 0;
    std::string LastGroupName;

    // Row cache.
    std::vector<TTagItem> Rows;
    int RowCount = 0;
    bool Virtual() const { return RowCount > kListModeRows; }

    // The lock that tag-address lookups of other threads take shared; the view takes it
    // exclusively whenever it changes the arrays.
    static std::shared_mutex &ArrayLock();

    // ---- model and tree
    void SetModified();
    bool Modified() const;
    int NewItemId(int kind);
    int FreeItemSlot(int kind);
    void GrowTagArray(int n);
    bool RemoveTag(int tagIndex, bool askDriver);
    bool RemoveGroup(int groupIndex, bool askDriver);
    bool RemoveDevice(int deviceIndex);
    void FormShow();
    void TVChange();
    void TVEnter();
    void DeleteNode();
    // A node of the tree dropped on another (reordering).
    void DropTreeNode(QTreeWidgetItem *dragged, QTreeWidgetItem *target);
    // Tag rows dropped on a node: the copy-or-move menu opens at the point.
    void DropTagRows(QTreeWidgetItem *target, const QPoint &globalPos);
    QTreeWidgetItem *DeviceNode(int deviceIndex) const;
    QTreeWidgetItem *GroupNode(int groupIndex) const;
    int NodeIndex(QTreeWidgetItem *node) const;
    int NodeKindOf(QTreeWidgetItem *node) const;
    int DeviceIndexOfId(int32_t id) const;
    int GroupIndexOfId(int32_t id) const;

    // ---- tag list
    void AddTagRow(int tagIndex);
    void FillTagList();
    void RefreshTagRow(int row);
    void UpdateTagActions();
    // Rows selected, in list order.
    std::vector<int> SelectedRows() const;
    int FocusedRow() const;
    void SelectRows(const std::vector<int> &rows, int focused);
    void SetSorted(bool on);
    void SortByColumn(int column);
    void CopyRows();
    void PasteRows();
    // Colour of the status and value columns for a status text.
    static QColor StatusColour(const QString &status);
    // Strict ordering of two value texts: numbers first, by value; texts without letter case.
    static int CompareValueTexts(const QString &a, const QString &b);
    int SortColumn = 0;
    bool SortAscending = true;

    // ---- editing
    int InsertDevice(int32_t handle, const std::string &name);
    int InsertGroup(std::string name);
    void InsertTag(int32_t handle, int type, const std::string &name, const std::string &description);
    void CreateTag(int type);
    void AddDevice();
    void ConfigureItem();
    void ConfigureDevice();
    void ConfigureGroup();
    void ConfigureTag();
    void ConfigureLibrary();
    void ShowTagInfo();
    // An automatic creation: the bulk flag around the call, the list refilled afterwards.
    int32_t RunAutoCreate(const char *label, const std::function<int32_t()> &call);
    void AutoCreateDevices();
    void AutoCreateTags();
    void RefreshTagDescriptions();
    // Callback bodies (main thread, during an automatic creation).
    int32_t AddDeviceCallback(int32_t handle, const std::string &name);
    int32_t AddTagCallback(int32_t handle, int32_t type, const char *group, const std::string &name,
                           const std::string &description);

    // ---- copy and move
    void CopyMoveTags(bool copy);
    void CopyDevice();
    static QString CopyMoveMessage(bool copy, int count, const QString &from, const QString &to);
    QTreeWidgetItem *DropTarget = nullptr;

    // ---- window
    void UpdateRootActions();
    void UpdateTreeActions();
    void ShowItemInfo();
    void IdleRefresh();
    bool SaveDeviceConfig();
    // Hooks of the save (tests make it fail).
    TSaveDeviceConfigHooks SaveHooks;
    // Receives the events the view writes (the main window's events journal).
    std::function<void(const std::string &)> EventSink;
    // The log pane follows the log.
    void RefreshLogPane();

    // ---- live values (the driver process started from the view)
    // Polling period in ms, kept for the program's run.
    static int PollPeriod;
    void StartProcess();
    void StopProcess();
    // One polling tick.
    void Timer1Timer();
    // Asks for the polling period.
    void SetPeriodOpr();
    void WindowInfoProcess();
    void ViewHistory();
    void ViewHistory2();
    void WriteTag();
    void MultiAccessTags();
    // The rows the tick reads: the first visible one up to the one after the last fully visible.
    std::pair<int, int> PolledRows() const;
    // Writes the log, oldest first, to the file (windows-1251, CR LF); false with a message box.
    bool SaveLogToFile(const QString &path);
    // "Сохранить..." of the log pane: the save dialog, then SaveLogToFile.
    void SaveLogAs();
    QTimer *Timer1;
    // The modeless multi-access window, closed before the process stops.
    QPointer<QWidget> MultiAccess;

    TDeviceTree *TV;
    TTagTable *lvTagList;
    TTagListModel *TagModel;
    QTableView *lvLog;
    TLogListModel *LogModel;
    QMenu *pmLog;
    QAction *miSaveAs;
    QSplitter *Splitter1, *Splitter2;
    QStatusBar *StatusBar1, *StatusBar2, *StatusBar3, *StatusBar4;
    QLabel *lblCounts, *lblRows, *lblIds, *lblDescription, *lblError;
    QMenu *pmTags, *pmTree, *pmMoveTags;

    QAction *actAddDevice, *actAddGroup, *actAddTag, *actAddDTag, *actACDevs, *actACTags, *actDeleteNode, *actCfgItem,
        *actCfgLib, *actCopyDevice, *actTagInfo, *actViewHistory, *actViewHistory2, *actWriteTag,
        *actMultiAccessTags, *actCopy, *actPaste, *actSelAll, *actStartProcess, *actStopProcess, *actWPInfo,
        *actSetPeriodOpr, *actSaveCfg, *actExit, *actRefreshTagDescr, *miSort, *N36, *N37;

    // Whether the focused tag offers history and writing (for the live commands).
    bool HistoryAvailable = false, History2Available = false, WriteAvailable = false;

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

  private:
    friend class TTagListModel;
    void buildWindow();
    void buildActions();
    void restoreSettings();
    void storeSettings();
    bool closeQuery();
    void cleanUp();
    // Which of the two panes has (or last had) the focus.
    bool listFocused() const { return focusWidget() == lvTagList; }
    bool treeFocused() const { return focusWidget() == TV; }
    TMddWindow window() const { return WindowHandle(const_cast<TfrmDeviceView *>(this)); }
    // Takes a tag record for a new tag (cleared), with a new id; returns its index.
    int takeTagRecord();
    void markTagFree(int index);
    void rebuildTagIds();
    void rotate(QTreeWidgetItem *dragged, QTreeWidgetItem *target, bool devices);
    void event(const std::string &text);
    QTreeWidgetItem *currentNode() const;
    int deviceIndexOfNode(QTreeWidgetItem *node) const;

    size_t logCount_ = 0;
    std::vector<uint8_t> tagIdUsed_; // by tag id
    std::vector<std::string> copyList_;
    std::string deviceBuffer_;
    int lastIdleTag_ = -2;
    bool cleanedUp_ = false;
    bool pushed_ = false;
    bool closing_ = false;
    QTimer idle_;
};

// The five callbacks the configurator hands to drivers in the init record.
extern "C" {
int32_t CfgAddDevice(int32_t device, const char *name);
int32_t CfgAddTag(int32_t tag, int32_t type, const char *group, const char *name);
int32_t CfgAddTagDescr(int32_t tag, int32_t type, const char *group, const char *name, const char *description);
int32_t CfgAddToLogQueued(const char *text, int32_t unused);
int32_t CfgGetTagAddrLocked(int32_t device, int32_t tag, TMddTagAddr *address);
}
// Moves the lines that drivers logged from any thread into the log.
void MovePendingDriverLines();
// Hands the callbacks to the configurator's host.
void InstallDeviceViewCallbacks();
