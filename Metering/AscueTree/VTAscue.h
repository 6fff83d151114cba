#pragma once
// The energy-structure tree: the table TREE of the journal database shown and edited as a tree,
// one level read at a time, every edit written at once.
#include <QAbstractItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ASCUEaddonUnit.h"
#include "Platform/Firebird/Firebird.h"

class QMimeData;

// A missing database connection; a silent abort, so that nothing reports it by itself.
class EDBConnection : public EAbort {
  public:
    explicit EDBConnection(const std::string &text) : EAbort(text) {}
};

using TDynArrOfInteger = std::vector<int32_t>;

// Which text of a node a caption takes: none, the displayed text, the own caption, the value of
// the lookup field of the linked record.
enum TNodeText { ntNone, ntFull, ntCapt, ntLink };
using TCallBackProc = std::function<void(const std::string &)>;
class TLkpThread;

// SQL errors are shown in a dialog (true) or raised as EDBConnection; per thread.
bool GVDialogOnException();
void SetGVDialogOnException(bool on);

struct TTreeData {
    int32_t ObjSrc = 0;
    int32_t ObjRef = 0;
    int8_t ObjType = 0; // 0 structural object, 1 metering point, 2 controller; negative: loading failed
    std::string ObjCapt;
    int32_t ObjLink = 0;
    int32_t ObjFld = 0;
    int8_t ObjDir = 0;
    std::string ObjName;
    int8_t ObjData = -1;
    void *ObjPnt = nullptr;
    int32_t ObjClass = -1;
};

// The 539-byte node image of the clipboard: little-endian, texts as a length byte and 255 bytes
// of windows-1251.
inline constexpr size_t kNodeImageSize = 539;
std::string SaveNodeImage(const TTreeData &d);
// False for a short or damaged image.
bool LoadNodeImage(std::string_view bytes, TTreeData &d);

// The MIME types of the tree: node images (description "Virtual Tree Data") and journal record ids
// dragged from the journals program's record list (int32 little-endian each).
extern const char *const kMimeTreeNodes;
extern const char *const kMimeJournalRecords;
QByteArray EncodeRecordIds(const std::vector<int32_t> &ids);
std::vector<int32_t> DecodeRecordIds(const QByteArray &bytes);

class TVTAscue;

// One node of the tree.
struct TAscueNode {
    TTreeData Data;
    TAscueNode *Parent = nullptr;
    std::vector<std::unique_ptr<TAscueNode>> Children;
    bool Initialized = false; // children read
    bool Cut = false;         // marked for cut or copy
    int row() const;
};

class TAscueTreeModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    explicit TAscueTreeModel(TVTAscue *tree);
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    QStringList mimeTypes() const override;

    TAscueNode *node(const QModelIndex &i) const;
    QModelIndex indexOf(const TAscueNode *n, int column = 0) const;
    TAscueNode *root() { return &m_root; }
    void reset();
    // Appends (or inserts at row) a child; the view is told.
    TAscueNode *insertChild(TAscueNode *parent, int row, TTreeData d);
    void removeNode(TAscueNode *n);
    // Reads the node's children again.
    void reloadChildren(TAscueNode *n);
    void moveNode(TAscueNode *n, TAscueNode *newParent, int row);
    void nodeChanged(TAscueNode *n);
    void sortChildren(TAscueNode *parent, Qt::SortOrder order);
    QString displayText(const TAscueNode *n, int column) const;

  private:
    TVTAscue *m_tree;
    mutable TAscueNode m_root;
};

// The in-place editor of column 0: a line edit over the left half of the cell; the right half
// shows ": " and the object name.
class TVTMaskEditor : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit TVTMaskEditor(TVTAscue *tree);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &o, const QModelIndex &i) const override;
    void setEditorData(QWidget *editor, const QModelIndex &i) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &i) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &o, const QModelIndex &i) const override;
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

  protected:
    // Up and Down without a modifier go to the tree, not to the edit.
    bool eventFilter(QObject *editor, QEvent *event) override;

  private:
    TVTAscue *m_tree;
};

