#pragma once
// The three trees of the alarm configurator and their models: the alarm tree (stations and their
// groups), the alarm list of the current group, and the tree of every passport the parameter
// picker knows, filtered by the view mode. Nodes carry a node kind and a model object.
#include "AlarmsTypes.h"
#include "CommonUnits/DragTree.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <functional>
#include <memory>
#include <vector>

namespace alarmsetup {

// Node kinds.
enum : uint8_t { nkStation = 1, nkGroup = 2, nkAlarm = 3, nkPasspGroup = 4, nkPassport = 5 };

// Drags inside the program carry this type; the data names the source tree.
inline constexpr const char *kDragMime = "application/x-veran-alarmsetup";

// Images of the alarm trees (the normal list and the list of disabled groups).
QIcon AlarmImage(int index, bool disabledGroup);

// ---- the alarm tree ----

struct TAlarmNode {
    uint8_t Kind = 0;
    alarms::TGroup *Group = nullptr;
    TAlarmNode *Parent = nullptr;
    std::vector<std::unique_ptr<TAlarmNode>> Children;
    bool Expanded = false;

    int Row() const;
    alarms::TStation *Station() const { return Group ? Group->Station : nullptr; }
};

class TAlarmTreeModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    explicit TAlarmTreeModel(QObject *parent = nullptr);

    TAlarmNode *Root() { return &Root_; }
    TAlarmNode *NodeOf(const QModelIndex &index) const;
    QModelIndex IndexOf(const TAlarmNode *node) const;
    // Appends (or inserts at pos) a child node.
    TAlarmNode *AddNode(TAlarmNode *parent, alarms::TGroup *group, uint8_t kind, int pos = -1);
    void DeleteNode(TAlarmNode *node);
    // Moves a node to position pos among the children of newParent.
    void MoveNode(TAlarmNode *node, TAlarmNode *newParent, int pos);
    void Clear();
    // Depth first over the nodes below the stations: the node of a group, or null.
    TAlarmNode *FindGroupNode(const alarms::TGroup *group) const;
    void NodeChanged(const TAlarmNode *node);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &) const override;

  private:
    TAlarmNode Root_;
};

// Gives a group's node its data (kind 1 for a station's root group, else 2) and one child node
// per subgroup, recursively.
void FillTree(TAlarmTreeModel &tree, TAlarmNode *node, alarms::TGroup &group);

// ---- the alarm list of the current group ----

class TAlarmListModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    explicit TAlarmListModel(QObject *parent = nullptr);

    // Node i refers to alarm i of the group; then sorted by the sort column and direction.
    void SetGroup(alarms::TGroup *group);
    alarms::TGroup *Group() const { return Group_; }
    alarms::TAlarm *AlarmAt(int row) const;
    int RowOf(const alarms::TAlarm *alarm) const;
    int Count() const { return static_cast<int>(Nodes_.size()); }
    void RowsChanged();

    int SortColumn = 0;
    Qt::SortOrder SortDirection = Qt::AscendingOrder;
    void sort(int column, Qt::SortOrder order) override;
    void Sort() { sort(SortColumn, SortDirection); }
    // Negative, zero or positive as the rows of a and b compare in that column.
    static int Compare(const alarms::TAlarm &a, const alarms::TAlarm &b, int column);
    static QString ColumnText(const alarms::TAlarm &a, int column);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &) const override { return {}; }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &) const override;

  private:
    alarms::TGroup *Group_ = nullptr;
    std::vector<alarms::TAlarm *> Nodes_;
};

// Compares two texts as windows-1251 codes with only the Latin letters a to z folded.
int CompareAnsiText(const std::string &a, const std::string &b);

// ---- the passport tree ----

struct TPasspNode {
    uint8_t Kind = 0; // nkPasspGroup or nkPassport; 0 for the invisible root
    alarms::TPasspGroup *Group = nullptr;
    alarms::TJLPassp *Passport = nullptr;
    TPasspNode *Parent = nullptr;
    int Row = 0;
    std::vector<std::unique_ptr<TPasspNode>> Children;

    // Station of the node's group (the first passport's station) or of its passport; -1 none.
    int StationId() const;
};

class TPasspTreeModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    explicit TPasspTreeModel(QObject *parent = nullptr);

    // The children of a group node are its subgroups, then its passports, in model order.
    void SetTree(alarms::TPasspGroup *root, const QList<QIcon> *images);
    TPasspNode *NodeOf(const QModelIndex &index) const;
    QModelIndex IndexOf(const TPasspNode *node) const;
    TPasspNode *Root() { return &Root_; }
    // The node of a passport (depth first from the top), or null.
    TPasspNode *FindPassport(const alarms::TJLPassp *passport) const;
    int Mode = alarms::pvAll;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &) const override { return 1; }
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

  private:
    void Build(TPasspNode *node, alarms::TPasspGroup *group);
    TPasspNode Root_;
    const QList<QIcon> *Images_ = nullptr;
    std::unordered_map<const alarms::TJLPassp *, TPasspNode *> ByPassport_;
};

// The view mode over the passport tree: a group is shown by IsGroupShown, a passport when it fits
// the mode.
class TPasspFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
  public:
    explicit TPasspFilterModel(TPasspTreeModel *source, QObject *parent = nullptr);
    TPasspTreeModel *Source() const { return Source_; }
    TPasspNode *NodeOf(const QModelIndex &proxyIndex) const;
    QModelIndex IndexOf(const TPasspNode *node) const;
    void SetMode(int mode);
    int Mode() const { return Source_->Mode; }
    static bool PassportFits(const alarms::TJLPassp &p, int mode);
    void Refresh() { invalidateFilter(); }

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

  private:
    TPasspTreeModel *Source_;
};

// ---- the views ----

// The alarm configurator's tree view: its own drag type and edge bands.
class TAlarmSetupTree : public TDragTree {
    Q_OBJECT
  public:
    explicit TAlarmSetupTree(QWidget *parent = nullptr);
};

// Name of the tree a drag came from (the private type's data), empty for another drag.
QString DragSource(const QMimeData *data);
QMimeData *MakeDragData(const QString &source);

} // namespace alarmsetup
