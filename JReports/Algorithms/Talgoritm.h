#pragma once
// The algorithms of a report: the base TAlgoritm with its parameters, metering points, outputs and
// their reference texts, the class information and the class registry (class name to factory,
// filled once when the main window is created), the tree items of the algorithm tree, the host
// through which algorithms reach the main window, and the algorithm of an unknown class, kept as it
// was read.
#include "Talgbranch.h"
#include "Tinttmp.h"

#include <QHash>
#include <QSet>
#include <QIcon>
#include <QPoint>
#include <QString>
#include <QTreeWidgetItem>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <vector>

class QTreeWidget;

namespace platform::report {
class AliasManager;
class DataSet;
class DataSetOwner;
class Template;
class Workbook;
struct Rect;
} // namespace platform::report

namespace jreports {

class TReport;
class TAlgBranch;
class TAlgoritm;

// One level-3 event per function for the execution it lives in, when an archive call answers a
// negative code other than -15.
class TArchiveCallLog {
  public:
    explicit TArchiveCallLog(const TAlgoritm &algorithm) : alg_(algorithm) {}
    void Check(const char *function, int32_t code);

  private:
    const TAlgoritm &alg_;
    QSet<QString> logged_;
};

// Kinds of the items of the algorithm tree (kept in the item's data).
enum TAlgItemKind : int { ikReport = 1, ikBranch = 2, ikAlgorithm = 3, ikParam = 4, ikOut = 5, ikCommonOut = 6 };
inline constexpr int kItemKindRole = Qt::UserRole + 1;
inline constexpr int kItemDataRole = Qt::UserRole + 2;
inline constexpr int kItemImageRole = Qt::UserRole + 3;

int ItemKind(const QTreeWidgetItem *item);
void SetItemKind(QTreeWidgetItem *item, int kind);
void *ItemData(const QTreeWidgetItem *item);
void SetItemData(QTreeWidgetItem *item, const void *data);
// The algorithm of an item of kinds 3 to 6, the branch of a kind-2 item; null otherwise.
TAlgoritm *ItemAlgorithm(const QTreeWidgetItem *item);
TAlgBranch *ItemBranch(const QTreeWidgetItem *item);
// The image index an item was given (-1 none).
int ItemImage(const QTreeWidgetItem *item);
void SetItemImage(QTreeWidgetItem *item, int index);

// An item that owns its object: deleting the item frees it.
class TRpTreeItem : public QTreeWidgetItem {
  public:
    using QTreeWidgetItem::QTreeWidgetItem;
    ~TRpTreeItem() override;
    template <class T> T *own(std::unique_ptr<T> object) {
        T *p = object.release();
        release();
        owned_ = p;
        deleter_ = [](void *q) { delete static_cast<T *>(q); };
        return p;
    }
    // Gives up the object without freeing it.
    void release();

  private:
    void *owned_ = nullptr;
    void (*deleter_)(void *) = nullptr;
};

// What the algorithms use of the main window; the main window is one, the tests' fixture another.
class TAlgHost {
  public:
    virtual ~TAlgHost() = default;
    virtual QTreeWidget *AlgTree() = 0;
    virtual platform::report::Template &ReportTemplate() = 0;
    virtual platform::report::AliasManager &Aliases() = 0;
    // The owner of the algorithms' result data sets.
    virtual platform::report::DataSetOwner &ResultDataSets() = 0;
    virtual platform::report::Workbook &FormedWorkbook() = 0;
    // The designer's active worksheet (-1 none), its last selection, and setting the selection.
    virtual int DesignerWorksheet() const = 0;
    virtual platform::report::Rect LastSelection() const = 0;
    virtual void SetSelection(const platform::report::Rect &rect) = 0;
    // The two look-ups over the designer's grid (client coordinates): a template cell lies at the
    // point (and is selected); the range index of that cell on the designer's worksheet, created on
    // demand (-1 none).
    virtual bool CellHasItemAt(int x, int y) = 0;
    virtual int CellItemAt(int x, int y) = 0;
    // A grid point on the screen (for the drop dialog).
    virtual QPoint GridToScreen(const QPoint &point) const = 0;
    // The grid's selection-change handler, detached while many cells are rewritten.
    virtual void SetSelectionHandlerAttached(bool attached) = 0;
    virtual QIcon TreeImage(int index) const = 0;
};
TAlgHost *AlgHost();
void SetAlgHost(TAlgHost *host);

// Detaches the selection handler and suspends the template's updates for its lifetime.
class TCellRewriteBracket {
  public:
    TCellRewriteBracket();
    ~TCellRewriteBracket();
    TCellRewriteBracket(const TCellRewriteBracket &) = delete;
    TCellRewriteBracket &operator=(const TCellRewriteBracket &) = delete;

