#pragma once
// The algorithms of a report as the report builder sees them: the base TAlgoritm with the
// operations the builder calls, the class information, the class registry (class name to factory,
// filled once when the main window is created), the tree items of the algorithm tree, and the
// algorithm of an unknown class, kept as it was read.
#include "Tinttmp.h"

#include <QPoint>
#include <QString>
#include <QTreeWidgetItem>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <vector>

namespace platform::report {
class Workbook;
}

namespace jreports {

class TReport;
class TAlgBranch;
class TAlgoritm;

// Kinds of the items of the algorithm tree (kept in the item's data).
enum TAlgItemKind : int { ikReport = 1, ikBranch = 2, ikAlgorithm = 3, ikParam = 4, ikOut = 5, ikCommonOut = 6 };
inline constexpr int kItemKindRole = Qt::UserRole + 1;
inline constexpr int kItemDataRole = Qt::UserRole + 2;

int ItemKind(const QTreeWidgetItem *item);
void SetItemKind(QTreeWidgetItem *item, int kind);
void *ItemData(const QTreeWidgetItem *item);
void SetItemData(QTreeWidgetItem *item, const void *data);
// The algorithm of an item of kinds 3 to 6, the branch of a kind-2 item; null otherwise.
TAlgoritm *ItemAlgorithm(const QTreeWidgetItem *item);
TAlgBranch *ItemBranch(const QTreeWidgetItem *item);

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

// What a class declares once, at the main window's creation.
struct TAlgClassInfo {
    QString ClassName; // the file format's name ("TArifm", "TCommonInfo", ...)
    QString ShortName; // the word algorithm names are made of
    QString Caption;   // the class's title and its add action's caption
    int ImageIndex = 0;
};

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
    TReport *Report = nullptr;
    TAlgBranch *Branch = nullptr;
    QTreeWidgetItem *TreeItem = nullptr;
    TIntTmp Interval;
    bool NoData = true; // while set, outputs give EmptyDataSymb

    // The configuration dialog's modal result (1 for OK).
    virtual int Configure(bool isNew) = 0;
    // Fills TreeItem (kind 3) and adds the output and parameter items below it.
    virtual void ShowInTree() = 0;
    virtual int GetImageIndex() const { return info_.ImageIndex; }
    // The short name and the first counter no algorithm of the list uses.
    virtual void MakeUniqueName(const std::vector<TAlgoritm *> &algorithms) = 0;
    // The algorithm's own part of its "Algoritm" element (ClassName and AlgName are the caller's).
    virtual void SaveToXml(pugi::xml_node node) const = 0;
    virtual void LoadFromXml(const pugi::xml_node &node, bool readName) = 0;
    // Queries the data for the interval; polls BuildCancelled; errors are raised.
    virtual void Execute() = 0;
    virtual double GetReliability() const { return 1.0; }
    // The value of an output for the template engine (EmptyDataSymb without data).
    virtual QVariant GetOutValue(const QString &designation);
    // Selects the tree item of an output.
    virtual void FindParamItem(const QString &designation) = 0;
    // The grid position of the drag, in the grid's viewport.
    virtual bool CanDropOnCell(QTreeWidgetItem *item, const QPoint &pos) = 0;
    virtual bool DropOnCell(QTreeWidgetItem *item, const QPoint &pos) = 0;
    virtual void ClearResults() {}
    // After the engine formed the workbook (also after a cancel).
    virtual void AfterGenerate(platform::report::Workbook &formed) { (void)formed; }
    // Resolves an inherited database alias again.
    virtual void RefreshDBAlias() = 0;
    // The reference text of an output item ("[Name.designation]").
    virtual QString GetOutRefText(const QTreeWidgetItem *item) const = 0;
    // The parameters in their list order; a parameter item dropped onto another moves its record.
    virtual int ParamCount() const { return 0; }
    virtual void MoveParam(int from, int to) {
        (void)from;
        (void)to;
    }
    // The common information: the facts of a build, and the begin of the interval last formed.
    virtual void SetBuildFacts(const TBuildFacts &facts) { (void)facts; }
    virtual std::optional<double> FormedBegin() const { return std::nullopt; }

  private:
    TAlgClassInfo info_;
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
