#pragma once
// A branch of algorithms: its name, the database binding and interval it gives the algorithms
// below it (or takes from its parent), its period, and its item in the algorithm tree; the period
// rule and the interval chain that algorithms and branches share. The branch dialog is a hook the
// algorithm library fills; without it a branch is read, written and moved but neither added nor
// configured.
#include "Tinttmp.h"

#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>
#include <functional>
#include <pugixml.hpp>
#include <vector>

namespace jreports {

class TReport;

// The period types in the order of the period lists.
const QStringList &PeriodTypes();

struct TPeriod {
    bool On = false;
    int32_t PeriodValue = 1;
    QString PeriodType = QStringLiteral("час");
    bool operator==(const TPeriod &) const = default;
};

// The attribute "Period" and, when on, the element "Period" (PeriodValue, PeriodType); an
// absent or unreadable attribute leaves the period as it was, as do unreadable values.
void SavePeriodToXml(const TPeriod &period, pugi::xml_node node);
void LoadPeriodFromXml(TPeriod &period, const pugi::xml_node &node);

// Narrows [begin, end] to the period's N-th sub-period (never widens it); computed on whole
// milliseconds. A sub-period starting at or after the end leaves an empty interval (end = begin).
void ApplyPeriod(const TPeriod &period, double &begin, double &end);
// TDateTime and whole milliseconds.
int64_t DateTimeToMs(double dateTime);
double MsToDateTime(int64_t ms);

// The working record of a bounds computation: the borders of the level whose interval is taken,
// the names of the levels (innermost first) and the periods met on the way (innermost first).
struct TIntChain {
    TIntTmp Borders;
    QStringList Names;
    std::vector<TPeriod> Periods;
};
// The chain's bounds: the borders' bounds, then the periods from the outermost to the innermost.
void ChainBounds(const TIntChain &chain, bool applyPeriods, double &begin, double &end);

class TAlgBranch {
  public:
    TAlgBranch(TReport *report, TAlgBranch *parent);
    virtual ~TAlgBranch() = default;

    TReport *Report;
    TAlgBranch *Parent;
    QTreeWidgetItem *TreeItem = nullptr;
    QString Name = QStringLiteral("Новая ветвь");
    bool InheritDBAl = true;
    bool LinkToPsp = false;
    QString DBAlias;
    bool InheritIntrv = true;
    TIntTmp Interval;
    TPeriod Period;

    // The modal result of the branch dialog (1 for OK); 2 without one.
    virtual int Configure(bool isNew);
    // Resolves what the branch inherits and refreshes the algorithms below it.
    virtual void ApplyInheritance();

    bool ResolveLinkToPsp(bool inherit) const;
    QString ResolveDBAlias(bool inherit) const;
    void BuildIntervalChain(bool inherit, TIntChain &chain) const;
    // True when this branch is the branch or one of its parents.
    bool Contains(const TAlgBranch *branch) const;

    // The attributes of "AlgBranch" after Name, and its period or interval; reading leaves absent
    // values as they are ("LinkToPsp" absent reads as false).
    void SaveToXml(pugi::xml_node node) const;
    void LoadFromXml(const pugi::xml_node &node);

    using ConfigureHook = std::function<int(TAlgBranch &, bool isNew)>;
    static void SetConfigureHook(ConfigureHook configure);
    static bool HasConfigureHook();
};

// The report's part of the chains (its name and interval).
void AppendReportToChain(const TReport *report, TIntChain &chain);

} // namespace jreports