  private:
    TAlgHost *host_;
};

struct TAlgOut {
    QString ShortName;
    QString Caption;
};
using TAlgCmnOut = TAlgOut;

// What a class declares once, at the main window's creation.
struct TAlgClassInfo {
    QString ClassName; // the file format's name ("TArifm", "TCommonInfo", ...)
    QString ShortName; // the word algorithm names are made of
    QString Caption;   // the class's title and its add action's caption
    int ImageIndex = 0;
    std::vector<TAlgOut> Outs;       // per parameter
    std::vector<TAlgCmnOut> CmnOuts; // once per algorithm
    QString ParentClass;             // "TExAlgoritm" for the detail-band classes, else empty
};

// One parameter of an algorithm; Ident is the identity its result data set carries as tag (kept by
// copies, fresh for every new parameter).
struct TAlgParam {
    TAlgParam();
    QString DBAlias;
    int32_t ParamID = 0;
    uint8_t StnId = 0;
    uint8_t PasType = 1;
    uint8_t GrpId = 0;
    uint16_t PspId = 0;
    QString PasTypeName;
    QString PasCipherName;
    QString PasFullName;
    float UpValue = 0, DownValue = 0, UpDeadBand = 0, DownDeadBand = 0;
    QTreeWidgetItem *Item = nullptr;
    std::intptr_t Ident = 0;
};

struct TTU {
    uint8_t StnId = 0;
    uint8_t JLgAddr = 0;
    uint16_t TUAddr = 0;
    QString TUName;
    QString TUFullName;
    QTreeWidgetItem *Item = nullptr;
};
using TListTUs = std::vector<TTU>;

// Reference texts and their identifier twins.
QString ParamRefText(const TAlgParam &p);  // "П125"
QString PasspRefText(const TAlgParam &p);  // "С1Т2Г0И17"
QString TURefText(const TTU &tu);          // "С1К2Т3"
QString ParamRefIdent(const TAlgParam &p); // "P125"
QString PasspRefIdent(const TAlgParam &p); // "S1T2G0I17"
QString TURefIdent(const TTU &tu);         // "S1K2T3"
// The text before the first "." and the text after it; both empty without a ".".
void SplitOutRef(const QString &rest, QString &paramRef, QString &outName);
// Types 1 to 10 give images 2 to 11, every other -1.
int ParamImageIndex(int pasType);
// The text of an algorithm's parameter item: the full name, or the cipher when it is empty.
QString ParamItemText(const TAlgParam &p);

// The facts of a build handed to the common-information algorithm.
struct TBuildFacts {
    double Begin = 0, End = 0;
    double Reliability = 1.0;
    double FormationTime = 0;
    int32_t Duration = 0; // ms from the build's start to the end of the queries
    QString UserName;
};

class TAlgoritm {
  public:
    // The class information: the visibility arrays get the class's counts, all false.
    explicit TAlgoritm(const TAlgClassInfo &info);
    virtual ~TAlgoritm(); // leaves the report's list
    TAlgoritm(const TAlgoritm &) = delete;
    TAlgoritm &operator=(const TAlgoritm &) = delete;

