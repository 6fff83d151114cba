#pragma once
// TfrmReportsTree: the reports of the project in their branches ("Дерево рапортов", a tool window
// that stays on top), kept in ReportsList.xml. The tree chooses the current report; in setup mode
// it adds, renames, deletes, cuts, copies, pastes and moves branches and reports. In the
// interactive face every change of the tree is written to the list at once.
#include "Platform/Guid.h"
#include "ReportsList.h"

#include <QByteArray>
#include <QWidget>

class QAction;
class QMenu;
class QToolBar;
class QTreeWidgetItem;

namespace jreports {

class TReport;
class TRpTreeWidget;

// Kinds of the reports tree's items.
enum TReportItemKind : int { rkProject = 0, rkBranch = 1, rkReport = 2 };

class TfrmReportsTree : public QWidget {
    Q_OBJECT
  public:
    explicit TfrmReportsTree(QWidget *owner = nullptr);
    ~TfrmReportsTree() override;

    TRpTreeWidget *ElTrReports;
    QToolBar *ToolBar;
    QMenu *PopupMenu;
    QAction *actAddGroup, *actAddRep, *actDel, *actCut, *actCopy, *actPaste, *actProps;
    QString ListPath;
    bool Modified = false;
    QByteArray RpBuffer;

    bool OpenProjectReports();
    bool LoadReportsTree();
    void AdoptStrayTemplate(const QString &fileName);
    // Writes the list when the tree differs from it.
    void SaveReportList();
    // The tree changed: written at once in the interactive face.
    void MarkModified();
    void UpdateActions();
    QTreeWidgetItem *AddTreeItem(int kind, const QString &text);
    bool OpenReportItem(QTreeWidgetItem *item);
    bool FindReportByGUID(const platform::Guid &guid);
    bool FindReportByName(const QString &name);
    // The first report of the tree in tree order, when there is one.
    bool OpenFirstReport();
    int CopyReportToBuffer();
    void DeleteBranchTemplates(QTreeWidgetItem *branch);

    void AddBranch();
    void AddReport();
    void DeleteSelected();
    void CutReport();
    void CopyReport();
    void PasteReport();
    void EditProperties();

    // Used by the report and the main window.
    void ShowReportItem(QTreeWidgetItem *item);
    void SetLoadedMark(QTreeWidgetItem *item, bool loaded);
    static TReport *ItemReport(const QTreeWidgetItem *item);
    static int Kind(const QTreeWidgetItem *item);
    // Counts of branch and report items in the whole tree.
    int CountItems(int kind) const;

  protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QTreeWidgetItem *root() const;
    QTreeWidgetItem *newReportItem(const QString &text);
    void loadItems(const std::vector<ReportsListNode> &nodes, QTreeWidgetItem *parent);
    void saveItems(QTreeWidgetItem *item, std::vector<ReportsListNode> &out) const;
    bool canDrop(QTreeWidgetItem *source, QTreeWidgetItem *target) const;
    void dropItem(QTreeWidgetItem *source, QTreeWidgetItem *target);
    void removeItem(QTreeWidgetItem *item);
    void updateHints();
};

} // namespace jreports
