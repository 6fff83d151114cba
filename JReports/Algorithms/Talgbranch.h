#pragma once
// A branch of algorithms: its name, the database binding and interval it gives the algorithms
// below it (or takes from its parent), its period, and its item in the algorithm tree. Its
// configuration dialog and the resolution of what it inherits are hooks filled by the algorithm
// framework; without them a branch is read, written and moved but neither added nor configured.
#include "Tinttmp.h"

#include <QString>
#include <QTreeWidgetItem>
#include <functional>
#include <pugixml.hpp>

namespace jreports {

class TReport;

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

class TAlgBranch {
  public:
    TAlgBranch(TReport *report, TAlgBranch *parent);
    virtual ~TAlgBranch() = default;

    TReport *Report;
    TAlgBranch *Parent;
    QTreeWidgetItem *TreeItem = nullptr;
    QString Name;
    bool InheritDBAl = true;
    bool LinkToPsp = true;
    QString DBAlias;
    bool InheritIntrv = true;
    TIntTmp Interval;
    TPeriod Period;

    // The modal result of the branch dialog (1 for OK); 2 without one.
    virtual int Configure(bool isNew);
    // Resolves what the branch inherits and refreshes its algorithms.
    virtual void ApplyInheritance();

    // The attributes of "AlgBranch" after Name, and its period or interval; reading leaves absent
    // values as they are ("LinkToPsp" absent reads as false).
    void SaveToXml(pugi::xml_node node) const;
    void LoadFromXml(const pugi::xml_node &node);

    using ConfigureHook = std::function<int(TAlgBranch &, bool isNew)>;
    using InheritanceHook = std::function<void(TAlgBranch &)>;
    static void SetHooks(ConfigureHook configure, InheritanceHook inheritance);
    static bool HasConfigureHook();
};

} // namespace jreports