    const TAlgClassInfo &ClassInfo() const { return info_; }
    // The class name written into ClassName.
    virtual QString ClassName() const { return info_.ClassName; }
    bool IsCommonInfo() const { return ClassName() == QLatin1String("TCommonInfo"); }
    // An algorithm of a class the program does not know: kept, deleted, never edited or run.
    virtual bool IsUnknown() const { return false; }

    QString AlgName;
    bool InheritDBAl = true;
    bool LinkToPsp = false;
    QString DBAlias;
    bool InheritIntrv = true;
    TIntTmp Interval;
    TPeriod Period;
    QTreeWidgetItem *TreeItem = nullptr;
    std::vector<TAlgParam> DBParams;
    std::vector<bool> VisOuts;
    std::vector<bool> VisCommonOuts;
    TReport *Report = nullptr;
    TAlgBranch *Branch = nullptr;

    // Virtual operations.
    virtual QString GetShortName() const { return info_.ShortName; }
    virtual QString GetCaption() const { return info_.Caption; }
    virtual int GetOutsCount() const { return static_cast<int>(info_.Outs.size()); }
    virtual int GetCmnOutsCount() const { return static_cast<int>(info_.CmnOuts.size()); }
    virtual const std::vector<TAlgCmnOut> &GetCmnOuts() const { return info_.CmnOuts; }
    // The reference text of an output item ("[Name.П125.Out]", "[Name.Out]"); empty otherwise.
    virtual QString GetOutRefText(const QTreeWidgetItem *item) const;
    virtual const std::vector<TAlgOut> &GetOuts() const { return info_.Outs; }
    // The short name and the first counter no algorithm of the list uses.
    virtual void MakeUniqueName(const std::vector<TAlgoritm *> &algorithms);
    // Fills TreeItem (kind 3): the visible common outputs, then the parameters with their outputs.
    virtual void ShowInTree();
    virtual int GetImageIndex() const { return info_.ImageIndex; }
    // The configuration dialog's modal result (1 for OK).
    virtual int Configure(bool isNew) = 0;
    // The common part of the "Algoritm" element (ClassName and AlgName are the caller's).
    virtual void SaveToXml(pugi::xml_node node) const;
    virtual void LoadFromXml(const pugi::xml_node &node, bool readName);
    // Queries the data for the interval of GetIntervalBounds; polls BuildCancelled.
    virtual void Execute() = 0;
    // The value of an output for the template engine (EmptyDataSymb in the base).
    virtual QVariant GetOutValue(const QString &rest);
    virtual double GetReliability() const { return 1.0; }
    // Selects the tree item a reference names.
    virtual void FindParamItem(const QString &rest);
    // The grid position of the drag, in the grid's viewport.
    virtual bool CanDropOnCell(QTreeWidgetItem *item, const QPoint &pos);
    virtual bool DropOnCell(QTreeWidgetItem *item, const QPoint &pos);
    virtual void ClearResults() {}
    // After the engine formed the workbook (also after a cancel).
    virtual void AfterGenerate(platform::report::Workbook &formed) { (void)formed; }
    // Rewrites the algorithm's parameter references in the template after a change of binding.
    virtual void UpdateCellRefs();
    // Resolves the inherited binding again, refreshes the parameters, rewrites references when the
    // binding kind changed.
    virtual void RefreshDBAlias();
    // The parameters in their list order; a parameter item dropped onto another moves its record.
    virtual int ParamCount() const { return static_cast<int>(DBParams.size()); }
    virtual void MoveParam(int from, int to);
    // The common information: the facts of a build, and the begin of the interval last formed.
    virtual void SetBuildFacts(const TBuildFacts &facts) { (void)facts; }
    virtual std::optional<double> FormedBegin() const { return std::nullopt; }
    // The one result data set of a class that fills detail bands from a single table (none here).
    virtual platform::report::DataSet *SingleResultDataSet() const { return nullptr; }

    // Inheritance of binding and interval.
    bool ResolveLinkToPsp(bool inherit) const;
    QString ResolveDBAlias(bool inherit) const;
    void BuildIntervalChain(bool inherit, TIntChain &chain) const;
    void GetIntervalBounds(double &begin, double &end) const;

