#pragma once
// The views of the archive configurator: the database tree (stations, databases, groups), the
// parameter list of the focused database or group, and the passport catalogue. Every node
// carries its kind and its object.
#include "CommonUnits/DragTree.h"
#include "CommonUnits/JLgCfgTypes.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QTreeView>
#include <functional>
#include <memory>
#include <vector>

namespace jlgcfg {

// Node kinds: the database tree 1 to 3, parameter rows 4, the passport pane 5 and 6.
enum : uint8_t { nkStation = 1, nkDB = 2, nkGroup = 3, nkParam = 4, nkPasspGroup = 5, nkPassport = 6 };

// Drags inside the program carry this type; the data names the source view.
inline constexpr const char *kDragMime = "application/x-veran-jloggercfg";
QString DragSource(const class QMimeData *data);

// The tree's images 0 to 14, plain or greyed.
QIcon DBTreeImage(int index, bool greyed);

struct TNode {
    uint8_t Kind = 0;
    void *Obj = nullptr;
    TNode *Parent = nullptr;
    std::vector<std::unique_ptr<TNode>> Children;
    int Row() const;
    TJStation *Station() const { return Kind == nkStation ? static_cast<TJStation *>(Obj) : nullptr; }
    TJDB *DB() const { return Kind == nkDB ? static_cast<TJDB *>(Obj) : nullptr; }
    TDBGroup *Group() const { return Kind == nkGroup ? static_cast<TDBGroup *>(Obj) : nullptr; }
    TJLgPassport *Passport() const { return Kind == nkPassport ? static_cast<TJLgPassport *>(Obj) : nullptr; }
    TPasspGroup *PasspGroup() const { return Kind == nkPasspGroup ? static_cast<TPasspGroup *>(Obj) : nullptr; }
};

// A tree model over TNode; the texts and images come from the node's object.
class TNodeModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    explicit TNodeModel(QString source, QObject *parent = nullptr);
    TNode *Root() { return &Root_; }
    TNode *NodeOf(const QModelIndex &index) const;
    QModelIndex IndexOf(const TNode *node) const;
    TNode *AddNode(TNode *parent, uint8_t kind, void *obj, int pos = -1);
    void DeleteNode(TNode *node);
    void MoveNode(TNode *node, TNode *newParent, int pos);
    void Clear();
    void NodeChanged(const TNode *node);
    // Depth first: the node whose object is obj, or null.
    TNode *Find(const void *obj) const;
    // Expanded state of a group node (its image).
    std::function<bool(const TNode *)> IsExpanded;
    const QList<QIcon> *PickerImages = nullptr;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &) const override { return 1; }
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    class QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }

  private:
    QString Source_;
    TNode Root_;
};

// Fills a database node with its group nodes, recursively (loaded databases only).
void FillTree(TNodeModel &tree, TNode *dbNode, TJDB &db);
void FillGroupNode(TNodeModel &tree, TNode *node, TDBGroup &group);
// The image index of a database-tree node (expanded: a group's open image).
int DBNodeImage(const TNode &node, bool expanded);
bool DBNodeGreyed(const TNode &node);

// The parameter rows of a database or group: six columns, sortable.
class TParamListModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    explicit TParamListModel(QObject *parent = nullptr);
    void SetList(TListDBParams *list);
    TListDBParams *List() const { return List_; }
    TDBParam *ParamAt(int row) const;
    int RowOf(const TDBParam *p) const;
    void Reset();
    const QList<QIcon> *PickerImages = nullptr;
    int SortColumn = 0;
    Qt::SortOrder SortOrder = Qt::AscendingOrder;
    static QString ColumnText(const TDBParam &p, int column);

    void sort(int column, Qt::SortOrder order) override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &) const override { return {}; }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &) const override { return 6; }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    class QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }

  private:
    TListDBParams *List_ = nullptr;
    std::vector<TDBParam *> Rows_;
};

// The configurator's tree view: its own drag type, hovering opens nodes after half a second.
class TJLgTree : public TDragTree {
    Q_OBJECT
  public:
    explicit TJLgTree(QWidget *parent = nullptr);
    // Whether hovering during a drag opens nodes.
    void SetHoverExpand(bool on) { setAutoExpandDelay(on ? 500 : -1); }
};

} // namespace jlgcfg