class TVTAscue : public QTreeView {
    Q_OBJECT
  public:
    enum TAttachMode { amNoWhere = 0, amInsertBefore = 1, amInsertAfter = 2, amAddChildFirst = 3, amAddChildLast = 4 };

    explicit TVTAscue(QWidget *owner = nullptr);
    ~TVTAscue() override;

    // The journal database; the host's connection (DispAPI.IBDBDisp) when none is set.
    void SetDatabase(fb::Attachment *db) { m_db = db; }
    fb::Attachment *Database() const;
    TASCUEAddonInit *AscueInitPtr = nullptr;
    int32_t RootValue() const { return FRootValue; }
    void SetRootValue(int32_t v);
    void Rebuild(TAscueNode *node);
    bool LoadNode(TAscueNode *node);
    void SaveNodeData(TAscueNode *node);
    bool InsNewNode(const TTreeData &d);
    int32_t GetNewSrcValue();
    TAscueNode *InsNode(TAscueNode *parent, bool edit, bool asRoot, const std::string &caption);
    TAscueNode *AddNewLinkedNode(TAscueNode *parent, int32_t record, int8_t kind);
    void AddDropppedTUs(TAscueNode *node);
    void DelNode(TAscueNode *node);
    void UnlinkNode(TAscueNode *node);
    void SetLookupFld(TAscueNode *node, int32_t field);
    void NodeSetObjName(TTreeData &d);
    void NodeSetObjName(TAscueNode *node);
    int32_t GetNodeLink(const TAscueNode *n) const { return n ? n->Data.ObjLink : 0; }
    int32_t GetNodeLkpFld(const TAscueNode *n) const { return n ? n->Data.ObjFld : 0; }
    int32_t GetNodeDir(const TAscueNode *n) const { return n ? n->Data.ObjDir : 0; }
    int32_t GetKey(const TAscueNode *n) const { return n ? n->Data.ObjSrc : -1; }
    bool IsTU(const TAscueNode *n) const { return n && n->Data.ObjType == 1; }
    bool IsUSPD(const TAscueNode *n) const { return n && n->Data.ObjType == 2; }
    bool IsTUReverted(const TAscueNode *n) const { return n && n->Data.ObjDir == -1; }
    bool IsNodeLinked(const TAscueNode *n) const { return n && n->Data.ObjType != 0 && n->Data.ObjLink != 0; }
    bool IsSubChild(const TAscueNode *a, const TAscueNode *b) const;
    bool IsDuplicate(int32_t record, TAscueNode *parent);
    void FocuseNode(TAscueNode *n);
    void Resort(TAscueNode *n);
    void AutoSorting(bool) { setSortingEnabled(false); }
    bool TryEdit(bool silent);
    // Direction of a point: 2 and 1 become -1, -1 becomes 1 (edit mode only).
    bool ToggleDirection(TAscueNode *n);
    // The node's children, read when first needed.
    void InitNode(TAscueNode *n);

    // Drops: nodes of this tree onto a target, records of the host's journal.
    void DropNodes(const std::vector<TAscueNode *> &nodes, TAscueNode *target, TAttachMode mode, Qt::DropAction effect);
    void DropRecords(const std::vector<int32_t> &records, TAscueNode *target, TAttachMode mode,
                     Qt::KeyboardModifiers mods);
    void CopyToClipBoard();
    void CutToClipBoard();
    void PasteFromClipboard();