    // Parameters.
    TAlgParam *FindParamByRef(const QString &reference, QString &message);
    TAlgParam *FindParamByItem(const QTreeWidgetItem *item);
    // The reference of a parameter in the algorithm's current binding.
    QString ParamRef(const TAlgParam &p) const { return LinkToPsp ? PasspRefText(p) : ParamRefText(p); }
    // After DBParams changed outside the algorithm's own operations.
    void InvalidateParamIndex() { indexValid_ = false; }
    void RefreshParamByID(TAlgParam &p) const;
    void RefreshParamByPassport(TAlgParam &p) const;
    // The distinct aliases of the parameters in order of first appearance.
    QStringList GetParamAliases() const;

    // Output items of the class in class order (visible ones unless all); with no parent they are
    // top-level items of the tree given.
    void AddOutItems(QTreeWidget *tree, QTreeWidgetItem *parent, bool all) const;
    void AddCmnOutItems(QTreeWidget *tree, QTreeWidgetItem *parent, bool all) const;
    // The elements VisOuts and VisCommonOuts, written and read as the base writes them.
    void SaveVisibleToXml(pugi::xml_node node) const;
    void LoadVisibleFromXml(const pugi::xml_node &node);

    // Metering points.
    static void SaveTUsToXml(const TListTUs &list, pugi::xml_node node);
    static void LoadTUsFromXml(TListTUs &list, const pugi::xml_node &node);
    static TTU *FindTUByItem(TListTUs &list, const QTreeWidgetItem *item);
    static TTU *FindTUByRef(TListTUs &list, const QString &reference, QString &message);
    static void RefreshTUNames(TTU &tu);

    // One archive call per database: for each alias of GetParamAliases, until BuildCancelled, 'call'
    // gets the alias, the alias in the reader's encoding and the ids of its parameters in parameter
    // order, and answers the call's code, which 'log' checks under the function's name.
    using TDatabaseCall = std::function<int32_t(const QString &alias, const char *readerAlias, int32_t count, int32_t *ids)>;
    void CallPerDatabase(TArchiveCallLog &log, const char *function, const TDatabaseCall &call) const;

  protected:
    // The prologue of GetOutValue. IntervalOutValue: the first two common outputs ("ДатаВремяНач",
    // "ДатаВремяКон") give begin and end. FindOutResult: the parameter the reference
    // "<param>.<output>" names, its entry of 'results' (by identity) and the output's index in GetOuts
    // (-1 for an unknown one); without the entry 'answer' holds what to give (the look-up's message,
    // or EmptyDataSymb when the parameter has no result).
    bool IntervalOutValue(const QString &rest, double begin, double end, QVariant &answer) const;
    const TAlgParam *ResolveOutRef(const QString &rest, int &out, QVariant &answer);
    template <class R> const R *FindOutResult(const QString &rest, const std::vector<R> &results, int &out, QVariant &answer) {
        const TAlgParam *p = ResolveOutRef(rest, out, answer);
        if (!p)
            return nullptr;
        for (const R &r : results)
            if (r.Ident == p->Ident)
                return &r;
        answer = NoResultValue();
        return nullptr;
    }
    static QVariant NoResultValue();
    // ShowInTree's frame: the algorithm's item (text, caption, bold, kind, data, image) emptied, its
    // visible common outputs (all of them with 'allCommon'), then 'children', with the tree's
    // painting suspended.
    void ShowAlgItem(const std::function<void()> &children, bool allCommon = false);
    // The item becomes the tree's current, selected and visible item.
    void SelectTreeItem(QTreeWidgetItem *item) const;

