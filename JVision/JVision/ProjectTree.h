#pragma once
// The project tree window: the mimics in named branches, the one place through which a mimic is
// opened, the mimic look-ups of the host, and in set-up mode the editing of the tree (delete, cut,
// copy, paste, drag and drop) with the saving of MnemoList.xml. In work mode the visible tree is
// a pruned copy of the complete shadow tree (no pop-up mimics, no empty branches, the filter).
#include "JVMOI.h"

#include <QAction>
#include <QTimer>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TMnemo;

// The clipboard marker of a whole mimic.
extern const char *const kMnemoClipboardMarker;

class TProjectTreeForm : public QWidget {
    Q_OBJECT
  public:
    TProjectTreeForm();
    ~TProjectTreeForm() override;

    QTabWidget *PageControl = nullptr;
    QTreeWidget *TreeView = nullptr;
    QTreeWidget *ShadowTreeView = nullptr;
    QToolBar *ProjectTreeToolBar = nullptr;
    QComboBox *FiltrBox = nullptr;
    QPushButton *Button1 = nullptr;
    QLabel *CommentsPanel = nullptr;
    QTimer KeyPressTimer;
    QTimer Timer;
    QAction *AddBranchAction, *AddMnemoAction, *DeleteAction, *CutAction, *CopyAction, *PasteAction, *PropAction,
        *ShowMnemoAction;

    // Fills both trees from MnemoList.xml (the project open).
    bool LoadTree(const QString &projectFile, const QString &projectName);
    void ClearTrees();
    void SetTreeMode(bool adjust);
    // MnemoList.xml when the tree changed or the file is missing.
    bool SaveMnemoList();

    // Opening (the action's body) and the look-ups of the host.
    void ShowSelectedMnemo();
    void TryShowMnemo(const TGUID &id);
    bool GetMnemoNameByMnemoID(const TGUID &id, QString &name) const;
    bool GetFullMnemoNameByMnemoID(const TGUID &id, QString &name) const;
    bool GetMnemoCommentsByMnemoID(const TGUID &id, QString &text) const;
    bool MnemoExists(const TGUID &id) const;
    bool IsMnemoVisible(const TGUID &id) const;
    bool IsPopUpMnemo(const TGUID &id) const;
    TGUID GetNextMnemo(const TGUID &id) const;
    TGUID GetPrevMnemo(const TGUID &id) const;
    TParamAddrList *GetMnParamAddrList(const TGUID &id) const;
    void ClosePopUpMnemo(const TGUID &id);
    void CloseAllPopUpMnemosExcept(const TGUID &id);
    // The mimic node before or after the current node in the visible tree (branches skipped).
    QTreeWidgetItem *NeighbourMnemoItem(bool next) const;

    // Tree editing (set-up mode).
    void DeleteSelected(bool silentFor = false);
    void CutSelected();
    void CopySelected();
    // Paste: the properties dialog decides (the hook; false without one).
    bool PasteFromClipboard();
    // Whether dragging item onto target is allowed; then moves it.
    bool CanDrop(QTreeWidgetItem *item, QTreeWidgetItem *target) const;
    void DropOn(QTreeWidgetItem *item, QTreeWidgetItem *target);

    // The filter of work mode / search of set-up mode.
    void ApplyFilter();
    void SearchNext(const QString &text);

    // Docked into the main window's right panel, or floating.
    void Dock(bool docked);
    // Root underlined (bold with a mimic open), the open mimic and the branches above it bold.
    void UpdateFonts();
    bool Docked() const { return docked_; }

    // Navigation history.
    int HistoryIndex = -1;
    bool NavigatingByHistory = false;
    void ClearHistory();
    QString LastOpenedName;
    QString LastStatusText;
    int LastFoundIndex = 0;
    QString LastFilter;
    int64_t LastLoadMs = -1;

    // Tests may replace the mimic properties dialog (true when confirmed); empty: the real one.
    static std::function<bool(TMnemo *, bool adding)> &MnemoPropertiesDialog();
    // The objects tree's rebuild for the current mimic (set by the objects window).
    static std::function<void()> &ObjectsRebuild();

    // Add a branch or a mimic after or below the selected node, through their dialogs.
    void AddBranch();
    void AddMnemo();
    // The properties of the selected node (of the current mimic's when fromMainWindow).
    void PropActionExecute(bool fromMainWindow = false);
    void RefreshComments();

    static QTreeWidgetItem *ItemOfMnemo(QTreeWidget *tree, const TMnemo *m);
    QTreeWidget *CompleteTree() const;

  protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void copyTree(QTreeWidget *from, QTreeWidget *to);
    void copyExpanded(QTreeWidget *from, QTreeWidget *to);
    void pruneWorkTree();
    void updateActions();
    bool removeMnemoItem(QTreeWidgetItem *item);
    QTreeWidgetItem *nodeBefore(QTreeWidgetItem *item) const;
    void writeAdjustEvent(const QString &text);
    void unloadPass(TMnemo *previous);
    void setStatus(const QString &text);
    bool docked_ = false;
};

TProjectTreeForm *ProjectTreeForm();
void CreateProjectTreeForm();
void FreeProjectTreeForm();

// A mimic node's icons by its Engineering and PopUp flags.
void SetMnemoItemIcons(QTreeWidgetItem *item, const TMnemo *m);

// A tree item in depth-first order (index 0 the root).
QList<QTreeWidgetItem *> TreeItemsInOrder(QTreeWidget *tree);