    // Finding, lookup and captions.
    void GetRoots(QStringList &list);
    int32_t GetTUs(QStringList &list, uint16_t depth);
    TAscueNode *NodeById(int32_t id);
    TAscueNode *NodeBySRC(int32_t id, std::atomic<int32_t> &cell, TAscueNode *start, bool initialize,
                          bool childrenOnly);
    TAscueNode *FindNodeByLink(int32_t id);
    // Shows the node linked to the record, found in the background; a newer call stops an older one.
    void Lookup(int32_t id, TCallBackProc handler);
    // The lookup itself (lookup thread; the walks over nodes run on the main thread).
    bool DoLookup(int32_t id, TAscueNode *&node, std::atomic<int32_t> &cell);
    bool LookupBusy() const;
    // A copy or cut of nodes of this tree waits for its paste.
    bool ClipboardPending() const { return !FClipboardNodes.empty(); }
    std::string MakeCaption(const TAscueNode *node, TNodeText own, TNodeText upper, uint8_t depth);
    std::string MakeCaption(const std::vector<TAscueNode *> &nodes, TNodeText own, TNodeText upper, uint8_t depth);
    int32_t CaptionsBetween(const TAscueNode *node, const TAscueNode *upper, bool skipPoints) const;
    int32_t GetNodeCountOpen();
    std::string NodeText(const TAscueNode *n, TNodeText kind) const;
    void ShowNode(TAscueNode *n);
    // The search dialog over the tree (also Ctrl with the F key of any layout).
    void Search();
    std::function<void(TVTAscue *, QString &text, QString &capt, int &left, int &top, bool &caseSensitive)> OnSearchOpen;
    std::function<void(TVTAscue *, const QString &text, int left, int top, bool caseSensitive)> OnSearchClose;
    std::function<void(TVTAscue *, const std::string &)> OnSearchMessage;
    std::function<void(TVTAscue *, TAscueNode *)> OnSearchProgress;
    // Whether the node is still one of the loaded nodes.
    bool ContainsNode(const TAscueNode *n) const;

    TAscueNode *FocusedNode() const;
    std::vector<TAscueNode *> SelectedNodes() const;
    TAscueTreeModel *Model() const { return m_model; }
    TAscueNode *EdittingNode = nullptr;
    bool EditMode() const;
    // Images: column 1 direction images (0 from the bus, 1 not linked, 2 to the bus) and class
    // state images (one per class, 32 x 16).
    std::vector<QPixmap> Images;
    std::vector<QPixmap> StateImages;

    std::function<void(TVTAscue *, TAscueNode *, bool &)> OnBeforeNodeSelect;
    std::function<void(TVTAscue *, TAscueNode *)> OnAfterNodeSelect;

  protected:
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void startDrag(Qt::DropActions actions) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index, const QEvent *event) const override;
    bool viewportEvent(QEvent *e) override;

  private:
    friend class TAscueTreeModel;
    friend class TVTMaskEditor;
    // One statement of the unit's own text in its own transaction; values bound. Raises on failure.
    std::vector<fb::Row> runSQL(const std::string &sql, const fb::Params &params = {});
    void checkConnection();
    void ErrSQL(const std::string &sql, const std::exception *e);
    void loadNodeData(const fb::Row &row, TTreeData &d);
    int32_t refByParentRule(TAscueNode *newParent, const TTreeData &d) const;
    TAscueNode *parentFor(TAscueNode *target, TAttachMode mode) const;
    int rowFor(TAscueNode *target, TAttachMode mode) const;
    TAscueNode *copySubtree(const TAscueNode *src, TAscueNode *newParent, int row, TAttachMode mode);
    void initSubtree(TAscueNode *n);
    TAttachMode attachModeAt(const QPoint &p, TAscueNode **target) const;
    bool acceptDrag(const QMimeData *m, const QPoint &p, Qt::KeyboardModifiers mods, Qt::DropAction &action) const;

    TAscueTreeModel *m_model = nullptr;
    fb::Attachment *m_db = nullptr;
    int32_t FRootValue = -1;
    TAscueNode *FClipboardNode = nullptr;
    bool FClipboardCut = false;
    std::vector<TAscueNode *> FClipboardNodes;
    bool m_errorShown = false;
    uint32_t FNodeCountOpen = 0;
    std::unique_ptr<TLkpThread> FLkpThread;
    int m_lookupCalls = 0;
};