    // Drops of a class whose rows come from one data set ('set'). With 'band' the band at the last
    // selection must be a detail band without data set or bound to 'set' (no band is fine: the drop
    // creates one). The drop binds that band to the set, or creates one for a set after the drop
    // dialog (false when it is not confirmed), then writes 'refs' from the cell at the selection: one reference into
    // that cell, several along the band (down a vertical one), the written cells then selected.
    bool CanDropOnSetBand(const QPoint &pos, const platform::report::DataSet *set, bool band) const;
    bool DropOnSetBand(const QPoint &pos, platform::report::DataSet *set, bool band, const QStringList &refs,
                       bool several) const;

    // The drop dialog's table of reference rows for an algorithm or parameter item.
    std::vector<QStringList> BuildDropTable(QTreeWidgetItem *item, bool withCodes) const;
    // Writes rows from (col, row): horizontal puts row r into grid row row + r; vertical into
    // column col + r. Selects the area written.
    void WriteDropTable(const std::vector<QStringList> &rows, int col, int row, bool vertical) const;
    void addOutChildren(QTreeWidgetItem *parent, int kind, bool common) const;

  private:
    TAlgClassInfo info_;
    // Reference text to the first parameter with it, both forms; the identity fields each indexed
    // parameter had, so that a hit is checked without formatting its texts again.
    struct IndexedKey {
        int32_t ParamID;
        uint8_t StnId, PasType, GrpId;
        uint16_t PspId;
        bool operator==(const IndexedKey &) const = default;
    };
    static IndexedKey keyOf(const TAlgParam &p) { return {p.ParamID, p.StnId, p.PasType, p.GrpId, p.PspId}; }
    QHash<QString, int> index_;
    std::vector<IndexedKey> indexedKeys_;
    bool indexValid_ = false;
    size_t indexedCount_ = 0;
    void rebuildIndex();
};

using TAlgFactory = std::function<std::unique_ptr<TAlgoritm>()>;

class TAlgClassRegistry {
  public:
    static TAlgClassRegistry &instance();
    // What fills the registry: the program's classes, or a test's.
    using Initialiser = std::function<void(TAlgClassRegistry &)>;
    static void setInitialiser(Initialiser initialiser);
    // Empties the registry and runs the initialiser (once, when the main window is created).
    void initialise();

    void registerClass(const TAlgClassInfo &info, TAlgFactory factory);
    const TAlgClassInfo *find(const QString &className) const;
    // A new algorithm of the class; null for a class that is not registered.
    std::unique_ptr<TAlgoritm> create(const QString &className) const;
    void clear();

  private:
    struct Entry {
        TAlgClassInfo info;
        TAlgFactory factory;
    };
    std::vector<Entry> entries_;
};

// The classes of the add actions, in the order of the add menus (the common information has
// none); their captions.
struct TAddActionClass {
    const char *ActionName;
    const char *ClassName;
    const char *Caption;
};
const std::vector<TAddActionClass> &AddActionClasses();

// An "Algoritm" element of a class not registered: written back unchanged at every save.
class TUnknownAlgoritm : public TAlgoritm {
  public:
    explicit TUnknownAlgoritm(const pugi::xml_node &element);
    bool IsUnknown() const override { return true; }
    QString ClassName() const override;
    const pugi::xml_node Element() const;

    int Configure(bool) override { return 2; }
    void ShowInTree() override;
    void MakeUniqueName(const std::vector<TAlgoritm *> &) override {}
    void SaveToXml(pugi::xml_node) const override {}
    void LoadFromXml(const pugi::xml_node &, bool) override {}
    void Execute() override {}
    void FindParamItem(const QString &) override {}
    bool CanDropOnCell(QTreeWidgetItem *, const QPoint &) override { return false; }
    bool DropOnCell(QTreeWidgetItem *, const QPoint &) override { return false; }
    void RefreshDBAlias() override {}
    void UpdateCellRefs() override {}
    QString GetOutRefText(const QTreeWidgetItem *) const override { return {}; }

  private:
    pugi::xml_document element_;
};

// The event-model lists of the event-list algorithm, freed when the main window goes: nothing
// until that algorithm loaded them.
void FreeEventModelLists();
// Installed by the algorithm that loads them.
void SetEventModelListsFree(std::function<void()> free);

} // namespace jreports
